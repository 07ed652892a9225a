/*
 * Smooths the target mesh under a round brush while the left button is held. Mouse events place
 * the brush: UpdateBrushHit turns a ray into a frame on the surface and marks the region stale.
 * PreRenderUpdate then gathers the region and, during a stroke, smooths it once per frame, even if
 * the mouse rests. All vertex edits go through the change tracker, which CommitStroke turns into
 * one change per stroke. The target must be set before Activate, which takes the mesh from it, and
 * the screen bounds gathered on the way limit what Render redraws.
 */
#include "libgui/toolui/brushes/SmoothBrushTool.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "BrushTools/BrushSettingsManager.h"
#include "BrushTools/IBrush.h"
#include "BrushTools/SmoothBrushTool_InternalBrushOp.h"
#include "Brushes/BrushSettings.h"
#include "Core/ActionHistory.h"
#include "Core/MeshToolsAssert.h"
#include "Core/ToolManager.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "core/BrushStampTexture.h"
#include "libraries/PersistentBrushSettingsManager.h"
#include "geometry/FalloffStamps.h"
#include "libgui/renderers/BrushTargetPass.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "mesh/changes/VertexChange.h"
#include "mesh/changes/VertexChangeTracker.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshExpMap.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "mesh_processing/MeshUtilsWeights.h"
#include "platform/DebugOutput.h"
#include "platform/GLApi.h"
#include "core/InputEvent.h"
#include "sg/Renderer.h"
#include "spatial/IMeshOctree.h"
#include "spatial/ViewFrustum.h"
#include "tools/BlendedPreviewState.h"

