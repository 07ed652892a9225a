#pragma once
// A decal: a circular patch on the surface of a mesh object (its target),
// given by a placement frame (origin on the surface, Z axis along the surface
// normal there), a rotation angle about that normal and a radius.
//
// The display frame is the placement frame turned by the angle about its own
// Z axis; renderers and tools read it. The decal computes, on demand, UV
// coordinates for the target's vertices around itself from the target's
// exponential map and keeps them in a UV set of its own (GetUVSet); the
// target mesh's own UV sets are never written. The UVs become stale on every
// change of position, radius or angle and on every change of the target,
// which the decal hears as the target's listener (a target change also puts
// the angle back to 0).
//
// Tools using a decal register as users; when the last one releases it, the
// decal asks its scene to remove it. A decal adds nothing to a stored scene.
// UI thread only.

#include <memory>
#include <string>

#include "SceneGraph/SceneObject.h"
#include "geometry/Frame3.h"
#include "mesh/core/IMesh.h"

namespace fc {

class MeshSO;

class DecalSO : public SceneObject, public SceneObject::IListener
{
public:
    /// The change flag decal changes are notified with.
    static constexpr SOChangedFlagSet DecalChanged = 0x10000;

    /// Without target (the renderer prototype): frame at the origin with
    /// identity axes, radius -1 (not yet set).
    DecalSO();
    /// On a target: listens to it and takes its first placement from it
    /// (OnTargetChanged). Users 0.
    explicit DecalSO(const std::shared_ptr<MeshSO>& pTarget);
    ~DecalSO() override;

    /// "DecalSO".
    std::string GetTypeName() const override;
    /// Not supported: reported, and the answer is a new decal without target.
    std::shared_ptr<SceneObject> Clone() override;
    /// The empty box.
    Wm4::AxisAlignedBox3f GetBounds(bool bAllowCached) override;
    /// False: a decal is not hit.
    bool FindRayIntersection(const Wm4::Ray3f& ray, SceneHitInfo& hit) override;

    /// Projects the point onto the target with the placement axes; on success
    /// it becomes the placement, the UVs go stale and the decal notifies.
    /// Nothing when the point is the placement origin or the projection fails.
    virtual void MoveTo(const Wm4::Vector3f& vPoint);
    /// Angle += value; display frame updated, UVs stale, notifies.
    virtual void RotateBy(float fAngle);
    /// Radius times the factor, at least 0.001; nothing when equal to the
    /// radius, otherwise UVs stale and notifies.
    virtual void ScaleRadius(float fFactor);

    /// The target's listener slot: a change of the target resets the decal
    /// on it (anything else is ignored).
    void OnChanged(SceneObject* pObject, SOChangedFlagSet flags) override;
    void OnTargetChanged(SceneObject* pObject);

    /// Places the decal by the frame projected onto the target; angle 0, UVs
    /// stale, no notification. Nothing when the projection fails.
    void SetFrame(const xgm::Frame3f& frame);
    /// At least 0.0001; nothing when equal, otherwise UVs stale and notifies.
    void SetRadius(float fRadius);
    /// Nothing when equal; otherwise display frame updated, UVs stale, notifies.
    void SetAngle(float fAngle);
    /// Turns the placement frame so that its Z axis follows the direction;
    /// no notification, the UVs stay.
    void AlignNormal(const Wm4::Vector3f& vDirection);
    /// Turns the placement frame about its Z axis so that its X axis follows
    /// the direction's part in the tangent plane (nothing for a direction
    /// along the normal); display frame updated, UVs stale, no notification.
    void SetInitialFrameX(const Wm4::Vector3f& vDirection);
    /// Takes the frame as placement and adds 1 to each coordinate of its
    /// origin (the position restored after it then always differs, so that a
    /// MoveTo re-projects); the display frame stays, nothing is notified.
    void RestoreFrame(const xgm::Frame3f& frame);

    void AddUser();
    /// At 0 users or fewer the decal asks its scene to remove it.
    void ReleaseUser();
    int GetUserCount() const { return m_nUsers; }

    /// Computes the UVs when stale; the decal's own UV set (per target vertex).
    const xgm::IMesh::UVSet& GetUVSet();
    bool AreUVsValid() const { return m_bUVsValid; }
    /// The next GetUVSet computes them again.
    void InvalidateUVs() { m_bUVsValid = false; }

    std::shared_ptr<MeshSO> GetTarget() const { return m_pTarget; }
    /// The display frame.
    const xgm::Frame3f& GetFrame() const { return m_DisplayFrame; }
    const xgm::Frame3f& GetPlacementFrame() const { return m_PlacementFrame; }
    unsigned GetTriangle() const { return m_nTriangle; }
    float GetAngle() const { return m_fAngle; }
    float GetRadius() const { return m_fRadius; }
    float GetMargin() const { return m_fMargin; }

private:
    void UpdateDisplayFrame();
    void ComputeUVs();

    std::shared_ptr<MeshSO> m_pTarget;
    int m_nUsers = 0;
    xgm::Frame3f m_PlacementFrame;
    unsigned m_nTriangle = xgm::IMesh::InvalidID;
    xgm::Frame3f m_DisplayFrame;
    float m_fAngle = 0.0f;
    float m_fRadius = -1.0f;
    float m_fMargin = 0.0f;
    xgm::IMesh::UVSet m_UVSet;
    bool m_bUVsValid = false;
};

}  // namespace fc
