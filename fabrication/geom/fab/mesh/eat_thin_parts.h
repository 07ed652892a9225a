#pragma once
// Thin-part erosion: sliver and needle triangles and pairs of faces folded
// flat onto each other along an edge are removed one edge at a time by a local
// operation (a halfedge collapse, a vertex moved onto a face, an edge flip, an
// edge split, or the topological fixes for edges OpenMesh will neither collapse
// nor flip), re-examining the edges around every vertex an operation touched.

#include "quill/TriMesh.h"

namespace quillfab {

/// Erodes the thin parts of the mesh in place and returns the number of
/// operations made. With D the diagonal of the mesh's box, epsilon * D is the
/// distance a collapse or move may take the surface away from itself, a face
/// of quality below min_quality is degenerate, and limit * D is how far off a
/// face a vertex may lie to be moved onto it (and the longest edge a quad
/// collapse takes after a refusal). Each iteration starts by printing "eat
/// thin parts iteration ..." to standard output; after 21 iterations or 50000
/// steps it gives up with the count so far. Boundary edges are never
/// candidates. The mesh always comes back garbage-collected; an internal
/// check that fails (a refused flip of a split fold, a tunnel split that
/// leaves the mesh open) throws quill::debug::assertion_error after that.
int eat_thin_parts(quill::TriMesh& mesh, double epsilon, double min_quality, double limit);

}  // namespace quillfab
