#include "quill/ImplicitOffset.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <queue>
#include <unordered_map>
#include <utility>
#include <vector>

#include "quill/Contour.h"
#include "quill/Debug.h"
#include "quill/FastSweep.h"
#include "quill/Rasterize.h"

namespace quill {

namespace {

using TV = Vector<double, 3>;

// The level set of the mesh with its zero level moved by `distance`.
Ref<Levelset<3>> moved_levelset(const TriMesh& mesh, double distance, double dx)
{
    const auto topology = make_ref<TriangleMesh>(mesh.elements());
    const auto ls = rasterize(*topology, mesh.X(), dx, true, false, -1);
    offset_surface(*ls, distance, true, -1);
    return ls;
}

Ref<TriMesh> mesh_of(const ContourMesh& contour)
{
    return make_ref<TriMesh>(*std::get<0>(contour), std::get<1>(contour));
}

}  // namespace

Ref<TriMesh> offset_implicit(const TriMesh& mesh, double distance, int resolution)
{
    QUILL_ASSERT("quill::offset_implicit", resolution >= 1);
    const auto box = mesh.bounding_box();
    if (mesh.n_faces() == 0 || !(box.min[0] <= box.max[0])) return make_ref<TriMesh>();
    return offset_implicit(mesh, distance, (box.max - box.min).length() / resolution);
}

Ref<TriMesh> offset_implicit(const TriMesh& mesh, double distance, double spacing)
{
    QUILL_ASSERT("quill::offset_implicit", spacing > 0 && std::isfinite(spacing) && std::isfinite(distance));
    if (mesh.n_faces() == 0) return make_ref<TriMesh>();
    const auto ls = moved_levelset(mesh, distance, spacing);
    return mesh_of(dualcontour(*ls->grid, ls->values));
}

Ref<TriMesh> hollow(const TriMesh& mesh, double wall, double spacing)
{
    const char* const function = "quill::hollow";
    QUILL_ASSERT(function, wall > 0 && std::isfinite(wall));
    QUILL_ASSERT(function, spacing > 0 && std::isfinite(spacing));
    QUILL_ASSERT(function, mesh.volume() > 0);
    const auto ls = moved_levelset(mesh, -wall, spacing);
    const auto inner = mesh_of(dualcontour(*ls->grid, ls->values));
    inner->invert();
    auto shell = mesh.copy();
    shell->add_mesh(*inner);
    return shell;
}

// The 2-D implicit offset: the signed distance to the rings sampled on a
// dense grid (exact near the segments, carried outward with the nearest
// segment of each node), its sign by even-odd filling along the grid rows,
// and marching squares on the distance less the offset.

namespace {

using TV2 = Vector<double, 2>;

struct Side
{
    TV2 a, b;
};

double distance_to(const Side& s, const TV2& p)
{
    const TV2 ab = s.b - s.a;
    const double len2 = ab.squared_length();
    const double t = len2 > 0 ? std::min(1.0, std::max(0.0, (p - s.a).dot(ab) / len2)) : 0.0;
    return (p - (s.a + t * ab)).length();
}

class Grid
{
public:
    Grid(const TV2& origin, double dx, int nx, int ny) : origin(origin), dx(dx), nx(nx), ny(ny) {}

    TV2 node(int i, int j) const { return TV2(origin[0] + i * dx, origin[1] + j * dx); }
    size_t at(int i, int j) const { return static_cast<size_t>(j) * static_cast<size_t>(nx) + static_cast<size_t>(i); }
    size_t size() const { return static_cast<size_t>(nx) * static_cast<size_t>(ny); }

