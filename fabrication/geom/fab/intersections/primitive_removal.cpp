// Primitive intersection removal. One call keeps three bounding-box trees
// (edges, vertices, faces) with the primitive lists they index, refits them
// after each local move and rebuilds them only where the topology changes
// (corner cuts) or after the jitter. Each pass examines a primitive again
// right after fixing it, so a cluster of near-contacts is cleared in place.

#include "fab/intersections/primitive_removal.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <random>
#include <stdexcept>

#include "fab/basics/bounding_box.h"
#include "fab/basics/plane.h"
#include "fab/basics/soup.h"
#include "fab/intersections/detail/driver_steps.h"
#include "fab/intersections/detail/mesh_primitives.h"
#include "fab/intersections/detail/near_contacts.h"
#include "fab/intersections/detail/search_memory.h"
#include "fab/mesh/detail/garbage.h"
#include "fab/mesh/cleanup.h"
#include "fab/mesh/mesh_utils.h"
#include "quill/Debug.h"

namespace quillfab {
namespace {

using Mesh = quill::TriMesh;
using Vec3 = quill::Vector<double, 3>;
using VH = Mesh::VertexHandle;
using EH = Mesh::EdgeHandle;
using FH = Mesh::FaceHandle;

using detail::edge_segment;
using detail::edges_share_vertex;
using detail::face_has_vertex;
using detail::face_touches_edge;
using detail::face_triangle;
using detail::position;

constexpr int max_sweeps = 10;
// The measures of a mesh taken before a removal serve later near-contact
// checks of the same mesh too, which use up to about twice the removal's
// distance (the final check of a repair): boxes are grown by four times it.
constexpr double measure_margin = 4;
// A fix that cannot separate its pair (a move lost to rounding at large
// coordinates) would have the same primitive examined forever; after this
// many fixes in one pass the pass moves on and the sweep limit decides.
constexpr int max_fixes_per_primitive = 100;

void move_vertex(Mesh& mesh, VH v, const Vec3& offset)
{
    mesh.set_point(v, quill::to_ovec(position(mesh, v) + offset));
}

// A unit-free vector perpendicular to u: its smallest component becomes 0 and
// the other two swap, one of them negated.
Vec3 perpendicular(const Vec3& u)
{
    const double x = std::fabs(u[0]), y = std::fabs(u[1]), z = std::fabs(u[2]);
    int smallest;
    if (y > x)
        smallest = x < z ? 0 : 2;
    else
        smallest = y < z ? 1 : 2;
    if (smallest == 0) return Vec3(0, u[2], -u[1]);
    if (smallest == 1) return Vec3(-u[2], 0, u[0]);
    return Vec3(u[1], -u[0], 0);
}

// The corner of v that is also a corner of w: the first found walking v's
// corners and, for each, w's.
VH common_vertex(const Mesh& mesh, FH v, FH w)
{
    const auto a = mesh.vertex_handles(v);
    const auto b = mesh.vertex_handles(w);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (a[i] == b[j]) return a[i];
    return VH();
}

// |cot| of the angle between the unit direction e and k.
double cotangent(const Vec3& e, const Vec3& k)
{
    const double m = e.dot(e.cross(k).cross(k).unit_vector());
    return std::sqrt(std::clamp(1 - m * m, 0.0, 1.0)) / std::fabs(m);
}

class primitive_remover
{
public:
    primitive_remover(Mesh& mesh, double mindist, double delta)
        : m_mesh(mesh), m_mindist(mindist), m_delta(delta), m_lo(mindist + (delta - mindist) / 10)
    {
    }

    /// Returns whether anything was moved or cut.
    bool run();

private:
    enum class fix_t { none, moved, cut };

    void build_trees();
    void refit(const std::unordered_set<int>& moved);
    double draw();
    void move_face(FH f, const Vec3& offset, std::unordered_set<int>& moved);

    bool edge_pass();
    bool fix_close_edges(int i);
    bool vertex_face_pass();
    bool fix_vertex_near_face(FH f);
    fix_t edge_through_faces_pass();
    fix_t fix_edge_through_faces(int i);

