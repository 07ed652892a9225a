// Turned UV spheres as quill meshes, and their copies as CGAL surface meshes,
// for the benchmarks that set the print back end beside CGAL.
#pragma once

#include <cmath>
#include <vector>

#include "quill/TriMesh.h"

namespace fennic_bench {

// A unit UV sphere of 2 segments (rings - 1) triangles around the centre,
// its points turned about the axis by the angle.
inline void add_sphere(quill::TriMesh& mesh, int rings, int segments, const quill::Vector<double, 3>& centre,
                       const quill::Vector<double, 3>& axis, double angle)
{
    using Vec3 = quill::Vector<double, 3>;
    using VH = OpenMesh::VertexHandle;
    constexpr double kPi = 3.14159265358979323846;
    const Vec3 k = axis.unit_vector();
    const auto turn = [&](const Vec3& p) {
        return p * std::cos(angle) + k.cross(p) * std::sin(angle) + k * (k.dot(p) * (1 - std::cos(angle)));
    };
    const auto at = [&](double theta, double phi) {
        return quill::to_ovec(
            centre + turn(Vec3(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta))));
    };
    const VH north = mesh.add_vertex(at(0, 0));
    const VH south = mesh.add_vertex(at(kPi, 0));
    std::vector<std::vector<VH>> row(rings - 1);
    for (int r = 1; r < rings; ++r)
        for (int s = 0; s < segments; ++s) row[r - 1].push_back(mesh.add_vertex(at(kPi * r / rings, 2 * kPi * s / segments)));
    for (int s = 0; s < segments; ++s) {
        const int t = (s + 1) % segments;
        mesh.add_face(north, row[0][s], row[0][t]);
        for (int r = 0; r + 1 < rings - 1; ++r) {
            mesh.add_face(row[r][s], row[r + 1][s], row[r + 1][t]);
            mesh.add_face(row[r][s], row[r + 1][t], row[r][t]);
        }
        mesh.add_face(south, row[rings - 2][t], row[rings - 2][s]);
    }
}

// The mesh as a CGAL surface mesh (any Surface_mesh of a kernel's points).
template <class CgalMesh>
CgalMesh to_cgal(const quill::TriMesh& mesh)
{
    using Point = typename CgalMesh::Point;
    CgalMesh out;
    std::vector<typename CgalMesh::Vertex_index> vertices;
    vertices.reserve(mesh.n_vertices());
    for (const auto v : mesh.vertices()) {
        const auto& p = mesh.point(v);
        vertices.push_back(out.add_vertex(Point(p[0], p[1], p[2])));
    }
    for (const auto f : mesh.faces()) {
        const auto c = mesh.vertex_handles(f);
        out.add_face(vertices[c[0].idx()], vertices[c[1].idx()], vertices[c[2].idx()]);
    }
    return out;
}

}  // namespace fennic_bench
