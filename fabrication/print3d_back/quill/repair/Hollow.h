#pragma once
// Shells and offsets of print meshes through level sets. Inputs are not
// changed; results are new meshes.

#include "quill/Ref.h"

namespace quill {

class TriMesh;

/// The mesh hollowed to a shell of the wall thickness on a level set of the
/// spacing, then cleaned up (edges flipped beyond 179 degrees, edges up to
/// 1e-6 of the diagonal collapsed, pieces under 1e-9 in volume removed).
/// The faces of the cavity's surface carry the selected status flag.
Ref<TriMesh> hollow_mesh(const TriMesh& mesh, double wall_thickness, double spacing);

/// The closed surface at `distance` outside the mesh (inside when negative),
/// on a grid of diagonal / resolution or of the given spacing.
Ref<TriMesh> offset_mesh(const TriMesh& mesh, double distance, int resolution);
Ref<TriMesh> offset_mesh(const TriMesh& mesh, double distance, double spacing);

}  // namespace quill
