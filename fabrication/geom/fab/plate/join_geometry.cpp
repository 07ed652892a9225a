/*
 * Turns the 3-D position of a join into 2-D measurements in one plate's frame, and tests where
 * that plate's contour stops. Direction and strip give the axis and the width, while span and
 * segments divide the length at the corners. The 3-D plate_ends builds a box from direction and
 * strip and hands it to the 2-D one, which expand_box also asks about each side. The join and
 * plate passed in are left unchanged.
 */
#include "fab/plate/join_geometry.h"

#include <cfloat>
#include <stdexcept>

#include "fab/plate/plate_corner.h"
#include "fab/plate/plate_join.h"
#include "quill/Debug.h"

namespace quillfab {
namespace plate_joinery {

namespace {

// No origin is subtracted because plate_t stores plane.x0 along the normal, so its dot products
// with u and v are zero.
vec2 frame_point(const plate_t& plate, const vec3& p)
{
    return vec2(plate.axes.u().dot(p), plate.axes.v().dot(p));
}

double across(const vec2& d, const vec2& p)
{
    return d[0] * p[1] - d[1] * p[0];
}

}  // namespace

vec2 join_direction(const boost::shared_ptr<plate_join_t>& join, const boost::shared_ptr<plate_t>& plate)
{
    return frame_point(*plate, join->axis);
}

quill::Box<double> join_strip(const boost::shared_ptr<plate_join_t>& join, const boost::shared_ptr<plate_t>& plate)
{
    int slot = -1;
    for (int i = 0; i < 4 && slot < 0; ++i)
        if (join->plates[i] == plate) slot = i;
    if (slot < 0) throw std::runtime_error("join_strip: invalid join detected");
    const vec2 d = join_direction(join, plate);
    // Starting inverted lets the first point set both ends, and leaves the strip empty if neither
    // neighbour exists.
    quill::Box<double> strip(DBL_MAX, -DBL_MAX);
    // For a plate in slot 1 this visits slots 2 and 0; the opposite slot 3 does not count.
    for (int s : {(slot + 1) % 4, (slot + 3) % 4}) {
        const auto& other = join->plates[s];
        if (!other) continue;
        // One point per face is enough while the neighbour's faces run parallel to the join axis
        // and perpendicular to this plate, since all their points then share one across value.
        for (const vec3& p : {other->plane.x0, other->top_plane().x0}) {
            const double a = across(d, frame_point(*plate, p));
            strip.min = std::min(strip.min, a);
            strip.max = std::max(strip.max, a);
        }
    }
    return strip;
}

quill::Box<double> join_span(const boost::shared_ptr<plate_join_t>& join)
{
    quill::Box<double> span(join->box.min, join->box.max);
    if (join->c0) {
        const quill::Box<double> c = join->c0->box(join->axis);
        // With a box of 0 to 10 and a corner 1 thick at each end, the span is 1 to 9.
        span.min += c.max - c.min;
    }
    if (join->c1) {
        const quill::Box<double> c = join->c1->box(join->axis);
        span.max -= c.max - c.min;
    }
    return span;
}

std::vector<quill::Box<double>> join_segments(const boost::shared_ptr<plate_join_t>& join)
{
    const quill::Box<double> span = join_span(join);
    std::vector<quill::Box<double>> segments;
    double lo = span.min;
    for (const plate_corner_t* m : join->middles) {
        const quill::Box<double> c = m->box(join->axis);
        // Middles must be in ascending order along the axis, as lo carries only the end of the
        // previous one. A span of 0 to 10 with a middle at 4 to 5 gives 0 to 4 and 5 to 10; with
        // no middles the whole span is one segment.
        segments.emplace_back(lo, c.min);
        lo = c.max;
    }
    segments.emplace_back(lo, span.max);
    return segments;
}

bool plate_ends(const plate_t& plate, const vec2& d, const box_t<2>& box, const quill::Vector<int, 2>& direction)
{
    QUILL_ASSERT("quillfab::plate_joinery::plate_ends",
                 direction[0] * direction[0] + direction[1] * direction[1] == 1);
    vec2 c, s;
    // An inverted box is skipped: the empty strip from join_strip would overflow to minus infinity
    // in max - min.
    if (box.min[0] <= box.max[0] && box.min[1] <= box.max[1]) {
        c = (box.min + box.max) * 0.5;
        s = box.max - box.min;
    }
    // Only the middle of the side is probed. For a box 0 to 10 by 0 to 2, height 5 and direction
    // (1, 0), the probe is (10.005, 1).
    for (int k = 0; k < 2; ++k) c[k] += (s[k] / 2 + 0.001 * plate.height) * direction[k];
    const vec2 perp(-d[1], d[0]);
    const vec2 p = d * c[0] + perp * c[1];
    return !polygon_inside(plate.polygons, p);
}

bool plate_ends(const boost::shared_ptr<plate_join_t>& join, const boost::shared_ptr<plate_t>& plate,
                const vec3& direction)
{
    QUILL_ASSERT("quillfab::plate_joinery::plate_ends", std::abs(direction.squared_length() - 1) < 1e-8);
    const vec2 d = join_direction(join, plate);
    const quill::Box<double> strip = join_strip(join, plate);
    box_t<2> box;
    box.min = vec2(join->box.min, strip.min);
    box.max = vec2(join->box.max, strip.max);
    const vec2 q = frame_point(*plate, direction);
    const vec2 perp(-d[1], d[0]);
    const vec2 candidates[4] = {d, perp, -d, -perp};
    const quill::Vector<int, 2> units[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    // A direction leaning out of the plate's plane projects to a vector shorter than one, matches
    // no candidate and ends in the throw.
    for (int i = 0; i < 4; ++i)
        if ((q - candidates[i]).squared_length() < 1e-8) return plate_ends(*plate, d, box, units[i]);
    throw std::runtime_error("plate_ends: invalid direction");
}

box_t<2> expand_box(const plate_t& plate, const vec2& d, const box_t<2>& box)
{
    box_t<2> grown = box;
    const double margin = 0.001 * plate.height;
    for (int axis = 0; axis < 2; ++axis)
        for (int side : {-1, 1}) {
            quill::Vector<int, 2> dir(0, 0);
            dir[axis] = side;
            // The test uses the original box, not the grown one, so the order of the sides cannot
            // affect the result.
            if (!plate_ends(plate, d, box, dir)) continue;
            if (side < 0)
                grown.min[axis] -= margin;
            else
                grown.max[axis] += margin;
        }
    return grown;
}

boost::shared_ptr<plate_t> with_polygons(const plate_t& plate, const polygon_set_t& polygons)
{
    return boost::shared_ptr<plate_t>(new plate_t(0, plate.plane, plate.axes, plate.height, polygons));
}

boost::shared_ptr<plate_t> with_polygons(const plate_t& plate, const polygon_t& ring)
{
    return with_polygons(plate, polygon_set_t{ring});
}

}  // namespace plate_joinery
}  // namespace quillfab
