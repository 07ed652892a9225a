#include "wm4/Wm4DistSegment3Box3.h"

#include "wm4/Wm4Wm5Bridge.h"

namespace Wm4 {

template <class Real>
DistSegment3Box3<Real>::DistSegment3Box3(const Segment3<Real>& rkSegment, const Box3<Real>& rkBox)
    : m_kSegment(rkSegment), m_kBox(rkBox)
{
}

template <class Real>
Real DistSegment3Box3<Real>::Get()
{
    return std::sqrt(GetSquared());
}

// The same steps as Wild Magic's segment-box query, run here because its class
// does not report the segment parameter: the squared distance of the supporting
// line is convex along the line, so when the line's closest parameter lies
// beyond an end of the segment, that end point is the segment's closest point.
template <class Real>
Real DistSegment3Box3<Real>::GetSquared()
{
    const Wm5::Line3<Real> kLine(Wm5Bridge::ToWm5(m_kSegment.Origin), Wm5Bridge::ToWm5(m_kSegment.Direction));
    const Wm5::Box3<Real> kBox = Wm5Bridge::ToWm5(m_kBox);
    Wm5::DistLine3Box3<Real> kLineQuery(kLine, kBox);
    const Real fLineSqrDistance = kLineQuery.GetSquared();
    const Real fLineParameter = kLineQuery.GetLineParameter();
    const Real fExtent = m_kSegment.Extent;
    if (fLineParameter >= -fExtent && fLineParameter <= fExtent) {
        m_fSegmentParameter = fLineParameter;
        m_kClosestPoint0 = Wm5Bridge::FromWm5(kLineQuery.GetClosestPoint0());
        m_kClosestPoint1 = Wm5Bridge::FromWm5(kLineQuery.GetClosestPoint1());
        return fLineSqrDistance;
    }

    m_fSegmentParameter = fLineParameter > fExtent ? fExtent : -fExtent;
    m_kClosestPoint0 = m_kSegment.Origin + m_kSegment.Direction * m_fSegmentParameter;
    // Wild Magic's queries keep pointers to their arguments: the end point must outlive the query.
    const Wm5::Vector3<Real> kEnd = Wm5Bridge::ToWm5(m_kClosestPoint0);
    Wm5::DistPoint3Box3<Real> kPointQuery(kEnd, kBox);
    const Real fSqrDistance = kPointQuery.GetSquared();
    m_kClosestPoint1 = Wm5Bridge::FromWm5(kPointQuery.GetClosestPoint1());
    return fSqrDistance;
}

template class DistSegment3Box3<float>;
template class DistSegment3Box3<double>;

}  // namespace Wm4
