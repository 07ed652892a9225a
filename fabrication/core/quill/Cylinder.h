#pragma once
// quill::Cylinder: a unit axis, a base point, a radius and a height, in that
// order; the empty cylinder has axis (0, 1, 0), base (0, 0, 0), radius 0 and
// height 0.

#include "quill/Vector.h"

namespace quill {

struct Cylinder
{
    Cylinder() = default;
    /// From end point a to end point b: the axis points from a to b and the
    /// height is their distance.
    Cylinder(const Vector<double, 3>& a, const Vector<double, 3>& b, double radius)
        : axis((b - a).unit_vector()), base(a), radius(radius), height((b - a).length())
    {
    }

    Vector<double, 3> axis{0.0, 1.0, 0.0};
    Vector<double, 3> base{0.0, 0.0, 0.0};
    double radius = 0;
    double height = 0;
};

}  // namespace quill
