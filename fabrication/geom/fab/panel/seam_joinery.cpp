/*
 * Builds the cut outline by growing the plain border from trivial_joinery_t, and draws that same
 * border back on the part as the sew line. Contour, label contour and sew line share this one
 * source, so they stay aligned. add_labels uses the same seam_radius for the notches as contour
 * does for the allowance.
 */
#include "fab/panel/seam_joinery.h"

#include "fab/panel/panel_set.h"
#include "fab/cutting/part.h"
#include "fab/polygon/offset.h"

namespace quillfab {
namespace panel_joinery {

seam_joinery_t::seam_joinery_t(mesh_ptr m, props_ptr p) : trivial_joinery_t(std::move(m), std::move(p)) {}

polygon2 seam_joinery_t::contour(const panel_ptr& panel)
{
    return polygon_offset(trivial_joinery_t::contour(panel), seam_radius, false);
}

polygon2 seam_joinery_t::label_contour(const panel_ptr& panel)
{
    return trivial_joinery_t::contour(panel);
}

label_circle_t seam_joinery_t::edge_label_circle(const panel_ptr&, const flat_edge_t& edge)
{
    return {(edge.from.pos + edge.to.pos) / 2.0, seam_radius};
}

quill::Vector<double, 3> seam_joinery_t::mark_color(const panel_set_ptr& set, const panel_ptr& panel) const
{
    return is_bw ? quill::Vector<double, 3>(1, 0, 0) : set->tour_color(panel);
}

void seam_joinery_t::add_sew_line(const panel_set_ptr& set, const panel_ptr& panel, const part_ptr& part)
{
    polygon2 line = trivial_joinery_t::contour(panel);
    // Closes the line by repeating its first point; an empty contour is left alone, as it has no
    // front to copy.
    if (!line.empty()) line.push_back(line.front());
    part->add_raw_label(line, mark_color(set, panel));
}

void seam_joinery_t::add_labels(const panel_set_ptr& set, const panel_ptr& panel, const part_ptr& part)
{
    joinery_t::add_labels(set, panel, part);
    add_sew_line(set, panel, part);
    const quill::Vector<double, 3> color = mark_color(set, panel);
    const double r = seam_radius;
    for (const flat_edge_t& e : panel->border_edges()) {
        if (set->is_open_edge(mesh->edge_handle(e.edge))) continue;
        const point2 d = unit_direction(e.from.pos, e.to.pos);
        const point2 m = (e.from.pos + e.to.pos) / 2.0;
        // With m = (0,0), d = (1,0) and r = 2 the points are (2,0), (0,-2), (-2,0): the tip points
        // outward across the allowance.
        part->add_raw_label({m + r * d, m + r * point2(d.y(), -d.x()), m - r * d}, color);
    }
}

}  // namespace panel_joinery
}  // namespace quillfab
