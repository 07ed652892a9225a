/*
 * Builds and relaxes a space curve anchored on a surface mesh and sweeps a tube along it. The
 * Initialize methods of CurveHandle snap their picked points to the surface, sample a straight,
 * Bezier or interior curve and store it through SetNewCurve. Setters such as SetStartRadius only
 * clear a valid flag; CurveHandle::Update later relaxes the stored route and hands the result to
 * DeformableCurve, whose own Update then applies vertex constraints. GenerateTubeMesh and
 * DrawCurve run both updates in that order before reading the current curve. Interior routes come
 * from InteriorRouteFinder, which searches a voxel grid whose negative cells lie inside the mesh.
 */
#include "Operators/CurveHandle.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <queue>

#include "base/DebugAssert.h"
#include "curve/DiscreteRod.h"
#include "curve/DiscreteRodSimulator.h"
#include "geometry/GeometryBuffer.h"
#include "mesh/core/MeshPolygons.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "mesh_processing/MeshRasterizer.h"
#include "mesh_processing/MeshRefinement.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "platform/DebugOutput.h"
#include "spatial/IMeshOctree.h"
#include "wm4/Wm4BezierCurve3.h"

namespace xgm {

namespace {

constexpr unsigned kInvalid = IMesh::InvalidID;

// One open cell of the search: its key, then its index bytes for ties.
struct OpenCell
{
    double dKey;
    InteriorRouteFinder::Cell c;

