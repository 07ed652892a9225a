/*
 * Builds the layout tool from the active bed's build volume, leaving the construction itself to
 * the base class.
 */
#include "prx/model/PrintBedLayoutToolBuilderAdapter.h"

#include "prx/model/PrinterBed.h"

namespace prx {

void PrintBedLayoutToolBuilder_Adapter::Build(std::shared_ptr<fc::Tool>& pTool,
                                              const std::shared_ptr<fc::ToolManager>& pManager,
                                              const std::vector<std::shared_ptr<fc::SceneObject>>&)
{
    // Cleared before the bed check, so the early return hands back null and not an older tool.
    pTool.reset();
    const std::shared_ptr<PrinterBed> pBed = GetPrinterBed();
    if (pBed == nullptr) {
        return;
    }
    pTool = fc::PrintBedLayoutToolBuilder::Build(pManager, pBed->GetBuildVolumeBox(true));
}

}  // namespace prx
