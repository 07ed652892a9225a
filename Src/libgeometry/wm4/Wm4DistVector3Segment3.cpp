/*
 * Measures point-to-segment distance by passing converted copies to Wild Magic 5 and storing the
 * closest points and segment parameter it finds.
 */
#include "wm4/Wm4DistVector3Segment3.h"

#include "wm4/Wm4Wm5Bridge.h"

namespace Wm4 {

template <class Real>
DistVector3Segment3<Real>::DistVector3Segment3(const Vector3<Real>& rkVector, const Segment3<Real>& rkSegment)
    : m_kVector(rkVector), m_kSegment(rkSegment)
{
}

template <class Real>
Real DistVector3Segment3<Real>::Get()
{
    return std::sqrt(GetSquared());
}

template <class Real>
Real DistVector3Segment3<Real>::GetSquared()
{
    // The query points at these two locals, so they must outlive it.
    const Wm5::Vector3<Real> kPoint = Wm5Bridge::ToWm5(m_kVector);
    const Wm5::Segment3<Real> kSegment = Wm5Bridge::ToWm5(m_kSegment);
    Wm5::DistPoint3Segment3<Real> kQuery(kPoint, kSegment);
    const Real fSqrDistance = kQuery.GetSquared();
    m_kClosestPoint0 = Wm5Bridge::FromWm5(kQuery.GetClosestPoint0());
    m_kClosestPoint1 = Wm5Bridge::FromWm5(kQuery.GetClosestPoint1());
    // With origin 0, direction (1,0,0) and extent 2, point (5,1,0) is clamped to t = 2, giving
    // squared distance 9 + 1 = 10.
    m_fSegmentParameter = kQuery.GetSegmentParameter();
    return fSqrDistance;
}

template class DistVector3Segment3<float>;
template class DistVector3Segment3<double>;

}  // namespace Wm4
