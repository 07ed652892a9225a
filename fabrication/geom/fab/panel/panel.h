#pragma once
// quillfab::panel_t: a set of faces of a triangle mesh whose faces form a
// tree (every two faces joined by exactly one chain of uncut edges), laid flat
// in the plane without stretching, with the cut edges around it, the closed
// contour of the flat shape and its box, and the measures the panel cost and
// the merge step ask of a panel. The unfolding is exact: each triangle keeps
// the edge lengths and angles it has on the mesh, and turns counter-clockwise.

#include <boost/shared_ptr.hpp>

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "fab/basics/box.h"
#include "quill/Ref.h"
#include "quill/TriMesh.h"
#include "quill/Vector.h"

namespace quillfab {

class error_t;

using flat_vec2 = quill::Vector<double, 2>;

/// A mesh vertex placed in a panel's plane.
struct flat_point_t
{
    OpenMesh::VertexHandle vertex;
    flat_vec2 pos;
};

/// A half-edge laid flat: the half-edge from `from`'s vertex to `to`'s.
struct flat_edge_t
{
    flat_edge_t() = default;
    /// The half-edge from a's vertex to b's (invalid when they share none).
    flat_edge_t(const quill::TriMesh& mesh, const flat_point_t& a, const flat_point_t& b);
    /// The same segment seen from the other side: the opposite half-edge,
    /// from and to swapped.
    flat_edge_t reversed(const quill::TriMesh& mesh) const;

    OpenMesh::HalfedgeHandle edge;
    flat_point_t from;
    flat_point_t to;
};

/// One triangle of a panel: the flat positions of the face's corners in the
/// order of TriMesh::vertex_handles (corner i to corner i + 1 is a half-edge
/// of the face).
struct flat_tri_t
{
    flat_tri_t() = default;
    /// All three corners at (0, 0).
    flat_tri_t(const quill::TriMesh& mesh, OpenMesh::FaceHandle f);

    /// The corner of that vertex; throws "flat_tri_t::point: vertex does not
    /// belong to triangle" for another vertex.
    flat_point_t point(OpenMesh::VertexHandle v) const;
    /// From corner i to corner (i + 1) mod 3; asserts 0 <= i < 3.
    flat_edge_t edge(const quill::TriMesh& mesh, int i) const;

    OpenMesh::FaceHandle face;
    OpenMesh::VertexHandle v[3];
    flat_vec2 p[3];
};

class panel_t
{
public:
    using mesh_ptr = quill::Ptr<const quill::TriMesh>;
    using face_set = std::unordered_set<OpenMesh::FaceHandle>;
    using edge_set = std::unordered_set<OpenMesh::EdgeHandle>;
    using tri_map = std::unordered_map<OpenMesh::FaceHandle, flat_tri_t>;

    /// The listed faces; the first is id and root (an empty list throws
    /// std::out_of_range). Throws "panel_t: triangle set does not form a
    /// tree" unless the faces form a tree.
    panel_t(const mesh_ptr& mesh, const std::vector<OpenMesh::FaceHandle>& faces);
    /// One face, its three edges cut.
    panel_t(const mesh_ptr& mesh, OpenMesh::FaceHandle f);
    /// Faces and cut edges as given, unfolded from root. Throws "panel_t:
    /// triangle set does not form a tree" when the unfolding meets a face
    /// twice or cannot reach one, or the contour leaves the faces.
    panel_t(const mesh_ptr& mesh, OpenMesh::FaceHandle root, const face_set& faces, const edge_set& boundary);
    /// The merge of two panels across an edge cut in both; id the smaller of
    /// the two.
    panel_t(const mesh_ptr& mesh, OpenMesh::EdgeHandle e, const boost::shared_ptr<panel_t>& tour1,
            const boost::shared_ptr<panel_t>& tour2);
    /// Triangles whose positions are set already; only the contour is made.
    panel_t(const mesh_ptr& mesh, OpenMesh::FaceHandle root, const tri_map& tris, const edge_set& boundary);

    /// The triangle of a face of the panel (asserts it is one).
    const flat_tri_t& flat_tri(OpenMesh::FaceHandle f) const;
    /// A hinge edge as laid out in the face of its first half-edge.
    flat_edge_t internal_edge(OpenMesh::EdgeHandle e) const;
    std::pair<flat_vec2, flat_vec2> internal_edge_ends(OpenMesh::EdgeHandle e) const;
    /// From each border entry to the next, the last to the first.
    std::vector<flat_edge_t> border_edges() const;

    /// The half-edges on either side of the cuts of a cut-open mesh.
    using halfedge_map = std::unordered_map<OpenMesh::HalfedgeHandle, OpenMesh::HalfedgeHandle>;

    /// The panel on a copy of its mesh cut open along its cut edges, so that
    /// the panel is the whole of the new mesh, unfolded anew. Every cut that
    /// opens into two border edges gives two entries in `opposite`, each
    /// side's face half-edge mapped to the other's; a cut whose ends stay
    /// joined does not open. The panel must cover its mesh; it is not changed.
    boost::shared_ptr<panel_t> split_at_boundaries(halfedge_map& opposite) const;

    /// The band of faces that leaves the root through its first hinge, on a
    /// new mesh and laid out along +x: wherever the band's free side turns
    /// more than 30 degrees from the current direction, the layout from there
    /// on is turned back and the gap is closed by two wedge triangles, whose
    /// free half-edges pair up in `wedge_pairs` (both ways).
    /// `correspondence` maps each cut of this panel's mesh (its half-edge with
    /// a face) to the new mesh's half-edge along it. Faces with more than two
    /// hinges are no band: std::runtime_error "panel_t::straighten: the panel
    /// is not a band".
    boost::shared_ptr<panel_t> straighten(halfedge_map& correspondence, halfedge_map& wedge_pairs) const;

    double area() const;
    /// The contour's perimeter.
    double length() const;
    /// 4 pi area / length^2: 1 for a disk.
    double compactness() const;
    /// The mean corner angle of the contour (unsigned): pi when convex.
    double convexity() const;
    /// Whether the contour runs into a slit and straight back.
    bool has_darts() const;
    /// Whether an edge or a vertex lies on the contour twice.
    bool touches_self() const;
    bool is_intersect_self() const;

    mesh_ptr mesh;
    int id = -1;
    OpenMesh::FaceHandle root;
    tri_map tris;
    edge_set boundary;
    std::vector<flat_point_t> border;
    std::vector<boost::shared_ptr<error_t>> errors;
    box_t<2> bounds;

private:
    void unfold();
    void init();
};

}  // namespace quillfab
