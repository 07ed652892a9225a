#pragma once
// Free translation parallel to the screen: the drag plane passes through the
// handle and faces the viewer as of the last draw. Its handle is a small
// sphere with a ring, of constant size on screen. Updates give the absolute
// position, not a delta.

#include "libgui/widgets/Constraint.h"
#include "tools/GeometrySet.h"

namespace xgm {

class ViewTranslateConstraint : public Constraint
{
public:
    /// The identity-axis frame at vPosition.
    ViewTranslateConstraint(ConstraintTarget* pTarget, const Wm4::Vector3f& vPosition);
    ~ViewTranslateConstraint() override;

    void OnTargetChanged(ConstraintTarget* pTarget) override;
    int32_t GetType() const override { return KindViewTranslate; }
    void Render(const WidgetViewState& view) override;
    bool HitTest(const Wm4::Ray3f& ray, Wm4::Vector3f& vHitPoint, float& fMissDistance, float& fRayDistance,
                 unsigned& nPickId) override;
    void BeginDrag(const Wm4::Ray3f& ray, const Frame3f& frame) override;
    /// The point where the ray meets the view plane through the handle; absolute.
    bool UpdateTranslate(const Wm4::Ray3f& ray, const Frame3f& frame, Wm4::Vector3f& vDelta,
                         bool& bRelative) override;

    /// Kept with the other handles' sizes; the sphere is sized in pixels instead.
    float GetHandleSize() const { return m_fHandleSize; }
    const GeometrySet& GetGeometry() const { return m_Geometry; }
    const Frame3f& GetHandleFrame() const { return m_HandleFrame; }

private:
    bool IntersectViewPlane(const Wm4::Ray3f& ray, Wm4::Vector3f& vHit, float& t) const;

    float m_fHandleSize = 0.5f;
    Wm4::Vector3f m_vLastPoint;
    GeometrySet m_Geometry;
    Frame3f m_HandleFrame;
    float m_fFade = 1.0f;
};

}  // namespace xgm
