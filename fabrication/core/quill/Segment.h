#pragma once
// quill::Segment<TV>: the straight segment from x0 to x1 (2-D or 3-D doubles).

#include "quill/Vector.h"

namespace quill {

template <class TV>
class Segment
{
public:
    using Scalar = typename TV::value_type;

    Segment() = default;
    Segment(const TV& x0, const TV& x1) : x0(x0), x1(x1) {}

    TV vector() const { return x1 - x0; }
    Scalar length() const { return vector().length(); }

    /// The point of the segment nearest to p (x0 for a zero-length segment).
    TV closest_point(const TV& p) const;

    /// The vector from the point of this segment nearest to the other segment
    /// to the point of the other segment nearest to this one; its length is
    /// the distance between the segments. weights receives the parameters of
    /// the two points, each in [0, 1] from x0 to x1 (this segment's first).
    /// Where the nearest pair is not unique (parallel overlapping segments,
    /// zero-length segments) one such pair is taken.
    TV shortest_vector_between_segments(const Segment& other, Vector<Scalar, 2>& weights) const;

    TV x0;
    TV x1;
};

extern template class Segment<Vector<double, 2>>;
extern template class Segment<Vector<double, 3>>;

}  // namespace quill
