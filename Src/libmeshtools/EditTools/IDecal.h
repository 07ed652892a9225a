#pragma once
// The settings interface of decal-placing tools (the drop tool takes the
// decal tool's implementation), reached by a dynamic cast of the active
// tool. The drop-part panel edits the part's size through it.
//
// A setter given a value equal to the stored one does nothing; otherwise the
// tool changes the decal and emits the change signal, synchronously.
// OnInteractionCompleted ends an edit: the tool records it as one undo step.
//
// The on-surface gizmo places the item through the frame, rotation and scale
// operations and ends each handle drag with EndEdit, which records the drag
// as one undo step when the tool changed since it began. The defaults suit a
// tool that places nothing: an identity frame, no rotation, no scale.
//
// The decal tool's own parameters ("radius", "angle", "position" of the group
// "IDecal") go through the radius, angle and position operations, each with
// its capability query; OnStateCheckpoint is the group's checkpoint.

#include "base/Signal.h"
#include "geometry/Frame3.h"
#include "wm4/Wm4Vector3.h"

namespace fc {

class IDecal
{
public:
    /// Emitted after every change of a decal setting.
    typedef xgm::Signal<> DecalChangedSignal;

    virtual ~IDecal() = default;

    /// "IDecal": the parameter group of a decal tool's own parameters.
    static const char* GetParameterGroupName() { return "IDecal"; }
    /// The keys of those parameters: the radius in scene units and in world
    /// units, the angle and the position.
    static constexpr const char* kRadius = "radius";
    static constexpr const char* kRadiusWorld = "radiusWorld";
    static constexpr const char* kAngle = "angle";
    static constexpr const char* kPosition = "position";

    virtual bool IsEnabled() { return true; }

    virtual bool SupportsSize() { return false; }
    virtual float GetSize() { return 0.0f; }
    virtual void SetSize(float /*fSize*/) {}

    virtual void OnInteractionCompleted() {}

    /// Origin on the target surface, Z along the surface normal, X and Y in
    /// the tangent plane.
    virtual xgm::Frame3f GetFrame() { return xgm::Frame3f(); }
    /// Moves the item to the frame when its origin differs from the current one.
    virtual void SetFrame(const xgm::Frame3f& /*frame*/) {}
    /// Radians about the frame's Z axis.
    virtual float GetRotation() { return 0.0f; }
    virtual void SetRotation(float /*fAngle*/) {}
    /// The item's size in world units; the setter keeps it positive.
    virtual float GetScale() { return 0.0f; }
    virtual void SetScale(float /*fScale*/) {}
    /// Once after each handle drag.
    virtual void EndEdit() {}

    /// Radius in scene units.
    virtual bool SupportsRadius() { return false; }
    virtual float GetRadius() { return 0.0f; }
    virtual void SetRadius(float /*fRadius*/) {}
    /// Radians about the surface normal.
    virtual bool SupportsAngle() { return false; }
    virtual float GetAngle() { return 0.0f; }
    virtual void SetAngle(float /*fAngle*/) {}
    /// The centre on the surface.
    virtual bool SupportsPosition() { return false; }
    virtual Wm4::Vector3f GetPosition() { return Wm4::Vector3f(0.0f, 0.0f, 0.0f); }
    virtual void SetPosition(const Wm4::Vector3f& /*vPosition*/) {}
    virtual bool SupportsFrame() { return false; }
    /// The checkpoint of the group "IDecal".
    virtual void OnStateCheckpoint() {}

    DecalChangedSignal& GetDecalChangedSignal() { return m_DecalChangedSignal; }

protected:
    DecalChangedSignal m_DecalChangedSignal;
};

}  // namespace fc
