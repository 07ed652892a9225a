#pragma once
// Distance from a point to a segment in centre form.

#include "wm4/Wm4Segment2.h"

namespace Wm4 {

template <class Real>
class DistVector2Segment2
{
public:
    // Copies both objects; the query does not refer back to the caller's values.
    DistVector2Segment2(const Vector2<Real>& rkVector, const Segment2<Real>& rkSegment);

    const Vector2<Real>& GetVector() const { return m_kVector; }
    const Segment2<Real>& GetSegment() const { return m_kSegment; }

    // Get and GetSquared run the query; the accessors below report its last run.
    Real Get();
    Real GetSquared();

    // Closest point 0 is the point itself, closest point 1 the nearest segment point.
    const Vector2<Real>& GetClosestPoint0() const { return m_kClosestPoint0; }
    const Vector2<Real>& GetClosestPoint1() const { return m_kClosestPoint1; }
    // Closest point 1 = Origin + t * Direction with t in [-Extent, Extent].
    Real GetSegmentParameter() const { return m_fSegmentParameter; }

private:
    Vector2<Real> m_kVector;
    Segment2<Real> m_kSegment;
    Vector2<Real> m_kClosestPoint0, m_kClosestPoint1;
    Real m_fSegmentParameter = Real(0);
};

extern template class DistVector2Segment2<float>;
extern template class DistVector2Segment2<double>;

typedef DistVector2Segment2<float> DistVector2Segment2f;
typedef DistVector2Segment2<double> DistVector2Segment2d;

}  // namespace Wm4
