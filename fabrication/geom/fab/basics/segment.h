#pragma once
// quillfab::segment_t<d>: the straight segment from p0 to p1 (d = 2 or 3), a
// plain aggregate copied by value, with the elementary queries on segments:
// projection parameter, closest point, distances, the 2-D crossing and line
// intersection tests, the maximum-norm distance and the interval of a
// segment's line inside a box. A zero-length segment is legal; every
// operation says what it gives for one.

#include <utility>

#include "fab/basics/box.h"
#include "quill/Vector.h"

namespace quillfab {

template <int d>
struct segment_t
{
    using point_type = quill::Vector<double, d>;

    point_type p0;  ///< start
    point_type p1;  ///< end

    /// The parameter of q's projection onto the segment's line, 0 at p0 and 1
    /// at p1, not clamped; 0 for a zero-length segment.
    double t(const point_type& q) const;

    /// The point of the closed segment nearest to q (p0 for a zero-length
    /// segment).
    point_type closest_point(const point_type& q) const;

    /// The distance from q to the closed segment.
    double distance(const point_type& q) const;

    /// 3-D only: the distance from q to the segment's infinite line. A
    /// zero-length segment has no line and gives NaN.
    double line_distance(const point_type& q) const;

    /// 3-D only: the distance between two closed segments.
    double distance(const segment_t& other) const;

    /// 3-D only: (p0 + p1) / 2.
    point_type midpoint() const;
};

template <>
double segment_t<3>::line_distance(const point_type& q) const;
template <>
double segment_t<3>::distance(const segment_t& other) const;
template <>
segment_t<3>::point_type segment_t<3>::midpoint() const;

extern template struct segment_t<2>;
extern template struct segment_t<3>;

/// Whether the closed 2-D segments p1-p2 and p3-p4 meet: 0 when they do not;
/// 1 when they cross or touch at one point, which is written to out; 2 when
/// they are collinear and their boxes overlap (out is left alone).
int segments_intersect(const quill::Vector<double, 2>& p1, const quill::Vector<double, 2>& p2,
                       const quill::Vector<double, 2>& p3, const quill::Vector<double, 2>& p4,
                       quill::Vector<double, 2>& out);

/// The point where the line through p1 and p2 meets the line through p3 and
/// p4. Throws degeneracy_error "lines are parallel" when the lines' directions
/// are exactly parallel.
quill::Vector<double, 2> line_intersection(const quill::Vector<double, 2>& p1, const quill::Vector<double, 2>& p2,
                                           const quill::Vector<double, 2>& p3, const quill::Vector<double, 2>& p4);

/// The maximum-norm (Chebyshev) distance from q to the closed segment s.
double linf_distance(const segment_t<2>& s, const quill::Vector<double, 2>& q);

/// The parameter interval (entry, exit) of the line through s (0 at p0, 1 at
/// p1) that lies inside the box, by slabs; not clamped to [0, 1], and empty
/// when entry > exit.
std::pair<double, double> segment_box_interval(const segment_t<3>& s, const box_t<3>& box);

}  // namespace quillfab
