#pragma once
// quillfab::slicer::slice: a mesh cut into an ordered list of planar slices.
// The first family is a stack of parallel planes along the frame's normal;
// with is_waffle set a second family (prefix "Y") crosses it: planes normal
// to a spline in the first family's plane, radial fins about an axis along
// the normal, or a second stack along the frame's up direction. The frame's
// columns are the in-plane x axis, the in-plane y axis and the normal.
//
// Every family writes its count to the standard error stream ("slices = 3").
// Spacings that cannot lay out a lattice (0, negative, not a number) throw
// std::invalid_argument naming the setting; all other failures of the
// section, chaining and slice construction pass on to the caller.

#include <vector>

#include <boost/shared_ptr.hpp>

#include "fab/slicer/slice.h"
#include "quill/Vector.h"

namespace quillfab {

template <int d, int k>
class abb_tree_t;
class prop_manager;

namespace slicer {

class path_tessellator_t;

using slice_list_t = std::vector<boost::shared_ptr<slice_t>>;

/// Slices the tree's triangles with the settings of the manager; the spline
/// family, when chosen, follows spline_points.
slice_list_t slice(const abb_tree_t<3, 2>& tree, const prop_manager& props, slice_t::frame_t frame);

/// As above, the spline family following the given path whenever it has one
/// (spline_points is not read).
slice_list_t slice(const abb_tree_t<3, 2>& tree, const prop_manager& props, slice_t::frame_t frame,
                   const path_tessellator_t& path);

/// The orthonormal frame (up x normal, up, normal) with normal made unit
/// ((1, 0, 0) for a zero vector) and up made perpendicular to it (any
/// perpendicular when up is parallel to the normal).
slice_t::frame_t slice_frame(quill::Vector<double, 3> normal, quill::Vector<double, 3> up);

/// The stack of planes normal to the frame's normal at the sorted depths, or
/// without depths at m + k * spacing over the model's range, m centred on
/// the model and moved by offset (or n . radial_center when allow_symmetric
/// and symmetric are both set). Slices are numbered from 1, station = depth.
slice_list_t slice_stack(const abb_tree_t<3, 2>& tree, const std::string& prefix, const slice_t::frame_t& frame,
                         double spacing, double offset, std::vector<double> depths, bool allow_symmetric,
                         const prop_manager& props);

/// radial_slices fins about the axis through radial_center along the frame's
/// normal, at the listed angles or evenly from radial_offset, each cut back
/// from the axis by the hub radius that keeps stock_depth thick fins apart;
/// station = angle. A list shorter than radial_slices throws
/// std::out_of_range "invalid vector<T> subscript".
slice_list_t slice_radial(const abb_tree_t<3, 2>& tree, const prop_manager& props, const std::string& prefix,
                          const slice_t::frame_t& frame, const std::vector<double>& angles);

}  // namespace slicer
}  // namespace quillfab
