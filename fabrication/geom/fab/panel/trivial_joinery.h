#pragma once
// quillfab::panel_joinery::trivial_joinery_t ("trivial"): the part is the
// panel's bare border; the number of the neighbouring panel is written inside
// each joined edge, where a joint of the edge's tick size would sit.

#include "fab/panel/panel_joinery.h"

namespace quillfab {
namespace panel_joinery {

class trivial_joinery_t : public joinery_t
{
public:
    trivial_joinery_t(mesh_ptr mesh, props_ptr props);
    ~trivial_joinery_t() override;

    /// The border points, counter-clockwise.
    polygon2 contour(const panel_ptr& panel) override;
    /// The edge's joint height inside the panel from its midpoint; the joint
    /// radius as size (0 where nothing fits).
    label_circle_t edge_label_circle(const panel_ptr& panel, const flat_edge_t& edge) override;
};

}  // namespace panel_joinery
}  // namespace quillfab
