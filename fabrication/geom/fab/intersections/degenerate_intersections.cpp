// The three near-contact tests, each through a bounding-box tree, stopping at
// the first configuration found. The same three configurations are what
// remove_primitive_intersections pushes apart.

#include "fab/intersections/degenerate_intersections.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "fab/basics/abb_tree.h"
#include "fab/basics/bounding_box.h"
#include "fab/basics/detail/abb_tree_support.h"
#include "fab/basics/plane.h"
#include "fab/basics/soup.h"
#include "fab/intersections/detail/mesh_primitives.h"
#include "fab/intersections/detail/near_contacts.h"
#include "fab/intersections/detail/search_memory.h"
#include "fab/mesh/detail/garbage.h"
#include "quill/TriMesh.h"

namespace quillfab {
namespace {

using Mesh = quill::TriMesh;
using Vec3 = quill::Vector<double, 3>;

using detail::edge_segment;
using detail::edges_share_vertex;
using detail::face_touches_edge;
using detail::face_triangle;
using detail::position;

bool close_edges(const Mesh& mesh, double tol)
{
    std::vector<segment_t<3>> segments;
    segments.reserve(mesh.n_edges());
    for (size_t e = 0; e < mesh.n_edges(); ++e) segments.push_back(edge_segment(mesh, Mesh::EdgeHandle(int(e))));
    const abb_tree_t<3, 1> tree(segments);

    std::vector<const abb_leaf_t<3, 1>*> found;
    for (size_t i = 0; i < segments.size(); ++i) {
        const Mesh::EdgeHandle ei(static_cast<int>(i));
        if (mesh.status(ei).deleted()) continue;
        found.clear();
        tree.intersect_box(detail::segment_box(segments[i], tol), found);
        for (const auto* leaf : found) {
            const Mesh::EdgeHandle ej(leaf->id);
            if (leaf->id == static_cast<int>(i) || mesh.status(ej).deleted() || edges_share_vertex(mesh, ei, ej))
                continue;
            if (segments[i].distance(segments[leaf->id]) < tol) return true;
        }
    }
    return false;
}

// Calls visit(triangle, plane, vertex, point) for every vertex, not a corner
// of the face, whose point lies in a face's box grown by margin, face by face
// in mesh order; a visit that returns true ends the walk, which then returns true.
template<class Visit>
bool for_vertices_near_faces(const Mesh& mesh, double margin, Visit visit)
{
    std::vector<Vec3> points;
    points.reserve(mesh.n_vertices());
    for (size_t v = 0; v < mesh.n_vertices(); ++v) points.push_back(position(mesh, Mesh::VertexHandle(int(v))));
    const abb_tree_t<3, 0> tree(points);

    std::vector<const abb_leaf_t<3, 0>*> found;
    for (const Mesh::FaceHandle f : mesh.faces()) {
        const auto c = mesh.vertex_handles(f);
        const triangle_t<3> tri{position(mesh, c[0]), position(mesh, c[1]), position(mesh, c[2])};
        found.clear();
        tree.intersect_box(bounding_box(tri).expanded(margin), found);
        const plane_t plane{tri.p0, (tri.p1 - tri.p0).cross(tri.p2 - tri.p0).unit_vector()};
        for (const auto* leaf : found) {
            const Mesh::VertexHandle v(leaf->id);
            if (v == c[0] || v == c[1] || v == c[2]) continue;
            if (visit(tri, plane, v, leaf->primitive)) return true;
        }
    }
    return false;
}

bool vertex_close_to_face(const Mesh& mesh, double tol)
{
    return for_vertices_near_faces(mesh, tol, [&](const triangle_t<3>& tri, const plane_t& plane,
                                                  Mesh::VertexHandle v, const auto& point) {
        if (mesh.status(v).deleted()) return false;
        return plane.distance(point) < tol && dist_point_triangle(point, tri) < tol;
    });
}

bool edge_through_close_faces(const Mesh& mesh, double tol)
{
    std::vector<triangle_t<3>> triangles;
    std::vector<Mesh::FaceHandle> face_of;
    for (const Mesh::FaceHandle f : mesh.faces()) {
        triangles.push_back(face_triangle(mesh, f));
        face_of.push_back(f);
    }
    const abb_tree_t<3, 2> tree(triangles);

    std::vector<ray_intersection_result_t<3>> hits;
    for (const Mesh::EdgeHandle e : mesh.edges()) {
        const segment_t<3> s = edge_segment(mesh, e);
        const double length = (s.p1 - s.p0).length();
        hits.clear();
        tree.ray_intersection(s.p0, s.p1, hits);
        std::sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.t < b.t; });
        for (size_t k = 0; k + 1 < hits.size(); ++k) {
            if (!((hits[k + 1].t - hits[k].t) * length < tol)) continue;
            const Mesh::FaceHandle v = face_of[hits[k].leaf->id];
            const Mesh::FaceHandle w = face_of[hits[k + 1].leaf->id];
            if (face_touches_edge(mesh, v, e) || face_touches_edge(mesh, w, e) || mesh.common_edge(v, w).is_valid())
                continue;
            return true;
        }
    }
    return false;
}

