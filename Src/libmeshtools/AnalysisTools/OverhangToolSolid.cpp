// The overhang tool's conversion of its supports into one solid: the posts of
// the support graph that still have support geometry in the target are
// meshed through a voxel grid, the solid is pushed a small distance off the
// object, and it either becomes a scene object of its own or goes back into
// the target as support geometry.

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "AnalysisTools/OverhangTool.h"
#include "Core/ToolManager.h"
#include "EditTools/ObjectSplitSteps.h"
#include "Operators/OverhangTracker.h"
#include "base/ProgressMonitor.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "fabrication/SupportMesher.h"
#include "fabrication/SupportPostGraph.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/core/IMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsWeights.h"
#include "spatial/IMeshOctree.h"

namespace fc {

namespace {

constexpr int kOffsetPasses = 10;

// Accepts exactly the triangles of the given face groups, so that nearest
// point queries see only the support geometry (the tracker's own filter
// answers the opposite).
class InverseOctreeFaceGroupFilter : public xgm::ITriangleFilter
{
public:
    explicit InverseOctreeFaceGroupFilter(const xgm::VFTriangleMesh& mesh) : m_Mesh(mesh) {}

    void SetGroups(const std::vector<uint32_t>& vGroups)
    {
        uint32_t nSize = 0;
        for (uint32_t g : vGroups) {
            nSize = std::max(nSize, g + 1);
        }
        m_vBits.assign(nSize, false);
        for (uint32_t g : vGroups) {
            m_vBits[g] = true;
        }
    }

