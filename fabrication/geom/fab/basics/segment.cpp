#include "fab/basics/segment.h"

#include <algorithm>
#include <cmath>

#include "fab/basics/detail/segment_crossing.h"
#include "fab/basics/error.h"

namespace quillfab {

namespace {

using Vec2 = quill::Vector<double, 2>;
using Vec3 = quill::Vector<double, 3>;

// |(q - a) x D|: the 2-D cross product is a scalar.
double cross_length(const Vec2& w, const Vec2& D)
{
    return std::fabs(D[1] * w[0] - D[0] * w[1]);
}

double cross_length(const Vec3& w, const Vec3& D)
{
    return w.cross(D).length();
}

bool intervals_apart(double a0, double a1, double b0, double b1)
{
    return std::max(a0, a1) < std::min(b0, b1) || std::max(b0, b1) < std::min(a0, a1);
}

// The signed distance of x from the plane through o with unit normal n.
double plane_offset(const Vec3& x, const Vec3& o, const Vec3& n)
{
    return n.dot(x - o);
}

bool straddles(const segment_t<3>& s, const Vec3& o, const Vec3& n)
{
    return plane_offset(s.p0, o, n) * plane_offset(s.p1, o, n) < 0;
}

}  // namespace

template <int d>
double segment_t<d>::t(const point_type& q) const
{
    const point_type D = p1 - p0;
    const double L = D.dot(D);
    if (L == 0) return 0;
    return (q - p0).dot(D) / L;
}

template <int d>
typename segment_t<d>::point_type segment_t<d>::closest_point(const point_type& q) const
{
    const point_type D = p1 - p0;
    const double L = D.dot(D);
    const double s = (q - p0).dot(D);
    if (L == 0 || s <= 0) return p0;
    if (s >= L) return p1;
    return p0 + (s / L) * D;
}

template <int d>
double segment_t<d>::distance(const point_type& q) const
{
    const point_type D = p1 - p0;
    const double L = D.dot(D);
    const double s = (q - p0).dot(D);
    if (L == 0 || s <= 0) return (q - p0).length();
    if (s >= L) return (q - p1).length();
    return cross_length(q - p0, D) / std::sqrt(L);
}

template <>
double segment_t<3>::line_distance(const point_type& q) const
{
    const point_type D = p1 - p0;
    return (q - p0).cross(D).length() / D.length();
}

template <>
segment_t<3>::point_type segment_t<3>::midpoint() const
{
    return (p0 + p1) * 0.5;
}

// The two segments lie in planes through each other's lines; when each
// segment crosses the plane of the other, their nearest points lie inside
// both and the distance is that between the lines. Otherwise one of the four
// end points is among the nearest points.
template <>
double segment_t<3>::distance(const segment_t& other) const
{
    const segment_t& A = *this;
    const segment_t& B = other;
    const Vec3 dA = A.p0 - A.p1;
    const Vec3 dB = B.p0 - B.p1;
    Vec3 n = dA.cross(dB);
    if (n.length() < 1e-10) {
        // Parallel: take the normal within the common plane instead.
        Vec3 w = A.p0 - B.p0;
        if (w.squared_length() < 1e-15) w = A.p1 - B.p0;
        n = dA.cross(w).cross(dA);
    }
    const Vec3 unit_n = n.unit_vector();
    const double line_distance = std::fabs(plane_offset(B.p0, A.p0, unit_n));

    const Vec3 normal_a = unit_n.cross(dA).unit_vector();
    const Vec3 normal_b = unit_n.cross(dB).unit_vector();
    const bool a_straddles_b = straddles(A, B.p0, normal_b);
    const bool b_straddles_a = straddles(B, A.p0, normal_a);

    if (a_straddles_b && b_straddles_a) return line_distance;
    if (a_straddles_b) return std::min(A.distance(B.p0), A.distance(B.p1));
    if (b_straddles_a) return std::min(B.distance(A.p0), B.distance(A.p1));
    return std::min(std::min(A.distance(B.p0), A.distance(B.p1)), std::min(B.distance(A.p0), B.distance(A.p1)));
}

template struct segment_t<2>;
template struct segment_t<3>;

namespace detail {

// After Antonio, "Faster line segment intersection", Graphics Gems III.
segment_crossing_terms segment_crossing(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Vec2& p4)
{
    segment_crossing_terms terms;
    if (intervals_apart(p1[0], p2[0], p3[0], p4[0])) return terms;
    if (intervals_apart(p1[1], p2[1], p3[1], p4[1])) return terms;
    const Vec2 A = p2 - p1;
    const Vec2 B = p3 - p4;
    const Vec2 C = p1 - p3;
    terms.boxes_apart = false;
    terms.f = A[1] * B[0] - A[0] * B[1];
    terms.d = B[1] * C[0] - B[0] * C[1];
    terms.e = A[0] * C[1] - A[1] * C[0];
    return terms;
}

}  // namespace detail

int segments_intersect(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Vec2& p4, Vec2& out)
{
    const detail::segment_crossing_terms c = detail::segment_crossing(p1, p2, p3, p4);
    if (c.boxes_apart) return 0;
    if (!detail::between_zero_and(c.d, c.f) || !detail::between_zero_and(c.e, c.f)) return 0;
    if (c.f == 0) return 2;
    out = p1 + (c.d / c.f) * (p2 - p1);
    return 1;
}

Vec2 line_intersection(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Vec2& p4)
{
    const Vec2 d1 = p2 - p1;
    const Vec2 d2 = p4 - p3;
    const double den = d1[0] * d2[1] - d2[0] * d1[1];
    if (den == 0) throw degeneracy_error("lines are parallel");
    const double s = ((p3[0] - p1[0]) * d2[1] - (p3[1] - p1[1]) * d2[0]) / den;
    return p1 + s * d1;
}

// The Chebyshev distance max(|x|, |y|) of the offset c + s D is piecewise
// linear and convex in s; its minimum lies at an end or where |x| = |y|.
double linf_distance(const segment_t<2>& s, const Vec2& q)
{
    auto linf = [](const Vec2& v) { return std::max(std::fabs(v[0]), std::fabs(v[1])); };
    double result = std::min(linf(s.p0 - q), linf(s.p1 - q));
    const Vec2 D = s.p1 - s.p0;
    const Vec2 c = s.p0 - q;
    auto try_candidate = [&](double t) {
        if (t >= 0 && t <= 1) result = std::min(result, std::fabs(t * D[0] + c[0]));
    };
    if (D[0] != D[1]) try_candidate((c[0] - c[1]) / (D[1] - D[0]));
    if (D[0] != -D[1]) try_candidate(-(c[1] + c[0]) / (D[1] + D[0]));
    return result;
}

std::pair<double, double> segment_box_interval(const segment_t<3>& s, const box_t<3>& box)
{
    const Vec3 D = s.p1 - s.p0;
    double entry = 0;
    double exit = 0;
    for (int i = 0; i < 3; ++i) {
        const double inv = 1 / D[i];
        const double near_face = inv < 0 ? box.max[i] : box.min[i];
        const double far_face = inv < 0 ? box.min[i] : box.max[i];
        const double t_near = (near_face - s.p0[i]) * inv;
        const double t_far = (far_face - s.p0[i]) * inv;
        if (i == 0 || t_near > entry) entry = t_near;
        if (i == 0 || t_far < exit) exit = t_far;
    }
    return {entry, exit};
}

}  // namespace quillfab
