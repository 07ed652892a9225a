/*
 * Routes mouse, wheel and key events to the bound FaceSelectionTool through one gesture state,
 * m_eState. A press picks the gesture from the select mode, the hit and the current selection,
 * drags feed it and the release ends it; a polygon lasso instead stays open across several clicks.
 * Modifier keys are stored at the press and read from there later. The Ctrl+wheel grow has no
 * release, so a plain wheel step or a key flushes it. Editing the symmetry plane occupies the same
 * state and diverts input to m_PlaneEditing and the base class. A double click acts on its release
 * and may first undo the stroke its first press painted.
 */
#include "libgui/toolui/selection/FaceSelectionToolUI.h"

#include <QCoreApplication>
#include <QString>

#include <array>
#include <set>
#include <vector>

#include "BrushTools/BrushSettingsManager.h"
#include "Core/ActionHistory.h"
#include "Core/MeshToolsAssert.h"
#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SceneGraph/SceneHitInfo.h"
#include "SelectionTools/FaceSelectionTool.h"
#include "libgui/toolui/ToolSettingsSection.h"
#include "libgui/toolui/ToolUIHost.h"
#include "libgui/toolui/ToolUIPivotHitAddOn.h"
#include "libgui/widgets/TransformManipWidget.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "core/InputEvent.h"
#include "spatial/IMeshOctree.h"
#include "sys/Config.h"
#include "wm4/Wm4Ray3.h"

namespace fc {

namespace {

// The Ctrl+wheel grow's asynchronous change.
const int kWheelGrowChange = 1;
// A release this close to the first point closes a polygon lasso.
const float kPolygonCloseDistance = 25.0f;
// A double click this close to the first point cancels a lasso.
const float kLassoCancelDistance = 2.0f;

}  // namespace

// Holds the UI by shared pointer, so the UI lives at least as long as this frame source does.
FaceSelectionToolUI_TransformFrame::FaceSelectionToolUI_TransformFrame(std::shared_ptr<FaceSelectionToolUI> pUI)
    : m_pUI(std::move(pUI))
{
}

// Looks the tool up on each call instead of storing it, so the frame follows a rebinding of the
// UI. Without a UI or a bound tool it returns a default-constructed frame.
xgm::Frame3f FaceSelectionToolUI_TransformFrame::GetFrame()
{
    const std::shared_ptr<FaceSelectionTool> pTool = m_pUI != nullptr ? m_pUI->GetBoundTool() : nullptr;
    return pTool != nullptr ? pTool->ITransformable_GetFrame() : xgm::Frame3f();
}

FaceSelectionToolUI::FaceSelectionToolUI() = default;

FaceSelectionToolUI::~FaceSelectionToolUI() { m_pTool.reset(); }

std::shared_ptr<ToolUI> FaceSelectionToolUI::Clone() { return std::make_shared<FaceSelectionToolUI>(); }

void FaceSelectionToolUI::BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager)
{
    ToolUI::BindToTool(pTool, pManager);
    // A tool of another kind leaves m_pTool null; the input handlers test for that first and then
    // report the event as not handled.
    m_pTool = std::dynamic_pointer_cast<FaceSelectionTool>(pTool);
    fcASSERT_AS(m_pTool != nullptr, "m_pTool");
    m_eState = Idle;
    m_fLassoSpacing = 2.0f;
    m_bDoubleClickPending = false;
    // The connection of an earlier binding goes first, so a rebinding without a tool or without
    // shared settings does not keep following the old manager.
    m_PlaneEditingConnection.Disconnect();
    BrushSettingsManager* pShared = pManager != nullptr ? pManager->GetBrushSettingsManager().get() : nullptr;
    if (m_pTool != nullptr && pShared != nullptr) {
        // The handler captures the bare this pointer, so the connection must not outlive the UI;
        // it is a scoped member, and Shutdown also cuts it explicitly.
        m_PlaneEditingConnection = pShared->GetSymmetryPlaneEditingSignal().Connect([this](bool bEditing) {
            if (bEditing) {
                BeginSymmetryPlaneEdit();
            } else {
                EndSymmetryPlaneEdit();
            }
        });
        // The handler hears of changes made from now on, so an editing already under way has to be
        // picked up by asking once.
        if (pShared->IsEditingSymmetryPlane()) {
            BeginSymmetryPlaneEdit();
        }
    }
}