    Mesh& m_mesh;
    const double m_mindist;
    const double m_delta;
    const double m_lo;
    std::mt19937 m_random;  // seed 5489

    std::vector<Vec3> m_points;
    std::vector<segment_t<3>> m_segments;
    std::vector<triangle_t<3>> m_triangles;
    std::unique_ptr<abb_tree_t<3, 0>> m_point_tree;
    std::unique_ptr<abb_tree_t<3, 1>> m_segment_tree;
    std::unique_ptr<abb_tree_t<3, 2>> m_triangle_tree;
};

bool primitive_remover::run()
{
    int sweeps = 0;
    bool jittered = false;
    bool changed = false;
    build_trees();
    for (;;) {
        if (++sweeps > max_sweeps) {
            if (jittered)
                throw std::runtime_error(
                    "MeshIntersections: jittering didn't help, can't resolve self intersections. Giving up.");
            std::cout << "restarted remove_self_intersections more than " << max_sweeps << " times, jittering."
                      << std::endl;
            jitter_positions(m_mesh, m_delta);
            jittered = true;
            changed = true;
            sweeps = 1;
            build_trees();
            continue;
        }
        const bool edges_moved = edge_pass();
        const bool vertices_moved = vertex_face_pass();
        if (edges_moved || vertices_moved) {
            changed = true;
            continue;
        }
        const fix_t faces = edge_through_faces_pass();
        if (faces == fix_t::none) return changed;
        changed = true;
        if (faces == fix_t::cut) build_trees();
    }
}

void primitive_remover::build_trees()
{
    m_points.clear();
    m_segments.clear();
    for (size_t v = 0; v < m_mesh.n_vertices(); ++v) m_points.push_back(position(m_mesh, VH(static_cast<int>(v))));
    for (size_t e = 0; e < m_mesh.n_edges(); ++e) m_segments.push_back(edge_segment(m_mesh, EH(static_cast<int>(e))));
    m_triangles = triangles(m_mesh);
    m_point_tree = std::make_unique<abb_tree_t<3, 0>>(m_points);
    m_segment_tree = std::make_unique<abb_tree_t<3, 1>>(m_segments);
    m_triangle_tree = std::make_unique<abb_tree_t<3, 2>>(m_triangles);
}

void primitive_remover::refit(const std::unordered_set<int>& moved)
{
    refit_primitive_trees(moved, m_mesh, *m_point_tree, m_points, *m_segment_tree, m_segments, *m_triangle_tree,
                          m_triangles);
}

// lo + (delta - lo) k / 2^32 for one 32-bit output k, below delta.
double primitive_remover::draw()
{
    for (;;) {
        const double r = m_lo + (m_delta - m_lo) * (static_cast<double>(m_random()) / 4294967296.0);
        if (r < m_delta) return r;
    }
}

void primitive_remover::move_face(FH f, const Vec3& offset, std::unordered_set<int>& moved)
{
    for (const VH c : m_mesh.fv_range(f)) {
        move_vertex(m_mesh, c, offset);
        moved.insert(c.idx());
    }
}

// Pass 1: edges closer than mindist without a common vertex.
bool primitive_remover::edge_pass()
{
    bool moved = false;
    for (int i = 0; i < static_cast<int>(m_mesh.n_edges()); ++i) {
        if (m_mesh.status(EH(i)).deleted()) continue;
        for (int fixes = 0; fixes < max_fixes_per_primitive && fix_close_edges(i); ++fixes) moved = true;
    }
    return moved;
}

bool primitive_remover::fix_close_edges(int i)
{
    std::vector<const abb_leaf_t<3, 1>*> found;
    m_segment_tree->intersect_box(detail::segment_box(m_segments[i], m_mindist), found);
    for (const auto* leaf : found) {
        const int j = leaf->id;
        if (j == i || m_mesh.status(EH(j)).deleted() || edges_share_vertex(m_mesh, EH(i), EH(j))) continue;
        if (!(m_segments[i].distance(m_segments[j]) < m_mindist)) continue;
        push_edges_apart(m_mesh, EH(i), EH(j), draw());
        const auto a = m_mesh.vertex_handles(EH(i));
        const auto b = m_mesh.vertex_handles(EH(j));
        refit({a[0].idx(), a[1].idx(), b[0].idx(), b[1].idx()});
        return true;
    }
    return false;
}

// Pass 2: vertices closer than mindist to a face they are not a corner of.
bool primitive_remover::vertex_face_pass()
{
    bool moved = false;
    for (const FH f : m_mesh.faces())
        for (int fixes = 0; fixes < max_fixes_per_primitive && fix_vertex_near_face(f); ++fixes) moved = true;
    return moved;
}

bool primitive_remover::fix_vertex_near_face(FH f)
{
    const triangle_t<3> tri = m_triangles[f.idx()];
    std::vector<const abb_leaf_t<3, 0>*> found;
    m_point_tree->intersect_box(bounding_box(tri).expanded(m_mindist), found);
    const Vec3 n = (tri.p1 - tri.p0).cross(tri.p2 - tri.p0).unit_vector();
    const plane_t plane{tri.p0, n};
    for (const auto* leaf : found) {
        const VH v(leaf->id);
        if (face_has_vertex(m_mesh, f, v) || m_mesh.status(v).deleted()) continue;
        const Vec3 p = m_points[v.idx()];
        if (!(plane.distance(p) < m_mindist && dist_point_triangle(p, tri) < m_mindist)) continue;

        double r = draw();
        if ((p - tri.p0).dot(n) < 0) r = -r;
        std::unordered_set<int> moved{v.idx()};
        move_vertex(m_mesh, v, r * n);
        move_face(f, -r * n, moved);
        const double distafter = dist_point_triangle(position(m_mesh, v), face_triangle(m_mesh, f));
        const double mindist = m_mindist, delta = m_delta;
        QUILL_ASSERT("quillfab::remove_primitive_intersections", distafter > mindist);
        QUILL_ASSERT("quillfab::remove_primitive_intersections", distafter < 2 * delta + mindist);
        refit(moved);
        return true;
    }
    return false;
}

// Pass 3: edges crossing two faces less than mindist apart along the edge.
primitive_remover::fix_t primitive_remover::edge_through_faces_pass()
{
    fix_t result = fix_t::none;
    for (int i = 0; i < static_cast<int>(m_mesh.n_edges()); ++i) {
        if (m_mesh.status(EH(i)).deleted()) continue;
        for (int fixes = 0; fixes < max_fixes_per_primitive; ++fixes) {
            const fix_t fix = fix_edge_through_faces(i);
            if (fix == fix_t::none) break;
            if (fix == fix_t::cut || result == fix_t::none) result = fix;
        }
    }
    return result;
}

primitive_remover::fix_t primitive_remover::fix_edge_through_faces(int i)
{
    const EH edge(i);
    const segment_t<3> s = m_segments[i];
    const double length = (s.p1 - s.p0).length();
    const Vec3 e = (s.p1 - s.p0).unit_vector();
    std::vector<ray_intersection_result_t<3>> hits;
    m_triangle_tree->ray_intersection(s.p0, s.p1, hits);
    std::sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.t < b.t; });

