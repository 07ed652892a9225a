#pragma once
// Distance between two segments in centre form.

#include "wm4/Wm4Segment3.h"

namespace Wm4 {

template <class Real>
class DistSegment3Segment3
{
public:
    // Copies both objects; the query does not refer back to the caller's values.
    DistSegment3Segment3(const Segment3<Real>& rkSegment0, const Segment3<Real>& rkSegment1);

    const Segment3<Real>& GetSegment0() const { return m_kSegment0; }
    const Segment3<Real>& GetSegment1() const { return m_kSegment1; }

    // Get and GetSquared run the query; the accessors below report its last run.
    Real Get();
    Real GetSquared();

    // Closest point 0 lies on the first segment, closest point 1 on the second.
    const Vector3<Real>& GetClosestPoint0() const { return m_kClosestPoint0; }
    const Vector3<Real>& GetClosestPoint1() const { return m_kClosestPoint1; }
    // Closest point k = Origin_k + t_k * Direction_k with t_k in [-Extent_k, Extent_k].
    Real GetSegment0Parameter() const { return m_fSegment0Parameter; }
    Real GetSegment1Parameter() const { return m_fSegment1Parameter; }

private:
    Segment3<Real> m_kSegment0, m_kSegment1;
    Vector3<Real> m_kClosestPoint0, m_kClosestPoint1;
    Real m_fSegment0Parameter = Real(0), m_fSegment1Parameter = Real(0);
};

extern template class DistSegment3Segment3<float>;
extern template class DistSegment3Segment3<double>;

typedef DistSegment3Segment3<float> DistSegment3Segment3f;
typedef DistSegment3Segment3<double> DistSegment3Segment3d;

}  // namespace Wm4