// The least of the same measures over all candidates, and the edge-face
// records, each from the same primitives, trees and walks as the tests above
// and find_edge_face_intersections use on a mesh without deleted elements.
// Whether a's box grown by margin meets b's box, or b's grown box meets a's:
// true for two records holding any two leaves whose boxes meet so.
bool boxes_near(const abb_record_t<3>& a, const abb_record_t<3>& b, double margin)
{
    for (int i = 0; i < 3; ++i) {
        const bool a_reaches = !(a.bbox.min[i] - margin > b.bbox.max[i] || b.bbox.min[i] > a.bbox.max[i] + margin);
        const bool b_reaches = !(b.bbox.min[i] - margin > a.bbox.max[i] || a.bbox.min[i] > b.bbox.max[i] + margin);
        if (!a_reaches && !b_reaches) return false;
    }
    return true;
}

// Calls pair(leaf a, leaf b) for every two different leaves of a tree whose
// boxes come within margin of each other (a superset of what the per-leaf
// box queries give), each two once, through the tree against itself, until
// pair returns true; returns whether it did.
template <class Pair>
class close_leaf_pairs
{
public:
    close_leaf_pairs(double margin, Pair& pair) : m_margin(margin), m_pair(pair) {}

    bool within(const abb_record_t<3>* r)
    {
        if (r->id >= 0) return false;
        const abb_node_t<3>& node = detail::as_node(*r);
        return within(node.left) || within(node.right) || between(node.left, node.right);
    }

    bool between(const abb_record_t<3>* a, const abb_record_t<3>* b)
    {
        if (!boxes_near(*a, *b, m_margin)) return false;
        if (a->id >= 0 && b->id >= 0) return m_pair(*a, *b);
        if (a->id >= 0 || (b->id < 0 && extent(*b) > extent(*a))) std::swap(a, b);
        const abb_node_t<3>& node = detail::as_node(*a);
        return between(node.left, b) || between(node.right, b);
    }

private:
    static double extent(const abb_record_t<3>& r)
    {
        return (r.bbox.max[0] - r.bbox.min[0]) + (r.bbox.max[1] - r.bbox.min[1]) + (r.bbox.max[2] - r.bbox.min[2]);
    }

    const double m_margin;
    Pair& m_pair;
};

template <class Pair>
bool for_close_leaf_pairs(const abb_record_t<3>* root, double margin, Pair pair)
{
    return root && close_leaf_pairs<Pair>(margin, pair).within(root);
}

std::vector<segment_t<3>> edge_segments(const Mesh& mesh)
{
    std::vector<segment_t<3>> segments;
    segments.reserve(mesh.n_edges());
    for (size_t e = 0; e < mesh.n_edges(); ++e) segments.push_back(edge_segment(mesh, Mesh::EdgeHandle(int(e))));
    return segments;
}

// Whether the box query of a tree with this box would report the leaf.
bool query_meets(const box_t<3>& box, const abb_record_t<3>& leaf)
{
    for (int i = 0; i < 3; ++i)
        if (leaf.bbox.min[i] > box.max[i] || box.min[i] > leaf.bbox.max[i]) return false;
    return true;
}

// close_edges, with the candidates of the per-edge queries found through the
// tree against itself: a pair counts one way round where that edge's query
// would report the other.
template <class Flat>
bool close_edges_joined(const Flat& flat, const std::vector<segment_t<3>>& segments, const abb_tree_t<3, 1>& tree,
                        double tol)
{
    return for_close_leaf_pairs(tree.root, tol, [&](const abb_record_t<3>& a, const abb_record_t<3>& b) {
        const int i = a.id, j = b.id;
        if (flat.share_vertex(i, j)) return false;
        if (query_meets(detail::segment_box(segments[i], tol), b) && segments[i].distance(segments[j]) < tol)
            return true;
        return query_meets(detail::segment_box(segments[j], tol), a) && segments[j].distance(segments[i]) < tol;
    });
}

