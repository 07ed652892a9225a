#pragma once
// Constrained Delaunay triangulation of a 2-D point set whose constraint
// segments may cross each other.

#include <vector>

#include "quill/Vector.h"

namespace quillfab {

/// Triangulates `points` so that every segment of `constraints` (pairs of
/// indices into `points`) is a union of triangle edges.
///
/// Where constraints cross (or a constraint runs through another point), the
/// crossing points are appended to `points` after all given ones, which keep
/// their indices, and a constraint that is cut is replaced in `constraints`,
/// at its place, by its pieces in its own direction; constraints that are not
/// cut stay as they were. Coincident points become one vertex (the first index
/// names it); a constraint from a point to itself is left as it is.
///
/// The triangles are index triples into `points` after the call, counter-
/// clockwise. With `bounded` the triangles that can be reached from outside
/// the points' convex hull without crossing a constraint are left out, so the
/// result covers the region the constraints enclose; without it the result
/// covers the convex hull. Every region (bounded by constraints) that holds one
/// of `seeds` is left out as well; seeds outside the hull change nothing.
std::vector<quill::Vector<int, 3>> constrained_delaunay(std::vector<quill::Vector<double, 2>>& points,
                                                        std::vector<quill::Vector<int, 2>>& constraints, bool bounded,
                                                        const std::vector<quill::Vector<double, 2>>& seeds);

}  // namespace quillfab
