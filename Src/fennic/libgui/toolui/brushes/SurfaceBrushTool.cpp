/*
 * Sculpts one mesh along a stroke: pointer events become samples, samples move the brush
 * positions, and RunStrokeStep turns those positions into one surface region, or two with
 * symmetry. A press opens the stroke, TakeStrokeSample divides long moves, and ApplySurfaceBrush
 * deforms the regions, refines them and renews the normals. m_bSamplePending links the halves:
 * input sets it, and the step stamps or drops the sample and clears it. In displacement mode the
 * moves stay in a separate layer until EndStroke bakes them. BindSurface ties mesh, tracker, map
 * and layer together, so they must be replaced together.
 */
#include "libgui/toolui/brushes/SurfaceBrushTool.h"

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>

#include "BrushTools/BrushSettingsManager.h"
#include "BrushTools/DrawPlaneGrid.h"
#include "Brushes/AlignFrameToViewUp.h"
#include "Brushes/BrushContext.h"
#include "Brushes/BrushOperationUV.h"
#include "Core/MeshToolsAssert.h"
#include "Core/ToolManager.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "base/DebugAssert.h"
#include "libraries/PersistentBrushSettingsManager.h"
#include "geometry/FalloffStamps.h"
#include "geometry/TexturedStampUV.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/renderers/BrushTargetPass.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "mesh/changes/MeshChange.h"
#include "mesh/core/MeshChangeTracker.h"
#include "mesh/core/MeshDisplacement.h"
#include "mesh/core/MeshIndexUtil.h"
#include "mesh/core/MeshPolygons.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshExpMap.h"
#include "mesh_processing/MeshRefinement.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "platform/DebugOutput.h"
#include "platform/GLApi.h"
#include "core/InputEvent.h"
#include "spatial/IMeshOctree.h"
#include "sg/Renderer.h"
#include "spatial/ViewFrustum.h"
#include "libgui/toolui/brushes/SurfaceBrushToolUI.h"

