#pragma once
// Axis-aligned boxes gathered point by point: start from the empty box
// (minima FLT_MAX, maxima -FLT_MAX) and grow it by every point. N is the
// box's dimension; a point may have more coordinates (only the first N count).
// Internal to the mesh measuring code.

#include <algorithm>
#include <cfloat>

namespace xgm {
namespace detail {

template <int N, class Box>
void SetEmpty(Box& box)
{
    for (int k = 0; k < N; ++k) {
        box.Min[k] = FLT_MAX;
        box.Max[k] = -FLT_MAX;
    }
}

template <int N, class Box, class Point>
void Grow(Box& box, const Point& p)
{
    for (int k = 0; k < N; ++k) {
        box.Min[k] = std::min(box.Min[k], p[k]);
        box.Max[k] = std::max(box.Max[k], p[k]);
    }
}

}  // namespace detail
}  // namespace xgm
