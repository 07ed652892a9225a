// Extraction of one level of a level set: every cube of the band whose corners
// change sign is polygonised on its own. The contour is traced on the cube's
// six faces, the face segments are chained into loops and each loop is closed
// by a fan around its centre. Crossing vertices are shared through their grid
// edge, so the cubes' pieces join into one closed surface.

#include <algorithm>
#include <array>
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

int popcount(uint64_t x)
{
    return levelset_t::grid_type::popcount(x);
}

// The crossing vertex of every grid edge that the level crosses. Such an edge
// joins two cells of the band, and its lower cell lies in one of the grid's
// bricks: a first pass sets one bit per cell and axis of each brick for the
// crossing edges, and the vertices of a brick's crossings then sit side by
// side in one array, axis by axis in the order of those bits (no hashing,
// four bytes per crossing and 40 per brick).
class edge_vertex_table
{
public:
    explicit edge_vertex_table(size_t bricks) : m_bricks(bricks) {}

    void mark(size_t brick, int cell, int axis) { m_bricks[brick].bits[axis] |= uint64_t(1) << cell; }

    // After the marks: makes one slot (-1: no vertex yet) per marked edge and
    // answers how many there are.
    size_t finish()
    {
        size_t n = 0;
        for (auto& b : m_bricks)
            for (int axis = 0; axis < 3; ++axis) {
                b.first[axis] = static_cast<uint32_t>(n);
                n += static_cast<size_t>(popcount(b.bits[axis]));
            }
        m_vertex.assign(n, -1);
        return n;
    }

    // The vertex slot of a marked edge.
    int& at(size_t brick, int cell, int axis)
    {
        const brick_bits& b = m_bricks[brick];
        return m_vertex[b.first[axis] + static_cast<uint32_t>(popcount(b.bits[axis] & ((uint64_t(1) << cell) - 1)))];
    }

private:
    struct brick_bits
    {
        uint64_t bits[3] = {0, 0, 0};  ///< bit i of bits[a]: the edge along axis a from local cell i
        uint32_t first[3] = {0, 0, 0};  ///< slot of the brick's first crossing along each axis
    };
    std::vector<brick_bits> m_bricks;
    std::vector<int> m_vertex;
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

// A contour segment on a cube face, from one cube edge to another.
using segment = std::pair<int, int>;

// The contour segments of a cube on its six faces, in face order; answers
// their number.
int cube_segments(const double (&value)[8], segment (&segments)[12])
{
    int count = 0;
    for (int f = 0; f < 6; ++f) {
        int face_case = 0;
        for (int m = 0; m < 4; ++m)
            if (value[kFaceCorners[f][m]] > 0) face_case |= 1 << m;
        const int* seg = kFaceSegments[face_case];
        for (int s = 0; s < 4 && seg[s] >= 0; s += 2)
            segments[count++] = segment(kFaceEdges[f][seg[s]], kFaceEdges[f][seg[s + 1]]);
    }
    return count;
}

// Chains the segments, in the order made, into closed loops of cube edges
// (the repeated first edge dropped); calls close(loop) for each.
template <class Close>
void chain_loops(const segment* segments, int count, std::vector<int>& chain, Close&& close)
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

// What the passes need of each sign case of a cube (bit k: corner k
// positive): the cube edges that the level crosses and the number of loops.
struct cube_case
{
    unsigned edges = 0;  ///< bit e: cube edge e crosses
    int loops = 0;
};

const cube_case* cube_cases()
{
    static const std::array<cube_case, 256> table = [] {
        std::array<cube_case, 256> t{};
        segment segments[12];
        std::vector<int> chain;
        for (int config = 1; config < 255; ++config) {
            double value[8];
            for (int k = 0; k < 8; ++k) value[k] = (config >> k) & 1 ? 1 : -1;
            for (int e = 0; e < 12; ++e)
                if ((value[kEdgeCorners[e][0]] > 0) != (value[kEdgeCorners[e][1]] > 0)) t[config].edges |= 1u << e;
            chain_loops(segments, cube_segments(value, segments), chain,
                        [&](const std::vector<int>&) { ++t[config].loops; });
        }
        return t;
    }();
    return table.data();
}

}  // namespace

