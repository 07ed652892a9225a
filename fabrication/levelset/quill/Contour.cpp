// Contouring the zero level of sparse grid values. A first pass marks the
// crossed grid edges per block and axis (bit masks), so that each crossing
// has a slot found by a population count; the cubes then use the sign cases
// shared with the fabrication geometry library's level sets.

#include "quill/Contour.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "fab/narrow_band/detail/cube_cases.h"
#include "quill/Debug.h"

namespace quill {

namespace {

using TI = Vector<int, 3>;
using TV = Vector<double, 3>;
using quillfab::detail::cube_case;
using quillfab::detail::kCubeEdgeAxis;
using quillfab::detail::kCubeEdgeCorners;

TI corner_offset(int k)
{
    return TI(k & 1, (k >> 1) & 1, k >> 2);
}

bool above(float v)
{
    return v > 0;
}

// Where the level crosses between two values of different signs, as a
// fraction of the way from the first; infinite values count as far.
double crossing(float a, float b)
{
    const double x = std::max(-1e6, std::min(1e6, double(a)));
    const double y = std::max(-1e6, std::min(1e6, double(b)));
    const double t = x / (x - y);
    return std::isfinite(t) ? std::max(0.0, std::min(1.0, t)) : 0.5;
}

class Contourer
{
public:
    Contourer(const SparseGrid<3>& grid, RawArray<const float> values) : m_grid(grid), m_values(values)
    {
        QUILL_ASSERT("quill::contour", values.size() == grid.cells());
        const int blocks = grid.blocks();
        m_hood.resize(8 * size_t(blocks));
        for (int b = 0; b < blocks; ++b)
            for (int k = 0; k < 8; ++k)
                m_hood[8 * size_t(b) + k] = k == 0 ? b : grid.find_block(grid.block(b) + 4 * corner_offset(k));
        // Crossed grid edges: the edge from a cell to its upper neighbour.
        m_bits.assign(3 * size_t(blocks), 0);
        m_first.assign(3 * size_t(blocks), 0);
        uint32_t n = 0;
        for (int b = 0; b < blocks; ++b)
            for (int axis = 0; axis < 3; ++axis) {
                uint64_t bits = 0;
                for (int l = 0; l < 64; ++l) {
                    const float v = values[64 * b + l];
                    if (std::isnan(v)) continue;
                    TI c = SparseGrid<3>::local_cell(l);
                    ++c[axis];
                    const int j = cell(b, c);
                    if (j < 0 || std::isnan(values[j])) continue;
                    if (above(v) != above(values[j])) bits |= uint64_t(1) << l;
                }
                m_bits[3 * size_t(b) + axis] = bits;
                m_first[3 * size_t(b) + axis] = n;
                n += static_cast<uint32_t>(__builtin_popcountll(bits));
            }
        m_slots = n;
    }

    uint32_t slots() const { return m_slots; }

    // The value index of a cell given by its offset (0 .. 4 in each axis)
    // from block b's lowest cell, or -1.
    int cell(int b, const TI& c) const
    {
        const int k = (c[0] >> 2) | ((c[1] >> 2) << 1) | ((c[2] >> 2) << 2);
        const int nb = m_hood[8 * size_t(b) + k];
        if (nb < 0) return -1;
        return 64 * nb + SparseGrid<3>::local_index(TI(c[0] & 3, c[1] & 3, c[2] & 3));
    }

    // The slot of the crossed edge from value index i along an axis.
    uint32_t slot(int i, int axis) const
    {
        const int b = i / 64, l = i % 64;
        const uint64_t bits = m_bits[3 * size_t(b) + axis];
        QUILL_ASSERT("quill::contour", (bits >> l) & 1);
        return m_first[3 * size_t(b) + axis] + uint32_t(__builtin_popcountll(bits & ((uint64_t(1) << l) - 1)));
    }

    TV crossing_point(int i, int axis) const
    {
        TI c = m_grid.cell(i);
        const TV p = m_grid.position(c);
        TI d(0, 0, 0);
        d[axis] = 1;
        const int j = m_grid.cell_index(c + d);
        TV q = p;
        q[axis] += crossing(m_values[i], m_values[j]) * m_grid.dx;
        return q;
    }

    // Calls f(corner indices[8], case) for every complete cube with a sign change.
    template <class F>
    void for_each_cube(F&& f) const
    {
        const cube_case* cases = quillfab::detail::cube_cases();
        int corner[8];
        for (int b = 0; b < m_grid.blocks(); ++b)
            for (int l = 0; l < 64; ++l) {
                const TI c = SparseGrid<3>::local_cell(l);
                int config = 0;
                bool complete = true;
                for (int k = 0; k < 8 && complete; ++k) {
                    corner[k] = cell(b, c + corner_offset(k));
                    complete = corner[k] >= 0 && !std::isnan(m_values[corner[k]]);
                    if (complete && above(m_values[corner[k]])) config |= 1 << k;
                }
                if (!complete || config == 0 || config == 255) continue;
                f(corner, cases[config]);
            }
    }

