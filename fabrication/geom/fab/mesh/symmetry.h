#pragma once
// The plane of mirror symmetry of a whole mesh. Both functions mirror a copy
// of the mesh in a trial plane through its centroid, align the mesh rigidly
// onto that image (align_meshes, fab/basics/align.h) and read the symmetry
// plane off the motion found: mirroring in the symmetry plane and then in the
// trial plane is that motion, so the symmetry plane is the trial plane turned
// back by half its rotation. The alignments write their progress to the
// standard output.

#include "fab/basics/plane.h"
#include "quill/TriMesh.h"
#include "quill/Vector.h"

namespace quillfab {

/// Searches all orientations: from each of the twenty symmetry_directions a
/// short alignment (1 degree, 20 passes), then a long one (0.01 degrees, 100
/// passes) from the best. Prints "symmetry detection, best error: E" and
/// "symmetry detection, final error: E". The normal has unit length.
plane_t find_global_symmetry_plane(const quill::TriMesh& mesh);

/// Refines a plane whose normal is roughly known (a zero normal counts as
/// (1, 0, 0)) with one long alignment from the identity. The normal has unit
/// length (checked: "abs(len(plane.n) - 1) < 1e-10").
plane_t snap_global_symmetry_plane(const quill::TriMesh& mesh, const quill::Vector<double, 3>& normal);

}  // namespace quillfab