namespace fc {

namespace {

// Stands for "no triangle": triangle variables start with it before a query, and
// GatherROITriangles tests for it before reading a group.
constexpr unsigned kInvalid = 0xFFFFFFFFu;
constexpr float kPi = 3.14159265358979324f;
// The samples of a stroke lie at most this fraction of the brush radius
// apart on the surface, and one move adds at most kMaxPathSteps of them.
constexpr float kPathStepFraction = 0.25f;
constexpr int kMaxPathSteps = 32;

double SecondsSince(const std::chrono::steady_clock::time_point& start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

float Clamp01(float f) { return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f); }

// Triangles of one face group (restrict to group).
class GroupROIFilter : public xgm::ValidityFunction<unsigned>
{
public:
    GroupROIFilter(const xgm::VFTriangleMesh* pMesh, unsigned nGroup) : m_pMesh(pMesh), m_nGroup(nGroup) {}
    bool IsValid(const unsigned& tID) override
    {
        // The ID is checked first, so the group is read only for a triangle that exists.
        return m_pMesh->IsTriangle(tID) && m_pMesh->GetTriangleGroup(tID) == m_nGroup;
    }

private:
    const xgm::VFTriangleMesh* m_pMesh;
    unsigned m_nGroup;
};

}  // namespace

// ---- construction -------------------------------------------------------------------------

SurfaceBrushTool::SurfaceBrushTool()
    : m_pExpMap(std::make_unique<xgm::MeshExpMap>()),
      m_pTexturedStamp(std::make_shared<xgm::TexturedStampUV>(nullptr)),
      m_pRefinementFalloff(std::make_shared<xgm::WyvillDiscStampUV>(1.0f, 0.4f))
{
    m_pRefinementFalloff = std::make_shared<xgm::WyvillDiscStampUV>(1.0f, 0.5f);

    ToolParameterSet* pSet = GetParameterSet();
    AddFilterFlagParameters(*pSet, false);
    AddFilterGroup(*pSet);
    AddRefinementParameters(*pSet);
    AddSymmetryPlaneParameters(*pSet, [this](const Wm4::Vector3f& v) { SetMirrorPlaneNormal(v); });
}

SurfaceBrushTool::~SurfaceBrushTool()
{
    // The mesh was given a raw pointer to the displacement layer. It has to be taken back here,
    // before the member frees the layer, because the mesh can outlive the tool.
    if (m_pMesh != nullptr && m_pDisplacement != nullptr && m_bDisplacementAttached) {
        m_pMesh->RemoveVertexAttribute(m_pDisplacement.get());
    }
}

BrushSettingsManager* SurfaceBrushTool::Shared() const
{
    // The manager's settings win over the process-wide instance. Callers dereference the result
    // without a test, so one of the two has to exist.
    if (BrushSettingsManager* pSettings = ManagerBrushSettings()) {
        return pSettings;
    }
    return PersistentBrushSettingsManager::GetSharedInstance().get();
}

void SurfaceBrushTool::LoadOwnSettings()
{
    BrushSettingsManager* pShared = Shared();
    // This flag decides in UpdateMirrorSide whether the mirrored brush is found by casting a
    // reflected ray or by reflecting the points. The textures below are cached copies that
    // OnTextureChanged renews.
    m_bMirrorByRay = pShared->GetSurfaceBrushFlag();
    m_bAlignToStroke = pShared->GetAlignToStroke();
    m_pPrimaryTexture = pShared->GetPrimaryBrushTexture();
    m_pSecondaryTexture = pShared->GetSecondaryBrushTexture();
}

void SurfaceBrushTool::AnnounceOperation()
{
    NotifyBrushChanged();
    NotifyRefinementChanged();
}

// ---- the target ----------------------------------------------------------------------------

void SurfaceBrushTool::SetTarget(std::shared_ptr<MeshSO> pTarget)
{
    TypedSculptBrushTool::SetTarget(std::move(pTarget));
    if (m_pTarget == nullptr) {
        return;
    }
    m_TextureConnection = xgm::ScopedSignalConnection(
        Shared()->GetTextureChangedSignal().Connect([this](int nWhich) { OnTextureChanged(nWhich); }));
}

void SurfaceBrushTool::OnTextureChanged(int nWhich)
{
    // 0 names the primary texture; every other value is taken as the secondary one.
    if (nWhich == 0) {
        m_pPrimaryTexture = Shared()->GetPrimaryBrushTexture();
    } else {
        m_pSecondaryTexture = Shared()->GetSecondaryBrushTexture();
    }
}

void SurfaceBrushTool::OnTargetMeshChanged()
{
    // An outside change (undo, redo, another edit) while no stroke runs: the
    // surface may have been replaced, and the tracker must start from the
    // mesh as it is now.
    if (!m_bActive || m_bStrokeActive || m_pTarget == nullptr) {
        return;
    }
    // A different mesh object invalidates everything bound to the old one, so all of it is bound
    // again. When the same object was only edited in place, restarting the tracker is enough.
    if (m_pTarget->GetSurface() == nullptr || m_pTarget->GetSurface()->GetMesh() != m_pMesh) {
        BindSurface();
    } else {
        m_pChangeTracker->BeginTracking(false);
    }
    // The regions hold vertex and triangle IDs that the change may have removed; RunStrokeStep
    // builds new ones.
    m_vROIs.clear();
    m_bBoundsReset = true;
}

// ---- life cycle ----------------------------------------------------------------------------

void SurfaceBrushTool::BindSurface()
{
    // Runs first, while m_pMesh and m_pDisplacement still belong together: the layer must be
    // removed from the mesh it was attached to, not from the one bound next.
    DetachDisplacement();
    std::shared_ptr<xgm::GSurface> pSurface = BindTargetMesh();
    m_pSurface = pSurface;
    m_pDisplacement.reset();
    StartChangeTracker(pSurface);
    m_pExpMap = std::make_unique<xgm::MeshExpMap>();
    m_vROIs.clear();
    // Without a mesh the tool is left with an empty map and no displacement layer. The press
    // handler and RunStrokeStep both test m_pMesh and then start or do nothing.
    if (m_pMesh == nullptr) {
        return;
    }
    SetOctreeTracking(true);
    m_pExpMap->SetSurface(m_pMesh);
    m_pDisplacement = std::make_unique<xgm::MeshDisplacement>(m_pMesh);
    // EndStroke depends on this: the layer's list of changed vertices tells it what to save for
    // undo before the bake.
    m_pDisplacement->SetTrackChanges(true);
}

void SurfaceBrushTool::BindForActivation()
{
    BindSurface();
    LoadSharedSettings();
}

void SurfaceBrushTool::ResetForActivation()
{
    m_bBrushPlaced = false;
    m_bPolygonsStale = false;
}

void SurfaceBrushTool::Shutdown()
{
    m_TextureConnection = xgm::ScopedSignalConnection();
    TypedSculptBrushTool::Shutdown();
}

// ---- settings ------------------------------------------------------------------------------

void SurfaceBrushTool::SetStrength(float fStrength) { SetStrengthValue(Clamp01(fStrength)); }

void SurfaceBrushTool::SetSize(float fSize)
{
    // The limits scale with m_fSizeBase. With a base of 50 the size stays within 0.0005 and 10, so
    // a request for 12 gives 10.
    SetSizeValue(std::max(m_fSizeBase * 0.00001f, std::min(m_fSizeBase * 0.2f, fSize)));
}

float SurfaceBrushTool::GetSpacing() { return ActiveSettings().fSpacing; }

void SurfaceBrushTool::SetSpacing(float fSpacing)
{
    // Clamped before the comparison, so that asking for 1.5 while the spacing is already 1 counts
    // as no change and notifies nobody.
    fSpacing = Clamp01(fSpacing);
    if (!m_bActive || fSpacing == ActiveSettings().fSpacing) {
        return;
    }
    ActiveSettings().fSpacing = fSpacing;
    NotifyBrushChanged();
}

void SurfaceBrushTool::SetAlignToStroke(bool bAlign)
{
    if (!m_bActive || bAlign == m_bAlignToStroke) {
        return;
    }
    m_bAlignToStroke = bAlign;
    // Written to the shared settings as well, because LoadOwnSettings reads the flag from there
    // and would otherwise bring the old value back.
    Shared()->SetAlignToStroke(bAlign);
    m_bBoundsReset = true;
    NotifyBrushChanged();
}

void SurfaceBrushTool::SetLazyness(float fLazyness) { SetLazynessValue(Clamp01(fLazyness)); }

void SurfaceBrushTool::ResetToDefaults()
{
    xgm::BrushSettings defaults;
    // When the active brush has no defaults, its settings stay as they are and no notification
    // goes out.
    if (!GetActiveDefaults(defaults)) {
        return;
    }
    ActiveSettings() = defaults;
    NotifyBrushChanged();
}

void SurfaceBrushTool::ResetRefinementDefaults()
{
    xgm::BrushSettings defaults;
    if (!GetActiveDefaults(defaults)) {
        return;
    }
    ActiveSettings() = defaults;
    NotifyRefinementChanged();
}

// ---- symmetry plane ------------------------------------------------------------------------

void SurfaceBrushTool::ITransformable_SetOrigin(const Wm4::Vector3f& vOrigin)
{
    // The limit applies to the squared distance, so moves shorter than about 0.00035 units are
    // treated as none.
    if ((vOrigin - m_vPlaneOrigin).SquaredLength() <= FLT_EPSILON) {
        return;
    }
    MovePlane(vOrigin, m_mPlaneRotation);
}

void SurfaceBrushTool::ITransformable_SetRotation(const Wm4::Matrix3f& mRotation)
{
    if (mRotation == m_mPlaneRotation) {
        return;
    }
    MovePlane(m_vPlaneOrigin, mRotation);
}

void SurfaceBrushTool::SetMirrorPlaneNormal(const Wm4::Vector3f& vNormal)
{
    // A vector this short gives no usable direction, so the plane keeps its rotation.
    if (vNormal.Length() < 1e-8f) {
        return;
    }
    // The rotation is measured from the reference frame's Z axis, not from the plane's present
    // one. The result therefore depends on the normal alone, and successive calls do not add up.
    ITransformable_SetRotation(RotationBetween(ReferenceFrame().GetZAxis(), vNormal));
}

// ---- input ---------------------------------------------------------------------------------

InteractionResult SurfaceBrushTool::OnMouseMove(const MouseEvent& event)
{
    SelectBrush(event.bShift);
    m_bInvert = event.bCtrl;
    if (event.bRayValid) {
        PlaceBrushAt(event.vPosition, event.vRayOrigin, event.vRayDirection);
    }
    return InteractionResult(InteractionResult::Handled);
}

InteractionResult SurfaceBrushTool::OnMouseDown(const MouseEvent& event)
{
    if (event.bLeft) {
        m_fPressure = event.fPressure;
        SelectBrush(event.bShift);
        // The stroke starts only with an active tool, a mesh, an operation and a valid ray. The
        // pointer is captured either way, so later drags still arrive here; with no stroke
        // running, AddStrokeSample only takes over their pressure.
        if (m_bActive && m_pMesh != nullptr && ActiveOperation() != nullptr && event.bRayValid) {
            PlaceBrushAt(event.vPosition, event.vRayOrigin, event.vRayDirection);
            m_vLazyPoint = event.vPosition;
            m_bStrokeActive = true;
            // These two flags together mark the press sample: RunStrokeStep recognises it by
            // "pending, but no first stamp yet" and does not hold it to the spacing.
            m_bFirstStampDone = false;
            m_bSamplePending = true;
            m_StrokeSamples.BeginStroke();
            BrushStrokeSample press;
            press.vScreen = event.vPosition;
            press.vRayOrigin = event.vRayOrigin;
            press.vRayDirection = event.vRayDirection;
            press.fPressure = event.fPressure;
            // The press is the start of the path, so that the first drag sample can be divided all
            // the way back to it.
            NoteStrokePathPoint(press);
            m_nPathSamplesQueued = 0;
            m_fDistanceSinceStamp = 0.0f;
            m_vStrokeDirection = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
            ChooseDisplacementMode();
            // Ctrl is read at the press and holds for the whole stroke, since the drag handler
            // does not touch the flag; EndStroke clears it.
            m_bInvert = event.bCtrl;
            m_pTarget->BeginExternalChange();
        }
        std::shared_ptr<InteractionHandler> pSelf =
            std::static_pointer_cast<SurfaceBrushTool>(shared_from_this());
        return InteractionResult::MakeCapture(pSelf);
    }
    if (event.bRight) {
        m_bStrengthDrag = true;
        m_vStrengthDragPrev = event.vPosition;
        std::shared_ptr<InteractionHandler> pSelf =
            std::static_pointer_cast<SurfaceBrushTool>(shared_from_this());
        return InteractionResult::MakeCapture(pSelf);
    }
    return InteractionResult();
}

InteractionResult SurfaceBrushTool::OnMouseDrag(const MouseEvent& event)
{
    if (event.bLeft) {
        NoteStrokeMotion();
        return AddStrokeSample(event);
    }
    if (event.bRight && m_bStrengthDrag) {
        const float dx = event.vPosition.X() - m_vStrengthDragPrev.X();
        const float dy = event.vPosition.Y() - m_vStrengthDragPrev.Y();
        m_vStrengthDragPrev = event.vPosition;
        // Pixel y grows downwards, so moving right or up raises the strength. 100 pixels to the
        // right add 0.2, and so do 50 to the right together with 50 up. SetStrength clamps the sum
        // to 0..1.
        SetStrength(GetStrength() + (dx - dy) * 0.002f);
        return InteractionResult(InteractionResult::Handled);
    }
    return InteractionResult();
}

InteractionResult SurfaceBrushTool::AddStrokeSample(const MouseEvent& event)
{
    {
        // With no stroke or no usable ray only the pressure is kept; no sample enters the queue.
        if (!m_bStrokeActive || !event.bRayValid) {
            m_fPressure = event.fPressure;
            return InteractionResult(InteractionResult::Handled);
        }
        Wm4::Vector3f vOrigin = event.vRayOrigin;
        Wm4::Vector3f vDirection = event.vRayDirection;
        Wm4::Vector2f vPoint = event.vPosition;
        // Capped at 0.9 so that the brush still follows: the weight of the old point is then about
        // 0.95, and each sample closes about 5% of the gap. At a full 1 the brush would never
        // leave the press point.
        const float fLazy = std::min(m_fLazyness, 0.9f);
        if (fLazy > 0.0f) {
            const float fWeight = std::sqrt(fLazy);
            // Blends the pointer with the previous smoothed point. A lazyness of 0.25 gives a
            // weight of 0.5, so the brush moves half of the way to the pointer. The event's ray no
            // longer fits the blended pixel, so a new one is taken from the camera.
            vPoint = event.vPosition * (1.0f - fWeight) + m_vLazyPoint * fWeight;
            m_vLazyPoint = vPoint;
            std::shared_ptr<xgm::Camera> pCamera = GetCamera();
            if (pCamera != nullptr) {
                pCamera->GetPixelRay(vPoint.X(), vPoint.Y(), vOrigin, vDirection, false);
            }
        }
        BrushStrokeSample sample;
        sample.vScreen = vPoint;
        sample.vRayOrigin = vOrigin;
        sample.vRayDirection = vDirection;
        sample.fPressure = event.fPressure;
        OfferStrokeSample(sample);
        return InteractionResult(InteractionResult::Handled);
    }
}

void SurfaceBrushTool::NoteStrokePathPoint(const BrushStrokeSample& sample)
{
    Wm4::Vector3f vCentre;
    unsigned nTriangle = kInvalid;
    m_PathSample = sample;
    // Casts the sample right away and keeps the hit as the end of the path so far. m_bPathHit
    // tells whether m_vPathHit means anything; after a miss NextSampleAlongPath does not divide
    // the move.
    m_bPathHit = CastMesh(sample.vRayOrigin, sample.vRayDirection, vCentre, m_vPathHit, nTriangle);
}

BrushStrokeSample SurfaceBrushTool::NextSampleAlongPath(const BrushStrokeSample& sample)
{
    // Every sample stamps where it lies: when the moves arrive far apart (the
    // window system merges the moves that wait while a frame is drawn, the
    // first ones after the press above all), one stamp per move would leave
    // bare surface between the stamps, or between the press's stamp and the
    // rest of the stroke. The samples between them make a fast drag stamp
    // along its whole path as a slow one does. They are made as the sample is
    // taken, against the mesh as the stamps before it left it, so that the
    // stroke does not depend on how many samples waited for a frame.
    const BrushStrokeSample from = m_PathSample;
    const bool bFromHit = m_bPathHit;
    const Wm4::Vector3f vFrom = m_vPathHit;
    // Overwrites the path end with the new sample's own cast, which is why the old sample, hit
    // flag and hit point were copied just before.
    NoteStrokePathPoint(sample);
    // Where the surface under the path jumps (over an edge onto a face
    // further back) no division brings the samples near: each sample is
    // divided once.
    if (m_nPathSamplesQueued > 0) {
        --m_nPathSamplesQueued;
        return sample;
    }
    if (!bFromHit || !m_bPathHit || sample.bAtPoint) {
        return sample;
    }
    const float fSpacing = 2.0f * ActiveSettings().fSpacing * m_fSize;
    // At most a quarter of the brush size, or half the stamp spacing where that is larger. With
    // size 2 and spacing 0.5 the stamps lie 2 apart and the step is max(0.5, 1) = 1; with spacing
    // 0 it is 0.5.
    const float fStep = std::max(kPathStepFraction * m_fSize, 0.5f * fSpacing);
    // Across the ray: a ray that meets the raised flank of the stroke, or a
    // face further back, moves the hit in depth without moving the brush
    // along the path.
    Wm4::Vector3f vView = sample.vRayDirection;
    vView.Normalize();
    const Wm4::Vector3f vMove = m_vPathHit - vFrom;
    // Removes the part of the move that runs along the ray. A move of (3, 0, 4) seen along Z
    // counts as 3, not 5.
    const float fDistance = (vMove - vMove.Dot(vView) * vView).Length();
    // Written as negated comparisons so that a NaN distance or step also leaves the sample
    // undivided.
    if (!(fStep > 0.0f) || !(fDistance > fStep)) {
        return sample;
    }
    // A distance of 3.2 with step 1 gives 4 parts. At the limit of 32 the parts simply grow
    // longer, which bounds the work one move can cause.
    const int nSteps = std::min(kMaxPathSteps, static_cast<int>(std::ceil(fDistance / fStep)));
    auto between = [&](int i) {
        const float t = static_cast<float>(i) / static_cast<float>(nSteps);
        BrushStrokeSample s = sample;
        s.vScreen = from.vScreen * (1.0f - t) + sample.vScreen * t;
        s.fPressure = from.fPressure * (1.0f - t) + sample.fPressure * t;
        // The rays between the two: through the points between theirs.
        s.vRayOrigin = from.vRayOrigin * (1.0f - t) + sample.vRayOrigin * t;
        // Both directions are brought to unit length before blending; otherwise the longer one
        // would pull the in-between rays towards itself.
        Wm4::Vector3f vFromDirection = from.vRayDirection;
        vFromDirection.Normalize();
        s.vRayDirection = vFromDirection * (1.0f - t) + vView * t;
        s.vRayDirection.Normalize();
        return s;
    };
    // The sample itself comes last; it is near the one before it by then.
    m_StrokeSamples.PushFront(sample);
    // Pushed in descending order, because each push goes to the front. With 4 parts the queue then
    // reads part 2, part 3, the sample, while part 1 is returned at once.
    for (int i = nSteps - 1; i >= 2; --i) {
        m_StrokeSamples.PushFront(between(i));
    }
    // Counts the queued parts including the sample itself, 3 in the case of 4 parts. Each one
    // passes through this method later and lowers the count instead of being divided again.
    m_nPathSamplesQueued = nSteps - 1;
    const BrushStrokeSample first = between(1);
    // The sample was noted as the path end above, but the stroke has only got as far as the first
    // part, so the path end is set back to there.
    NoteStrokePathPoint(first);
    return first;
}

InteractionResult SurfaceBrushTool::OnMouseUp(const MouseEvent& event)
{
    if (event.bLeft) {
        SelectBrush(event.bShift);
        if (m_bStrokeActive) {
            EndStroke();
            return InteractionResult(InteractionResult::Handled);
        }
        return InteractionResult();
    }
    if (m_bStrengthDrag) {
        m_bStrengthDrag = false;
        return InteractionResult(InteractionResult::Handled);
    }
    return InteractionResult();
}

InteractionResult SurfaceBrushTool::OnMouseHeld(const MouseEvent& event)
{
    // Only with flow switched on does a resting button add samples; otherwise the event is left to
    // other handlers.
    if (event.bLeft && GetFlow()) {
        // The held button stamps where the pointer rests, one sample at a time.
        if (!TakeRestingTick()) {
            return InteractionResult(InteractionResult::Handled);
        }
        return AddStrokeSample(event);
    }
    return InteractionResult();
}

InteractionResult SurfaceBrushTool::OnMouseWheel(const SlideEvent& event)
{
    return SculptBrushToolUI::WheelBrush(*this, event);
}

InteractionResult SurfaceBrushTool::OnKeyEvent(const KeyEvent& event)
{
    if (event.nCode == KeyEvent::NoCode) {
        switch (event.cCharacter) {
            case ']':
                SetSize(m_fSize * 1.1f);
                return InteractionResult(InteractionResult::Handled);
            case '[':
                SetSize(m_fSize / 1.1f);
                return InteractionResult(InteractionResult::Handled);
            case 'R':
            case 'r':
                SetEnableRefinement(!GetEnableRefinement());
                return InteractionResult(InteractionResult::Handled);
            default:
                return InteractionResult();
        }
    }
    if (event.nCode == KeyEvent::ShiftPressed || event.nCode == KeyEvent::ShiftReleased) {
        // The brush is not switched in the middle of a stroke, so the key is passed on until the
        // stroke ends.
        if (m_bStrokeActive) {
            return InteractionResult();
        }
        SelectBrush(event.nCode == KeyEvent::ShiftPressed);
        if (m_bBrushPlaced) {
            // A key event brings no ray, so the brush is placed again with the last one from the
            // pointer. Without this the newly selected brush would wait for the next mouse move.
            PlaceBrushAt(m_vLastScreenPoint, m_vLastRayOrigin, m_vLastRayDirection);
        }
        return InteractionResult(InteractionResult::Handled);
    }
    return InteractionResult();
}

void SurfaceBrushTool::Render(Renderer* pRenderer)
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    const auto pContext =
        pManager != nullptr ? std::dynamic_pointer_cast<SceneUIContext>(pManager->GetContext()) : nullptr;
    const std::shared_ptr<ToolManagerInputHandler> pInput =
        pContext != nullptr ? pContext->GetToolManagerInputHandler() : nullptr;
    if (pInput != nullptr) {
        if (auto pUI = std::dynamic_pointer_cast<SurfaceBrushToolUI>(
                pInput->FindActiveToolUI(std::static_pointer_cast<Tool>(shared_from_this())))) {
            // The shared flag is read at every draw, so showing or hiding the plane widget needs
            // no signal of its own.
            if (Shared()->IsEditingSymmetryPlane()) {
                pUI->ShowSymmetryPlaneWidget();
            } else {
                pUI->HideSymmetryPlaneWidget();
            }
        }
    }
    const std::shared_ptr<SceneRenderer> pSceneRenderer = GetSceneRenderer();
    const std::shared_ptr<MeshSORenderer> pMeshRenderer =
        pSceneRenderer != nullptr && m_pTarget != nullptr
            ? std::dynamic_pointer_cast<MeshSORenderer>(pSceneRenderer->FindSORenderer(m_pTarget))
            : nullptr;
    if (pMeshRenderer == nullptr) {
        return;
    }
    BrushTargetPass pass;
    pass.bSymmetric = m_bSymmetric;
    pass.planeFrame = m_PlaneFrame;
    pass.mPlaneRotation = m_mPlaneRotation;
    // Declared outside the block below because the pass keeps its address, which must stay valid
    // until RenderBrushTarget returns.
    xgm::ScreenBoundsAccumulator region;
    if (HasChangedRegion()) {
        if (pRenderer != nullptr && pRenderer->GetCamera() != nullptr) {
            region.SetView(pRenderer->GetCamera()->ComputeWorldToScreen());
        }
        GetChangedRegion(region);
        pass.pRedrawRegion = &region;
    }
    RenderBrushTarget(pRenderer, *pMeshRenderer, pass);
    // Only a draw into the frame cache uses up the changed region. After any other draw the region
    // stays pending, since the cached picture does not contain it yet.
    if (pRenderer != nullptr && pRenderer->m_bRenderingToFrameCache) {
        OnChangedRegionDrawn();
    }
}

