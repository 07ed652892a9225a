#pragma once
// A box as CAD exports give it, for tests that want coarse and long thin
// triangles rather than an even grid.

#include <map>
#include <tuple>
#include <utility>

#include "mesh/core/VFTriangleMesh.h"

namespace meshtest {

// The box [-h, h] with n[k] segments along axis k on every side, two
// triangles a segment square, faces turned outwards: n = (1, 1, 1) is the
// 12-triangle box, a long axis with few segments and short ones with many
// give long thin triangles. The caller owns the mesh.
inline xgm::VFTriangleMesh* MakeSegmentedBox(const int n[3], const float h[3])
{
    auto* pMesh = new xgm::VFTriangleMesh();
    std::map<std::tuple<int, int, int>, unsigned> ids;
    auto vertex = [&](const int c[3]) {
        const auto key = std::make_tuple(c[0], c[1], c[2]);
        auto it = ids.find(key);
        if (it != ids.end()) {
            return it->second;
        }
        float p[3];
        for (int k = 0; k < 3; ++k) {
            p[k] = h[k] * (2.0f * static_cast<float>(c[k]) / static_cast<float>(n[k]) - 1.0f);
        }
        const unsigned vID = pMesh->AppendVertex(Wm4::Vector3f(p[0], p[1], p[2]));
        ids[key] = vID;
        return vID;
    };
    for (int a = 0; a < 3; ++a) {
        const int b = (a + 1) % 3, c = (a + 2) % 3;
        for (int nSide = 0; nSide < 2; ++nSide) {
            for (int i = 0; i < n[b]; ++i) {
                for (int j = 0; j < n[c]; ++j) {
                    auto corner = [&](int di, int dj) {
                        int q[3];
                        q[a] = nSide * n[a];
                        q[b] = i + di;
                        q[c] = j + dj;
                        return vertex(q);
                    };
                    unsigned q[4] = {corner(0, 0), corner(1, 0), corner(1, 1), corner(0, 1)};
                    if (nSide == 0) {
                        std::swap(q[1], q[3]);
                    }
                    pMesh->AppendTriangle(q[0], q[1], q[2]);
                    pMesh->AppendTriangle(q[0], q[2], q[3]);
                }
            }
        }
    }
    return pMesh;
}

}  // namespace meshtest
