#pragma once
// quillfab::polymesh_t: a closed polyhedron whose faces are planar polygons,
// possibly with holes. A face is a plane and one or more loops of half-edges;
// vertex positions are not stored but derived from the planes of the faces
// that meet at each vertex (the least-squares point of those planes), so that
// every face stays exactly planar when a plane moves.
//
// The face and half-edge sets hash their elements by id, so their iteration
// order, and every result that follows it, repeats from run to run. Vertices
// have no object of their own: a vertex key is the root, in a union-find over
// half-edge ids, of the half-edges leaving that vertex.
//
// Construction from a closed triangle mesh (planar regions found by greedy
// clustering), the edits, triangulation and measures live in their own
// source files beside polymesh.cpp.

#include <boost/shared_ptr.hpp>

#include <cstddef>
#include <iosfwd>
#include <map>
#include <random>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "fab/basics/box.h"
#include "fab/basics/plane.h"
#include "fab/basics/triangle.h"
#include "fab/polygon/polygon.h"
#include "quill/Vector.h"

namespace quill {
class TriMesh;
}

namespace quillfab {

struct pm_edge_t;
class union_find_t;

struct pm_face_t
{
    int id = 0;
    std::vector<pm_edge_t*> loops;  ///< one half-edge of each boundary loop, in no particular order
    plane_t plane;                  ///< unit normal pointing out of the solid
};

struct pm_edge_t
{
    int id = 0;
    pm_face_t* face = nullptr;
    pm_edge_t* reverse = nullptr;
    pm_edge_t* next = nullptr;
    pm_edge_t* prev = nullptr;
    int point = -1;  ///< key of the start vertex; -1 until positions are computed
};

/// Hashes a face or half-edge by its id (a null pointer by a fixed value);
/// the sets compare by pointer.
struct pm_id_hash
{
    template <class T>
    std::size_t operator()(const T* p) const
    {
        return p ? std::hash<int>()(p->id) : std::size_t(0x9e3779b9u);
    }
};

using pm_face_set = std::unordered_set<pm_face_t*, pm_id_hash>;
using pm_edge_set = std::unordered_set<pm_edge_t*, pm_id_hash>;

/// A 2x3 projection: a point p goes to (u.p, v.p).
struct pm_frame_t
{
    quill::Vector<double, 3> u;
    quill::Vector<double, 3> v;
};

struct polymesh_t
{
    using vec3 = quill::Vector<double, 3>;

    /// The empty mesh.
    polymesh_t();
    /// The mesh of a closed triangle mesh: its triangles grouped into planar
    /// regions within tolerance (times the longest side of the mesh's box
    /// unless absolute), one face per region. Throws "polymesh_t: meshes with
    /// boundary are not supported" for an open mesh.
    polymesh_t(const quill::TriMesh& mesh, double tolerance, bool absolute);
    /// The mesh of positions and faces, each face a list of loops of indices
    /// into the positions; the loops must form a closed, consistently
    /// oriented surface. An index outside the positions throws out_of_range.
    polymesh_t(const std::vector<vec3>& positions, const std::vector<std::vector<std::vector<int>>>& faces);
    /// A deep copy (same ids, same generator state, empty vertex cache).
    polymesh_t(const polymesh_t& other);
    polymesh_t& operator=(const polymesh_t&) = delete;
    ~polymesh_t();

    /// The vertex positions by key, computed from the planes when the cache
    /// is empty.
    const std::map<int, vec3>& compute_points() const;
    box_t<3> box() const;
    /// From the start vertex of e to its end vertex.
    vec3 edge_vector(const pm_edge_t* e) const;
    /// Positions of the vertices with more than three outgoing half-edges.
    std::vector<vec3> high_degree_points() const;
    /// Turns the mesh inside out.
    void flip();
    /// Appends a copy of other, its ids following this mesh's.
    void merge(const polymesh_t& other);
    /// Gives faces the ids face_base.. and half-edges edge_base.. in set order.
    void renumber(int face_base, int edge_base);

    /// The 3-D positions of every loop of the face, walked from its entry.
    std::vector<std::vector<vec3>> face_points(const pm_face_t* face) const;
    /// The loops of the face projected through the frame, each ring reversed
    /// when asked.
    polygon_set_t faces_to_polygons(const pm_face_t* face, const pm_frame_t& frame, bool reverse) const;
    /// One ring per face of the list, in list order: the face's first loop
    /// projected through the frame, reversed when asked.
    polygon_set_t faces_to_polygons(const std::vector<pm_face_t*>& list, const pm_frame_t& frame, bool reverse) const;
    /// The 3-D positions of the first loop of every face of the list.
    std::vector<std::vector<vec3>> faces_to_loops(const std::vector<pm_face_t*>& list) const;

