/*
 * Builds an octree over the blocks of a sparse grid, so that space without blocks can still be
 * told inside from outside, and combines level sets cell by cell with its help. The constructor
 * sorts the blocks into cubes; compute_signs then gives the empty leaves a sign from the values
 * facing them. The point and block queries read those signs, so it has to run before them, as
 * block_tree arranges. Zero and negative values count as inside. levelset_operation uses the signs
 * to fill in blocks that an input lacks.
 */
#include "quill/BlockTree.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "quill/Debug.h"

namespace quill {

QUILL_DEFINE_TYPE(BlockTree<3>, "BlockTree");

namespace {

using TI = Vector<int, 3>;
using TV = Vector<double, 3>;

const float kInf = std::numeric_limits<float>::infinity();

// The shift rounds down for negative keys as well: -4 gives -1 and 4 gives 1.
TI block_coordinates(const TI& key)
{
    return TI(key[0] >> 2, key[1] >> 2, key[2] >> 2);
}

// Bits 0, 1 and 2 tell whether x, y and z lie in the upper half, and a coordinate equal to mid
// counts as upper. With mid (4, 4, 4), c = (5, 1, 4) gives 1 + 0 + 4 = 5. build lays out the
// children by the same bits, which leaf_at relies on.
int octant(const TI& c, const TI& mid)
{
    return (c[0] >= mid[0]) | ((c[1] >= mid[1]) << 1) | ((c[2] >= mid[2]) << 2);
}

}  // namespace

BlockTree<3>::BlockTree(const Ref<const SparseGrid<3>>& g) : grid(g)
{
    if (grid->blocks() == 0) return;
    TI lo = block_coordinates(grid->block(0)), hi = lo;
    for (int b = 0; b < grid->blocks(); ++b) {
        const TI c = block_coordinates(grid->block(b));
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], c[a]);
            hi[a] = std::max(hi[a], c[a]);
        }
    }
    // The smallest power of two above the extent on every axis, so that halving in build ends
    // exactly at 1. Block coordinates 0 to 4 have extent 4 and get size 8.
    int size = 1;
    while (size <= hi[0] - lo[0] || size <= hi[1] - lo[1] || size <= hi[2] - lo[2]) size *= 2;
    std::vector<int> blocks(static_cast<size_t>(grid->blocks()));
    for (int b = 0; b < grid->blocks(); ++b) blocks[size_t(b)] = b;
    m_nodes.reserve(4 * blocks.size() + 1);
    // Slot 0 is held for the root. build appends its answer last, so it can be copied here and the
    // original popped without moving any child.
    m_nodes.push_back(Node());
    m_root = 0;
    const int built = build(lo, size, blocks, 0, static_cast<int>(blocks.size()));
    m_nodes[0] = m_nodes[size_t(built)];
    m_nodes.pop_back();
}

// Builds the node of a cube over blocks[first, last) and answers its index
// (appended at the end of the node list).
int BlockTree<3>::build(const TI& lo, int size, std::vector<int>& blocks, int first, int last)
{
    Node node{lo, size, -1, -1, 0};
    // An empty range stops the recursion at any size, so a large empty region is a single leaf
    // whose block stays -1.
    if (first == last || size == 1) {
        if (first < last) node.block = blocks[size_t(first)];
        m_nodes.push_back(node);
        return static_cast<int>(m_nodes.size()) - 1;
    }
    const int half = size / 2;
    const TI mid = lo + TI(half, half, half);
    // Sorting by octant makes the blocks of each child one contiguous run, which the loop below
    // cuts out with start and end. The order within a run does not matter.
    std::sort(blocks.begin() + first, blocks.begin() + last, [&](int a, int b) {
        return octant(block_coordinates(grid->block(a)), mid) < octant(block_coordinates(grid->block(b)), mid);
    });
    // Eight adjacent slots let a child be reached as child + octant. The recursion grows the
    // vector and may move it, so nodes are addressed by index and the parent stays in a local
    // until its children are done.
    const int child = static_cast<int>(m_nodes.size());
    m_nodes.resize(m_nodes.size() + 8);
    int start = first;
    for (int o = 0; o < 8; ++o) {
        int end = start;
        while (end < last && octant(block_coordinates(grid->block(blocks[size_t(end)])), mid) == o) ++end;
        const TI clo = lo + TI(o & 1 ? half : 0, o & 2 ? half : 0, o & 4 ? half : 0);
        const int built = build(clo, half, blocks, start, end);
        m_nodes[size_t(child + o)] = m_nodes[size_t(built)];
        // A leaf just built sits at the end; an inner node keeps its children
        // where they were made.
        if (built == static_cast<int>(m_nodes.size()) - 1) m_nodes.pop_back();
        start = end;
    }
    node.child = child;
    m_nodes.push_back(node);
    return static_cast<int>(m_nodes.size()) - 1;
}

