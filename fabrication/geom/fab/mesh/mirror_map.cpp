/*
 * Builds a mesh that joins an input mesh to its reflection in a plane, and looks up the two
 * counterparts of an input element. The mirror function writes all vertex pairs before it adds a
 * face, because the faces read their corners through the vertex map. Edges have no stored entries:
 * their lookup resolves both ends as vertices and searches the new mesh, so it needs the mesh
 * references that mirror sets.
 */
#include "fab/mesh/mirror_map.h"

#include <algorithm>
#include <stdexcept>

#include "fab/basics/bounding_box.h"
#include "quill/Debug.h"

namespace quillfab {

using quill::TriMesh;
using TV = quill::Vector<double, 3>;
using VH = OpenMesh::VertexHandle;
using FH = OpenMesh::FaceHandle;

namespace {

// The largest side of the mesh's box; 0 for a mesh without vertices.
double extent(const TriMesh& mesh)
{
    const box_t<3> box = bounding_box(mesh);
    double largest = 0;
    for (int i = 0; i < 3; ++i) largest = std::max(largest, box.max[i] - box.min[i]);
    return largest;
}

}  // namespace

const mirror_map_t::vertex_pair& mirror_map_t::operator[](VH v) const
{
    const auto it = vertex_map.find(v);
    QUILL_ASSERT("quillfab::mirror_map_t::operator []", it != vertex_map.end());
    return it->second;
}

const mirror_map_t::face_pair& mirror_map_t::operator[](FH f) const
{
    const auto it = face_map.find(f);
    QUILL_ASSERT("quillfab::mirror_map_t::operator []", it != face_map.end());
    return it->second;
}

mirror_map_t::edge_pair mirror_map_t::operator[](OpenMesh::EdgeHandle e) const
{
    const auto ends = source_mesh->vertex_handles(e);
    const vertex_pair& a = (*this)[ends[0]];
    const vertex_pair& b = (*this)[ends[1]];
    return {mirrored_mesh->edge_handle(a.first, b.first), mirrored_mesh->edge_handle(a.second, b.second)};
}

quill::Ref<TriMesh> mirror(const quill::Ref<const TriMesh>& mesh, plane_t plane, mirror_map_t& map, double tol)
{
    const quill::Ref<TriMesh> result = quill::make_ref<TriMesh>();
    TriMesh& m = *result;
    map.source_mesh = mesh;
    map.mirrored_mesh = result;

    // The tolerance scales with the mesh: a largest side of 10 and a tol of 0.001 share vertices
    // up to 0.01 from the plane.
    const double shared = tol * extent(*mesh);
    for (std::size_t j = 0; j < mesh->n_vertices(); ++j) {
        const VH v(static_cast<int>(j));
        const TV p = quill::to_vector(mesh->point(v));
        const VH a = m.add_vertex(quill::to_ovec(p));
        const VH b =
            plane.distance(p) <= shared ? a : m.add_vertex(quill::to_ovec(p - 2 * (p - plane.x0).dot(plane.n) * plane.n));
        map.vertex_map[v] = {a, b};
    }

    for (std::size_t i = 0; i < mesh->n_faces(); ++i) {
        const FH f(static_cast<int>(i));
        const auto c = mesh->vertex_handles(f);
        const mirror_map_t::vertex_pair& p0 = map[c[0]];
        const mirror_map_t::vertex_pair& p1 = map[c[1]];
        const mirror_map_t::vertex_pair& p2 = map[c[2]];
        // The copy and the image of such a face would use the same three vertices in opposite
        // order.
        if (p0.first == p0.second && p1.first == p1.second && p2.first == p2.second)
            throw std::runtime_error("mesh_t mirror: a triangle lies entirely on the symmetry plane");
        const FH copy = m.add_face(p0.first, p1.first, p2.first);
        // With c0 and c1 on the plane the copy is (a0, a1, a2) and the image (a0, b2, a1), so
        // their common edge runs in opposite directions, as it must between neighbours.
        const FH image = m.add_face(p0.second, p2.second, p1.second);
        map.face_map[f] = {copy, image};
    }
    return result;
}

}  // namespace quillfab
