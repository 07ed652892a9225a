/*
 * Refines a triangle mesh in place by replacing each triangle that has a curved edge with four,
 * whose new corners lie on the edges' Hermite curves. The given normals and tangents first become
 * one tangent per edge direction. Each level then finds the curved edges, deletes the affected
 * faces, makes shared midpoints, adds the new faces and derives the tangents that the next level
 * reads. The tables are keyed by vertex indices, so these must not change until the last level is
 * done; deleted elements are purged only after that.
 */
#include "quill/amf_format/CurvedTriangles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <vector>

namespace quill {
namespace amf {

namespace {

using VH = TriMesh::VertexHandle;
using FH = TriMesh::FaceHandle;
using Color = TriMesh::Color;

double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double length(const Vec3& a) { return std::sqrt(dot(a, a)); }
Vec3 cross(const Vec3& a, const Vec3& b)
{
    return Vec3(a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]);
}

/// Divided by its length; the zero vector becomes (1, 0, 0).
Vec3 normalised(const Vec3& a)
{
    const double l = length(a);
    return l == 0 ? Vec3(1.0, 0.0, 0.0) : a * (1.0 / l);
}

Vec3 position(const TriMesh& mesh, VH v)
{
    const TriMesh::Point& p = mesh.point(v);
    return Vec3(p[0], p[1], p[2]);
}

// The tables of one subdivision hold several entries per halfedge of meshes of
// millions of faces and are only ever added to: an open-addressing table of
// 64-bit keys (linear probing, no removal) keeps them in two flat arrays.
template <class V>
class FlatTable
{
public:
    // The pointer leads into the value array and holds until the next insertion, which may grow
    // the table. Probing for a missing key ends because at least three slots in ten stay empty.
    V* find(uint64_t key)
    {
        if (m_keys.empty()) {
            return nullptr;
        }
        for (size_t i = slot(key);; i = (i + 1) & m_mask) {
            if (m_keys[i] == key) {
                return &m_values[i];
            }
            if (m_keys[i] == empty) {
                return nullptr;
            }
        }
    }
    const V* find(uint64_t key) const { return const_cast<FlatTable*>(this)->find(key); }

    V& operator[](uint64_t key)
    {
        // Checked before the lookup, so even writing a key already present may grow the table. An
        // unused table has no slots, and 10 > 0 makes the first 64; among those the 45th key
        // forces a doubling, as 450 > 448.
        if ((m_count + 1) * 10 > m_keys.size() * 7) {
            grow();
        }
        size_t i = slot(key);
        for (; m_keys[i] != key; i = (i + 1) & m_mask) {
            if (m_keys[i] == empty) {
                m_keys[i] = key;
                m_values[i] = V();
                ++m_count;
                break;
            }
        }
        return m_values[i];
    }

    void clear()
    {
        // The arrays keep their size for the next level. Old values may stay, since operator[]
        // resets a value when it claims its slot.
        std::fill(m_keys.begin(), m_keys.end(), empty);
        m_count = 0;
    }
    size_t size() const { return m_count; }

private:
    // Marks a free slot, so it must never be used as a key. It equals directed() of two handles
    // with index -1, which no edge of a mesh has.
    static constexpr uint64_t empty = ~uint64_t(0);

    size_t slot(uint64_t key) const
    {
        // Brings the bits of the first vertex, in the upper half of the key, down to the low bits
        // the mask keeps. Otherwise all edges towards one vertex would start probing at the same
        // slot.
        key ^= key >> 33;
        key *= 0xff51afd7ed558ccdull;
        key ^= key >> 33;
        return static_cast<size_t>(key) & m_mask;
    }
    void grow()
    {
        std::vector<uint64_t> keys(std::max<size_t>(64, m_keys.size() * 2), empty);
        std::vector<V> values(keys.size());
        keys.swap(m_keys);
        values.swap(m_values);
        // The size is 64 or a doubling of it, and the mask works only for such a power of two.
        // Reinserting cannot grow the table again, as the old keys fill at most 35% of the new
        // slots.
        m_mask = m_keys.size() - 1;
        m_count = 0;
        for (size_t i = 0; i < keys.size(); ++i) {
            if (keys[i] != empty) {
                (*this)[keys[i]] = values[i];
            }
        }
    }

