#pragma once
// quillfab::plane_t, a plane given by a point and a normal, and the exact
// plane computations of the fabrication code: distances, projection, the
// crossing of a segment or a triangle with a plane, and the point nearest to
// several planes. The normal need not have unit length; where a length
// matters the functions divide by |n|, so a zero normal gives non-numbers.
//
// is_intersect_triangle_plane throws degeneracy_error (fab/basics/error.h) when
// a corner lies on or next to the plane, so that its caller can shift the
// plane and try again.

#include <vector>

#include "fab/basics/error.h"
#include "fab/basics/segment.h"
#include "fab/basics/triangle.h"
#include "quill/Vector.h"

namespace quillfab {

struct plane_t
{
    quill::Vector<double, 3> x0;                                   ///< a point on the plane
    quill::Vector<double, 3> n = quill::Vector<double, 3>(0, 0, 1);  ///< its normal

    /// The unsigned distance of p from the plane, |n.(p - x0)| / |n|.
    double distance(const quill::Vector<double, 3>& p) const;

    /// n.(x0 - p) / |n|: positive on the side opposite to the normal,
    /// negative on the side it points to.
    double signed_distance(const quill::Vector<double, 3>& p) const;
};

/// Where the segment a-b meets the plane. Returns 2 when the segment runs
/// parallel to the plane within 1e-8 (|n.(b - a)| < 1e-8) and lies in it, 0
/// when it runs parallel off the plane (out is not written then); otherwise
/// writes the crossing of the segment's line to *out (when out is given, even
/// outside the segment) and returns 1 when it lies on the segment, else 0.
int intersect_segment_plane(const segment_t<3>& s, const plane_t& plane, quill::Vector<double, 3>* out = nullptr);

/// The point where the line of s meets the plane; (+inf, +inf, +inf) when the
/// segment lies in the plane, (0, 0, 0) when it runs parallel off the plane.
quill::Vector<double, 3> line_plane_intersection(const plane_t& plane, const segment_t<3>& s);

/// Whether the plane cuts the triangle; if so, out receives the two points
/// where it crosses the two sides from the corner alone on its side of the
/// plane (sides taken in corner order). A triangle lying in the plane gives
/// false. Throws degeneracy_error when a corner lies within 1e-11 of the
/// largest corner distance from the plane, or when a side's crossing fails.
bool is_intersect_triangle_plane(const triangle_t<3>& tri, const plane_t& plane, quill::Vector<double, 3> (&out)[2]);

/// p moved along the normal onto the plane.
quill::Vector<double, 3> project_onto_plane(const plane_t& plane, const quill::Vector<double, 3>& p);

/// The point x minimising the sum of (n_j.(x - x0_j))^2 over the planes, in
/// the minimum-norm form about the centroid of the planes' points: singular
/// values below tolerance count as zero, so directions without information
/// keep the centroid's coordinates. When product is given it receives the
/// product of the singular values (1 when there are none). No planes give the
/// origin.
quill::Vector<double, 3> closest_point_to_planes(const std::vector<plane_t>& planes, double tolerance,
                                                 double* product = nullptr);

}  // namespace quillfab
