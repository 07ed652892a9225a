#pragma once
// Self-intersection fixing: a closed mesh is cut along the curves where it
// meets itself, the pieces of one depth are kept and glued back into one
// surface. With the inputs of a solid boolean appended into one mesh this is
// the union (depth 0, all outward), the difference (depth -1, the first
// operand turned inside out) and the intersection of n meshes (depth -n, all
// turned inside out); the last two results face inward.

#include <vector>

#include "fab/intersections/ef_intersection.h"
#include "quill/TriMesh.h"

namespace quillfab {

/// Resolves the self-intersections of a closed mesh, keeping the surface of
/// depth `depth`. With D the diagonal of the mesh's box: a mesh with D = 0 is
/// emptied; an open mesh throws nonclosed_error "Intersections will only work
/// on closed meshes." unchanged (unless skip_closed_check). Skinny triangles,
/// edges up to 1e-8 D, isolated vertices and twin triangles are cleaned up,
/// near-contacts closer than 1e-8 D moved apart by up to 1e-6 D, and when
/// the surface crosses itself (or `force` is set) the cut surface is
/// classified, the patches of other depths deleted and the rest glued. With
/// `force` and no crossing, whole components of other depths go (such as a
/// shell nested in another, for depth 0). When the glued surface still
/// crosses itself or has a near-contact closer than 1e-8 D (slivers where two
/// surfaces overlapped in a film thinner than the moves), edges up to 1e-5 D
/// are collapsed and the stages run again without force, at most three times,
/// keeping the glued surface's own depth (0 for a depth of 0 or more, else -1).
/// Before each such look and after the last round, caps (faces of no area)
/// that the cut left on flat parts are folded away without moving the surface.
void fix_self_intersections(quill::TriMesh& mesh, int depth, bool force, bool skip_closed_check = false);

/// The record search of the fixing: remove_primitive_intersections (mesh,
/// mindist, delta), then find_self_intersections_trusty (mesh, true).
std::vector<EFIntersection> find_self_intersections(quill::TriMesh& mesh, double mindist, double delta);

}  // namespace quillfab
