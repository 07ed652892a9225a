#pragma once
// quill::Box<T>: a closed interval {min, max} of numbers, or an axis-aligned box
// when T is a quill::Vector. A default box is empty: min holds the largest finite
// value in every component and max its negative, so that the first value taken
// in sets both ends.

#include <limits>

#include "quill/Vector.h"

namespace quill {

namespace detail {

template <class T>
struct box_extreme
{
    static T largest() { return std::numeric_limits<T>::max(); }
};

template <class T, int d>
struct box_extreme<Vector<T, d>>
{
    static Vector<T, d> largest() { return Vector<T, d>(std::numeric_limits<T>::max()); }
};

}  // namespace detail

template <class T>
class Box
{
public:
    /// The empty box.
    Box() : min(detail::box_extreme<T>::largest()), max(-detail::box_extreme<T>::largest()) {}
    Box(const T& lo, const T& hi) : min(lo), max(hi) {}

    T min;
    T max;
};

}  // namespace quill
