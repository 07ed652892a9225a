#pragma once
// Internal: OpenMesh's TriConnectivity::is_flip_ok, compiled here. The
// library's build checks every handle its walk around a vertex follows
// (about 600 instructions a call on a smooth mesh), and the relaxation's flip
// pass asks it for every edge on every pass.

#include "quill/TriMesh.h"

namespace quillfab {
namespace detail {

/// Whether the edge may be flipped: it has a face on both sides, and the two
/// corners opposite it differ and are not already joined by an edge (the
/// answer of mesh.is_flip_ok(e)).
inline bool flip_ok(const quill::TriMesh& mesh, OpenMesh::EdgeHandle e)
{
    const OpenMesh::HalfedgeHandle h0 = mesh.halfedge_handle(e, 0), h1 = mesh.halfedge_handle(e, 1);
    if (!mesh.face_handle(h0).is_valid() || !mesh.face_handle(h1).is_valid()) return false;
    const OpenMesh::VertexHandle a = mesh.to_vertex_handle(mesh.next_halfedge_handle(h0));
    const OpenMesh::VertexHandle b = mesh.to_vertex_handle(mesh.next_halfedge_handle(h1));
    if (a == b) return false;
    // The outgoing halfedges of a, one turn round it.
    const OpenMesh::HalfedgeHandle first = mesh.halfedge_handle(a);
    if (!first.is_valid()) return true;
    OpenMesh::HalfedgeHandle h = first;
    do {
        if (mesh.to_vertex_handle(h) == b) return false;
        h = mesh.next_halfedge_handle(mesh.opposite_halfedge_handle(h));
    } while (h != first);
    return true;
}

}  // namespace detail
}  // namespace quillfab