void SurfaceBrushTool::RenderOverlay(Renderer*)
{
    xgm::IGLApi& gl = xgm::GL();
    // Saves the state groups changed below; the matching PopAttrib is at the end, so a return
    // added in between would leave the attribute stack unbalanced.
    gl.PushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_POINT_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT);
    gl.Disable(GL_LIGHTING);

    // The symmetry plane while it is edited: a grey grid of 31 lines each way.
    if (Shared()->IsEditingSymmetryPlane()) {
        gl.LineWidth(1.0f);
        gl.Color4f(0.5f, 0.5f, 0.5f, 1.0f);
        DrawPlaneGrid(m_PlaneFrame, 30, 0.1f);
    }

    if (m_bBrushPlaced) {
        // Red where the region lies, grey at the raw hit when it is apart from it.
        gl.Disable(GL_DEPTH_TEST);
        gl.PointSize(5.0f);
        gl.Begin(GL_POINTS);
        gl.Color4f(1.0f, 0.0f, 0.0f, 1.0f);
        gl.Vertex3fv(m_vPrevPosition);
        if (m_bSymmetric) {
            gl.Vertex3fv(m_vMirrorPrevPosition);
        }
        gl.Color4f(0.5f, 0.5f, 0.5f, 1.0f);
        // The limit is a squared length: the grey point appears once the hit lies more than 0.01
        // away from the brush position.
        if ((m_vHitPoint - m_vPrevPosition).SquaredLength() > 0.0001f) {
            gl.Vertex3fv(m_vHitPoint);
        }
        if (m_bSymmetric && (m_vMirrorHitPoint - m_vMirrorPrevPosition).SquaredLength() > 0.0001f) {
            gl.Vertex3fv(m_vMirrorHitPoint);
        }
        gl.End();

        // The brush circle in the first region's stamp frame.
        if (!m_vROIs.empty()) {
            const xgm::Frame3f& frame = m_vROIs[0].frame;
            gl.Enable(GL_BLEND);
            gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            gl.Color4f(0.4f, 0.4f, 0.4f, 0.7f);
            gl.Begin(GL_LINE_LOOP);
            for (int k = 0; k < 32; ++k) {
                // 32 points spaced evenly around the circle: k = 0 lies on the frame's X axis and
                // k = 8, a quarter turn, on its Y axis.
                const float a = 2.0f * kPi * static_cast<float>(k) / 32.0f;
                gl.Vertex3fv(frame.GetOrigin() + m_fSize * (std::cos(a) * frame.GetAxisX() +
                                                                   std::sin(a) * frame.GetAxisY()));
            }
            gl.End();
        }
    }
    gl.PopAttrib();
}

