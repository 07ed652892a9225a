#pragma once
// quillfab::NonManifoldMesh: the working store for triangle meshes that the
// half-edge quill::TriMesh cannot hold. An edge may carry any number of faces
// and the faces around a vertex may form several fans. Meshes read from files
// and meshes whose open boundaries are to be welded pass through it on their
// way back into a TriMesh:
//
//   1. fill it: the welding constructors (merge nearby points, close narrow
//      cracks), or add_vertex / add_face one element at a time;
//   2. list its defects (nonmanifold_errors), if wanted;
//   3. manifoldify: orient manifold patches, optionally zip sheets that meet
//      along non-manifold edges, split every vertex with several fans;
//   4. write it back (add_to_trimesh, add_to_trimesh_mapped).
//
// Vertices, edges and faces are numbered 0, 1, 2, ... in order of creation;
// -1 is "none". Nothing is ever removed and ids are never reused. Element data
// lives in block arrays, so growing never moves an element; edges and faces
// are found by key through flat hash indices (an edge key is an unordered vertex pair,
// a face key an ordered triple equal to its cyclic rotations).
//
// Invariants kept by every operation but release_topology: a face's three
// vertices are valid and different; no two faces have the same key and no
// face is the reverse of another; face f's edge e[k] joins v[k] and
// v[(k+1) % 3] and lists f; f is in the face sets of its vertices; every edge
// is in the edge sets of both its ends; the indices map every key to its id.
//
// The iteration order of the hash sets decides which face seeds a patch or a
// fan and where a zip starts, so which copy of a split vertex keeps the old id
// is not fixed; the resulting shape is.
//
// A store is used by one thread at a time and is never copied.

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "fab/basics/block_array.h"
#include "fab/basics/triangle.h"
#include "fab/mesh/flat_index.h"
#include "fab/mesh/mesh_error.h"
#include "fab/mesh/small_id_set.h"
#include "quill/Vector.h"

namespace quill {
class TriMesh;
}

namespace quillfab {

class NonManifoldMesh
{
public:
    using point_type = quill::Vector<double, 3>;
    using id_set = std::unordered_set<int32_t>;

    struct edge_t
    {
        int32_t v[2];                                   ///< ends, in the direction of the first face on it
        std::vector<int32_t> faces;                     ///< faces on the edge, in order of attachment
        std::vector<std::pair<int32_t, int32_t>> pairs; ///< faces zipped together across the edge
    };

    struct face_t
    {
        int32_t v[3];       ///< vertices in the face's orientation
        int32_t e[3];       ///< e[k] joins v[k] and v[(k+1) % 3]
        int32_t patch = -1; ///< manifold patch, -1 until manifoldify
    };

    /// An unordered vertex pair.
    struct edge_key
    {
        int32_t a, b;
        bool operator==(const edge_key& o) const { return (a == o.a && b == o.b) || (a == o.b && b == o.a); }
    };
    struct edge_key_hash
    {
        size_t operator()(const edge_key& k) const;
    };

    /// An ordered vertex triple, equal to its cyclic rotations.
    struct face_key
    {
        int32_t v[3];
        bool operator==(const face_key& o) const;
    };
    struct face_key_hash
    {
        size_t operator()(const face_key& k) const;
    };

    /// @name Construction
    ///@{
    /// An empty store.
    NonManifoldMesh();

    /// Welds a core mesh: boundary and isolated vertices within a x D of
    /// each other (D the diagonal of the mesh's box, a cube of that half-size
    /// around each) become one vertex, interior vertices stay, live faces are
    /// added over the merged vertices and cracks narrower than b x D are
    /// closed. Deleted vertices and deleted or hidden faces are left out.
    NonManifoldMesh(const quill::TriMesh& mesh, double a, double b);

    /// Welds a triangle soup: every corner within a x D of the first corner
    /// that starts a vertex joins it (a nearer earlier vertex keeps it; equal
    /// distances go to the newer one), then the triangles are added and
    /// cracks narrower than b x D closed. Degenerate and repeated triangles
    /// disappear.
    NonManifoldMesh(const std::vector<triangle_t<3>>& soup, double a, double b);

    /// As above; with keep_touching_solids, closed solids of the soup that
    /// touch others where an edge carries more than two faces (solids
    /// stacked or side by side, sharing a face or an edge) are added on
    /// vertices of their own, so that none of their faces disappears as the
    /// reverse of another solid's and each stays closed. A soup without such
    /// an edge gives the same store as above.
    NonManifoldMesh(const std::vector<triangle_t<3>>& soup, double a, double b, bool keep_touching_solids);

    ~NonManifoldMesh();

    NonManifoldMesh(const NonManifoldMesh&) = delete;
    NonManifoldMesh& operator=(const NonManifoldMesh&) = delete;
    ///@}

    /// @name Counts and primitives
    ///@{
    uint64_t n_vertices() const { return positions.size(); }
    uint64_t n_edges() const { return edge_records.size(); }
    uint64_t n_faces() const { return face_records.size(); }

    /// Appends a vertex at p (no check for duplicates); returns its id.
    int32_t add_vertex(const point_type& p);

