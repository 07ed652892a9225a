#pragma once
// Mesh offsets through level sets: the surface at a distance from a closed
// mesh, and a hollowed shell, each contoured from the mesh's signed level
// set with dual contouring.

#include "quill/Ref.h"
#include "quill/TriMesh.h"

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

}  // namespace quill
