/*
 * Builds the flat part for one panel: a coloured cut contour, holes and perforations, labels, and
 * error records for what went wrong. make_part drives the steps, and the virtual methods it calls
 * are the points where a style changes the result. Holes from the style and from perforation
 * gather in one list, which is tested before it is either cut out of the part or added as separate
 * rings. set_panel_set must run before make_part when perforating, because the perforation and
 * angle-label steps read the stored panel_set, not the set passed in.
 */
#include "fab/panel/panel_joinery.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "fab/common/font.h"
#include "fab/common/prop_manager.h"
#include "fab/basics/abb_tree.h"
#include "fab/basics/triangle.h"
#include "fab/panel/panel_joinery_errors.h"
#include "fab/panel/panel_set.h"
#include "fab/cutting/part.h"
#include "fab/polygon/polygon.h"

namespace quillfab {
namespace panel_joinery {

namespace {

using OpenMesh::EdgeHandle;
using OpenMesh::FaceHandle;
using OpenMesh::HalfedgeHandle;

// The panel's triangles in face order, so labels and perforations come out
// the same from run to run.
std::vector<const flat_tri_t*> sorted_tris(const panel_t& panel)
{
    std::vector<const flat_tri_t*> tris;
    tris.reserve(panel.tris.size());
    // These pointers refer to entries inside panel.tris, so the result is usable only while the
    // panel lives and its triangles are left alone.
    for (const auto& entry : panel.tris) tris.push_back(&entry.second);
    std::sort(tris.begin(), tris.end(),
              [](const flat_tri_t* a, const flat_tri_t* b) { return a->face.idx() < b->face.idx(); });
    return tris;
}

point2 left_normal(const point2& d)
{
    return point2(-d.y(), d.x());
}

}  // namespace

point2 unit_direction(const point2& a, const point2& b)
{
    const point2 v = b - a;
    const double l = v.length();
    return l > 0 ? v / l : point2(1, 0);
}

std::string fold_angle_text(double dihedral_angle)
{
    // Adding 0.5 before floor rounds to the nearest degree, for negative angles too. A dihedral of
    // pi/2 gives k = 90 and "M90"; -pi/4 gives k = -45 and "V135". Angles that round to 0 get no
    // letter, so a nearly flat fold reads "180" whatever its sign.
    const int k = static_cast<int>(std::floor(dihedral_angle * 180 / M_PI + 0.5));
    const int a = std::abs(k);
    const char* prefix = (k == 0 || a == 180) ? "" : k < 0 ? "V" : "M";
    return prefix + std::to_string(180 - a);
}

// The settings are read through props, not p, because p is empty once moved from; props is
// declared before the reference members and so is initialised first. Those members refer to values
// instead of holding copies, so the values must outlive this object.
joinery_t::joinery_t(mesh_ptr m, props_ptr p)
    : mesh(std::move(m)),
      props(std::move(p)),
      is_use_tick_radius(props->get_value_of<bool>("is_use_tick_radius")),
      perforate_on(props->get_value_of<bool>("perforate")),
      full_perforate(props->get_value_of<bool>("full_perforate")),
      is_bw(props->get_value_of<bool>("is_bw")),
      is_label_angles(props->get_value_of<bool>("is_label_angles")),
      seam_tick_spacing(props->get_value_of<double>("seam_tick_spacing")),
      seam_tick_min_offset(props->get_value_of<double>("seam_tick_min_offset")),
      seam_label_spacing(props->get_value_of<double>("seam_label_spacing")),
      seam_radius(props->get_value_of<double>("seam_radius")),
      seam_tooth_radius(props->get_value_of<double>("seam_tooth_radius")),
      seam_outer_tooth_scale(props->get_value_of<double>("seam_outer_tooth_scale")),
      joint_spacing(props->get_value_of<double>("joint_spacing")),
      perforation_spacing(props->get_value_of<double>("perforation_spacing")),
      perforation_fraction(props->get_value_of<double>("perforation_fraction")),
      multitab_fraction(props->get_value_of<double>("multitab_fraction")),
      kerf(props->get_value_of<double>("kerf")),
      stock_depth(props->get_value_of<double>("stock_depth")),
      tick_radius(props->get_value_of<double>("tick_radius")),
      hole_radius(props->get_value_of<double>("hole_radius")),
      max_gap_fac(props->get_value_of<double>("max_gap_fac")),
      min_tick_height(props->get_value_of<double>("min_tick_height")),
      min_tick_rad(props->get_value_of<double>("min_tick_rad")),
      min_gap_pad(props->get_value_of<double>("min_gap_pad")),
      label_scale(props->get_value_of<double>("label_scale")),
      angle_label_scale(props->get_value_of<double>("angle_label_scale")),
      gap_size(props->get_value_of<double>("gap_size")),
      gap_spacing(props->get_value_of<double>("gap_spacing")),
      min_point_spacing(props->get_value_of<double>("min_point_spacing")),
      min_perforate_angle(props->get_value_of<double>("min_perforate_angle")),
      is_check_thinness(props->get_value_of<bool>("is_check_thinness"))
{
}

joinery_t::~joinery_t() = default;

// The set is taken by non-const reference because the lookup uses operator[] on tour_ids.
int joinery_t::panel_number(panel_set_t& set, const panel_t* panel)
{
    return set.tour_ids[panel];
}

// The numbering done here is what panel_number later returns for part names and neighbour labels.
// The flag is ignored at this level.
void joinery_t::set_panel_set(const panel_set_ptr& set, bool)
{
    panel_set = set;
    panel_set->norm_tour_ids();
}

joinery_t::part_ptr joinery_t::make_part(const panel_set_ptr& set, const panel_ptr& panel)
{
    const part_ptr part(new part_t(gap_spacing, min_point_spacing));
    const part_t::color_t color = perforate_on ? part_t::color_t(1, 0, 1) : part_t::color_t(0, 0, 1);
    // Only the outer contour receives gap_size; separate holes are installed below with a gap of
    // 0.
    part->install_polygon(contour(panel), color, gap_size);
    // The name must be set before add_labels, which draws it as the part's number and sizes the
    // text from its width.
    part->name = std::to_string(panel_number(*set, panel.get()));
    if (!part->polygons.empty() && polygon_self_intersects(part->polygons[0])) {
        part->errors.emplace_back(new border_self_intersects_error_t);
    }

    hole_list list;
    holes(panel, list);
    if (perforate_on) perforate(panel, part, list);
    // The test sees the raw holes, before near-duplicate points are dropped and the direction is
    // changed, and while part->polygons does not yet hold them.
    check_holes(part, list);

    if (!list.empty()) {
        const bool separate = holes_are_separate();
        for (polygon2& hole : list) {
            hole = remove_close_points(hole);
            // A negative signed area means the ring is clockwise, so it is reversed and every hole
            // reaches the part counter-clockwise.
            if (signed_poly_area(hole) < 0) std::reverse(hole.begin(), hole.end());
            if (separate) part->install_polygon(hole, part_t::color_t(0, 1, 0), 0);
        }
        if (!separate) part->subtract_polygons(list, 1e-4);
    }

    add_labels(set, panel, part);
    // Thinness is examined only on a part that has collected no errors so far, including label
    // errors from the step just above.
    if (is_check_thinness && part->errors.empty()) part->check_thinness(stock_depth);
    return part;
}

void joinery_t::check_holes(const part_ptr& part, const hole_list& list) const
{
    polygon_set_t rings = part->polygons;
    // The holes join the contour in the tree so that one query finds crossings with the border and
    // with other holes alike.
    rings.insert(rings.end(), list.begin(), list.end());
    const boost::shared_ptr<abb_tree_t<2, 1>> tree = polygon_tree(rings);
    const box_t<2>& box = tree->box();
    // The negated comparisons also treat NaN bounds as empty, which makes both extents 0.
    const bool empty = !(box.min[0] <= box.max[0]) || !(box.min[1] <= box.max[1]);
    const double w = empty ? 0 : box.max[0] - box.min[0];
    const double h = empty ? 0 : box.max[1] - box.min[1];
    // The tolerance scales with the larger extent and is squared to match squared_length. A part
    // 100 wide gives a distance of 1e-4, so t is 1e-8.
    const double t = std::pow(1e-6 * std::max(w, h), 2);

    std::vector<polygon2> offending;
    std::vector<abb_tree_t<2, 1>::result_type> crossings;
    for (const polygon2& hole : list) {
        if (hole.size() < 2) continue;
        bool hit = false;
        for (size_t i = 0; i < hole.size() && !hit; ++i) {
            // The edge before point 0 starts at the last point, which closes the ring.
            const point2& a = hole[i == 0 ? hole.size() - 1 : i - 1];
            const point2& b = hole[i];
            crossings.clear();
            tree->ray_intersection(a, b, crossings);
            for (const auto& crossing : crossings) {
                const segment_t<2>& s = crossing.leaf->primitive;
                // A crossing counts only if neither end of the segment met lies near an end of
                // this hole edge. The tree contains the hole itself, so without this its own edge
                // and the two adjoining ones could be reported as crossings.
                if ((s.p0 - a).squared_length() > t && (s.p0 - b).squared_length() > t &&
                    (s.p1 - a).squared_length() > t && (s.p1 - b).squared_length() > t) {
                    hit = true;
                    break;
                }
            }
        }
        if (hit) offending.push_back(hole);
    }
    if (!offending.empty()) part->errors.emplace_back(new hole_intersects_something_error_t(offending));
}

void joinery_t::holes(const panel_ptr&, hole_list&) {}

void joinery_t::add_labels(const panel_set_ptr& set, const panel_ptr& panel, const part_ptr& part)
{
    if (set->tours.size() == 1) return;
    const quill::TriMesh& tm = *mesh;
    std::vector<point2> candidates;
    for (const flat_tri_t* tri : sorted_tris(*panel)) {
        candidates.push_back((tri->p[0] + tri->p[1] + tri->p[2]) / 3.0);
        candidates.push_back(triangle_t<2>{tri->p[0], tri->p[1], tri->p[2]}.incenter());
        // Midpoints of folds are offered only when perforation is off, since cuts may run along
        // those folds. The even index test takes each inner edge from just one of its two
        // half-edges.
        if (perforate_on) continue;
        for (int i = 0; i < 3; ++i) {
            const flat_edge_t e = tri->edge(tm, i);
            if (e.edge.idx() % 2 == 0 && !panel->boundary.count(tm.edge_handle(e.edge))) {
                candidates.push_back((e.from.pos + e.to.pos) / 2.0);
            }
        }
    }
    const polygon2 polygon = label_contour(panel);
    double best_distance = 1e10;
    point2 best(0, 0);
    for (const point2& candidate : candidates) {
        const double d = polygon_signed_distance(polygon, candidate);
        // Distances are negative inside the polygon, so the smallest value marks the candidate
        // deepest inside. On a tie the earlier one stays, which together with the sorted triangles
        // keeps the choice repeatable.
        if (d < best_distance) {
            best_distance = d;
            best = candidate;
        }
    }
    // With no candidates the distance is still 1e10, so this branch also covers a panel without
    // triangles.
    if (best_distance > 0) {
        part->errors.emplace_back(new couldnt_place_label_error_t);
    } else {
        const double w = std::max(get_width_of(part->name, 0.3), 0.8);
        // The size grows in proportion to the depth inside the contour and shrinks for wider
        // names. At the minimum w of 0.8 and a distance of -1, it is 0.8 / sqrt(0.16 +
        // 0.3525390625), about 1.12.
        const double size = -0.8 * best_distance / std::sqrt(0.25 * w * w + 0.3525390625);
        part->do_label_at(part->name, best, size, point2(1, 0));
    }
    add_edge_labels(set, panel, part);
}

void joinery_t::add_edge_labels(const panel_set_ptr& set, const panel_ptr& panel, const part_ptr& part)
{
    for (const flat_edge_t& e : panel->border_edges()) {
        const panel_ptr& other = set->neighbour_tour_of_halfedge(panel, e.edge);
        if (!other) continue;
        const label_circle_t circle = edge_label_circle(panel, e);
        const std::string text = std::to_string(panel_number(*set, other.get()));
        const double w = std::max(get_width_of(text, 0.3), 0.8);
        const point2 d = unit_direction(e.from.pos, e.to.pos);
        // Dividing by w makes longer numbers smaller so they keep to the circle. With label_scale
        // 1 and circle.size 0.4, a w of 0.8 gives 0.375 and a w of 1.6 gives half that. The text
        // runs against the edge direction.
        part->do_label_at(text, circle.centre, label_scale * 0.75 * circle.size / w, -d);
    }
}

polygon2 joinery_t::label_contour(const panel_ptr& panel)
{
    return contour(panel);
}

void joinery_t::perforate(const panel_ptr& panel, const part_ptr& part, hole_list& list)
{
    const quill::TriMesh& tm = *mesh;
    for (const flat_edge_t& e : panel->border_edges()) {
        if (!panel_set->is_open_edge(tm.edge_handle(e.edge))) perforate_border_edge(panel, part, e, list);
    }
    for (const flat_tri_t* tri : sorted_tris(*panel)) {
        const HalfedgeHandle h0 = tm.halfedge_handle(tri->face);
        const HalfedgeHandle h1 = tm.next_halfedge_handle(h0);
        const HalfedgeHandle h2 = tm.next_halfedge_handle(h1);
        for (const HalfedgeHandle h : {h1, h2, h0}) {
            const EdgeHandle e = tm.edge_handle(h);
            // An inner edge is met from both of its triangles; its half-edge indices are 2e and 2e
            // + 1, so skipping odd ones perforates it once.
            if (panel->boundary.count(e) || h.idx() % 2 == 1) continue;
            if (std::fabs(tm.dihedral_angle(h)) >= min_perforate_angle) perforate_fold_edge(panel, part, e, list);
        }
    }
}

// By default a joined border edge gets neither cuts nor an angle label; a style that wants them
// overrides this.
void joinery_t::perforate_border_edge(const panel_ptr&, const part_ptr&, const flat_edge_t&, hole_list&) {}

void joinery_t::perforate_fold_edge(const panel_ptr& panel, const part_ptr& part, EdgeHandle edge, hole_list& list)
{
    const std::pair<flat_vec2, flat_vec2> ends = panel->internal_edge_ends(edge);
    if (full_perforate) {
        const double theta = panel_set->fold_angle(mesh->halfedge_handle(edge, 0));
        // The cut narrows as theta opens: at pi/2 the tangent is 1 and w equals stock_depth, while
        // near pi w falls towards 0 and no cut is added. The angle label below is drawn either
        // way.
        const double w = stock_depth / std::tan(std::fabs(theta) / 2);
        if (w > 0.001) list.push_back(segment_rect(ends.first, ends.second, w / 2));
    } else {
        const std::vector<polygon2> dashes =
            perforation_along(ends, perforation_spacing, perforation_fraction, stock_depth);
        list.insert(list.end(), dashes.begin(), dashes.end());
    }
    add_angle_label(panel, part, panel->internal_edge(edge));
}

bool joinery_t::holes_are_separate()
{
    return false;
}

void joinery_t::add_angle_label(const panel_ptr& panel, const part_ptr& part, const flat_edge_t& e)
{
    if (!is_label_angles) return;
    const std::string text = fold_angle_text(panel_set->dihedral_angle(e.edge));
    // A positive side moves the text along the left normal, into the panel for a border edge; on
    // an inner fold it goes to the right instead. With angle_label_scale 1 and stock_depth 0.1,
    // the shift is 2.5 * 0.1 * 0.7 = 0.175.
    const double side = panel->boundary.count(mesh->edge_handle(e.edge)) ? 0.7 : -0.7;
    const double offset = (angle_label_scale + 1.5) * stock_depth * side;
    const point2 d = unit_direction(e.from.pos, e.to.pos);
    const point2 m = (e.from.pos + e.to.pos) / 2.0;
    part->do_label_at(text, m + offset * left_normal(d), stock_depth * angle_label_scale, -d);
}

}  // namespace panel_joinery
}  // namespace quillfab
