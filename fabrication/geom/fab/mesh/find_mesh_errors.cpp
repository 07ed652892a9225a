/*
 * Collects the defects of a mesh as error objects: boundary loops are walked along next pointers
 * and become holes, and crossings found by the edge-face search become intersections.
 */
#include "fab/mesh/find_mesh_errors.h"

#include <boost/make_shared.hpp>

#include <unordered_set>

#include "fab/intersections/edge_face_search.h"

namespace quillfab {

using HH = OpenMesh::HalfedgeHandle;

hole_error_t::hole_error_t(std::vector<quill::Vector<double, 3>> points)
    : mesh_error_t("a hole"), points(std::move(points))
{
}

hole_error_t::~hole_error_t() = default;

intersection_error_t::intersection_error_t(const quill::Vector<double, 3>& point, int edge, int face)
    : mesh_error_t("an intersection"), point(point), edge(edge), face(face)
{
}

std::vector<HH> find_boundary_loop(const quill::TriMesh& mesh, const HH& h)
{
    // A loop never has more halfedges than the mesh; the bound only guards
    // against a broken next cycle that does not return to h.
    std::vector<HH> loop{h};
    // If the cycle never returns to h, the walk ends with n_halfedges() + 1 entries.
    for (HH next = mesh.next_halfedge_handle(h); next != h && loop.size() <= mesh.n_halfedges();
         next = mesh.next_halfedge_handle(next))
        loop.push_back(next);
    return loop;
}

std::vector<std::vector<HH>> find_boundary_loops(const quill::TriMesh& mesh)
{
    std::vector<std::vector<HH>> loops;
    std::unordered_set<int> visited;
    for (size_t i = 0; i < mesh.n_halfedges(); ++i) {
        const HH h(static_cast<int>(i));
        // The scan runs over raw indices, so deleted halfedges have to be skipped here. Marking a
        // whole loop as visited reports it once: a hole with halfedges 4, 9 and 12 is walked from
        // 4, and 9 and 12 are passed over.
        if (mesh.status(h).deleted() || mesh.face_handle(h).is_valid() || visited.count(h.idx())) continue;
        loops.push_back(find_boundary_loop(mesh, h));
        for (HH g : loops.back()) visited.insert(g.idx());
    }
    return loops;
}

mesh_error_list find_mesh_errors(quill::TriMesh& mesh)
{
    mesh_error_list errors;
    for (const auto& loop : find_boundary_loops(mesh)) {
        std::vector<quill::Vector<double, 3>> points;
        points.reserve(loop.size());
        // Taking the end of each halfedge lists every corner of the loop once, beginning with the
        // end of its first halfedge, not its start.
        for (HH h : loop) points.push_back(quill::to_vector(mesh.point(mesh.to_vertex_handle(h))));
        errors.push_back(boost::make_shared<hole_error_t>(std::move(points)));
    }
    for (const EFIntersection& record : find_edge_face_intersections(mesh, false))
        errors.push_back(boost::make_shared<intersection_error_t>(record.point, record.edge, record.face));
    return errors;
}

}  // namespace quillfab
