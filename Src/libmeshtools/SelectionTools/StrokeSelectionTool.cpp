/*
 * Gathers cursor samples into a stroke, computes the patch of triangles under the brush stamp and
 * records a history step when the stroke finishes. A cursor move only stores the frame and marks
 * the preview as stale; the patch is computed on the next preview request or in the pre-render
 * pass. Samples wait in a queue until that pass moves them into the stroke's frame and triangle
 * lists, which stay index-aligned. Activate has to run first, as it creates the selection and
 * binds the surface mesh that the rest relies on.
 */
#include "SelectionTools/StrokeSelectionTool.h"

#include <algorithm>

#include "BrushTools/BrushSettingsManager.h"
#include "Core/HistoryNode.h"
#include "Core/MeshToolsAssert.h"
#include "Core/ToolManager.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "mesh/core/IDMap.h"
#include "mesh/core/MeshIndexUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/selection/SurfaceAreaSelection.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshExpMap.h"
#include "parameterization/MeshCurveExpMap.h"

namespace fc {

/// The step a finished stroke records: undo and redo change nothing.
class StrokeSelectionChangedHistoryNode : public ToolHistoryNode
{
public:
    int32_t GetType() const override { return InteractionState; }
    std::string Describe() const override { return "[StrokeSelectionTool - SelectionChanged]"; }
    // The selection itself is not restored here; the node only marks a position in the history, so
    // the sole check is that it reaches the right kind of tool.
    void Apply(const std::shared_ptr<Tool>& pTool, bool) override
    {
        fcASSERT(std::dynamic_pointer_cast<StrokeSelectionTool>(pTool) != nullptr);
    }
};

/// The same step, passed over by undo on its way to the previous guard.
class StrokeSelectionChangedHistoryNode_Silent : public StrokeSelectionChangedHistoryNode
{
public:
    // Only the type and the description differ from the base step; Apply is inherited.
    int32_t GetType() const override { return ApplicationState; }
    std::string Describe() const override { return "[StrokeSelectionTool - SelectionChanged (Silent)]"; }
};

namespace {

// A cursor frame whose normal points away from the eye by more than this
// (cosine) shows no stamp.
const float kBackFacing = 0.1f;
// The stamp preview reaches this far beyond the brush radius.
const float kStampReach = 1.5f;
// Closed strokes: ends within this many pixels, at least twice as long.
const float kClosePixels = 25.0f;
const size_t kMinClosedFrames = 5;

}  // namespace

StrokeSelectionTool::StrokeSelectionTool()
    : m_pCurveExpMap(std::make_unique<xgm::MeshCurveExpMap>()),
      m_pRegionMesh(std::make_unique<xgm::VFTriangleMesh>()),
      m_pSurfaceRegionMesh(std::make_unique<xgm::VFTriangleMesh>()),
      m_pRegionVertexMap(std::make_unique<xgm::IDMap>(xgm::IDMap::Sparse))
{
}

StrokeSelectionTool::~StrokeSelectionTool() = default;

int StrokeSelectionTool::GetType() const { return TypeID; }

std::string StrokeSelectionTool::GetTypeName() const { return "Stroke"; }

// Takes over the shared brush size, so the tool starts with the manager's current value. Without a
// manager or brush settings the radius keeps its earlier value.
void StrokeSelectionTool::SetToolManager(std::weak_ptr<ToolManager> pManager)
{
    Tool::SetToolManager(std::move(pManager));
    const std::shared_ptr<ToolManager> pLocked = GetToolManager();
    if (pLocked != nullptr && pLocked->GetBrushSettingsManager() != nullptr) {
        m_fBrushRadius = pLocked->GetBrushSettingsManager()->GetBrushSize();
    }
}

bool StrokeSelectionTool::Activate()
{
    const std::shared_ptr<xgm::GSurface> pSurface = m_pTargetSO != nullptr ? m_pTargetSO->GetSurface() : nullptr;
    // Created once and then kept, so a selection survives a second activation. Without a target
    // surface it is bound to null pointers.
    if (m_pSelection == nullptr) {
        m_pSelection = std::make_unique<xgm::SurfaceAreaSelection>();
        m_pSelection->SetMesh(pSurface != nullptr ? pSurface->GetMesh() : nullptr,
                              pSurface != nullptr ? pSurface->GetPolygons() : nullptr,
                              pSurface != nullptr ? &pSurface->GetOctree() : nullptr);
    }
    // Zeroed first so that a missing or empty mesh leaves 0, and the brush size alone then decides
    // the region radius in SetSize.
    m_fLongestEdge = 0.0f;
    if (pSurface != nullptr && pSurface->GetMesh()->GetTriangleCount() > 0) {
        float fMin = 0.0f, fAverage = 0.0f;
        pSurface->GetMesh()->GetEdgeLengthStats(fMin, m_fLongestEdge, fAverage);
    }
    m_pCurveExpMap->SetSurface(pSurface != nullptr ? pSurface->GetMesh() : nullptr);
    m_bPreviewPending = false;
    m_bPreviewDone = false;
    Tool::Activate();
    return true;
}

void StrokeSelectionTool::Shutdown()
{
    Tool::Shutdown();
    if (m_pTargetSO != nullptr) {
        m_pTargetSO->PopOwner();
    }
}

int StrokeSelectionTool::GetAcceptAction() { return 2; }

int StrokeSelectionTool::GetCancelAction() { return 4; }

// Replays the queued samples in order. Each one becomes the cursor frame before its preview is
// updated, so the cursor ends on the last sample queued.
void StrokeSelectionTool::PreRenderUpdate()
{
    for (const StrokeSample& sample : m_vPendingSamples) {
        SetStrokeFrame(sample.frame, sample.nTriangle);
        UpdateStampPreview();
        m_vRawSamples.push_back(sample);
        m_vStrokeFrames.push_back(sample.frame);
        m_vStrokeTriangles.push_back(sample.nTriangle);
    }
    m_vPendingSamples.clear();
}

void StrokeSelectionTool::SetSize(float fSize)
{
    // An equal size stops here, so a repeated call emits no signals.
    if (!IsActive() || fSize == m_fBrushRadius) {
        return;
    }
    const bool bShrinking = m_fBrushRadius > fSize;
    m_fBrushRadius = fSize;
    m_bPreviewDone = false;
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    if (pManager != nullptr && pManager->GetBrushSettingsManager() != nullptr) {
        pManager->GetBrushSettingsManager()->SetBrushSize(fSize);
    }
    // The region has to cover the brush with a 10% margin and also span the longest edge. With
    // size 2 and longest edge 4 this is max(2.2, 6) = 6.
    const float e = std::max(1.1f * fSize, 1.5f * m_fLongestEdge);
    // A shrink drops the region only when the needed radius falls below the current one, and
    // growth only when it rises above it; otherwise the region stays in use.
    if (m_bRegionValid && ((bShrinking && e < m_fRegionRadius) || (!bShrinking && e > m_fRegionRadius))) {
        m_bRegionValid = false;
        m_fRegionRadius = e;
    }
    m_BrushChangedSignal.Emit();
    NotifyListeners();
}

bool StrokeSelectionTool::HasSelection() { return m_pSelection != nullptr && m_pSelection->HasSelection(); }

// Adds to the caller's set without clearing it, so results from several sources can be merged.
void StrokeSelectionTool::GetSelectedTriangles(std::set<unsigned>& triangles) const
{
    if (m_pSelection != nullptr) {
        const std::set<unsigned>& selected = m_pSelection->GetSelectionSet();
        triangles.insert(selected.begin(), selected.end());
    }
}

bool StrokeSelectionTool::BeginStrokeRecording()
{
    m_bRecording = true;
    m_vRawSamples.clear();
    m_vStrokeFrames.clear();
    m_vStrokeTriangles.clear();
    m_fRegionRadius = m_fBrushRadius;
    m_bRegionValid = false;
    return true;
}

void StrokeSelectionTool::BeginStroke(const Wm4::Vector2f& vScreen, const xgm::Frame3f& frame, unsigned nTriangle)
{
    m_vCursorScreen = vScreen;
    SetStrokeFrame(frame, nTriangle);
}

// Cheap on purpose: it stores the cursor and resets the preview flags, leaving the patch
// computation to UpdateStampPreview.
void StrokeSelectionTool::SetStrokeFrame(const xgm::Frame3f& frame, unsigned nTriangle)
{
    m_CursorFrame = frame;
    m_nCursorTriangle = nTriangle;
    m_bCursorSet = true;
    m_bPreviewPending = true;
    m_bPreviewDone = false;
    m_vStampFrames.clear();
}

// Queues the current cursor state, so the frame must be set before this call. The queue is
// consumed by PreRenderUpdate.
void StrokeSelectionTool::AddStrokeSample(bool bFlag)
{
    m_vPendingSamples.push_back(StrokeSample{m_vCursorScreen, m_CursorFrame, m_nCursorTriangle, bFlag});
}

// Needs at least five frames, a path of at least twice the given length and ends closer together
// than that length. With a length of 2, a path of 4 whose ends are 1.5 apart is closed, while ends
// exactly 2 apart are not.
bool StrokeSelectionTool::IsClosedStroke(const std::vector<xgm::Frame3f>& vFrames, float fPixelLength25)
{
    if (vFrames.size() < kMinClosedFrames) {
        return false;
    }
    float fLength = 0.0f;
    for (size_t k = 1; k < vFrames.size(); ++k) {
        fLength += (vFrames[k].GetOrigin() - vFrames[k - 1].GetOrigin()).Length();
    }
    if (fLength < 2.0f * fPixelLength25) {
        return false;
    }
    return (vFrames.back().GetOrigin() - vFrames.front().GetOrigin()).Length() < fPixelLength25;
}

bool StrokeSelectionTool::FinishStroke()
{
    m_bRecording = false;
    // Stays 0 without a camera or frames, and the strict distance test then reports the stroke as
    // open.
    float fPixels = 0.0f;
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    const std::shared_ptr<xgm::Camera> pCamera = pManager != nullptr ? pManager->GetCamera() : nullptr;
    if (pCamera != nullptr && !m_vStrokeFrames.empty()) {
        // The pixel size is converted at the midpoint of the two ends, since world length per
        // pixel can vary with depth.
        const Wm4::Vector3f vMid =
            0.5f * (m_vStrokeFrames.front().GetOrigin() + m_vStrokeFrames.back().GetOrigin());
        fPixels = pCamera->PixelsToWorldLength(vMid, kClosePixels, false);
    }
    m_bClosed = IsClosedStroke(m_vStrokeFrames, fPixels);
    m_vRawSamples.clear();
    AppendHistoryNode(true);
    return true;
}

// Returns whether a stamp can be shown. The pending flag stays set, so repeated calls return true
// while the done flag keeps the patch from being computed again.
bool StrokeSelectionTool::UpdateStampPreview()
{
    if (!m_bPreviewPending) {
        return false;
    }
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    const std::shared_ptr<xgm::Camera> pCamera = pManager != nullptr ? pManager->GetCamera() : nullptr;
    if (pCamera != nullptr) {
        Wm4::Vector3f d = m_CursorFrame.GetOrigin() - pCamera->GetEye();
        d.Normalize();
        // The view direction runs from the eye to the cursor, so a positive product means the
        // normal points away. The limit of 0.1 still admits surfaces turned just past edge-on,
        // about 6 degrees.
        if (d.Dot(m_CursorFrame.GetZAxis()) > kBackFacing) {
            return false;
        }
    }
    if (!m_bPreviewDone) {
        ComputeStampPatch();
        m_vStampFrames.push_back(m_CursorFrame);
        m_bPreviewDone = true;
    }
    return true;
}

void StrokeSelectionTool::ComputeStampPatch()
{
    m_vStampPatchTriangles.clear();
    const std::shared_ptr<xgm::GSurface> pSurface = m_pTargetSO != nullptr ? m_pTargetSO->GetSurface() : nullptr;
    // The stored triangle id may no longer exist in the mesh; the patch is then left empty.
    if (pSurface == nullptr || !pSurface->GetMesh()->IsTriangle(m_nCursorTriangle)) {
        return;
    }
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    xgm::MeshExpMap& expMap = m_pTargetSO->GetExpMap();
    expMap.Reset();
    // For a brush radius of 2 the map reaches 3 units from the cursor frame.
    expMap.Compute(m_CursorFrame, m_nCursorTriangle, kStampReach * m_fBrushRadius);
    // Must precede the UV copy and the vertex query, so that both include the extra ring.
    expMap.ExtendByOneRing();
    expMap.CopyUVsToMesh(mesh);
    expMap.GetUVs(m_vScratchVertices, m_vScratchUVs);
    MeshIndexUtil::VerticesToTriangles(mesh, m_vScratchVertices, m_vStampPatchTriangles);
}

// Brings the preview up to date first. The reference points to a member that the next computation
// overwrites, so copy it to keep the result.
const std::vector<unsigned>& StrokeSelectionTool::GetStampPatchTriangles()
{
    UpdateStampPreview();
    return m_vStampPatchTriangles;
}

const std::vector<xgm::Frame3f>& StrokeSelectionTool::GetStrokePoints()
{
    UpdateStampPreview();
    return m_vStampFrames;
}

void StrokeSelectionTool::AppendHistoryNode(bool bLoud)
{
    // Applying a step during undo or redo must not record a new one, and no change signal is sent
    // either.
    if (IsInUndoRedo()) {
        return;
    }
    std::shared_ptr<ToolHistoryNode> pNode;
    if (bLoud) {
        pNode = std::make_shared<StrokeSelectionChangedHistoryNode>();
    } else {
        pNode = std::make_shared<StrokeSelectionChangedHistoryNode_Silent>();
    }
    ForwardHistoryNode(pNode);
    // Sent after the node is forwarded, so listeners run with the step already handed on. The tool
    // must be owned by a shared_ptr for shared_from_this to work.
    m_ToolChangedSignal.Emit(shared_from_this());
}

}  // namespace fc