    // Equal keys are common, because mirrored offsets from the target have the same distance.
    // Falling through to the index bytes leaves no ties between different cells, so the same grid
    // and end cells give the same route on every run.
    bool operator<(const OpenCell& other) const
    {
        if (dKey != other.dKey) {
            return dKey < other.dKey;
        }
        return InteriorRouteFinder::CellBytesLess(c, other.c);
    }
    // std::greater in the search's priority queue needs this operator; with it the queue keeps its
    // smallest element on top instead of its largest.
    bool operator>(const OpenCell& other) const { return other < *this; }
};

// A quarter of the straight distance between two cells in index units: an offset of (3, 4, 0)
// gives 0.25 * 5 = 1.25. The steps already walked are not part of the key, so the search heads
// greedily for the target and its route need not have the fewest steps. The indices become doubles
// before the subtraction, so it cannot overflow an int.
double CellKey(const InteriorRouteFinder::Cell& c, const InteriorRouteFinder::Cell& e)
{
    const double di = static_cast<double>(c.i) - e.i;
    const double dj = static_cast<double>(c.j) - e.j;
    const double dk = static_cast<double>(c.k) - e.k;
    return 0.25 * std::sqrt(di * di + dj * dj + dk * dk);
}

}  // namespace

// ---- InteriorRouteFinder ---------------------------------------------------------------------

InteriorRouteFinder::InteriorRouteFinder() = default;

InteriorRouteFinder::~InteriorRouteFinder() = default;

// A total order for breaking ties, not a numeric one. On a little-endian machine i = 256 is stored
// as 00 01 00 00 and sorts before i = 1, stored as 01 00 00 00.
bool InteriorRouteFinder::CellBytesLess(const Cell& a, const Cell& b)
{
    // memcmp reads every byte of the struct, so padding with indeterminate content would make the
    // order unstable; a size of exactly three indices rules padding out.
    static_assert(sizeof(Cell) == 12, "three 32-bit indices");
    return std::memcmp(&a, &b, sizeof(Cell)) < 0;
}

// Voxelizes the surface into inside and outside cells and sizes the cost grid to match. A
// resolution of -1 selects 64. A missing surface or mesh, or any other resolution below 1, leaves
// the grid empty, and FindCellPath then reports failure.
void InteriorRouteFinder::Initialize(std::shared_ptr<GSurface> pSurface, int nResolution)
{
    m_pSurface = std::move(pSurface);
    if (nResolution == -1) {
        nResolution = 64;
    }
    m_grid = Grid();
    if (m_pSurface != nullptr && m_pSurface->GetMesh() != nullptr && nResolution > 0) {
        MeshRasterizer rasterizer(m_pSurface.get());
        float fCellSize = 0.0f;
        Wm4::Vector3f vOrigin;
        unsigned nCounts[3] = {0, 0, 0};
        rasterizer.ComputeGridDimensions(static_cast<unsigned>(nResolution), fCellSize, vOrigin, nCounts, 5);
        m_grid.Initialize(vOrigin, fCellSize, nCounts[0], nCounts[1], nCounts[2]);
        MeshRasterizer::VolumeParams params;
        // The sign is what counts: IsInsideCell takes every value below zero as interior, so the
        // inside value has to stay negative and the outside value must not be.
        params.m_fInsideValue = -1.0f;
        params.m_fOutsideValue = 1.0f;
        params.m_bComputeBand = false;
        if (!m_grid.GetValues().empty()) {
            rasterizer.RasterizeVolume_RayCast(m_grid, params);
        }
    }
    // The cost grid shares origin, cell size and counts with the value grid, so one Cell addresses
    // both and a single IsInGrid test covers either lookup.
    m_costGrid.Initialize(m_grid.GetOrigin(), m_grid.GetCellSize(), m_grid.GetCountX(), m_grid.GetCountY(),
                          m_grid.GetCountZ());
}

// Takes a ready grid instead of rasterizing a surface. Its values must follow the same sign
// convention, negative inside, because the search reads nothing else from them.
void InteriorRouteFinder::InitializeFromGrid(const Grid& grid)
{
    m_grid = grid;
    m_costGrid.Initialize(m_grid.GetOrigin(), m_grid.GetCellSize(), m_grid.GetCountX(), m_grid.GetCountY(),
                          m_grid.GetCountZ());
}

// The index is not checked here, so callers must not use it for a lookup before IsInGrid or
// IsInsideCell has accepted it; FindCellPath does this for both of its end cells.
InteriorRouteFinder::Cell InteriorRouteFinder::GetCell(const Wm4::Vector3f& vPoint) const
{
    Cell c;
    m_grid.GetCellIndex(vPoint, c.i, c.j, c.k);
    return c;
}

// Indices are signed because the neighbours of a border cell are formed before they are tested:
// from i = 0 the search also asks about i = -1, and from the last cell about i equal to the count.
bool InteriorRouteFinder::IsInGrid(const Cell& c) const
{
    return c.i >= 0 && c.j >= 0 && c.k >= 0 && static_cast<unsigned>(c.i) < m_grid.GetCountX() &&
           static_cast<unsigned>(c.j) < m_grid.GetCountY() && static_cast<unsigned>(c.k) < m_grid.GetCountZ();
}

// The bounds test must come first; its short circuit keeps GetValuePtr from being asked for a cell
// outside the grid.
bool InteriorRouteFinder::IsInsideCell(const Cell& c) const
{
    return IsInGrid(c) && *m_grid.GetValuePtr(c.i, c.j, c.k) < 0.0f;
}

// Unlike IsInsideCell this does no bounds test, so the cell must already be known to lie in the
// grid. A negative cost marks a cell the current search has not entered; otherwise it is the
// number of steps from the start.
float& InteriorRouteFinder::Cost(const Cell& c)
{
    return *m_costGrid.GetValuePtr(c.i, c.j, c.k);
}

// Picks which cells of an m-cell path become route points. FindCellPath stores paths from end to
// start, so counting down from m - 1 yields points in travel order. The start cell is always kept,
// the end cell only when the stride divides m - 1: m = 11 gives 10, 8, ..., 0, while m = 12 gives
// 11, 9, ..., 1.
std::vector<size_t> InteriorRouteFinder::GetOutputPositions(size_t m)
{
    std::vector<size_t> vPositions;
    if (m == 0) {
        return vPositions;
    }
    const size_t nStride = (m <= 10) ? 1 : (m <= 100) ? 2 : (m <= 200) ? 3 : 4;
    for (size_t p = m - 1;; p -= nStride) {
        vPositions.push_back(p);
        // The positions are unsigned, so the loop has to stop before the subtraction would wrap
        // below zero; a loop condition such as p >= 0 would always hold.
        if (p < nStride) {
            break;
        }
    }
    return vPositions;
}

// Searches outward from s through inside cells, then walks the costs back from e. On success vPath
// runs from e to s, both included; on failure it is empty. The end cell must be an inside cell,
// but the start cell only has to lie in the grid, so a start just outside the surface can still
// lead in.
bool InteriorRouteFinder::FindCellPath(const Cell& s, const Cell& e, std::vector<Cell>& vPath)
{
    vPath.clear();
    const bool bHasCells = m_grid.GetCountX() > 0 && m_grid.GetCountY() > 0 && m_grid.GetCountZ() > 0;
    lgASSERT_AS(bHasCells, "m_grid.Dimensions().Length() > 0");
    if (!bHasCells) {
        return false;
    }
    // Marks every cell as unvisited. The costs of an earlier search would otherwise block cells
    // for this one and mislead the backtrace.
    std::fill(m_costGrid.GetValues().begin(), m_costGrid.GetValues().end(), -1.0f);

    // The open list as a heap whose top is the smallest (key, index bytes);
    // every cell enters it at most once, so the order is total.
    std::priority_queue<OpenCell, std::vector<OpenCell>, std::greater<OpenCell>> open;
    // A start outside the grid has no cell to spread from.
    if (IsInGrid(s)) {
        Cost(s) = 0.0f;
        open.push(OpenCell{CellKey(s, e), s});
    }
    if (!IsInsideCell(e)) {
        DebugPrintf("[InteriorRouteFinder::FindRoutePolyline] grid endpoint is not valid!\n");
        return false;
    }

    bool bReached = false;
    std::vector<OpenCell> vNeighbours;
    vNeighbours.reserve(26);
    while (!bReached) {
        // An empty list means every inside cell connected to the start was tried without meeting
        // the target, for example when the two ends lie in separate cavities. A start outside the
        // grid ends here too, since nothing was pushed.
        if (open.empty()) {
            DebugPrintf("[InteriorRouteFinder::FindRoutePolyline] could not find path to endpoint - aborting\n");
            return false;
        }
        const Cell c = open.top().c;
        open.pop();
        const float fCost = Cost(c);

        // Only unvisited inside neighbours are taken, in key order; sorting
        // just those gives the same order as sorting all 26.
        vNeighbours.clear();
        for (int di = -1; di <= 1; ++di) {
            for (int dj = -1; dj <= 1; ++dj) {
                for (int dk = -1; dk <= 1; ++dk) {
                    const Cell n{c.i + di, c.j + dj, c.k + dk};
                    if ((di != 0 || dj != 0 || dk != 0) && IsInsideCell(n) && Cost(n) < 0.0f) {
                        vNeighbours.push_back(OpenCell{CellKey(n, e), n});
                    }
                }
            }
        }
        std::sort(vNeighbours.begin(), vNeighbours.end());
        for (const OpenCell& neighbour : vNeighbours) {
            // The cost is set when the cell is pushed, not when it is popped, so a cell already
            // waiting in the list fails the unvisited test and cannot enter twice. A diagonal move
            // counts one step, like a straight one.
            Cost(neighbour.c) = fCost + 1.0f;
            open.push(neighbour);
            if (neighbour.c == e) {
                bReached = true;
                break;
            }
        }
    }

    vPath.push_back(e);
    for (int nStep = 0; vPath.back() != s; ++nStep) {
        // A copy, because the push_back below may reallocate the vector while the neighbour loops
        // still read this cell.
        const Cell last = vPath.back();
        // Each visited cell other than the start got its cost from a neighbour one step cheaper,
        // so some neighbour with exactly this cost exists. If e has cost 7, the walk passes 6, 5,
        // ..., 0 and yields 8 cells. The exact float comparison works because the costs are small
        // whole numbers.
        const float fWanted = Cost(last) - 1.0f;
        bool bFound = false;
        if (nStep < 1000000) {
            for (int di = -1; di <= 1 && !bFound; ++di) {
                for (int dj = -1; dj <= 1 && !bFound; ++dj) {
                    for (int dk = -1; dk <= 1 && !bFound; ++dk) {
                        if (di == 0 && dj == 0 && dk == 0) {
                            continue;
                        }
                        const Cell n{last.i + di, last.j + dj, last.k + dk};
                        if (IsInGrid(n) && Cost(n) >= 0.0f && Cost(n) == fWanted) {
                            vPath.push_back(n);
                            bFound = true;
                        }
                    }
                }
            }
        }
        // A step that finds no predecessor would repeat without end.
        if (!bFound) {
            DebugPrintf(
                "[InteriorRouteFinder::FindRoutePolyline] could not backtrace from endpoint to startpoint - aborting\n");
            vPath.clear();
            return false;
        }
    }
    return true;
}

// Appends the centres of the selected path cells to vRoute, from the start towards the end.
// Existing points in vRoute stay, and a failed search adds none. The last centre can lie short of
// the end cell, so InitializeInteriorRoute adds the exact end point itself.
bool InteriorRouteFinder::FindRoutePolyline(const Wm4::Vector3f& vStart, const Wm4::Vector3f& vEnd,
                                            std::vector<Wm4::Vector3f>& vRoute)
{
    std::vector<Cell> vPath;
    if (!FindCellPath(GetCell(vStart), GetCell(vEnd), vPath)) {
        return false;
    }
    for (size_t p : GetOutputPositions(vPath.size())) {
        const Cell& c = vPath[p];
        vRoute.push_back(m_grid.GetCellCenter(c.i, c.j, c.k));
    }
    return true;
}

// ---- DeformableCurve -------------------------------------------------------------------------

DeformableCurve::DeformableCurve() : m_eDeformationType(Smoothing), m_bValid(false), m_bRodInitialized(false) {}

DeformableCurve::~DeformableCurve() = default;

// Replaces the rest shape but keeps the constraints, which refer to vertices by index and
// therefore apply to the new curve's vertices of the same number.
void DeformableCurve::SetCurve(const std::vector<Wm4::Vector3f>& vPoints)
{
    m_restCurve.GetVertices() = vPoints;
    m_currentCurve = m_restCurve;
    m_bValid = false;
}

// Pins a vertex to a position. The result tells whether an existing constraint was moved (true) or
// a new one added (false); a vertex never has two entries. The index is not checked against the
// curve here, because WriteConstraints skips indices past its end.
bool DeformableCurve::SetConstraint(unsigned nVertex, const Wm4::Vector3f& vPosition)
{
    m_bValid = false;
    for (auto& constraint : m_vConstraints) {
        if (constraint.first == nVertex) {
            constraint.second = vPosition;
            return true;
        }
    }
    m_vConstraints.emplace_back(nVertex, vPosition);
    return false;
}

bool DeformableCurve::GetConstraint(unsigned nVertex, Wm4::Vector3f& vPosition) const
{
    for (const auto& constraint : m_vConstraints) {
        if (constraint.first == nVertex) {
            vPosition = constraint.second;
            return true;
        }
    }
    return false;
}

bool DeformableCurve::RemoveConstraint(unsigned nVertex)
{
    for (auto it = m_vConstraints.begin(); it != m_vConstraints.end(); ++it) {
        if (it->first == nVertex) {
            m_vConstraints.erase(it);
            m_bValid = false;
            return true;
        }
    }
    return false;
}

void DeformableCurve::ClearConstraints()
{
    m_vConstraints.clear();
    m_bValid = false;
}

void DeformableCurve::SetDeformationType(int eType)
{
    if (eType != m_eDeformationType) {
        m_eDeformationType = eType;
        m_bValid = false;
    }
}

// Rebuilds the current curve from the rest curve and not from the previous result, so repeated
// edits of a constraint do not accumulate smoothing. Without constraints the rest curve is taken
// over unsmoothed.
void DeformableCurve::Update()
{
    if (m_bValid) {
        return;
    }
    if (m_vConstraints.empty()) {
        m_currentCurve = m_restCurve;
    } else {
        SmoothWithConstraints(0.25f, 50);
    }
    m_bValid = true;
}

void DeformableCurve::WriteConstraints(std::vector<Wm4::Vector3f>& vPoints) const
{
    for (const auto& constraint : m_vConstraints) {
        if (constraint.first < vPoints.size()) {
            vPoints[constraint.first] = constraint.second;
        }
    }
}

// Moves each inner vertex a fraction fWeight of the way to the midpoint of its neighbours, once
// per iteration. With weight 0.25, a vertex at 0 whose neighbours average 4 moves to 1. The first
// and last vertices move only when they are constrained.
void DeformableCurve::SmoothWithConstraints(float fWeight, int nIterations)
{
    std::vector<Wm4::Vector3f> vCurrent = m_restCurve.GetVertices();
    WriteConstraints(vCurrent);
    for (int k = 0; k < nIterations; ++k) {
        // Each pass reads vCurrent and writes vNext, so the result does not depend on the order in
        // which the vertices are visited.
        std::vector<Wm4::Vector3f> vNext(vCurrent);
        // Written as i + 1 < size because size - 1 would wrap around for an empty curve.
        for (size_t i = 1; i + 1 < vCurrent.size(); ++i) {
            const Wm4::Vector3f vMid = (vCurrent[i - 1] + vCurrent[i + 1]) * 0.5f;
            vNext[i] = vCurrent[i] + fWeight * (vMid - vCurrent[i]);
        }
        // Smoothing has just drawn the pinned vertices away; putting them back after every pass
        // lets the neighbours adapt to them and leaves them exactly in place at the end.
        WriteConstraints(vNext);
        vCurrent.swap(vNext);
    }
    m_currentCurve.GetVertices() = vCurrent;
}

// ---- CurveHandle -------------------------------------------------------------------------------

namespace {

// Relaxes the curve as an elastic rod whose rest shape is a straight line of
// lengthScale times the curve's length, its ends held at the two frames'
// origins, pushed off the surface by the clearance.
void discrete_rod_hack(const std::shared_ptr<GSurface>& pSurface, PolyLine3<float>& curve, const Frame3f& startFrame,
                       const Frame3f& endFrame, float fClearance, float fLengthScale, int nIterations,
                       IParallelJobManager* pJobManager)
{
    const std::vector<Wm4::Vector3f>& vPositions = curve.GetVertices();
    // With two vertices both are clamped ends, so there would be nothing left to relax.
    if (vPositions.size() < 3) {
        return;
    }
    std::vector<Wm4::Vector3f> vRest;
    float fArc = 0.0f;
    for (size_t i = 0; i < vPositions.size(); ++i) {
        if (i > 0) {
            fArc += (vPositions[i] - vPositions[i - 1]).Length();
        }
        // The rest shape lies along the X axis at scaled arc length: segments of length 1 and 3
        // with scale 0.5 give x = 0, 0.5 and 2. A scale below 1 makes the rod want to be shorter
        // than the route, which pulls slack out of it.
        vRest.emplace_back(fArc * fLengthScale, 0.0f, 0.0f);
    }

    auto pRod = std::make_shared<DiscreteRod>();
    pRod->Initialize(vPositions, DiscreteRod::ClampedEnd, DiscreteRod::ClampedEnd);
    pRod->m_vGravity = Wm4::Vector3f::ZERO;
    pRod->Step(1);
    pRod->SetRestShape(vRest, false);
    pRod->SetClampTarget(0, startFrame.GetOrigin(), 50);
    pRod->SetClampTarget(1, endFrame.GetOrigin(), 50);
    pRod->m_nIterations = 5;

    // The octree is built here: threaded penalty jobs only read it.
    pSurface->GetOctree().GetBounds();
    DiscreteRodSimulator simulator;
    simulator.AddRod(pRod);
    simulator.AddCollisionSurface(pSurface);
    simulator.AddRodCollision(pRod, pSurface, fClearance);
    if (pJobManager != nullptr) {
        simulator.SetJobManager(pJobManager);
    }
    DebugPrintf("[discrete_rod_hack] rod has %d vertices\n", static_cast<int>(vRest.size()));
    for (int k = 0; k < nIterations; ++k) {
        simulator.Step();
    }
    std::vector<Wm4::Vector3f> vResult;
    pRod->GetPositions(vResult);
    for (size_t i = 0; i < vResult.size() && i < curve.VertexCount(); ++i) {
        curve.SetVertex(static_cast<unsigned>(i), vResult[i]);
    }
}

}  // namespace

CurveHandle::CurveHandle()
    : m_vBoundsMin(Wm4::Vector3f::ZERO),
      m_vBoundsMax(Wm4::Vector3f::ZERO),
      m_bValid(false),
      m_pCurve(std::make_shared<DeformableCurve>()),
      m_nStartTriangle(kInvalid),
      m_nEndTriangle(kInvalid),
      m_fStartRadius(1.0f),
      m_fEndRadius(0.0f),
      m_fStartTangentFactor(0.25f),
      m_nCurveMode(Fixed),
      m_fCollisionRadius(0.1f),
      m_fLengthScale(0.75f),
      m_nSolveIterations(100)
{
}

CurveHandle::~CurveHandle() = default;

float CurveHandle::GetDiagonal() const
{
    return (m_vBoundsMax - m_vBoundsMin).Length();
}

// Starts over with a placeholder curve of two points. The route finder is dropped because its
// voxel grid was rasterized from the previous surface; the next interior route builds a new one.
void CurveHandle::SetSurface(std::shared_ptr<GSurface> pSurface)
{
    m_pSurface = std::move(pSurface);
    m_vBoundsMin = m_vBoundsMax = Wm4::Vector3f::ZERO;
    if (m_pSurface != nullptr) {
        const Wm4::AxisAlignedBox3f box = m_pSurface->GetOctree().GetBounds();
        m_vBoundsMin = Wm4::Vector3f(box.Min[0], box.Min[1], box.Min[2]);
        m_vBoundsMax = Wm4::Vector3f(box.Max[0], box.Max[1], box.Max[2]);
    }
    m_pCurve = std::make_shared<DeformableCurve>();
    m_pCurve->SetCurve({Wm4::Vector3f(0.0f, 0.0f, 0.0f), Wm4::Vector3f(1.0f, 1.0f, 1.0f)});
    m_pRouteFinder.reset();
    m_bValid = false;
}

void CurveHandle::SetStartRadius(float fRadius)
{
    m_fStartRadius = std::min(std::max(fRadius, 0.00001f), 100000.0f);
    m_bValid = false;
}

// Zero is a valid value with its own meaning: GenerateTubeMesh then uses the start radius for the
// whole tube. That is why the lower limit is 0 here, while SetStartRadius keeps its value above
// zero.
void CurveHandle::SetEndRadius(float fRadius)
{
    m_fEndRadius = std::min(std::max(fRadius, 0.0f), 100000.0f);
    m_bValid = false;
}

void CurveHandle::SetStartTangentFactor(float fFactor)
{
    m_fStartTangentFactor = fFactor;
    m_bValid = false;
}

void CurveHandle::SetLengthScale(float fScale)
{
    m_fLengthScale = std::max(fScale, 0.001f);
    m_bValid = false;
}

void CurveHandle::SetCollisionRadius(float fRadius)
{
    m_fCollisionRadius = std::max(fRadius, 0.0f);
    m_bValid = false;
}

void CurveHandle::SetSolveIterations(int nIterations)
{
    m_nSolveIterations = std::max(nIterations, 1);
    m_bValid = false;
}

float CurveHandle::SetDefaultsForScale(float fScale)
{
    m_fEndRadius = 0.0f;
    m_fStartTangentFactor = 0.25f;
    m_fLengthScale = 0.6f;
    m_nSolveIterations = 100;
    m_fCollisionRadius = 2.0f * fScale;
    m_fStartRadius = 1.5f * fScale;
    return m_fStartRadius;
}

// Moves a picked point onto the nearest triangle and builds a frame there whose Z axis is the
// interpolated normal. Without a surface, a mesh or a hit, the frame stays at the point itself and
// the triangle id is invalid, so callers can go on with the frame in either case.
void CurveHandle::SnapToSurface(const Wm4::Vector3f& vPoint, Frame3f& frame, unsigned& tID) const
{
    frame = Frame3f(vPoint);
    tID = kInvalid;
    if (m_pSurface == nullptr || m_pSurface->GetMesh() == nullptr) {
        return;
    }
    Wm4::Vector3f vNearest;
    unsigned tNearest = kInvalid;
    if (!m_pSurface->GetOctree().FindNearestPoint(vPoint, vNearest, tNearest) || tNearest == kInvalid) {
        return;
    }
    Wm4::Vector3f vAxis1, vAxis2, vNormal;
    m_pSurface->GetMesh()->GetTriInterpolatedFrame(tNearest, vNearest, vAxis1, vAxis2, vNormal);
    frame = Frame3f(vNearest, vAxis1, vAxis2, vNormal);
    tID = tNearest;
}

// The number of segments for a curve of this length, one per hundredth of the model's diagonal,
// from 10 to 100000. With a diagonal of 100, length 50 gives 50 segments and length 5 is raised to
// 10. Callers sample n + 1 points, and the lower limit keeps their division by n valid.
int CurveHandle::PointCount(float fLength) const
{
    const float fStep = 0.01f * GetDiagonal();
    // Written as a negation so that a NaN step is caught together with a zero one, which a missing
    // surface gives.
    if (!(fStep > 0.0f) || !std::isfinite(fLength)) {
        return 10;
    }
    const double dCount = std::trunc(static_cast<double>(fLength) / fStep);
    // Very long curves over a tiny model stay bounded.
    return static_cast<int>(std::min(std::max(dCount, 10.0), 100000.0));
}

// Stores the samples twice: m_route stays as the untouched input of every later relaxation, while
// the curve receives the results. A fresh DeformableCurve also discards the constraints, whose
// vertex indices belonged to the old samples.
void CurveHandle::SetNewCurve(const std::vector<Wm4::Vector3f>& vPoints, int nMode)
{
    m_pCurve = std::make_shared<DeformableCurve>();
    m_pCurve->SetCurve(vPoints);
    m_route.GetVertices() = vPoints;
    m_nCurveMode = nMode;
    m_bValid = false;
}

void CurveHandle::InitializeStraight(const Wm4::Vector3f& vStart, const Wm4::Vector3f& vEnd)
{
    SnapToSurface(vStart, m_startFrame, m_nStartTriangle);
    SnapToSurface(vEnd, m_endFrame, m_nEndTriangle);
    const int n = PointCount((vEnd - vStart).Length());
    std::vector<Wm4::Vector3f> vPoints;
    for (int i = 0; i <= n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n);
        vPoints.push_back(m_startFrame.GetOrigin() * (1.0f - t) + m_endFrame.GetOrigin() * t);
    }
    SetNewCurve(vPoints, Fixed);
}

