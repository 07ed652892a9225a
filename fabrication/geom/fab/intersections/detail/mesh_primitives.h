#pragma once
// Internal: the mesh's edges and faces as the geometric primitives of the
// bounding-box trees, and the small adjacency tests the near-contact search
// and removal share.

#include <algorithm>
#include <cstdint>

#include "fab/basics/box.h"
#include "fab/basics/segment.h"
#include "fab/basics/triangle.h"
#include "quill/TriMesh.h"

namespace quillfab {
namespace detail {

inline quill::Vector<double, 3> position(const quill::TriMesh& mesh, quill::TriMesh::VertexHandle v)
{
    return quill::to_vector(mesh.point(v));
}

/// From the to-vertex of the edge's first halfedge to that of its second.
inline segment_t<3> edge_segment(const quill::TriMesh& mesh, quill::TriMesh::EdgeHandle e)
{
    return {position(mesh, mesh.to_vertex_handle(mesh.halfedge_handle(e, 0))),
            position(mesh, mesh.to_vertex_handle(mesh.halfedge_handle(e, 1)))};
}

/// The corners in the face's order.
inline triangle_t<3> face_triangle(const quill::TriMesh& mesh, quill::TriMesh::FaceHandle f)
{
    const auto c = mesh.vertex_handles(f);
    return {position(mesh, c[0]), position(mesh, c[1]), position(mesh, c[2])};
}

/// The triangle of face f of the mesh (a quill::TriMesh) the context points
/// to, as triangles() gives it: the source of a face tree built without a
/// list of the triangles beside its own copies.
inline triangle_t<3> face_triangle_at(const void* context, int32_t f)
{
    return face_triangle(*static_cast<const quill::TriMesh*>(context), quill::TriMesh::FaceHandle(f));
}

/// The segment's box grown by margin on every side.
inline box_t<3> segment_box(const segment_t<3>& s, double margin)
{
    box_t<3> box;
    for (int i = 0; i < 3; ++i) {
        box.min[i] = std::min(s.p0[i], s.p1[i]) - margin;
        box.max[i] = std::max(s.p0[i], s.p1[i]) + margin;
    }
    return box;
}

inline bool face_has_vertex(const quill::TriMesh& mesh, quill::TriMesh::FaceHandle f,
                            quill::TriMesh::VertexHandle v)
{
    const auto c = mesh.vertex_handles(f);
    return c[0] == v || c[1] == v || c[2] == v;
}

/// Whether the face has an end of the edge among its corners.
inline bool face_touches_edge(const quill::TriMesh& mesh, quill::TriMesh::FaceHandle f,
                              quill::TriMesh::EdgeHandle e)
{
    const auto ends = mesh.vertex_handles(e);
    return face_has_vertex(mesh, f, ends[0]) || face_has_vertex(mesh, f, ends[1]);
}

inline bool edges_share_vertex(const quill::TriMesh& mesh, quill::TriMesh::EdgeHandle a,
                               quill::TriMesh::EdgeHandle b)
{
    const auto u = mesh.vertex_handles(a);
    const auto v = mesh.vertex_handles(b);
    return u[0] == v[0] || u[0] == v[1] || u[1] == v[0] || u[1] == v[1];
}

}  // namespace detail
}  // namespace quillfab
