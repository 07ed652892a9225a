#pragma once
// 3-D sphere: the points at distance Radius from Center.

#include "wm4/Wm4Vector3.h"

namespace Wm4 {

template <class Real>
class Sphere3
{
public:
    // Centre at the origin, radius 0.
    Sphere3() : Center(Real(0), Real(0), Real(0)), Radius(Real(0)) {}
    Sphere3(const Vector3<Real>& rkCenter, Real fRadius) : Center(rkCenter), Radius(fRadius) {}

    Vector3<Real> Center;
    Real Radius;
};

typedef Sphere3<float> Sphere3f;
typedef Sphere3<double> Sphere3d;

}  // namespace Wm4