// Only the start is snapped; the end hangs free, hence the invalid end triangle. vDirection is not
// normalized for the end point, so the line is fLength long only when it has unit length.
void CurveHandle::InitializeAxisLine(const Wm4::Vector3f& vStart, const Wm4::Vector3f& vDirection, float fLength)
{
    SnapToSurface(vStart, m_startFrame, m_nStartTriangle);
    m_startFrame.AlignZAxis(vDirection);
    m_endFrame = m_startFrame;
    m_endFrame.SetOrigin(m_startFrame.GetOrigin() + vDirection * fLength);
    m_nEndTriangle = kInvalid;
    const Wm4::Vector3f& a = m_startFrame.GetOrigin();
    const Wm4::Vector3f& b = m_endFrame.GetOrigin();
    const int n = PointCount((b - a).Length());
    std::vector<Wm4::Vector3f> vPoints;
    for (int i = 0; i <= n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n);
        vPoints.push_back(a * (1.0f - t) + b * t);
    }
    SetNewCurve(vPoints, Fixed);
}

// A cubic curve that leaves and meets the surface along the normals. Both handles have the length
// of the chord times the tangent factor: ends 8 apart with factor 0.25 give handles of 2. Flipping
// negates both, so the curve bulges to the other side of the surface.
void CurveHandle::InitializeBezier(const Wm4::Vector3f& vStart, const Wm4::Vector3f& vEnd, bool bFlip)
{
    SnapToSurface(vStart, m_startFrame, m_nStartTriangle);
    SnapToSurface(vEnd, m_endFrame, m_nEndTriangle);
    const Wm4::Vector3f& a = m_startFrame.GetOrigin();
    const Wm4::Vector3f& b = m_endFrame.GetOrigin();
    float c = (b - a).Length() * m_fStartTangentFactor;
    if (bFlip) {
        c = -c;
    }
    const Wm4::Vector3f vControl[4] = {a, a + c * m_startFrame.GetZAxis(), b + c * m_endFrame.GetZAxis(), b};
    const Wm4::BezierCurve3<float> bezier(3, vControl);
    const int n = PointCount(bezier.GetLength(0.0f, 1.0f));
    std::vector<Wm4::Vector3f> vPoints;
    for (int i = 0; i <= n; ++i) {
        vPoints.push_back(bezier.GetPosition(static_cast<float>(i) / static_cast<float>(n)));
    }
    SetNewCurve(vPoints, Fixed);
}

