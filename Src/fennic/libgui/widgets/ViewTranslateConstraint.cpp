/*
 * Drags a point across a plane through m_HandleFrame's origin, with that frame's Z axis as the
 * normal. Render points the axis from the eye to m_Frame's origin and rebuilds the sphere and ring
 * there. Hit tests and drags therefore use the placement of the last draw, even when m_Frame has
 * changed since.
 */
#include "libgui/widgets/ViewTranslateConstraint.h"

#include <GL/gl.h>

#include "SceneGraph/Camera.h"
#include "geometry/VectorUtil.h"

namespace xgm {

using Wm4::Vector3f;

ViewTranslateConstraint::ViewTranslateConstraint(ConstraintTarget* pTarget, const Vector3f& vPosition)
    : Constraint(pTarget)
{
    SetFrame(Frame3f(vPosition));
    // Gives IntersectViewPlane a plane before the first draw: through vPosition, with the world Z
    // axis as normal.
    m_HandleFrame = m_Frame;
}

ViewTranslateConstraint::~ViewTranslateConstraint() = default;

void ViewTranslateConstraint::OnTargetChanged(ConstraintTarget* pTarget)
{
    UpdateFrameFromTarget(pTarget->GetFrame());
}

bool ViewTranslateConstraint::IntersectViewPlane(const Wm4::Ray3f& ray, Vector3f& vHit, float& t) const
{
    return IntersectPlane(ray, m_HandleFrame.GetZAxis(), m_HandleFrame.GetOrigin(), vHit, t);
}

bool ViewTranslateConstraint::HitTest(const Wm4::Ray3f& ray, Vector3f& vHitPoint, float& fMissDistance,
                                      float& fRayDistance, unsigned& nPickId)
{
    Vector3f vGeometryHit;
    int nId = 0;
    if (m_fFade < MinPickFade || !m_Geometry.FindRayHit(ray, vGeometryHit, nId)) {
        return false;
    }
    // The second test replaces the point on the sphere with the one on the drag plane, so the hit
    // and the drag work on the same surface.
    if (!IntersectViewPlane(ray, vHitPoint, fRayDistance)) {
        return false;
    }
    nPickId = static_cast<unsigned>(nId);
    fMissDistance = 0.0f;
    return true;
}

void ViewTranslateConstraint::BeginDrag(const Wm4::Ray3f& ray, const Frame3f&)
{
    float t = 0.0f;
    Vector3f p;
    if (IntersectViewPlane(ray, p, t)) {
        m_vLastPoint = p;
    }
}

bool ViewTranslateConstraint::UpdateTranslate(const Wm4::Ray3f& ray, const Frame3f&, Vector3f& vDelta,
                                              bool& bRelative)
{
    float t = 0.0f;
    Vector3f p;
    if (!IntersectViewPlane(ray, p, t)) {
        return false;
    }
    // With bRelative false, vDelta carries a position; m_vLastPoint has no part in the result.
    vDelta = p;
    bRelative = false;
    m_vLastPoint = p;
    return true;
}

void ViewTranslateConstraint::Render(const WidgetViewState& view)
{
    Vector3f v = m_Frame.GetOrigin() - view.eye;
    v.Normalize();
    Wm4::Matrix3f R;
    ComputeRotationFromZ(v, R);
    // Starting from a fresh frame on each draw keeps rotations from piling up on the previous one.
    m_HandleFrame = Frame3f(m_Frame.GetOrigin());
    m_HandleFrame.Rotate(R, true);
    // This handle does not fade with the viewing angle, so the fade check in HitTest lets it
    // through.
    m_fFade = 1.0f;

    // p: the world length of one pixel at the handle.
    const float p = view.camera ? view.camera->PixelsToWorldLength(m_Frame.GetOrigin(), 100.0f, false) / 100.0f
                                : view.sizeFactor * 0.01f;
    BeginHandleGeometry(m_Geometry, m_HandleFrame);
    // Without a camera, a sizeFactor of 2 gives p = 0.02, a sphere of radius 0.2 and a ring of
    // radius 0.21, which keeps the ring just outside the sphere's edge.
    m_Geometry.AppendSphere(GetColor(), 10.0f * p, 16, 16, nullptr);
    m_Geometry.m_fLineWidth = 2.0f;
    m_Geometry.AppendCircle(GeometrySet::Color(0.0f, 0.0f, 0.0f, 1.0f), Frame3f(), 10.5f * p, 32);
    DrawHandleGeometry(m_Geometry, m_fFade, GL_ENABLE_BIT | GL_LINE_BIT, false);
}

}  // namespace xgm
