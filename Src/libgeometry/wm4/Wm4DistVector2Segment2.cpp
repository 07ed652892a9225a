#include "wm4/Wm4DistVector2Segment2.h"

#include "wm4/Wm4Wm5Bridge.h"

namespace Wm4 {

template <class Real>
DistVector2Segment2<Real>::DistVector2Segment2(const Vector2<Real>& rkVector, const Segment2<Real>& rkSegment)
    : m_kVector(rkVector), m_kSegment(rkSegment)
{
}

template <class Real>
Real DistVector2Segment2<Real>::Get()
{
    return std::sqrt(GetSquared());
}

template <class Real>
Real DistVector2Segment2<Real>::GetSquared()
{
    const Wm5::Vector2<Real> kPoint = Wm5Bridge::ToWm5(m_kVector);
    const Wm5::Segment2<Real> kSegment = Wm5Bridge::ToWm5(m_kSegment);
    Wm5::DistPoint2Segment2<Real> kQuery(kPoint, kSegment);
    const Real fSqrDistance = kQuery.GetSquared();
    m_kClosestPoint0 = Wm5Bridge::FromWm5(kQuery.GetClosestPoint0());
    m_kClosestPoint1 = Wm5Bridge::FromWm5(kQuery.GetClosestPoint1());
    // Wild Magic's planar query keeps no parameter; it is the closest point's
    // offset along the direction (0 for a segment without direction).
    m_fSegmentParameter = m_kSegment.Direction.Dot(m_kClosestPoint1 - m_kSegment.Origin);
    return fSqrDistance;
}

template class DistVector2Segment2<float>;
template class DistVector2Segment2<double>;

}  // namespace Wm4
