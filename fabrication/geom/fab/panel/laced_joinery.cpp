/*
 * Adds lacing holes beside the joined edges of a panel whose outline comes from the base class.
 * The holes, the label position and the misfit error all rest on tick_size and the same fits test,
 * so a label moves inward just where a row of holes was cut. Joint sizes are worked out afresh at
 * each call and not stored.
 */
#include "fab/panel/laced_joinery.h"

#include "fab/panel/panel_joinery_errors.h"
#include "fab/panel/panel_set.h"

namespace quillfab {
namespace panel_joinery {

laced_joinery_t::laced_joinery_t(mesh_ptr m, props_ptr p) : trivial_joinery_t(std::move(m), std::move(p)) {}

bool laced_joinery_t::fits(const flat_edge_t& edge, const std::pair<double, double>& size) const
{
    return size.first != 0 && size.second != 0 && (edge.to.pos - edge.from.pos).length() > 3 * size.first;
}

void laced_joinery_t::holes(const panel_ptr& panel, hole_list& list)
{
    for (const flat_edge_t& e : panel->border_edges()) {
        if (panel_set->is_open_edge(mesh->edge_handle(e.edge))) continue;
        const std::pair<double, double> size = tick_size(panel, e);
        // The edge is passed over silently here; edge_label_circle is what records the error.
        if (!fits(e, size)) continue;
        const double r = size.first;
        const double h = size.second;
        const point2 d = unit_direction(e.from.pos, e.to.pos);
        const point2 m = (e.from.pos + e.to.pos) / 2.0;
        const double span = 2 * r;
        const int k = static_cast<int>(span / joint_spacing);
        const int count = k != 0 ? k : 1;
        const double step = k != 0 ? joint_spacing : span;
        for (int i = 0; i <= count; ++i) {
            // F runs evenly about 0. With r = 5 and joint_spacing 4, k is 2 and the three holes
            // sit at -4, 0 and 4; with joint_spacing 12, k is 0 and two holes sit at the joint's
            // ends, -5 and 5.
            const double F = (i - count / 2.0) * step;
            list.push_back(circle_polygon(m + h * point2(-d.y(), d.x()) - F * d, hole_radius, 8));
        }
    }
}

label_circle_t laced_joinery_t::edge_label_circle(const panel_ptr& panel, const flat_edge_t& edge)
{
    const std::pair<double, double> size = tick_size(panel, edge);
    const bool fit = fits(edge, size);
    if (!fit) panel->errors.emplace_back(new joinery_didnt_fit_error_t(edge));
    const point2 d = unit_direction(edge.from.pos, edge.to.pos);
    const point2 m = (edge.from.pos + edge.to.pos) / 2.0;
    return {m + (fit ? 2 * size.second : 0.0) * point2(-d.y(), d.x()), 2 * tick_radius};
}

void laced_joinery_t::perforate_fold_edge(const panel_ptr& panel, const part_ptr& part, OpenMesh::EdgeHandle edge,
                                          hole_list& list)
{
    const std::vector<polygon2> dashes =
        perforation_along(panel->internal_edge_ends(edge), perforation_spacing, perforation_fraction, stock_depth);
    list.insert(list.end(), dashes.begin(), dashes.end());
    // internal_edge asserts that the edge is a hinge, so a cut edge must not be passed in.
    add_angle_label(panel, part, panel->internal_edge(edge));
}

}  // namespace panel_joinery
}  // namespace quillfab
