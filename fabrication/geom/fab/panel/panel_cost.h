#pragma once
// The cost of a candidate tour in the merge of tours: +infinity for a panel
// the settings forbid (larger than the stock, folded across an avoided or a
// too sharp edge, touching or crossing itself, too large in area), else a
// non-negative score preferring short, compact or convex panels. The panel
// drivers bind it to their mesh, tour set, joinery and settings.

#include <boost/shared_ptr.hpp>

namespace quillfab {

class panel_t;
class panel_set_t;
class prop_manager;
namespace panel_joinery {
class joinery_t;
}

/// Reads "limit_size", "stock_width", "stock_height", "is_part_rotating",
/// "one_strip", "avoid_edges", "max_dihedral_angle" (degrees),
/// "allow_touch_self", "allow_darts", "allow_self_intersections", "max_area",
/// "merge_length_weight", "is_convexity_cost" and "is_compactness_cost".
/// With "limit_size" the stock test uses the best rotation of the contour
/// when parts rotate, else the contour as it lies.
double panel_cost(const boost::shared_ptr<panel_t>& candidate, const panel_set_t& tours,
                  panel_joinery::joinery_t& joinery, const prop_manager& props);

}  // namespace quillfab
