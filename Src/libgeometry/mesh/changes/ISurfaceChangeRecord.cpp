/*
 * Provides the box arithmetic the change records share, with an inverted box standing for empty.
 * ChangeBounds starts, resets and merges its two boxes through the same functions.
 */
#include "mesh/changes/ISurfaceChangeRecord.h"

#include <cfloat>

namespace xgm {

Wm4::AxisAlignedBox3f MakeEmptyChangeBox()
{
    return Wm4::AxisAlignedBox3f(FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX);
}

void GrowChangeBox(Wm4::AxisAlignedBox3f& box, const Wm4::Vector3f& vPoint)
{
    for (int i = 0; i < 3; ++i) {
        if (vPoint[i] < box.Min[i]) {
            box.Min[i] = vPoint[i];
        }
        // Tested independently of the minimum, because the first point in an empty box must set
        // both ends: x = 3 gives Min = Max = 3.
        if (vPoint[i] > box.Max[i]) {
            box.Max[i] = vPoint[i];
        }
    }
}

void GrowChangeBox(Wm4::AxisAlignedBox3f& box, const Wm4::AxisAlignedBox3f& other)
{
    for (int i = 0; i < 3; ++i) {
        if (other.Min[i] < box.Min[i]) {
            box.Min[i] = other.Min[i];
        }
        if (other.Max[i] > box.Max[i]) {
            box.Max[i] = other.Max[i];
        }
    }
}

bool IsEmptyChangeBox(const Wm4::AxisAlignedBox3f& box)
{
    // One inverted axis is enough; a box around a single point has equal ends and is not empty.
    return box.Min[0] > box.Max[0] || box.Min[1] > box.Max[1] || box.Min[2] > box.Max[2];
}

ChangeBounds::ChangeBounds()
    : RemovedBox(MakeEmptyChangeBox()), ChangedBox(MakeEmptyChangeBox())
{
}

void ChangeBounds::SetEmpty()
{
    RemovedBox = MakeEmptyChangeBox();
    ChangedBox = MakeEmptyChangeBox();
}

void ChangeBounds::Grow(const ChangeBounds& other)
{
    GrowChangeBox(RemovedBox, other.RemovedBox);
    GrowChangeBox(ChangedBox, other.ChangedBox);
}

}  // namespace xgm
