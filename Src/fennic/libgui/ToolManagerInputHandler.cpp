#include "libgui/ToolManagerInputHandler.h"

#include <utility>

namespace fc {

ToolManagerInputHandler::ToolManagerInputHandler(std::weak_ptr<ToolManager> pToolManager)
    : m_pToolManager(std::move(pToolManager))
{
}

ToolManagerInputHandler::~ToolManagerInputHandler() = default;

InteractionResult ToolManagerInputHandler::OnMouseDown(const MouseEvent&)
{
    return InteractionResult();
}

InteractionResult ToolManagerInputHandler::OnMouseDrag(const MouseEvent&)
{
    return InteractionResult();
}

InteractionResult ToolManagerInputHandler::OnMouseUp(const MouseEvent&)
{
    return InteractionResult();
}

InteractionResult ToolManagerInputHandler::OnMouseMove(const MouseEvent&)
{
    return InteractionResult();
}

InteractionResult ToolManagerInputHandler::OnMouseDoubleClick(const MouseEvent&)
{
    return InteractionResult();
}

InteractionResult ToolManagerInputHandler::OnMouseDoubleClickDrag(const MouseEvent&)
{
    return InteractionResult();
}

InteractionResult ToolManagerInputHandler::OnMouseDoubleClickUp(const MouseEvent&)
{
    return InteractionResult();
}

InteractionResult ToolManagerInputHandler::OnMouseWheel(const SlideEvent&)
{
    return InteractionResult();
}

InteractionResult ToolManagerInputHandler::OnKeyEvent(const KeyEvent&)
{
    return InteractionResult();
}

bool ToolManagerInputHandler::WantsDoubleClick()
{
    return false;
}

void ToolManagerInputHandler::ForgetCapture() {}

}  // namespace fc
