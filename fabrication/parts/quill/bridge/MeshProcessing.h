#pragma once
// Operations on whole triangle meshes for the print back end: booleans of
// closed meshes, merging, clipping and splitting one mesh along another, the
// clean-ups with the settings the back end uses, and joining open surfaces
// along their boundaries. None of them changes its arguments: every result
// is a new mesh owned by the caller.
//
// The booleans need closed operands: an edge with a face on one side only
// makes them throw quillfab::nonclosed_error ("Intersections will only work
// on closed meshes."), with nothing made and the inputs unchanged.

#include "quill/Ref.h"
#include "quill/Vector.h"

#include <vector>

namespace quill {

class TriMesh;

using MeshList = std::vector<Ref<const TriMesh>>;

// == Booleans =================================================================

/// The union of all meshes of the list (an empty list gives an empty mesh).
Ref<TriMesh> csg_union(const MeshList& meshes);
Ref<TriMesh> csg_union(const TriMesh& a, const TriMesh& b);
/// The mesh with its own self-intersections resolved: the union of itself.
Ref<TriMesh> csg_union(const TriMesh& a);

/// A minus the union of the list. When the list holds no vertex at all the
/// result is a plain copy of A (not even A's self-intersections are looked at).
Ref<TriMesh> csg_difference(const TriMesh& a, const MeshList& meshes);
Ref<TriMesh> csg_difference(const TriMesh& a, const TriMesh& b);

/// The intersection of all meshes of the list; an empty operand (or an empty
/// list) gives an empty mesh without looking at the others.
Ref<TriMesh> csg_intersection(const MeshList& meshes);
Ref<TriMesh> csg_intersection(const TriMesh& a, const TriMesh& b);

/// Every mesh of the list appended in order; overlaps stay. Never throws for
/// open meshes.
Ref<TriMesh> merge(const MeshList& meshes);

/// A cut along the closed mesh B with the pieces inside B kept (outside when
/// B is turned inside out).
Ref<TriMesh> clip_against(const TriMesh& a, const TriMesh& b);

/// A cut along the closed mesh B: first what clip_against keeps, second the
/// rest, both new meshes.
Vector<Ref<TriMesh>, 2> partition_against(const TriMesh& a, const TriMesh& b);

// == Repairs and clean-ups ====================================================

/// Every vertex moved along its normal by distance, then the full repair
/// (holes filled, orientation, bubbles, skinny triangles, short edges, thin
/// parts and self-intersections).
Ref<TriMesh> repair(const TriMesh& mesh, double distance);

/// Edge flips where an opposite angle exceeds `angle` degrees (20 passes),
/// collapse of edges not longer than relative_length times the bounding-box
/// diagonal, then removal of components whose absolute volume is below
/// `volume`.
Ref<TriMesh> simple_repair(const TriMesh& mesh, double angle, double relative_length, double volume);

/// Relaxation remeshing at the mesh's mean edge length.
Ref<TriMesh> make_acceptable_mesh(const TriMesh& mesh);

/// Relaxation remeshing at the given edge length, collapsing edges shorter
/// than collapse_factor times it and splitting those longer than
/// split_factor times it.
Ref<TriMesh> remesh(const TriMesh& mesh, double edge_length, double collapse_factor, double split_factor);

/// Collapse of every edge not longer than `length` (absolute) where allowed.
Ref<TriMesh> collapse_short_edges(const TriMesh& mesh, double length);

/// Removal of parts thinner than epsilon times the diagonal.
Ref<TriMesh> eat_thin_parts(const TriMesh& mesh, double epsilon, double delta, double limit);

/// Every vertex moved along its normal by distance, in `steps` equal steps.
Ref<TriMesh> offset_explicit(const TriMesh& mesh, double distance, int steps);

// == Boundary welding =========================================================

/// Boundary vertices closer than a times the bounding-box diagonal merged
/// (b times the diagonal for the later merging step), made manifold again.
Ref<TriMesh> weld_boundaries(const TriMesh& mesh, double a, double b);

/// A and B in one mesh, each hole of A stitched by a band of triangles to the
/// hole of B it is matched with, and every other hole filled. Holes are
/// matched by deferred acceptance (A's holes proposing) on the mean distance
/// from an A hole's vertices to the nearest vertex of a B hole; a pair whose
/// vertex normals disagree on average is never stitched. Progress lines go to
/// standard output. The result leaves with face and vertex normals computed
/// for all its faces. `max_distance` is not used: every hole is matched or
/// filled whatever the distance.
Ref<TriMesh> weld_boundary_pairs(const TriMesh& a, const TriMesh& b, double max_distance);

}  // namespace quill
