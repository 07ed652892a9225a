/*
 * Outlines a panel with a triangular point on each joined edge that has room for one. Radius and
 * height come from the gender map that the base class fills in set_panel_set, so that call must
 * come first.
 */
#include "fab/panel/diamond_joinery.h"

namespace quillfab {
namespace panel_joinery {

diamond_joinery_t::diamond_joinery_t(mesh_ptr m, props_ptr p) : gender_joinery_t(std::move(m), std::move(p)) {}

diamond_joinery_t::~diamond_joinery_t() = default;

polygon2 diamond_joinery_t::contour(const panel_ptr& panel)
{
    polygon2 points;
    for (const flat_edge_t& e : panel->border_edges()) {
        points.push_back(e.from.pos);
        if (is_open(e))
            continue;
        const joint_frame_t f = frame(panel, e, true);
        if (!f.fits)
            continue;
        points.push_back(f.A);
        // An edge from (0,0) to (10,0) with radius 2 and height 1 gives (3,0), (5,-1), (7,0).
        points.push_back(f.M + f.g.height * f.no);
        points.push_back(f.B);
    }
    return points;
}

label_circle_t diamond_joinery_t::edge_label_circle(const panel_ptr& panel, const flat_edge_t& edge)
{
    return {(edge.from.pos + edge.to.pos) / 2.0, tick_size(panel, true, edge).first};
}

}  // namespace panel_joinery
}  // namespace quillfab