bool SurfaceBrushTool::AddOverlayScreenBounds(xgm::ScreenBoundsAccumulator& bounds)
{
    // False reports that the bounds do not cover the overlay, because the plane grid is not
    // measured here. Without a placed brush the answer is true with nothing added, as nothing is
    // drawn then.
    if (Shared()->IsEditingSymmetryPlane()) {
        return false;
    }
    if (!m_bBrushPlaced) {
        return true;
    }
    // As RenderOverlay draws them.
    bounds.AddPoint(m_vPrevPosition);
    bounds.AddPoint(m_vHitPoint);
    if (m_bSymmetric) {
        bounds.AddPoint(m_vMirrorPrevPosition);
        bounds.AddPoint(m_vMirrorHitPoint);
    }
    if (!m_vROIs.empty()) {
        const Wm4::Vector3f vCentre = m_vROIs[0].frame.GetOrigin();
        const float r = m_fSize;
        // A box of the brush size around the centre holds the circle however its frame is turned,
        // so the axes need not be looked at.
        bounds.AddBox(Wm4::AxisAlignedBox3f(vCentre.X() - r, vCentre.X() + r, vCentre.Y() - r, vCentre.Y() + r,
                                            vCentre.Z() - r, vCentre.Z() + r));
    }
    return true;
}

// ---- placing the brush ---------------------------------------------------------------------

bool SurfaceBrushTool::FindBrushHit(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection,
                                    Wm4::Vector3f& vBrushPoint, Wm4::Vector3f& vHit, unsigned& nTriangle,
                                    Wm4::Vector3f& vNormal)
{
    if (!CastMesh(vOrigin, vDirection, vBrushPoint, vHit, nTriangle)) {
        return false;
    }
    vNormal = MeshUtils::GetInterpolatedNormal(*m_pMesh, nTriangle, vHit);
    return true;
}

void SurfaceBrushTool::PlaceBrushAt(const Wm4::Vector2f& vScreen, const Wm4::Vector3f& vOrigin,
                                    const Wm4::Vector3f& vDirection)
{
    m_vLastScreenPoint = vScreen;
    m_vStrokeScreenPoint = vScreen;
    m_vLastRayOrigin = vOrigin;
    m_vLastRayDirection = vDirection;
    m_fDistanceSinceStamp = 0.0f;
    m_fScreenDistanceSinceTurn = 0.0f;

    Wm4::Vector3f vBrushPoint;
    Wm4::Vector3f vHit;
    Wm4::Vector3f vNormal;
    unsigned nTriangle = kInvalid;
    const bool bHit = FindBrushHit(vOrigin, vDirection, vBrushPoint, vHit, nTriangle, vNormal);
    if (!bHit) {
        // Off the mesh the brush is put on the plane given by CastBrushPlane, so it keeps
        // following the pointer instead of stopping at the silhouette.
        vBrushPoint = CastBrushPlane(vOrigin, vDirection);
        vHit = vBrushPoint;
    }
    m_vHitPoint = vHit;

    SetBrushFrame(vBrushPoint, vDirection);

    const Wm4::Vector3f vProjected = bHit ? vBrushPoint : CastBrushPlane(vOrigin, vDirection);
    // Previous and current position start out equal. RunStrokeStep builds its region at the
    // previous one, so a press is stamped exactly where it lies, and the first segment has length
    // 0.
    m_vPrevPosition = vProjected;
    m_vCurPosition = vProjected;
    m_vDirectionAnchor = vProjected;
    if (m_bSymmetric) {
        m_vMirrorPrevPosition = Reflect(m_vPrevPosition);
        m_vMirrorCurPosition = Reflect(m_vCurPosition);
        UpdateMirrorSide(bHit, vOrigin, vDirection);
        // UpdateMirrorSide may have found the mirrored point by ray, which differs from the plain
        // reflection on an uneven mesh. Making both positions equal gives the mirrored side a
        // segment of length 0 as well.
        m_vMirrorPrevPosition = m_vMirrorCurPosition;
    }
    m_bBrushPlaced = true;
}

