// Cutting a panel's mesh open along the panel's cut edges, and laying a band
// of faces out along a straight line.

#include <boost/make_shared.hpp>
#include <boost/unordered_set.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "fab/mesh/mesh_utils.h"
#include "fab/panel/panel.h"
#include "quill/Debug.h"

namespace quillfab {

namespace {

using OpenMesh::EdgeHandle;
using OpenMesh::FaceHandle;
using OpenMesh::HalfedgeHandle;
using OpenMesh::VertexHandle;

/// Of an edge with a face on one side only, the half-edge that has it.
HalfedgeHandle interior_halfedge(const quill::TriMesh& mesh, EdgeHandle e)
{
    // A border half-edge has no valid face, so testing one side is enough to choose between the
    // two.
    const HalfedgeHandle h = mesh.halfedge_handle(e, 0);
    return mesh.face_handle(h).is_valid() ? h : mesh.halfedge_handle(e, 1);
}

using vec3 = quill::Vector<double, 3>;

vec3 band_point(const quill::TriMesh& mesh, VertexHandle v)
{
    const auto p = mesh.point(v);
    return vec3(p[0], p[1], p[2]);
}

// The unit normal follows the corner order: it points to the side from which the corners run
// counter-clockwise. The corners must not be collinear, since the cross product is then zero and
// has no direction.
vec3 band_normal(const quill::TriMesh& mesh, FaceHandle f)
{
    const auto c = mesh.vertex_handles(f);
    const vec3 a = band_point(mesh, c[0]);
    return (band_point(mesh, c[1]) - a).cross(band_point(mesh, c[2]) - a).unit_vector();
}

/// A rotation of the plane followed by a translation.
struct band_turn_t
{
    // Radians, counter-clockwise about the origin; the shift is added after the rotation.
    double angle = 0;
    flat_vec2 shift = flat_vec2(0, 0);

