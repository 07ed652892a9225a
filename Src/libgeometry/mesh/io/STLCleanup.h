#pragma once
// Repairs after an STL solid has been welded into a mesh: closes the openings
// that are clearly artefacts (a dropped facet, tiny holes, flat slivers) and
// welds cracks whose two sides coincide exactly. Works on boundary loops only;
// existing vertices never move. Diagnostics go to the debug output.

#include <utility>
#include <vector>

#include "wm4/Wm4Vector3.h"

namespace xgm {

class VFTriangleMesh;

// Finds the boundary loops (split into simple loops), then fills the
// three-vertex holes with one triangle (unless the three vertices already
// form one: the rim of a loose triangle stays as it is), tiny and colinear holes with a
// centroid fan (h = 1e-4 x the box diagonal), and welds groups of two
// coincident loops (four: in the pairs find_weld_pairs chooses).
void CleanupSTL(VFTriangleMesh& mesh);
// CleanupSTL of a mesh just counted without open edges (CountOpenEdges() is
// 0): there is no boundary loop to look for, so the mesh is not walked.
void CleanupClosedSTL(VFTriangleMesh& mesh);

// The diagonal of the loop's box is shorter than h.
bool IsTinyLoop(const VFTriangleMesh& mesh, const std::vector<unsigned>& vLoop, double h);
// Every vertex lies within h of the line through the loop's first edge longer
// than h. A loop without such an edge has no line and is not colinear.
bool IsColinearLoop(const VFTriangleMesh& mesh, const std::vector<unsigned>& vLoop, double h);
// Equal vertex counts, box centres and diagonals within 1e-4 of each other,
// and every vertex of A on (closer than 10 x 2^-126 to) a vertex of B.
bool AreLoopsCoincident(const VFTriangleMesh& mesh, const std::vector<unsigned>& vLoopA,
                        const std::vector<unsigned>& vLoopB);
// A white vertex at the loop's centroid and a fan of triangles running against
// the loop's order. Returns the centre vertex.
unsigned FillHoleWithCentroidFan(VFTriangleMesh& mesh, const std::vector<unsigned>& vLoop);
// For a group of coincident loops (hole indices into vHoles): the pairs of
// holes that lie edge to edge with facets not back to back, each loop taken
// once, appended to vPairs.
void find_weld_pairs(const VFTriangleMesh& mesh, const std::vector<std::vector<unsigned>>& vHoles,
                     const std::vector<unsigned>& vGroup, std::vector<std::pair<unsigned, unsigned>>& vPairs);
// Unit normal of a triangle on the edge a-b (its first, else its second);
// zero when there is no such edge.
Wm4::Vector3f GetBoundaryEdgeTriNormal(const VFTriangleMesh& mesh, unsigned a, unsigned b);

}  // namespace xgm
