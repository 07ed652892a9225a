/*
 * Answers each mouse, wheel and key event with a default-constructed InteractionResult, and keeps
 * a fixed-size table of tool-UI prototypes indexed by tool type id. The event methods touch no
 * member, so the two halves are independent: registration writes the table and lookups read it.
 */
#include "libgui/ToolManagerInputHandler.h"

#include <utility>

#include "Core/MeshToolsAssert.h"
#include "libgui/ToolUI.h"

namespace fc {

// All 1000 slots exist from the start and hold null, so registration assigns in place and never
// grows the table. The manager is held weakly, so this handler does not keep it alive.
ToolManagerInputHandler::ToolManagerInputHandler(std::weak_ptr<ToolManager> pToolManager)
    : m_pToolManager(std::move(pToolManager)), m_vToolUIRegistry(ToolUIRegistrySize)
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

void ToolManagerInputHandler::RegisterToolUI(unsigned int eType, const std::shared_ptr<ToolUI>& pPrototype)
{
    fcASSERT((unsigned int)eType < m_vToolUIRegistry.size());
    // The range test stands apart from the assertion, so the write stays in bounds even if
    // execution goes on after it: id 999 is stored, id 1000 is dropped.
    if (eType < m_vToolUIRegistry.size()) {
        m_vToolUIRegistry[eType] = pPrototype;
    }
}

std::shared_ptr<ToolUI> ToolManagerInputHandler::GetToolUIPrototype(unsigned int eType) const
{
    // An id past the end gives null, the same answer as an empty slot, so a caller cannot tell the
    // two apart.
    return eType < m_vToolUIRegistry.size() ? m_vToolUIRegistry[eType] : nullptr;
}

}  // namespace fc
