/*
 * Answers segment-to-segment distance by handing the stored pair to Wild Magic 5 and keeping its
 * closest points and parameters in the members that the accessors read.
 */
#include "wm4/Wm4DistSegment3Segment3.h"

#include "Wm5DistSegment3Segment3.h"
#include "wm4/Wm4Wm5Bridge.h"

namespace Wm4 {

template <class Real>
DistSegment3Segment3<Real>::DistSegment3Segment3(const Segment3<Real>& rkSegment0, const Segment3<Real>& rkSegment1)
    : m_kSegment0(rkSegment0), m_kSegment1(rkSegment1)
{
}

template <class Real>
Real DistSegment3Segment3<Real>::Get()
{
    // GetSquared does all the work, so this call refreshes the closest points and parameters too.
    return std::sqrt(GetSquared());
}

template <class Real>
Real DistSegment3Segment3<Real>::GetSquared()
{
    // Wild Magic's queries keep pointers to their arguments: both live until the query is done.
    const Wm5::Segment3<Real> kSegment0 = Wm5Bridge::ToWm5(m_kSegment0);
    const Wm5::Segment3<Real> kSegment1 = Wm5Bridge::ToWm5(m_kSegment1);
    Wm5::DistSegment3Segment3<Real> kQuery(kSegment0, kSegment1);
    const Real fSqrDistance = kQuery.GetSquared();
    m_kClosestPoint0 = Wm5Bridge::FromWm5(kQuery.GetClosestPoint0());
    m_kClosestPoint1 = Wm5Bridge::FromWm5(kQuery.GetClosestPoint1());
    // For x-axis and y-direction segments of extent 1 centred at (0,0,0) and (3,0,0), these become
    // 1 and 0, with squared distance 4.
    m_fSegment0Parameter = kQuery.GetSegment0Parameter();
    m_fSegment1Parameter = kQuery.GetSegment1Parameter();
    return fSqrDistance;
}

template class DistSegment3Segment3<float>;
template class DistSegment3Segment3<double>;

}  // namespace Wm4
