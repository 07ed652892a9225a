#include "wm4/Wm4IntrTriangle3Triangle3.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Wm4 {

namespace {

// Signed distances (unnormalised: scaled by |n|) of the triangle's corners
// to the plane through p with normal n; values within the tolerance count as 0.
template <class Real>
void PlaneDistances(const Triangle3<Real>& t, const Vector3<Real>& p, const Vector3<Real>& n, Real fTolerance,
                    Real d[3])
{
    for (int i = 0; i < 3; ++i) {
        d[i] = n.Dot(t.V[i] - p);
        if (std::fabs(d[i]) <= fTolerance) {
            d[i] = Real(0);
        }
    }
}

template <class Real>
Real MaxAbsCoordinate(const Triangle3<Real>& a, const Triangle3<Real>& b)
{
    Real fMax = Real(0);
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 3; ++k) {
            fMax = std::max(fMax, std::max(std::fabs(a.V[i][k]), std::fabs(b.V[i][k])));
        }
    }
    return fMax;
}

// The part of triangle t on the plane where d changes sign: the parameter
// range [tMin, tMax] along direction D (from origin O) of the corners on the
// plane and of the edge crossings. False when t does not reach the plane.
template <class Real>
bool PlaneSection(const Triangle3<Real>& t, const Real d[3], const Vector3<Real>& O, const Vector3<Real>& D,
                  Real& tMin, Real& tMax, Vector3<Real>& pMin, Vector3<Real>& pMax)
{
    bool bAny = false;
    auto add = [&](const Vector3<Real>& p) {
        const Real s = D.Dot(p - O);
        if (!bAny || s < tMin) {
            tMin = s;
            pMin = p;
        }
        if (!bAny || s > tMax) {
            tMax = s;
            pMax = p;
        }
        bAny = true;
    };
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        if (d[i] == Real(0)) {
            add(t.V[i]);
        }
        if ((d[i] < Real(0) && d[j] > Real(0)) || (d[i] > Real(0) && d[j] < Real(0))) {
            const Real s = d[i] / (d[i] - d[j]);
            add(t.V[i] + (t.V[j] - t.V[i]) * s);
        }
    }
    return bAny;
}

template <class Real>
Real Orient2(const Real a[2], const Real b[2], const Real c[2])
{
    return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
}

// Closed segments a-b and c-d in the plane (touching counts).
template <class Real>
bool SegmentsMeet2(const Real a[2], const Real b[2], const Real c[2], const Real d[2])
{
    const Real o1 = Orient2(a, b, c), o2 = Orient2(a, b, d), o3 = Orient2(c, d, a), o4 = Orient2(c, d, b);
    if (((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)) && ((o3 > 0 && o4 < 0) || (o3 < 0 && o4 > 0))) {
        return true;
    }
    auto onSegment = [](const Real p[2], const Real q[2], const Real r[2]) {
        return std::min(p[0], q[0]) <= r[0] && r[0] <= std::max(p[0], q[0]) && std::min(p[1], q[1]) <= r[1] &&
               r[1] <= std::max(p[1], q[1]);
    };
    return (o1 == 0 && onSegment(a, b, c)) || (o2 == 0 && onSegment(a, b, d)) || (o3 == 0 && onSegment(c, d, a)) ||
           (o4 == 0 && onSegment(c, d, b));
}

// Point p in the closed triangle (a, b, c) in the plane.
template <class Real>
bool InTriangle2(const Real p[2], const Real a[2], const Real b[2], const Real c[2])
{
    const Real o1 = Orient2(a, b, p), o2 = Orient2(b, c, p), o3 = Orient2(c, a, p);
    return (o1 >= 0 && o2 >= 0 && o3 >= 0) || (o1 <= 0 && o2 <= 0 && o3 <= 0);
}