void SurfaceBrushTool::UpdateMirrorSide(bool bHit, const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection)
{
    // Casting the reflected ray puts the mirrored brush on the real surface even where the mesh is
    // not symmetric. The previous position then takes the last mirrored hit, so the mirrored side
    // has a path of its own.
    if (bHit && m_bMirrorByRay) {
        const Wm4::Vector3f vMirrorOrigin = Reflect(vOrigin);
        const Wm4::Vector3f vMirrorDirection = ReflectVector(vDirection);
        Wm4::Vector3f vBrushPoint;
        Wm4::Vector3f vHit;
        Wm4::Vector3f vNormal;
        unsigned nTriangle = kInvalid;
        if (FindBrushHit(vMirrorOrigin, vMirrorDirection, vBrushPoint, vHit, nTriangle, vNormal)) {
            m_vMirrorPrevPosition = m_vMirrorCurPosition;
            m_vMirrorCurPosition = vBrushPoint;
            m_vMirrorHitPoint = vHit;
            return;
        }
    }
    // Used when ray mirroring is off, when the main ray missed, or when the reflected ray finds
    // nothing. All three points are plain reflections then: with the plane x = 0, (2, 1, 0)
    // becomes (-2, 1, 0), whether or not the surface passes through it.
    m_vMirrorHitPoint = Reflect(m_vHitPoint);
    m_vMirrorPrevPosition = Reflect(m_vPrevPosition);
    m_vMirrorCurPosition = Reflect(m_vCurPosition);
}

void SurfaceBrushTool::TakeStrokeSample(const BrushStrokeSample& offered)
{
    // May return an in-between sample instead of the offered one, so pressure, bookkeeping and
    // position below must all use the returned sample.
    const BrushStrokeSample sample = NextSampleAlongPath(offered);
    m_fPressure = sample.fPressure;
    m_StrokeSamples.NoteTaken(sample);
    ContinueStroke(sample.vScreen, sample.vRayOrigin, sample.vRayDirection);
}

void SurfaceBrushTool::ContinueStroke(const Wm4::Vector2f& vScreen, const Wm4::Vector3f& vOrigin,
                                      const Wm4::Vector3f& vDirection)
{
    // Sums the pixel path before the last point is overwritten; RunStrokeStep waits for more than
    // 5 pixels of it before it turns the stroke direction.
    m_fScreenDistanceSinceTurn += (vScreen - m_vStrokeScreenPoint).Length();
    m_vStrokeScreenPoint = vScreen;
    m_vLastScreenPoint = vScreen;
    m_vLastRayOrigin = vOrigin;
    m_vLastRayDirection = vDirection;
    m_bSamplePending = true;

    Wm4::Vector3f vBrushPoint;
    Wm4::Vector3f vHit;
    Wm4::Vector3f vNormal;
    unsigned nTriangle = kInvalid;
    if (!FindBrushHit(vOrigin, vDirection, vBrushPoint, vHit, nTriangle, vNormal)) {
        return;
    }
    m_vHitPoint = vHit;
    // The region is built at the previous position, so stamps trail the newest hit by one sample.
    // After a press at P, the first sample S gives previous = P and current = S, which is why
    // RunStrokeStep has to watch for a second stamp at P.
    m_vPrevPosition = m_vCurPosition;
    m_vCurPosition = vBrushPoint;
    if (m_bSymmetric) {
        UpdateMirrorSide(true, vOrigin, vDirection);
    }
}

// ---- the per-frame step --------------------------------------------------------------------

std::shared_ptr<xgm::ScalarStampUV> SurfaceBrushTool::GetActiveStamp()
{
    std::shared_ptr<xgm::ScalarStampUV> pStamp = m_bSecondary ? m_pSecondaryStamp : m_pPrimaryStamp;
    const std::shared_ptr<xgm::Image>& pTexture = m_bSecondary ? m_pSecondaryTexture : m_pPrimaryTexture;
    if (pTexture != nullptr && pStamp != nullptr) {
        // One textured stamp serves both brushes and is aimed anew at each call, so a result must
        // be used before the brush changes and this is called again.
        m_pTexturedStamp->SetBaseStamp(pStamp);
        m_pTexturedStamp->SetImage(pTexture);
        return m_pTexturedStamp;
    }
    return pStamp;
}

std::shared_ptr<xgm::ScalarStampUV> SurfaceBrushTool::GetRefinementStamp()
{
    const std::shared_ptr<xgm::BrushOperationUV> pOperation = ActiveOperation();
    // An operation that only remeshes refines under the brush's own stamp, texture included.
    if (pOperation != nullptr && pOperation->IsRemeshOnly()) {
        return GetActiveStamp();
    }
    const float fPrimaryRadius = m_pPrimaryStamp != nullptr ? m_pPrimaryStamp->GetShapeParameter() : m_fSize;
    // The refinement reaches 1.5 times the primary stamp's parameter, as 0.75 / 0.5 is 1.5: a
    // parameter of 2 gives 3. The primary stamp sets it even while the secondary brush is in use.
    m_pRefinementFalloff->SetShapeParameter(0.75f * (fPrimaryRadius / 0.5f));
    return m_pRefinementFalloff;
}

void SurfaceBrushTool::ComputeROIUVs(ROI& roi, float fRadius)
{
    m_pExpMap->Reset();
    m_pExpMap->SetPreserveDistances(false);
    m_pExpMap->SetLimitToSquare(true);
    // The map is limited to a square, whose corners lie the square root of 2 times its half side
    // from the centre. For radius 1 it must therefore reach 1.414, or the corners would stay
    // unmapped.
    m_pExpMap->Compute(roi.frame, roi.nTriangle, fRadius * 1.41421356f);
    // Read before the extra ring is added, so the region holds only the vertices of the map
    // proper. The ring's UVs go only to the mesh, further below.
    m_pExpMap->GetUVs(roi.vROIVertices, roi.vROIVertexUVs);
    m_pExpMap->ExtendByOneRing();
    for (Wm4::Vector2f& uv : roi.vROIVertexUVs) {
        // Turns the pattern by half a turn: (0.3, -0.1) becomes (-0.3, 0.1). Distances from the
        // stamp centre stay the same.
        uv = -uv;
    }
    // The refinement reads its weights at the vertex UVs. They are written
    // into the mesh only for a stamp that is about to be applied, after the
    // vertices are saved for the stroke's undo record, so that merely
    // hovering over the mesh leaves it untouched.
    if (m_bStrokeActive && m_bSamplePending && !m_bDisplacementMode) {
        std::vector<unsigned> vReached;
        std::vector<Wm4::Vector2f> vScratch;
        m_pExpMap->GetUVs(vReached, vScratch);
        // Every triangle around each reached vertex, in the same order as
        // MarkVertexTrianglesModified takes them, through one list.
        std::vector<unsigned> vAround;
        for (unsigned vID : vReached) {
            if (m_pMesh->GetVertexTriangles(vID, vAround, false)) {
                m_pChangeTracker->MarkTrianglesModified(vAround);
            }
        }
        m_pExpMap->CopyUVsToMesh(*m_pMesh);
    }
}

