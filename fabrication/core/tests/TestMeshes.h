#pragma once
// Small meshes built in code for the quill_core tests, and an independent
// check of a mesh's connectivity.

#include <functional>
#include <string>
#include <vector>

#include "quill/TriMesh.h"

namespace quilltest {

using quill::TriMesh;
using Vec3 = quill::Vector<double, 3>;

/// Adds a vertex at p.
TriMesh::VertexHandle add(TriMesh& mesh, const Vec3& p);

/// The unit cube [0,1]^3, twelve faces pointing outward.
void make_cube(TriMesh& mesh, const Vec3& origin = Vec3(), double size = 1);

/// A latitude-longitude sphere around the origin: `rings` rows of quads
/// between the poles (the first and last rows are triangle fans) and
/// `segments` columns; every quad is split along the same diagonal. The radius
/// in the direction u is radius(u). Vertex (r, s) for r in 1 .. rings-1 has
/// index 2 + (r-1) * segments + s; 0 is the north pole, 1 the south pole.
void make_sphere(TriMesh& mesh, int rings, int segments, const std::function<double(const Vec3&)>& radius);

/// The faces of quad (row, column) of such a sphere: two faces, or one in the
/// polar rows. Faces are numbered in row order.
std::vector<TriMesh::FaceHandle> sphere_quad(int rings, int segments, int row, int column);

/// A torus around the z axis with `major` segments around the axis and
/// `minor` around the tube.
void make_torus(TriMesh& mesh, int major, int minor, double R, double r);

/// An open n x n grid of unit squares in the z = 0 plane, split into
/// triangles; vertex (i, j) has index i * (n + 1) + j.
void make_grid(TriMesh& mesh, int n);

/// Deletes the faces (keeping their vertices unless left isolated) and
/// collects garbage.
void delete_faces(TriMesh& mesh, const std::vector<TriMesh::FaceHandle>& faces);

/// An empty text when the halfedge structure is consistent: next/prev and
/// opposite links, faces of three halfedges, vertices' outgoing halfedges
/// (on the boundary where there is one), no two edges between one pair of vertices (unless
/// allowed: a slit cut along one interior edge leaves two). Else a
/// description of the first fault found.
std::string connectivity_fault(const TriMesh& mesh, bool allow_parallel_edges = false);

/// Whether every live vertex with faces has them in one fan (one closed fan
/// for a vertex without boundary) and every face's corners differ.
bool is_manifold(const TriMesh& mesh);

/// The number of boundary loops (cycles of faceless halfedges along next).
int boundary_loop_count(const TriMesh& mesh);

/// The signed volume of each edge-connected component of the live faces, in
/// the order of the components' lowest face.
std::vector<double> component_volumes(const TriMesh& mesh);

/// V - E + F over the live elements.
int euler_characteristic(const TriMesh& mesh);

}  // namespace quilltest
