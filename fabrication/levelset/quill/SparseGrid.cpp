/*
 * Finds blocks of a sparse grid by hashing their keys, and builds cell indexing, interpolation,
 * refinement and boundary extraction on that lookup. BlockSet collects distinct keys and rehashes
 * as it grows, while SparseGrid takes a finished list, indexes it once in its constructor and
 * stores each block's six neighbours. Both probe linearly through tables sized by table_size, and
 * both need keys that pass key_in_range before pack. A slot holds a position in the key list, so
 * block order is that of the keys, not of the hash.
 */
#include "quill/SparseGrid.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "quill/Debug.h"

namespace quill {

QUILL_DEFINE_TYPE(SparseGrid<3>, "SparseGrid");

namespace {

using TI = Vector<int, 3>;

// Block coordinates (key / 4) must fit 21 bits each.
const int kLimit = 1 << 20;

bool key_in_range(const TI& key)
{
    for (int a = 0; a < 3; ++a) {
        const int b = key[a] >> 2;
        if (b < -kLimit || b >= kLimit || (key[a] & 3) != 0) return false;
    }
    return true;
}

// Adding kLimit moves each block coordinate from [-2^20, 2^20) to [0, 2^21), so the three fields
// cannot overlap and distinct keys pack to distinct values. A key coordinate of -4 is block -1 and
// packs as 1048575.
uint64_t pack(const TI& key)
{
    const uint64_t x = static_cast<uint64_t>((key[0] >> 2) + kLimit);
    const uint64_t y = static_cast<uint64_t>((key[1] >> 2) + kLimit);
    const uint64_t z = static_cast<uint64_t>((key[2] >> 2) + kLimit);
    return x | (y << 21) | (z << 42);
}

// The table mask keeps only low bits, but z starts at bit 42; the shifts and the product carry
// high bits down so that blocks differing only in z spread over the slots.
uint64_t mix(uint64_t h)
{
    h ^= h >> 31;
    h *= 0x9e3779b97f4a7c15ull;
    h ^= h >> 29;
    return h;
}

// A power of two, so that s - 1 works as a mask, and at least 2n + 2, so that a free slot always
// ends a probe: 7 keys give 16 slots, 8 give 32.
size_t table_size(size_t n)
{
    size_t s = 16;
    while (s < 2 * n + 2) s *= 2;
    return s;
}

// Indexed by direction as in neighbour(): 2a is the lower side of axis a, 2a + 1 the higher.
const TI kDirections[6] = {{-4, 0, 0}, {4, 0, 0}, {0, -4, 0}, {0, 4, 0}, {0, 0, -4}, {0, 0, 4}};

}  // namespace

// == BlockSet ====================================================================

void BlockSet::grow()
{
    // Room is counted for the key about to be inserted. A larger table changes the mask and with
    // it the slots, so every key is placed again.
    const size_t s = table_size(m_keys.size() + 1);
    if (s <= m_table.size()) return;
    m_table.assign(s, -1);
    m_mask = s - 1;
    for (size_t i = 0; i < m_keys.size(); ++i) {
        uint64_t h = mix(pack(m_keys[i])) & m_mask;
        while (m_table[h] >= 0) h = (h + 1) & m_mask;
        m_table[h] = static_cast<int>(i);
    }
}

int BlockSet::find(const TI& key) const
{
    // Before the first insertion there is no slot to probe.
    if (m_table.empty() || !key_in_range(key)) return -1;
    uint64_t h = mix(pack(key)) & m_mask;
    while (m_table[h] >= 0) {
        if (m_keys[static_cast<size_t>(m_table[h])] == key) return m_table[h];
        h = (h + 1) & m_mask;
    }
    return -1;
}

int BlockSet::insert(const TI& key)
{
    QUILL_ASSERT("quill::BlockSet::insert", key_in_range(key));
    // Must come before the hash is masked, since growing changes m_mask.
    grow();
    uint64_t h = mix(pack(key)) & m_mask;
    while (m_table[h] >= 0) {
        if (m_keys[static_cast<size_t>(m_table[h])] == key) return m_table[h];
        h = (h + 1) & m_mask;
    }
    m_table[h] = static_cast<int>(m_keys.size());
    m_keys.push_back(key);
    return m_table[h];
}

// == SparseGrid ==================================================================

SparseGrid<3>::SparseGrid(double spacing, std::vector<TI> keys) : dx(spacing), m_keys(std::move(keys))
{
    QUILL_ASSERT("quill::SparseGrid::SparseGrid", dx > 0 && std::isfinite(dx));
    // Keeps cells(), 64 times the block count, within an int.
    QUILL_ASSERT("quill::SparseGrid::SparseGrid", m_keys.size() <= size_t(INT32_MAX / block_cells));
    build_index();
}

void SparseGrid<3>::build_index()
{
    const size_t s = table_size(m_keys.size());
    m_table.assign(s, -1);
    m_mask = s - 1;
    for (size_t i = 0; i < m_keys.size(); ++i) {
        QUILL_ASSERT("quill::SparseGrid::SparseGrid", key_in_range(m_keys[i]));
        const uint64_t p = pack(m_keys[i]);
        uint64_t h = mix(p) & m_mask;
        while (m_table[h] >= 0) {
            // Equal keys follow the same probe path, so a duplicate is met here before a free slot
            // is.
            QUILL_ASSERT("quill::SparseGrid::SparseGrid", m_keys[static_cast<size_t>(m_table[h])] != m_keys[i]);
            h = (h + 1) & m_mask;
        }
        m_table[h] = static_cast<int>(i);
    }
    // A second pass, because a neighbour may come later in the list than the block itself.
    m_neighbours.resize(6 * m_keys.size());
    for (size_t i = 0; i < m_keys.size(); ++i)
        for (int d = 0; d < 6; ++d) m_neighbours[6 * i + d] = find_block(m_keys[i] + kDirections[d]);
}

int SparseGrid<3>::find_block(const TI& key) const
{
    if (!key_in_range(key)) return -1;
    uint64_t h = mix(pack(key)) & m_mask;
    while (m_table[h] >= 0) {
        if (m_keys[static_cast<size_t>(m_table[h])] == key) return m_table[h];
        h = (h + 1) & m_mask;
    }
    return -1;
}

int SparseGrid<3>::cell_index(const TI& c) const
{
    const int b = find_block(block_key(c));
    return b < 0 ? -1 : block_cells * b + local_index(c);
}

Vector<int, 3> SparseGrid<3>::cell(int index) const
{
    QUILL_ASSERT("quill::SparseGrid::cell", index >= 0 && index < cells());
    // Index 70, for example, is local cell 6 of block 1, at offset (2, 1, 0).
    return block(index / block_cells) + local_cell(index % block_cells);
}

Box<Vector<double, 3>> SparseGrid<3>::bounding_box() const
{
    Box<TV> box;
    for (const TI& k : m_keys)
        for (int a = 0; a < 3; ++a) {
            box.min[a] = std::min(box.min[a], dx * k[a]);
            box.max[a] = std::max(box.max[a], dx * (k[a] + side));
        }
    return box;
}

double SparseGrid<3>::interpolate(RawArray<const float> values, const TV& point, double outside) const
{
    QUILL_ASSERT("quill::SparseGrid::interpolate", values.size() == cells());
    TV u;
    TI c;
    for (int a = 0; a < 3; ++a) {
        const double s = point[a] / dx;
        // Written negated so that NaN is turned away too; the bound also keeps the cast to int
        // below in range.
        if (!(std::fabs(s) < double(kLimit) * side)) return outside;
        // Floor rather than truncation keeps u in [0, 1) for negative points: s = -0.5 gives cell
        // -1 and u = 0.5.
        const double f = std::floor(s);
        c[a] = static_cast<int>(f);
        u[a] = s - f;
    }
    // A corner of weight zero is not needed: a point on the last cell of a
    // block row still has a value.
    double sum = 0;
    for (int i = 0; i < 8; ++i) {
        const double w = ((i & 1) ? u[0] : 1 - u[0]) * (((i >> 1) & 1) ? u[1] : 1 - u[1]) * ((i >> 2) ? u[2] : 1 - u[2]);
        if (w == 0) continue;
        const int index = cell_index(c + TI(i & 1, (i >> 1) & 1, i >> 2));
        if (index < 0) return outside;
        const double v = values[index];
        if (std::isnan(v)) return outside;
        sum += w * v;
    }
    // Corners of +infinity and -infinity add up to NaN; infinities of one sign stay infinite.
    return std::isnan(sum) ? outside : sum;
}

// With n = 2, a block from 4 to 8 along an axis becomes blocks 8 and 12 at half the spacing. The
// scaled keys must still pass the constructor's range check.
Ref<SparseGrid<3>> SparseGrid<3>::refine_domain(int n) const
{
    QUILL_ASSERT("quill::SparseGrid::refine_domain", n >= 1 && n <= 64);
    std::vector<TI> keys;
    keys.reserve(m_keys.size() * static_cast<size_t>(n * n * n));
    for (const TI& k : m_keys)
        for (int z = 0; z < n; ++z)
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x) keys.push_back(n * k + side * TI(x, y, z));
    return make_ref<SparseGrid>(dx / n, std::move(keys));
}