    const TV2 origin;
    const double dx;
    const int nx, ny;
};

// The unsigned distance from every node to the nearest segment: exact within
// a cell of each segment, elsewhere the distance to the nearest segment of a
// neighbour, settled nearest first.
std::vector<double> unsigned_distances(const Grid& g, const std::vector<Side>& segments)
{
    std::vector<double> dist(g.size(), std::numeric_limits<double>::infinity());
    std::vector<int> nearest(g.size(), -1);
    using Entry = std::pair<double, size_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> front;
    for (size_t s = 0; s < segments.size(); ++s) {
        const Side& seg = segments[s];
        const auto lo = [&](int axis) {
            return std::max(0, int(std::floor((std::min(seg.a[axis], seg.b[axis]) - g.origin[axis]) / g.dx)) - 1);
        };
        const auto hi = [&](int axis, int n) {
            return std::min(n - 1, int(std::ceil((std::max(seg.a[axis], seg.b[axis]) - g.origin[axis]) / g.dx)) + 1);
        };
        const int i0 = lo(0), i1 = hi(0, g.nx), j0 = lo(1), j1 = hi(1, g.ny);
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i) {
                const double d = distance_to(seg, g.node(i, j));
                const size_t k = g.at(i, j);
                if (d < dist[k]) {
                    dist[k] = d;
                    nearest[k] = int(s);
                }
            }
    }
    for (size_t k = 0; k < dist.size(); ++k)
        if (nearest[k] >= 0) front.emplace(dist[k], k);
    while (!front.empty()) {
        const auto [d, k] = front.top();
        front.pop();
        if (d > dist[k]) continue;
        const int i = int(k % size_t(g.nx)), j = int(k / size_t(g.nx));
        const Side& seg = segments[size_t(nearest[k])];
        for (int dj = -1; dj <= 1; ++dj)
            for (int di = -1; di <= 1; ++di) {
                const int ni = i + di, nj = j + dj;
                if ((di == 0 && dj == 0) || ni < 0 || nj < 0 || ni >= g.nx || nj >= g.ny) continue;
                const size_t n = g.at(ni, nj);
                const double e = distance_to(seg, g.node(ni, nj));
                if (e < dist[n]) {
                    dist[n] = e;
                    nearest[n] = nearest[k];
                    front.emplace(e, n);
                }
            }
    }
    return dist;
}

// Whether each node lies inside the rings by even-odd filling: along each
// grid row, the crossings of the segments that span the row's height (lower
// end included, upper end not).
std::vector<char> inside_nodes(const Grid& g, const std::vector<Side>& segments)
{
    std::vector<std::vector<double>> crossings(size_t(g.ny));
    for (const Side& s : segments) {
        const TV2& lo = s.a[1] <= s.b[1] ? s.a : s.b;
        const TV2& hi = s.a[1] <= s.b[1] ? s.b : s.a;
        if (!(lo[1] < hi[1])) continue;
        const int j0 = std::max(0, int(std::ceil((lo[1] - g.origin[1]) / g.dx)) - 1);
        const int j1 = std::min(g.ny - 1, int(std::floor((hi[1] - g.origin[1]) / g.dx)) + 1);
        for (int j = j0; j <= j1; ++j) {
            const double y = g.origin[1] + j * g.dx;
            if (y < lo[1] || y >= hi[1]) continue;
            crossings[size_t(j)].push_back(lo[0] + (y - lo[1]) / (hi[1] - lo[1]) * (hi[0] - lo[0]));
        }
    }
    std::vector<char> inside(g.size(), 0);
    for (int j = 0; j < g.ny; ++j) {
        std::vector<double>& xs = crossings[size_t(j)];
        std::sort(xs.begin(), xs.end());
        size_t passed = 0;
        for (int i = 0; i < g.nx; ++i) {
            const double x = g.origin[0] + i * g.dx;
            while (passed < xs.size() && xs[passed] < x) ++passed;
            inside[g.at(i, j)] = passed % 2 == 1;
        }
    }
    return inside;
}

// The rings of the level phi = 0 by marching squares: outer rings counter-
// clockwise, holes clockwise (the side phi < 0 on the left). The nodes on the
// grid's border must have phi > 0, so that every ring closes.
std::vector<std::vector<TV2>> zero_rings(const Grid& g, const std::vector<double>& phi)
{
    std::unordered_map<int64_t, int> point_of_edge;
    std::vector<TV2> points;
    const auto crossing = [&](int i0, int j0, int i1, int j1) {
        const int64_t key = (int64_t(std::min(j0, j1)) * g.nx + std::min(i0, i1)) * 2 + (i0 == i1 ? 1 : 0);
        const auto found = point_of_edge.find(key);
        if (found != point_of_edge.end()) return found->second;
        const double va = phi[g.at(i0, j0)], vb = phi[g.at(i1, j1)];
        const double t = va / (va - vb);
        const TV2 pa = g.node(i0, j0), pb = g.node(i1, j1);
        points.push_back(pa + t * (pb - pa));
        const int id = int(points.size()) - 1;
        point_of_edge.emplace(key, id);
        return id;
    };
    std::vector<int> next;
    for (int j = 0; j + 1 < g.ny; ++j)
        for (int i = 0; i + 1 < g.nx; ++i) {
            const int ci[4] = {i, i + 1, i + 1, i};
            const int cj[4] = {j, j, j + 1, j + 1};
            bool in[4];
            int count = 0;
            double centre = 0;
            for (int k = 0; k < 4; ++k) {
                const double v = phi[g.at(ci[k], cj[k])];
                in[k] = v < 0;
                count += in[k];
                centre += v;
            }
            if (count == 0 || count == 4) continue;
            // Around the cell counter-clockwise: crossings leaving the inside
            // and entering it, alternating. At a saddle the inside corners
            // join through the centre when it is inside.
            int ids[4];
            bool leaving[4];
            int n = 0;
            for (int k = 0; k < 4; ++k) {
                const int l = (k + 1) % 4;
                if (in[k] == in[l]) continue;
                ids[n] = crossing(ci[k], cj[k], ci[l], cj[l]);
                leaving[n++] = in[k];
            }
            const int step = n == 4 && centre >= 0 ? n - 1 : 1;
            for (int k = 0; k < n; ++k) {
                if (!leaving[k]) continue;
                const int p = ids[k], q = ids[(k + step) % n];
                if (int(next.size()) <= std::max(p, q)) next.resize(size_t(std::max(p, q)) + 1, -1);
                next[size_t(p)] = q;
            }
        }
    std::vector<std::vector<TV2>> rings;
    std::vector<char> used(points.size(), 0);
    const double close = 1e-9 * g.dx;
    for (size_t start = 0; start < points.size(); ++start) {
        if (used[start] || start >= next.size() || next[start] < 0) continue;
        std::vector<TV2> ring;
        int p = int(start);
        while (p >= 0 && !used[size_t(p)]) {
            used[size_t(p)] = 1;
            const TV2& x = points[size_t(p)];
            if (ring.empty() || (x - ring.back()).length() > close) ring.push_back(x);
            p = size_t(p) < next.size() ? next[size_t(p)] : -1;
        }
        if (ring.size() > 1 && (ring.front() - ring.back()).length() <= close) ring.pop_back();
        if (ring.size() >= 3) rings.push_back(std::move(ring));
    }
    return rings;
}

}  // namespace

