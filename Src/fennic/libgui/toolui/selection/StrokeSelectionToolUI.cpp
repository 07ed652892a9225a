/*
 * Paints a selection stroke on the target mesh and offers keys for the tool's options and the
 * renderer's display mode. Hover, press and drag all go through HitAndMoveCursor, which casts the
 * pixel's ray and places the tool's cursor. A press that hits starts recording and sets
 * m_nStrokeState to 1, drags add samples only in that state, and the release processes what is
 * waiting, finishes the stroke and returns to 0.
 */
#include "libgui/toolui/selection/StrokeSelectionToolUI.h"

#include "Core/MeshToolsAssert.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/SceneHitInfo.h"
#include "SelectionTools/StrokeSelectionTool.h"
#include "libgui/renderers/selection/StrokeSelectionToolRenderer.h"
#include "core/InputEvent.h"
#include "wm4/Wm4Ray3.h"

namespace fc {

std::shared_ptr<ToolUI> StrokeSelectionToolUI::Clone() { return std::make_shared<StrokeSelectionToolUI>(); }

void StrokeSelectionToolUI::BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager)
{
    ToolUI::BindToTool(pTool, pManager);
    m_pTool = std::dynamic_pointer_cast<StrokeSelectionTool>(pTool);
    fcASSERT_AS(m_pTool != nullptr, "m_pTool");
    m_nStrokeState = 0;
}

// Null when there is no renderer or it is of another kind, so callers test the result before use.
std::shared_ptr<StrokeSelectionToolRenderer> StrokeSelectionToolUI::Renderer() const
{
    return std::dynamic_pointer_cast<StrokeSelectionToolRenderer>(GetToolRenderer());
}

// Calls BeginStroke on every hit, hovering included; recording is started separately by
// BeginStrokeRecording. A miss leaves the tool's cursor where it was.
bool StrokeSelectionToolUI::HitAndMoveCursor(const MouseEvent& event)
{
    const std::shared_ptr<MeshSO> pTarget = m_pTool != nullptr ? m_pTool->GetTargetObject() : nullptr;
    const std::shared_ptr<xgm::Camera> pCamera = GetCamera();
    if (pTarget == nullptr || pCamera == nullptr) {
        return false;
    }
    Wm4::Vector3f vOrigin, vDirection;
    pCamera->GetPixelRay(event.vPosition.X(), event.vPosition.Y(), vOrigin, vDirection, false);
    SceneHitInfo hit;
    if (!pTarget->FindRayIntersection(Wm4::Ray3f(vOrigin, vDirection), hit) || hit.nHitElement < 0) {
        return false;
    }
    m_pTool->BeginStroke(event.vPosition, hit.HitFrame, static_cast<unsigned>(hit.nHitElement));
    return true;
}

InteractionResult StrokeSelectionToolUI::OnMouseDown(const MouseEvent& event)
{
    if (m_pTool == nullptr) {
        return InteractionResult();
    }
    // Done before the button is checked, so any press ends a recording that was left open.
    m_pTool->StopStrokeRecording();
    // The order matters: the cursor must be on the surface before recording starts, and a miss
    // must not start one.
    if (!event.bLeft || !HitAndMoveCursor(event) || !m_pTool->BeginStrokeRecording()) {
        return InteractionResult();
    }
    // BeginStrokeRecording empties the stroke: the cursor set by the hit stays.
    m_pTool->AddStrokeSample(!event.bShift && !event.bCtrl);
    m_nStrokeState = 1;
    return InteractionResult(InteractionResult::Handled);
}

InteractionResult StrokeSelectionToolUI::OnMouseDrag(const MouseEvent& event)
{
    // The state is tested before the hit, so a drag without a stroke does not move the cursor.
    if (m_pTool == nullptr || m_nStrokeState != 1 || !HitAndMoveCursor(event)) {
        return InteractionResult();
    }
    // Modifiers are read anew for each sample, so pressing Shift or Ctrl in mid-stroke switches
    // the following samples from adding to removing.
    m_pTool->AddStrokeSample(!event.bShift && !event.bCtrl);
    return InteractionResult(InteractionResult::Handled);
}

