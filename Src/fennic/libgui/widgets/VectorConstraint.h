#pragma once
// Translation along the constraint's Z axis; its handle is a flat arrow
// turned to face the viewer, optionally with a disc beyond its tip.

#include "libgui/widgets/Constraint.h"
#include "tools/GeometrySet.h"

namespace xgm {

class VectorConstraint : public Constraint
{
public:
    /// The frame at vOrigin whose Z axis is vDirection.
    VectorConstraint(ConstraintTarget* pTarget, const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection);
    ~VectorConstraint() override;

    void OnTargetChanged(ConstraintTarget* pTarget) override;
    int32_t GetType() const override { return KindVector; }
    void Render(const WidgetViewState& view) override;
    /// No hit while the fade is below 0.2.
    bool HitTest(const Wm4::Ray3f& ray, Wm4::Vector3f& vHitPoint, float& fMissDistance, float& fRayDistance,
                 unsigned& nPickId) override;
    void BeginDrag(const Wm4::Ray3f& ray, const Frame3f& frame) override;
    /// The signed distance between this and the previous nearest axis point,
    /// along Z; relative.
    bool UpdateTranslate(const Wm4::Ray3f& ray, const Frame3f& frame, Wm4::Vector3f& vDelta,
                         bool& bRelative) override;

    void SetEndDisc(bool bEndDisc) { m_bEndDisc = bEndDisc; }
    float GetFade() const { return m_fFade; }
    const GeometrySet& GetGeometry() const { return m_Geometry; }

private:
    Wm4::Vector3f NearestAxisPoint(const Wm4::Ray3f& ray, float& fRayParameter) const;

    float m_fHandleSize = 0.5f;
    bool m_bEndDisc = false;
    Wm4::Vector3f m_vLastPoint;
    GeometrySet m_Geometry;
    Frame3f m_HandleFrame;
    float m_fFade = 1.0f;
};

}  // namespace xgm
