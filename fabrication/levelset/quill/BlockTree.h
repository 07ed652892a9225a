#pragma once
// quill::BlockTree<3>: an octree over a grid's blocks that tells inside from
// outside away from the blocks, and the cell-by-cell combination of level
// sets that it makes possible.
//
// The tree's leaves are the blocks and the empty cubes between them. Once
// the signs are computed from a level set's values, an empty cube is inside
// when the cells of the blocks beside it are mostly inside (cubes beside no
// block take the sign of an empty neighbour; the rest, and everything beyond
// the tree, is outside).

#include <functional>
#include <vector>

#include "quill/Levelset.h"
#include "quill/Object.h"
#include "quill/RawArray.h"
#include "quill/Ref.h"
#include "quill/SparseGrid.h"
#include "quill/Vector.h"

namespace quill {

template <int d>
class BlockTree;

template <>
class BlockTree<3> : public Object
{
public:
    QUILL_DECLARE_TYPE(BlockTree);

    using TV = Vector<double, 3>;
    using TI = Vector<int, 3>;

    const Ref<const SparseGrid<3>> grid;

    /// Signs of the empty cubes from the values (one per cell of the grid).
    void compute_signs(RawArray<const float> values);

    /// Whether the point is outside: the sign of the interpolated values where
    /// the grid has them, of the nearest cell within a block, else of the
    /// empty cube around the point. Before compute_signs every empty cube
    /// counts as outside.
    bool point_outside(const TV& point, RawArray<const float> values) const;

    /// Whether the cube of a block key (a multiple of 4) lies in an inside
    /// region: for a key of the grid, whether most of its cells are inside.
    bool block_inside(const TI& key, RawArray<const float> values) const;

protected:
    explicit BlockTree(const Ref<const SparseGrid<3>>& grid);

    template <class U, class... A>
    friend Ref<U> make_ref(A&&... args);

private:
    struct Node
    {
        TI lo;         ///< lowest block (in block units)
        int size;      ///< edge in blocks, a power of 2
        int child;     ///< first of 8 children, or -1 for a leaf
        int block;     ///< the grid block of a leaf of size 1, or -1
        signed char sign;  ///< empty leaves: -1 inside, 1 outside, 0 not known
    };

    int build(const TI& lo, int size, std::vector<int>& blocks, int first, int last);
    int leaf_at(const TI& block_coordinates) const;

    std::vector<Node> m_nodes;
    int m_root = -1;
};

/// Combines level sets cell by cell: the result's blocks are all the inputs'
/// blocks (the first level set's in its order, then those only later ones
/// have); for each block the operation gets the number of values (64), the
/// value arrays of every input in input order, and the output array. An
/// input without the block gives +-infinity there by its tree. All inputs
/// need one spacing; when they share one grid the result has it too.
using LevelsetOperation = std::function<void(int count, const std::vector<const float*>& inputs, float* output)>;

Ref<Levelset<3>> levelset_operation(const std::vector<Ref<const Levelset<3>>>& levelsets,
                                    const std::vector<Ref<const BlockTree<3>>>& trees,
                                    const LevelsetOperation& operation);

/// The smallest input value: the union of the shapes.
void op_union(int count, const std::vector<const float*>& inputs, float* output);

/// The level set inside all of the shapes (the largest value), with the
/// trees built here.
Ref<Levelset<3>> intersect_levelsets(const std::vector<Ref<const Levelset<3>>>& levelsets);

/// A tree over the level set's grid with its signs computed.
Ref<BlockTree<3>> block_tree(const Levelset<3>& levelset);

}  // namespace quill
