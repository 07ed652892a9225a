/*
 * Turns a set of closed rings into a grid of signed distances, measured along x and along y from
 * each cell centre to the nearer ring crossing, and searches that grid for places where an
 * axis-aligned box fits. The constructor cuts the rings with one line per column and one per row
 * and fills m_runs, which both searches then read. Each search drops cells whose own runs are too
 * short and hands the rest to grow, which tests a widening cross around the cell. After
 * construction only largest_fit changes the object, through m_level.
 */
#include "fab/slicer/fits_map.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace quillfab {

namespace {

// Fills one line's samples k = 0 .. n - 1 at first + (k + 0.5) s... from the
// sorted crossings of the line with the rings: distance to the nearer
// crossing, positive inside.
void line_runs(std::vector<double>& crossings, double first, double s, int n, std::vector<double>& out)
{
    std::sort(crossings.begin(), crossings.end());
    out.assign(n, 0.0);
    bool inside = false;
    double h = -1e8;
    int k = 0;
    for (double c : crossings) {
        // The first sample at or past c. With first 0.5, s 1 and crossings 1 and 4, sample 0 gets
        // -0.5, samples 1 to 3 get 0.5, 1.5 and 0.5, and sample 4 gets -0.5.
        const int end = std::min(n, static_cast<int>(std::ceil((c - first) / s)));
        for (; k < end; ++k) {
            const double g = first + k * s;
            out[k] = inside ? std::min(c - g, g - h) : std::max(g - c, h - g);
        }
        inside = !inside;
        h = c;
    }
    for (; k < n; ++k) {
        const double g = first + k * s;
        out[k] = inside ? g - h : h - g;
    }
}

}  // namespace

fits_map_t::fits_map_t(double spacing_, const box_t<2>& requested, const ring_list_t& polygons)
    : grid_map_t<2>(spacing_, requested)
{
    const int nx = counts[0], ny = counts[1];
    if (std::min(nx, ny) < 0 || std::max(nx, ny) >= 10000) {
        char text[64];
        std::snprintf(text, sizeof text, "invalid fits map size %d by %d", nx, ny);
        throw std::runtime_error(text);
    }
    const double s = spacing;
    // lines[0][i]: y values where the vertical line through column i crosses
    // a ring; lines[1][j]: x values on the horizontal line through row j.
    std::vector<std::vector<double>> lines[2] = {std::vector<std::vector<double>>(nx),
                                                 std::vector<std::vector<double>>(ny)};
    for (const auto& ring : polygons) {
        const size_t count = ring.size();
        for (size_t k = 0; k < count; ++k) {
            const point_t& p = ring[k];
            const point_t& q = ring[(k + 1) % count];
            for (int a = 0; a < 2; ++a) {
                const int b = 1 - a;
                const point_t& lo = q[a] < p[a] ? q : p;
                const point_t& hi = q[a] < p[a] ? p : q;
                // The edge's ends in sample units, where the centre of cell m lies at m. The
                // rounding below keeps u < m <= v, so ends at 0 and 2 give m = 1 and 2. A ring
                // passing through a vertex that lies on a sample line thus adds one crossing
                // there, not two, which would undo the inside flip. An edge parallel to the line
                // has u == v, yields no m and never reaches the division.
                const double u = (lo[a] - box.min[a]) / s - 0.5;
                const double v = (hi[a] - box.min[a]) / s - 0.5;
                const int m0 = std::max(static_cast<int>(std::trunc(u + 1)), 0);
                const int m1 = std::min(static_cast<int>(std::trunc(v + 1)), counts[a]);
                for (int m = m0; m < m1; ++m) lines[a][m].push_back(lo[b] + (m - u) * (hi[b] - lo[b]) / (v - u));
            }
        }
    }
    // Stored column after column: cell (i, j) is at j + i * ny, and runs() relies on the same
    // layout.
    m_runs.assign(size_t(nx) * size_t(ny), point_t(0.0, 0.0));
    std::vector<double> samples;
    for (int i = 0; i < nx; ++i) {
        line_runs(lines[0][i], box.min[1] + 0.5 * s, s, ny, samples);
        for (int j = 0; j < ny; ++j) m_runs[j + size_t(i) * ny][1] = samples[j];
    }
    for (int j = 0; j < ny; ++j) {
        line_runs(lines[1][j], box.min[0] + 0.5 * s, s, nx, samples);
        for (int i = 0; i < nx; ++i) m_runs[j + size_t(i) * ny][0] = samples[i];
    }
}

fits_map_t::point_t fits_map_t::runs(int i, int j) const
{
    // A zero run makes the grid's border act like an edge of the part: grow asks for cells beyond
    // it and stops there, because level k needs runs above 0.
    if (i < 0 || j < 0 || i >= counts[0] || j >= counts[1]) return point_t(0.0, 0.0);
    return m_runs[j + size_t(i) * counts[1]];
}

fits_map_t::point_t fits_map_t::cell_centre(int i, int j) const
{
    return point_t(box.min[0] + (i + 0.5) * spacing, box.min[1] + (j + 0.5) * spacing);
}

