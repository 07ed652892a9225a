/*
 * Works out how plane rings nest, orients and thins them, cuts them with scan lines, and converts
 * them to and from segment meshes. Nesting runs in stages: signed areas give each ring its parent,
 * parents give the depth parity, and the parity decides which rings start a part and which way a
 * ring should run. The functions keep no state between calls except one process-wide flag that
 * limits a warning to its first occurrence.
 */
#include "quill/bridge/PolygonUtilities.h"

#include "quill/Debug.h"
#include "quill/Error.h"

#include "fab/polygon/polygon.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>

namespace quill {

namespace {

// Borrows the ring's storage without copying, so the view is good only while the ring lives and is
// not resized.
RawArray<const Vector<double, 2>> view(const Ring2& ring)
{
    return RawArray<const Vector<double, 2>>(ring.data(), static_cast<int>(ring.size()));
}

/// Drops points at which the turn from the last kept point to the next point
/// has a sine below sin(angle) in magnitude.
Ring2 simplify_coincident_ring(const Ring2& ring, double angle)
{
    Ring2 kept;
    if (ring.empty()) return kept;
    const double s = std::sin(angle);
    // Starting from the last point lets the first point be judged like the others, across the
    // closing edge.
    Vector<double, 2> a = ring.back();
    for (size_t i = 0; i < ring.size(); ++i) {
        const Vector<double, 2>& p = ring[i];
        const Vector<double, 2>& q = ring[(i + 1) % ring.size()];
        const Vector<double, 2> u = p - a, v = q - p;
        const double c = std::fabs(u[0] * v[1] - v[0] * u[1]);
        // The cross product is |u||v| times the sine of the turn, so lengths need no division.
        // From (0,0) via (1,0) to (2,0.01) it is 0.01; at an angle of 0.02 the left side is about
        // 0.02 and the point goes. A full reversal also has sine 0 and is dropped, while a
        // zero-length step compares 0 > 0 and is kept.
        if (u.length() * v.length() * s > c) continue;
        kept.push_back(p);
        // Moves on only for kept points, so small turns in a row add up against the last kept
        // point until one is large enough to stay.
        a = p;
    }
    return kept;
}

std::atomic<bool> g_open_polygon_warning_due{true};

}  // namespace

std::vector<double> polygon_areas(const Rings2& rings)
{
    std::vector<double> areas;
    areas.reserve(rings.size());
    for (const Ring2& ring : rings) areas.push_back(quillfab::signed_poly_area(ring));
    return areas;
}

std::vector<int> polygon_parents(const Rings2& rings, const std::vector<double>& areas)
{
    QUILL_ASSERT("quill::polygon_parents", areas.size() == rings.size());
    const int n = static_cast<int>(rings.size());
    std::vector<int> parents(n, -1);
    for (int i = 0; i < n; ++i) {
        if (rings[i].empty()) continue;
        for (int j = 0; j < n; ++j) {
            // A parent must be strictly larger, so rings of equal area never hold each other and a
            // parent chain cannot loop. The negated comparison also rejects an area that is not a
            // number.
            if (!(std::fabs(areas[j]) > std::fabs(areas[i])) || rings[j].empty()) continue;
            if (!quillfab::poly_is_inside(view(rings[i]), view(rings[j]))) continue;
            // Keeps the smallest container: for nested areas 100, 25 and 4, the innermost ring
            // lies in both others and gets the one with 25. On equal areas the lower index stays.
            if (parents[i] < 0 || std::fabs(areas[parents[i]]) > std::fabs(areas[j])) parents[i] = j;
        }
    }
    return parents;
}

std::vector<int> depth_parities(const std::vector<int>& parents)
{
    const int n = static_cast<int>(parents.size());
    std::vector<int> parity(n, -1);
    // A ring gets its parity once its parent has one, and each pass settles at least one more
    // level, so n passes suffice in any order. Parents {1, 2, -1} settle ring 2, then 1, then 0
    // and give {0, 1, 0}; a cycle stays at -1.
    for (int pass = 0; pass < n; ++pass) {
        for (int i = 0; i < n; ++i) {
            if (parents[i] < 0) {
                parity[i] = 0;
            } else if (parity[parents[i]] >= 0) {
                parity[i] = 1 - parity[parents[i]];
            }
        }
    }
    return parity;
}

std::vector<std::vector<int>> part_indices(const std::vector<int>& parents)
{
    const std::vector<int> parity = depth_parities(parents);
    const int n = static_cast<int>(parents.size());
    std::vector<std::vector<int>> groups;
    for (int i = 0; i < n; ++i) {
        // Skips holes and also rings with an unending parent chain. An island in a hole has parity
        // 0 and opens its own group: parents {-1, 0, 1} give {0, 1} and {2}.
        if (parity[i] != 0) continue;
        std::vector<int> group{i};
        for (int j = 0; j < n; ++j) {
            if (parents[j] == i) group.push_back(j);
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

Rings2 orient_polygons(const Rings2& rings)
{
    const std::vector<double> areas = polygon_areas(rings);
    const std::vector<int> parity = depth_parities(polygon_parents(rings, areas));
    Rings2 oriented = rings;
    for (size_t i = 0; i < rings.size(); ++i) {
        // A negative area means clockwise, which is wanted at odd depth only; a ring is reversed
        // when the two disagree. Area 0 counts as counter-clockwise.
        if (parity[i] != (areas[i] < 0 ? 1 : 0)) std::reverse(oriented[i].begin(), oriented[i].end());
    }
    return oriented;
}

Rings2 simplify_coincident_lines(const Rings2& rings, double angle)
{
    Rings2 result;
    for (const Ring2& ring : rings) {
        Ring2 simple = simplify_coincident_ring(ring, angle);
        if (simple.size() >= 3) result.push_back(std::move(simple));
    }
    return result;
}

std::vector<std::vector<Box<double>>> all_line_intersections(const Rings2& rings, const Vector<double, 2>& origin,
                                                             double spacing, int axis)
{
    QUILL_ASSERT("quill::all_line_intersections", axis == 0 || axis == 1);
    const double inv = 1 / spacing;
    const int a = axis, b = 1 - axis;
    // Moving the origin down slightly puts points that lie exactly on a scan line just past it, so
    // rounding does not decide their side.
    const Vector<double, 2> shift = origin - Vector<double, 2>(1e-9, 1e-9);
    std::vector<std::vector<double>> alphas;
    for (const Ring2& ring : rings) {
        if (ring.empty()) continue;
        for (size_t e = 0; e < ring.size(); ++e) {
            Vector<double, 2> lo_point = (e == 0 ? ring.back() : ring[e - 1]) - shift;
            Vector<double, 2> hi_point = ring[e] - shift;
            if (lo_point[a] > hi_point[a]) std::swap(lo_point, hi_point);
            const double lo_scaled = lo_point[a] * inv + 1, hi_scaled = hi_point[a] * inv + 1;
            if (!(lo_scaled > -1)) {  // truncated toward zero, lo is below 0
                debug::assertion_failed("quill::all_line_intersections", __FILE__, __LINE__, "lo>=0", nullptr);
            }
            const long lo = static_cast<long>(lo_scaled), hi = static_cast<long>(hi_scaled);
            // Edges that cross no line end here, among them those parallel to the lines, for which
            // the slope below would divide by zero.
            if (lo >= hi) continue;
            if (static_cast<long>(alphas.size()) < hi) alphas.resize(static_cast<size_t>(hi));
            const double slope = (hi_point[b] - lo_point[b]) / (hi_point[a] * inv - lo_point[a] * inv);
            for (long k = lo; k < hi; ++k) alphas[k].push_back(lo_point[b] + slope * (k - lo_point[a] * inv));
        }
    }
    std::vector<std::vector<Box<double>>> intervals(alphas.size());
    for (size_t k = 0; k < alphas.size(); ++k) {
        if (alphas[k].size() & 1) {
            debug::assertion_failed("quill::all_line_intersections", __FILE__, __LINE__, "!(alphas[k].size()&1)",
                                    nullptr);
        }
        std::sort(alphas[k].begin(), alphas[k].end());
        // Sorted crossings alternate between entering and leaving, over all rings together: 0, 2,
        // 5, 9 become the intervals 0 to 2 and 5 to 9, with the hole between them left out.
        for (size_t i = 0; i + 1 < alphas[k].size(); i += 2) intervals[k].push_back(Box<double>(alphas[k][i], alphas[k][i + 1]));
    }
    return intervals;
}

Tuple<Ref<SegmentMesh>, Array<Vector<double, 2>>> to_segment_mesh(const Rings2& rings, bool open)
{
    const Nested<Vector<double, 2>> nested = Nested<Vector<double, 2>>::from_lists(rings);
    Array<Vector<int, 2>> elements;
    for (int r = 0; r < nested.size(); ++r) {
        const int first = nested.offsets[r], end = nested.offsets[r + 1];
        // Without this skip, the closing segment of an empty ring would start at end - 1, a point
        // of the ring before it.
        if (first == end) continue;
        for (int i = first; i + 1 < end; ++i) elements.append(Vector<int, 2>(i, i + 1));
        // Indices count through the flat point array. Closed rings of 3 and 2 points give (0,1),
        // (1,2), (2,0), then (3,4), (4,3).
        if (!open) elements.append(Vector<int, 2>(end - 1, first));
    }
    return Tuple<Ref<SegmentMesh>, Array<Vector<double, 2>>>(make_ref<SegmentMesh>(elements), nested.flat);
}

Nested<int> get_polygon_elements(const SegmentMesh& mesh)
{
    const auto [closed, open] = mesh.polygons();
    // The flag is touched only when an open polyline exists, so clean meshes do not use up the
    // warning, and the atomic exchange lets just one of several threads print it.
    if (!open.empty() && g_open_polygon_warning_due.exchange(false)) {
        debug::warning("Open or nonmanifold polygon detected", "quill::get_polygon_elements", __FILE__, __LINE__);
    }
    return closed;
}

Rings2 quillfab_polygons(const SegmentMesh& mesh, const Array<Vector<double, 2>>& points)
{
    // Checked before the polygons are traced, so that no index read below can go past the point
    // array. Points that no segment names are allowed.
    if (mesh.nodes() > points.size()) {
        throw ValueError("quill::quillfab_polygons: a segment names point " + std::to_string(mesh.nodes() - 1) +
                         " of " + std::to_string(points.size()));
    }
    const Nested<int> polygons = get_polygon_elements(mesh);
    Rings2 rings(static_cast<size_t>(polygons.size()));
    for (int i = 0; i < polygons.size(); ++i) {
        for (const int index : polygons[i]) rings[i].push_back(points[index]);
    }
    return rings;
}

}  // namespace quill