void CurveHandle::InitializeInteriorRoute(const Wm4::Vector3f& vStart, const Wm4::Vector3f& vEnd, bool bRelaxAsRod)
{
    SnapToSurface(vStart, m_startFrame, m_nStartTriangle);
    SnapToSurface(vEnd, m_endFrame, m_nEndTriangle);
    // The snapped points lie on the surface, where their cells may count as outside. Stepping
    // against the normal aims for inside cells, which the search demands of its end. The step is a
    // fixed 0.1 in model units and does not scale with the mesh.
    const Wm4::Vector3f aIn = m_startFrame.GetOrigin() - 0.1f * m_startFrame.GetZAxis();
    const Wm4::Vector3f bIn = m_endFrame.GetOrigin() - 0.1f * m_endFrame.GetZAxis();
    // Rasterizing is the expensive part, so the finder is kept for further routes until SetSurface
    // drops it.
    if (m_pRouteFinder == nullptr) {
        m_pRouteFinder = std::make_shared<InteriorRouteFinder>();
        m_pRouteFinder->Initialize(m_pSurface, 128);
    }
    std::vector<Wm4::Vector3f> vPoints{vStart};
    std::vector<Wm4::Vector3f> vRoute;
    if (m_pRouteFinder->FindRoutePolyline(aIn, bIn, vRoute)) {
        vPoints.insert(vPoints.end(), vRoute.begin(), vRoute.end());
    } else {
        // When no route is found, the curve still gets four points through the two inset
        // positions, so relaxation has inner vertices to work on.
        vPoints.push_back(aIn);
        vPoints.push_back(bIn);
    }
    vPoints.push_back(vEnd);
    SetNewCurve(vPoints, bRelaxAsRod ? RodRelaxation : SmoothingRelaxation);
}

