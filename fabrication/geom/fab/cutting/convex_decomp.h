#pragma once
// Convex decomposition of flat-part rings for the physics nesting: every ring
// becomes convex, counter-clockwise pieces of 3 to 8 vertices (the largest
// polygon a Box2D fixture takes) that together cover it.
//
// A ring is a closed polygon without a repeated closing point (polygon.h).
// Broken preconditions and failed self-checks throw
// quill::debug::assertion_error; the pieces list is then incomplete.

#include "fab/polygon/polygon.h"

namespace quillfab {

/// Simplifies a copy of a counter-clockwise ring and appends its convex
/// pieces; a ring whose signed area is not positive appends nothing.
void append_convex_parts_for_polygon(const polygon_t& ring, polygon_set_t& pieces);

/// Appends the convex pieces of the ring: a greedy walk peels a convex fan
/// from the ring's first vertex and pushes the pockets it leaves onto a work
/// stack. Every piece in the list (earlier ones included) is then cut to at
/// most 8 vertices, simplified and checked: each must be convex
/// ("is_convex(c)") and together they must cover the slightly grown ring up to
/// a thousandth of its area ("uncovered <= 1e-3*area"). A pocket of no
/// positive area prints "poly area negative" and adds nothing.
void convex_decomp_experimental(const polygon_t& ring, polygon_set_t& pieces);

/// Fills shallow notches (removing reflex vertices whose doubled cut-off
/// triangles add up to at most a tenth of the area) and replaces short bevel
/// edges by the meeting point of their neighbours' lines. Never removes area
/// and never leaves fewer than three vertices.
void simplify_for_convex_decomp(polygon_t& ring);

/// Whether the straight segment from vertex k0 to vertex k1 runs inside the
/// ring: it leaves k0 into the ring and crosses no edge that does not end at
/// k0 or k1 (collinear overlaps do not count). Adjacent vertices are always
/// true. Indices must lie in the ring ("0 <= min(k0,k1) && max(k0,k1) < n").
bool segment_inside_polygon(const polygon_t& ring, int k0, int k1);

/// The convex ring cut into a fan about its first vertex, pieces of at most
/// limit vertices sharing one edge with their neighbours: with limit 8, 3 to
/// 8 vertices stay whole, 9 give 5 and 6, 15 give 6, 6 and 7.
polygon_set_t split_convex_polygon(const polygon_t& ring, int limit);

/// No turn of the ring bends clockwise by more than 1e-6 radians; an empty
/// ring is convex.
bool is_convex(const polygon_t& ring);

}  // namespace quillfab
