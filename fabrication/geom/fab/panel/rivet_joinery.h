#pragma once
// quillfab::panel_joinery::rivet_joinery_t ("rivet"): the male side of an
// edge gets a chamfered flap two heights deep beyond the edge with a row of
// holes along its middle; the female side keeps a straight edge and gets the
// same row one height inside, so the flap laid over the neighbour can be
// riveted to it.

#include "fab/panel/gender_joinery.h"

namespace quillfab {
namespace panel_joinery {

class rivet_joinery_t : public gender_joinery_t
{
public:
    rivet_joinery_t(mesh_ptr mesh, props_ptr props);
    ~rivet_joinery_t() override;

    polygon2 contour(const panel_ptr& panel) override;
    /// A row of holes on each fitting edge, of either gender.
    void holes(const panel_ptr& panel, hole_list& list) override;
    label_circle_t edge_label_circle(const panel_ptr& panel, const flat_edge_t& edge) override;
    /// Dashes along a male joint, then its angle label.
    void perforate_border_edge(const panel_ptr& panel, const part_ptr& part, const flat_edge_t& edge,
                               hole_list& list) override;
    /// Dashes only, then the angle label.
    void perforate_fold_edge(const panel_ptr& panel, const part_ptr& part, OpenMesh::EdgeHandle edge,
                             hole_list& list) override;
};

}  // namespace panel_joinery
}  // namespace quillfab