// One pass that moves inner vertices against the normal of the nearest surface point, towards the
// interior, until they keep the clearance. Later vertices are handled in place and do not depend
// on earlier ones; the two end vertices never move.
void CurveHandle::PushAwayFromSurface(PolyLine3<float>& curve, float fClearance) const
{
    if (m_pSurface == nullptr || m_pSurface->GetMesh() == nullptr || curve.VertexCount() < 3) {
        return;
    }
    const Wm4::Vector3f vFirst = curve.GetVertex(0);
    const Wm4::Vector3f vLast = curve.GetVertex(curve.VertexCount() - 1);
    for (unsigned i = 1; i + 1 < curve.VertexCount(); ++i) {
        Wm4::Vector3f& p = curve.GetVertex(i);
        // The ends of the curve lie at the surface, so vertices near them cannot reach the full
        // clearance; pushing them would put a sharp bend next to each end.
        if ((p - vFirst).Length() < fClearance || (p - vLast).Length() < fClearance) {
            continue;
        }
        Wm4::Vector3f vNearest;
        unsigned tID = kInvalid;
        if (!m_pSurface->GetOctree().FindNearestPoint(p, vNearest, tID) || tID == kInvalid) {
            continue;
        }
        Wm4::Vector3f vNormal;
        m_pSurface->GetMesh()->GetTriInterpolatedNormal(tID, vNearest, vNormal);
        const float fDistance = (p - vNearest).Length();
        // The 2 percent tolerance leaves nearly clear vertices at rest. The push is the missing
        // distance, but at most a quarter of the clearance: with clearance 4, a vertex at distance
        // 1 moves 1 and not 3, one at 3.5 moves 0.5, and one at 3.95 stays.
        if (fDistance < 0.98f * fClearance) {
            p -= std::min(0.25f * fClearance, fClearance - fDistance) * vNormal;
        }
    }
}