void FaceSelectionToolUI::RestoreSettings()
{
    if (m_pTool == nullptr) {
        return;
    }
    // The lambdas capture a bare tool pointer. That holds because the section is local and m_pTool
    // keeps the tool alive meanwhile. Key, type and version must match those in Shutdown, or the
    // saved value is not found again.
    ToolSettingsSection section(FaceSelectionTool::TypeID, ToolSettingsSection::NoVersion);
    FaceSelectionTool* pTool = m_pTool.get();
    section.AddInt(
        kBrushAreaType, [pTool] { return pTool->GetBrushType(); }, [pTool](int n) { pTool->SetBrushType(n); });
    RestoreSection(section);
}

void FaceSelectionToolUI::Shutdown()
{
    if (m_pTool != nullptr) {
        ToolSettingsSection section(FaceSelectionTool::TypeID, ToolSettingsSection::NoVersion);
        FaceSelectionTool* pTool = m_pTool.get();
        section.AddInt(
            kBrushAreaType, [pTool] { return pTool->GetBrushType(); }, [pTool](int n) { pTool->SetBrushType(n); });
        // Saving comes first, while the tool is still bound and its brush type can be read.
        SaveSection(section);
    }
    // Cut before the teardown below, so that a change of the shared setting can no longer start a
    // new plane editing on a UI that is closing.
    m_PlaneEditingConnection.Disconnect();
    m_PlaneEditing.ReleasePivot();
    ToolUI::Shutdown();
    EndSymmetryPlaneEdit();
    // EndSymmetryPlaneEdit returns early when there is no plane editing to end, so a lasso or
    // stroke cut off by the shutdown is reset here.
    m_eState = Idle;
}

void FaceSelectionToolUI::BeginSymmetryPlaneEdit()
{
    m_eState = SymmetryPlaneEdit;
    m_PlaneEditing.Show(*this, [this] { return CreateTransformWidget(); });
}

// Tests the gizmo as well as the state, because the two can differ: BindToTool sets the state to
// Idle without hiding a gizmo that is still shown. Calling this twice is harmless, since the
// second call finds neither.
void FaceSelectionToolUI::EndSymmetryPlaneEdit()
{
    if (m_eState != SymmetryPlaneEdit && m_PlaneEditing.GetWidget() == nullptr) {
        return;
    }
    m_eState = Idle;
    m_PlaneEditing.Hide(*this);
}

// Uses shared_from_this, so the UI must already be owned by a shared_ptr when the plane editing
// begins; it cannot be started from the constructor.
std::shared_ptr<TransformManipWidget> FaceSelectionToolUI::CreateTransformWidget()
{
    return SymmetryPlaneEditing::MakeWidget(
        *this, m_pTool,
        std::make_shared<FaceSelectionToolUI_TransformFrame>(
            std::static_pointer_cast<FaceSelectionToolUI>(shared_from_this())));
}

// Casts the event's current or previous ray at the target mesh alone, so other objects in front of
// it do not block the hit. The outputs are written only when the result is true; callers must not
// read them after a miss.
bool FaceSelectionToolUI::FindTargetHit(const MouseEvent& event, bool bPrevious, xgm::Frame3f& frame,
                                        unsigned& nTriangle) const
{
    const std::shared_ptr<MeshSO> pTarget = m_pTool != nullptr ? m_pTool->GetTargetObject() : nullptr;
    if (pTarget == nullptr) {
        return false;
    }
    Wm4::Vector3f vOrigin = bPrevious ? event.vPrevRayOrigin : event.vRayOrigin;
    Wm4::Vector3f vDirection = bPrevious ? event.vPrevRayDirection : event.vRayDirection;
    // An event without a valid ray still has its pixel position, from which the camera rebuilds
    // one. The camera is therefore needed in this case only.
    if (!event.bRayValid) {
        const std::shared_ptr<xgm::Camera> pCamera = GetCamera();
        const Wm4::Vector2f& p = bPrevious ? event.vPrevPosition : event.vPosition;
        if (pCamera == nullptr) {
            return false;
        }
        pCamera->GetPixelRay(p.X(), p.Y(), vOrigin, vDirection, false);
    }
    SceneHitInfo hit;
    // A negative element index counts as a miss; cast to unsigned it would become a huge triangle
    // number.
    if (!pTarget->FindRayIntersection(Wm4::Ray3f(vOrigin, vDirection), hit) || hit.nHitElement < 0) {
        return false;
    }
    frame = hit.HitFrame;
    nTriangle = static_cast<unsigned>(hit.nHitElement);
    return true;
}

