#pragma once
// quillfab::panel_joinery::tab_joinery_t ("tab"): the male side of an edge
// gets a barbed tab, the female side a flap beyond the edge and a slot on the
// edge line as long as the tab is wide and stock_depth wide. Set up
// provisionally (before tours are merged) every joined edge gets a flap.

#include "fab/panel/gender_joinery.h"

namespace quillfab {
namespace panel_joinery {

class tab_joinery_t : public gender_joinery_t
{
public:
    tab_joinery_t(mesh_ptr mesh, props_ptr props);
    ~tab_joinery_t() override;

    /// The gender assignment, then keeps provisional.
    void set_panel_set(const panel_set_ptr& set, bool provisional) override;
    polygon2 contour(const panel_ptr& panel) override;
    /// A slot on each fitting female edge.
    void holes(const panel_ptr& panel, hole_list& list) override;
    /// The edge midpoint on a fitting male side, else 1.5 heights inside.
    label_circle_t edge_label_circle(const panel_ptr& panel, const flat_edge_t& edge) override;

    bool provisional = false;
};

}  // namespace panel_joinery
}  // namespace quillfab