// Relaxes the route when something changed since the last call. Fixed curves pass through
// unchanged, as does a rod curve without a surface. Both relaxations start from a copy of m_route,
// so a changed radius gives the same curve whatever values were tried before.
bool CurveHandle::Update()
{
    if (m_bValid) {
        return true;
    }
    float r = m_fStartRadius;
    if (m_fEndRadius != 0.0f) {
        r = std::max(m_fStartRadius, m_fEndRadius);
    }
    // The tube surface lies one radius from the curve, so the curve must keep that radius plus the
    // wanted gap. The larger radius is used along the whole length: radii 1 and 3 with a gap of
    // 0.5 give 3.5.
    const float fClearance = r + m_fCollisionRadius;
    if (m_nCurveMode == RodRelaxation && m_pSurface != nullptr) {
        PolyLine3<float> curve(m_route);
        discrete_rod_hack(m_pSurface, curve, m_startFrame, m_endFrame, fClearance, m_fLengthScale,
                          m_nSolveIterations, m_pJobManager.get());
        m_pCurve->SetCurve(curve.GetVertices());
    } else if (m_nCurveMode == SmoothingRelaxation) {
        PolyLine3<float> curve(m_route);
        // Smoothing draws the curve back towards the surface and pushing moves it away, so they
        // alternate in small steps until they balance. The push comes last in each round, which
        // leaves the clearance with the final word.
        for (int k = 0; k < 20; ++k) {
            curve.Smooth(0.5f, 2, 2);
            PushAwayFromSurface(curve, fClearance);
        }
        m_pCurve->SetCurve(curve.GetVertices());
    }
    m_bValid = true;
    return true;
}

