#pragma once
// The support volume under a mesh: its upward faces (overhang 0) or its steep
// overhangs moved straight down onto a bottom plane, each connected group of
// them swept into a closed prism; and the estimate of the volume under a
// mesh's upper surface by rays from above.

#include "quill/Nested.h"
#include "quill/Ref.h"
#include "quill/Rotation.h"
#include "quill/SimplexTree.h"
#include "quill/TriMesh.h"
#include "quill/Tuple.h"
#include "quill/Vector.h"

namespace quill {

/// The prisms under the selected faces, down to the plane p . up = (lowest
/// p . up) - offset. overhang 0 selects faces facing up or sideways (the
/// object with the space below it); 0 < overhang < 90 selects faces pointing
/// down at least that many degrees below the horizontal (support columns).
/// Other overhangs fail "0<=overhang && overhang<90". One closed piece per
/// connected group (shared vertices join groups; a group pinched at a vertex
/// becomes two pieces), top vertices jittered by at most 1e-7 L sideways from a
/// generator seeded with 998, so equal inputs give equal results. The mesh is
/// not changed.
Ref<TriMesh> lower_hull(const TriMesh& mesh, const Vector<double, 3>& up, double overhang, double offset);

/// The plane counterpart: the union of the regions under the polygons'
/// upward edges (outer rings counter-clockwise, holes clockwise), down to the
/// line p . up = min(0, lowest p . up).
Nested<Vector<double, 2>> polygon_lower_hull(const Nested<Vector<double, 2>>& polygons, const Vector<double, 2>& up);

/// The mesh's surface cut in two against a slightly shrunk lower hull of
/// itself: first the part that faces up (every face's normal . up >= 0.01,
/// or a face without a normal), second the rest. Faces that do not face up
/// move from the first piece to the second with their corners' exact
/// positions, sharing the second piece's vertices where one lies at the same
/// position. The mesh is not changed.
Tuple<Ref<TriMesh>, Ref<TriMesh>> partition_against_lower_hull(const TriMesh& mesh, const Vector<double, 3>& up);

/// The volume between the triangles' upper surface and the floor of their box,
/// seen along R (0, 0, 1): the footprint area times the mean height of the
/// first hit of n rays cast down from a Sobol pattern over the footprint.
double sampled_shadow_volume(const TriangleTree& tree, const Rotation& R, int n);

}  // namespace quill
