#pragma once
// Coarse boxes as CAD programs export them: eight corners, two triangles a
// side.

#include "quill/TriMesh.h"

namespace print3dtest {

using quill::TriMesh;
using V3 = quill::Vector<double, 3>;

/// Adds the box [lo, hi] to the mesh, facing out (or in), optionally without
/// side `leaveOut` (0..5).
inline void add_box(TriMesh& mesh, const V3& lo, const V3& hi, bool inward = false, int leaveOut = -1)
{
    TriMesh::VertexHandle v[8];
    for (int i = 0; i < 8; ++i) {
        v[i] = mesh.add_vertex(TriMesh::Point(i & 1 ? hi[0] : lo[0], i & 2 ? hi[1] : lo[1], i & 4 ? hi[2] : lo[2]));
    }
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (int q = 0; q < 6; ++q) {
        if (q == leaveOut) {
            continue;
        }
        const int* c = quads[q];
        if (inward) {
            mesh.add_face(v[c[0]], v[c[2]], v[c[1]]);
            mesh.add_face(v[c[0]], v[c[3]], v[c[2]]);
        } else {
            mesh.add_face(v[c[0]], v[c[1]], v[c[2]]);
            mesh.add_face(v[c[0]], v[c[2]], v[c[3]]);
        }
    }
}

}  // namespace print3dtest
