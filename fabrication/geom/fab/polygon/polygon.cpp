/*
 * Measures and queries closed rings and sets of rings: area, perimeter, centroid, distance,
 * nearest point, containment, self-crossing, and the stretches of a line or strip that lie inside.
 * Rings are plain point lists whose last point joins back to the first, so the loops wrap around.
 * Containment counts crossings of a long segment and keeps the parity, which ignores ring
 * direction, whereas areas and centroids add signed terms, so a hole must run opposite to its
 * outer ring to be subtracted. The line queries collect crossings ring by ring and pool them
 * before turning them into intervals, and the strip query builds on two such lines. Nothing is
 * kept between calls.
 */
#include "fab/polygon/polygon.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "fab/basics/abb_tree.h"
#include "fab/basics/error.h"
#include "fab/basics/intervals.h"
#include "fab/basics/segment.h"
#include "quill/Debug.h"

namespace quillfab {

namespace {

using Vec2 = quill::Vector<double, 2>;

/// Stands for "no distance yet" in the distance searches.
const double far_value = 1e10;

/// Retries of the sideways nudge of a line before giving up.
const int max_line_nudges = 200;

/// The previous point of a ring, cyclically.
int previous(int i, int n)
{
    // The branch is needed because (i - 1) % n gives -1 for i = 0 in C++.
    return i == 0 ? n - 1 : i - 1;
}

box_t<2> ring_box(const polygon_t& poly)
{
    box_t<2> box;
    for (const Vec2& p : poly)
        for (int a = 0; a < 2; ++a) {
            box.min[a] = std::min(box.min[a], p[a]);
            box.max[a] = std::max(box.max[a], p[a]);
        }
    return box;
}

/// The larger side of a box; 0 for an empty one.
double largest_side(const box_t<2>& box)
{
    if (box.min[0] > box.max[0] || box.min[1] > box.max[1]) return 0;
    return std::max(box.max[0] - box.min[0], box.max[1] - box.min[1]);
}

/// Counts the edges (p_{i-1}, p_i) that the segment a-b crosses at one point.
int count_crossings(const polygon_t& poly, const Vec2& a, const Vec2& b)
{
    const int n = static_cast<int>(poly.size());
    int count = 0;
    Vec2 x;
    for (int i = 0; i < n; ++i)
        if (segments_intersect(a, b, poly[i], poly[previous(i, n)], x) == 1) ++count;
    return count;
}

// Takes the nearest point of each edge in turn and compares squared lengths, which avoids the
// roots. On a tie the earlier edge wins. The i == 0 test makes the first edge a valid answer even
// when its distance does not compare below infinity.
Vec2 ring_closest_point(const polygon_t& poly, const Vec2& p)
{
    QUILL_ASSERT("quillfab::polygon_closest_point", poly.size() > 1);
    const int n = static_cast<int>(poly.size());
    Vec2 best_point;
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i < n; ++i) {
        const Vec2 c = segment_t<2>{poly[i], poly[previous(i, n)]}.closest_point(p);
        const double m = (c - p).squared_length();
        if (m < best || i == 0) {
            best = m;
            best_point = c;
        }
    }
    return best_point;
}

/// The crossings of the line through point along dir with the ring's edges,
/// in edge order, nudging the line to the left until they pair up.
std::vector<Vec2> polygon_line_intersection_helper(const polygon_t& poly, const Vec2& point, const Vec2& dir)
{
    QUILL_ASSERT("quillfab::polygon_line_intersection_helper", poly.size() > 2);
    const int n = static_cast<int>(poly.size());
    const double s = largest_side(ring_box(poly));
    std::vector<Vec2> crossings;
    // A ring of no extent has no inside (and cannot be stepped away from).
    if (!(s > 0)) return crossings;
    // Centres the long segment on the projection of the ring's first point, so point itself may
    // lie far from the ring. With dir of unit length, no vertex projects further than about 1.42 s
    // from g, well within the 10 s on either side.
    const double g = dir.dot(poly[0] - point);
    Vec2 a = point + (g - 10 * s) * dir;
    Vec2 b = point + (g + 10 * s) * dir;
    const Vec2 left(-dir[1], dir[0]);
    // Tiny against the ring, so a nudged line still gives practically the same crossings: a ring
    // 100 across starts with steps of 1e-8. It is nonzero because s > 0 was checked, which the
    // doubling below relies on.
    double step = s * 1e-10;
    for (int attempt = 0;; ++attempt) {
        crossings.clear();
        bool abandoned = false;
        Vec2 x;
        for (int j = 0; j < n && !abandoned; ++j) {
            const int r = segments_intersect(poly[j], poly[(j + 1) % n], a, b, x);
            if (r == 1) crossings.push_back(x);
            if (r == 2) abandoned = true;
        }
        // A line enters a closed ring as often as it leaves it, so an odd count means that a
        // vertex was met ambiguously. Both that and a result of 2 for some edge call for a nudge
        // and a complete recount. The first try uses the line unmoved.
        if (!abandoned && crossings.size() % 2 == 0) return crossings;
        if (attempt == max_line_nudges)
            throw degeneracy_error("polygon_line_intersection: the line cannot be moved off the ring's edges");
        // Far from the origin the nudge can be lost to rounding; then it grows
        // until the line moves.
        Vec2 a2 = a + step * left, b2 = b + step * left;
        while (a2 == a && b2 == b) {
            step *= 2;
            a2 = a + step * left;
            b2 = b + step * left;
        }
        a = a2;
        b = b2;
    }
}

}  // namespace

