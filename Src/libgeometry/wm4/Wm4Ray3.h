#pragma once
// 3-D ray: Origin + t * Direction for t >= 0; Direction is unit length.

#include "wm4/Wm4Vector3.h"

namespace Wm4 {

template <class Real>
class Ray3
{
public:
    Ray3() {}
    Ray3(const Vector3<Real>& rkOrigin, const Vector3<Real>& rkDirection) : Origin(rkOrigin), Direction(rkDirection) {}

    Vector3<Real> Origin, Direction;
};

typedef Ray3<float> Ray3f;
typedef Ray3<double> Ray3d;

}  // namespace Wm4
