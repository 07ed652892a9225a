/*
 * Computes segment-to-triangle distance through a Wild Magic 5 query built afresh on each call,
 * then copies its closest points, segment parameter and corner weights into this object.
 */
#include "wm4/Wm4DistSegment3Triangle3.h"

#include "Wm5DistSegment3Triangle3.h"
#include "wm4/Wm4Wm5Bridge.h"

namespace Wm4 {

template <class Real>
DistSegment3Triangle3<Real>::DistSegment3Triangle3(const Segment3<Real>& rkSegment, const Triangle3<Real>& rkTriangle)
    : m_kSegment(rkSegment), m_kTriangle(rkTriangle)
{
}

template <class Real>
Real DistSegment3Triangle3<Real>::Get()
{
    // Nothing is cached: calling Get and then GetSquared runs the whole query twice.
    return std::sqrt(GetSquared());
}

template <class Real>
Real DistSegment3Triangle3<Real>::GetSquared()
{
    // Wild Magic's queries keep pointers to their arguments: both live until the query is done.
    const Wm5::Segment3<Real> kSegment = Wm5Bridge::ToWm5(m_kSegment);
    const Wm5::Triangle3<Real> kTriangle = Wm5Bridge::ToWm5(m_kTriangle);
    Wm5::DistSegment3Triangle3<Real> kQuery(kSegment, kTriangle);
    // This must come before the reads below, because the query fills in its closest points,
    // parameter and weights while computing the distance.
    const Real fSqrDistance = kQuery.GetSquared();
    m_kClosestPoint0 = Wm5Bridge::FromWm5(kQuery.GetClosestPoint0());
    m_kClosestPoint1 = Wm5Bridge::FromWm5(kQuery.GetClosestPoint1());
    m_fSegmentParameter = kQuery.GetSegmentParameter();
    for (int i = 0; i < 3; ++i) {
        m_afTriangleBary[i] = kQuery.GetTriangleBary(i);
    }
    return fSqrDistance;
}

// The header declares these two instantiations extern, so their member code is emitted here.
template class DistSegment3Triangle3<float>;
template class DistSegment3Triangle3<double>;

}  // namespace Wm4
