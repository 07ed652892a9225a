#pragma once
// Turns the solid bounded by a closed triangle surface into a dense voxel grid.
//
// The grid is first filled with an outside value; one ray per grid row (along
// +X) then marks the cells between an entering and a leaving crossing of the
// surface with an inside value. Optionally the cells near the surface then get
// the signed distance to it, so that the grid becomes a narrow-band distance
// field an implicit-surface mesher can contour. A second way to make the band,
// RasterizeVolume_TriangleBoxes, computes distances triangle by triangle in a
// box of cells around each triangle.
//
// The rasterizer reads the surface's mesh and queries its octree (ray hits,
// nearest points, inside tests); it never changes the surface. Spans are
// clamped to the grid, so a surface reaching beyond the grid writes nothing
// outside it. The band is computed once per cell: the cells of all boxes around
// the surface voxels are shared out among the voxels before any is computed,
// so parallel blocks never touch the same cell. Each voxel's cells gather the
// triangles near them once, from a lattice of triangle lists made once per
// band, and search only those (NearestTriangleCandidates),
// which gives the octree's nearest distance; among equally near triangles the
// lowest id wins, so the result does not depend on the number of workers.
//
// A short-lived local object: construct it on a surface, optionally give it a
// monitor, and rasterize once per grid. The surface, its octree and the grid
// must outlive the call.
//
// A cancel of the monitor stops the ray-cast rasterizations at their next
// look at it: every 64 rows of the fill and every 64 blocks of the band on
// the calling thread, every block report of the band's job on a manager. The
// grid (or band grid) is then incomplete; the caller sees the cancel on its
// monitor and must not use it.

#include <cstddef>
#include <utility>
#include <vector>

#include "spatial/IMeshOctree.h"
#include "wm4/Wm4AxisAlignedBox3.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class GSurface;
class IParallelJobManager;
class NearestTriangleCandidates;
class ProgressMonitor;
class SparseBandGrid;
template <class Value, class Coord>
class VoxelGrid;

class MeshRasterizer
{
public:
    using Grid = VoxelGrid<float, float>;
    using RayHit = IMeshOctree::RayHit;

    struct VolumeParams
    {
        // After the fill, compute the signed-distance band.
        bool m_bComputeBand = false;
        // Value of inside cells; its sign is the sign given to inside distances.
        float m_fInsideValue = 1.0f;
        // Value every cell gets first.
        float m_fOutsideValue = 0.0f;
        // Half-width, in cells, of the box recomputed around each surface voxel.
        int m_nBandWidth = 1;
        // Inside test with 5 rays in random directions (suits open surfaces)
        // instead of 1 ray along +X.
        bool m_bMultiRayInsideTest = false;
    };

    struct VoxelIndex
    {
        unsigned i, j, k;
    };

    // The region defaults to the bounds of the surface's mesh.
    explicit MeshRasterizer(GSurface* pSurface, const Wm4::AxisAlignedBox3f* pBounds = nullptr);

    void SetProgressMonitor(ProgressMonitor* pProgress) { m_pProgress = pProgress; }
    const Wm4::AxisAlignedBox3f& GetBounds() const { return m_Bounds; }

    // h = largest extent of the box / resolution; origin = box minimum - nBorder
    // h; per axis n = 2 nBorder + 1 + trunc(extent / h). So the grid reaches
    // nBorder cells below the box and at least nBorder beyond it. A resolution
    // of 0 or a box without extent gives h = 0 and no cells.
    static void ComputeGridDimensions(const Wm4::AxisAlignedBox3f& box, unsigned nResolution, float& fCellSize,
                                      Wm4::Vector3f& vOrigin, unsigned nCounts[3], int nBorder);
    // The same over the rasterizer's region.
    void ComputeGridDimensions(unsigned nResolution, float& fCellSize, Wm4::Vector3f& vOrigin, unsigned nCounts[3],
                               int nBorder) const;
    // The same with a given cell size (no cells when it is not positive).
    void ComputeGridDimensionsForCellSize(float fCellSize, Wm4::Vector3f& vOrigin, unsigned nCounts[3],
                                          int nBorder) const;

    // Fills the sized grid (origin, cell size, counts and values set): outside
    // value, ray-cast fill, then with m_bComputeBand the distance band around
    // the surface voxels (inside cells with a face neighbour of opposite sign).
    // The band runs as a block job when a manager is given; only that job stops
    // when the monitor is cancelled (cells it did not reach keep their fill).
    void RasterizeVolume_RayCast(Grid& grid, const VolumeParams& params, IParallelJobManager* pManager = nullptr);
    // The values RasterizeVolume_RayCast gives a grid of the geometry's origin,
    // cell size and counts (whose own values are neither read nor written),
    // made without a dense grid: the fill is kept as inside spans of rows, and
    // only the tiles of the band grid that the distance band or a change of
    // fill crosses keep their cells.
    void RasterizeBand_RayCast(const Grid& geometry, SparseBandGrid& band, const VolumeParams& params,
                               IParallelJobManager* pManager = nullptr);