    for (size_t k = 0; k + 1 < hits.size(); ++k) {
        if (!((hits[k + 1].t - hits[k].t) * length < m_mindist)) continue;
        FH v(hits[k].leaf->id), w(hits[k + 1].leaf->id);
        if (m_mesh.status(v).deleted() || m_mesh.status(w).deleted()) continue;
        if (face_touches_edge(m_mesh, v, edge) || face_touches_edge(m_mesh, w, edge) ||
            m_mesh.common_edge(v, w).is_valid())
            continue;

        std::unordered_set<int> moved;
        const VH g = common_vertex(m_mesh, v, w);
        if (!g.is_valid()) {
            const double r = draw();
            move_face(v, -r * e, moved);
            move_face(w, r * e, moved);
            refit(moved);
            return fix_t::moved;
        }

        double h = edge_face_efficiency(m_mesh, edge, v, g);
        double l = edge_face_efficiency(m_mesh, edge, w, g);
        if (h + l >= 0.1) {
            const double step = draw() / (h + l);
            move_face(v, -step * e, moved);
            move_face(w, step * e, moved);
            refit(moved);
            return fix_t::moved;
        }

        // Both crossings lie close to the common corner: compare the distance
        // between the crossings with the distance of g from the edge's line.
        const Vec3 gp = position(m_mesh, g);
        const Vec3 near = hits[k].point - gp, far = hits[k + 1].point - gp;
        const Vec3 q = e.cross(near).cross(e).unit_vector();
        const double c_near = cotangent(e, near), c_far = cotangent(e, far);
        const double tg = s.t(gp);
        const double p = tg >= hits[k].t && tg <= hits[k + 1].t ? c_near + c_far : std::fabs(c_near - c_far);
        if (p >= 0.1) {
            const Vec3 offset = (draw() / p) * q;
            const auto ends = m_mesh.vertex_handles(edge);
            for (const VH end : {ends[0], ends[1]}) {
                move_vertex(m_mesh, end, offset);
                moved.insert(end.idx());
            }
            refit(moved);
            return fix_t::moved;
        }

        // The edge runs along the corner: cut the corners off so that the
        // crossings lie well inside the corner faces, then push those apart.
        if (h < 0.1) {
            const auto cut = cut_face_corner(m_mesh, v, g, hits[k].point);
            v = find_face(m_mesh, g, cut.first, cut.second);
            QUILL_ASSERT("quillfab::remove_primitive_intersections", v.is_valid());
            h = edge_face_efficiency(m_mesh, edge, v, g);
        }
        if (l < 0.1) {
            const auto cut = cut_face_corner(m_mesh, w, g, hits[k + 1].point);
            w = find_face(m_mesh, g, cut.first, cut.second);
            QUILL_ASSERT("quillfab::remove_primitive_intersections", w.is_valid());
            l = edge_face_efficiency(m_mesh, edge, w, g);
        }
        const double step = draw() / (h + l);
        move_face(v, -step * e, moved);
        move_face(w, step * e, moved);
        build_trees();
        return fix_t::cut;
    }
    return fix_t::none;
}

}  // namespace

