/*
 * Turns pointer and key events into brush moves, stamps and size changes on the UV layout tool,
 * finding each brush position by a ray pick on the target mesh. A press opens a stroke only when
 * the pick hits and the tool agrees to begin; the stroke state then lets drags queue stamps and
 * the release end the stroke. The brush is placed before each stamp is queued, because a stamp is
 * handed over with a flag and no position.
 */
#include "libgui/toolui/surface/UVLayoutToolUI.h"

#include <QCoreApplication>
#include <QString>

#include <cmath>

#include "Core/MeshToolsAssert.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/SceneHitInfo.h"
#include "UVTools/UVLayoutTool.h"
#include "core/InputEvent.h"
#include "wm4/Wm4Ray3.h"

namespace fc {

namespace {

// A ratio, so one step up and one down cancel except for rounding: 20 grows to 22 and shrinks back
// to 20.
const float kBrushStep = 1.1f;

// True when neither Shift nor Ctrl is held.
int PlainFlag(const MouseEvent& event) { return !event.bShift && !event.bCtrl ? 1 : 0; }

}  // namespace

std::shared_ptr<ToolUI> UVLayoutToolUI::Clone() { return std::make_shared<UVLayoutToolUI>(); }

void UVLayoutToolUI::BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager)
{
    ToolUI::BindToTool(pTool, pManager);
    m_pTool = std::dynamic_pointer_cast<UVLayoutTool>(pTool);
    fcASSERT_AS(m_pTool != nullptr, "m_pTool");
    // A rebound UI starts idle, so a stroke left open on an earlier tool cannot continue on this
    // one.
    m_nStrokeState = 0;
    m_bDoubleClicked = false;
}

void UVLayoutToolUI::GetWarningMessage(unsigned int nErrorCode, QString& sTitle, QString& sText)
{
    if (nErrorCode != UVLayoutTool::StripsDoNotFitWarning) {
        ToolUI::GetWarningMessage(nErrorCode, sTitle, sText);
        return;
    }
    sTitle = QCoreApplication::translate("UVLayoutToolUI", "Cannot Accept");
    sText = QCoreApplication::translate("UVLayoutToolUI",
                                        "The painted strips do not fit into the model's textures. Nothing was "
                                        "changed; paint shorter strips or fewer of them and accept again.");
}

// Returns false without a tool, target, camera or hit, and the tool's brush then stays where it
// was.
bool UVLayoutToolUI::PickAndMoveBrush(const MouseEvent& event)
{
    const std::shared_ptr<MeshSO> pTarget = m_pTool != nullptr ? m_pTool->GetTargetSO() : nullptr;
    const std::shared_ptr<xgm::Camera> pCamera = GetCamera();
    if (pTarget == nullptr || pCamera == nullptr) {
        return false;
    }
    Wm4::Vector3f vOrigin, vDirection;
    pCamera->GetPixelRay(event.vPosition.X(), event.vPosition.Y(), vOrigin, vDirection, false);
    SceneHitInfo hit;
    // A negative element is refused here because the cast below would turn -1 into a huge unsigned
    // index.
    if (!pTarget->FindRayIntersection(Wm4::Ray3f(vOrigin, vDirection), hit) || hit.nHitElement < 0) {
        return false;
    }
    m_pTool->SetBrushPosition(static_cast<int>(std::lround(event.vPosition.X())),
                              static_cast<int>(std::lround(event.vPosition.Y())), hit.HitFrame,
                              static_cast<unsigned>(hit.nHitElement));
    return true;
}

InteractionResult UVLayoutToolUI::OnMouseDown(const MouseEvent& event)
{
    if (m_pTool == nullptr) {
        return InteractionResult();
    }
    m_pTool->ResetStroke();
    if (!event.bLeft || !PickAndMoveBrush(event)) {
        return InteractionResult();
    }
    // When the tool refuses, the brush has already moved but the state is not set to 1, so no
    // stamp is queued.
    if (!m_pTool->BeginStroke()) {
        return InteractionResult();
    }
    m_pTool->QueueStamp(PlainFlag(event));
    m_nStrokeState = 1;
    return InteractionResult(InteractionResult::Handled);
}

InteractionResult UVLayoutToolUI::OnMouseDrag(const MouseEvent& event)
{
    // Off the surface nothing is queued, yet the state stays 1, so the same stroke goes on once
    // the cursor is back over the target.
    if (m_pTool == nullptr || m_nStrokeState != 1 || !PickAndMoveBrush(event)) {
        return InteractionResult();
    }
    m_pTool->QueueStamp(PlainFlag(event));
    return InteractionResult(InteractionResult::Handled);
}

InteractionResult UVLayoutToolUI::OnMouseUp(const MouseEvent&)
{
    const bool bStroking = m_pTool != nullptr && m_nStrokeState == 1;
    // Cleared before the test, so a second release finds no stroke to end and is left to the view.
    m_nStrokeState = 0;
    if (!bStroking) {
        return InteractionResult();
    }
    m_pTool->EndStroke();
    return InteractionResult(InteractionResult::Handled);
}

InteractionResult UVLayoutToolUI::OnMouseMove(const MouseEvent& event)
{
    return PickAndMoveBrush(event) ? InteractionResult(InteractionResult::Handled) : InteractionResult();
}

InteractionResult UVLayoutToolUI::OnMouseDoubleClick(const MouseEvent& event)
{
    if (!event.bLeft) {
        return InteractionResult();
    }
    // Stays set until the release of the double click clears it.
    m_bDoubleClicked = true;
    return InteractionResult(InteractionResult::Handled);
}

InteractionResult UVLayoutToolUI::OnMouseDoubleClickUp(const MouseEvent&)
{
    m_bDoubleClicked = false;
    return InteractionResult(InteractionResult::Handled);
}

InteractionResult UVLayoutToolUI::OnMouseWheel(const SlideEvent& event)
{
    if (m_pTool == nullptr) {
        return InteractionResult();
    }
    const float fSize = m_pTool->GetSize();
    // Just the sign of the amount counts: a large wheel slide still changes the size by one step.
    m_pTool->SetSize(event.fAmount > 0.0f ? fSize * kBrushStep : fSize / kBrushStep);
    return InteractionResult(InteractionResult::Handled);
}

InteractionResult UVLayoutToolUI::OnKeyEvent(const KeyEvent& event)
{
    // The brackets arrive as characters with no key code; events that carry a code are left to
    // others.
    if (m_pTool == nullptr || event.nCode != KeyEvent::NoCode) {
        return InteractionResult();
    }
    switch (event.cCharacter) {
    case ']':
        m_pTool->SetSize(m_pTool->GetSize() * kBrushStep);
        return InteractionResult(InteractionResult::Handled);
    case '[':
        m_pTool->SetSize(m_pTool->GetSize() / kBrushStep);
        return InteractionResult(InteractionResult::Handled);
    default:
        return InteractionResult();
    }
}

}  // namespace fc