// Chooses by the stored modifiers, not the event's, so letting go of Shift before the mouse button
// does not change the result. With nothing selected the modifiers are ignored: a Ctrl lasso then
// selects instead of removing from an empty selection. Shift wins when both are held. The tool
// must be bound.
int FaceSelectionToolUI::LassoMode(const MouseEvent&) const
{
    if (!m_pTool->HasSelection()) {
        return FaceSelectionTool::ReplaceSelection;
    }
    if (m_bPressShift) {
        return FaceSelectionTool::AddToSelection;
    }
    if (m_bPressCtrl) {
        return FaceSelectionTool::RemoveFromSelection;
    }
    return FaceSelectionTool::ReplaceSelection;
}

void FaceSelectionToolUI::StartLasso(const Wm4::Vector2f& vPosition)
{
    m_pTool->BeginLasso();
    m_pTool->AddLassoPoint(vPosition);
    m_vLastPoint = vPosition;
    m_eState = LassoDrag;
}

InteractionResult FaceSelectionToolUI::OnMouseDown(const MouseEvent& event)
{
    const InteractionResult handled(InteractionResult::Handled);
    if (m_pTool == nullptr) {
        return InteractionResult();
    }
    // Only a stroke this press begins is one a double click may take back.
    m_bStrokeRecorded = false;
    if (m_eState == SymmetryPlaneEdit) {
        return m_PlaneEditing.OnMouseDown(*this, event, ToolUI::OnMouseDown(event));
    }
    // A press during a polygon lasso places no corner; the release does that. Returning here also
    // keeps the open polygon away from the reset below and leaves the modifiers of the first press
    // in force.
    if (event.bLeft && m_eState == PolygonLasso) {
        m_vLastPoint = event.vPosition;
        return handled;
    }
    // Clears what an earlier gesture may have left in the tool before the new one starts; m_eState
    // is set to Idle along with it, so tool and UI agree.
    m_pTool->ResetInteractionState();
    const int nMode = m_pTool->m_eSelectMode;
    m_eState = Idle;
    m_bPressShift = event.bShift;
    m_bPressCtrl = event.bCtrl;
    if (event.bLeft) {
        xgm::Frame3f frame;
        unsigned nTriangle = 0;
        // Tested before the hit, so in this mode a lasso starts on the model as well as beside it.
        // In the other modes a miss, which includes having no target, leads to the lasso in the
        // last branch.
        if (nMode == FaceSelectionTool::LassoInput) {
            StartLasso(event.vPosition);
        } else if (FindTargetHit(event, false, frame, nTriangle)) {
            if (nMode == FaceSelectionTool::CurveOrLassoInput && !m_pTool->HasSelection()) {
                m_pTool->BeginSurfaceCurve();
                m_pTool->AddSurfaceCurvePoint(frame);
                m_eState = SurfaceCurve;
            } else if (nMode == FaceSelectionTool::CurveOrLassoInput) {
                // The Lasso switch stays a lasso once something is selected:
                // Shift adds to the selection, Ctrl takes away from it.
                StartLasso(event.vPosition);
            } else {
                m_pTool->BeginPaintSelection();
                m_pTool->SetCurrentStamp(frame, nTriangle);
                // The flag is true for adding. The stamp position must be set first, since
                // AddStamp receives no position of its own.
                m_pTool->AddStamp(!event.bShift && !event.bCtrl);
                m_eState = PaintStroke;
            }
        } else {
            StartLasso(event.vPosition);
        }
        return handled;
    }
    if (event.bRight) {
        bool bStarted = false;
        if (m_pTool->GetExpandMode() == FaceSelectionTool::GeodesicDistance) {
            bStarted = m_pTool->BeginGeodesicGrow();
            if (bStarted) {
                m_eState = GeodesicGrow;
                // The amount at the press is the base for the whole drag: each drag event computes
                // base plus total offset, so rounding does not build up and returning to the start
                // restores the amount.
                m_fStartAmount = m_pTool->GetGrowDistance();
            }
        } else {
            bStarted = m_pTool->BeginExpandContract();
            if (bStarted) {
                m_eState = ExpandContract;
                m_fStartAmount = m_pTool->GetExpandContractAmount();
            }
        }
        // When the tool refuses to begin, the state stays Idle and the right press is reported as
        // not handled.
        if (bStarted) {
            m_vDragStart = event.vPosition;
            return handled;
        }
    }
    return InteractionResult();
}

