/*
 * Grows a caller's mesh by appending, so builders can be called repeatedly on one mesh, and each
 * numbers its faces from the vertex count it found on entry. The two property functions then
 * attach the named properties and write -1 and the ordinary type to the vertices present at that
 * moment, so geometry has to be added before them. Linking works on the records alone and touches
 * no mesh.
 */
#include "IntersectionTestUtil.h"

#include "quill/OVec.h"

namespace geomtest {

using Mesh = quill::TriMesh;
using Vec3 = quill::Vector<double, 3>;

void add_grid(Mesh& mesh, int n, double offset)
{
    const int first = static_cast<int>(mesh.n_vertices());
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) mesh.add_vertex(Mesh::Point(i + offset, j, 0));
    auto v = [&](int i, int j) { return Mesh::VertexHandle(first + j * (n + 1) + i); };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // Both triangles run counter-clockwise seen from +z, so neighbouring faces agree in
            // orientation. With n = 1 on an empty mesh they are 0 1 3 and 0 3 2.
            mesh.add_face(v(i, j), v(i + 1, j), v(i + 1, j + 1));
            mesh.add_face(v(i, j), v(i + 1, j + 1), v(i, j + 1));
        }
}

void add_faces(Mesh& mesh, const std::vector<Vec3>& points, const std::vector<quill::Vector<int, 3>>& faces)
{
    const int first = static_cast<int>(mesh.n_vertices());
    for (const Vec3& p : points) mesh.add_vertex(quill::to_ovec(p));
    for (const auto& f : faces)
        mesh.add_face(Mesh::VertexHandle(first + f[0]), Mesh::VertexHandle(first + f[1]),
                      Mesh::VertexHandle(first + f[2]));
}

void add_search_properties(Mesh& mesh)
{
    quillfab::FaceIntersectionsHandle faces;
    quillfab::EdgeIntersectionsHandle edges;
    quillfab::VertexIntersectionHandle intersection;
    mesh.add_property(faces, quillfab::intersections_property);
    mesh.add_property(edges, quillfab::intersections_property);
    mesh.add_property(intersection, quillfab::intersection_property);
    for (const auto v : mesh.all_vertices()) mesh.property(intersection, v) = -1;
}

void add_curve_properties(Mesh& mesh)
{
    quillfab::VertexIntersectionHandle intersection;
    quillfab::VertexTypeHandle types;
    mesh.add_property(intersection, quillfab::intersection_property);
    mesh.add_property(types, quillfab::vertex_type_property);
    for (const auto v : mesh.all_vertices()) {
        mesh.property(intersection, v) = -1;
        mesh.property(types, v) = quillfab::VERTEX_ORDINARY;
    }
}

void link(std::vector<quillfab::EFIntersection>& records, int a, int b)
{
    // Both indices must already exist in the vector; nothing here checks them.
    records[a].neighbors.insert(b);
    records[b].neighbors.insert(a);
}

}  // namespace geomtest