void measure_close_edges(const Mesh& mesh, const std::vector<segment_t<3>>& segments, const abb_tree_t<3, 1>& tree,
                         double margin, detail::near_contacts& out)
{
    double& least = out.edges;
    for_close_leaf_pairs(tree.root, margin, [&](const abb_record_t<3>& a, const abb_record_t<3>& b) {
        const int i = a.id, j = b.id;
        if (edges_share_vertex(mesh, Mesh::EdgeHandle(i), Mesh::EdgeHandle(j))) return false;
        // Both ways round, as the queries of either edge measure it.
        const double ij = segments[i].distance(segments[j]);
        if (ij < least) least = ij;
        const double ji = segments[j].distance(segments[i]);
        if (ji < least) least = ji;
        return false;
    });
}

void measure_vertices_near_faces(const Mesh& mesh, double margin, detail::near_contacts& out)
{
    for_vertices_near_faces(mesh, margin, [&](const triangle_t<3>& tri, const plane_t& plane, Mesh::VertexHandle,
                                              const auto& point) {
        const double to_plane = plane.distance(point);
        if (!(to_plane < out.vertex_face)) return false;
        const double d = dist_point_triangle(point, tri);
        if (!(d < out.vertex_face)) return false;
        out.vertex_face = to_plane > d ? to_plane : d;
        return false;
    });
}

// The corners of every face and the ends of every edge of a mesh without
// deleted elements, laid out flat for the pair tests of the joint walks.
struct crossing_faces
{
    explicit crossing_faces(const Mesh& mesh)
    {
        corners.resize(mesh.n_faces());
        for (const Mesh::FaceHandle f : mesh.faces()) {
            const auto c = mesh.vertex_handles(f);
            corners[static_cast<size_t>(f.idx())] = {c[0].idx(), c[1].idx(), c[2].idx()};
        }
        ends.resize(mesh.n_edges());
        for (const Mesh::EdgeHandle e : mesh.edges())
            ends[static_cast<size_t>(e.idx())] = {mesh.to_vertex_handle(mesh.halfedge_handle(e, 0)).idx(),
                                                  mesh.to_vertex_handle(mesh.halfedge_handle(e, 1)).idx()};
    }

    bool share_vertex(int a, int b) const
    {
        const std::array<int, 2>& u = ends[static_cast<size_t>(a)];
        const std::array<int, 2>& v = ends[static_cast<size_t>(b)];
        return u[0] == v[0] || u[0] == v[1] || u[1] == v[0] || u[1] == v[1];
    }

    std::vector<std::array<int, 3>> corners;  // of every face
    std::vector<std::array<int, 2>> ends;     // of every edge
};

// Crossings of faces that hold an end of the edge are left out of the walk
// (the edge-face search leaves them out too). That only joins crossings that
// one of those lay between, and every two crossings are compared, in
// whatever order equal distances come: the least value is at most the one
// over the consecutive crossings that edge_through_close_faces compares. The
// crossings of all edges come from the edge tree against the face tree at
// once; sorted by edge and by the face's place in the face tree, they are
// the edge-face records in the search's order.

bool holds_edge_end(const void* context, int32_t edge, int32_t face)
{
    const auto* mesh = static_cast<const crossing_faces*>(context);
    const std::array<int, 3>& c = mesh->corners[static_cast<size_t>(face)];
    const std::array<int, 2>& e = mesh->ends[static_cast<size_t>(edge)];
    for (int i = 0; i < 3; ++i)
        if (c[i] == e[0] || c[i] == e[1]) return true;
    return false;
}

struct edge_crossing
{
    int32_t edge;
    uint32_t position;  // of the face's leaf in the tree's storage order
    ray_intersection_result_t<3> hit;
};

struct crossing_list
{
    const std::vector<uint32_t>* position_of;
    std::vector<edge_crossing> crossings;
};

void add_crossing(void* sink, int32_t edge, const ray_intersection_result_t<3>& hit)
{
    auto* list = static_cast<crossing_list*>(sink);
    list->crossings.push_back({edge, (*list->position_of)[static_cast<size_t>(hit.leaf->id)], hit});
}

