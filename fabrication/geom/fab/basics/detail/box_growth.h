#pragma once
// Growing a box by a point or by another box, per axis the smaller min and
// the larger max. A NaN coordinate never widens a box.

#include "fab/basics/box.h"

namespace quillfab {
namespace detail {

template <int d>
void grow(box_t<d>& box, const quill::Vector<double, d>& p)
{
    for (int i = 0; i < d; ++i) {
        if (p[i] < box.min[i]) box.min[i] = p[i];
        if (p[i] > box.max[i]) box.max[i] = p[i];
    }
}

template <int d>
void grow(box_t<d>& box, const box_t<d>& other)
{
    for (int i = 0; i < d; ++i) {
        if (other.min[i] < box.min[i]) box.min[i] = other.min[i];
        if (other.max[i] > box.max[i]) box.max[i] = other.max[i];
    }
}

}  // namespace detail
}  // namespace quillfab
