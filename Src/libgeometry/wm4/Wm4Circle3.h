#pragma once
// 3-D circle: the points Center + Radius * (cos t * U + sin t * V). U, V and N
// are unit vectors forming a right-handed orthonormal set; N is the normal of
// the circle's plane.

#include "wm4/Wm4Vector3.h"

namespace Wm4 {

template <class Real>
class Circle3
{
public:
    Circle3() : Radius(Real(0)) {}
    Circle3(const Vector3<Real>& rkCenter, const Vector3<Real>& rkU, const Vector3<Real>& rkV,
            const Vector3<Real>& rkN, Real fRadius)
        : Center(rkCenter), U(rkU), V(rkV), N(rkN), Radius(fRadius)
    {
    }

    Vector3<Real> Center, U, V, N;
    Real Radius;
};

typedef Circle3<float> Circle3f;
typedef Circle3<double> Circle3d;

}  // namespace Wm4