// Shoelace sum, positive for a counter-clockwise ring. The unit square from (0,0) through (1,0),
// (1,1) and (0,1) adds 0 + 1 + 1 + 0 = 2, giving 1. A repeated closing point is left out; fewer
// than three points give 0.
double signed_poly_area(const polygon_t& poly)
{
    int n = static_cast<int>(poly.size());
    if (n > 1 && poly[n - 1] == poly[0]) --n;
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        const Vec2& p = poly[i];
        const Vec2& q = poly[(i + 1) % n];
        sum += p[0] * q[1] - q[0] * p[1];
    }
    return sum / 2;
}

double signed_poly_area(const polygon_set_t& polys)
{
    double sum = 0;
    for (const polygon_t& poly : polys) sum += signed_poly_area(poly);
    return sum;
}

double poly_area(const polygon_t& poly)
{
    return std::fabs(signed_poly_area(poly));
}

// The absolute value is taken after summing, so holes still subtract: a 10 by 10 ring with an
// opposite 2 by 2 hole gives 100 - 4 = 96. Taking it per ring would give 104.
double poly_area(const polygon_set_t& polys)
{
    return std::fabs(signed_poly_area(polys));
}

double polygon_perimeter(const polygon_t& poly)
{
    const int n = static_cast<int>(poly.size());
    double sum = 0;
    for (int i = 0; i < n; ++i) sum += (poly[i] - poly[previous(i, n)]).length();
    return sum;
}

// Hole outlines add to the length, whatever their direction.
double polygon_perimeter(const polygon_set_t& polys)
{
    double sum = 0;
    for (const polygon_t& poly : polys) sum += polygon_perimeter(poly);
    return sum;
}

namespace {

/// Adds the centroid moments of the ring's closed edges to m.
void add_centroid_moments(const polygon_t& poly, Vec2& m)
{
    const int n = static_cast<int>(poly.size());
    for (int i = 0; i < n; ++i) {
        const Vec2& a = poly[previous(i, n)];
        const Vec2& b = poly[i];
        // c is twice the signed area of the triangle formed by the origin, a and b, and a + b is
        // three times that triangle's centroid. Each term is therefore six times area times
        // centroid, hence the division by 6 in the callers.
        const double c = a[0] * b[1] - b[0] * a[1];
        m += c * (a + b);
    }
}

}  // namespace

// Moments and area change sign together, so the ring's direction does not matter, but its area
// must not be zero. For the unit square the moments are (3, 3) and the result is (0.5, 0.5).
Vec2 polygon_centroid(const polygon_t& poly)
{
    Vec2 m;
    add_centroid_moments(poly, m);
    return m / (6 * signed_poly_area(poly));
}

// Moments and areas are totalled before the one division, so each ring weighs by its signed area
// and holes pull the centroid away from themselves.
Vec2 polygon_centroid(const polygon_set_t& polys)
{
    Vec2 m;
    double area = 0;
    for (const polygon_t& poly : polys) {
        add_centroid_moments(poly, m);
        area += signed_poly_area(poly);
    }
    return m / (6 * area);
}

