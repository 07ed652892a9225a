#pragma once
// The spline family of the slicer: planes standing normal to a path at
// regular arc lengths along it (or at listed ones).

#include <map>
#include <vector>

#include "fab/basics/box.h"
#include "fab/basics/plane.h"
#include "fab/slicer/slice.h"

namespace quillfab {

template <int d, int k>
class abb_tree_t;
class prop_manager;

namespace slicer {

class path_tessellator_t;

/// Arc length along the path to the plane standing there; a key keeps its
/// first plane.
using spline_plane_map_t = std::map<double, plane_t>;

/// The planes of one path step from start to end (arc length at_start there)
/// whose arc lengths lie in the window [lo, hi] narrowed to the arc lengths
/// at which the step's line crosses the box: the listed arc lengths
/// (sorted, within 1e-6 of the window) or the lattice k * spacing + offset.
/// The narrowed window is written back. A step of length 0 adds nothing.
void add_spline_planes(spline_plane_map_t& planes, const box_t<3>& box, const quill::Vector<double, 3>& start,
                       const quill::Vector<double, 3>& end, double at_start, double& lo, double& hi, double spacing,
                       double offset, const std::vector<double>& arc_lengths);

/// Slices "prefix-1", "prefix-2", ... on the planes along the tessellated
/// path, each slice's frame (normal, q x normal, q) for the plane normal q,
/// its station the arc length. Writes "spline slices = " and the count to the
/// standard error stream. The path is tessellated at a tenth of spacing (of
/// stock_depth with a list); a spacing that is not positive where the lattice
/// needs it throws std::invalid_argument.
std::vector<boost::shared_ptr<slice_t>> slice_spline(const abb_tree_t<3, 2>& tree, const std::string& prefix,
                                                     const slice_t::frame_t& frame, double spacing, double offset,
                                                     std::vector<double> arc_lengths,
                                                     const path_tessellator_t& path, const prop_manager& props);

}  // namespace slicer
}  // namespace quillfab
