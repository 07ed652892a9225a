#pragma once
// Plane polygon rings (the first point not repeated at the end): signed
// areas, nesting (containing ring, depth parity, outer rings with their
// holes), orientation by depth, removal of nearly collinear points, scan-line
// crossing intervals, and rings to and from the core's segment meshes.

#include "quill/Array.h"
#include "quill/Box.h"
#include "quill/Nested.h"
#include "quill/Ref.h"
#include "quill/TriangleMesh.h"
#include "quill/Tuple.h"
#include "quill/Vector.h"

#include <vector>

namespace quill {

using Ring2 = std::vector<Vector<double, 2>>;
using Rings2 = std::vector<Ring2>;

/// The signed area of each ring: positive counter-clockwise.
std::vector<double> polygon_areas(const Rings2& rings);
/// For each ring the index of the ring that directly holds it (the smallest
/// larger ring its first point lies in), or -1. Empty rings have no parent.
std::vector<int> polygon_parents(const Rings2& rings, const std::vector<double>& areas);
/// One group per ring at even depth: the ring, then the rings it directly
/// holds, in increasing order.
std::vector<std::vector<int>> part_indices(const std::vector<int>& parents);
/// A copy with rings at even depth counter-clockwise and holes clockwise.
Rings2 orient_polygons(const Rings2& rings);
/// A copy without points at which the outline turns by less than `angle`
/// (radians, either way), and without rings left with fewer than 3 points.
Rings2 simplify_coincident_lines(const Rings2& rings, double angle);
/// For scan lines k * spacing along `axis` (0: x, 1: y) from origin (less
/// 1e-9 in each direction), the intervals inside the rings by even-odd
/// filling, in coordinates relative to that shifted origin. A point at or
/// below -2 spacings fails "lo>=0"; an odd crossing count "!(alphas[k].size()&1)".
std::vector<std::vector<Box<double>>> all_line_intersections(const Rings2& rings, const Vector<double, 2>& origin,
                                                             double spacing, int axis);
/// The rings' points in order and one segment from each point to the next;
/// closed, each ring's last point links to its first; open, a ring of k
/// points has its k - 1 segments. Empty rings add nothing.
Tuple<Ref<SegmentMesh>, Array<Vector<double, 2>>> to_segment_mesh(const Rings2& rings, bool open);
/// The closed polygons of the mesh; the first mesh of the process with an
/// open or branching polyline warns "Open or nonmanifold polygon detected".
Nested<int> get_polygon_elements(const SegmentMesh& mesh);
/// One ring per closed polygon of the mesh; a segment naming a point the
/// array lacks throws quill::ValueError.
Rings2 quillfab_polygons(const SegmentMesh& mesh, const Array<Vector<double, 2>>& points);

/// Even-odd depth of each ring from its parent: 0 outer (and islands in
/// holes), 1 holes, -1 where the parent chain does not end.
std::vector<int> depth_parities(const std::vector<int>& parents);

}  // namespace quill
