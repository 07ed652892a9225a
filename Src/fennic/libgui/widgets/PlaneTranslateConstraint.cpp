/*
 * Moves a target within a plane by turning rays into points on that plane and reporting the
 * difference between successive points. Render copies the constraint's frame into the handle frame
 * and builds the geometry; hit tests and drags use that copy, so they match what was last drawn.
 * BeginDrag has to come before the first UpdateTranslate, because it sets the point from which the
 * first difference is taken.
 */
#include "libgui/widgets/PlaneTranslateConstraint.h"

#include <GL/gl.h>

namespace xgm {

using Wm4::Vector3f;

PlaneTranslateConstraint::PlaneTranslateConstraint(ConstraintTarget* pTarget, const Frame3f& frame)
    : Constraint(pTarget)
{
    SetFrame(frame);
    // Gives the plane tests a frame to work with before the first Render.
    m_HandleFrame = m_Frame;
}

PlaneTranslateConstraint::PlaneTranslateConstraint(ConstraintTarget* pTarget, const Vector3f& vOrigin,
                                                   const Vector3f& vNormal)
    : PlaneTranslateConstraint(pTarget, MakeFrame(vOrigin, vNormal))
{
}

PlaneTranslateConstraint::~PlaneTranslateConstraint() = default;

void PlaneTranslateConstraint::OnTargetChanged(ConstraintTarget* pTarget)
{
    UpdateFrameFromTarget(pTarget->GetFrame());
}

bool PlaneTranslateConstraint::IntersectHandlePlane(const Wm4::Ray3f& ray, Vector3f& vHit, float& t) const
{
    return IntersectPlane(ray, m_HandleFrame.GetZAxis(), m_HandleFrame.GetOrigin(), vHit, t);
}

bool PlaneTranslateConstraint::HitTest(const Wm4::Ray3f& ray, Vector3f& vHitPoint, float& fMissDistance,
                                       float& fRayDistance, unsigned& nPickId)
{
    Vector3f vGeometryHit;
    int nId = 0;
    if (m_fFade < MinPickFade || !m_Geometry.FindRayHit(ray, vGeometryHit, nId)) {
        return false;
    }
    // The geometry only decides whether the handle is hit; the reported point and distance come
    // from the plane, by the same calculation that a drag uses.
    if (!IntersectHandlePlane(ray, vHitPoint, fRayDistance)) {
        return false;
    }
    nPickId = static_cast<unsigned>(nId);
    fMissDistance = 0.0f;
    return true;
}

void PlaneTranslateConstraint::BeginDrag(const Wm4::Ray3f& ray, const Frame3f&)
{
    float t = 0.0f;
    Vector3f p;
    if (IntersectHandlePlane(ray, p, t)) {
        m_vLastPoint = p;
    }
}

bool PlaneTranslateConstraint::UpdateTranslate(const Wm4::Ray3f& ray, const Frame3f&, Vector3f& vDelta,
                                               bool& bRelative)
{
    float t = 0.0f;
    Vector3f p;
    // A ray that misses keeps the last point, so the next ray that hits reports the whole move
    // since then.
    if (!IntersectHandlePlane(ray, p, t)) {
        return false;
    }
    vDelta = p - m_vLastPoint;
    bRelative = true;
    m_vLastPoint = p;
    return true;
}

void PlaneTranslateConstraint::Render(const WidgetViewState& view)
{
    m_HandleFrame = m_Frame;
    Vector3f v = m_HandleFrame.GetOrigin() - view.eye;
    v.Normalize();
    m_fFade = ComputeFade(m_HandleFrame.GetAxisX(), v);

    const float s = ComputeSizeUnit(m_fHandleSize, view);
    const float l = 0.14f * s;
    const float r = 2.25f * l;
    const GeometrySet::Color color = GetColor();
    BeginHandleGeometry(m_Geometry, m_HandleFrame);
    m_Geometry.AppendQuad(Vector3f(0, l, 0), Vector3f(0, r, 0), Vector3f(r, r, 0), Vector3f(r, l, 0), color);
    // The L is a square of side r without the square of side l at the origin: the first quad is
    // the strip above y = l, this one fills x from l to r below it. With s = 1, l is 0.14 and r is
    // 0.315.
    m_Geometry.AppendQuad(Vector3f(r, l, 0), Vector3f(r, 0, 0), Vector3f(l, 0, 0), Vector3f(l, l, 0), color);
    m_Geometry.BeginLineLoop(GeometrySet::Color(0.0f, 0.0f, 0.0f, 1.0f));
    // The six corners run around the whole L, so the edge shared by the two quads gets no line.
    for (const Vector3f& p : {Vector3f(0, l, 0), Vector3f(0, r, 0), Vector3f(r, r, 0), Vector3f(r, 0, 0),
                              Vector3f(l, 0, 0), Vector3f(l, l, 0)}) {
        m_Geometry.AppendLineLoopVertex(p);
    }
    DrawHandleGeometry(m_Geometry, m_fFade, GL_ENABLE_BIT | GL_LINE_BIT, false);
}

}  // namespace xgm
