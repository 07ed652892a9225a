#include "mesh_processing/MeshRasterizer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <tuple>

#include "base/DebugAssert.h"
#include "base/ProgressMonitor.h"
#include "geometry/VectorUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/NearestTriangleCandidates.h"
#include "mesh_processing/ParallelJobs.h"
#include "mesh_processing/SparseBandGrid.h"
#include "mesh_processing/VoxelGrid.h"
#include "platform/DebugOutput.h"
#include "wm4/Wm4DistVector3Triangle3.h"
#include "wm4/Wm4IntrRay3Triangle3.h"
#include "wm4/Wm4Ray3.h"

namespace xgm {

namespace {

using V3f = Wm4::Vector3f;
using Clock = std::chrono::steady_clock;

constexpr double GrazingThreshold = 1e-6;
constexpr float DuplicateDistance = 1e-6f;
// Side, in cells, of the tiles of cells that gather their candidate
// triangles together: the larger the tile, the more triangles each of its
// cells scans; the smaller, the more gatherings.
constexpr unsigned BandTileCells = 4;
// Gathered tiles each thread keeps.
constexpr size_t BandTileCacheSize = 16;
// A voxel's share of the band larger than this is put in tile order, so that
// each tile's candidates are gathered once for it.
constexpr size_t BandSortedShare = 256;
using BandBlock = MeshRasterizer::BandBlock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

size_t CellOffset(const MeshRasterizer::Grid& grid, unsigned i, unsigned j, unsigned k)
{
    return static_cast<size_t>(i) +
           static_cast<size_t>(grid.GetCountX()) *
               (static_cast<size_t>(j) + static_cast<size_t>(grid.GetCountY()) * static_cast<size_t>(k));
}

// The cells of [fLow, fHigh] along one axis of n cells, as a clamped index
// range; false when it misses the grid. Computed in double so that far-away
// coordinates cannot overflow an int.
bool ClampedCellRange(double fLow, double fHigh, unsigned n, unsigned& nLow, unsigned& nHigh)
{
    if (n == 0 || !(fLow <= fHigh) || fHigh < 0.0 || fLow > static_cast<double>(n - 1)) {
        return false;
    }
    nLow = static_cast<unsigned>(std::max(fLow, 0.0));
    nHigh = static_cast<unsigned>(std::min(fHigh, static_cast<double>(n - 1)));
    return true;
}

// The spans of one row (entry, exit, entry, exit, ...) as cell ranges: each
// runs from the entry's cell to the exit's cell, both included, clamped to the
// grid, in the row of the entry; fSpan(j, k, first i, last i) for each.
template <class SpanFunction>
void ForEachRowSpan(const MeshRasterizer::Grid& grid, const std::vector<MeshRasterizer::RayHit>& vPairs,
                    SpanFunction&& fSpan)
{
    const V3f& vOrigin = grid.GetOrigin();
    const double h = grid.GetCellSize();
    for (size_t n = 0; n + 1 < vPairs.size(); n += 2) {
        const V3f& vEntry = vPairs[n].vHit;
        const V3f& vExit = vPairs[n + 1].vHit;
        const double fY = std::floor((static_cast<double>(vEntry.Y()) - vOrigin.Y()) / h);
        const double fZ = std::floor((static_cast<double>(vEntry.Z()) - vOrigin.Z()) / h);
        unsigned j0, j1, k0, k1, i0, i1;
        if (!ClampedCellRange(fY, fY, grid.GetCountY(), j0, j1) || !ClampedCellRange(fZ, fZ, grid.GetCountZ(), k0, k1)) {
            continue;
        }
        const double fStart = std::floor((static_cast<double>(vEntry.X()) - vOrigin.X()) / h);
        const double fEnd = std::floor((static_cast<double>(vExit.X()) - vOrigin.X()) / h);
        if (!ClampedCellRange(fStart, fEnd, grid.GetCountX(), i0, i1)) {
            continue;
        }
        fSpan(j0, k0, i0, i1);
    }
}

// Fills the spans of one row with the inside value.
void FillRowSpans(MeshRasterizer::Grid& grid, const std::vector<MeshRasterizer::RayHit>& vPairs, float fInsideValue)
{
    ForEachRowSpan(grid, vPairs, [&](unsigned j0, unsigned k0, unsigned i0, unsigned i1) {
        float* pRow = grid.GetValuePtr(0, static_cast<int>(j0), static_cast<int>(k0));
        std::fill(pRow + i0, pRow + i1 + 1, fInsideValue);
    });
}

// Casts the +X ray of row (j, k) and pairs its hits with the given rule into
// vPairs. The scratch vectors are cleared first.
template <class PairFunction>
void CastRow(IMeshOctree& octree, const VFTriangleMesh& mesh, const MeshRasterizer::Grid& grid, unsigned j, unsigned k,
             std::vector<MeshRasterizer::RayHit>& vHits, std::vector<double>& vDots,
             std::vector<MeshRasterizer::RayHit>& vPairs, PairFunction fPair)
{
    vHits.clear();
    vDots.clear();
    vPairs.clear();
    const V3f& vOrigin = grid.GetOrigin();
    const float h = grid.GetCellSize();
    const V3f vRayOrigin(vOrigin.X() - 100.0f * h, vOrigin.Y() + (static_cast<float>(j) + 0.5f) * h,
                         vOrigin.Z() + (static_cast<float>(k) + 0.5f) * h);
    if (!octree.FindAllAxisRayIntersections(vRayOrigin, 0, vHits, true)) {
        return;
    }
    for (const MeshRasterizer::RayHit& hit : vHits) {
        vDots.push_back(static_cast<double>(mesh.GetTriNormal(hit.tID).X()));
    }
    fPair(vHits, vDots, vPairs);
    lgASSERT_AS(vPairs.size() % 2 == 0, "vHitPairSeq.size() % 2 == 0");
}

// Per-worker scratch of the row job: hits, dot products, pairs.
class MR_RCRasterizeJob_Data : public IBlockData
{
public:
    std::vector<MeshRasterizer::RayHit> vHits;
    std::vector<double> vDots;
    std::vector<MeshRasterizer::RayHit> vPairs;
};

// One block per grid row; each block writes only the cells of its row.
class MeshRasterizer_RCRasterizeJob : public ISimpleBlockJob
{
public:
    MeshRasterizer_RCRasterizeJob(const VFTriangleMesh* pMesh, IMeshOctree* pOctree, MeshRasterizer::Grid* pGrid,
                                  float fInsideValue)
        : m_pMesh(pMesh), m_pOctree(pOctree), m_pGrid(pGrid), m_fInsideValue(fInsideValue)
    {
    }

