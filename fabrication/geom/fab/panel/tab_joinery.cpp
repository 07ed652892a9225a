/*
 * Shapes joined edges as a tab on the male side and a flap with a slot on the female side.
 * set_panel_set must come first, since it lets the base class set up the genders and stores the
 * provisional flag that contour reads. Open edges and edges too small for the joint stay straight.
 */
#include "fab/panel/tab_joinery.h"

namespace quillfab {
namespace panel_joinery {

tab_joinery_t::tab_joinery_t(mesh_ptr m, props_ptr p) : gender_joinery_t(std::move(m), std::move(p)) {}

tab_joinery_t::~tab_joinery_t() = default;

void tab_joinery_t::set_panel_set(const panel_set_ptr& set, bool is_provisional)
{
    gender_joinery_t::set_panel_set(set, is_provisional);
    provisional = is_provisional;
}

polygon2 tab_joinery_t::contour(const panel_ptr& panel)
{
    polygon2 points;
    for (const flat_edge_t& e : panel->border_edges()) {
        // Only the start point is added, as the next edge supplies the end; the joint's points
        // follow in border order.
        points.push_back(e.from.pos);
        if (is_open(e))
            continue;
        const joint_frame_t f = frame(panel, e, true);
        if (!f.fits)
            continue;
        // While provisional, a male edge takes the flap branch too.
        const polygon2 piece =
            f.g.male && !provisional
                ? barbed_tab_profile(f.A, f.B, stock_depth, f.B - f.M, f.A - f.M, f.g.height * f.no)
                : flap_profile(f.M - 2 * f.g.radius * f.u, f.M + 2 * f.g.radius * f.u, f.g.height * f.no);
        points.insert(points.end(), piece.begin(), piece.end());
    }
    return points;
}

void tab_joinery_t::holes(const panel_ptr& panel, hole_list& list)
{
    for (const flat_edge_t& e : panel->border_edges()) {
        if (is_open(e))
            continue;
        const joint_frame_t f(e, gender(e));
        if (f.fits && !f.g.male)
            list.push_back(segment_rect(f.B, f.A, stock_depth / 2));
    }
}

label_circle_t tab_joinery_t::edge_label_circle(const panel_ptr&, const flat_edge_t& edge)
{
    const joint_frame_t f(edge, gender(edge));
    const double r = f.g.male && f.fits ? 0 : 1.5;
    return {f.M + r * f.g.height * f.ni, f.g.radius};
}

}  // namespace panel_joinery
}  // namespace quillfab
