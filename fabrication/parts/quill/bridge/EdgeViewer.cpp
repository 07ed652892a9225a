/*
 * Walks a closed polygon by arc length and uses that walk to cut boundary stretches out as
 * polylines or clip them against a polygon set. The position is a pair of turn count (loops) and
 * edge index (steps), read against a table of cumulative edge lengths. A jump finds the edge by
 * binary search, a seek steps edge by edge, and a point may then be asked for only on the current
 * edge. Clipping computes the winding number once per interval and afterwards updates it at each
 * crossing.
 */
#include "quill/bridge/EdgeViewer.h"

#include <algorithm>
#include <cmath>

#include "fab/basics/abb_tree.h"
#include "fab/polygon/polygon.h"
#include "quill/Debug.h"

namespace quill {

namespace {

using point_t = EdgeViewer::point_t;

// Positive when b points counter-clockwise of a, zero when they are parallel.
double cross(const point_t& a, const point_t& b)
{
    return a.x() * b.y() - a.y() * b.x();
}

int sign(double x)
{
    return (x > 0) - (x < 0);
}

// Floor division, also for negative numerators.
int floor_div(int a, int n)
{
    // C++ division truncates towards zero. For -1 and 4 it gives 0 with remainder -1, which is
    // corrected to -1, so a step back from edge 0 lands on edge 3 of the previous turn.
    int q = a / n;
    if ((a % n != 0) && ((a < 0) != (n < 0))) {
        --q;
    }
    return q;
}

EdgeViewer::interval_t make_interval(double lo, double hi)
{
    EdgeViewer::interval_t interval;
    interval.min = Vector<double, 1>(lo);
    interval.max = Vector<double, 1>(hi);
    return interval;
}

}  // namespace

// The cache is built before the body runs; for an empty polygon its loop does nothing, and the
// assertion then rejects the polygon.
EdgeViewer::EdgeViewer(const polygon_t& poly) : poly(poly), edge_endt_cache(make_endt_cache(poly))
{
    QUILL_ASSERT("quill::EdgeViewer::EdgeViewer", !poly.empty());
}

// poly is a reference into *held, and holder keeps that object alive for this viewer and its
// copies. held must not be null, as it is dereferenced first.
EdgeViewer::EdgeViewer(const boost::shared_ptr<const polygon_t>& held)
    : holder(held), poly(*held), edge_endt_cache(make_endt_cache(*held))
{
    QUILL_ASSERT("quill::EdgeViewer::EdgeViewer", !poly.empty());
}

// Entry i is the arc length at the end of edge i, the last edge being the one back to point 0. A
// unit square gives 1, 2, 3, 4. Entries never decrease, which the binary search in jump_to_t
// relies on.
boost::shared_ptr<const std::vector<double>> EdgeViewer::make_endt_cache(const polygon_t& poly)
{
    auto cache = boost::shared_ptr<std::vector<double>>(new std::vector<double>());
    cache->reserve(poly.size());
    double sum = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const point_t d = poly[(i + 1) % poly.size()] - poly[i];
        sum += std::sqrt(d.x() * d.x() + d.y() * d.y());
        cache->push_back(sum);
    }
    return cache;
}

double EdgeViewer::lookup_end_t(uint64_t edge) const
{
    return (*edge_endt_cache)[edge];
}

double EdgeViewer::poly_total_length() const
{
    return edge_endt_cache->back();
}

double EdgeViewer::edge_start_t() const
{
    // On a unit square, loops = -1 and steps = 3 give the range from -4 + 3 = -1 to -4 + 4 = 0,
    // the edge just before the start point.
    return loops * poly_total_length() + (steps == 0 ? 0.0 : lookup_end_t(steps - 1));
}

double EdgeViewer::edge_end_t() const
{
    return loops * poly_total_length() + lookup_end_t(steps);
}

double EdgeViewer::edge_delta_t() const
{
    return edge_end_t() - edge_start_t();
}

bool EdgeViewer::edge_contains_t(double t) const
{
    // Both ends count, so a vertex belongs to the two edges that meet there.
    return edge_start_t() <= t && t <= edge_end_t();
}

int EdgeViewer::direction_to_t(double t) const
{
    if (t > edge_end_t()) {
        return 1;
    }
    return t < edge_start_t() ? -1 : 0;
}

double EdgeViewer::distance_to_t(double t) const
{
    const double end = edge_end_t();
    const double start = edge_start_t();
    // At most one term is nonzero, because the start never exceeds the end.
    return (t > end ? t - end : 0.0) + (t < start ? start - t : 0.0);
}

void EdgeViewer::adjust_step(int k)
{
    QUILL_ASSERT("quill::EdgeViewer::adjust_step", edge_delta_t() >= 0);
    const int n = static_cast<int>(poly.size());
    // Brings steps back into 0..n-1 and moves the whole turns into loops: with n = 4, stepping 1
    // on from edge 3 gives 4, so loops grows by 1 and steps becomes 0.
    steps += k;
    const int q = floor_div(steps, n);
    loops += q;
    steps -= q * n;
    QUILL_ASSERT("quill::EdgeViewer::adjust_step", 0 <= steps && steps < (int)poly.size());
}