    bool Accept(unsigned tID) override
    {
        const unsigned g = m_Mesh.GetTriangleGroup(tID);
        return g != xgm::IMesh::InvalidID && g < m_vBits.size() && m_vBits[g];
    }

private:
    const xgm::VFTriangleMesh& m_Mesh;
    std::vector<bool> m_vBits;
};

// Clears the octree's filter however the queries end.
class ScopedOctreeFilter
{
public:
    ScopedOctreeFilter(xgm::IMeshOctree& octree, xgm::ITriangleFilter* pFilter) : m_Octree(octree)
    {
        m_Octree.SetTriangleFilter(pFilter);
    }
    ~ScopedOctreeFilter() { m_Octree.SetTriangleFilter(nullptr); }
    ScopedOctreeFilter(const ScopedOctreeFilter&) = delete;
    ScopedOctreeFilter& operator=(const ScopedOctreeFilter&) = delete;

private:
    xgm::IMeshOctree& m_Octree;
};

// The one-ring neighbours of the vertices, with the vertices, ascending.
std::vector<unsigned> ExpandByOneRing(const xgm::VFTriangleMesh& mesh, const std::vector<unsigned>& vVertices)
{
    std::vector<unsigned> vOut(vVertices);
    std::vector<unsigned> vRing;
    for (unsigned v : vVertices) {
        if (mesh.GetVertexOneRing(v, vRing, false)) {
            vOut.insert(vOut.end(), vRing.begin(), vRing.end());
        }
    }
    std::sort(vOut.begin(), vOut.end());
    vOut.erase(std::unique(vOut.begin(), vOut.end()), vOut.end());
    return vOut;
}

}  // namespace

bool OverhangTool::IsNearSurface(const Wm4::Vector3f& vPoint, float fRadius, xgm::GSurface& surface)
{
    Wm4::Vector3f vNearest;
    unsigned tNearest = xgm::IMesh::InvalidID;
    if (!surface.GetOctree().FindNearestPoint(vPoint, vNearest, tNearest)) {
        return false;
    }
    return (vNearest - vPoint).Length() < fRadius;
}

void OverhangTool::FilterSupportPathsBySupportGeometry(std::vector<xgm::SupportPostGraph::Path>& vPaths,
                                                       xgm::GSurface& target, unsigned nSupportTag)
{
    const std::set<uint32_t>& tagged = target.GetTagMap().GetIndices(nSupportTag);
    InverseOctreeFaceGroupFilter filter(*target.GetMesh());
    filter.SetGroups(std::vector<uint32_t>(tagged.begin(), tagged.end()));
    ScopedOctreeFilter scoped(target.GetOctree(), &filter);

    std::vector<xgm::SupportPostGraph::Path> vKept;
    for (xgm::SupportPostGraph::Path& path : vPaths) {
        bool bKeep = true;
        for (size_t i = 0; bKeep && i + 1 < path.vNodes.size(); ++i) {
            const xgm::SupportPostGraph::Node& a = *path.vNodes[i];
            const xgm::SupportPostGraph::Node& b = *path.vNodes[i + 1];
            if (i == 0 && a.bIsTip) {
                bKeep = IsNearSurface(a.vPosition, a.fRadius * 0.5f, target);
            }
            const Wm4::Vector3f vMid = (a.vPosition + b.vPosition) * 0.5f;
            const float r = std::max(a.fRadius, b.fRadius);
            bKeep = bKeep && IsNearSurface(vMid, r * 1.2f, target);
        }
        if (bKeep) {
            vKept.push_back(std::move(path));
        }
    }
    vPaths.swap(vKept);
}

bool OverhangTool::PushSolidOffObject(xgm::VFTriangleMesh& solid, xgm::GSurface& target, float fOffset, float fBaseY,
                                      xgm::ProgressMonitor* pMonitor)
{
    xgm::IMeshOctree& octree = target.GetOctree();
    octree.SetTriangleFilter(nullptr);
    const xgm::VFTriangleMesh& object = *target.GetMesh();
    std::vector<unsigned> vWorking;
    for (unsigned v = 0; v < solid.GetMaxVertexID(); ++v) {
        if (solid.IsVertex(v)) {
            vWorking.push_back(v);
        }
    }
    for (int nPass = 0; nPass < kOffsetPasses && !vWorking.empty(); ++nPass) {
        if (pMonitor != nullptr) {
            if (pMonitor->IsCancelled()) {
                return false;
            }
            pMonitor->SetProgress(static_cast<unsigned>(nPass), static_cast<unsigned>(kOffsetPasses));
        }
        std::vector<unsigned> vMoved;
        for (unsigned v : vWorking) {
            Wm4::Vector3f p;
            solid.GetVertex(v, p);
            Wm4::Vector3f q;
            unsigned t = xgm::IMesh::InvalidID;
            if (!octree.FindNearestPoint(p, q, t)) {
                continue;
            }
            const bool bInside = octree.IsInside(p, 1, xgm::IMeshOctree::InsideByParity);
            float g = (q - p).Length();
            Wm4::Vector3f d = Wm4::Vector3f::ZERO;
            if (g > 0.000001f) {
                d = (q - p) / g;
            } else {
                g = 0.0f;
            }
            if (d.SquaredLength() < 0.9f) {
                // On the surface: straight out along its normal.
                const Wm4::Vector3f n = object.TriInterpolatedNormal(t, q);
                p = p + n * fOffset;
            } else if (bInside) {
                p = p + d * (g + fOffset);
            } else if (g < 0.95f * fOffset) {
                p = p - d * (fOffset - g);
            } else {
                continue;
            }
            p[1] = std::max(p[1], fBaseY);
            solid.SetVertex(v, p);
            vMoved.push_back(v);
        }
        if (nPass == kOffsetPasses - 1) {
            break;
        }
        std::vector<unsigned> vRing;
        for (unsigned v : vMoved) {
            // A vertex without neighbours has no centroid to move toward.
            if (!solid.GetVertexOneRing(v, vRing, false) || vRing.empty()) {
                continue;
            }
            Wm4::Vector3f p;
            solid.GetVertex(v, p);
            const Wm4::Vector3f c = MeshUtils::GetOneRingCentroid(solid, v);
            solid.SetVertex(v, p * 0.75f + c * 0.25f);
        }
        vWorking = ExpandByOneRing(solid, vMoved);
    }
    return true;
}

// What a conversion carries from its Begin to its End. Compute fills in the
// solid and the result; until it ends the result stays Failed, so that a job
// that threw or never ran changes nothing.
struct OverhangTool::SolidJob
{
    enum class Result
    {
        Failed,
        Cancelled,
        NoGraph,
        Empty,
        Ready
    };
    bool bNewObject = false;
    // Millimetres per scene unit, for the mesher's millimetre thresholds.
    float fUnitScale = 1.0f;
    // "solidMinOffset" in scene units.
    float fOffset = 0.0f;
    unsigned nSupportTag = 0;
    std::shared_ptr<xgm::GSurface> pSolid;
    Result eResult = Result::Failed;
};

bool OverhangTool::ConvertToSolid(bool bNewObject)
{
    if (!BeginConvertToSolid(bNewObject)) {
        return false;
    }
    // Through the tool manager's executor: behind its progress window, with
    // a Cancel, when the application installed one; else right here.
    auto compute = [this](xgm::ProgressMonitor* pMonitor) {
        ComputeConvertToSolid(pMonitor);
        return true;
    };
    if (const std::shared_ptr<ToolManager> pManager = GetToolManager()) {
        pManager->ExecuteProgressJob(compute, true);
    } else {
        compute(nullptr);
    }
    return EndConvertToSolid(false);
}

bool OverhangTool::BeginConvertToSolid(bool bNewObject)
{
    const std::shared_ptr<MeshSO> pTarget = GetTarget();
    if (pTarget == nullptr || m_pTracker == nullptr || m_bConverting.load()) {
        return false;
    }
    // Following an open generation the graph is the one its Compute makes.
    const bool bAfterGeneration = m_pGenerateChange != nullptr;
    if (!bAfterGeneration && (IsGenerating() || m_pTracker->GetSupportGraph() == nullptr)) {
        return false;
    }
    auto pJob = std::make_shared<SolidJob>();
    pJob->bNewObject = bNewObject;
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    pJob->fUnitScale = pManager != nullptr ? pManager->SceneToMillimeters(1.0f) : 1.0f;
    const float fScale = pManager != nullptr ? static_cast<float>(pManager->GetWorldToSceneScale()) : 1.0f;
    pJob->fOffset = m_fSolidMinOffset * fScale;
    pJob->nSupportTag = SupportTagID();
    m_pSolidJob = std::move(pJob);
    m_bConverting = true;
    return true;
}

void OverhangTool::ComputeConvertToSolid(xgm::ProgressMonitor* pMonitor)
{
    const std::shared_ptr<SolidJob> pJob = m_pSolidJob;
    const std::shared_ptr<MeshSO> pTarget = GetTarget();
    if (pJob == nullptr || pTarget == nullptr) {
        return;
    }
    using Result = SolidJob::Result;
    auto cancelled = [pMonitor, &pJob] {
        if (pMonitor != nullptr && pMonitor->IsCancelled()) {
            pJob->eResult = Result::Cancelled;
            return true;
        }
        return false;
    };
    pJob->eResult = Result::Failed;
    pJob->pSolid.reset();
    if (cancelled()) {
        return;
    }
    const std::shared_ptr<xgm::SupportPostGraph> pGraph = m_pTracker->GetSupportGraph();
    if (pGraph == nullptr) {
        pJob->eResult = Result::NoGraph;
        return;
    }
    xgm::GSurface& target = *pTarget->GetSurface();

    // 1-2. The posts that still have support geometry, as segments.
    std::vector<xgm::SupportPostGraph::Path> vPaths;
    pGraph->ExtractPaths(vPaths, false);
    FilterSupportPathsBySupportGeometry(vPaths, target, pJob->nSupportTag);
    std::vector<xgm::SupportPostGraph::Edge> vSegments;
    for (const xgm::SupportPostGraph::Path& path : vPaths) {
        for (size_t i = 0; i + 1 < path.vNodes.size(); ++i) {
            vSegments.push_back({path.vNodes[i], path.vNodes[i + 1], xgm::SupportPostGraph::InvalidTag, 0});
        }
    }
    // Nothing left to convert: the supports stay as they are (removing them
    // would lose them for an empty solid).
    if (vSegments.empty()) {
        pJob->eResult = Result::Empty;
        return;
    }
    if (cancelled()) {
        return;
    }

    // 3-4. Mesh the segments through a voxel grid.
    xgm::SupportMesher mesher(pGraph.get(), pJob->fUnitScale);
    mesher.SetEdges(vSegments);
    mesher.SetCellSize(m_pTracker->GetPostTopSize(true) * 0.5f * 0.25f);
    xgm::SupportMesher::Grid grid;
    auto pSolid = std::make_shared<xgm::GSurface>();
    xgm::SupportMesher::Job job;
    job.pMesher = &mesher;
    job.pGrid = &grid;
    job.pTarget = pSolid;
    xgm::SupportMesher::RunJob(job, pMonitor);
    if (cancelled()) {
        return;
    }
    if (pSolid->GetMesh()->GetTriangleCount() == 0) {
        pJob->eResult = Result::Empty;
        return;
    }

    // 5 (the support triangles leaving the target) is End's, on the UI
    // thread; the offset measures against a copy of the target without them,
    // the object as it will be once they are gone.
    // 6. Keep the solid off the object.
    if (pJob->fOffset > 0.0f) {
        const std::set<uint32_t>& tagged = target.GetTagMap().GetIndices(pJob->nSupportTag);
        xgm::GSurface object(target);
        xgm::VFTriangleMesh& mesh = *object.GetMesh();
        for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
            if (mesh.IsTriangle(t) && tagged.count(mesh.GetTriangleGroup(t)) != 0) {
                mesh.RemoveTriangle(t);
            }
        }
        object.UpdateSpatialStructures(false, true, false);
        if (cancelled()) {
            return;
        }
        if (!PushSolidOffObject(*pSolid->GetMesh(), object, pJob->fOffset, m_pTracker->GetBaseFrame().GetOrigin()[1],
                                pMonitor)) {
            pJob->eResult = Result::Cancelled;
            return;
        }
    }