InteractionResult FaceSelectionToolUI::OnMouseDrag(const MouseEvent& event)
{
    const InteractionResult handled(InteractionResult::Handled);
    if (m_pTool == nullptr || m_eState == SymmetryPlaneEdit) {
        return m_pTool == nullptr ? InteractionResult() : m_PlaneEditing.OnMouseDrag(ToolUI::OnMouseDrag(event));
    }
    if (!m_pTool->IsInInteraction()) {
        return InteractionResult();
    }
    // Screen Y counts downward, so subtracting it makes an upward drag positive. From (100, 100)
    // to (130, 90) this gives 30 - (-10) = 40, which is 0.8 of geodesic distance, 1.0 for a crease
    // angle or 0.2 otherwise. Only the two right-button gestures use it.
    const float fDelta = (event.vPosition.X() - m_vDragStart.X()) - (event.vPosition.Y() - m_vDragStart.Y());
    switch (m_eState) {
    case PaintStroke: {
        xgm::Frame3f frame;
        unsigned nTriangle = 0;
        // Leaving the model does not end the stroke: the event is passed up as not handled, and
        // stamping resumes at the next drag that hits.
        if (!FindTargetHit(event, false, frame, nTriangle)) {
            return InteractionResult();
        }
        m_pTool->SetCurrentStamp(frame, nTriangle);
        m_pTool->AddStamp(!m_bPressShift && !m_bPressCtrl);
        return handled;
    }
    case SurfaceCurve: {
        xgm::Frame3f frame;
        unsigned nTriangle = 0;
        if (FindTargetHit(event, false, frame, nTriangle)) {
            m_pTool->AddSurfaceCurvePoint(frame);
        } else {
            // The gap is reported to the tool instead of being dropped silently; TellCurveOutcome
            // later asks the tool whether the curve left the model.
            m_pTool->SkipSurfaceCurvePoint();
        }
        return handled;
    }
    case LassoDrag:
        // Distance is measured from the last point kept, not the last event, so slow movement adds
        // up. With a spacing of 2, steps of 1.5 along a line are skipped at 1.5 and recorded at 3.
        if ((event.vPosition - m_vLastPoint).Length() > m_fLassoSpacing) {
            m_pTool->AddLassoPoint(event.vPosition);
            m_vLastPoint = event.vPosition;
        }
        return handled;
    case PolygonLasso:
        return handled;
    case GeodesicGrow:
        m_pTool->SetGrowDistance(m_fStartAmount + fDelta * 0.02f, false);
        return handled;
    case ExpandContract: {
        const float k = m_pTool->GetExpandMode() == FaceSelectionTool::CreaseAngle ? 0.025f : 0.005f;
        m_pTool->SetExpandContractAmount(m_fStartAmount + fDelta * k, false);
        return handled;
    }
    default:
        return InteractionResult();
    }
}

