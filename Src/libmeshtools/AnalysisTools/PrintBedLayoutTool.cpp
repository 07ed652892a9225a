#include "AnalysisTools/PrintBedLayoutTool.h"

#include "Operators/PrintBedOptimization.h"

namespace fc {

PrintBedLayoutTool::PrintBedLayoutTool() : m_pPacker(std::make_shared<xgm::PrintBedOptimization>()) {}

PrintBedLayoutTool::~PrintBedLayoutTool() = default;

std::string PrintBedLayoutTool::GetTypeName() const { return "Layout"; }

int PrintBedLayoutTool::GetAcceptAction()
{
    FlushAsyncParameterChange(true);
    return ToolActionApply;
}

int PrintBedLayoutTool::GetCancelAction()
{
    FlushAsyncParameterChange(true);
    return ToolActionClose;
}

void PrintBedLayoutTool::ComputeLayout() {}

}  // namespace fc
