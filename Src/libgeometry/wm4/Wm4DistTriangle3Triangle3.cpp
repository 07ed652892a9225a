/*
 * Computes triangle-to-triangle distance by converting both stored triangles to Wild Magic 5
 * types, running its query and saving the closest pair with its barycentric weights.
 */
#include "wm4/Wm4DistTriangle3Triangle3.h"

#include "Wm5DistTriangle3Triangle3.h"
#include "wm4/Wm4Wm5Bridge.h"

namespace Wm4 {

template <class Real>
DistTriangle3Triangle3<Real>::DistTriangle3Triangle3(const Triangle3<Real>& rkTriangle0,
                                                     const Triangle3<Real>& rkTriangle1)
    : m_kTriangle0(rkTriangle0), m_kTriangle1(rkTriangle1)
{
}

template <class Real>
Real DistTriangle3Triangle3<Real>::Get()
{
    return std::sqrt(GetSquared());
}

// Overwrites the result members, so one object must not be queried from two threads at once.
template <class Real>
Real DistTriangle3Triangle3<Real>::GetSquared()
{
    // Wild Magic's queries keep pointers to their arguments: both live until the query is done.
    const Wm5::Triangle3<Real> kTriangle0 = Wm5Bridge::ToWm5(m_kTriangle0);
    const Wm5::Triangle3<Real> kTriangle1 = Wm5Bridge::ToWm5(m_kTriangle1);
    Wm5::DistTriangle3Triangle3<Real> kQuery(kTriangle0, kTriangle1);
    const Real fSqrDistance = kQuery.GetSquared();
    m_kClosestPoint0 = Wm5Bridge::FromWm5(kQuery.GetClosestPoint0());
    m_kClosestPoint1 = Wm5Bridge::FromWm5(kQuery.GetClosestPoint1());
    // Parallel triangles can have many equally close pairs; the weights are taken from the same
    // run as the points so that both describe the same pair.
    for (int i = 0; i < 3; ++i) {
        m_afTriangleBary0[i] = kQuery.GetTriangleBary0(i);
        m_afTriangleBary1[i] = kQuery.GetTriangleBary1(i);
    }
    return fSqrDistance;
}

template class DistTriangle3Triangle3<float>;
template class DistTriangle3Triangle3<double>;

}  // namespace Wm4