Ref<SparseGrid<3>> make_sparse_grid(double dx, std::vector<Vector<int, 3>> keys)
{
    return make_ref<SparseGrid<3>>(dx, std::move(keys));
}

// The boundary of the region covered by a grid's blocks.

Tuple<Ref<TriangleMesh>, Array<Vector<double, 3>>> boundary_boxes(const SparseGrid<3>& grid)
{
    using TI = Vector<int, 3>;
    Array<Vector<int, 3>> triangles;
    Array<Vector<double, 3>> points;
    std::unordered_map<uint64_t, int> corners;
    const auto corner = [&](const TI& c) {
        const uint64_t key = uint64_t(uint32_t(c[0] >> 2) & 0x3fffff) | (uint64_t(uint32_t(c[1] >> 2) & 0x3fffff) << 22) |
                             (uint64_t(uint32_t(c[2] >> 2) & 0xfffff) << 44);
        // The size is read before the point is appended, so a new corner gets the index it is
        // about to take and a known one keeps its own.
        const auto found = corners.emplace(key, points.size());
        if (found.second) points.append(grid.position(c));
        return found.first->second;
    };
    for (int b = 0; b < grid.blocks(); ++b) {
        const TI& k = grid.block(b);
        for (int d = 0; d < 6; ++d) {
            // A face between two blocks is skipped from both sides: one block gives 12 triangles,
            // two adjacent ones 20.
            if (grid.neighbour(b, d) >= 0) continue;
            const int a = d / 2, a1 = (a + 1) % 3, a2 = (a + 2) % 3;
            TI q[4];
            for (int i = 0; i < 4; ++i) {
                q[i] = k;
                if (d & 1) q[i][a] += SparseGrid<3>::side;
            }
            // Counter-clockwise about +a for the four corners of the face.
            q[1][a1] += 4;
            q[2][a1] += 4;
            q[2][a2] += 4;
            q[3][a2] += 4;
            int v[4];
            for (int i = 0; i < 4; ++i) v[i] = corner(q[i]);
            // The face on the higher side of its axis faces +a when the order
            // is kept; facing into the region means -a there.
            if (d & 1) {
                triangles.append(TI(v[0], v[2], v[1]));
                triangles.append(TI(v[0], v[3], v[2]));
            } else {
                triangles.append(TI(v[0], v[1], v[2]));
                triangles.append(TI(v[0], v[2], v[3]));
            }
        }
    }
    return Tuple<Ref<TriangleMesh>, Array<Vector<double, 3>>>(make_ref<TriangleMesh>(triangles), points);
}

}  // namespace quill