    /// Appends a vertex with a's position and origin and no incidences.
    int32_t copy_vertex(int32_t a);

    /// Appends the face (a, b, c) with its missing edges; returns its id, or
    /// -1 (nothing changed) when an id is -1, two are equal or the triangle
    /// exists already in either orientation.
    int32_t add_face(int32_t a, int32_t b, int32_t c);
    int32_t add_triangle(int32_t a, int32_t b, int32_t c) { return add_face(a, b, c); }

    /// Whether the first edge the faces share is run in opposite directions
    /// by them; false for faces without a shared edge.
    bool consistently_oriented(int32_t f, int32_t g) const;

    /// The unit normal (p1 - p0) x (p2 - p0); (1, 0, 0) when degenerate.
    point_type face_normal(int32_t f) const;

    /// The number of edges at vertex a with more than two faces.
    int32_t count_nonmanifold_edges(int32_t a) const;

    /// The fans of vertex a: its faces grouped by walking around it across
    /// edges with two consistently oriented faces, or across zipped pairs.
    std::vector<id_set> vertex_fans(int32_t a) const;

    /// Whether a fan of vertex a holds more than two faces of one edge.
    bool has_loop(int32_t a) const;

    /// Frees all incidence data, keeping only positions and the faces'
    /// vertices (for the write-back); returns the former edge count.
    uint64_t release_topology();
    uint64_t release_edges() { return release_topology(); }
    ///@}

    /// @name Welding
    ///@{
    /// Closes every boundary edge that has a vertex within distance x of it
    /// (projection parameter within [-0.0001, 1.0001]) with a triangle from the
    /// edge to the nearest such vertex; new boundary edges are tried too.
    void fill_cracks(double x);
    ///@}

    /// @name Making the store manifold
    ///@{
    /// Orients patches, zips sheets along non-manifold edges when zip is set,
    /// splits every vertex with several fans and reports on standard error
    /// the edges that still carry more than two faces. verbose writes
    /// progress lines to standard output.
    void manifoldify(bool zip, bool verbose);

    /// Groups faces into patches connected across edges with at most two
    /// faces and orients each patch by the majority.
    void orient_patches(bool verbose);

    /// Pairs sheets along chains of non-manifold edges, best aligned first.
    void zip(bool verbose);

    /// Chains of non-manifold edges with the sheets followed along them.
    void find_zips(bool verbose, std::vector<std::vector<int32_t>>& zip_edges,
                   std::vector<std::vector<std::vector<int32_t>>>& zip_faces) const;

    /// Whether sheets p and q of the zip may be paired along it.
    bool can_zip(const std::vector<int32_t>& edges, const std::vector<std::vector<int32_t>>& faces, int32_t p,
                 int32_t q);

    /// Whether vertex x would have a loop with the proposed pairs added.
    bool would_loop(int32_t x, const std::unordered_map<int32_t, std::pair<int32_t, int32_t>>& proposals);

    /// Moves the fan's faces of vertex a onto a new copy of a; returns it.
    int32_t split_fan(int32_t a, const id_set& fan);
    ///@}

    /// @name Ways out
    ///@{
    /// Appends the vertices and faces to target (after what it holds),
    /// reserving edge_hint edges. A face the half-edge structure refuses
    /// throws nonmanifold_error, or, with allow_nonmanifold, is added on
    /// three new vertices and coloured red where target has colours.
    void add_to_trimesh(quill::TriMesh& target, bool allow_nonmanifold, uint64_t edge_hint) const;

    /// Appends like add_to_trimesh without the fallback and records, per
    /// origin vertex id, the vertex handles made from it and, per face, its
    /// face handle.
    void add_to_trimesh_mapped(quill::TriMesh& target, std::unordered_map<int32_t, std::vector<int32_t>>& origins,
                               std::unordered_map<int32_t, int32_t>& face_handles) const;
    void to_trimesh_with_maps(quill::TriMesh& target, std::unordered_map<int32_t, std::vector<int32_t>>& origins,
                              std::unordered_map<int32_t, int32_t>& face_handles) const
    {
        add_to_trimesh_mapped(target, origins, face_handles);
    }

    /// The non-manifold edges (by id), then the vertices with several fans.
    mesh_error_list nonmanifold_errors() const;
    mesh_error_list find_errors() const { return nonmanifold_errors(); }
    ///@}

    block_array_t<point_type> positions;
    block_array_t<small_id_set> vertex_faces;  ///< per vertex, the faces using it
    block_array_t<small_id_set> vertex_edges;  ///< per vertex, the edges ending at it
    block_array_t<int32_t> vertex_origin;
    block_array_t<edge_t> edge_records;
    flat_index<edge_key, edge_key_hash> edge_index;
    block_array_t<face_t> face_records;
    flat_index<face_key, face_key_hash> face_index;
    std::vector<id_set> patches;

private:
    /// Removes every face and edge; vertices and positions stay.
    void clear_faces();
    bool step_around(int32_t a, int32_t& edge, int32_t& face) const;
    void flip_face(int32_t f);
    void report_nonmanifold_edge(int32_t e) const;
};

}  // namespace quillfab
