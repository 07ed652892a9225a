/*
 * Settles the competing claims at the corners once, in the constructor, so that each subtract call
 * can work on its own corner or join. The order there matters: joins are split, T joins are marked
 * plain in skip, corners with a cross or live T join get owners, L joins get their males, and the
 * corners left over are given out from those males. The subtract methods read these tables and
 * append solids to the cutter map, filed under the plate that loses the material; they do not
 * alter the plates.
 */
#include "fab/plate/dovetail_joinery.h"

#include <boost/pointer_cast.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "fab/basics/intervals.h"
#include "fab/plate/join_geometry.h"
#include "fab/plate/plate_corner.h"
#include "fab/plate/plate_join.h"
#include "fab/plate/polymesh.h"
#include "fab/polygon/boolean.h"
#include "fab/polygon/offset.h"
#include "quill/Debug.h"

namespace quillfab {
namespace plate_joinery {

namespace {

// The first coordinate runs along the join, the second across it.
box_t<2> tail_box(const quill::Box<double>& x, const quill::Box<double>& y)
{
    box_t<2> b;
    b.min = vec2(x.min, y.min);
    b.max = vec2(x.max, y.max);
    return b;
}

// The ends swap so that min stays below max: [2, 5] becomes [-5, -2].
quill::Box<double> negated(const quill::Box<double>& b)
{
    return quill::Box<double>(-b.max, -b.min);
}

bool holds(const plate_join_t& join, const plate_ptr& plate)
{
    return std::find(std::begin(join.plates), std::end(join.plates), plate) != std::end(join.plates);
}

/// A corner's joins outside skip: its cross join, its T joins.
struct corner_kinds_t
{
    plate_join_ptr x;
    std::vector<plate_join_ptr> tees;
};

// The answer depends on skip at the time of the call, so a corner can lose T joins while the
// constructor is still deciding. L joins are left out.
corner_kinds_t classify(const plate_corner_t& corner, const std::unordered_set<const plate_join_t*>& skip)
{
    corner_kinds_t kinds;
    for (const auto& join : corner.joins) {
        if (skip.count(join.get())) continue;
        if (join->is_x())
            kinds.x = join;
        else if (join->is_t())
            kinds.tees.push_back(join);
    }
    return kinds;
}

/// The extent along dir of a plate's two faces.
quill::Box<double> face_range(const plate_t& plate, const vec3& dir)
{
    // One point per face is enough when dir is parallel to the plate's normal, which is how the T
    // join uses it. The min and max allow dir to point either way.
    const double a = dir.dot(plate.plane.x0), b = dir.dot(plate.top_plane().x0);
    return quill::Box<double>(std::min(a, b), std::max(a, b));
}

}  // namespace

dovetail_joinery_t::dovetail_joinery_t(boost::shared_ptr<plate_set_t> set_) : nonflat_joinery_t(std::move(set_))
{
    // Cross and T joins are collected before split_joins changes the set, and kept preserves the
    // list for the check on interior corners.
    plate_join_set keep;
    for (const auto& join : set->joins)
        if (join->is_x() || join->is_t()) keep.insert(join);
    std::vector<plate_join_ptr> kept;
    for (const auto& join : set->joins)
        if (keep.count(join)) kept.push_back(join);
    set->split_joins(keep);
    // Called for its check alone; the result is dropped.
    for (const auto& corner : set->corners) corner_x_join(corner, "dovetail_joinery_t");
    for (const auto& join : kept)
        if (join->is_x() && !join->middles.empty())
            throw std::runtime_error("dovetail_joinery_t: x join has an interior corner");

    // Corners with a cross join decide first; within each group the corners
    // go by their plates' ids, so the plain T joins do not depend on the
    // order in which the plates came.
    std::vector<plate_corner_ptr> ordered;
    for (int with_x = 1; with_x >= 0; --with_x)
        for (const auto& corner : set->corners)
            if (static_cast<bool>(classify(*corner, skip).x) == static_cast<bool>(with_x)) ordered.push_back(corner);
    // Sorted id lists compare element by element, so plates {1,4} come before {2,3}.
    const auto id_key = [](const plate_corner_ptr& c) {
        std::vector<int> ids;
        for (const auto& p : c->plates) ids.push_back(p->id);
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    const auto has_x = [&](const plate_corner_ptr& c) { return static_cast<bool>(classify(*c, skip).x); };
    std::stable_sort(ordered.begin(), ordered.end(), [&](const plate_corner_ptr& a, const plate_corner_ptr& b) {
        if (has_x(a) != has_x(b)) return has_x(a);
        return id_key(a) < id_key(b);
    });

    // A T join is kept whole and may touch several corners. Marking it plain at one corner
    // therefore changes what later corners see, which is why the order above has to be fixed.
    for (const auto& corner : ordered) {
        const corner_kinds_t kinds = classify(*corner, skip);
        if (kinds.x) {
            plate_ptr st = notch_start(kinds.x);
            // The two ends of a cross join belong to different plates: notch_start's plate at c0,
            // the other one at c1.
            if (kinds.x->c0 != corner.get()) st = kinds.x->other(st);
            if (kinds.tees.size() >= 2) {
                QUILL_ASSERT("quillfab::plate_joinery::dovetail_joinery_t", kinds.tees.size() == 2);
                // Of two T joins at the end of a cross join, the one involving the plate that owns
                // this end keeps its dovetail and the other becomes plain.
                const bool h0 = holds(*kinds.tees[0], st), h1 = holds(*kinds.tees[1], st);
                QUILL_ASSERT("quillfab::plate_joinery::dovetail_joinery_t", h0 + h1 == 1);
                skip.insert(h0 ? kinds.tees[1].get() : kinds.tees[0].get());
            }
        } else if (!kinds.tees.empty()) {
            plate_join_ptr longest = kinds.tees[0];
            // The strict comparison keeps the first of equally long joins.
            for (const auto& t : kinds.tees)
                if (t->box.max - t->box.min > longest->box.max - longest->box.min) longest = t;
            for (const auto& t : kinds.tees)
                if (t != longest) skip.insert(t.get());
        }
    }

    // Runs after skip is complete, so at most one live T join is left at a corner. Corners with
    // neither a cross nor a live T join stay without an owner until the males are known.
    for (const auto& corner : set->corners) {
        const corner_kinds_t kinds = classify(*corner, skip);
        if (kinds.tees.empty() && kinds.x) {
            const plate_ptr st = notch_start(kinds.x);
            corner_owner[corner.get()] = kinds.x->c0 == corner.get() ? st : kinds.x->other(st);
        } else if (!kinds.tees.empty()) {
            QUILL_ASSERT("quillfab::plate_joinery::dovetail_joinery_t", kinds.tees.size() == 1);
            corner_owner[corner.get()] = kinds.tees[0];
        }
    }

    // The lower score becomes the male. Each live T join in which a plate is the through plate
    // adds 10000, pushing it towards the female side: with ids 3 and 7, plate 3 in one such join
    // scores 10003 and plate 7 is the male.
    std::unordered_map<const plate_t*, double> score;
    for (const auto& p : set->plates) score[p.get()] = p->id;
    for (const auto& t : set->joins)
        if (t->is_t() && !skip.count(t.get())) score[t->other(t->t_base()).get()] += 10000;

    for (const auto& h : set->joins) {
        if (!h->is_l()) continue;
        const auto plates = h->unique_plates();
        QUILL_ASSERT("quillfab::plate_joinery::dovetail_joinery_t", plates.size() == 2);
        plate_ptr male;
        // A live T join at either end overrides the scores: if its through plate takes part in
        // this L join, that plate is the female. The corner c0 is asked first, and either corner
        // may be null.
        for (const plate_corner_t* c : {h->c0, h->c1}) {
            if (!c || male) continue;
            for (const auto& t : c->joins) {
                if (!t->is_t() || skip.count(t.get())) continue;
                const plate_ptr u = t->other(t->t_base());
                if (u == plates[0] || u == plates[1]) {
                    male = h->other(u);
                    break;
                }
            }
        }
        if (!male) male = score[plates[1].get()] < score[plates[0].get()] ? plates[1] : plates[0];
        male_plate[h.get()] = male;
    }

    // The rest go to the plate that is the female of the most L joins there,
    // the lowest id among equals.
    for (const auto& corner : set->corners) {
        if (corner_owner.count(corner.get())) continue;
        std::vector<std::pair<plate_ptr, int>> females;
        for (const auto& u : corner->joins) {
            if (!u->is_l()) continue;
            // Relies on the loop above having entered a male for each L join; at() throws
            // otherwise.
            const plate_ptr f = u->other(male_plate.at(u.get()));
            auto found = std::find_if(females.begin(), females.end(), [&](const auto& e) { return e.first == f; });
            if (found == females.end())
                females.emplace_back(f, 1);
            else
                ++found->second;
        }
        QUILL_ASSERT("quillfab::plate_joinery::dovetail_joinery_t", females.size());
        auto best = females.begin();
        for (auto it = females.begin(); it != females.end(); ++it)
            if (it->second > best->second || (it->second == best->second && it->first->id < best->first->id))
                best = it;
        corner_owner[corner.get()] = best->first;
    }
}

dovetail_joinery_t::~dovetail_joinery_t() = default;

// Accepts any join up front. A T join whose dovetail has no open end to enter from is found out in
// subtract, which throws.
bool dovetail_joinery_t::supports(const plate_join_ptr&) const
{
    return true;
}

polygon_t dovetail_joinery_t::tail_polygon(const vec2& d, const quill::Box<double>& along,
                                           const quill::Box<double>& across, double s, double w, double m, double h)
{
    const double L = along.max - along.min;
    // The wide end is centred in the share: a share from 0 to 100 with w = 0.7 runs from 15 to 85.
    const double a0 = along.min + L * (1 - w) / 2;
    const double a1 = along.max - L * (1 - w) / 2;
    const double yn = across.min;
    const double yw = across.min + h * (across.max - across.min);
    const double k = (yw - yn) / s;
    // Each side narrows by k, and t gives back half of what the narrow end lacks. For that share
    // with m = 0.3 and s = 7, a depth of 14 gives k = 2 and a narrow end of 66, so t is 0. A depth
    // of 210 gives k = 30 and leaves 10, so t = 10 widens it to 30, from 35 to 65.
    const double t = std::max(0.0, ((a1 - a0) * m / w - ((a1 - a0) - 2 * k)) / 2);
    const vec2 perp(-d[1], d[0]);
    polygon_t ring;
    for (const vec2& q : {vec2(a0 + k - t, yn), vec2(a1 - k + t, yn), vec2(a1, yw), vec2(a0, yw)})
        ring.push_back(d * q[0] + perp * q[1]);
    return ring;
}

// The block where plates overlap at a corner is cut from each plate that does not own it. An
// owning T join lets both its plates keep the block, since its dovetail shapes them there.
void dovetail_joinery_t::subtract(const plate_corner_ptr& corner, cutter_map_t& cutters)
{
    const auto found = corner_owner.find(corner.get());
    QUILL_ASSERT("quillfab::plate_joinery::dovetail_joinery_t::subtract",
                 found != corner_owner.end() && found->second);
    std::vector<plate_ptr> keep;
    if (const auto join = boost::dynamic_pointer_cast<plate_join_t>(found->second)) {
        QUILL_ASSERT("quillfab::plate_joinery::dovetail_joinery_t::subtract", !skip.count(join.get()));
        keep = join->unique_plates();
    } else {
        keep.push_back(boost::dynamic_pointer_cast<plate_t>(found->second));
        QUILL_ASSERT("quillfab::plate_joinery::dovetail_joinery_t::subtract", keep.back());
    }
    for (const auto& p : corner->plates)
        if (std::find(keep.begin(), keep.end(), p) == keep.end())
            cutters[p].push_back(with_polygons(*p, corner_box(corner, p))->mesh());
}

void dovetail_joinery_t::subtract(const plate_join_ptr& join, cutter_map_t& cutters)
{
    // Scaled to the join's length. Offsetting the tails by it keeps the male's cut from sharing
    // exact outlines with the sockets.
    const double eps = (join->box.max - join->box.min) * 1e-6;
    if (join->is_l()) {
        const plate_ptr male = male_plate.at(join.get());
        const plate_ptr female = join->other(male);
        vec2 d = join_direction(join, male);
        quill::Box<double> strip = join_strip(join, male);
        QUILL_ASSERT("quillfab::plate_joinery::dovetail_joinery_t::subtract", !join->middles.size());
        quill::Box<double> span = join_span(join);
        // tail_polygon puts the wide end at across.max, which has to be the male's outer edge. If
        // the male ends on the low side, d, span and strip are negated together: perp(d) turns as
        // well, so (3, 2) becomes (-3, -2) and still names the same point.
        if (plate_ends(*male, d, tail_box(span, strip), quill::Vector<int, 2>(0, -1))) {
            d = -d;
            span = negated(span);
            strip = negated(strip);
        }
        polygon_set_t tails;
        const double step = (span.max - span.min) / tail_count;
        for (int i = 0; i < tail_count; ++i) {
            // A span from 0 to 200 with two tails gives the shares 0 to 100 and 100 to 200. The
            // min and max keep a share ordered even if step is negative.
            const quill::Box<double> share(span.min + std::min(i * step, (i + 1) * step),
                                           span.min + std::max(i * step, (i + 1) * step));
            tails.push_back(tail_polygon(d, share, strip, slope, tail_width, min_tail_width, l_depth));
        }
        // The sockets are the tail outlines given the male's thickness, so they fit the plate that
        // passes through them.
        cutters[female].push_back(with_polygons(*male, tails)->mesh());
        // The male loses the rest of its strip, leaving the tails standing.
        const polygon_set_t rest =
            polygon_difference({box_polygon(tail_box(span, strip), d)}, polygon_offset(tails, eps, false));
        cutters[male].push_back(with_polygons(*male, rest)->mesh());
        return;
    }
    if (join->is_t()) {
        const auto plates = join->unique_plates();
        // First index the plate, second the low or high end of the join. Sliding in needs one end
        // where both plates stop; one plate stopping only at the low end and the other only at the
        // high end is refused.
        bool ends[2][2];
        for (int q = 0; q < 2; ++q)
            for (int side = 0; side < 2; ++side)
                ends[q][side] = plate_ends(*plates[q], join_direction(join, plates[q]),
                                           tail_box(join->box, join_strip(join, plates[q])),
                                           quill::Vector<int, 2>(side ? 1 : -1, 0));
        if (!(ends[0][0] && ends[1][0]) && !(ends[0][1] && ends[1][1]))
            throw std::runtime_error(
                "dovetail_joinery_t: T join doesn't reach the end of both plates in at least one direction");
        const plate_ptr base = join->t_base();
        const plate_ptr thru = join->other(base);
        vec3 a = join->axis;
        const vec3 n = base->plane.n;
        vec3 x = n.cross(a);
        quill::Box<double> I = join->box;
        intervals_t segs = join_segments(join);
        if (plate_ends(*base, join_direction(join, base), tail_box(I, join_strip(join, base)),
                       quill::Vector<int, 2>(0, 1))) {
            x = -x;
            a = -a;
            I = negated(I);
            segs = intervals_negate(segs);
        }
        // Measured after the possible flip, because the range depends on the sign of x.
        const quill::Box<double> C = face_range(*thru, x);
        const quill::Box<double> N = face_range(*base, n);
        QUILL_ASSERT("quillfab::plate_joinery::dovetail_joinery_t::subtract", std::abs(x.dot(n.cross(a)) - 1) < 1e-8);
        const polygon_t section = box_polygon(tail_box(C, N), vec2(1, 0));
        plate_axes_t axes;
        // Section coordinates are plain dot products with x and n, matching C and N, which are
        // measured from the same origin.
        for (int r = 0; r < 3; ++r) {
            axes.m[r][0] = x[r];
            axes.m[r][1] = n[r];
        }
        // Sweeps the outlines along the join from P.min to P.max. The plane's point lies on the
        // line through the origin along a, so the section coordinates need no shift.
        const auto region = [&](const quill::Box<double>& P, const polygon_set_t& polygons) {
            plane_t plane;
            plane.x0 = a * P.min;
            plane.n = a;
            return plate_t(0, plane, axes, P.max - P.min, polygons).mesh();
        };
        if (!skip.count(join.get())) {
            // With d = (0, 1) a local point (u, y) lands at (-y, u), hence the negated C. For C
            // from 0 to 20 and t_depth 0.5 the narrow end sits at x = 20, where the base enters,
            // and the wide end at x = 10 inside the through plate.
            const polygon_t tail = tail_polygon(vec2(0, 1), N, negated(C), slope, tail_width, min_tail_width, t_depth);
            const auto housing = region(I, {tail});
            const auto stem = region(I, polygon_difference({section}, polygon_offset(polygon_set_t{tail}, eps, false)));
            housing->triangulate(false);
            stem->triangulate(false);
            cutters[thru].push_back(housing);
            cutters[base].push_back(stem);
        } else {
            // A plain T join is a butt joint: the base loses the full section in each segment,
            // which takes it back to the through plate's face, and the through plate is left
            // whole.
            for (const auto& s : segs) cutters[base].push_back(region(s, {section}));
        }
        return;
    }
    QUILL_ASSERT("quillfab::plate_joinery::dovetail_joinery_t::subtract", join->is_x());
    halve_x_join(join, cutters);
}

}  // namespace plate_joinery
}  // namespace quillfab
