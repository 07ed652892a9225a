#pragma once
// quill::Triangle<TV>: the triangle x0, x1, x2 (2-D or 3-D doubles), corners in
// the order of the face they come from.

#include <type_traits>

#include "quill/Vector.h"

namespace quill {

template <class TV>
class Triangle
{
public:
    using Scalar = typename TV::value_type;

    Triangle() = default;
    Triangle(const TV& x0, const TV& x1, const TV& x2) : x0(x0), x1(x1), x2(x2) {}

    /// The unsigned area, half the length of (x1 - x0) x (x2 - x0).
    Scalar area() const;

    /// The unit normal of (x1 - x0) x (x2 - x0); (1, 0, 0) for a degenerate
    /// triangle. 3-D only.
    template <class V = TV, class = std::enable_if_t<V::size() == 3>>
    TV normal() const
    {
        return (x1 - x0).cross(x2 - x0).unit_vector();
    }

    /// The point of the triangle (its inside or its border) nearest to p. A
    /// degenerate triangle is treated as the segments between its corners.
    TV closest_point(const TV& p) const;

    /// As closest_point; weights receives the barycentric weights of the
    /// point for x0, x1 and x2 (each in [0, 1], summing to 1).
    TV closest_point(const TV& p, Vector<Scalar, 3>& weights) const;

    TV x0;
    TV x1;
    TV x2;
};

extern template class Triangle<Vector<double, 2>>;
extern template class Triangle<Vector<double, 3>>;

}  // namespace quill
