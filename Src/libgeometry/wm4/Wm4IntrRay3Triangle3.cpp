#include "wm4/Wm4IntrRay3Triangle3.h"

#include <cmath>

namespace Wm4 {

namespace {

// The triple-product form of Wild Magic's ray-triangle test: with Q = origin - V0,
// E1 = V1 - V0, E2 = V2 - V0 and N = E1 x E2, the hit has
//   b1 = D.(Q x E2) / D.N,  b2 = D.(E1 x Q) / D.N,  t = -Q.N / D.N.
// The signs are folded so that D.N is positive; nothing is divided until the
// hit is known. The parallel test (|D.N| above ZERO_TOLERANCE * |D| |N|)
// comes last: every test must pass for a hit and none changes a value
// another one reads, so the answer is the same in any order, and the two
// square roots are taken only for the few triangles that pass the others.
template <class Real>
bool RayTriangle(const Ray3<Real>& kRay, const Triangle3<Real>& kTri, Real& fT, Real& fB0, Real& fB1, Real& fB2)
{
    const Vector3<Real> kDiff = kRay.Origin - kTri.V[0];
    const Vector3<Real> kEdge1 = kTri.V[1] - kTri.V[0];
    const Vector3<Real> kEdge2 = kTri.V[2] - kTri.V[0];
    const Vector3<Real> kNormal = kEdge1.Cross(kEdge2);

    // The sign that makes D.N positive; a zero or NaN D.N is never beyond
    // the tolerance, so it gives no hit.
    Real fDdN = kRay.Direction.Dot(kNormal);
    Real fSign;
    if (fDdN > Real(0)) {
        fSign = Real(1);
    } else if (fDdN < Real(0)) {
        fSign = Real(-1);
        fDdN = -fDdN;
    } else {
        return false;
    }

    const Real fDdQxE2 = fSign * kRay.Direction.Dot(kDiff.Cross(kEdge2));
    if (!(fDdQxE2 >= Real(0))) {
        return false;
    }
    const Real fDdE1xQ = fSign * kRay.Direction.Dot(kEdge1.Cross(kDiff));
    if (!(fDdE1xQ >= Real(0))) {
        return false;
    }
    if (!(fDdQxE2 + fDdE1xQ <= fDdN)) {
        return false;
    }
    const Real fQdN = -fSign * kDiff.Dot(kNormal);
    if (!(fQdN >= Real(0))) {
        return false;
    }
    const Real fScale = kRay.Direction.Length() * kNormal.Length();
    if (!(fScale > Real(0)) || !(fDdN > Math<Real>::ZERO_TOLERANCE * fScale)) {
        return false;
    }
    const Real fInv = Real(1) / fDdN;
    fT = fQdN * fInv;
    fB1 = fDdQxE2 * fInv;
    fB2 = fDdE1xQ * fInv;
    fB0 = Real(1) - fB1 - fB2;
    return true;
}

}  // namespace

template <class Real>
IntrRay3Triangle3<Real>::IntrRay3Triangle3(const Ray3<Real>& rkRay, const Triangle3<Real>& rkTriangle)
    : m_kRay(rkRay), m_kTriangle(rkTriangle)
{
}

template <class Real>
bool IntrRay3Triangle3<Real>::Test()
{
    Real fT, fB0, fB1, fB2;
    return RayTriangle(m_kRay, m_kTriangle, fT, fB0, fB1, fB2);
}

template <class Real>
bool IntrRay3Triangle3<Real>::Find()
{
    return RayTriangle(m_kRay, m_kTriangle, m_fRayT, m_fTriB0, m_fTriB1, m_fTriB2);
}

template class IntrRay3Triangle3<float>;
template class IntrRay3Triangle3<double>;

}  // namespace Wm4
