/*
 * Joins crossing slices by cutting half-depth slots into both partners and labelling each slot
 * with the partner's index. For each pair of slices that are not parallel, notch finds the common
 * direction, and notch_slices expresses the shared line in both planes, records conflicts and
 * matches the parts that meet on it. notch_part then sizes the slots and labels, and poly_notch
 * draws the outlines. Slot polygons are only collected during the pair loop and subtracted at the
 * very end, so the crossings and label room are measured on uncut parts.
 */
#include "fab/slicer/notch.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <boost/make_shared.hpp>
#include <boost/unordered_map.hpp>

#include "fab/common/font.h"
#include "fab/common/prop_manager.h"
#include "fab/basics/abb_tree.h"
#include "fab/basics/intervals.h"
#include "fab/polygon/polygon.h"
#include "fab/slicer/half_box.h"
#include "fab/slicer/joint_registry.h"
#include "fab/slicer/joint_shapes.h"
#include "fab/slicer/slicer_errors.h"
#include "quill/Debug.h"

namespace quillfab {
namespace slicer {

namespace {

using vec2 = quill::Vector<double, 2>;
using vec3 = quill::Vector<double, 3>;
using tree_ptr = boost::shared_ptr<abb_tree_t<2, 1>>;
using tree_map = boost::unordered_map<const part_t*, tree_ptr>;
using notch_map = boost::unordered_map<const part_t*, part_t::ring_list_t>;

constexpr double kPi = 3.14159265358979323846;

vec3 column(const slice_t::frame_t& frame, int c)
{
    return vec3(frame(0, c), frame(1, c), frame(2, c));
}

// Only the sign is used here: it is negative for a left-handed frame, such as the one
// slice_families builds for the second planar stack.
double determinant(const slice_t::frame_t& m)
{
    return m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) - m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0)) +
           m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0));
}

// The left normal of a unit direction.
vec2 left_of(const vec2& dir)
{
    return vec2(-dir[1], dir[0]);
}

// The ends base + t * dir of every interval, in pairs.
point_list_t interval_points(const intervals_t& intervals, const vec2& base, const vec2& dir)
{
    return intervals_to_points(intervals, base, dir);
}

// Whether the part's box comes within reach of the line: every corner lies
// farther than reach on one side of it.
bool box_near_line(const part_t& part, const vec2& base, const vec2& dir, double reach)
{
    // An inverted box marks a part without extent, which no line can cross.
    if (part.box.min[0] > part.box.max[0] || part.box.min[1] > part.box.max[1]) return false;
    const vec2 normal = left_of(dir);
    double lo = 1e300, hi = -1e300;
    for (int c = 0; c < 4; ++c) {
        const vec2 corner((c & 1) ? part.box.max[0] : part.box.min[0], (c & 2) ? part.box.max[1] : part.box.min[1]);
        const double side = (corner - base).dot(normal);
        lo = std::min(lo, side);
        hi = std::max(hi, side);
    }
    // The corners' signed distances span lo to hi, and the test asks whether that span overlaps
    // -reach to reach. Distances of 3 to 5 with reach 1 fail, while -2 to 4 pass because the line
    // runs through the box.
    return lo <= reach && hi >= -reach;
}

intervals_t line_intervals(const part_t::ring_list_t& polygons, const vec2& point, const vec2& dir)
{
    if (polygons.empty()) return {};
    return intervals_union(polygon_line_intersection(polygons, point, dir));
}

// The stretches of the common line where the part's material meets a slot of
// the full width: the union over the slot's centre line and its two walls.
intervals_t crossing_set(const part_t& part, const vec2& base, const vec2& dir, double hw)
{
    // Most parts of a dense stack lie well away from a given line; their
    // rings need not be walked.
    if (!box_near_line(part, base, dir, 2 * hw + 1e-9)) return {};
    // The box test reached to twice hw, farther than these wall lines at hw, so it cannot have
    // dropped a part that one of them hits.
    const vec2 side = left_of(dir) * hw;
    intervals_t set = line_intervals(part.polygons, base + side, dir);
    set = intervals_union(set, line_intervals(part.polygons, base - side, dir));
    return intervals_union(set, line_intervals(part.polygons, base, dir));
}

