#include "fab/crystal/cubic_crystal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <stdexcept>

#include <boost/random/mersenne_twister.hpp>

#include "fab/basics/abb_tree.h"
#include "quill/Format.h"

namespace quillfab {

namespace {

using vec3 = quill::Vector<double, 3>;

constexpr size_t kMaxCells = 10000000;
constexpr int kAttempts = 100;

std::runtime_error too_fine()
{
    return std::runtime_error(quill::format_helper("grid resolution is too fine, exceeded %d nodes", int(kMaxCells)));
}

// A grid index from a coordinate in grid units, refused when it does not fit
// in 32 bits with room for the two extra layers above and below.
int grid_index(double x)
{
    if (!(std::fabs(x) < double(std::numeric_limits<int>::max() - 4)))
        throw too_fine();
    return int(x);
}

}  // namespace

cubic_crystal_t::cubic_crystal_t(double spacing_, quill::Vector<double, 3> origin_)
    : spacing(spacing_), inv_spacing(1.0 / spacing_), origin(origin_)
{
    if (!(spacing > 0) || !std::isfinite(spacing) || !std::isfinite(inv_spacing))
        throw std::invalid_argument(
            quill::format_helper("crystal lattice spacing must be positive and finite, not %g", spacing));
}

cubic_crystal_t::~cubic_crystal_t() = default;

quill::Vector<double, 3> cubic_crystal_t::position(const cell_t& c) const
{
    return origin + spacing * vec3(c[0], c[1], c[2]);
}

std::vector<cell_t> cubic_crystal_t::neighbors() const
{
    return face_neighbors();
}

double cubic_crystal_t::min_distance() const
{
    return spacing;
}

double cubic_crystal_t::packing_density() const
{
    return 0.5235987755982988;
}

cell_set_t cubic_crystal_t::rasterize(const std::vector<triangle_t<3>>& triangles) const
{
    cell_set_t cells;
    if (triangles.empty())
        return cells;

    const abb_tree_t<3, 2> tree(triangles);
    boost::random::mt19937 random(5489u);
    const double eps = spacing * 1e-5;
    const auto offset = [&]() {
        for (;;) {
            const double r = double(uint32_t(random()));
            const double o = -eps + (r / 4294967296.0) * 2 * eps;
            if (o < eps)
                return o;
        }
    };

    // A node on the surface itself (an axis-aligned box at round
    // coordinates puts whole rows of nodes on its faces) counts as inside,
    // the same way everywhere, as the nodes on a face across the columns
    // always did: within a millionth of a cell of the surface is on it, and
    // each column is cast as four rays a hair's breadth (eps) beside it, one
    // in each quadrant, a node being inside when it is inside for one of
    // them. A single jittered ray put the nodes on a face along the columns
    // in or out at random, giving ragged layers.
    const double on_surface = 1e-6;
    const box_t<3>& box = tree.box();
    const int x0 = grid_index(std::ceil((box.min[0] - origin[0]) * inv_spacing - on_surface));
    const int x1 = grid_index(std::floor((box.max[0] - origin[0]) * inv_spacing + on_surface));
    const int y0 = grid_index(std::ceil((box.min[1] - origin[1]) * inv_spacing - on_surface));
    const int y1 = grid_index(std::floor((box.max[1] - origin[1]) * inv_spacing + on_surface));
    const int z0 = grid_index(std::ceil((box.min[2] - origin[2]) * inv_spacing));
    const int z1 = grid_index(std::floor((box.max[2] - origin[2]) * inv_spacing));
    // Columns that find nothing still cost a query each: a grid far finer
    // than the object (a thin plate at a tiny spacing) would search for hours.
    if (x1 >= x0 && y1 >= y0 && double(x1 - x0 + 1) * double(y1 - y0 + 1) > double(kMaxCells))
        throw too_fine();

    const double quadrants[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    std::vector<ray_intersection_result_t<3>> crossings;
    std::vector<int> column, ray_nodes, common;
    for (int ix = x0; ix <= x1; ++ix) {
        for (int iy = y0; iy <= y1; ++iy) {
            for (int q = 0; q < 4; ++q) {
                vec3 bottom = position(cell_t(ix, iy, z0 - 2));
                vec3 top = position(cell_t(ix, iy, z1 + 2));
                for (int axis = 0; axis < 2; ++axis) {
                    bottom[axis] += quadrants[q][axis] * eps;
                    top[axis] += quadrants[q][axis] * eps;
                }
                bool even = false;
                for (int attempt = 0; attempt < kAttempts && !even; ++attempt) {
                    // Retries move the ray by at most a tenth of eps, so it
                    // stays in its quadrant.
                    vec3 a = bottom, b = top;
                    for (int axis = 0; axis < 3; ++axis) {
                        a[axis] += offset() / 10;
                        b[axis] += offset() / 10;
                    }
                    crossings.clear();
                    tree.ray_intersection(a, b, crossings);
                    even = crossings.size() % 2 == 0;
                }
                if (!even)
                    throw std::runtime_error(
                        "uneven number of intersections through object, mesh is open or non-manifold.");
                std::sort(crossings.begin(), crossings.end(),
                          [](const ray_intersection_result_t<3>& p, const ray_intersection_result_t<3>& r) {
                              return p.t < r.t;
                          });
                ray_nodes.clear();
                for (size_t m = 0; m + 1 < crossings.size(); m += 2) {
                    const double k0 = std::ceil((crossings[m].point[2] - origin[2]) * inv_spacing - on_surface);
                    const double k1 = std::floor((crossings[m + 1].point[2] - origin[2]) * inv_spacing + on_surface);
                    // Pairs of one column never share a node (but at a
                    // touching point), so the count is known before listing.
                    if (k1 >= k0 && double(cells.size()) + (k1 - k0 + 1) > double(kMaxCells))
                        throw too_fine();
                    for (int k = grid_index(k0); k <= int(k1); ++k)
                        ray_nodes.push_back(k);
                }
                std::sort(ray_nodes.begin(), ray_nodes.end());
                common.clear();
                std::set_union(column.begin(), column.end(), ray_nodes.begin(), ray_nodes.end(),
                               std::back_inserter(common));
                column.swap(common);
            }
            for (int k : column)
                cells.insert(cell_t(ix, iy, k));
            column.clear();
            if (cells.size() > kMaxCells)
                throw too_fine();
        }
    }
    return cells;
}

cell_set_t cubic_crystal_t::rasterize_surface(const std::vector<triangle_t<3>>& triangles) const
{
    cell_set_t cells;
    const vec3 half(spacing / 2, spacing / 2, spacing / 2);
    for (const triangle_t<3>& tri : triangles) {
        vec3 q[3];
        const vec3* p[3] = {&tri.p0, &tri.p1, &tri.p2};
        for (int i = 0; i < 3; ++i) {
            for (int a = 0; a < 3; ++a)
                q[i][a] = ((*p[i])[a] - origin[a] + half[a]) * inv_spacing;
        }
        vec3 n = (q[1] - q[0]).cross(q[2] - q[0]);
        const double length = n.length();
        n = length == 0 ? vec3(1, 0, 0) : n / length;

        vec3 critical;
        for (int a = 0; a < 3; ++a)
            critical[a] = n[a] > 0 ? 1 : 0;
        const double d1 = n.dot(critical - q[0]);
        const double d2 = n.dot(vec3(1, 1, 1) - critical - q[0]);

        // Nine edge tests: per edge, its normals in the (y, z), (z, x) and
        // (x, y) projections, each with its offset.
        struct edge_test
        {
            int u, v;  // the projection's axes
            double nu, nv, offset;
        };
        edge_test tests[9];
        const double sx = n[0] >= 0 ? 1 : -1, sy = n[1] >= 0 ? 1 : -1, sz = n[2] >= 0 ? 1 : -1;
        for (int i = 0; i < 3; ++i) {
            const vec3 e = q[(i + 1) % 3] - q[i];
            const edge_test candidates[3] = {
                {1, 2, -e[2] * sx, e[1] * sx, 0}, {2, 0, -e[0] * sy, e[2] * sy, 0}, {0, 1, -e[1] * sz, e[0] * sz, 0}};
            for (int j = 0; j < 3; ++j) {
                edge_test t = candidates[j];
                t.offset = -(t.nu * q[i][t.u] + t.nv * q[i][t.v]) + std::max(0.0, t.nu) + std::max(0.0, t.nv);
                tests[3 * i + j] = t;
            }
        }

        int lo[3], hi[3];
        for (int a = 0; a < 3; ++a) {
            lo[a] = grid_index(std::floor(std::min({q[0][a], q[1][a], q[2][a]})));
            hi[a] = grid_index(std::floor(std::max({q[0][a], q[1][a], q[2][a]})));
        }
        for (int x = lo[0]; x <= hi[0]; ++x) {
            for (int y = lo[1]; y <= hi[1]; ++y) {
                for (int z = lo[2]; z <= hi[2]; ++z) {
                    const vec3 c(x, y, z);
                    const double np = n.dot(c);
                    if ((np + d1) * (np + d2) > 0)
                        continue;
                    bool inside = true;
                    for (const edge_test& t : tests) {
                        if (t.nu * c[t.u] + t.nv * c[t.v] + t.offset < 0) {
                            inside = false;
                            break;
                        }
                    }
                    if (inside)
                        cells.insert(cell_t(x, y, z));
                }
            }
        }
    }
    return cells;
}

}  // namespace quillfab
