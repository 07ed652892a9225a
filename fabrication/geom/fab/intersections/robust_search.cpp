/*
 * Builds one record list in two layers: the edge-face crossings first, then a record for each mesh
 * vertex where a crossing's curve ends. The face and edge lists are filled between the two steps,
 * so they refer to crossings alone. Corner records are appended behind the crossings, which keeps
 * every index already stored on the mesh valid.
 */
#include "fab/intersections/robust_search.h"

#include "fab/intersections/edge_face_search.h"
#include "fab/intersections/intersection_props.h"
#include "quill/TriMesh.h"

namespace quillfab {
namespace {

using Mesh = quill::TriMesh;

bool face_has_vertex(const Mesh& mesh, Mesh::FaceHandle f, Mesh::VertexHandle v)
{
    const auto corners = mesh.vertex_handles(f);
    return corners[0] == v || corners[1] == v || corners[2] == v;
}

void index_records(Mesh& mesh, const std::vector<EFIntersection>& records)
{
    FaceIntersectionsHandle face_lists;
    EdgeIntersectionsHandle edge_lists;
    find_or_add_property(mesh, face_lists, intersections_property);
    find_or_add_property(mesh, edge_lists, intersections_property);
    for (size_t i = 0; i < records.size(); ++i) {
        mesh.property(face_lists, Mesh::FaceHandle(records[i].face)).push_back(static_cast<int>(i));
        mesh.property(edge_lists, Mesh::EdgeHandle(records[i].edge)).push_back(static_cast<int>(i));
    }
}

// Where the crossed face and a face beside the crossing edge share the corner
// opposite the edge, the curve of the two faces runs from the crossing to
// that corner: the corner gets a vertex record listing the crossing.
void add_curve_ends(Mesh& mesh, std::vector<EFIntersection>& records)
{
    VertexIntersectionHandle intersection;
    find_or_add_property(mesh, intersection, intersection_property);
    // -1 is what the loop below reads as "no corner record yet"; a leftover index would be taken
    // for a position in this list.
    for (size_t v = 0; v < mesh.n_vertices(); ++v) mesh.property(intersection, Mesh::VertexHandle(int(v))) = -1;

    // The count is fixed here because the loop appends to the same vector, and corner records have
    // no crossing to follow.
    const size_t crossings = records.size();
    for (size_t j = 0; j < crossings; ++j) {
        const Mesh::FaceHandle crossed(records[j].face);
        for (int side = 0; side < 2; ++side) {
            const Mesh::HalfedgeHandle h = mesh.halfedge_handle(Mesh::EdgeHandle(records[j].edge), side);
            if (!mesh.face_handle(h).is_valid()) continue;
            // For a face (a, b, c) with h running from a to b, the next halfedge ends at c, the
            // corner opposite the edge.
            const Mesh::VertexHandle c = mesh.to_vertex_handle(mesh.next_halfedge_handle(h));
            if (!face_has_vertex(mesh, crossed, c)) continue;
            // This refers to the mesh property, not to the records, so the push_back below cannot
            // invalidate it.
            int& index = mesh.property(intersection, c);
            if (index == -1) {
                EFIntersection corner;
                corner.kind = 1;
                corner.point = quill::to_vector(mesh.point(c));
                corner.edge_vertex = corner.face_vertex = c.idx();
                // Taken before the push_back, so it equals the new record's position: after 5
                // crossings the first corner gets 5.
                index = static_cast<int>(records.size());
                records.push_back(std::move(corner));
            }
            records[index].neighbors.insert(static_cast<int>(j));
        }
    }
}

}  // namespace

std::vector<EFIntersection> find_self_intersections_trusty(Mesh& mesh, bool /*flag*/)
{
    std::vector<EFIntersection> records = find_edge_face_intersections(mesh, false);
    index_records(mesh, records);
    add_curve_ends(mesh, records);
    return records;
}

}  // namespace quillfab
