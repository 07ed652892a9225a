/*
 * Adds tick marks to the labels and sew line drawn by sampled_joinery_t, using its sampled
 * positions with the tick spacing.
 */
#include "fab/panel/ticked_joinery.h"

#include "fab/panel/panel_set.h"
#include "fab/cutting/part.h"

namespace quillfab {
namespace panel_joinery {

ticked_joinery_t::ticked_joinery_t(mesh_ptr m, props_ptr p) : sampled_joinery_t(std::move(m), std::move(p)) {}

void ticked_joinery_t::add_labels(const panel_set_ptr& set, const panel_ptr& panel, const part_ptr& part)
{
    sampled_joinery_t::add_labels(set, panel, part);
    const quill::Vector<double, 3> color = mark_color(set, panel);
    for (const chain_samples_t& chain : sample_seams(set, panel, panel->border_edges(), seam_tick_spacing)) {
        for (size_t i = 0; i < chain.size(); ++i) {
            const edge_sample_t& s = chain[i];
            // Of the corner records only the chain's first gets a tick. With edges of length 6 and
            // 4 and a spacing of 3, ticks fall at 0, 2, 5 and 8, and none at the corner at 6.
            if (set->is_open_edge(mesh->edge_handle(s.edge.edge)) || !(i == 0 || s.offset > 0)) continue;
            const point2 d = unit_direction(s.edge.from.pos, s.edge.to.pos);
            const point2 P = s.edge.from.pos + s.offset * d;
            part->add_raw_label({P, P + seam_radius * point2(d.y(), -d.x())}, color);
        }
    }
}

}  // namespace panel_joinery
}  // namespace quillfab
