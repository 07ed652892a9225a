/*
 * Binds the user interface to a separate-shells tool by downcasting the tool it is given,
 * asserting that the cast worked and keeping the result, while shutdown is passed straight on to
 * the base class.
 */
#include "libgui/toolui/solid/SeparateShellsToolUI.h"

#include "EditTools/SeparateShellsTool.h"
#include "Core/MeshToolsAssert.h"

namespace fc {

SeparateShellsToolUI::SeparateShellsToolUI() = default;

SeparateShellsToolUI::~SeparateShellsToolUI() = default;

std::shared_ptr<ToolUI> SeparateShellsToolUI::Clone() { return std::make_shared<SeparateShellsToolUI>(); }

void SeparateShellsToolUI::BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager)
{
    ToolUI::BindToTool(pTool, pManager);
    m_pTool = std::dynamic_pointer_cast<SeparateShellsTool>(pTool);
    fcASSERT_AS(m_pTool != nullptr, "m_pTool");
}

void SeparateShellsToolUI::Shutdown() { ToolUI::Shutdown(); }

}  // namespace fc
