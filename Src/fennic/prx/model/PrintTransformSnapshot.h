#pragma once
// A set of print objects with the transform pending on them: their joint box,
// the gizmo's position, their frame and the move, turn and scale that the
// print tool has not yet baked into their meshes. The print tool keeps the
// current one; a print object keeps a copy of its placement from before it
// was dropped to the platform, so that the drop can be taken back.

#include "geometry/Frame3.h"
#include "geometry/XForm3.h"
#include "wm4/Wm4AxisAlignedBox3.h"
#include "wm4/Wm4Vector3.h"

namespace prx {

struct PrintTransformSnapshot
{
    /// The objects' joint box; empty (Min above Max) for no objects.
    Wm4::AxisAlignedBox3f Bounds{1.0f, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f};
    /// The gizmo's position: the box centre, moved by SetPosition.
    Wm4::Vector3f vPosition{0.0f, 0.0f, 0.0f};
    /// The box centre when the snapshot was made.
    Wm4::Vector3f vBasePosition{0.0f, 0.0f, 0.0f};
    /// One object's own frame, else a frame at the box centre on the world axes.
    xgm::Frame3f Frame;
    /// The pending transform, around the box centre; the identity when made.
    xgm::XForm3d Pending;
};

}  // namespace prx