// Takes block coordinates, not cells. Answers -1 outside the root cube or without a root; inside
// it, the eight children cover their parent, so the descent ends at a leaf, with or without a
// block.
int BlockTree<3>::leaf_at(const TI& c) const
{
    if (m_root < 0) return -1;
    const Node& root = m_nodes[size_t(m_root)];
    for (int a = 0; a < 3; ++a)
        if (c[a] < root.lo[a] || c[a] >= root.lo[a] + root.size) return -1;
    int n = m_root;
    while (m_nodes[size_t(n)].child >= 0) {
        const Node& node = m_nodes[size_t(n)];
        const int half = node.size / 2;
        n = node.child + octant(c, node.lo + TI(half, half, half));
    }
    return n;
}

void BlockTree<3>::compute_signs(RawArray<const float> values)
{
    QUILL_ASSERT("quill::BlockTree::compute_signs", values.size() == grid->cells());
    std::vector<long> votes(m_nodes.size(), 0);
    for (int b = 0; b < grid->blocks(); ++b) {
        for (int d = 0; d < 6; ++d) {
            // Only faces with no block beyond them vote, since only empty leaves need a sign. One
            // large leaf may collect votes from many blocks.
            if (grid->neighbour(b, d) >= 0) continue;
            const int axis = d / 2;
            TI beside = block_coordinates(grid->block(b));
            beside[axis] += d & 1 ? 1 : -1;
            const int leaf = leaf_at(beside);
            if (leaf < 0) continue;
            long vote = 0;
            for (int l = 0; l < 64; ++l) {
                // Keeps the 16 cells of the layer touching that face. Ten positive, four negative
                // and two NaN cells vote 10 - 4 = 6.
                if (SparseGrid<3>::local_cell(l)[axis] != (d & 1 ? 3 : 0)) continue;
                const float v = values[64 * b + l];
                if (!std::isnan(v)) vote += v > 0 ? 1 : -1;
            }
            votes[size_t(leaf)] += vote;
        }
    }
    std::vector<int> empty;
    for (size_t n = 0; n < m_nodes.size(); ++n) {
        Node& node = m_nodes[n];
        if (node.child >= 0 || node.block >= 0) continue;
        // A tie leaves 0, just like no votes, and is settled by the passes below.
        node.sign = votes[n] > 0 ? 1 : votes[n] < 0 ? -1 : 0;
        if (node.sign == 0) empty.push_back(static_cast<int>(n));
    }
    // Empty cubes beside no block: the sign of an empty neighbour, probed
    // across the middle of each face.
    for (bool changed = true; changed && !empty.empty();) {
        changed = false;
        std::vector<int> left;
        for (const int n : empty) {
            Node& node = m_nodes[size_t(n)];
            const int half = node.size / 2;
            for (int d = 0; d < 6 && node.sign == 0; ++d) {
                const int axis = d / 2;
                TI probe = node.lo + TI(half, half, half);
                // One step beyond the face: a cube with lo 8 and size 4 is probed at 7 and at 12.
                // Leaving the root cube means outside.
                probe[axis] = d & 1 ? node.lo[axis] + node.size : node.lo[axis] - 1;
                const int m = leaf_at(probe);
                if (m < 0)
                    node.sign = 1;
                else if (m_nodes[size_t(m)].block < 0 && m_nodes[size_t(m)].sign != 0)
                    node.sign = m_nodes[size_t(m)].sign;
            }
            if (node.sign != 0)
                changed = true;
            else
                left.push_back(n);
        }
        empty.swap(left);
    }
    // What remains after a pass without progress has no signed empty neighbour at its probes and
    // counts as outside.
    for (const int n : empty) m_nodes[size_t(n)].sign = 1;
}

// Tries the interpolated value, then the nearest cell, then the sign of the empty leaf around it;
// if none decides, the point is outside.
bool BlockTree<3>::point_outside(const TV& p, RawArray<const float> values) const
{
    QUILL_ASSERT("quill::BlockTree::point_outside", values.size() == grid->cells());
    const double v = grid->interpolate(values, p, std::numeric_limits<double>::quiet_NaN());
    if (!std::isnan(v)) return v > 0;
    TI c;
    for (int a = 0; a < 3; ++a) {
        const double s = std::floor(p[a] / grid->dx + 0.5);
        // Written as a negation so that NaN is caught too. The bound also keeps the cast to int in
        // range.
        if (!(std::fabs(s) < 4.0e6)) return true;
        c[a] = static_cast<int>(s);
    }
    const int index = grid->cell_index(c);
    if (index >= 0 && !std::isnan(values[index])) return values[index] > 0;
    const int leaf = leaf_at(block_coordinates(SparseGrid<3>::block_key(c)));
    if (leaf < 0 || m_nodes[size_t(leaf)].block >= 0) return true;
    return m_nodes[size_t(leaf)].sign >= 0;
}

