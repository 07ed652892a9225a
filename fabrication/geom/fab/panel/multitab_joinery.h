#pragma once
// quillfab::panel_joinery::multitab_joinery_t ("multitab"): the male side of
// an edge gets a row of small barbed tabs spread over the joint, the female
// side keeps a straight edge and gets the slot of the tab style. The slot
// straddles the border, so every part with a female edge reports it as a
// hole that crosses the part.

#include "fab/panel/tab_joinery.h"

namespace quillfab {
namespace panel_joinery {

class multitab_joinery_t : public tab_joinery_t
{
public:
    multitab_joinery_t(mesh_ptr mesh, props_ptr props);
    ~multitab_joinery_t() override;

    /// A row of barbed tabs on male edges; female edges stay straight.
    polygon2 contour(const panel_ptr& panel) override;
    /// Dashes along a male joint, then its angle label.
    void perforate_border_edge(const panel_ptr& panel, const part_ptr& part, const flat_edge_t& edge,
                               hole_list& list) override;
};

}  // namespace panel_joinery
}  // namespace quillfab
