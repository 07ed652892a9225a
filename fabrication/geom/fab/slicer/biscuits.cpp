/*
 * Cuts the joints that hold a stack of slices together. make_biscuits either goes through
 * neighbouring slices pair by pair with a biscuit_maker, or finds the runs of slices that the
 * given points pass through and cuts dowel holes there. Both paths change the parts in place, note
 * their ties in one registry and leave the joint positions in connector_centers. The connectivity
 * check reads that registry, so it has to come after the last joint. dowel_spans turns
 * connector_centers back into slice ranges, so it is of use once the joints are cut.
 */
#include "fab/slicer/biscuits.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include <boost/optional.hpp>
#include <boost/unordered_map.hpp>

#include "fab/common/prop_manager.h"
#include "fab/polygon/boolean.h"
#include "fab/polygon/polygon.h"
#include "fab/slicer/fits_map.h"
#include "fab/slicer/joint_registry.h"
#include "fab/slicer/joint_shapes.h"
#include "fab/slicer/labels.h"

namespace quillfab {
namespace slicer {

namespace {

using vec2 = part_t::point_t;
using slice_list = std::vector<boost::shared_ptr<slice_t>>;

const part_t::color_t kHoleColor(0.0, 1.0, 0.0);
const part_t::color_t kCutColor(0.0, 0.0, 1.0);
const part_t::color_t kMarkColor(0.6, 0.2, 1.0);
constexpr double kPi = 3.14159265358979323846;

bool boxes_overlap(const box_t<2>& a, const box_t<2>& b)
{
    for (int i = 0; i < 2; ++i)
        if (a.min[i] > b.max[i] || b.min[i] > a.max[i]) return false;
    return true;
}

box_t<2> box_about(const vec2& c, const vec2& half)
{
    box_t<2> box;
    box.min = c - half;
    box.max = c + half;
    return box;
}

// A hole ring runs clockwise, as the part's other holes do, so that the
// Boolean operations that follow treat it as a hole.
part_t::ring_t clockwise(part_t::ring_t ring)
{
    if (signed_poly_area(ring) > 0) std::reverse(ring.begin(), ring.end());
    return ring;
}

// The place nearest to c where a box of half size half fits in G, searched
// on finer and wider fits maps about c (or the nearest point of G's edges).
boost::optional<vec2> find_spot(const part_t::ring_list_t& G, const vec2& c, const vec2& half)
{
    const bool c_inside = polygon_inside(G, c);
    if (c_inside && polygon_inside(G, box_about(c, half))) return c;
    // From outside G the search is centred on the nearest edge point, yet nearest_fit is still
    // given c, so nearness is judged from the wanted place.
    const vec2 o = c_inside ? c : polygon_closest_point(G, c);
    const double m = std::min(half[0], half[1]);
    // The step m / 3 stays fixed while the searched square doubles, so a nearby spot is found on a
    // small map first. With half = (3, 6), m is 3 and e grows from about 16 to about 256; if the
    // last map has no fit either, the result is none.
    for (int n = 16; n <= 256; n *= 2) {
        const double e = n * 0.9999 * m / 3;
        const fits_map_t map(m / 3, box_about(o, vec2(e, e)), G);
        vec2 centre;
        if (map.nearest_fit(half, c, centre)) return centre;
    }
    return boost::none;
}

// The biscuit pass over one stack: its settings, the marks used per slice
// and the pieces made.
struct biscuit_maker
{
    joint_registry_t& joints;
    double gap_spacing, min_point_spacing, biscuit_gap_size;
    // Bit m is set once number m is used on the slice. The key is the slice's address, so the
    // slices must stay where they are during the pass.
    boost::unordered_map<const slice_t*, std::vector<bool>> marks;
    part_list_t pieces;

    // The smallest mark free on x and y; y and z learn it.
    int choose_mark(const slice_t& x, const slice_t& y, const slice_t& z)
    {
        // Slices are handled from the first up, so z has marks from y alone and checking x and y
        // covers z too. With one biscuit per pair, slices 0-1 get 0, 1-2 get 1, 2-3 get 2, and 3-4
        // get 0 again, as neither slice 2 nor slice 3 carries it.
        const std::vector<bool>& on_x = marks[&x];
        const std::vector<bool>& on_y = marks[&y];
        const size_t n = std::max(on_x.size(), on_y.size());
        size_t mark = n;
        for (size_t m = 0; m < n; ++m)
            if (!(m < on_x.size() && on_x[m]) && !(m < on_y.size() && on_y[m])) {
                mark = m;
                break;
            }
        for (const slice_t* s : {&y, &z}) {
            std::vector<bool>& bits = marks[s];
            if (bits.size() < mark + 1) bits.resize(mark + 1, false);
            bits[mark] = true;
        }
        return static_cast<int>(mark);
    }