    // Fills the grid with the ray-cast fill (rows in parallel when a manager is
    // given, paired by nesting), then for every triangle sets each cell of the
    // triangle's box widened by m_nBandWidth to its distance to the triangle
    // when that is smaller in magnitude than the cell's value. Within one cell
    // of the triangle the sign says which side of its plane the centre lies;
    // farther out it keeps the fill's sign. Degenerate triangles write nothing.
    void RasterizeVolume_TriangleBoxes(Grid& grid, const VolumeParams& params, IParallelJobManager* pManager = nullptr);

    // The sequential ray-cast fill (the grid is not cleared first).
    void RaycastSolidRasterize(Grid& grid, const VolumeParams& params);
    // The fill as one block per row on the manager.
    void RaycastSolidRasterizeParallel(Grid& grid, const VolumeParams& params, IParallelJobManager* pManager);

    // The band at every cell of the grid (k outermost, i innermost).
    void ComputeDistancesEverywhere(Grid& grid, const VolumeParams& params);

    // Every cell of the box of half-width m_nBandWidth around the voxel that
    // still holds the inside value, the outside value or exactly 0 becomes the
    // signed distance from its centre to the surface.
    void ComputeBandAtVoxel(const VoxelIndex& voxel, Grid& grid, const VolumeParams& params);

    // Inside cells (below the outer layer) with a face neighbour of opposite
    // sign, i fastest.
    static void FindSurfaceVoxels(const Grid& grid, const VolumeParams& params, std::vector<VoxelIndex>& vVoxels);

    // Pairs the sorted hits of one ray into spans by winding: entering hits
    // (dot product with the ray direction below -1e-6) raise it, leaving ones
    // (above 1e-6) lower it, grazing and duplicate hits are skipped. A span
    // opens where the winding becomes 1 and closes where it returns to 0; a
    // span left open closes at the last hit. When the winding ends negative
    // (leaving hits with no entry), a second pass starts inside at minus that
    // winding. Output: entry, exit, entry, exit, ...
    static void PairHitsByWinding(const std::vector<RayHit>& vHits, const std::vector<double>& vDots,
                                  int nStartWinding, std::vector<RayHit>& vPairs);
    // Pairs by nesting depth with no grazing threshold and no second pass;
    // leaving hits after the last span extend it to the last of them.
    static void PairHitsByNesting(const std::vector<RayHit>& vHits, const std::vector<double>& vDots,
                                  std::vector<RayHit>& vPairs);
    // One crossing reported by two triangles: the points agree within 1e-6 per
    // axis, the dot products are not of strictly opposite signs and both are at
    // least 1e-6 in magnitude.
    static bool IsDuplicateHit(const RayHit& a, const RayHit& b, double da, double db);

    // Cells of one block of the band's job at most: a share larger than this
    // (a band wider than the model hands the first voxel most of the grid) is
    // cut into runs, so that the work spreads over the workers and the
    // progress moves.
    static constexpr size_t BandBlockCells = 512;
    // One block of the band's job: the cells from first to second of the list
    // shared out to the surface voxels.
    using BandBlock = std::pair<size_t, size_t>;
    // The blocks of the band's job for the voxels' shares (voxel n's from
    // vStarts[n] to vStarts[n + 1]): each share, the large ones cut into runs
    // of at most BandBlockCells cells. Workers take contiguous ranges of
    // blocks, so the runs are spread evenly among the shares' blocks (which
    // keep their order, in which neighbouring voxels share gathered tiles):
    // every range gets its part of them.
    static void SplitBandBlocks(const std::vector<size_t>& vStarts, std::vector<BandBlock>& vBlocks);

    // Progress callable of the block jobs: true to go on, false once the
    // monitor was cancelled.
    bool OnJobProgress(unsigned nDone, unsigned nTotal);

    // The signed distance from the centre of cell (i, j, k) to the surface,
    // negative inside when the inside value is. Only reads the surface and its
    // octree (which must be built), so blocks may call it concurrently. False
    // when the surface has no triangle.
    bool ComputeCellDistance(const Grid& grid, unsigned i, unsigned j, unsigned k, const VolumeParams& params,
                             float& fDistance);

