#pragma once
// The minimum-norm least-squares solution of a small dense system, as the
// snapping of face planes solves it once per iteration.

#include <vector>

namespace quillfab {

/// x minimising |A x - b| with the smallest |x|, A given row by row (rows x
/// cols): directions whose singular value is not above relative_tolerance
/// times the largest are left out. No rows or no columns give zeros (cols of
/// them).
std::vector<double> min_norm_least_squares(const std::vector<double>& a, int rows, int cols,
                                           const std::vector<double>& b, double relative_tolerance);

}  // namespace quillfab
