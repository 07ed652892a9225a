#include "spatial/OverlapTests.h"

#include <algorithm>
#include <cmath>

// Wild Magic 5 provides the triangle-triangle and ray-segment queries; its
// headers stay in this file.
#include "wm4/Wm4IntrTriangle3Triangle3.h"
#include "wm4/Wm4Wm5Bridge.h"
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wextra"
#include "Wm5DistRay3Segment3.h"
#include "Wm5Ray3.h"
#pragma GCC diagnostic pop

namespace xgm {

namespace {

template <class Real>
void MinMax3(Real a, Real b, Real c, Real& fMin, Real& fMax)
{
    fMin = std::min(a, std::min(b, c));
    fMax = std::max(a, std::max(b, c));
}

// One separating-axis test: the projections of two corners onto the axis
// against the box's projected radius. Touching does not separate.
template <class Real>
bool Separates(Real fProj0, Real fProj1, Real fRadius)
{
    const Real fMin = std::min(fProj0, fProj1);
    const Real fMax = std::max(fProj0, fProj1);
    return fMin > fRadius || fMax < -fRadius;
}

}  // namespace

template <class Real>
bool TestPlaneBoxOverlap(const Wm4::Vector3<Real>& vNormal, Real fOffset, const Wm4::Vector3<Real>& vHalfSize)
{
    Wm4::Vector3<Real> vMin, vMax;
    for (int k = 0; k < 3; ++k) {
        if (vNormal[k] > Real(0)) {
            vMin[k] = -vHalfSize[k];
            vMax[k] = vHalfSize[k];
        } else {
            vMin[k] = vHalfSize[k];
            vMax[k] = -vHalfSize[k];
        }
    }
    if (vNormal.Dot(vMin) + fOffset > Real(0)) {
        return false;
    }
    return vNormal.Dot(vMax) + fOffset >= Real(0);
}

template <class Real>
bool TestTriangleBoxOverlapCentered(const Wm4::Vector3<Real>& vHalfSize, const Wm4::Vector3<Real>& vCenter,
                                    const Wm4::Vector3<Real>& p0, const Wm4::Vector3<Real>& p1,
                                    const Wm4::Vector3<Real>& p2)
{
    const Wm4::Vector3<Real> v0 = p0 - vCenter;
    const Wm4::Vector3<Real> v1 = p1 - vCenter;
    const Wm4::Vector3<Real> v2 = p2 - vCenter;
    const Wm4::Vector3<Real> e0 = v1 - v0;
    const Wm4::Vector3<Real> e1 = v2 - v1;
    const Wm4::Vector3<Real> e2 = v0 - v2;
    const Real hx = vHalfSize[0], hy = vHalfSize[1], hz = vHalfSize[2];

    // The nine axes e_i x (unit axis). For each edge the two corners on it
    // project alike, so the edge's own corner and the opposite one suffice.
    // Axis e x X = (0, e.z, -e.y): projection a*v.y - b*v.z with (a, b) = (e.z, e.y).
    auto AxisX = [&](Real a, Real b, const Wm4::Vector3<Real>& va, const Wm4::Vector3<Real>& vb) {
        const Real fRadius = std::fabs(a) * hy + std::fabs(b) * hz;
        return Separates(a * va[1] - b * va[2], a * vb[1] - b * vb[2], fRadius);
    };
    // Axis e x Y = (-e.z, 0, e.x): projection -a*v.x + b*v.z with (a, b) = (e.z, e.x).
    auto AxisY = [&](Real a, Real b, const Wm4::Vector3<Real>& va, const Wm4::Vector3<Real>& vb) {
        const Real fRadius = std::fabs(a) * hx + std::fabs(b) * hz;
        return Separates(-a * va[0] + b * va[2], -a * vb[0] + b * vb[2], fRadius);
    };
    // Axis e x Z = (e.y, -e.x, 0): projection a*v.x - b*v.y with (a, b) = (e.y, e.x).
    auto AxisZ = [&](Real a, Real b, const Wm4::Vector3<Real>& va, const Wm4::Vector3<Real>& vb) {
        const Real fRadius = std::fabs(a) * hx + std::fabs(b) * hy;
        return Separates(a * va[0] - b * va[1], a * vb[0] - b * vb[1], fRadius);
    };

    if (AxisX(e0[2], e0[1], v0, v2) || AxisY(e0[2], e0[0], v0, v2) || AxisZ(e0[1], e0[0], v1, v2)) {
        return false;
    }
    if (AxisX(e1[2], e1[1], v0, v2) || AxisY(e1[2], e1[0], v0, v2) || AxisZ(e1[1], e1[0], v0, v1)) {
        return false;
    }
    if (AxisX(e2[2], e2[1], v0, v1) || AxisY(e2[2], e2[0], v0, v1) || AxisZ(e2[1], e2[0], v1, v2)) {
        return false;
    }

    // The box's own axes: the triangle's extent against [-h, h].
    Real fMin, fMax;
    for (int k = 0; k < 3; ++k) {
        MinMax3(v0[k], v1[k], v2[k], fMin, fMax);
        if (fMin > vHalfSize[k] || fMax < -vHalfSize[k]) {
            return false;
        }
    }

    // The triangle's plane.
    const Wm4::Vector3<Real> vNormal = e0.Cross(e1);
    return TestPlaneBoxOverlap(vNormal, -vNormal.Dot(v0), vHalfSize);
}

template <class Real>
bool TestTriangleBoxOverlap(const Wm4::AxisAlignedBox3<Real>& box, const Wm4::Vector3<Real>& p0,
                            const Wm4::Vector3<Real>& p1, const Wm4::Vector3<Real>& p2)
{
    Wm4::Vector3<Real> vCenter, vHalfSize;
    for (int k = 0; k < 3; ++k) {
        const Real fSize = box.Max[k] - box.Min[k];
        vCenter[k] = box.Min[k] + fSize / Real(2);
        vHalfSize[k] = fSize / Real(2);
    }
    return TestTriangleBoxOverlapCentered(vHalfSize, vCenter, p0, p1, p2);
}

template <class Real>
bool TestTriangleTriangleIntersection(const Wm4::Vector3<Real>& a0, const Wm4::Vector3<Real>& a1,
                                      const Wm4::Vector3<Real>& a2, const Wm4::Vector3<Real>& b0,
                                      const Wm4::Vector3<Real>& b1, const Wm4::Vector3<Real>& b2)
{
    // Our own query: Wild Magic 5's aborts on some degenerate pairs (a
    // line through a triangle corner), and this test sees every triangle pair
    // of a mesh.
    Wm4::IntrTriangle3Triangle3<Real> kQuery(Wm4::Triangle3<Real>(a0, a1, a2), Wm4::Triangle3<Real>(b0, b1, b2));
    kQuery.ReportCoplanarIntersections = false;
    return kQuery.Find() && kQuery.GetQuantity() == 2;
}

template <class RealA, class RealB>
bool TestBoxBoxOverlap(const Wm4::AxisAlignedBox3<RealA>& boxA, const Wm4::AxisAlignedBox3<RealB>& boxB)
{
    for (int k = 0; k < 3; ++k) {
        if (boxA.Min[k] > static_cast<RealA>(boxB.Max[k]) || static_cast<RealA>(boxB.Min[k]) > boxA.Max[k]) {
            return false;
        }
    }
    return true;
}

template <class Real>
bool TestBoxContainsBox(const Wm4::AxisAlignedBox3<Real>& outer, const Wm4::AxisAlignedBox3<Real>& inner)
{
    for (int k = 0; k < 3; ++k) {
        if (!(outer.Min[k] <= inner.Min[k] && inner.Max[k] <= outer.Max[k])) {
            return false;
        }
    }
    return true;
}

template <class Real>
bool TestPointInBox2Slabs(const Wm4::Box2<Real>& box, const Wm4::Vector2<Real>& vPoint)
{
    const Wm4::Vector2<Real> vDiff = vPoint - box.Center;
    return std::fabs(vDiff.Dot(box.Axis[0])) <= box.Extent[0] || std::fabs(vDiff.Dot(box.Axis[1])) <= box.Extent[1];
}

template <class Real>
Real DistanceRaySegment(const Wm4::Vector3<Real>& vOrigin, const Wm4::Vector3<Real>& vDirection,
                        const Wm4::Vector3<Real>& p, const Wm4::Vector3<Real>& q, Real& fRayParameter,
                        Real& fSegmentParameter)
{
    const Wm4::Vector3<Real> vSpan = q - p;
    const Real fLength = vSpan.Length();
    if (!(fLength > Real(0))) {
        // A point: the nearest point of the ray to p.
        fRayParameter = std::max(Real(0), (p - vOrigin).Dot(vDirection));
        fSegmentParameter = Real(0);
        return (vOrigin + vDirection * fRayParameter - p).Length();
    }
    using Wm4::Wm5Bridge::ToWm5;
    const Wm5::Ray3<Real> kRay(ToWm5(vOrigin), ToWm5(vDirection));
    const Wm5::Segment3<Real> kSegment(ToWm5((p + q) * Real(0.5)), ToWm5(vSpan / fLength), fLength * Real(0.5));
    Wm5::DistRay3Segment3<Real> kQuery(kRay, kSegment);
    const Real fDistance = kQuery.Get();
    fRayParameter = kQuery.GetRayParameter();
    fSegmentParameter = kQuery.GetSegmentParameter();
    return fDistance;
}

XGM_OVERLAPTESTS_VARIANTS(, float)
XGM_OVERLAPTESTS_VARIANTS(, double)
XGM_OVERLAPTESTS_BOXPAIR_VARIANT(, float, float)
XGM_OVERLAPTESTS_BOXPAIR_VARIANT(, float, double)
XGM_OVERLAPTESTS_BOXPAIR_VARIANT(, double, float)
XGM_OVERLAPTESTS_BOXPAIR_VARIANT(, double, double)

}  // namespace xgm