// The largest end e of a side-line interval with v < e <= t; v when none.
double wall_end(const intervals_t& side, double v, double t)
{
    // With side intervals 0 to 2 and 3 to 5 and v = 1, t = 5.5 gives 5, while t = 4 gives 2,
    // because the second interval ends beyond the slot.
    double end = v;
    for (const interval_t& s : side)
        if (s.max > v && s.max <= t) end = std::max(end, s.max);
    return end;
}

// Turns the crossings of one part with one partner into slots that open towards +dir. Each slot
// starts at the middle of its crossing, which leaves the other half of the material to be cut from
// the partner.
void notch_part(notch_map& notches, part_t& part, const abb_tree_t<2, 1>& tree, const std::string& label,
                const vec2& base, const vec2& dir, const intervals_t& crossings, bool label_flip,
                const notch_params_t& settings)
{
    const double W = settings.mouth_half_width();
    const vec2 right_normal(dir[1], -dir[0]);
    const intervals_t right = line_intervals(part.polygons, base + right_normal * W, dir);
    const intervals_t left = line_intervals(part.polygons, base - right_normal * W, dir);

    intervals_t slots;
    for (const interval_t& crossing : crossings) {
        const double m = crossing.min, o = crossing.max;
        // The slot overshoots the crossing by a tenth of the stock depth so that it breaks through
        // the edge. On each mouth line the first interval ending after o decides the rest: if it
        // contains o, the slot extends to its end, as on a slanted edge; if it starts later, its
        // start caps the slot. With o = 10, stock depth 1, right side 0 to 10.6 and left side 12
        // to 15, the slot ends at 10.6 and the cap is 12. This relies on the intervals being in
        // ascending order.
        double t = o + settings.stock_depth / 10, u = 1e20;
        for (const intervals_t* side : {&right, &left})
            for (const interval_t& s : *side) {
                if (o < s.min) {
                    u = std::min(u, s.min);
                    break;
                }
                if (o < s.max) {
                    t = std::max(t, s.max);
                    break;
                }
            }
        slots.emplace_back((m + o) / 2, std::min(t, u));
    }
    // Slots that the extension has made overlap are merged, so that each stretch is cut and
    // labelled once.
    slots = intervals_union(slots);

    const double text_width = get_width_of(label, 0.3);
    const double width = std::max(0.8, text_width);
    // A max_label_size of 0 selects a default. The label is placed G * width from the slot, so at
    // this limit it lies two stock depths away: stock depth 3 and width 0.8 give 7.5.
    const double limit = settings.max_label_size != 0 ? settings.max_label_size : 2 * settings.stock_depth / width;
    const vec2 box((text_width * 0.5 + width) * 1.05, 0.42);
    // The entry is shared by all partners of this part, so slots from several crossing slices add
    // up in one list.
    part_t::ring_list_t& out = notches[&part];
    for (const interval_t& slot : slots) {
        const double v = slot.min;
        out.push_back(poly_notch(base, dir, slot, wall_end(left, v, slot.max), wall_end(right, v, slot.max),
                                 settings));

        // The label goes just beyond the slot's inner end, as large as the
        // material there allows; when that is small, a place beside the
        // slot's centre line is tried too.
        const vec2 anchor = base + dir * v;
        double G = half_box_scale(tree, anchor, -dir, box, limit);
        double H = 0;
        // The second place is tried only if the first allows less than half the limit, and it may
        // use at most 0.6 of it. With a limit of 10 that means G below 5 and a cap of 6. It must
        // lie inside the material and allow a larger label, otherwise H stays 0 and the label
        // remains on the centre line.
        if (limit > 2 * G) {
            const double K = 0.4 * settings.stock_depth;
            const vec2 q = anchor + left_of(dir) * K;
            if (point_in_polygon_tree(tree, q)) {
                const double N = half_box_scale(tree, q, -dir, box, 0.6 * limit);
                if (N > G) {
                    G = N;
                    H = K;
                }
            }
        }
        // The label sits on the uncut side of the slot's inner end: v = 5, G = 2 and width 0.8 put
        // it at 3.4. label_flip reverses only its reading direction, not its place.
        part.do_label_at(label, base + dir * (v - G * width) + left_of(dir) * H, G, label_flip ? -dir : dir);
    }
}

