/*
 * Turns a mesh into slice objects in stages that pass one run record along. Activation copies the
 * target mesh into the slicer's flat arrays; each run takes its own copy with the current
 * parameters, computes surfaces without touching the tool, and hands them back to be stored as
 * preview surfaces or mesh objects. One call can do all of this, or a begin, compute, end
 * sequence, which must keep that order because the pending run is held between the calls.
 * Accepting reads only the made objects, so a preview alone leaves nothing to add.
 */
#include "tools/MakeTool.h"

#include <QCoreApplication>
#include <QString>

#include <utility>

#include "Core/ToolManager.h"
#include "CreationTools/DerivedObjectSteps.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "base/DebugAssert.h"
#include "base/ProgressMonitor.h"
#include "geometry/XForm3.h"
#include "mesh/core/IDMap.h"
#include "mesh/core/LengthUnits.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsBoundaryLoops.h"
#include "mesh_processing/SimpleHoleFiller.h"
#include "platform/DebugOutput.h"
#include "sys/ModalBoxes.h"
#include "tools/TessellatePart.h"

namespace fc {

namespace {

constexpr int kMakeInches = 2;
constexpr double kMakeDefaultInches = 0.155;

// Moves every vertex of the mesh (position and normal) through the placement.
void PlaceSliceMesh(xgm::VFTriangleMesh& mesh, const xgm::XForm3d& placement)
{
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        Wm4::Vector3d p, n;
        mesh.GetVertex(*it, p, &n);
        const Wm4::Vector3d q = placement.TransformPoint(p);
        const Wm4::Vector3d m = placement.TransformNormal(n);
        const Wm4::Vector3f vPosition(static_cast<float>(q[0]), static_cast<float>(q[1]), static_cast<float>(q[2]));
        const Wm4::Vector3f vNormal(static_cast<float>(m[0]), static_cast<float>(m[1]), static_cast<float>(m[2]));
        mesh.SetVertex(*it, vPosition, &vNormal);
    }
}

// The slicer's contours of one part as the tessellation's loops.
TessellatePart::LoopSet SliceLoops(const Bwx::APIPart& part)
{
    TessellatePart::LoopSet vLoops;
    for (const Bwx::APIPolygon& polygon : part) {
        TessellatePart::Loop loop;
        for (const Bwx::APIPoint2& p : polygon) {
            loop.emplace_back(p[0], p[1]);
        }
        vLoops.push_back(std::move(loop));
    }
    return vLoops;
}

}  // namespace

MakeTool::MakeTool() = default;

// Releases the target if Shutdown never ran; m_bHoldsTarget keeps pushes and pops paired, so the
// owner stack is not popped a second time.
MakeTool::~MakeTool()
{
    if (m_bHoldsTarget && m_pTargetSO != nullptr) {
        m_pTargetSO->PopOwner();
    }
}

int MakeTool::GetType() const { return TypeID; }

std::string MakeTool::GetTypeName() const { return "Make"; }

bool MakeTool::Activate()
{
    Tool::Activate();
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    const int nUnits = pManager != nullptr ? pManager->GetSceneUnits() : kMakeInches;
    m_dThickness = kMakeDefaultInches * xgm::GetUnitsConversionFactor(nUnits, kMakeInches);
    // The slicer works on this copy of the mesh, and only activation refreshes it: the target has
    // to be set before, and later edits to the mesh are not seen until the tool is activated
    // again.
    if (m_pTargetSO != nullptr && m_pTargetSO->GetSurface() != nullptr) {
        MeshToAPIMesh(*m_pTargetSO->GetSurface()->GetMesh(), m_APIMesh);
    }
    return true;
}

bool MakeTool::Deactivate()
{
    Tool::Deactivate();
    return true;
}

void MakeTool::Shutdown()
{
    Tool::Shutdown();
    if (m_bHoldsTarget && m_pTargetSO != nullptr) {
        m_pTargetSO->PopOwner();
        m_bHoldsTarget = false;
    }
}

int MakeTool::GetAcceptAction() { return ToolActionApply; }

int MakeTool::GetCancelAction() { return ToolActionClose; }

