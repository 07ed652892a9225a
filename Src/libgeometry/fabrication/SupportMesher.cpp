/*
 * Turns the edges of a support graph into a triangle mesh by way of a sampled scalar field.
 * GenerateSolid sizes a grid around the edges, fills it with a far value and lowers it column by
 * column, so the field ends up negative inside any post and positive outside. MeshGrid then
 * polygonizes that field and repairs the result, and ReduceMesh thins out the triangles. RunJob
 * either does the first two steps in order or only the reduction, so a reducing job needs a target
 * that has been meshed before. The grid is owned by the caller and carries the cell size from one
 * step to the next.
 */
#include "fabrication/SupportMesher.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <exception>

#include "fabrication/SupportMesherGridImplicit.h"
#include "image/ImplicitPolygonizer.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "base/ProgressMonitor.h"
#include "mesh_processing/MeshReducer.h"
#include "mesh_processing/SimpleHoleFiller.h"
#include "platform/DebugOutput.h"

namespace xgm {

namespace {

using V3f = Wm4::Vector3f;

// Lengths and directions at or below this count as zero.
constexpr float TinyLength = 1e-6f;

// The unit vector along v, or zero for a vector of length at most TinyLength.
V3f UnitOrZero(const V3f& v)
{
    const float fLength = v.Length();
    return fLength > TinyLength ? v / fLength : V3f(0.0f, 0.0f, 0.0f);
}

// Minimum above maximum on each axis, so the first point merged into the box replaces both limits.
Wm4::AxisAlignedBox3f EmptyBox()
{
    return Wm4::AxisAlignedBox3f(FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX);
}

V3f BoxMin(const Wm4::AxisAlignedBox3f& box)
{
    return V3f(box.Min[0], box.Min[1], box.Min[2]);
}

V3f BoxMax(const Wm4::AxisAlignedBox3f& box)
{
    return V3f(box.Max[0], box.Max[1], box.Max[2]);
}

void Report(ProgressMonitor* pProgress, unsigned nStep, unsigned nCount, const char* pText)
{
    if (pProgress != nullptr) {
        pProgress->SetProgress(nStep, nCount, std::string(pText));
    }
}

}  // namespace

// One edge prepared for sampling: p0 with radius B is the lower end, p1 with radius U the upper
// one. It is built once per edge so that the per-cell evaluation need not look at graph nodes.
struct SupportMesher::Column
{
    V3f p0;
    V3f p1;
    float B = 0.0f;
    float U = 0.0f;
    // Lower end on the ground, upper end not a tip.
    bool bFoot = false;
    // Lower end on the ground or the object: its cap does not overshoot.
    bool bLowerRests = false;
    // Upper end a tip: its cap does not overshoot.
    bool bUpperTip = false;
};

// A cell size of -1 means that it is derived from the thinnest radius. The graph is kept as a raw
// pointer and read again by later calls, so it has to outlive them.
SupportMesher::SupportMesher(SupportPostGraph* pGraphIn, float fUnitScaleIn)
    : pGraph(pGraphIn),
      fCellSize(-1.0f),
      fUnitScale(fUnitScaleIn),
      fMinRadius(FLT_MAX),
      m_nMaxCellCount(DefaultMaxCellCount)
{
    Bounds = EmptyBox();
}

// Edges set on the mesher itself take precedence over the graph's. With neither, the empty own
// list is returned, so callers get a valid reference in each case.
const std::vector<SupportPostGraph::Edge>& SupportMesher::ActiveEdges() const
{
    if (!vEdges.empty() || pGraph == nullptr) {
        return vEdges;
    }
    return pGraph->vEdges;
}

// Also finds the thinnest radius, from which the default cell size follows, so it has to run
// before ChooseCellSize.
void SupportMesher::ComputeBounds()
{
    Bounds = EmptyBox();
    fMinRadius = FLT_MAX;
    for (const SupportPostGraph::Edge& edge : ActiveEdges()) {
        for (const SupportPostGraph::NodeHandle& h : {edge.hFrom, edge.hTo}) {
            fMinRadius = std::min(fMinRadius, h->fRadius);
            // Two radii leave room for the round section and for the foot's top, which MakeColumn
            // pushes one radius further. A node at 10 with radius 1 covers 8 to 12.
            const float fGrow = 2.0f * h->fRadius;
            for (int k = 0; k < 3; ++k) {
                Bounds.Min[k] = std::min(Bounds.Min[k], h->vPosition[k] - fGrow);
                Bounds.Max[k] = std::max(Bounds.Max[k], h->vPosition[k] + fGrow);
            }
        }
    }
}

// Orders the ends by height and derives the flags for foot and caps. Y is the vertical axis here.
SupportMesher::Column SupportMesher::MakeColumn(const SupportPostGraph::Edge& edge) const
{
    // r is the lower end (the from node on equal heights), s the upper one.
    const SupportPostGraph::NodeHandle r = edge.hTo->fY < edge.hFrom->fY ? edge.hTo : edge.hFrom;
    const SupportPostGraph::NodeHandle s = r == edge.hTo ? edge.hFrom : edge.hTo;
    Column col;
    col.p0 = r->vPosition;
    col.B = r->fRadius;
    col.p1 = s->vPosition;
    col.U = s->fRadius;
    col.bFoot = r->bIsGround && !s->bIsTip;
    col.bLowerRests = r->bIsGround || r->bIsObject;
    col.bUpperTip = s->bIsTip;
    if (col.bFoot) {
        // The foot's top reaches one post radius further, along the post above
        // it when there is one.
        if (s->vParents.empty()) {
            // A foot from height 0 to 2 with an upper radius of 0.5 ends at 2.5 and so overlaps
            // what continues above it.
            col.p1 = col.p1 + col.U * UnitOrZero(col.p1 - col.p0);
        } else {
            const V3f vUp = UnitOrZero(s->vParents.front()->vPosition - s->vPosition);
            float fLength = (col.p1 - col.p0).Length();
            if (fLength <= TinyLength) {
                fLength = 0.0f;
            }
            // The length is still that of the foot, but the direction is that of the post above,
            // so the foot's axis lines up with that post.
            col.p1 = col.p0 + (fLength + col.U) * vUp;
        }
    }
    return col;
}

// Returns a value below zero inside the column, zero on its surface and above zero outside. The
// section is measured in the horizontal plane at the cell's height, so a tilted post has level
// circular slices and the value is not the true distance to its surface.
float SupportMesher::ColumnValue(const Column& col, const V3f& vCell) const
{
    const float X = vCell.X(), Y = vCell.Y(), Z = vCell.Z();
    const float fRise = col.p1.Y() - col.p0.Y();
    // Ends at equal height would divide by zero; the midpoint is used for them instead.
    const float t = fRise == 0.0f ? 0.5f : (Y - col.p0.Y()) / fRise;
    // The first half millimetre above the lower end.
    const bool bNear = (Y - col.p0.Y()) * fUnitScale < 0.5f;

    float ax = (1.0f - t) * col.p0.X() + t * col.p1.X();
    float az = (1.0f - t) * col.p0.Z() + t * col.p1.Z();
    // Close to the ground the axis stands still at p0, so a tilted foot starts with an upright
    // base.
    if (col.bFoot && bNear) {
        ax = col.p0.X();
        az = col.p0.Z();
    }
    const float rho = std::sqrt((ax - X) * (ax - X) + (az - Z) * (az - Z));

    float w = t;
    if (col.bFoot) {
        // A foot keeps its full lower radius over the first 30 percent of its height and then
        // narrows along a square root. With B = 1 and U = 0.5, t = 0.475 gives w = sqrt(0.25) =
        // 0.5 and a radius of 0.75.
        w = (bNear || t < 0.3f) ? 0.0f : std::sqrt((t - 0.3f) / 0.7f);
    }
    // Beyond the ends the radius stays at that of the nearer end, since extrapolating a taper
    // could make it negative.
    const float R = w < 0.0f ? col.B : (w > 1.0f ? col.U : (1.0f - w) * col.B + w * col.U);

    // Ends that neither rest on something nor form a tip overshoot by a small share of their
    // radius, so that columns meeting at a node overlap.
    const float e = 0.0025f * fUnitScale;
    const float fLowerCap = col.bLowerRests ? col.p0.Y() : col.p0.Y() - e * col.B;
    const float fUpperCap = col.bUpperTip ? col.p1.Y() : col.p1.Y() + e * col.U;
    // The maximum intersects the round side with the two caps: a cell is inside only if all three
    // values are negative.
    return std::max(rho - R, std::max(fLowerCap - Y, Y - fUpperCap));
}

float SupportMesher::SegmentValue(const SupportPostGraph::Edge& edge, const V3f& vCell) const
{
    return ColumnValue(MakeColumn(edge), vCell);
}

// Merges one column into the grid by keeping the smaller value in each cell, which forms the union
// of all columns. The order of the edges therefore does not affect the result.
void SupportMesher::CombineColumn(const Column& col, Grid& grid) const
{
    const float c = grid.GetCellSize();
    const V3f& vOrigin = grid.GetOrigin();
    const int nCounts[3] = {static_cast<int>(grid.GetCountX()), static_cast<int>(grid.GetCountY()),
                            static_cast<int>(grid.GetCountZ())};
    int nLo[3], nHi[3];
    for (int k = 0; k < 3; ++k) {
        // Only cells within the radius plus two cells are visited. That leaves real values on both
        // sides of the surface, while cells further away keep the far value. A radius of 0.5 with
        // cells of 0.1 reaches 0.7 from the axis end.
        const float fMin = std::min(col.p0[k] - (col.B + 2.0f * c), col.p1[k] - (col.U + 2.0f * c));
        const float fMax = std::max(col.p0[k] + (col.B + 2.0f * c), col.p1[k] + (col.U + 2.0f * c));
        // Clamp in floating point first: a far-away end must not overflow the index.
        const float fLo = std::floor((fMin - vOrigin[k]) / c);
        const float fHi = std::floor((fMax - vOrigin[k]) / c);
        // The limits allow an empty range: a column wholly past the grid gets a lower index equal
        // to the count, one wholly before it an upper index of -1, and the loops do not run.
        nLo[k] = static_cast<int>(std::max(0.0f, std::min(fLo, static_cast<float>(nCounts[k]))));
        nHi[k] = static_cast<int>(std::max(-1.0f, std::min(fHi, static_cast<float>(nCounts[k] - 1))));
    }
    for (int kz = nLo[2]; kz <= nHi[2]; ++kz) {
        for (int jy = nLo[1]; jy <= nHi[1]; ++jy) {
            float* pRow = grid.GetValuePtr(0, jy, kz);
            for (int ix = nLo[0]; ix <= nHi[0]; ++ix) {
                const float v = ColumnValue(col, grid.GetCellCenter(ix, jy, kz));
                if (v < pRow[ix]) {
                    pRow[ix] = v;
                }
            }
        }
    }
}

// Returns the cell size and sets the three counts, or returns -1 and leaves the counts alone. The
// size only ever grows from its starting value, until the grid fits the limits.
float SupportMesher::ChooseCellSize(const V3f& vSize, int& nx, int& ny, int& nz) const
{
    const float m = std::max(vSize.X(), vSize.Z());
    // Half the thinnest radius puts about four cells across the thinnest post.
    float c = fCellSize > 0.0f ? fCellSize : fMinRadius * 0.5f;
    if (!(c > 0.0f) || !std::isfinite(c) || !std::isfinite(m) || !std::isfinite(vSize.Y())) {
        return -1.0f;
    }
    const double dAcross = std::ceil(static_cast<double>(m) / c);
    DebugPrintf("[SupportMesher::GenerateSolid] min_radius %f   max_dim %f   max_cells %d\n", fMinRadius, m,
                static_cast<int>(std::min(dAcross, 2147483647.0)));
    if (dAcross > MaxCellsAcross) {
        c = m / MaxCellsAcross;
    }
    // The total is bounded too: the vertical extent and the other horizontal
    // one are not limited by the rule above.
    for (int nRound = 0; nRound < 64; ++nRound) {
        // The six extra cells are the margin of three on each side; GenerateSolid shifts the
        // grid's origin by the same three cells.
        const double dx = std::ceil(static_cast<double>(vSize.X()) / c) + 6.0;
        const double dy = std::ceil(static_cast<double>(vSize.Y()) / c) + 6.0;
        const double dz = std::ceil(static_cast<double>(vSize.Z()) / c) + 6.0;
        const double dTotal = dx * dy * dz;
        const double dLargest = std::max(dx, std::max(dy, dz));
        if (dTotal <= static_cast<double>(m_nMaxCellCount) && dLargest <= 2147483647.0) {
            nx = static_cast<int>(dx);
            ny = static_cast<int>(dy);
            nz = static_cast<int>(dz);
            return c;
        }
        // A total eight times too large doubles the cell size. The margin cells do not shrink with
        // it, so one step may not be enough, and the factor of at least 1.01 makes each round
        // advance.
        c *= static_cast<float>(std::max(std::cbrt(dTotal / static_cast<double>(m_nMaxCellCount)), 1.01));
    }
    return -1.0f;
}

// Leaves an empty grid behind, which MeshGrid recognises and answers with an empty mesh.
bool SupportMesher::Fail(Grid& grid, const std::string& sMessage)
{
    m_sLastError = sMessage;
    DebugPrintf("[SupportMesher::GenerateSolid] %s\n", sMessage.c_str());
    grid.Initialize(V3f(0.0f, 0.0f, 0.0f), 1.0f, 0, 0, 0);
    return false;
}

// Builds the field for the active edges. On false the grid is empty and m_sLastError holds the
// reason; a later call clears that text first.
bool SupportMesher::GenerateSolid(Grid& grid, ProgressMonitor* pProgress)
{
    m_sLastError.clear();
    ComputeBounds();
    const std::vector<SupportPostGraph::Edge>& vActive = ActiveEdges();
    if (vActive.empty()) {
        return Fail(grid, "no support segments to mesh");
    }
    const V3f vSize = BoxMax(Bounds) - BoxMin(Bounds);
    int nx = 0, ny = 0, nz = 0;
    const float c = ChooseCellSize(vSize, nx, ny, nz);
    if (!(c > 0.0f)) {
        return Fail(grid, "the grid cell size is not above zero");
    }
    DebugPrintf("[SupportMesher::GenerateSolid] grid size is %d x %d x %d\n", nx, ny, nz);

    Report(pProgress, 1, 10, "Allocating Grid...");
    try {
        grid.Initialize(BoxMin(Bounds) - V3f(3.0f * c, 3.0f * c, 3.0f * c), c, static_cast<unsigned>(nx),
                        static_cast<unsigned>(ny), static_cast<unsigned>(nz));
    } catch (const std::exception&) {
        // bad_alloc, or a length the vector refuses.
        return Fail(grid, "not enough memory for the grid");
    }
    Report(pProgress, 1, 10, "Initializing Grid...");
    // Cells that no column reaches must read as outside, and the minimum in CombineColumn needs a
    // large value to start from.
    std::fill(grid.GetValues().begin(), grid.GetValues().end(), FarValue);

    const unsigned nEdges = static_cast<unsigned>(vActive.size());
    Report(pProgress, 1, nEdges, "Combining...");
    for (unsigned i = 0; i < nEdges; ++i) {
        if (i % 10 == 0 && pProgress != nullptr) {
            pProgress->SetTextArgs(i, nEdges);
            pProgress->SetProgress(i, nEdges, std::string("Combining %1/%2"));
        }
        CombineColumn(MakeColumn(vActive[i]), grid);
    }
    return true;
}

// Replaces the target's mesh with the surface of the field. The active edges should be those the
// grid was built from, because their nodes serve as seeds.
void SupportMesher::MeshGrid(Grid& grid, GSurface& target, ProgressMonitor* pProgress)
{
    Report(pProgress, 1, 10, "Meshing...");
    VFTriangleMesh& mesh = *target.GetMesh();
    mesh.Clear(false);
    const unsigned nMaxCount = std::max(grid.GetCountX(), std::max(grid.GetCountY(), grid.GetCountZ()));
    if (grid.GetValues().empty() || nMaxCount == 0) {
        // The mesh has already been cleared, so the spatial structures are refreshed on this path
        // as well.
        target.UpdateSpatialStructures(false, false, false);
        return;
    }

    SupportMesherGridImplicit function(0.0f, &grid);
    for (const SupportPostGraph::Edge& edge : ActiveEdges()) {
        // Each edge contributes a seed, so parts of the support that do not touch one another have
        // their own starting points.
        function.m_vSeeds.push_back(edge.hFrom->vPosition);
    }
    ImplicitPolygonizer polygonizer;
    polygonizer.SetFunction(&function);
    polygonizer.SetMesh(&mesh);
    const float c = grid.GetCellSize();
    const V3f& o = grid.GetOrigin();
    const float fBox[6] = {o.X(), o.Y(), o.Z(), o.X() + static_cast<float>(grid.GetCountX()) * c,
                           o.Y() + static_cast<float>(grid.GetCountY()) * c,
                           o.Z() + static_cast<float>(grid.GetCountZ()) * c};
    if (polygonizer.Initialize(fBox, static_cast<int>(nMaxCount))) {
        polygonizer.Polygonize(true, true);
    }
    mesh.ReverseOrientation(true);

    Report(pProgress, 1, 10, "Cleaning...");
    // The vertices are collected first because removing them while walking the edges would change
    // the edges being walked.
    std::vector<unsigned> vRemove;
    for (unsigned eID = 0; eID < mesh.GetMaxEdgeID(); ++eID) {
        if (mesh.IsEdge(eID) && mesh.IsNonManifold(eID)) {
            unsigned nEnds[2];
            mesh.GetEdgeV(eID, nEnds);
            vRemove.push_back(nEnds[0]);
            vRemove.push_back(nEnds[1]);
        }
    }
    for (unsigned vID : vRemove) {
        // A vertex shared by several non-manifold edges is listed more than once and is gone after
        // its first removal.
        if (mesh.IsVertex(vID)) {
            mesh.RemoveVertex(vID);
        }
    }
    SimpleHoleFiller filler;
    filler.SetMesh(&mesh);
    SimpleHoleFiller::FillOptions options;
    options.bRefine = false;
    options.nRefineIterations = 0;
    options.fSmoothAlpha = 0.0f;
    options.fEdgeLengthScale = 1.0f;
    options.bProjectToInitialFill = false;
    // Removing vertices takes their triangles along, so the holes are filled afterwards, with
    // refinement and smoothing switched off.
    filler.FillAllHoles(options);
    target.UpdateSpatialStructures(false, false, false);
}

// 100000 triangles are reduced to 25000, while 99999 are only halved, to 49999.
unsigned SupportMesher::ReductionTarget(unsigned nTriangles)
{
    return nTriangles >= 100000 ? nTriangles / 4 : nTriangles / 2;
}

// Works on the mesh already in the target; the grid supplies only its dimensions, so it must still
// be the one that mesh came from.
void SupportMesher::ReduceMesh(Grid& grid, GSurface& target, ProgressMonitor* pProgress)
{
    Report(pProgress, 1, 10, "Reducing...");
    VFTriangleMesh& mesh = *target.GetMesh();
    MeshReducer reducer;
    reducer.SetMesh(&mesh);
    reducer.SetPreserveBoundaries(true);
    const unsigned nMaxCount = std::max(grid.GetCountX(), std::max(grid.GetCountY(), grid.GetCountZ()));
    if (nMaxCount > 0) {
        const float c = grid.GetCellSize();
        const float fExtent =
            std::max(static_cast<float>(grid.GetCountZ()) * c, static_cast<float>(grid.GetCountX()) * c);
        // The length is a quarter of a cell when X or Z has the most cells. A taller grid gives
        // less: 50 cells across and 200 high give a sixteenth of a cell.
        reducer.ReduceToMinEdgeLength(fExtent / static_cast<float>(nMaxCount) * 0.25f, pProgress);
    }
    // The target is taken from the triangle count left after the edge pass, so the two reductions
    // multiply.
    reducer.ReduceToTriangleCount(ReductionTarget(mesh.GetTriangleCount()), pProgress);
    target.UpdateSpatialStructures(false, false, false);
}

bool SupportMesher::RunJob(const Job& job, ProgressMonitor* pProgress)
{
    if (job.pMesher == nullptr || job.pGrid == nullptr || !job.pTarget) {
        return false;
    }
    if (job.bReduce) {
        job.pMesher->ReduceMesh(*job.pGrid, *job.pTarget, pProgress);
        return true;
    }
    const bool bGrid = job.pMesher->GenerateSolid(*job.pGrid, pProgress);
    // Meshing runs even after a failed grid: the grid is then empty, and the target ends up with
    // an empty mesh instead of its old one.
    job.pMesher->MeshGrid(*job.pGrid, *job.pTarget, pProgress);
    return bGrid;
}

}  // namespace xgm
