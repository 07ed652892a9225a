// Cutting quill::TriMesh along edges.

#include "quill/TriMesh.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace quill {

namespace {

using OpenMesh::EdgeHandle;
using OpenMesh::FaceHandle;
using OpenMesh::HalfedgeHandle;
using OpenMesh::VertexHandle;

// Gives the face of halfedge 2e + 1 a new edge of its own, so that the two
// faces of e no longer share it. The two halfedges left without a face are
// linked into the boundary later, when their end vertices are relinked.
EdgeHandle detach_second_face(TriMesh& mesh, EdgeHandle e)
{
    const HalfedgeHandle h0 = mesh.halfedge_handle(e, 0);
    const HalfedgeHandle h1 = mesh.halfedge_handle(e, 1);
    const FaceHandle f1 = mesh.face_handle(h1);
    const HalfedgeHandle prev = mesh.prev_halfedge_handle(h1);
    const HalfedgeHandle next = mesh.next_halfedge_handle(h1);

    // g0 runs like h1 and takes its place in f1; g1 is its free twin.
    const HalfedgeHandle g0 = mesh.new_edge(mesh.from_vertex_handle(h1), mesh.to_vertex_handle(h1));
    const HalfedgeHandle g1 = mesh.opposite_halfedge_handle(g0);
    const EdgeHandle cut = mesh.edge_handle(g0);
    mesh.copy_all_properties(e, cut, true);
    mesh.copy_all_properties(h1, g0, true);
    mesh.copy_all_properties(h0, g1, true);

    mesh.set_next_halfedge_handle(prev, g0);
    mesh.set_next_halfedge_handle(g0, next);
    mesh.set_face_handle(g0, f1);
    if (mesh.halfedge_handle(f1) == h1) mesh.set_halfedge_handle(f1, g0);
    mesh.set_face_handle(h1, FaceHandle());
    mesh.set_face_handle(g1, FaceHandle());
    return cut;
}

// The faces around v grouped into fans: maximal runs of faces joined across
// edges, walked in rotation order. The faces were listed before any cut;
// faces, their corners and opposite halfedges are still whole, only the
// boundary links around v are stale, so the walk uses faces alone.
struct Fan
{
    std::vector<FaceHandle> faces;  // in order: each one's outgoing side is the next one's incoming side
    bool closed = false;
};

HalfedgeHandle outgoing_in_face(const TriMesh& mesh, FaceHandle f, VertexHandle v)
{
    for (HalfedgeHandle h : mesh.fh_range(f))
        if (mesh.from_vertex_handle(h) == v) return h;
    return HalfedgeHandle();
}

std::vector<Fan> fans_around(const TriMesh& mesh, VertexHandle v, std::vector<FaceHandle> faces)
{
    std::sort(faces.begin(), faces.end());
    std::unordered_map<int, HalfedgeHandle> out;  // face index -> its halfedge leaving v
    for (FaceHandle f : faces) out[f.idx()] = outgoing_in_face(mesh, f, v);
    auto successor = [&](FaceHandle f) {
        const FaceHandle g = mesh.face_handle(mesh.opposite_halfedge_handle(out[f.idx()]));
        return g.is_valid() && out.count(g.idx()) ? g : FaceHandle();
    };
    auto predecessor = [&](FaceHandle f) {
        const HalfedgeHandle in = mesh.prev_halfedge_handle(out[f.idx()]);
        const FaceHandle g = mesh.face_handle(mesh.opposite_halfedge_handle(in));
        return g.is_valid() && out.count(g.idx()) ? g : FaceHandle();
    };

    std::vector<Fan> fans;
    std::unordered_set<int> placed;
    for (FaceHandle f : faces) {
        if (placed.count(f.idx())) continue;
        // Back up to the start of f's run (or all the way round a closed fan).
        FaceHandle start = f;
        bool closed = false;
        for (FaceHandle p = predecessor(start); p.is_valid(); p = predecessor(start)) {
            if (p == f) {
                closed = true;
                break;
            }
            start = p;
        }
        Fan fan;
        fan.closed = closed;
        for (FaceHandle g = start; g.is_valid() && !placed.count(g.idx()); g = successor(g)) {
            fan.faces.push_back(g);
            placed.insert(g.idx());
        }
        fans.push_back(fan);
    }
    return fans;
}

// Gives every fan around v a vertex of its own (v keeps the first) and links
// the free halfedges at each one across its gap. Returns the new vertices.
std::vector<VertexHandle> relink_vertex(TriMesh& mesh, VertexHandle v, const std::vector<FaceHandle>& faces)
{
    std::vector<VertexHandle> copies;
    const std::vector<Fan> fans = fans_around(mesh, v, faces);
    for (size_t k = 0; k < fans.size(); ++k) {
        const Fan& fan = fans[k];
        // Taken before any halfedge is moved to a copy of v.
        std::vector<HalfedgeHandle> out;
        for (FaceHandle f : fan.faces) out.push_back(outgoing_in_face(mesh, f, v));
        VertexHandle owner = v;
        if (k > 0) {
            const TriMesh::Point position = mesh.point(v);  // a copy: adding a vertex may move the points
            owner = mesh.add_vertex(position);
            mesh.copy_all_properties(v, owner, true);
            copies.push_back(owner);
        }
        if (owner != v)
            for (HalfedgeHandle h : out) mesh.set_vertex_handle(mesh.prev_halfedge_handle(h), owner);
        if (fan.closed) {
            mesh.set_halfedge_handle(owner, out.front());
            continue;
        }
        // Around the gap the boundary comes in beside the last face and
        // leaves beside the first.
        const HalfedgeHandle free_in = mesh.opposite_halfedge_handle(out.back());
        const HalfedgeHandle free_out = mesh.opposite_halfedge_handle(mesh.prev_halfedge_handle(out.front()));
        if (owner != v) mesh.set_vertex_handle(free_in, owner);
        mesh.set_next_halfedge_handle(free_in, free_out);
        mesh.set_halfedge_handle(owner, free_out);
    }
    return copies;
}

// Cuts all live interior edges of the list; returns the new edge of each cut
// (invalid for an edge that was not cut) and the end vertices with their
// copies.
std::vector<VertexHandle> cut_edges(TriMesh& mesh, const std::vector<EdgeHandle>& edges,
                                    std::vector<EdgeHandle>& new_edges)
{
    // The faces around every end vertex, taken while the rotations are intact.
    std::vector<VertexHandle> ends;
    std::unordered_map<int, std::vector<FaceHandle>> faces_at;
    for (EdgeHandle e : edges) {
        QUILL_ASSERT("quill::TriMesh::separate_edges", e.is_valid() && size_t(e.idx()) < mesh.n_edges());
        QUILL_ASSERT("quill::TriMesh::separate_edges", !mesh.status(e).deleted());
        if (mesh.is_boundary(e)) continue;
        const Vector<VertexHandle, 2> corners = mesh.vertex_handles(e);
        for (int i = 0; i < 2; ++i) {
            const VertexHandle v = corners[i];
            if (faces_at.count(v.idx())) continue;
            ends.push_back(v);
            std::vector<FaceHandle>& faces = faces_at[v.idx()];
            for (FaceHandle f : mesh.vf_range(v)) faces.push_back(f);
        }
    }

    new_edges.clear();
    for (EdgeHandle e : edges) new_edges.push_back(mesh.is_boundary(e) ? EdgeHandle() : detach_second_face(mesh, e));

    std::vector<VertexHandle> result;
    for (VertexHandle v : ends) {
        result.push_back(v);
        for (VertexHandle copy : relink_vertex(mesh, v, faces_at[v.idx()])) result.push_back(copy);
    }
    return result;
}

}  // namespace