// Distance to the outline, so a point inside gets a positive value too. The result never exceeds
// 1e10, which is also what an empty ring returns.
template <int d>
double polygon_distance(const std::vector<quill::Vector<double, d>>& poly, const quill::Vector<double, d>& p)
{
    const int n = static_cast<int>(poly.size());
    double best = far_value;
    for (int i = 0; i < n; ++i)
        best = std::min(best, segment_t<d>{poly[i], poly[(i + 1) % n]}.distance(p));
    return best;
}

template <int d>
double polygon_distance(const std::vector<std::vector<quill::Vector<double, d>>>& polys,
                        const quill::Vector<double, d>& p)
{
    double best = far_value;
    for (const auto& poly : polys) best = std::min(best, polygon_distance<d>(poly, p));
    return best;
}

// The template bodies live in this source file, so another dimension needs its own instantiation
// here.
template double polygon_distance<2>(const std::vector<Vec2>&, const Vec2&);
template double polygon_distance<3>(const std::vector<quill::Vector<double, 3>>&, const quill::Vector<double, 3>&);
template double polygon_distance<2>(const std::vector<std::vector<Vec2>>&, const Vec2&);
template double polygon_distance<3>(const std::vector<std::vector<quill::Vector<double, 3>>>&,
                                    const quill::Vector<double, 3>&);

double polygon_signed_distance(const polygon_t& poly, const Vec2& p)
{
    const double dist = polygon_distance<2>(poly, p);
    return polygon_inside(poly, p) ? -dist : dist;
}

double polygon_signed_distance(const polygon_set_t& polys, const Vec2& p)
{
    const double dist = polygon_distance<2>(polys, p);
    return polygon_inside(polys, p) ? -dist : dist;
}

// The search starts from an infinite distance rather than a far value, so a
// point however far away still gets its true nearest point.
Vec2 polygon_closest_point(const polygon_t& poly, const Vec2& p)
{
    return ring_closest_point(poly, p);
}

// The nearest of the rings' nearest points; each ring needs at least two points. An empty set
// returns a default-constructed point.
Vec2 polygon_closest_point(const polygon_set_t& polys, const Vec2& p)
{
    Vec2 best_point;
    double best = std::numeric_limits<double>::infinity();
    for (size_t k = 0; k < polys.size(); ++k) {
        const Vec2 c = ring_closest_point(polys[k], p);
        const double m = (c - p).squared_length();
        if (m < best || k == 0) {
            best = m;
            best_point = c;
        }
    }
    return best_point;
}

// Counts edge crossings on a long segment from p; an odd count means inside. The segment is
// slanted so that it is not parallel to horizontal or vertical edges.
bool polygon_inside(const polygon_t& poly, const Vec2& p)
{
    const Vec2 q(p[0] + 1e10, p[1] + 1e11);
    return count_crossings(poly, p, q) & 1;
}

// Crossings are totalled over all rings before taking the parity: from a point in a hole the
// segment typically crosses the hole's ring and the outer one, 2 in all, hence outside.
bool polygon_inside(const polygon_set_t& polys, const Vec2& p)
{
    const Vec2 q(p[0] + 1e10, p[1] + 1e11);
    int count = 0;
    for (const polygon_t& poly : polys) count += count_crossings(poly, p, q);
    return count & 1;
}

// With one corner inside and no edge reaching into the box, the whole box lies on the same side of
// the outline, so the other corners need no containment test.
bool polygon_inside(const polygon_set_t& polys, const box_t<2>& box)
{
    if (!polygon_inside(polys, box.min)) return false;
    const Vec2 corners[4] = {box.min, Vec2(box.max[0], box.min[1]), box.max, Vec2(box.min[0], box.max[1])};
    Vec2 x;
    for (const polygon_t& poly : polys) {
        const int n = static_cast<int>(poly.size());
        for (int k = 0; k < n; ++k) {
            const Vec2& a = poly[previous(k, n)];
            const Vec2& b = poly[k];
            const bool apart = std::max(a[0], b[0]) < box.min[0] || std::min(a[0], b[0]) > box.max[0] ||
                               std::max(a[1], b[1]) < box.min[1] || std::min(a[1], b[1]) > box.max[1];
            if (apart) continue;
            // Catches a small ring lying wholly within the box, which crosses none of its sides.
            if (box.contains(box_t<2>{a, a}) || box.contains(box_t<2>{b, b})) return false;
            for (int side = 0; side < 4; ++side)
                if (segments_intersect(a, b, corners[side], corners[(side + 1) % 4], x) == 1) return false;
        }
    }
    return true;
}

