#pragma once
// Simplification of rings and polygon sets by a tolerance that acts as an
// angle (in radians, for small turns) for dropping straight-on vertices and
// as a fraction of the ring's size for dropping short edges.

#include "fab/polygon/polygon.h"

namespace quillfab {

/// Drops, in passes until an edge pass drops nothing, every vertex whose
/// unit directions in and out differ by at most tol, then every point
/// nearer than tol times the ring's size to the point before it. A ring of
/// one point simplifies to nothing.
polygon_t polygon_simplify(quill::RawArray<const quill::Vector<double, 2>> points, double tol);

/// Every ring simplified, then the rings whose area is at most tol^2 of the
/// set's total removed, from the last ring down, each by moving the current
/// last ring into its place.
polygon_set_t polygon_simplify(const polygon_set_t& polys, double tol);

}  // namespace quillfab