    const SparseGrid<3>& grid() const { return m_grid; }
    RawArray<const float> values() const { return m_values; }

private:
    const SparseGrid<3>& m_grid;
    RawArray<const float> m_values;
    std::vector<int> m_hood;
    std::vector<uint64_t> m_bits;
    std::vector<uint32_t> m_first;
    uint32_t m_slots = 0;
};

// The faces of the cube that edge e lies on, as bits (2 axis + side).
int edge_faces(int e)
{
    const int corner = kCubeEdgeCorners[e][0], axis = kCubeEdgeAxis[e];
    int faces = 0;
    for (int a = 0; a < 3; ++a)
        if (a != axis) faces |= 1 << (2 * a + ((corner >> a) & 1));
    return faces;
}

// A corner of the loop from which no fan diagonal joins two crossings on one
// cube face, or -1.
int fan_apex(const int8_t* edges, int n)
{
    for (int apex = 0; apex < n; ++apex) {
        bool clear = true;
        for (int k = 2; k + 1 < n && clear; ++k)
            clear = (edge_faces(edges[apex]) & edge_faces(edges[(apex + k) % n])) == 0;
        if (clear) return apex;
    }
    return -1;
}

// The mesh of the triangles with the points they use, renumbered in order.
ContourMesh make_contour(const Array<Vector<int, 3>>& triangles, const Array<TV>& points)
{
    std::vector<int> index(static_cast<size_t>(points.size()), -1);
    Array<TV> used;
    for (auto& t : triangles)
        for (int k = 0; k < 3; ++k) {
            int& i = index[static_cast<size_t>(t[k])];
            if (i < 0) i = used.append(points[t[k]]);
            t[k] = i;
        }
    return ContourMesh(make_ref<TriangleMesh>(triangles), used);
}

}  // namespace

ContourMesh marching_cubes(const SparseGrid<3>& grid, RawArray<const float> values)
{
    const Contourer contour(grid, values);
    std::vector<int> vertex(contour.slots(), -1);
    Array<TV> points;
    Array<Vector<int, 3>> triangles;
    int loop_vertices[12];
    contour.for_each_cube([&](const int* corner, const cube_case& cc) {
        int at = 0;
        for (int loop = 0; loop < cc.loops; ++loop) {
            const int n = cc.size[loop];
            for (int k = 0; k < n; ++k) {
                const int e = cc.edge[at + k];
                const int from = corner[kCubeEdgeCorners[e][0]];
                const int axis = kCubeEdgeAxis[e];
                int& v = vertex[contour.slot(from, axis)];
                if (v < 0) v = points.append(contour.crossing_point(from, axis));
                loop_vertices[k] = v;
            }
            // A fan from a corner of the loop whose diagonals leave the
            // cube's faces (a diagonal in a face could be the neighbour's
            // too); with no such corner, a fan around the loop's centre.
            const int apex = fan_apex(cc.edge + at, n);
            if (apex >= 0) {
                for (int k = 1; k + 1 < n; ++k)
                    triangles.append(Vector<int, 3>(loop_vertices[apex], loop_vertices[(apex + k) % n],
                                                    loop_vertices[(apex + k + 1) % n]));
            } else {
                TV sum(0, 0, 0);
                for (int k = 0; k < n; ++k) sum += points[loop_vertices[k]];
                const int centre = points.append(sum / double(n));
                for (int k = 0; k < n; ++k)
                    triangles.append(Vector<int, 3>(centre, loop_vertices[k], loop_vertices[(k + 1) % n]));
            }
            at += n;
        }
    });
    return make_contour(triangles, points);
}

ContourMesh dualcontour(const SparseGrid<3>& grid, RawArray<const float> values)
{
    const Contourer contour(grid, values);
    // Per crossed edge the points of the four cubes around it, counter-clockwise
    // about the edge's axis starting with the cube above both other axes.
    std::vector<Vector<int, 4>> around(contour.slots(), Vector<int, 4>(-1, -1, -1, -1));
    std::vector<int> edge_from(contour.slots(), -1);
    Array<TV> points;
    contour.for_each_cube([&](const int* corner, const cube_case& cc) {
        int at = 0;
        for (int loop = 0; loop < cc.loops; ++loop) {
            const int n = cc.size[loop];
            TV sum(0, 0, 0);
            for (int k = 0; k < n; ++k) {
                const int e = cc.edge[at + k];
                sum += contour.crossing_point(corner[kCubeEdgeCorners[e][0]], kCubeEdgeAxis[e]);
            }
            const int v = points.append(sum / double(n));
            for (int k = 0; k < n; ++k) {
                const int e = cc.edge[at + k];
                const int k0 = kCubeEdgeCorners[e][0];
                const int axis = kCubeEdgeAxis[e];
                const uint32_t s = contour.slot(corner[k0], axis);
                const TI o = corner_offset(k0);
                const int o1 = o[(axis + 1) % 3], o2 = o[(axis + 2) % 3];
                // The cube lies at (-o1, -o2) from the edge across the other axes.
                const int q = o1 == 0 ? (o2 == 0 ? 0 : 3) : (o2 == 0 ? 1 : 2);
                around[s][q] = v;
                edge_from[s] = corner[k0];
            }
            at += n;
        }
    });
    Array<Vector<int, 3>> triangles;
    for (size_t s = 0; s < around.size(); ++s) {
        Vector<int, 4> q = around[s];
        if (q[0] < 0 || q[1] < 0 || q[2] < 0 || q[3] < 0) continue;
        // Facing +axis when the edge runs from inside to outside.
        if (above(values[edge_from[s]])) std::swap(q[1], q[3]);
        const double d02 = (points[q[0]] - points[q[2]]).squared_length();
        const double d13 = (points[q[1]] - points[q[3]]).squared_length();
        if (d02 <= d13) {
            triangles.append(Vector<int, 3>(q[0], q[1], q[2]));
            triangles.append(Vector<int, 3>(q[0], q[2], q[3]));
        } else {
            triangles.append(Vector<int, 3>(q[0], q[1], q[3]));
            triangles.append(Vector<int, 3>(q[1], q[2], q[3]));
        }
    }
    return make_contour(triangles, points);
}

}  // namespace quill
