/*
 * Stores a dense voxel grid as tiles, where a tile with one value throughout costs one float and a
 * mixed tile owns a block of cells. Filling runs in two passes over the tiles in the same
 * x-fastest order: the first classifies them and numbers the blocks, the second copies cells into
 * the array sized in between. Sampling asks the kept geometry for the eight surrounding cells,
 * fetches each through the tile tables and hands them to the dense grid's own blend. Both tables
 * are indexed by the same tile number.
 */
#include "mesh_processing/SparseBandGrid.h"

#include <algorithm>
#include <cmath>

namespace xgm {

// Swapping with temporaries gives the memory back, which clear() would not promise; GetValueBytes
// counts capacity, so kept storage would show there.
void SparseBandGrid::Clear()
{
    m_Geometry = Grid();
    m_nTiles[0] = m_nTiles[1] = m_nTiles[2] = 0;
    std::vector<uint32_t>().swap(m_vTileBlocks);
    std::vector<float>().swap(m_vTileValues);
    std::vector<float>().swap(m_vCells);
}

void SparseBandGrid::GetTileCounts(const Grid& geometry, unsigned nTiles[3])
{
    for (int a = 0; a < 3; ++a) {
        // Rounds up so that a partial tile at the far side counts: 9 cells give (9 + 3) / 4 = 3
        // tiles, the last one cell wide. A count of 0 gives no tiles.
        nTiles[a] = (geometry.GetCount(a) + TileSide - 1) / TileSide;
    }
}

void SparseBandGrid::StartTiles(const Grid& geometry)
{
    GetTileCounts(geometry, m_nTiles);
    // Widened before multiplying, so the product is not formed in 32 bits where size_t is larger.
    const size_t nTiles = static_cast<size_t>(m_nTiles[0]) * m_nTiles[1] * m_nTiles[2];
    m_vTileBlocks.assign(nTiles, NoBlock);
    m_vTileValues.assign(nTiles, 0.0f);
}

// A grid without values still hands over its geometry, but the tables stay empty and IsEmpty
// holds.
void SparseBandGrid::TakeValues(Grid& grid)
{
    Clear();
    const unsigned nCounts[3] = {grid.GetCountX(), grid.GetCountY(), grid.GetCountZ()};
    const std::vector<float>& vValues = grid.GetValues();
    if (!vValues.empty()) {
        StartTiles(grid);
        // The cell range of tile (ti, tj, tk) along each axis.
        const auto range = [&](int a, unsigned t, unsigned& nLow, unsigned& nHigh) {
            nLow = t * TileSide;
            nHigh = std::min(nLow + TileSide, nCounts[a]);
        };
        const auto at = [&](unsigned i, unsigned j, unsigned k) {
            return vValues[i + static_cast<size_t>(nCounts[0]) * (j + static_cast<size_t>(nCounts[1]) * k)];
        };
        // First which tiles hold more than one value, so that the blocks are
        // allocated once at their final size.
        uint32_t nBlocks = 0;
        size_t nTile = 0;
        for (unsigned tk = 0; tk < m_nTiles[2]; ++tk) {
            for (unsigned tj = 0; tj < m_nTiles[1]; ++tj) {
                for (unsigned ti = 0; ti < m_nTiles[0]; ++ti, ++nTile) {
                    unsigned lo[3], hi[3];
                    range(0, ti, lo[0], hi[0]);
                    range(1, tj, lo[1], hi[1]);
                    range(2, tk, lo[2], hi[2]);
                    const float fFirst = at(lo[0], lo[1], lo[2]);
                    bool bUniform = true;
                    for (unsigned k = lo[2]; k < hi[2] && bUniform; ++k) {
                        for (unsigned j = lo[1]; j < hi[1] && bUniform; ++j) {
                            for (unsigned i = lo[0]; i < hi[0]; ++i) {
                                // Bit patterns, so that -0 and +0 or NaNs stay what they were.
                                const float v = at(i, j, k);
                                // A NaN is unequal even to itself, so a tile containing one always
                                // gets a block. Zeros of opposite sign compare equal, hence the
                                // separate sign test.
                                if (!(v == fFirst) || std::signbit(v) != std::signbit(fFirst)) {
                                    bUniform = false;
                                    // Leaves the i loop only; the bUniform conditions end the j
                                    // and k loops.
                                    break;
                                }
                            }
                        }
                    }
                    if (bUniform) {
                        m_vTileValues[nTile] = fFirst;
                    } else {
                        m_vTileBlocks[nTile] = nBlocks++;
                    }
                }
            }
        }
        m_vCells.assign(static_cast<size_t>(nBlocks) * TileCellCount, 0.0f);
        nTile = 0;
        for (unsigned tk = 0; tk < m_nTiles[2]; ++tk) {
            for (unsigned tj = 0; tj < m_nTiles[1]; ++tj) {
                for (unsigned ti = 0; ti < m_nTiles[0]; ++ti, ++nTile) {
                    if (m_vTileBlocks[nTile] == NoBlock) {
                        continue;
                    }
                    float* pBlock = m_vCells.data() + static_cast<size_t>(m_vTileBlocks[nTile]) * TileCellCount;
                    unsigned lo[3], hi[3];
                    range(0, ti, lo[0], hi[0]);
                    range(1, tj, lo[1], hi[1]);
                    range(2, tk, lo[2], hi[2]);
                    for (unsigned k = lo[2]; k < hi[2]; ++k) {
                        for (unsigned j = lo[1]; j < hi[1]; ++j) {
                            for (unsigned i = lo[0]; i < hi[0]; ++i) {
                                // Position within the block, not the grid: cell (5, 2, 7) lies at
                                // local (1, 2, 3) of its tile, slot 1 + 4 * (2 + 4 * 3) = 57.
                                // GetValue and TrilinearValue rely on this layout.
                                pBlock[(i - lo[0]) + TileSide * ((j - lo[1]) + TileSide * (k - lo[2]))] = at(i, j, k);
                            }
                        }
                    }
                }
            }
        }
    }
    // vValues refers to this vector, so it must not be read from here on. Freeing before the copy
    // below keeps the dense values out of m_Geometry.
    std::vector<float>().swap(grid.GetValues());
    m_Geometry = grid;
}

float SparseBandGrid::TrilinearValue(const Wm4::Vector3f& vPoint, Wm4::Vector3f* pGradient) const
{
    if (IsEmpty()) {
        if (pGradient != nullptr) {
            *pGradient = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
        }
        return 0.0f;
    }
    int n0[3];
    int n1[3];
    float f[3];
    m_Geometry.GetTrilinearStencil(vPoint, n0, n1, f);
    // Per axis the tile and the place in it of the lower and upper sample;
    // the eight corners mostly share one tile, which is looked up once.
    unsigned nTile[3][2], nLocal[3][2];
    for (int a = 0; a < 3; ++a) {
        // Samples 3 and 4 along an axis fall in tiles 0 and 1, at places 3 and 0. The indices must
        // lie inside the grid, as nothing below checks them.
        nTile[a][0] = static_cast<unsigned>(n0[a]) / TileSide;
        nTile[a][1] = static_cast<unsigned>(n1[a]) / TileSide;
        nLocal[a][0] = static_cast<unsigned>(n0[a]) % TileSide;
        nLocal[a][1] = static_cast<unsigned>(n1[a]) % TileSide;
    }
    float v[8];
    // No tile has this number, so the first corner always does a lookup.
    size_t nLastTile = ~size_t(0);
    const float* pBlock = nullptr;
    float fUniform = 0.0f;
    for (int c = 0; c < 8; ++c) {
        // Bit 0 of c picks the x side, bit 1 y and bit 2 z, so c = 5 is upper x, lower y, upper z.
        // BlendTrilinear receives the corners in this order.
        const int x = c & 1, y = (c >> 1) & 1, z = c >> 2;
        const size_t nIndex =
            nTile[0][x] + m_nTiles[0] * (nTile[1][y] + static_cast<size_t>(m_nTiles[1]) * nTile[2][z]);
        // Only the previous tile is remembered: a stencil crossing a tile border in z alone costs
        // two lookups, one crossing in x costs eight.
        if (nIndex != nLastTile) {
            nLastTile = nIndex;
            const uint32_t nBlock = m_vTileBlocks[nIndex];
            pBlock = nBlock == NoBlock ? nullptr : m_vCells.data() + static_cast<size_t>(nBlock) * TileCellCount;
            fUniform = m_vTileValues[nIndex];
        }
        v[c] = pBlock == nullptr ? fUniform
                                 : pBlock[nLocal[0][x] + TileSide * (nLocal[1][y] + TileSide * nLocal[2][z])];
    }
    return Grid::BlendTrilinear(v, f, pGradient);
}

size_t SparseBandGrid::GetValueBytes() const
{
    return m_vTileBlocks.capacity() * sizeof(uint32_t) + m_vTileValues.capacity() * sizeof(float) +
           m_vCells.capacity() * sizeof(float);
}

}  // namespace xgm