// Sweeps a capped circular section along the relaxed curve and optionally remeshes the side. A
// curve with fewer than two points leaves the mesh untouched.
void CurveHandle::GenerateTubeMesh(VFTriangleMesh& mesh, bool bRemesh)
{
    Update();
    m_pCurve->Update();
    const std::vector<Wm4::Vector3f>& p = m_pCurve->GetCurrentCurve().GetVertices();
    const size_t m = p.size();
    if (m < 2) {
        return;
    }
    const float r0 = m_fStartRadius;
    const float r1 = (m_fEndRadius == 0.0f) ? r0 : m_fEndRadius;

    // Parallel-transported frames along the curve.
    std::vector<Frame3f> vFrames;
    Frame3f frame(p[0]);
    // Coincident points give no direction; the frame then keeps its previous orientation. Turning
    // one running frame from segment to segment, instead of building each anew, keeps the sections
    // from twisting against each other.
    if ((p[1] - p[0]).SquaredLength() > 0.0f) {
        frame.AlignZAxis(p[1] - p[0]);
    }
    vFrames.push_back(frame);
    for (size_t i = 1; i < m; ++i) {
        frame.SetOrigin(p[i]);
        if ((p[i] - p[i - 1]).SquaredLength() > 0.0f) {
            frame.AlignZAxis(p[i] - p[i - 1]);
        }
        vFrames.push_back(frame);
    }
    // Lengthens the tube by its own radius at both ends, so that the caps stand clear of the
    // curve's end points. Only the section origins move; the curve itself is unchanged.
    vFrames.front().SetOrigin(vFrames.front().GetOrigin() - r0 * vFrames.front().GetZAxis());
    vFrames.back().SetOrigin(vFrames.back().GetOrigin() + r1 * vFrames.back().GetZAxis());

    GeneralizedCylinderGenerator generator;
    generator.m_nSlices = 32;
    generator.m_bCapStart = true;
    generator.m_bCapEnd = true;
    for (size_t i = 0; i < m; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(m - 1);
        GeneralizedCylinderGenerator::Section section;
        // The radius changes linearly with the vertex index, not with arc length: radii 1 and 3
        // over 5 points give 1, 1.5, 2, 2.5 and 3, however unevenly the points are spaced.
        section.fRadius = r0 * (1.0f - t) + r1 * t;
        section.vOrigin = vFrames[i].GetOrigin();
        section.vAxisA = vFrames[i].GetAxisX();
        section.vAxisB = vFrames[i].GetAxisY();
        generator.m_vSections.push_back(section);
    }
    generator.Generate(mesh);
    if (!bRemesh) {
        return;
    }

    GSurface reference;
    // Copied before refinement starts, because the refined vertices are projected back onto this
    // original shape.
    reference.CopyMesh(mesh, MeshPolygons());
    std::vector<unsigned> vSide;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        if (static_cast<int>(mesh.GetTriangleGroup(*it)) == generator.m_nSideGroupID) {
            vSide.push_back(*it);
        }
    }
    if (vSide.empty()) {
        return;
    }
    double dLength = 0.0;
    for (unsigned tID : vSide) {
        Wm4::Vector3f v[3];
        mesh.GetTriVertices(tID, v);
        for (int j = 0; j < 3; ++j) {
            dLength += (v[(j + 1) % 3] - v[j]).Length();
        }
    }
    // The target length is 80 percent of the mean side edge: a mean of 1 gives edges between 0.4
    // and 0.8. An edge shared by two side triangles is counted twice, in the sum and in the
    // divisor alike.
    const float L = 0.8f * static_cast<float>(dLength / (3.0 * vSide.size()));

    MeshRefinement refine;
    refine.Initialize(&mesh, nullptr);
    refine.SetROI(vSide, false);
    // The border of the side region is the ring where it meets the caps. Holding those edges keeps
    // the side joined to the caps, which are not refined.
    refine.ConstrainBoundaryEdges(true);
    refine.SetPreserveROIBoundary(true);
    refine.SetEdgeLengthRange(0.5f * L, L);
    refine.SetSmoothingAlpha(1.0f);
    // Curvature-adaptive collapses: only where the normals around stay within 5 degrees.
    refine.SetCollapseTest(MeshRefinement::CollapseTestKeepNormals);
    refine.SetCollapseAngles(-3.14159265f, 5.0f * 3.14159265f / 180.0f);
    for (int k = 0; k < 10; ++k) {
        refine.RefineStep(nullptr);
        // Refinement smooths at full strength, which would shrink the tube step by step.
        // Projecting after every step, and not just once at the end, keeps the vertices close to
        // the surface they came from.
        for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
            Wm4::Vector3f vNearest;
            unsigned tID = kInvalid;
            if (reference.GetOctree().FindNearestPoint(mesh.GetVertexRef(*it), vNearest, tID)) {
                mesh.GetVertexRef(*it) = vNearest;
            }
        }
        // The vertices have just moved, so the normals are estimated again before the next step,
        // whose collapse test compares them.
        MeshUtils::EstimateNormals(mesh, 1, false);
    }
}

void CurveHandle::DrawCurve(GeometryBuffer& buffer)
{
    if (m_pCurve == nullptr) {
        return;
    }
    GeometryBuffer::Polyline& rest = buffer.AppendLineStrip();
    rest.Color = Wm4::Vector4f(0.5f, 0.5f, 0.5f, 1.0f);
    rest.vPoints = m_pCurve->GetRestCurve().GetVertices();
    // The order matters: the first update may replace the rest curve with a relaxed one, and the
    // second derives the current curve from it with the constraints applied.
    Update();
    m_pCurve->Update();
    GeometryBuffer::Polyline& current = buffer.AppendLineStrip();
    current.Color = Wm4::Vector4f(1.0f, 0.2f, 0.2f, 1.0f);
    current.vPoints = m_pCurve->GetCurrentCurve().GetVertices();
}

}  // namespace xgm
