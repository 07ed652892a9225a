#pragma once
// Parts as users bring them for splitting (coarse CAD boxes, an L and a U
// made of overlapping boxes, several shells in one mesh) and a small box
// connector.

#include "TestBoxes.h"

#include "quill/TriMesh.h"
#include "quill/bridge/MeshProcessing.h"
#include "quill/split/Split.h"

#include <cmath>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

namespace print3dtest {

using quill::Ref;
using quill::split::Box3;

inline Ref<TriMesh> box_mesh(const V3& lo, const V3& hi)
{
    const Ref<TriMesh> mesh = quill::make_ref<TriMesh>();
    add_box(*mesh, lo, hi);
    return mesh;
}

/// The box [lo, hi] with every side an n x n grid of quads, two triangles
/// each, as a scan gives it: caps cut from it have inner vertices.
inline Ref<TriMesh> grid_box(const V3& lo, const V3& hi, int n)
{
    const Ref<TriMesh> mesh = quill::make_ref<TriMesh>();
    std::map<std::tuple<int, int, int>, TriMesh::VertexHandle> lattice;
    const auto vertex = [&](int c[3]) {
        const auto key = std::make_tuple(c[0], c[1], c[2]);
        const auto it = lattice.find(key);
        if (it != lattice.end())
            return it->second;
        TriMesh::Point p;
        for (int k = 0; k < 3; ++k)
            p[k] = lo[k] + (hi[k] - lo[k]) * c[k] / n;
        return lattice[key] = mesh->add_vertex(p);
    };
    for (int a = 0; a < 3; ++a) {
        for (int side = 0; side < 2; ++side) {
            // (u, v, a) right-handed; swapped on the low side to face out.
            int u = (a + 1) % 3, v = (a + 2) % 3;
            if (side == 0)
                std::swap(u, v);
            for (int i = 0; i < n; ++i) {
                for (int j = 0; j < n; ++j) {
                    TriMesh::VertexHandle q[4];
                    const int corners[4][2] = {{i, j}, {i + 1, j}, {i + 1, j + 1}, {i, j + 1}};
                    for (int k = 0; k < 4; ++k) {
                        int c[3];
                        c[a] = side * n;
                        c[u] = corners[k][0];
                        c[v] = corners[k][1];
                        q[k] = vertex(c);
                    }
                    mesh->add_face(q[0], q[1], q[2]);
                    mesh->add_face(q[0], q[2], q[3]);
                }
            }
        }
    }
    return mesh;
}

/// The union of overlapping boxes, each given as {lo, hi}.
inline Ref<TriMesh> boxes_union(const std::vector<std::pair<V3, V3>>& boxes)
{
    quill::MeshList meshes;
    for (const auto& b : boxes)
        meshes.push_back(box_mesh(b.first, b.second));
    return quill::csg_union(meshes);
}

/// A U standing on its base: base 90 x 20 x 30, legs 20 wide up to z = 120.
inline Ref<TriMesh> u_part()
{
    return boxes_union(
        {{V3(0, 0, 0), V3(90, 20, 30)}, {V3(0, 0, 20), V3(20, 20, 120)}, {V3(70, 0, 20), V3(90, 20, 120)}});
}

/// An L bracket lying flat: arms 150 long and 40 wide, 40 high.
inline Ref<TriMesh> l_part()
{
    return boxes_union({{V3(0, 0, 0), V3(150, 40, 40)}, {V3(0, 0, 0), V3(40, 150, 40)}});
}

/// A torus about the z axis through the origin, `major` by `minor` quads.
inline Ref<TriMesh> torus_mesh(double R, double r, int major, int minor)
{
    const Ref<TriMesh> torus = quill::make_ref<TriMesh>();
    for (int i = 0; i < major; ++i) {
        for (int j = 0; j < minor; ++j) {
            const double u = 2 * M_PI * i / major, v = 2 * M_PI * j / minor;
            torus->add_vertex(
                TriMesh::Point((R + r * std::cos(v)) * std::cos(u), (R + r * std::cos(v)) * std::sin(u), r * std::sin(v)));
        }
    }
    const auto at = [&](int i, int j) {
        return TriMesh::VertexHandle(((i + major) % major) * minor + (j + minor) % minor);
    };
    for (int i = 0; i < major; ++i) {
        for (int j = 0; j < minor; ++j) {
            torus->add_face(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            torus->add_face(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    }
    return torus;
}

/// The bed of the splitting tests.
inline const V3 bed(100, 100, 100);

inline Box3 box3(const V3& lo, const V3& hi)
{
    return Box3(lo, hi);
}

/// A box connector: male 4 x 4 x 6 standing on z = 0, female 5 x 5 x 7,
/// the female grown by a wall of 1.
inline quill::split::JoineryContext box_joinery(const V3& bed_size, int n_joins, int trials = 10,
                                                double edge_offset = 1)
{
    return quill::split::make_joinery_context(
        bed_size, box_mesh(V3(-2, -2, 0), V3(2, 2, 6)), box_mesh(V3(-2.5, -2.5, 0), V3(2.5, 2.5, 7)),
        box_mesh(V3(-3.5, -3.5, -1), V3(3.5, 3.5, 8)), trials, edge_offset, n_joins);
}

}  // namespace print3dtest