    void make_biscuit(const vec2& s, part_t& P, part_t& B, const vec2& size, const slice_t& previous,
                      const slice_t& current, const slice_t& next, size_t p, size_t b)
    {
        // Taking the smaller and the larger side makes hole and piece the same for both
        // orientations: (0.5, 1) and (1, 0.5) both give small 0.25 and large 0.5.
        const double small = std::min(size[0], size[1]) / 2, large = std::max(size[0], size[1]) / 2;
        const part_t::ring_t hole = clockwise(rectangle_polygon(s, vec2(small, small)));
        P.install_polygon(hole, kHoleColor, 0);
        B.install_polygon(hole, kHoleColor, 0);

        const int mark = choose_mark(previous, current, next);
        for (const part_t::ring_t& ray : make_mark(mark, s, size)) {
            P.add_raw_label(ray, kMarkColor);
            B.add_raw_label(ray, kMarkColor);
        }

        boost::shared_ptr<part_t> piece(new part_t(gap_spacing, min_point_spacing));
        piece->install_polygon(tab_polygon(s, vec2(large, large)), kCutColor, biscuit_gap_size);
        // Gives names such as L3P0-L4P1, from the slices' index fields and the parts' positions in
        // their lists. Four ints of up to eleven characters, four letters and a dash fit in 96.
        char name[96];
        std::snprintf(name, sizeof name, "L%dP%d-L%dP%d", current.index, static_cast<int>(p), next.index,
                      static_cast<int>(b));
        piece->name = name;
        pieces.push_back(piece);
        P.connector_centers.push_back(s);
        B.connector_centers.push_back(s);
    }

