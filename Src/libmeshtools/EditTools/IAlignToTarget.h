#pragma once
// The settings of the align-to-target tool as its panel sees them: the
// iteration budget and the error tolerance of one solve, and two stored
// values (source type, transform mode) that the computation does not read
// but that restart the alignment when they change.
//
// The tool emits m_ParametersChangedSignal after every change. UI thread only.

#include "base/Signal.h"

namespace fc {

class IAlignToTarget
{
public:
    /// The name of the parameter group that panels and hot keys edit.
    static const char* GetParameterGroupName() { return "IAlignToTarget"; }
    /// The group's parameter keys, as panels, hot keys and settings name them.
    static constexpr const char* kSourceType = "sourceType";
    static constexpr const char* kTransformMode = "transformMode";
    static constexpr const char* kMaxIterations = "maxIterations";
    static constexpr const char* kToleranceWorld = "toleranceWorld";

    virtual ~IAlignToTarget() = default;

    /// Emitted after every change of the settings.
    xgm::Signal<> m_ParametersChangedSignal;

    virtual bool IsAlignToTargetEnabled() = 0;
    virtual bool HasSourceType() = 0;
    virtual int GetSourceType() = 0;
    virtual void SetSourceType(int nType) = 0;
    virtual bool HasTransformMode() = 0;
    virtual int GetTransformMode() = 0;
    virtual void SetTransformMode(int nMode) = 0;
    virtual bool HasMaxIterations() = 0;
    virtual int GetMaxIterations() = 0;
    virtual void SetMaxIterations(int nIterations) = 0;
    virtual bool HasToleranceWorld() = 0;
    virtual float GetToleranceWorld() = 0;
    virtual void SetToleranceWorld(float fTolerance) = 0;
    /// Closes the running edit as one undo step; nothing here.
    virtual void OnStateCheckpoint() {}
    /// Puts the settings back to their defaults; nothing here.
    virtual void OnResetToDefaults() {}
};

}  // namespace fc
