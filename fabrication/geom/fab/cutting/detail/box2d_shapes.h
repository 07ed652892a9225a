#pragma once
// Polygons handed to Box2D: single-precision vertices, and the test that a
// piece survives b2PolygonShape::Set. Box2D 2.4 welds vertices closer than
// half its linear slop; when fewer than three remain or the hull has no area
// it fails an assert(), which aborts the process in Debian's build and
// elsewhere silently puts a 2 x 2 box in the piece's place. Such pieces must
// never reach it. Included by the nesting sources only.

#include <vector>

#include <box2d/b2_math.h>

#include "fab/polygon/polygon.h"

namespace quillfab {

/// The ring's points in single precision.
std::vector<b2Vec2> to_b2_vertices(const polygon_t& ring);

/// Whether Box2D keeps the ring as a polygon fixture: 3 to 8 points of which
/// at least three stay apart after its welding, spanning a positive area.
bool box2d_accepts_polygon(const polygon_t& ring);

}  // namespace quillfab
