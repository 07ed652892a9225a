/*
 * Connects input and activation to a convex decomposition tool that may have work outstanding.
 * Input handlers flush pending changes, and restoring settings starts the computation.
 */
#include "libgui/toolui/analysis/ConvexDecompToolUI.h"

#include "Core/MeshToolsAssert.h"
#include "core/InputEvent.h"
#include "tools/ConvexDecompTool.h"

namespace fc {

ConvexDecompToolUI::ConvexDecompToolUI() = default;

ConvexDecompToolUI::~ConvexDecompToolUI() = default;

InteractionResult ConvexDecompToolUI::OnMouseWheel(const SlideEvent&)
{
    if (m_pTool != nullptr && m_pTool->IsOtherAsyncChangePending(1)) {
        m_pTool->FlushAsyncParameterChange(true);
    }
    return InteractionResult(InteractionResult::NotHandled);
}

InteractionResult ConvexDecompToolUI::OnKeyEvent(const KeyEvent& event)
{
    if (m_pTool != nullptr && m_pTool->IsOtherAsyncChangePending(2)) {
        m_pTool->FlushAsyncParameterChange(true);
    }
    // A lower-case 's' or a key with a code is not handled; the flush above has run in either
    // case.
    const bool bTaken = event.nCode == KeyEvent::NoCode && event.cCharacter == 'S';
    return InteractionResult(bTaken ? InteractionResult::Handled : InteractionResult::NotHandled);
}

std::shared_ptr<ToolUI> ConvexDecompToolUI::Clone() { return std::make_shared<ConvexDecompToolUI>(); }

void ConvexDecompToolUI::BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager)
{
    ToolUI::BindToTool(pTool, pManager);
    // A failed cast leaves the pointer null and binding still returns normally, so the other
    // methods test it before use.
    m_pTool = std::dynamic_pointer_cast<ConvexDecompTool>(pTool);
    fcASSERT_AS(m_pTool != nullptr, "m_pTool");
}

void ConvexDecompToolUI::RestoreSettings()
{
    ToolUI::RestoreSettings();
    // The base restores first; an inactive tool is left uncomputed.
    if (m_pTool != nullptr && m_pTool->IsActive()) {
        m_pTool->ComputePending();
    }
}

}  // namespace fc