// A stored block is inside when more than half of its 64 cells are: 33 suffice, 32 do not, and NaN
// cells do not count. An absent block goes by its leaf's sign.
bool BlockTree<3>::block_inside(const TI& key, RawArray<const float> values) const
{
    const int b = grid->find_block(key);
    if (b >= 0) {
        int inside = 0;
        for (int l = 0; l < 64; ++l) inside += values[64 * b + l] <= 0;
        return inside > 32;
    }
    const int leaf = leaf_at(block_coordinates(key));
    return leaf >= 0 && m_nodes[size_t(leaf)].block < 0 && m_nodes[size_t(leaf)].sign < 0;
}

Ref<BlockTree<3>> block_tree(const Levelset<3>& ls)
{
    auto tree = make_ref<BlockTree<3>>(ls.grid);
    tree->compute_signs(ls.values);
    return tree;
}

Ref<Levelset<3>> levelset_operation(const std::vector<Ref<const Levelset<3>>>& levelsets,
                                    const std::vector<Ref<const BlockTree<3>>>& trees,
                                    const LevelsetOperation& operation)
{
    const char* const function = "quill::levelset_operation";
    QUILL_ASSERT(function, !levelsets.empty() && levelsets.size() == trees.size());
    const double dx = levelsets[0]->dx();
    bool one_grid = true;
    for (size_t i = 0; i < levelsets.size(); ++i) {
        QUILL_ASSERT(function, std::fabs(levelsets[i]->dx() - dx) <= 1e-9 * dx);
        // The signs hold for one grid only, so each tree must share the very grid object of its
        // level set.
        QUILL_ASSERT(function, trees[i]->grid.get() == levelsets[i]->grid.get());
        one_grid = one_grid && levelsets[i]->grid.get() == levelsets[0]->grid.get();
    }
    Ptr<const SparseGrid<3>> grid;
    if (one_grid) {
        grid = levelsets[0]->grid;
    } else {
        // The result covers each block that any input has.
        BlockSet blocks;
        for (const auto& ls : levelsets)
            for (const TI& key : ls->grid->block_keys()) blocks.insert(key);
        grid = make_sparse_grid(dx, blocks.take());
    }
    static const std::vector<float> inside(64, -kInf), outside(64, kInf);
    Array<float> values(grid->cells());
    std::vector<const float*> inputs(levelsets.size());
    // The result claims only the range common to all inputs: [-3, 3] and [-2, 4] give [-2, 3].
    Box<double> range(-std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity());
    for (const auto& ls : levelsets) {
        range.min = std::max(range.min, ls->range.min);
        range.max = std::min(range.max, ls->range.max);
    }
    for (int b = 0; b < grid->blocks(); ++b) {
        const TI& key = grid->block(b);
        for (size_t i = 0; i < levelsets.size(); ++i) {
            const Levelset<3>& ls = *levelsets[i];
            const int own = one_grid ? b : ls.grid->find_block(key);
            // When inputs share the grid, b is already the input's own block index and no lookup
            // is needed.
            if (own >= 0)
                inputs[i] = ls.values.data() + 64 * own;
            else
                inputs[i] = trees[i]->block_inside(key, ls.values) ? inside.data() : outside.data();
        }
        operation(64, inputs, values.data() + 64 * b);
    }
    return make_ref<Levelset<3>>(Ref<const SparseGrid<3>>(ref(*grid)), range, values);
}

// With negative values inside, the minimum is inside where any input is. A filled-in block of
// minus infinity wins, one of plus infinity drops out.
void op_union(int count, const std::vector<const float*>& inputs, float* output)
{
    for (int k = 0; k < count; ++k) {
        float v = inputs[0][k];
        for (size_t i = 1; i < inputs.size(); ++i) v = std::min(v, inputs[i][k]);
        output[k] = v;
    }
}

// The maximum is inside only where all inputs are. Trees are built anew on each call; a caller
// that already has them can use levelset_operation directly.
Ref<Levelset<3>> intersect_levelsets(const std::vector<Ref<const Levelset<3>>>& levelsets)
{
    std::vector<Ref<const BlockTree<3>>> trees;
    for (const auto& ls : levelsets) trees.push_back(block_tree(*ls));
    return levelset_operation(levelsets, trees, [](int count, const std::vector<const float*>& inputs, float* output) {
        for (int k = 0; k < count; ++k) {
            float v = inputs[0][k];
            for (size_t i = 1; i < inputs.size(); ++i) v = std::max(v, inputs[i][k]);
            output[k] = v;
        }
    });
}

}  // namespace quill
