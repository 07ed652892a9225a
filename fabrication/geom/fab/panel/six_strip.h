#pragma once
// The finer mesh on which one long band of triangles covers a surface: every
// triangle split into six round its centroid, and the walk through the fine
// mesh that crosses from triangle to triangle without crossing a tour's cut
// edges, leaving every edge it did not cross cut.

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "quill/Ref.h"
#include "quill/TriMesh.h"

namespace quillfab {

/// The edges of the fine mesh lying on each edge of the input mesh.
using sub_edge_map = std::unordered_map<OpenMesh::EdgeHandle, std::vector<OpenMesh::EdgeHandle>>;

/// A new mesh with the input's vertices (same indices), then a vertex in the
/// middle of each input edge, then per face its centroid and six triangles
/// round it; V + E + F vertices and 6F triangles. The two fine edges on each
/// input edge are appended to its list in `edges`, once per face beside it.
quill::Ref<quill::TriMesh> six_subdivide(const quill::TriMesh& mesh, sub_edge_map& edges);

/// The band through `sub` (made by six_subdivide with `edges`) that starts
/// at the first fine face beside a fine edge of the tour's `cut` edges and
/// crosses, face to face, no such edge. `faces` gets the band's faces in walk
/// order (a face the walk steps back to comes again) and `cuts` every fine
/// edge the walk did not cross. Returns the start face. A face whose three
/// edges are all cut or open ends the walk. Throws std::runtime_error
/// "six_panel_info: the tour has no cut edge to start the strip from" when
/// no fine face lies beside a cut edge, and "six_panel_info: the strip walk
/// does not come to an end" when it moves more often than sub has
/// half-edges.
OpenMesh::FaceHandle six_panel_info(const quill::Ptr<const quill::TriMesh>& sub,
                                    const std::unordered_set<OpenMesh::EdgeHandle>& cut, const sub_edge_map& edges,
                                    std::vector<OpenMesh::FaceHandle>& faces,
                                    std::unordered_set<OpenMesh::EdgeHandle>& cuts);

}  // namespace quillfab
