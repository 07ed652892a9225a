#pragma once
// Offsets through level sets: the surface at a distance from a closed mesh,
// and a hollowed shell, each contoured from the mesh's signed level set with
// dual contouring; and the outline at a distance from plane polygons,
// contoured from their signed distance on a grid with marching squares.

#include "quill/Nested.h"
#include "quill/Ref.h"
#include "quill/TriMesh.h"
#include "quill/Vector.h"

namespace quill {

/// The closed surface at `distance` outside the mesh (inside when negative),
/// on a grid of spacing diagonal / resolution (the mesh's bounding box
/// diagonal; resolution >= 1). A mesh without faces gives an empty mesh.
Ref<TriMesh> offset_implicit(const TriMesh& mesh, double distance, int resolution);

/// The same on a grid of the given spacing (> 0).
Ref<TriMesh> offset_implicit(const TriMesh& mesh, double distance, double spacing);

/// A shell of the mesh: a copy of it with the surface at depth `wall` inside
/// appended, facing the cavity, from the level set at the given spacing.
/// Where the solid is thinner than twice the wall there is no cavity. The
/// mesh must enclose a positive volume; wall and spacing must be positive.
Ref<TriMesh> hollow(const TriMesh& mesh, double wall, double spacing);

/// The rings at the signed `distance` from the region the polygons enclose:
/// outward when positive, inward when negative. A point is inside the region
/// when a ray from it crosses the rings an odd number of times, so the rings'
/// orientation does not matter. The result has outer rings counter-clockwise
/// and holes clockwise, the first point not repeated, and no ring at all
/// when the region shrinks away. The grid's spacing is the diagonal of the
/// rings' bounding box, grown by the distance when positive, over the
/// resolution (>= 1); the result lies within about a cell of the true
/// offset. Rings of fewer than two points add nothing.
Nested<Vector<double, 2>> offset_implicit(const Nested<Vector<double, 2>>& polygons, double distance, int resolution);

}  // namespace quill
