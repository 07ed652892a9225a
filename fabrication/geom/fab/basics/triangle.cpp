/*
 * Measures triangles and answers nearest-point and crossing queries about them. The barycentric
 * weights are the common step: the closest-point search reads their signs to choose a side, a
 * corner or the interior, and the crossing test uses them to decide whether a point of the plane
 * falls within the triangle. The point distance builds on the closest point.
 */
#include "fab/basics/triangle.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "fab/basics/plane.h"

namespace quillfab {

namespace {

using Vec3 = quill::Vector<double, 3>;

// The point (1 - s) x + s y for the parameter of q on x-y clamped to [0, 1].
struct clamped_projection
{
    double s;
    Vec3 point;
};

clamped_projection project_clamped(const Vec3& q, const Vec3& x, const Vec3& y)
{
    // A zero-length side has parameter 0, so the result is then x.
    const double s = std::min(1.0, std::max(0.0, segment_t<3>{x, y}.t(q)));
    return {s, (1 - s) * x + s * y};
}

}  // namespace

template <int d>
double triangle_t<d>::area() const
{
    const point_type e1 = p1 - p0;
    const point_type e2 = p2 - p0;
    if constexpr (d == 2) {
        return std::fabs(e1[0] * e2[1] - e1[1] * e2[0]) / 2;
    } else {
        return e1.cross(e2).length() / 2;
    }
}

template <int d>
quill::Vector<double, 3> triangle_t<d>::barycentric_coordinates(const point_type& q, double eps) const
{
    const point_type e1 = p1 - p0;
    const point_type e2 = p2 - p0;
    const point_type w = q - p0;
    const double d11 = e1.dot(e1);
    const double d22 = e2.dot(e2);
    const double d12 = e1.dot(e2);
    const double dw1 = w.dot(e1);
    const double dw2 = w.dot(e2);
    // den is minus the squared length of e1 x e2, so eps is compared with a length to the fourth
    // power. For p0 = (0,0), p1 = (2,0), p2 = (0,2) and q = (1,0.5), den is -16, v is 0.5 and w2
    // is 0.25, giving weights (0.25, 0.5, 0.25).
    const double den = d12 * d12 - d11 * d22;
    if (std::fabs(den) > eps) {
        const double v = (dw2 * d12 - dw1 * d22) / den;
        const double w2 = (dw1 * d12 - dw2 * d11) / den;
        return {1 - v - w2, v, w2};
    }
    // No area to speak of: weights along the segment the corners span.
    if (d12 <= 0) {
        // The edges from p0 point apart or one is zero, so p1-p2 is the longest span. If it is
        // zero too, p1 takes all the weight.
        const point_type E = p2 - p1;
        const double EE = E.dot(E);
        const double s = EE == 0 ? 0 : (q - p1).dot(E) / EE;
        return {0, 1 - s, s};
    }
    // Both edges now point the same way, so the longer one spans all three corners.
    if (d22 < d11) {
        const double s = dw1 / d11;
        return {1 - s, s, 0};
    }
    if (d22 != 0) {
        const double s = dw2 / d22;
        return {1 - s, 0, s};
    }
    return {1, 0, 0};
}

template <int d>
typename triangle_t<d>::point_type triangle_t<d>::incenter() const
{
    const double a = (p2 - p1).length();
    const double b = (p0 - p2).length();
    const double c = (p1 - p0).length();
    return (a * p0 + b * p1 + c * p2) / (a + b + c);
}

template <int d>
double triangle_t<d>::min_altitude() const
{
    const double longest =
        std::max((p1 - p0).length(), std::max((p2 - p1).length(), (p0 - p2).length()));
    // The smallest altitude stands on the longest side; a zero length would otherwise give 0 / 0.
    if (longest == 0) return 0;
    return 2 * area() / longest;
}

template <>
triangle_t<3>::point_type triangle_t<3>::normal() const
{
    return (p1 - p0).cross(p2 - p0).unit_vector();
}

// normal() has no general definition, so the d = 2 instantiation does not provide it.
template struct triangle_t<2>;
template struct triangle_t<3>;

Vec3 closest_point_on_triangle(const Vec3& q, const triangle_t<3>& tri)
{
    Vec3 weights;
    return closest_point_on_triangle(q, tri, weights);
}

// Region by region from q's barycentric weights (a, b, c): outside the side
// p1-p2, outside the side p0-p2, outside the side p0-p1, or inside.
Vec3 closest_point_on_triangle(const Vec3& q, const triangle_t<3>& tri, Vec3& weights)
{
    const Vec3 bary = tri.barycentric_coordinates(q, 1e-20);
    const double a = bary[0];
    const double b = bary[1];
    const double c = bary[2];

    auto on_side_01 = [&]() {
        const clamped_projection p = project_clamped(q, tri.p0, tri.p1);
        weights = Vec3(1 - p.s, p.s, 0);
        return p.point;
    };

    if (a < 0) {
        const double s = segment_t<3>{tri.p1, tri.p2}.t(q);
        if (s < 0) {
            // At an obtuse corner p1, a point behind both sides can still be nearest to the inside
            // of p0-p1. With p0 = (-1,1,0), p1 = (0,0,0), p2 = (2,0,0) and q = (-1.9,-0.1,0), a =
            // -0.1, c = -1 and s = -0.95; the projection gives parameter 0.1, not corner p1.
            if (c < 0) return on_side_01();
            weights = Vec3(0, 1, 0);
            return tri.p1;
        }
        if (s > 1) {
            if (b < 0) {
                const clamped_projection p = project_clamped(q, tri.p0, tri.p2);
                weights = Vec3(1 - p.s, 0, p.s);
                return p.point;
            }
            weights = Vec3(0, 0, 1);
            return tri.p2;
        }
        weights = Vec3(0, 1 - s, s);
        return (1 - s) * tri.p1 + s * tri.p2;
    }
    if (b < 0) {
        const double s = segment_t<3>{tri.p0, tri.p2}.t(q);
        if (s < 0) {
            if (c < 0) return on_side_01();
            weights = Vec3(1, 0, 0);
            return tri.p0;
        }
        if (s > 1) {
            weights = Vec3(0, 0, 1);
            return tri.p2;
        }
        weights = Vec3(1 - s, 0, s);
        return (1 - s) * tri.p0 + s * tri.p2;
    }
    if (c < 0) return on_side_01();
    // For q off the plane these are the weights of its perpendicular foot, which is the point
    // returned.
    weights = bary;
    return a * tri.p0 + b * tri.p1 + c * tri.p2;
}

double dist_point_triangle(const Vec3& q, const triangle_t<3>& tri)
{
    return (q - closest_point_on_triangle(q, tri)).length();
}

int intersect_segment_triangle(const segment_t<3>& s, const triangle_t<3>& tri, Vec3& point, Vec3& normal, double& t,
                               double& w1, double& w2)
{
    const Vec3 unit_normal = tri.normal();
    const plane_t plane{tri.p0, unit_normal};

    // The crossing of the segment's line with the triangle's plane; it stays
    // NaN when the line runs parallel to the plane.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Vec3 X(nan, nan, nan);
    if (intersect_segment_plane(s, plane, &X) == 2) return 2;
    if (std::isnan(X[0])) return 0;
    // A crossing that overflowed to infinity gets the same answer as a line in the plane.
    if (!std::isfinite(X[0]) || !std::isfinite(X[1]) || !std::isfinite(X[2])) return 2;

    t = s.t(X);
    // Only points behind p0 are rejected: a segment from z = 0 to z = 1 hits a triangle at z = 3
    // with t = 3, so a caller that wants the segment alone must also check t <= 1.
    if (t < 0) return 0;
    const Vec3 weights = tri.barycentric_coordinates(X, 1e-20);
    w1 = weights[1];
    w2 = weights[2];
    // A zero weight passes, so edges and corners count as hits.
    if (weights[0] < 0 || weights[1] < 0 || weights[2] < 0) return 0;
    point = X;
    normal = unit_normal;
    return 1;
}

}  // namespace quillfab
