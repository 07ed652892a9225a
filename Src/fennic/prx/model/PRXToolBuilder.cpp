/*
 * Makes a print tool from the given objects and hands it over only when SetPrintObjects has
 * accepted at least one. pTool is assigned last, so a refused build leaves the caller's pointer
 * unchanged.
 */
#include "prx/model/PRXToolBuilder.h"

#include "prx/model/PRXTool.h"

namespace prx {

bool PRXToolBuilder::CanBuild(const fc::ToolSelectionSummary& summary) { return summary.selectedCount > 0; }

void PRXToolBuilder::Build(std::shared_ptr<fc::Tool>& pTool, const std::shared_ptr<fc::ToolManager>& pManager,
                           const std::vector<std::shared_ptr<fc::SceneObject>>& vObjects)
{
    auto pPrint = std::make_shared<PRXTool>();
    pPrint->SetPrintObjects(vObjects);
    if (pPrint->GetPrintObjects().empty()) {
        return;  // nothing to print: refused
    }
    pPrint->SetToolManager(pManager);
    pTool = pPrint;
}

}  // namespace prx
