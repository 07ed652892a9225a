#pragma once
// 3-D segment in centre form: Origin is the segment's centre, Direction a unit
// vector and Extent half the length. The end points are Origin -/+ Extent*Direction.

#include "wm4/Wm4Vector3.h"

namespace Wm4 {

template <class Real>
class Segment3
{
public:
    Segment3() : Extent(Real(0)) {}
    Segment3(const Vector3<Real>& rkOrigin, const Vector3<Real>& rkDirection, Real fExtent)
        : Origin(rkOrigin), Direction(rkDirection), Extent(fExtent)
    {
    }

    Vector3<Real> GetPosEnd() const { return Origin + Direction * Extent; }
    Vector3<Real> GetNegEnd() const { return Origin - Direction * Extent; }

    Vector3<Real> Origin, Direction;
    Real Extent;
};

typedef Segment3<float> Segment3f;
typedef Segment3<double> Segment3d;

}  // namespace Wm4
