#include "quill/bridge/Shrinkwrap.h"

#include "quill/Levelset.h"
#include "quill/TriMesh.h"
#include "quill/TriangleMesh.h"
#include "quill/Contour.h"
#include "quill/Debug.h"
#include "quill/FastSweep.h"
#include "quill/bridge/MeshProcessing.h"
#include "quill/Rasterize.h"

#include "fab/intersections/face_depth.h"
#include "fab/mesh/decimate.h"
#include "fab/cutting/part.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <limits>
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quill {

namespace {

using TV = Vector<double, 3>;
using TV2 = Vector<double, 2>;

const char* const function = "quill::shrinkwrap";

// The band of a wrap in cells of the 2-D field: 1.01 (1 + sqrt 1/2), the root
// and the sum in single precision.
double band_2d(double dx)
{
    const float k = 1.0f + std::sqrt(0.5f);
    return 1.01 * static_cast<double>(k) * dx;
}

// Bytes per cell at the wrap's peak: the values, the sweep's arrival times and
// heap, the grid's block index and the second field while the first surface
// is still held.
constexpr double bytes_per_cell = 48;

Ref<TriMesh> mesh_of(const ContourMesh& contour)
{
    return make_ref<TriMesh>(*std::get<0>(contour), std::get<1>(contour));
}

bool closed_and_manifold(const TriMesh& mesh)
{
    for (auto e : mesh.edges()) {
        if (!mesh.status(e).deleted() && mesh.is_boundary(e)) return false;
    }
    for (auto v : mesh.vertices()) {
        if (!mesh.status(v).deleted() && !mesh.is_manifold(v)) return false;
    }
    return true;
}

// The zero level as a mesh: dual contouring, or marching cubes where dual
// contouring pinches the surface at a saddle inside one cell (the converted
// mesh would then be open or non-manifold there).
Ref<TriMesh> contour(const Levelset<3>& ls)
{
    Ref<TriMesh> mesh = mesh_of(dualcontour(*ls.grid, ls.values));
    if (closed_and_manifold(*mesh)) return mesh;
    return mesh_of(marching_cubes(*ls.grid, ls.values));
}

void decimate_fully(TriMesh& mesh, double tolerance)
{
    decimate(mesh, std::numeric_limits<int>::max(), 10, tolerance, 0.01);
    mesh.garbage_collection();
}

// The outer ring of every piece the closed rings make (holes dropped).
Nested<TV2> outer_rings(const std::vector<std::vector<TV2>>& rings)
{
    const quillfab::part_list_t oriented = quillfab::make_parts(rings, 0, 0, 0);
    QUILL_ASSERT(function, oriented.size());
    std::vector<std::vector<TV2>> outers;
    outers.reserve(oriented.size());
    for (const auto& part : oriented) outers.push_back(part->polygons.front());
    return Nested<TV2>::from_lists(outers);
}

}  // namespace

double shrinkwrap_spacing(double d, double lo, double hi)
{
    const double c = std::min(d / 2, hi);
    return c <= lo ? lo : c;
}

double shrinkwrap_memory_budget()
{
    double available = -1;
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    double kib = 0;
    std::string unit;
    while (meminfo >> key >> kib >> unit) {
        if (key == "MemAvailable:") {
            available = kib * 1024;
            break;
        }
    }
    if (available < 0) {
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long page = sysconf(_SC_PAGE_SIZE);
        available = pages > 0 && page > 0 ? static_cast<double>(pages) * static_cast<double>(page) : 1e9;
    }
    return 0.5 * available;
}

double shrinkwrap_memory_estimate(const TriangleMesh& mesh, RawArray<const TV> X, double d, double dx)
{
    // The fields hold the cells within the dilation and its band of the
    // surface, in blocks of 4 x 4 x 4 cells. Count the boxes of side S (a
    // block, or the reach when that is larger) that the surface passes and
    // their neighbours, and take every cell of them: about one and a half
    // times the cells near a flat surface, and still an upper bound around
    // thin features and sharp corners. Counting stops once the estimate
    // passes the budget.
    const double budget = shrinkwrap_memory_budget();
    const double g = band_margin(dx);
    const double x = std::max(d / 2, g);
    const double reach = x + g + 4 * dx;
    const double S = std::max(4 * dx, reach);
    const double per_side = S / dx;
    const double box_bytes = per_side * per_side * per_side * bytes_per_cell;
    const double infinite = std::numeric_limits<double>::infinity();
    using Key = Vector<int64_t, 3>;
    auto pack = [](const Key& k) {
        const auto c = [](int64_t v) { return static_cast<uint64_t>(v + (int64_t(1) << 20)) & 0x1FFFFF; };
        return c(k[0]) | (c(k[1]) << 21) | (c(k[2]) << 42);
    };
    std::unordered_set<uint64_t> passed;
    std::unordered_set<uint64_t> near;
    auto add = [&](const TV& p) {
        const Key k(static_cast<int64_t>(std::floor(p[0] / S)), static_cast<int64_t>(std::floor(p[1] / S)),
                    static_cast<int64_t>(std::floor(p[2] / S)));
        if (!passed.insert(pack(k)).second) return true;
        for (int a = -1; a <= 1; ++a) {
            for (int b = -1; b <= 1; ++b) {
                for (int c = -1; c <= 1; ++c) near.insert(pack(Key(k[0] + a, k[1] + b, k[2] + c)));
            }
        }
        return static_cast<double>(near.size()) * box_bytes <= budget;
    };
    if (!(box_bytes < budget) || !std::isfinite(S / dx)) return infinite;
    for (const auto& t : mesh.elements) {
        const TV& a = X[t[0]];
        const TV& b = X[t[1]];
        const TV& c = X[t[2]];
        const double longest = std::max({(b - a).length(), (c - b).length(), (a - c).length()});
        const double steps = std::ceil(2 * longest / S);
        if (!(steps < 1e6)) return infinite;
        const int n = std::max(1, static_cast<int>(steps));
        for (int i = 0; i <= n; ++i) {
            for (int j = 0; i + j <= n; ++j) {
                const double u = static_cast<double>(i) / n;
                const double v = static_cast<double>(j) / n;
                if (!add(a + u * (b - a) + v * (c - a))) return infinite;
            }
        }
    }
    return static_cast<double>(near.size()) * box_bytes;
}

Ref<TriMesh> shrinkwrap(const TriangleMesh& mesh, RawArray<const TV> X, double d, double lo, double hi, double t1,
                        double t2)
{
    QUILL_ASSERT(function, mesh.nodes()<=X.size());
    const double dx = shrinkwrap_spacing(d, lo, hi);
    QUILL_ASSERT(function, dx > 0 && std::isfinite(dx));
    const double g = band_margin(dx);
    const double x = std::max(d / 2, g);
    if (mesh.elements.size() == 0) return make_ref<TriMesh>();

    // Refuse early what cannot fit: an allocation that overcommits would
    // not fail here but end the process once the pages are touched.
    const double needed = shrinkwrap_memory_estimate(mesh, X, d, dx);
    if (!(needed <= shrinkwrap_memory_budget())) throw std::bad_alloc();

    // Dilate: the distance from the input swept out to the dilation and its
    // band, its zero level moved out to x.
    Ref<TriMesh> outer = make_ref<TriMesh>();
    {
        // Unsigned distances have no zero crossing for a sweep to start
        // from, so the field starts as a shell one cell thick around every
        // triangle (closed whether or not the input is: every point of a
        // triangle has a cell centre within its reach) and is swept outward
        // from the shell's surface; its values then count from the shell,
        // one cell beyond the input.
        const double shell = dx;
        Array<double> thickness(X.size());
        for (double& t : thickness) t = shell;
        const Ref<Levelset<3>> L1 = rasterize_thick_shell(mesh, X, thickness, dx, -1);
        fast_sweep(*L1, Box<double>(0, x + g), false, true);
        if (L1->grid->cells() >= INT_MAX / 2) throw std::bad_alloc();
        const float shift = static_cast<float>((x - shell) / dx);
        for (float& v : L1->values) v -= shift;
        L1->range = Box<double>(0, 0);
        const Ref<TriMesh> W = contour(*L1);
        outer = quillfab::extract_depth(*W, 0);
    }
    decimate_fully(*outer, t1);

    // Erode back by x - g/2: the signed distance of the outer skin swept
    // inward and its zero level moved in.
    Ref<TriMesh> F = make_ref<TriMesh>();
    {
        const auto topology = make_ref<TriangleMesh>(outer->elements());
        const Ref<Levelset<3>> L2 = rasterize(*topology, outer->X(), dx, true, false, -1);
        fast_sweep(*L2, Box<double>(-(x - g / 2) - g, 0), false, true);
        const float shift = static_cast<float>((x - g / 2) / dx);
        for (float& v : L2->values) v += shift;
        outer = make_ref<TriMesh>();
        F = contour(*L2);
    }
    for (int pass = 0; pass < 3; ++pass) {
        const int c = decimate(*F, static_cast<int>(F->n_vertices()), 10, t2, 0.01);
        F->garbage_collection();
        if (c == 0) break;
    }
    return repair(*F, 1e-5);
}

Ref<TriMesh> shrinkwrap(const TriMesh& mesh, double d, double lo, double hi, double t1, double t2)
{
    const auto topology = make_ref<TriangleMesh>(mesh.elements());
    return shrinkwrap(*topology, mesh.X(), d, lo, hi, t1, t2);
}

// == 2-D ======================================================================

Nested<TV2> shrinkwrap(const SegmentMesh& mesh, RawArray<const TV2> X, double d, double lo, double hi)
{
    QUILL_ASSERT(function, mesh.nodes()<=X.size());
    const double dx = shrinkwrap_spacing(d, lo, hi);
    QUILL_ASSERT(function, dx > 0 && std::isfinite(dx));
    const double g = band_2d(dx);
    const double x = std::max(d / 2, g);
    const double reach = x + g;

    // A dense grid over the segments with a margin beyond the reach, so that
    // the contour lies inside it and closes.
    TV2 lo_corner(std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
    TV2 hi_corner(-std::numeric_limits<double>::max(), -std::numeric_limits<double>::max());
    for (const auto& s : mesh.elements) {
        for (int k = 0; k < 2; ++k) {
            const TV2& p = X[s[k]];
            for (int i = 0; i < 2; ++i) {
                lo_corner[i] = std::min(lo_corner[i], p[i]);
                hi_corner[i] = std::max(hi_corner[i], p[i]);
            }
        }
    }
    std::vector<std::vector<TV2>> rings;
    if (mesh.elements.size() > 0) {
        const double margin = reach + 2 * dx;
        const TV2 origin(lo_corner[0] - margin, lo_corner[1] - margin);
        const double wx = (hi_corner[0] - lo_corner[0] + 2 * margin) / dx;
        const double wy = (hi_corner[1] - lo_corner[1] + 2 * margin) / dx;
        if (!(wx * wy * 12 <= shrinkwrap_memory_budget()) || wx * wy >= INT_MAX / 2) throw std::bad_alloc();
        const int nx = static_cast<int>(std::ceil(wx)) + 1;
        const int ny = static_cast<int>(std::ceil(wy)) + 1;
        const float far = static_cast<float>((reach + dx) / dx);
        std::vector<float> value(static_cast<size_t>(nx) * ny, far);
        auto at = [nx](int i, int j) { return static_cast<size_t>(j) * nx + i; };

        // The unsigned distance to the segments within the reach, in cells.
        const int r = static_cast<int>(std::ceil(reach / dx)) + 1;
        for (const auto& s : mesh.elements) {
            const TV2& a = X[s[0]];
            const TV2& b = X[s[1]];
            const TV2 ab = b - a;
            const double len2 = ab.squared_length();
            const int i0 = std::max(0, static_cast<int>(std::floor((std::min(a[0], b[0]) - origin[0]) / dx)) - r);
            const int i1 = std::min(nx - 1, static_cast<int>(std::ceil((std::max(a[0], b[0]) - origin[0]) / dx)) + r);
            const int j0 = std::max(0, static_cast<int>(std::floor((std::min(a[1], b[1]) - origin[1]) / dx)) - r);
            const int j1 = std::min(ny - 1, static_cast<int>(std::ceil((std::max(a[1], b[1]) - origin[1]) / dx)) + r);
            for (int j = j0; j <= j1; ++j) {
                for (int i = i0; i <= i1; ++i) {
                    const TV2 p(origin[0] + i * dx, origin[1] + j * dx);
                    const double t = len2 > 0 ? std::min(1.0, std::max(0.0, (p - a).dot(ab) / len2)) : 0.0;
                    const float dist = static_cast<float>((p - (a + t * ab)).length() / dx);
                    float& v = value[at(i, j)];
                    if (dist < v) v = dist;
                }
            }
        }
        const float shift = static_cast<float>(x / dx);
        for (float& v : value) v -= shift;

        // Marching squares: a point on every grid edge whose ends differ in
        // sign (0 counts as inside), and in each cell segments that keep the
        // inside on their left, so outer rings run counter-clockwise.
        std::unordered_map<int64_t, int> point_of_edge;
        std::vector<TV2> points;
        auto crossing = [&](int i0, int j0, int i1, int j1) {
            const int64_t key = (static_cast<int64_t>(std::min(j0, j1)) * nx + std::min(i0, i1)) * 2 + (i0 == i1 ? 1 : 0);
            const auto found = point_of_edge.find(key);
            if (found != point_of_edge.end()) return found->second;
            const double va = value[at(i0, j0)];
            const double vb = value[at(i1, j1)];
            const double t = va / (va - vb);
            const TV2 pa(origin[0] + i0 * dx, origin[1] + j0 * dx);
            const TV2 pb(origin[0] + i1 * dx, origin[1] + j1 * dx);
            points.push_back(pa + t * (pb - pa));
            const int id = static_cast<int>(points.size()) - 1;
            point_of_edge.emplace(key, id);
            return id;
        };
        std::vector<int> next;
        auto link = [&next](int p, int q) {
            if (static_cast<int>(next.size()) <= std::max(p, q)) next.resize(static_cast<size_t>(std::max(p, q)) + 1, -1);
            next[static_cast<size_t>(p)] = q;
        };
        for (int j = 0; j + 1 < ny; ++j) {
            for (int i = 0; i + 1 < nx; ++i) {
                const int ci[4] = {i, i + 1, i + 1, i};
                const int cj[4] = {j, j, j + 1, j + 1};
                bool inside[4];
                int count = 0;
                for (int k = 0; k < 4; ++k) {
                    inside[k] = value[at(ci[k], cj[k])] <= 0;
                    count += inside[k];
                }
                if (count == 0 || count == 4) continue;
                // Around the cell counter-clockwise: crossings leaving the
                // inside (p) and entering it (q), alternating.
                std::vector<int> ids;
                std::vector<bool> leaving;
                for (int k = 0; k < 4; ++k) {
                    const int l = (k + 1) % 4;
                    if (inside[k] == inside[l]) continue;
                    ids.push_back(crossing(ci[k], cj[k], ci[l], cj[l]));
                    leaving.push_back(inside[k]);
                }
                const int n = static_cast<int>(ids.size());
                double centre = 0;
                for (int k = 0; k < 4; ++k) centre += value[at(ci[k], cj[k])];
                // A saddle: the inside corners meet through the centre when
                // it is inside, else each is cut off on its own.
                const int step = n == 4 && centre > 0 ? n - 1 : 1;
                for (int k = 0; k < n; ++k) {
                    if (!leaving[static_cast<size_t>(k)]) continue;
                    link(ids[static_cast<size_t>(k)], ids[static_cast<size_t>((k + step) % n)]);
                }
            }
        }
        std::vector<char> used(points.size(), 0);
        for (size_t start = 0; start < points.size(); ++start) {
            if (used[start] || start >= next.size() || next[start] < 0) continue;
            std::vector<TV2> ring;
            int p = static_cast<int>(start);
            while (p >= 0 && !used[static_cast<size_t>(p)]) {
                used[static_cast<size_t>(p)] = 1;
                ring.push_back(points[static_cast<size_t>(p)]);
                p = static_cast<size_t>(p) < next.size() ? next[static_cast<size_t>(p)] : -1;
            }
            if (ring.size() >= 3) rings.push_back(std::move(ring));
        }
    }
    return outer_rings(rings);
}

Nested<TV2> shrinkwrap(const Nested<TV2>& polygons, double d, double lo, double hi)
{
    // Every polygon as a closed loop of segments over the flat point array.
    Array<Vector<int, 2>> segments(polygons.flat.size());
    int k = 0;
    for (int i = 0; i < polygons.size(); ++i) {
        const int start = polygons.offsets[i];
        const int n = polygons.size(i);
        for (int j = 0; j < n; ++j) segments[k++] = Vector<int, 2>(start + j, start + (j + 1) % n);
    }
    const auto mesh = make_ref<SegmentMesh>(segments);
    return shrinkwrap(*mesh, polygons.flat, d, lo, hi);
}

// == The fallback wrap ========================================================

Ref<TriMesh> shrinkwrap_with_coarser_retries(const TriMesh& mesh, double d, double spacing, double t1, double t2,
                                             int max_retries)
{
    std::cout << "Shrinkwrap " << d << ", " << spacing << ", " << t1 << ", " << t2 << std::endl;
    for (int attempt = 0;; ++attempt) {
        try {
            return shrinkwrap(mesh, d, spacing, spacing, t1, t2);
        } catch (const std::bad_alloc&) {
            if (attempt >= max_retries) throw;
            spacing *= 1.5;
            std::cout << "out of memory in shrinkwrap. Trying with increased spacing " << spacing << std::endl;
        }
    }
}

}  // namespace quill