void notch_slices(notch_map& notches, joint_registry_t& joints, tree_map& trees,
                  const boost::shared_ptr<slice_t>& a, const boost::shared_ptr<slice_t>& b, const vec3& axis,
                  const notch_params_t& settings, bool prefixes_differ, bool flip)
{
    vec2 base_a, dir_a, base_b, dir_b;
    // Both calls take the same axis, and each base is perpendicular to its direction. The
    // parameter along either line is therefore the point's coordinate along the axis in space,
    // which is why intervals measured in the two planes can be intersected directly below.
    notch_base_and_axis(*a, *b, axis, base_a, dir_a);
    notch_base_and_axis(*b, *a, axis, base_b, dir_b);

    if (prefixes_differ) {
        // Slices of different families must stand at right angles. The negated form of the test
        // also catches a result that is not a number, as it does in the other checks of this file.
        if (!(std::fabs(a->normal().dot(b->normal())) < 1e-6))
            quill::debug::assertion_failed("quillfab::slicer::notch_slices", __FILE__, __LINE__,
                                           "abs(dot(slice0->normal(), slice1->normal())) < 1e-6", nullptr);
        const struct
        {
            const boost::shared_ptr<slice_t>& slice;
            const boost::shared_ptr<slice_t>& other;
            const vec2& base;
            const vec2& dir;
        } sides[] = {{a, b, base_a, dir_a}, {b, a, base_b, dir_b}};
        for (const auto& side : sides)
            for (const boost::shared_ptr<part_t>& part : side.slice->parts)
                for (size_t r = 1; r < part->polygons.size(); ++r) {
                    // Ring 0 is passed over as the outline, so only the remaining rings count as
                    // holes. A hit is recorded on the part, but the notching still goes ahead.
                    const intervals_t hits =
                        intervals_union(polygon_line_intersection(part->polygons[r], side.base, side.dir));
                    if (hits.empty()) continue;
                    part->errors.push_back(boost::make_shared<notch_intersects_hole_error_t>(
                        side.other, interval_points(hits, side.base, side.dir)));
                }
    }

    const double hw = settings.half_width();
    std::vector<intervals_t> cross_a, cross_b;
    const struct
    {
        const boost::shared_ptr<slice_t>& slice;
        const boost::shared_ptr<slice_t>& other;
        const vec2& base;
        const vec2& dir;
        std::vector<intervals_t>& sets;
    } sides[] = {{a, b, base_a, dir_a, cross_a}, {b, a, base_b, dir_b, cross_b}};
    for (const auto& side : sides)
        for (const boost::shared_ptr<part_t>& part : side.slice->parts) {
            // An empty set is stored as well, because cross_a[i] and cross_b[j] are looked up by
            // part index further down.
            side.sets.push_back(crossing_set(*part, side.base, side.dir, hw));
            const intervals_t& set = side.sets.back();
            // Slices of different families may cross a part once; a second stretch is reported
            // against the partner slice with a null part, since no partner part has been matched
            // yet. Within one family any contact at all is an error.
            if (prefixes_differ && set.size() >= 2)
                part->errors.push_back(boost::make_shared<multiple_notches_error_t>(
                    side.other, boost::shared_ptr<part_t>(), interval_points(set, side.base, side.dir)));
            else if (!prefixes_differ && !set.empty())
                part->errors.push_back(boost::make_shared<two_spline_parts_intersect_t>(
                    side.other, interval_points(set, side.base, side.dir)));
        }
    // Slices of one family are checked for contact but never notched, joined or labelled.
    if (!prefixes_differ) return;

    const std::string label_a = std::to_string(a->index), label_b = std::to_string(b->index);
    for (size_t i = 0; i < a->parts.size(); ++i) {
        const boost::shared_ptr<part_t>& pa = a->parts[i];
        // Parts whose crossings lie apart along the line cannot meet.
        if (cross_a[i].empty()) continue;
        for (size_t j = 0; j < b->parts.size(); ++j) {
            const boost::shared_ptr<part_t>& pb = b->parts[j];
            // Parts meet only where both have material on the shared line. If one covers 0 to 6
            // and the other 4 to 10, the joint is 4 to 6.
            const intervals_t common = intervals_intersection(cross_a[i], cross_b[j]);
            if (common.empty()) continue;
            joints.merge(pa.get(), pb.get());
            if (common.size() >= 2) {
                // Each part gets the same stretches in its own plane's coordinates, and the error
                // names the other one as partner.
                pa->errors.push_back(
                    boost::make_shared<multiple_notches_error_t>(b, pb, interval_points(common, base_a, dir_a)));
                pb->errors.push_back(
                    boost::make_shared<multiple_notches_error_t>(a, pa, interval_points(common, base_b, dir_b)));
            }
            const bool flipped = pa->is_flipped || pb->is_flipped;
            const double w = flipped ? -1 : 1;
            notch_part(notches, *pa, *trees.at(pa.get()), label_b, base_a, dir_a * w, common, flipped, settings);
            // Negating both direction and intervals describes the same points seen from the other
            // end. For unflipped parts, a crossing of 0 to 10 with stock depth 1 gives the first
            // part a slot from 5 to about 10.1, and the second a slot from 5 down to about -0.1,
            // so the two slide together until their inner ends meet at 5.
            notch_part(notches, *pb, *trees.at(pb.get()), label_a, base_b, dir_b * -w, intervals_negate(common),
                       flip != flipped, settings);
            pa->notched_with.push_back(pb);
            pb->notched_with.push_back(pa);
        }
    }
}

}  // namespace