    unsigned NumBlocks() override { return m_pGrid->GetCountY() * m_pGrid->GetCountZ(); }
    void MakeBlockData(std::shared_ptr<IBlockData>& pData) override { pData = std::make_shared<MR_RCRasterizeJob_Data>(); }
    void ProcessBlock(IBlockData* pData, unsigned nBlock) override
    {
        auto* pRow = static_cast<MR_RCRasterizeJob_Data*>(pData);
        const unsigned ny = m_pGrid->GetCountY();
        CastRow(*m_pOctree, *m_pMesh, *m_pGrid, nBlock % ny, nBlock / ny, pRow->vHits, pRow->vDots, pRow->vPairs,
                &MeshRasterizer::PairHitsByNesting);
        FillRowSpans(*m_pGrid, pRow->vPairs, m_fInsideValue);
    }

private:
    const VFTriangleMesh* m_pMesh;
    IMeshOctree* m_pOctree;
    MeshRasterizer::Grid* m_pGrid;
    float m_fInsideValue;
};

// Per-worker scratch of the band job.
class MR_ThinBand_Data : public IBlockData
{
public:
    explicit MR_ThinBand_Data(std::unique_ptr<MeshRasterizer::BandScratch> p) : pScratch(std::move(p)) {}
    std::unique_ptr<MeshRasterizer::BandScratch> pScratch;
};

// Block n computes the cells of blocks[n] in the list shared out to the
// surface voxels (a voxel's share, or a run of a large one), so no two
// blocks write the same cell: into the dense grid, or (without one) into the
// values beside the cell list.
class MR_ThinBand_Job : public ISimpleBlockJob
{
public:
    using ScratchMaker = std::function<std::unique_ptr<MeshRasterizer::BandScratch>()>;
    MR_ThinBand_Job(MeshRasterizer* pRasterizer, const MeshRasterizer::Grid* pGeometry, MeshRasterizer::Grid* pGrid,
                    const MeshRasterizer::VolumeParams& params, const std::vector<size_t>* pCells,
                    const std::vector<BandBlock>* pBlocks, float* pValues, ScratchMaker fMakeScratch)
        : m_pRasterizer(pRasterizer), m_pGeometry(pGeometry), m_pGrid(pGrid), m_Params(params), m_pCells(pCells),
          m_pBlocks(pBlocks), m_pValues(pValues), m_fMakeScratch(std::move(fMakeScratch))
    {
    }

    unsigned NumBlocks() override { return static_cast<unsigned>(m_pBlocks->size()); }
    void MakeBlockData(std::shared_ptr<IBlockData>& pData) override
    {
        pData = std::make_shared<MR_ThinBand_Data>(m_fMakeScratch());
    }
    void ProcessBlock(IBlockData* pData, unsigned nBlock) override
    {
        const BandBlock& block = (*m_pBlocks)[nBlock];
        MeshRasterizer::BandScratch& scratch = *static_cast<MR_ThinBand_Data*>(pData)->pScratch;
        if (m_pGrid != nullptr) {
            m_pRasterizer->ComputeBandCells(*m_pGrid, m_Params, m_pCells->data() + block.first,
                                            block.second - block.first, scratch);
        } else {
            m_pRasterizer->ComputeBandValues(*m_pGeometry, m_Params, m_pCells->data() + block.first,
                                             block.second - block.first, m_pValues + block.first, scratch);
        }
    }

private:
    MeshRasterizer* m_pRasterizer;
    const MeshRasterizer::Grid* m_pGeometry;
    MeshRasterizer::Grid* m_pGrid;
    MeshRasterizer::VolumeParams m_Params;
    const std::vector<size_t>* m_pCells;
    const std::vector<BandBlock>* m_pBlocks;
    float* m_pValues;
    ScratchMaker m_fMakeScratch;
};

// A cell the band may (re)compute: it still holds a fill value.
bool IsUncomputed(float fValue, const MeshRasterizer::VolumeParams& params)
{
    return fValue == params.m_fInsideValue || fValue == params.m_fOutsideValue || fValue == 0.0f;
}

// The box of half-width w around the voxel, clamped to the grid.
void BandBox(const MeshRasterizer::Grid& grid, const MeshRasterizer::VoxelIndex& voxel, int w, unsigned nLow[3],
             unsigned nHigh[3])
{
    const unsigned nIndex[3] = {voxel.i, voxel.j, voxel.k};
    const int nWidth = std::max(w, 0);
    for (int a = 0; a < 3; ++a) {
        const long nMax = static_cast<long>(grid.GetCount(a)) - 1;
        nLow[a] = static_cast<unsigned>(std::max(0L, static_cast<long>(nIndex[a]) - nWidth));
        nHigh[a] = static_cast<unsigned>(std::min(nMax, static_cast<long>(nIndex[a]) + nWidth));
    }
}

// Origin and counts of a grid of cell size h over the box with nBorder cells
// around it; no cells when h is not a positive finite size.
void CountsForCellSize(const Wm4::AxisAlignedBox3f& box, float h, int nBorder, V3f& vOrigin, unsigned nCounts[3])
{
    vOrigin = V3f(box.Min[0], box.Min[1], box.Min[2]);
    if (!(h > 0.0f) || !std::isfinite(h)) {
        nCounts[0] = nCounts[1] = nCounts[2] = 0;
        return;
    }
    const int nBorderCells = std::max(nBorder, 0);
    for (int a = 0; a < 3; ++a) {
        vOrigin[a] -= static_cast<float>(nBorderCells) * h;
        const float fExtent = std::max(box.Max[a] - box.Min[a], 0.0f);
        nCounts[a] = static_cast<unsigned>(2 * nBorderCells + 1) + static_cast<unsigned>(fExtent / h);
    }
}

// The band's cell tiles are shifted by the band width from the surface
// voxels' tiles (see BandScratch); the tile (i, j, k) lies in, as one number
// that orders the tiles k, j, i.
uint64_t BandTileKey(const MeshRasterizer::Grid& grid, unsigned nShift, unsigned i, unsigned j, unsigned k,
                     unsigned nTile[3])
{
    const unsigned nIndex[3] = {i, j, k};
    uint64_t nKey = 0;
    for (int a = 2; a >= 0; --a) {
        nTile[a] = (nIndex[a] + BandTileCells - nShift) / BandTileCells;
        nKey = nKey * (grid.GetCount(a) / BandTileCells + 2) + nTile[a];
    }
    return nKey;
}

unsigned BandTileShift(int nBandWidth)
{
    return static_cast<unsigned>(std::max(nBandWidth, 0)) % BandTileCells;
}

// The surface's triangles filed by cubes of a band tile's side over the
// grid, for the band's gatherings.
std::shared_ptr<const NearestTriangleCandidates::Lattice> MakeBandLatticeOf(GSurface& surface,
                                                                          const MeshRasterizer::Grid& grid)
{
    const float h = grid.GetCellSize();
    const V3f vLow = grid.GetCellCenter(0, 0, 0);
    const V3f vHigh = grid.GetCellCenter(static_cast<int>(grid.GetCountX()) - 1, static_cast<int>(grid.GetCountY()) - 1,
                                         static_cast<int>(grid.GetCountZ()) - 1);
    return NearestTriangleCandidates::MakeLattice(*surface.GetMesh(), surface.GetOctree(), vLow, vHigh,
                                                  static_cast<float>(BandTileCells) * h);
}

// Visits, in ascending order, the cells c0..c1 (one row of a box) not yet
// marked in vSeen, marks them, and hands those for which fEligible holds to
// fTake. Whether a cell is eligible does not change while cells are shared
// out, so a cell is looked at once however many boxes reach it; a row whose
// cells are all marked costs a word test per 64 cells.
template <class EligibleFunction, class TakeFunction>
void TakeRowCells(std::vector<uint64_t>& vSeen, size_t c0, size_t c1, EligibleFunction& fEligible, TakeFunction&& fTake)
{
    const size_t w0 = c0 / 64, w1 = c1 / 64;
    for (size_t w = w0; w <= w1; ++w) {
        uint64_t nMask = ~uint64_t(0);
        if (w == w0) {
            nMask &= ~uint64_t(0) << (c0 % 64);
        }
        if (w == w1) {
            nMask &= ~uint64_t(0) >> (63 - c1 % 64);
        }
        uint64_t nNew = ~vSeen[w] & nMask;
        vSeen[w] |= nNew;
        while (nNew != 0) {
            const size_t c = w * 64 + static_cast<size_t>(__builtin_ctzll(nNew));
            nNew &= nNew - 1;
            if (fEligible(c)) {
                fTake(c);
            }
        }
    }
}

// Boxes of neighbouring voxels overlap. Each cell of a box for which
// fEligible(offset) holds goes to the first voxel whose box reaches it, so
// every block writes its own cells and each cell is computed once. One bit a
// cell marks the cells already shared out; a first pass counts the cells, so
// that the list is made at its final size. A band wider than the grid gives
// every voxel the whole grid as its box: the rows are walked a word at a time.
template <class EligibleFunction>
void ShareOutBoxCells(const MeshRasterizer::Grid& grid, int nBandWidth,
                      const std::vector<MeshRasterizer::VoxelIndex>& vVoxels, EligibleFunction&& fEligible,
                      std::vector<size_t>& vCells, std::vector<size_t>& vStarts)
{
    const size_t nTotal = static_cast<size_t>(grid.GetCountX()) * grid.GetCountY() * grid.GetCountZ();
    std::vector<uint64_t> vSeen((nTotal + 63) / 64, 0);
    const auto claim = [&](bool bStore) {
        size_t nCount = 0;
        for (const MeshRasterizer::VoxelIndex& voxel : vVoxels) {
            unsigned nLow[3], nHigh[3];
            BandBox(grid, voxel, nBandWidth, nLow, nHigh);
            for (unsigned k = nLow[2]; k <= nHigh[2]; ++k) {
                for (unsigned j = nLow[1]; j <= nHigh[1]; ++j) {
                    TakeRowCells(vSeen, CellOffset(grid, nLow[0], j, k), CellOffset(grid, nHigh[0], j, k), fEligible,
                                 [&](size_t c) {
                                     ++nCount;
                                     if (bStore) {
                                         vCells.push_back(c);
                                     }
                                 });
                }
            }
            if (bStore) {
                vStarts.push_back(vCells.size());
            }
        }
        return nCount;
    };
    const size_t nCells = claim(false);
    std::fill(vSeen.begin(), vSeen.end(), 0);
    vCells.clear();
    vCells.reserve(nCells);
    vStarts.clear();
    vStarts.reserve(vVoxels.size() + 1);
    vStarts.push_back(0);
    claim(true);
    // A large share comes row by row through many tiles, more than a thread
    // keeps gathered: in tile order each is gathered once.
    const size_t nx = grid.GetCountX(), ny = grid.GetCountY();
    const unsigned nShift = BandTileShift(nBandWidth);
    std::vector<std::pair<uint64_t, size_t>> vOrder;
    for (size_t v = 0; v + 1 < vStarts.size(); ++v) {
        if (vStarts[v + 1] - vStarts[v] <= BandSortedShare) {
            continue;
        }
        vOrder.clear();
        for (size_t n = vStarts[v]; n < vStarts[v + 1]; ++n) {
            const size_t c = vCells[n];
            unsigned nTile[3];
            vOrder.emplace_back(BandTileKey(grid, nShift, static_cast<unsigned>(c % nx),
                                            static_cast<unsigned>((c / nx) % ny), static_cast<unsigned>(c / (nx * ny)),
                                            nTile),
                                c);
        }
        std::sort(vOrder.begin(), vOrder.end());
        for (size_t n = vStarts[v]; n < vStarts[v + 1]; ++n) {
            vCells[n] = vOrder[n - vStarts[v]].second;
        }
    }
}

}  // namespace

// The band's cells are searched tile by tile: each thread keeps the
// candidates of the tiles it searched last. The tiles are shifted by the band
// width from the surface voxels' tiles, whose voxels come one tile after
// another: the cells a voxel tile newly reaches then mostly form one cell
// tile.
struct MeshRasterizer::BandScratch
{
    struct Tile
    {
        uint64_t nKey = ~uint64_t(0);
        uint64_t nUsed = 0;
        std::unique_ptr<NearestTriangleCandidates> pCandidates;
    };

