#pragma once
// The steps of the octopus style's iteration and its overlap test, apart so
// that tests can drive them one by one.

#include <vector>

#include "fab/joinery/octopus_joinery.h"

namespace quillfab {
namespace edge_joinery {

/// Re-wraps the cyclic sequence of angles around the middle of its widest
/// gap and raises each angle, walking on from there, to the largest met so
/// far; returns the largest raise (0 for fewer than two angles).
double make_monotonic(std::vector<double>& angles);

/// Moves the end of the cylinder toward the target; a move that reverses
/// the last one takes back at most half of it, measured along it.
void update_end(octopus_joinery_t::cylinder_t& cylinder, int which, const octopus_joinery_t::vec3& target);

/// Whether two capped cylinders of radius r (centre, unit axis, length) may
/// overlap: false once one of the tested directions separates them (the
/// axes' cross product, each axis, the nearest rim points of each end disc,
/// the planes through two rims' tangents). Parallel disc planes and
/// coincident disc centres give no rim direction.
bool cylinders_overlap(double r, const octopus_joinery_t::cylinder_t& a, const octopus_joinery_t::cylinder_t& b);

}  // namespace edge_joinery
}  // namespace quillfab
