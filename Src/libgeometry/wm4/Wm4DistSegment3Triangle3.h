#pragma once
// Distance from a segment in centre form to a solid triangle.

#include "wm4/Wm4Segment3.h"
#include "wm4/Wm4Triangle3.h"

namespace Wm4 {

template <class Real>
class DistSegment3Triangle3
{
public:
    // Copies both objects; the query does not refer back to the caller's values.
    DistSegment3Triangle3(const Segment3<Real>& rkSegment, const Triangle3<Real>& rkTriangle);

    const Segment3<Real>& GetSegment() const { return m_kSegment; }
    const Triangle3<Real>& GetTriangle() const { return m_kTriangle; }

    // Get and GetSquared run the query; the accessors below report its last run.
    Real Get();
    Real GetSquared();

    // Closest point 0 lies on the segment, closest point 1 on the triangle.
    const Vector3<Real>& GetClosestPoint0() const { return m_kClosestPoint0; }
    const Vector3<Real>& GetClosestPoint1() const { return m_kClosestPoint1; }
    // Closest point 0 = Origin + t * Direction with t in [-Extent, Extent].
    Real GetSegmentParameter() const { return m_fSegmentParameter; }
    // Closest point 1 = sum over i of GetTriangleBary(i) * V[i].
    Real GetTriangleBary(int i) const { return m_afTriangleBary[i]; }

private:
    Segment3<Real> m_kSegment;
    Triangle3<Real> m_kTriangle;
    Vector3<Real> m_kClosestPoint0, m_kClosestPoint1;
    Real m_fSegmentParameter = Real(0);
    Real m_afTriangleBary[3] = {Real(0), Real(0), Real(0)};
};

extern template class DistSegment3Triangle3<float>;
extern template class DistSegment3Triangle3<double>;

typedef DistSegment3Triangle3<float> DistSegment3Triangle3f;
typedef DistSegment3Triangle3<double> DistSegment3Triangle3d;

}  // namespace Wm4
