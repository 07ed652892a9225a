/*
 * Packs objects onto one or more print beds by comparing flat cell images of their footprints.
 * Pack2D orders the objects by footprint area, rasterizes each one at several rotations about Y
 * and walks a sorted list of bed cells until some rotation fits. The winning footprint is stamped
 * into the bed image, so later objects find those cells occupied, and an object that fits on no
 * used bed opens a new one. At the end the chosen grid and cell become a rotation and a
 * translation. The layout is cached, and setters such as SetCellSize drop it through Invalidate.
 */
#include "Operators/PrintBedOptimization.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "base/DebugAssert.h"
#include "base/ProgressMonitor.h"
#include "geometry/VectorUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsMeasures.h"
#include "mesh_processing/ParallelJobs.h"
#include "platform/DebugOutput.h"

namespace xgm {

namespace {

// Temporary cell value used inside DilateFootprint. It has to differ from 0 (free) and 1 (set),
// and no cell keeps it once the pass is over.
const float kMarker = -99999.0f;

float ClampFloat(float f, float fMin, float fMax)
{
    // NaN goes to the lower end.
    if (!(f >= fMin)) {
        return fMin;
    }
    return std::min(f, fMax);
}

// A cell index in a bed image or footprint grid. Both are one cell high, so y stays 0.
struct Cell
{
    int x, y, z;
};

// One ray per footprint cell, straight up through the cell's centre from
// below the object: a hit marks the cell. Each block writes its own cell.
class ObjectPacker_2DRasterizeJob : public ISimpleBlockJob
{
public:
    // The toMesh transform takes points from the grid's rotated space back to the space of the
    // mesh, where the octree lives.
    ObjectPacker_2DRasterizeJob(IMeshOctree* pOctree, FootprintGrid* pGrid, const XForm3f& toMesh)
        : m_pOctree(pOctree),
          m_pGrid(pGrid),
          m_nx(static_cast<int>(pGrid->GetCountX())),
          m_ny(static_cast<int>(pGrid->GetCountY())),
          m_nz(static_cast<int>(pGrid->GetCountZ())),
          m_fCellSize(pGrid->GetCellSize()),
          m_Transform(toMesh)
    {
    }