void MakeTool::SetTarget(const std::shared_ptr<MeshSO>& pTarget)
{
    // The old hold is released before the new one is taken, so setting the same object again still
    // leaves a single push.
    if (m_bHoldsTarget && m_pTargetSO != nullptr) {
        m_pTargetSO->PopOwner();
    }
    m_pTargetSO = pTarget;
    m_bHoldsTarget = pTarget != nullptr;
    if (pTarget != nullptr) {
        pTarget->PushOwner(this);
    }
}

Bwx::MakeParams MakeTool::MakeSlicingParams() const
{
    Bwx::MakeParams params;
    params.first_axis = {{1.0, 0.0, 0.0}};
    params.slice_up = {{0.0, 1.0, 0.0}};
    params.slice_normal = {{0.0, 0.0, 1.0}};
    if (m_nDirection == AlongX) {
        params.slice_normal = {{1.0, 0.0, 0.0}};
    } else if (m_nDirection == AlongY) {
        // The default up is Y, which would coincide with this normal, so up moves to Z to stay
        // perpendicular.
        params.slice_up = {{0.0, 0.0, 1.0}};
        params.slice_normal = {{0.0, 1.0, 0.0}};
    }
    params.method = m_nMethod != Stacked ? 2 : 1;
    // The thickness is in the world unit (the panel converts its inch
    // default); the slicer works in the mesh's, the scene's, units.
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    const double dSceneToWorld = pManager != nullptr ? pManager->GetSceneToWorldScale() : 1.0;
    // A thickness of 0.5 with a scale of 2 gives a depth of 0.25; a zero scale counts as 1 so the
    // division stays finite.
    params.stock_depth = m_dThickness / (dSceneToWorld != 0.0 ? dSceneToWorld : 1.0);
    return params;
}

// What the slicing's worker may touch: the request, a copy of the mesh
// record and its own result.
struct MakeTool::SliceRun
{
    Bwx::APIMesh mesh;
    Bwx::MakeParams params;
    bool bMirror = false;
    bool bClose = false;
    Bwx::API_RESULT nResult = Bwx::API_OK;
    bool bFinished = true;
    std::vector<std::shared_ptr<xgm::GSurface>> vSurfaces;
};

// Empties both result lists, so a preview also discards objects made earlier and Apply has nothing
// to add until a final run has finished.
std::shared_ptr<MakeTool::SliceRun> MakeTool::PrepareSlices(bool bPreview)
{
    m_vPreviewSurfaces.clear();
    m_vMadeObjects.clear();
    auto pRun = std::make_shared<SliceRun>();
    pRun->mesh = m_APIMesh;
    pRun->params = MakeSlicingParams();
    pRun->bMirror = m_nDirection == AlongX;
    pRun->bClose = !bPreview;
    return pRun;
}

// False means cancelled and nothing else: a slicer error returns true and is carried in
// run.nResult for FinishSlices to deal with.
bool MakeTool::ComputeSlices(SliceRun& run, xgm::ProgressMonitor* pProgress)
{
    Bwx::APISlices slices;
    run.nResult = Bwx::ConvertMeshToSlices(run.mesh, run.params, slices);
    if (run.nResult != Bwx::API_OK) {
        return true;
    }
    std::vector<std::shared_ptr<xgm::GSurface>> vSurfaces;
    // Caps are switched off, so planar slices come out as open wall bands; a preview shows them
    // that way, and a final run closes them through CloseSurfaceHoles.
    BuildSliceSurfaces(slices, vSurfaces, run.params.stock_depth, false, run.bMirror);
    if (!run.bClose) {
        run.vSurfaces = std::move(vSurfaces);
        return true;
    }
    const unsigned n = static_cast<unsigned>(vSurfaces.size());
    for (unsigned i = 0; i < n; ++i) {
        if (pProgress != nullptr) {
            // Cancelling is noticed between slices only, not inside the slicer or a hole fill, and
            // drops the slices already closed so that no partial stack is left.
            if (pProgress->IsCancelled()) {
                run.vSurfaces.clear();
                return false;
            }
            pProgress->SetTextArgs(i + 1, n);
            // With 4 slices the steps are 0/3 to 3/3 while the text counts 1 to 4; a single slice
            // uses a total of 1 instead of 0.
            pProgress->SetProgress(i, n > 1 ? n - 1 : 1, std::string("Generating slice (%1 of %2)..."));
        }
        run.vSurfaces.push_back(CloseSurfaceHoles(vSurfaces[i]));
    }
    return true;
}

