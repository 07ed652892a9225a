/*
 * Turns mouse rays and key presses into calls on the pivot tool, and carries four of the tool's
 * options from one use to the next. A press, the drag and the release each pass their ray to the
 * tool, while a double click or a key drops an element. m_bDragging links the three mouse steps:
 * it is set when a press is accepted and cleared at the release. RestoreSettings and Shutdown go
 * through the same settings section, so what is read back matches what was written.
 */
#include "libgui/toolui/transform/CreatePivotToolUI.h"

#include "BrushTools/BrushSettingsManager.h"
#include "Core/ToolManager.h"
#include "base/DebugAssert.h"
#include "libgui/toolui/ToolSettingsSection.h"
#include "core/InputEvent.h"
#include "tools/CreatePivotTool.h"

namespace fc {

namespace {

const char* const kSource = "Src/fennic/libgui/CreatePivotToolUI";

}  // namespace

CreatePivotToolUI::CreatePivotToolUI() = default;

CreatePivotToolUI::~CreatePivotToolUI() = default;

InteractionResult CreatePivotToolUI::OnMouseDown(const MouseEvent& event)
{
    // Cleared before the base sees the press, so that if the base takes it, the drag that follows
    // goes to the base and the release does not move the preview.
    m_bDragging = false;
    const InteractionResult base = ToolUI::OnMouseDown(event);
    if (base.nCode != InteractionResult::NotHandled || m_pTool == nullptr) {
        return InteractionResult();
    }
    // Updating at the press makes a click without movement count too.
    m_pTool->UpdateFromRay(event.vRayOrigin, event.vRayDirection);
    m_bDragging = true;
    return CaptureSelf();
}

InteractionResult CreatePivotToolUI::OnMouseDrag(const MouseEvent& event)
{
    if (!m_bDragging || m_pTool == nullptr) {
        return ToolUI::OnMouseDrag(event);
    }
    m_pTool->UpdateFromRay(event.vRayOrigin, event.vRayDirection);
    return InteractionResult(InteractionResult::Handled);
}

InteractionResult CreatePivotToolUI::OnMouseUp(const MouseEvent& event)
{
    if (!m_bDragging || m_pTool == nullptr) {
        return InteractionResult();
    }
    m_bDragging = false;
    // The release ray is applied as well, so the final position is that of the release and not of
    // the last drag event.
    m_pTool->UpdateFromRay(event.vRayOrigin, event.vRayDirection);
    return InteractionResult(InteractionResult::Handled);
}

bool CreatePivotToolUI::WantsDoubleClick() { return true; }

InteractionResult CreatePivotToolUI::OnMouseDoubleClick(const MouseEvent&)
{
    // Without a preview frame there is nothing to place, so the double click is not captured.
    if (m_pTool == nullptr || !m_pTool->HasPreviewFrame()) {
        return InteractionResult();
    }
    return CaptureSelf();
}

InteractionResult CreatePivotToolUI::OnMouseDoubleClickUp(const MouseEvent&)
{
    if (m_pTool != nullptr) {
        m_pTool->DropElement();
    }
    return InteractionResult(InteractionResult::Handled);
}

InteractionResult CreatePivotToolUI::OnKeyEvent(const KeyEvent& event)
{
    // Events with a key code go to the base; the switch sees character input only. It matches
    // capitals, so 'a' falls through to the base as well.
    if (m_pTool == nullptr || event.nCode != KeyEvent::NoCode) {
        return ToolUI::OnKeyEvent(event);
    }
    switch (event.cCharacter) {
    case 'A':
        m_pTool->DropElement();
        return InteractionResult(InteractionResult::Handled);
    case 'T':
        m_pTool->SetLinkToTarget(!m_pTool->GetLinkToTarget());
        return InteractionResult(InteractionResult::Handled);
    case 'Q': {
        // The mode is switched for this one drop and then put back: with nMode 2 the tool goes 2,
        // FromLastTool, drop, 2. Without the last step Shutdown would save the temporary mode.
        const int nMode = m_pTool->GetPositionMode();
        m_pTool->SetPositionMode(CreateOrientedElementTool::FromLastTool);
        m_pTool->DropElement();
        m_pTool->SetPositionMode(nMode);
        return InteractionResult(InteractionResult::Handled);
    }
    default:
        return ToolUI::OnKeyEvent(event);
    }
}

std::shared_ptr<ToolUI> CreatePivotToolUI::Clone() { return std::make_shared<CreatePivotToolUI>(); }

void CreatePivotToolUI::BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager)
{
    ToolUI::BindToTool(pTool, pManager);
    m_pTool = std::dynamic_pointer_cast<CreatePivotTool>(pTool);
    if (m_pTool == nullptr) {
        (lgASSERT)(kSource, __LINE__, "m_pTool");
    }
    m_bDragging = false;
}

// The lambdas hold a raw pointer and use it unchecked, so callers test m_pTool first and the
// section must not outlive the tool.
ToolSettingsSection CreatePivotToolUI::MakeSettingsSection() const
{
    CreatePivotTool* pTool = m_pTool.get();
    ToolSettingsSection section(CreatePivotTool::TypeID, SettingsVersion);
    section.AddInt(
        kPositionMode, [pTool] { return pTool->GetPositionMode(); }, [pTool](int n) { pTool->SetPositionMode(n); });
    section.AddInt(
        kFrameMode, [pTool] { return pTool->GetFrameMode(); }, [pTool](int n) { pTool->SetFrameMode(n); });
    section.AddBool(
        kSymmetric, [pTool] { return pTool->GetSymmetric(); }, [pTool](bool b) { pTool->SetSymmetric(b); });
    section.AddBool(
        kLinked, [pTool] { return pTool->GetLinkToTarget(); }, [pTool](bool b) { pTool->SetLinkToTarget(b); });
    return section;
}

void CreatePivotToolUI::RestoreSettings()
{
    if (m_pTool == nullptr || IsUndoRedoInProgress()) {
        return;
    }
    const ToolSettingsSection section = MakeSettingsSection();
    // When nothing is restored, the symmetry frame is left alone too.
    if (!section.Restore()) {
        return;
    }
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    const std::shared_ptr<BrushSettingsManager> pBrushes =
        pManager != nullptr ? pManager->GetBrushSettingsManager() : nullptr;
    if (pBrushes != nullptr) {
        m_pTool->SetSymmetryFrame(pBrushes->GetSymmetryFrame());
    }
}

void CreatePivotToolUI::Shutdown()
{
    if (m_pTool != nullptr && !IsUndoRedoInProgress()) {
        // Saved before the base shuts down, while the tool is still bound.
        MakeSettingsSection().Save();
    }
    ToolUI::Shutdown();
}

}  // namespace fc
