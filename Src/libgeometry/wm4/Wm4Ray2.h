#pragma once
// 2-D ray: Origin + t * Direction for t >= 0; Direction is unit length.

#include "wm4/Wm4Vector2.h"

namespace Wm4 {

template <class Real>
class Ray2
{
public:
    Ray2() {}
    Ray2(const Vector2<Real>& rkOrigin, const Vector2<Real>& rkDirection) : Origin(rkOrigin), Direction(rkDirection) {}

    Vector2<Real> Origin, Direction;
};

typedef Ray2<float> Ray2f;
typedef Ray2<double> Ray2d;

}  // namespace Wm4