InteractionResult StrokeSelectionToolUI::OnMouseUp(const MouseEvent&)
{
    if (m_pTool == nullptr || m_nStrokeState != 1) {
        m_nStrokeState = 0;
        return InteractionResult();
    }
    // The samples of the last events may still wait for a frame.
    m_pTool->PreRenderUpdate();
    m_pTool->FinishStroke();
    m_nStrokeState = 0;
    const std::shared_ptr<StrokeSelectionToolRenderer> pRenderer = Renderer();
    // Display mode 3 is the one key C selects after rebuilding the stroke on the surface; while it
    // is active, each finished stroke is rebuilt as well.
    if (pRenderer != nullptr && pRenderer->GetDisplayMode() == 3) {
        m_pTool->GetRegionMesh();
        m_pTool->RebuildStrokeOnSurface();
    }
    return InteractionResult(InteractionResult::Handled);
}

InteractionResult StrokeSelectionToolUI::OnMouseMove(const MouseEvent& event)
{
    return HitAndMoveCursor(event) ? InteractionResult(InteractionResult::Handled) : InteractionResult();
}

InteractionResult StrokeSelectionToolUI::OnMouseDoubleClick(const MouseEvent& event)
{
    return event.bLeft ? InteractionResult(InteractionResult::Handled) : InteractionResult();
}

InteractionResult StrokeSelectionToolUI::OnMouseDoubleClickUp(const MouseEvent&)
{
    return InteractionResult(InteractionResult::Handled);
}

InteractionResult StrokeSelectionToolUI::OnMouseWheel(const SlideEvent& event)
{
    if (m_pTool == nullptr) {
        return InteractionResult();
    }
    const float fSize = m_pTool->GetSize();
    // An amount of 0 shrinks the brush like a negative one. Steps cancel out: 10 grows to 11 and
    // returns to 10.
    m_pTool->SetSize(event.fAmount > 0.0f ? fSize * 1.1f : fSize / 1.1f);
    return InteractionResult(InteractionResult::Handled);
}

InteractionResult StrokeSelectionToolUI::OnKeyEvent(const KeyEvent& event)
{
    const InteractionResult handled(InteractionResult::Handled);
    if (m_pTool == nullptr) {
        return InteractionResult();
    }
    const std::shared_ptr<StrokeSelectionToolRenderer> pRenderer = Renderer();
    // Arrow keys are consumed even without a renderer, so the caller does not see them as
    // unhandled.
    if (event.nCode == KeyEvent::LeftArrow) {
        if (pRenderer != nullptr) {
            pRenderer->StepDisplayModeBack();
        }
        return handled;
    }
    if (event.nCode == KeyEvent::RightArrow) {
        if (pRenderer != nullptr) {
            pRenderer->StepDisplayModeForward();
        }
        return handled;
    }
    if (event.nCode != KeyEvent::NoCode) {
        return InteractionResult();
    }
    switch (event.cCharacter) {
    case ']':
        m_pTool->SetSize(m_pTool->GetSize() * 1.1f);
        return handled;
    case '[':
        m_pTool->SetSize(m_pTool->GetSize() / 1.1f);
        return handled;
    case '-':
        m_pTool->SetUseARAP(!m_pTool->GetUseARAP());
        return handled;
    case '=':
        m_pTool->SetUseDiscRegion(!m_pTool->GetUseDiscRegion());
        return handled;
    case 'C':
        // Rebuilt before the switch, so mode 3 has the current stroke to show. The letter keys
        // here react to capitals only.
        m_pTool->RebuildStrokeOnSurface();
        if (pRenderer != nullptr) {
            pRenderer->SetDisplayMode(3);
        }
        return handled;
    case 'P':
        if (pRenderer != nullptr) {
            pRenderer->SetShowStrokePolyline(!pRenderer->GetShowStrokePolyline());
        }
        return handled;
    case 'U':
        m_pTool->ReportGeodesicError();
        if (pRenderer != nullptr) {
            pRenderer->SetDisplayMode(2);
        }
        return handled;
    default:
        return InteractionResult();
    }
}

}  // namespace fc
