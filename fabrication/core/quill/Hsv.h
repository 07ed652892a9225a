#pragma once
// quill::rgb_to_hsv: red, green, blue (each 0 to 1) to hue, saturation and
// value, each 0 to 1; hue 0 is red, 1/3 green, 2/3 blue, and a grey has hue
// and saturation 0.

#include "quill/Vector.h"

#include <algorithm>
#include <cmath>

namespace quill {

inline Vector<double, 3> rgb_to_hsv(const Vector<double, 3>& rgb)
{
    const double r = rgb[0], g = rgb[1], b = rgb[2];
    const double max = std::max(r, std::max(g, b)), min = std::min(r, std::min(g, b));
    const double v = max;
    if (!(max > min)) return Vector<double, 3>(0.0, 0.0, v);
    const double range = max - min;
    const double s = max > 0 ? range / max : 0;
    double h;
    if (r == max) {
        h = (g - b) / range;
    } else if (g == max) {
        h = 2 + (b - r) / range;
    } else {
        h = 4 + (r - g) / range;
    }
    h /= 6;
    if (h < 0) h += 1;
    return Vector<double, 3>(h, s, v);
}

}  // namespace quill