    flat_vec2 operator()(const flat_vec2& p) const
    {
        const double c = std::cos(angle), s = std::sin(angle);
        return flat_vec2(c * p[0] - s * p[1], s * p[0] + c * p[1]) + shift;
    }
    /// This transform, then a turn by `by` about `centre`.
    band_turn_t turned(double by, const flat_vec2& centre) const
    {
        // The result maps p to turn(this(p)): the angles add up, and the old shift is itself
        // turned. For a quarter turn about (1, 0), the rotation alone takes the centre to (0, 1),
        // so the shift becomes (1, -1) and the centre lands on (1, 0) again.
        band_turn_t turn;
        turn.angle = by;
        turn.shift = centre - turn(centre);  // the turn's own image of centre, before shifting
        band_turn_t out;
        out.angle = angle + by;
        out.shift = turn(shift);
        return out;
    }
};

/// The direction angle from a's position to b's in a flat triangle.
double flat_edge_angle(const flat_tri_t& tri, VertexHandle a, VertexHandle b)
{
    const flat_vec2 d = tri.point(b).pos - tri.point(a).pos;
    return std::atan2(d[1], d[0]);
}

// The face and vertex handles are kept, so the moved triangle is still asked for its corners by
// the same vertices as before.
flat_tri_t moved_tri(const flat_tri_t& tri, const band_turn_t& t)
{
    flat_tri_t out = tri;
    for (int i = 0; i < 3; ++i) out.p[i] = t(tri.p[i]);
    return out;
}

}  // namespace

boost::shared_ptr<panel_t> panel_t::split_at_boundaries(halfedge_map& opposite) const
{
    const quill::TriMesh& source = *mesh;
    quill::Ref<quill::TriMesh> cut = source.copy();
    // Vertex handles of the copy are the source's; copies made by the split
    // remember their source vertex.
    std::unordered_map<VertexHandle, VertexHandle> origin;
    // Edges are looked up in the source mesh, which knows nothing of the copies, so every vertex
    // of the cut mesh goes through this mapping first.
    const auto source_of = [&](VertexHandle v) {
        const auto found = origin.find(v);
        return found == origin.end() ? v : found->second;
    };
    const auto is_cut = [&](VertexHandle a, VertexHandle b) {
        const EdgeHandle e = source.edge_handle(source_of(a), source_of(b));
        return e.is_valid() && boundary.count(e) > 0;
    };
    std::vector<VertexHandle> cut_vertices;
    for (EdgeHandle e : boundary) {
        const auto ends = source.vertex_handles(e);
        cut_vertices.push_back(ends[0]);
        cut_vertices.push_back(ends[1]);
    }
    // Each vertex must be split once, and sorting makes the order in which copies are created
    // independent of the iteration order of the hash set.
    std::sort(cut_vertices.begin(), cut_vertices.end());
    cut_vertices.erase(std::unique(cut_vertices.begin(), cut_vertices.end()), cut_vertices.end());

    FaceHandle new_root = root;
    std::unordered_set<VertexHandle> split;
    for (VertexHandle v : cut_vertices) {
        // The cuts are collected afresh from the copy at each vertex, because earlier splits
        // replaced faces and with them edges, so source edge indices no longer serve here.
        boost::unordered_set<int> cuts_here;
        for (EdgeHandle e : vertex_edges(*cut, v)) {
            const auto ends = cut->vertex_handles(e);
            if (is_cut(ends[0], ends[1])) cuts_here.insert(e.idx());
        }
        const std::vector<FaceList> fans = vertex_fans_cut(*cut, v, cuts_here);
        // With a single fan the faces stay joined around v and nothing opens there. Otherwise the
        // first fan keeps v and each further fan gets its own copy, so three fans add two
        // vertices.
        if (fans.size() < 2) continue;
        split.insert(v);
        for (size_t k = 1; k < fans.size(); ++k) {
            const quill::TriMesh::Point at = cut->point(v);  // add_vertex may move the points
            const VertexHandle copy = cut->add_vertex(at);
            origin[copy] = source_of(v);
            split.insert(copy);
            for (FaceHandle f : fans[k]) {
                auto corners = cut->vertex_handles(f);
                for (int i = 0; i < 3; ++i)
                    if (corners[i] == v) corners[i] = copy;
                // The old face has to go before its replacement is added, because the two share an
                // edge side that can hold one face only. Passing false keeps vertices left without
                // a face, which the replacement may need as corners.
                cut->delete_face(f, false);
                const FaceHandle g = cut->add_face(corners[0], corners[1], corners[2]);
                QUILL_ASSERT("quillfab::panel_t::split_at_boundaries", g.is_valid());
                if (f == new_root) new_root = g;
            }
        }
    }

    // Compaction renumbers faces, so the root is remembered by its corners. The split deletes no
    // vertex, so the corner handles, and the keys of origin and split, stay usable.
    const auto root_corners = cut->vertex_handles(new_root);
    cut->garbage_collection();
    new_root = FaceHandle();
    for (FaceHandle f : cut->vf_range(root_corners[0])) {
        // The corner list may start at a different corner after compaction, so all three rotations
        // are compared. The cyclic order must agree, which keeps the orientation.
        const auto c = cut->vertex_handles(f);
        for (int i = 0; i < 3; ++i)
            if (c[i] == root_corners[0] && c[(i + 1) % 3] == root_corners[1] && c[(i + 2) % 3] == root_corners[2])
                new_root = f;
    }
    QUILL_ASSERT("quillfab::panel_t::split_at_boundaries", new_root.is_valid());

    // Border edges next to a split vertex, by the source edge they came from.
    std::map<int, std::vector<EdgeHandle>> opened;
    // Take a slit of two cuts u-v-w inside the mesh with only v split: each cut becomes two border
    // edges, one at v and one at its copy, and both are filed under the same source edge. A border
    // edge of the source is filed once and so gets no partner below.
    for (EdgeHandle j : cut->edges()) {
        if (!cut->is_boundary(j)) continue;
        const auto ends = cut->vertex_handles(j);
        if (!split.count(ends[0]) && !split.count(ends[1])) continue;
        const EdgeHandle e = source.edge_handle(source_of(ends[0]), source_of(ends[1]));
        if (e.is_valid()) opened[e.idx()].push_back(j);
    }
    edge_set cut_boundary;
    for (EdgeHandle j : cut->edges()) {
        if (!cut->is_boundary(j)) continue;
        cut_boundary.insert(j);
        const auto ends = cut->vertex_handles(j);
        const EdgeHandle e = source.edge_handle(source_of(ends[0]), source_of(ends[1]));
        if (!e.is_valid()) continue;
        const auto found = opened.find(e.idx());
        if (found == opened.end() || found->second.size() != 2) continue;
        const EdgeHandle other = found->second[0] == j ? found->second[1] : found->second[0];
        // Both edges of a pair come round in this loop, so the mapping ends up in both directions.
        // Entries are added to the caller's map, which is not cleared.
        opposite[interior_halfedge(*cut, j)] = interior_halfedge(*cut, other);
    }
    face_set all;
    for (FaceHandle f : cut->faces()) all.insert(f);
    return boost::make_shared<panel_t>(mesh_ptr(cut), new_root, all, cut_boundary);
}

boost::shared_ptr<panel_t> panel_t::straighten(halfedge_map& correspondence, halfedge_map& wedge_pairs) const
{
    const quill::TriMesh& source = *mesh;
    // A hinge is recognised by the mesh alone, not by the cut edge set, so the mesh must already
    // be open along its cuts; an unopened cut would be followed like a hinge.
    const auto has_face_across = [&](HalfedgeHandle h) {
        return source.face_handle(source.opposite_halfedge_handle(h)).is_valid();
    };
    quill::Ref<quill::TriMesh> band = quill::make_ref<quill::TriMesh>();
    std::unordered_map<VertexHandle, VertexHandle> current, origin;
    // A source vertex can be copied several times. The newest copy is the one later faces attach
    // to, while origin leads from every such copy back to its source.
    const auto add_copy = [&](VertexHandle v) {
        const VertexHandle copy = band->add_vertex(source.point(v));
        current[v] = copy;
        origin[copy] = v;
        return copy;
    };
    std::unordered_set<FaceHandle> wedges;
    tri_map out;
    // The new triangle of a face with the given new corners, each placed at
    // the position its source vertex has in `tri`.
    const auto add_tri = [&](VertexHandle a, VertexHandle b, VertexHandle c, const flat_vec2& pa, const flat_vec2& pb,
                             const flat_vec2& pc) {
        const FaceHandle f = band->add_face(a, b, c);
        QUILL_ASSERT("quillfab::panel_t::straighten", f.is_valid());
        flat_tri_t t(*band, f);
        const VertexHandle corners[3] = {a, b, c};
        const flat_vec2 at[3] = {pa, pb, pc};
        // The face's own corner list need not start at a, so positions are matched by vertex and
        // not by index.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                if (t.v[i] == corners[j]) t.p[i] = at[j];
        out[f] = t;
        return f;
    };

    // Start at the root's first hinge; edge b of the root runs along +x from
    // the root's apex.
    HalfedgeHandle a = source.halfedge_handle(root);
    // After three steps without a hinge the walk is back at its first half-edge, and the check
    // below rejects a lone triangle.
    for (int i = 0; i < 3 && !has_face_across(a); ++i) a = source.next_halfedge_handle(a);
    if (!has_face_across(a)) throw std::runtime_error("panel_t::straighten: the panel is not a band");
    const HalfedgeHandle b = source.next_halfedge_handle(a);
    const flat_tri_t& root_tri = flat_tri(root);
    const VertexHandle apex = source.to_vertex_handle(b);
    band_turn_t t;
    t.angle = -flat_edge_angle(root_tri, apex, source.from_vertex_handle(b));
    const auto rc = source.vertex_handles(root);
    const VertexHandle r0 = add_copy(rc[0]), r1 = add_copy(rc[1]), r2 = add_copy(rc[2]);
    const flat_tri_t root_new = moved_tri(root_tri, t);
    const FaceHandle new_root = add_tri(r0, r1, r2, root_new.point(rc[0]).pos, root_new.point(rc[1]).pos,
                                        root_new.point(rc[2]).pos);
    // Its corners are named by band vertices, whereas triangles from moved_tri keep source
    // vertices; the two must not be asked with each other's handles.
    flat_tri_t prev_new = out.at(new_root);  // corners are new vertices
    FaceHandle prev = root;
    std::unordered_set<FaceHandle> visited = {root};
    const double limit = 0.5235987755982988;  // 30 degrees

    for (;;) {
        a = source.opposite_halfedge_handle(a);
        const FaceHandle c = source.face_handle(a);
        if (!tris.count(c)) throw std::runtime_error("panel_t::straighten: the panel is not a band");
        // A closed ring of faces would otherwise be walked round without end.
        if (!visited.insert(c).second) throw std::runtime_error("panel_t::straighten: the panel is not a band");
        // Finds a free side among the two edges other than the entry hinge. A face without one has
        // three hinges, so the band branches. The last face has two free sides, and the one
        // following the hinge is taken.
        HalfedgeHandle d;
        for (HalfedgeHandle h = source.next_halfedge_handle(a); h != a; h = source.next_halfedge_handle(h))
            if (!has_face_across(h)) {
                d = h;
                break;
            }
        if (!d.is_valid()) throw std::runtime_error("panel_t::straighten: the panel is not a band");
        const VertexHandle s = source.from_vertex_handle(a), e = source.to_vertex_handle(a);
        const VertexHandle d0 = source.from_vertex_handle(d), d1 = source.to_vertex_handle(d);
        // The free side shares one end with the hinge, and its direction is measured from there to
        // the far corner. In the current layout that angle is the deviation from +x.
        const VertexHandle h = d0 == s || d0 == e ? d0 : d1;
        const VertexHandle far = h == d0 ? d1 : d0;
        const flat_tri_t& tri = flat_tri(c);
        const double turn = flat_edge_angle(moved_tri(tri, t), h, far);
        // The rest of the band turns about k, and the gap opens at l. A turn of +40 degrees pivots
        // about e and gives s a second copy.
        const VertexHandle k = turn >= 0 ? e : s;
        const VertexHandle l = k == e ? s : e;
        // These must be read before l is copied: they are the hinge ends of the part already laid
        // out, while s2 and e2 below belong to the part that follows.
        const VertexHandle as = current.at(s), ae = current.at(e);
        const bool turned = std::fabs(turn) > limit;
        VertexHandle w;
        if (turned) {
            // The transform accumulates, so this correction carries over to every later face.
            // Turning about the placed position of k leaves k where the earlier part has it.
            t = t.turned(-turn, t(tri.point(k).pos));
            add_copy(l);
            const double half = std::fabs(turn) / 2;
            const vec3 pk = band_point(source, k), pl = band_point(source, l);
            const vec3 u = (pl - pk).unit_vector();
            const vec3 n = (band_normal(source, c) + band_normal(source, prev)).unit_vector();
            // W is tilted away from the averaged normal by half the turn, at a distance from k
            // that makes each wedge right-angled at W. For a hinge of length 10 and a turn of 60
            // degrees, W lies 8.66 from k and 5 from l, the same lengths as in the flat gap. Both
            // face normals are perpendicular to the hinge, so n is too.
            const vec3 pw = pk + (pl - pk).length() * std::cos(half) * (std::cos(half) * u - std::sin(half) * n);
            w = band->add_vertex(quill::TriMesh::Point(pw[0], pw[1], pw[2]));
        }
        const VertexHandle top = source.to_vertex_handle(source.next_halfedge_handle(a));
        const VertexHandle top_copy = add_copy(top);
        const VertexHandle s2 = current.at(s), e2 = current.at(e);
        const flat_tri_t tri_new = moved_tri(tri, t);
        FaceHandle w1, w2;
        flat_vec2 pw;
        if (turned) {
            // The midpoint between the two flat positions of l, one from the earlier part and one
            // from the turned part, divides the gap into two equal triangles.
            pw = (prev_new.point(l == s ? as : ae).pos + tri_new.point(l).pos) * 0.5;
            // The first wedge joins the earlier part along the old hinge, the second joins the
            // first along the side from W to k, and the face added next joins the second. Each new
            // triangle thus has an edge to attach to, with corners ordered so that shared sides
            // run in opposite directions.
            w1 = add_tri(w, as, ae, pw, prev_new.point(as).pos, prev_new.point(ae).pos);
            w2 = add_tri(e2, s2, w, tri_new.point(e).pos, tri_new.point(s).pos, pw);
            wedges.insert(w1);
            wedges.insert(w2);
        }
        const FaceHandle copy = add_tri(s2, e2, top_copy, tri_new.point(s).pos, tri_new.point(e).pos,
                                        tri_new.point(top).pos);
        if (turned) {
            // Each wedge's side from W towards the copy of a's start, or its
            // free side where that one is shared with the other wedge.
            const auto free_side = [&](FaceHandle f, VertexHandle start) {
                for (HalfedgeHandle x : band->fh_range(f)) {
                    const VertexHandle x0 = band->from_vertex_handle(x), x1 = band->to_vertex_handle(x);
                    if (((x0 == w && x1 == start) || (x0 == start && x1 == w)) &&
                        band->is_boundary(band->opposite_halfedge_handle(x)))
                        return x;
                }
                for (HalfedgeHandle x : band->fh_range(f))
                    if (band->is_boundary(band->opposite_halfedge_handle(x))) return x;
                return HalfedgeHandle();
            };
            // This has to wait until the following face is in place: before that, the second
            // wedge's hinge side would also count as free. Now each wedge has one free side left,
            // from W to its copy of l.
            const HalfedgeHandle p1 = free_side(w1, as), p2 = free_side(w2, s2);
            wedge_pairs[p1] = p2;
            wedge_pairs[p2] = p1;
        }
        prev_new = out.at(copy);
        prev = c;
        HalfedgeHandle next;
        // Faces with three hinges were rejected above, so at most one way on remains; with none,
        // the band ends here.
        for (HalfedgeHandle x = source.next_halfedge_handle(a); x != a; x = source.next_halfedge_handle(x))
            if (has_face_across(x)) {
                next = x;
                break;
            }
        if (!next.is_valid()) break;
        a = next;
    }

    edge_set cuts;
    for (EdgeHandle j : band->edges()) {
        if (!band->is_boundary(j)) continue;
        cuts.insert(j);
        const HalfedgeHandle inside = interior_halfedge(*band, j);
        // Wedge sides match no source edge, and W has no entry in origin, so the lookup below
        // would throw for them.
        if (wedges.count(band->face_handle(inside))) continue;
        const EdgeHandle e = source.edge_handle(origin.at(band->from_vertex_handle(inside)),
                                                origin.at(band->to_vertex_handle(inside)));
        if (!e.is_valid()) continue;
        const HalfedgeHandle h0 = source.halfedge_handle(e, 0);
        correspondence[source.face_handle(h0).is_valid() ? h0 : source.halfedge_handle(e, 1)] = inside;
    }
    // The positions in out are passed on as they are, which preserves the straightened layout;
    // unfolding is not repeated.
    return boost::make_shared<panel_t>(mesh_ptr(band), new_root, out, cuts);
}

}  // namespace quillfab
