#pragma once
// 3-D triangle: three vertices in winding order.

#include "wm4/Wm4Vector3.h"

namespace Wm4 {

template <class Real>
class Triangle3
{
public:
    Triangle3() {}
    Triangle3(const Vector3<Real>& rkV0, const Vector3<Real>& rkV1, const Vector3<Real>& rkV2) : V{rkV0, rkV1, rkV2} {}
    explicit Triangle3(const Vector3<Real> akV[3]) : V{akV[0], akV[1], akV[2]} {}

    Vector3<Real> V[3];
};

typedef Triangle3<float> Triangle3f;
typedef Triangle3<double> Triangle3d;

}  // namespace Wm4