// Level k means a half height of k * s and a half width of k * s / alpha. With alpha 0.5, level 3
// needs x-runs of 6 s on rows j - 3 and j + 3, and looks at y-runs on columns up to 6 away. With
// levels 0 the result is 0 and the minima are the cell's own runs.
int fits_map_t::grow(int i, int j, double alpha, int levels, double& xmin, double& ymin) const
{
    const double s = spacing;
    xmin = runs(i, j)[0];
    ymin = runs(i, j)[1];
    int columns = 0;
    for (int k = 1; k <= levels; ++k) {
        xmin = std::min({xmin, runs(i, j - k)[0], runs(i, j + k)[0]});
        if (xmin < k * s / alpha) return k - 1;
        const int reach = static_cast<int>(std::trunc(k / alpha));
        // Only columns not covered by an earlier level are read; ymin carries the least run of the
        // earlier ones along.
        for (int q = columns + 1; q <= reach; ++q) {
            ymin = std::min({ymin, runs(i - q, j)[1], runs(i + q, j)[1]});
            if (ymin < k * s) return k - 1;
        }
        columns = reach;
    }
    return levels;
}

bool fits_map_t::largest_fit(const point_t& size, point_t& centre, double& scale)
{
    const double s = spacing;
    const double alpha = size[1] / size[0];
    double best_scale = 0, best_tie = 0;
    bool found = false;
    m_level = 0;
    for (int j = 0; j < counts[1]; ++j) {
        for (int i = 0; i < counts[0]; ++i) {
            const point_t r = runs(i, j);
            if (!(r[0] > 0)) continue;
            // The highest level the cell's own runs allow, rounded to the nearest whole cell: a
            // limit of 2.5 s gives 3.
            const int n = static_cast<int>(std::floor(std::min(r[1], alpha * r[0]) / s + 0.5));
            // A cell that can only equal the level reached still goes on, since it may win on the
            // tie value below.
            if (n < m_level || n == 0) continue;
            // A cell whose cross fails at the level already reached cannot
            // improve on it.
            const int u = static_cast<int>(std::trunc(m_level / alpha));
            const double L = m_level * s;
            if (L / alpha > std::min(runs(i, j - m_level)[0], runs(i, j + m_level)[0]) || L > runs(i + u, j)[1] ||
                L > runs(i - u, j)[1])
                continue;
            double xmin, ymin;
            const int k = grow(i, j, alpha, n, xmin, ymin);
            if (k > m_level) m_level = k;
            const double cell_scale = k * s / size[1];
            const double tie = (xmin * ymin) * (xmin * ymin);
            // Equal levels give exactly equal scales, so the comparison with == is dependable. A
            // cell stopped at level 0 can also be taken here, against the initial zeros, so the
            // result may be true while scale is 0; callers have to look at the scale.
            if (cell_scale > best_scale || (cell_scale == best_scale && tie > best_tie)) {
                best_scale = cell_scale;
                best_tie = tie;
                centre = cell_centre(i, j);
                found = true;
            }
        }
    }
    scale = best_scale;
    return found;
}

bool fits_map_t::nearest_fit(const point_t& half_size, const point_t& target, point_t& centre) const
{
    const double s = spacing;
    const int nx = counts[0], ny = counts[1];
    const double alpha = half_size[1] / half_size[0];
    const int tx = static_cast<int>(std::floor((target[0] - box.min[0]) / s + 0.5));
    const int ty = static_cast<int>(std::floor((target[1] - box.min[1]) / s + 0.5));
    // Only the starting row is pulled into the grid; distances are still measured from the
    // unclamped ty and tx.
    const int t0 = std::min(std::max(ty, 0), std::max(ny - 1, 0));
    // Squared distance in cells: a cell 10000 or more cells away from the target is not taken.
    double best = 1e8;
    bool found = false;
    auto visit = [&](int row) {
        if (row < 0 || row >= ny) return;
        const double dy = double(ty - row) * (ty - row);
        if (dy >= best) return;
        for (int i = 0; i < nx; ++i) {
            const point_t r = runs(i, row);
            if (!(r[0] > 0)) continue;
            const double d2 = dy + double(tx - i) * (tx - i);
            if (!(d2 < best)) continue;
            if (half_size[1] > std::min(r[1], alpha * r[0])) continue;
            double xmin, ymin;
            // The level returned is ignored because the level count is rounded; the least runs are
            // compared with the exact half sizes instead.
            grow(i, row, alpha, static_cast<int>(std::floor(half_size[1] / s + 0.5)), xmin, ymin);
            if (xmin >= half_size[0] && ymin >= half_size[1]) {
                best = d2;
                centre = cell_centre(i, row);
                found = true;
            }
        }
    };
    for (int k = 0; k < ny; ++k) {
        // For k = 0 both calls visit the same row, harmlessly, as a cell must be strictly nearer
        // to replace the best one. On equal distances the lower row wins, being visited first.
        visit(t0 - k);
        visit(t0 + k);
    }
    return found;
}

}  // namespace quillfab