// Derives the triangles from the region's vertices, then thins the vertices by the active
// restrictions. vROIVertices and vROIVertexUVs are parallel arrays, so every removal has to be
// made in both; RunStrokeStep asserts that their sizes agree.
void SurfaceBrushTool::GatherROITriangles(ROI& roi)
{
    roi.vTriangles.clear();
    // The vertices of the listed triangles, ascending and each once.
    std::vector<unsigned> vCorners;
    auto cornersOf = [this, &vCorners](const std::vector<unsigned>& vTriangles, xgm::ValidityFunction<unsigned>* pFilter) {
        vCorners.clear();
        for (unsigned tID : vTriangles) {
            if (pFilter == nullptr || pFilter->IsValid(tID)) {
                const unsigned* pTri = m_pMesh->GetTriangle(tID);
                vCorners.insert(vCorners.end(), pTri, pTri + 3);
            }
        }
        // isCorner does a binary search, so the list must be sorted before it is asked.
        MeshIndexUtil::SortUniqueIDs(vCorners);
    };
    auto isCorner = [&vCorners](unsigned vID) { return std::binary_search(vCorners.begin(), vCorners.end(), vID); };
    const bool bRestrictToGroup = Shared()->GetRestrictToGroup();
    if (bRestrictToGroup && roi.nTriangle != kInvalid && m_pMesh->IsTriangle(roi.nTriangle)) {
        GroupROIFilter filter(m_pMesh, m_pMesh->GetTriangleGroup(roi.nTriangle));
        // This first, filtered gathering only serves to find the corners of the group's triangles.
        // The group is that of the triangle nearest to the brush.
        MeshIndexUtil::VerticesToTriangles(*m_pMesh, roi.vROIVertices, roi.vTriangles, nullptr, &filter);
        cornersOf(roi.vTriangles, nullptr);
        std::vector<unsigned> vKept;
        std::vector<Wm4::Vector2f> vKeptUVs;
        for (size_t i = 0; i < roi.vROIVertices.size(); ++i) {
            const unsigned vID = roi.vROIVertices[i];
            // Vertices on the border of the group are dropped too, since moving them would also
            // deform the neighbouring group. Those kept lie inside it, so the triangles around
            // them can be gathered again without a filter.
            if (isCorner(vID) && !m_pMesh->IsGroupBoundaryVertex(vID)) {
                vKept.push_back(vID);
                vKeptUVs.push_back(roi.vROIVertexUVs[i]);
            }
        }
        roi.vROIVertices.swap(vKept);
        roi.vROIVertexUVs.swap(vKeptUVs);
        roi.vTriangles.clear();
        MeshIndexUtil::VerticesToTriangles(*m_pMesh, roi.vROIVertices, roi.vTriangles);
    } else {
        MeshIndexUtil::VerticesToTriangles(*m_pMesh, roi.vROIVertices, roi.vTriangles);
    }
    if (Shared()->GetRestrictToExterior()) {
        xgm::IsOutsideTriangle outside(m_pMesh);
        cornersOf(roi.vTriangles, &outside);
        size_t nKept = 0;
        for (size_t i = 0; i < roi.vROIVertices.size(); ++i) {
            if (isCorner(roi.vROIVertices[i])) {
                // Compacts both arrays in place. nKept never passes i, so no entry is overwritten
                // before it is read: keeping entries 0 and 2 of three moves entry 2 to place 1.
                roi.vROIVertices[nKept] = roi.vROIVertices[i];
                roi.vROIVertexUVs[nKept] = roi.vROIVertexUVs[i];
                ++nKept;
            }
        }
        roi.vROIVertices.resize(nKept);
        roi.vROIVertexUVs.resize(nKept);
    }
}

void SurfaceBrushTool::RunStrokeStep()
{
    if (!m_bActive || !m_bBrushPlaced || m_pMesh == nullptr || m_pOctree == nullptr) {
        return;
    }
    std::shared_ptr<xgm::Camera> pCamera = GetCamera();
    // Taken before the loop, because both m_bFirstStampDone and m_bSamplePending can change before
    // the stamp is made.
    const bool bPressSample = m_bStrokeActive && !m_bFirstStampDone && m_bSamplePending;

    // The regions lie at the start of the last stroke segment.
    m_vROIs.resize(m_bSymmetric ? 2 : 1);
    for (size_t k = 0; k < m_vROIs.size(); ++k) {
        ROI& roi = m_vROIs[k];
        const std::shared_ptr<xgm::ScalarStampUV> pStamp = GetActiveStamp();
        const float fRadius = pStamp != nullptr ? pStamp->GetShapeParameter() : m_fSize;
        const Wm4::Vector3f vAt = k == 0 ? m_vPrevPosition : m_vMirrorPrevPosition;
        Wm4::Vector3f vNearest = vAt;
        unsigned nTriangle = kInvalid;
        if (!m_pOctree->FindNearestPoint(vAt, vNearest, nTriangle)) {
            // A region without a surface point makes the whole set unusable, so the regions
            // already built in this pass are dropped as well.
            m_vROIs.clear();
            return;
        }
        roi.vBrushPoint = vNearest;
        roi.nTriangle = nTriangle;
        if (k == 0) {
            roi.frame = xgm::Frame3f(vNearest);
            Wm4::Vector3f vNormal = MeshUtils::GetInterpolatedNormal(*m_pMesh, nTriangle, vNearest);
            // Interpolated vertex normals can cancel each other out; the triangle's own normal
            // then gives the frame its Z axis.
            if (vNormal.Length() < 1e-6f) {
                vNormal = MeshUtils::GetTriNormal(*m_pMesh, nTriangle);
            }
            roi.frame.AlignZAxis(vNormal);
            if (pCamera != nullptr) {
                AlignFrameToViewUp(roi.frame, *pCamera);
            }
            if (m_bAlignToStroke && m_bSamplePending) {
                if (!m_bFirstStampDone) {
                    // At the press there is no direction to align to yet, so this sample is not
                    // stamped and the stroke's first stamp waits for a movement.
                    m_bSamplePending = false;
                    m_vStrokeDirection = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
                } else {
                    Wm4::Vector3f vDir = m_vCurPosition - m_vDirectionAnchor;
                    vDir.Normalize();
                    if (m_vStrokeDirection == Wm4::Vector3f(0.0f, 0.0f, 0.0f)) {
                        m_vStrokeDirection = vDir;
                    } else if (m_fScreenDistanceSinceTurn > 5.0f) {
                        // Adding the new unit direction to the old one and normalizing takes their
                        // middle: a sharp turn from X to Y first gives 45 degrees. The 5 pixels in
                        // between keep small jitters of the pointer from turning the stamp.
                        m_vStrokeDirection += vDir;
                        m_vDirectionAnchor = m_vCurPosition;
                        m_fScreenDistanceSinceTurn = 0.0f;
                    }
                    m_vStrokeDirection.Normalize();
                    // A direction is either of unit length or, when the brush has not moved, zero;
                    // 0.5 tells the two apart, and a zero direction leaves the frame facing the
                    // view.
                    if (m_vStrokeDirection.Length() > 0.5f) {
                        const Wm4::Matrix3f mTurn = RotationBetween(roi.frame.GetAxisX(), m_vStrokeDirection);
                        roi.frame.Rotate(mTurn, true);
                        // The stroke direction need not lie in the tangent plane, so the turn can
                        // tilt the frame; this puts its Z axis back on the normal.
                        roi.frame.AlignZAxis(vNormal);
                    }
                }
            }
        } else {
            const xgm::Frame3f& first = m_vROIs[0].frame;
            roi.frame = xgm::Frame3f(vNearest);
            // The second frame is the reflection of the first, not built from its own normal, so
            // that the pattern comes out as a mirror image. The first region must therefore be
            // finished before this one.
            roi.frame.SetAxes(ReflectVector(first.GetAxisX()), ReflectVector(first.GetAxisY()),
                              ReflectVector(first.GetZAxis()));
        }
        // Has to come before GatherROITriangles, which starts from the vertices and UVs filled in
        // here.
        ComputeROIUVs(roi, fRadius);
        GatherROITriangles(roi);
        fcASSERT_AS(roi.vROIVertexUVs.size() == roi.vROIVertices.size(),
                    "m_vROIs[k].vROIVertexUVs.size() == m_vROIs[k].vROIVertices.size()");
    }
    m_vRefinementTriangles.clear();

    // Spacing: the first stamp of a stroke is never held back.
    if (m_bStrokeActive && !m_bFirstStampDone) {
        m_bFirstStampDone = true;
    } else if (m_bSamplePending) {
        // The first sample after the press stamp has its region on the press
        // point, which is stamped already: stamping it again would raise a
        // blob where the stroke starts.
        const bool bPressRepeat = m_StrokeSamples.TakePressRepeat();
        if (ActiveSettings().fSpacing > 0.0f) {
            m_fDistanceSinceStamp += (m_vCurPosition - m_vPrevPosition).Length();
            // With spacing 0.25 and size 2 the threshold is 1. Segments of 0.4 add up to 0.4 and
            // 0.8, which are held back, and to 1.2, which stamps. The distance then starts again
            // from 0; the 0.2 left over is not carried on.
            const float fThreshold = 2.0f * ActiveSettings().fSpacing * m_fSize;
            if (fThreshold > m_fDistanceSinceStamp) {
                xgm::DebugPrintf("Distance %f   threshold %f\n", m_fDistanceSinceStamp, fThreshold);
                m_bSamplePending = false;
            }
        }
        if (m_bSamplePending && bPressRepeat) {
            m_bSamplePending = false;
        }
    }
    // ApplySurfaceBrush refuses to work until this is set, so it has to precede the stamp below.
    m_bViewReady = true;

    if (m_bStrokeActive && m_bSamplePending) {
        StampPendingSample(bPressSample);
        m_fDistanceSinceStamp = 0.0f;
        m_bSamplePending = false;
    } else {
        // Nothing is stamped while hovering or when the sample was held back; the regions are only
        // noted for the redraw and as the triangles under the brush.
        for (const ROI& roi : m_vROIs) {
            xgm::AddTrianglesToBounds(*m_pMesh, roi.vTriangles, *m_pScreenBounds);
            m_vRefinementTriangles.insert(m_vRefinementTriangles.end(), roi.vTriangles.begin(), roi.vTriangles.end());
        }
    }
    ApplyBoundsReset();
}

