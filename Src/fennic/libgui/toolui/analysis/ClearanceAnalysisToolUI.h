#pragma once
// The clearance tool's UI (tool type 67): DistanceAnalysisToolUI with the
// clearance tool and its region source.

#include <memory>

#include "libgui/toolui/analysis/DistanceAnalysisToolUI.h"

namespace fc {

class ClearanceAnalysisTool;

class ClearanceAnalysisToolUI : public DistanceAnalysisToolUI
{
public:
    std::shared_ptr<ToolUI> Clone() override;

protected:
    std::shared_ptr<DistanceAnalysisTool> CastTool(const std::shared_ptr<Tool>& pTool) const override;
    std::shared_ptr<DistanceRegionsSource> MakeSource() const override;
};

}  // namespace fc