// Only the first point of a is tested, so the answer holds for all of a only if the two outlines
// do not cross. An empty b yields false.
bool poly_is_inside(quill::RawArray<const Vec2> a, quill::RawArray<const Vec2> b)
{
    QUILL_ASSERT("quillfab::poly_is_inside", a.size() > 0);
    const Vec2 start = a[0];
    const Vec2 end = start + 1e6 * Vec2(std::sin(1.0), std::cos(1.0));
    const int m = b.size();
    int count = 0;
    Vec2 x;
    for (int i = 0; i < m; ++i)
        if (segments_intersect(b[i], b[(i + 1) % m], start, end, x) == 1) ++count;
    return count & 1;
}

bool polygon_self_intersects(const polygon_t& poly)
{
    const int n = static_cast<int>(poly.size());
    Vec2 x;
    for (int i = 0; i < n; ++i)
        for (int j = i + 2; j < n; ++j) {
            // Edge i ends at point i, so edges 0 and n - 1 share point n - 1 and would always
            // meet. Starting j at i + 2 skips the other neighbouring pairs for the same reason.
            if (i == 0 && j == n - 1) continue;
            if (segments_intersect(poly[previous(i, n)], poly[i], poly[j - 1], poly[j], x) != 0) return true;
        }
    return false;
}

boost::shared_ptr<abb_tree_t<2, 1>> polygon_tree(const polygon_set_t& polys)
{
    std::vector<segment_t<2>> edges;
    for (const polygon_t& poly : polys) {
        const int n = static_cast<int>(poly.size());
        if (n < 2) continue;
        for (int j = 0; j < n; ++j) edges.push_back(segment_t<2>{poly[previous(j, n)], poly[j]});
    }
    return boost::shared_ptr<abb_tree_t<2, 1>>(new abb_tree_t<2, 1>(edges));
}

std::vector<quill::Box<double>> polygon_line_intersection(const polygon_t& poly, const Vec2& point, const Vec2& dir)
{
    return points_to_intervals(polygon_line_intersection_helper(poly, point, dir), point, dir);
}

// Each ring is nudged on its own and yields an even count, so the pooled count is even as well.
// Pooling lets a hole crossed at 4 and 6 split an outer stretch from 0 to 10.
std::vector<quill::Box<double>> polygon_line_intersection(const polygon_set_t& polys, const Vec2& point,
                                                          const Vec2& dir)
{
    std::vector<Vec2> crossings;
    for (const polygon_t& poly : polys) {
        const std::vector<Vec2> c = polygon_line_intersection_helper(poly, point, dir);
        crossings.insert(crossings.end(), c.begin(), c.end());
    }
    return points_to_intervals(crossings, point, dir);
}

// The strip lies between the line through point and its parallel w to the right of dir. A stretch
// counts when both border lines are inside there and no edge runs through the strip between them.
std::vector<quill::Box<double>> polygon_strip_intervals(const polygon_set_t& polys, const Vec2& point,
                                                        const Vec2& dir, double w)
{
    const Vec2 across(dir[1], -dir[0]);
    const intervals_t inside = intervals_intersection(polygon_line_intersection(polys, point, dir),
                                                      polygon_line_intersection(polys, point + w * across, dir));
    intervals_t crossed;
    for (const polygon_t& poly : polys) {
        const int n = static_cast<int>(poly.size());
        for (int k = 0; k < n; ++k) {
            double a = (poly[previous(k, n)] - point).dot(across);
            double b = (poly[k] - point).dot(across);
            double u = (poly[previous(k, n)] - point).dot(dir);
            double v = (poly[k] - point).dot(dir);
            // Orders the edge's ends across the strip; u and v must swap along, to stay with their
            // ends.
            if (a > b) {
                std::swap(a, b);
                std::swap(u, v);
            }
            if (b < 0 || a > w) continue;
            // Clips the edge to the strip by interpolation. With w = 2, a = -1, b = 3, u = 0 and v
            // = 8, from is 2 and to is 6. A division happens only when the edge passes a border,
            // where b > a, so edges parallel to dir never divide by zero.
            const double from = a < 0 ? u - (v - u) * a / (b - a) : u;
            const double to = b > w ? u + (v - u) * (w - a) / (b - a) : v;
            crossed.push_back(quill::Box<double>(std::min(from, to), std::max(from, to)));
        }
    }
    return intervals_difference(inside, intervals_union(crossed));
}

}  // namespace quillfab
