/*
 * Supplies the clearance versions of the tool cast and region source that the shared distance UI
 * calls while binding.
 */
#include "libgui/toolui/analysis/ClearanceAnalysisToolUI.h"

#include "AnalysisTools/ClearanceAnalysisTool.h"
#include "libgui/toolui/analysis/DistanceRegionsSource.h"

namespace fc {

std::shared_ptr<ToolUI> ClearanceAnalysisToolUI::Clone() { return std::make_shared<ClearanceAnalysisToolUI>(); }

std::shared_ptr<DistanceAnalysisTool> ClearanceAnalysisToolUI::CastTool(const std::shared_ptr<Tool>& pTool) const
{
    // Null for another kind of tool; the base's BindToTool then stops before it makes a widget.
    return std::dynamic_pointer_cast<ClearanceAnalysisTool>(pTool);
}

std::shared_ptr<DistanceRegionsSource> ClearanceAnalysisToolUI::MakeSource() const
{
    return std::make_shared<ClearanceRegionsSource>(GetTool());
}

}  // namespace fc
