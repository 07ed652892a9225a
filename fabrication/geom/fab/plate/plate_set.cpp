/*
 * Finds where perpendicular plates cross and where three of them meet, then links the results. A
 * perpendicular pair is reduced to stretches along the axis common to both planes, found by
 * cutting the two contours with lines; three plates joined pairwise become a corner if their joins
 * reach it. Joins must exist before corners are sought, and splitting needs both. Corners share
 * ownership of joins, while joins point back with raw pointers, so those pointers last only as
 * long as the corners do, and a copy must remap them all.
 */
#include "fab/plate/plate_set.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

#include "fab/polygon/polygon.h"
#include "quill/Debug.h"

namespace quillfab {

namespace {

using vec2 = quill::Vector<double, 2>;
using vec3 = quill::Vector<double, 3>;

// No origin is subtracted, so with orthonormal u and v a point's coordinate along a direction
// lying in two plates' planes is the same number in both frames.
vec2 in_frame(const plate_t& p, const vec3& x) { return vec2(p.axes.u().dot(x), p.axes.v().dot(x)); }

// The 2-D cross product: for unit d, the signed distance of q from the line through the origin
// along d. With d = (1, 0) and q = (5, 7) it is 7.
double across(const vec2& d, const vec2& q) { return d[0] * q[1] - d[1] * q[0]; }

/// The across coordinates, in p's frame with axis d, covered by q's faces.
quill::Box<double> footprint(const plate_t& p, const vec2& d, const plate_t& q)
{
    // A perpendicular q is seen edge-on, its two faces being lines parallel to d, so one point on
    // each face is enough. Which value is larger depends on the direction of q's normal, hence the
    // min and max below.
    const double a = across(d, in_frame(p, q.plane.x0));
    const double b = across(d, in_frame(p, q.plane.x0 + q.plane.n * q.height));
    return quill::Box<double>(std::min(a, b), std::max(a, b));
}

}  // namespace

// Cuts the contour with a line parallel to d laid just outside the footprint and clips the result
// to box's range along the axis. With height 20 the offset is 0.002, so for a footprint of 100 to
// 118 side 1 cuts at 99.998 and side -1 at 118.002.
intervals_t plate_continuation_range(const plate_t& p, const vec2& d, const box_t<2>& box, int side)
{
    QUILL_ASSERT("quillfab::plate_continuation_range", std::abs(side) == 1);
    const double small = p.height * 1e-4;
    const double o = side == 1 ? box.min[1] - small : box.max[1] + small;
    const vec2 perp(-d[1], d[0]);
    return intervals_intersection({quill::Box<double>(box.min[0], box.max[0])},
                                  intervals_union(polygon_line_intersection(p.polygons, perp * o, d)));
}

bool plate_continues(const plate_t& p, const vec2& d, const box_t<2>& box, int side)
{
    return intervals_length(plate_continuation_range(p, d, box, side)) > p.height * 1e-4;
}

// Cuts each contour with the other plate's mid-plane; where both cuts have material is a candidate
// stretch. Each stretch is then probed on both sides of the other plate's footprint to learn which
// arms the join has.
void find_plate_joins(std::vector<plate_join_ptr>& joins, const plate_ptr& A, const plate_ptr& B)
{
    const double small = std::max(A->height, B->height) * 1e-4;
    const vec3 axis = A->plane.n.cross(B->plane.n);
    const vec2 dA = in_frame(*A, axis), dB = in_frame(*B, axis);
    const vec3 mA = A->plane.x0 + A->plane.n * (A->height / 2);
    const vec3 mB = B->plane.x0 + B->plane.n * (B->height / 2);
    const intervals_t coverB = intervals_union(polygon_line_intersection(B->polygons, in_frame(*B, mA), dB));
    const intervals_t coverA = intervals_union(polygon_line_intersection(A->polygons, in_frame(*A, mB), dA));
    const intervals_t common = intervals_intersection(coverA, coverB);
    const quill::Box<double> stripA = footprint(*A, dA, *B), stripB = footprint(*B, dB, *A);
    for (const auto& t : common) {
        // Contours that merely touch along the axis give a sliver, which is not a join.
        if (t.max - t.min < small) continue;
        box_t<2> boxA, boxB;
        boxA.min = vec2(t.min, stripA.min);
        boxA.max = vec2(t.max, stripA.max);
        boxB.min = vec2(t.min, stripB.min);
        boxB.max = vec2(t.max, stripB.max);
        const bool a_neg = plate_continues(*A, dA, boxA, -1), a_pos = plate_continues(*A, dA, boxA, 1);
        const bool b_neg = plate_continues(*B, dB, boxB, -1), b_pos = plate_continues(*B, dB, boxB, 1);
        const bool count0 = a_neg || a_pos, count1 = b_neg || b_pos;
        // A plate that ended on both sides would fill no slot, and the join would lack one of its
        // two plates.
        QUILL_ASSERT("quillfab::find_plate_joins", count0 && count1);
        plate_join_ptr join(new plate_join_t);
        join->axis = axis;
        join->box = t;
        // Even slots belong to A and odd ones to B; 0 and 1 mean running on above the other's
        // footprint, 2 and 3 below it. In a T where A passes through and B runs on above only,
        // slots 0, 1 and 2 are set and 3 stays null.
        if (a_neg) join->plates[0] = A;
        if (b_neg) join->plates[1] = B;
        if (a_pos) join->plates[2] = A;
        if (b_pos) join->plates[3] = B;
        joins.push_back(join);
    }
}

std::vector<plate_corner_ptr> find_plate_corners(const std::vector<plate_ptr>& plates,
                                                 const std::vector<plate_join_ptr>& joins)
{
    std::unordered_map<plate_t*, std::vector<plate_join_ptr>> lists;
    for (const auto& j : joins)
        for (const auto& p : j->unique_plates()) lists[p.get()].push_back(j);

    // Plates are visited in set order, not in the map's, so the corners come
    // out in the same order in every run.
    std::vector<plate_corner_ptr> corners;
    for (const auto& p0 : plates) {
        const auto found = lists.find(p0.get());
        if (found == lists.end()) continue;
        const std::vector<plate_join_ptr>& l0 = found->second;
        for (const auto& j1 : l0) {
            const plate_ptr p1 = j1->other(p0);
            // Going on only with ids in ascending order finds a triple from its lowest plate
            // alone, not once from each of its three plates.
            if (p1->id < p0->id) continue;
            for (const auto& j2 : l0) {
                const plate_ptr p2 = j2->other(p0);
                if (p2->id < p1->id) continue;
                for (const auto& j3 : lists.at(p1.get())) {
                    if (j3->other(p1) != p2) continue;
                    plate_corner_ptr c(new plate_corner_t);
                    c->plates[0] = p0;
                    c->plates[1] = p1;
                    c->plates[2] = p2;
                    c->joins = {j1, j2, j3};
                    bool overlaps = true;
                    for (const auto& j : c->joins) {
                        // Ends that touch count as reaching: a join over 0 to 100 meets a corner
                        // over 100 to 118, but not one over 101 to 119.
                        const quill::Box<double> b = c->box(j->axis);
                        if (j->box.max < b.min || b.max < j->box.min) overlaps = false;
                    }
                    if (overlaps) corners.push_back(c);
                }
            }
        }
    }
    return corners;
}

plate_set_t::plate_set_t(const std::vector<plate_ptr>& plates_) : plates(plates_)
{
    // The id test takes each pair once, smaller id first, as find_plate_joins expects; plates with
    // equal ids are never paired.
    for (const auto& a : plates)
        for (const auto& b : plates)
            if (a->id < b->id && plates_perpendicular(*a, *b)) find_plate_joins(joins, a, b);
    corners = find_plate_corners(plates, joins);
}

boost::shared_ptr<plate_set_t> plate_set_t::copy() const
{
    boost::shared_ptr<plate_set_t> set(new plate_set_t(std::vector<plate_ptr>()));
    std::unordered_map<const plate_t*, plate_ptr> plate_map;
    std::unordered_map<const plate_join_t*, plate_join_ptr> join_map;
    std::unordered_map<const plate_corner_t*, plate_corner_t*> corner_map;
    // Lets the null corner pointers of joins go through the same lookup as the others.
    corner_map[nullptr] = nullptr;
    for (const auto& p : plates) {
        plate_ptr q(new plate_t(*p));
        plate_map[p.get()] = q;
        set->plates.push_back(q);
    }
    for (const auto& j : joins) {
        // The copied join still points at the original's plates and corners. Plates are remapped
        // at once, corner pointers only in the last loop, when all the new corners exist.
        plate_join_ptr k(new plate_join_t(*j));
        for (auto& slot : k->plates)
            if (slot) slot = plate_map.at(slot.get());
        join_map[j.get()] = k;
        set->joins.push_back(k);
    }
    for (const auto& c : corners) {
        plate_corner_ptr d(new plate_corner_t);
        for (int i = 0; i < 3; ++i) d->plates[i] = plate_map.at(c->plates[i].get());
        for (const auto& j : c->joins) d->joins.push_back(join_map.at(j.get()));
        corner_map[c.get()] = d.get();
        set->corners.push_back(d);
    }
    for (const auto& k : set->joins) {
        k->c0 = corner_map.at(k->c0);
        k->c1 = corner_map.at(k->c1);
        for (auto& m : k->middles) m = corner_map.at(m);
    }
    return set;
}

void plate_set_t::split_joins() { split_joins(plate_join_set()); }

void plate_set_t::split_joins(const plate_join_set& keep)
{
    std::unordered_map<plate_join_t*, std::vector<plate_corner_t*>> at;
    for (const auto& c : corners)
        for (const auto& j : c->joins) at[j.get()].push_back(c.get());

    std::vector<plate_join_ptr> result;
    for (const auto& join : joins) {
        const auto found = at.find(join.get());
        if (found == at.end() || found->second.empty()) {
            result.push_back(join);
            continue;
        }
        const vec3 axis = join->axis;
        std::vector<plate_corner_t*> cs = found->second;
        // Comparing min + max orders corners by their midpoints along the axis.
        std::stable_sort(cs.begin(), cs.end(), [&](plate_corner_t* a, plate_corner_t* b) {
            const quill::Box<double> ba = a->box(axis), bb = b->box(axis);
            return ba.min + ba.max < bb.min + bb.max;
        });
        const double small = (join->box.max - join->box.min) * 1e-4;
        // The corners must follow one another without overlap and stay inside the join, within
        // small; the walk checks each start against the previous end.
        double last = join->box.min;
        for (auto* c : cs) {
            const quill::Box<double> box = c->box(axis);
            QUILL_ASSERT("quillfab::plate_set_t::split_joins", last < box.min + small);
            last = box.max;
        }
        QUILL_ASSERT("quillfab::plate_set_t::split_joins", last < join->box.max + small);
        // A null entry stands for a free end, where the join runs on beyond its outermost corner.
        if (cs.front()->box(axis).min > join->box.min + small) cs.insert(cs.begin(), nullptr);
        if (join->box.max - small > cs.back()->box(axis).max) cs.push_back(nullptr);
        QUILL_ASSERT("quillfab::plate_set_t::split_joins", cs.size() >= 1);
        // One corner that fills the whole join serves as both of its ends.
        if (cs.size() == 1) cs.push_back(cs[0]);
        if (!keep.count(join) && cs.size() > 2) {
            // Neighbouring pieces both include the full extent of the corner between them. A join
            // over 0 to 100 with corners at 0 to 18 and 50 to 68 gives pieces 0 to 68 and 50 to
            // 100, the second with a null c1.
            for (std::size_t i = 1; i < cs.size(); ++i) {
                plate_join_ptr piece(new plate_join_t(*join));
                piece->c0 = cs[i - 1];
                piece->c1 = cs[i];
                if (cs[i - 1]) piece->box.min = cs[i - 1]->box(axis).min;
                if (cs[i]) piece->box.max = cs[i]->box(axis).max;
                result.push_back(piece);
            }
        } else {
            join->c0 = cs.front();
            join->c1 = cs.back();
            join->middles.insert(join->middles.end(), cs.begin() + 1, cs.end() - 1);
            // Holds only if middles was empty on entry.
            QUILL_ASSERT("quillfab::plate_set_t::split_joins", cs.size() == 2 + join->middles.size());
            result.push_back(join);
        }
    }
    // The corners still list joins that have been replaced by pieces, so their lists are rebuilt
    // from the result; a corner between two pieces lists both.
    for (const auto& c : corners) c->joins.clear();
    for (const auto& j : result) {
        for (auto* m : j->middles) m->joins.push_back(j);
        if (j->c0) j->c0->joins.push_back(j);
        if (j->c1) j->c1->joins.push_back(j);
    }
    joins = result;
}

}  // namespace quillfab