    BandScratch(const VFTriangleMesh* pMeshIn, IMeshOctree* pOctreeIn, int nBandWidth,
                std::shared_ptr<const NearestTriangleCandidates::Lattice> pLatticeIn)
        : pMesh(pMeshIn), pOctree(pOctreeIn), nShift(BandTileShift(nBandWidth)),
          pLattice(std::move(pLatticeIn))
    {
    }

    // The candidates of the tile of cell (i, j, k), gathered when missing.
    NearestTriangleCandidates& TileOf(const MeshRasterizer::Grid& grid, unsigned i, unsigned j, unsigned k)
    {
        unsigned nTile[3];
        const uint64_t nKey = BandTileKey(grid, nShift, i, j, k, nTile);
        ++nClock;
        if (nLast < vTiles.size() && vTiles[nLast].nKey == nKey) {
            vTiles[nLast].nUsed = nClock;
            return *vTiles[nLast].pCandidates;
        }
        size_t nPick = 0;
        for (size_t n = 0; n < vTiles.size(); ++n) {
            if (vTiles[n].nKey == nKey) {
                nLast = n;
                vTiles[n].nUsed = nClock;
                return *vTiles[n].pCandidates;
            }
            if (vTiles[n].nUsed < vTiles[nPick].nUsed) {
                nPick = n;
            }
        }
        if (vTiles.size() < BandTileCacheSize) {
            nPick = vTiles.size();
            vTiles.emplace_back();
            vTiles.back().pCandidates = std::make_unique<NearestTriangleCandidates>(pMesh, pOctree, pLattice);
        }
        Tile& tile = vTiles[nPick];
        tile.nKey = nKey;
        tile.nUsed = nClock;
        nLast = nPick;
        // The tile's cells clamped to the grid: first and last centre.
        int nLow[3], nHigh[3];
        for (int a = 0; a < 3; ++a) {
            const long nFirst = static_cast<long>(nTile[a]) * BandTileCells - BandTileCells + nShift;
            nLow[a] = static_cast<int>(std::max(nFirst, 0L));
            nHigh[a] = static_cast<int>(
                std::min(nFirst + static_cast<long>(BandTileCells) - 1, static_cast<long>(grid.GetCount(a)) - 1));
        }
        tile.pCandidates->Gather(grid.GetCellCenter(nLow[0], nLow[1], nLow[2]),
                                 grid.GetCellCenter(nHigh[0], nHigh[1], nHigh[2]));
        return *tile.pCandidates;
    }

