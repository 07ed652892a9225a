/*
 * Builds the five planes of a view, then uses them to project points, cull boxes and gather the
 * bounds of added geometry. SetFromAngles and SetSubRect write the centre and corners and finish
 * with BuildPlanes; projection and culling read the stored planes, so code that edits the public
 * fields directly must call BuildPlanes itself. Culling has two steps: GetPlaneBoxCorners picks
 * corner indices once per view, then ClassifyBox tests at most two corners per plane for each box.
 * ScreenBoundsAccumulator is itself a frustum, so an added point is projected through its own copy
 * of the view.
 */
#include "spatial/ViewFrustum.h"

#include <cfloat>
#include <cmath>

#include "geometry/VectorUtil.h"

namespace xgm {

namespace {

using V3f = Wm4::Vector3f;
using V3d = Wm4::Vector3d;


// Unit a x b, or the zero vector when the cross product is not longer than 1e-12.
V3d UnitCrossOrZero(const V3d& a, const V3d& b)
{
    const V3d c = a.Cross(b);
    const double fLength = c.Length();
    // The negated comparison also catches a NaN length, which a plain "<=" would let through to
    // the division.
    if (!(fLength > 1e-12)) {
        return V3d(0.0, 0.0, 0.0);
    }
    return c * (1.0 / fLength);
}

bool IsOutside(const FrustumPlane& plane, const V3f& p)
{
    // Strict comparison: a point exactly on the plane is inside. A zero normal with fD 0 gives 0 >
    // 0, so a degenerate plane from BuildPlanes rejects nothing.
    return plane.vNormal.Dot(p) - plane.fD > 0.0f;
}

int FarCornerIndex(const V3f& vNormal)
{
    // Taking the maximum wherever the normal is not negative maximises normal . corner: (0.7,
    // -0.7, 0) gives 1 + 0 + 4 = 5, that is max x, min y, max z. On a zero component either choice
    // gives the same product.
    return (vNormal[0] >= 0.0f ? 1 : 0) + (vNormal[1] >= 0.0f ? 2 : 0) + (vNormal[2] >= 0.0f ? 4 : 0);
}

}  // namespace

V3f GetBoxCorner(const Wm4::AxisAlignedBox3f& box, int nIndex)
{
    return V3f((nIndex & 1) ? box.Max[0] : box.Min[0], (nIndex & 2) ? box.Max[1] : box.Min[1],
               (nIndex & 4) ? box.Max[2] : box.Min[2]);
}

void GetPlaneBoxCornerIndices(const FrustumPlane& plane, int& nFarIndex, int& nNearIndex)
{
    nFarIndex = FarCornerIndex(plane.vNormal);
    // Flipping all three bits picks the diagonally opposite corner, e.g. 5 becomes 2, which
    // minimises normal . corner.
    nNearIndex = nFarIndex ^ 7;
}

int ClassifyBoxAgainstPlane(const FrustumPlane& plane, const Wm4::AxisAlignedBox3f& box, int nFarIndex,
                            int nNearIndex)
{
    // The near corner has the smallest signed distance, so if it is outside, the other seven are
    // too. This holds only for indices computed from this plane's normal.
    if (IsOutside(plane, GetBoxCorner(box, nNearIndex))) {
        return -1;
    }
    return IsOutside(plane, GetBoxCorner(box, nFarIndex)) ? 1 : 0;
}

float IntersectRayWithPlane(const FrustumPlane& plane, const V3f& vOrigin, const V3f& vDirection, V3f& vPoint)
{
    // Here t is the negated parameter, hence the minus signs below. For the plane z = 2 with
    // normal (0, 0, -1) and fD = -2, origin 0 and direction (0, 0, 1), t = 2 / -1 = -2, the point
    // is (0, 0, 2) and 2 is returned. The direction must not be parallel to the plane.
    const float t = (plane.vNormal.Dot(vOrigin) - plane.fD) / plane.vNormal.Dot(vDirection);
    vPoint = vOrigin - vDirection * t;
    return -t;
}

// ---- ViewFrustum ---------------------------------------------------------------------

ViewFrustum::ViewFrustum() : m_dPixelWidth(0.0), m_dPixelHeight(0.0), m_bOrthographic(false) {}

void ViewFrustum::BuildPlanes()
{
    const V3d eye = ToDouble(m_vEye);
    const V3d c[4] = {ToDouble(m_vCorners[0]), ToDouble(m_vCorners[1]), ToDouble(m_vCorners[2]),
                      ToDouble(m_vCorners[3])};
    const V3d m02 = (c[0] + c[2]) * 0.5;
    const V3d m13 = (c[1] + c[3]) * 0.5;
    const V3d m01 = (c[0] + c[1]) * 0.5;
    const V3d m23 = (c[2] + c[3]) * 0.5;
    const V3d vHorizontal = ToDouble(m_vHorizontal);
    const V3d vVertical = ToDouble(m_vVertical);
    const V3d vViewDir = ToDouble(m_vViewDir);

    V3d vNormals[5];
    const V3d vPoints[5] = {m02, m13, m01, m23, ToDouble(m_vCenter)};
    if (m_bOrthographic) {
        vNormals[0] = vHorizontal;
        vNormals[1] = -vHorizontal;
        vNormals[2] = -vVertical;
        vNormals[3] = vVertical;
    } else {
        // Each side plane is spanned by two rays from the eye, to an edge's midpoint and to one of
        // its ends. The operand order and the minus signs on planes 2 and 3 turn the normals
        // outward. With axes x, y, z, the eye at 0 and corner 0 at (1, -1, 1), plane 0 gets (1, 0,
        // 1) x (1, -1, 1) = (1, 0, -1) before scaling, so x > z is outside.
        vNormals[0] = UnitCrossOrZero(m02 - eye, c[0] - eye);
        vNormals[1] = UnitCrossOrZero(m13 - eye, c[3] - eye);
        vNormals[2] = -UnitCrossOrZero(m01 - eye, c[0] - eye);
        vNormals[3] = -UnitCrossOrZero(m23 - eye, c[3] - eye);
    }
    vNormals[4] = -vViewDir;
    for (int i = 0; i < 5; ++i) {
        m_Planes[i].vNormal = ToFloat(vNormals[i]);
        // The offset uses the normal before it is rounded to float, so fD carries only its own
        // rounding.
        m_Planes[i].fD = static_cast<float>(vNormals[i].Dot(vPoints[i]));
    }
}

V3f ViewFrustum::ToViewPlane(const V3f& vPoint) const
{
    const FrustumPlane& plane = m_Planes[4];
    if (m_bOrthographic) {
        const float t = -(plane.vNormal.Dot(vPoint) - plane.fD) / (-m_vViewDir).Dot(plane.vNormal);
        return vPoint - m_vViewDir * t;
    }
    V3f v = vPoint - m_vEye;
    v.Normalize();
    // Scales the unit ray until it meets the view plane. For the eye at 0, view direction z, near
    // distance 2 and point (3, 0, 6), the result is (1, 0, 2). A point level with the eye, across
    // the view direction, makes the divisor zero and has no finite image.
    const float t = -(plane.vNormal.Dot(m_vEye) - plane.fD) / v.Dot(plane.vNormal);
    return m_vEye + v * t;
}

void ViewFrustum::ProjectToViewRect(const V3f& vPoint, float vPixel[2]) const
{
    const V3f q = ToViewPlane(vPoint);
    // The difference is taken the other way round than for y because pixel x runs against
    // m_vHorizontal. With corner 0 at (2, -2, 2), a pixel size of 0.04 and q = (1, 0, 2), the
    // pixel is (25, 50).
    const float fDotX = (m_vCorners[0] - q).Dot(m_vHorizontal);
    const float fDotY = (q - m_vCorners[0]).Dot(m_vVertical);
    vPixel[0] = static_cast<float>(static_cast<double>(fDotX) / m_dPixelWidth);
    vPixel[1] = static_cast<float>(static_cast<double>(fDotY) / m_dPixelHeight);
}

void ViewFrustum::SetSubRect(float x0, float y0, float x1, float y1, ViewFrustum& out) const
{
    // Copies the eye, axes, flag and pixel sizes. What is needed from this frustum is read into
    // locals before the corners of out are written, so out may be this same object.
    out = *this;
    const double X0 = x0 * m_dPixelWidth, X1 = x1 * m_dPixelWidth;
    const double Y0 = y0 * m_dPixelHeight, Y1 = y1 * m_dPixelHeight;
    const V3d c0 = ToDouble(m_vCorners[0]);
    const V3d H = ToDouble(m_vHorizontal);
    const V3d V = ToDouble(m_vVertical);
    // Pixels of out count from its new corner 0: with x0 = 10 and y0 = 20, the point at pixel (15,
    // 25) here is at (5, 5) there. Keep x0 <= x1 and y0 <= y1, or opposite side planes exclude
    // each other's inside.
    out.m_vCorners[0] = ToFloat(c0 - H * X0 + V * Y0);
    out.m_vCorners[1] = ToFloat(c0 - H * X1 + V * Y0);
    out.m_vCorners[2] = ToFloat(c0 - H * X0 + V * Y1);
    out.m_vCorners[3] = ToFloat(c0 - H * X1 + V * Y1);
    out.m_vCenter = ToFloat(c0 - H * ((X0 + X1) * 0.5) + V * ((Y0 + Y1) * 0.5));
    out.BuildPlanes();
}

void ViewFrustum::SetFromAngles(const V3f& vEye, const V3f& vViewDir, const V3f& vHorizontal, const V3f& vVertical,
                                float fNear, float fAngleX, float fAngleY, int nWidth, int nHeight,
                                bool bOrthographic)
{
    m_vEye = vEye;
    m_vViewDir = vViewDir;
    m_vHorizontal = vHorizontal;
    m_vVertical = vVertical;
    m_vCenter = vEye + vViewDir * fNear;
    // The angles are in radians, as std::tan takes them. The rectangle also scales with fNear in
    // an orthographic view.
    const float r = std::tan(fAngleX) * fNear;
    const float s = std::tan(fAngleY) * fNear;
    // Left extent -r, right extent r, bottom -s, top s: pixel x runs along
    // -vHorizontal from corner 0, as for a frustum filled by the camera.
    m_vCorners[0] = m_vCenter + vHorizontal * r - vVertical * s;
    m_vCorners[1] = m_vCenter - vHorizontal * r - vVertical * s;
    m_vCorners[2] = m_vCenter + vHorizontal * r + vVertical * s;
    m_vCorners[3] = m_vCenter - vHorizontal * r + vVertical * s;
    m_bOrthographic = bOrthographic;
    // World units per pixel on the view plane: r = 2 over 100 pixels gives 0.04. Both counts must
    // be non-zero.
    m_dPixelWidth = 2.0 * r / nWidth;
    m_dPixelHeight = 2.0 * s / nHeight;
    // Must come last, since it reads the centre, corners and orthographic flag set above.
    BuildPlanes();
}

bool ViewFrustum::ContainsPoint(const V3f& vPoint) const
{
    for (const FrustumPlane& plane : m_Planes) {
        if (IsOutside(plane, vPoint)) {
            return false;
        }
    }
    return true;
}

void ViewFrustum::GetPlaneBoxCorners(int nCorners[10]) const
{
    for (int i = 0; i < 5; ++i) {
        GetPlaneBoxCornerIndices(m_Planes[i], nCorners[i], nCorners[i + 5]);
    }
}

// The corner table must come from the current planes, so fetch it again after they are rebuilt. A
// result of 1 means only that no single plane rejects the box: one lying past a corner of the
// volume can still get it.
int ViewFrustum::ClassifyBox(const Wm4::AxisAlignedBox3f& box, const int nCorners[10]) const
{
    bool bCrossing = false;
    for (int i = 0; i < 5; ++i) {
        if (IsOutside(m_Planes[i], GetBoxCorner(box, nCorners[i + 5]))) {
            return -1;
        }
        if (IsOutside(m_Planes[i], GetBoxCorner(box, nCorners[i]))) {
            // No early return here, because a later plane may still reject the box.
            bCrossing = true;
        }
    }
    return bCrossing ? 1 : 0;
}

float ViewFrustum::GetProjectedBoxRadius(const Wm4::AxisAlignedBox3f& box, V3f& vProjectedCenter,
                                         float& fRadius) const
{
    const V3f c((box.Min[0] + box.Max[0]) * 0.5f, (box.Min[1] + box.Max[1]) * 0.5f,
                (box.Min[2] + box.Max[2]) * 0.5f);
    const V3f vDiagonal(box.Max[0] - box.Min[0], box.Max[1] - box.Min[1], box.Max[2] - box.Min[2]);
    // Half the diagonal is the bounding sphere's radius. A box of size (2, 2, 1) has diagonal 3,
    // so the edge point is 1.5 from the centre; at depth 10 with near distance 2 that appears as
    // 0.3.
    const V3f e = c + m_vHorizontal * (0.5f * vDiagonal.Length());

    auto Project = [&](const V3f& p) {
        if (m_bOrthographic) {
            return ToViewPlane(p);
        }
        V3f v = p - m_vEye;
        v.Normalize();
        V3f q;
        IntersectRayWithPlane(m_Planes[4], m_vEye, v, q);
        return q;
    };
    vProjectedCenter = Project(c);
    const V3f vProjectedEdge = Project(e);
    fRadius = (vProjectedEdge - vProjectedCenter).Length();
    return fRadius;
}

void ViewFrustum::GetViewRay(const V3f& vPoint, V3f& vOrigin, V3f& vDirection) const
{
    const V3f d = vPoint - m_vEye;
    if (m_bOrthographic) {
        // Keeps only the offsets along the two view axes and drops the depth, which requires unit,
        // perpendicular axes.
        vOrigin = m_vEye + m_vHorizontal * m_vHorizontal.Dot(d) + m_vVertical * m_vVertical.Dot(d);
        vDirection = m_vViewDir;
    } else {
        vOrigin = m_vEye;
        vDirection = d;
        vDirection.Normalize();
    }
}

// ---- ScreenBoundsAccumulator ---------------------------------------------------------

ScreenBoundsAccumulator::ScreenBoundsAccumulator()
    : m_fMargin(5.0f),
      m_ScreenRect(FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX),
      m_Bounds3D(FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX),
      m_GrownRect(FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX)
{
    Reset();
}

void ScreenBoundsAccumulator::SetView(const ViewFrustum& view)
{
    // Assigns only the frustum part, so the margin survives. The Reset is needed because the
    // gathered pixels belong to the previous view.
    static_cast<ViewFrustum&>(*this) = view;
    Reset();
}

void ScreenBoundsAccumulator::Reset()
{
    // One entry is enough: IsValid looks only at this one, and the next AddPoint overwrites the
    // whole rectangle. The other three keep their old values until then.
    m_ScreenRect.Min[0] = FLT_MAX;
    m_Bounds3D = Wm4::AxisAlignedBox3f(FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX);
}

void ScreenBoundsAccumulator::AddPoint(const V3f& vPoint)
{
    float vPixel[2];
    ProjectToViewRect(vPoint, vPixel);
    if (!IsValid()) {
        m_ScreenRect = Wm4::AxisAlignedBox2f(vPixel[0], vPixel[0], vPixel[1], vPixel[1]);
        m_Bounds3D = Wm4::AxisAlignedBox3f(vPoint[0], vPoint[0], vPoint[1], vPoint[1], vPoint[2], vPoint[2]);
        return;
    }
    for (int k = 0; k < 2; ++k) {
        if (vPixel[k] < m_ScreenRect.Min[k]) {
            m_ScreenRect.Min[k] = vPixel[k];
        }
        if (vPixel[k] > m_ScreenRect.Max[k]) {
            m_ScreenRect.Max[k] = vPixel[k];
        }
    }
    for (int k = 0; k < 3; ++k) {
        if (vPoint[k] < m_Bounds3D.Min[k]) {
            m_Bounds3D.Min[k] = vPoint[k];
        }
        if (vPoint[k] > m_Bounds3D.Max[k]) {
            m_Bounds3D.Max[k] = vPoint[k];
        }
    }
}

void ScreenBoundsAccumulator::AddBox(const Wm4::AxisAlignedBox3f& box)
{
    for (int i = 0; i < 8; ++i) {
        // For a box wholly in front of the eye, the projected corners enclose its whole image.
        AddPoint(GetBoxCorner(box, i));
    }
}

void ScreenBoundsAccumulator::AddBounds(const ScreenBoundsAccumulator& other)
{
    // The corners of an empty world box lie at +-FLT_MAX and would project to
    // non-finite pixels, spoiling the rectangle for good.
    if (!other.IsValid()) {
        return;
    }
    // Takes the world box, not the other's pixels, so the two accumulators may have different
    // views.
    AddBox(other.m_Bounds3D);
}

bool ScreenBoundsAccumulator::IsValid() const
{
    return m_ScreenRect.Min[0] != FLT_MAX;
}

Wm4::AxisAlignedBox2f ScreenBoundsAccumulator::GetScreenRect(bool bExact)
{
    if (bExact || m_fMargin == 0.0f) {
        return m_ScreenRect;
    }
    // Built from the ungrown rectangle each time, so repeated calls do not add the margin twice.
    m_GrownRect = Wm4::AxisAlignedBox2f(m_ScreenRect.Min[0] - m_fMargin, m_ScreenRect.Max[0] + m_fMargin,
                                        m_ScreenRect.Min[1] - m_fMargin, m_ScreenRect.Max[1] + m_fMargin);
    return m_GrownRect;
}

}  // namespace xgm
