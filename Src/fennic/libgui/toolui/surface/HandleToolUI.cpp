/*
 * Steps the handle tool's refine value from the wheel and the arrow keys. Both handlers first
 * flush a pending change of the other kind, then check that a handle operator exists, and leave
 * the edit to RefineStep. The change id keeps wheel and key runs apart.
 */
#include "libgui/toolui/surface/HandleToolUI.h"

#include "Core/MeshToolsAssert.h"
#include "EditTools/HandleTool.h"
#include "core/InputEvent.h"

namespace fc {

namespace {

InteractionResult Answer(bool bHandled)
{
    return InteractionResult(bHandled ? InteractionResult::Handled : InteractionResult::NotHandled);
}

}  // namespace

// Before C++17 a static constexpr member needs such a definition when it is odr-used, for example
// bound to a const reference.
constexpr int HandleToolUI::WheelChange;
constexpr int HandleToolUI::KeyChange;
constexpr float HandleToolUI::WheelStep;
constexpr float HandleToolUI::KeyStep;

HandleToolUI::~HandleToolUI() = default;

// Callers must have checked m_pTool. Only the first step of a run opens the change: two wheel
// notches up add 0.05 inside a single change 1.
void HandleToolUI::RefineStep(int nChangeID, float fStep)
{
    HandleTool& tool = *m_pTool;
    if (!tool.IsAsyncChangePending(nChangeID)) {
        tool.BeginAsyncParameterChange(nChangeID);
    }
    tool.BeginAsyncParamChange();
    tool.SetRefine(tool.GetRefine() + fStep);
    tool.EndAsyncParamChange();
}

InteractionResult HandleToolUI::OnMouseWheel(const SlideEvent& event)
{
    if (m_pTool == nullptr) {
        return Answer(false);
    }
    if (m_pTool->IsOtherAsyncChangePending(WheelChange)) {
        m_pTool->FlushAsyncParameterChange(true);
    }
    if (!m_pTool->HasHandleOperator()) {
        return Answer(false);
    }
    RefineStep(WheelChange, (event.fAmount > 0.0f ? 1.0f : -1.0f) * WheelStep);
    return Answer(true);
}

InteractionResult HandleToolUI::OnKeyEvent(const KeyEvent& event)
{
    if (m_pTool == nullptr) {
        return Answer(false);
    }
    // Runs for any key, so even a key that does not step refine ends a pending wheel change.
    if (m_pTool->IsOtherAsyncChangePending(KeyChange)) {
        m_pTool->FlushAsyncParameterChange(true);
    }
    if (!m_pTool->HasHandleOperator()) {
        return Answer(false);
    }
    if (event.nCode == KeyEvent::UpArrow) {
        RefineStep(KeyChange, KeyStep);
    } else if (event.nCode == KeyEvent::DownArrow) {
        RefineStep(KeyChange, -KeyStep);
    }
    // While a key change is still pending, other keys are answered as handled too.
    return Answer(m_pTool->IsAsyncChangePending(KeyChange));
}

std::shared_ptr<ToolUI> HandleToolUI::Clone() { return std::make_shared<HandleToolUI>(); }

void HandleToolUI::BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager)
{
    ToolUI::BindToTool(pTool, pManager);
    m_pTool = std::dynamic_pointer_cast<HandleTool>(pTool);
    fcASSERT_AS(m_pTool != nullptr, "m_pTool");
}

}  // namespace fc
