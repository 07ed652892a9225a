/*
 * Fills the gap between two vertex loops with triangles whose crossing edges, the rungs, have the
 * least total cost. The second loop is reversed and, for closed loops, turned to start near the
 * first loop's start. A table over pairs of positions then records the cheapest way to reach each
 * rung, and walking it back yields the triangles, which are added to the mesh last.
 */
#include "quill/TriangulateCylinder.h"

#include "quill/Debug.h"

#include <algorithm>
#include <limits>

namespace quill {

double ShortEdgePriority::operator()(TriMesh::VertexHandle u, TriMesh::VertexHandle v) const
{
    return (m_mesh.point(u) - m_mesh.point(v)).norm();
}

int triangulate_cylinder(TriMesh& mesh, const std::vector<TriMesh::VertexHandle>& loop0,
                         const std::vector<TriMesh::VertexHandle>& loop1, std::vector<TriMesh::FaceHandle>& new_faces,
                         const ShortEdgePriority& priority, bool open)
{
    using VH = TriMesh::VertexHandle;
    const int m = static_cast<int>(loop0.size());
    const int n = static_cast<int>(loop1.size());
    if (m == 0 || n == 0 || (!open && m + n < 3)) return 0;

    // The band runs along loop0 forward and along loop1 backward: that is how
    // the boundary edges of two holes facing each other line up.
    std::vector<VH> b(loop0);
    std::vector<VH> c(loop1.rbegin(), loop1.rend());
    if (!open) {
        int nearest = 0;
        double best = std::numeric_limits<double>::infinity();
        for (int k = 0; k < n; ++k) {
            // Just loop1 is turned, so the band starts at loop0's first vertex; equal distances
            // keep the lowest position.
            const double cost = priority(b[0], c[static_cast<size_t>(k)]);
            if (cost < best) {
                best = cost;
                nearest = k;
            }
        }
        std::rotate(c.begin(), c.begin() + nearest, c.end());
    }
    // Closed loops come back to their first vertex; open chains end at their last.
    const int rows = open ? m : m + 1;
    const int cols = open ? n : n + 1;
    auto B = [&](int i) { return b[static_cast<size_t>(i % m)]; };
    auto C = [&](int k) { return c[static_cast<size_t>(k % n)]; };

    const double inf = std::numeric_limits<double>::infinity();
    // total[at(i, k)] is the least summed cost of a band ending at rung B(i)-C(k), and from_b
    // tells whether its last step moved along loop0.
    std::vector<double> total(static_cast<size_t>(rows) * cols, inf);
    std::vector<char> from_b(static_cast<size_t>(rows) * cols, 0);
    auto at = [cols](int i, int k) { return static_cast<size_t>(i) * cols + k; };
    total[0] = priority(B(0), C(0));
    for (int i = 0; i < rows; ++i) {
        for (int k = 0; k < cols; ++k) {
            if (i == 0 && k == 0) continue;
            const double rung = priority(B(i), C(k));
            double best = inf;
            char along_b = 0;
            // Both predecessors are already filled in because rows and columns are visited in
            // rising order. On a tie the step along loop0 stays, since the second comparison is
            // strict.
            if (i > 0 && total[at(i - 1, k)] < best) {
                best = total[at(i - 1, k)];
                along_b = 1;
            }
            if (k > 0 && total[at(i, k - 1)] < best) {
                best = total[at(i, k - 1)];
                along_b = 0;
            }
            total[at(i, k)] = best + rung;
            from_b[at(i, k)] = along_b;
        }
    }

    // Walk back from the last rung to the first, collecting the triangles.
    std::vector<Vector<VH, 3>> triangles;
    triangles.reserve(static_cast<size_t>(rows + cols));
    int i = rows - 1;
    int k = cols - 1;
    while (i > 0 || k > 0) {
        if (from_b[at(i, k)]) {
            // Each step back undoes one advance and gives one triangle. Corner orders are chosen
            // so that neighbouring triangles run along their shared rung in opposite directions,
            // as a consistently oriented surface requires.
            triangles.push_back(Vector<VH, 3>(B(i - 1), B(i), C(k)));
            --i;
        } else {
            triangles.push_back(Vector<VH, 3>(C(k), C(k - 1), B(i)));
            --k;
        }
    }
    std::reverse(triangles.begin(), triangles.end());

    int added = 0;
    for (const auto& t : triangles) {
        // Corners coincide when the loops share a vertex or when a closed loop has one vertex,
        // where B(i - 1) and B(i) are the same. Such a triangle has no area and is not counted.
        if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2]) continue;
        const TriMesh::FaceHandle f = mesh.add_face(t[0], t[1], t[2]);
        if (!f.is_valid()) continue;
        new_faces.push_back(f);
        ++added;
    }
    return added;
}

}  // namespace quill
