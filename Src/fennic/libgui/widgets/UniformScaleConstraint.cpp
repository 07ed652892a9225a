/*
 * Turns a drag of the cube into scale changes by intersecting each ray with a plane through
 * m_vPosition with normal m_vViewNormal. Render stores that normal and rebuilds the geometry that
 * HitTest picks against, so a draw has to come before picking. BeginDrag stores the first plane
 * point; each successful update measures from the stored point and then replaces it, so the
 * changes add up over the drag.
 */
#include "libgui/widgets/UniformScaleConstraint.h"

#include <GL/gl.h>

#include "libgui/widgets/WidgetSizeSettings.h"

namespace xgm {

using Wm4::Vector3f;

UniformScaleConstraint::UniformScaleConstraint(ConstraintTarget* pTarget, const Frame3f& frame)
    : Constraint(pTarget), m_vPosition(frame.GetOrigin()), m_FrameCopy(frame), m_bUseFrame(true)
{
    m_vLastPoint = m_vPosition;
}

UniformScaleConstraint::UniformScaleConstraint(ConstraintTarget* pTarget, const Vector3f& vPosition)
    : Constraint(pTarget), m_vPosition(vPosition), m_bUseFrame(false)
{
    m_vLastPoint = m_vPosition;
}

UniformScaleConstraint::~UniformScaleConstraint() = default;

void UniformScaleConstraint::OnTargetChanged(ConstraintTarget* pTarget)
{
    m_vPosition = pTarget->GetFrame().GetOrigin();
    // Only the origin follows the target. The axes keep their values from construction, so the
    // cube does not turn with the target.
    m_FrameCopy.SetOrigin(m_vPosition);
}

bool UniformScaleConstraint::IntersectViewPlane(const Wm4::Ray3f& ray, Vector3f& vHit, float& t) const
{
    return IntersectPlane(ray, m_vViewNormal, m_vPosition, vHit, t);
}

bool UniformScaleConstraint::HitTest(const Wm4::Ray3f& ray, Vector3f& vHitPoint, float& fMissDistance,
                                     float& fRayDistance, unsigned& nPickId)
{
    Vector3f vGeometryHit;
    int nId = 0;
    // The cube decides whether there is a hit, but the reported point and distance come from the
    // view plane, the surface the drag runs on. A ray that misses the cube leaves vHitPoint and
    // fRayDistance unwritten.
    if (!m_Geometry.FindRayHit(ray, vGeometryHit, nId) || !IntersectViewPlane(ray, vHitPoint, fRayDistance)) {
        return false;
    }
    nPickId = static_cast<unsigned>(nId);
    fMissDistance = 0.0f;
    return true;
}

void UniformScaleConstraint::BeginDrag(const Wm4::Ray3f& ray, const Frame3f&)
{
    float t = 0.0f;
    Vector3f p;
    if (IntersectViewPlane(ray, p, t)) {
        m_vLastPoint = p;
    }
}

bool UniformScaleConstraint::UpdateUniformScale(const Wm4::Ray3f& ray, const Frame3f&, float& fDelta)
{
    float t = 0.0f;
    Vector3f p;
    if (!IntersectViewPlane(ray, p, t)) {
        return false;
    }
    // Each step counts from the previous point, and world z is left out: going from (1, 2, 5) to
    // (1.5, 1.75, 9) gives 0.5 - 0.25 = 0.25.
    fDelta = (p[0] - m_vLastPoint[0]) + (p[1] - m_vLastPoint[1]);
    m_vLastPoint = p;
    return true;
}

void UniformScaleConstraint::Render(const WidgetViewState& view)
{
    m_CubeFrame = m_bUseFrame ? m_FrameCopy : Frame3f(m_vPosition);
    // Drops any scale the copied frame carries, so that fEdge alone sets the cube's size.
    m_CubeFrame.GetScale() = Vector3f(1.0f, 1.0f, 1.0f);
    BeginHandleGeometry(m_Geometry, m_CubeFrame);
    const float fEdge = fc::WidgetSizeSettings::GetWidgetScale() * view.sizeFactor * m_fHandleSize * 0.2f;
    m_Geometry.AppendBox(GetColor(), fEdge, true, GeometrySet::Color(0.0f, 0.0f, 0.0f, 1.0f));
    // Kept for the hit tests and drags that follow; before the first draw the normal is (0, 0, 1).
    m_vViewNormal = view.viewDirection;
    DrawHandleGeometry(m_Geometry, 1.0f, GL_ENABLE_BIT | GL_LINE_BIT, false);
}

}  // namespace xgm
