/*
 * Binds the tool, empties the widget set at shutdown and answers input events with fixed results
 * that depend on neither the event nor the tool. None of the input overrides calls its ToolUI
 * counterpart, so whatever the base does with a press, move or key does not run while this UI is
 * active.
 */
#include "libgui/toolui/transform/AlignToTargetToolUI.h"

#include "Core/MeshToolsAssert.h"
#include "EditTools/AlignToTargetTool.h"
#include "libgui/widgets/WidgetSet.h"

namespace fc {

AlignToTargetToolUI::AlignToTargetToolUI() = default;

AlignToTargetToolUI::~AlignToTargetToolUI() = default;

std::shared_ptr<ToolUI> AlignToTargetToolUI::Clone() { return std::make_shared<AlignToTargetToolUI>(); }

void AlignToTargetToolUI::BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager)
{
    ToolUI::BindToTool(pTool, pManager);
    // The cast yields null for a null tool or another kind, which the assert on the next line
    // reports.
    m_pTool = std::dynamic_pointer_cast<AlignToTargetTool>(pTool);
    fcASSERT_AS(m_pTool != nullptr, "m_pTool");
}

void AlignToTargetToolUI::RestoreSettings() {}

void AlignToTargetToolUI::Shutdown()
{
    ToolUI::Shutdown();
    // Tested after the base shutdown, because there may be no widget set to empty at this point.
    if (GetWidgetSet() != nullptr) {
        GetWidgetSet()->RemoveAllWidgets();
    }
}

InteractionResult AlignToTargetToolUI::OnMouseDown(const MouseEvent&)
{
    return InteractionResult(InteractionResult::NotHandled);
}

InteractionResult AlignToTargetToolUI::OnMouseUp(const MouseEvent&) { return InteractionResult(InteractionResult::Handled); }

InteractionResult AlignToTargetToolUI::OnMouseMove(const MouseEvent&)
{
    return InteractionResult(InteractionResult::NotHandled);
}

bool AlignToTargetToolUI::WantsDoubleClick() { return true; }

InteractionResult AlignToTargetToolUI::OnMouseDoubleClickUp(const MouseEvent&)
{
    return InteractionResult(InteractionResult::Handled);
}

InteractionResult AlignToTargetToolUI::OnKeyEvent(const KeyEvent&)
{
    return InteractionResult(InteractionResult::NotHandled);
}

}  // namespace fc
