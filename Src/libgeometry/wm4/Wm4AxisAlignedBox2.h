#pragma once
// Axis-aligned 2-D box: minimum corner, then maximum corner.

#include "wm4/Wm4Vector2.h"

namespace Wm4 {

template <class Real>
class AxisAlignedBox2
{
public:
    // Uninitialised corners, as Wild Magic leaves them; callers set Min and Max.
    AxisAlignedBox2() {}
    // Arguments in Wild Magic's order: x range, then y range.
    AxisAlignedBox2(Real fXMin, Real fXMax, Real fYMin, Real fYMax) : Min{fXMin, fYMin}, Max{fXMax, fYMax} {}

    bool HasXOverlap(const AxisAlignedBox2& rkBox) const { return Max[0] >= rkBox.Min[0] && Min[0] <= rkBox.Max[0]; }
    bool HasYOverlap(const AxisAlignedBox2& rkBox) const { return Max[1] >= rkBox.Min[1] && Min[1] <= rkBox.Max[1]; }
    // Boxes that touch overlap.
    bool TestIntersection(const AxisAlignedBox2& rkBox) const { return HasXOverlap(rkBox) && HasYOverlap(rkBox); }
    // The overlap box; false when the boxes do not overlap.
    bool FindIntersection(const AxisAlignedBox2& rkBox, AxisAlignedBox2& rkIntr) const
    {
        if (!TestIntersection(rkBox)) return false;
        for (int i = 0; i < 2; ++i) {
            rkIntr.Min[i] = Min[i] > rkBox.Min[i] ? Min[i] : rkBox.Min[i];
            rkIntr.Max[i] = Max[i] < rkBox.Max[i] ? Max[i] : rkBox.Max[i];
        }
        return true;
    }

    Real Min[2], Max[2];
};

typedef AxisAlignedBox2<int> AxisAlignedBox2i;
typedef AxisAlignedBox2<float> AxisAlignedBox2f;
typedef AxisAlignedBox2<double> AxisAlignedBox2d;

}  // namespace Wm4
