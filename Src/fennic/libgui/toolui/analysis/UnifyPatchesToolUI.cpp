/*
 * Turns the upper-case S key into one unification step of the bound tool. BindToTool stores the
 * typed tool that the two input handlers use, and both accept its being null.
 */
#include "libgui/toolui/analysis/UnifyPatchesToolUI.h"

#include "Core/MeshToolsAssert.h"
#include "core/InputEvent.h"
#include "tools/UnifyPatchesTool.h"

namespace fc {

UnifyPatchesToolUI::UnifyPatchesToolUI() = default;

UnifyPatchesToolUI::~UnifyPatchesToolUI() = default;

InteractionResult UnifyPatchesToolUI::OnMouseWheel(const SlideEvent&)
{
    if (m_pTool != nullptr && m_pTool->IsOtherAsyncChangePending(1)) {
        m_pTool->FlushAsyncParameterChange(true);
    }
    return InteractionResult(InteractionResult::NotHandled);
}

InteractionResult UnifyPatchesToolUI::OnKeyEvent(const KeyEvent& event)
{
    if (m_pTool == nullptr) {
        return InteractionResult(InteractionResult::NotHandled);
    }
    // The flush comes before Iterate, so a change still pending is dealt with before the step
    // runs.
    if (m_pTool->IsOtherAsyncChangePending(2)) {
        m_pTool->FlushAsyncParameterChange(true);
    }
    // Both tests must pass: a key with a code of its own is refused, and so is a lower-case s.
    if (event.nCode != KeyEvent::NoCode || event.cCharacter != 'S') {
        return InteractionResult(InteractionResult::NotHandled);
    }
    m_pTool->Iterate();
    return InteractionResult(InteractionResult::Handled);
}

std::shared_ptr<ToolUI> UnifyPatchesToolUI::Clone() { return std::make_shared<UnifyPatchesToolUI>(); }

void UnifyPatchesToolUI::BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager)
{
    ToolUI::BindToTool(pTool, pManager);
    // The cast gives null for another kind of tool, and the handlers then do nothing with it.
    m_pTool = std::dynamic_pointer_cast<UnifyPatchesTool>(pTool);
    fcASSERT_AS(m_pTool != nullptr, "m_pTool");
}

}  // namespace fc
