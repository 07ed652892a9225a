/*
 * Turns a surface into a single long strip of triangles. one_strip drives the steps: six_subdivide
 * refines the mesh and records which fine edges lie on each input edge, six_panel_info uses that
 * record to walk a band past the first tour's cuts, and the band is then cut open and
 * straightened. The cut set the walk leaves behind defines the band's outline, and half-edge maps
 * carry the pairing of its sides through to the final panel set.
 */
#include "fab/panel/six_strip.h"

#include <boost/make_shared.hpp>

#include <stdexcept>

#include "quill/Debug.h"

namespace quillfab {

using OpenMesh::EdgeHandle;
using OpenMesh::FaceHandle;
using OpenMesh::HalfedgeHandle;
using OpenMesh::VertexHandle;

quill::Ref<quill::TriMesh> six_subdivide(const quill::TriMesh& mesh, sub_edge_map& edges)
{
    quill::Ref<quill::TriMesh> sub = quill::make_ref<quill::TriMesh>();
    std::vector<VertexHandle> copy(mesh.n_vertices()), middle(mesh.n_edges());
    // Vertices are added in the input's order before any others, which is what keeps their indices
    // the same.
    for (VertexHandle v : mesh.vertices()) copy[v.idx()] = sub->add_vertex(mesh.point(v));
    for (EdgeHandle e : mesh.edges()) {
        const auto ends = mesh.vertex_handles(e);
        middle[e.idx()] = sub->add_vertex((mesh.point(ends[0]) + mesh.point(ends[1])) * 0.5);
    }
    const double third = 1.0 / 3.0;
    for (FaceHandle f : mesh.faces()) {
        const auto p = mesh.vertex_handles(f);
        const VertexHandle k = sub->add_vertex((mesh.point(p[0]) + mesh.point(p[1]) + mesh.point(p[2])) * third);
        const HalfedgeHandle a = mesh.halfedge_handle(f);
        const HalfedgeHandle side[3] = {a, mesh.next_halfedge_handle(a),
                                        mesh.next_halfedge_handle(mesh.next_halfedge_handle(a))};
        VertexHandle corner[3], mid[3];
        EdgeHandle input[3];
        for (int i = 0; i < 3; ++i) {
            corner[i] = copy[mesh.from_vertex_handle(side[i]).idx()];
            input[i] = mesh.edge_handle(side[i]);
            mid[i] = middle[input[i].idx()];
        }
        for (int i = 0; i < 3; ++i) {
            const VertexHandle next = corner[(i + 1) % 3];
            // (A_i, M_i, K) then (K, M_i, A_i+1) for the first side, (K, A_i,
            // M_i) then (K, M_i, A_i+1) for the others.
            if (i == 0)
                sub->add_face(corner[0], mid[0], k);
            else
                sub->add_face(k, corner[i], mid[i]);
            // The lookup must follow add_face, because the fine edge exists only once a face uses
            // it. An input edge between two faces ends up with four entries, its two fine edges
            // twice each; six_panel_info puts them in a set, so the repeats do no harm.
            edges[input[i]].push_back(sub->edge_handle(corner[i], mid[i]));
            if (i == 0)
                sub->add_face(k, mid[0], corner[1]);
            else
                sub->add_face(k, mid[i], next);
            edges[input[i]].push_back(sub->edge_handle(mid[i], next));
        }
    }
    return sub;
}

FaceHandle six_panel_info(const quill::Ptr<const quill::TriMesh>& sub_ptr, const std::unordered_set<EdgeHandle>& cut,
                          const sub_edge_map& edges, std::vector<FaceHandle>& faces,
                          std::unordered_set<EdgeHandle>& cuts)
{
    const quill::TriMesh& sub = *sub_ptr;
    for (EdgeHandle e : cut) {
        const auto found = edges.find(e);
        if (found != edges.end()) cuts.insert(found->second.begin(), found->second.end());
    }
    FaceHandle d;
    HalfedgeHandle c;
    for (FaceHandle f : sub.faces()) {
        HalfedgeHandle h = sub.halfedge_handle(f);
        for (int i = 0; i < 3 && !d.is_valid(); ++i, h = sub.next_halfedge_handle(h))
            if (cuts.count(sub.edge_handle(h))) {
                d = f;
                // Starts one half-edge back because the walk advances c before testing it: the
                // first attempt lands on the cut edge itself and is refused, the second tries the
                // edge after it.
                c = sub.prev_halfedge_handle(h);
            }
        if (d.is_valid()) break;
    }
    if (!d.is_valid()) throw std::runtime_error("six_panel_info: the tour has no cut edge to start the strip from");
    faces.push_back(d);
    std::unordered_set<EdgeHandle> crossed;
    FaceHandle b = d;
    // Every move crosses into a face; a walk that moves more often than the
    // fine mesh has half-edges goes round in circles, and a face whose three
    // edges are all blocked ends it.
    size_t moves = 0, idle = 0;
    for (bool done = false; !done;) {
        if (moves > sub.n_halfedges())
            throw std::runtime_error("six_panel_info: the strip walk does not come to an end");
        bool moved = false;
        // After a crossing c is the entry edge, so the two attempts test the face's other two
        // edges in turn. If both are blocked, the next round's first attempt comes back to the
        // entry edge and the walk steps back through it.
        for (int attempt = 0; attempt < 2 && !moved && !done; ++attempt) {
            c = sub.next_halfedge_handle(c);
            const HalfedgeHandle across = sub.opposite_halfedge_handle(c);
            if (cuts.count(sub.edge_handle(c)) || sub.is_boundary(across)) continue;
            const FaceHandle g = sub.face_handle(across);
            // Reaching the start face closes the round. This last edge is not added to crossed, so
            // unless it was crossed earlier it becomes a cut and keeps the band from joining up
            // into a ring.
            if (g == d) {
                done = true;
                break;
            }
            crossed.insert(sub.edge_handle(c));
            faces.push_back(g);
            c = across;
            b = g;
            moved = true;
            ++moves;
        }
        idle = moved ? 0 : idle + 1;
        if (!moved && (b == d || idle > 1)) done = true;
    }
    // Covers the whole fine mesh, so edges the band never came near are cut as well as those along
    // its sides.
    for (EdgeHandle e : sub.edges())
        if (!crossed.count(e)) cuts.insert(e);
    return d;
}

boost::shared_ptr<panel_set_t> one_strip(const quill::Ptr<const quill::TriMesh>& mesh, const panel_set_t& tours,
                                         const panel_set_t::cost_function& cost, int seed)
{
    if (tours.tours.empty()) throw std::runtime_error("one_strip: there is no tour to make the strip from");
    sub_edge_map edges;
    const quill::Ptr<const quill::TriMesh> sub(six_subdivide(*mesh, edges));
    std::vector<FaceHandle> faces;
    std::unordered_set<EdgeHandle> cuts;
    const FaceHandle root = six_panel_info(sub, (*tours.tours.begin())->boundary, edges, faces, cuts);
    // Building a set from faces drops the repeats left by steps back.
    const panel_t band(sub, root, panel_t::face_set(faces.begin(), faces.end()), cuts);
    panel_t::halfedge_map split_map, straight_map, pairs;
    const auto open = band.split_at_boundaries(split_map);
    const auto straight = open->straighten(straight_map, pairs);
    auto out = boost::make_shared<panel_set_t>(straight->mesh, straight, cost, seed);
    const auto mapped = [&](HalfedgeHandle h) {
        const auto found = straight_map.find(h);
        return found == straight_map.end() ? HalfedgeHandle() : found->second;
    };
    // split_map holds half-edges of the opened mesh, while the new set works on the straightened
    // one, so both ends are translated first. They join the wedge pairs that straighten has
    // already put in pairs.
    for (const auto& [h1, h2] : split_map) pairs[mapped(h1)] = mapped(h2);
    out->set_opp_halfedges(pairs);
    return out;
}

}  // namespace quillfab
