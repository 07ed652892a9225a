#pragma once
// quillfab::panel_joinery::laced_joinery_t ("laced"): the bare border as the
// cut contour and a row of small holes beside every joined edge, at the
// joint's height inside the panel and symmetric about the edge's midpoint,
// so that both panels of a seam get holes at the same places along it.

#include "fab/panel/trivial_joinery.h"

namespace quillfab {
namespace panel_joinery {

class laced_joinery_t : public trivial_joinery_t
{
public:
    laced_joinery_t(mesh_ptr mesh, props_ptr props);

    void holes(const panel_ptr& panel, hole_list& list) override;
    /// Beyond the row of holes (twice the joint's height), or on the edge
    /// with a joinery_didnt_fit_error_t on the panel when no joint fits.
    label_circle_t edge_label_circle(const panel_ptr& panel, const flat_edge_t& edge) override;
    /// Dashes only (full_perforate does not apply), then the angle label.
    void perforate_fold_edge(const panel_ptr& panel, const part_ptr& part, OpenMesh::EdgeHandle edge,
                             hole_list& list) override;

private:
    bool fits(const flat_edge_t& edge, const std::pair<double, double>& size) const;
};

}  // namespace panel_joinery
}  // namespace quillfab
