#pragma once
// The point of a triangle nearest to a point, with the feature it lies on.

#include "quill/Vector.h"

namespace quill {
namespace detail {

/// Where on a triangle (a, b, c) its nearest point lies.
enum class TriangleFeature { face, vertex_a, vertex_b, vertex_c, edge_ab, edge_bc, edge_ca };

struct ClosestPoint
{
    Vector<double, 3> point;
    Vector<double, 3> weights;  ///< barycentric weights of a, b, c
    TriangleFeature feature;
};

/// The nearest point of a triangle with area (Ericson's region test).
inline ClosestPoint closest_point_on_triangle(const Vector<double, 3>& p, const Vector<double, 3>& a,
                                              const Vector<double, 3>& b, const Vector<double, 3>& c)
{
    using TV = Vector<double, 3>;
    const TV ab = b - a, ac = c - a, ap = p - a;
    const double d1 = ab.dot(ap), d2 = ac.dot(ap);
    if (d1 <= 0 && d2 <= 0) return {a, TV(1, 0, 0), TriangleFeature::vertex_a};
    const TV bp = p - b;
    const double d3 = ab.dot(bp), d4 = ac.dot(bp);
    if (d3 >= 0 && d4 <= d3) return {b, TV(0, 1, 0), TriangleFeature::vertex_b};
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) {
        const double v = d1 / (d1 - d3);
        return {a + v * ab, TV(1 - v, v, 0), TriangleFeature::edge_ab};
    }
    const TV cp = p - c;
    const double d5 = ab.dot(cp), d6 = ac.dot(cp);
    if (d6 >= 0 && d5 <= d6) return {c, TV(0, 0, 1), TriangleFeature::vertex_c};
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) {
        const double w = d2 / (d2 - d6);
        return {a + w * ac, TV(1 - w, 0, w), TriangleFeature::edge_ca};
    }
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) {
        const double w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
        return {b + w * (c - b), TV(0, 1 - w, w), TriangleFeature::edge_bc};
    }
    const double denom = 1 / (va + vb + vc);
    const double v = vb * denom, w = vc * denom;
    return {a + v * ab + w * ac, TV(1 - v - w, v, w), TriangleFeature::face};
}

}  // namespace detail
}  // namespace quill
