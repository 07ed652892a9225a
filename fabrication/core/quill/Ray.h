#pragma once
// quill::Ray: a half-line from `start` along the unit `direction`, up to
// `t_max` (infinite for an unbounded ray). A search tree that finds a hit
// shortens the ray to it and records the hit simplex.

#include "quill/Vector.h"

#include <limits>

namespace quill {

template <class TV>
struct Ray
{
    Ray() = default;
    /// `direction` need not be of unit length (a zero one becomes the x axis).
    Ray(const TV& start, const TV& direction, double t_max = std::numeric_limits<double>::infinity())
        : start(start), direction(direction.unit_vector()), t_max(t_max)
    {
    }

    TV point(double t) const { return start + direction * t; }

    TV start;
    TV direction;
    double t_max = std::numeric_limits<double>::infinity();
    /// The simplex the ray was shortened to, -1 while nothing was hit.
    int simplex = -1;
};

}  // namespace quill
