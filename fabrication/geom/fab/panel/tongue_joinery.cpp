/*
 * Gives fitting male edges a rectangular tongue and fitting female edges a pair of slits. contour
 * and holes test the same fit and opposite genders, so an edge gets one or the other. Open edges
 * get neither.
 */
#include "fab/panel/tongue_joinery.h"

namespace quillfab {
namespace panel_joinery {

tongue_joinery_t::tongue_joinery_t(mesh_ptr m, props_ptr p) : gender_joinery_t(std::move(m), std::move(p)) {}

tongue_joinery_t::~tongue_joinery_t() = default;

polygon2 tongue_joinery_t::contour(const panel_ptr& panel)
{
    polygon2 points;
    for (const flat_edge_t& e : panel->border_edges()) {
        points.push_back(e.from.pos);
        if (is_open(e))
            continue;
        const joint_frame_t f = frame(panel, e, true);
        if (!f.fits || !f.g.male)
            continue;
        // The tongue reaches half a height past the farther slit: at height 4 the slits lie 2 and
        // 4 inside the neighbour's edge and the tongue is 6 long.
        const point2 out = 1.5 * f.g.height * f.no;
        points.insert(points.end(), {f.A, f.A + out, f.B + out, f.B});
    }
    return points;
}

void tongue_joinery_t::holes(const panel_ptr& panel, hole_list& list)
{
    for (const flat_edge_t& e : panel->border_edges()) {
        if (is_open(e))
            continue;
        const joint_frame_t f(e, gender(e));
        if (!f.fits || f.g.male)
            continue;
        list.push_back(slit_profile(f.B, f.A, f.g.height * f.ni, 0.5, 0.05));
        list.push_back(slit_profile(f.B, f.A, f.g.height * f.ni, 1.0, 0.05));
    }
}

label_circle_t tongue_joinery_t::edge_label_circle(const panel_ptr&, const flat_edge_t& edge)
{
    const joint_frame_t f(edge, gender(edge));
    return {f.M, f.g.radius};
}

}  // namespace panel_joinery
}  // namespace quillfab
