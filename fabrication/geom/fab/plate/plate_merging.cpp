/*
 * Refines raw plates in three ways: overlapping plates in one plane are fused, plates that fail a
 * volume test against the perpendicular plates crossing them are dropped, and the rest are
 * extended through the thickness of perpendicular neighbours as far as the mesh's cross-section
 * allows. Outlines are handled in two dimensions in each plate's own axes. Merging returns a new
 * list, while filtering and growing change the caller's list or plates in place.
 */
#include "fab/plate/plate_merging.h"

#include <algorithm>
#include <iostream>
#include <stdexcept>

#include "fab/basics/abb_tree.h"
#include "fab/basics/intervals.h"
#include "fab/cutting/part.h"
#include "fab/plate/polymesh.h"
#include "fab/plate/tolerant_order.h"
#include "fab/polygon/boolean.h"
#include "fab/polygon/chain.h"
#include "fab/polygon/simplify.h"
#include "quill/Debug.h"

namespace quillfab {

namespace {

using vec2 = quill::Vector<double, 2>;
using vec3 = quill::Vector<double, 3>;
using plate_ptr = boost::shared_ptr<plate_t>;

double smallest_extent(const box_t<3>& b)
{
    if (b.min[0] > b.max[0]) return 0;
    return std::min({b.max[0] - b.min[0], b.max[1] - b.min[1], b.max[2] - b.min[2]});
}

bool boxes_overlap(const box_t<3>& a, const box_t<3>& b)
{
    for (int i = 0; i < 3; ++i)
        if (a.min[i] > b.max[i] || b.min[i] > a.max[i]) return false;
    return true;
}

// Coordinates count from the world origin, not from p.plane.x0.
vec2 in_frame(const plate_t& p, const vec3& x) { return vec2(p.axes.u().dot(x), p.axes.v().dot(x)); }

/// A line of a perpendicular plate's face seen in the growing plate's frame.
struct face_line_t
{
    plate_ptr plate;
    // The point of the line nearest the frame origin. It has no component along the line, so
    // intervals measured from it or from points shifted along normal share one zero.
    vec2 point;
    vec2 normal;  ///< from the face into the other plate
    double height = 0;
    intervals_t intervals;
};

}  // namespace

bool plate_clear_of_slab(const plate_t& p, const plane_t& plane, double t)
{
    const double f = t * 1e-4;
    // The slab is thinned by f on both faces so that mere contact counts as clear. With t = 1, a
    // perpendicular plate reaching from height 1 to 5 has its lowest s0 at 0.9999, not under the
    // limit 0.9998, so below stays false; one reaching from -3 to 5 sets both flags.
    const vec3 c = plane.x0 + plane.n * f;
    bool above = false, below = false;
    for (const auto& ring : p.polygons)
        for (const auto& q : ring) {
            const double s0 = plane.n.dot(p.plane.x0 + p.axes.map(q) - c);
            const double s1 = s0 + p.height * p.plane.n.dot(plane.n);
            above = above || std::min(s0, s1) > 0;
            below = below || std::max(s0, s1) < t - 2 * f;
        }
    return !(above && below);
}

bool same_plate_plane(const plate_t& p, const plate_t& q, double tol)
{
    return std::abs(p.height - q.height) <= tol && (p.plane.n - q.plane.n).squared_length() <= 1e-8 &&
           (p.plane.x0 - q.plane.x0).squared_length() <= tol * tol;
}

std::vector<plate_ptr> merge_plates(const std::vector<plate_ptr>& plates)
{
    box_t<3> all;
    for (const auto& p : plates) all = all.merge(p->box());
    const double tol = 1e-4 * smallest_extent(all);

    // Each kept plate with the input position of its first member, so the
    // result keeps the input order in every run.
    struct entry_t
    {
        std::size_t place;
        plate_ptr plate;
    };
    std::vector<entry_t> kept;
    for (std::size_t i = 0; i < plates.size(); ++i) {
        plate_ptr p = plates[i];
        p->polygons = polygon_simplify(p->polygons, 1e-4);
        std::size_t place = i;
        // The loop walks a copy because it erases from kept. One pass is enough: kept plates do
        // not overlap each other, so, tolerances aside, an entry already passed over cannot
        // overlap the union either.
        const std::vector<entry_t> snapshot = kept;
        for (const entry_t& q : snapshot) {
            if (!same_plate_plane(*p, *q.plate, tol) || polygon_intersection(p->polygons, q.plate->polygons).empty())
                continue;
            // The union takes the id of the later plate but the earliest position. If plate 2
            // overlaps plate 0 and plate 1 stands apart, the result is 2, then 1.
            p = plate_ptr(new plate_t(p->id, p->plane, p->axes, p->height,
                                      polygon_simplify(polygon_union(p->polygons, q.plate->polygons), 1e-4)));
            place = std::min(place, q.place);
            kept.erase(std::find_if(kept.begin(), kept.end(), [&](const entry_t& e) { return e.plate == q.plate; }));
        }
        kept.push_back({place, p});
    }
    std::stable_sort(kept.begin(), kept.end(), [](const entry_t& a, const entry_t& b) { return a.place < b.place; });
    std::cout << "reduced down to " << kept.size() << " plates" << std::endl;
    std::vector<plate_ptr> result;
    for (const entry_t& e : kept) result.push_back(e.plate);
    return result;
}

void filter_plates(std::vector<plate_ptr>& plates, double fraction)
{
    tolerant_sort(plates, 1e-4, [](const plate_ptr& p) { return p->height; }, [](const plate_ptr& p) { return p->id; });
    for (int i = static_cast<int>(plates.size()) - 1; i >= 0; --i) {
        const plate_ptr p = plates[i];
        std::vector<boost::shared_ptr<polymesh_t>> others;
        const box_t<3> pb = p->box();
        // Plates already removed are no longer in the list, so two plates cannot each be dropped
        // on account of the other.
        for (const auto& q : plates) {
            if (q == p || !plates_perpendicular(*p, *q) || !boxes_overlap(pb, q->box())) continue;
            if (plate_clear_of_slab(*p, q->plane, q->height) || plate_clear_of_slab(*q, p->plane, p->height)) continue;
            others.push_back(q->mesh());
        }
        if (others.empty()) continue;
        const auto mesh = p->mesh();
        // With volume 10 and fraction 0.75, the plate goes when subtracted_volume gives less than
        // 2.5.
        if (mesh->volume() * (1 - fraction) > subtracted_volume(mesh, others)) {
            // The plate moved into slot i comes from the end, where plates have already been
            // tested, so the downward loop neither skips nor repeats one. The sorted order is not
            // kept.
            plates[i] = plates.back();
            plates.pop_back();
        }
    }
    std::cout << "filtered down to " << plates.size() << " plates" << std::endl;
}

void grow_plate(const abb_tree_t<3, 2>& tree, plate_t& p, const std::vector<plate_ptr>& others, bool restricted)
{
    const vec3 u = p.axes.u(), v = p.axes.v();
    plane_t mid;
    // Halfway through the thickness the cut stays clear of mesh faces that coincide with the
    // plate's own two faces.
    mid.x0 = p.plane.x0 + p.plane.n * (p.height / 2);
    mid.n = p.plane.n;
    std::vector<segment_t<3>> cut;
    tree.intersect_plane(mid, cut);
    std::vector<segment_t<2>> segments;
    for (const auto& s : cut) {
        segment_t<2> t;
        t.p0 = in_frame(p, s.p0);
        t.p1 = in_frame(p, s.p1);
        segments.push_back(t);
    }
    const auto components = make_parts(polygon_simplify(lines_to_polygons(segments), 1e-4), 0, 0, 0);

    QUILL_ASSERT("quillfab::grow_plate", p.polygons.at(0).size() > 2);
    // One outline vertex picks the cross-section component that bounds growth, so separate
    // material elsewhere in the same plane is not reached.
    const vec2 r = p.polygons[0][1];
    const polygon_set_t* comp = nullptr;
    double nearest = 1e20;
    for (const auto& c : components) {
        const double d = polygon_signed_distance(c->polygons, r);
        if (d < nearest) {
            nearest = d;
            comp = &c->polygons;
        }
    }
    if (!comp) throw std::runtime_error("grow_plate: failed to find component");

    std::vector<face_line_t> lines;
    for (const auto& o : others) {
        if (!plates_perpendicular(*o, p)) continue;
        const vec2 k = vec2(o->plane.n.dot(u), o->plane.n.dot(v));
        const vec3 faces[2] = {o->plane.x0, o->plane.x0 + o->plane.n * o->height};
        for (int side = 0; side < 2; ++side) {
            face_line_t line;
            line.plate = o;
            // The plate's normal points inwards at its first face and outwards at its second,
            // hence the sign change.
            line.normal = side == 0 ? k : -k;
            const vec2 q = in_frame(p, faces[side]);
            line.point = line.normal * line.normal.dot(q);
            line.height = o->height;
            lines.push_back(line);
        }
    }

    const double small = p.height * 1e-4;
    for (face_line_t& line : lines) {
        const vec2 dir(-line.normal[1], line.normal[0]);
        const vec2 start = line.point + line.normal * small;
        line.intervals = intervals_union(polygon_strip_intervals(*comp, start, dir, line.height - 2 * small));
        if (restricted) {
            const plate_t& o = *line.plate;
            const vec3 D = u * dir[0] + v * dir[1];
            const intervals_t reach = intervals_union(polygon_line_intersection(
                o.polygons, in_frame(o, mid.x0), vec2(D.dot(o.axes.u()), D.dot(o.axes.v()))));
            line.intervals = intervals_intersection(line.intervals, intervals_thicken(reach, 10 * small));
        }
    }

    // Growing through one plate can bring the outline up to the next, so passes repeat until
    // nothing is added, ten at most. Additions are joined only at the end of a pass, so all lines
    // in it see the same outline.
    for (int iteration = 0; iteration < 10; ++iteration) {
        polygon_set_t additions;
        for (const face_line_t& line : lines) {
            const vec2 dir(-line.normal[1], line.normal[0]);
            const intervals_t reached = intervals_intersection(
                line.intervals,
                intervals_union(polygon_line_intersection(p.polygons, line.point - line.normal * small, dir)));
            // In the frame of dir the second axis is -normal, so moving into the other plate
            // lowers the coordinate. A line at normal . point = 5 with height 0.75 gives w = -5
            // and a slab from -5.75 to just above -5.
            const double w = -line.normal.dot(line.point);
            for (const auto& span : reached) {
                box_t<2> probe;
                probe.min = vec2(span.min + small, w - line.height + small);
                probe.max = vec2(span.max - small, w - small);
                // The slightly smaller probe finds slabs already covered; without this test they
                // would be added in every pass and the loop would not end early.
                if (polygon_difference({box_polygon(probe, dir)}, p.polygons).empty()) continue;
                box_t<2> slab;
                slab.min = vec2(span.min, w - line.height);
                // Reaching small past the face makes the slab overlap the outline, so the union
                // fuses them.
                slab.max = vec2(span.max, w + small);
                additions.push_back(box_polygon(slab, dir));
            }
        }
        if (additions.empty()) break;
        p.polygons = polygon_simplify(polygon_union(p.polygons, additions), 1e-4);
    }
}

void grow_plates(const polymesh_t& mesh, std::vector<plate_ptr>& plates)
{
    const abb_tree_t<3, 2> tree(mesh.triangulate(false));
    // The first round grows copies against the untouched plates, the second grows the originals
    // against the finished copies, limited to where those reach. No plate is measured against a
    // neighbour changed in the same round, so the result does not depend on plate order.
    std::vector<plate_ptr> copies;
    for (const auto& p : plates) {
        plate_ptr c(new plate_t(*p));
        grow_plate(tree, *c, plates, false);
        copies.push_back(c);
    }
    for (const auto& p : plates) grow_plate(tree, *p, copies, true);
}

}  // namespace quillfab
