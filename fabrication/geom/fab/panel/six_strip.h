#pragma once
// The finer mesh on which one long band of triangles covers a surface: every
// triangle split into six round its centroid, and the walk through the fine
// mesh that crosses from triangle to triangle without crossing a tour's cut
// edges, leaving every edge it did not cross cut.

#include <boost/shared_ptr.hpp>

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "fab/panel/panel_set.h"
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

/// The one-strip paneling of `mesh` (the mesh the tours were made on, so
/// not a mirrored one): the band through its six-split fine mesh past the
/// cuts of the first tour, cut open and straightened, as the single tour of
/// a new set with `cost` and `seed`, whose opposite half-edges pair the two
/// sides of every opened cut and of every wedge. Errors of the walk, the
/// unfolding and the straightening are thrown (std::runtime_error).
boost::shared_ptr<panel_set_t> one_strip(const quill::Ptr<const quill::TriMesh>& mesh, const panel_set_t& tours,
                                         const panel_set_t::cost_function& cost, int seed);

}  // namespace quillfab
