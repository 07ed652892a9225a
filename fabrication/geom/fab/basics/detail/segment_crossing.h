#pragma once
// The terms of the 2-D segment crossing test, shared by segments_intersect and
// the segment tree's inside test, which also needs to know where along each
// segment a crossing lies.

#include "quill/Vector.h"

namespace quillfab {
namespace detail {

/// For segments p1-p2 and p3-p4: whether their boxes are apart on an axis,
/// and, when they are not, the terms of the crossing: the crossing lies at
/// d / f along p1-p2 and at e / f along p3-p4 (f = 0 for parallel segments).
struct segment_crossing_terms
{
    bool boxes_apart = true;
    double d = 0;
    double e = 0;
    double f = 0;
};

segment_crossing_terms segment_crossing(const quill::Vector<double, 2>& p1, const quill::Vector<double, 2>& p2,
                                        const quill::Vector<double, 2>& p3, const quill::Vector<double, 2>& p4);

/// Whether x lies between 0 and f, both included, whatever the sign of f
/// (false for NaN).
inline bool between_zero_and(double x, double f)
{
    return f > 0 ? (x >= 0 && x <= f) : (x <= 0 && x >= f);
}

}  // namespace detail
}  // namespace quillfab
