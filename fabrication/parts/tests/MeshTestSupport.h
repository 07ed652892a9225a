#pragma once
// Small meshes for the mesh-processing tests: coarse boxes as CAD programs
// export them, open caps of spheres, and the checks the tests share.

#include "quill/TriMesh.h"

#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace partstest {

using quill::TriMesh;
using V3 = quill::Vector<double, 3>;

/// Adds the box [lo, hi] (twelve triangles, facing out), optionally without
/// side `leave_out` (0..5; 1 is the top, z = hi).
inline void add_box(TriMesh& mesh, const V3& lo, const V3& hi, int leave_out = -1)
{
    TriMesh::VertexHandle v[8];
    for (int i = 0; i < 8; ++i) {
        v[i] = mesh.add_vertex(TriMesh::Point(i & 1 ? hi[0] : lo[0], i & 2 ? hi[1] : lo[1], i & 4 ? hi[2] : lo[2]));
    }
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (int q = 0; q < 6; ++q) {
        if (q == leave_out) continue;
        const int* c = quads[q];
        mesh.add_face(v[c[0]], v[c[1]], v[c[2]]);
        mesh.add_face(v[c[0]], v[c[2]], v[c[3]]);
    }
}

inline quill::Ref<TriMesh> box(const V3& lo, const V3& hi, int leave_out = -1)
{
    auto mesh = quill::make_ref<TriMesh>();
    add_box(*mesh, lo, hi, leave_out);
    return mesh;
}

/// The cap of a sphere (centre c, radius r) on the side of `up` (+1: z above
/// the centre, -1: below), open along its equator, facing out. `segments`
/// around, `rings` from the pole to the equator.
inline quill::Ref<TriMesh> half_sphere(const V3& c, double r, int up, int rings, int segments)
{
    auto mesh = quill::make_ref<TriMesh>();
    const double pi = std::acos(-1.0);
    const TriMesh::VertexHandle pole = mesh->add_vertex(TriMesh::Point(c[0], c[1], c[2] + up * r));
    std::vector<std::vector<TriMesh::VertexHandle>> row(static_cast<size_t>(rings));
    for (int i = 1; i <= rings; ++i) {
        const double theta = 0.5 * pi * i / rings;
        for (int j = 0; j < segments; ++j) {
            const double phi = 2 * pi * j / segments;
            row[static_cast<size_t>(i - 1)].push_back(mesh->add_vertex(TriMesh::Point(
                c[0] + r * std::sin(theta) * std::cos(phi), c[1] + r * std::sin(theta) * std::sin(phi),
                c[2] + up * r * std::cos(theta))));
        }
    }
    auto face = [&](TriMesh::VertexHandle a, TriMesh::VertexHandle b, TriMesh::VertexHandle d) {
        if (up > 0) mesh->add_face(a, b, d);
        else mesh->add_face(a, d, b);
    };
    for (int j = 0; j < segments; ++j) face(pole, row[0][static_cast<size_t>(j)], row[0][static_cast<size_t>((j + 1) % segments)]);
    for (int i = 0; i + 1 < rings; ++i) {
        for (int j = 0; j < segments; ++j) {
            const size_t j1 = static_cast<size_t>((j + 1) % segments);
            const auto a = row[static_cast<size_t>(i)][static_cast<size_t>(j)];
            const auto b = row[static_cast<size_t>(i + 1)][static_cast<size_t>(j)];
            const auto d = row[static_cast<size_t>(i + 1)][j1];
            const auto e = row[static_cast<size_t>(i)][j1];
            face(a, b, d);
            face(a, d, e);
        }
    }
    return mesh;
}

/// A closed UV sphere (centre c, radius r) facing out: `rings` bands from
/// pole to pole, `segments` around; its ring vertices lie at the polar angles
/// pi k / rings and the azimuths 2 pi j / segments, so a sphere of a multiple
/// of the rings and segments has every vertex of this one among its own.
inline quill::Ref<TriMesh> uv_sphere(const V3& c, double r, int rings, int segments)
{
    auto mesh = quill::make_ref<TriMesh>();
    const double pi = std::acos(-1.0);
    const auto at = [&](double theta, double phi) {
        return mesh->add_vertex(TriMesh::Point(c[0] + r * std::sin(theta) * std::cos(phi),
                                               c[1] + r * std::sin(theta) * std::sin(phi), c[2] + r * std::cos(theta)));
    };
    const TriMesh::VertexHandle north = at(0, 0);
    const TriMesh::VertexHandle south = at(pi, 0);
    std::vector<std::vector<TriMesh::VertexHandle>> row(static_cast<size_t>(rings - 1));
    for (int i = 1; i < rings; ++i)
        for (int j = 0; j < segments; ++j) row[static_cast<size_t>(i - 1)].push_back(at(pi * i / rings, 2 * pi * j / segments));
    for (int j = 0; j < segments; ++j) {
        const size_t s = static_cast<size_t>(j);
        const size_t t = static_cast<size_t>((j + 1) % segments);
        mesh->add_face(north, row[0][s], row[0][t]);
        for (size_t i = 0; i + 2 < static_cast<size_t>(rings); ++i) {
            mesh->add_face(row[i][s], row[i + 1][s], row[i + 1][t]);
            mesh->add_face(row[i][s], row[i + 1][t], row[i][t]);
        }
        mesh->add_face(south, row[static_cast<size_t>(rings - 2)][t], row[static_cast<size_t>(rings - 2)][s]);
    }
    return mesh;
}

/// Live edges with a face on one side only.
inline int open_edges(const TriMesh& mesh)
{
    int n = 0;
    for (auto e : mesh.edges()) {
        if (!mesh.status(e).deleted() && mesh.is_boundary(e)) ++n;
    }
    return n;
}

/// Closed and every vertex with one fan of faces.
inline bool closed_manifold(const TriMesh& mesh)
{
    if (open_edges(mesh) != 0) return false;
    for (auto v : mesh.vertices()) {
        if (mesh.status(v).deleted()) continue;
        if (!mesh.is_manifold(v)) return false;
    }
    return true;
}

/// Every vertex position, to compare a mesh before and after an operation.
inline std::vector<V3> positions(const TriMesh& mesh)
{
    std::vector<V3> out;
    for (auto v : mesh.vertices()) out.push_back(quill::to_vector(mesh.point(v)));
    return out;
}

}  // namespace partstest
