#pragma once
// quillfab::edge_joinery::board_t and the board machinery the miter and
// spider styles share: one flat board per mesh edge whose top face holds the
// edge, its normal chosen to agree with the vertex normals at both ends, its
// ends cut by planes through the vertices, and its solid the convex region
// those planes bound.

#include <vector>

#include <boost/unordered_map.hpp>

#include "fab/basics/plane.h"
#include "fab/basics/triangle.h"
#include "quill/Vector.h"

namespace quill {
class TriMesh;
}  // namespace quill

namespace quillfab {
namespace edge_joinery {

struct board_t
{
    int halfedge = 0;  ///< 2 x the edge index: the halfedge the board runs along
    quill::Vector<double, 3> direction = quill::Vector<double, 3>(1, 0, 0);  ///< unit, from its start to its end
    quill::Vector<double, 3> normal = quill::Vector<double, 3>(0, 0, 1);     ///< of the top face, across direction
    quill::Vector<double, 3> center;  ///< of the cross-section at mid-length
    double length = 0;                ///< of the edge
    std::vector<triangle_t<3>> solid;  ///< closed and convex once welded
    std::vector<plane_t> start_planes;  ///< cuts at the start vertex, normals outward
    std::vector<plane_t> end_planes;    ///< cuts at the end vertex
};

using board_map = boost::unordered_map<int, board_t>;

/// Recomputes the mesh's face and vertex normals, then alternates
/// normals_from_vertices and vertices_from_normals (up to 30 more rounds)
/// until the worst vertex agreement changes by less than 0.01. With verbose
/// the agreements go to standard output.
void board_normals(quill::TriMesh& mesh, board_map& boards, bool verbose);

/// Each board's normal, across its direction, making equal dot products with
/// the two end vertices' normals projected across it (clamped to the nearer
/// one when that is not possible between them).
void normals_from_vertices(const quill::TriMesh& mesh, board_map& boards);

/// Turns each vertex normal to maximise its smallest dot product with the
/// normals of its boards; returns the smallest over all vertices (2.0 without
/// vertices).
double vertices_from_normals(quill::TriMesh& mesh, const board_map& boards);

/// The smallest dot product of a halfedge's start vertex normal with its
/// board's normal; 2.0 without halfedges.
double worst_dot(const quill::TriMesh& mesh, const board_map& boards);

/// The outgoing halfedges of v by ascending angle of their boards' directions
/// (oriented away from v) around v's normal.
std::vector<int> sorted_halfedges(const quill::TriMesh& mesh, const board_map& boards, int v);

/// Replaces the board's solid with the region under its top face, above its
/// bottom face, between its sides and inside its end cuts, each cut moved in
/// by shrink.
void board_solid(board_t& board, double width, double height, double shrink);

/// Every board, by (rank of its start vertex, rank of its end vertex).
std::vector<board_t*> order_boards(const quill::TriMesh& mesh, board_map& boards, const std::vector<int>& vertex_rank);

/// The sum over boards of the extent of each solid along its direction.
double boards_total_length(const board_map& boards);

}  // namespace edge_joinery
}  // namespace quillfab
