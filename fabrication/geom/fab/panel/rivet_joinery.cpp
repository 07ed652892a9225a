/*
 * Builds joints in which a flap on the male side overlaps the neighbouring panel and rivets go
 * through both. contour() adds the flap and holes() places one row of holes on either side; both
 * take the joint from the edge and its gender, and the rows must agree for the rivets to pass. The
 * perforation methods add dashes and angle labels.
 */
#include "fab/panel/rivet_joinery.h"

namespace quillfab {
namespace panel_joinery {

rivet_joinery_t::rivet_joinery_t(mesh_ptr m, props_ptr p) : gender_joinery_t(std::move(m), std::move(p)) {}

rivet_joinery_t::~rivet_joinery_t() = default;

polygon2 rivet_joinery_t::contour(const panel_ptr& panel)
{
    polygon2 points;
    for (const flat_edge_t& e : panel->border_edges()) {
        points.push_back(e.from.pos);
        if (is_open(e))
            continue;
        const joint_frame_t f = frame(panel, e, true);
        // The female side keeps its straight edge, as it takes only holes.
        if (!f.fits || !f.g.male)
            continue;
        // The flap's foot is hole_radius wider than the joint at each end, or
        // with perforation as much narrower; at the B end its side turns at
        // one height.
        const double R = hole_radius;
        // The flap is two heights deep, so the holes, one height from the edge, run along its
        // middle.
        const double h = f.g.height;
        const double s = perforate_on ? -1 : 1;
        points.insert(points.end(),
                      {f.A - s * R * f.u, f.A + R * f.no, f.A + (2 * h - R) * f.no, f.A + 2 * h * f.no + R * f.u,
                       f.B + 2 * h * f.no - R * f.u, f.B + (2 * h - R) * f.no, f.B + h * f.no, f.B + s * R * f.u});
    }
    return points;
}

void rivet_joinery_t::holes(const panel_ptr& panel, hole_list& list)
{
    for (const flat_edge_t& e : panel->border_edges()) {
        if (is_open(e))
            continue;
        const joint_frame_t f(e, gender(e));
        if (!f.fits)
            continue;
        const point2 c = f.g.height * (f.g.male ? f.no : f.ni);
        const int n = static_cast<int>(2 * f.g.radius / joint_spacing);
        // Even a joint shorter than one spacing gets a hole. With radius 0.25 and spacing 0.75, n
        // is 0, k is 1, m is -0.125 and F is 0.25, the middle of the joint.
        const int k = n < 1 ? 1 : n;
        // The rest is split evenly between the ends: radius 1 and spacing 0.75 give two holes, m =
        // 0.25 and F = 0.625 and 1.375. The row is the same from either end, so the holes of both
        // panels meet.
        const double m = (2 * f.g.radius - k * joint_spacing) / 2;
        for (int i = 0; i < k; ++i) {
            const double F = (i + 0.5) * joint_spacing + m;
            list.push_back(circle_polygon(f.B - F * f.u + c, hole_radius, 8));
        }
    }
}

label_circle_t rivet_joinery_t::edge_label_circle(const panel_ptr&, const flat_edge_t& edge)
{
    const joint_frame_t f(edge, gender(edge));
    // On the female side two heights clear the hole row at one height. A joint that does not fit
    // has no holes, and its label stays on f.M.
    const double t = f.g.male ? (perforate_on ? 1 : 0) : 2;
    const double fit = f.fits ? 1 : 0;
    return {f.M + fit * t * f.g.height * f.ni, 2 * tick_radius};
}

void rivet_joinery_t::perforate_border_edge(const panel_ptr& panel, const part_ptr& part, const flat_edge_t& edge,
                                            hole_list& list)
{
    perforate_male_joint(panel, part, edge, list);
}

void rivet_joinery_t::perforate_fold_edge(const panel_ptr& panel, const part_ptr& part, OpenMesh::EdgeHandle edge,
                                          hole_list& list)
{
    // An internal fold has no male or female side, so the dashes are made here along the whole
    // edge instead of through perforate_male_joint().
    const std::vector<polygon2> dashes =
        perforation_along(panel->internal_edge_ends(edge), perforation_spacing, perforation_fraction, stock_depth);
    list.insert(list.end(), dashes.begin(), dashes.end());
    add_angle_label(panel, part, panel->internal_edge(edge));
}

}  // namespace panel_joinery
}  // namespace quillfab
