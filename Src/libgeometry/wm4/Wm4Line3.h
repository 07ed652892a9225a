#pragma once
// 3-D line: Origin + t * Direction for every real t; Direction is unit length.

#include "wm4/Wm4Vector3.h"

namespace Wm4 {

template <class Real>
class Line3
{
public:
    Line3() {}
    Line3(const Vector3<Real>& rkOrigin, const Vector3<Real>& rkDirection) : Origin(rkOrigin), Direction(rkDirection) {}

    Vector3<Real> Origin, Direction;
};

typedef Line3<float> Line3f;
typedef Line3<double> Line3d;

}  // namespace Wm4
