/*
 * Finds where a distance field folds over inside a shape and measures, in cells, how far other
 * cells lie from those folds. The seeds come from comparing one-sided gradients across pairs of
 * face neighbours; a heap then spreads them outward, nearest first, in the manner of fast
 * marching. Smoothing is independent of this and works on any values in the grid's cell order.
 * Both reach neighbours through one helper that crosses block borders, and both pass over cells
 * that are not finite.
 */
#include "quill/MedialAxis.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>
#include <vector>

#include "fab/narrow_band/detail/eikonal.h"
#include "quill/Debug.h"

namespace quill {

namespace {

using TI = Vector<int, 3>;
using TV = Vector<double, 3>;

const float kInf = std::numeric_limits<float>::infinity();

// The face neighbour of value index i in direction d (2 axis + (0 lower,
// 1 upper)), or -1.
int step(const SparseGrid<3>& grid, int i, int d)
{
    const int b = i / 64;
    TI l = SparseGrid<3>::local_cell(i % 64);
    const int axis = d / 2;
    l[axis] += d & 1 ? 1 : -1;
    if (l[axis] >= 0 && l[axis] < 4) return 64 * b + SparseGrid<3>::local_index(l);
    const int n = grid.neighbour(b, d);
    if (n < 0) return -1;
    // Wraps the coordinate into the neighbour block: -1 becomes 3 and 4 becomes 0.
    l[axis] &= 3;
    return 64 * n + SparseGrid<3>::local_index(l);
}

struct Entry
{
    double u;
    int cell;
    // Reversed, so that the priority queue hands out the smallest distance first.
    bool operator<(const Entry& o) const { return u > o.u; }
};

}  // namespace

Array<float> medial_axis_distance(const Levelset<3>& ls, double threshold)
{
    const SparseGrid<3>& grid = *ls.grid;
    const int cells = grid.cells();
    const auto& v = ls.values;
    const auto finite = [&](int j) { return j >= 0 && std::isfinite(v[j]); };
    // The gradient at a cell, with the difference along `axis` taken on the
    // side `side` (-1 backward, 1 forward, 0 central where possible).
    const auto gradient = [&](int i, int axis, int side, bool& ok) {
        TV g(0, 0, 0);
        ok = true;
        for (int a = 0; a < 3; ++a) {
            const int lo = step(grid, i, 2 * a), hi = step(grid, i, 2 * a + 1);
            const int s = a == axis ? side : 0;
            if (s < 0 && finite(lo))
                g[a] = double(v[i]) - v[lo];
            else if (s > 0 && finite(hi))
                g[a] = double(v[hi]) - v[i];
            else if (s == 0 && finite(lo) && finite(hi))
                g[a] = 0.5 * (double(v[hi]) - v[lo]);
            else if (s == 0 && finite(hi))
                g[a] = double(v[hi]) - v[i];
            else if (s == 0 && finite(lo))
                g[a] = double(v[i]) - v[lo];
            else
                ok = false;
        }
        const double len = g.length();
        // A nearly flat gradient has no usable direction, so the pair is dropped instead of being
        // divided by a tiny length.
        if (!(len > 1e-6)) ok = false;
        return ok ? g / len : g;
    };

    std::vector<double> u(static_cast<size_t>(cells), std::numeric_limits<double>::infinity());
    for (int i = 0; i < cells; ++i) {
        if (!finite(i)) continue;
        for (int axis = 0; axis < 3; ++axis) {
            const int j = step(grid, i, 2 * axis + 1);
            if (!finite(j)) continue;
            bool ok_i, ok_j;
            // Each cell takes its difference on the side away from the other, so neither gradient
            // straddles the shock; central differences would mix the two slopes and blur it.
            const TV ni = gradient(i, axis, -1, ok_i), nj = gradient(j, axis, 1, ok_j);
            if (!ok_i || !ok_j) continue;
            // Normals pointing apart along the axis: the shape's own axis
            // lies between the cells (normals that meet belong to a gap).
            if (!(nj[axis] > ni[axis]) || (ni - nj).length() <= threshold) continue;
            // Distances from the surface fall along the normals; the shock
            // is where both cells' estimates agree.
            const double di = -v[i], dj = -v[j];
            const double den = ni[axis] - nj[axis];
            // Solves v_i + s n_i = v_j - (1 - s) n_j for s along the axis. With v_i = -1.2, v_j =
            // -0.8, n_i = -1 and n_j = 1 this is (1.2 - 0.8 - 1) / -2 = 0.3, so i lies 0.3 cells
            // from the shock and j 0.7.
            double s = std::fabs(den) > 1e-9 ? (di - dj - nj[axis]) / den : 0.5;
            s = std::max(0.0, std::min(1.0, s));
            u[size_t(i)] = std::min(u[size_t(i)], s);
            u[size_t(j)] = std::min(u[size_t(j)], 1 - s);
        }
    }

    // Spread over the finite cells in order of distance.
    std::priority_queue<Entry> heap;
    std::vector<bool> known(static_cast<size_t>(cells), false);
    for (int i = 0; i < cells; ++i)
        if (std::isfinite(u[size_t(i)])) heap.push({u[size_t(i)], i});
    // Only settled cells take part in an update; 1e30 takes the place of a missing or unsettled
    // neighbour.
    const auto known_value = [&](int j) { return j >= 0 && known[size_t(j)] ? u[size_t(j)] : 1e30; };
    while (!heap.empty()) {
        const Entry e = heap.top();
        heap.pop();
        // A cell is pushed again when its value drops, so outdated entries show by a value that no
        // longer matches.
        if (known[size_t(e.cell)] || e.u != u[size_t(e.cell)]) continue;
        known[size_t(e.cell)] = true;
        for (int d = 0; d < 6; ++d) {
            const int j = step(grid, e.cell, d);
            if (!finite(j) || known[size_t(j)]) continue;
            double a[3];
            for (int axis = 0; axis < 3; ++axis)
                a[axis] = std::min(known_value(step(grid, j, 2 * axis)), known_value(step(grid, j, 2 * axis + 1)));
            std::sort(a, a + 3);
            const double w = quillfab::detail::eikonal_solve(a[0], a[1], a[2], 1.0);
            if (w < u[size_t(j)]) {
                u[size_t(j)] = w;
                heap.push({w, j});
            }
        }
    }
    Array<float> result(cells);
    for (int i = 0; i < cells; ++i) result[i] = known[size_t(i)] ? static_cast<float>(u[size_t(i)]) : kInf;
    return result;
}

void smooth(const SparseGrid<3>& grid, RawArray<float> values, int iterations, double weight)
{
    QUILL_ASSERT("quill::smooth", values.size() == grid.cells());
    // Starts as a full copy, so cells skipped below come through the copy back unchanged.
    std::vector<float> next(values.begin(), values.end());
    for (int pass = 0; pass < iterations; ++pass) {
        for (int i = 0; i < grid.cells(); ++i) {
            const float x = values[i];
            if (!std::isfinite(x)) continue;
            double sum = 0;
            int n = 0;
            for (int d = 0; d < 6; ++d) {
                const int j = step(grid, i, d);
                if (j >= 0 && std::isfinite(values[j])) {
                    sum += values[j];
                    ++n;
                }
            }
            // With weight 0.5, x = 2 and finite neighbours 4 and 6 the result is 1 + 0.5 * 10 / 2
            // = 3.5.
            if (n > 0) next[size_t(i)] = static_cast<float>((1 - weight) * x + weight * sum / n);
        }
        std::copy(next.begin(), next.end(), values.begin());
    }
}

}  // namespace quill
