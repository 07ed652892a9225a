#pragma once
// Scale along one axis: the handle is an arrow with a square head at a
// position kept relative to the target, its axis turning with the target.
// Updates give the drag along the axis as the change of the one scale
// component whose axis lies closest to the scale axis. The base frame is never
// set and stays the identity.

#include "libgui/widgets/Constraint.h"
#include "tools/GeometrySet.h"

namespace xgm {

class AxisScaleConstraint : public Constraint
{
public:
    AxisScaleConstraint(ConstraintTarget* pTarget, const Wm4::Vector3f& vPosition, const Wm4::Vector3f& vAxis);
    ~AxisScaleConstraint() override;

    void OnTargetChanged(ConstraintTarget* pTarget) override;
    int32_t GetType() const override { return KindAxisScale; }
    void Render(const WidgetViewState& view) override;
    bool HitTest(const Wm4::Ray3f& ray, Wm4::Vector3f& vHitPoint, float& fMissDistance, float& fRayDistance,
                 unsigned& nPickId) override;
    void BeginDrag(const Wm4::Ray3f& ray, const Frame3f& frame) override;
    /// One component of vDelta is the signed drag length: x when the axis is
    /// closest to frame's X, y when closest to Y, z otherwise (ties too).
    bool UpdateAxisScale(const Wm4::Ray3f& ray, const Frame3f& frame, Wm4::Vector3f& vDelta) override;

    const Wm4::Vector3f& GetPosition() const { return m_vPosition; }
    const Wm4::Vector3f& GetScaleAxis() const { return m_vAxis; }
    float GetFade() const { return m_fFade; }
    const GeometrySet& GetGeometry() const { return m_Geometry; }

private:
    Wm4::Vector3f NearestAxisPoint(const Wm4::Ray3f& ray, float& fRayParameter) const;

    float m_fHandleSize = 0.5f;
    Wm4::Vector3f m_vPosition;
    Wm4::Vector3f m_vAxis;
    Frame3f m_TargetFrame;
    Wm4::Vector3f m_vOffset;
    Wm4::Vector3f m_vAxisInTarget;
    Wm4::Vector3f m_vLastPoint;
    GeometrySet m_Geometry;
    Frame3f m_HandleFrame;
    float m_fFade = 1.0f;
};

}  // namespace xgm
