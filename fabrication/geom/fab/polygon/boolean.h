#pragma once
// Boolean operations on polygon sets, through the splitting by winding of
// split.h: results are oriented (outer boundaries counter-clockwise, holes
// clockwise) and carry its jitter of up to 1e-9 of the combined set's size.

#include "fab/polygon/polygon.h"

namespace quillfab {

/// The region covered by a or b (at least once).
polygon_set_t polygon_union(const polygon_set_t& a, const polygon_set_t& b);
/// The region the set covers, overlaps and self-overlaps resolved.
polygon_set_t polygon_union(const polygon_set_t& a);
/// The region covered twice by a followed by b: the intersection when each
/// covers every point at most once. Empty when either has no rings.
polygon_set_t polygon_intersection(const polygon_set_t& a, const polygon_set_t& b);
/// a minus b: the region where a's winding minus b's is at least 1.
polygon_set_t polygon_difference(const polygon_set_t& a, const polygon_set_t& b);
/// The even-odd region of the set.
polygon_set_t remove_self_intersections(const polygon_set_t& a);
/// The points of the set at which an axis-aligned rectangle of the given
/// (width, height), centred there, reaches no edge of the set: the set minus
/// the region each edge sweeps with the rectangle.
polygon_set_t minkowski_minus_rectangle(const polygon_set_t& polys, const quill::Vector<double, 2>& size);

}  // namespace quillfab
