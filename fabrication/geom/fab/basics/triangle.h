#pragma once
// quillfab::triangle_t<d>: a triangle given by its three corners p0, p1, p2
// (d = 2 or 3), in the order of the face's vertices, a plain aggregate copied
// by value. The corner order fixes the normal, (p1 - p0) x (p2 - p0). With the
// triangle queries: area, barycentric weights, incentre, smallest altitude,
// closest point, point distance and the segment crossing test. Degenerate
// triangles are legal; every operation says what it gives for one.

#include "fab/basics/segment.h"
#include "quill/Vector.h"

namespace quillfab {

template <int d>
struct triangle_t
{
    using point_type = quill::Vector<double, d>;

    point_type p0;
    point_type p1;
    point_type p2;

    /// The unsigned area; exactly 0 when the corners are collinear or
    /// coincide.
    double area() const;

    /// The weights of q for p0, p1 and p2 (e1 = p1 - p0, e2 = p2 - p0). Where
    /// the triangle is degenerate, |(e1.e2)^2 - |e1|^2 |e2|^2| <= eps, it is
    /// treated as the segment its corners span and the weights are not
    /// clamped.
    quill::Vector<double, 3> barycentric_coordinates(const point_type& q, double eps) const;

    /// The centre of the inscribed circle: the corners weighted by the
    /// lengths of the opposite sides. NaN when the three corners coincide.
    point_type incenter() const;

    /// Twice the area divided by the longest side; 0 when that side has
    /// length 0.
    double min_altitude() const;

    /// 3-D only: the unit vector of (p1 - p0) x (p2 - p0); (1, 0, 0) when that
    /// cross product is zero.
    point_type normal() const;
};

template <>
triangle_t<3>::point_type triangle_t<3>::normal() const;

extern template struct triangle_t<2>;
extern template struct triangle_t<3>;

/// The point of the closed triangle nearest to q, chosen region by region from
/// q's barycentric weights (tolerance 1e-20).
quill::Vector<double, 3> closest_point_on_triangle(const quill::Vector<double, 3>& q, const triangle_t<3>& tri);

/// As above; weights receives the barycentric weights of the returned point.
quill::Vector<double, 3> closest_point_on_triangle(const quill::Vector<double, 3>& q, const triangle_t<3>& tri,
                                                   quill::Vector<double, 3>& weights);

/// The distance from q to the closed triangle.
double dist_point_triangle(const quill::Vector<double, 3>& q, const triangle_t<3>& tri);

/// Where the line of s, from p0 onwards (no upper bound on the parameter),
/// meets the triangle. Returns 1 on a hit, writing the crossing point, the
/// triangle's unit normal, the parameter t along s and the weights w1, w2 of
/// p1 and p2; 0 for no hit (t, w1 and w2 are written as far as the test got);
/// 2 when the segment's line lies in the triangle's plane. A segment parallel
/// to the plane and off it does not hit.
int intersect_segment_triangle(const segment_t<3>& s, const triangle_t<3>& tri, quill::Vector<double, 3>& point,
                               quill::Vector<double, 3>& normal, double& t, double& w1, double& w2);

}  // namespace quillfab