void SurfaceBrushTool::AddRegionFootprints()
{
    for (const ROI& roi : m_vROIs) {
        AddFootprint(roi.vTriangles);
    }
}

// ---- applying the brush --------------------------------------------------------------------

bool SurfaceBrushTool::ApplyAtRegions(xgm::VFTriangleMesh& mesh, const xgm::BrushSettings& settings,
                                      const std::shared_ptr<xgm::ScalarStampUV>& pStamp,
                                      std::vector<unsigned>& vModified)
{
    std::shared_ptr<xgm::BrushOperationUV> pOperation = ActiveOperation();
    xgm::BrushContext context;
    FillBrushContext(context);
    // A null layer makes the operation move the mesh vertices themselves; otherwise the moves go
    // into the layer and the mesh keeps its positions until the release.
    context.pDisplacement = m_bDisplacementMode ? m_pDisplacement.get() : nullptr;

    std::vector<xgm::BrushROI> vResults;
    for (size_t i = 0; i < m_vROIs.size(); ++i) {
        ROI& roi = m_vROIs[i];
        // Marked before the operation runs, so that the tracker sees the triangles in their state
        // before the stamp.
        m_pChangeTracker->MarkTrianglesModified(roi.vTriangles);
        // The operation is told the end of the current segment, while the region around it was
        // built at the segment's start.
        const Wm4::Vector3f vPosition = i == 0 ? m_vCurPosition : m_vMirrorCurPosition;
        pOperation->SetPositionNormal(vPosition, roi.frame.GetZAxis());
        roi.brush = xgm::BrushROI();
        roi.brush.vStampCenter = roi.vBrushPoint;
        roi.brush.vNearestPoint = roi.vBrushPoint;
        roi.brush.nNearestTriangle = roi.nTriangle;
        roi.brush.vVertices = roi.vROIVertices;
        roi.brush.vUVs = roi.vROIVertexUVs;
        roi.brush.vTriangles = roi.vTriangles;
        pOperation->Apply(context, roi.brush, settings, pStamp, m_pScreenBounds.get());
        if (m_vROIs.size() > 1) {
            // Every region works on the same surface: its result is kept and
            // its moves are taken back until the merge.
            if (m_bDisplacementMode) {
                roi.brush.RestorePositionsDisplaced(*m_pDisplacement);
            } else {
                roi.brush.RestorePositions(mesh);
            }
        }
        vResults.push_back(roi.brush);
    }
    // Both results were computed from the same unmoved surface, so merging treats them alike where
    // they overlap near the symmetry plane. A single region was not taken back and needs no merge.
    if (vResults.size() > 1) {
        if (m_bDisplacementMode) {
            int nMode = 0;
            float fScale = 1.0f;
            pOperation->GetDisplacementBlend(nMode, fScale);
            xgm::MergeROIDisplacements(vResults, *m_pDisplacement, nMode, fScale * pStamp->GetShapeParameter());
        } else {
            xgm::MergeROIPositions(vResults, mesh);
        }
    }
    xgm::GetModifiedVertices(vResults, vModified);
    return true;
}

void SurfaceBrushTool::RefineUnderBrush(xgm::VFTriangleMesh& mesh, const xgm::BrushSettings& settings,
                                        std::vector<unsigned>& vTriangles)
{
    std::shared_ptr<xgm::BrushOperationUV> pOperation = ActiveOperation();
    std::shared_ptr<xgm::ScalarStampUV> pRefinementStamp = GetRefinementStamp();
    // One refinement per application, released when the application ends:
    // nothing reads it afterwards, and it must not outlive the mesh it is
    // bound to.
    xgm::MeshRefinement refinement;
    m_bHoldsRefinement = true;
    pOperation->SetupRefinement(refinement, settings, pRefinementStamp);
    refinement.SetSmoothingAlpha(settings.fRefineSmoothing * 0.7f);
    refinement.SetEdgeScaleFunctionUV(pRefinementStamp.get());
    if (!m_bDisplacementMode) {
        refinement.SetSmoothingDampingFunctionUV(pRefinementStamp.get());
    }
    refinement.SetFixedBoundary(settings.bHoldBoundary);
    refinement.SetPreserveGroupBoundaries(settings.bPreserveGroups);
    if (settings.fRefineAdaptivity > 0.0f) {
        // The angle falls as the adaptivity rises: 1 gives 5 degrees, 0.5 gives 10, and values
        // just above 0 come close to 15. At exactly 0 no angle limits are set here. The refinement
        // takes radians.
        const float fDegrees = 5.0f + 10.0f * (1.0f - settings.fRefineAdaptivity);
        refinement.SetCollapseAngles(-FLT_MAX, fDegrees * kPi / 180.0f);
    }

    // Added once before and once after the refinement: triangles move, vanish and appear in
    // between, so both the old and the new area need a redraw.
    xgm::AddTrianglesToBounds(mesh, vTriangles, *m_pScreenBounds);
    if (m_bDisplacementMode) {
        // The octree lets go of the triangles before the refinement changes them, first their
        // displaced state and then the triangles themselves. Afterwards it could no longer find
        // them by their old shape or IDs.
        m_pOctree->ResetDisplacedTriangles(vTriangles);
    }
    m_pOctree->RemoveTriangles(vTriangles);
    refinement.Initialize(&mesh, m_bDisplacementMode ? m_pDisplacement.get() : nullptr);
    AttachRefinement(refinement, vTriangles, true);
    // vTriangles goes in and out by reference. The octree update, the redraw bounds and the
    // caller's normals below all work with the list as it stands after this call.
    RefineOrReinsert(refinement, settings.bRefine, vTriangles);
    if (m_bDisplacementMode) {
        m_pOctree->UpdateDisplacedTriangles(vTriangles);
    }
    xgm::AddTrianglesToBounds(mesh, vTriangles, *m_pScreenBounds);
    m_bHoldsRefinement = false;
}

