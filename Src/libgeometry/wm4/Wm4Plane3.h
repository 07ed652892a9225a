#pragma once
// 3-D plane: the points p with Normal . p = Constant.

#include "wm4/Wm4Vector3.h"

namespace Wm4 {

template <class Real>
class Plane3
{
public:
    // Normal (0, 0, 0) and constant 0 (no plane) until set.
    Plane3() : Normal(Real(0), Real(0), Real(0)), Constant(Real(0)) {}
    Plane3(const Vector3<Real>& rkNormal, Real fConstant) : Normal(rkNormal), Constant(fConstant) {}

    // Normal . p - Constant: signed distance for a unit normal.
    Real DistanceTo(const Vector3<Real>& rkPoint) const { return Normal.Dot(rkPoint) - Constant; }

    Vector3<Real> Normal;
    Real Constant;
};

typedef Plane3<float> Plane3f;
typedef Plane3<double> Plane3d;

}  // namespace Wm4