    // Biscuits between part p of the current slice and the parts of the next
    // one that overlap it enough, placed towards u; whether any was made.
    bool add_biscuits_between(const slice_t& previous, const slice_t& current, const slice_t& next, size_t p,
                              const vec2& size, const vec2& u)
    {
        part_t& P = *current.parts[p];
        // The overlap must reach the smaller of an outline measure and a twentieth of the area.
        // For a 10 by 10 part without holes and size (0.5, 1) that is min(20, 5) = 5; for 100 by
        // 100 it is min(200, 500) = 200. It is worked out once, before this call cuts any hole.
        const double threshold = std::min(polygon_perimeter(P.polygons) * 0.5 * std::max(size[0], size[1]),
                                          0.05 * poly_area(P.polygons));
        const vec2 extent = part_extent(P);
        bool made = false;
        for (size_t b = 0; b < next.parts.size(); ++b) {
            part_t& B = *next.parts[b];
            if (!boxes_overlap(P.box, B.box)) continue;
            const part_t::ring_list_t common = polygon_intersection(P.polygons, B.polygons);
            if (common.empty() || poly_area(common) < threshold) continue;
            const vec2 centre = (P.box.min + P.box.max) * 0.5;
            const vec2 start = centre + vec2(extent[0] * u[0], extent[1] * u[1]) * 0.4;
            // The spot needs far more room than the hole itself: for size (0.5, 1) a box 2.5 wide
            // and 5 high must fit in the overlap.
            const boost::optional<vec2> spot = find_spot(common, start, size * 2.5);
            if (!spot) continue;
            joints.merge(&P, &B);
            make_biscuit(*spot, P, B, size, previous, current, next, p, b);
            made = true;
        }
        return made;
    }
};

// The first part of the slice whose rings hold the whole box; -1 for none.
int holding_part(const slice_t& slice, const box_t<2>& footprint)
{
    for (size_t k = 0; k < slice.parts.size(); ++k) {
        const part_t& part = *slice.parts[k];
        if (!boxes_overlap(part.box, footprint)) continue;
        if (polygon_inside(part.polygons, footprint)) return static_cast<int>(k);
    }
    return -1;
}

// One rod's way through the stack. pairs holds the (slice, part) positions reached by walking from
// the starting slice and leaves that slice out; its part is first_part.
struct dowel_run_t
{
    vec2 point;
    int lowest = 0, highest = 0;
    std::set<std::pair<int, int>> pairs;
    boost::shared_ptr<part_t> first_part;
};

// Gives at most one run per point, starting at the lowest slice with a part that holds the square
// of half side e. If that is slice 2 and slices 3 and 4 hold it too, pairs covers 3 and 4, lowest
// is 2 and highest is 4.
std::vector<dowel_run_t> find_dowel_runs(const slice_list& slices, const std::vector<vec2>& points, double e)
{
    std::vector<dowel_run_t> runs;
    for (const vec2& p : points) {
        const box_t<2> footprint = box_about(p, vec2(e, e));
        for (size_t E = 0; E < slices.size(); ++E) {
            const int part = holding_part(*slices[E], footprint);
            if (part < 0) continue;
            dowel_run_t run;
            walk_slices(slices, static_cast<int>(E), -1, footprint, run.pairs);
            walk_slices(slices, static_cast<int>(E), +1, footprint, run.pairs);
            // A rod through one slice only joins nothing; the search ends here.
            if (run.pairs.empty()) break;
            run.point = p;
            // The set is sorted by slice first, so its two ends are the extreme slices. Reading
            // them relies on the empty check above.
            run.lowest = std::min(static_cast<int>(E), run.pairs.begin()->first);
            run.highest = std::max(static_cast<int>(E), run.pairs.rbegin()->first);
            run.first_part = slices[E]->parts[part];
            runs.push_back(std::move(run));
            break;
        }
    }
    return runs;
}

// Side counts without a case of their own give a regular polygon with its corners on a circle of
// diameter D, and the negative angles make it run clockwise. With sides = 6 and D = 2 the first
// two corners are (1, 0) and (0.5, -0.866) from the point.
part_t::ring_t dowel_hole(const vec2& point, int sides, double D, double t, double K, double r)
{
    part_t::ring_t hole;
    switch (sides) {
    case 4: rectangle_hole(point, D, D, r, hole); break;
    case 12: cross_hole(point, D, t + K, r, hole); break;
    case 13: rectangle_hole(point, D, t + K, r, hole); break;
    case 14: rectangle_hole(point, t + K, D, r, hole); break;
    default:
        for (int k = 0; k < sides; ++k) {
            const double angle = -2 * kPi * k / sides;
            hole.push_back(point + vec2(std::cos(angle), std::sin(angle)) * (D / 2));
        }
    }
    return hole;
}

void make_dowels(const slice_list& slices, const prop_manager& props, joint_registry_t& joints, double d)
{
    const double t = props.get_value_of<double>("stock_depth");
    int sides = props.get_value_of<int>("dowel_sides");
    // add_dowel_slice makes the same two adjustments in the same order; change both together, or
    // the pieces no longer match the holes. With t = 3 a cross of d = 5 becomes a slot, since 5 <
    // 6. Once d is at least t, t + K is at most D, so the slot stays within the square tested
    // about the point, corner reliefs aside.
    if ((sides == 12 || sides == 13 || sides == 14) && t >= d) d = t;
    if (sides == 12 && d < 2 * t) sides = 13;
    const double K = props.get_value_of<double>("kerf");
    const double r = props.get_value_of<double>("tool_diameter") / 2;
    const double D = d + K;
    const std::vector<vec2>& points = props.get_value_of<std::vector<vec2>>("dowel_points");
    if (points.empty()) return;
    // The runs are complete before the first hole is cut, so the hole for one point cannot change
    // where another rod is found to pass.
    for (const dowel_run_t& run : find_dowel_runs(slices, points, D / 2)) {
        for (const auto& pair : run.pairs) joints.merge(slices[pair.first]->parts[pair.second].get(), run.first_part.get());
        const part_t::ring_t hole = dowel_hole(run.point, sides, D, t, K, r);
        for (const auto& pair : run.pairs) {
            part_t& part = *slices[pair.first]->parts[pair.second];
            part.install_polygon(hole, kHoleColor, 0);
            part.connector_centers.push_back(run.point);
        }
        // pairs leaves the starting slice out, so its part gets the hole and the position here.
        run.first_part->install_polygon(hole, kHoleColor, 0);
        run.first_part->connector_centers.push_back(run.point);
    }
}

}  // namespace

void walk_slices(const slice_list& slices, int start, int step, const box_t<2>& footprint,
                 std::set<std::pair<int, int>>& pairs)
{
    if (step == 0) {
        if (start < 0 || start >= static_cast<int>(slices.size())) return;
        const int part = holding_part(*slices[start], footprint);
        if (part >= 0) pairs.emplace(start, part);
        return;
    }
    // The first gap ends the walk: from 2 with a step of 1, if 3, 4 and 6 hold the footprint but 5
    // does not, 3 and 4 are added. Pairs already in the set are kept.
    for (int s = start + step; s >= 0 && s < static_cast<int>(slices.size()); s += step) {
        const int part = holding_part(*slices[s], footprint);
        if (part < 0) return;
        pairs.emplace(s, part);
    }
}

part_list_t make_biscuits(slice_list& slices, std::vector<boost::shared_ptr<error_t>>& errors,
                          const prop_manager& props, const std::vector<part_t::point_t>& /*suggested*/)
{
    if (slices.empty()) return {};
    const double a = props.get_value_of<double>("biscuit_diameter");
    const int sides = props.get_value_of<int>("dowel_sides");
    // Six sides stands for the ready-made hexagonal dowel.
    const double d = sides == 6 ? 0.2756 : props.get_value_of<double>("dowel_diameter");

    joint_registry_t joints;
    // The values fill the maker's fields in the order they are declared, so reordering the fields
    // means reordering this list.
    biscuit_maker maker{joints, props.get_value_of<double>("gap_spacing"),
                        props.get_value_of<double>("min_point_spacing"),
                        props.get_value_of<double>("biscuit_gap_size"), {}, {}};
    if (!props.get_value_of<bool>("do_dowels") || std::fabs(d) < 1e-6) {
        // The bound keeps slices[k + 1] valid and makes a single slice give no biscuits.
        // choose_mark relies on k rising.
        for (size_t k = 0; k + 1 < slices.size(); ++k) {
            const slice_t& previous = *slices[k == 0 ? 0 : k - 1];
            const slice_t& current = *slices[k];
            const slice_t& next = *slices[k + 1];
            const bool even = k % 2 == 0;
            const vec2 size = even ? vec2(a / 2, a) : vec2(a, a / 2);
            const vec2 u = even ? vec2(1.0, 0.0) : vec2(0.0, 1.0);
            for (size_t p = 0; p < current.parts.size(); ++p)
                if (maker.add_biscuits_between(previous, current, next, p, size, u))
                    maker.add_biscuits_between(previous, current, next, p, size, -u);
        }
    } else {
        make_dowels(slices, props, joints, d);
    }
    check_slice_connectivity(slices, joints, errors);
    return maker.pieces;
}

box_t<2> dowel_spans(const slice_list& slices, std::vector<dowel_span_t>& spans)
{
    box_t<2> all;
    // Positions are matched within 1e-8 through cells of that size: a match
    // lies in the position's cell or a neighbouring one.
    const double cell = 1e-8;
    using key_t = std::pair<int64_t, int64_t>;
    boost::unordered_map<key_t, std::vector<size_t>> by_cell;
    const auto key_of = [cell](const vec2& q) {
        return key_t(static_cast<int64_t>(std::floor(q[0] / cell)), static_cast<int64_t>(std::floor(q[1] / cell)));
    };
    // Spans the caller passes in take part in the matching. The loop variable has to be a
    // reference, because the index is worked out from its address.
    for (const dowel_span_t& span : spans) by_cell[key_of(span.point)].push_back(&span - spans.data());

    for (size_t i = 0; i < slices.size(); ++i)
        for (const boost::shared_ptr<part_t>& part : slices[i]->parts) {
            all = all.merge(part->box);
            for (const vec2& q : part->connector_centers) {
                const key_t key = key_of(q);
                size_t found = spans.size();
                // Matching positions can fall on either side of a cell edge: 1.000000009 and
                // 1.000000011 are 2e-9 apart but lie in cells 100000000 and 100000001.
                for (int64_t dx = -1; dx <= 1; ++dx)
                    for (int64_t dy = -1; dy <= 1; ++dy) {
                        const auto cell_spans = by_cell.find(key_t(key.first + dx, key.second + dy));
                        if (cell_spans == by_cell.end()) continue;
                        // The lowest matching index wins, so the order in which the cells are
                        // visited does not matter.
                        for (size_t s : cell_spans->second)
                            if (s < found && std::fabs(spans[s].point[0] - q[0]) < cell &&
                                std::fabs(spans[s].point[1] - q[1]) < cell)
                                found = s;
                    }
                const unsigned slice = static_cast<unsigned>(i);
                if (found < spans.size()) {
                    spans[found].first = std::min(spans[found].first, slice);
                    spans[found].last = std::max(spans[found].last, slice);
                } else {
                    // The index is taken before the push, while size() is still the place the new
                    // span will get.
                    by_cell[key].push_back(spans.size());
                    spans.push_back(dowel_span_t{q, slice, slice});
                }
            }
        }
    return all;
}

}  // namespace slicer
}  // namespace quillfab
