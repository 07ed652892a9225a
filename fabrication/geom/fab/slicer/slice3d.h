#pragma once
// quillfab::slicer::slice3d: a mesh cut into slabs of slice_depth stacked
// along the frame's normal, each returned with its cross-section as flat
// parts and a copy of the slab.

#include <vector>

#include <boost/shared_ptr.hpp>

#include "fab/slicer/slice_three_d.h"

namespace quill {
class TriMesh;
}

namespace quillfab {

template <int d, int k>
class abb_tree_t;
class prop_manager;

namespace slicer {

/// Slab k runs from lo + k * slice_depth (lo, hi: the range of the tree's
/// triangles along the normal), for every start below hi that is not within
/// 0.001 of it. Every slab but the last is represented by its top section,
/// the last by its bottom one, found among the cut's boundary loops lying on
/// that plane; a slab whose section gives no part is left out and its index
/// skipped. Slices are named "slice-k" from k = 0. A mesh thinner than
/// slice_depth is one slab sectioned at its bottom, where a closed mesh has
/// no cut, and so gives no slice. Writes "slices = " and the count to the
/// standard error stream. A slice_depth that is not positive throws
/// std::invalid_argument.
std::vector<boost::shared_ptr<sliceThreeD_t>> slice3d(const abb_tree_t<3, 2>& tree, const quill::TriMesh& mesh,
                                                      const prop_manager& props, slice_t::frame_t frame);

}  // namespace slicer
}  // namespace quillfab
