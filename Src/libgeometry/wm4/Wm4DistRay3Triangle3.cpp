/*
 * Every distance call reruns Wild Magic 5's ray-triangle query on converted copies, then stores
 * the closest points, ray parameter and barycentric weights as members.
 */
#include "wm4/Wm4DistRay3Triangle3.h"

#include "Wm5DistRay3Triangle3.h"
#include "Wm5Ray3.h"
#include "wm4/Wm4Wm5Bridge.h"

namespace Wm4 {

template <class Real>
DistRay3Triangle3<Real>::DistRay3Triangle3(const Ray3<Real>& rkRay, const Triangle3<Real>& rkTriangle)
    : m_kRay(rkRay), m_kTriangle(rkTriangle)
{
}

template <class Real>
Real DistRay3Triangle3<Real>::Get()
{
    // Going through GetSquared refreshes the stored results too, so the accessors are valid after
    // either call.
    return std::sqrt(GetSquared());
}

template <class Real>
Real DistRay3Triangle3<Real>::GetSquared()
{
    // Wild Magic's queries keep pointers to their arguments: both live until the query is done.
    const Wm5::Ray3<Real> kRay(Wm5Bridge::ToWm5(m_kRay.Origin), Wm5Bridge::ToWm5(m_kRay.Direction));
    const Wm5::Triangle3<Real> kTriangle = Wm5Bridge::ToWm5(m_kTriangle);
    Wm5::DistRay3Triangle3<Real> kQuery(kRay, kTriangle);
    const Real fSqrDistance = kQuery.GetSquared();
    m_kClosestPoint0 = Wm5Bridge::FromWm5(kQuery.GetClosestPoint0());
    m_kClosestPoint1 = Wm5Bridge::FromWm5(kQuery.GetClosestPoint1());
    m_fRayParameter = kQuery.GetRayParameter();
    // The weights follow the triangle's vertex order: 0.5, 0.5, 0 means the midpoint of the edge
    // from V[0] to V[1].
    for (int i = 0; i < 3; ++i) {
        m_afTriangleBary[i] = kQuery.GetTriangleBary(i);
    }
    return fSqrDistance;
}

// The member definitions are visible only here, so another Real type needs its own instantiation
// line.
template class DistRay3Triangle3<float>;
template class DistRay3Triangle3<double>;

}  // namespace Wm4
