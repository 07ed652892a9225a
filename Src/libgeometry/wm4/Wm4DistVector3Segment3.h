#pragma once
// Distance from a point to a segment in centre form.

#include "wm4/Wm4Segment3.h"

namespace Wm4 {

template <class Real>
class DistVector3Segment3
{
public:
    // Copies both objects; the query does not refer back to the caller's values.
    DistVector3Segment3(const Vector3<Real>& rkVector, const Segment3<Real>& rkSegment);

    const Vector3<Real>& GetVector() const { return m_kVector; }
    const Segment3<Real>& GetSegment() const { return m_kSegment; }

    // Get and GetSquared run the query; the accessors below report its last run.
    Real Get();
    Real GetSquared();

    // Closest point 0 is the point itself, closest point 1 the nearest segment point.
    const Vector3<Real>& GetClosestPoint0() const { return m_kClosestPoint0; }
    const Vector3<Real>& GetClosestPoint1() const { return m_kClosestPoint1; }
    // Closest point 1 = Origin + t * Direction with t in [-Extent, Extent].
    Real GetSegmentParameter() const { return m_fSegmentParameter; }

private:
    Vector3<Real> m_kVector;
    Segment3<Real> m_kSegment;
    Vector3<Real> m_kClosestPoint0, m_kClosestPoint1;
    Real m_fSegmentParameter = Real(0);
};

extern template class DistVector3Segment3<float>;
extern template class DistVector3Segment3<double>;

typedef DistVector3Segment3<float> DistVector3Segment3f;
typedef DistVector3Segment3<double> DistVector3Segment3d;

}  // namespace Wm4
