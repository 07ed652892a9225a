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
        tree.ray_intersection(quill::to_vector(mesh.point(a)), quill::to_vector(mesh.point(b)), hits);
        for (const auto& hit : hits) {
            const OpenMesh::FaceHandle f(hit.leaf->id);
            if (face_has_vertex(mesh, f, a, b)) continue;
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