Nested<Vector<double, 2>> offset_implicit(const Nested<Vector<double, 2>>& polygons, double distance, int resolution)
{
    const char* const function = "quill::offset_implicit";
    QUILL_ASSERT(function, resolution >= 1);
    QUILL_ASSERT(function, std::isfinite(distance));
    std::vector<Side> segments;
    TV2 lo(std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity());
    TV2 hi = -lo;
    for (int r = 0; r < polygons.size(); ++r) {
        const RawArray<TV2> ring = polygons[r];
        if (ring.size() < 2) continue;
        for (int k = 0; k < ring.size(); ++k) {
            QUILL_ASSERT(function, std::isfinite(ring[k][0]) && std::isfinite(ring[k][1]));
            segments.push_back({ring[k], ring[(k + 1) % ring.size()]});
            for (int a = 0; a < 2; ++a) {
                lo[a] = std::min(lo[a], ring[k][a]);
                hi[a] = std::max(hi[a], ring[k][a]);
            }
        }
    }
    if (segments.empty()) return Nested<TV2>();
    // The grid covers the offset region and two cells more, so that its
    // border lies outside; its spacing follows the region's diagonal.
    const double grow = std::max(distance, 0.0);
    const TV2 extent = hi - lo + TV2(2 * grow, 2 * grow);
    const double dx = extent.length() / resolution;
    if (!(dx > 0)) return Nested<TV2>();
    const double margin = grow + 2 * dx;
    const TV2 origin = lo - TV2(margin, margin);
    const Grid g(origin, dx, int(std::ceil((hi[0] - lo[0] + 2 * margin) / dx)) + 1,
                 int(std::ceil((hi[1] - lo[1] + 2 * margin) / dx)) + 1);

    const std::vector<double> dist = unsigned_distances(g, segments);
    const std::vector<char> inside = inside_nodes(g, segments);
    std::vector<double> phi(g.size());
    for (size_t k = 0; k < phi.size(); ++k) {
        phi[k] = (inside[k] ? -dist[k] : dist[k]) - distance;
        // A node on the level counts as outside, a little off it, so that no
        // crossing falls onto a node twice.
        if (phi[k] == 0) phi[k] = 1e-7 * dx;
    }
    return Nested<TV2>::from_lists(zero_rings(g, phi));
}

}  // namespace quill