InteractionResult FaceSelectionToolUI::OnMouseUp(const MouseEvent& event)
{
    const InteractionResult handled(InteractionResult::Handled);
    if (m_pTool == nullptr) {
        return InteractionResult();
    }
    switch (m_eState) {
    case PaintStroke: {
        m_pTool->EndPaintSelection();
        m_eState = Idle;
        const std::shared_ptr<ToolManager> pManager = GetToolManager();
        const std::shared_ptr<MeshToolsContext> pContext = pManager != nullptr ? pManager->GetContext() : nullptr;
        // Read after EndPaintSelection, so the position includes the step of this stroke.
        // OnMouseDoubleClickUp compares it with the position it finds; without a history there is
        // nothing to take back and the flag stays false.
        m_bStrokeRecorded = pContext != nullptr && pContext->GetActionHistory() != nullptr;
        m_nStrokePosition = m_bStrokeRecorded ? pContext->GetActionHistory()->GetPosition() : 0;
        return handled;
    }
    case SurfaceCurve:
        m_pTool->EndSurfaceCurve();
        m_eState = Idle;
        TellCurveOutcome();
        return handled;
    case GeodesicGrow:
        m_pTool->EndGeodesicGrow();
        m_eState = Idle;
        return handled;
    case ExpandContract:
        m_pTool->EndExpandContract();
        m_eState = Idle;
        return handled;
    case LassoDrag: {
        const std::vector<Wm4::Vector2f>& vPoints = m_pTool->GetLassoPoints();
        // Tells a click from a drawn lasso: fewer than three points and a release less than 2 from
        // the first. A press at (100, 100) released at (101, 100) opens a polygon; a freehand loop
        // that returns to its start already has more points and ends below.
        if (vPoints.size() < 3 && !vPoints.empty() && (event.vPosition - vPoints.front()).Length() < m_fLassoSpacing) {
            // Adds a provisional corner that OnMouseMove will replace. Without it the first move
            // would remove the polygon's starting point.
            m_pTool->AddLassoPoint(event.vPosition);
            m_eState = PolygonLasso;
            return handled;
        }
        m_pTool->EndLasso(LassoMode(event), false);
        m_eState = Idle;
        return handled;
    }
    case PolygonLasso: {
        // Fixes the corner that was following the pointer by adding a new provisional one behind
        // it. This happens before the closing test, so the closing click is part of the points
        // too.
        m_pTool->AddLassoPoint(event.vPosition);
        const std::vector<Wm4::Vector2f>& vPoints = m_pTool->GetLassoPoints();
        // The distance must be under 25: a release 24 away from the first point closes the
        // polygon, one exactly 25 away adds a corner and leaves it open.
        if (!vPoints.empty() && (event.vPosition - vPoints.front()).Length() < kPolygonCloseDistance) {
            m_pTool->EndLasso(LassoMode(event), true);
            m_eState = Idle;
        }
        return handled;
    }
    case SymmetryPlaneEdit:
        return m_PlaneEditing.OnMouseUp(*this, event, m_pTool, ToolUI::OnMouseUp(event));
    default:
        m_eState = Idle;
        return InteractionResult();
    }
}

InteractionResult FaceSelectionToolUI::OnMouseMove(const MouseEvent& event)
{
    if (m_pTool == nullptr) {
        return InteractionResult();
    }
    if (m_eState == SymmetryPlaneEdit) {
        return ToolUI::OnMouseMove(event);
    }
    if (m_eState == PolygonLasso) {
        // The last point is the provisional corner, so swapping it makes the polygon's open edge
        // follow the pointer without adding a point for every move.
        m_pTool->RemoveLastLassoPoint();
        m_pTool->AddLassoPoint(event.vPosition);
        return InteractionResult(InteractionResult::Handled);
    }
    const int nMode = m_pTool->m_eSelectMode;
    xgm::Frame3f frame;
    unsigned nTriangle = 0;
    if ((nMode == 2 || nMode == FaceSelectionTool::PaintInput) && FindTargetHit(event, false, frame, nTriangle)) {
        // Moves the brush to the surface under the pointer without adding a stamp, so hovering
        // does not select.
        m_pTool->SetCurrentStamp(frame, nTriangle);
        return InteractionResult(InteractionResult::Handled);
    }
    return InteractionResult();
}

