/*
 * Supplies the deviation versions of the tool cast and region source that the shared distance UI
 * calls while binding.
 */
#include "libgui/toolui/analysis/DeviationAnalysisToolUI.h"

#include "AnalysisTools/DeviationAnalysisTool.h"
#include "libgui/toolui/analysis/DistanceRegionsSource.h"

namespace fc {

std::shared_ptr<ToolUI> DeviationAnalysisToolUI::Clone() { return std::make_shared<DeviationAnalysisToolUI>(); }

std::shared_ptr<DistanceAnalysisTool> DeviationAnalysisToolUI::CastTool(const std::shared_ptr<Tool>& pTool) const
{
    // Null for another kind of tool; the base's BindToTool then stops before it makes a widget.
    return std::dynamic_pointer_cast<DeviationAnalysisTool>(pTool);
}

std::shared_ptr<DistanceRegionsSource> DeviationAnalysisToolUI::MakeSource() const
{
    return std::make_shared<DeviationRegionsSource>(GetTool());
}

}  // namespace fc
