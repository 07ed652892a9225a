#pragma once
// quill::TriMesh: the triangle mesh every repair, offset and intersection
// algorithm of the fabrication libraries works on. It is OpenMesh's array-kernel
// triangle mesh with double points (quill::MeshTraits) plus the operations
// below; handles, named properties, status flags, garbage collection and file
// IO come straight from OpenMesh. Edge e owns the halfedges 2e and 2e + 1.
//
// Every mesh carries status flags on vertices, halfedges, edges and faces, so
// elements can always be deleted and garbage-collected; colours (8-bit RGBA)
// and normals are requested by the code that needs them. Whole-mesh measures
// visit the live elements: those without the deleted or the hidden bit.
//
// Per element a mesh stores its connectivity, the point (vertex), the status
// flags and whatever properties were added, nothing else: the kernel's
// records of per-element trait data, empty for quill::MeshTraits (one byte
// per element, six bytes a triangle), are removed when a mesh is made, so
// the kernel's data() accessors are not to be used.
//
// A TriMesh is a counted object: make one with quill::make_ref<TriMesh>() and
// hold it in quill::Ref / quill::Ptr, or keep it by value.

#include "quill/OpenMeshPrelude.h"
#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>
#include <boost/unordered_map.hpp>

#include <string>
#include <vector>

#include "quill/Array.h"
#include "quill/Box.h"
#include "quill/Hasher.h"
#include "quill/OVec.h"
#include "quill/Object.h"
#include "quill/RawArray.h"
#include "quill/Rotation.h"
#include "quill/Ref.h"
#include "quill/Segment.h"
#include "quill/Triangle.h"
#include "quill/Vector.h"

namespace quill {

class TriangleMesh;

struct MeshTraits : public OpenMesh::DefaultTraits
{
    typedef OVec<double, 3> Point;
    typedef OVec<double, 3> Normal;
    typedef OVec<unsigned char, 4> Color;

    VertexAttributes(OpenMesh::Attributes::Status);
    HalfedgeAttributes(OpenMesh::Attributes::Status | OpenMesh::Attributes::PrevHalfedge);
    EdgeAttributes(OpenMesh::Attributes::Status);
    FaceAttributes(OpenMesh::Attributes::Status);
};

}  // namespace quill

// The property vectors of points, normals and colours are built once, in the
// library. (Their element types start uninitialised, which GCC reports as a
// possibly uninitialised copy wherever a property grows.)
extern template class OpenMesh::PropertyT<quill::OVec<double, 3>>;
extern template class OpenMesh::PropertyT<quill::OVec<unsigned char, 4>>;

namespace quill {

class TriMesh : public OpenMesh::TriMesh_ArrayKernelT<MeshTraits>, public Object
{
public:
    QUILL_DECLARE_TYPE(TriMesh);

    using Base = OpenMesh::TriMesh_ArrayKernelT<MeshTraits>;
    using TV = Vector<double, 3>;
    using Base::edge_handle;

    TriMesh();
    TriMesh(const TriMesh& other);
    /// Vertex i at X[i] (X must hold topology.nodes() points at least), then
    /// the triangles in order; a triangle the halfedge structure cannot take
    /// (a non-manifold edge) is left out.
    TriMesh(const TriangleMesh& topology, RawArray<const TV> X);
    ~TriMesh() override;
    TriMesh& operator=(const TriMesh& other);

    /// Takes over a plain kernel mesh: its elements, properties and flags.
    TriMesh& operator=(const Base& other);

    // == Copies ==================================================================

    /// An independent copy, properties included, in a new counted holder.
    Ref<TriMesh> copy() const;

    /// Appends the other mesh's vertices (those not deleted) after the
    /// existing ones, then its faces on them, so it becomes new components of
    /// this mesh. Colours and normals come along where both meshes have them.
    void add_mesh(const TriMesh& other);

    using VertexMap = boost::unordered_map<VertexHandle, VertexHandle, Hasher>;

    /// A new mesh of the listed faces, in list order, each keeping its
    /// orientation; vertices are numbered in order of first use and keep
    /// their positions (nothing else comes along). The two-argument form
    /// clears `vertex_map` and leaves in it where each used vertex went.
    Ref<TriMesh> extract_faces(const std::vector<FaceHandle>& faces) const;
    Ref<TriMesh> extract_faces(const std::vector<FaceHandle>& faces, VertexMap& vertex_map) const;

    // == Handles and neighbourhoods ==============================================

