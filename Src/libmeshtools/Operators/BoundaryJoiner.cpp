#include "Operators/BoundaryJoiner.h"

#include <algorithm>
#include <memory>

#include "Operators/MeshBoundaryJoin.h"
#include "mesh/core/MeshIndexUtil.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/LaplacianSmoother.h"
#include "mesh_processing/ParallelUtils.h"
#include "platform/DebugOutput.h"

namespace xgm {

BoundaryJoiner::BoundaryJoiner() = default;

BoundaryJoiner::~BoundaryJoiner() = default;

void BoundaryJoiner::ResizeROIData(unsigned nCount)
{
    m_vBoundaryLoops.clear();
    m_vBoundaryLoops.resize(nCount);
}

bool BoundaryJoiner::InitializeEditROI(EditROI& /*eroi*/, unsigned nROI)
{
    const ROI& roi = m_vROIs[nROI];
    BoundaryLoopInfo& info = m_vBoundaryLoops[nROI];
    for (const ROILoop& loop : roi.vLoops) {
        // Only the loops that run wholly on the open boundary are joined.
        if (loop.bHasInteriorEdge) {
            continue;
        }
        ForEachOpenLoopEdge(roi, loop, [&info](unsigned c, unsigned) { info.vLoopVertices.push_back(c); });
        if (info.vLoopVertices.size() < 3) {
            DebugOutput("[BoundaryJoiner::InitializeEditROI] loop is invalid...\n");
        }
    }
    return true;
}

void BoundaryJoiner::Relax(VFTriangleMesh& E)
{
    LaplacianSmoother smoother;
    smoother.m_nWeightMode = LaplacianSmoother::CotangentWeights;
    smoother.SetMesh(&E);
    smoother.Smooth(RelaxPasses, RelaxStep);
}

bool BoundaryJoiner::JoinLoops(VFTriangleMesh& E)
{
    std::vector<unsigned> vA = m_vBoundaryLoops[0].vLoopVertices;
    const std::vector<unsigned> vB = m_vBoundaryLoops[1].vLoopVertices;
    if (vA.empty() || vB.empty()) {
        return false;
    }
    for (unsigned& v : vA) {
        v = m_FirstToSecondMap.GetNew(v);
    }
    if (std::find(vA.begin(), vA.end(), IMesh::InvalidID) != vA.end()) {
        return false;
    }
    auto pSurface = std::make_shared<GSurface>(&E, nullptr, false);
    MeshBoundaryJoin join;
    join.SetSurfaceA(pSurface);
    join.SetSurfaceB(pSurface);
    if (m_pJobManager != nullptr) {
        join.SetJobManager(m_pJobManager);
    }
    join.AddLoopPair(vA, vB);
    for (int k = 0; k < 2; ++k) {
        std::vector<unsigned> vTriangles;
        MeshIndexUtil::VerticesToTriangles(E, k == 0 ? vA : vB, vTriangles);
        std::sort(vTriangles.begin(), vTriangles.end());
        vTriangles.erase(std::unique(vTriangles.begin(), vTriangles.end()), vTriangles.end());
        if (k == 0) {
            join.SetRegionA(vTriangles);
        } else {
            join.SetRegionB(vTriangles);
        }
    }
    join.SetMergeMode1(true);
    join.Weld();
    return true;
}

bool BoundaryJoiner::ApplyEdit(EditROI& eroi, unsigned nROI)
{
    VFTriangleMesh& E = eroi.EditMesh;
    if (nROI == 1) {
        m_FirstToSecondMap = IDMap(m_FirstToSecondMap.GetMode());
        if (!FirstRegionReady()) {
            return false;
        }
        AppendFirstRegion();
        if (!JoinLoops(E)) {
            return false;
        }
        m_vEditedROIs[0].EditMesh.Clear(true);
    }
    Relax(E);
    ParallelUtils::EstimateNormals(&E, m_pJobManager);
    return true;
}

}  // namespace xgm
