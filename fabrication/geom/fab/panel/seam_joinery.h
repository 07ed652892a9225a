#pragma once
// quillfab::panel_joinery::seam_joinery_t ("seam"): the cut contour is the
// border grown outward by the seam allowance; the border itself (the sew
// line) and a V-shaped notch at the middle of every joined edge are drawn on
// the part, red with is_bw, else in the tour's colour.

#include "fab/panel/trivial_joinery.h"

namespace quillfab {
namespace panel_joinery {

class seam_joinery_t : public trivial_joinery_t
{
public:
    seam_joinery_t(mesh_ptr mesh, props_ptr props);

    /// The border offset outward by seam_radius.
    polygon2 contour(const panel_ptr& panel) override;
    /// Labels, the sew line and the notches.
    void add_labels(const panel_set_ptr& set, const panel_ptr& panel, const part_ptr& part) override;
    /// The border: the part's number goes inside the sew line.
    polygon2 label_contour(const panel_ptr& panel) override;
    /// The edge's midpoint, size seam_radius.
    label_circle_t edge_label_circle(const panel_ptr& panel, const flat_edge_t& edge) override;

protected:
    /// Red with is_bw, else the tour's colour.
    quill::Vector<double, 3> mark_color(const panel_set_ptr& set, const panel_ptr& panel) const;
    /// The border with its first point again at the end.
    void add_sew_line(const panel_set_ptr& set, const panel_ptr& panel, const part_ptr& part);
};

}  // namespace panel_joinery
}  // namespace quillfab
