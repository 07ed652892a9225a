#pragma once
// Elementary clean-ups of a quill::TriMesh: each removes one kind of defect in
// place and returns how much it removed. Whatever removes elements ends with
// one garbage collection of vertices, edges and faces, after which handles
// taken before the call are invalid; flip_skinny_triangles and
// jitter_positions create and delete nothing.

#include <vector>

#include "quill/TriMesh.h"

namespace quillfab {

/// Deletes every live vertex without an outgoing halfedge; returns how many.
int remove_isolated_vertices(quill::TriMesh& mesh);

/// Deletes pairs of opposite triangles on the same three vertices, found at
/// interior vertices of valence 2, with the vertices left isolated; returns
/// the number of faces deleted.
int remove_twin_triangles(quill::TriMesh& mesh);

/// Deletes every connected component whose absolute signed volume is below
/// the threshold; returns the number of components deleted.
int remove_bubbles(quill::TriMesh& mesh, double threshold);

/// Collapses halfedges of length at most max_length that OpenMesh allows to
/// collapse (the even halfedge of an edge first, so its from-vertex goes);
/// returns the number collapsed.
int collapse_short_edges(quill::TriMesh& mesh, double max_length);

/// Flips edges whose faces have an angle opposite the edge above `angle`
/// degrees, in passes until a pass flips nothing or max_passes passes have
/// run. A flip is not made when one of the two new triangles would turn
/// against the old two taken together, or stand within 1e-8 of the box
/// diagonal of its longest side: it would fold the surface or leave a face
/// of no area. Returns the number of flips, negated when every pass flipped
/// something; 0 for max_passes <= 0. The flag has no effect.
int flip_skinny_triangles(quill::TriMesh& mesh, double angle, int max_passes, bool flag);

/// Gives every fan after the first of a boundary vertex with several fans a
/// vertex of its own; returns the number of vertices that had several fans.
int split_nonmanifold_vertices(quill::TriMesh& mesh);

/// Leaves the mesh as it is and returns 0.
int check_degenerate_triangles(quill::TriMesh& mesh);

/// Closes one hole (TriMesh::fill_hole); true when faces were added.
bool fill_hole(quill::TriMesh& mesh, const std::vector<OpenMesh::HalfedgeHandle>& loop, double max_perimeter);

/// Closes the holes up to the perimeter limit (TriMesh::fill_holes).
int fill_holes(quill::TriMesh& mesh, double max_perimeter);

/// Moves every vertex (every index, deleted ones too) by a random offset of
/// length at most the radius, drawn as jitter_position does from an mt19937
/// seeded with 5489 at each call, so equal meshes move alike. A radius that
/// is not positive leaves the mesh as it is.
void jitter_positions(quill::TriMesh& mesh, double radius);

}  // namespace quillfab
