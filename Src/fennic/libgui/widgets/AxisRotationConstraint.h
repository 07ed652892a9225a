#pragma once
// Rotation about the constraint's Z axis: the pointer is projected onto a ring
// about the axis, and each update turns by the angle the ring point moved. The
// handle is a band along the ring that turns edge-on as the view does.

#include "geometry/Circle.h"
#include "libgui/widgets/Constraint.h"
#include "tools/GeometrySet.h"

namespace xgm {

class AxisRotationConstraint : public Constraint
{
public:
    /// The ring of fRadius about vCenter with normal vNormal; the frame at
    /// vCenter whose Z axis is vNormal.
    AxisRotationConstraint(ConstraintTarget* pTarget, float fRadius, const Wm4::Vector3f& vCenter,
                           const Wm4::Vector3f& vNormal);
    ~AxisRotationConstraint() override;

    void OnTargetChanged(ConstraintTarget* pTarget) override;
    int32_t GetType() const override { return KindAxisRotation; }
    void Render(const WidgetViewState& view) override;
    /// No fade test; vHitPoint is the ring point nearest to the handle point hit.
    bool HitTest(const Wm4::Ray3f& ray, Wm4::Vector3f& vHitPoint, float& fMissDistance, float& fRayDistance,
                 unsigned& nPickId) override;
    void BeginDrag(const Wm4::Ray3f& ray, const Frame3f& frame) override;
    /// The rotation about Z since the previous update. A projected point that
    /// jumps by more than 0.1 pi is taken again through the ring's tangent; a
    /// step above pi/4 gives the identity. False, with the identity, when the
    /// ray's line passes the ring only behind the ray's origin.
    bool UpdateRotate(const Wm4::Ray3f& ray, const Frame3f& frame, Wm4::Matrix3f& R) override;
    /// Unused; always false.
    virtual bool IsAlwaysFalse() const { return false; }

    /// The ring becomes the circle of radius fRadius about the frame's origin.
    void SetRadius(float fRadius);
    float GetRadius() const { return m_fRadius; }
    const Circle& GetRing() const { return m_Ring; }
    float GetFacing() const { return m_fFacing; }
    const GeometrySet& GetGeometry() const { return m_Geometry; }

    /// How directly a ring with axis Z faces the viewer, from d = v.Z: 0 when
    /// |d| < 0.2, (|d| - 0.2) x 2 when |d| < 0.7, else 1.
    static float ComputeFacing(float d);

private:
    /// False when the ray's line passes the ring only behind its origin.
    bool NearestRingPointToRay(const Wm4::Ray3f& ray, Wm4::Vector3f& p) const;
    Wm4::Vector3f NearestRingPoint(const Wm4::Vector3f& p) const;
    void BuildRing(const WidgetViewState& view);

    float m_fPickWidth = 5.0f;
    float m_fRadius;
    Circle m_Ring;
    Wm4::Vector3f m_vLastOffset;
    Wm4::Vector3f m_vLastRingPoint;
    GeometrySet m_Geometry;
    Frame3f m_DrawFrame;
    float m_fFacing = 1.0f;
};

}  // namespace xgm
