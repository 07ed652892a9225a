/*
 * Narrows the bound tool to the slice analysis type and keeps a shared reference to it, which is
 * null after a failed cast; everything else is left to the base class.
 */
#include "libgui/toolui/analysis/SliceAnalysisToolUI.h"

#include "AnalysisTools/SliceAnalysisTool.h"
#include "Core/MeshToolsAssert.h"

namespace fc {

std::shared_ptr<ToolUI> SliceAnalysisToolUI::Clone() { return std::make_shared<SliceAnalysisToolUI>(); }

void SliceAnalysisToolUI::BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager)
{
    ToolUI::BindToTool(pTool, pManager);
    m_pTool = std::dynamic_pointer_cast<SliceAnalysisTool>(pTool);
    fcASSERT_AS(m_pTool != nullptr, "m_pTool");
}

void SliceAnalysisToolUI::Shutdown() { ToolUI::Shutdown(); }

}  // namespace fc