    const VFTriangleMesh* pMesh;
    IMeshOctree* pOctree;
    unsigned nShift;
    std::shared_ptr<const NearestTriangleCandidates::Lattice> pLattice;
    std::vector<Tile> vTiles;
    size_t nLast = 0;
    uint64_t nClock = 0;
};

MeshRasterizer::MeshRasterizer(GSurface* pSurface, const Wm4::AxisAlignedBox3f* pBounds)
    : m_pSurface(pSurface), m_pProgress(nullptr)
{
    if (pBounds != nullptr) {
        m_Bounds = *pBounds;
    } else {
        pSurface->GetMesh()->GetBounds(m_Bounds);
    }
}

void MeshRasterizer::ComputeGridDimensions(const Wm4::AxisAlignedBox3f& box, unsigned nResolution, float& fCellSize,
                                           Wm4::Vector3f& vOrigin, unsigned nCounts[3], int nBorder)
{
    float fMaxExtent = 0.0f;
    for (int a = 0; a < 3; ++a) {
        fMaxExtent = std::max(fMaxExtent, std::max(box.Max[a] - box.Min[a], 0.0f));
    }
    fCellSize = nResolution > 0 ? fMaxExtent / static_cast<float>(nResolution) : 0.0f;
    vOrigin = V3f(box.Min[0], box.Min[1], box.Min[2]);
    if (!(fCellSize > 0.0f) || !std::isfinite(fCellSize)) {
        fCellSize = 0.0f;
        nCounts[0] = nCounts[1] = nCounts[2] = 0;
        return;
    }
    CountsForCellSize(box, fCellSize, nBorder, vOrigin, nCounts);
}

void MeshRasterizer::ComputeGridDimensions(unsigned nResolution, float& fCellSize, Wm4::Vector3f& vOrigin,
                                           unsigned nCounts[3], int nBorder) const
{
    ComputeGridDimensions(m_Bounds, nResolution, fCellSize, vOrigin, nCounts, nBorder);
}

void MeshRasterizer::ComputeGridDimensionsForCellSize(float fCellSize, Wm4::Vector3f& vOrigin, unsigned nCounts[3],
                                                      int nBorder) const
{
    CountsForCellSize(m_Bounds, fCellSize, nBorder, vOrigin, nCounts);
}

void MeshRasterizer::RasterizeVolume_RayCast(Grid& grid, const VolumeParams& params, IParallelJobManager* pManager)
{
    std::fill(grid.GetValues().begin(), grid.GetValues().end(), params.m_fOutsideValue);

    Clock::time_point start = Clock::now();
    m_bRecordRowHits = params.m_bComputeBand && !params.m_bMultiRayInsideTest;
    RaycastSolidRasterize(grid, params);
    m_bRecordRowHits = false;
    DebugPrintf("[MeshRasterizer::RaycastSolidRasterize] took %f\n", SecondsSince(start));
    // The row table serves this band only.
    struct RowHitsRelease
    {
        MeshRasterizer* p;
        ~RowHitsRelease()
        {
            p->m_vRowHitStarts = std::vector<unsigned>();
            p->m_vRowHitTriangles = std::vector<unsigned>();
        }
    } release{this};
    if (!params.m_bComputeBand || IsCancelled()) {
        return;
    }

    start = Clock::now();
    std::vector<VoxelIndex> vVoxels;
    FindSurfaceVoxels(grid, params, vVoxels);
    DebugPrintf("[MeshRasterizer::RasterizeVolume_RayCast] find surface voxels took %f\n", SecondsSince(start));

    start = Clock::now();
    SortVoxelsByTile(vVoxels);
    if (pManager != nullptr) {
        ComputeThinBandParallel(grid, params, vVoxels, pManager);
    } else {
        ComputeThinBand(grid, params, vVoxels);
    }
    DebugPrintf("[MeshRasterizer::RasterizeVolume_RayCast] compute thin band took %f\n", SecondsSince(start));
}

void MeshRasterizer::RaycastSolidRasterize(Grid& grid, const VolumeParams& params)
{
    CastRows(grid, [&](const std::vector<RayHit>& vPairs) { FillRowSpans(grid, vPairs, params.m_fInsideValue); });
}

template <class SpanFunction>
void MeshRasterizer::CastRows(const Grid& grid, SpanFunction&& fSpans)
{
    IMeshOctree& octree = m_pSurface->GetOctree();
    const VFTriangleMesh& mesh = *m_pSurface->GetMesh();
    const unsigned ny = grid.GetCountY();
    const unsigned nz = grid.GetCountZ();
    std::vector<RayHit> vHits, vPairs;
    std::vector<double> vDots;
    const auto fPair = [](const std::vector<RayHit>& vRowHits, const std::vector<double>& vRowDots,
                          std::vector<RayHit>& vRowPairs) { PairHitsByWinding(vRowHits, vRowDots, 0, vRowPairs); };
    m_vRowHitStarts.clear();
    m_vRowHitTriangles.clear();
    m_nRowCountY = ny;
    if (m_bRecordRowHits) {
        m_vRowHitStarts.reserve(static_cast<size_t>(ny) * nz + 1);
        m_vRowHitStarts.push_back(0);
    }
    for (unsigned k = 0; k < nz; ++k) {
        for (unsigned j = 0; j < ny; ++j) {
            const unsigned nRow = k * ny + j;
            if (nRow % 1000 == 0 && m_pProgress != nullptr) {
                m_pProgress->SetProgress(nRow, ny * nz);
            }
            if (nRow % CancelPollInterval == 0 && IsCancelled()) {
                return;
            }
            CastRow(octree, mesh, grid, j, k, vHits, vDots, vPairs, fPair);
            fSpans(vPairs);
            if (m_bRecordRowHits) {
                for (const RayHit& hit : vHits) {
                    m_vRowHitTriangles.push_back(hit.tID);
                }
                m_vRowHitStarts.push_back(static_cast<unsigned>(m_vRowHitTriangles.size()));
            }
        }
    }
}

void MeshRasterizer::RaycastSolidRasterizeParallel(Grid& grid, const VolumeParams& params,
                                                   IParallelJobManager* pManager)
{
    // Builds the octree when it is missing, so that the workers only read it.
    m_pSurface->GetOctree().GetBounds();
    MeshRasterizer_RCRasterizeJob job(m_pSurface->GetMesh(), &m_pSurface->GetOctree(), &grid, params.m_fInsideValue);
    if (m_pProgress != nullptr) {
        m_pProgress->SetText("Rasterize...");
        const JobProgressFunction fProgress = [this](unsigned nDone, unsigned nTotal) {
            return OnJobProgress(nDone, nTotal);
        };
        pManager->RunJob(&job, &fProgress);
    } else {
        pManager->RunJob(&job, nullptr);
    }
}

void MeshRasterizer::RasterizeVolume_TriangleBoxes(Grid& grid, const VolumeParams& params,
                                                   IParallelJobManager* pManager)
{
    std::fill(grid.GetValues().begin(), grid.GetValues().end(), params.m_fOutsideValue);

    Clock::time_point start = Clock::now();
    if (pManager != nullptr) {
        RaycastSolidRasterizeParallel(grid, params, pManager);
    } else {
        RaycastSolidRasterize(grid, params);
    }
    DebugPrintf("[MeshRasterizer::RaycastSolidRasterize] took %f\n", SecondsSince(start));

    start = Clock::now();
    const VFTriangleMesh& mesh = *m_pSurface->GetMesh();
    const V3f& vOrigin = grid.GetOrigin();
    const float h = grid.GetCellSize();
    const int w = std::max(params.m_nBandWidth, 0);
    std::vector<float>& vValues = grid.GetValues();
    for (IMesh::ITriIterator it(&mesh, true), itEnd(&mesh, false); it != itEnd; ++it) {
        V3f vTri[3];
        mesh.GetTriVertices(*it, vTri);
        const V3f n = mesh.GetTriNormal(*it);
        if (std::fabs(n.Dot(n) - 1.0f) > 1e-4f) {
            continue;
        }
        unsigned nLow[3] = {}, nHigh[3] = {};  // set for every axis when bInGrid holds
        bool bInGrid = true;
        for (int a = 0; a < 3; ++a) {
            const float fMin = std::min({vTri[0][a], vTri[1][a], vTri[2][a]});
            const float fMax = std::max({vTri[0][a], vTri[1][a], vTri[2][a]});
            const double fLow = std::floor((static_cast<double>(fMin) - vOrigin[a]) / h) - w;
            const double fHigh = std::floor((static_cast<double>(fMax) - vOrigin[a]) / h) + w;
            bInGrid = bInGrid && ClampedCellRange(fLow, fHigh, grid.GetCount(a), nLow[a], nHigh[a]);
        }
        if (!bInGrid) {
            continue;
        }
        const Wm4::Triangle3f triangle(vTri[0], vTri[1], vTri[2]);
        for (unsigned k = nLow[2]; k <= nHigh[2]; ++k) {
            for (unsigned j = nLow[1]; j <= nHigh[1]; ++j) {
                for (unsigned i = nLow[0]; i <= nHigh[0]; ++i) {
                    float& fCell = vValues[CellOffset(grid, i, j, k)];
                    const V3f p = grid.GetCellCenter(static_cast<int>(i), static_cast<int>(j), static_cast<int>(k));
                    Wm4::DistVector3Triangle3f distance(p, triangle);
                    float fDistance = distance.Get();
                    if (!std::isfinite(fDistance)) {
                        continue;
                    }
                    if (fDistance < h) {
                        if ((p - distance.GetClosestPoint1()).Dot(n) < 0.0f) {
                            fDistance = -fDistance;
                        }
                    } else if (fCell < 0.0f) {
                        fDistance = -fDistance;
                    }
                    if (std::fabs(fDistance) < std::fabs(fCell)) {
                        fCell = fDistance;
                    }
                }
            }
        }
    }
    DebugPrintf("[MeshRasterizer::RasterizeVolume_TriangleBoxes] triangle distances took %f\n", SecondsSince(start));
}

void MeshRasterizer::ComputeDistancesEverywhere(Grid& grid, const VolumeParams& params)
{
    const unsigned nx = grid.GetCountX(), ny = grid.GetCountY(), nz = grid.GetCountZ();
    const unsigned nTotal = nx * ny * nz;
    unsigned nCounter = 0;
    NearestHint hint;
    for (unsigned k = 0; k < nz; ++k) {
        for (unsigned j = 0; j < ny; ++j) {
            for (unsigned i = 0; i < nx; ++i) {
                ComputeBandAtVoxel(VoxelIndex{i, j, k}, grid, params, hint);
                if (m_pProgress != nullptr && nCounter % 1000 == 0) {
                    m_pProgress->SetProgress(nCounter + 1, nTotal);
                }
                ++nCounter;
            }
        }
    }
}

void MeshRasterizer::ComputeBandAtVoxel(const VoxelIndex& voxel, Grid& grid, const VolumeParams& params)
{
    NearestHint hint;
    ComputeBandAtVoxel(voxel, grid, params, hint);
}

void MeshRasterizer::ComputeBandAtVoxel(const VoxelIndex& voxel, Grid& grid, const VolumeParams& params,
                                        NearestHint& hint)
{
    unsigned nLow[3], nHigh[3];
    BandBox(grid, voxel, params.m_nBandWidth, nLow, nHigh);
    std::vector<float>& vValues = grid.GetValues();
    for (unsigned k = nLow[2]; k <= nHigh[2]; ++k) {
        for (unsigned j = nLow[1]; j <= nHigh[1]; ++j) {
            for (unsigned i = nLow[0]; i <= nHigh[0]; ++i) {
                float& fCell = vValues[CellOffset(grid, i, j, k)];
                float fDistance;
                if (IsUncomputed(fCell, params) && ComputeCellDistance(grid, i, j, k, params, fDistance, hint)) {
                    fCell = fDistance;
                }
            }
        }
    }
}

bool MeshRasterizer::IsInsideAlongRow(const V3f& vPoint, unsigned j, unsigned k) const
{
    // The octree's walk along +X from the point tests exactly these
    // triangles (the others miss the row's line), with the same test: its
    // parts that depend on where the ray starts are redone from the point.
    const IMesh& mesh = *m_pSurface->GetMesh();
    const size_t nRow = static_cast<size_t>(k) * m_nRowCountY + j;
    const Wm4::Ray3d ray(Wm4::Vector3d(vPoint.X(), vPoint.Y(), vPoint.Z()), Wm4::Vector3d(1.0, 0.0, 0.0));
    int nSum = 0;
    bool bHit = false;
    for (unsigned n = m_vRowHitStarts[nRow]; n < m_vRowHitStarts[nRow + 1]; ++n) {
        const unsigned tID = m_vRowHitTriangles[n];
        Wm4::Vector3d v[3];
        mesh.GetTriVertices(tID, v);
        if (v[0][0] < vPoint.X() && v[1][0] < vPoint.X() && v[2][0] < vPoint.X()) {
            continue;
        }
        Wm4::IntrRay3Triangle3d query(ray, Wm4::Triangle3d(v));
        if (!query.Find()) {
            continue;
        }
        bHit = true;
        nSum += TriangleNormal(v[0], v[1], v[2]).Dot(Wm4::Vector3d(1.0, 0.0, 0.0)) > 0.0 ? 1 : -1;
    }
    return bHit && nSum > 0;
}

bool MeshRasterizer::ComputeCellDistance(const Grid& grid, unsigned i, unsigned j, unsigned k,
                                         const VolumeParams& params, float& fDistance)
{
    NearestHint hint;
    return ComputeCellDistance(grid, i, j, k, params, fDistance, hint);
}

bool MeshRasterizer::ComputeCellDistance(const Grid& grid, unsigned i, unsigned j, unsigned k,
                                         const VolumeParams& params, float& fDistance, NearestHint& hint)
{
    IMeshOctree& octree = m_pSurface->GetOctree();
    const V3f p = grid.GetCellCenter(static_cast<int>(i), static_cast<int>(j), static_cast<int>(k));
    V3f q;
    unsigned tNearest;
    // The nearest point of the cell before (a neighbour, mostly) lies on the
    // surface, so the surface is no farther than it: a search bounded a
    // little beyond that distance passes over the far nodes from the start
    // and, being the same walk, finds the same nearest triangle and point.
    // Only when the bound misses (the hint was off the surface by more than
    // the slack) does the unbounded search run.
    bool bFound = false;
    if (hint.bValid) {
        const double fScale = std::max({std::fabs(p.X()), std::fabs(p.Y()), std::fabs(p.Z()),
                                        std::fabs(hint.vNearest.X()), std::fabs(hint.vNearest.Y()),
                                        std::fabs(hint.vNearest.Z()), 1.0f});
        const double fBound = (p - hint.vNearest).Length() * (1.0 + 1e-4) + 1e-5 * fScale;
        bFound = octree.FindNearestPointWithin(p, static_cast<float>(fBound), q, tNearest);
    }
    if (!bFound && !octree.FindNearestPoint(p, q, tNearest)) {
        return false;
    }
    hint.vNearest = q;
    hint.bValid = true;
    SignCellDistance(grid, j, k, p, NearestTriangleCandidates::SquaredDistance(*m_pSurface->GetMesh(), p, tNearest),
                     params, fDistance);
    return true;
}

void MeshRasterizer::SignCellDistance(const Grid& grid, unsigned j, unsigned k, const V3f& p, double fSquared,
                                      const VolumeParams& params, float& fDistance)
{
    IMeshOctree& octree = m_pSurface->GetOctree();
    // The distance from the exact test, not from the nearest point rounded
    // to single precision: equally near triangles give the same distance.
    const auto d = static_cast<float>(std::sqrt(fSquared));
    const bool bRows = !params.m_bMultiRayInsideTest && !m_vRowHitStarts.empty() &&
                       m_vRowHitStarts.size() == static_cast<size_t>(m_nRowCountY) * grid.GetCountZ() + 1 &&
                       m_nRowCountY == grid.GetCountY();
    const bool bInside = params.m_bMultiRayInsideTest ? octree.IsInside(p, 5, IMeshOctree::InsideByCrossingBalance)
                         : bRows                      ? IsInsideAlongRow(p, j, k)
                                                      : octree.IsInside(p, 1, IMeshOctree::InsideByAxisCrossingBalance);
    const float s = params.m_fInsideValue < 0.0f ? -1.0f : 1.0f;
    fDistance = bInside ? s * d : -s * d;
}

void MeshRasterizer::ComputeBandCells(Grid& grid, const VolumeParams& params, const size_t* pCells, size_t nCells,
                                      BandScratch& scratch)
{
    std::vector<float>& vValues = grid.GetValues();
    ComputeBandCellsInto(
        grid, params, pCells, nCells, [&](size_t /*n*/, size_t nCell) -> float& { return vValues[nCell]; }, scratch);
}

void MeshRasterizer::ComputeBandValues(const Grid& grid, const VolumeParams& params, const size_t* pCells,
                                       size_t nCells, float* pValues, BandScratch& scratch)
{
    ComputeBandCellsInto(
        grid, params, pCells, nCells, [pValues](size_t n, size_t /*nCell*/) -> float& { return pValues[n]; }, scratch);
}

template <class CellOutput>
void MeshRasterizer::ComputeBandCellsInto(const Grid& grid, const VolumeParams& params, const size_t* pCells,
                                          size_t nCells, CellOutput&& fOutput, BandScratch& scratch)
{
    const size_t nx = grid.GetCountX();
    const size_t ny = grid.GetCountY();
    for (size_t n = 0; n < nCells; ++n) {
        const size_t nCell = pCells[n];
        const auto i = static_cast<unsigned>(nCell % nx);
        const auto j = static_cast<unsigned>((nCell / nx) % ny);
        const auto k = static_cast<unsigned>(nCell / (nx * ny));
        const V3f p = grid.GetCellCenter(static_cast<int>(i), static_cast<int>(j), static_cast<int>(k));
        double fSquared;
        unsigned tNearest;
        if (scratch.TileOf(grid, i, j, k).FindNearest(p, fSquared, tNearest)) {
            SignCellDistance(grid, j, k, p, fSquared, params, fOutput(n, nCell));
        }
    }
}

void MeshRasterizer::FindSurfaceVoxels(const Grid& grid, const VolumeParams& params, std::vector<VoxelIndex>& vVoxels)
{
    const unsigned nx = grid.GetCountX(), ny = grid.GetCountY(), nz = grid.GetCountZ();
    if (nx < 3 || ny < 3 || nz < 3) {
        return;
    }
    const std::vector<float>& vValues = grid.GetValues();
    const size_t nStepY = nx;
    const size_t nStepZ = static_cast<size_t>(nx) * ny;
    for (unsigned k = 1; k + 1 < nz; ++k) {
        for (unsigned j = 1; j + 1 < ny; ++j) {
            for (unsigned i = 1; i + 1 < nx; ++i) {
                const size_t c = CellOffset(grid, i, j, k);
                const float v = vValues[c];
                if (v == params.m_fOutsideValue) {
                    continue;
                }
                if (v * vValues[c - 1] < 0.0f || v * vValues[c + 1] < 0.0f || v * vValues[c - nStepY] < 0.0f ||
                    v * vValues[c + nStepY] < 0.0f || v * vValues[c - nStepZ] < 0.0f ||
                    v * vValues[c + nStepZ] < 0.0f) {
                    vVoxels.push_back(VoxelIndex{i, j, k});
                }
            }
        }
    }
}

void MeshRasterizer::ShareOutBandCells(const Grid& grid, const VolumeParams& params,
                                       const std::vector<VoxelIndex>& vVoxels, std::vector<size_t>& vCells,
                                       std::vector<size_t>& vStarts)
{
    const std::vector<float>& vValues = grid.GetValues();
    ShareOutBoxCells(grid, params.m_nBandWidth, vVoxels,
                     [&](size_t c) { return IsUncomputed(vValues[c], params); }, vCells, vStarts);
}

void MeshRasterizer::SplitBandBlocks(const std::vector<size_t>& vStarts, std::vector<BandBlock>& vBlocks)
{
    std::vector<BandBlock> vShares, vRuns;
    for (size_t v = 0; v + 1 < vStarts.size(); ++v) {
        if (vStarts[v + 1] - vStarts[v] <= BandBlockCells) {
            vShares.push_back({vStarts[v], vStarts[v + 1]});
            continue;
        }
        for (size_t n = vStarts[v]; n < vStarts[v + 1]; n += BandBlockCells) {
            vRuns.push_back({n, std::min(n + BandBlockCells, vStarts[v + 1])});
        }
    }
    vBlocks.clear();
    vBlocks.reserve(vShares.size() + vRuns.size());
    size_t r = 0;
    for (size_t v = 0; v < vShares.size(); ++v) {
        for (; r < vRuns.size() && r * vShares.size() <= v * vRuns.size(); ++r) {
            vBlocks.push_back(vRuns[r]);
        }
        vBlocks.push_back(vShares[v]);
    }
    vBlocks.insert(vBlocks.end(), vRuns.begin() + static_cast<std::ptrdiff_t>(r), vRuns.end());
}

void MeshRasterizer::SortVoxelsByTile(std::vector<VoxelIndex>& vVoxels)
{
    std::stable_sort(vVoxels.begin(), vVoxels.end(), [](const VoxelIndex& a, const VoxelIndex& b) {
        return std::make_tuple(a.k / BandTileCells, a.j / BandTileCells, a.i / BandTileCells) <
               std::make_tuple(b.k / BandTileCells, b.j / BandTileCells, b.i / BandTileCells);
    });
}

void MeshRasterizer::ComputeThinBand(Grid& grid, const VolumeParams& params, const std::vector<VoxelIndex>& vVoxels)
{
    std::vector<size_t> vCells, vStarts;
    ShareOutBandCells(grid, params, vVoxels, vCells, vStarts);
    RunThinBand(grid, &grid, params, vCells, vStarts, nullptr, nullptr);
}

void MeshRasterizer::ComputeThinBandParallel(Grid& grid, const VolumeParams& params,
                                             const std::vector<VoxelIndex>& vVoxels, IParallelJobManager* pManager)
{
    std::vector<size_t> vCells, vStarts;
    ShareOutBandCells(grid, params, vVoxels, vCells, vStarts);
    RunThinBand(grid, &grid, params, vCells, vStarts, nullptr, pManager);
}

void MeshRasterizer::RunThinBand(const Grid& geometry, Grid* pDense, const VolumeParams& params,
                                 const std::vector<size_t>& vCells, const std::vector<size_t>& vStarts,
                                 float* pValues, IParallelJobManager* pManager)
{
    // Workers only read the octree: build it here.
    m_pSurface->GetOctree().GetBounds();
    const std::shared_ptr<const NearestTriangleCandidates::Lattice> pLattice = MakeBandLatticeOf(*m_pSurface, geometry);
    std::vector<BandBlock> vBlocks;
    SplitBandBlocks(vStarts, vBlocks);
    const auto nCount = static_cast<unsigned>(vBlocks.size());
    if (pManager == nullptr) {
        BandScratch scratch(m_pSurface->GetMesh(), &m_pSurface->GetOctree(), params.m_nBandWidth, pLattice);
        for (unsigned n = 0; n < nCount; ++n) {
            if (m_pProgress != nullptr && n % 1000 == 0) {
                m_pProgress->SetProgress(n, nCount);
            }
            const BandBlock& block = vBlocks[n];
            if (pDense != nullptr) {
                ComputeBandCells(*pDense, params, vCells.data() + block.first, block.second - block.first, scratch);
            } else {
                ComputeBandValues(geometry, params, vCells.data() + block.first, block.second - block.first,
                                  pValues + block.first, scratch);
            }
            if (n % CancelPollInterval == 0 && IsCancelled()) {
                return;
            }
        }
        return;
    }
    const int nBandWidth = params.m_nBandWidth;
    const auto fMakeScratch = [this, nBandWidth, pLattice]() {
        return std::make_unique<BandScratch>(m_pSurface->GetMesh(), &m_pSurface->GetOctree(), nBandWidth, pLattice);
    };
    MR_ThinBand_Job job(this, &geometry, pDense, params, &vCells, &vBlocks, pValues, fMakeScratch);
    if (m_pProgress != nullptr) {
        m_pProgress->SetText("Distances...");
        const JobProgressFunction fProgress = [this](unsigned nDone, unsigned nTotal) {
            return OnJobProgress(nDone, nTotal);
        };
        pManager->RunJob(&job, &fProgress);
    } else {
        pManager->RunJob(&job, nullptr);
    }
}

namespace {

// The inside spans of a ray-cast fill, row by row (row k * ny + j): cells
// vSpans[2 n] to vSpans[2 n + 1], both included, for n from vRowStarts[row]
// to vRowStarts[row + 1]; sorted, disjoint and apart by at least one cell.
struct FillSpans
{
    unsigned nx = 0, ny = 0, nz = 0;
    std::vector<uint32_t> vRowStarts;
    std::vector<uint32_t> vSpans;