    /// The three corners of a face in the face's cyclic order.
    Vector<VertexHandle, 3> vertex_handles(FaceHandle f) const;
    /// The from-vertex and to-vertex of the edge's halfedge 2e.
    Vector<VertexHandle, 2> vertex_handles(EdgeHandle e) const;
    /// The halfedge's from-vertex and to-vertex.
    Vector<VertexHandle, 2> vertex_handles(HalfedgeHandle h) const;
    /// The edge's halfedges 2e and 2e + 1.
    Vector<HalfedgeHandle, 2> halfedge_handles(EdgeHandle e) const;
    /// The faces of the edge's two halfedges, invalid on a side without one.
    Vector<FaceHandle, 2> face_handles(EdgeHandle e) const;

    /// The edge joining v and w, or the invalid handle.
    EdgeHandle edge_handle(VertexHandle v, VertexHandle w) const;
    /// An edge shared by faces f and g, or the invalid handle.
    EdgeHandle common_edge(FaceHandle f, FaceHandle g) const;
    /// A valid face on the edge (that of halfedge 2e when it has one), or the
    /// invalid handle.
    FaceHandle valid_face_handle(EdgeHandle e) const;

    /// The neighbours of v: the to-vertices of its outgoing halfedges in the
    /// kernel's rotation order.
    std::vector<VertexHandle> vertex_one_ring(VertexHandle v) const;

    /// Whether collapsing the halfedge (its from-vertex onto its to-vertex)
    /// keeps the mesh a manifold: the kernel's own test (it re-tags the two
    /// vertices' neighbours as the kernel's does), compiled here. The installed
    /// kernel checks the type of every property it reads by building and
    /// comparing type-name strings, which made its test most of a decimation's
    /// time.
    bool is_collapse_ok(HalfedgeHandle v0v1);

    // == Geometry ================================================================

    /// The corner positions of a face, in the order of vertex_handles.
    Triangle<TV> triangle(FaceHandle f) const;
    /// From-vertex and to-vertex positions of a halfedge.
    Segment<TV> segment(HalfedgeHandle h) const;

    double area(FaceHandle f) const;
    /// The summed area of the live faces.
    double area() const;
    /// The signed volume enclosed by the live faces (sum of p0 . (p1 x p2) / 6);
    /// positive for a closed mesh whose faces point outward.
    double volume() const;
    /// The area-weighted mean of the live faces' centroids, the centre of the
    /// surface. With no area, the mean of the live vertices; the zero vector
    /// for a mesh without vertices.
    TV centroid() const;
    /// The box of the live vertices; the empty box without any.
    Box<TV> bounding_box() const;
    /// The mean length of the live edges; 0 without edges.
    double mean_edge_length() const;

    /// The cosine of the corner angle of h's face at h's to-vertex, between h
    /// and its next halfedge; 1 where a side has zero length.
    double cos_sector_angle(HalfedgeHandle h) const;
    /// The cosine of the angle between the normals of h's face and of the
    /// opposite face: 1 where they are coplanar, -1 where folded flat; 1 at a
    /// boundary or a face without area.
    double cos_dihedral_angle(HalfedgeHandle h) const;
    /// The signed angle between the normals of the edge's two faces, in
    /// [-pi, pi]: positive where the surface is convex there, negative where
    /// concave, 0 at a boundary or a face without area.
    double dihedral_angle(EdgeHandle e) const;
    /// The dihedral angle of h's edge (its magnitude is the same from either
    /// side).
    double dihedral_angle(HalfedgeHandle h) const;

    /// Whether some live halfedge has no face.
    bool has_boundary() const;

    /// All vertex positions, indexed by vertex index, as a writable view (valid
    /// until vertices are added or garbage-collected).
    RawArray<TV> X();
    RawArray<const TV> X() const;

    /// One vertex-index triple per live face, in face order, each in the
    /// face's cyclic order. Triple i is face i on a garbage-collected mesh.
    Array<Vector<int, 3>> elements() const;

    /// Appends vertices at the positions and returns the handle of the first
    /// (the invalid handle when none is given).
    VertexHandle add_vertices(RawArray<const TV> positions);

    /// Turns every face around (reverses its corner order), so a closed mesh's
    /// inside becomes its outside; normals, where present, are negated.
    void invert();

    /// Scales every vertex position about the centre: p -> centre + factor (p - centre).
    void scale(double factor, const TV& centre);
    /// Turns every vertex position about the centre: p -> centre + R (p - centre).
    /// Normals, where present, are left as they are: update them afterwards.
    void rotate(const Rotation& R, const TV& centre);
    /// Moves every vertex position by v.
    void translate(const TV& v);

    // == Holes ===================================================================

    /// The halfedges of the loop through h, following next pointers from h
    /// until they return to it (h first). For a boundary halfedge this is its
    /// hole's boundary; for a halfedge of a face, the face's three halfedges.
    std::vector<HalfedgeHandle> boundary_loop(HalfedgeHandle h) const;

