#pragma once
// quillfab::panel_joinery::puzzle_joinery_t ("puzzle"): the male side of an
// edge gets a jigsaw knob, the female side a socket of the same shape; only
// the knob is widened by half the kerf. Perforation dashes and fold reliefs
// go into the part as polygons of their own.

#include "fab/panel/gender_joinery.h"

namespace quillfab {
namespace panel_joinery {

class puzzle_joinery_t : public gender_joinery_t
{
public:
    puzzle_joinery_t(mesh_ptr mesh, props_ptr props);
    ~puzzle_joinery_t() override;

    /// Knobs and sockets, then the kerf widening of the knobs.
    polygon2 contour(const panel_ptr& panel) override;
    /// Beside the joint, inside the panel.
    label_circle_t edge_label_circle(const panel_ptr& panel, const flat_edge_t& edge) override;
    /// Dashes and the angle label on a male side; on both sides reliefs
    /// beside the joint as wide as the fold needs.
    void perforate_border_edge(const panel_ptr& panel, const part_ptr& part, const flat_edge_t& edge,
                               hole_list& list) override;
    bool holes_are_separate() override;
};

}  // namespace panel_joinery
}  // namespace quillfab
