#pragma once
// quillfab::panel_joinery::gear_joinery_t ("gear"): square teeth along every
// joined seam. Between the spaced positions of a seam the cut contour steps
// alternately into the panel (by seam_tooth_radius) and out of it (by
// seam_outer_tooth_scale times that), so that the two panels of a seam, which
// see the same positions, take opposite steps and interlock. Open edges keep
// the border. The contour is grown by half the kerf.

#include "fab/panel/sampled_joinery.h"

namespace quillfab {
namespace panel_joinery {

class gear_joinery_t : public sampled_joinery_t
{
public:
    gear_joinery_t(mesh_ptr mesh, props_ptr props);

    polygon2 contour(const panel_ptr& panel) override;
    /// The sampled labels and sew line.
    void add_labels(const panel_set_ptr& set, const panel_ptr& panel, const part_ptr& part) override;
};

}  // namespace panel_joinery
}  // namespace quillfab
