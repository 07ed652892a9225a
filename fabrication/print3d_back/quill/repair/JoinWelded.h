#pragma once
// Stitching a rebuilt region of a mesh back into the untouched rest: the two
// surfaces in one mesh, their boundaries welded, the result repaired.
#include "quill/Ref.h"
#include "quill/TriMesh.h"

namespace quill {

/// b's vertices and triangles appended to a (a changes), the boundaries
/// welded within `tolerance` (a fraction of the box diagonal, as
/// weld_boundaries takes it), then the full repair. Failures of the welding or
/// the repair pass to the caller.
Ref<TriMesh> join_welded(const Ref<TriMesh>& a, const Ref<const TriMesh>& b, double tolerance);

}  // namespace quill
