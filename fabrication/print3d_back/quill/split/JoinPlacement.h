#pragma once
// Where connectors go on one planar interface between two closed pieces of a
// split part.

#include "quill/split/Split.h"

#include <vector>

namespace quill {

class TriMesh;

namespace split {

/// The join points on the interface made of the faces `faces_a` of mesh_a
/// and `faces_b` of mesh_b, the plane's normal pointing from mesh_a into
/// mesh_b, in the order they were accepted (at most context.n_joins). The
/// first candidate is the interface's point nearest its centroid; the later
/// ones come from farthest-point sampling of the surface distance over the
/// interface, kept join_radius + edge_offset inside its contour, and at
/// least two join radii apart. A candidate is taken when the female
/// connector grown by the wall fits inside the larger piece (mesh_a on equal
/// volumes), else inside the other one: `male` is set when the socket goes
/// into mesh_b. When the inward offset leaves nothing, a line saying so is
/// written and no join is returned. Neither mesh is changed.
std::vector<JoinPoint> find_join_point(const TriMesh& mesh_a, const TriMesh& mesh_b, const std::vector<int>& faces_a,
                                       const std::vector<int>& faces_b, Vector3 normal, const JoineryContext& context);

/// Whether the placed connector adds no edge-face intersection to the rest
/// mesh: with a the count of the connector alone, b that of the rest alone
/// and c that of both in one mesh, a + b >= c. `connector` is changed (the
/// rest is appended to it): pass a throw-away copy.
bool connector_fits(const TriMesh& rest, TriMesh& connector);

}  // namespace split

using split::find_join_point;

}  // namespace quill
