#pragma once
// quillfab::panel_joinery::tongue_joinery_t ("tongue"): the male side of an
// edge gets a straight tongue 1.5 heights long beyond the edge, the female
// side keeps a straight edge and gets two slits parallel to it, at half and
// at one height inside.

#include "fab/panel/gender_joinery.h"

namespace quillfab {
namespace panel_joinery {

class tongue_joinery_t : public gender_joinery_t
{
public:
    tongue_joinery_t(mesh_ptr mesh, props_ptr props);
    ~tongue_joinery_t() override;

    polygon2 contour(const panel_ptr& panel) override;
    /// Two slits on each fitting female edge.
    void holes(const panel_ptr& panel, hole_list& list) override;
    /// The edge midpoint, size the radius.
    label_circle_t edge_label_circle(const panel_ptr& panel, const flat_edge_t& edge) override;
};

}  // namespace panel_joinery
}  // namespace quillfab
