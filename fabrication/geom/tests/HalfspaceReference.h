#pragma once
// An independent half-space intersection for the board tests: CGAL's
// halfspace_intersection_3 over planes given as a point and an outward
// normal. Plain arrays in and out, so no CGAL type reaches the tests.

#include <array>
#include <vector>

#if defined(__GNUC__)
#define HALFSPACE_REFERENCE_API __attribute__((visibility("default")))
#else
#define HALFSPACE_REFERENCE_API
#endif

namespace halfspacereference {

/// The corners of the region where n . (x - q) <= 0 for every plane (q, n)
/// (six numbers: q then n), given a point strictly inside it.
HALFSPACE_REFERENCE_API std::vector<std::array<double, 3>> intersection_corners(
    const std::vector<std::array<double, 6>>& planes, const std::array<double, 3>& inside);

}  // namespace halfspacereference
