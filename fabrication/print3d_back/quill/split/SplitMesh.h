#pragma once
// The manual split: a closed mesh cut along the z = 0 plane of a frame into
// two closed sides, each cut region capped flat on both sides and given
// connectors; and the capping of planar loops it uses.

#include "quill/split/Split.h"

#include "quill/TriMesh.h"
#include "quill/Tuple.h"

#include <vector>

namespace quill {
namespace split {

/// One side of a cut: its closed mesh, the male connectors placed for it and
/// its sockets (female connectors turned inside out, negative volume).
using SplitSide = Tuple<Ref<TriMesh>, std::vector<Ref<TriMesh>>, std::vector<Ref<TriMesh>>>;

/// Closes the loops (vertex lists of the mesh, each closed, lying in the
/// frame's z = 0 plane) with a constrained Delaunay triangulation of what
/// they enclose. The loops must wind counter-clockwise seen from the frame's
/// +z overall (their summed signed area positive), else the core assertion
/// "polygon_area(polygons_from_index_list(points,polys)) > 0" fails and the
/// mesh is unchanged. Points the triangulation adds become vertices (those
/// on a loop side split that mesh edge), colours and texture coordinates
/// blended from the nearest loop side. Each triangle is added in the
/// triangulation's order, its first two corners swapped with `flip`; the new
/// handles are appended to `faces`, a refused face as the invalid handle.
/// Returns the number of triangles.
int triangulate_planar(TriMesh& mesh, const std::vector<std::vector<TriMesh::VertexHandle>>& loops,
                       std::vector<TriMesh::FaceHandle>& faces, const Frame3& frame, bool flip);

/// For each hole of side A (halfedge loops), the hole of side B along the
/// same cut: the first one not yet taken that holds the boundary halfedge
/// leaving twins[i], the vertex of B copied from the end of A hole i's first
/// halfedge. Counts or lengths that differ, and an A hole without its twin,
/// fail the core assertion ("A_holes.size() == B_holes.size()",
/// "B_holes[j].size()==A_holes[i].size()", "B_hole_of[i] >= 0").
std::vector<int> pair_holes(const std::vector<int>& twins,
                            const std::vector<std::vector<TriMesh::HalfedgeHandle>>& A_holes, const TriMesh& B,
                            const std::vector<std::vector<TriMesh::HalfedgeHandle>>& B_holes);

/// Cuts the closed mesh along the frame's z = 0 plane where split_data says:
/// side B holds the positive side (the frame's z axis points from A into
/// B), side A the rest. Each cut region is capped on both sides and given
/// up to n_joins connectors (a male on one side, its socket on the other);
/// a region without room writes "no joins found for this split". A plane
/// that cuts nothing gives the whole mesh as side A and an empty side B.
/// Broken preconditions (a mesh with a boundary, holes of the two sides that
/// do not pair up, caps that leave a side open) fail the core assertion.
Tuple<SplitSide, SplitSide> split_mesh(const TriMesh& mesh, const Frame3& frame, const TriMesh& male_mesh,
                                       const TriMesh& female_mesh, double min_wall, int trials, double edge_offset,
                                       int n_joins);

}  // namespace split
}  // namespace quill
