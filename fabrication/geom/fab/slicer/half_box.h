#pragma once
// How large a feature may grow from a point of a part's boundary before it
// meets the part's edges or features already placed. The feature is a
// half-box: from the anchor o it reaches s * w along the unit axis a and
// s * h to each side of it, the square 0 <= u <= s, |v| <= s in the local
// coordinates u = (p - o).a / w, v = (p - o).a_perp / h with a_perp =
// (-a.y, a.x). Labels beside notches and the connectors across the cuts of
// split parts are sized with it.

#include <vector>

#include "fab/basics/abb_tree.h"
#include "fab/basics/box.h"
#include "quill/Vector.h"

namespace quillfab {
namespace slicer {

using segment_tree_t = abb_tree_t<2, 1>;

/// The largest scale, not above s0, at which the half-box's interior meets
/// none of the tree's segments. Only what lies in front of the anchor (u >= 0)
/// counts: a segment crossing u = 0 is cut there.
double half_box_scale(const segment_tree_t& tree, const quill::Vector<double, 2>& anchor,
                      const quill::Vector<double, 2>& axis, const quill::Vector<double, 2>& half_extents, double s0);

/// As above, after lowering s0 to the maximum-norm distance (in local
/// coordinates) of each occupied box, the part of a box behind the anchor
/// left out. The axis must be +-x or +-y (|a.x| + |a.y| == 1), else the
/// precondition fails.
double half_box_scale(const segment_tree_t& tree, const std::vector<box_t<2>>& occupied,
                      const quill::Vector<double, 2>& anchor, const quill::Vector<double, 2>& axis,
                      const quill::Vector<double, 2>& half_extents, double s0);

/// The room for a connector across a cut at p along axis index i (0: x, 1: y):
/// the largest unit u, not above cap, for which the box reaching margin * u
/// behind p and (margin + 1) * u in front of it along the axis, and
/// (margin + 0.5) * u to each side, stays clear of the segments and boxes.
double connector_fit(const segment_tree_t& tree, const std::vector<box_t<2>>& occupied,
                     const quill::Vector<double, 2>& p, int i, double cap, double margin);

}  // namespace slicer
}  // namespace quillfab
