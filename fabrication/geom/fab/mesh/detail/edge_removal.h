#pragma once
// Internal to thin-part erosion: the topological fixes for an edge that
// OpenMesh refuses to collapse or to flip. Both leave deleted elements for the
// caller's garbage collection and return the vertices around which the mesh
// changed. A broken precondition throws quill::debug::assertion_error.

#include <vector>

#include "quill/TriMesh.h"

namespace quillfab {
namespace detail {

/// An edge whose collapse is refused lies on a triangle of edges that is not a
/// face (a tunnel): the mesh is cut along those three edges and the first two
/// holes the cut opens are closed. An edge whose two faces are one triangle
/// twice loses its first vertex with all its faces instead (empty result).
std::vector<OpenMesh::VertexHandle> remove_uncollapsible_edge(quill::TriMesh& mesh, OpenMesh::EdgeHandle e,
                                                              bool verbose);

/// An edge whose flip is refused because its two apexes are already joined:
/// a doubled face loses its apex, an isolated tetrahedron vanishes, a
/// valence-3 end is collapsed into the other end, and otherwise the tunnel
/// through the apex edge is split and both cuts are closed by a triangle.
std::vector<OpenMesh::VertexHandle> remove_unflippable_edge(quill::TriMesh& mesh, OpenMesh::EdgeHandle e,
                                                            bool verbose);

}  // namespace detail
}  // namespace quillfab
