// Extraction of one level of a level set: every cube of the band whose corners
// change sign is polygonised on its own. The contour is traced on the cube's
// six faces, the face segments are chained into loops and each loop is closed
// by a fan around its centre. Crossing vertices are shared through their grid
// edge, so the cubes' pieces join into one closed surface.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "fab/levelset/detail/levelset_log.h"
#include "fab/levelset/levelset.h"
#include "fab/mesh/mesh_utils.h"
#include "quill/debug.h"

namespace quillfab {

namespace {

using VH = OpenMesh::VertexHandle;
using cell_type = levelset_t::cell_type;
using V3 = quill::Vector<double, 3>;

// A grid edge: the cell at its lower end and its axis (0, 1, 2 for x, y, z).
struct edge_key
{
    int i, j, k, axis;
    bool operator==(const edge_key& o) const { return i == o.i && j == o.j && k == o.k && axis == o.axis; }
};

// The crossing vertex of each grid edge met so far: an open-addressing table
// (linear probing, at most 70 % full) from edge key to vertex index.
class edge_vertex_map
{
public:
    // Room for `expected` keys without growing.
    void reserve(size_t expected)
    {
        size_t capacity = 64;
        while (capacity * 7 < expected * 10) capacity *= 2;
        m_slots.assign(capacity, slot{{0, 0, 0, 0}, -1});
        m_used = 0;
    }

    // The slot of the key: its vertex index, or -1 when it has none yet.
    int& at(const edge_key& key)
    {
        if (10 * (m_used + 1) > 7 * m_slots.size()) grow();
        int& v = probe(key);
        return v;
    }
    void note_added() { ++m_used; }

private:
    struct slot
    {
        edge_key key;
        int vertex;
    };

    static size_t hash(const edge_key& e)
    {
        uint64_t h = static_cast<uint32_t>(e.i) * 0x9E3779B97F4A7C15ull;
        h ^= static_cast<uint32_t>(e.j) * 0xC2B2AE3D27D4EB4Full;
        h ^= static_cast<uint32_t>(e.k) * 0x165667B19E3779F9ull;
        h ^= static_cast<uint64_t>(e.axis) * 0x27D4EB2F165667C5ull;
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 32;
        return static_cast<size_t>(h);
    }

    int& probe(const edge_key& key)
    {
        const size_t mask = m_slots.size() - 1;
        size_t s = hash(key) & mask;
        while (m_slots[s].vertex >= 0 && !(m_slots[s].key == key)) s = (s + 1) & mask;
        m_slots[s].key = key;
        return m_slots[s].vertex;
    }

    void grow()
    {
        std::vector<slot> old(std::max<size_t>(64, 2 * m_slots.size()), slot{{0, 0, 0, 0}, -1});
        old.swap(m_slots);
        for (const slot& s : old)
            if (s.vertex >= 0) probe(s.key) = s.vertex;
    }

