#pragma once
// 2-D segment in centre form: Origin is the centre, Direction a unit vector,
// Extent half the length.

#include "wm4/Wm4Vector2.h"

namespace Wm4 {

template <class Real>
class Segment2
{
public:
    Segment2() : Extent(Real(0)) {}
    Segment2(const Vector2<Real>& rkOrigin, const Vector2<Real>& rkDirection, Real fExtent)
        : Origin(rkOrigin), Direction(rkDirection), Extent(fExtent)
    {
    }

    Vector2<Real> GetPosEnd() const { return Origin + Direction * Extent; }
    Vector2<Real> GetNegEnd() const { return Origin - Direction * Extent; }

    Vector2<Real> Origin, Direction;
    Real Extent;
};

typedef Segment2<float> Segment2f;
typedef Segment2<double> Segment2d;

}  // namespace Wm4