    std::vector<uint64_t> m_keys;
    std::vector<V> m_values;
    size_t m_mask = 0;
    size_t m_count = 0;
};

// The start index fills the upper half and the end index the lower: 1 to 2 gives 0x100000002, 2 to
// 1 gives 0x200000001. The casts to uint32_t keep the sign of a negative index out of the other
// half.
uint64_t directed(VH a, VH b) { return (uint64_t(uint32_t(a.idx())) << 32) | uint32_t(b.idx()); }
uint64_t undirected(VH a, VH b) { return a.idx() < b.idx() ? directed(a, b) : directed(b, a); }

// The state one subdivision keeps for the whole call.
class Subdivision
{
public:
    explicit Subdivision(TriMesh& mesh) : m_mesh(mesh) {}

    void initial_tangents(const AMFVertexMap& vertices, const AMFNormalMap& normals, const AMFTangentMap& tangents);
    /// One level; false when no edge was curved.
    bool level(int L);

private:
    struct Triple
    {
        FH face;
        VH v[3];
        Color color;
    };

    Vec3 P(VH v) const { return position(m_mesh, v); }
    // The tangent at a of the curve towards b. T(b, a) therefore points back towards a and is
    // negated wherever the curve is followed from a to b. A pair without an entry counts as
    // straight.
    Vec3 T(VH a, VH b) const
    {
        const Vec3* found = m_tangent.find(directed(a, b));
        return found != nullptr ? *found : P(b) - P(a);
    }
    void set(VH a, VH b, const Vec3& t) { m_tangent[directed(a, b)] = t; }
    /// d normalised, times the distance between a and b.
    Vec3 scale_to_chord(const Vec3& d, VH a, VH b) const { return normalised(d) * length(P(b) - P(a)); }

    std::vector<uint64_t> curved_edges() const;
    std::vector<Triple> faces_to_split(const std::vector<uint64_t>& curved) const;
    VH midpoint(VH I, VH J, Vec3& Tk);
    void split_neighbour(VH I, VH J, VH m);
    void add_faces(const Triple& t, const VH m[3]);
    void update_tangents(const Triple& t, const VH m[3], const Vec3 Tm[3], const Vec3 N[3]);