    // Edits (polymesh_edit.cpp).
    /// Collapses every edge not longer than length; returns the count.
    int collapse_short_edges(double length);
    /// Dissolves every edge between faces whose unit normals differ by less
    /// than tolerance; returns the count.
    int merge_adjacent_parallel_faces(double tolerance);
    void collapse_edge(pm_edge_t* p);
    void collapse_halfedge(pm_edge_t* p);
    void purge_deleted();
    /// Joins the two half-edges at every vertex where only two faces meet,
    /// which the planes alone cannot place; returns the vertices removed.
    int splice_two_plane_vertices();

    // Snapping face planes (polymesh_snap.cpp); each prints a short report to
    // standard output and leaves the vertex cache empty.
    /// Turns the normals of faces that meet at edges with |n_A . n_B| not
    /// above orthogonal_tolerance until those edges are orthogonal to
    /// done_tolerance: parallel groups share a direction moved by iterated
    /// least squares, and a group with one orthogonal neighbour is turned
    /// square to it. False when a step changes the normals by more than 0.1
    /// or the iterations run out first.
    bool snap_to_orthogonal(double orthogonal_tolerance, double parallel_tolerance, double done_tolerance,
                            int iterations);
    /// Gives groups of nearly coplanar faces (normals within
    /// normal_tolerance, distances within distance_tolerance times the
    /// longest box side) one plane: a fitted plane, or with normals kept the
    /// area-weighted centroid of the group as every face's plane point.
    void snap_to_coplanar(bool change_normals, double distance_tolerance, double normal_tolerance);
    /// Turns normals within tolerance of a coordinate axis onto it.
    void snap_to_axis_aligned(double tolerance);
    /// The groups of snap_to_coplanar; skipped receives the smallest distance
    /// that kept a nearly parallel pair apart (1e10 for none).
    void find_coplanar_groups(double distance_tolerance, double normal_tolerance, union_find_t& groups,
                              double& skipped) const;

    // Triangulation and measures (polymesh_triangulate.cpp).
    std::vector<triangle_t<3>> triangulate_face(const pm_face_t* face, bool exact) const;
    std::vector<quill::Vector<int, 3>> discrete_triangulate_face(const pm_face_t* face) const;
    std::vector<triangle_t<3>> triangulate(bool exact) const;
    void add_to_trimesh(quill::TriMesh& mesh, bool flip) const;
    double volume() const;
    vec3 centroid() const;
    /// Pairs (face of this mesh, face of other) that lie flat against each
    /// other: opposite normals and coincident planes within tolerance (times
    /// the larger longest box side for the planes), and overlapping outlines
    /// once this face is shrunk by that distance. Compares every face with
    /// every face, in set order.
    std::vector<std::pair<pm_face_t*, pm_face_t*>> contacts(const polymesh_t& other, double tolerance) const;

    /// "" when the mesh is sound: closed, linked in cycles named once each,
    /// every loop of three or more half-edges, nothing awaiting deletion,
    /// every face normal of unit length, every vertex between three or more
    /// planes and every face turning counter-clockwise about its normal;
    /// otherwise the first fault found. Fills the vertex cache.
    std::string invariant_fault() const;

    int id = 0;
    pm_face_set faces;
    pm_edge_set edges;
    mutable std::map<int, vec3> points;
    std::unordered_set<void*> deleted;
    mutable std::mt19937 random;

private:
    void discard(pm_face_t* f);
    void discard(pm_edge_t* e);

    std::vector<pm_face_t*> m_dead_faces;  ///< the faces of `deleted`
    std::vector<pm_edge_t*> m_dead_edges;  ///< the half-edges of `deleted`
};

/// The projection frame of a face: u = unit(perpendicular(n)), v = n x u.
pm_frame_t face_frame(const pm_face_t* face);
/// A vector perpendicular to n: its component of smallest magnitude set to
/// 0, the other two swapped and the first of them negated.
quill::Vector<double, 3> perpendicular(const quill::Vector<double, 3>& n);

/// A deep copy with a freshly seeded generator and the vertex cache kept.
boost::shared_ptr<polymesh_t> clone_polymesh(const boost::shared_ptr<polymesh_t>& mesh);

/// The polymesh of the solid less the parts, each part grown by 1e-4 of the
/// solid's longest box side first; the solid's own pointer without parts.
boost::shared_ptr<polymesh_t> subtract_parts(const boost::shared_ptr<polymesh_t>& solid,
                                             const std::vector<boost::shared_ptr<polymesh_t>>& parts);
/// The volume subtract_parts would leave, measured before its clean-up.
double subtracted_volume(const boost::shared_ptr<polymesh_t>& solid,
                         const std::vector<boost::shared_ptr<polymesh_t>>& parts);

/// "# polymesh: F faces, H edges", the triangles of every face and the
/// dihedral angles of every half-edge, in ascending id order.
std::ostream& operator<<(std::ostream& os, const polymesh_t& mesh);

}  // namespace quillfab
