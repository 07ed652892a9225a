#pragma once
// The settings interface of the volume (sculpting) brush tool, reached by a
// dynamic cast of the active tool. A tool answers Supports... for the
// settings it has; Get and Set of an unsupported setting are not called.
//
// As with IBrush: a setter does nothing while the tool is not active or when
// the value equals the stored one; otherwise it stores the (clamped) value
// and emits the change signal, synchronously; no setter records an undo
// step. OnInteractionCompleted ends an interactive change; ResetToDefaults
// puts back the current brush's default settings.

#include "base/Signal.h"

namespace fc {

class IVolBrush
{
public:
    /// Emitted after every change of a brush setting.
    typedef xgm::Signal<> BrushChangedSignal;

    virtual ~IVolBrush() = default;

    /// The parameter group of the brush settings.
    static const char* GetParameterGroupName() { return "IVolBrush"; }
    /// The keys of the brush settings as tool parameters.
    static constexpr const char* kStrength = "strength";
    static constexpr const char* kSize = "size";
    static constexpr const char* kDepth = "depth";
    static constexpr const char* kVolumetric = "volumetric";
    /// GetSymmetry and SetSymmetry.
    static constexpr const char* kSymmetric = "symmetric";
    /// GetSnapping and SetSnapping.
    static constexpr const char* kSurfSnap = "surfSnap";
    static constexpr const char* kLazyness = "lazyness";
    /// GetFlow and SetFlow.
    static constexpr const char* kContinuous = "continuous";

    virtual bool IsEnabled() { return true; }

    virtual bool SupportsStrength() { return false; }
    virtual float GetStrength() { return 0.0f; }
    virtual void SetStrength(float /*fStrength*/) {}
    virtual bool SupportsSize() { return false; }
    virtual float GetSize() { return 0.0f; }
    virtual void SetSize(float /*fSize*/) {}
    /// Depth in -1..1.
    virtual bool SupportsDepth() { return false; }
    virtual float GetDepth() { return 0.0f; }
    virtual void SetDepth(float /*fDepth*/) {}
    virtual bool SupportsVolumetric() { return false; }
    virtual bool GetVolumetric() { return false; }
    virtual void SetVolumetric(bool /*bVolumetric*/) {}
    virtual bool SupportsSymmetry() { return false; }
    virtual bool GetSymmetry() { return false; }
    virtual void SetSymmetry(bool /*bSymmetry*/) {}
    virtual bool SupportsSnapping() { return false; }
    virtual bool GetSnapping() { return false; }
    virtual void SetSnapping(bool /*bSnapping*/) {}
    virtual bool SupportsLazyness() { return false; }
    virtual float GetLazyness() { return 0.0f; }
    virtual void SetLazyness(float /*fLazyness*/) {}
    virtual bool SupportsFlow() { return false; }
    virtual bool GetFlow() { return false; }
    virtual void SetFlow(bool /*bFlow*/) {}

    virtual void OnInteractionCompleted() {}
    virtual void ResetToDefaults() {}

    BrushChangedSignal& GetBrushChangedSignal() { return m_BrushChangedSignal; }

protected:
    BrushChangedSignal m_BrushChangedSignal;
};

}  // namespace fc
