#pragma once
// Offsets of rings, polygon sets and open polylines with miter joins (each
// corner becomes the meeting point of the two shifted edge lines; no arcs).
// Positive offsets move a counter-clockwise ring outward (to the right of the
// direction of travel), negative ones inward.
//
// The miter offset of a vertex with incoming and outgoing unit directions d1,
// d2 and c = d1 x d2 is (d / c)(d1 - d2) when |c| > 1e-6, else
// (d / 2)(d1.y + d2.y, -(d1.x + d2.x)): the right-hand normal times d on a
// straight run, nothing at a complete reversal.

#include "fab/polygon/polygon.h"

namespace quillfab {

/// An edge line of the robust offset: the points x with normal . x = dot.
struct offset_line_t
{
    quill::Vector<double, 2> normal;
    double dot = 0;
};

/// Plain mode (robust false): every vertex moved by its miter offset; as many
/// points as the ring, loops left in place. Robust mode: one line per edge,
/// shifted by d; lines within 1e-6 of a neighbour's direction merge into it,
/// and a line whose offset edge shrinks to nothing or reverses is dropped when
/// its neighbours are at most 90 degrees apart and neither of its corners is
/// sharp (turning more than 90 degrees with the moved edges overlapping:
/// convex moved inwards, concave moved outwards); walk after walk until a walk
/// drops none. The result has one vertex per remaining line, where it meets
/// its predecessor (the first is the offset of the ring's last point); a
/// sharp corner whose region behind that point the rest of the result winds
/// around or reaches into is joined through the ring's vertex instead (the
/// end of the first moved edge, the vertex, the start of the second). Empty
/// when fewer than three lines remain. United, the result is the miter
/// offset region. Robust mode needs three points ("n >= 3"); consecutive
/// edges that run back on each other (a 180 degree spike) have no corner and
/// throw degeneracy_error.
polygon_t polygon_offset(const polygon_t& poly, double d, bool robust);
/// Every ring offset; empty results left out.
polygon_set_t polygon_offset(const polygon_set_t& polys, double d, bool robust);

/// The plain offset with each vertex's offset shortened to |d| max(limit, sqrt 2)
/// where longer (so right angles are never clamped).
polygon_t clamped_polygon_offset(const polygon_t& poly, double d, double limit);
polygon_set_t clamped_polygon_offset(const polygon_set_t& polys, double d, double limit);

/// An open polyline offset: the ends along their segments' right-hand normals,
/// inner points by their miter offsets. Needs two points ("n >= 2").
polygon_t open_polygon_offset(const polygon_t& polyline, double d);

}  // namespace quillfab
