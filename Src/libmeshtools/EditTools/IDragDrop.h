#pragma once
// The settings interface of the tool that drops an open part onto a mesh,
// reached by a dynamic cast of the active tool: the drop type (0 or 1), the
// optimize, create-volume and flip switches, and the bend, offset, bulge,
// smooth radius, scale, scale falloff and tweak radius of the drop.
//
// SetCreateVolume only stores the flag. Every other setter given a value
// equal to the stored one does nothing; otherwise the tool applies it to the
// drop and emits the change signal, synchronously. OnInteractionCompleted
// ends an edit: the tool records it as one undo step.
//
// The drop gizmo's orientation handles tilt and twist the part through
// SetOrientation at every drag step and end each such drag with
// EndOrientationEdit, which records it as one undo step when the tool changed.

#include "base/Signal.h"

namespace fc {

class IDragDrop
{
public:
    /// Emitted after every change of a drop setting.
    typedef xgm::Signal<> DragDropChangedSignal;

    virtual ~IDragDrop() = default;

    /// "IDragDrop": the parameter group of the drop values.
    static const char* GetParameterGroupName() { return "IDragDrop"; }
    /// The keys of those values, as settings files store them (the tweak
    /// radius's key has always been spelled "tweakRaduis").
    static constexpr const char* kDeformType = "deformType";
    static constexpr const char* kOptimize = "optimize";
    static constexpr const char* kFlip = "flip";
    static constexpr const char* kCreateVolume = "createVolume";
    static constexpr const char* kBend = "bend";
    static constexpr const char* kBulge = "bulge";
    static constexpr const char* kOffset = "offset";
    static constexpr const char* kScale = "scale";
    static constexpr const char* kScaleFalloff = "scaleFalloff";
    static constexpr const char* kSmoothRadius = "smoothRadius";
    static constexpr const char* kTweakRadius = "tweakRaduis";

    virtual bool IsEnabled() { return true; }

    virtual bool SupportsDropType() { return false; }
    virtual int GetDropType() { return 0; }
    virtual void SetDropType(int /*nType*/) {}
    virtual bool SupportsOptimize() { return false; }
    virtual bool GetOptimize() { return false; }
    virtual void SetOptimize(bool /*bOptimize*/) {}
    virtual bool SupportsCreateVolume() { return false; }
    virtual bool GetCreateVolume() { return false; }
    virtual void SetCreateVolume(bool /*bCreate*/) {}
    virtual bool SupportsFlip() { return false; }
    virtual bool GetFlip() { return false; }
    virtual void SetFlip(bool /*bFlip*/) {}

    virtual bool SupportsBend() { return false; }
    virtual float GetBend() { return 0.0f; }
    virtual void SetBend(float /*fBend*/) {}
    virtual bool SupportsOffset() { return false; }
    virtual float GetOffset() { return 0.0f; }
    virtual void SetOffset(float /*fOffset*/) {}
    virtual bool SupportsBulge() { return false; }
    virtual float GetBulge() { return 0.0f; }
    virtual void SetBulge(float /*fBulge*/) {}
    virtual bool SupportsSmoothRadius() { return false; }
    virtual float GetSmoothRadius() { return 0.0f; }
    virtual void SetSmoothRadius(float /*fRadius*/) {}
    virtual bool SupportsScale() { return false; }
    virtual float GetScale() { return 0.0f; }
    virtual void SetScale(float /*fScale*/) {}
    virtual bool SupportsScaleFalloff() { return false; }
    virtual float GetScaleFalloff() { return 0.0f; }
    virtual void SetScaleFalloff(float /*fFalloff*/) {}
    virtual bool SupportsTweakRadius() { return false; }
    virtual float GetTweakRadius() { return 0.0f; }
    virtual void SetTweakRadius(float /*fRadius*/) {}

    virtual void OnInteractionCompleted() {}

    /// Tilt, heading and twist of the part, in radians.
    virtual void SetOrientation(float /*fTilt*/, float /*fHeading*/, float /*fTwist*/) {}
    virtual void EndOrientationEdit() {}

    DragDropChangedSignal& GetDragDropChangedSignal() { return m_DragDropChangedSignal; }

protected:
    DragDropChangedSignal m_DragDropChangedSignal;
};

}  // namespace fc
