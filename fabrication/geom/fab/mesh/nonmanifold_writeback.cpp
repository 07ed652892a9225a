// Ways out of a NonManifoldMesh: writing it into a core mesh and listing its
// non-manifold defects.

#include <boost/make_shared.hpp>

#include "fab/mesh/nonmanifold_mesh.h"
#include "quill/OVec.h"
#include "quill/TriMesh.h"

namespace quillfab {

namespace {

const char* const refused_face_text = "Mesh is non-manifold when converting to half-edge structure.";

}  // namespace

void NonManifoldMesh::add_to_trimesh(quill::TriMesh& target, bool allow_nonmanifold, uint64_t edge_hint) const
{
    const uint64_t V = n_vertices(), F = n_faces();
    target.reserve(target.n_vertices() + V, target.n_edges() + edge_hint, target.n_faces() + F);

    // Indexed by this mesh's vertex number and holding the number the target gave it. The target
    // may already have vertices: with 10 there, vertex 0 becomes 10, so every face corner has to
    // go through this table.
    block_array_t<int32_t> handles;
    handles.reserve(V);
    for (uint64_t i = 0; i < V; ++i) handles.push_back(target.add_vertex(quill::to_ovec(positions[i])).idx());

    const quill::TriMesh::Color red(255, 0, 0, 255);
    for (uint64_t i = 0; i < F; ++i) {
        const face_t& f = face_records[i];
        const OpenMesh::VertexHandle a(handles[f.v[0]]), b(handles[f.v[1]]), c(handles[f.v[2]]);
        // add_face gives an invalid handle when the face would break the half-edge structure, such
        // as a third face on one edge. Throwing at that point leaves the vertices and faces added
        // so far in the target.
        if (target.add_face(a, b, c).is_valid()) continue;
        if (!allow_nonmanifold) throw nonmanifold_error(refused_face_text);

        // Kept apart from its neighbours on vertices of its own, in red.
        OpenMesh::VertexHandle own[3];
        for (int k = 0; k < 3; ++k) {
            own[k] = target.add_vertex(quill::to_ovec(positions[f.v[k]]));
            if (target.has_vertex_colors()) target.set_color(own[k], red);
        }
        const OpenMesh::FaceHandle added = target.add_face(own[0], own[1], own[2]);
        if (target.has_face_colors()) target.set_color(added, red);
    }
}

void NonManifoldMesh::add_to_trimesh_mapped(quill::TriMesh& target,
                                            std::unordered_map<int32_t, std::vector<int32_t>>& origins,
                                            std::unordered_map<int32_t, int32_t>& face_handles) const
{
    const uint64_t V = n_vertices(), F = n_faces();
    origins.clear();
    block_array_t<int32_t> handles;
    handles.reserve(V);
    for (uint64_t i = 0; i < V; ++i) {
        const int32_t h = target.add_vertex(quill::to_ovec(positions[i])).idx();
        handles.push_back(h);
        // Several vertices can share an origin, so each origin keeps a list of target vertices, in
        // index order.
        origins[vertex_origin[i]].push_back(h);
    }
    face_handles.clear();
    for (uint64_t i = 0; i < F; ++i) {
        const face_t& f = face_records[i];
        const OpenMesh::FaceHandle fh = target.add_face(OpenMesh::VertexHandle(handles[f.v[0]]),
                                                        OpenMesh::VertexHandle(handles[f.v[1]]),
                                                        OpenMesh::VertexHandle(handles[f.v[2]]));
        // Duplicating corners as add_to_trimesh does would create target vertices that origins
        // does not list, so a refused face always throws here.
        if (!fh.is_valid()) throw nonmanifold_error(refused_face_text);
        face_handles[int32_t(i)] = fh.idx();
    }
}

mesh_error_list NonManifoldMesh::nonmanifold_errors() const
{
    mesh_error_list errors;
    for (uint64_t i = 0; i < n_edges(); ++i) {
        const edge_t& e = edge_records[i];
        // A single face is a border and passes; two pass only when they run along the edge in
        // opposite directions; three or more never pass.
        const bool defect =
            e.faces.size() > 2 || (e.faces.size() == 2 && !consistently_oriented(e.faces[0], e.faces[1]));
        if (defect)
            errors.push_back(boost::make_shared<nonmanifold_edge_error_t>(segment_t<3>{positions[e.v[0]], positions[e.v[1]]}));
    }
    // Catches what the edge test cannot: two cones touching at their tips have sound edges, yet
    // the shared vertex has two fans.
    for (uint64_t i = 0; i < n_vertices(); ++i)
        if (vertex_fans(int32_t(i)).size() > 1)
            errors.push_back(boost::make_shared<nonmanifold_vertex_error_t>(positions[i]));
    return errors;
}

}  // namespace quillfab
