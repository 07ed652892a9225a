#pragma once
// The constrained Delaunay triangulation of a closed planar polygon: the
// triangles inside it, over its own points first and in their order.

#include "quill/Array.h"
#include "quill/Ref.h"
#include "quill/TriangleMesh.h"
#include "quill/Tuple.h"
#include "quill/Vector.h"

#include <vector>

namespace quill {

/// The points (the triangles' corner indices), the segments on the polygon's
/// sides after crossings have cut them (point index pairs).
using PolygonTriangulation =
    Tuple<Ref<TriangleMesh>, Array<Vector<double, 2>>, Array<Vector<int, 2>>>;

/// Triangulates the polygon through `polygon` in order (closed from the last
/// point back to the first), keeping what it encloses: counter-clockwise
/// triangles into the returned points, which are the polygon's points in
/// their order followed by any crossing of its sides. max_area and
/// min_angle (0: no bound) and `refine` ask for refinement points inside;
/// none is added for 0, 0, false, the only settings taken so far (others
/// raise std::invalid_argument). Fewer than three points give no triangles.
PolygonTriangulation delaunay_polygon(const Array<Vector<double, 2>>& polygon, double max_area, double min_angle,
                                      bool refine);

/// The same for several closed loops over one point list, each loop a list of
/// indices into `points` (closed from its last index back to its first):
/// what the loops enclose by even-odd filling is kept, so a loop inside
/// another bounds a hole. The points come back first and in their order,
/// then the crossings of loop sides; the segments are the loop sides after
/// crossings have cut them. An index outside `points` raises
/// std::invalid_argument; no loop with three points gives no triangles.
PolygonTriangulation delaunay_polygon(const Array<Vector<double, 2>>& points,
                                      const std::vector<std::vector<int>>& polygons, double max_area,
                                      double min_angle, bool refine);

}  // namespace quill
