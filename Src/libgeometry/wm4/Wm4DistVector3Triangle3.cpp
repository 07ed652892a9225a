/*
 * Measures point-to-triangle distance through Wild Magic 5, keeping the nearest point and its
 * corner weights from the latest run.
 */
#include "wm4/Wm4DistVector3Triangle3.h"

#include "wm4/Wm4Wm5Bridge.h"

namespace Wm4 {

template <class Real>
DistVector3Triangle3<Real>::DistVector3Triangle3(const Vector3<Real>& rkVector, const Triangle3<Real>& rkTriangle)
    : m_kVector(rkVector), m_kTriangle(rkTriangle)
{
}

template <class Real>
Real DistVector3Triangle3<Real>::Get()
{
    // A non-finite squared distance from a degenerate triangle stays non-finite through the root,
    // so callers can still detect it.
    return std::sqrt(GetSquared());
}

template <class Real>
Real DistVector3Triangle3<Real>::GetSquared()
{
    const Wm5::Vector3<Real> kPoint = Wm5Bridge::ToWm5(m_kVector);
    const Wm5::Triangle3<Real> kTriangle = Wm5Bridge::ToWm5(m_kTriangle);
    Wm5::DistPoint3Triangle3<Real> kQuery(kPoint, kTriangle);
    const Real fSqrDistance = kQuery.GetSquared();
    m_kClosestPoint0 = Wm5Bridge::FromWm5(kQuery.GetClosestPoint0());
    m_kClosestPoint1 = Wm5Bridge::FromWm5(kQuery.GetClosestPoint1());
    // For corners (0,0,0), (1,0,0), (0,1,0) and point (0.25,0.25,2), the weights are 0.5, 0.25,
    // 0.25 and the squared distance is 4.
    for (int i = 0; i < 3; ++i) {
        m_afTriangleBary[i] = kQuery.GetTriangleBary(i);
    }
    return fSqrDistance;
}

template class DistVector3Triangle3<float>;
template class DistVector3Triangle3<double>;

}  // namespace Wm4
