#pragma once
// Oriented 2-D box: centre, two unit axes, two extents (half side lengths).

#include "wm4/Wm4Vector2.h"

namespace Wm4 {

template <class Real>
class Box2
{
public:
    Box2() : Extent{Real(0), Real(0)} {}
    Box2(const Vector2<Real>& rkCenter, const Vector2<Real>* akAxis, const Real* afExtent)
        : Center(rkCenter), Axis{akAxis[0], akAxis[1]}, Extent{afExtent[0], afExtent[1]}
    {
    }
    Box2(const Vector2<Real>& rkCenter, const Vector2<Real>& rkAxis0, const Vector2<Real>& rkAxis1,
         Real fExtent0, Real fExtent1)
        : Center(rkCenter), Axis{rkAxis0, rkAxis1}, Extent{fExtent0, fExtent1}
    {
    }

    // The four corners: centre +/- e0*a0 +/- e1*a1, in the order (-,-), (+,-), (+,+), (-,+).
    void ComputeVertices(Vector2<Real> akVertex[4]) const
    {
        const Vector2<Real> kE0 = Axis[0] * Extent[0], kE1 = Axis[1] * Extent[1];
        akVertex[0] = Center - kE0 - kE1;
        akVertex[1] = Center + kE0 - kE1;
        akVertex[2] = Center + kE0 + kE1;
        akVertex[3] = Center - kE0 + kE1;
    }

    Vector2<Real> Center;
    Vector2<Real> Axis[2];
    Real Extent[2];
};

typedef Box2<float> Box2f;
typedef Box2<double> Box2d;

}  // namespace Wm4