int MakeTool::FinishSlices(SliceRun& run, bool bPreview)
{
    // Errors are checked before the mode, so a failed run gives 0 for previews and final runs
    // alike. Only this result opens a message box; the others are just logged.
    if (run.nResult == Bwx::API_SLICING_FAILED) {
        ReportSlicingFailure();
        return 0;
    }
    if (run.nResult != Bwx::API_OK) {
        xgm::DebugPrintf("[MakeTool::GenerateSlices] the slicer answered %d\n", static_cast<int>(run.nResult));
        return 0;
    }
    // bFinished needs no check here, since the compute step without closing never reaches the
    // cancel test.
    if (bPreview) {
        m_vPreviewSurfaces = std::move(run.vSurfaces);
        return static_cast<int>(m_vPreviewSurfaces.size());
    }
    if (!run.bFinished) {
        return 0;
    }
    for (const std::shared_ptr<xgm::GSurface>& pSurface : run.vSurfaces) {
        auto pObject = std::make_shared<MeshSO>();
        pObject->SetSurface(pSurface);
        m_vMadeObjects.push_back(pObject);
    }
    return static_cast<int>(m_vMadeObjects.size());
}

int MakeTool::GenerateSlices(bool bPreview, xgm::ProgressMonitor* pMonitor)
{
    const std::shared_ptr<SliceRun> pRun = PrepareSlices(bPreview);
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    // The caller's monitor is used only on this direct path; a job started through the manager
    // reports to the monitor the job supplies.
    if (bPreview || pManager == nullptr) {
        pRun->bFinished = ComputeSlices(*pRun, pMonitor);
    } else {
        pRun->bFinished = pManager->ExecuteProgressJob(
            [pRun](xgm::ProgressMonitor* pProgress) { return ComputeSlices(*pRun, pProgress); }, true);
    }
    return FinishSlices(*pRun, bPreview);
}

void MakeTool::BeginSlices()
{
    m_pPendingRun = PrepareSlices(false);
}

bool MakeTool::ComputePendingSlices(xgm::ProgressMonitor* pMonitor)
{
    // Without a preceding BeginSlices the answer is false, the same as after a cancel.
    const std::shared_ptr<SliceRun> pRun = m_pPendingRun;
    if (pRun == nullptr) {
        return false;
    }
    pRun->bFinished = ComputeSlices(*pRun, pMonitor);
    return pRun->bFinished;
}

int MakeTool::EndSlices()
{
    // Takes the pending run out of the tool, so it is finished at most once; a second call answers
    // 0 and leaves the made objects as they are.
    const std::shared_ptr<SliceRun> pRun = std::move(m_pPendingRun);
    m_pPendingRun.reset();
    return pRun != nullptr ? FinishSlices(*pRun, false) : 0;
}

void MakeTool::ReportSlicingFailure()
{
    ShowModalMessageBox(QCoreApplication::translate("fc::MakeTool", "Invalid model orientation"),
                        QCoreApplication::translate("fc::MakeTool", "The model is open along slicing direction. Please "
                                                                    "try after trying Transform tool on the model."),
                        ModalIconWarning, QCoreApplication::translate("fc::MakeTool", "Ok"));
}

// Leaves before hiding anything when there is nothing to add. The visibility step works on the
// selection and so comes before the loop, in which each added object takes the selection over.
void MakeTool::Apply()
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    const std::shared_ptr<Scene> pScene = pManager != nullptr ? pManager->GetScene() : nullptr;
    if (pScene == nullptr || m_pTargetSO == nullptr || m_vMadeObjects.empty()) {
        return;
    }
    // Hidden once, here, and recorded: undo shows the object again.
    DerivedObjectSteps::ToggleSelectionVisibility(*pScene);
    const std::wstring sSlice = QCoreApplication::translate("fc::MakeTool", "slice").toStdWString();
    int k = 1;
    for (const std::shared_ptr<MeshSO>& pObject : m_vMadeObjects) {
        const std::wstring sSuffix = L" (" + sSlice + L" " + std::to_wstring(k) + L")";
        DerivedObjectSteps::AddDerivedObject(*pManager, *pScene, *m_pTargetSO, pObject, pObject->GetSurface(), sSuffix,
                                             true, false);
        ++k;
    }
}