// Angles are converted from degrees to radians. The kerf is limited to half the stock depth so
// that a slot keeps a positive width: stock depth 3 with kerf 5 uses 1.5, and half_width is 0.75.
notch_params_t::notch_params_t(const prop_manager& props)
    : smooth_factor(props.get_value_of<double>("notch_smooth_factor")),
      smooth_angle(props.get_value_of<double>("notch_smooth_angle") * kPi / 180),
      stock_depth(props.get_value_of<double>("stock_depth")),
      kerf(std::min(props.get_value_of<double>("kerf"), props.get_value_of<double>("stock_depth") / 2)),
      tool_diameter(props.get_value_of<double>("tool_diameter")),
      dogbone_angle(props.get_value_of<double>("dogbone_angle") * kPi / 180),
      dogbone_length(props.get_value_of<double>("dogbone_length")),
      max_label_size(props.get_value_of<double>("max_label_size"))
{
}

// The slot is drawn narrower by one kerf, because a cutter following the line removes half a kerf
// on each side. Stock depth 3 and kerf 0.2 give 1.4.
double notch_params_t::half_width() const
{
    return (stock_depth - kerf) / 2;
}

// With a smooth_factor of 0 this is the same arithmetic as half_width, so poly_notch can compare
// the two exactly. Factor 0.2, stock depth 3 and kerf 0.2 give 1.7.
double notch_params_t::mouth_half_width() const
{
    return ((smooth_factor + 1) * stock_depth - kerf) / 2;
}

double notch_params_t::flare_length() const
{
    // tan 0 would make the flare infinitely long: an angle of 0 cannot widen
    // the mouth at all, so the walls stay straight.
    const double tangent = std::tan(smooth_angle);
    if (smooth_factor == 0 || !(std::fabs(tangent) > 1e-12)) return 0;
    return smooth_factor * half_width() / tangent;
}

