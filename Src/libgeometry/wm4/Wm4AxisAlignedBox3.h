#pragma once
// Axis-aligned 3-D box: minimum corner, then maximum corner.

#include "wm4/Wm4Vector3.h"

namespace Wm4 {

template <class Real>
class AxisAlignedBox3
{
public:
    // Uninitialised corners, as Wild Magic leaves them; callers set Min and Max.
    AxisAlignedBox3() {}
    // Arguments in Wild Magic's order: x range, then y range, then z range.
    AxisAlignedBox3(Real fXMin, Real fXMax, Real fYMin, Real fYMax, Real fZMin, Real fZMax)
        : Min{fXMin, fYMin, fZMin}, Max{fXMax, fYMax, fZMax}
    {
    }

    bool HasXOverlap(const AxisAlignedBox3& rkBox) const { return Max[0] >= rkBox.Min[0] && Min[0] <= rkBox.Max[0]; }
    bool HasYOverlap(const AxisAlignedBox3& rkBox) const { return Max[1] >= rkBox.Min[1] && Min[1] <= rkBox.Max[1]; }
    bool HasZOverlap(const AxisAlignedBox3& rkBox) const { return Max[2] >= rkBox.Min[2] && Min[2] <= rkBox.Max[2]; }
    // Boxes that touch overlap.
    bool TestIntersection(const AxisAlignedBox3& rkBox) const
    {
        return HasXOverlap(rkBox) && HasYOverlap(rkBox) && HasZOverlap(rkBox);
    }
    // The overlap box; false when the boxes do not overlap.
    bool FindIntersection(const AxisAlignedBox3& rkBox, AxisAlignedBox3& rkIntr) const
    {
        if (!TestIntersection(rkBox)) return false;
        for (int i = 0; i < 3; ++i) {
            rkIntr.Min[i] = Min[i] > rkBox.Min[i] ? Min[i] : rkBox.Min[i];
            rkIntr.Max[i] = Max[i] < rkBox.Max[i] ? Max[i] : rkBox.Max[i];
        }
        return true;
    }

    Real Min[3], Max[3];
};

typedef AxisAlignedBox3<int> AxisAlignedBox3i;
typedef AxisAlignedBox3<float> AxisAlignedBox3f;
typedef AxisAlignedBox3<double> AxisAlignedBox3d;

}  // namespace Wm4
