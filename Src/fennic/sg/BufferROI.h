#pragma once
// An edit region that a tool renderer hands to a mesh object's renderer: the
// triangles a tool is changing, so that the object's buffers leave them out
// (or highlight them) while the tool draws them itself. The renderer's
// filtered octree draw takes the same record and draws only its triangles.

#include "wm4/Wm4AxisAlignedBox3.h"

namespace xgm {
class BitSet;
}

namespace fc {

struct BufferROI
{
    /// 1: the region's triangles stay in the buffers, highlighted; any other
    /// value: they are left out.
    int nMode = 0;
    /// The region's triangles by id; owned by the caller, alive while the
    /// region is in force.
    const xgm::BitSet* pTriangles = nullptr;
    Wm4::AxisAlignedBox3f Bounds{0, 0, 0, 0, 0, 0};
    /// The caller; kept, never read.
    const void* pOwner = nullptr;
    bool bHasUpdateBounds = false;
    /// The part of the region whose buffers must be rebuilt now.
    Wm4::AxisAlignedBox3f UpdateBounds{0, 0, 0, 0, 0, 0};
};

}  // namespace fc