    // 7. Reduce.
    job.bReduce = true;
    xgm::SupportMesher::RunJob(job, pMonitor);
    if (cancelled()) {
        return;
    }
    pJob->pSolid = std::move(pSolid);
    pJob->eResult = Result::Ready;
}

bool OverhangTool::EndConvertToSolid(bool bCancel)
{
    const std::shared_ptr<SolidJob> pJob = std::move(m_pSolidJob);
    m_pSolidJob.reset();
    m_bConverting = false;
    const std::shared_ptr<MeshSO> pTarget = GetTarget();
    if (pJob == nullptr || pTarget == nullptr || bCancel) {
        return false;
    }
    if (pJob->eResult == SolidJob::Result::Empty) {
        ReportWarning(WarningNothingToConvert);
        return false;
    }
    if (pJob->eResult != SolidJob::Result::Ready) {
        return false;
    }
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    const std::shared_ptr<xgm::GSurface> pSolid = pJob->pSolid;

    // 5. The old support triangles leave the target.
    RemoveAllSupports(false);

    // 8. A new object, or support geometry of the target.
    if (pJob->bNewObject) {
        ClearSupportTags(false);
        m_bAnalysisCurrent = false;
        m_pTracker->Reset();
        const std::shared_ptr<Scene> pScene = pManager != nullptr ? pManager->GetScene() : nullptr;
        if (pScene != nullptr) {
            auto pObject = std::make_shared<MeshSO>();
            pObject->SetSurface(pSolid);
            PutFrameAtBoundsCentre(*pObject);
            pObject->SetFileTransform(pTarget->GetFileTransform(), false);
            pObject->SetFilename(pTarget->GetFilename());
            pScene->AddSceneObject(pObject, false);
            pManager->AddNewObjectID(pObject);
            pScene->SetObjectName(pObject, pTarget->GetName() + L" Support", true);
        }
    } else {
        pTarget->BeginExternalChange();
        auto pChange = std::make_shared<xgm::SurfaceChange>();
        int nGroup = 0;
        m_pTracker->AppendSupportGeometry(*pSolid->GetMesh(), pChange, nGroup);
        pTarget->EndExternalSurfaceChange(pChange, false, true);
    }
    PushInteractionGuard();
    return true;
}

}  // namespace fc