    // The nearest surface point of the cell computed before, which bounds the
    // search of the next one (a neighbour, mostly); one per thread.
    struct NearestHint
    {
        Wm4::Vector3f vNearest;
        bool bValid = false;
    };
    // The same, the search bounded by the hint and the hint then updated; the
    // distance is the same as without it.
    bool ComputeCellDistance(const Grid& grid, unsigned i, unsigned j, unsigned k, const VolumeParams& params,
                             float& fDistance, NearestHint& hint);

    // Scratch of the band's blocks (one per thread): the candidates and the
    // cell centres they are gathered for.
    struct BandScratch;
    // Sets each listed cell (offsets into the grid's values) to its signed
    // distance, searching the candidate triangles of its tile of cells
    // (gathered once per tile and thread). The octree must be built.
    void ComputeBandCells(Grid& grid, const VolumeParams& params, const size_t* pCells, size_t nCells,
                          BandScratch& scratch);
    // The same distances written to pValues[n] for listed cell n (the grid's
    // values are not used); a cell without a nearest triangle keeps pValues[n].
    void ComputeBandValues(const Grid& grid, const VolumeParams& params, const size_t* pCells, size_t nCells,
                           float* pValues, BandScratch& scratch);

private:
    // Rows of the fill and blocks of the band on the calling thread between
    // two looks at the monitor's cancel.
    static constexpr unsigned CancelPollInterval = 64;
    bool IsCancelled() const;
    // The signed distance of the centre p of a cell of row (j, k) that lies
    // fSquared (squared) from the surface: the sign from the inside test.
    void SignCellDistance(const Grid& grid, unsigned j, unsigned k, const Wm4::Vector3f& p, double fSquared,
                          const VolumeParams& params, float& fDistance);
    // The cells of the boxes around the voxels that hold a fill value, each
    // listed once, under the first voxel whose box reaches it: voxel n's from
    // vStarts[n] to vStarts[n + 1].
    // Surface voxels tile by tile (tiles of the band's cell tiles' size, in
    // k, j, i order), in their order within a tile.
    static void SortVoxelsByTile(std::vector<VoxelIndex>& vVoxels);
    static void ShareOutBandCells(const Grid& grid, const VolumeParams& params, const std::vector<VoxelIndex>& vVoxels,
                                  std::vector<size_t>& vCells, std::vector<size_t>& vStarts);
    // The one-ray inside test of the centre of a cell of row (j, k), from the
    // triangles the row's ray met: the test's ray from the centre lies on the
    // row's ray, so it can meet only those.
    bool IsInsideAlongRow(const Wm4::Vector3f& vPoint, unsigned j, unsigned k) const;
    void ComputeBandAtVoxel(const VoxelIndex& voxel, Grid& grid, const VolumeParams& params, NearestHint& hint);
    void ComputeThinBand(Grid& grid, const VolumeParams& params, const std::vector<VoxelIndex>& vVoxels);
    void ComputeThinBandParallel(Grid& grid, const VolumeParams& params, const std::vector<VoxelIndex>& vVoxels,
                                 IParallelJobManager* pManager);
    // The band's cells, shared out to the voxels (vStarts has one entry per
    // voxel and one more), computed into the dense grid pDense or, when it is
    // null, into pValues (one per listed cell); on the manager when given.
    void RunThinBand(const Grid& geometry, Grid* pDense, const VolumeParams& params, const std::vector<size_t>& vCells,
                     const std::vector<size_t>& vStarts, float* pValues, IParallelJobManager* pManager);
    // The cast of every row's +X ray (k outermost), each row's pairs handed to
    // fSpans(pairs); records the rows' hits when asked to.
    template <class SpanFunction>
    void CastRows(const Grid& grid, SpanFunction&& fSpans);
    template <class CellOutput>
    void ComputeBandCellsInto(const Grid& grid, const VolumeParams& params, const size_t* pCells, size_t nCells,
                              CellOutput&& fOutput, BandScratch& scratch);

    GSurface* m_pSurface;
    Wm4::AxisAlignedBox3f m_Bounds;
    ProgressMonitor* m_pProgress;
    // While RasterizeVolume_RayCast computes the band for the one-ray inside
    // test: the triangles each row's ray met in the fill, row k * ny + j from
    // m_vRowHitStarts[row] to m_vRowHitStarts[row + 1]. Empty otherwise.
    bool m_bRecordRowHits = false;
    unsigned m_nRowCountY = 0;
    std::vector<unsigned> m_vRowHitStarts;
    std::vector<unsigned> m_vRowHitTriangles;
};

}  // namespace xgm
