#pragma once
// Sets of closed intervals of the real line and their Boolean operations.
// A normalised set is sorted, with min <= max in every interval and
// intervals pairwise disjoint, where intervals that only touch stay separate.
// Every operation returns a normalised set; intersection and difference need
// normalised operands, the unions take any intervals with min <= max.

#include <vector>

#include "quill/Box.h"
#include "quill/Vector.h"

namespace quillfab {

using interval_t = quill::Box<double>;
using intervals_t = std::vector<interval_t>;

/// Points covered by a or b.
intervals_t intervals_union(const intervals_t& a, const intervals_t& b);
/// The set normalised: overlaps merged, sorted, empty intervals dropped.
intervals_t intervals_union(const intervals_t& a);
/// Points covered by both a and b.
intervals_t intervals_intersection(const intervals_t& a, const intervals_t& b);
/// Points of a not covered by b.
intervals_t intervals_difference(const intervals_t& a, const intervals_t& b);
/// Every interval widened by d at both ends (narrowed for negative d), normalised.
intervals_t intervals_thicken(const intervals_t& a, double d);
/// Points covered at least level + 1 times by a and b together: level 0 is
/// the union, level 1 the intersection.
intervals_t intervals_csg(const intervals_t& a, const intervals_t& b, int level);
/// The set mirrored about 0.
intervals_t intervals_negate(const intervals_t& a);
/// The summed lengths.
double intervals_length(const intervals_t& a);
/// The parameters (p - origin) . direction of an even number of points,
/// sorted and paired into intervals.
intervals_t points_to_intervals(const std::vector<quill::Vector<double, 2>>& points,
                                const quill::Vector<double, 2>& origin, const quill::Vector<double, 2>& direction);
/// Two points per interval: origin + min * direction, origin + max * direction.
std::vector<quill::Vector<double, 2>> intervals_to_points(const intervals_t& a, const quill::Vector<double, 2>& origin,
                                                          const quill::Vector<double, 2>& direction);

}  // namespace quillfab
