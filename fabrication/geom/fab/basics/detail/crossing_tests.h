#pragma once
// The segment tests the crossing queries of the bounding-box trees share with
// other walks over triangles: the slab test of a query segment against a box,
// the crossing of a segment with a triangle (with how close it came to the
// triangle's border), and the far ends and tolerances of the inside test by
// crossing parity. Any structure that visits the same triangles with these
// tests counts the same crossings as the trees do.

#include <algorithm>
#include <cmath>
#include <limits>

#include "fab/basics/box.h"
#include "fab/basics/triangle.h"
#include "quill/Vector.h"

namespace quillfab {
namespace detail {
namespace crossing {

using Vec3 = quill::Vector<double, 3>;

template <int d>
struct query_segment
{
    query_segment(const quill::Vector<double, d>& p, const quill::Vector<double, d>& q) : p(p), q(q)
    {
        for (int i = 0; i < d; ++i) {
            inverse[i] = 1 / (q[i] - p[i]);
            if (inverse[i] < 0) signs |= 1u << i;
        }
    }

    quill::Vector<double, d> p;
    quill::Vector<double, d> q;
    quill::Vector<double, d> inverse;  // infinite for a zero component
    unsigned signs = 0;                // bit i: the direction runs towards -axis i
};

// Whether the segment's parameter interval [0, 1] meets the box. An undefined
// slab value (a face plane through p on an axis the segment does not move
// along) is skipped on the later axes and fails the test on the first.
template <int d, unsigned signs>
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline bool crosses(const box_t<d>& box, const query_segment<d>& s)
{
    double t_near = 0;
    double t_far = 0;
    for (int i = 0; i < d; ++i) {
        const bool negative = (signs >> i) & 1;
        const double t_in = ((negative ? box.max[i] : box.min[i]) - s.p[i]) * s.inverse[i];
        const double t_out = ((negative ? box.min[i] : box.max[i]) - s.p[i]) * s.inverse[i];
        if (i == 0) {
            t_near = t_in;
            t_far = t_out;
        } else {
            if (t_in > t_near) t_near = t_in;
            if (t_out < t_far) t_far = t_out;
        }
    }
    return t_near <= t_far && t_far >= 0 && t_near <= 1;
}

// |v|, scaled first when v.v would underflow.
inline double protected_length(const Vec3& v)
{
    const double vv = v.dot(v);
    if (vv >= 4.450147717014403e-308) return std::sqrt(vv);
    const double m = std::max(std::fabs(v[0]), std::max(std::fabs(v[1]), std::fabs(v[2])));
    if (m == 0) return 0;
    const Vec3 w = v / m;
    return m * std::sqrt(w.dot(w));
}

// v / |v|; the zero vector stays zero.
inline Vec3 protected_unit(const Vec3& v)
{
    const double length = protected_length(v);
    return length == 0 ? Vec3() : v / length;
}

// Everything the leaf test computes on the way to its answer, so that the
// inside test can also see how close a miss or a hit came to an edge.
struct triangle_crossing
{
    bool has_point = false;  // the line meets the triangle's plane at X
    bool hit = false;        // ... and X lies in the triangle and on the segment
    Vec3 X;
    double w1 = 0;           // weights of the corners P1, P2, P3 at X
    double w2 = 0;
    double w3 = 0;
    double s = 0;            // X's parameter along p-q
    Vec3 n;                  // unit vector of (P3 - P2) x (P2 - P1)
    double J = 0;            // n.u for the unit direction u
};

// The crossing of the line through p (unit direction u) with the plane of
// the triangle P1 P2 P3, then X's weights from its distances to the sides
// P1-P2 and P2-P3, each measured perpendicular to the side.
// With hit_only set, a plane crossing outside the segment returns at once
// (no hit, the other fields partly unset); otherwise every field is set.
inline triangle_crossing cross_triangle(const Vec3& p, const Vec3& q, const Vec3& u, const triangle_t<3>& tri,
                                 bool hit_only = false)
{
    triangle_crossing c;
    const Vec3& P1 = tri.p0;
    const Vec3& P2 = tri.p1;
    const Vec3& P3 = tri.p2;

    Vec3 n = (P3 - P2).cross(P2 - P1);
    const double L = protected_length(n);
    if (L == 0) return c;
    n = n / L;
    c.n = n;

    const double e = n.dot(P1 - p);
    const double J = n.dot(u);
    c.J = J;
    if (std::fabs(J) <= 1 && std::fabs(J) * std::numeric_limits<double>::max() <= std::fabs(e)) return c;
    const Vec3 X = p + (e / J) * u;
    c.has_point = true;
    c.X = X;
    const Vec3 D = q - p;
    c.s = (X - p).dot(D) / D.dot(D);
    if (hit_only && (c.s < 0 || c.s > 1)) return c;

    const Vec3 along12 = protected_unit(P2 - P1);
    auto across12 = [&](const Vec3& v) { return v - v.dot(along12) * along12; };
    const Vec3 A = across12(P3 - P1);
    const Vec3 H = across12(X - P1);
    const double AH = A.dot(H);
    const double AA = A.dot(A);
    c.w3 = AH / AA;

    const Vec3 along23 = protected_unit(P3 - P2);
    auto across23 = [&](const Vec3& v) { return v - v.dot(along23) * along23; };
    const Vec3 A2 = across23(P1 - P2);
    const Vec3 H2 = across23(X - P2);
    const double A2H2 = A2.dot(H2);
    const double A2A2 = A2.dot(A2);
    c.w1 = A2H2 / A2A2;

    c.w2 = 1 - c.w1 - c.w3;

    c.hit = (0 <= AH && AH <= AA) && (0 <= A2H2 && A2H2 <= A2A2) && !(c.w2 < 0) && !(c.s < 0 || c.s > 1);
    return c;
}

struct query_segment3 : query_segment<3>
{
    query_segment3(const Vec3& p, const Vec3& q) : query_segment<3>(p, q), u(protected_unit(q - p)) {}
    Vec3 u;
};

// A crossing this close to an end of a tree segment, or to an edge of a tree
// triangle (relative to its size), cannot be counted reliably.
constexpr double near_edge = 1e-9;
// How many far ends an inside test tries before it takes the last count.
constexpr int inside_attempts = 8;

inline bool near(double x, double target)
{
    return std::fabs(x - target) <= near_edge;
}

inline bool within(double x)
{
    return x >= -near_edge && x <= 1 + near_edge;
}

// Whether the query meets the triangle's plane on or next to the triangle's
// border.
inline bool touches_border(const triangle_crossing& c)
{
    if (!c.has_point || !within(c.s)) return false;
    const double weights[3] = {c.w1, c.w2, c.w3};
    double smallest = weights[0];
    for (double w : weights) {
        if (!within(w)) return false;
        smallest = std::min(smallest, w);
    }
    return near(smallest, 0);
}

// The far end of attempt `attempt`: beyond the box on every axis by 1 (the
// first attempt) plus a fraction of the box's span that differs per attempt
// (the fractional parts of multiples of the inverse generalised golden
// ratios, which never repeat).
template <int d>
inline quill::Vector<double, d> far_end(const box_t<d>& box, int attempt)
{
    static const double step[3] = {0.8191725133961645, 0.6710436067037893, 0.5497004779019703};
    quill::Vector<double, d> q;
    for (int i = 0; i < d; ++i) {
        const double fraction = attempt * step[i] - std::floor(attempt * step[i]);
        q[i] = box.max[i] + 1 + fraction * (box.max[i] - box.min[i] + 1);
    }
    return q;
}

}  // namespace crossing
}  // namespace detail
}  // namespace quillfab
