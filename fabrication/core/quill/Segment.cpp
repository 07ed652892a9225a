#include "quill/Segment.h"

#include <algorithm>

namespace quill {

namespace {

template <class T>
T clamp01(T t)
{
    return std::min<T>(1, std::max<T>(0, t));
}

}  // namespace

template <class TV>
TV Segment<TV>::closest_point(const TV& p) const
{
    const TV d = vector();
    const Scalar dd = d.dot(d);
    if (dd == 0) return x0;
    return x0 + clamp01((p - x0).dot(d) / dd) * d;
}

// The nearest pair of points of two segments, after Ericson, Real-Time
// Collision Detection, 5.1.9: minimise over the line parameters, clamp one
// parameter to [0, 1], recompute the other from it and clamp again.
template <class TV>
TV Segment<TV>::shortest_vector_between_segments(const Segment& other, Vector<Scalar, 2>& weights) const
{
    const TV d1 = vector();
    const TV d2 = other.vector();
    const TV r = x0 - other.x0;
    const Scalar a = d1.dot(d1);
    const Scalar e = d2.dot(d2);
    const Scalar f = d2.dot(r);
    Scalar s = 0;
    Scalar t = 0;
    if (a == 0 && e == 0) {
        // Both are points.
    } else if (a == 0) {
        t = clamp01(f / e);
    } else {
        const Scalar c = d1.dot(r);
        if (e == 0) {
            s = clamp01(-c / a);
        } else {
            const Scalar b = d1.dot(d2);
            const Scalar denom = a * e - b * b;
            // Parallel segments (denom 0) start from s = 0: any s gives a
            // nearest pair once t is fitted to it.
            if (denom > 0) s = clamp01((b * f - c * e) / denom);
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = clamp01(-c / a);
            } else if (t > 1) {
                t = 1;
                s = clamp01((b - c) / a);
            }
        }
    }
    weights = Vector<Scalar, 2>(s, t);
    return (other.x0 + t * d2) - (x0 + s * d1);
}

template class Segment<Vector<double, 2>>;
template class Segment<Vector<double, 3>>;

}  // namespace quill