void EdgeViewer::seek_to_t(double target)
{
    // The direction is chosen once and kept. Each step must not increase the distance; an equal
    // distance is accepted, as a zero-length edge brings the walk no nearer.
    const int search_dir = direction_to_t(target);
    double old_distance = distance_to_t(target);
    while (!edge_contains_t(target)) {
        QUILL_ASSERT("quill::EdgeViewer::seek_to_t", search_dir != 0);
        adjust_step(search_dir);
        const double new_distance = distance_to_t(target);
        QUILL_ASSERT("quill::EdgeViewer::seek_to_t", new_distance <= old_distance);
        old_distance = new_distance;
    }
    QUILL_ASSERT_MESSAGE("quill::EdgeViewer::seek_to_t", edge_contains_t(target), "seek function failed");
}

void EdgeViewer::jump_to_t(double target)
{
    const double P = poly_total_length();
    // The cast and fmod both round towards zero, so a negative target needs the correction below.
    // With perimeter 4 and target -1, loops is 0 and fraction -1, which become -1 and 3.
    loops = static_cast<int>(target / P);
    double fraction = std::fmod(target, P);
    if (fraction < 0) {
        fraction += P;
        loops -= 1;
    }
    QUILL_ASSERT_MESSAGE("quill::EdgeViewer::jump_to_t", 0 <= fraction && fraction <= poly_total_length(),
                         "mod implementation logic error");
    // The check is relative to the target's size: far turns lose the
    // absolute millionth to rounding.
    QUILL_ASSERT_MESSAGE("quill::EdgeViewer::jump_to_t",
                         std::abs(loops * poly_total_length() + fraction - target) <
                             1e-6 * std::max(1.0, std::abs(target)),
                         "mod implementation logic error");
    QUILL_ASSERT_MESSAGE("quill::EdgeViewer::jump_to_t",
                         edge_endt_cache && edge_endt_cache->size() == poly.size(),
                         "Cache not initialized as expected");
    // Takes the first edge ending strictly after the fraction. A target on a vertex thus lands on
    // the edge that starts there, and zero-length edges are passed over.
    const auto found = std::upper_bound(edge_endt_cache->begin(), edge_endt_cache->end(), fraction);
    // A remainder rounded up to the perimeter lies on the last edge.
    steps = found == edge_endt_cache->end() ? static_cast<int>(poly.size()) - 1
                                            : static_cast<int>(found - edge_endt_cache->begin());
    QUILL_ASSERT_MESSAGE("quill::EdgeViewer::jump_to_t", edge_start_t() <= target && target <= edge_end_t(),
                         "seek function failed");
}

EdgeViewer::point_t EdgeViewer::point_on_edge(double t) const
{
    const double start_t = edge_start_t();
    const double end_t = edge_end_t();
    QUILL_ASSERT_MESSAGE("quill::EdgeViewer::point_on_edge", start_t <= t && t <= end_t,
                         "Asked for point not from current edge");
    double f = (t - start_t) / (end_t - start_t);
    // Written as a negated test so that the NaN from 0 / 0 is caught as well.
    if (!(f > 0)) {
        f = 0;  // also a zero-length edge
    } else if (f >= 1) {
        f = 1;
    }
    const point_t& a = poly[steps];
    const point_t& b = poly[(steps + 1) % poly.size()];
    return a + f * (b - a);
}

std::vector<EdgeViewer::line_strip_t> EdgeViewer::intervals_to_line_strips(
    const std::vector<interval_t>& intervals) const
{
    std::vector<line_strip_t> strips;
    if (intervals.empty() || poly.empty()) {
        return strips;
    }
    strips.reserve(intervals.size());
    for (const interval_t& interval : intervals) {
        const double lo = interval.min[0];
        const double hi = interval.max[0];
        // A copy moves, so this viewer keeps its position and the method can be const.
        EdgeViewer walker = *this;
        walker.jump_to_t(lo);
        line_strip_t strip{walker.point_on_edge(lo)};
        // For the interval 0.5 to 2.25 on a unit square this adds the corners at 1 and 2, between
        // the two interpolated ends. If hi falls exactly on a corner the loop stops before it, so
        // that corner is added once.
        while (hi > walker.edge_end_t()) {
            strip.push_back(poly[(walker.steps + 1) % poly.size()]);
            walker.adjust_step(1);
        }
        strip.push_back(walker.point_on_edge(hi));
        strips.push_back(std::move(strip));
    }
    return strips;
}

