#pragma once
// What the slicer's families share: the section of the triangle tree by one
// plane, turned into clean rings in a slice frame, the range of the model
// along a direction, and the check that a spacing can lay out a lattice.

#include <string>
#include <vector>

#include "fab/basics/segment.h"
#include "fab/cutting/part.h"
#include "fab/slicer/slice.h"

namespace quillfab {

template <int d, int k>
class abb_tree_t;
struct plane_t;

namespace slicer {
namespace detail {

/// Column c of the frame.
quill::Vector<double, 3> frame_column(const slice_t::frame_t& frame, int c);

/// Each end point p becomes (p . x axis, p . y axis) of the frame.
std::vector<segment_t<2>> project_segments(const slice_t::frame_t& frame, const std::vector<segment_t<3>>& segments);

/// The plane's section of the tree in the frame, chained into rings and
/// cleaned of self-intersections; false (and no rings) when the plane meets
/// no triangle. Chaining failures pass on.
bool section_rings(const abb_tree_t<3, 2>& tree, const plane_t& plane, const slice_t::frame_t& frame,
                   part_t::ring_list_t& rings);

/// Segments chained into rings and cleaned, as for a plane section.
part_t::ring_list_t segments_to_rings(const std::vector<segment_t<3>>& segments, const slice_t::frame_t& frame);

/// The smallest and largest n . v over the corners of every triangle of the
/// tree; (+inf, -inf) for an empty tree.
void normal_range(const abb_tree_t<3, 2>& tree, const quill::Vector<double, 3>& n, double& lo, double& hi);

/// Whether the tree's box is empty on some axis.
bool empty_tree_box(const abb_tree_t<3, 2>& tree);

/// Throws std::invalid_argument naming the setting when the spacing is not a
/// positive finite distance: lattices divide by it and the path tessellation
/// halves its steps until they are shorter than it.
void require_positive_spacing(const std::string& setting, double spacing);

/// Throws std::invalid_argument naming the setting when a listed depth, arc
/// length or angle is not a finite number (it could not be sorted or placed).
void require_finite_values(const std::string& setting, const std::vector<double>& values);

}  // namespace detail
}  // namespace slicer
}  // namespace quillfab