InteractionResult FaceSelectionToolUI::OnMouseDoubleClick(const MouseEvent& event)
{
    if (m_pTool == nullptr || m_eState == SymmetryPlaneEdit) {
        return m_pTool == nullptr ? InteractionResult() : ToolUI::OnMouseDoubleClick(event);
    }
    if (!event.bLeft) {
        return InteractionResult();
    }
    if (m_eState == LassoDrag || m_eState == PolygonLasso) {
        const std::vector<Wm4::Vector2f>& vPoints = m_pTool->GetLassoPoints();
        // Only a double click on the starting point drops the lasso; elsewhere the lasso stays
        // open.
        if (!vPoints.empty() && (event.vPosition - vPoints.front()).Length() < kLassoCancelDistance) {
            m_pTool->CancelLasso();
            m_eState = Idle;
        }
    }
    m_bPressShift = event.bShift;
    m_bPressCtrl = event.bCtrl;
    // Lets the release act once, and only after a double-click press that reached this line; the
    // modifiers stored above are the ones it applies.
    m_bDoubleClickPending = true;
    return InteractionResult(InteractionResult::Handled);
}

InteractionResult FaceSelectionToolUI::OnMouseDoubleClickUp(const MouseEvent& event)
{
    if (m_pTool == nullptr || m_eState == SymmetryPlaneEdit) {
        return m_pTool == nullptr ? InteractionResult() : ToolUI::OnMouseDoubleClickUp(event);
    }
    const InteractionResult handled(InteractionResult::Handled);
    if (!m_bDoubleClickPending) {
        return handled;
    }
    m_bDoubleClickPending = false;
    const std::shared_ptr<Scene> pScene = GetScene();
    if (pScene == nullptr) {
        return handled;
    }
    SceneHitInfo hit;
    // Searches the whole scene, unlike FindTargetHit, because the nearest object decides the
    // action: the target itself, or another mesh whose inside selects triangles of the target.
    const std::shared_ptr<SceneObject> pHit =
        pScene->FindNearestRayHitUnfiltered(event.vPrevRayOrigin, event.vPrevRayDirection, hit);
    if (pHit == nullptr) {
        return handled;
    }
    const bool bRemove = m_bPressCtrl;
    if (pHit == m_pTool->GetTargetObject()) {
        // Comes before the undo below, so the stamp painted by the first press is kept when the
        // selection runs along a boundary.
        if (m_pTool->StampTouchesBoundary()) {
            m_pTool->ExpandAlongBoundary(true);
            return handled;
        }
        // Take back the stamp of the double click's first press, and only
        // that: when the last step in the history is not that stroke (the
        // first press started no stroke), nothing is undone.
        const std::shared_ptr<ToolManager> pManager = GetToolManager();
        const std::shared_ptr<MeshToolsContext> pContext = pManager != nullptr ? pManager->GetContext() : nullptr;
        const std::shared_ptr<ActionHistory> pHistory = pContext != nullptr ? pContext->GetActionHistory() : nullptr;
        if (pHistory != nullptr && m_bStrokeRecorded && pHistory->GetPosition() == m_nStrokePosition &&
            pHistory->CanUndo()) {
            pHistory->Undo(false);
        }
        // Cleared whether or not the undo ran, so a further double click cannot undo a second
        // step.
        m_bStrokeRecorded = false;
        if (!m_bPressShift && Config::GetInstance()->GetMeshColorMode() == 1) {
            m_pTool->SelectGroupAtStamp(true, bRemove);
        } else {
            m_pTool->SelectComponentAtStamp(true, bRemove);
        }
        return handled;
    }
    // Without Ctrl this adds to the selection, with or without Shift; it does not replace what was
    // selected.
    SelectTrianglesInsideHitObject(pHit, bRemove ? FaceSelectionTool::RemoveFromSelection
                                                 : FaceSelectionTool::AddToSelection);
    return handled;
}

