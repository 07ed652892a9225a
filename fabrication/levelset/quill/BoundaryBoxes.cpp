// The boundary of the region covered by a grid's blocks.

#include <unordered_map>

#include "quill/SparseGrid.h"

namespace quill {

Tuple<Ref<TriangleMesh>, Array<Vector<double, 3>>> boundary_boxes(const SparseGrid<3>& grid)
{
    using TI = Vector<int, 3>;
    Array<Vector<int, 3>> triangles;
    Array<Vector<double, 3>> points;
    std::unordered_map<uint64_t, int> corners;
    const auto corner = [&](const TI& c) {
        const uint64_t key = uint64_t(uint32_t(c[0] >> 2) & 0x3fffff) | (uint64_t(uint32_t(c[1] >> 2) & 0x3fffff) << 22) |
                             (uint64_t(uint32_t(c[2] >> 2) & 0xfffff) << 44);
        const auto found = corners.emplace(key, points.size());
        if (found.second) points.append(grid.position(c));
        return found.first->second;
    };
    for (int b = 0; b < grid.blocks(); ++b) {
        const TI& k = grid.block(b);
        for (int d = 0; d < 6; ++d) {
            if (grid.neighbour(b, d) >= 0) continue;
            const int a = d / 2, a1 = (a + 1) % 3, a2 = (a + 2) % 3;
            TI q[4];
            for (int i = 0; i < 4; ++i) {
                q[i] = k;
                if (d & 1) q[i][a] += SparseGrid<3>::side;
            }
            // Counter-clockwise about +a for the four corners of the face.
            q[1][a1] += 4;
            q[2][a1] += 4;
            q[2][a2] += 4;
            q[3][a2] += 4;
            int v[4];
            for (int i = 0; i < 4; ++i) v[i] = corner(q[i]);
            // The face on the higher side of its axis faces +a when the order
            // is kept; facing into the region means -a there.
            if (d & 1) {
                triangles.append(TI(v[0], v[2], v[1]));
                triangles.append(TI(v[0], v[3], v[2]));
            } else {
                triangles.append(TI(v[0], v[1], v[2]));
                triangles.append(TI(v[0], v[2], v[3]));
            }
        }
    }
    return Tuple<Ref<TriangleMesh>, Array<Vector<double, 3>>>(make_ref<TriangleMesh>(triangles), points);
}

}  // namespace quill
