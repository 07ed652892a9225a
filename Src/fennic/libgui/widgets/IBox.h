#pragma once
// An oriented box that a tool UI hands to the box gizmo: a frame and an
// axis-aligned box in that frame's coordinates (a corner is origin + x X +
// y Y + z Z with each of x, y, z at Min or Max).

#include "libgui/widgets/SpatialLocation.h"
#include "wm4/Wm4AxisAlignedBox3.h"

namespace xgm {

class IBox : public ISpatialFrame
{
public:
    ~IBox() override = default;
    /// Replaces the frame; the gizmo never calls it.
    virtual void SetFrame(const Frame3f& frame) = 0;
    /// Min, then Max, in the frame's coordinates.
    virtual Wm4::AxisAlignedBox3f GetBox() = 0;
    /// Replaces the box; the gizmo never calls it.
    virtual void SetBox(const Wm4::AxisAlignedBox3f& box) = 0;
};

}  // namespace xgm
