#pragma once
// Translation in the XY plane of the handle frame (the constraint's frame as
// of the last draw); its handle is an L-shaped corner piece in that plane.

#include "libgui/widgets/Constraint.h"
#include "tools/GeometrySet.h"

namespace xgm {

class PlaneTranslateConstraint : public Constraint
{
public:
    PlaneTranslateConstraint(ConstraintTarget* pTarget, const Frame3f& frame);
    /// The frame at vOrigin whose Z axis is vNormal.
    PlaneTranslateConstraint(ConstraintTarget* pTarget, const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vNormal);
    ~PlaneTranslateConstraint() override;

    void OnTargetChanged(ConstraintTarget* pTarget) override;
    int32_t GetType() const override { return KindPlaneTranslate; }
    void Render(const WidgetViewState& view) override;
    bool HitTest(const Wm4::Ray3f& ray, Wm4::Vector3f& vHitPoint, float& fMissDistance, float& fRayDistance,
                 unsigned& nPickId) override;
    void BeginDrag(const Wm4::Ray3f& ray, const Frame3f& frame) override;
    /// The move of the ray's plane point since the last update; relative.
    bool UpdateTranslate(const Wm4::Ray3f& ray, const Frame3f& frame, Wm4::Vector3f& vDelta,
                         bool& bRelative) override;

    float GetFade() const { return m_fFade; }
    const GeometrySet& GetGeometry() const { return m_Geometry; }

private:
    bool IntersectHandlePlane(const Wm4::Ray3f& ray, Wm4::Vector3f& vHit, float& t) const;

    float m_fHandleSize = 0.5f;
    Wm4::Vector3f m_vLastPoint;
    GeometrySet m_Geometry;
    Frame3f m_HandleFrame;
    float m_fFade = 1.0f;
};

}  // namespace xgm