void MakeTool::MeshToAPIMesh(const xgm::VFTriangleMesh& mesh, Bwx::APIMesh& apiMesh)
{
    apiMesh.vertices.clear();
    apiMesh.triangles.clear();
    apiMesh.normals.clear();
    apiMesh.uvs.clear();
    // Mesh ids can have gaps while the record's indices cannot. Valid ids 0, 2 and 5 become 0, 1
    // and 2, so a triangle (5, 0, 2) is written as (2, 0, 1).
    std::vector<uint64_t> vNumber(mesh.GetMaxVertexID(), 0);
    uint64_t nNext = 0;
    for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
        if (!mesh.IsVertex(vID)) {
            continue;
        }
        vNumber[vID] = nNext++;
        Wm4::Vector3d p;
        Wm4::Vector3f p3, n;
        mesh.GetVertex(vID, p);
        mesh.GetVertex(vID, p3, &n);
        const Wm4::Vector2f& uv = mesh.GetVertexAux(vID);
        apiMesh.vertices.insert(apiMesh.vertices.end(), {p[0], p[1], p[2]});
        apiMesh.normals.insert(apiMesh.normals.end(), {n[0], n[1], n[2]});
        apiMesh.uvs.insert(apiMesh.uvs.end(), {uv[0], uv[1]});
    }
    for (unsigned tID = 0; tID < mesh.GetMaxTriangleID(); ++tID) {
        if (!mesh.IsTriangle(tID)) {
            continue;
        }
        unsigned v[3];
        mesh.GetTriangle(tID, v);
        apiMesh.triangles.insert(apiMesh.triangles.end(), {vNumber[v[0]], vNumber[v[1]], vNumber[v[2]]});
    }
}

// All indices are checked before the first triangle is added. On failure the vertices are already
// in the mesh, so the caller should discard it, as BuildSliceSurfaces does.
bool MakeTool::APIMeshToMesh(const Bwx::APIMesh& apiMesh, xgm::VFTriangleMesh& mesh)
{
    const size_t nVertices = apiMesh.vertices.size() / 3;
    // Normals are used for every vertex or for none: a list too short for the whole mesh is
    // ignored.
    const bool bNormals = apiMesh.normals.size() >= 3 * nVertices;
    std::vector<unsigned> vIDs(nVertices);
    for (size_t i = 0; i < nVertices; ++i) {
        const Wm4::Vector3f p(static_cast<float>(apiMesh.vertices[3 * i]), static_cast<float>(apiMesh.vertices[3 * i + 1]),
                              static_cast<float>(apiMesh.vertices[3 * i + 2]));
        Wm4::Vector3f n;
        if (bNormals) {
            n = Wm4::Vector3f(apiMesh.normals[3 * i], apiMesh.normals[3 * i + 1], apiMesh.normals[3 * i + 2]);
        }
        vIDs[i] = mesh.AppendVertex(p, bNormals ? &n : nullptr);
        lgASSERT_AS(mesh.IsVertex(vIDs[i]), "mesh.IsVertex(vid)");
    }
    // The record comes from outside: every index is checked before use.
    for (uint64_t nIndex : apiMesh.triangles) {
        if (nIndex >= nVertices) {
            return false;
        }
    }
    // The bound leaves out an incomplete last triple: of 7 indices, the first six make two
    // triangles and the seventh is ignored.
    for (size_t t = 0; t + 2 < apiMesh.triangles.size(); t += 3) {
        mesh.AppendTriangle(vIDs[apiMesh.triangles[t]], vIDs[apiMesh.triangles[t + 1]], vIDs[apiMesh.triangles[t + 2]]);
    }
    return true;
}

