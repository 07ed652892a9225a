#pragma once
// The settings interface of the surface-brush family of tools (surface brush,
// smoothing brush, face selection, stroke selection, UV layout), reached by a
// dynamic cast of the active tool. A tool answers Supports... for the
// settings it has; Get and Set of an unsupported setting are not called.
//
// Tools keep these rules, on which the brush panels rely: a setter does
// nothing while the tool is not active or when the value equals the stored
// one; otherwise it stores the (clamped) value and emits the change signal,
// synchronously. No setter records an undo step. OnInteractionCompleted ends
// an interactive change (a slider drag, a toggle); tools that commit their
// change then override it. ResetToDefaults puts back the current brush's
// default settings.

#include "base/Signal.h"
#include "wm4/Wm4Vector4.h"

namespace fc {

class IBrush
{
public:
    /// Emitted after every change of a brush setting.
    typedef xgm::Signal<> BrushChangedSignal;

    virtual ~IBrush() = default;

    /// The parameter group of the brush settings.
    static const char* GetParameterGroupName() { return "IBrush"; }
    /// The keys of the brush settings as tool parameters.
    static constexpr const char* kStrength = "strength";
    static constexpr const char* kSize = "size";
    /// The brush size in world units (the face selection's).
    static constexpr const char* kRadiusWorld = "radiusWorld";
    static constexpr const char* kSymmetry = "symmetry";
    /// The key of the brush type (which triangles a stamp covers).
    static constexpr const char* kBrushType = "brushType";

    virtual bool IsEnabled() { return true; }

    /// Whether the tool offers the brush types of its "brushType" parameter.
    virtual bool SupportsBrushType() { return false; }
    virtual int GetBrushType() { return 0; }
    virtual void SetBrushType(int /*nType*/) {}

    virtual bool SupportsStrength() { return false; }
    virtual float GetStrength() { return 0.0f; }
    virtual void SetStrength(float /*fStrength*/) {}
    virtual bool SupportsSize() { return false; }
    virtual float GetSize() { return 0.0f; }
    virtual void SetSize(float /*fSize*/) {}
    virtual bool SupportsSpacing() { return false; }
    virtual float GetSpacing() { return 0.0f; }
    virtual void SetSpacing(float /*fSpacing*/) {}
    virtual bool SupportsSymmetry() { return false; }
    virtual bool GetSymmetry() { return false; }
    virtual void SetSymmetry(bool /*bSymmetry*/) {}
    virtual bool SupportsFlow() { return false; }
    virtual bool GetFlow() { return false; }
    virtual void SetFlow(bool /*bFlow*/) {}
    virtual bool SupportsAlignToStroke() { return false; }
    virtual bool GetAlignToStroke() { return false; }
    virtual void SetAlignToStroke(bool /*bAlign*/) {}
    virtual bool SupportsLazyness() { return false; }
    virtual float GetLazyness() { return 0.0f; }
    virtual void SetLazyness(float /*fLazyness*/) {}
    /// The paint colour, red, green, blue and alpha in [0, 1]; tools without
    /// one answer opaque white.
    virtual bool SupportsColor() { return false; }
    virtual Wm4::Vector4f GetColor() { return Wm4::Vector4f(1.0f, 1.0f, 1.0f, 1.0f); }
    virtual void SetColor(const Wm4::Vector4f& /*vColor*/) {}

    virtual void OnInteractionCompleted() {}
    virtual void ResetToDefaults() {}

    BrushChangedSignal& GetBrushChangedSignal() { return m_BrushChangedSignal; }

protected:
    BrushChangedSignal m_BrushChangedSignal;
};

}  // namespace fc
