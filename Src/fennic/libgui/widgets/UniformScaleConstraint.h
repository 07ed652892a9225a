#pragma once
// Uniform scale: the handle is a small cube at the target's origin; the drag
// runs in the plane through it facing the view of the last draw, and each
// update gives the change of the ray's plane point in world x plus world y.

#include "libgui/widgets/Constraint.h"
#include "tools/GeometrySet.h"

namespace xgm {

class UniformScaleConstraint : public Constraint
{
public:
    /// The cube takes the whole frame.
    UniformScaleConstraint(ConstraintTarget* pTarget, const Frame3f& frame);
    /// The cube stands axis-aligned at vPosition.
    UniformScaleConstraint(ConstraintTarget* pTarget, const Wm4::Vector3f& vPosition);
    ~UniformScaleConstraint() override;

    void OnTargetChanged(ConstraintTarget* pTarget) override;
    int32_t GetType() const override { return KindUniformScale; }
    void Render(const WidgetViewState& view) override;
    /// No fade test.
    bool HitTest(const Wm4::Ray3f& ray, Wm4::Vector3f& vHitPoint, float& fMissDistance, float& fRayDistance,
                 unsigned& nPickId) override;
    void BeginDrag(const Wm4::Ray3f& ray, const Frame3f& frame) override;
    bool UpdateUniformScale(const Wm4::Ray3f& ray, const Frame3f& frame, float& fDelta) override;

    const Wm4::Vector3f& GetPosition() const { return m_vPosition; }
    const GeometrySet& GetGeometry() const { return m_Geometry; }

private:
    bool IntersectViewPlane(const Wm4::Ray3f& ray, Wm4::Vector3f& vHit, float& t) const;

    float m_fHandleSize = 0.5f;
    Wm4::Vector3f m_vPosition;
    Frame3f m_FrameCopy;
    bool m_bUseFrame;
    Wm4::Vector3f m_vLastPoint;
    GeometrySet m_Geometry;
    Frame3f m_CubeFrame;
    Wm4::Vector3f m_vViewNormal{0.0f, 0.0f, 1.0f};
};

}  // namespace xgm
