#pragma once
// The small operations every fabrication algorithm uses on a quill::TriMesh:
// orientation flipping, connected components, enclosed volume, a cube, mirroring,
// random jitter, the face fans around a vertex and closing a polygon with a fan;
// beside them the circumradius at a triangle corner, Catmull-Rom sampling and
// the printing of a list of doubles. The mesh's bounding box and triangle list
// are quillfab::bounding_box (fab/basics/bounding_box.h) and quillfab::triangles
// (fab/basics/soup.h).
//
// "Skipping" iteration passes over elements flagged deleted or hidden; "plain"
// iteration visits every index. Each operation says which one it uses.

#include <boost/random/mersenne_twister.hpp>
#include <boost/unordered_set.hpp>

#include <iosfwd>
#include <vector>

#include "fab/basics/plane.h"
#include "quill/Hasher.h"
#include "quill/OVec.h"
#include "quill/TriMesh.h"
#include "quill/Vector.h"

namespace quillfab {

using FaceList = std::vector<OpenMesh::FaceHandle>;

/// Reverses every face by rewiring the halfedges (skipping iteration over
/// halfedges and vertices). Nothing is created, moved or renumbered; normals
/// are left as they are. Boundary loops turn with the faces.
void flip_mesh(quill::TriMesh& mesh);

/// Reverses the listed faces only. They must make up whole components
/// without boundary (callers flip closed components of negative volume).
void flip_mesh(quill::TriMesh& mesh, const FaceList& faces);

/// The edge-connected components, numbered in the order of their lowest face
/// index, each list sorted by face index. Faces flagged deleted or hidden are
/// left out of the lists (a component of only such faces gives an empty list).
std::vector<FaceList> get_connected_components(const quill::TriMesh& mesh);

/// The signed volume enclosed by the listed faces, measured from the mean of
/// their corners (positive for a closed surface facing outward); when `area`
/// is given it receives their summed area. No vertices or no faces give 0.
double measure_volume(const quill::TriMesh& mesh, const FaceList& faces, double* area = nullptr);

/// measure_volume over every face index (plain iteration, deleted faces too).
double measure_volume(const quill::TriMesh& mesh, double* area = nullptr);

/// Appends an axis-aligned box of 8 vertices and 12 outward triangles: corner
/// k lies at centre - size/2 + (bit0(k) size.x, bit1(k) size.y, bit2(k) size.z).
/// The corners get the colour when the mesh has vertex colours.
void make_cube(quill::TriMesh& mesh, const quill::Vector<double, 3>& centre, const quill::Vector<double, 3>& size,
               const quill::OVec<unsigned char, 4>& color);

/// Reflects every vertex through the plane (its normal used as given: pass a
/// unit normal), then flips the mesh so that faces face outward again.
void mirror(quill::TriMesh& mesh, const plane_t& plane);

/// The position moved by a random offset of length at most `radius`: each
/// component is one draw of boost's uniform real distribution on
/// [-radius, radius) from the generator, and all are drawn again while the
/// offset is longer than the radius. A radius that is not positive returns the
/// position unchanged and draws nothing.
template <int N>
quill::Vector<double, N> jitter_position(const quill::Vector<double, N>& position, double radius,
                                         boost::random::mt19937& random);

extern template quill::Vector<double, 2> jitter_position<2>(const quill::Vector<double, 2>&, double,
                                                           boost::random::mt19937&);
extern template quill::Vector<double, 3> jitter_position<3>(const quill::Vector<double, 3>&, double,
                                                           boost::random::mt19937&);
extern template quill::Vector<double, 4> jitter_position<4>(const quill::Vector<double, 4>&, double,
                                                           boost::random::mt19937&);

/// The faces around v grouped into fans: walking the outgoing halfedges from
/// v's outgoing halfedge, a boundary gap starts a new group. An interior vertex
/// gives one group; an isolated vertex none.
std::vector<FaceList> vertex_fans(const quill::TriMesh& mesh, OpenMesh::VertexHandle v);

/// As vertex_fans, but an interior edge whose index is in `cuts` also starts a
/// new group, and the group the walk started in is joined up across the start.
std::vector<FaceList> vertex_fans_cut(const quill::TriMesh& mesh, OpenMesh::VertexHandle v,
                                      const boost::unordered_set<int>& cuts);

/// The edges around v, in the order of v's outgoing halfedges.
std::vector<OpenMesh::EdgeHandle> vertex_edges(const quill::TriMesh& mesh, OpenMesh::VertexHandle v);

/// The faces around v, in the order of v's outgoing halfedges (halfedges
/// without a face skipped).
std::vector<OpenMesh::FaceHandle> vertex_faces(const quill::TriMesh& mesh, OpenMesh::VertexHandle v);

/// The face with corners a, b, c in this cyclic order (any rotation, not the
/// reverse), found among the faces around a; the invalid handle when there is
/// none. The list form takes the first three entries as vertex indices.
OpenMesh::FaceHandle find_face(const quill::TriMesh& mesh, OpenMesh::VertexHandle a, OpenMesh::VertexHandle b,
                               OpenMesh::VertexHandle c);
OpenMesh::FaceHandle find_face(const quill::TriMesh& mesh, const std::vector<int>& corners);

/// Closes the polygon with triangles (centre, v[i-1], v[i]) for i = 1 .. n-1,
/// preceded by (centre, v[n-1], v[0]) when closed. Returns the number of
/// triangles added, or -1 with a warning on the standard error stream when one
/// cannot be added (those added before stay).
int add_fan(quill::TriMesh& mesh, const std::vector<OpenMesh::VertexHandle>& polygon, OpenMesh::VertexHandle centre,
            bool closed);

/// The circumradius of triangle (a, b, c) computed from the corner at a; 1e10
/// when the corner is straight (cos <= -0.99999). `angle` receives the signed
/// angle at a from the edge a-c to the edge a-b about the axis n (pi for a
/// straight corner).
double corner_circumradius(const quill::Vector<double, 3>& c, const quill::Vector<double, 3>& a,
                           const quill::Vector<double, 3>& b, const quill::Vector<double, 3>& n, double& angle);

/// The Catmull-Rom curve through p1 (t = 0) and p2 (t = 1).
quill::Vector<double, 2> catmull_rom_point(const quill::Vector<double, 2>& p0, const quill::Vector<double, 2>& p1,
                                           const quill::Vector<double, 2>& p2, const quill::Vector<double, 2>& p3,
                                           double t);

/// points[i1] followed by count + 1 samples of the Catmull-Rom curve of
/// points[i0..i3] at t = k / (count + 1), the last one at points[i2]. An
/// index outside the list throws std::out_of_range.
std::vector<quill::Vector<double, 2>> sample_catmull_rom(const std::vector<quill::Vector<double, 2>>& points,
                                                         int count, int i0, int i1, int i2, int i3);

/// Writes "[a, b, c]" in the stream's number format ("[]" when empty).
std::ostream& operator<<(std::ostream& out, const std::vector<double>& values);

}  // namespace quillfab
