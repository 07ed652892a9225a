#pragma once
// Distance between a point and a circle (the curve, not the disc).

#include "wm4/Wm4Circle3.h"
#include "wm4/Wm4Vector3.h"

namespace Wm4 {

template <class Real>
class DistVector3Circle3
{
public:
    // Copies both objects.
    DistVector3Circle3(const Vector3<Real>& rkVector, const Circle3<Real>& rkCircle);

    // Get and GetSquared run the query; the accessors below report its last run.
    Real Get();
    Real GetSquared();

    // Closest point 0 is the point itself, closest point 1 lies on the circle.
    // A point on the circle's axis is equally far from every circle point; the
    // reported one is then Center + Radius * U.
    const Vector3<Real>& GetClosestPoint0() const { return m_kClosestPoint0; }
    const Vector3<Real>& GetClosestPoint1() const { return m_kClosestPoint1; }

private:
    Vector3<Real> m_kVector;
    Circle3<Real> m_kCircle;
    Vector3<Real> m_kClosestPoint0, m_kClosestPoint1;
};

extern template class DistVector3Circle3<float>;
extern template class DistVector3Circle3<double>;

typedef DistVector3Circle3<float> DistVector3Circle3f;
typedef DistVector3Circle3<double> DistVector3Circle3d;

}  // namespace Wm4
