/*
 * Collects brush stamps into strokes, turns each stroke into a UV strip and writes the strips into
 * the surface when the user accepts. PreRenderUpdate drains the stamp queue into the stroke
 * vectors; EndStroke drains it once more and hands the frames to UVStripBuilder. Activate creates
 * the complex that receives the strips and binds the curve map to the mesh, so strokes must come
 * after it. Accept works on a partitioned copy, which keeps the painted strips for another
 * attempt.
 */
#include "UVTools/UVLayoutTool.h"

#include <cmath>
#include <unordered_set>

#include "BrushTools/BrushSettingsManager.h"
#include "Core/ToolManager.h"
#include "Core/ToolShell.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "UVTools/UVComplex.h"
#include "UVTools/UVStrip.h"
#include "UVTools/UVStripBuilder.h"
#include "base/ProgressMonitor.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/core/MeshIndexUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/selection/SurfaceAreaSelection.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshExpMap.h"
#include "parameterization/MeshCurveExpMap.h"
#include "platform/DebugOutput.h"

namespace fc {

namespace {

// A stamp whose normal points away from the eye by more than this computes no region.
const float kBackFacing = 0.1f;
// The stamp region reaches this far beyond the radius.
const float kRegionReach = 1.5f;

}  // namespace

UVLayoutTool::UVLayoutTool() : m_pCurveMap(std::make_unique<xgm::MeshCurveExpMap>()) {}

UVLayoutTool::~UVLayoutTool() = default;

int UVLayoutTool::GetType() const { return TypeID; }

std::string UVLayoutTool::GetTypeName() const { return "UVLayoutTool"; }

// Without a manager or brush settings the radius keeps its value, 0 in a new tool; with 0 neither
// a stamp region nor a strip is computed.
void UVLayoutTool::SetToolManager(std::weak_ptr<ToolManager> pManager)
{
    Tool::SetToolManager(std::move(pManager));
    const std::shared_ptr<ToolManager> pLocked = GetToolManager();
    if (pLocked != nullptr && pLocked->GetBrushSettingsManager() != nullptr) {
        m_fRadius = pLocked->GetBrushSettingsManager()->GetBrushSize();
    }
}

// A non-null call pushes one owner entry and Shutdown pops one, so one call per tool keeps the
// owner stack balanced.
void UVLayoutTool::SetTarget(const std::shared_ptr<MeshSO>& pTarget)
{
    if (pTarget != nullptr) {
        pTarget->PushOwner(this);
    }
    m_pTarget = pTarget;
}

// The selection is made once and survives later activations, while the complex is replaced and
// earlier strips go with it. A missing surface does not fail here; the stroke and accept code test
// for it.
bool UVLayoutTool::Activate()
{
    const std::shared_ptr<xgm::GSurface> pSurface = m_pTarget != nullptr ? m_pTarget->GetSurface() : nullptr;
    if (m_pSelection == nullptr) {
        m_pSelection = std::make_unique<xgm::SurfaceAreaSelection>();
        m_pSelection->SetMesh(pSurface != nullptr ? pSurface->GetMesh() : nullptr,
                              pSurface != nullptr ? pSurface->GetPolygons() : nullptr,
                              pSurface != nullptr ? &pSurface->GetOctree() : nullptr);
    }
    m_bStampPending = false;
    m_bRegionComputed = false;
    m_vComputedStamp.clear();
    m_pCurveMap->SetSurface(pSurface != nullptr ? pSurface->GetMesh() : nullptr);
    m_pComplex = std::make_shared<UVComplex>(pSurface);
    Tool::Activate();
    return true;
}

void UVLayoutTool::Shutdown()
{
    Tool::Shutdown();
    if (m_pTarget != nullptr) {
        m_pTarget->PopOwner();
    }
}

// Once BeginExternalChange has run, each path out must close it exactly once, with
// CancelExternalChange or with EndExternalSurfaceChange. Without a surface or complex nothing is
// opened.
int UVLayoutTool::GetAcceptAction()
{
    if (m_pTarget == nullptr || m_pTarget->GetSurface() == nullptr || m_pComplex == nullptr) {
        return ToolActionApply;
    }
    const std::shared_ptr<UVComplex> pComplex = m_pComplex;
    std::shared_ptr<xgm::SurfaceChange> pChange;
    bool bAllPlaced = false;
    bool bStoppedByUser = false;
    bool bFinished = false;
    m_pTarget->BeginExternalChange();
    // On a dense mesh the layer and its copies take seconds: laid out on the
    // progress window's worker while the view waits, stopped by its Cancel.
    ToolShell::ComputeWithProgress(*this, [&](xgm::ProgressMonitor* pMonitor) {
        const std::shared_ptr<UVComplex> pPartitioned = pComplex->Partition(pMonitor);
        if (pPartitioned != nullptr) {
            bAllPlaced = pPartitioned->PackIntoUVLayer(&pChange, pMonitor);
        }
        // Read after packing, so a cancel that arrives when the last strip is already placed still
        // discards the whole layout.
        bStoppedByUser = pMonitor != nullptr && pMonitor->IsCancelled();
        bFinished = true;
        return bAllPlaced && !bStoppedByUser;
    });
    if (!bAllPlaced || bStoppedByUser) {
        // Put back what the strips laid out so far wrote; the user may paint
        // fewer or smaller strips and accept again.
        if (pChange != nullptr) {
            pChange->Apply(*m_pTarget->GetSurface(), false, false);
        }
        m_pTarget->CancelExternalChange();
        // Packing returns false both for a cancel and for a strip without a place, so the cancel
        // is tested first and only the latter warns. bFinished stays false if the callback never
        // reached its end.
        if (bStoppedByUser || !bFinished) {
            xgm::DebugPrintf("[UVLayoutTool] the layout was stopped or failed; nothing was changed\n");
            return ToolActionStayActive;
        }
        xgm::DebugPrintf("[UVLayoutTool] the strips do not fit into the textures; nothing was changed\n");
        ReportWarning(StripsDoNotFitWarning);
        return ToolActionStayActive;
    }
    // Positions stay; the whole mesh is drawn again with its new UVs and materials.
    m_pTarget->AccumulateBounds(m_pTarget->GetSurface()->GetMesh()->GetBounds());
    m_pTarget->EndExternalSurfaceChange(pChange, true, false);
    return ToolActionApply;
}

int UVLayoutTool::GetCancelAction() { return ToolActionClose; }

// Stamps pass through SetStamp in queue order, so the last becomes the current one. The three
// stroke vectors grow together and share an index.
void UVLayoutTool::PreRenderUpdate()
{
    for (const StampRecord& stamp : m_vQueuedStamps) {
        SetStamp(stamp.frame, stamp.nTriangle);
        UpdateStampRegion();
        m_vScreenStroke.emplace_back(stamp.x, stamp.y);
        m_vStrokeFrames.push_back(stamp.frame);
        m_vStrokeTriangles.push_back(stamp.nTriangle);
    }
    m_vQueuedStamps.clear();
}

void UVLayoutTool::SetSize(float fSize)
{
    if (!IsActive()) {
        return;
    }
    if (fSize == m_fRadius && !std::isnan(fSize) && !std::isnan(m_fRadius)) {
        return;
    }
    m_fRadius = fSize;
    // Marked stale before the signal goes out, so a listener that asks for the region gets the new
    // radius.
    m_bRegionComputed = false;
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    if (pManager != nullptr && pManager->GetBrushSettingsManager() != nullptr) {
        pManager->GetBrushSettingsManager()->SetBrushSize(fSize);
    }
    m_BrushChangedSignal.Emit();
    NotifyListeners();
}

bool UVLayoutTool::BeginStroke()
{
    m_bStrokeActive = true;
    m_vScreenStroke.clear();
    m_vStrokeFrames.clear();
    m_vStrokeTriangles.clear();
    return true;
}

void UVLayoutTool::SetBrushPosition(int x, int y, const xgm::Frame3f& frame, unsigned nTriangle)
{
    m_nScreenX = x;
    m_nScreenY = y;
    SetStamp(frame, nTriangle);
}

void UVLayoutTool::QueueStamp(int nFlag)
{
    StampRecord stamp;
    stamp.x = m_nScreenX;
    stamp.y = m_nScreenY;
    stamp.frame = m_StampFrame;
    stamp.nTriangle = m_nStampTriangle;
    stamp.nFlag = nFlag;
    m_vQueuedStamps.push_back(stamp);
}

bool UVLayoutTool::EndStroke()
{
    m_bStrokeActive = false;
    // The stamps of the last events may still wait for a frame.
    PreRenderUpdate();
    BuildStrip();
    return true;
}

// Only marks the region as stale. The exponential map runs at the next UpdateStampRegion, so
// several moves between two reads cost one computation.
void UVLayoutTool::SetStamp(const xgm::Frame3f& frame, unsigned nTriangle)
{
    m_StampFrame = frame;
    m_nStampTriangle = nTriangle;
    m_bStampPending = true;
    m_bRegionComputed = false;
    m_vComputedStamp.clear();
}

bool UVLayoutTool::UpdateStampRegion()
{
    if (!m_bStampPending) {
        return false;
    }
    const std::shared_ptr<xgm::Camera> pCamera = GetCamera();
    if (pCamera != nullptr) {
        // v runs from the eye to the stamp and is not normalised, so the limit is a length along
        // the normal, not a cosine. At distance 5 a stamp is rejected once the cosine exceeds 0.1
        // / 5 = 0.02, about one degree past edge-on.
        const Wm4::Vector3f v = m_StampFrame.GetOrigin() - pCamera->GetEye();
        if (v.Dot(m_StampFrame.GetZAxis()) > kBackFacing) {
            return false;
        }
    }
    if (!m_bRegionComputed) {
        FindStampTriangles(m_StampFrame, m_nStampTriangle, kRegionReach * m_fRadius);
        m_vComputedStamp.push_back(m_StampFrame);
        m_bRegionComputed = true;
    }
    return true;
}

const std::vector<xgm::Frame3f>& UVLayoutTool::GetComputedStamp()
{
    UpdateStampRegion();
    return m_vComputedStamp;
}

const std::vector<unsigned>& UVLayoutTool::GetRegionTriangles()
{
    UpdateStampRegion();
    return m_vRegionTriangles;
}

void UVLayoutTool::FindStampTriangles(const xgm::Frame3f& frame, unsigned tSeed, float fDistance)
{
    m_vStampTriangles.clear();
    m_vRegionTriangles.clear();
    const std::shared_ptr<xgm::GSurface> pSurface = m_pTarget != nullptr ? m_pTarget->GetSurface() : nullptr;
    if (pSurface == nullptr || !pSurface->GetMesh()->IsTriangle(tSeed) || !(fDistance > 0.0f)) {
        return;
    }
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    xgm::MeshExpMap& expMap = m_pTarget->GetExpMap();
    expMap.Reset();
    expMap.Compute(frame, tSeed, fDistance);
    // Read before the map grows by a ring: the scratch arrays hold just what Compute reached,
    // while the mesh also receives the UVs of the added ring.
    expMap.GetUVs(m_vScratchVertices, m_vScratchUVs);
    expMap.ExtendByOneRing();
    expMap.CopyUVsToMesh(mesh);
    MeshIndexUtil::VerticesToTriangles(mesh, m_vScratchVertices, m_vRegionTriangles);
    // The triangles within the radius: all three corners reached and no
    // further than it from the stamp (the UVs are geodesic offsets).
    std::unordered_set<unsigned> sWithin;
    for (size_t k = 0; k < m_vScratchVertices.size(); ++k) {
        if (m_vScratchUVs[k].Length() <= m_fRadius) {
            sWithin.insert(m_vScratchVertices[k]);
        }
    }
    for (unsigned tID : m_vRegionTriangles) {
        if (tID == tSeed) {
            continue;
        }
        unsigned nTri[3];
        mesh.GetTriangle(tID, nTri);
        bool bInside = true;
        for (unsigned vID : nTri) {
            bInside = bInside && sWithin.count(vID) != 0;
        }
        if (bInside) {
            m_vStampTriangles.push_back(tID);
        }
    }
    // The loop skips the seed, so it is listed exactly once, even when the brush is smaller than
    // that triangle.
    m_vStampTriangles.push_back(tSeed);
}

void UVLayoutTool::BuildStrip()
{
    const std::shared_ptr<xgm::GSurface> pSurface = m_pTarget != nullptr ? m_pTarget->GetSurface() : nullptr;
    if (m_vStrokeFrames.empty() || pSurface == nullptr || m_pComplex == nullptr) {
        return;
    }
    const std::shared_ptr<UVStrip> pStrip =
        UVStripBuilder::Build(*pSurface, *m_pCurveMap, m_vStrokeFrames, m_fRadius);
    // A band that encloses no whole triangle (a brush smaller than the
    // triangles of a coarse mesh) would only add an empty image.
    if (pStrip == nullptr || pStrip->vTriangles.empty()) {
        return;
    }
    // The raw stroke gives way to the resampled, smoothed curve, so the stroke getters describe
    // the strip itself. When no strip is built, the raw frames and the previous length remain.
    m_vStrokeFrames = pStrip->vCurveFrames;
    m_vStrokeTriangles.assign(pStrip->vCurveTriangles.begin(), pStrip->vCurveTriangles.end());
    m_fStrokeLength = pStrip->fLength;
    m_pComplex->AddStrip(pStrip);
}

}  // namespace fc
