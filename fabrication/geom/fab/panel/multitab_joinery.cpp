/*
 * Outlines a panel with a row of barbed tabs along each male joint that fits, using the joint
 * sizes the gender base class has stored.
 */
#include "fab/panel/multitab_joinery.h"

namespace quillfab {
namespace panel_joinery {

multitab_joinery_t::multitab_joinery_t(mesh_ptr m, props_ptr p) : tab_joinery_t(std::move(m), std::move(p)) {}

multitab_joinery_t::~multitab_joinery_t() = default;

polygon2 multitab_joinery_t::contour(const panel_ptr& panel)
{
    polygon2 points;
    for (const flat_edge_t& e : panel->border_edges()) {
        points.push_back(e.from.pos);
        if (is_open(e))
            continue;
        // The frame is taken before the male test, so a misfit is reported on female edges too.
        const joint_frame_t f = frame(panel, e, true);
        if (!f.fits || !f.g.male)
            continue;
        // k tabs, each the share f of its pitch cell, the row centred on the
        // joint.
        const double p = joint_spacing;
        const double share = multitab_fraction;
        const int n = static_cast<int>(2 * f.g.radius / p);
        const int k = n < 1 ? 1 : n;
        // m is the leftover at each end, negative when a single tab's pitch exceeds the joint.
        // With radius 5, pitch 4 and share 0.5, k is 2 and m is 1, so the tabs span 2 to 4 and 6
        // to 8 from A.
        const double m = (2 * f.g.radius - k * p) / 2;
        const point2 side = ((1 - share) / 2) * p * f.u;
        for (int i = 0; i < k; ++i) {
            const point2 S = f.A + ((i + (1 - share) / 2) * p + m) * f.u;
            const point2 E = f.A + ((i + (1 + share) / 2) * p + m) * f.u;
            const polygon2 tab = barbed_tab_profile(S, E, tick_radius / 2, side, -side, f.g.height * f.no);
            points.insert(points.end(), tab.begin(), tab.end());
        }
    }
    return points;
}

void multitab_joinery_t::perforate_border_edge(const panel_ptr& panel, const part_ptr& part, const flat_edge_t& edge,
                                               hole_list& list)
{
    perforate_male_joint(panel, part, edge, list);
}

}  // namespace panel_joinery
}  // namespace quillfab
