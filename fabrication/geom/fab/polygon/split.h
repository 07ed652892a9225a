#pragma once
// Splitting polygon sets by winding number or by parity: every edge is cut at
// its crossings with the other edges, the pieces that bound the wanted region
// are kept and chained back into rings (outer boundaries counter-clockwise,
// holes clockwise).
//
// Before splitting, every coordinate of a private copy is moved by less than
// 1e-9 of the set's size, drawn from an MT19937 generator seeded 5489 at each
// call (raw 32-bit outputs, ring by ring, point by point, x then y), so that
// crossings are in general position and two calls give identical results.
// Rings of fewer than three points enclose nothing and are left out; a set
// whose points all coincide encloses nothing and gives an empty set.

#include "fab/polygon/polygon.h"

namespace quillfab {

/// The boundary of the region whose winding number exceeds depth: depth 0
/// gives the union of counter-clockwise rings, depth 1 the part covered twice.
/// Assertions "delta" (a crossing along an edge) and "winding ==
/// start_winding"; the chaining's std::runtime_error passes on.
polygon_set_t split_polygons(polygon_set_t polys, int depth);

/// The boundary of the region of odd crossing parity (even-odd rule), each
/// piece oriented with the odd region on its left and chained with the
/// sharpest right turn. The int is not used.
polygon_set_t split_polygons_parity(polygon_set_t polys, int unused);

}  // namespace quillfab
