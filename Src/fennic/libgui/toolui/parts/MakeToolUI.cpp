/*
 * Binds a make tool to its UI: the base binds first, the offset returns to 0, and a tool of
 * another kind leaves m_pTool null and fails the assertion.
 */
#include "libgui/toolui/parts/MakeToolUI.h"

#include "Core/MeshToolsAssert.h"
#include "tools/MakeTool.h"

namespace fc {

MakeToolUI::MakeToolUI() = default;

MakeToolUI::~MakeToolUI() = default;

std::shared_ptr<ToolUI> MakeToolUI::Clone() { return std::make_shared<MakeToolUI>(); }

void MakeToolUI::BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager)
{
    ToolUI::BindToTool(pTool, pManager);
    m_dSlicesVisualOffset = 0.0;
    m_pTool = std::dynamic_pointer_cast<MakeTool>(pTool);
    fcASSERT_AS(m_pTool != nullptr, "m_pTool");
}

}  // namespace fc