void measure_crossings(const Mesh& mesh, const std::vector<segment_t<3>>& segments,
                       const abb_tree_t<3, 1>& segment_tree, const abb_tree_t<3, 2>& tree, const crossing_faces& faces,
                       detail::near_contacts& out)
{
    std::vector<uint32_t> position_of(tree.leaves.size());
    for (uint64_t i = 0; i < tree.leaves.size(); ++i)
        position_of[static_cast<size_t>(tree.leaves[i].id)] = static_cast<uint32_t>(i);

    crossing_list list{&position_of, {}};
    segment_crossings(segment_tree, tree, holds_edge_end, &faces, add_crossing, &list);
    // Each edge's crossings in the order its own walk gives them.
    std::vector<edge_crossing>& found = list.crossings;
    std::sort(found.begin(), found.end(), [](const edge_crossing& a, const edge_crossing& b) {
        return a.edge != b.edge ? a.edge < b.edge : a.position < b.position;
    });

    std::vector<ray_intersection_result_t<3>> hits;
    for (size_t first = 0, last = 0; first < found.size(); first = last) {
        const int32_t e = found[first].edge;
        hits.clear();
        for (last = first; last < found.size() && found[last].edge == e; ++last) hits.push_back(found[last].hit);
        for (const auto& hit : hits) {
            out.records.push_back(edge_face_record(e, hit.leaf->id, hit.t, hit.barycentric, hit.point));
        }
        if (hits.size() < 2) continue;
        const segment_t<3>& s = segments[static_cast<size_t>(e)];
        const double length = (s.p1 - s.p0).length();
        std::sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.t < b.t; });
        for (size_t k = 0; k + 1 < hits.size(); ++k)
            for (size_t j = k + 1; j < hits.size(); ++j) {
                const double gap = (hits[j].t - hits[k].t) * length;
                if (!(gap < out.crossings)) break;
                if (mesh.common_edge(Mesh::FaceHandle(hits[k].leaf->id), Mesh::FaceHandle(hits[j].leaf->id)).is_valid())
                    continue;
                out.crossings = gap;
            }
    }
}

}  // namespace

bool has_degenerate_intersections(const Mesh& mesh, double tol)
{
    if (const detail::near_contacts* known = detail::search_memory_scope::known_contacts(mesh))
        if (known->clear_of(tol)) return false;
    if (!detail::search_memory_scope::active() || detail::has_garbage(mesh))
        return close_edges(mesh, tol) || vertex_close_to_face(mesh, tol) || edge_through_close_faces(mesh, tol);
    // In a scope: the same answers, the crossings measured on the way and
    // kept with the records for the edge-face search that follows.
    const std::vector<segment_t<3>> segments = edge_segments(mesh);
    const abb_tree_t<3, 1> segment_tree(segments);
    const crossing_faces flat(mesh);
    if (close_edges_joined(flat, segments, segment_tree, tol) || vertex_close_to_face(mesh, tol)) return true;
    const abb_tree_t<3, 2> face_tree(static_cast<int64_t>(mesh.n_faces()), detail::face_triangle_at, &mesh);
    detail::near_contacts measures;
    measures.margin = tol;
    measures.edges = tol;  // no two edges closer than tol, ...
    measures.vertex_face = tol;  // ... no vertex closer than tol to a face
    measure_crossings(mesh, segments, segment_tree, face_tree, flat, measures);
    const bool maybe = measures.crossings < tol;
    detail::search_memory_scope::found_contacts(mesh, std::move(measures));
    return maybe && edge_through_close_faces(mesh, tol);
}

namespace detail {

near_contacts measure_near_contacts(const Mesh& mesh, double margin)
{
    near_contacts out;
    out.margin = margin;
    const std::vector<segment_t<3>> segments = edge_segments(mesh);
    const abb_tree_t<3, 1> segment_tree(segments);
    measure_close_edges(mesh, segments, segment_tree, margin, out);
    measure_vertices_near_faces(mesh, margin, out);
    const abb_tree_t<3, 2> face_tree(static_cast<int64_t>(mesh.n_faces()), detail::face_triangle_at, &mesh);
    measure_crossings(mesh, segments, segment_tree, face_tree, crossing_faces(mesh), out);
    return out;
}

}  // namespace detail

}  // namespace quillfab
