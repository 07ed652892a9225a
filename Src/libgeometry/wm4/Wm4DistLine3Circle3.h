#pragma once
// Distance between an infinite line and a circle (the curve, not the disc).

#include "wm4/Wm4Circle3.h"
#include "wm4/Wm4Line3.h"

namespace Wm4 {

template <class Real>
class DistLine3Circle3
{
public:
    // Copies both objects.
    DistLine3Circle3(const Line3<Real>& rkLine, const Circle3<Real>& rkCircle);

    // Get and GetSquared run the query; the accessors below report its last run.
    Real Get();
    Real GetSquared();

    // Closest point 0 lies on the line, closest point 1 on the circle. When
    // several pairs are equally close (the line is the circle's axis, or two
    // symmetric pairs) one of them is reported.
    const Vector3<Real>& GetClosestPoint0() const { return m_kClosestPoint0; }
    const Vector3<Real>& GetClosestPoint1() const { return m_kClosestPoint1; }

private:
    Line3<Real> m_kLine;
    Circle3<Real> m_kCircle;
    Vector3<Real> m_kClosestPoint0, m_kClosestPoint1;
};

extern template class DistLine3Circle3<float>;
extern template class DistLine3Circle3<double>;

typedef DistLine3Circle3<float> DistLine3Circle3f;
typedef DistLine3Circle3<double> DistLine3Circle3d;

}  // namespace Wm4
