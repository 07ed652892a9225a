#include "Operators/SurfaceReducer.h"

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <memory>
#include <utility>

#include "Core/MeshToolsAssert.h"
#include "Operators/MeshRefinementWatcher.h"
#include "base/ProgressMonitor.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshReducer.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "mesh_processing/RefinementConstraint.h"
#include "platform/DebugOutput.h"

namespace xgm {

SurfaceReducer::SurfaceReducer() : m_fMaxDeviation(1000.0f * FLT_EPSILON) {}

SurfaceReducer::~SurfaceReducer() = default;

void SurfaceReducer::SetGoalType(int nGoal)
{
    m_nGoalType = nGoal;
    InvalidateEdit();
}

void SurfaceReducer::SetPercentage(float fPercentage)
{
    m_fPercentage = fPercentage;
    InvalidateEdit();
}

void SurfaceReducer::SetTriangleCount(int nCount)
{
    // A surface whose largest id is 1 or less leaves the range [1, max - 1]
    // empty: the count then stays at its lower end instead of inverting it.
    int nUpper = 1;
    if (m_pSurface != nullptr && m_pSurface->GetMesh() != nullptr) {
        const unsigned nMax = m_pSurface->GetMesh()->GetMaxTriangleID();
        nUpper = nMax > 1 ? static_cast<int>(std::min<unsigned>(nMax - 1, static_cast<unsigned>(INT32_MAX))) : 1;
    }
    m_nTriangleCount = std::max(1, std::min(nCount, nUpper));
    InvalidateEdit();
}

void SurfaceReducer::SetMaxDeviation(float fDeviation)
{
    m_fMaxDeviation = std::isnan(fDeviation) ? FLT_EPSILON : std::min(std::max(fDeviation, FLT_EPSILON), FLT_MAX);
    InvalidateEdit();
}

void SurfaceReducer::SetReduceMetric(int nMetric)
{
    m_nReduceMetric = nMetric;
    InvalidateEdit();
}

void SurfaceReducer::SetNormalThreshold(float fThreshold)
{
    m_fNormalThreshold = fThreshold;
    InvalidateEdit();
}

void SurfaceReducer::SetSmooth(float fSmooth)
{
    m_fSmooth = fSmooth;
    InvalidateEdit();
}

void SurfaceReducer::SetPreserveGroups(bool bPreserve)
{
    m_bPreserveGroups = bPreserve;
    InvalidateEdit();
}

void SurfaceReducer::SetPreserveBoundary(bool bPreserve)
{
    m_bPreserveBoundary = bPreserve;
    InvalidateEdit();
}

void SurfaceReducer::ResetParameters()
{
    // Without regions there is no edge length to average: the mean stays 0
    // and the bound takes its smallest value.
    m_fMeanEdgeLength = MeanEdgeLength(m_vRegionInfo);
    m_nGoalType = GoalFraction;
    m_fPercentage = 0.5f;
    m_nTriangleCount = 1000;
    m_fSmooth = 0.05f;
    m_fNormalThreshold = 0.5f;
    m_bPreserveBoundary = true;
    m_bPreserveGroups = false;
    m_nReduceMetric = MetricShapePreserving;
    m_fMaxDeviation = std::max(0.5f * m_fMeanEdgeLength, FLT_EPSILON);
    InvalidateEdit();
}

int SurfaceReducer::CostModeFor(int nReduceMetric, int nGoalType)
{
    // The bounded reduction works only on quadric costs.
    return nReduceMetric == MetricUniform && nGoalType != GoalMaxDeviation ? 1 : 0;
}

long long SurfaceReducer::TargetCount(int nGoalType, float fPercentage, int nTriangleCount, unsigned nTriangles)
{
    if (nGoalType == GoalFraction) {
        const double fTarget = (1.0 - static_cast<double>(fPercentage)) * static_cast<double>(nTriangles);
        if (!std::isfinite(fTarget)) {
            return nTriangles;
        }
        return static_cast<long long>(std::max(std::min(fTarget, 1e15), -1e15));
    }
    return std::min<long long>(nTriangles, nTriangleCount);
}

void SurfaceReducer::ResizeROIData(unsigned nCount)
{
    m_vRegionInfo.clear();
    m_vRegionInfo.resize(nCount);
}

bool SurfaceReducer::InitializeEditROI(EditROI& /*eroi*/, unsigned nROI)
{
    RegionInfo& info = m_vRegionInfo[nROI];
    const ROI& roi = m_vROIs[nROI];
    info.vTriangles.clear();
    // The component's ids in increasing order, as its set holds them.
    const std::vector<unsigned>& vComponent = m_vComponentTriangles[nROI];
    info.vTriangles.reserve(vComponent.size());
    for (unsigned tID : vComponent) {
        // The region mesh numbers its triangles in the order of their old ids.
        info.vTriangles.push_back(roi.ROITriangleMap.GetNew(tID));
    }
    if (!std::is_sorted(info.vTriangles.begin(), info.vTriangles.end())) {
        std::sort(info.vTriangles.begin(), info.vTriangles.end());
        info.vTriangles.erase(std::unique(info.vTriangles.begin(), info.vTriangles.end()), info.vTriangles.end());
    }
    fcASSERT(std::find(info.vTriangles.begin(), info.vTriangles.end(), IMesh::InvalidID) == info.vTriangles.end());
    info.fAvgEdgeLength = RegionAverageEdgeLength(nROI);
    return true;
}

bool SurfaceReducer::MeetsRestOfSurface(unsigned nROI) const
{
    // A vertex the region shares with another triangle lies on one of its loops.
    const ROI& roi = m_vROIs[nROI];
    const VFTriangleMesh& mesh = Mesh();
    std::vector<unsigned> vTriangles;
    for (const ROILoop& loop : roi.vLoops) {
        for (unsigned vID : loop.vLoop) {
            vTriangles.clear();
            if (!mesh.IsVertex(vID)) {
                continue;
            }
            mesh.GetVertexTriangles(vID, vTriangles, false);
            for (unsigned tID : vTriangles) {
                if (roi.sTriangles.count(tID) == 0) {
                    return true;
                }
            }
        }
    }
    return false;
}

bool SurfaceReducer::ApplyEdit(EditROI& eroi, unsigned nROI)
{
    const ROI& roi = m_vROIs[nROI];
    VFTriangleMesh& editMesh = eroi.EditMesh;

    const unsigned nTriangles = roi.ROIMesh.GetTriangleCount();
    const bool bBounded = m_nGoalType == GoalMaxDeviation;
    long long nTarget = nTriangles;
    if (m_nGoalType == GoalFraction || m_nGoalType == GoalTriangleCount) {
        nTarget = TargetCount(m_nGoalType, m_fPercentage, m_nTriangleCount, nTriangles);
    }
    if (!bBounded && nTarget == static_cast<long long>(nTriangles)) {
        // Nothing to remove (or a goal that asks nothing): the region stays as copied.
        return true;
    }

    MeshReducer reducer;
    reducer.SetMesh(&editMesh);

    // The surface's non-manifold edges inside the region stay; those on the
    // region's border are tracked for the replacement.
    auto pConstraint = std::make_shared<RefinementConstraint>(std::vector<RefinementConstraint::EdgePair>(), true);
    IDMap borderMap(IDMap::Sparse);
    std::vector<std::pair<unsigned, unsigned>> vBorderPairs;
    ConstrainNonManifoldEdges(nROI, editMesh, *pConstraint, borderMap, vBorderPairs);
    if (!pConstraint->IsEmpty()) {
        reducer.AddConstraint(pConstraint);
    }

    MeshRefinementWatcher* pWatch = WatchRegionEdits(nROI, editMesh, vBorderPairs, borderMap);
    reducer.SetEmitCollapseSignal(true);
    ScopedSignalConnection connection(reducer.VertexCollapsedSignal.Connect(
        [pWatch](unsigned vKept, unsigned vRemoved) { pWatch->OnEdgeCollapse(vKept, vRemoved); }));

    if (UVLayerMesh* pUVLayer = BindRegionUVLayer(nROI, editMesh)) {
        reducer.AddUVLayer(pUVLayer);
    }

    reducer.SetPreserveGroupBoundaries(m_bPreserveGroups);
    reducer.SetPreserveSharpEdges(m_bPreserveGroups);
    // The patch goes back welded to the triangles around the region at the
    // vertices they share, which must therefore come out of the reduction
    // where they went in. The reducer holds boundary vertices only all
    // together: a region that shares any vertex with the rest of the surface
    // keeps its whole boundary, and the open boundary collapses only for a
    // region that meets nothing else (a whole open part).
    reducer.SetPreserveBoundaries(m_bPreserveBoundary || MeetsRestOfSurface(nROI));
    reducer.SetCostMode(CostModeFor(m_nReduceMetric, m_nGoalType));

    ProgressMonitor* pMonitor = nTriangles > LargeRegionTriangles ? m_pProgress : nullptr;
    const auto start = std::chrono::steady_clock::now();
    auto Seconds = [&start]() {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    if (bBounded) {
        reducer.ReduceToMaxError(m_fMaxDeviation, pMonitor);
        DebugPrintf("[SurfaceReducer::ApplyEdit] reduce to error %f gave %u triangles, took %f\n",
                    static_cast<double>(m_fMaxDeviation), editMesh.GetTriangleCount(), Seconds());
    } else {
        // A negative target is reached already: nothing collapses.
        if (nTarget >= 0) {
            reducer.ReduceToTriangleCount(static_cast<unsigned>(nTarget), pMonitor);
        }
        DebugPrintf("[SurfaceReducer::ApplyEdit] reduce to %lld took %f\n", nTarget, Seconds());
    }
    if (pMonitor != nullptr && pMonitor->IsCancelled()) {
        // The reduction stopped part way: the edit job ends here.
        SetCancelled();
        return false;
    }
    MeshUtils::EstimateNormals(editMesh, 1, false);
    return true;
}

bool SurfaceReducer::UpdateUVMaterial(unsigned /*nROI*/, SurfaceChange* /*pChange*/)
{
    // Reduced regions keep their UVs: nothing is baked or re-targeted.
    return true;
}

}  // namespace xgm
