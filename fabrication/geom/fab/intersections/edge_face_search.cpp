#include "fab/intersections/edge_face_search.h"

#include "fab/geom/abb_tree.h"
#include "fab/geom/soup.h"
#include "quill/TriMesh.h"

namespace quillfab {

namespace {

bool face_has_vertex(const quill::TriMesh& mesh, OpenMesh::FaceHandle f, OpenMesh::VertexHandle a,
                     OpenMesh::VertexHandle b)
{
    OpenMesh::HalfedgeHandle h = mesh.halfedge_handle(f);
    for (int i = 0; i < 3; ++i, h = mesh.next_halfedge_handle(h)) {
        const OpenMesh::VertexHandle v = mesh.to_vertex_handle(h);
        if (v == a || v == b) return true;
    }
    return false;
}

// The ends of the edge being searched: faces at either end are no crossings.
struct edge_ends
{
    const quill::TriMesh* mesh;
    OpenMesh::VertexHandle a, b;
};

bool at_edge_end(const void* context, int32_t face)
{
    const auto* ends = static_cast<const edge_ends*>(context);
    return face_has_vertex(*ends->mesh, OpenMesh::FaceHandle(face), ends->a, ends->b);
}

}  // namespace

std::vector<EFIntersection> find_edge_face_intersections(quill::TriMesh& mesh, bool first_only)
{
    mesh.request_face_normals();
    mesh.update_face_normals();

    const abb_tree_t<3, 2> tree(triangles(mesh));
    std::vector<EFIntersection> records;
    std::vector<ray_intersection_result_t<3>> hits;
    for (size_t e = 0; e < mesh.n_edges(); ++e) {
        const OpenMesh::EdgeHandle edge(static_cast<int>(e));
        const OpenMesh::VertexHandle a = mesh.to_vertex_handle(mesh.halfedge_handle(edge, 0));
        const OpenMesh::VertexHandle b = mesh.to_vertex_handle(mesh.halfedge_handle(edge, 1));
        hits.clear();
        const edge_ends ends{&mesh, a, b};
        ray_intersection_skipping(tree, quill::to_vector(mesh.point(a)), quill::to_vector(mesh.point(b)), hits,
                                  at_edge_end, &ends);
        for (const auto& hit : hits) {
            const OpenMesh::FaceHandle f(hit.leaf->id);
            EFIntersection record;
            record.kind = 0;
            record.edge = static_cast<int>(e);
            record.face = f.idx();
            record.t = hit.t;
            record.bary = hit.barycentric;
            record.point = hit.point;
            records.push_back(std::move(record));
            if (first_only) return records;
        }
    }
    return records;
}

}  // namespace quillfab