namespace detail {

bool remove_primitive_intersections_moving(Mesh& mesh, double mindist, double delta)
{
    QUILL_ASSERT("quillfab::remove_primitive_intersections", mindist < delta);
    QUILL_ASSERT("quillfab::remove_primitive_intersections", std::isfinite(mindist) && std::isfinite(delta));
    // A first sweep that finds nothing moves nothing and ends the removal:
    // the measures of the mesh, taken once and kept for the checks that
    // follow, tell it beforehand.
    if (search_memory_scope::active() && !has_garbage(mesh)) {
        const near_contacts* known = search_memory_scope::known_contacts(mesh);
        if (!known || known->margin < mindist)
            known = search_memory_scope::found_contacts(mesh, measure_near_contacts(mesh, measure_margin * mindist));
        if (known && known->clear_of(mindist)) return false;
    }
    return primitive_remover(mesh, mindist, delta).run();
}

}  // namespace detail

void remove_primitive_intersections(Mesh& mesh, double mindist, double delta)
{
    detail::remove_primitive_intersections_moving(mesh, mindist, delta);
}

void push_edges_apart(Mesh& mesh, EH e1, EH e2, double r)
{
    const VH a1 = mesh.to_vertex_handle(mesh.halfedge_handle(e1, 0));
    const VH b1 = mesh.to_vertex_handle(mesh.halfedge_handle(e1, 1));
    const VH a2 = mesh.to_vertex_handle(mesh.halfedge_handle(e2, 0));
    const VH b2 = mesh.to_vertex_handle(mesh.halfedge_handle(e2, 1));
    const Vec3 pa1 = position(mesh, a1), pb1 = position(mesh, b1);
    const Vec3 pa2 = position(mesh, a2), pb2 = position(mesh, b2);

    Vec3 n = (pb1 - pa1).unit_vector().cross((pb2 - pa2).unit_vector());
    if (n.squared_length() < 1e-15) {
        // Parallel: the normal of the plane holding both, unless they lie on
        // one line, where any normal of it serves.
        const Vec3 u = (pa1 - pb1).unit_vector();
        const Vec3 w = pa1 - pa2;
        if (w.squared_length() < 1e-20 || std::fabs(std::fabs(w.dot(u)) / w.length() - 1) < 1e-6)
            n = perpendicular(u);
        else
            n = w.unit_vector().cross(u);
    }
    n = n.unit_vector();
    move_vertex(mesh, a1, r * n);
    move_vertex(mesh, b1, r * n);
    move_vertex(mesh, a2, -r * n);
    move_vertex(mesh, b2, -r * n);
}

