/*
 * Lets a ring handle turn its target about the ring's normal. Render rebuilds the band for the
 * current view, and with it the pick geometry and the circle for ring queries, so picking works on
 * what was last drawn. HitTest stores the picked ring point, BeginDrag turns it into the starting
 * offset, and UpdateRotate measures the angle from the previous offset to the new one. The
 * rotations are therefore increments between calls, not totals since the press.
 */
#include "libgui/widgets/AxisRotationConstraint.h"

#include <cfloat>
#include <cmath>

#include <GL/gl.h>

#include "libgui/widgets/WidgetSizeSettings.h"
#include "platform/GLApi.h"
#include "wm4/Wm4DistLine3Ray3.h"
#include "wm4/Wm4Math.h"

namespace xgm {

using Wm4::Vector3f;

namespace {

// The angle between two vectors after normalising both, clamped.
float AngleBetween(Vector3f a, Vector3f b)
{
    a.Normalize();
    b.Normalize();
    const float c = a.Dot(b);
    // Rounding can push the cosine of two unit vectors just past 1 or -1, where acos gives NaN.
    if (c >= 1.0f) {
        return 0.0f;
    }
    if (c <= -1.0f) {
        return Wm4::Math<float>::PI;
    }
    return std::acos(c);
}

}  // namespace

AxisRotationConstraint::AxisRotationConstraint(ConstraintTarget* pTarget, float fRadius, const Vector3f& vCenter,
                                               const Vector3f& vNormal)
    : Constraint(pTarget), m_fRadius(fRadius), m_Ring(vCenter, vNormal, fRadius, 5.0f)
{
    SetFrame(MakeFrame(vCenter, vNormal));
    m_vLastRingPoint = m_vLastOffset = Vector3f::ZERO;
}

AxisRotationConstraint::~AxisRotationConstraint() = default;

void AxisRotationConstraint::SetRadius(float fRadius)
{
    m_fRadius = fRadius;
    // The ring has the plain radius until BuildRing replaces it with the drawn one: a radius of 1
    // at widget scale 1 and size factor 3 becomes 3.
    m_Ring = Circle(m_Frame.GetOrigin(), m_Frame.GetZAxis(), fRadius, m_fPickWidth);
}

void AxisRotationConstraint::OnTargetChanged(ConstraintTarget* pTarget)
{
    UpdateFrameFromTarget(pTarget->GetFrame());
    // The centre alone follows at once; the ring's axis and radius wait for the next drawing.
    m_Ring.SetCenter(m_Frame.GetOrigin());
}

bool AxisRotationConstraint::NearestRingPointToRay(const Wm4::Ray3f& ray, Vector3f& p) const
{
    float t = 0.0f, fDistance = 0.0f;
    Vector3f q = p;
    m_Ring.NearestPointToRay(ray, q, t, fDistance);
    // FLT_MAX marks that no point was found. p is then left untouched, which BeginDrag relies on
    // for its fallback.
    if (fDistance == FLT_MAX) {
        return false;
    }
    p = q;
    return true;
}

Vector3f AxisRotationConstraint::NearestRingPoint(const Vector3f& p) const
{
    Vector3f q;
    float fDistance = 0.0f;
    m_Ring.NearestPoint(p, q, fDistance);
    return q;
}

bool AxisRotationConstraint::HitTest(const Wm4::Ray3f& ray, Vector3f& vHitPoint, float& fMissDistance,
                                     float& fRayDistance, unsigned& nPickId)
{
    Vector3f g;
    int nId = 0;
    if (!m_Geometry.FindRayHit(ray, g, nId)) {
        return false;
    }
    nPickId = static_cast<unsigned>(nId);
    // The distance is to the band's surface, while the reported hit point is moved onto the ring.
    fRayDistance = (g - ray.Origin).Length();
    vHitPoint = NearestRingPoint(g);
    m_vLastRingPoint = vHitPoint;
    fMissDistance = 0.0f;
    return true;
}

void AxisRotationConstraint::BeginDrag(const Wm4::Ray3f& ray, const Frame3f&)
{
    // A ray whose line passes the ring only behind it starts from the point
    // the pick found.
    Vector3f p = m_vLastRingPoint;
    NearestRingPointToRay(ray, p);
    m_vLastRingPoint = p;
    // The first UpdateRotate measures from this offset; without it the first turn would start from
    // an older drag.
    m_vLastOffset = p - m_Frame.GetOrigin();
}

bool AxisRotationConstraint::UpdateRotate(const Wm4::Ray3f& ray, const Frame3f&, Wm4::Matrix3f& R)
{
    const Vector3f vOrigin = m_Frame.GetOrigin();
    const Vector3f X = m_Frame.GetAxisX(), Y = m_Frame.GetAxisY(), Z = m_Frame.GetZAxis();

    // Steps 1-2: the previous offset and the new ring point.
    const Vector3f prev = m_vLastOffset;
    Vector3f p;
    if (!NearestRingPointToRay(ray, p)) {
        R.MakeIdentity();
        return false;
    }
    m_vLastRingPoint = p;
    Vector3f v = p - vOrigin;

    // Step 3: a jump (the ring seen nearly edge-on) is taken again from the
    // tangent line at the previous point.
    if (AngleBetween(prev, v) > 0.1f * Wm4::Math<float>::PI) {
        // x and y are prev's coordinates in the ring plane, and t is at right angles to them: prev
        // along X gives t = -Y. Its sign does not matter, since the line parameter may be
        // negative.
        const float x = prev.Dot(X), y = prev.Dot(Y);
        const float l = std::sqrt(x * x + y * y);
        const Vector3f t = l > 1e-6f ? X * (y / l) - Y * (x / l) : Vector3f::ZERO;
        Wm4::DistLine3Ray3f query(Wm4::Line3f(vOrigin + prev, t), ray);
        // GetSquared computes the line parameter, so it must run before GetLineParameter.
        query.GetSquared();
        const Vector3f q = vOrigin + prev + t * query.GetLineParameter();
        p = NearestRingPoint(q);
        m_vLastRingPoint = p;
        v = p - vOrigin;
    }

    // Step 4-7: the signed angle about Z, dropped above pi/4.
    m_vLastOffset = v;
    float fAngle = AngleBetween(prev, v);
    if (fAngle > Wm4::Math<float>::PI / 4.0f) {
        fAngle = 0.0f;
    }
    Vector3f a = prev, b = v;
    a.Normalize();
    b.Normalize();
    Vector3f c = a.Cross(b);
    c.Normalize();
    // Going from X towards Y the cross product lies along Z and the angle stays positive; from Y
    // towards X it turns negative.
    if (c.Dot(Z) < 0.0f) {
        fAngle = -fAngle;
    }
    R.FromAxisAngle(Z, fAngle);
    // A NaN angle slips through the pi/4 test and is caught here; R has been written by then but
    // is not usable.
    return std::isfinite(fAngle);
}

// d is the cosine between the view direction and the ring's axis. The ramp joins the two constant
// parts without a jump: 0.2 gives 0, 0.45 gives 0.5 and 0.7 gives 1.
float AxisRotationConstraint::ComputeFacing(float d)
{
    const float a = std::fabs(d);
    if (a < 0.2f) {
        return 0.0f;
    }
    if (a < 0.7f) {
        return (a - 0.2f) * 2.0f;
    }
    return 1.0f;
}

void AxisRotationConstraint::BuildRing(const WidgetViewState& view)
{
    // Steps 1-3: the view, the drawing frame, the side and the facing.
    const Vector3f vOrigin = m_Frame.GetOrigin();
    Vector3f v = vOrigin - view.eye;
    v.Normalize();
    const Vector3f Z = m_Frame.GetZAxis();
    m_DrawFrame = GetTarget()->GetFrame();
    // Unit scale keeps a scaled target from distorting the band.
    m_DrawFrame.GetScale() = Vector3f(1.0f, 1.0f, 1.0f);
    m_DrawFrame.AlignZAxis(Z);
    m_DrawFrame.SetOrigin(vOrigin);
    const float d = v.Dot(Z);
    const float e = d > 0.0f ? -1.0f : 1.0f;
    m_fFacing = ComputeFacing(d);

    // Step 4: the band.
    BeginHandleGeometry(m_Geometry, m_DrawFrame);
    const GeometrySet::Color black(0.0f, 0.0f, 0.0f, 1.0f);
    m_Geometry.BeginTriangleStrip(GetColor(), false);

    // Step 5: sizes.
    const float fScale = fc::WidgetSizeSettings::GetWidgetScale();
    const float g = fScale * m_fRadius * view.sizeFactor;
    const float w = fScale * view.sizeFactor * 0.045f;
    const float fInner = g - w, fOuter = g + w;
    const int nSteps = 32;
    const float fStep = 2.0f * Wm4::Math<float>::PI / float(nSteps);

    // Blends two shapes by m_fFacing: at 1 a flat washer from fInner to fOuter, at 0 an upright
    // wall of height 2w at radius g. A ring seen edge-on thus keeps a visible width.
    auto Pair = [&](int i, Vector3f& a, Vector3f& b) {
        const float theta = float(i) * fStep - Wm4::Math<float>::HALF_PI;
        const float c = std::cos(theta), s = std::sin(theta);
        const Vector3f a1(fInner * c, fInner * s, 0.0f), b1(fOuter * c, fOuter * s, 0.0f);
        const Vector3f a0(g * c, g * s, w * e), b0(g * c, g * s, -w * e);
        a = a1 * m_fFacing + a0 * (1.0f - m_fFacing);
        b = b1 * m_fFacing + b0 * (1.0f - m_fFacing);
    };

    // Step 6: the pairs, with a rung where the band turns away or back.
    const Vector3f X = m_DrawFrame.GetAxisX(), Y = m_DrawFrame.GetAxisY(), DZ = m_DrawFrame.GetZAxis();
    bool bPrevAway = false;
    for (int i = 0; i < nSteps; ++i) {
        Vector3f a, b, an, bn;
        Pair(i, a, b);
        // For i = 31 this is the first pair again, as 32 steps of 11.25 degrees make a full turn.
        Pair(i + 1, an, bn);
        const float mu = (float(i) + 0.5f) * fStep - Wm4::Math<float>::HALF_PI;
        Vector3f vEye(view.eye.Dot(X) - vOrigin[0] - g * std::cos(mu), view.eye.Dot(Y) - vOrigin[1] - g * std::sin(mu),
                      view.eye.Dot(DZ) - vOrigin[2]);
        vEye.Normalize();
        Vector3f n = (b - a).Cross(an - a);
        n.Normalize();
        const bool bAway = n.Dot(vEye) * e < 0.0f;
        if (i > 0 && bAway != bPrevAway) {
            m_Geometry.AppendLine(a, b, black);
        }
        bPrevAway = bAway;
        // Swapping the pair reverses the strip's winding when the eye is behind the ring, which
        // matters because Render colours front and back faces differently.
        if (e > 0.0f) {
            m_Geometry.AppendStripPair(a, b);
        } else {
            m_Geometry.AppendStripPair(b, a);
        }
    }

    // Step 7: close, outline, rungs.
    m_Geometry.CloseTriangleStrip();
    m_Geometry.TraceStripRims(black);
    m_Geometry.TraceStripRungs(black, 4);

    // Step 8: later ring queries use the drawn circle.
    m_Ring = Circle(m_DrawFrame, g, 1.0f);
}

void AxisRotationConstraint::Render(const WidgetViewState& view)
{
    IGLApi& gl = GL();
    gl.PushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_LINE_BIT);
    BuildRing(view);
    gl.Disable(GL_LIGHT0);
    gl.Disable(GL_LIGHT1);
    gl.LightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    const float afAmbient[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    gl.LightModelfv(GL_LIGHT_MODEL_AMBIENT, afAmbient);
    gl.Enable(GL_COLOR_MATERIAL);
    gl.ColorMaterial(GL_BACK, GL_AMBIENT);
    // Colour tracking is on the back faces here, so they take this grey. Tracking then moves to
    // the front, and later vertex colours leave the back grey.
    gl.Color3f(0.6f, 0.6f, 0.6f);
    gl.ColorMaterial(GL_FRONT, GL_AMBIENT);
    gl.LineWidth(1.5f);
    m_Geometry.m_vLineColor =
        IsPinned() ? GeometrySet::Color(1.0f, 0.0f, 0.0f, 1.0f) : GeometrySet::Color(0.0f, 0.0f, 0.0f, 1.0f);
    m_Geometry.Render(true, false);
    gl.PopAttrib();
}

}  // namespace xgm