std::vector<TriMesh::EdgeHandle> TriMesh::separate_edge(EdgeHandle e)
{
    std::vector<EdgeHandle> cut;
    cut_edges(*this, {e}, cut);
    if (!cut[0].is_valid()) return {e};
    return {e, cut[0]};
}

std::vector<TriMesh::VertexHandle> TriMesh::split_unreached_fans(VertexHandle v, const std::vector<FaceHandle>& faces)
{
    static const char* const function = "quill::TriMesh::split_unreached_fans";
    // A walk that passes every halfedge without closing is a broken mesh.
    const size_t longest = n_halfedges();
    auto cycle_from = [&](HalfedgeHandle start) {
        std::vector<HalfedgeHandle> cycle;
        HalfedgeHandle h = start;
        do {
            QUILL_ASSERT(function, h.is_valid() && from_vertex_handle(h) == v && cycle.size() < longest);
            cycle.push_back(h);
            h = next_halfedge_handle(opposite_halfedge_handle(h));
        } while (h != start);
        return cycle;
    };
    // Taken before any halfedge is moved to a copy of v.
    std::vector<HalfedgeHandle> out;
    for (FaceHandle f : faces) {
        out.push_back(outgoing_in_face(*this, f, v));
        QUILL_ASSERT(function, out.back().is_valid());
    }
    std::unordered_set<int> reached;
    if (halfedge_handle(v).is_valid())
        for (HalfedgeHandle h : cycle_from(halfedge_handle(v))) reached.insert(h.idx());
    std::vector<VertexHandle> copies;
    for (HalfedgeHandle start : out) {
        if (reached.count(start.idx())) continue;
        const std::vector<HalfedgeHandle> cycle = cycle_from(start);
        for (HalfedgeHandle h : cycle) reached.insert(h.idx());
        VertexHandle owner = v;
        if (halfedge_handle(v).is_valid()) {
            const Point position = point(v);  // a copy: adding a vertex may move the points
            owner = add_vertex(position);
            copy_all_properties(v, owner, true);
            for (HalfedgeHandle h : cycle) set_vertex_handle(opposite_halfedge_handle(h), owner);
            copies.push_back(owner);
        }
        set_halfedge_handle(owner, cycle.front());
        adjust_outgoing_halfedge(owner);
    }
    return copies;
}