void notch_base_and_axis(const slice_t& slice1, const slice_t& slice2, const vec3& axis, vec2& base, vec2& dir)
{
    const vec3 x1 = column(slice1.frame, 0), y1 = column(slice1.frame, 1), n1 = slice1.normal();
    const vec3 n2 = slice2.normal();
    dir = vec2(axis.dot(x1), axis.dot(y1));
    // Solves for the point of slice1's plane, on the perpendicular to dir through its origin, that
    // also lies on slice2's plane. With slice1 facing z at depth 2, slice2 facing x at depth 3 and
    // the axis along y, dir is (0, 1), t is 3 and base is (3, 0). The divisor vanishes for
    // parallel slices, which notch skips beforehand, and axis must be a unit vector lying in both
    // planes.
    const double t = (slice2.depth - slice1.depth * n1.dot(n2)) / (dir[1] * x1.dot(n2) - dir[0] * y1.dot(n2));
    base = vec2(dir[1], -dir[0]) * t;

    const vec3 on_plane = x1 * base[0] + y1 * base[1] + n1 * slice1.depth;
    if (!(std::fabs(on_plane.dot(n2) - slice2.depth) < 1e-8))
        quill::debug::assertion_failed(
            "quillfab::slicer::notch_base_and_axis", __FILE__, __LINE__,
            "abs(dot(slice1->frame.transpose().xy().transpose()*base + slice1->depth*slice1->normal(), "
            "slice2->normal()) - slice2->depth) < 1e-8",
            nullptr);
    // The comparison includes equality so that a line through the origin, with base (0, 0),
    // passes.
    if (!(std::fabs(base.dot(dir)) <= 1e-10 * base.length()))
        quill::debug::assertion_failed("quillfab::slicer::notch_base_and_axis", __FILE__, __LINE__,
                                       "abs(dot(base,axis)) <= 1e-10*len(base)", nullptr);
}

// Builds the ring counterclockwise: across the inner end from left to right, out along the right
// wall, across the mouth and back along the left wall. The area check at the end depends on this
// order.
part_t::ring_t poly_notch(const vec2& base, const vec2& dir, const quill::Box<double>& s, double left_end,
                          double right_end, const notch_params_t& settings)
{
    const vec2 L = left_of(dir);
    const double hw = settings.half_width(), W = settings.mouth_half_width();
    const double k = settings.kerf / 2;
    // The inner end is drawn half a kerf short, so the cut itself reaches s.min.
    const double d0 = s.min + k;
    const vec2 C = base + dir * d0;
    const double m = settings.flare_length();

    part_t::ring_t ring;
    const vec2 L0 = C + L * hw, R0 = C - L * hw;
    // Both settings must be positive for reliefs to appear. In this function dogbone_length acts
    // only as a switch, and the size comes from the tool's radius.
    if (settings.dogbone_length > 0 && settings.tool_diameter > 0) {
        const double r = settings.tool_diameter / 2;
        if (std::fabs(settings.dogbone_angle) < 1e-6) {
            // Reliefs biting sideways into the walls.
            append_arc(L0 + dir * r, dir * r, 8, kPi, ring);
            append_arc(R0 + dir * r, -dir * r, 8, kPi, ring);
        } else if (std::fabs(settings.dogbone_angle - kPi / 2) < 1e-6) {
            // Reliefs biting past the inner end.
            append_arc(L0 - L * r, L * r, 8, kPi, ring);
            append_arc(R0 + L * r, L * r, 8, kPi, ring);
        } else {
            // The cutter's circle on the corner's diagonal, touching the corner.
            const vec2 inward_left = (dir - L).unit_vector(), inward_right = (dir + L).unit_vector();
            // Each arc's start offset is perpendicular to the corner's diagonal, so the middle of
            // the half circle falls on the corner.
            append_arc(L0 + inward_left * r, (dir + L).unit_vector() * r, 8, kPi, ring);
            append_arc(R0 + inward_right * r, (L - dir).unit_vector() * r, 8, kPi, ring);
        }
    } else {
        ring.push_back(L0);
        ring.push_back(R0);
    }

    // The straight wall stops one flare length before the material's edge, with half a kerf added,
    // but never before the inner end. For right_end = 10, a flare of 0.28 and half a kerf of 0.1,
    // er is 9.82 and the widened point er + m - k is exactly 10.
    const double er = std::max(right_end - m + k, d0), el = std::max(left_end - m + k, d0);
    // The outer edge may not lie behind either widened point or the inner end, or the ring would
    // fold over itself.
    const double E = std::max({s.max, d0 + settings.kerf / 10, er + m - k, el + m - k});
    // Without a flare (W == hw) the wall's end and the start of its mouth
    // lie on one line, the second half a kerf behind the first: such a fold
    // back along the wall encloses nothing, and the Booleans that cut the
    // slot cannot always pair its overlapping edges, so it is left out.
    const bool flared = W != hw;
    ring.push_back(base + dir * er - L * hw);
    if (flared) ring.push_back(base + dir * (er + m - k) - L * W);
    ring.push_back(base + dir * E - L * W);
    ring.push_back(base + dir * E + L * W);
    if (flared) ring.push_back(base + dir * (el + m - k) + L * W);
    ring.push_back(base + dir * el + L * hw);

    if (!(signed_poly_area(ring) > 0))
        quill::debug::assertion_failed("quillfab::slicer::poly_notch", __FILE__, __LINE__,
                                       "signed_poly_area(notch) > 0", nullptr);
    return ring;
}

