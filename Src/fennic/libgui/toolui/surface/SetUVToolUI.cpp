/*
 * Binds a tool UI to the set-UV tool and declines every key; BindToTool has to run before
 * GetSetUVTool can return a tool.
 */
#include "libgui/toolui/surface/SetUVToolUI.h"

#include "Core/MeshToolsAssert.h"
#include "UVTools/SetUVTool.h"

namespace fc {

SetUVToolUI::SetUVToolUI() = default;

SetUVToolUI::~SetUVToolUI() { m_pTool.reset(); }

std::shared_ptr<ToolUI> SetUVToolUI::Clone() { return std::make_shared<SetUVToolUI>(); }

void SetUVToolUI::BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager)
{
    ToolUI::BindToTool(pTool, pManager);
    // The cast gives null for a tool of another type.
    m_pTool = std::dynamic_pointer_cast<SetUVTool>(pTool);
    fcASSERT_AS(m_pTool != nullptr, "m_pTool");
}

InteractionResult SetUVToolUI::OnKeyEvent(const KeyEvent&) { return InteractionResult(); }

}  // namespace fc
