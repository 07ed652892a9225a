#pragma once
// quillfab::slicer::computeAutoDowelPoints: dowel points proposed for a model,
// for the user to accept as dowel_points. The model is sliced as the pipeline
// would; then, part after part from the lowest slice up, the point is chosen
// where a rod perpendicular to the slices passes through the most
// consecutive slices, and every part that rod reaches counts as served. The
// search is seeded the same way on every call, so the same model gives the
// same points.

#include <vector>

#include <boost/shared_ptr.hpp>

#include "fab/common/mat.h"
#include "fab/cutting/part.h"

namespace quillfab {

template <int d, int k>
class abb_tree_t;
class error_t;
class prop_manager;

namespace slicer {

/// The suggested points in the slices' plane coordinates, in the order the
/// dowels were found. A slicing or splitting failure appends a "slicing
/// error" record to errors and gives no points; a part too small for a rod
/// ("part NAMEtoo small; skipping") and one no rod joins to a neighbour
/// ("missed NAME") are said on standard output.
std::vector<part_t::point_t> computeAutoDowelPoints(const abb_tree_t<3, 2>& tree, const prop_manager& props,
                                                    mat_t<3, 3, double> frame,
                                                    std::vector<boost::shared_ptr<error_t>>& errors);

}  // namespace slicer
}  // namespace quillfab
