/*
 * Flattens a set of mesh triangles into the plane and finds the outline of the result. The
 * constructors fill tris and boundary, the set of cut edges; an edge between two of the panel's
 * faces that is not in boundary is a hinge. unfold() then writes the flat positions and init()
 * walks the outline into border and bounds, in that order, since init() copies positions. The
 * constructor that receives placed triangles skips unfold(). The faces must form a tree over the
 * hinges, and the queries at the end rely on that.
 */
#include "fab/panel/panel.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

#include "fab/basics/triangle.h"
#include "fab/polygon/polygon.h"
#include "quill/Debug.h"

namespace quillfab {

namespace {

using OpenMesh::EdgeHandle;
using OpenMesh::FaceHandle;
using OpenMesh::HalfedgeHandle;
using OpenMesh::VertexHandle;
using vec3 = quill::Vector<double, 3>;

[[noreturn]] void not_a_tree()
{
    throw std::runtime_error("panel_t: triangle set does not form a tree");
}

vec3 position(const quill::TriMesh& mesh, VertexHandle v)
{
    return mesh.X()[v.idx()];
}

// Gives -1 when the triangle lacks the vertex, so a caller that is not sure of it must test the
// result.
int corner_of(const flat_tri_t& tri, VertexHandle v)
{
    for (int i = 0; i < 3; ++i)
        if (tri.v[i] == v) return i;
    return -1;
}

}  // namespace

flat_edge_t::flat_edge_t(const quill::TriMesh& mesh, const flat_point_t& a, const flat_point_t& b)
    : edge(mesh.find_halfedge(a.vertex, b.vertex)), from(a), to(b)
{
}

// The flat positions are swapped, not looked up again: they remain those of this panel and not of
// the one across the edge.
flat_edge_t flat_edge_t::reversed(const quill::TriMesh& mesh) const
{
    flat_edge_t r;
    r.edge = edge.is_valid() ? mesh.opposite_halfedge_handle(edge) : HalfedgeHandle();
    r.from = to;
    r.to = from;
    return r;
}

// The positions are placeholders until unfold() sets them.
flat_tri_t::flat_tri_t(const quill::TriMesh& mesh, FaceHandle f) : face(f)
{
    const quill::Vector<VertexHandle, 3> corners = mesh.vertex_handles(f);
    for (int i = 0; i < 3; ++i) {
        v[i] = corners[i];
        p[i] = flat_vec2(0, 0);
    }
}

flat_point_t flat_tri_t::point(VertexHandle vertex) const
{
    const int i = corner_of(*this, vertex);
    if (i < 0) throw std::runtime_error("flat_tri_t::point: vertex does not belong to triangle");
    return flat_point_t{v[i], p[i]};
}

flat_edge_t flat_tri_t::edge(const quill::TriMesh& mesh, int i) const
{
    QUILL_ASSERT("quillfab::flat_tri_t::edge", 0<=i && i<3);
    const int j = (i + 1) % 3;
    return flat_edge_t(mesh, flat_point_t{v[i], p[i]}, flat_point_t{v[j], p[j]});
}

// -- construction ---------------------------------------------------------------

panel_t::panel_t(const mesh_ptr& m, const std::vector<FaceHandle>& faces) : mesh(m)
{
    // at() throws on an empty list, so a panel has at least one face. The first face becomes the
    // root and gives the id.
    root = faces.at(0);
    id = root.idx();
    const quill::TriMesh& tm = *mesh;
    // All the faces go in before the next loop, which asks tris whether a neighbour belongs to the
    // panel.
    for (FaceHandle f : faces) tris.emplace(f, flat_tri_t(tm, f));
    for (FaceHandle f : faces) {
        const HalfedgeHandle h = tm.halfedge_handle(f);
        for (HalfedgeHandle g : {tm.next_halfedge_handle(h), tm.next_halfedge_handle(tm.next_halfedge_handle(h)), h}) {
            const FaceHandle other = tm.face_handle(tm.opposite_halfedge_handle(g));
            if (!other.is_valid() || !tris.count(other)) boundary.insert(tm.edge_handle(g));
        }
    }
    // n triangles have 3n sides and a tree's n - 1 hinges use up two each, leaving n + 2 cut
    // edges: two triangles leave 6 - 2 = 4.
    if (boundary.size() != tris.size() + 2) not_a_tree();
    unfold();
    init();
}

panel_t::panel_t(const mesh_ptr& m, FaceHandle f) : mesh(m), id(f.idx()), root(f)
{
    const quill::TriMesh& tm = *mesh;
    tris.emplace(f, flat_tri_t(tm, f));
    for (HalfedgeHandle h : tm.fh_range(f)) boundary.insert(tm.edge_handle(h));
    unfold();
    init();
}

// The cut is taken as given, so it may hold an edge whose two faces are both in the panel. Such an
// edge stays open and appears twice in the border.
panel_t::panel_t(const mesh_ptr& m, FaceHandle r, const face_set& faces, const edge_set& cut)
    : mesh(m), id(r.idx()), root(r), boundary(cut)
{
    const quill::TriMesh& tm = *mesh;
    for (FaceHandle f : faces) tris.emplace(f, flat_tri_t(tm, f));
    if (!tris.count(root)) not_a_tree();
    unfold();
    init();
}

panel_t::panel_t(const mesh_ptr& m, EdgeHandle e, const boost::shared_ptr<panel_t>& tour1,
                 const boost::shared_ptr<panel_t>& tour2)
    : mesh(m)
{
    QUILL_ASSERT("quillfab::panel_t::panel_t", tour1->boundary.count(e));
    QUILL_ASSERT("quillfab::panel_t::panel_t", tour2->boundary.count(e));
    // The id may come from tour2 while the root stays tour1's, so id need not equal root.idx() in
    // a merged panel.
    id = std::min(tour1->id, tour2->id);
    root = tour1->root;
    tris = tour1->tris;
    for (const auto& entry : tour2->tris) {
        QUILL_ASSERT("quillfab::panel_t::panel_t", tris.insert(entry).second);
    }
    boundary = tour1->boundary;
    boundary.insert(tour2->boundary.begin(), tour2->boundary.end());
    // Just e becomes a hinge. Any other edge the two tours share stays cut, as joining a second
    // one would close a ring.
    boundary.erase(e);
    // The merged panel is laid out anew from tour1's root, which replaces the positions copied
    // from tour2.
    unfold();
    init();
}

panel_t::panel_t(const mesh_ptr& m, FaceHandle r, const tri_map& ready, const edge_set& cut)
    : mesh(m), id(r.idx()), root(r), tris(ready), boundary(cut)
{
    init();
}

// The faces are laid out from the root by a depth-first walk over the hinge
// edges: each face is placed against the flat edge it was entered by. A face
// met twice, or one never met, means the faces form no tree.
void panel_t::unfold()
{
    // A face still to be placed: d is its own half-edge on the side it is entered by, and p and q
    // are the flat positions of that half-edge's start and end.
    struct entry_t
    {
        FaceHandle face;
        HalfedgeHandle d;
        flat_vec2 p;
        flat_vec2 q;
    };
    const quill::TriMesh& tm = *mesh;
    const HalfedgeHandle h0 = tm.halfedge_handle(root);
    const double l = (position(tm, tm.to_vertex_handle(h0)) - position(tm, tm.from_vertex_handle(h0))).length();
    std::vector<entry_t> stack;
    stack.push_back({root, h0, flat_vec2(0, 0), flat_vec2(l, 0)});
    // The loop below looks across the two sides other than the entry side, so what lies across the
    // root's first edge has to be queued here. Its ends are swapped because the opposite half-edge
    // runs the other way.
    if (!boundary.count(tm.edge_handle(h0))) {
        const HalfedgeHandle o = tm.opposite_halfedge_handle(h0);
        if (tm.face_handle(o).is_valid()) stack.push_back({tm.face_handle(o), o, flat_vec2(l, 0), flat_vec2(0, 0)});
    }
    std::unordered_set<FaceHandle> placed;
    while (!stack.empty()) {
        const entry_t top = stack.back();
        stack.pop_back();
        auto it = tris.find(top.face);
        // Fails when a hinge leads to a face outside the set, or when a face is reached by a
        // second path.
        if (it == tris.end() || !placed.insert(top.face).second) not_a_tree();
        flat_tri_t& tri = it->second;
        const int i = corner_of(tri, tm.from_vertex_handle(top.d));
        if (i < 0) not_a_tree();
        const int j = (i + 1) % 3;
        const int k = (i + 2) % 3;
        tri.p[i] = top.p;
        tri.p[j] = top.q;
        const vec3 a = position(tm, tri.v[i]);
        const vec3 ab = position(tm, tri.v[j]) - a;
        const vec3 ac = position(tm, tri.v[k]) - a;
        const flat_vec2 dv = top.q - top.p;
        const double dd = dv.squared_length();
        // t and s place the third corner along and across the edge, in units of its length. For ab
        // = (4,0,0) and ac = (1,3,0), t = 4/16 and s = 12/16, which puts it at (1,3). As s is not
        // negative, the corner lies left of the edge, so the faces run counter-clockwise.
        const double t = ab.dot(ac) / dd;
        const double s = ab.cross(ac).length() / dd;
        tri.p[k] = top.p + t * dv + s * flat_vec2(-dv.y(), dv.x());

        HalfedgeHandle d = top.d;
        // Two steps leave out the entry side, so the walk does not turn back to the face it came
        // from.
        for (int step = 0; step < 2; ++step) {
            d = tm.next_halfedge_handle(d);
            if (boundary.count(tm.edge_handle(d))) continue;
            const HalfedgeHandle o = tm.opposite_halfedge_handle(d);
            const FaceHandle across = tm.face_handle(o);
            if (!across.is_valid()) continue;
            const int from = corner_of(tri, tm.from_vertex_handle(d));
            const int to = corner_of(tri, tm.to_vertex_handle(d));
            stack.push_back({across, o, tri.p[to], tri.p[from]});
        }
    }
    if (placed.size() != tris.size()) not_a_tree();
}

// The contour: round the panel's faces, along cut edges and across hinges,
// from the root's half-edge back to it.
void panel_t::init()
{
    const quill::TriMesh& tm = *mesh;
    border.clear();
    const HalfedgeHandle a = tm.halfedge_handle(root);
    HalfedgeHandle b = a;
    const size_t limit = 3 * tris.size() + 1;  // each half-edge of the panel's faces once
    for (size_t steps = 0;; ++steps) {
        if (steps > limit) not_a_tree();
        const FaceHandle f = tm.face_handle(b);
        auto it = f.is_valid() ? tris.find(f) : tris.end();
        if (it == tris.end()) not_a_tree();
        // A cut edge gives its start point; a hinge gives none and leads on into the next face.
        // For triangles ABC and ACD hinged at AC, starting from AB, the walk yields A, B, C, D.
        if (boundary.count(tm.edge_handle(b))) {
            border.push_back(it->second.point(tm.from_vertex_handle(b)));
            b = tm.next_halfedge_handle(b);
        } else {
            b = tm.next_halfedge_handle(tm.opposite_halfedge_handle(b));
        }
        if (b == a) break;
    }
    // Faces given with their positions are not unfolded, so a set that is no
    // tree (a ring of faces round a vertex, say) is first seen here.
    if (border.size() != tris.size() + 2) {
        throw std::runtime_error("panel_t: triangle set does not form a tree: its contour has " +
                                 std::to_string(border.size()) + " points for " + std::to_string(tris.size()) +
                                 " triangles");
    }
    bounds = box_t<2>();
    for (const flat_point_t& point : border) {
        for (int i = 0; i < 2; ++i) {
            bounds.min[i] = std::min(bounds.min[i], point.pos[i]);
            bounds.max[i] = std::max(bounds.max[i], point.pos[i]);
        }
    }
}

// -- queries --------------------------------------------------------------------

const flat_tri_t& panel_t::flat_tri(FaceHandle f) const
{
    auto it = tris.find(f);
    QUILL_ASSERT("quillfab::panel_t::flat_tri", it != tris.end());
    return it->second;
}

// The direction is that of the mesh's half-edge 0 of e, not one chosen by the caller.
flat_edge_t panel_t::internal_edge(EdgeHandle e) const
{
    QUILL_ASSERT("quillfab::panel_t::internal_edge", !boundary.count(e));
    const quill::TriMesh& tm = *mesh;
    const HalfedgeHandle h = tm.halfedge_handle(e, 0);
    const flat_tri_t& tri = flat_tri(tm.face_handle(h));
    for (int i = 0; i < 3; ++i) {
        if (tri.v[i] == tm.from_vertex_handle(h) && tri.v[(i + 1) % 3] == tm.to_vertex_handle(h))
            return tri.edge(tm, i);
    }
    throw std::runtime_error("panel_t::internal_edge: impossible");
}

std::pair<flat_vec2, flat_vec2> panel_t::internal_edge_ends(EdgeHandle e) const
{
    const flat_edge_t edge = internal_edge(e);
    return {edge.from.pos, edge.to.pos};
}

std::vector<flat_edge_t> panel_t::border_edges() const
{
    std::vector<flat_edge_t> edges;
    const size_t n = border.size();
    edges.reserve(n);
    // The last edge wraps round to the first point. An edge cut between two faces of the panel
    // comes up twice, once in each direction.
    for (size_t i = 0; i < n; ++i) edges.emplace_back(*mesh, border[i], border[(i + 1) % n]);
    return edges;
}

// Faces are summed one by one, so where the flattened panel overlaps itself the overlap counts
// twice.
double panel_t::area() const
{
    double sum = 0;
    for (const auto& entry : tris) {
        const flat_tri_t& tri = entry.second;
        sum += triangle_t<2>{tri.p[0], tri.p[1], tri.p[2]}.area();
    }
    return sum;
}

double panel_t::length() const
{
    double sum = 0;
    const size_t n = border.size();
    for (size_t i = 0; i < n; ++i) sum += (border[(i + 1) % n].pos - border[i].pos).length();
    return sum;
}

// Independent of scale: doubling the panel multiplies both area() and l * l by 4.
double panel_t::compactness() const
{
    const double l = length();
    return 12.566370614359172 * area() / (l * l);
}

double panel_t::convexity() const
{
    const size_t n = border.size();
    double sum = 0;
    for (size_t k = 0; k < n; ++k) {
        const flat_vec2& corner = border[(k + 1) % n].pos;
        const flat_vec2 u = (border[(k + 2) % n].pos - corner).unit_vector();
        const flat_vec2 w = (border[k].pos - corner).unit_vector();
        // The clamp keeps rounding from handing acos a value outside its domain, which would give
        // NaN.
        sum += std::acos(std::max(-1.0, std::min(1.0, u.dot(w))));
    }
    // A convex outline's angles add up to (n - 2) times 180 degrees, so it scores pi. acos reads a
    // 270 degree corner as 90, so an L shape of six corners gets 540 / 4 = 135 degrees. init()
    // ensures n is at least 3.
    return sum / static_cast<double>(n - 2);
}

bool panel_t::has_darts() const
{
    const size_t n = border.size();
    // With as many border points as cut edges, no edge is cut on both sides, so there can be no
    // dart.
    if (n == boundary.size()) return false;
    // The same vertex two places on means the border runs out along an edge to its tip and
    // straight back.
    for (size_t i = 0; i < n; ++i)
        if (border[(i + 2) % n].vertex == border[i].vertex) return true;
    return false;
}

bool panel_t::touches_self() const
{
    // Fewer cut edges than border points means some edge is met from both sides. Otherwise a
    // vertex that repeats shows the panel touching itself at a point.
    if (boundary.size() < border.size()) return true;
    std::unordered_set<VertexHandle> seen;
    for (const flat_point_t& point : border)
        if (!seen.insert(point.vertex).second) return true;
    return false;
}

// Works on flat positions, so it can find overlaps that arise from the flattening, whereas
// touches_self compares mesh vertices.
bool panel_t::is_intersect_self() const
{
    polygon_t contour;
    contour.reserve(border.size());
    for (const flat_point_t& point : border) contour.push_back(point.pos);
    return polygon_self_intersects(contour);
}

}  // namespace quillfab