    /// Every hole's boundary loop, once each: loops in the order of their
    /// earliest vertex, each starting with the boundary halfedge that leaves
    /// it (deleted elements skipped).
    std::vector<std::vector<HalfedgeHandle>> boundary_loops() const;

    /// Closes the hole bounded by the loop (boundary halfedges whose ends meet
    /// in order, as boundary_loop gives them) with new faces oriented like the
    /// surrounding faces, and returns the new faces. The hole is left open
    /// when its perimeter (the summed length of its boundary edges) exceeds
    /// max_perimeter; the largest finite double or more means no limit. A
    /// loop of fewer than three edges stays open.
    ///
    /// Holes are triangulated over their own boundary vertices, minimising
    /// first the largest dihedral angle, then the area, then the length of
    /// the new edges (after Liepa, Filling holes in meshes, 2003); large holes
    /// are first split along short chords. No new edge doubles an existing
    /// one; where a hole cannot be triangulated that way, it is closed by a
    /// fan around one new vertex at its centre. A loop that passes a vertex
    /// more than once is closed as one piece where that is possible without
    /// doubling an edge, so that the vertex keeps a single fan; otherwise it
    /// is split there and each simple hole is closed on its own.
    std::vector<FaceHandle> fill_hole(const std::vector<HalfedgeHandle>& loop, double max_perimeter);

    /// Closes every hole whose perimeter is at most max_perimeter (every hole
    /// with the largest finite double or more), as fill_hole does, and
    /// returns the number of holes closed (a loop split at a vertex it passes
    /// twice counts once per piece).
    int fill_holes(double max_perimeter);

    // == Cuts and clean-ups ======================================================

    /// Cuts the mesh along an interior edge: the face of halfedge 2e keeps e,
    /// the other face gets a new edge, and an end vertex whose faces fall
    /// apart into several fans is split into one vertex per fan. Returns the
    /// edges along the cut: e and the new edge, both on the boundary now. A
    /// boundary edge is left as it is and returned alone. Precondition: e is
    /// not deleted.
    std::vector<EdgeHandle> separate_edge(EdgeHandle e);

    /// Gives each cycle of the halfedges leaving v that rotation from v's own
    /// halfedge does not reach a vertex of its own at v's place, and returns
    /// the new vertices; `faces` are all the live faces that have v as a
    /// corner. Such a cycle is left where closing a gap made one fan of v
    /// whole while v has other fans too (surfaces touching at v): rotation
    /// from v then reaches only some of its faces, and deleting those would
    /// take v for isolated while other faces still use it.
    std::vector<VertexHandle> split_unreached_fans(VertexHandle v, const std::vector<FaceHandle>& faces);

    /// The same for every live vertex whose rotation misses some of its
    /// faces (as the kernel's add_face leaves one where a face closes a fan
    /// of a vertex that has others); returns the number of new vertices.
    int split_unreached_fans();

    /// Cuts the mesh along all of the edges as separate_edge does, and returns
    /// the vertices on the new boundaries: each end vertex of a cut edge,
    /// followed by the copies it was split into.
    std::vector<VertexHandle> separate_edges(const std::vector<EdgeHandle>& edges);

    /// Deletes every live vertex with an infinite or NaN coordinate together
    /// with its faces (vertices left isolated go too) and returns how many
    /// such vertices there were. The elements are only marked deleted:
    /// collect garbage afterwards.
    int remove_infinite_vertices();

    // == Components, shapes and files ============================================

    /// Each set of live faces joined through shared vertices, as a new mesh
    /// (positions only), in the order of each set's lowest face.
    std::vector<Ref<TriMesh>> component_meshes() const;

    /// The closed shells grouped by nesting: each shell that lies inside an
    /// even number of others (an outer wall, or an island in a cavity) with
    /// the shells directly inside it (its cavities), one mesh per group in the
    /// order of the groups' outer shells.
    std::vector<Ref<TriMesh>> nested_components() const;

    /// Gives every fan of faces around v after the first (fans meet only at
    /// v, between boundary edges) a vertex of its own at v's position, in
    /// place: faces keep their handles. Returns the number of vertices added.
    int split_nonmanifold_vertex(VertexHandle v);

    /// Appends a cylinder from x0 (radius r0) to x1 (radius r1) with
    /// `segments` sides (at least 3), closed at both ends by fans around a
    /// centre vertex when `closed`; faces point outward.
    void add_cylinder(const TV& x0, const TV& x1, double r0, double r1, int segments, bool closed);

    /// Writes the mesh in the format its extension names (".stl" binary,
    /// ".obj", ".off", ".ply", case ignored). The file is replaced only after
    /// the whole mesh was written; quill::IOError on failure.
    void write(const std::string& filename) const;

private:
    // Removes the kernel's properties of empty per-element trait data.
    void remove_trait_data();
};

}  // namespace quill
