/*
 * Measures point-to-circle distance with a Wild Magic 5 query, whose squared distance is returned
 * and whose two closest points are kept for the accessors.
 */
#include "wm4/Wm4DistVector3Circle3.h"

#include "wm4/Wm4Wm5Bridge.h"

namespace Wm4 {

template <class Real>
DistVector3Circle3<Real>::DistVector3Circle3(const Vector3<Real>& rkVector, const Circle3<Real>& rkCircle)
    : m_kVector(rkVector), m_kCircle(rkCircle)
{
}

template <class Real>
Real DistVector3Circle3<Real>::Get()
{
    return std::sqrt(GetSquared());
}

template <class Real>
Real DistVector3Circle3<Real>::GetSquared()
{
    // Named locals, not temporaries, since the query holds pointers to them.
    const Wm5::Vector3<Real> kPoint = Wm5Bridge::ToWm5(m_kVector);
    const Wm5::Circle3<Real> kCircle = Wm5Bridge::ToWm5(m_kCircle);
    Wm5::DistPoint3Circle3<Real> kQuery(kPoint, kCircle);
    // For a unit circle about the origin in the xy plane, point (3,0,4) gives closest point
    // (1,0,0) and 4 + 16 = 20.
    const Real fSqrDistance = kQuery.GetSquared();
    m_kClosestPoint0 = Wm5Bridge::FromWm5(kQuery.GetClosestPoint0());
    m_kClosestPoint1 = Wm5Bridge::FromWm5(kQuery.GetClosestPoint1());
    return fSqrDistance;
}

template class DistVector3Circle3<float>;
template class DistVector3Circle3<double>;

}  // namespace Wm4