// Overlap of two coplanar triangles, projected along the normal's largest axis.
template <class Real>
bool CoplanarOverlap(const Triangle3<Real>& t0, const Triangle3<Real>& t1, const Vector3<Real>& n)
{
    int nDrop = 0;
    for (int k = 1; k < 3; ++k) {
        if (std::fabs(n[k]) > std::fabs(n[nDrop])) {
            nDrop = k;
        }
    }
    const int u = (nDrop + 1) % 3, v = (nDrop + 2) % 3;
    Real a[3][2], b[3][2];
    for (int i = 0; i < 3; ++i) {
        a[i][0] = t0.V[i][u];
        a[i][1] = t0.V[i][v];
        b[i][0] = t1.V[i][u];
        b[i][1] = t1.V[i][v];
    }
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            if (SegmentsMeet2(a[i], a[(i + 1) % 3], b[j], b[(j + 1) % 3])) {
                return true;
            }
        }
    }
    return InTriangle2(a[0], b[0], b[1], b[2]) || InTriangle2(b[0], a[0], a[1], a[2]);
}

}  // namespace

template <class Real>
IntrTriangle3Triangle3<Real>::IntrTriangle3Triangle3(const Triangle3<Real>& rkTriangle0,
                                                     const Triangle3<Real>& rkTriangle1)
    : m_kTriangle0(rkTriangle0), m_kTriangle1(rkTriangle1)
{
}

template <class Real>
bool IntrTriangle3Triangle3<Real>::Test()
{
    return Find();
}

// Each triangle is cut by the other's plane into a section on the line where
// the planes meet; the triangles intersect where the two sections overlap.
// Distances within a tolerance (relative to the coordinates' size) count as
// on the plane, so touching triangles intersect.
template <class Real>
bool IntrTriangle3Triangle3<Real>::Find()
{
    m_iQuantity = 0;
    m_bCoplanar = false;
    for (int i = 0; i < 6; ++i) {
        m_akPoint[i] = Vector3<Real>::ZERO;
    }
    const Triangle3<Real>& t0 = m_kTriangle0;
    const Triangle3<Real>& t1 = m_kTriangle1;
    const Vector3<Real> n0 = (t0.V[1] - t0.V[0]).Cross(t0.V[2] - t0.V[0]);
    const Vector3<Real> n1 = (t1.V[1] - t1.V[0]).Cross(t1.V[2] - t1.V[0]);
    const Real fScale = std::max(MaxAbsCoordinate(t0, t1), Real(1e-30));
    const Real fEpsilon = std::numeric_limits<Real>::epsilon() * Real(64);
    const Real fLength0 = n0.Length(), fLength1 = n1.Length();
    if (!(fLength0 > Real(0)) || !(fLength1 > Real(0))) {
        return false;  // a degenerate triangle has no plane
    }

    Real d0[3], d1[3];  // t0's corners against t1's plane, t1's against t0's
    PlaneDistances(t0, t1.V[0], n1, fEpsilon * fScale * fLength1, d0);
    PlaneDistances(t1, t0.V[0], n0, fEpsilon * fScale * fLength0, d1);
    auto oneSide = [](const Real d[3]) {
        return (d[0] > 0 && d[1] > 0 && d[2] > 0) || (d[0] < 0 && d[1] < 0 && d[2] < 0);
    };
    if (oneSide(d0) || oneSide(d1)) {
        return false;
    }
    if (d0[0] == 0 && d0[1] == 0 && d0[2] == 0) {
        m_bCoplanar = true;
        return ReportCoplanarIntersections && CoplanarOverlap(t0, t1, n0);
    }

    const Vector3<Real> D = n0.Cross(n1);
    const Vector3<Real>& O = t0.V[0];
    Real a0 = 0, a1 = 0, b0 = 0, b1 = 0;
    Vector3<Real> pa0, pa1, pb0, pb1;
    if (!PlaneSection(t0, d0, O, D, a0, a1, pa0, pa1) || !PlaneSection(t1, d1, O, D, b0, b1, pb0, pb1)) {
        return false;
    }
    if (a1 < b0 || b1 < a0) {
        return false;
    }
    const Vector3<Real>& pStart = (a0 >= b0) ? pa0 : pb0;
    const Vector3<Real>& pEnd = (a1 <= b1) ? pa1 : pb1;
    m_akPoint[0] = pStart;
    if ((pEnd - pStart).SquaredLength() > Real(0)) {
        m_akPoint[1] = pEnd;
        m_iQuantity = 2;
    } else {
        m_iQuantity = 1;
    }
    return true;
}

template class IntrTriangle3Triangle3<float>;
template class IntrTriangle3Triangle3<double>;

}  // namespace Wm4
