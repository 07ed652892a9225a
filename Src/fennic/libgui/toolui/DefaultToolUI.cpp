/*
 * Hands input to a tool that can take it itself. Each event method passes a small lambda to
 * Forward, which casts the current tool to RenderableTool and either runs the lambda on it or
 * answers with a default result. The double-click query and the two message methods do the same
 * cast themselves, because they return no InteractionResult. The class keeps no state between
 * calls.
 */
#include "libgui/toolui/DefaultToolUI.h"

#include "Core/Tool.h"
#include "libgui/toolui/RenderableTool.h"

namespace fc {
namespace {

// The tool when it handles its own input; empty otherwise.
std::shared_ptr<RenderableTool> AsRenderable(const std::shared_ptr<Tool>& pTool)
{
    // The cast also accepts an empty pointer and gives an empty one back, so callers need a single
    // null test for both "no tool" and "tool of another kind".
    return std::dynamic_pointer_cast<RenderableTool>(pTool);
}

// Call is run at most once and before this returns, which is why the lambdas below may capture the
// event by reference.
template <class Call>
InteractionResult Forward(const std::shared_ptr<Tool>& pTool, Call call)
{
    // This local shared pointer keeps the tool alive until the call has returned, even if handling
    // the event makes others drop it.
    std::shared_ptr<RenderableTool> pRenderable = AsRenderable(pTool);
    // The fallback result has code 0 and an empty handler, so it can't be taken for a capture.
    return pRenderable != nullptr ? call(*pRenderable) : InteractionResult();
}

}  // namespace

InteractionResult DefaultToolUI::OnMouseDown(const MouseEvent& event)
{
    return Forward(GetTool(), [&event](RenderableTool& tool) { return tool.OnMouseDown(event); });
}

InteractionResult DefaultToolUI::OnMouseDrag(const MouseEvent& event)
{
    return Forward(GetTool(), [&event](RenderableTool& tool) { return tool.OnMouseDrag(event); });
}

InteractionResult DefaultToolUI::OnMouseUp(const MouseEvent& event)
{
    return Forward(GetTool(), [&event](RenderableTool& tool) { return tool.OnMouseUp(event); });
}

InteractionResult DefaultToolUI::OnMouseMove(const MouseEvent& event)
{
    return Forward(GetTool(), [&event](RenderableTool& tool) { return tool.OnMouseMove(event); });
}

bool DefaultToolUI::WantsDoubleClick()
{
    std::shared_ptr<RenderableTool> pRenderable = AsRenderable(GetTool());
    // The short circuit answers false for an empty pointer without touching the tool.
    return pRenderable != nullptr && pRenderable->WantsDoubleClick();
}

InteractionResult DefaultToolUI::OnMouseDoubleClick(const MouseEvent& event)
{
    return Forward(GetTool(), [&event](RenderableTool& tool) { return tool.OnMouseDoubleClick(event); });
}

InteractionResult DefaultToolUI::OnMouseDoubleClickDrag(const MouseEvent& event)
{
    return Forward(GetTool(), [&event](RenderableTool& tool) { return tool.OnMouseDoubleClickDrag(event); });
}

InteractionResult DefaultToolUI::OnMouseDoubleClickUp(const MouseEvent& event)
{
    return Forward(GetTool(), [&event](RenderableTool& tool) { return tool.OnMouseDoubleClickUp(event); });
}

InteractionResult DefaultToolUI::OnMouseWheel(const SlideEvent& event)
{
    return Forward(GetTool(), [&event](RenderableTool& tool) { return tool.OnMouseWheel(event); });
}

InteractionResult DefaultToolUI::OnKeyEvent(const KeyEvent& event)
{
    return Forward(GetTool(), [&event](RenderableTool& tool) { return tool.OnKeyEvent(event); });
}

std::shared_ptr<ToolUI> DefaultToolUI::Clone()
{
    // Nothing is carried over from this object: the clone is default constructed and doesn't take
    // over this one's tool.
    return std::make_shared<DefaultToolUI>();
}

void DefaultToolUI::GetFatalErrorMessage(unsigned int nErrorCode, QString& sTitle, QString& sText)
{
    if (std::shared_ptr<RenderableTool> pRenderable = AsRenderable(GetTool())) {
        pRenderable->GetFatalErrorMessage(nErrorCode, sTitle, sText);
    } else {
        // The qualified name calls the base version directly; an unqualified call would come back
        // to this override and recurse without end.
        ToolUI::GetFatalErrorMessage(nErrorCode, sTitle, sText);
    }
}

void DefaultToolUI::GetAbortContinueMessage(unsigned int nErrorCode, QString& sTitle, QString& sText)
{
    if (std::shared_ptr<RenderableTool> pRenderable = AsRenderable(GetTool())) {
        pRenderable->GetAbortContinueMessage(nErrorCode, sTitle, sText);
    } else {
        ToolUI::GetAbortContinueMessage(nErrorCode, sTitle, sText);
    }
}

}  // namespace fc
