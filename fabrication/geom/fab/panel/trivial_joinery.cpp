/*
 * Cuts nothing into a panel: the outline is the border copied point by point, and each edge's
 * label is placed from the tick size.
 */
#include "fab/panel/trivial_joinery.h"

namespace quillfab {
namespace panel_joinery {

trivial_joinery_t::trivial_joinery_t(mesh_ptr m, props_ptr p) : joinery_t(std::move(m), std::move(p)) {}

trivial_joinery_t::~trivial_joinery_t() = default;

polygon2 trivial_joinery_t::contour(const panel_ptr& panel)
{
    polygon2 points;
    points.reserve(panel->border.size());
    for (const flat_point_t& point : panel->border) points.push_back(point.pos);
    return points;
}

label_circle_t trivial_joinery_t::edge_label_circle(const panel_ptr& panel, const flat_edge_t& edge)
{
    const std::pair<double, double> size = tick_size(panel, edge);
    const point2 d = unit_direction(edge.from.pos, edge.to.pos);
    const point2 m = (edge.from.pos + edge.to.pos) / 2.0;
    // On a counter-clockwise border (-dy, dx) points inward: the edge (0,0) to (4,0) has its
    // midpoint at (2,0), and its label moves up to (2, size.second).
    return {m + size.second * point2(-d.y(), d.x()), size.first};
}

}  // namespace panel_joinery
}  // namespace quillfab
