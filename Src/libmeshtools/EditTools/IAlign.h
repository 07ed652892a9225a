#pragma once
// The settings of the align-objects tool as its panel and its tool UI see
// them: how the source and the target frame are made (the type values are
// listed in AlignSOTool.h), whether the objects only move or also turn, the
// two frames themselves and the turn-over flip.
//
// The tool emits m_ParametersChangedSignal after every change. UI thread only.

#include "base/Signal.h"
#include "geometry/Frame3.h"

namespace fc {

class IAlign
{
public:
    /// The name of the parameter group that panels and hot keys edit.
    static const char* GetParameterGroupName() { return "IAlign"; }
    /// The group's parameter keys: integers, the two frames, the boolean flip.
    static constexpr const char* kSourceType = "sourceType";
    static constexpr const char* kTargetType = "targetType";
    static constexpr const char* kTransformMode = "transformMode";
    static constexpr const char* kSourceFrame = "sourceFrame";
    static constexpr const char* kTargetFrame = "targetFrame";
    static constexpr const char* kFlip = "flip";

    virtual ~IAlign() = default;

    /// Emitted after every change of the settings.
    xgm::Signal<> m_ParametersChangedSignal;

    virtual bool IsAlignEnabled() = 0;
    virtual bool HasSourceType() = 0;
    virtual int GetSourceType() = 0;
    virtual void SetSourceType(int nType) = 0;
    virtual bool HasTargetType() = 0;
    virtual int GetTargetType() = 0;
    virtual void SetTargetType(int nType) = 0;
    virtual bool HasTransformMode() = 0;
    virtual int GetTransformMode() = 0;
    virtual void SetTransformMode(int nMode) = 0;
    virtual bool HasSourceFrame() = 0;
    virtual xgm::Frame3f GetSourceFrame() = 0;
    virtual void SetSourceFrame(const xgm::Frame3f& frame) = 0;
    virtual bool HasTargetFrame() = 0;
    virtual xgm::Frame3f GetTargetFrame() = 0;
    virtual void SetTargetFrame(const xgm::Frame3f& frame) = 0;
    virtual bool HasFlip() = 0;
    virtual bool GetFlip() = 0;
    virtual void SetFlip(bool bFlip) = 0;
    /// Closes the running edit as one undo step; nothing here.
    virtual void OnStateCheckpoint() {}
    /// Puts the settings back to their defaults; nothing here.
    virtual void OnResetToDefaults() {}
    /// Ends an edit made in the 3D view (a pick, a drag, a scribble) as one
    /// undo step: the checkpoint.
    virtual void CommitInteractiveEdit() { OnStateCheckpoint(); }
};

}  // namespace fc
