#pragma once
// quillfab::edge_joinery::convex_solid: the triangles bounding the convex
// region that a list of planes with outward normals encloses. The board
// styles build every board this way from its four side planes and its end
// cuts.

#include <vector>

namespace quillfab {

struct plane_t;
template <int d>
struct triangle_t;

namespace edge_joinery {

/// Every corner where three planes with independent normals (|det| >= 1e-5)
/// meet inside all the others (within 1e-6 of the largest extent of the
/// planes' points), fanned per plane counter-clockwise seen from outside.
/// A corner on more than three planes is found once per triple, which adds
/// zero-area triangles but keeps the solid closed once welded. An unbounded
/// or empty region gives whatever corners exist, possibly none.
std::vector<triangle_t<3>> convex_solid(const std::vector<plane_t>& planes);

}  // namespace edge_joinery
}  // namespace quillfab
