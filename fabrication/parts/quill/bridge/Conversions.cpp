/*
 * Copies point lists and rings between standard vectors and the core library's containers, and
 * reads mesh faces out as corner triangles. Where both sides use the same vector type, the
 * conversion is a plain copy returned by value. The templates are defined here rather than in the
 * header, so callers can link only against the dimensions instantiated at the end. Both triangle
 * functions go through one helper, which fixes the corner order.
 */
#include "quill/bridge/Conversions.h"

#include "quill/TriMesh.h"

#include "fab/basics/triangle.h"

namespace quill {

template <int d>
FabPoints<d> to_fab(const FabPoints<d>& points)
{
    return points;
}
template <int d>
FabPoints<d> from_fab(const FabPoints<d>& points)
{
    return points;
}
template <int d>
FabRings<d> to_fab(const FabRings<d>& rings)
{
    return rings;
}
template <int d>
FabRings<d> from_fab(const FabRings<d>& rings)
{
    return rings;
}
template <int d>
std::vector<FabRings<d>> from_fab(const std::vector<FabRings<d>>& lists)
{
    return lists;
}

// An empty array still yields an empty ring, so ring i matches array i.
template <int d>
FabRings<d> to_fab(const std::vector<Array<Vector<double, d>>>& arrays)
{
    FabRings<d> rings;
    rings.reserve(arrays.size());
    for (const auto& a : arrays) rings.emplace_back(a.begin(), a.end());
    return rings;
}

FabRings<2> to_fab(Nested<Vector<double, 2>> nested)
{
    // All rings exist before any is filled, so empty inner lists keep their index.
    FabRings<2> rings(static_cast<size_t>(nested.size()));
    for (int i = 0; i < nested.size(); ++i) rings[i].assign(nested[i].begin(), nested[i].end());
    return rings;
}

Array<Vector<double, 3>> array_from_fab(const FabPoints<3>& points)
{
    Array<Vector<double, 3>> array;
    for (const auto& p : points) array.append(p);
    return array;
}

std::vector<Array<Vector<double, 2>>> array_from_fab(const FabRings<2>& rings)
{
    std::vector<Array<Vector<double, 2>>> arrays;
    arrays.reserve(rings.size());
    for (const auto& ring : rings) {
        // Declared inside the loop so that each ring starts from an empty array.
        Array<Vector<double, 2>> a;
        for (const auto& p : ring) a.append(p);
        arrays.push_back(a);
    }
    return arrays;
}

namespace {

// Follows the face's halfedges h0, h1, h2 and takes the vertex each points to, which keeps the
// face's orientation. Only three steps are made, so the mesh must consist of triangles.
quillfab::triangle_t<3> face_triangle(const TriMesh& mesh, OpenMesh::FaceHandle f)
{
    const auto h0 = mesh.halfedge_handle(f);
    const auto h1 = mesh.next_halfedge_handle(h0);
    const auto h2 = mesh.next_halfedge_handle(h1);
    return quillfab::triangle_t<3>{to_vector(mesh.point(mesh.to_vertex_handle(h0))),
                                   to_vector(mesh.point(mesh.to_vertex_handle(h1))),
                                   to_vector(mesh.point(mesh.to_vertex_handle(h2)))};
}

}  // namespace

std::vector<quillfab::triangle_t<3>> quillfab_triangles(const TriMesh& mesh)
{
    std::vector<quillfab::triangle_t<3>> triangles;
    triangles.reserve(mesh.n_faces());
    for (size_t i = 0; i < mesh.n_faces(); ++i) triangles.push_back(face_triangle(mesh, OpenMesh::FaceHandle(int(i))));
    return triangles;
}

// A handle listed twice gives its triangle twice; the handles must belong to this mesh.
std::vector<quillfab::triangle_t<3>> quillfab_triangles(const TriMesh& mesh,
                                                        const std::vector<OpenMesh::FaceHandle>& faces)
{
    std::vector<quillfab::triangle_t<3>> triangles;
    triangles.reserve(faces.size());
    for (const auto f : faces) triangles.push_back(face_triangle(mesh, f));
    return triangles;
}

// Explicit instantiations for one dimension. A new conversion template needs a line here, and a
// new dimension needs a use of the macro below, or its callers fail to link.
#define QUILL_CONVERSIONS_FOR(d)                                                     \
    template FabPoints<d> to_fab<d>(const FabPoints<d>&);                            \
    template FabPoints<d> from_fab<d>(const FabPoints<d>&);                          \
    template FabRings<d> to_fab<d>(const FabRings<d>&);                              \
    template FabRings<d> from_fab<d>(const FabRings<d>&);                            \
    template std::vector<FabRings<d>> from_fab<d>(const std::vector<FabRings<d>>&); \
    template FabRings<d> to_fab<d>(const std::vector<Array<Vector<double, d>>>&);
QUILL_CONVERSIONS_FOR(2)
QUILL_CONVERSIONS_FOR(3)
QUILL_CONVERSIONS_FOR(4)
#undef QUILL_CONVERSIONS_FOR

}  // namespace quill
