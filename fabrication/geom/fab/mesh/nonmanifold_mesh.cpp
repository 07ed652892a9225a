/*
 * Keeps triangles, edges and vertices as numbered records that refer to each other by id, and
 * answers questions about the surface around a vertex. Creating a face also finds or creates its
 * edges by key and enters it in the incidence lists, which the walks later rely on. A single step
 * across an edge is the base for grouping a vertex's faces into fans, and the fans in turn serve
 * the loop test. Once the topology is released, these queries can no longer be used.
 */
#include "fab/mesh/nonmanifold_mesh.h"

#include <algorithm>
#include <cmath>

namespace quillfab {

namespace {

inline uint64_t mix(uint64_t x)
{
    // splitmix64 finaliser: spreads consecutive ids over all bits.
    x += 0x9e3779b97f4a7c15ull;
    // A product carries bits only upwards, so the shifts fold the high half back down before and
    // after each multiplication.
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

/// The edges of face f that end at vertex a: the one arriving, then the one
/// leaving.
inline std::pair<int32_t, int32_t> edges_at(const NonManifoldMesh::face_t& f, int32_t a)
{
    // Vertex a must be a corner of f, since anything else falls through to k = 2. For v = (7, 4,
    // 9) and a = 4, k is 1 and the result is e[0] (7 to 4), then e[1] (4 to 9).
    const int k = f.v[0] == a ? 0 : (f.v[1] == a ? 1 : 2);
    return {f.e[(k + 2) % 3], f.e[k]};
}

}  // namespace

size_t NonManifoldMesh::edge_key_hash::operator()(const edge_key& k) const
{
    // Sorting the ends gives (5, 2) and (2, 5) one hash, as their equality demands.
    const uint32_t lo = uint32_t(std::min(k.a, k.b)), hi = uint32_t(std::max(k.a, k.b));
    return size_t(mix((uint64_t(hi) << 32) | lo));
}

bool NonManifoldMesh::face_key::operator==(const face_key& o) const
{
    // (1, 2, 3) equals (2, 3, 1) but not (1, 3, 2), so a reversed face needs a lookup of its own.
    for (int r = 0; r < 3; ++r)
        if (v[0] == o.v[r] && v[1] == o.v[(r + 1) % 3] && v[2] == o.v[(r + 2) % 3]) return true;
    return false;
}

size_t NonManifoldMesh::face_key_hash::operator()(const face_key& k) const
{
    // Hashing starts at the smallest id so that rotations agree: (7, 2, 5) gives r = 1 and is
    // hashed as 2, 5, 7. This needs three different ids, which add_face checks before it builds a
    // key.
    const int r = (k.v[0] < k.v[1] && k.v[0] < k.v[2]) ? 0 : (k.v[1] < k.v[2] ? 1 : 2);
    const uint64_t h = mix((uint64_t(uint32_t(k.v[r])) << 32) | uint32_t(k.v[(r + 1) % 3]));
    return size_t(mix(h ^ uint32_t(k.v[(r + 2) % 3])));
}

NonManifoldMesh::NonManifoldMesh() = default;
NonManifoldMesh::~NonManifoldMesh() = default;

int32_t NonManifoldMesh::add_vertex(const point_type& p)
{
    // The four per-vertex arrays grow together, so one id indexes them all.
    const int32_t id = int32_t(positions.size());
    vertex_origin.push_back(id);
    vertex_edges.push_back(small_id_set());
    vertex_faces.push_back(small_id_set());
    positions.push_back(p);
    return id;
}

int32_t NonManifoldMesh::copy_vertex(int32_t a)
{
    const int32_t id = int32_t(positions.size());
    const point_type p = positions[a];
    // The origin is passed on, not the id of a: if 10 is a copy of 3, a copy of 10 also has origin
    // 3.
    vertex_origin.push_back(vertex_origin[a]);
    vertex_edges.push_back(small_id_set());
    vertex_faces.push_back(small_id_set());
    positions.push_back(p);
    return id;
}

int32_t NonManifoldMesh::add_face(int32_t a, int32_t b, int32_t c)
{
    if (a == -1 || b == -1 || c == -1 || a == b || b == c || a == c) return -1;
    // With rotations equal, these two keys cover all six orders of the corners. Every refusal
    // comes before the first write, so a refused face leaves no stray edges.
    if (face_index.count(face_key{{a, b, c}}) || face_index.count(face_key{{a, c, b}})) return -1;

    const int32_t f = int32_t(face_records.size());
    face_t rec;
    rec.v[0] = a, rec.v[1] = b, rec.v[2] = c;
    rec.e[0] = rec.e[1] = rec.e[2] = -1;
    face_records.push_back(rec);
    face_index.emplace(face_key{{a, b, c}}, f);

    face_t& face = face_records[f];
    for (int k = 0; k < 3; ++k) {
        const int32_t p = face.v[k], q = face.v[(k + 1) % 3];
        int32_t e;
        auto it = edge_index.find(edge_key{p, q});
        if (it != edge_index.end()) {
            e = it->second;
        } else {
            e = int32_t(edge_records.size());
            edge_t edge;
            edge.v[0] = p, edge.v[1] = q;
            edge_records.push_back(edge);
            edge_index.emplace(edge_key{p, q}, e);
            vertex_edges[p].insert(e);
            vertex_edges[q].insert(e);
        }
        std::vector<int32_t>& on_edge = edge_records[e].faces;
        if (std::find(on_edge.begin(), on_edge.end(), f) == on_edge.end()) on_edge.push_back(f);
        face.e[k] = e;
        vertex_faces[p].insert(f);
    }
    return f;
}

bool NonManifoldMesh::consistently_oriented(int32_t f, int32_t g) const
{
    const face_t& F = face_records[f];
    const face_t& G = face_records[g];
    // For F = (1, 2, 3), a G of (2, 1, 4) runs the shared edge backwards and gives true, while (1,
    // 2, 4) gives false.
    for (int k = 0; k < 3; ++k) {
        const int32_t a = F.v[k], b = F.v[(k + 1) % 3];
        for (int j = 0; j < 3; ++j) {
            const int32_t c = G.v[j], d = G.v[(j + 1) % 3];
            if (a == d && b == c) return true;
            if (a == c && b == d) return false;
        }
    }
    return false;
}

NonManifoldMesh::point_type NonManifoldMesh::face_normal(int32_t f) const
{
    const face_t& F = face_records[f];
    const point_type& p0 = positions[F.v[0]];
    const point_type n = (positions[F.v[1]] - p0).cross(positions[F.v[2]] - p0);
    const double len = n.length();
    if (len != 0) return n / len;  // a NaN length also divides
    return point_type(1.0, 0.0, 0.0);
}

int32_t NonManifoldMesh::count_nonmanifold_edges(int32_t a) const
{
    int32_t n = 0;
    for (int32_t e : vertex_edges[a])
        if (edge_records[e].faces.size() > 2) ++n;
    return n;
}

// On entry, edge is the one just crossed into face. Both are changed only when the step succeeds,
// so a failed step leaves the caller's position intact.
bool NonManifoldMesh::step_around(int32_t a, int32_t& edge, int32_t& face) const
{
    const face_t& q = face_records[face];
    int32_t d = -1;
    for (int k = 0; k < 3; ++k) {
        const int32_t e = q.e[k];
        if (e == edge) continue;
        const edge_t& rec = edge_records[e];
        if (rec.v[0] == a || rec.v[1] == a) {
            d = e;
            break;
        }
    }
    if (d < 0) return false;
    const edge_t& rec = edge_records[d];
    // Two faces are neighbours only if their orientations agree, and pairs are not consulted here.
    // With any other count, only a zipped pair leads onwards, so an unpaired boundary edge ends
    // the walk.
    if (rec.faces.size() == 2) {
        const int32_t r = rec.faces[0] == face ? rec.faces[1] : rec.faces[0];
        if (!consistently_oriented(face, r)) return false;
        edge = d;
        face = r;
        return true;
    }
    for (const auto& pr : rec.pairs) {
        if (pr.first == face || pr.second == face) {
            face = pr.first == face ? pr.second : pr.first;
            edge = d;
            return true;
        }
    }
    return false;
}

std::vector<NonManifoldMesh::id_set> NonManifoldMesh::vertex_fans(int32_t a) const
{
    std::vector<id_set> fans;
    id_set rest(vertex_faces[a].begin(), vertex_faces[a].end());
    while (!rest.empty()) {
        const int32_t s = *rest.begin();
        rest.erase(rest.begin());
        id_set fan{s};
        const auto lh = edges_at(face_records[s], a);
        const int32_t l = lh.first, h = lh.second;

        // Forward across h; a walk that comes back to (l, s) closes the fan.
        // A walk that runs into a face already in the fan elsewhere (possible
        // through zipped pairs) ends there instead of circling forever.
        bool closed = false;
        // Starting as if s had been entered through l makes the first step cross h.
        int32_t edge = l, face = s;
        while (step_around(a, edge, face)) {
            if (edge == l && face == s) {
                closed = true;
                break;
            }
            if (!fan.insert(face).second) break;
            rest.erase(face);
        }
        // An open fan may have been seeded in its middle, so a second walk leaves s through l to
        // collect the other side.
        if (!closed) {
            edge = h, face = s;
            while (step_around(a, edge, face)) {
                if (!fan.insert(face).second) break;
                rest.erase(face);
            }
        }
        fans.push_back(std::move(fan));
    }
    return fans;
}

bool NonManifoldMesh::has_loop(int32_t a) const
{
    for (const id_set& fan : vertex_fans(a)) {
        id_set edges;
        for (int32_t f : fan) {
            const auto lh = edges_at(face_records[f], a);
            edges.insert(lh.first);
            edges.insert(lh.second);
        }
        for (int32_t e : edges) {
            const edge_t& rec = edge_records[e];
            if (rec.faces.size() <= 2) continue;
            int n = 0;
            for (int32_t f : rec.faces)
                if (fan.count(f)) ++n;
            // A zipped pair puts two faces of a crowded edge in one fan, which is allowed; a third
            // means the fan meets that edge again.
            if (n > 2) return true;
        }
    }
    return false;
}

uint64_t NonManifoldMesh::release_topology()
{
    // Counted first, because the records are gone by the return.
    const uint64_t edges = edge_records.size();
    vertex_faces.clear();
    vertex_edges.clear();
    vertex_origin.clear();
    // The faces stay, but their e[k] now refer to no record.
    edge_records.clear();
    edge_index.clear();
    face_index.clear();
    // Swapping with an empty vector gives up the capacity too, which clear() would keep.
    std::vector<id_set>().swap(patches);
    return edges;
}

}  // namespace quillfab
