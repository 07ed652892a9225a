/*
 * Finds how far a half-box can be scaled up from an anchor point before it runs into a segment or
 * an occupied box. Obstacles are mapped into a local frame where the half-box at scale s is the
 * square 0 <= u <= s, |v| <= s, so the limit is simply their maximum-norm distance from the
 * origin. The overload with occupied boxes lowers the scale first and passes it on to the segment
 * version, which then searches no more of the tree than needed. connector_fit combines one such
 * call for each direction along an axis.
 */
#include "fab/slicer/half_box.h"

#include <algorithm>
#include <cmath>

#include "fab/basics/segment.h"
#include "quill/Debug.h"

namespace quillfab {
namespace slicer {

namespace {

using vec2 = quill::Vector<double, 2>;

// The local frame of a half-box: u along the axis in units of w, v across it
// in units of h.
struct half_box_frame
{
    vec2 origin, axis, across, extents;

    vec2 local(const vec2& p) const
    {
        // Both half extents must be nonzero, since they are divided by here.
        const vec2 d = p - origin;
        return vec2(d.dot(axis) / extents[0], d.dot(across) / extents[1]);
    }
};

half_box_frame make_frame(const vec2& anchor, const vec2& axis, const vec2& half_extents)
{
    return half_box_frame{anchor, axis, vec2(-axis[1], axis[0]), half_extents};
}

// The point of a-b where u = 0.
vec2 crossing_at_zero(const vec2& a, const vec2& b)
{
    // The callers pass one point with u < 0 and one with u >= 0, so the divisor cannot be 0. From
    // (-1, 0) to (3, 4), t is 0.25 and the result (0, 1).
    const double t = a[0] / (a[0] - b[0]);
    return a + (b - a) * t;
}

}  // namespace

double half_box_scale(const segment_tree_t& tree, const vec2& anchor, const vec2& axis, const vec2& half_extents,
                      double s0)
{
    const half_box_frame frame = make_frame(anchor, axis, half_extents);
    const vec2 side = frame.across * (s0 * half_extents[1]);
    const vec2 reach = axis * (s0 * half_extents[0]);
    // The bounds of the half-box at its full scale s0 are enough for the query: a segment outside
    // them cannot lower the scale. The loop relies on a new box starting out empty.
    box_t<2> query;
    for (const vec2& corner : {anchor + side, anchor - side, anchor + reach + side, anchor + reach - side}) {
        for (int k = 0; k < 2; ++k) {
            query.min[k] = std::min(query.min[k], corner[k]);
            query.max[k] = std::max(query.max[k], corner[k]);
        }
    }

    std::vector<const segment_tree_t::leaf_type*> found;
    tree.intersect_box(query, found);
    double s = s0;
    const vec2 origin(0.0, 0.0);
    for (const segment_tree_t::leaf_type* leaf : found) {
        segment_t<2> local{frame.local(leaf->primitive.p0), frame.local(leaf->primitive.p1)};
        if (local.p0[0] < 0 && local.p1[0] < 0) continue;
        if (local.p0[0] < 0) {
            local.p0 = crossing_at_zero(local.p0, local.p1);
            if (!(std::abs(local.p0[0]) < 1e-6))
                quill::debug::assertion_failed("quillfab::slicer::half_box_scale", __FILE__, __LINE__,
                                               "abs(s.p0.x) < 1e-6", nullptr);
        } else if (local.p1[0] < 0) {
            local.p1 = crossing_at_zero(local.p1, local.p0);
            if (!(std::abs(local.p1[0]) < 1e-6))
                quill::debug::assertion_failed("quillfab::slicer::half_box_scale", __FILE__, __LINE__,
                                               "abs(s.p1.x) < 1e-6", nullptr);
        }
        // With half extents (2, 1) and the axis along +x, an edge crossing the axis squarely 3
        // ahead of the anchor lies at u = 1.5, so s becomes at most 1.5.
        s = std::min(s, linf_distance(local, origin));
    }
    return s;
}

double half_box_scale(const segment_tree_t& tree, const std::vector<box_t<2>>& occupied, const vec2& anchor,
                      const vec2& axis, const vec2& half_extents, double s0)
{
    // Only along x or y does a box stay a box in the local frame, so that two opposite corners
    // describe it.
    if (!(std::abs(axis[0]) + std::abs(axis[1]) == 1))
        quill::debug::assertion_failed("quillfab::slicer::half_box_scale", __FILE__, __LINE__,
                                       "abs(axis.x)+abs(axis.y)==1", nullptr);
    const half_box_frame frame = make_frame(anchor, axis, half_extents);
    const vec2 origin(0.0, 0.0);
    for (const box_t<2>& box : occupied) {
        const vec2 a = frame.local(box.min);
        const vec2 b = frame.local(box.max);
        box_t<2> local;
        // An axis such as -x swaps the order of the corners, so the minimum and maximum are taken
        // anew.
        local.min = vec2(std::min(a[0], b[0]), std::min(a[1], b[1]));
        local.max = vec2(std::max(a[0], b[0]), std::max(a[1], b[1]));
        if (local.min[0] < 0) local.min[0] = 0;
        s0 = std::min(s0, local.chebyshev_distance(origin));
    }
    return half_box_scale(tree, anchor, axis, half_extents, s0);
}

double connector_fit(const segment_tree_t& tree, const std::vector<box_t<2>>& occupied, const vec2& p, int i,
                     double cap, double margin)
{
    QUILL_ASSERT("quillfab::slicer::connector_fit", i == 0 || i == 1);
    const vec2 e = i == 0 ? vec2(1.0, 0.0) : vec2(0.0, 1.0);
    // Scale s in the calls below equals q * u, hence the cap of q * cap and the final division.
    // With margin 1, q is 2 and a scale of 4 gives u = 2: 4 ahead, 2 behind and 3 to each side.
    // The margin must be above 0, or the extent behind p would be 0.
    const double q = margin + 1;
    const double across = (margin + 0.5) / q;
    const double behind = half_box_scale(tree, occupied, p, -e, vec2(margin / q, across), q * cap);
    const double ahead = half_box_scale(tree, occupied, p, e, vec2(1.0, across), q * cap);
    return std::min(behind, ahead) / q;
}

}  // namespace slicer
}  // namespace quillfab