quill::Ref<quill::TriMesh> levelset_t::extract_surface(double iso) const
{
    LEVELSET_LOG << "extracting " << iso << "-isosurface";
    auto mesh = quill::make_ref<quill::TriMesh>();
    const bool colours = mesh->has_vertex_colors();

    // Which values lie above the level: bit i of above[n] for local cell i
    // of brick n (read once per brick, so that the passes find the sign cases
    // of cubes without reading values).
    std::vector<uint64_t> above(grid.brick_count(), 0);
    for (size_t n = 0; n < grid.brick_count(); ++n) {
        const grid_type::brick& b = grid.brick_at(n);
        uint64_t mask = 0;
        for (uint64_t bits = b.present; bits; bits &= bits - 1) {
            const int i = __builtin_ctzll(bits);
            if (b.at(i) - iso > 0) mask |= uint64_t(1) << i;
        }
        above[n] = mask;
    }

    // The bricks around one brick b (b and its neighbours toward larger
    // coordinates), their positions in brick order and their masks of values
    // above the level. signs() finds the sign case of the cube at a cell of b
    // (bit k: corner k above the level), in which of those bricks each corner
    // lies and its local index there; false when a corner has no value.
    // values() then reads the corner values, less iso.
    struct brick_neighbourhood
    {
        const grid_type::brick* around[8];
        size_t index[8];
        uint64_t above[8];
        void load(const grid_type& grid, const std::vector<uint64_t>& masks, size_t n)
        {
            const cell_type bkey = grid_type::brick_key(grid.brick_at(n).base);
            for (int k = 0; k < 8; ++k) {
                index[k] = k == 0 ? n : grid.find_brick_index(bkey + corner_offset(k));
                around[k] = index[k] == grid_type::npos ? nullptr : &grid.brick_at(index[k]);
                above[k] = index[k] == grid_type::npos ? 0 : masks[index[k]];
            }
        }
        [[gnu::always_inline]] bool signs(const cell_type& c, int (&holder)[8], int (&local)[8], int& config) const
        {
            config = 0;
            const cell_type& base = around[0]->base;
            for (int k = 0; k < 8; ++k) {
                const cell_type corner = c + corner_offset(k);
                int which = 0;
                for (int axis = 0; axis < 3; ++axis)
                    if (corner[axis] >= base[axis] + grid_type::kSide) which |= 1 << axis;
                const grid_type::brick* b = around[which];
                const int i = grid_type::local_index(corner);
                if (!b || !((b->present >> i) & 1)) return false;
                holder[k] = which;
                local[k] = i;
                if ((above[which] >> i) & 1) config |= 1 << k;
            }
            return true;
        }
        void values(const int (&holder)[8], const int (&local)[8], double iso, double (&value)[8]) const
        {
            for (int k = 0; k < 8; ++k) value[k] = around[holder[k]]->at(local[k]) - iso;
        }
    };

    // A first pass finds the crossing edges and counts what the mesh will
    // hold, so that its arrays are made at their final size (no growth by
    // doubling, no slack).
    const cube_case* const cases = cube_cases();
    edge_vertex_table edge_vertices(grid.brick_count());
    {
        size_t loops = 0, corners_of_loops = 0;
        brick_neighbourhood hood;
        for (size_t n = 0; n < grid.brick_count(); ++n) {
            const grid_type::brick& b = grid.brick_at(n);
            hood.load(grid, above, n);
            for (uint64_t bits = b.present; bits; bits &= bits - 1) {
                const cell_type c = grid_type::local_cell(b, __builtin_ctzll(bits));
                int holder[8], local[8];
                int config;
                if (!hood.signs(c, holder, local, config) || config == 0 || config == 255) continue;
                const cube_case& cc = cases[config];
                loops += static_cast<size_t>(cc.loops);
                for (unsigned m = cc.edges; m; m &= m - 1) {
                    const int e = __builtin_ctz(m);
                    const int a = kEdgeCorners[e][0];
                    ++corners_of_loops;
                    edge_vertices.mark(hood.index[holder[a]], local[a], kEdgeAxis[e]);
                }
            }
        }
        const size_t crossings = edge_vertices.finish();
        mesh->reserve(crossings + loops, corners_of_loops * 3 / 2, corners_of_loops);
    }

    segment segments[12];
    std::vector<int> chain;
    chain.reserve(16);
    std::vector<VH> loop;
    loop.reserve(16);
    brick_neighbourhood hood;
    for (size_t n = 0; n < grid.brick_count(); ++n) {
        const grid_type::brick& b = grid.brick_at(n);
        hood.load(grid, above, n);
        for (uint64_t bits = b.present; bits; bits &= bits - 1) {
            const cell_type c = grid_type::local_cell(b, __builtin_ctzll(bits));
            int holder[8], local[8];
            int config;
            if (!hood.signs(c, holder, local, config) || config == 0 || config == 255) continue;
            double value[8];
            hood.values(holder, local, iso, value);

            VH edge_vertex[12];
            for (unsigned m = cases[config].edges; m; m &= m - 1) {
                const int e = __builtin_ctz(m);
                const int a = kEdgeCorners[e][0], bc = kEdgeCorners[e][1];
                const cell_type ca = c + corner_offset(a);
                int& stored = edge_vertices.at(hood.index[holder[a]], local[a], kEdgeAxis[e]);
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
                edge_vertex[e] = v;
            }

            chain_loops(segments, cube_segments(value, segments), chain, [&](const std::vector<int>& edges) {
                loop.clear();
                V3 centre(0.0, 0.0, 0.0);
                for (const int e : edges) {
                    loop.push_back(edge_vertex[e]);
                    centre += quill::to_vector(mesh->point(edge_vertex[e]));
                }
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
