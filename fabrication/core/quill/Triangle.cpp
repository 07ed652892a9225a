/*
 * Computes a triangle's area and the point of it nearest to a query point, with that point's
 * barycentric weights. The query first sends triangles of negligible area to a search over the
 * three sides; the others are settled by testing corners, sides and interior in turn, each test
 * reusing dot products from earlier ones. The two public queries share this one path, the shorter
 * dropping the weights.
 */
#include "quill/Triangle.h"

#include <cmath>

#include "quill/Segment.h"

namespace quill {

namespace {

template <class TV>
using Weights = Vector<typename TV::value_type, 3>;

// Nearest point of a triangle with no area: the nearest of the nearest
// points of its three sides.
template <class TV>
TV closest_on_sides(const Triangle<TV>& t, const TV& p, Weights<TV>& weights)
{
    using Scalar = typename TV::value_type;
    const TV corners[3] = {t.x0, t.x1, t.x2};
    TV best = t.x0;
    // A negative distance means nothing has been found yet, so the first side is accepted whatever
    // its distance. Ties keep the earlier side.
    Scalar best_distance = -1;
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        const TV d = corners[j] - corners[i];
        const Scalar dd = d.dot(d);
        // Clamping keeps the point on the side, and a side of zero length gives s = 0, its corner,
        // instead of dividing by zero. For corners (0,0), (1,0), (3,0) and p = (2,1), the second
        // side wins with s = 0.5, point (2,0) and weights (0, 0.5, 0.5).
        const Scalar s = dd > 0 ? std::min<Scalar>(1, std::max<Scalar>(0, (p - corners[i]).dot(d) / dd)) : 0;
        const TV q = corners[i] + s * d;
        const Scalar distance = (p - q).squared_length();
        if (best_distance < 0 || distance < best_distance) {
            best_distance = distance;
            best = q;
            weights = Weights<TV>();
            weights[i] = 1 - s;
            weights[j] = s;
        }
    }
    return best;
}

}  // namespace

template <class TV>
typename Triangle<TV>::Scalar Triangle<TV>::area() const
{
    const TV a = x1 - x0;
    const TV b = x2 - x0;
    // The branch is chosen at compile time because Vector::cross refuses to compile for 2-D.
    if constexpr (TV::size() == 2) {
        return std::fabs(a[0] * b[1] - a[1] * b[0]) / 2;
    } else {
        return a.cross(b).length() / 2;
    }
}

template <class TV>
TV Triangle<TV>::closest_point(const TV& p) const
{
    Weights<TV> weights;
    return closest_point(p, weights);
}

// Voronoi regions of the corners, then of the sides, then the inside, after
// Ericson, Real-Time Collision Detection, 5.1.5. Only dot products are used,
// so the same steps serve 2-D and 3-D.
template <class TV>
TV Triangle<TV>::closest_point(const TV& p, Weights<TV>& weights) const
{
    const TV ab = x1 - x0;
    const TV ac = x2 - x0;
    const Scalar aa = ab.dot(ab);
    const Scalar cc = ac.dot(ac);
    const Scalar ac_ab = ab.dot(ac);
    const Scalar twice_area_squared = aa * cc - ac_ab * ac_ab;  // |ab x ac|^2
    // The limit is relative to the side lengths, so it does not depend on the triangle's scale: it
    // means a sine of about 1e-12 or less at x0. Written as a negation, it also catches NaN and
    // sides of zero length.
    if (!(twice_area_squared > 1e-24 * aa * cc)) return closest_on_sides(*this, p, weights);

    const TV ap = p - x0;
    const Scalar d1 = ab.dot(ap);
    const Scalar d2 = ac.dot(ap);
    if (d1 <= 0 && d2 <= 0) {
        weights = Weights<TV>(1, 0, 0);
        return x0;
    }
    const TV bp = p - x1;
    const Scalar d3 = ab.dot(bp);
    const Scalar d4 = ac.dot(bp);
    if (d3 >= 0 && d4 <= d3) {
        weights = Weights<TV>(0, 1, 0);
        return x1;
    }
    const Scalar vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) {
        // d1 - d3 equals |ab|^2, which is not zero once the degenerate case has been handled.
        const Scalar v = d1 / (d1 - d3);
        weights = Weights<TV>(1 - v, v, 0);
        return x0 + v * ab;
    }
    const TV cp = p - x2;
    const Scalar d5 = ab.dot(cp);
    const Scalar d6 = ac.dot(cp);
    if (d6 >= 0 && d5 <= d6) {
        weights = Weights<TV>(0, 0, 1);
        return x2;
    }
    const Scalar vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) {
        const Scalar w = d2 / (d2 - d6);
        weights = Weights<TV>(1 - w, 0, w);
        return x0 + w * ac;
    }
    const Scalar va = d3 * d6 - d5 * d4;
    if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0) {
        // The two terms add up to the squared length of the side from x1 to x2, so w is the
        // fraction of the way along it.
        const Scalar w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
        weights = Weights<TV>(0, 1 - w, w);
        return x1 + w * (x2 - x1);
    }
    // For corners (0,0), (4,0), (0,4) and p = (1,1), va, vb and vc are 128, 64 and 64, giving
    // weights (0.5, 0.25, 0.25) and p itself.
    const Scalar denom = 1 / (va + vb + vc);
    const Scalar v = vb * denom;
    const Scalar w = vc * denom;
    weights = Weights<TV>(1 - v - w, v, w);
    return x0 + v * ab + w * ac;
}

// The header declares these two instantiations extern, so other files link against the ones made
// here; a further vector type needs a line in both places.
template class Triangle<Vector<double, 2>>;
template class Triangle<Vector<double, 3>>;

}  // namespace quill