void MakeTool::BuildSliceSurfaces(const Bwx::APISlices& slices, std::vector<std::shared_ptr<xgm::GSurface>>& vOut,
                                  double dThickness, bool bCaps, bool bMirror)
{
    for (const Bwx::APISlice& slice : slices.slices) {
        std::shared_ptr<xgm::GSurface> pSurface;
        // An empty triangle list marks a planar slice, built from contours; otherwise the slicer's
        // own mesh is used and thickness, caps and mirroring play no part.
        if (slice.mesh.triangles.empty()) {
            // p -> R (p + (0, 0, w)); normals through R alone.
            const std::array<double, 9>& R = slice.frame;
            xgm::XForm3d placement;
            placement.SetRotation(Wm4::Matrix3<double>(R[0], R[1], R[2], R[3], R[4], R[5], R[6], R[7], R[8]));
            placement.SetTranslation(Wm4::Vector3d(0.0, 0.0, slice.offset));
            // The offset runs along the slice's own z before the rotation. If the frame turns z
            // onto x, an offset of 2 puts the slice at (2, 0, 0); rotating first would leave it at
            // (0, 0, 2).
            placement.SetTranslateFirst(true);
            for (const Bwx::APIPart& part : slice.parts) {
                const TessellatePart::LoopSet vLoops = SliceLoops(part);
                TessellatePart::MeshList vWalls, vCaps;
                TessellatePart::computeWalls(vLoops, vWalls, dThickness, bMirror);
                if (bCaps) {
                    TessellatePart::computeCaps(vLoops, vCaps, bMirror);
                }
                // A part without walls is skipped together with its caps, and the surface is
                // created at the first part that has some, so a slice without walls yields none.
                if (vWalls.empty()) {
                    continue;
                }
                if (pSurface == nullptr) {
                    pSurface = std::make_shared<xgm::GSurface>();
                }
                for (const TessellatePart::MeshList* pList : {&vWalls, &vCaps}) {
                    for (const std::shared_ptr<xgm::VFTriangleMesh>& pMesh : *pList) {
                        PlaceSliceMesh(*pMesh, placement);
                        xgm::IDMap vertexMap;
                        pSurface->GetMesh()->InsertMeshAtIDs(*pMesh, vertexMap, nullptr, nullptr, nullptr, nullptr,
                                                             false);
                    }
                }
            }
            // Mirroring in x flips the winding. It is undone once for the merged surface; inside
            // the part loop it would turn earlier parts back again.
            if (bMirror && pSurface != nullptr) {
                pSurface->GetMesh()->ReverseOrientation(true);
            }
        } else {
            auto* pMesh = new xgm::VFTriangleMesh();
            if (APIMeshToMesh(slice.mesh, *pMesh) && pMesh->GetTriangleCount() > 0) {
                pSurface = std::make_shared<xgm::GSurface>(pMesh, nullptr, true);
            } else {
                // No surface took the mesh over on this branch, so it is freed here.
                delete pMesh;
            }
        }
        if (pSurface != nullptr) {
            pSurface->Compact(nullptr, nullptr);
            vOut.push_back(pSurface);
        }
    }
}

std::shared_ptr<xgm::GSurface> MakeTool::CloseSurfaceHoles(const std::shared_ptr<xgm::GSurface>& pSurface)
{
    std::vector<std::vector<unsigned>> vLoops;
    MeshUtils::FindBoundaryLoops(*pSurface->GetMesh(), vLoops);
    if (vLoops.empty()) {
        return pSurface;
    }
    // The input stays untouched. The loops hold vertex ids found on the original, so filling
    // relies on the copy keeping the same ids.
    auto pCopy = std::make_shared<xgm::GSurface>(*pSurface);
    xgm::SimpleHoleFiller filler;
    filler.SetMesh(pCopy->GetMesh());
    xgm::SimpleHoleFiller::FillOptions options;
    options.bRefine = false;
    options.nRefineIterations = 10;
    options.fSmoothAlpha = 0.0f;
    options.fEdgeLengthScale = 1.0f;
    options.bProjectToInitialFill = false;
    for (const std::vector<unsigned>& vLoop : vLoops) {
        filler.FillHole(vLoop, options);
    }
    return pCopy;
}

bool MakeToolBuilder::CanBuild(const ToolSelectionSummary& summary)
{
    return summary.selectedCount == 1 && summary.meshCount == 1 &&
           (summary.stateFlags & (ToolSelectionSummary::ToolActive | ToolSelectionSummary::HasSelection)) == 0;
}

void MakeToolBuilder::Build(std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager,
                            const std::vector<std::shared_ptr<SceneObject>>& vSelected)
{
    // An empty selection or a first object that is not a mesh leaves pTool as it was.
    const auto pTarget = vSelected.empty() ? nullptr : std::dynamic_pointer_cast<MeshSO>(vSelected.front());
    if (pTarget == nullptr) {
        return;
    }
    auto pMake = std::make_shared<MakeTool>();
    pMake->SetToolManager(pManager);
    // Must happen before activation, which reads the target's mesh.
    pMake->SetTarget(pTarget);
    pTool = pMake;
}

}  // namespace fc