double edge_face_efficiency(const Mesh& mesh, EH e, FH f, VH g)
{
    const triangle_t<3> tri = face_triangle(mesh, f);
    Vec3 x, normal;
    double t = 0, w1 = 0, w2 = 0;
    const int r = intersect_segment_triangle(edge_segment(mesh, e), tri, x, normal, t, w1, w2);
    QUILL_ASSERT("quillfab::edge_face_efficiency", r == 1);

    const auto corners = mesh.vertex_handles(f);
    const Vec3 points[3] = {tri.p0, tri.p1, tri.p2};
    const double weights[3] = {1 - w1 - w2, w1, w2};
    int at = 0;
    while (at < 3 && corners[at] != g) ++at;
    QUILL_ASSERT("quillfab::edge_face_efficiency", at < 3);
    const int a = (at + 1) % 3, b = (at + 2) % 3;
    const Vec3 q = (weights[a] * points[a] + weights[b] * points[b]) / (1 - weights[at]);
    return (x - points[at]).length() / (q - points[at]).length();
}

std::pair<VH, VH> cut_face_corner(Mesh& mesh, FH f, VH g, const Vec3& x)
{
    const auto corners = mesh.vertex_handles(f);
    int at = 0;
    while (at < 3 && corners[at] != g) ++at;
    QUILL_ASSERT("quillfab::cut_face_corner", at < 3);
    const VH va = corners[(at + 1) % 3], vb = corners[(at + 2) % 3];
    const Vec3 pg = position(mesh, g), pa = position(mesh, va), pb = position(mesh, vb);

    const double s = segment_t<3>{pa, pb}.line_distance(2 * x - pg);
    const Vec3 d1 = (x - pg).unit_vector();
    const Vec3 d2 = (pb - pa).unit_vector();
    const Vec3 k = d2.cross(d2.cross(d1)).unit_vector();
    const VH y = mesh.add_vertex(quill::to_ovec(pa + (pa - pg) * (s / (pa - pg).dot(k))));
    const VH z = mesh.add_vertex(quill::to_ovec(pb + (pb - pg) * (s / (pb - pg).dot(k))));
    mesh.split(mesh.edge_handle(g, va), y);
    mesh.split(mesh.edge_handle(g, vb), z);
    return {y, z};
}

void refit_primitive_trees(const std::unordered_set<int>& moved, const Mesh& mesh, abb_tree_t<3, 0>& point_tree,
                           std::vector<Vec3>& points, abb_tree_t<3, 1>& segment_tree,
                           std::vector<segment_t<3>>& segments, abb_tree_t<3, 2>& triangle_tree,
                           std::vector<triangle_t<3>>& triangles)
{
    std::unordered_set<int> edges, faces;
    for (const int v : moved) {
        const Vec3 now = position(mesh, VH(v));
        point_tree.adjust_primitive(v, points[v], now);
        points[v] = now;
        for (const EH e : vertex_edges(mesh, VH(v))) edges.insert(e.idx());
        for (const FH f : vertex_faces(mesh, VH(v))) faces.insert(f.idx());
    }
    for (const int e : edges) {
        const segment_t<3> now = edge_segment(mesh, EH(e));
        segment_tree.adjust_primitive(e, segments[e], now);
        segments[e] = now;
    }
    for (const int f : faces) {
        const triangle_t<3> now = face_triangle(mesh, FH(f));
        triangle_tree.adjust_primitive(f, triangles[f], now);
        triangles[f] = now;
    }
}

}  // namespace quillfab
