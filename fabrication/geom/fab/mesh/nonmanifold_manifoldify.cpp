// Making a NonManifoldMesh manifold: patches and their orientation, zipping
// of sheets along chains of non-manifold edges, splitting of extra fans.

#include <algorithm>
#include <iostream>
#include <queue>

#include "fab/mesh/nonmanifold_mesh.h"

namespace quillfab {

namespace {

using face_t = NonManifoldMesh::face_t;

/// The edges of face f at vertex a (two of them).
inline void add_edges_at(const face_t& f, int32_t a, NonManifoldMesh::id_set& out)
{
    // Edge e[k] runs from v[k] to v[k+1], so corner k lies between e[k] and the edge before it:
    // for k = 0 these are e[0] and e[2]. Any id other than v[0] and v[1] is taken for v[2], so a
    // must be a corner of f.
    const int k = f.v[0] == a ? 0 : (f.v[1] == a ? 1 : 2);
    out.insert(f.e[(k + 2) % 3]);
    out.insert(f.e[k]);
}

// One possible pairing of two sheets along a whole chain: zip is the chain's index, p and q are
// positions in its face lists with p < q. Comparing by score makes the priority queue hand out the
// highest score first.
struct zip_candidate_t
{
    int32_t zip;
    int32_t p;
    int32_t q;
    double score;
    bool operator<(const zip_candidate_t& o) const { return score < o.score; }
};

}  // namespace

void NonManifoldMesh::flip_face(int32_t f)
{
    face_t& F = face_records[f];
    // The key is built from the corners as stored, so the entry leaves under the old order before
    // the swap and returns under the new one after it.
    face_index.erase(face_key{{F.v[0], F.v[1], F.v[2]}});
    std::swap(F.v[1], F.v[2]);
    // The cycle (v0, v1, v2) becomes (v0, v2, v1), whose first edge is the old e[2] and whose last
    // is the old e[0]; e[1] still joins the same two corners and stays.
    std::swap(F.e[0], F.e[2]);
    face_index.emplace(face_key{{F.v[0], F.v[1], F.v[2]}}, f);
}

void NonManifoldMesh::manifoldify(bool zip_sheets, bool verbose)
{
    if (verbose)
        std::cout << "manifoldifying mesh with " << n_faces() << " faces and " << n_vertices() << " vertices."
                  << std::endl;
    // The order matters: zip reads the patch numbers and orientations set here, and the fans below
    // are gathered after zip has recorded its pairs on the edges.
    orient_patches(verbose);
    if (zip_sheets) zip(verbose);

    // Every vertex's fans are taken before any vertex is split; only the
    // vertices with several fans need keeping.
    const int32_t V = int32_t(n_vertices());
    // The fans hold face ids, which split_fan leaves unchanged while it renames corners and edges,
    // so the sets stay usable through all the splits.
    std::vector<std::pair<int32_t, std::vector<id_set>>> to_split;
    for (int32_t i = 0; i < V; ++i) {
        std::vector<id_set> fans = vertex_fans(i);
        if (fans.size() > 1) to_split.emplace_back(i, std::move(fans));
    }
    // The first fan keeps the vertex and each further one moves to a new copy, so a vertex with
    // three fans adds two vertices.
    for (const auto& vf : to_split)
        for (size_t j = 1; j < vf.second.size(); ++j) split_fan(vf.first, vf.second[j]);

    // Edges that still carry more than two faces are reported whatever verbose says, and the mesh
    // is left as it is.
    for (uint64_t e = 0; e < n_edges(); ++e)
        if (edge_records[e].faces.size() > 2) report_nonmanifold_edge(int32_t(e));

    if (verbose)
        std::cout << "produced manifold mesh with " << n_faces() << " faces and " << n_vertices() << " vertices."
                  << std::endl;
}

void NonManifoldMesh::report_nonmanifold_edge(int32_t e) const
{
    const int32_t a = edge_records[e].v[0], b = edge_records[e].v[1];
    std::ostream& os = std::cerr;
    os << "edge " << e << " is still not manifold: \n";
    os << "  incident vertices: [" << a << "," << b << "] (loop: " << (has_loop(a) ? 1 : 0) << " "
       << (has_loop(b) ? 1 : 0) << ")\n";
    for (int32_t x : {a, b}) {
        os << "  vertex " << x << " incident faces: \n";
        for (int32_t f : vertex_faces[x]) {
            const face_t& F = face_records[f];
            os << "    face " << f << ": [" << F.v[0] << "," << F.v[1] << "," << F.v[2] << "]\n";
        }
    }
    os.flush();
}

// Grows each patch by a flood fill over edges with at most two faces, turning a neighbour that
// disagrees with the face it was reached from. Edges with three or more faces are not crossed, so
// they separate patches unless another path joins the two sides.
void NonManifoldMesh::orient_patches(bool verbose)
{
    const uint64_t F = n_faces();
    patches.clear();
    // The faces not yet in a patch, taken lowest id first; the work set is a
    // stack with a membership flag.
    std::vector<char> unvisited(F, 1), in_work(F, 0);
    std::vector<int32_t> work;
    uint64_t cursor = 0;
    for (;;) {
        while (cursor < F && !unvisited[cursor]) ++cursor;
        if (cursor == F) break;
        const int32_t p = int32_t(patches.size());
        id_set G;
        uint64_t flips = 0;
        work.push_back(int32_t(cursor));
        in_work[cursor] = 1;
        while (!work.empty()) {
            const int32_t w = work.back();
            work.pop_back();
            in_work[size_t(w)] = 0;
            G.insert(w);
            face_records[w].patch = p;
            unvisited[size_t(w)] = 0;
            for (int k = 0; k < 3; ++k) {
                const edge_t& d = edge_records[face_records[w].e[k]];
                if (d.faces.size() > 2) continue;
                for (int32_t u : d.faces) {
                    if (u == w || face_records[u].patch == p) continue;
                    // The neighbour is turned before it is pushed, so when it is popped its own
                    // neighbours are compared with its corrected orientation.
                    if (!consistently_oriented(w, u)) {
                        flip_face(u);
                        ++flips;
                    }
                    if (!in_work[size_t(u)]) {
                        in_work[size_t(u)] = 1;
                        work.push_back(u);
                    }
                }
            }
        }
        // The seed's orientation was arbitrary, so if more than half of the faces were turned, the
        // whole patch is turned back. With 5 faces and 3 flips, 3 > 2 turns all five and leaves
        // just 2 changed; with 4 faces and 2 flips nothing more happens.
        if (flips > G.size() / 2)
            for (int32_t f : G) flip_face(f);
        patches.push_back(std::move(G));
    }
    if (verbose) std::cout << "found " << patches.size() << " manifold patches." << std::endl;
}

// Divides the non-manifold edges into chains, each edge in exactly one. zip_faces[z][i] lists the
// faces at edge zip_edges[z][i], and a position in these lists follows the same sheet along the
// whole chain, so one pair of positions names the same two sheets at every edge.
void NonManifoldMesh::find_zips(bool verbose, std::vector<std::vector<int32_t>>& zip_edges,
                                std::vector<std::vector<std::vector<int32_t>>>& zip_faces) const
{
    id_set R;
    for (uint64_t e = 0; e < n_edges(); ++e)
        if (edge_records[e].faces.size() > 2) R.insert(int32_t(e));
    if (verbose) std::cout << "found " << R.size() << " non-manifold edges." << std::endl;

    // Walks around x from (edge, face) across manifold, consistently oriented
    // edges; returns the edge where it stops and leaves the last face in face.
    auto walk = [&](int32_t x, int32_t edge, int32_t& face) {
        // The bound ends a walk that meets no stopping edge. The -1 it then returns equals no edge
        // id, so the chain stops at x.
        const size_t bound = vertex_faces[x].size() + 1;
        for (size_t steps = 0; steps < bound; ++steps) {
            const face_t& q = face_records[face];
            int32_t c = -1;
            for (int k = 0; k < 3; ++k) {
                const int32_t e = q.e[k];
                if (e != edge && (edge_records[e].v[0] == x || edge_records[e].v[1] == x)) {
                    c = e;
                    break;
                }
            }
            const edge_t& rec = edge_records[c];
            if (rec.faces.size() != 2) return c;
            const int32_t r = rec.faces[0] == face ? rec.faces[1] : rec.faces[0];
            // Even an edge with two faces can disagree here, when its patch cannot be oriented as
            // a whole, as with a Moebius strip.
            if (!consistently_oriented(face, r)) return c;
            edge = c;
            face = r;
        }
        return int32_t(-1);
    };

    while (!R.empty()) {
        const int32_t s = *R.begin();
        R.erase(R.begin());
        std::vector<int32_t> C{s};
        std::vector<std::vector<int32_t>> L{edge_records[s].faces};
        bool closed = false;
        for (int direction = 0; direction < 2 && !closed; ++direction) {
            int32_t x = edge_records[s].v[direction];
            if (direction == 1) {
                // Reversing puts s at the back again, so the second pass can extend the chain from
                // the other end of s with the same code.
                std::reverse(C.begin(), C.end());
                std::reverse(L.begin(), L.end());
            }
            for (;;) {
                // A single non-manifold edge at x is the end of the chain, and more than two are a
                // junction; with exactly two the chain can go on.
                const int32_t k = count_nonmanifold_edges(x);
                if (k == 1 || k > 2) break;
                int32_t b = -1;
                for (int32_t e : vertex_edges[x])
                    if (e != C.back() && edge_records[e].faces.size() > 2) {
                        b = e;
                        break;
                    }
                if (b < 0) break;
                // Meeting the front edge again means that the chain is a ring, so the other
                // direction needs no pass.
                if (b == C.front()) {
                    closed = true;
                    break;
                }
                if (!R.count(b)) break;  // joined to this chain elsewhere: stop here
                std::vector<int32_t> M;
                bool through = true;
                for (int32_t f : L.back()) {
                    int32_t face = f;
                    // Every sheet must lead from the last edge to b. M keeps the order of
                    // L.back(), so its entry j continues sheet j.
                    if (walk(x, C.back(), face) != b) {
                        through = false;
                        break;
                    }
                    M.push_back(face);
                }
                if (!through) break;
                C.push_back(b);
                L.push_back(std::move(M));
                R.erase(b);
                const edge_t& eb = edge_records[b];
                x = eb.v[0] == x ? eb.v[1] : eb.v[0];
            }
        }
        zip_edges.push_back(std::move(C));
        zip_faces.push_back(std::move(L));
    }
    if (verbose) std::cout << "found " << zip_edges.size() << " zips." << std::endl;
}

void NonManifoldMesh::zip(bool verbose)
{
    std::vector<std::vector<int32_t>> E;
    std::vector<std::vector<std::vector<int32_t>>> L;
    find_zips(verbose, E, L);

    std::priority_queue<zip_candidate_t> heap;
    for (size_t z = 0; z < E.size(); ++z) {
        // Each list of a chain was made by following the one before it, so all have the length of
        // the first. Three faces give the candidates (0,1), (0,2) and (1,2).
        const int32_t n = int32_t(L[z][0].size());
        for (int32_t p = 0; p < n; ++p)
            for (int32_t q = p + 1; q < n; ++q) {
                double score = 0;
                for (size_t i = 0; i < E[z].size(); ++i) {
                    const edge_t& e = edge_records[E[z][i]];
                    const double length = (positions[e.v[1]] - positions[e.v[0]]).length();
                    // The absolute value keeps the score independent of orientation, which zipping
                    // may still change. With unit normals, an edge of length 2 adds 2 for coplanar
                    // faces and 0 for perpendicular ones.
                    score += std::fabs(face_normal(L[z][i][size_t(p)]).dot(face_normal(L[z][i][size_t(q)]))) * length;
                }
                heap.push({int32_t(z), p, q, score});
            }
    }

    // The edges of each patch that carry a single face. A patch without any
    // is closed: its orientation is that of the solid it bounds, and turning
    // it around to fit a pairing would turn that solid inside out.
    std::vector<uint64_t> open_edges(patches.size(), 0);
    for (uint64_t e = 0; e < n_edges(); ++e)
        if (edge_records[e].faces.size() == 1) ++open_edges[size_t(face_records[edge_records[e].faces[0]].patch)];

    while (!heap.empty()) {
        const zip_candidate_t cand = heap.top();
        heap.pop();
        const auto& zl = L[size_t(cand.zip)];
        const int32_t f = zl[0][size_t(cand.p)], g = zl[0][size_t(cand.q)];
        // Orientation and patch numbers are read anew for each candidate, because earlier zips may
        // have turned or merged the patches.
        const bool c = consistently_oriented(f, g);
        const int32_t P = face_records[f].patch, Q = face_records[g].patch;
        // Turning a patch turns both of its sheets, so a disagreement within one patch cannot be
        // resolved.
        if (P == Q && !c) continue;
        bool p_keeps = patches[size_t(P)].size() >= patches[size_t(Q)].size();
        if (P != Q && !c) {
            // Only an open patch is turned around; two closed ones that
            // disagree are not paired.
            const bool p_closed = open_edges[size_t(P)] == 0, q_closed = open_edges[size_t(Q)] == 0;
            if (p_closed && q_closed) continue;
            // The closed patch keeps its orientation whatever its size, and the open one becomes
            // the donor that is turned.
            if (p_closed != q_closed) p_keeps = p_closed;
        }
        // Nothing has been merged or turned for this candidate yet, so a refusal leaves the
        // patches and pairs as they were.
        if (!can_zip(E[size_t(cand.zip)], zl, cand.p, cand.q)) continue;
        if (P != Q) {
            const int32_t keeper = p_keeps ? P : Q, donor = p_keeps ? Q : P;
            id_set moved;
            // The donor's set is emptied but its slot stays, so the patch numbers stored in other
            // faces remain valid.
            moved.swap(patches[size_t(donor)]);
            for (int32_t u : moved) {
                if (!c) flip_face(u);
                face_records[u].patch = keeper;
                patches[size_t(keeper)].insert(u);
            }
            // Pairs are recorded on edges with more than two faces, so they use up no single-face
            // edge and the counts simply add.
            open_edges[size_t(keeper)] += open_edges[size_t(donor)];
            open_edges[size_t(donor)] = 0;
        }
        for (size_t i = 0; i < E[size_t(cand.zip)].size(); ++i)
            edge_records[E[size_t(cand.zip)][i]].pairs.emplace_back(zl[i][size_t(cand.p)], zl[i][size_t(cand.q)]);
    }
    if (verbose) std::cout << "zipping done." << std::endl;
}

// Decides whether sheets p and q can be paired along the whole chain. It tries the pairs out on
// the edges, but the stored pairs are as before when it returns.
bool NonManifoldMesh::can_zip(const std::vector<int32_t>& edges, const std::vector<std::vector<int32_t>>& faces,
                              int32_t p, int32_t q)
{
    std::unordered_map<int32_t, std::pair<int32_t, int32_t>> proposals;
    id_set X;
    for (size_t i = 0; i < edges.size(); ++i) {
        const int32_t d = faces[i][size_t(p)], g = faces[i][size_t(q)];
        const edge_t& e = edge_records[edges[i]];
        // A face belongs to at most one pair per edge: with (4, 5) recorded, (5, 6) is refused
        // while (6, 7) passes.
        for (const auto& pr : e.pairs)
            if (pr.first == d || pr.second == d || pr.first == g || pr.second == g) return false;
        proposals[edges[i]] = {d, g};
        X.insert(e.v[0]);
        X.insert(e.v[1]);
    }
    id_set B;
    for (int32_t x : X)
        if (would_loop(x, proposals)) B.insert(x);
    // A vertex that would loop is accepted on its own, but not when a neighbour loops too. A
    // neighbour outside X touches no proposed edge, so for it would_loop tells how it stands
    // already.
    for (int32_t x : B)
        for (int32_t y : vertex_edges[x]) {
            const edge_t& e = edge_records[y];
            const int32_t t = e.v[0] == x ? e.v[1] : e.v[0];
            if (B.count(t)) return false;
            if (!X.count(t) && would_loop(t, proposals)) return false;
        }
    return true;
}

bool NonManifoldMesh::would_loop(int32_t x,
                                 const std::unordered_map<int32_t, std::pair<int32_t, int32_t>>& proposals)
{
    std::vector<int32_t> tried;
    for (int32_t y : vertex_edges[x]) {
        auto it = proposals.find(y);
        if (it == proposals.end()) continue;
        // The trial pair goes on the end of the edge's list while has_loop runs, so one pop_back
        // per tried edge removes exactly that pair.
        edge_records[y].pairs.push_back(it->second);
        tried.push_back(y);
    }
    const bool loop = has_loop(x);
    for (int32_t y : tried) edge_records[y].pairs.pop_back();
    return loop;
}

// Moves the listed faces from a to a new copy of a and returns the copy's id. Every face in the
// fan must have a as a corner. Face ids do not change.
int32_t NonManifoldMesh::split_fan(int32_t a, const id_set& fan)
{
    const int32_t n = copy_vertex(a);
    // The edges are collected first, because the loop below changes the edge set of a.
    id_set X;
    for (int32_t f : fan) add_edges_at(face_records[f], a, X);

    for (int32_t y : X) {
        edge_t& edge = edge_records[y];
        // An edge used by the fan alone goes with it: it keeps its id and is indexed again under
        // its new end.
        const bool whole = std::all_of(edge.faces.begin(), edge.faces.end(), [&](int32_t f) { return fan.count(f) > 0; });
        if (whole) {
            edge_index.erase(edge_key{edge.v[0], edge.v[1]});
            (edge.v[0] == a ? edge.v[0] : edge.v[1]) = n;
            edge_index.emplace(edge_key{edge.v[0], edge.v[1]}, y);
            vertex_edges[a].erase(y);
            vertex_edges[n].insert(y);
            continue;
        }
        // Faces outside the fan still need this edge, so it is doubled. With faces 4, 5, 6 and 7,
        // of which 4 and 5 are in the fan, y keeps 6 and 7, while y2 joins the copy to the same
        // far vertex and receives 4 and 5.
        const int32_t y2 = int32_t(edge_records.size());
        edge_t split;
        split.v[0] = edge.v[0] == a ? n : edge.v[0];
        split.v[1] = edge.v[1] == a ? n : edge.v[1];
        edge_records.push_back(split);
        edge_t& e2 = edge_records[y2];
        edge_index.emplace(edge_key{e2.v[0], e2.v[1]}, y2);
        vertex_edges[e2.v[0]].insert(y2);
        vertex_edges[e2.v[1]].insert(y2);

        std::vector<int32_t> stay;
        for (int32_t u : edge.faces) {
            if (!fan.count(u)) {
                stay.push_back(u);
                continue;
            }
            face_t& U = face_records[u];
            for (int k = 0; k < 3; ++k)
                if (U.e[k] == y) {
                    U.e[k] = y2;
                    break;
                }
            e2.faces.push_back(u);
            // A pair that names a moved face is dropped from y and not carried over to y2. The
            // last pair fills the gap, so the order of pairs is not kept.
            for (size_t i = 0; i < edge.pairs.size(); ++i)
                if (edge.pairs[i].first == u || edge.pairs[i].second == u) {
                    edge.pairs[i] = edge.pairs.back();
                    edge.pairs.pop_back();
                    break;
                }
        }
        edge.faces.swap(stay);
    }

    for (int32_t u : fan) {
        face_t& U = face_records[u];
        // As in flip_face, the index entry is removed under the old corners before the rename and
        // added again under the new ones.
        face_index.erase(face_key{{U.v[0], U.v[1], U.v[2]}});
        for (int k = 0; k < 3; ++k)
            if (U.v[k] == a) {
                U.v[k] = n;
                break;
            }
        face_index.emplace(face_key{{U.v[0], U.v[1], U.v[2]}}, u);
        vertex_faces[a].erase(u);
        vertex_faces[n].insert(u);
    }
    return n;
}

}  // namespace quillfab
