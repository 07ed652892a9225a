/*
 * Maps rays to the nearest point on the line through m_Frame's origin along its Z axis and reports
 * motion as steps along that line. Render derives a separate handle frame from the eye position,
 * rebuilds the arrow in it and stores the fade; HitTest reads that geometry and fade, so picking
 * matches the last draw. BeginDrag and UpdateTranslate share m_vLastPoint, the point the next step
 * is measured from.
 */
#include "libgui/widgets/VectorConstraint.h"

#include <cmath>

#include <GL/gl.h>

#include "libgui/widgets/WidgetSizeSettings.h"

namespace xgm {

using Wm4::Vector3f;

VectorConstraint::VectorConstraint(ConstraintTarget* pTarget, const Vector3f& vOrigin, const Vector3f& vDirection)
    : Constraint(pTarget)
{
    SetFrame(MakeFrame(vOrigin, vDirection));
    m_HandleFrame = m_Frame;
}

VectorConstraint::~VectorConstraint() = default;

void VectorConstraint::OnTargetChanged(ConstraintTarget* pTarget)
{
    UpdateFrameFromTarget(pTarget->GetFrame());
}

Vector3f VectorConstraint::NearestAxisPoint(const Wm4::Ray3f& ray, float& fRayParameter) const
{
    return NearestPointOnLine(m_Frame.GetOrigin(), m_Frame.GetZAxis(), ray, fRayParameter);
}

bool VectorConstraint::HitTest(const Wm4::Ray3f& ray, Vector3f& vHitPoint, float& fMissDistance,
                               float& fRayDistance, unsigned& nPickId)
{
    Vector3f vGeometryHit;
    int nId = 0;
    // The fade is tested as well because Render builds the arrow's geometry at any fade, so a
    // faint arrow could still be hit.
    if (m_fFade < MinPickFade || !m_Geometry.FindRayHit(ray, vGeometryHit, nId)) {
        return false;
    }
    nPickId = static_cast<unsigned>(nId);
    // The reported point lies on the axis, not on the arrow's surface, and is found the same way
    // as the drag's points.
    vHitPoint = NearestAxisPoint(ray, fRayDistance);
    fMissDistance = 0.0f;
    return true;
}

void VectorConstraint::BeginDrag(const Wm4::Ray3f& ray, const Frame3f&)
{
    float t = 0.0f;
    m_vLastPoint = NearestAxisPoint(ray, t);
}

bool VectorConstraint::UpdateTranslate(const Wm4::Ray3f& ray, const Frame3f&, Vector3f& vDelta, bool& bRelative)
{
    float t = 0.0f;
    const Vector3f p = NearestAxisPoint(ray, t);
    // Leaving before m_vLastPoint is written keeps NaN and infinity out of it, so the next usable
    // ray continues from the last finite point.
    if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) {
        return false;
    }
    const Vector3f Z = m_Frame.GetZAxis();
    // A length has no sign, so the direction comes from comparing both points along Z. With Z =
    // (0, 0, 1), going from z = 5 to z = 3 gives s = -1, length 2 and a delta of (0, 0, -2). Equal
    // points also take -1, but their length is 0.
    const float s = Z.Dot(p) > Z.Dot(m_vLastPoint) ? 1.0f : -1.0f;
    vDelta = Z * (s * (p - m_vLastPoint).Length());
    bRelative = true;
    m_vLastPoint = p;
    return true;
}

void VectorConstraint::Render(const WidgetViewState& view)
{
    // The handle frame: X along the axis, the arrow's plane turned to the eye.
    const Vector3f a = m_Frame.GetZAxis();
    Vector3f v = m_Frame.GetOrigin() - view.eye;
    v.Normalize();
    // Y is perpendicular to both the view direction and the axis, and Z is the view direction
    // without its part along the axis. For a = (1, 0, 0) and v = (0, 0, -1), Y is (0, -1, 0) and Z
    // is (0, 0, -1), so a shape drawn at local z = 0 shows its flat side to the eye.
    Vector3f Y = v.Cross(a);
    Y.Normalize();
    Vector3f Z = a.Cross(Y);
    Z.Normalize();
    m_HandleFrame = Frame3f(m_Frame.GetOrigin(), a, Y, Z);
    m_fFade = ComputeFade(a, v);

    const float s = ComputeSizeUnit(m_fHandleSize, view);
    // The head's base lies slightly before the shaft's end at s, so the two fills overlap and
    // leave no gap.
    const float f = s - fc::WidgetSizeSettings::GetWidgetScale() * view.sizeFactor * 0.001f;
    const GeometrySet::Color color = GetColor();
    const GeometrySet::Color black(0.0f, 0.0f, 0.0f, 1.0f);
    BeginHandleGeometry(m_Geometry, m_HandleFrame);
    m_Geometry.AppendQuad(Vector3f(s, 0.08f * s, 0), Vector3f(0.105f * s, 0.08f * s, 0),
                          Vector3f(0.105f * s, -0.08f * s, 0), Vector3f(s, -0.08f * s, 0), color);
    m_Geometry.AppendTriangle(Vector3f(f, 0.2f * s, 0), Vector3f(f + 0.2f * s, 0, 0), Vector3f(f, -0.2f * s, 0), color);
    const bool bDisc = m_bEndDisc && !IsPinned();
    // The disc's centre is at 1.4 s and its radius is 0.1 s, so it stays at least 1.3 s out, clear
    // of the arrow's tip just under 1.2 s.
    const Frame3f discFrame(Vector3f(s + 0.4f * s, 0, 0));
    if (bDisc) {
        m_Geometry.AppendDisc(color, discFrame, 0.1f * s, 32);
    }
    m_Geometry.BeginLineLoop(black);
    // The points run once around the whole silhouette, so no line crosses the seam between shaft
    // and head.
    for (const Vector3f& p : {Vector3f(s, 0.08f * s, 0), Vector3f(0.105f * s, 0.08f * s, 0),
                              Vector3f(0.105f * s, -0.08f * s, 0), Vector3f(s, -0.08f * s, 0),
                              Vector3f(f, -0.2f * s, 0), Vector3f(f + 0.2f * s, 0, 0), Vector3f(f, 0.2f * s, 0)}) {
        m_Geometry.AppendLineLoopVertex(p);
    }
    if (bDisc) {
        m_Geometry.AppendCircle(black, discFrame, 0.1f * s, 32);
    }
    DrawHandleGeometry(m_Geometry, m_fFade, GL_ENABLE_BIT | GL_LINE_BIT | GL_LIGHTING_BIT | GL_DEPTH_BUFFER_BIT, true);
}

}  // namespace xgm
