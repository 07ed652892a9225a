#pragma once
// The values of a voxel grid kept tile by tile: a tile of TileSide^3 cells
// whose cells all hold one value (the inside or the outside of a rasterized
// solid, away from its distance band) keeps that value alone, the others keep
// every cell. A make-solid grid so holds its band and little else.
//
// Built from a dense grid, whose values it takes over (the dense grid keeps
// its geometry); reads give exactly the dense grid's values, and
// TrilinearValue exactly its blend.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "mesh_processing/VoxelGrid.h"

namespace xgm {

class SparseBandGrid
{
public:
    using Grid = VoxelGrid<float, float>;
    static constexpr unsigned TileSide = 4;

    // No cells.
    SparseBandGrid() = default;

    // Forgets the values and the geometry.
    void Clear();
    // Takes over the values of the grid tile by tile and frees them there; the
    // grid keeps its origin, cell size and counts.
    void TakeValues(Grid& grid);
    // Starts over on the geometry of the grid (its values are not read): tile
    // n keeps every cell when vStored[n] is set, each given fValue(i, j, k),
    // and otherwise the value fValue gives its first cell, which the caller
    // vouches for as the value of every cell of the tile.
    template <class ValueFunction>
    void Build(const Grid& geometry, const std::vector<uint8_t>& vStored, ValueFunction fValue);

    // Tiles along each axis of a grid of the geometry's counts.
    static void GetTileCounts(const Grid& geometry, unsigned nTiles[3]);
    // The tile of cell (i, j, k), x fastest.
    size_t TileIndex(unsigned i, unsigned j, unsigned k) const
    {
        return i / TileSide + m_nTiles[0] * (j / TileSide + static_cast<size_t>(m_nTiles[1]) * (k / TileSide));
    }
    // The value of a cell of a tile that keeps every cell; no check.
    float& StoredCell(unsigned i, unsigned j, unsigned k)
    {
        return m_vCells[static_cast<size_t>(m_vTileBlocks[TileIndex(i, j, k)]) * TileCellCount + i % TileSide +
                        TileSide * (j % TileSide + TileSide * (k % TileSide))];
    }

    // Origin, cell size and counts of the grid the values came from (its
    // value vector is empty).
    const Grid& GetGeometry() const { return m_Geometry; }
    bool IsEmpty() const { return m_vTileBlocks.empty(); }

    // The value of cell (i, j, k); no bounds check.
    float GetValue(int i, int j, int k) const
    {
        const auto ui = static_cast<unsigned>(i), uj = static_cast<unsigned>(j), uk = static_cast<unsigned>(k);
        const size_t nTile =
            ui / TileSide + m_nTiles[0] * (uj / TileSide + static_cast<size_t>(m_nTiles[1]) * (uk / TileSide));
        const uint32_t nBlock = m_vTileBlocks[nTile];
        if (nBlock == NoBlock) {
            return m_vTileValues[nTile];
        }
        return m_vCells[static_cast<size_t>(nBlock) * TileCellCount + ui % TileSide +
                        TileSide * (uj % TileSide + TileSide * (uk % TileSide))];
    }
    // The dense grid's TrilinearValue (0 and a zero gradient without cells).
    float TrilinearValue(const Wm4::Vector3f& vPoint, Wm4::Vector3f* pGradient = nullptr) const;

    size_t GetTileCount() const { return m_vTileBlocks.size(); }
    // Tiles that keep every cell.
    size_t GetStoredTileCount() const { return m_vCells.size() / TileCellCount; }
    // Bytes of the tile tables and the stored cells.
    size_t GetValueBytes() const;

private:
    // The tile tables for the geometry's counts, every tile without cells.
    void StartTiles(const Grid& geometry);
    static constexpr uint32_t NoBlock = ~uint32_t(0);
    static constexpr size_t TileCellCount = size_t(TileSide) * TileSide * TileSide;

    Grid m_Geometry;
    unsigned m_nTiles[3] = {0, 0, 0};
    // Per tile (x fastest): the index of its block of cells, or NoBlock.
    std::vector<uint32_t> m_vTileBlocks;
    // Per tile: its one value when it has no block.
    std::vector<float> m_vTileValues;
    // Blocks of TileCellCount values, x fastest within a block; cells of a
    // tile at the grid's far sides beyond the grid hold 0.
    std::vector<float> m_vCells;
};

template <class ValueFunction>
void SparseBandGrid::Build(const Grid& geometry, const std::vector<uint8_t>& vStored, ValueFunction fValue)
{
    Clear();
    StartTiles(geometry);
    const unsigned nCounts[3] = {geometry.GetCountX(), geometry.GetCountY(), geometry.GetCountZ()};
    uint32_t nBlocks = 0;
    for (size_t n = 0; n < m_vTileBlocks.size(); ++n) {
        if (vStored[n] != 0) {
            m_vTileBlocks[n] = nBlocks++;
        }
    }
    m_vCells.assign(static_cast<size_t>(nBlocks) * TileCellCount, 0.0f);
    size_t nTile = 0;
    for (unsigned tk = 0; tk < m_nTiles[2]; ++tk) {
        for (unsigned tj = 0; tj < m_nTiles[1]; ++tj) {
            for (unsigned ti = 0; ti < m_nTiles[0]; ++ti, ++nTile) {
                const unsigned lo[3] = {ti * TileSide, tj * TileSide, tk * TileSide};
                if (m_vTileBlocks[nTile] == NoBlock) {
                    m_vTileValues[nTile] = fValue(lo[0], lo[1], lo[2]);
                    continue;
                }
                float* pBlock = m_vCells.data() + static_cast<size_t>(m_vTileBlocks[nTile]) * TileCellCount;
                const unsigned hi[3] = {std::min(lo[0] + TileSide, nCounts[0]), std::min(lo[1] + TileSide, nCounts[1]),
                                        std::min(lo[2] + TileSide, nCounts[2])};
                for (unsigned k = lo[2]; k < hi[2]; ++k) {
                    for (unsigned j = lo[1]; j < hi[1]; ++j) {
                        for (unsigned i = lo[0]; i < hi[0]; ++i) {
                            pBlock[(i - lo[0]) + TileSide * ((j - lo[1]) + TileSide * (k - lo[2]))] = fValue(i, j, k);
                        }
                    }
                }
            }
        }
    }
    m_Geometry.InitializeGeometry(geometry.GetOrigin(), geometry.GetCellSize(), nCounts[0], nCounts[1], nCounts[2]);
}

}  // namespace xgm
