#pragma once
// Shrink-wrapping: a mesh replaced by a closed surface wrapped around it.
// `shrinkwrap` grows the surface outward through an unsigned level set, keeps
// the outermost shell and shrinks it back, so it ends about one grid cell
// diagonal outside the input (or `distance` outside, whichever is larger).
// `fake_shrinkwrap` only closes the holes, turns inside-out components around
// and offsets the surface along its normals.

#include "quill/TriMesh.h"

namespace quillfab {

/// Replaces the mesh by the outer surface of its level set grown by r and
/// shrunk back by r - d, with the grid spacing h = max(min(spacing,
/// distance / 2), min_spacing), d = (1/sqrt 2 + 1 + 1/sqrt 3) 1.01 h and r =
/// max(d, distance). With relax, the surface is remeshed towards h after
/// each level-set step. Level-set progress goes to standard output.
void shrinkwrap(quill::TriMesh& mesh, double distance, double min_spacing, double spacing, bool relax);

/// Closes every hole, reverses the components of negative volume (printing
/// "mesh has N components." and a "flipping component ..." line for each) and
/// offsets the surface along its normals by distance in 5 steps.
void fake_shrinkwrap(quill::TriMesh& mesh, double distance);

}  // namespace quillfab
