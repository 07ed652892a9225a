/*
 * Ties the base UI to a print-bed layout tool and uses the settings-restore step as the trigger
 * for computing the layout, so BindToTool has to run first.
 */
#include "libgui/toolui/analysis/PrintBedLayoutToolUI.h"

#include "AnalysisTools/PrintBedLayoutTool.h"
#include "base/DebugAssert.h"

namespace fc {

namespace {

const char* const kSource = "Src/fennic/libgui/PrintBedLayoutToolUI";

}  // namespace

PrintBedLayoutToolUI::PrintBedLayoutToolUI() = default;

PrintBedLayoutToolUI::~PrintBedLayoutToolUI() = default;

std::shared_ptr<ToolUI> PrintBedLayoutToolUI::Clone() { return std::make_shared<PrintBedLayoutToolUI>(); }

void PrintBedLayoutToolUI::BindToTool(const std::shared_ptr<Tool>& pTool,
                                      const std::shared_ptr<ToolManager>& pManager)
{
    ToolUI::BindToTool(pTool, pManager);
    // For another kind of tool the cast gives null; that null is kept and makes RestoreSettings
    // return without computing anything.
    m_pTool = std::dynamic_pointer_cast<PrintBedLayoutTool>(pTool);
    if (m_pTool == nullptr) {
        (lgASSERT)(kSource, __LINE__, "m_pTool");
    }
}

void PrintBedLayoutToolUI::RestoreSettings()
{
    if (m_pTool == nullptr || IsUndoRedoInProgress()) {
        return;
    }
    m_pTool->ComputeLayout();
}

void PrintBedLayoutToolUI::Shutdown() { ToolUI::Shutdown(); }

}  // namespace fc
