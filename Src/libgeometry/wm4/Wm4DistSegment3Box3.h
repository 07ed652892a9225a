#pragma once
// Distance from a segment in centre form to a solid oriented box.

#include "wm4/Wm4Box3.h"
#include "wm4/Wm4Segment3.h"

namespace Wm4 {

template <class Real>
class DistSegment3Box3
{
public:
    // Copies both objects; the query does not refer back to the caller's values.
    DistSegment3Box3(const Segment3<Real>& rkSegment, const Box3<Real>& rkBox);

    const Segment3<Real>& GetSegment() const { return m_kSegment; }
    const Box3<Real>& GetBox() const { return m_kBox; }

    // Get and GetSquared run the query; the accessors below report its last run.
    // 0 when the segment meets the box.
    Real Get();
    Real GetSquared();

    // Closest point 0 lies on the segment, closest point 1 in the box. When the
    // segment meets the box they coincide at one of the shared points.
    const Vector3<Real>& GetClosestPoint0() const { return m_kClosestPoint0; }
    const Vector3<Real>& GetClosestPoint1() const { return m_kClosestPoint1; }
    // Closest point 0 = Origin + t * Direction with t in [-Extent, Extent].
    Real GetSegmentParameter() const { return m_fSegmentParameter; }

private:
    Segment3<Real> m_kSegment;
    Box3<Real> m_kBox;
    Vector3<Real> m_kClosestPoint0, m_kClosestPoint1;
    Real m_fSegmentParameter = Real(0);
};

extern template class DistSegment3Box3<float>;
extern template class DistSegment3Box3<double>;

typedef DistSegment3Box3<float> DistSegment3Box3f;
typedef DistSegment3Box3<double> DistSegment3Box3d;

}  // namespace Wm4
