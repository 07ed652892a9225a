#pragma once
// Removal of near-contacts before intersection curves are computed: every
// pair of primitives closer than a minimum distance (edge and edge, vertex
// and face, two faces along an edge) is pushed apart by a small random move,
// sweep after sweep until none is left.

#include <unordered_set>
#include <utility>
#include <vector>

#include "fab/basics/abb_tree.h"
#include "quill/TriMesh.h"

namespace quillfab {

/// Moves vertices until no two edges without a common vertex are closer than
/// mindist, no vertex is closer than mindist to a face (plane and triangle)
/// it is not a corner of, and no edge crosses two unrelated faces less than
/// mindist apart. Each move draws a length from [lo, delta), lo = mindist +
/// (delta - mindist) / 10, from an mt19937 seeded with 5489 at each call, so
/// equal meshes end alike. Where an edge crosses two faces right next to
/// their common corner, the corners are cut off first (edges split, nothing
/// deleted). After ten sweeps that still moved something the whole mesh is
/// jittered by delta once (a line on the standard output says so); nine more
/// give up with std::runtime_error "MeshIntersections: jittering didn't help,
/// can't resolve self intersections. Giving up.", keeping the moves made.
/// Assertions (quill::debug::assertion_error; the mesh stays valid, with the
/// moves made so far): "mindist < delta" before anything moves, finite
/// distances, and the checks after a vertex-face move, "distafter > mindist"
/// and "distafter < 2 * delta + mindist". Collect garbage before calling.
void remove_primitive_intersections(quill::TriMesh& mesh, double mindist, double delta);

/// Moves both ends of e1 by +r n and both ends of e2 by -r n, n the unit
/// common normal of the two edges' directions; for parallel edges the normal
/// of the plane holding both, or any normal of a common line.
void push_edges_apart(quill::TriMesh& mesh, OpenMesh::EdgeHandle e1, OpenMesh::EdgeHandle e2, double r);

/// How far from its corner g the edge crosses the face: |x - g| / |Q - g|,
/// x the crossing and Q where the line from g through x meets the opposite
/// side; 0 at g, 1 on that side. Assertion "r == 1" unless the edge's line
/// crosses the face exactly once.
double edge_face_efficiency(const quill::TriMesh& mesh, OpenMesh::EdgeHandle e, OpenMesh::FaceHandle f,
                            OpenMesh::VertexHandle g);

/// Splits the two sides of f at its corner g (by new vertices Y on g-A and Z
/// on g-B, A following g in the face) so that the corner face g, Y, Z holds x
/// halfway between g and Y-Z, measured from the side A-B. Both faces beside
/// each split side are split. Returns (Y, Z).
std::pair<OpenMesh::VertexHandle, OpenMesh::VertexHandle> cut_face_corner(quill::TriMesh& mesh,
                                                                          OpenMesh::FaceHandle f,
                                                                          OpenMesh::VertexHandle g,
                                                                          const quill::Vector<double, 3>& x);

/// Brings the three trees and their primitive lists (one entry per vertex,
/// edge and face index) up to date with the mesh after the listed vertices
/// moved: the points, then the edges and faces around them. Boxes only grow.
void refit_primitive_trees(const std::unordered_set<int>& moved, const quill::TriMesh& mesh,
                           abb_tree_t<3, 0>& point_tree, std::vector<quill::Vector<double, 3>>& points,
                           abb_tree_t<3, 1>& segment_tree, std::vector<segment_t<3>>& segments,
                           abb_tree_t<3, 2>& triangle_tree, std::vector<triangle_t<3>>& triangles);

}  // namespace quillfab
