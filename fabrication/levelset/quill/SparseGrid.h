#pragma once
// quill::SparseGrid<3>: a sparse grid of cubic blocks of 4 x 4 x 4 cells at a
// spacing dx. Cell c = (i, j, k) samples the point c * dx; a block is named by
// its lowest cell, whose coordinates are multiples of 4, and covers the cube
// [key * dx, (key + 4) * dx). The blocks are held in a fixed order and found
// by their coordinates through a hash table. Values over a grid are one flat
// array: the 64 values of block b start at 64 * b, cell (x, y, z) of the
// block (0 <= x, y, z < 4) at 64 * b + x + 4 y + 16 z. Every array made on one
// grid has that order, so arrays on one grid combine index by index.

#include <cstdint>
#include <vector>

#include "quill/Array.h"
#include "quill/Box.h"
#include "quill/Object.h"
#include "quill/RawArray.h"
#include "quill/Ref.h"
#include "quill/TriangleMesh.h"
#include "quill/Tuple.h"
#include "quill/Vector.h"

namespace quill {

template <int d>
class SparseGrid;

template <>
class SparseGrid<3> : public Object
{
public:
    QUILL_DECLARE_TYPE(SparseGrid);

    using TV = Vector<double, 3>;
    using TI = Vector<int, 3>;

    static constexpr int side = 4;         ///< cells along a block's edge
    static constexpr int block_cells = 64;  ///< cells of a block

    /// The spacing of the cells.
    const double dx;

    /// The number of blocks and of cells (64 a block).
    int blocks() const { return static_cast<int>(m_keys.size()); }
    int cells() const { return block_cells * blocks(); }

    /// The lowest cell of block b (coordinates multiples of 4).
    const TI& block(int b) const { return m_keys[static_cast<size_t>(b)]; }
    /// The keys of all blocks, in block order.
    const std::vector<TI>& block_keys() const { return m_keys; }

    /// The block whose lowest cell is `key`, or -1.
    int find_block(const TI& key) const;
    /// The value index of a cell, or -1 when no block holds it.
    int cell_index(const TI& cell) const;
    /// The cell of a value index, 0 <= index < cells().
    TI cell(int index) const;
    /// The point a cell samples.
    TV position(const TI& cell) const { return dx * TV(cell[0], cell[1], cell[2]); }
    TV position(int index) const { return position(cell(index)); }

    /// The key of the block that holds a cell.
    static TI block_key(const TI& cell) { return TI(cell[0] & ~3, cell[1] & ~3, cell[2] & ~3); }
    /// The place of a cell within its block, 0 .. 63.
    static int local_index(const TI& cell) { return (cell[0] & 3) | ((cell[1] & 3) << 2) | ((cell[2] & 3) << 4); }
    /// The offset of local index i within its block.
    static TI local_cell(int i) { return TI(i & 3, (i >> 2) & 3, i >> 4); }

    /// The block beside block b across one of its faces, or -1: direction
    /// 2 a + 0 towards lower, 2 a + 1 towards higher coordinates along axis a.
    int neighbour(int b, int direction) const { return m_neighbours[6 * static_cast<size_t>(b) + direction]; }

    /// The union of the blocks' cubes (the empty box for no blocks).
    Box<TV> bounding_box() const;

    /// The trilinear interpolation of the values (one per cell of this grid) at
    /// a point; `outside` where one of the eight cells around it lies in no
    /// block or has a value that is not a number.
    double interpolate(RawArray<const float> values, const TV& point, double outside) const;

    /// A grid of spacing dx / n over the same region: every block becomes the
    /// n^3 blocks that fill its cube, block by block in this grid's order and
    /// within one block x fastest. n >= 1.
    Ref<SparseGrid> refine_domain(int n) const;

protected:
    /// Blocks in the given order; keys must be multiples of 4 and distinct,
    /// dx > 0 and finite.
    SparseGrid(double dx, std::vector<TI> keys);

    template <class U, class... A>
    friend Ref<U> make_ref(A&&... args);

private:
    void build_index();
    int lookup(uint64_t packed) const;

    std::vector<TI> m_keys;
    std::vector<int> m_table;  ///< open addressing: block index or -1
    uint64_t m_mask = 0;
    std::vector<int> m_neighbours;
};

/// The grid's blocks as a list of keys that keeps first appearances: an
/// order-keeping set used to gather blocks before a grid is made.
class BlockSet
{
public:
    using TI = Vector<int, 3>;

    /// Adds a block key (a multiple of 4) unless already present; answers
    /// its place.
    int insert(const TI& key);
    int find(const TI& key) const;
    int size() const { return static_cast<int>(m_keys.size()); }
    const std::vector<TI>& keys() const { return m_keys; }
    std::vector<TI> take() { return std::move(m_keys); }

private:
    void grow();
    std::vector<TI> m_keys;
    std::vector<int> m_table;
    uint64_t m_mask = 0;
};

/// A new grid of the blocks at spacing dx.
Ref<SparseGrid<3>> make_sparse_grid(double dx, std::vector<Vector<int, 3>> keys);

/// The boundary of the region the grid's blocks cover: two triangles for
/// every block face that has no block beside it, facing into the region (so
/// that the inverted mesh is the closed surface of the region). Corners are
/// shared between faces.
Tuple<Ref<TriangleMesh>, Array<Vector<double, 3>>> boundary_boxes(const SparseGrid<3>& grid);

}  // namespace quill
