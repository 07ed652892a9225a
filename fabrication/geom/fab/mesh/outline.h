#pragma once
// The outline of a closed mesh seen along a direction: the polygons, in a
// frame on a plane across the direction, that bound the mesh's shadow.

#include "fab/polygon/polygon.h"
#include "quill/TriMesh.h"
#include "quill/Vector.h"

namespace quillfab {

/// The outline of the closed mesh seen along d, in the frame on the plane
/// through o across d whose x axis is unit(w x d) and y axis unit(w) (each
/// (1, 0, 0) for a zero vector): the union of the rings chained from the
/// silhouette edges, where a face turned towards d meets one turned away,
/// oriented counter-clockwise, cleaned of self-intersections by the even-odd
/// rule, and rid of rings of signed area 1e-7 or less. Since clockwise rings
/// go at that step, gaps enclosed by the shadow (the hole of a ring seen
/// along its axis) are filled: the result is counter-clockwise outer
/// boundaries.
///
/// Reads the mesh's stored face normals (computes them only when it has
/// none) and visits every edge index: pass a compact mesh. An edge without a
/// face on one side throws nonclosed_error "cannot compute outline of
/// non-closed mesh"; silhouette edges that do not close into rings throw the
/// chaining's std::runtime_error.
polygon_set_t outline(const quill::TriMesh& mesh, const quill::Vector<double, 3>& o,
                      const quill::Vector<double, 3>& d, const quill::Vector<double, 3>& w);

}  // namespace quillfab
