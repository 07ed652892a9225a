#pragma once
// Meshes for the thickening cases: a coarse CAD block with a thin fin
// standing on it, and a rectangular plate, each as one closed shell.

#include "quill/TriMesh.h"

#include <array>

namespace print3dtest {

/// The block [0, 8] x [0, 3] x [0, 2] with a fin of thickness `fin`
/// centred at x = 4 rising to z = 4 over the block's whole depth: an
/// L-free profile in x-z extruded along y, 16 corners and 28 triangles.
inline quill::Ref<quill::TriMesh> fin_block(double fin)
{
    const double a = 4 - fin / 2, b = 4 + fin / 2;
    const std::array<std::array<double, 2>, 8> profile = {
        {{0, 0}, {8, 0}, {8, 2}, {b, 2}, {b, 4}, {a, 4}, {a, 2}, {0, 2}}};
    const auto mesh = quill::make_ref<quill::TriMesh>();
    quill::TriMesh::VertexHandle front[8], back[8];
    for (int i = 0; i < 8; ++i)
        front[i] = mesh->add_vertex(quill::TriMesh::Point(profile[i][0], 0, profile[i][1]));
    for (int i = 0; i < 8; ++i)
        back[i] = mesh->add_vertex(quill::TriMesh::Point(profile[i][0], 3, profile[i][1]));
    const int caps[6][3] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 6}, {0, 6, 7}, {6, 3, 4}, {6, 4, 5}};
    for (const auto& t : caps) {
        mesh->add_face(front[t[0]], front[t[1]], front[t[2]]);
        mesh->add_face(back[t[0]], back[t[2]], back[t[1]]);
    }
    for (int i = 0; i < 8; ++i) {
        const int j = (i + 1) % 8;
        mesh->add_face(front[i], back[j], front[j]);
        mesh->add_face(front[i], back[i], back[j]);
    }
    return mesh;
}

}  // namespace print3dtest