// Tests each target vertex once against the other mesh's octree and then decides triangles from
// the stored flags, so a vertex shared by several triangles is not tested again. Vertices are
// passed in the target mesh's own coordinates, with no transform between the two objects applied
// here.
void FaceSelectionToolUI::SelectTrianglesInsideHitObject(const std::shared_ptr<SceneObject>& pObject, int nMode)
{
    const auto pOther = std::dynamic_pointer_cast<MeshSO>(pObject);
    const std::shared_ptr<MeshSO> pTarget = m_pTool->GetTargetObject();
    if (pOther == nullptr || pOther->GetSurface() == nullptr || pTarget == nullptr || pTarget->GetSurface() == nullptr) {
        return;
    }
    const xgm::VFTriangleMesh& mesh = *pTarget->GetSurface()->GetMesh();
    xgm::IMeshOctree& octree = pOther->GetSurface()->GetOctree();
    const bool bSymmetric = m_pTool->GetSymmetry();
    const std::array<float, 16> m = m_pTool->GetSymmetryReflection();
    const unsigned nMaxV = mesh.GetMaxVertexID();
    // Sized by the ID limit, not the vertex count, because IDs may have gaps; the loops skip the
    // unused ones. With symmetry off the mirror flags stay 0 and select nothing.
    std::vector<char> vInside(nMaxV, 0), vMirrorInside(nMaxV, 0);
    for (unsigned vID = 0; vID < nMaxV; ++vID) {
        if (!mesh.IsVertex(vID)) {
            continue;
        }
        Wm4::Vector3f p;
        mesh.GetVertex(vID, p);
        vInside[vID] = octree.IsInside(p, 4, 0) ? 1 : 0;
        if (bSymmetric) {
            Wm4::Vector3f q;
            for (int r = 0; r < 3; ++r) {
                // Rows of four, with the translation in the fourth column. A reflection across x =
                // 0 has the first row -1 0 0 0 and sends (2, 1, 0) to (-2, 1, 0). Testing the
                // reflected point in the object equals testing the point in the object's mirror
                // image.
                q[r] = m[r * 4] * p.X() + m[r * 4 + 1] * p.Y() + m[r * 4 + 2] * p.Z() + m[r * 4 + 3];
            }
            vMirrorInside[vID] = octree.IsInside(q, 4, 0) ? 1 : 0;
        }
    }
    std::set<unsigned> triangles;
    const unsigned nMaxT = mesh.GetMaxTriangleID();
    for (unsigned tID = 0; tID < nMaxT; ++tID) {
        if (!mesh.IsTriangle(tID)) {
            continue;
        }
        const unsigned* pV = mesh.GetTriangle(tID);
        // All three corners must lie in the same volume: two in the object and the third only in
        // its mirror image do not count. A triangle that merely crosses the object is left out.
        if ((vInside[pV[0]] && vInside[pV[1]] && vInside[pV[2]]) ||
            (vMirrorInside[pV[0]] && vMirrorInside[pV[1]] && vMirrorInside[pV[2]])) {
            triangles.insert(tID);
        }
    }
    m_pTool->SetSelection(triangles, true, nMode);
}

void FaceSelectionToolUI::TellCurveOutcome()
{
    // A curve that selected shows the selection, and takes down what an
    // earlier curve said; one that stays drawn, or left the view without
    // selecting, says why, in one line of the view's tip box.
    const QString sOpen =
        QCoreApplication::translate("FaceSelectionToolUI", "The curve's ends do not meet: draw on to where it began.");
    const QString sNoFaces = QCoreApplication::translate(
        "FaceSelectionToolUI", "The loop encloses no faces (round a handle, or inside large faces).");
    // Strokes that left the model twice: what they drew on it does not
    // divide its surface (across an open tube, about a torus's tube).
    const QString sLeftModel = QCoreApplication::translate(
        "FaceSelectionToolUI", "The loop encloses no faces: the curve does not divide the surface.");
    // HideTip is given the text, so the strings to hide must be the very ones that were shown.
    // Which tip an earlier curve left is not recorded, so a successful curve hides all three.
    const QString vTips[] = {sOpen, sNoFaces, sLeftModel};
    switch (m_pTool->GetSurfaceCurveOutcome()) {
    case FaceSelectionTool::CurveOpen:
        ToolUIHost::ShowTip(sOpen);
        break;
    case FaceSelectionTool::CurveSelectedNone:
        ToolUIHost::ShowTip(m_pTool->SurfaceCurveLeftTheModel() ? sLeftModel : sNoFaces);
        break;
    case FaceSelectionTool::CurveSelected:
        for (const QString& sTip : vTips) {
            ToolUIHost::HideTip(sTip);
        }
        break;
    default:
        break;
    }
}

