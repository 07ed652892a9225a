#pragma once
// Plane polygons as rings of points (the last point not repeated).

#include "quill/RawArray.h"
#include "quill/Vector.h"

namespace quill {

/// The signed area: positive for a counter-clockwise ring, 0 for fewer than
/// three points.
inline double polygon_area(RawArray<const Vector<double, 2>> ring)
{
    double twice = 0;
    const int n = ring.size();
    for (int i = 0; i < n; ++i) {
        const auto& a = ring[i];
        const auto& b = ring[(i + 1) % n];
        twice += a[0] * b[1] - a[1] * b[0];
    }
    return n < 3 ? 0 : 0.5 * twice;
}

}  // namespace quill