void notch(std::vector<boost::shared_ptr<slice_t>>& slices, const prop_manager& props,
           std::vector<boost::shared_ptr<error_t>>& errors)
{
    const notch_params_t settings(props);
    const int radial_slices = props.get_value_of<int>("radial_slices");
    const std::vector<std::string>& flipped = props.get_value_of<std::vector<std::string>>("flipped_parts");

    tree_map trees;
    for (const boost::shared_ptr<slice_t>& slice : slices)
        for (const boost::shared_ptr<part_t>& part : slice->parts) {
            // The flag is only ever set here; a part that arrives flipped and is not listed stays
            // flipped.
            if (std::find(flipped.begin(), flipped.end(), part->name) != flipped.end()) part->is_flipped = true;
            trees[part.get()] = polygon_tree(part->polygons);
        }

    notch_map notches;
    joint_registry_t joints;
    for (size_t i = 0; i < slices.size(); ++i)
        for (size_t j = i + 1; j < slices.size(); ++j) {
            const boost::shared_ptr<slice_t>& si = slices[i];
            const boost::shared_ptr<slice_t>& sj = slices[j];
            vec3 axis = sj->normal().cross(si->normal());
            // The squared length is the squared sine of the angle between the unit normals, so
            // slices within about 0.57 degrees of parallel are skipped.
            if (axis.squared_length() < 1e-4) continue;
            axis = axis.unit_vector();
            // For a stack plane and a fin the cross product points inwards along the fin. Turning
            // it outwards makes unflipped stack parts open at their outer edge and the fins
            // towards the hub.
            if (radial_slices != 0 && axis.dot(column(sj->frame, 0)) < 0) axis = -axis;
            const bool prefixes_differ = si->prefix != sj->prefix;
            const bool flip = determinant(sj->frame) < 0 || radial_slices != 0;
            notch_slices(notches, joints, trees, si, sj, axis, settings, prefixes_differ, flip);
        }

    // Connectivity is judged once all pairs have been merged into joints.
    check_slice_connectivity(slices, joints, errors);

    static const part_t::color_t cut_color(0.0, 0.0, 1.0);
    for (const boost::shared_ptr<slice_t>& slice : slices)
        for (const boost::shared_ptr<part_t>& part : slice->parts) {
            if (part->colors.empty() || !(part->colors[0] == cut_color))
                quill::debug::assertion_failed("quillfab::slicer::notch", __FILE__, __LINE__,
                                               "part->colors[0]==Vec3(0,0,1)", nullptr);
            const auto found = notches.find(part.get());
            // Every part passes through here, one without slots with an empty list.
            part->subtract_polygons(found == notches.end() ? part_t::ring_list_t() : found->second, 1e-4);
        }
}

}  // namespace slicer
}  // namespace quillfab