int TriMesh::split_unreached_fans()
{
    std::vector<size_t> uses(n_vertices(), 0);
    for (FaceHandle f : faces())
        for (VertexHandle v : fv_range(f)) ++uses[size_t(v.idx())];
    // A rotation that reaches fewer faces than use the vertex, or does not
    // close within the walk a complete one needs (which the split then
    // reports), leaves faces out.
    std::unordered_map<int, std::vector<FaceHandle>> unreached;
    std::vector<VertexHandle> vertices_to_split;
    for (VertexHandle v : vertices()) {
        const size_t n = uses[size_t(v.idx())];
        if (n == 0) continue;
        size_t reached = 0, steps = 0;
        const HalfedgeHandle start = halfedge_handle(v);
        HalfedgeHandle h = start;
        if (start.is_valid()) {
            do {
                if (!h.is_valid() || ++steps > 2 * n + 2) break;
                if (face_handle(h).is_valid()) ++reached;
                h = next_halfedge_handle(opposite_halfedge_handle(h));
            } while (h != start);
        }
        if (reached == n && h == start) continue;
        unreached[v.idx()];
        vertices_to_split.push_back(v);
    }
    if (vertices_to_split.empty()) return 0;
    for (FaceHandle f : faces())
        for (VertexHandle v : fv_range(f)) {
            const auto found = unreached.find(v.idx());
            if (found != unreached.end()) found->second.push_back(f);
        }
    int copies = 0;
    for (VertexHandle v : vertices_to_split) copies += int(split_unreached_fans(v, unreached[v.idx()]).size());
    return copies;
}

std::vector<TriMesh::VertexHandle> TriMesh::separate_edges(const std::vector<EdgeHandle>& edges)
{
    std::vector<EdgeHandle> cut;
    return cut_edges(*this, edges, cut);
}

}  // namespace quill