namespace fc {

namespace {

// Ends the neighbour and triangle iterations, and stands for no triangle before a ray has hit.
constexpr unsigned kInvalid = 0xFFFFFFFFu;
constexpr float kPi = 3.14159265358979324f;
// Shared by the weight stamp and the preview stamp; with different values the drawn falloff would
// no longer match the smoothing.
constexpr float kInnerFraction = 0.4f;
// Smoothing passes per applied frame. Each starts from the positions the previous one wrote, so
// raising this strengthens the brush as well as its cost.
constexpr int kRounds = 5;
constexpr unsigned kBoundaryBit = 1;

double SecondsSince(const std::chrono::steady_clock::time_point& start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Clamps to [lo, hi] keeping NaN, which then counts as a change.
float ClampKeepNaN(float f, float lo, float hi) { return std::isnan(f) ? f : std::max(lo, std::min(hi, f)); }

// Reads the current position, which during a stroke already includes the earlier passes.
Wm4::Vector3f PositionOf(const xgm::VFTriangleMesh& mesh, unsigned vID)
{
    Wm4::Vector3f p;
    mesh.GetVertex(vID, p);
    return p;
}

}  // namespace

// ---- construction -------------------------------------------------------------------------

SmoothBrushTool::SmoothBrushTool()
    : m_pExpMap(std::make_unique<xgm::MeshExpMap>()),
      m_pChangeTracker(std::make_unique<xgm::VertexChangeTracker>()),
      m_pBrushOperation(std::make_shared<SmoothBrushTool_InternalBrushOp>()),
      m_pStamp(std::make_shared<xgm::WyvillDiscStampUV>(1.0f, kInnerFraction)),
      m_pPreviewStamp(std::make_shared<xgm::WyvillDiscStamp3D>(1.0f, kInnerFraction)),
      m_pPreviewTexture(std::make_unique<BrushStampTexture>()),
      m_pScreenBounds(std::make_unique<xgm::ScreenBoundsAccumulator>())
{
    // Each parameter goes through this tool's getter and setter, so a change made through the set
    // is clamped, announced and stored like one made by wheel or key. The lambdas hold a bare
    // this, so the set must not be used beyond the tool's life.
    ToolParameterSet* pSet = GetParameterSet();
    pSet->AddFloatParameter(ToolFloatParameter(
        IBrush::kStrength, [this] { return GetStrength(); }, [this](float f) { SetStrength(f); }));
    pSet->AddFloatParameter(ToolFloatParameter(
        IBrush::kSize, [this] { return GetSize(); }, [this](float f) { SetSize(f); }));
    pSet->AddGroup(IBrush::GetParameterGroupName());
    pSet->SetGroupHandlers(
        IBrush::GetParameterGroupName(), [this] { NotifyPotentialStateCheckpoint(); }, [this] { ResetToDefaults(); });
    pSet->AddBooleanParameter(ToolBooleanParameter(
        ISmoothBrush::kHoldBoundary, [this] { return GetHoldBoundary(); }, [this](bool b) { SetHoldBoundary(b); }));
    pSet->AddIntParameter(ToolIntParameter(
        ISmoothBrush::kWeightMode, [this] { return GetWeightMode(); }, [this](int n) { SetWeightMode(n); }));
    pSet->AddGroup(ISmoothBrush::GetParameterGroupName());
    pSet->SetGroupHandlers(
        ISmoothBrush::GetParameterGroupName(), [this] { NotifyPotentialStateCheckpoint(); },
        [this] { ResetSmoothBrushDefaults(); });

    // Runs after the stamp and the brush operation exist, since it uses both. SetToolManager and
    // Activate load again, because the settings store may be another one by then.
    LoadPersistentSettings();
    m_nWeightMode = 0;
    m_pPreviewTexture->SetShowRing(true);
}

SmoothBrushTool::~SmoothBrushTool() = default;

// Prefers the settings of the tool manager and falls back to the process-wide instance when there
// is no manager or it has none. The result is a plain pointer without ownership, so callers fetch
// it anew for each use and don't store it.
BrushSettingsManager* SmoothBrushTool::Shared() const
{
    if (std::shared_ptr<ToolManager> pManager = GetToolManager()) {
        if (std::shared_ptr<BrushSettingsManager> pSettings = pManager->GetBrushSettingsManager()) {
            return pSettings.get();
        }
    }
    return PersistentBrushSettingsManager::GetSharedInstance().get();
}

// Writes the fields directly and not through the setters, so loading neither emits signals nor
// writes the values back. The size is common to the store, while strength and boundary holding
// belong to the record of this brush operation. The weight mode isn't loaded.
void SmoothBrushTool::LoadPersistentSettings()
{
    BrushSettingsManager* pShared = Shared();
    m_fSize = pShared->GetBrushSize();
    m_pStamp->SetShapeParameter(m_fSize);
    const xgm::BrushSettings& record = pShared->GetSettings(m_pBrushOperation);
    m_fStrength = record.fStrength;
    m_bHoldBoundary = record.bHoldBoundary;
}

void SmoothBrushTool::SetToolManager(std::weak_ptr<ToolManager> pManager)
{
    Tool::SetToolManager(std::move(pManager));
    LoadPersistentSettings();
}

// Ownership is pushed and popped in pairs: the old target is released before the pointer is
// replaced, and the new one is claimed after. Null simply leaves the tool without a target.
void SmoothBrushTool::SetTargetObject(std::shared_ptr<MeshSO> pTarget)
{
    if (m_pTarget != nullptr) {
        m_pTarget->PopOwner();
    }
    m_pTarget = std::move(pTarget);
    if (m_pTarget != nullptr) {
        m_pTarget->PushOwner(this);
    }
}

// ---- life cycle ----------------------------------------------------------------------------

bool SmoothBrushTool::Activate()
{
    Tool::Activate();
    // Scales the limits in SetSize: with 16 the brush size runs from 0.00016 to 3.2.
    m_fSizeScale = 16.0f;
    std::shared_ptr<xgm::GSurface> pSurface = m_pTarget != nullptr ? m_pTarget->GetSurface() : nullptr;
    m_pMesh = pSurface != nullptr ? pSurface->GetMesh() : nullptr;
    if (m_pMesh != nullptr) {
        // The smoothing passes read a boundary flag from each vertex, so the flags are brought up
        // to date before any stroke.
        m_pMesh->UpdateBoundaryFlags();
        m_pExpMap->SetSurface(m_pMesh);
        m_pExpMap->SetLimitToSquare(true);
    }
    // Also done for a null mesh, so the tracker doesn't keep the mesh of an earlier activation.
    m_pChangeTracker->SetMesh(m_pMesh);
    m_bExpMapValid = false;
    LoadPersistentSettings();
    // During undo or redo no new values change is opened, as replaying history must not start a
    // step of its own.
    if (!IsInUndoRedo()) {
        GetParameterSet()->BeginValuesChange();
    }
    OnBrushChanged();
    OnSmoothBrushChanged();
    m_BrushChangedSignal.Emit();
    m_SmoothBrushChangedSignal.Emit();
    return true;
}

bool SmoothBrushTool::Deactivate()
{
    Tool::Deactivate();
    return true;
}

void SmoothBrushTool::Update()
{
    // Closes the open parameter change before the base class updates.
    ApplyAsyncParameterChange(true);
    Tool::Update();
}

void SmoothBrushTool::Shutdown()
{
    Tool::Shutdown();
    if (m_pTarget != nullptr) {
        m_pTarget->PopOwner();
    }
}

int SmoothBrushTool::GetAcceptAction()
{
    // A stroke still in progress is committed first, so its edits reach the history before the
    // surface's spatial structures are updated.
    if (m_bStrokeActive) {
        CommitStroke();
        m_bStrokeActive = false;
    }
    if (m_pTarget != nullptr && m_pTarget->GetSurface() != nullptr) {
        m_pTarget->GetSurface()->UpdateSpatialStructures(true, false, true);
    }
    return 8;
}

int SmoothBrushTool::GetCancelAction()
{
    // Cancelling commits a running stroke just as accepting does. Only the returned action
    // differs, 4 instead of 8, so strokes already made stay on the mesh.
    GetAcceptAction();
    return 4;
}

void SmoothBrushTool::OnCameraChanged()
{
    // The bounds hold screen positions of the old view. They are cleared now and, through the
    // flag, once more at the end of the next PreRenderUpdate, so that Render sets no partial
    // redraw region for that frame.
    m_pScreenBounds->Reset();
    m_bBoundsResetPending = true;
}

bool SmoothBrushTool::HasChangedRegion() { return m_pScreenBounds->IsValid(); }

void SmoothBrushTool::GetChangedRegion(xgm::ScreenBoundsAccumulator& region) { region = *m_pScreenBounds; }

void SmoothBrushTool::ApplyAsyncParameterChange(bool)
{
    // The guard is pushed only when the set reports that closing the values change had an effect.
    if (GetParameterSet()->EndValuesChange()) {
        PushInteractionGuard();
    }
}

// ---- properties ------------------------------------------------------------------------------

void SmoothBrushTool::OnBrushChanged()
{
    m_BrushChangedSignal.Emit();
    NotifyListeners();
    GetParameterSet()->NotifyGroupChanged(IBrush::GetParameterGroupName());
    // Works on a copy of the stored record and replaces the strength alone, so the other settings
    // kept there survive. OnSmoothBrushChanged does the same for boundary holding.
    xgm::BrushSettings record = Shared()->GetSettings(m_pBrushOperation);
    record.fStrength = m_fStrength;
    Shared()->SetSettings(m_pBrushOperation, record);
}

void SmoothBrushTool::OnSmoothBrushChanged()
{
    m_SmoothBrushChangedSignal.Emit();
    NotifyListeners();
    GetParameterSet()->NotifyGroupChanged(ISmoothBrush::GetParameterGroupName());
    xgm::BrushSettings record = Shared()->GetSettings(m_pBrushOperation);
    record.bHoldBoundary = m_bHoldBoundary;
    Shared()->SetSettings(m_pBrushOperation, record);
}

void SmoothBrushTool::SetStrength(float fStrength)
{
    // The strength is part of the preview image, so a change also invalidates the texture. An
    // unchanged value stops here, without signals or a write to the store.
    if (ChangeValue(m_fStrength, ClampKeepNaN(fStrength, 0.0f, 1.0f))) {
        m_pPreviewTexture->Invalidate();
        OnBrushChanged();
    }
}

// The size feeds three places that must agree: the stamp behind the weights, the shared store, and
// the mapped region, which is marked stale because its radius depends on it. The preview texture
// needs no rebuild, as RenderOverlay gives it the size on each draw.
void SmoothBrushTool::SetSize(float fSize)
{
    if (ChangeValue(m_fSize, ClampKeepNaN(fSize, 1e-5f * m_fSizeScale, 0.2f * m_fSizeScale))) {
        m_pStamp->SetShapeParameter(m_fSize);
        Shared()->SetBrushSize(m_fSize);
        m_bExpMapValid = false;
        OnBrushChanged();
    }
}

void SmoothBrushTool::SetHoldBoundary(bool bHold)
{
    if (ChangeValue(m_bHoldBoundary, bHold)) {
        OnSmoothBrushChanged();
    }
}

void SmoothBrushTool::SetWeightMode(int nMode)
{
    // Any integer is accepted, but ApplyBrush picks the mean value pass for 1 alone and the
    // uniform pass for all others.
    if (ChangeValue(m_nWeightMode, nMode)) {
        OnSmoothBrushChanged();
    }
}

void SmoothBrushTool::ResetToDefaults()
{
    if (!m_bActive) {
        return;
    }
    // The edit is opened before the first value changes. The brush size isn't reset here, since
    // only the strength is taken from the defaults.
    BeginParameterEdit();
    xgm::BrushSettings defaults;
    m_pBrushOperation->GetDefaultSettings(defaults);
    m_fStrength = defaults.fStrength;
    m_pPreviewTexture->Invalidate();
    OnBrushChanged();
}

void SmoothBrushTool::ResetSmoothBrushDefaults()
{
    if (!m_bActive) {
        return;
    }
    BeginParameterEdit();
    m_bHoldBoundary = true;
    m_nWeightMode = 0;
    OnSmoothBrushChanged();
}

void SmoothBrushTool::NotifyPotentialStateCheckpoint()
{
    // Before the first update there is nothing to close, so the flag is tested first and the
    // values change stays open.
    if (m_bUpdated && GetParameterSet()->EndValuesChange()) {
        PushInteractionGuard();
    }
}

// ---- placing the brush -----------------------------------------------------------------------

bool SmoothBrushTool::UpdateBrushHit(const Wm4::Vector3f& vRayOrigin, const Wm4::Vector3f& vRayDirection)
{
    // A missing target or a ray that misses returns before any member is written. The brush then
    // stays at its last hit, and a running stroke goes on smoothing there.
    if (m_pTarget == nullptr || m_pMesh == nullptr || m_pTarget->GetSurface() == nullptr) {
        return false;
    }
    Wm4::Vector3f vHit;
    unsigned tHit = kInvalid;
    if (!m_pTarget->GetSurface()->GetOctree().FindRayIntersection(vRayOrigin, vRayDirection, vHit, tHit)) {
        return false;
    }
    const Wm4::Vector3f vNormal = MeshUtils::GetInterpolatedNormal(*m_pMesh, tHit, vHit);
    xgm::Frame3f hitFrame(vHit);
    hitFrame.AlignZAxis(vNormal);
    // The first hit takes the new frame whole. Later ones move the existing frame and turn it to
    // the new normal, so the axes of the uv map carry over from hit to hit instead of being chosen
    // afresh.
    if (!m_bBrushFrameValid) {
        m_BrushFrame = hitFrame;
        m_bBrushFrameValid = true;
    } else {
        m_BrushFrame.SetOrigin(vHit);
        m_BrushFrame.AlignZAxisWith(hitFrame);
    }
    m_nHitTriangle = tHit;
    // The map belongs to the old position. It is only marked here, so several mouse events within
    // a frame cost a single ComputeRegion.
    m_bExpMapValid = false;
    return true;
}

float SmoothBrushTool::GetWeight(const Wm4::Vector2f& uv) const
{
    return m_fStrength * m_fStrength * m_pStamp->Evaluate(uv.X(), uv.Y());
}

// Vertices the table doesn't reach get (0, 0), the same value as those inside it that the map left
// out.
Wm4::Vector2f SmoothBrushTool::UVOf(unsigned vID) const
{
    return vID < m_vVertexUVs.size() ? m_vVertexUVs[vID] : Wm4::Vector2f(0.0f, 0.0f);
}

void SmoothBrushTool::ComputeRegion()
{
    // The map is limited to a square, and the corner of a square with half side s lies s times the
    // root of 2 from the centre: size 1 needs a radius of about 1.414.
    const float fRadius = m_fSize * std::sqrt(2.0f);
    m_pExpMap->Compute(m_BrushFrame, m_nHitTriangle, fRadius, 0);
    // Taken before the extra ring is added, so the ring is never smoothed. Triangles around the
    // outer region vertices do reach into it, and their corners need coordinates for drawing.
    m_pExpMap->GetUVs(m_vROIVertices, m_vROIUVs);
    m_pExpMap->ExtendByOneRing();
    // The footprint is drawn with the map's coordinates, the extra ring included.
    std::vector<unsigned> vMapped;
    std::vector<Wm4::Vector2f> vMappedUVs;
    m_pExpMap->GetUVs(vMapped, vMappedUVs);
    // A dense table indexed by vertex ID, sized by the highest ID and not by the count, since IDs
    // may have gaps.
    m_vVertexUVs.assign(m_pMesh->GetMaxVertexID(), Wm4::Vector2f(0.0f, 0.0f));
    for (size_t i = 0; i < vMapped.size(); ++i) {
        if (vMapped[i] < m_vVertexUVs.size()) {
            m_vVertexUVs[vMapped[i]] = vMappedUVs[i];
        }
    }
    // Bounds of the previous region go away here; the footprint or the stroke adds the new ones
    // afterwards.
    m_pScreenBounds->Reset();
    m_bExpMapValid = true;
}

// ---- per frame -------------------------------------------------------------------------------

void SmoothBrushTool::PreRenderUpdate()
{
    if (m_pMesh == nullptr) {
        return;
    }
    // The view comes first, because points added below are measured with it.
    if (std::shared_ptr<xgm::Camera> pCamera = GetCamera()) {
        m_pScreenBounds->SetView(pCamera->ComputeWorldToScreen());
    }
    // Recomputed only after a hit, a size change or an activation marked it stale, and only once a
    // hit has placed the frame.
    if (m_bBrushFrameValid && !m_bExpMapValid) {
        ComputeRegion();
    }
    if (m_bExpMapValid && m_bStrokeActive) {
        ApplyBrush();
        if (m_pScreenBounds->IsValid() && m_pTarget != nullptr) {
            // Hands the target the space touched by this step, so the reported bounds follow the
            // edit frame by frame.
            m_pTarget->AccumulateBounds(m_pScreenBounds->Get3DBounds());
        }
    } else {
        UpdateFootprint();
    }
    // Comes last, as the steps above add points again and an earlier reset would be undone by
    // them.
    if (m_bBoundsResetPending) {
        m_pScreenBounds->Reset();
        m_bBoundsResetPending = false;
    }
}

// Gathers the triangles touching the given vertices. Neighbouring vertices share triangles, so a
// set keeps each ID once; the octree update and the drawing both need that. Vertices no longer in
// the mesh are skipped.
void SmoothBrushTool::CollectFootprint(const std::vector<unsigned>& vVertices)
{
    m_FootprintTriangleSet.clear();
    for (unsigned vID : vVertices) {
        if (!m_pMesh->IsVertex(vID)) {
            continue;
        }
        xgm::IMesh::VtxNbrIterator it;
        it.vID = vID;
        m_pMesh->BeginVtxTriangles(it);
        for (unsigned tID = m_pMesh->GetNextVtxTriangle(it); tID != kInvalid; tID = m_pMesh->GetNextVtxTriangle(it)) {
            m_FootprintTriangleSet.insert(tID);
        }
    }
    m_vFootprintTriangles.assign(m_FootprintTriangleSet.begin(), m_FootprintTriangleSet.end());
}

void SmoothBrushTool::UpdateFootprint()
{
    if (!m_bExpMapValid) {
        return;
    }
    // The highlight covers these vertices without moving them, yet their area still has to be
    // redrawn.
    for (unsigned vID : m_vROIVertices) {
        if (m_pMesh->IsVertex(vID)) {
            m_pScreenBounds->AddPoint(PositionOf(*m_pMesh, vID));
        }
    }
    CollectFootprint(m_vROIVertices);
}

bool SmoothBrushTool::ApplyBrush()
{
    if (!m_bBrushFrameValid || !m_bExpMapValid || m_pMesh == nullptr) {
        return false;
    }
    // Both smoothing passes append to these lists, so they must start empty on each frame.
    m_vModifiedVertices.clear();
    m_vModifiedUVs.clear();
    auto start = std::chrono::steady_clock::now();
    if (m_nWeightMode == 1) {
        ApplyMeanValueSmoothing();
    } else {
        ApplyUniformSmoothing();
    }
    xgm::DebugPrintf("[SmoothBrushTool::ApplyBrush] displace mesh: %2.5f  (expmap %7d  modified %7d)\n", SecondsSince(start),
                static_cast<int>(m_vROIVertices.size()), static_cast<int>(m_vModifiedVertices.size()));

    start = std::chrono::steady_clock::now();
    CollectFootprint(m_vModifiedVertices);
    for (unsigned vID : m_vModifiedVertices) {
        xgm::IMesh::VtxNbrIterator it;
        it.vID = vID;
        m_pMesh->BeginVtxEdges(it);
        // Moving a vertex reshapes the triangles out to its neighbours, so bounds made of the
        // moved vertices alone would cut off part of the changed surface.
        for (unsigned nID = m_pMesh->GetNextVtxNeighbour(it); nID != kInvalid; nID = m_pMesh->GetNextVtxNeighbour(it)) {
            m_pScreenBounds->AddPoint(PositionOf(*m_pMesh, nID));
        }
    }
    xgm::DebugPrintf("[SmoothBrushTool::ApplyBrush] make triangle set: %2.5f\n", SecondsSince(start));

    start = std::chrono::steady_clock::now();
    // The moved triangles are taken out and inserted again so that the next ray meets the new
    // shape. An empty list is skipped, as back() needs at least one element.
    if (!m_vFootprintTriangles.empty()) {
        xgm::IMeshOctree& octree = m_pTarget->GetSurface()->GetOctree();
        octree.RemoveTriangles(m_vFootprintTriangles);
        octree.InsertTriangles(m_vFootprintTriangles, m_vFootprintTriangles.back());
    }
    xgm::DebugPrintf("[SmoothBrushTool::ApplyBrush] update octree: %2.5f\n", SecondsSince(start));

    start = std::chrono::steady_clock::now();
    // Done after all positions are final, because the estimate looks at the surrounding vertices
    // too.
    for (unsigned vID : m_vModifiedVertices) {
        m_pChangeTracker->SetVertexNormal(vID, MeshUtils::EstimateNormal(*m_pMesh, vID, 1));
    }
    xgm::DebugPrintf("[SmoothBrushTool::ApplyBrush] update normals: %2.5f\n", SecondsSince(start));

    start = std::chrono::steady_clock::now();
    // Clears the map object but not the region lists, which are copies. The valid flag therefore
    // stays set, and a resting brush smooths the same vertices again on the next frame.
    m_pExpMap->Reset();
    xgm::DebugPrintf("[SmoothBrushTool::ApplyBrush] reset expmap: %2.5f\n", SecondsSince(start));
    return true;
}

// Moves each free vertex toward the centroid of its neighbours by its weight, five times over. If
// the centroid stayed fixed, a weight of 0.25 would leave 0.75 to the fifth power, about 0.24, of
// the distance: from 0 toward 8 the vertex ends near 6.1.
void SmoothBrushTool::ApplyUniformSmoothing()
{
    const size_t n = m_vROIVertices.size();
    std::vector<float> vWeight(n);
    std::vector<char> vBoundary(n), vFrozen(n);
    for (size_t i = 0; i < n; ++i) {
        const unsigned vID = m_vROIVertices[i];
        vBoundary[i] = m_pMesh->IsVertexFlagSet(vID, kBoundaryBit) ? 1 : 0;
        vWeight[i] = GetWeight(m_vROIUVs[i]);
        // The whole condition is evaluated before the question mark. Frozen vertices are those
        // held on the boundary and those of zero weight; they get no change record and don't count
        // as modified.
        vFrozen[i] = (vBoundary[i] && m_bHoldBoundary) || vWeight[i] == 0.0f ? 1 : 0;
        if (!vFrozen[i]) {
            // The old position belongs to the redraw bounds as well, since the surface has to
            // disappear there.
            m_pScreenBounds->AddPoint(PositionOf(*m_pMesh, m_vROIVertices[i]));
        }
    }
    std::vector<Wm4::Vector3f> vNew(n);
    for (int nRound = 0; nRound < kRounds; ++nRound) {
        for (size_t i = 0; i < n; ++i) {
            if (vFrozen[i]) {
                continue;
            }
            const unsigned vID = m_vROIVertices[i];
            // A boundary vertex averages along the boundary only; the full ring would pull the
            // open edge inward.
            const Wm4::Vector3f c = vBoundary[i] ? MeshUtils::GetBoundaryNeighbourCentroid(*m_pMesh, vID, true)
                                                 : MeshUtils::GetOneRingCentroid(*m_pMesh, vID);
            vNew[i] = vWeight[i] * c + (1.0f - vWeight[i]) * PositionOf(*m_pMesh, vID);
        }
        // Writing waits until the whole pass is computed, so every vertex sees its neighbours from
        // before the pass and the result doesn't depend on the vertex order.
        for (size_t i = 0; i < n; ++i) {
            if (!vFrozen[i]) {
                m_pChangeTracker->SetVertex(m_vROIVertices[i], vNew[i]);
            }
        }
    }
    for (size_t i = 0; i < n; ++i) {
        if (!vFrozen[i]) {
            m_pScreenBounds->AddPoint(vNew[i]);
            m_vModifiedVertices.push_back(m_vROIVertices[i]);
            m_vModifiedUVs.push_back(m_vROIUVs[i]);
        }
    }
}

// Works like the uniform pass, but interior vertices move toward a mean value centroid with a
// weight scaled by their cell area. That factor is the disc area over the Voronoi area, divided by
// its mean over the region and capped at 1, so vertices with large cells move less.
void SmoothBrushTool::ApplyMeanValueSmoothing()
{
    const size_t n = m_vROIVertices.size();
    const float fRadius = m_pStamp->GetShapeParameter();
    const float fDiscArea = kPi * fRadius * fRadius;
    // -1 marks a vertex without a usable area factor, which later falls back to the one-ring
    // centroid and its plain weight.
    std::vector<float> vWeight(n), vArea(n, -1.0f);
    std::vector<char> vBoundary(n), vFrozen(n);
    int k = 0;
    double dSum = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const unsigned vID = m_vROIVertices[i];
        vBoundary[i] = m_pMesh->IsVertexFlagSet(vID, kBoundaryBit) ? 1 : 0;
        vWeight[i] = GetWeight(m_vROIUVs[i]);
        vFrozen[i] = (vBoundary[i] && m_bHoldBoundary) || vWeight[i] == 0.0f ? 1 : 0;
        if (vFrozen[i]) {
            continue;
        }
        const float a = static_cast<float>(fDiscArea / MeshUtils::GetMixedVoronoiArea(*m_pMesh, vID));
        // A cell of zero area makes the quotient infinite, and one such value would spoil the sum
        // for the whole region.
        if (std::isfinite(a)) {
            vArea[i] = a;
            ++k;
            dSum += a;
        }
    }
    if (k > 0) {
        const float fDiv = static_cast<float>(dSum / k);
        fcASSERT_AS(std::isfinite(fDiv), "_finite(fDiv)");
        const float fExcess = static_cast<float>(n) / fDiscArea;
        for (size_t i = 0; i < n; ++i) {
            if (vFrozen[i] || vArea[i] == -1.0f) {
                continue;
            }
            // Quotients of 50, 100 and 150 have the mean 100 and give 0.5, 1 and 1.5, the last
            // being capped at 1. A factor of zero, or one above the number of region vertices per
            // unit of disc area, gets the marker again.
            const float fRaw = vArea[i] / fDiv;
            const float fClamped = std::max(0.0f, std::min(1.0f, fRaw));
            vArea[i] = (fClamped == 0.0f || fRaw > fExcess) ? -1.0f : fClamped;
        }
    } else {
        // With no finite quotient there is no mean to divide by, so a factor of 1 leaves the brush
        // weight unscaled.
        std::fill(vArea.begin(), vArea.end(), 1.0f);
    }
    std::vector<Wm4::Vector3f> vNew(n);
    for (int nRound = 0; nRound < kRounds; ++nRound) {
        for (size_t i = 0; i < n; ++i) {
            if (vFrozen[i]) {
                continue;
            }
            const unsigned vID = m_vROIVertices[i];
            Wm4::Vector3f c;
            float s = vWeight[i];
            if (vBoundary[i]) {
                c = MeshUtils::GetBoundaryNeighbourCentroid(*m_pMesh, vID, true);
            } else if (vArea[i] != -1.0f) {
                c = MeshUtils::GetMeanValueCentroid(*m_pMesh, vID);
                // For example, a factor of 0.5 with a brush weight of 0.2 moves the vertex a tenth
                // of the way.
                s = vArea[i] * vWeight[i];
            } else {
                c = MeshUtils::GetOneRingCentroid(*m_pMesh, vID);
            }
            vNew[i] = s * c + (1.0f - s) * PositionOf(*m_pMesh, vID);
        }
        // As in the uniform pass, positions are written only after the whole round has been
        // computed.
        for (size_t i = 0; i < n; ++i) {
            if (vFrozen[i]) {
                continue;
            }
            const unsigned vID = m_vROIVertices[i];
            m_pScreenBounds->AddPoint(PositionOf(*m_pMesh, vID));
            m_pChangeTracker->SetVertex(vID, vNew[i]);
            m_pScreenBounds->AddPoint(vNew[i]);
            m_vModifiedVertices.push_back(vID);
            m_vModifiedUVs.push_back(m_vROIUVs[i]);
        }
    }
}

void SmoothBrushTool::CommitStroke()
{
    if (m_pTarget == nullptr) {
        return;
    }
    if (m_pChangeTracker->GetRecords().empty()) {
        // A stroke that moved nothing leaves no undo step.
        m_pTarget->CancelExternalChange();
        return;
    }
    auto pChange = std::make_shared<xgm::VertexChange>();
    // The change is filled before the tracker is reset, since the reset drops its records. The
    // target call then closes what BeginExternalChange opened on mouse down; the branch above
    // closes it by cancelling.
    m_pChangeTracker->GetChange(*pChange);
    m_pChangeTracker->Reset();
    m_pTarget->EndExternalVertexChange(pChange, true);
    PushInteractionGuard();
}

// ---- input -----------------------------------------------------------------------------------

InteractionResult SmoothBrushTool::OnMouseDown(const MouseEvent& event)
{
    std::shared_ptr<InteractionHandler> pSelf = std::static_pointer_cast<SmoothBrushTool>(shared_from_this());
    // A stroke starts only on a hit. The tracker is emptied first so that it records this stroke
    // alone. No vertex moves here, as the smoothing waits for PreRenderUpdate.
    if (event.bLeft && event.bRayValid && UpdateBrushHit(event.vRayOrigin, event.vRayDirection)) {
        m_bStrokeActive = true;
        m_pChangeTracker->Reset();
        m_pTarget->BeginExternalChange();
        return InteractionResult::MakeCapture(pSelf);
    }
    if (event.bRight) {
        m_bStrengthDrag = true;
        m_vStrengthDragPrev = event.vPosition;
        return InteractionResult::MakeCapture(pSelf);
    }
    return InteractionResult();
}

InteractionResult SmoothBrushTool::OnMouseDrag(const MouseEvent& event)
{
    if (event.bLeft) {
        // Only moves the brush; off the mesh the event isn't handled, but the stroke stays active.
        return event.bRayValid && UpdateBrushHit(event.vRayOrigin, event.vRayDirection)
                   ? InteractionResult(InteractionResult::Handled)
                   : InteractionResult();
    }
    if (event.bRight && m_bStrengthDrag) {
        // Right raises the strength and a growing y lowers it: dx 30 with dy -20 adds 50 times
        // 0.002, or 0.1. The previous position is renewed each time, so only the latest movement
        // counts.
        const float dx = event.vPosition.X() - m_vStrengthDragPrev.X();
        const float dy = event.vPosition.Y() - m_vStrengthDragPrev.Y();
        m_vStrengthDragPrev = event.vPosition;
        // Live, without a parameter snapshot: the drag is no undo step.
        m_fStrength = std::max(0.0001f, std::min(1.0f, m_fStrength + (dx - dy) * 0.002f));
        m_pPreviewTexture->Invalidate();
        m_BrushChangedSignal.Emit();
        return InteractionResult(InteractionResult::Handled);
    }
    return InteractionResult();
}

InteractionResult SmoothBrushTool::OnMouseUp(const MouseEvent&)
{
    // The commit comes before the flag is cleared, and a stroke takes precedence over a strength
    // drag.
    if (m_bStrokeActive) {
        CommitStroke();
        m_bStrokeActive = false;
        return InteractionResult(InteractionResult::Handled);
    }
    if (m_bStrengthDrag) {
        m_bStrengthDrag = false;
        return InteractionResult(InteractionResult::Handled);
    }
    return InteractionResult();
}

InteractionResult SmoothBrushTool::OnMouseMove(const MouseEvent& event)
{
    // Hovering places the brush as a stroke does, so the footprint follows the cursor before any
    // button is pressed.
    return event.bRayValid && UpdateBrushHit(event.vRayOrigin, event.vRayDirection)
               ? InteractionResult(InteractionResult::Handled)
               : InteractionResult();
}

InteractionResult SmoothBrushTool::OnMouseWheel(const SlideEvent& event)
{
    if (event.bCtrl) {
        SetStrength(GetStrength() + (event.fAmount > 0.0f ? 0.02f : -0.02f));
    } else {
        // The factors are inverses, so a notch up and a notch down cancel out unless SetSize hits
        // a limit in between.
        SetSize(GetSize() * (event.fAmount > 0.0f ? 1.1f : 0.9090909f));
        m_bExpMapValid = false;
    }
    m_BrushChangedSignal.Emit();
    return InteractionResult(InteractionResult::Handled);
}

InteractionResult SmoothBrushTool::OnKeyEvent(const KeyEvent& event)
{
    // Only keys without a code of their own are compared by character. The setter clamps, so
    // repeated presses stop at the size limits.
    if (event.nCode == KeyEvent::NoCode && event.cCharacter == ']') {
        SetSize(m_fSize * 1.1f);
        return InteractionResult(InteractionResult::Handled);
    }
    if (event.nCode == KeyEvent::NoCode && event.cCharacter == '[') {
        SetSize(m_fSize / 1.1f);
        return InteractionResult(InteractionResult::Handled);
    }
    return InteractionResult();
}

// ---- drawing ---------------------------------------------------------------------------------

void SmoothBrushTool::Render(Renderer* pRenderer)
{
    const std::shared_ptr<SceneRenderer> pSceneRenderer = GetSceneRenderer();
    const std::shared_ptr<MeshSORenderer> pMeshRenderer =
        pSceneRenderer != nullptr && m_pTarget != nullptr
            ? std::dynamic_pointer_cast<MeshSORenderer>(pSceneRenderer->FindSORenderer(m_pTarget))
            : nullptr;
    if (pMeshRenderer == nullptr) {
        return;
    }
    BrushTargetPass pass;
    // Declared outside the condition because the pass keeps a pointer to it, which must stay valid
    // until RenderBrushTarget returns.
    xgm::ScreenBoundsAccumulator region;
    if (HasChangedRegion()) {
        region = *m_pScreenBounds;
        pass.pRedrawRegion = &region;
    }
    RenderBrushTarget(pRenderer, *pMeshRenderer, pass);
}

void SmoothBrushTool::RenderOverlay(Renderer*)
{
    if (!m_bBrushFrameValid || m_pMesh == nullptr) {
        return;
    }
    xgm::IGLApi& gl = xgm::GL();
    // The early return lies before this push, so each push meets its pop at the end.
    PushBlendedPreviewState();
    m_pPreviewTexture->Update(m_pPreviewStamp, std::sqrt(m_fStrength));
    // A uv coordinate equal to the brush size, multiplied by this factor, gives 0.5, so the image
    // spans the brush whatever its size.
    m_pPreviewTexture->Bind(0.5f / m_fSize);
    // The highlight fades to 0.3 during a stroke, leaving the surface being smoothed visible.
    gl.Color4f(1.0f, 1.0f, 1.0f, m_bStrokeActive ? 0.3f : 1.0f);
    gl.Begin(GL_TRIANGLES);
    for (unsigned tID : m_vFootprintTriangles) {
        // The footprint list may be older than the mesh, so triangles that no longer exist are
        // left out.
        if (!m_pMesh->IsTriangle(tID)) {
            continue;
        }
        unsigned nTri[3];
        m_pMesh->GetTriangle(tID, nTri);
        for (unsigned vID : nTri) {
            Wm4::Vector3f p, nrm;
            m_pMesh->GetVertex(vID, p, &nrm);
            const Wm4::Vector2f uv = UVOf(vID);
            gl.TexCoord2f(uv.X(), uv.Y());
            gl.Normal3fv(nrm);
            gl.Vertex3fv(p);
        }
    }
    gl.End();
    m_pPreviewTexture->Unbind();
    PopBlendedPreviewState();
}

}  // namespace fc
