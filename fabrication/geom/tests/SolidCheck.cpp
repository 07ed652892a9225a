#include "SolidCheck.h"

#include <vector>

#include "LevelSetTestUtil.h"
#include "fab/basics/bounding_box.h"
#include "fab/intersections/degenerate_intersections.h"
#include "fab/intersections/edge_face_search.h"

namespace geomtest {

std::string solid_fault(quill::TriMesh& mesh)
{
    const std::string closed = closed_manifold_fault(mesh);
    if (!closed.empty()) return closed;
    // A walk around a vertex meets one fan only: a second one shows as more
    // faces naming the vertex than the walk meets.
    std::vector<int> faces_at(mesh.n_vertices(), 0);
    for (const auto f : mesh.faces())
        for (const auto v : mesh.fv_range(f)) ++faces_at[v.idx()];
    for (const auto v : mesh.vertices()) {
        int walked = 0;
        for (const auto f : mesh.vf_range(v)) walked += f.is_valid() ? 1 : 0;
        if (walked != faces_at[v.idx()]) return "vertex " + std::to_string(v.idx()) + " has several fans";
    }
    if (!quillfab::find_edge_face_intersections(mesh, true).empty()) return "an edge crosses a face";
    const auto box = quillfab::bounding_box(mesh);
    if (quillfab::has_degenerate_intersections(mesh, 1e-8 * (box.max - box.min).length()))
        return "a near-contact at 1e-8 of the diagonal";
    return "";
}

}  // namespace geomtest
