#pragma once
// quillfab::panel_joinery::diamond_joinery_t ("diamond"): every joined edge
// gets a triangular point outside both of its panels, of the same size and at
// the same place along the edge, whatever the gender.

#include "fab/panel/gender_joinery.h"

namespace quillfab {
namespace panel_joinery {

class diamond_joinery_t : public gender_joinery_t
{
public:
    diamond_joinery_t(mesh_ptr mesh, props_ptr props);
    ~diamond_joinery_t() override;

    /// Per joined edge A, the point M + height no, B.
    polygon2 contour(const panel_ptr& panel) override;
    /// The edge midpoint, sized by the room with every corner free.
    label_circle_t edge_label_circle(const panel_ptr& panel, const flat_edge_t& edge) override;
};

}  // namespace panel_joinery
}  // namespace quillfab