    // One block per cell, counted along X first. A grid without columns gives zero blocks, so the
    // division by m_nx in ProcessBlock is not reached.
    unsigned NumBlocks() override { return static_cast<unsigned>(m_nz) * static_cast<unsigned>(m_nx); }
    void MakeBlockData(std::shared_ptr<IBlockData>& pData) override { pData.reset(); }
    void ProcessBlock(IBlockData*, unsigned nBlock) override
    {
        // With 10 columns, block 23 is column 3 of row 2.
        const int nColumn = static_cast<int>(nBlock % static_cast<unsigned>(m_nx));
        const int nRow = static_cast<int>(nBlock / static_cast<unsigned>(m_nx));
        const Wm4::Vector3f& vOrigin = m_pGrid->GetOrigin();
        const float h = m_fCellSize;
        // The ray starts 99.5 cells below the grid's origin, whose Y is the lowest point of the
        // bounds, so nothing of the object lies behind the start.
        const Wm4::Vector3f o(vOrigin.X() + (static_cast<float>(nColumn) + 0.5f) * h,
                              vOrigin.Y() + 0.5f * h - 100.0f * h,
                              vOrigin.Z() + (static_cast<float>(nRow) + 0.5f) * h);
        // The ray is moved into mesh space rather than the mesh into grid space, so one octree
        // serves all rotations.
        const Wm4::Vector3f vRayOrigin = m_Transform.TransformPoint(o);
        const Wm4::Vector3f vRayDirection = m_Transform.TransformVector(Wm4::Vector3f(0.0f, 1.0f, 0.0f));
        Wm4::Vector3f vHit;
        unsigned tHit = 0;
        if (m_pOctree->FindRayIntersection(vRayOrigin, vRayDirection, vHit, tHit)) {
            *m_pGrid->GetValuePtr(nColumn, 0, nRow) = m_fValue;
        }
    }

private:
    IMeshOctree* m_pOctree;
    FootprintGrid* m_pGrid;
    float m_fValue = 1.0f;
    int m_nx, m_ny, m_nz;
    float m_fCellSize;
    XForm3f m_Transform;
};

// Sizes the grid to the object's X and Z bounds plus nBorder free cells on each side, then marks
// the cells the object covers. The margin is left empty here; it gives DilateFootprint room to
// grow the shape without being cut off at the grid's edge.
void RasterizeFootprint(GSurface& surface, float h, int nBorder, FootprintGrid& grid, IParallelJobManager* pJobs,
                        const XForm3f* pTransform)
{
    Wm4::AxisAlignedBox3f bounds;
    if (pTransform != nullptr) {
        MeshUtils::GetTransformedBounds(*surface.GetMesh(), *pTransform, bounds);
    } else {
        bounds = surface.GetMesh()->GetBounds();
    }
    // Rounded up so that the last, partly covered cell is kept. An extent of 10.2 with h = 1 gives
    // 11 cells, and a border of 2 makes the grid 15 cells wide.
    const int cx = static_cast<int>(std::ceil((bounds.Max[0] - bounds.Min[0]) / h));
    const int cz = static_cast<int>(std::ceil((bounds.Max[2] - bounds.Min[2]) / h));
    const float fBorder = static_cast<float>(nBorder) * h;
    grid.Initialize(Wm4::Vector3f(bounds.Min[0] - fBorder, bounds.Min[1], bounds.Min[2] - fBorder), h,
                    static_cast<unsigned>(std::max(0, cx + 2 * nBorder)), 1u,
                    static_cast<unsigned>(std::max(0, cz + 2 * nBorder)));
    std::fill(grid.GetValues().begin(), grid.GetValues().end(), 0.0f);

    // The tree has to be built before the job starts, because the blocks only query it.
    IMeshOctree& octree = surface.GetOctree();
    if (octree.GetRoot() == nullptr) {
        octree.Rebuild();
    }
    // The grid is laid out in transformed space, so the rays need the inverse to reach the
    // untransformed mesh.
    const XForm3f toMesh = pTransform != nullptr ? pTransform->GetInverse() : XForm3f();
    ObjectPacker_2DRasterizeJob job(&octree, &grid, toMesh);
    // Without a job manager the same job runs through the trivial one, so both routes share the
    // marking code.
    if (pJobs != nullptr) {
        pJobs->RunJob(&job, nullptr);
    } else {
        TrivialParallelJobManager trivial;
        trivial.RunJob(&job, nullptr);
    }
}

// One pass: every free neighbour (eight-connected) of a set cell becomes set;
// cells set in this pass do not spread further in it.
void DilateFootprint(FootprintGrid& grid)
{
    const int nx = static_cast<int>(grid.GetCountX());
    const int nz = static_cast<int>(grid.GetCountZ());
    static const int kSteps[8][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    for (int z = 0; z < nz; ++z) {
        for (int x = 0; x < nx; ++x) {
            // Skipping marked cells is what limits a pass to one ring. Without it a mark set to
            // the right or below would be picked up later in the same scan and spread across the
            // grid.
            const float v = *grid.GetValuePtr(x, 0, z);
            if (v == 0.0f || v == kMarker) {
                continue;
            }
            for (const int* d : kSteps) {
                // At the edge the clamped index falls back on the cell itself or on another direct
                // neighbour, so clamping reads no cell outside the grid and marks none that is not
                // adjacent.
                const int xn = std::min(std::max(x + d[0], 0), nx - 1);
                const int zn = std::min(std::max(z + d[1], 0), nz - 1);
                float* pNeighbour = grid.GetValuePtr(xn, 0, zn);
                if (*pNeighbour == 0.0f) {
                    *pNeighbour = kMarker;
                }
            }
        }
    }
    for (float& v : grid.GetValues()) {
        if (v == kMarker) {
            v = 1.0f;
        }
    }
}

// False when cancelled between two rotations (a dense mesh's footprints take
// a while each, so the monitor is asked before every one).
bool ComputeOrientedGrids(PackedObjectInfo& object, int nCount, float h, int nBorder, IParallelJobManager* pJobs,
                          ProgressMonitor* pProgress)
{
    // Fills object.vGrids with one grown footprint per rotation, evenly spaced over a full turn
    // and all about the centre of the mesh's bounds. The index in vGrids is the rotation index
    // that Fit::nGrid refers to. On cancellation the list holds only the rotations finished so
    // far.
    GSurface& surface = *object.pSurface;
    const Wm4::Vector3f c = BoxCenter(surface.GetMesh()->GetBounds());
    object.vGrids.clear();
    for (int i = 0; i < nCount; ++i) {
        if (pProgress != nullptr && pProgress->IsCancelled()) {
            return false;
        }
        // A count of 4 gives 0, 90, 180 and 270 degrees; the full turn is left out because it
        // would repeat the first.
        const float theta = 2.0f * static_cast<float>(M_PI) * (static_cast<float>(i) / static_cast<float>(nCount));
        const float fCos = std::cos(theta);
        const float fSin = std::sin(theta);
        auto pGrid = std::make_shared<OrientedGrid>();
        pGrid->transform.SetCenter(c);
        pGrid->transform.SetRotation(Wm4::Matrix3f(fCos, 0.0f, fSin, 0.0f, 1.0f, 0.0f, -fSin, 0.0f, fCos));
        RasterizeFootprint(surface, h, nBorder, pGrid->grid, pJobs, &pGrid->transform);
        // Saved before the grid is reset to the origin. Pack2D needs this corner, in rotated
        // space, to work out how far the object must move.
        pGrid->vGridOrigin = pGrid->grid.GetOrigin();
        // The grid has no origin setter: re-initialise at (0, 0, 0) and keep the cells.
        std::vector<float> vCells = std::move(pGrid->grid.GetValues());
        pGrid->grid.Initialize(Wm4::Vector3f(0.0f, 0.0f, 0.0f), h, pGrid->grid.GetCountX(), 1u,
                               pGrid->grid.GetCountZ());
        pGrid->grid.GetValues() = std::move(vCells);
        // Each pass adds one cell in all eight directions, so two passes turn a single cell into a
        // 5 by 5 square. The number of passes equals the margin that RasterizeFootprint reserved.
        for (int n = 0; n < nBorder; ++n) {
            DilateFootprint(pGrid->grid);
        }
        object.vGrids.push_back(std::move(pGrid));
    }
    return true;
}

// Cell (x, 0, z) of the image, or null outside it.
inline float BedValue(const FootprintGrid& bed, int x, int z)
{
    return *bed.GetValuePtr(x, 0, z);
}

// Tests whether the footprint, with its low corner at q, hits an occupied bed cell or comes too
// close to the image's edge. Only set cells of the grid count, so an object may use hollows in
// another one's outline even where the two grids' rectangles overlap.
bool Overlaps(const FootprintGrid& bed, const FootprintGrid& grid, const Cell& q)
{
    const int nxb = static_cast<int>(bed.GetCountX());
    const int nzb = static_cast<int>(bed.GetCountZ());
    const int nxg = static_cast<int>(grid.GetCountX());
    const int nzg = static_cast<int>(grid.GetCountZ());
    // A placed grid keeps one free cell to each edge of the image.
    if (q.x < 1 || q.z < 1 || q.x + nxg >= nxb || q.z + nzg >= nzb) {
        return true;
    }
    const int64_t N = static_cast<int64_t>(nxg) * nzg;
    if (N == 0) {
        return false;
    }
    // A scrambled walk finds a collision early; 21737 is prime, so every
    // cell is visited once for grids below 21737 cells along each side, and
    // a walk that revisits cells is completed by a plain pass.
    const std::vector<float>& vCells = grid.GetValues();
    int64_t s = 0;
    for (int64_t n = 0; n < N; ++n) {
        // With N = 100 the step is 37 cells, so the walk goes 37, 74, 11, 48 and so on until it
        // has met all 100.
        s = (s + 21737) % N;
        if (vCells[static_cast<size_t>(s)] == 0.0f) {
            continue;
        }
        // Turns the flat index back into a column and a row, with X running fastest. This must
        // match the order in which the grid stores its cells.
        const int i = static_cast<int>(s % nxg);
        const int j = static_cast<int>(s / nxg);
        if (BedValue(bed, q.x + i, q.z + j) != 0.0f) {
            return true;
        }
    }
    // When N is a multiple of 21737 the walk repeats early. For N = 43474 it would only ever see
    // cells 21737 and 0, so the full scan has to decide.
    if (N % 21737 == 0) {
        for (int j = 0; j < nzg; ++j) {
            for (int i = 0; i < nxg; ++i) {
                if (*grid.GetValuePtr(i, 0, j) != 0.0f && BedValue(bed, q.x + i, q.z + j) != 0.0f) {
                    return true;
                }
            }
        }
    }
    return false;
}

// The squared-distance moment of the placed footprint about r, each term in
// 64 bits so that large grids on large beds do not overflow.
double ComputePlacementMetric(const Cell& r, const FootprintGrid& grid, const Cell& q)
{
    // For a grid of three set cells in a row at q = (99, 0, 100) and r = (100, 0, 100) the terms
    // are 1, 0 and 1, so the result is 2. The sum is not divided by the number of cells, so a
    // rotation that covers fewer cells tends to score lower. That is harmless between rotations of
    // one object, the only use made of it here.
    const int nxg = static_cast<int>(grid.GetCountX());
    const int nzg = static_cast<int>(grid.GetCountZ());
    const int64_t dy = -static_cast<int64_t>(r.y);
    double dSum = 0.0;
    for (int j = 0; j < nzg; ++j) {
        const int64_t dz = static_cast<int64_t>(q.z) + j - r.z;
        for (int i = 0; i < nxg; ++i) {
            if (*grid.GetValuePtr(i, 0, j) == 0.0f) {
                continue;
            }
            const int64_t dx = static_cast<int64_t>(q.x) + i - r.x;
            dSum += static_cast<double>(dx * dx + dy * dy + dz * dz);
        }
    }
    return dSum;
}

// The outcome of FindValidFit: the index of the rotation in vGrids, its metric, and the bed cell
// where the grid's low corner goes. That cell differs from the candidate when packing is centred.
struct Fit
{
    int nGrid = -1;
    double dMetric = DBL_MAX;
    Cell q{0, 0, 0};
};

// The rotation of the object that fits at candidate c with the smallest
// metric; ties go to the earlier rotation. The per-rotation table has one
// entry per grid, however many rotations there are.
bool FindValidFit(const PackedBed& bed, const PackedObjectInfo& object, const Cell& r, const Cell& c, bool bCentred,
                  Fit& fit)
{
    const int nxb = static_cast<int>(bed.grid.GetCountX());
    const int nzb = static_cast<int>(bed.grid.GetCountZ());
    const size_t nGrids = object.vGrids.size();
    std::vector<char> vFits(nGrids, 0);
    std::vector<double> vMetrics(nGrids, static_cast<double>(FLT_MAX));
    std::vector<Cell> vCells(nGrids, c);
    bool bAny = false;
    for (size_t j = 0; j < nGrids; ++j) {
        const FootprintGrid& grid = object.vGrids[j]->grid;
        Cell q = c;
        // In centred mode the candidate is where the middle of the grid should go, so it is
        // shifted back by half the size. An 11 by 7 grid at candidate (100, 0, 100) starts at (95,
        // 0, 97). Each rotation has its own size and therefore its own shift.
        if (bCentred) {
            q.x -= static_cast<int>(grid.GetCountX()) / 2;
            q.z -= static_cast<int>(grid.GetCountZ()) / 2;
        }
        vCells[j] = q;
        // The shift can push the corner off the image, so this has to come before the bed lookup
        // that follows.
        if (q.x < 0 || q.x >= nxb || q.y != 0 || q.z < 0 || q.z >= nzb) {
            continue;
        }
        // A cheap rejection ahead of the full overlap test. It looks at the corner cell whether or
        // not the footprint covers it, so an occupied corner rules the rotation out at this
        // candidate.
        if (BedValue(bed.grid, q.x, q.z) != 0.0f) {
            continue;
        }
        if (!Overlaps(bed.grid, grid, q)) {
            vFits[j] = 1;
            vMetrics[j] = ComputePlacementMetric(r, grid, q);
            bAny = true;
        }
    }
    if (!bAny) {
        return false;
    }
    fit = Fit();
    for (size_t j = 0; j < nGrids; ++j) {
        // The strict comparison is what gives ties to the earlier rotation.
        if (vFits[j] != 0 && vMetrics[j] < fit.dMetric) {
            fit.nGrid = static_cast<int>(j);
            fit.dMetric = vMetrics[j];
            fit.q = vCells[j];
        }
    }
    return true;
}

// Writes the label into each bed cell that the footprint covers. The caller must have had q
// accepted by Overlaps, which ensures that the cells are inside the image and free; the check in
// the loop guards that rule. The label must not be 0, since 0 means free.
void Insert(PackedBed& bed, const FootprintGrid& grid, const Cell& q, float fLabel)
{
    const int nxg = static_cast<int>(grid.GetCountX());
    const int nzg = static_cast<int>(grid.GetCountZ());
    for (int j = 0; j < nzg; ++j) {
        for (int i = 0; i < nxg; ++i) {
            if (*grid.GetValuePtr(i, 0, j) == 0.0f) {
                continue;
            }
            float* pCell = bed.grid.GetValuePtr(q.x + i, 0, q.z + j);
            if (*pCell != 0.0f) {
                DebugPrintf("ToV=%f  at %d %d  (%d,%d)\n", static_cast<double>(*pCell), i, j, q.x + i, q.z + j);
                lgASSERT(false);
            }
            *pCell = fLabel;
        }
    }
}

// Appends an empty bed with the size stored in the list, so those fields must be set first. Beds
// are held by pointer, so a reference to an existing PackedBed stays valid when the vector grows.
void AddBed(PackedBedList& beds)
{
    auto pBed = std::make_shared<PackedBed>();
    pBed->grid.Initialize(Wm4::Vector3f(0.0f, 0.0f, 0.0f), beds.fCellSize, static_cast<unsigned>(beds.nCellsX), 1u,
                          static_cast<unsigned>(beds.nCellsZ));
    std::fill(pBed->grid.GetValues().begin(), pBed->grid.GetValues().end(), 0.0f);
    beds.vBeds.push_back(std::move(pBed));
}

// Every bed-image cell, nearest the packing origin first under the metric's
// key; ties to the smaller x, then y, then z.
std::vector<Cell> MakePackCandidates(int nxb, int nzb, int nOriginMode, int nMetric)
{
    std::vector<Cell> vCells;
    vCells.reserve(static_cast<size_t>(std::max(0, nxb)) * static_cast<size_t>(std::max(0, nzb)));
    for (int z = 0; z < nzb; ++z) {
        for (int x = 0; x < nxb; ++x) {
            vCells.push_back(Cell{x, 0, z});
        }
    }
    // Must be the same point as r in Pack2D, so that the order of the candidates and the choice of
    // rotation pull towards the same place.
    const Cell o = nOriginMode == 1 ? Cell{nxb / 2, 0, nzb / 2} : Cell{0, 0, 0};
    const int64_t nWidth = nxb;
    auto key = [&](const Cell& c) -> int64_t {
        const int64_t dx = std::abs(c.x - o.x);
        const int64_t dy = std::abs(c.y - o.y);
        const int64_t dz = std::abs(c.z - o.z);
        switch (nMetric) {
            case 1:
                return dx + dy + dz;
            case 2:
                return std::max(dx, std::max(dy, dz));
            case 3:
                // Goes row by row: dx is always below the image's width, so a step in Z outweighs
                // any distance in X. With a width of 200, cell (199, 0, 0) has key 199 and comes
                // before (5, 0, 1) with key 205.
                return dx + dz * nWidth;
            default:
                return dx * dx + dy * dy + dz * dz;
        }
    };
    // Keys are computed once per cell and sorted with the cell's index, which spares the
    // comparison from working them out again.
    std::vector<std::pair<int64_t, size_t>> vKeys(vCells.size());
    for (size_t i = 0; i < vCells.size(); ++i) {
        vKeys[i] = {key(vCells[i]), i};
    }
    std::sort(vKeys.begin(), vKeys.end(), [&](const std::pair<int64_t, size_t>& a, const std::pair<int64_t, size_t>& b) {
        if (a.first != b.first) {
            return a.first < b.first;
        }
        const Cell& ca = vCells[a.second];
        const Cell& cb = vCells[b.second];
        if (ca.x != cb.x) {
            return ca.x < cb.x;
        }
        if (ca.y != cb.y) {
            return ca.y < cb.y;
        }
        return ca.z < cb.z;
    });
    std::vector<Cell> vSorted;
    vSorted.reserve(vCells.size());
    for (const auto& k : vKeys) {
        vSorted.push_back(vCells[k.second]);
    }
    return vSorted;
}

// The X by Z rectangle around the unrotated object, used only to rank objects for packing. The
// real outline and the rotations play no part in it, so a thin diagonal part ranks as high as a
// full plate of the same extent.
float FootprintArea(const PackedObjectInfo& object)
{
    const Wm4::AxisAlignedBox3f box = object.pSurface->GetOctree().GetBounds();
    return (box.Max[0] - box.Min[0]) * (box.Max[2] - box.Min[2]);
}

}  // namespace

PrintBedOptimization::PrintBedOptimization() = default;

PrintBedOptimization::~PrintBedOptimization() = default;

void PrintBedOptimization::SetBed(const Wm4::Vector3d& vPlacementOffset, const Wm4::AxisAlignedBox3f& bedBox)
{
    m_vPlacementOffset = vPlacementOffset;
    m_BedBox = bedBox;
}

void PrintBedOptimization::SetObjects(const std::vector<std::shared_ptr<GSurface>>& vObjects, float fScale)
{
    m_vObjects = vObjects;
    m_fScale = fScale;
    Invalidate();
}

void PrintBedOptimization::SetCellSize(float fMillimeters)
{
    // The lower limit keeps zero, negative and NaN sizes away from the divisions by cell size in
    // Pack2D.
    m_fCellSize = ClampFloat(fMillimeters, 0.001f, 9999.0f);
    Invalidate();
}

void PrintBedOptimization::SetBorderWidth(float fMillimeters)
{
    // Zero is allowed here; Pack2D raises the border to at least one cell size.
    m_fBorderWidth = ClampFloat(fMillimeters, 0.0f, 9999.0f);
    Invalidate();
}

void PrintBedOptimization::SetRotationCount(int nCount)
{
    // At least one rotation is needed because Pack2D reads vGrids[0] without a check. The upper
    // limit of 1440 corresponds to steps of a quarter of a degree.
    m_nRotationCount = std::min(std::max(nCount, 1), 1440);
    Invalidate();
}

void PrintBedOptimization::SetBedOrigin(int nMode)
{
    m_nOriginMode = nMode;
    Invalidate();
}

void PrintBedOptimization::SetPackMetric(int nMetric)
{
    m_nPackMetric = nMetric;
    Invalidate();
}

void PrintBedOptimization::SetDefaultParameters()
{
    m_fBorderWidth = 1.0f;
    m_nRotationCount = 64;
    m_nOriginMode = 1;
    m_nPackMetric = 0;
}

// Drops the results and the beds together, since the beds refer to objects by their position in
// the results.
void PrintBedOptimization::Invalidate()
{
    m_bComputed = false;
    m_vResults.clear();
    m_Beds = PackedBedList();
}

bool PrintBedOptimization::Compute(ProgressMonitor* pProgress)
{
    if (m_bComputed) {
        return true;
    }
    // Pack2D is const and fills a local layout, so the members stay as they were until SetLayout
    // installs the results and the beds together.
    PackedLayout layout;
    Pack2D(layout, pProgress);
    SetLayout(std::move(layout));
    return true;
}

const PrintBedOptimization::LayoutList& PrintBedOptimization::GetLayout(bool bCompute)
{
    if (bCompute && !m_bComputed) {
        PackedLayout layout;
        Pack2D(layout, nullptr);
        m_vResults = std::move(layout.vResults);
        m_Beds = std::move(layout.beds);
    }
    // The caller gets a reference to the member, so a later Invalidate empties the list it is
    // looking at.
    return m_vResults;
}

void PrintBedOptimization::SetLayout(PackedLayout layout)
{
    m_vResults = std::move(layout.vResults);
    m_Beds = std::move(layout.beds);
    // From here on Compute returns at once, until a setter calls Invalidate.
    m_bComputed = true;
}

// Beds stand in a row along X with a gap of a tenth of their width: at a width of 200, bed 2 is
// offset by 440. Pack2D uses the same formula in its final translations, and the two must stay in
// step.
float PrintBedOptimization::GetBedOffsetX(int nBed) const
{
    const float W = m_BedBox.Max[0] - m_BedBox.Min[0];
    return (W * 0.1f + W) * static_cast<float>(nBed);
}

void PrintBedOptimization::Pack2D(PackedLayout& layout, ProgressMonitor* pProgress) const
{
    LayoutList& vResults = layout.vResults;
    PackedBedList& beds = layout.beds;
    if (pProgress != nullptr) {
        pProgress->SetStepCount(100);
        pProgress->SetCurrentStep(0);
        pProgress->SetText("Initializing...");
    }
    // The border is never narrower than a cell, so a footprint grows by at least one cell. A 1 mm
    // border with 2 mm cells becomes 2 mm.
    const float fBorder = m_fCellSize <= m_fBorderWidth ? m_fBorderWidth : m_fCellSize;
    DebugPrintf("  [PackObjects] Border: %fmm  CellSize: %fmm\n", static_cast<double>(fBorder),
               static_cast<double>(m_fCellSize));

    vResults.clear();
    for (size_t i = 0; i < m_vObjects.size(); ++i) {
        auto pInfo = std::make_shared<PackedObjectInfo>();
        pInfo->pSurface = m_vObjects[i];
        // Remembers the position in the input, because the list is sorted below.
        pInfo->nIndex = static_cast<int>(i);
        vResults.push_back(std::move(pInfo));
    }
    beds = PackedBedList();
    if (vResults.empty()) {
        return;
    }
    // Largest footprint first; equal areas keep their input order.
    std::vector<float> vAreas(vResults.size());
    for (size_t i = 0; i < vResults.size(); ++i) {
        vAreas[i] = FootprintArea(*vResults[i]);
    }
    // Only the pointers move; vAreas stays in input order, so the lookups go through nIndex and
    // not through the position in the list.
    std::stable_sort(vResults.begin(), vResults.end(),
                     [&](const std::shared_ptr<PackedObjectInfo>& a, const std::shared_ptr<PackedObjectInfo>& b) {
                         return vAreas[static_cast<size_t>(a->nIndex)] > vAreas[static_cast<size_t>(b->nIndex)];
                     });

    // Settings are in millimeters while the meshes and the bed box are in scene units, so the
    // scale is applied to both the cell size and the border.
    const float h = m_fScale * m_fCellSize;
    const float fSceneBorder = m_fScale * fBorder;
    // Rounded up to whole cells: a border of 1 with cells of 0.4 gives 3.
    const int nBorder = fSceneBorder != 0.0f ? static_cast<int>(std::ceil(fSceneBorder / h)) : 0;
    DebugPrintf("  [Pack2D] world cell size is %f, scene cell size is %f\n", static_cast<double>(m_fCellSize),
               static_cast<double>(h));

    const float W = m_BedBox.Max[0] - m_BedBox.Min[0];
    const float D = m_BedBox.Max[2] - m_BedBox.Min[2];
    beds.fCellSize = h;
    // The extra cell covers the remainder of the division. A width of 200 with h = 1 gives 201
    // cells.
    beds.nCellsX = static_cast<int>(W / h) + 1;
    beds.nCellsZ = static_cast<int>(D / h) + 1;
    AddBed(beds);
    DebugPrintf("  [Pack2D] bed image is %d x %d\n", beds.nCellsX, beds.nCellsZ);

    // All beds have the same size, so one sorted list serves every object and bed.
    const std::vector<Cell> vCandidates = MakePackCandidates(beds.nCellsX, beds.nCellsZ, m_nOriginMode, m_nPackMetric);
    const int C = static_cast<int>(vCandidates.size());
    const bool bCentred = m_nOriginMode == 1;
    const Cell r = bCentred ? Cell{beds.nCellsX / 2, 0, beds.nCellsZ / 2} : Cell{0, 0, 0};
    const int N = static_cast<int>(vResults.size());
    // A cancelled run hands back an empty result list instead of one with some objects unplaced.
    auto cancelled = [&]() { vResults.clear(); };
    for (int k = 0; k < N; ++k) {
        PackedObjectInfo& object = *vResults[static_cast<size_t>(k)];
        if (pProgress != nullptr) {
            pProgress->SetTextArgs(static_cast<unsigned>(k + 1), static_cast<unsigned>(N));
            // Each object gets 100 steps. Object k = 2 halfway through the candidates stands at
            // step 250.
            pProgress->SetStepCount(static_cast<unsigned>(N) * 100u);
            pProgress->SetCurrentStep(100u * static_cast<unsigned>(k));
            pProgress->SetText("Packing %1 of %2...");
            if (pProgress->IsCancelled()) {
                return cancelled();
            }
        }
        if (!ComputeOrientedGrids(object, m_nRotationCount, h, nBorder, m_pJobManager.get(), pProgress)) {
            return cancelled();
        }
        DebugPrintf("  [Pack2D] Trying to pack object %d, dims %d x %d\n", k, object.vGrids[0]->grid.GetCountX(),
                   object.vGrids[0]->grid.GetCountZ());
        bool bPlaced = false;
        // Earlier beds are tried first, so a small object can still fill a gap left on bed 0. The
        // size is read again on each turn, which lets the loop go on to a bed added at its end.
        for (size_t t = 0; !bPlaced && t < beds.vBeds.size(); ++t) {
            PackedBed& bed = *beds.vBeds[t];
            for (int p = 0; p < C && !bPlaced; ++p) {
                if (pProgress != nullptr && p % 100 == 0) {
                    pProgress->SetCurrentStep(static_cast<unsigned>(
                        100 * k + static_cast<int>(100.0 * static_cast<double>(p) / static_cast<double>(C))));
                    if (pProgress->IsCancelled()) {
                        return cancelled();
                    }
                }
                const Cell& c = vCandidates[static_cast<size_t>(p)];
                Fit fit;
                // The first candidate with any fit wins; the metric only chooses between rotations
                // at that candidate.
                if (!FindValidFit(bed, object, r, c, bCentred, fit)) {
                    continue;
                }
                DebugPrintf("    [Pack2D] Packing at pos %d=(%d,%d) with grid index %d (metric %f)\n", p, c.x, c.z,
                           fit.nGrid, fit.dMetric);
                object.pChosenGrid = object.vGrids[static_cast<size_t>(fit.nGrid)];
                object.vCell[0] = fit.q.x;
                object.vCell[1] = fit.q.y;
                object.vCell[2] = fit.q.z;
                object.nBed = static_cast<int>(t);
                bed.vObjects.push_back(k);
                // The label is k + 2, so it is never 0. Here and in bed.vObjects, k is the
                // position in the sorted list, not the input index.
                Insert(bed, object.pChosenGrid->grid, fit.q, static_cast<float>(k + 2));
                DebugPrintf("    [Pack2D] Success!! Packed into bed %d\n", static_cast<int>(t));
                bPlaced = true;
            }
            if (!bPlaced && t + 1 == beds.vBeds.size()) {
                // A failure on an empty bed means that no further bed would help, so the object is
                // given up with nBed = -1. Without this the loop would add beds forever.
                if (bed.vObjects.empty()) {
                    DebugPrintf("    [Pack2D] Failed to pack onto spill bed. Object must be too large!\n");
                    object.nBed = -1;
                    break;
                }
                DebugPrintf("    [Pack2D] Failed to pack on existing beds !! Spilling onto bed %d\n",
                           static_cast<int>(beds.vBeds.size()) + 1);
                AddBed(beds);
            }
        }
        // Frees the other rotations before the next object is rasterized; the chosen grid lives on
        // through pChosenGrid.
        object.vGrids.clear();
    }

    // Final transforms: the corner where the chosen grid's cell (0, 0, 0)
    // begins lands half a cell in from its bed cell's low X and Z edges, and
    // the object's lowest point rests on the bed's floor.
    const float* m = m_BedBox.Min;
    const Wm4::Vector3d& f = m_vPlacementOffset;
    for (const std::shared_ptr<PackedObjectInfo>& pObject : vResults) {
        PackedObjectInfo& object = *pObject;
        // Objects without a place get default transforms, so nBed has to be checked to tell them
        // apart.
        if (object.nBed < 0 || object.pChosenGrid == nullptr) {
            object.rotation = XForm3d();
            object.translation = XForm3d();
            continue;
        }
        const OrientedGrid& O = *object.pChosenGrid;
        const Wm4::Vector3f& G = O.vGridOrigin;
        const float fx = static_cast<float>(object.vCell[0]);
        const float fy = static_cast<float>(object.vCell[1]);
        const float fz = static_cast<float>(object.vCell[2]);
        // G lies nBorder cells outside the object's rotated bounds, so the object itself ends up
        // that much further in from the chosen cell.
        const float tx = m[0] - G[0] + ((fx + 0.5f) * h + 0.0f);
        // The cell's Y is 0, so the half-cell terms cancel and this comes down to m[1] - G[1],
        // which puts the lowest point on the bed's floor.
        const float ty = ((fy + 0.5f) * h + 0.0f) - 0.5f * h + m[1] - G[1];
        const float tz = m[2] - G[2] + ((fz + 0.5f) * h + 0.0f);
        // Each further bed moves the object along X by the bed's width plus a tenth, as in
        // GetBedOffsetX.
        const Wm4::Vector3d T(static_cast<double>(tx) + f[0] + static_cast<double>((W * 0.1f + W)) * object.nBed,
                              static_cast<double>(ty) + f[1], static_cast<double>(tz) + f[2]);
        const Wm4::Vector3f& c = O.transform.GetCenter();
        const Wm4::Matrix3f& R = O.transform.GetRotation();
        Wm4::Matrix3d Rd;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                Rd(i, j) = static_cast<double>(R(i, j));
            }
        }
        object.rotation = XForm3d();
        // The rotation must use the same centre as the rasterized footprint, since G was measured
        // after turning about it. The translation is meant to follow the rotation.
        object.rotation.SetCenter(Wm4::Vector3d(c[0], c[1], c[2]));
        object.rotation.SetRotation(Rd);
        object.translation = XForm3d();
        object.translation.SetTranslation(T);
    }
}

}  // namespace xgm
