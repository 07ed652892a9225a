#pragma once
// quillfab::box_t<d>: the axis-aligned box value of the fabrication libraries
// (d = 1, 2 or 3), its min corner followed by its max corner. A default box
// is empty: every min component is the largest double and every max
// component its negative, so growing it by a point gives that point's box. A
// box is empty when a min component exceeds its max component on some axis;
// no operation normalises such a result.

#include <cmath>
#include <limits>

#include "quill/Vector.h"

namespace quillfab {

template <int d, class T = double>
struct box_t
{
    using point_type = quill::Vector<T, d>;

    point_type min = point_type(std::numeric_limits<T>::max());
    point_type max = point_type(-std::numeric_limits<T>::max());

    /// Per axis the larger min and the smaller max. Disjoint boxes give an
    /// empty box, left as it comes out.
    box_t intersect(const box_t& other) const
    {
        box_t r;
        for (int i = 0; i < d; ++i) {
            r.min[i] = other.min[i] > min[i] ? other.min[i] : min[i];
            r.max[i] = other.max[i] < max[i] ? other.max[i] : max[i];
        }
        return r;
    }

    /// The union: per axis the smaller min and the larger max.
    box_t merge(const box_t& other) const
    {
        box_t r;
        for (int i = 0; i < d; ++i) {
            r.min[i] = other.min[i] < min[i] ? other.min[i] : min[i];
            r.max[i] = other.max[i] > max[i] ? other.max[i] : max[i];
        }
        return r;
    }

    /// Whether the other box lies inside this one, boundaries included.
    bool contains(const box_t& other) const
    {
        for (int i = 0; i < d; ++i)
            if (!(min[i] <= other.min[i] && other.max[i] <= max[i])) return false;
        return true;
    }

    /// Every min lowered and every max raised by m.
    box_t expanded(T m) const
    {
        box_t r;
        for (int i = 0; i < d; ++i) {
            r.min[i] = min[i] - m;
            r.max[i] = max[i] + m;
        }
        return r;
    }

    /// The largest per-axis distance from x to the box; 0 inside it.
    T chebyshev_distance(const point_type& x) const
    {
        T result = 0;
        for (int i = 0; i < d; ++i) {
            T g = 0;
            if (x[i] < min[i])
                g = min[i] - x[i];
            else if (x[i] > max[i])
                g = x[i] - max[i];
            if (g > result) result = g;
        }
        return result;
    }

    /// The interval of the dot products of the box's corners with v. An empty
    /// box counts as the single point min, so it projects to min . v.
    box_t<1, T> project(const point_type& v) const
    {
        point_type extent = max - min;
        for (int i = 0; i < d; ++i)
            if (min[i] > max[i]) extent = point_type();
        box_t<1, T> r;
        for (int k = 0; k < (1 << d); ++k) {
            point_type corner = min;
            for (int i = 0; i < d; ++i)
                if ((k >> i) & 1) corner[i] += extent[i];
            const T value = corner.dot(v);
            if (value < r.min[0]) r.min[0] = value;
            if (value > r.max[0]) r.max[0] = value;
        }
        return r;
    }
};

/// The gap between two boxes: per axis b.min - a.max where that is positive,
/// else a.min - b.max where b lies below a, else 0; the gap itself in 1-D,
/// the Euclidean length of the per-axis gaps otherwise. Touching or
/// overlapping boxes give 0.
template <int d>
double distance(const box_t<d, double>& a, const box_t<d, double>& b)
{
    double sum = 0;
    for (int i = 0; i < d; ++i) {
        double g = 0;
        if (b.min[i] - a.max[i] > 0)
            g = b.min[i] - a.max[i];
        else if (b.max[i] - a.min[i] < 0)
            g = a.min[i] - b.max[i];
        if (d == 1) return g;
        sum += g * g;
    }
    return std::sqrt(sum);
}

/// The box whose first axes are those of a and whose last axes are those of
/// b; of two intervals, the rectangle (a.min, b.min) - (a.max, b.max).
template <int da, int db>
box_t<da + db, double> cartesian(const box_t<da, double>& a, const box_t<db, double>& b)
{
    box_t<da + db, double> r;
    for (int i = 0; i < da; ++i) {
        r.min[i] = a.min[i];
        r.max[i] = a.max[i];
    }
    for (int i = 0; i < db; ++i) {
        r.min[da + i] = b.min[i];
        r.max[da + i] = b.max[i];
    }
    return r;
}

}  // namespace quillfab