std::vector<EdgeViewer::interval_t> EdgeViewer::perimeter_intersection(const std::vector<interval_t>& intervals,
                                                                       const polygon_set_t& polys) const
{
    const boost::shared_ptr<quillfab::abb_tree_t<2, 1>> tree = quillfab::polygon_tree(polys);
    std::vector<interval_t> result;
    EdgeViewer walker = *this;
    // Only the first interval is reached by a jump; later ones are sought from where the walk
    // stands. Any order works, but sorted intervals keep the walk short.
    if (!intervals.empty()) {
        walker.jump_to_t(intervals.front().min[0]);
    }
    std::vector<quillfab::ray_intersection_result_t<2>> hits;
    for (const interval_t& interval : intervals) {
        const double lo = interval.min[0];
        const double hi = interval.max[0];
        walker.seek_to_t(lo);
        point_t p0 = walker.point_on_edge(lo);
        double t0 = lo;
        int w = winding_number(*tree, p0);
        bool interval_open = w >= 1;
        double start = lo;
        bool reached = false;
        while (!reached) {
            const double end_t = hi;
            // The last piece ends at hi, each earlier one at the end of its edge.
            reached = walker.edge_end_t() >= hi;
            point_t p1;
            double t1;
            if (reached) {
                p1 = walker.point_on_edge(hi);
                t1 = hi;
            } else {
                p1 = poly[(walker.steps + 1) % poly.size()];
                t1 = walker.edge_end_t();
            }
            hits.clear();
            tree->ray_intersection(p0, p1, hits);
            // The winding number is carried from hit to hit, so the hits must be taken in order
            // along the piece.
            std::sort(hits.begin(), hits.end(), [](const quillfab::ray_intersection_result_t<2>& a,
                                                   const quillfab::ray_intersection_result_t<2>& b) {
                return a.t < b.t;
            });
            const point_t d = p1 - p0;
            for (const auto& i : hits) {
                const point_t& a = i.leaf->primitive.p0;
                const point_t& b = i.leaf->primitive.p1;
                QUILL_ASSERT("quill::EdgeViewer::perimeter_intersection", 0 <= i.t && i.t <= 1);
                const double t = t0 + i.t * (t1 - t0);
                QUILL_ASSERT("quill::EdgeViewer::perimeter_intersection", t <= end_t);
                // A crossing into a counter-clockwise ring adds 1. Walking in +x through the
                // downward left side of a square, d = (1, 0) and a - b = (0, 1) give +1. A segment
                // parallel to the walk has no sign and fails the assertion.
                const int delta = sign(cross(d, a - b));
                QUILL_ASSERT("quill::EdgeViewer::perimeter_intersection", delta);
                const int next = w + delta;
                // Only a change between 0 or less and 1 or more opens or closes a stretch; going
                // from 1 to 2 where rings overlap leaves it open.
                if (w <= 0 && next >= 1) {
                    QUILL_ASSERT("quill::EdgeViewer::perimeter_intersection", !interval_open);
                    interval_open = true;
                    start = t;
                } else if (w >= 1 && next <= 0) {
                    QUILL_ASSERT("quill::EdgeViewer::perimeter_intersection", interval_open);
                    result.push_back(make_interval(start, t));
                    interval_open = false;
                }
                w = next;
            }
            p0 = p1;
            t0 = t1;
            walker.adjust_step(1);
        }
        // A stretch still inside at hi ends there, so touching input intervals give separate
        // results.
        if (interval_open) {
            result.push_back(make_interval(start, hi));
        }
    }
    return result;
}

void RefEdgeViewer::adjust_step(int k)
{
    // Wraps as in EdgeViewer, but without the edge length check, since there is no cache to read
    // lengths from.
    const int n = static_cast<int>(poly.size());
    steps += k;
    const int q = floor_div(steps, n);
    loops += q;
    steps -= q * n;
    QUILL_ASSERT("quill::RefEdgeViewer::adjust_step", 0 <= steps && steps < (int)poly.size());
}

int winding_number(const quillfab::abb_tree_t<2, 1>& tree, const Vector<double, 2>& p)
{
    // A long segment stands in for the ray, so the polygons must lie within its reach. Its slant
    // keeps it from being parallel to horizontal or vertical edges; an edge that is parallel and
    // reported as hit fails the assertion below.
    const Vector<double, 2> r(1e10, 1e11);
    std::vector<quillfab::ray_intersection_result_t<2>> hits;
    tree.ray_intersection(p, p + r, hits);
    int winding = 0;
    for (const auto& hit : hits) {
        const Vector<double, 2>& a = hit.leaf->primitive.p0;
        const Vector<double, 2>& b = hit.leaf->primitive.p1;
        // Leaving through a counter-clockwise ring counts +1, hence b - a here where the walk in
        // perimeter_intersection, which counts entries, uses a - b.
        const int delta = sign(cross(r, b - a));
        QUILL_ASSERT("quill::winding_number", delta);
        winding += delta;
    }
    return winding;
}

}  // namespace quill
