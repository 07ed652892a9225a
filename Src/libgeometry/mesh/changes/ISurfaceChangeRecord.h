#pragma once
// What every undo record of a surface edit shares.
//
// A record is applied forward (redo: from the state before the edit to the
// state after it) or backward (undo). It keeps no note of the direction it
// was last applied in: its owner alternates the two and never applies the
// same direction twice in a row. Records are shared through shared pointers,
// never copied, so one record may sit in several composite records at once.
//
// Every record reports a pair of boxes (ChangeBounds) for limiting redraws,
// and its memory size in bytes for the undo history's budget.

#include <cstdint>

#include "wm4/Wm4AxisAlignedBox3.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class GSurface;

// The empty box: every minimum the largest finite float, every maximum its
// negative. Growing it by anything gives that thing's box.
Wm4::AxisAlignedBox3f MakeEmptyChangeBox();
// Component-wise minimum of the minima and maximum of the maxima, with no
// emptiness test (the empty box is neutral).
void GrowChangeBox(Wm4::AxisAlignedBox3f& box, const Wm4::Vector3f& vPoint);
void GrowChangeBox(Wm4::AxisAlignedBox3f& box, const Wm4::AxisAlignedBox3f& other);
// True for a box no point has grown (any minimum above its maximum).
bool IsEmptyChangeBox(const Wm4::AxisAlignedBox3f& box);

// The change-bounds pair.
struct ChangeBounds
{
    ChangeBounds();
    // Both boxes back to the empty box.
    void SetEmpty();
    // Each box grown by the matching box of other.
    void Grow(const ChangeBounds& other);

    // The region the change replaces (for a region replacement: the triangles
    // the application took away).
    Wm4::AxisAlignedBox3f RemovedBox;
    // The region it puts in place or modifies (inserted triangles, moved
    // vertices, regrouped triangles).
    Wm4::AxisAlignedBox3f ChangedBox;
};

// The open interface through which further record kinds join a composite
// surface change. Implementations are owned through shared pointers made for
// their concrete type, which destroy them as that type; the interface has no
// destructor of its own.
class ISurfaceChangeRecord
{
public:
    // Bytes the record holds, for the history's memory budget.
    virtual uint64_t GetMemorySize() const = 0;
    // bUpdateOctree asks the record to keep the surface's octree current as far
    // as it touches triangles.
    virtual void Apply(GSurface& surface, bool bForward, bool bUpdateOctree) = 0;
    virtual void GetBounds(ChangeBounds& bounds) const = 0;

protected:
    ~ISurfaceChangeRecord() = default;
};

}  // namespace xgm
