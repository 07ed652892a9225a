#pragma once
// quillfab::panel_joinery::ticked_joinery_t ("ticked"): the seam style with
// tick marks across the seam allowance every seam_tick_spacing along each
// joined seam, and one at the corner where each seam starts.

#include "fab/panel/sampled_joinery.h"

namespace quillfab {
namespace panel_joinery {

class ticked_joinery_t : public sampled_joinery_t
{
public:
    ticked_joinery_t(mesh_ptr mesh, props_ptr props);

    /// The sampled labels and sew line, then the ticks.
    void add_labels(const panel_set_ptr& set, const panel_ptr& panel, const part_ptr& part) override;
};

}  // namespace panel_joinery
}  // namespace quillfab