    TriMesh& m_mesh;
    // Entries of split edges stay, because the face across such an edge still reads them later in
    // the same level.
    FlatTable<Vec3> m_tangent;
    // Per level: the midpoint of an edge and the negated curve derivative
    // there, as the face that made it computed it.
    struct Midpoint
    {
        VH vertex;
        Vec3 negatedTangent;
    };
    FlatTable<Midpoint> m_midpoint;
    size_t m_newFaces = 0;
};

void Subdivision::initial_tangents(const AMFVertexMap& vertices, const AMFNormalMap& normals,
                                   const AMFTangentMap& tangents)
{
    boost::unordered_map<int, int> amfIndex;  // mesh vertex -> AMF index
    for (const auto& entry : vertices) {
        amfIndex[entry.second.idx()] = entry.first;
    }
    // Each edge comes up once per direction, so both ends get a tangent. A given tangent wins over
    // the normal at the start vertex; with neither, the chord makes that end straight.
    for (const auto h : m_mesh.halfedges()) {
        const VH H = m_mesh.from_vertex_handle(h);
        const VH G = m_mesh.to_vertex_handle(h);
        const auto I = amfIndex.find(H.idx());
        const auto J = amfIndex.find(G.idx());
        const Vec3 chord = P(G) - P(H);
        Vec3 t = chord;
        if (I != amfIndex.end() && J != amfIndex.end()) {
            const auto given = tangents.find(std::make_pair(I->second, J->second));
            const auto normal = normals.find(I->second);
            if (given != tangents.end()) {
                t = given->second;
            } else if (normal != normals.end()) {
                t = tangent_from_normal(normal->second, chord);
            }
        } else if (I != amfIndex.end()) {
            const auto normal = normals.find(I->second);
            if (normal != normals.end()) {
                t = tangent_from_normal(normal->second, chord);
            }
        }
        set(H, G, t);
    }
}

std::vector<uint64_t> Subdivision::curved_edges() const
{
    std::vector<uint64_t> curved;
    for (const auto e : m_mesh.edges()) {
        const Vector<VH, 2> ends = m_mesh.vertex_handles(e);
        const VH v0 = ends[0];
        const VH v1 = ends[1];
        const Vec3 c = P(v1) - P(v0);
        const Vec3 t0 = T(v0, v1);
        const Vec3 t1 = T(v1, v0);
        // An end is straight when the cosine between tangent and chord exceeds 0.9999999999, an
        // angle below about 0.000014 radians. The tangent's length plays no part: one along the
        // chord but twice as long is still straight.
        const double k = length(c) * 0.9999999999;
        const bool straight = dot(c, t0) > length(t0) * k && dot(c, -t1) > length(t1) * k;
        if (!straight) {
            // Both directions are stored so that a face finds the edge whichever way its winding
            // follows it; level() halves the count for its message.
            curved.push_back(directed(v0, v1));
            curved.push_back(directed(v1, v0));
        }
    }
    return curved;
}

std::vector<Subdivision::Triple> Subdivision::faces_to_split(const std::vector<uint64_t>& curved) const
{
    FlatTable<char> set;
    for (const uint64_t key : curved) {
        set[key] = 1;
    }
    const bool colours = m_mesh.has_face_colors();
    std::vector<Triple> split;
    for (const auto f : m_mesh.faces()) {
        const Vector<VH, 3> v = m_mesh.vertex_handles(f);
        if (set.find(directed(v[0], v[1])) || set.find(directed(v[1], v[2])) || set.find(directed(v[2], v[0]))) {
            // The colour is copied now because level() deletes the face before its replacements
            // are added.
            Triple t{f, {v[0], v[1], v[2]}, colours ? m_mesh.color(f) : Color(0, 0, 0, 0)};
            split.push_back(t);
        }
    }
    return split;
}

// The midpoint of edge I-J: the one a neighbour already made, or a new vertex
// on the edge's Hermite curve. Tk gets the curve's derivative at it, in the
// direction I to J.
VH Subdivision::midpoint(VH I, VH J, Vec3& Tk)
{
    const uint64_t key = undirected(I, J);
    // The second request comes from the face across, which follows the edge from J to I. Sharing
    // the vertex keeps the two refined faces joined.
    if (const Midpoint* made = m_midpoint.find(key)) {
        Tk = made->negatedTangent;
        return made->vertex;
    }
    const Vec3 P0 = P(I);
    const Vec3 P1 = P(J);
    const Vec3 T0 = T(I, J);
    const Vec3 T1 = -T(J, I);
    // At 0.5 this is the middle of the chord plus (T0 - T1) / 8: from (0, 0, 0) to (8, 0, 0) with
    // T0 = (8, 8, 0) and T1 = (8, -8, 0) it gives (4, 2, 0).
    const Vec3 p = hermite_point(0.5, P0, P1, T0, T1);
    Tk = hermite_tangent(0.5, P0, P1, T0, T1);
    const VH m = m_mesh.add_vertex(TriMesh::Point(p[0], p[1], p[2]));
    if (m_mesh.has_vertex_colors()) {
        const Color a = m_mesh.color(I);
        const Color b = m_mesh.color(J);
        Color c;
        for (int i = 0; i < 4; ++i) {
            c[i] = static_cast<unsigned char>((int(a[i]) + int(b[i])) / 2);
        }
        m_mesh.set_color(m, c);
    }
    // Stored negated: the face across the edge runs it the other way.
    m_midpoint[key] = Midpoint{m, -Tk};
    split_neighbour(I, J, m);
    return m;
}

// A face across I-J that is not being split is halved at the midpoint, over a
// straight new edge to its third vertex.
void Subdivision::split_neighbour(VH I, VH J, VH m)
{
    // Without the halving, the midpoint would lie beside an edge of the remaining face without
    // being its corner, which leaves a crack. When no face remains across the edge, there is
    // nothing to halve.
    const auto e = m_mesh.edge_handle(I, J);
    if (!e.is_valid()) {
        return;
    }
    const FH f = m_mesh.valid_face_handle(e);
    if (!f.is_valid()) {
        return;
    }
    VH Q;
    const Vector<VH, 3> corners = m_mesh.vertex_handles(f);
    for (int i = 0; i < 3; ++i) {
        if (corners[i] != I && corners[i] != J) {
            Q = corners[i];
        }
    }
    const bool colours = m_mesh.has_face_colors();
    const Color colour = colours ? m_mesh.color(f) : Color(0, 0, 0, 0);
    m_mesh.split(e, m);
    if (colours) {
        // The new faces of the current triangle are added only after its three midpoints exist, so
        // the faces around m are just the halves of the neighbour.
        for (const auto g : m_mesh.vf_range(m)) {
            m_mesh.set_color(g, colour);
        }
    }
    if (Q.is_valid()) {
        set(m, Q, P(Q) - P(m));
        set(Q, m, P(m) - P(Q));
    }
}

void Subdivision::add_faces(const Triple& t, const VH m[3])
{
    // m[k] lies between corner k and corner k + 1. Three triangles sit at the corners and one in
    // the middle, all wound like the original.
    const VH quads[4][3] = {{t.v[0], m[0], m[2]}, {m[0], t.v[1], m[1]}, {m[2], m[0], m[1]}, {m[2], m[1], t.v[2]}};
    const bool colours = m_mesh.has_face_colors();
    for (const auto& q : quads) {
        const FH f = m_mesh.add_face(q[0], q[1], q[2]);
        if (f.is_valid() && colours) {
            m_mesh.set_color(f, t.color);  // a face the mesh refused gets none
        }
        ++m_newFaces;
    }
}

// Sets both directions of nine edges: the six halves of the old edges and the three inner ones,
// each tangent as long as its new chord. These lengths fit the shorter edges; the old, longer
// tangents would bulge the next level's curves too far.
void Subdivision::update_tangents(const Triple& t, const VH m[3], const Vec3 Tm[3], const Vec3 N[3])
{
    const VH v0 = t.v[0], v1 = t.v[1], v2 = t.v[2];
    const VH m0 = m[0], m1 = m[1], m2 = m[2];
    // Along the old edges each end keeps its direction with the new length.
    const Vec3 T01 = T(v0, v1), T02 = T(v0, v2), T10 = T(v1, v0), T12 = T(v1, v2), T21 = T(v2, v1),
               T20 = T(v2, v0);
    set(v0, m0, scale_to_chord(T01, v0, m0));
    set(v0, m2, scale_to_chord(T02, v0, m2));
    set(v1, m0, scale_to_chord(T10, v1, m0));
    set(v1, m1, scale_to_chord(T12, v1, m1));
    set(v2, m1, scale_to_chord(T21, v2, m1));
    set(v2, m2, scale_to_chord(T20, v2, m2));
    // At the midpoints, along the curve.
    set(m0, v0, scale_to_chord(-Tm[0], m0, v0));
    set(m0, v1, scale_to_chord(Tm[0], m0, v1));
    set(m1, v1, scale_to_chord(-Tm[1], m1, v1));
    set(m1, v2, scale_to_chord(Tm[1], m1, v2));
    set(m2, v2, scale_to_chord(-Tm[2], m2, v2));
    set(m2, v0, scale_to_chord(Tm[2], m2, v0));
    // Across the face, between midpoints, from the midpoint normals.
    set(m0, m1, tangent_from_normal(N[0], P(m1) - P(m0)));
    set(m1, m0, tangent_from_normal(N[1], P(m0) - P(m1)));
    set(m1, m2, tangent_from_normal(N[1], P(m2) - P(m1)));
    set(m2, m1, tangent_from_normal(N[2], P(m1) - P(m2)));
    set(m2, m0, tangent_from_normal(N[2], P(m0) - P(m2)));
    set(m0, m2, tangent_from_normal(N[0], P(m2) - P(m0)));
}

bool Subdivision::level(int L)
{
    std::cout << "level " << L << std::endl;
    const std::vector<uint64_t> curved = curved_edges();
    std::cout << "found " << curved.size() / 2 << " curved edges. " << std::endl;
    if (curved.empty()) {
        return false;
    }
    const std::vector<Triple> split = faces_to_split(curved);
    // All these faces go before the first midpoint is made, which lets split_neighbour take a face
    // it still finds for one that stays.
    for (const Triple& t : split) {
        m_mesh.delete_face(t.face, false);  // its vertices stay, isolated or not
    }
    m_midpoint.clear();
    m_newFaces = 0;
    for (const Triple& t : split) {
        VH m[3];
        Vec3 Tm[3];
        Vec3 N[3];
        for (int k = 0; k < 3; ++k) {
            const VH I = t.v[k];
            const VH J = t.v[(k + 1) % 3];
            const VH O = t.v[(k + 2) % 3];
            m[k] = midpoint(I, J, Tm[k]);
            const Vec3 n = cross(T(I, J), T(I, O)) + cross(-T(J, I), T(J, O));
            const Vec3 along = normalised(Tm[k]);
            // The two cross products keep the part of n perpendicular to the curve: n along (0, 0,
            // 1) and a curve along (1, 0, 0) give the binormal (0, 1, 0) and N = (0, 0, 1).
            const Vec3 binormal = normalised(cross(normalised(n), along));
            N[k] = normalised(cross(along, binormal));
        }
        add_faces(t, m);
        update_tangents(t, m, Tm, N);
    }
    std::cout << m_newFaces << " new faces." << std::endl;
    m_mesh.update_face_normals();
    m_mesh.update_vertex_normals();
    return true;
}

}  // namespace

Vec3 hermite_point(double t, const Vec3& P0, const Vec3& P1, const Vec3& T0, const Vec3& T1)
{
    const double t2 = t * t;
    const double t3 = t2 * t;
    const double h00 = 2 * t3 - 3 * t2 + 1;
    const double h10 = t3 - 2 * t2 + t;
    const double h01 = 3 * t2 - 2 * t3;
    const double h11 = t3 - t2;
    return P0 * h00 + T0 * h10 + P1 * h01 + T1 * h11;
}

// Differentiates the weights of hermite_point by t. When T0 and T1 both equal the chord c, the
// result at 0.5 is 1.5c - 0.5c = c.
Vec3 hermite_tangent(double t, const Vec3& P0, const Vec3& P1, const Vec3& T0, const Vec3& T1)
{
    const double t2 = t * t;
    const double h00 = 6 * t2 - 6 * t;
    const double h10 = 3 * t2 - 4 * t + 1;
    const double h01 = 6 * t - 6 * t2;
    const double h11 = 3 * t2 - 2 * t;
    return P0 * h00 + T0 * h10 + P1 * h01 + T1 * h11;
}

Vec3 tangent_from_normal(const Vec3& n, const Vec3& e)
{
    // The double cross product removes the part of e along n, whatever the length of n: n = (0, 0,
    // 1) and e = (3, 0, 4) give the direction (1, 0, 0) and the result (5, 0, 0).
    return normalised(cross(n, cross(normalised(e), n))) * length(e);
}

void subdivide_curved_triangles(TriMesh& mesh, const AMFVertexMap& vertices, const AMFNormalMap& normals,
                                const AMFTangentMap& tangents, int levels)
{
    if (levels < 1) {
        return;
    }
    // Comes before the check for curvature data, so a mesh with nothing to refine still gets its
    // normals computed.
    mesh.request_vertex_normals();
    mesh.request_face_normals();
    mesh.update_face_normals();
    mesh.update_vertex_normals();
    std::cout << "subdividing with " << normals.size() << " normals and " << tangents.size()
              << " tangents defined. " << std::endl;
    if (normals.empty() && tangents.empty()) {
        return;
    }
    Subdivision subdivision(mesh);
    subdivision.initial_tangents(vertices, normals, tangents);
    for (int L = levels; L >= 1; --L) {
        // A level that finds no curved edge changes nothing, so further levels would find none
        // either.
        if (!subdivision.level(L)) {
            break;
        }
    }
    // Removes the elements marked deleted and may move others, so handles taken earlier can no
    // longer be relied on.
    mesh.garbage_collection();
}

}  // namespace amf
}  // namespace quill