    std::vector<slot> m_slots;
    size_t m_used = 0;
};

// Cube edges: lower corner, upper corner, axis.
const int kEdgeCorners[12][2] = {{0, 1}, {0, 2}, {0, 4}, {1, 3}, {1, 5}, {2, 3},
                                 {2, 6}, {3, 7}, {4, 5}, {4, 6}, {5, 7}, {6, 7}};
const int kEdgeAxis[12] = {0, 1, 2, 1, 2, 0, 2, 2, 0, 1, 1, 0};

// Cube faces: corners counter-clockwise from outside, and the cube edge from
// face corner m to face corner m + 1.
const int kFaceCorners[6][4] = {{2, 0, 4, 6}, {3, 7, 5, 1}, {0, 1, 5, 4},
                                {3, 2, 6, 7}, {1, 0, 2, 3}, {6, 4, 5, 7}};
const int kFaceEdges[6][4] = {{1, 2, 9, 6}, {7, 10, 4, 3}, {0, 4, 8, 2},
                              {5, 6, 11, 7}, {0, 1, 5, 3}, {9, 8, 10, 11}};

// Face cases (bit m set: face corner m positive): up to two segments, each
// from one face edge to another; -1 ends the list.
const int kFaceSegments[16][4] = {
    {-1, -1, -1, -1}, {0, 3, -1, -1}, {1, 0, -1, -1}, {1, 3, -1, -1}, {2, 1, -1, -1}, {2, 1, 0, 3},
    {2, 0, -1, -1},   {2, 3, -1, -1}, {3, 2, -1, -1}, {0, 2, -1, -1}, {1, 0, 3, 2},   {1, 2, -1, -1},
    {3, 1, -1, -1},   {0, 1, -1, -1}, {3, 0, -1, -1}, {-1, -1, -1, -1}};

cell_type corner_offset(int corner)
{
    return cell_type(corner & 1, (corner >> 1) & 1, (corner >> 2) & 1);
}

using segment = std::pair<VH, VH>;

// Chains the segments, in the order made, into closed loops (the repeated
// first vertex dropped); calls close(loop) for each.
template <class Close>
void chain_loops(const segment* segments, int count, std::vector<VH>& chain, Close&& close)
{
    bool used[12] = {};
    for (int start = 0; start < count; ++start) {
        if (used[start]) continue;
        used[start] = true;
        chain.clear();
        chain.push_back(segments[start].first);
        chain.push_back(segments[start].second);
        for (int s = start + 1; s < count;) {
            if (used[s]) {
                ++s;
                continue;
            }
            if (segments[s].first == chain.back()) {
                chain.push_back(segments[s].second);
            } else if (segments[s].second == chain.front()) {
                chain.insert(chain.begin(), segments[s].first);
            } else {
                ++s;
                continue;
            }
            used[s] = true;
            s = start + 1;
        }
        if (chain.size() > 1 && chain.front() == chain.back()) chain.pop_back();
        close(chain);
    }
}

}  // namespace

quill::Ref<quill::TriMesh> levelset_t::extract_surface(double iso) const
{
    LEVELSET_LOG << "extracting " << iso << "-isosurface";
    auto mesh = quill::make_ref<quill::TriMesh>();
    edge_vertex_map edge_vertices;
    const bool colours = mesh->has_vertex_colors();

    // Reads the eight corner values of the cube at local cell `local` of brick
    // b, less iso; false when a corner has no value.
    struct brick_neighbourhood
    {
        const grid_type::brick* around[8];
        void load(const grid_type& grid, const grid_type::brick& b)
        {
            const cell_type bkey = grid_type::brick_key(b.base);
            for (int k = 0; k < 8; ++k) around[k] = k == 0 ? &b : grid.find_brick(bkey + corner_offset(k));
        }
        bool corners(const cell_type& c, double iso, double (&value)[8], int& positive) const
        {
            positive = 0;
            const cell_type& base = around[0]->base;
            for (int k = 0; k < 8; ++k) {
                const cell_type corner = c + corner_offset(k);
                int which = 0;
                for (int axis = 0; axis < 3; ++axis)
                    if (corner[axis] >= base[axis] + grid_type::kSide) which |= 1 << axis;
                const grid_type::brick* holder = around[which];
                const int i = grid_type::local_index(corner);
                if (!holder || !((holder->present >> i) & 1)) return false;
                value[k] = holder->value[i] - iso;
                if (value[k] > 0) ++positive;
            }
            return true;
        }
    };

    // A first pass counts what the mesh will hold, so that its arrays and the
    // edge table are made at their final size (no growth by doubling).
    {
        size_t cubes = 0, corners_of_loops = 0, lower_edges = 0;
        brick_neighbourhood hood;
        for (size_t n = 0; n < grid.brick_count(); ++n) {
            const grid_type::brick& b = grid.brick_at(n);
            hood.load(grid, b);
            for (uint64_t bits = b.present; bits; bits &= bits - 1) {
                const cell_type c = grid_type::local_cell(b, __builtin_ctzll(bits));
                double value[8];
                int positive;
                if (!hood.corners(c, iso, value, positive) || positive == 0 || positive == 8) continue;
                ++cubes;
                for (int e = 0; e < 12; ++e)
                    if ((value[kEdgeCorners[e][0]] > 0) != (value[kEdgeCorners[e][1]] > 0)) {
                        ++corners_of_loops;
                        if (e < 3) ++lower_edges;
                    }
            }
        }
        const size_t vertices = lower_edges + cubes + lower_edges / 32 + 64;
        mesh->reserve(vertices, corners_of_loops * 3 / 2, corners_of_loops);
        edge_vertices.reserve(lower_edges + lower_edges / 32 + 64);
    }

    segment segments[12];
    std::vector<VH> chain;
    chain.reserve(16);
    brick_neighbourhood hood;
    for (size_t n = 0; n < grid.brick_count(); ++n) {
        const grid_type::brick& b = grid.brick_at(n);
        hood.load(grid, b);
        for (uint64_t bits = b.present; bits; bits &= bits - 1) {
            const cell_type c = grid_type::local_cell(b, __builtin_ctzll(bits));
            double value[8];
            int positive;
            if (!hood.corners(c, iso, value, positive) || positive == 0 || positive == 8) continue;

            VH edge_vertex[12];
            for (int e = 0; e < 12; ++e) {
                const int a = kEdgeCorners[e][0], bc = kEdgeCorners[e][1];
                if ((value[a] > 0) == (value[bc] > 0)) continue;
                const cell_type ca = c + corner_offset(a);
                int& stored = edge_vertices.at(edge_key{ca[0], ca[1], ca[2], kEdgeAxis[e]});
                if (stored >= 0) {
                    edge_vertex[e] = VH(stored);
                    continue;
                }
                const cell_type cb = c + corner_offset(bc);
                const V3 xa = origin + grid_spacing * V3(ca[0], ca[1], ca[2]);
                const V3 xb = origin + grid_spacing * V3(cb[0], cb[1], cb[2]);
                const double t = (0 - value[a]) / (value[bc] - value[a]);
                const VH v = mesh->add_vertex(quill::to_ovec((1 - t) * xa + t * xb));
                if (colours) mesh->set_color(v, quill::TriMesh::Color(100, 100, 100, 255));
                stored = v.idx();
                edge_vertices.note_added();
                edge_vertex[e] = v;
            }

            int count = 0;
            for (int f = 0; f < 6; ++f) {
                int face_case = 0;
                for (int m = 0; m < 4; ++m)
                    if (value[kFaceCorners[f][m]] > 0) face_case |= 1 << m;
                const int* seg = kFaceSegments[face_case];
                for (int s = 0; s < 4 && seg[s] >= 0; s += 2)
                    segments[count++] = segment(edge_vertex[kFaceEdges[f][seg[s]]], edge_vertex[kFaceEdges[f][seg[s + 1]]]);
            }

            chain_loops(segments, count, chain, [&](const std::vector<VH>& loop) {
                V3 centre(0.0, 0.0, 0.0);
                for (const VH v : loop) centre += quill::to_vector(mesh->point(v));
                centre /= static_cast<double>(loop.size());
                const VH middle = mesh->add_vertex(quill::to_ovec(centre));
                add_fan(*mesh, loop, middle, true);
            });
        }
    }

    for (const auto ei : mesh->edges())
        QUILL_ASSERT("quillfab::levelset_t::extract_surface", !mesh->is_boundary(ei));

    LEVELSET_LOG << "extracted mesh with " << mesh->n_faces() << " faces.";
    return mesh;
}

}  // namespace quillfab
