#pragma once
// An independent inside test for the lattice tests: CGAL's
// Side_of_triangle_mesh over a closed triangle surface. Plain arrays in and
// out, so no CGAL type reaches the tests.

#include <array>
#include <vector>

#if defined(__GNUC__)
#define INSIDE_REFERENCE_API __attribute__((visibility("default")))
#else
#define INSIDE_REFERENCE_API
#endif

namespace insidereference {

/// For every point, +1 when it lies inside the closed surface of the
/// triangles (corners p0, p1, p2 as nine coordinates; corners shared between
/// triangles must be equal), 0 on it, -1 outside.
INSIDE_REFERENCE_API std::vector<int> side_of_surface(const std::vector<std::array<double, 9>>& triangles,
                                                      const std::vector<std::array<double, 3>>& points);

}  // namespace insidereference