bool SurfaceBrushTool::ApplySurfaceBrush()
{
    if (!m_bViewReady || m_pMesh == nullptr || ActiveOperation() == nullptr) {
        return false;
    }
    const auto start = std::chrono::steady_clock::now();
    xgm::VFTriangleMesh& mesh = *m_pMesh;

    xgm::BrushSettings& settings = ActiveSettings();
    // Changes the brush's live settings for this one stamp and returns the strength that is
    // written back near the end, so no return may come between the two. The square root
    // strengthens light pressure: 0.25 counts as 0.5.
    const float fStrength = PrepareStampSettings(settings, m_bInvert, std::sqrt(m_fPressure));
    ActiveOperation()->SetColor(m_vColor);

    const std::shared_ptr<xgm::ScalarStampUV> pStamp = GetActiveStamp();
    std::vector<unsigned> vModified;
    // Without a stamp nothing is moved and vModified stays empty, so the passes below work on
    // empty lists.
    if (pStamp != nullptr) {
        ApplyAtRegions(mesh, settings, pStamp, vModified);
    }
    m_vModifiedVertices = vModified;
    if (m_bDisplacementMode) {
        MeshUtils::EstimateNormals(*m_pDisplacement, vModified, 1, false);
    } else {
        MeshUtils::EstimateNormals(mesh, vModified, 1, false);
    }
    xgm::DebugPrintf("[SurfaceBrushTool::ApplySurfaceBrush] displace mesh: %2.5f  (modifiedV %7d)\n",
                     SecondsSince(start), static_cast<int>(vModified.size()));
    const auto refineStart = std::chrono::steady_clock::now();

    std::vector<unsigned> vTriangles;
    MeshIndexUtil::VerticesToTriangles(mesh, vModified, vTriangles);
    // Directly on the mesh, only the triangles that pass the outside test are refined; in
    // displacement mode the list is left unfiltered.
    if (!m_bDisplacementMode) {
        xgm::IsOutsideTriangle outside(&mesh);
        MeshIndexUtil::FilterInPlace(vTriangles, outside);
    }
    if (!vTriangles.empty()) {
        RefineUnderBrush(mesh, settings, vTriangles);
    }

    // Normals of the region after the pass, then one smoothing step.
    std::vector<unsigned> vRegion;
    // Taken from the triangle list after the refinement, because vModified may name vertices that
    // the refinement has removed.
    MeshIndexUtil::TrianglesToVertices(mesh, vTriangles, vRegion);
    if (m_bDisplacementMode) {
        MeshUtils::EstimateNormals(*m_pDisplacement, vRegion, 1, false);
    } else {
        MeshUtils::EstimateNormals(mesh, vRegion, 1, false);
        SmoothNormals(vRegion, 0.25f);
    }

    // The triangles around the region are shaded with its new normals.
    std::vector<unsigned> vShaded;
    MeshIndexUtil::VerticesToTriangles(mesh, vRegion, vShaded);
    AddFootprint(vShaded);

    // Puts back the strength that was set before this stamp; otherwise pressure and inversion
    // would carry over into the next one.
    settings.fStrength = fStrength;
    ++m_nAppliedStamps;
    xgm::DebugPrintf("[SurfaceBrushTool::ApplySurfaceBrush] refine, update octree, est normals: %2.5f\n",
                     SecondsSince(refineStart));
    // The map was built on the surface before the refinement and no longer fits it; ComputeROIUVs
    // computes a new one for each region.
    m_pExpMap->Reset();
    xgm::DebugPrintf("[SurfaceBrushTool::ApplySurfaceBrush] total time: %2.5f\n", SecondsSince(start));
    return true;
}

// ---- displacement mode and the end of a stroke ---------------------------------------------

void SurfaceBrushTool::ChooseDisplacementMode()
{
    std::shared_ptr<xgm::BrushOperationUV> pOperation = ActiveOperation();
    if (pOperation != nullptr && pOperation->UsesDisplacement() && m_pDisplacement != nullptr) {
        // The layer stays attached from one displacement stroke to the next and is attached only
        // once. A stroke with another kind of operation takes it off again in the branch below.
        if (!m_bDisplacementAttached) {
            m_pMesh->AddVertexAttribute(m_pDisplacement.get());
            m_pTarget->SetRenderDisplacement(m_pDisplacement.get());
            m_bDisplacementAttached = true;
        }
        m_pDisplacement->BeginNewStamp();
        // The octree works with the layer for the length of the stroke; EndStroke takes it back
        // after the bake.
        m_pOctree->SetDisplacement(m_pDisplacement.get());
        m_bDisplacementMode = true;
    } else {
        DetachDisplacement();
        m_bDisplacementMode = false;
    }
}

void SurfaceBrushTool::DetachDisplacement()
{
    // Makes repeated calls harmless. Note that "attached" may last over several strokes, while
    // m_bDisplacementMode is on only during one.
    if (!m_bDisplacementAttached) {
        return;
    }
    if (m_pMesh != nullptr && m_pDisplacement != nullptr) {
        m_pMesh->RemoveVertexAttribute(m_pDisplacement.get());
    }
    if (m_pTarget != nullptr) {
        m_pTarget->SetRenderDisplacement(nullptr);
    }
    m_bDisplacementAttached = false;
}

void SurfaceBrushTool::AddFootprint(const std::vector<unsigned>& vTriangles)
{
    // In displacement mode the mesh still holds the undisplaced positions, so bounds taken from it
    // would miss the raised surface that is drawn.
    if (m_bDisplacementMode && m_pDisplacement != nullptr) {
        xgm::AddDisplacedTrianglesToBounds(*m_pDisplacement, vTriangles, *m_pScreenBounds);
    } else if (m_pMesh != nullptr) {
        xgm::AddTrianglesToBounds(*m_pMesh, vTriangles, *m_pScreenBounds);
    }
}

void SurfaceBrushTool::EndStroke()
{
    // Every sample of the drag is applied before the stroke is recorded.
    if (m_bStrokeActive) {
        // Must run while m_bStrokeActive is still set, since RunStrokeStep stamps only during a
        // stroke; samples still waiting would otherwise be lost.
        FinishStrokeSteps();
    }
    m_bStrokeActive = false;
    m_bFirstStampDone = false;
    m_bInvert = false;
    m_bSamplePending = false;
    // Frame by frame the stroke accumulated the region it changed and the
    // view refreshed it; a bake writes displaced vertices the buffers have
    // not seen.
    const bool bRegionAccumulated = !m_bDisplacementMode;
    if (m_bDisplacementMode) {
        const auto start = std::chrono::steady_clock::now();
        // Every displaced vertex is saved for the undo record before the
        // bake writes it into the mesh.
        std::vector<unsigned> vChanged(m_pDisplacement->GetChangedVertices().begin(),
                                       m_pDisplacement->GetChangedVertices().end());
        for (unsigned vID : vChanged) {
            // The list can name vertices that a refinement during the stroke has removed since, so
            // each ID is checked first.
            if (m_pMesh->IsVertex(vID)) {
                m_pChangeTracker->MarkVertexTrianglesModified(vID);
            }
        }
        // The order matters: the old state is marked, the layer is written into the mesh with the
        // octree at hand, and only then does the octree drop the layer and the mode end.
        m_pDisplacement->ApplyToMesh(m_pOctree, false);
        m_pOctree->ClearDisplacement();
        m_bDisplacementMode = false;
        xgm::DebugPrintf("[SurfaceBrushTool::OnMouseUp] bake time: %f\n", SecondsSince(start));
    }
    auto start = std::chrono::steady_clock::now();
    // Comes after the bake, so that the recorded change contains the baked positions.
    RecordStroke(true, bRegionAccumulated);
    xgm::DebugPrintf("[SurfaceBrushTool::OnMouseUp] EmitBrushStrokeChanged time: %f\n", SecondsSince(start));
    start = std::chrono::steady_clock::now();
    CompactChangedNodes();
    xgm::DebugPrintf("[SurfaceBrushTool::OnMouseUp] Compact time: %f\n", SecondsSince(start));
    // The frame after the stroke redraws what the release changed over the
    // stroke's last frame; after a bake it is drawn whole.
    EndStrokeRegion(!bRegionAccumulated);
}

void SurfaceBrushTool::AppendBrushIndicator(std::vector<Wm4::Vector3f>& vHits, std::vector<Wm4::Vector3f>& vPositions,
                                            std::vector<const Wm4::Vector3f*>& vHitRefs) const
{
    vHits.push_back(m_vHitPoint);
    vPositions.push_back(m_vPrevPosition);
    // Points into vHits itself, so it holds only while vHits does not outgrow its capacity; a
    // caller that collects several indicators has to reserve the room beforehand.
    vHitRefs.push_back(&vHits.back());
}

}  // namespace fc
