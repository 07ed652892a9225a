#pragma once
// The measuring mesh of the offset thickening: a copy of a mesh with every
// edge longer than a split length cut into equal pieces and every face filled
// by a small precomputed triangulation matching the cuts on its sides, so that
// vertices lie evenly over the surface. No vertex of the input moves; they
// keep their indices, and split points and interior points follow them.
#include "quill/Ref.h"
#include "quill/SimplexTree.h"
#include "quill/TriMesh.h"
#include "quill/Tuple.h"

namespace quill {

/// With A the mesh's area, e0 = sqrt(A * 4 / sqrt(3) / max_faces) (the side
/// of max_faces equilateral triangles covering A) and e = max(edge_length,
/// e0): writes "setting measurement edge length to e", subdivides at split
/// length 4e/3, writes "measurement faces: N", and returns the new mesh with
/// a triangle tree over it (leaf size 4; tree node i is vertex i).
Tuple<Ref<TriMesh>, Ref<TriangleTree>> remesh_for_thickening(const TriMesh& mesh, double edge_length, int max_faces);

/// Every edge of length L > split_length cut into ceil(L / split_length)
/// equal pieces (the points numbered from the edge's first vertex), faces
/// with cut sides filled from subdivision_template, orientation kept; an
/// inner edge of a template still longer than split_length is halved until
/// none is (both faces beside it split at its midpoint).
/// Neighbours share the points of their common edge, so a closed input gives
/// a closed output.
Ref<TriMesh> subdivide_edges_for_measurement(const TriMesh& mesh, double split_length);

/// The triangulation of a triangle with n0 <= n1 <= n2 points on its sides
/// P0P1, P1P2, P2P0, as a mesh whose points are barycentric weights
/// (w0, w1, w2, summing to 1). Its first n0 + n1 + n2 + 3 vertices are the
/// boundary: P0, side 0's points, P1, side 1's, P2, side 2's; interior points
/// follow. Built on sides n + 1 (a side at least as long as the other two
/// together is shortened to one less than their sum), triangulated and
/// relaxed to edge length 1 with the boundary fixed.
Ref<TriMesh> subdivision_template(int n0, int n1, int n2);

}  // namespace quill
