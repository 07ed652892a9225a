#pragma once
// The interface of tools whose frame a gizmo or a tool UI moves, turns and
// scales.
//
// All calls come on the UI thread, one call per drag step, with no begin call
// before the first step; EndInteraction closes an interactive change (the
// implementing tool records it for undo). Positions are local (scene)
// coordinates. The operations with a body here are optional for implementers.

#include "geometry/Frame3.h"
#include "wm4/Wm4Matrix3.h"
#include "wm4/Wm4Vector3.h"

namespace fc {

class ITransformable
{
public:
    /// "ITransformable": the name under which tools register the interface.
    static const char* InterfaceName();

    // The keys under which the tools register their frames in that group.
    /// The frame origin (local coordinates).
    static constexpr const char* kOrigin = "origin";
    /// The frame origin in world coordinates.
    static constexpr const char* kOriginWorld = "originWorld";
    /// The translation from the base frame's origin.
    static constexpr const char* kTranslation = "translation";
    /// That translation in world coordinates.
    static constexpr const char* kTranslationWorld = "translationWorld";
    /// The per-axis scale factors.
    static constexpr const char* kScale = "scale";
    /// The rotation of the base frame's axes.
    static constexpr const char* kRotation = "rotation";
    /// A plane tool's normal, the frame's Z axis.
    static constexpr const char* kNormal = "normal";
    /// The frame at activation: its origin and orientation.
    static constexpr const char* kInitialFrameOrigin = "initialFrameOrigin";
    static constexpr const char* kInitialFrameOrientation = "initialFrameOrientation";
    /// The frame mode (ITransformable_GetFrameMode).
    static constexpr const char* kPivotFrameMode = "pivotFrameMode";

    virtual ~ITransformable();

    /// The current frame origin.
    virtual Wm4::Vector3f ITransformable_GetOrigin() = 0;
    /// Moves the frame origin to an absolute position.
    virtual void ITransformable_SetOrigin(const Wm4::Vector3f& vOrigin) = 0;
    /// Whether positions are given as a translation from the base frame's origin (false).
    virtual bool ITransformable_UsesRelativeTranslation();
    /// The translation from the base frame's origin.
    virtual Wm4::Vector3f ITransformable_GetTranslation() = 0;
    /// Sets that translation (nothing here).
    virtual void ITransformable_SetTranslation(const Wm4::Vector3f& vTranslation);
    /// Whether the object may be scaled.
    virtual bool ITransformable_CanScale() = 0;
    /// Per-axis scale factors.
    virtual Wm4::Vector3f ITransformable_GetScale() = 0;
    virtual void ITransformable_SetScale(const Wm4::Vector3f& vScale) = 0;
    virtual Wm4::Matrix3f ITransformable_GetRotation() = 0;
    virtual void ITransformable_SetRotation(const Wm4::Matrix3f& mRotation) = 0;
    virtual bool ITransformable_HasFrame() = 0;
    /// The frame the translation is counted from.
    virtual xgm::Frame3f ITransformable_GetBaseFrame() = 0;
    /// The base frame moved by the translation and turned by the rotation.
    virtual xgm::Frame3f ITransformable_GetFrame() = 0;
    /// Replaces the base frame (nothing here).
    virtual void ITransformable_SetBaseFrame(const xgm::Frame3f& frame);
    /// Whether the object has frame modes (false).
    virtual bool ITransformable_HasFrameMode();
    /// 0: world axes, 1: the object's local frame (0 here).
    virtual int ITransformable_GetFrameMode();
    /// Nothing here.
    virtual void ITransformable_SetFrameMode(int nMode);
    /// Ends an interactive change (nothing here).
    virtual void ITransformable_EndInteraction();
};

}  // namespace fc