// Ends the pending wheel grow before another action touches the tool. Going back to Idle lets the
// next Ctrl+wheel step begin a new grow from the distance then current. The tool must be bound.
void FaceSelectionToolUI::FlushAsyncChange()
{
    if (m_pTool->IsAsyncChangePending(0)) {
        m_pTool->FlushAsyncParameterChange(true);
        m_eState = Idle;
    }
}

InteractionResult FaceSelectionToolUI::OnMouseWheel(const SlideEvent& event)
{
    if (m_pTool == nullptr) {
        return InteractionResult();
    }
    if (m_eState == SymmetryPlaneEdit) {
        return ToolUI::OnMouseWheel(event);
    }
    if (event.bCtrl) {
        // A different pending change is completed first, so the wheel steps are not mixed into it.
        if (m_pTool->IsOtherAsyncChangePending(kWheelGrowChange)) {
            m_pTool->FlushAsyncParameterChange(true);
        }
        // Begun only when not yet pending, so successive notches join one change.
        if (!m_pTool->IsAsyncChangePending(kWheelGrowChange)) {
            m_pTool->BeginAsyncParameterChange(kWheelGrowChange);
        }
        // The second case covers a grow that the tool has already finished while this state still
        // says GeodesicGrow; the wheel then starts afresh. During a stroke or lasso no grow
        // begins, yet the event still counts as handled.
        if ((m_eState == Idle || (m_eState == GeodesicGrow && !m_pTool->IsInGeodesicGrow())) &&
            m_pTool->BeginGeodesicGrow()) {
            m_eState = GeodesicGrow;
            m_fStartAmount = m_pTool->GetGrowDistance();
            m_fWheelSum = 0.0f;
        }
        if (m_eState == GeodesicGrow) {
            m_pTool->BeginAsyncParamChange();
            // The sum is kept apart from the starting distance: from 0.5, wheel amounts of 1, 1
            // and -1 give 0.7, 0.9 and 0.7.
            m_fWheelSum += event.fAmount * 0.2f;
            m_pTool->SetGrowDistance(m_fStartAmount + m_fWheelSum, false);
            m_pTool->EndAsyncParamChange();
        }
    } else {
        FlushAsyncChange();
        const float fSize = m_pTool->GetSize();
        m_pTool->SetSize(event.fAmount > 0.0f ? fSize * 1.1f : fSize / 1.1f);
    }
    return InteractionResult(InteractionResult::Handled);
}

InteractionResult FaceSelectionToolUI::OnKeyEvent(const KeyEvent& event)
{
    if (m_pTool == nullptr) {
        return InteractionResult();
    }
    if (m_eState == SymmetryPlaneEdit) {
        // Only the capital letter accepts the plane, and the base class still receives the key
        // afterwards.
        if (event.nCode == KeyEvent::NoCode && event.cCharacter == 'A') {
            SymmetryPlaneEditing::AcceptPlane(*this);
        }
        return ToolUI::OnKeyEvent(event);
    }
    // Runs for every key, even one not handled below, so any key ends a pending wheel grow.
    FlushAsyncChange();
    if (event.nCode != KeyEvent::NoCode) {
        return InteractionResult();
    }
    switch (event.cCharacter) {
    case ']':
        m_pTool->SetSize(m_pTool->GetSize() * 1.1f);
        return InteractionResult(InteractionResult::Handled);
    case '[':
        m_pTool->SetSize(m_pTool->GetSize() / 1.1f);
        return InteractionResult(InteractionResult::Handled);
    // These keys are consumed without changing anything here, so the caller sees them as handled.
    case '<':
    case '>':
    case 'O':
    case 'o':
        return InteractionResult(InteractionResult::Handled);
    default:
        return InteractionResult();
    }
}

}  // namespace fc