    bool IsInside(unsigned i, unsigned j, unsigned k) const
    {
        const size_t nRow = static_cast<size_t>(k) * ny + j;
        uint32_t nLow = vRowStarts[nRow], nHigh = vRowStarts[nRow + 1];
        // The first span ending at or after i.
        while (nLow < nHigh) {
            const uint32_t nMid = (nLow + nHigh) / 2;
            if (vSpans[2 * nMid + 1] < i) {
                nLow = nMid + 1;
            } else {
                nHigh = nMid;
            }
        }
        return nLow < vRowStarts[nRow + 1] && vSpans[2 * nLow] <= i;
    }
};

// The spans as the fill leaves them: a cell is inside when any span of its row
// covers it.
void MergeSpans(std::vector<std::array<uint32_t, 3>>& vRaw, const MeshRasterizer::Grid& grid, FillSpans& fill)
{
    fill.nx = grid.GetCountX();
    fill.ny = grid.GetCountY();
    fill.nz = grid.GetCountZ();
    std::sort(vRaw.begin(), vRaw.end());
    const size_t nRows = static_cast<size_t>(fill.ny) * fill.nz;
    fill.vRowStarts.assign(nRows + 1, 0);
    fill.vSpans.clear();
    size_t n = 0;
    for (size_t nRow = 0; nRow < nRows; ++nRow) {
        fill.vRowStarts[nRow] = static_cast<uint32_t>(fill.vSpans.size() / 2);
        for (; n < vRaw.size() && vRaw[n][0] == nRow; ++n) {
            const uint32_t i0 = vRaw[n][1], i1 = vRaw[n][2];
            const size_t nFirst = fill.vRowStarts[nRow];
            if (fill.vSpans.size() / 2 > nFirst && i0 <= fill.vSpans.back() + 1) {
                fill.vSpans.back() = std::max(fill.vSpans.back(), i1);
            } else {
                fill.vSpans.push_back(i0);
                fill.vSpans.push_back(i1);
            }
        }
    }
    fill.vRowStarts[nRows] = static_cast<uint32_t>(fill.vSpans.size() / 2);
}

// FindSurfaceVoxels over the fill's spans: the inside cells below the outer
// layer with a face neighbour of opposite sign, i fastest.
void FindSurfaceVoxelsOfSpans(const FillSpans& fill, const MeshRasterizer::VolumeParams& params,
                              std::vector<MeshRasterizer::VoxelIndex>& vVoxels)
{
    const unsigned nx = fill.nx, ny = fill.ny, nz = fill.nz;
    if (nx < 3 || ny < 3 || nz < 3) {
        return;
    }
    const float fIn = params.m_fInsideValue, fOut = params.m_fOutsideValue;
    if (fIn == fOut) {
        return;  // every cell holds the outside value
    }
    const auto value = [&](unsigned i, unsigned j, unsigned k) { return fill.IsInside(i, j, k) ? fIn : fOut; };
    for (unsigned k = 1; k + 1 < nz; ++k) {
        for (unsigned j = 1; j + 1 < ny; ++j) {
            const size_t nRow = static_cast<size_t>(k) * ny + j;
            for (uint32_t s = fill.vRowStarts[nRow]; s < fill.vRowStarts[nRow + 1]; ++s) {
                const unsigned i0 = std::max(fill.vSpans[2 * s], 1u);
                const unsigned i1 = std::min(fill.vSpans[2 * s + 1], nx - 2);
                for (unsigned i = i0; i <= i1 && i0 <= i1; ++i) {
                    const float v = fIn;
                    if (v * value(i - 1, j, k) < 0.0f || v * value(i + 1, j, k) < 0.0f ||
                        v * value(i, j - 1, k) < 0.0f || v * value(i, j + 1, k) < 0.0f ||
                        v * value(i, j, k - 1) < 0.0f || v * value(i, j, k + 1) < 0.0f) {
                        vVoxels.push_back(MeshRasterizer::VoxelIndex{i, j, k});
                    }
                }
            }
        }
    }
}

}  // namespace

void MeshRasterizer::RasterizeBand_RayCast(const Grid& geometry, SparseBandGrid& band, const VolumeParams& params,
                                           IParallelJobManager* pManager)
{
    Clock::time_point start = Clock::now();
    FillSpans fill;
    {
        std::vector<std::array<uint32_t, 3>> vRaw;
        const auto ny = geometry.GetCountY();
        m_bRecordRowHits = params.m_bComputeBand && !params.m_bMultiRayInsideTest;
        CastRows(geometry, [&](const std::vector<RayHit>& vPairs) {
            ForEachRowSpan(geometry, vPairs, [&](unsigned j0, unsigned k0, unsigned i0, unsigned i1) {
                vRaw.push_back({k0 * ny + j0, i0, i1});
            });
        });
        m_bRecordRowHits = false;
        MergeSpans(vRaw, geometry, fill);
    }
    DebugPrintf("[MeshRasterizer::RaycastSolidRasterize] took %f\n", SecondsSince(start));
    struct RowHitsRelease
    {
        MeshRasterizer* p;
        ~RowHitsRelease()
        {
            p->m_vRowHitStarts = std::vector<unsigned>();
            p->m_vRowHitTriangles = std::vector<unsigned>();
        }
    } release{this};
    if (IsCancelled()) {
        return;
    }
    const auto fillValue = [&](unsigned i, unsigned j, unsigned k) {
        return fill.IsInside(i, j, k) ? params.m_fInsideValue : params.m_fOutsideValue;
    };

    // The band's cells and their distances, beside each other.
    std::vector<size_t> vCells, vStarts;
    std::vector<float> vValues;
    if (params.m_bComputeBand) {
        start = Clock::now();
        std::vector<VoxelIndex> vVoxels;
        FindSurfaceVoxelsOfSpans(fill, params, vVoxels);
        DebugPrintf("[MeshRasterizer::RasterizeVolume_RayCast] find surface voxels took %f\n", SecondsSince(start));
        start = Clock::now();
        SortVoxelsByTile(vVoxels);
        // Every cell still holds a fill value, which the band may compute.
        ShareOutBoxCells(geometry, params.m_nBandWidth, vVoxels, [](size_t) { return true; }, vCells, vStarts);
        std::vector<VoxelIndex>().swap(vVoxels);
        const size_t nx = geometry.GetCountX(), ny = geometry.GetCountY();
        vValues.resize(vCells.size());
        for (size_t n = 0; n < vCells.size(); ++n) {
            const size_t c = vCells[n];
            vValues[n] = fillValue(static_cast<unsigned>(c % nx), static_cast<unsigned>((c / nx) % ny),
                                   static_cast<unsigned>(c / (nx * ny)));
        }
        RunThinBand(geometry, nullptr, params, vCells, vStarts, vValues.data(), pManager);
        DebugPrintf("[MeshRasterizer::RasterizeVolume_RayCast] compute thin band took %f\n", SecondsSince(start));
        if (IsCancelled()) {
            return;
        }
    }

    // The tiles that keep their cells: those the band reaches and those whose
    // fill is not one value.
    unsigned nTiles[3];
    SparseBandGrid::GetTileCounts(geometry, nTiles);
    const unsigned T = SparseBandGrid::TileSide;
    const unsigned nx = geometry.GetCountX(), ny = geometry.GetCountY(), nz = geometry.GetCountZ();
    const auto tileOf = [&](unsigned i, unsigned j, unsigned k) {
        return i / T + nTiles[0] * (j / T + static_cast<size_t>(nTiles[1]) * (k / T));
    };
    std::vector<uint8_t> vStored(static_cast<size_t>(nTiles[0]) * nTiles[1] * nTiles[2], 0);
    for (const size_t c : vCells) {
        vStored[tileOf(static_cast<unsigned>(c % nx), static_cast<unsigned>((c / nx) % ny),
                       static_cast<unsigned>(c / (static_cast<size_t>(nx) * ny)))] = 1;
    }
    // A tile's fill is one value when every row through it is wholly inside
    // or wholly outside, all alike: 1 inside, 2 outside, 3 both.
    std::vector<uint8_t> vFill(vStored.size(), 0);
    for (unsigned k = 0; k < nz; ++k) {
        for (unsigned j = 0; j < ny; ++j) {
            const size_t nRow = static_cast<size_t>(k) * ny + j;
            uint32_t s = fill.vRowStarts[nRow];
            const uint32_t sEnd = fill.vRowStarts[nRow + 1];
            for (unsigned ti = 0; ti < nTiles[0]; ++ti) {
                const unsigned x0 = ti * T, x1 = std::min(x0 + T, nx) - 1;
                while (s < sEnd && fill.vSpans[2 * s + 1] < x0) {
                    ++s;
                }
                uint8_t nKind;
                if (s == sEnd || fill.vSpans[2 * s] > x1) {
                    nKind = 2;
                } else if (fill.vSpans[2 * s] <= x0 && fill.vSpans[2 * s + 1] >= x1) {
                    nKind = 1;
                } else {
                    nKind = 3;
                }
                vFill[tileOf(x0, j, k)] |= nKind;
            }
        }
    }
    for (size_t n = 0; n < vStored.size(); ++n) {
        if (vFill[n] == 3) {
            vStored[n] = 1;
        }
    }
    std::vector<uint8_t>().swap(vFill);
    band.Build(geometry, vStored, fillValue);
    for (size_t n = 0; n < vCells.size(); ++n) {
        const size_t c = vCells[n];
        band.StoredCell(static_cast<unsigned>(c % nx), static_cast<unsigned>((c / nx) % ny),
                        static_cast<unsigned>(c / (static_cast<size_t>(nx) * ny))) = vValues[n];
    }
}

bool MeshRasterizer::IsCancelled() const
{
    return m_pProgress != nullptr && m_pProgress->IsCancelled();
}

bool MeshRasterizer::OnJobProgress(unsigned nDone, unsigned nTotal)
{
    if (m_pProgress == nullptr) {
        return true;
    }
    const bool bCancelled = m_pProgress->IsCancelled();
    m_pProgress->SetProgress(nDone, nTotal);
    return !bCancelled;
}

bool MeshRasterizer::IsDuplicateHit(const RayHit& a, const RayHit& b, double da, double db)
{
    for (int c = 0; c < 3; ++c) {
        if (std::fabs(a.vHit[c] - b.vHit[c]) > DuplicateDistance) {
            return false;
        }
    }
    const bool bOpposite = (da > 0.0 && db < 0.0) || (da < 0.0 && db > 0.0);
    return !bOpposite && std::fabs(da) >= GrazingThreshold && std::fabs(db) >= GrazingThreshold;
}

namespace {

// One winding pass; returns the final winding.
int WindingPass(const std::vector<MeshRasterizer::RayHit>& vHits, const std::vector<double>& vDots,
                int nStartWinding, std::vector<MeshRasterizer::RayHit>& vPairs)
{
    int w = nStartWinding;
    long nPending = -1;
    long nLastCounted = -1;
    bool bCounted = false;
    for (size_t i = 0; i < vHits.size(); ++i) {
        if (i > 0 && MeshRasterizer::IsDuplicateHit(vHits[i], vHits[i - 1], vDots[i], vDots[i - 1])) {
            continue;
        }
        nLastCounted = static_cast<long>(i);
        int nNew;
        if (vDots[i] > GrazingThreshold) {
            nNew = w - 1;
        } else if (vDots[i] < -GrazingThreshold) {
            nNew = w + 1;
        } else {
            continue;
        }
        if (w > 0) {
            if (nNew == 0) {
                // A pass that starts inside can close before any entry was
                // seen (open or inconsistently oriented surfaces): no span then.
                if (nPending >= 0) {
                    vPairs.push_back(vHits[static_cast<size_t>(nPending)]);
                    vPairs.push_back(vHits[i]);
                }
                nPending = -1;
            } else if (nNew > 0 && !bCounted) {
                nPending = static_cast<long>(i);
            }
        } else if (nNew == 1) {
            nPending = static_cast<long>(i);
        }
        w = nNew;
        bCounted = true;
    }
    // A span left open closes at the last hit, unless the entry is the last
    // crossing itself (the hits after it only repeat it).
    if (w > 0 && nPending >= 0 && nPending != nLastCounted) {
        vPairs.push_back(vHits[static_cast<size_t>(nPending)]);
        vPairs.push_back(vHits.back());
    }
    return w;
}

}  // namespace

void MeshRasterizer::PairHitsByWinding(const std::vector<RayHit>& vHits, const std::vector<double>& vDots,
                                       int nStartWinding, std::vector<RayHit>& vPairs)
{
    vPairs.clear();
    if (vHits.size() < 2) {
        return;
    }
    const int w = WindingPass(vHits, vDots, nStartWinding, vPairs);
    if (w < 0) {
        vPairs.clear();
        WindingPass(vHits, vDots, -w, vPairs);
    }
}

void MeshRasterizer::PairHitsByNesting(const std::vector<RayHit>& vHits, const std::vector<double>& vDots,
                                       std::vector<RayHit>& vPairs)
{
    vPairs.clear();
    if (vHits.size() < 2) {
        return;
    }
    bool bInside = false;
    int nDepth = 0;
    int nTrailing = 0;
    size_t nEntry = 0;
    size_t nLastCounted = 0;
    for (size_t i = 0; i < vHits.size(); ++i) {
        if (i > 0 && IsDuplicateHit(vHits[i], vHits[i - 1], vDots[i], vDots[i - 1])) {
            continue;
        }
        nLastCounted = i;
        if (bInside) {
            if (vDots[i] > 0.0) {
                if (--nDepth == 0) {
                    vPairs.push_back(vHits[nEntry]);
                    vPairs.push_back(vHits[i]);
                    bInside = false;
                    nTrailing = 0;
                }
            } else {
                ++nDepth;
            }
        } else if (vDots[i] < 0.0) {
            nEntry = i;
            nDepth = 1;
            bInside = true;
            nTrailing = 0;
        } else {
            ++nTrailing;
        }
    }
    // As in the winding rule, an entry that is the last crossing opens no span.
    if (bInside && nEntry != nLastCounted) {
        vPairs.push_back(vHits[nEntry]);
        vPairs.push_back(vHits.back());
    } else if (!bInside && nTrailing > 0 && !vPairs.empty()) {
        vPairs.back() = vHits.back();
    }
}

}  // namespace xgm
