#pragma once
// Repairs of the small defects that hole filling, remeshing and reduction
// leave behind, done in place through the mesh's own removal, insertion and
// collapse operations:
//  - a fin: a vertex off the boundary with exactly two edges, which can only
//    be two triangles (v, a, b) and (v, b, a) folded onto each other;
//  - a valence-3 vertex: exactly three edges, none of them a boundary edge;
//  - a sliver: a triangle whose smallest corner angle is below a limit.
// Plus the flip test of an edge collapse and a consistency check used while
// developing. The repairs never fail: what cannot be repaired stays as it is.

#include "wm4/Wm4Vector3.h"

namespace xgm {
class VFTriangleMesh;
}

namespace MeshUtils {

// True when the mesh has a fin; the count goes to the debug output ("Found %d fins!").
bool FindFins(const xgm::VFTriangleMesh& mesh);

// Removes every fin vertex with its triangles; with bRepeat passes run until
// one removes nothing. Boundary edges are collected once before the first
// pass, so an edge that a pass opens still counts as interior later (a folded
// strip is eaten from its tip inwards). True when anything was removed.
bool RemoveFins(xgm::VFTriangleMesh& mesh, bool bRepeat);

// Replaces every valence-3 vertex whose three triangles form a simple fan over
// three distinct neighbours by one triangle over those neighbours, wound like
// the fan's last triangle. A vertex whose fan caps a triangle that already
// exists is removed with its fan, and so are neighbours left with two edges.
// A vertex whose fan and the capped triangle form a whole closed tetrahedron
// on their own is left alone: removing it would delete that shape entirely.
// With bRepeat passes run until one removes nothing. True when a vertex was removed.
bool RemoveValence3Vertices(xgm::VFTriangleMesh& mesh, bool bRepeat);

// Collapses the shortest non-boundary side of every triangle with a corner
// angle below fMinAngle degrees, where the mesh's collapse test allows it;
// reports "collapsed n of m" on the debug output. True when an edge was collapsed.
bool CollapseSlivers(xgm::VFTriangleMesh& mesh, float fMinAngle);

// Whether moving a (and b, where it is a corner) to vNewPosition flips or
// flattens one of a's triangles that does not contain both a and b. Only a's
// triangles are examined: ask for both ends when both move.
bool CollapseCreatesFlip(const xgm::VFTriangleMesh& mesh, unsigned a, unsigned b,
                         const Wm4::Vector3f& vNewPosition);

// Walks every vertex, triangle and edge and checks that what they refer to
// exists, that triangles are not tiny (area at least 1e-5) and, with
// bCheckValence, that interior vertices have at least three triangles and
// edges. Every failure breaks into the debugger (when enabled) and makes the
// result false; the walk goes on.
bool ValidateMesh(const xgm::VFTriangleMesh& mesh, bool bCheckValence);

}  // namespace MeshUtils
