/*
 * Scales a target by dragging a flat, outlined arrow along one axis. Render rebuilds the arrow
 * geometry and the fade value, and HitTest reads both, so picking works on what was last drawn.
 * BeginDrag stores the axis point nearest the pointer ray; an accepted UpdateAxisScale measures
 * from that point and then replaces it, so its deltas are per update, not totals.
 */
#include "libgui/widgets/AxisScaleConstraint.h"

#include <cmath>

#include <GL/gl.h>

#include "libgui/widgets/WidgetSizeSettings.h"

namespace xgm {

using Wm4::Vector3f;

AxisScaleConstraint::AxisScaleConstraint(ConstraintTarget* pTarget, const Vector3f& vPosition, const Vector3f& vAxis)
    : Constraint(pTarget), m_vPosition(vPosition), m_vAxis(vAxis)
{
    m_TargetFrame = pTarget->GetFrame();
    // The offset is held in world directions and the axis in target coordinates, so in
    // OnTargetChanged the arrow's base follows the target's origin, while a turn of the target
    // swings the arrow's direction alone.
    m_vOffset = vPosition - m_TargetFrame.GetOrigin();
    m_vAxisInTarget = Vector3f(vAxis.Dot(m_TargetFrame.GetAxisX()), vAxis.Dot(m_TargetFrame.GetAxisY()),
                               vAxis.Dot(m_TargetFrame.GetZAxis()));
    m_vLastPoint = vPosition;
}

AxisScaleConstraint::~AxisScaleConstraint() = default;

void AxisScaleConstraint::OnTargetChanged(ConstraintTarget* pTarget)
{
    m_TargetFrame = pTarget->GetFrame();
    m_vPosition = m_vOffset + m_TargetFrame.GetOrigin();
    m_vAxis = m_TargetFrame.GetRotation() * m_vAxisInTarget;
}

Vector3f AxisScaleConstraint::NearestAxisPoint(const Wm4::Ray3f& ray, float& fRayParameter) const
{
    return NearestPointOnLine(m_vPosition, m_vAxis, ray, fRayParameter);
}

bool AxisScaleConstraint::HitTest(const Wm4::Ray3f& ray, Vector3f& vHitPoint, float& fMissDistance,
                                  float& fRayDistance, unsigned& nPickId)
{
    Vector3f vGeometryHit;
    int nId = 0;
    if (m_fFade < MinPickFade || !m_Geometry.FindRayHit(ray, vGeometryHit, nId)) {
        return false;
    }
    nPickId = static_cast<unsigned>(nId);
    // The reported point lies on the axis, not on the arrow's surface, and fRayDistance is the ray
    // parameter from the same search.
    vHitPoint = NearestAxisPoint(ray, fRayDistance);
    fMissDistance = 0.0f;
    return true;
}

void AxisScaleConstraint::BeginDrag(const Wm4::Ray3f& ray, const Frame3f&)
{
    float t = 0.0f;
    m_vLastPoint = NearestAxisPoint(ray, t);
}

bool AxisScaleConstraint::UpdateAxisScale(const Wm4::Ray3f& ray, const Frame3f& frame, Vector3f& vDelta)
{
    float t = 0.0f;
    const Vector3f p = NearestAxisPoint(ray, t);
    // A non-finite point is rejected before m_vLastPoint changes, so the next valid ray still
    // measures from the last good point.
    if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) {
        return false;
    }
    const Vector3f d = p - m_vLastPoint;
    const float h = d.Length();
    const float s = d.Dot(m_vAxis) > 0.0f ? 1.0f : -1.0f;
    vDelta = Vector3f::ZERO;
    const float ax = std::fabs(m_vAxis.Dot(frame.GetAxisX()));
    const float ay = std::fabs(m_vAxis.Dot(frame.GetAxisY()));
    const float az = std::fabs(m_vAxis.Dot(frame.GetZAxis()));
    // With an identity frame the axis (0.6, 0.8, 0) has ay above both ax and az, so a drag of 0.25
    // along it yields (0, 0.25, 0).
    if (ax > ay && ax > az) {
        vDelta[0] = s * h;
    } else if (ax < ay && ay > az) {
        vDelta[1] = s * h;
    } else {
        vDelta[2] = s * h;
    }
    m_vLastPoint = p;
    return true;
}

void AxisScaleConstraint::Render(const WidgetViewState& view)
{
    Vector3f a = m_vAxis;
    a.Normalize();
    Vector3f v = m_vPosition - view.eye;
    v.Normalize();
    Vector3f Y = v.Cross(a);
    Y.Normalize();
    // Z is the part of the view direction square to the axis, so the arrow's XY plane turns about
    // the axis to face the viewer.
    Vector3f Z = a.Cross(Y);
    Z.Normalize();
    m_HandleFrame = Frame3f(m_vPosition, a, Y, Z);
    m_fFade = ComputeFade(a, v);

    const float s = ComputeSizeUnit(m_fHandleSize, view);
    const float f = s - fc::WidgetSizeSettings::GetWidgetScale() * view.sizeFactor * 0.001f;
    const GeometrySet::Color color = GetColor();
    BeginHandleGeometry(m_Geometry, m_HandleFrame);
    m_Geometry.AppendQuad(Vector3f(s, 0.08f * s, 0), Vector3f(0.105f * s, 0.08f * s, 0),
                          Vector3f(0.105f * s, -0.08f * s, 0), Vector3f(s, -0.08f * s, 0), color);
    m_Geometry.AppendQuad(Vector3f(f, 0.12f * s, 0), Vector3f(f + 0.2f * s, 0.12f * s, 0),
                          Vector3f(f + 0.2f * s, -0.12f * s, 0), Vector3f(f, -0.12f * s, 0), color);
    m_Geometry.BeginLineLoop(GeometrySet::Color(0.0f, 0.0f, 0.0f, 1.0f));
    for (const Vector3f& p :
         {Vector3f(s, 0.08f * s, 0), Vector3f(0.105f * s, 0.08f * s, 0), Vector3f(0.105f * s, -0.08f * s, 0),
          Vector3f(s, -0.08f * s, 0), Vector3f(f, -0.12f * s, 0), Vector3f(f + 0.2f * s, -0.12f * s, 0),
          Vector3f(f + 0.2f * s, 0.12f * s, 0), Vector3f(f, 0.12f * s, 0)}) {
        m_Geometry.AppendLineLoopVertex(p);
    }
    DrawHandleGeometry(m_Geometry, m_fFade, GL_ENABLE_BIT | GL_LINE_BIT | GL_LIGHTING_BIT | GL_DEPTH_BUFFER_BIT, true);
}

}  // namespace xgm
