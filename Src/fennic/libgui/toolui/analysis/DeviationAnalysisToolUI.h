#pragma once
// The deviation tool's UI (tool type 66): DistanceAnalysisToolUI with the
// deviation tool and its region source.

#include <memory>

#include "libgui/toolui/analysis/DistanceAnalysisToolUI.h"

namespace fc {

class DeviationAnalysisTool;

class DeviationAnalysisToolUI : public DistanceAnalysisToolUI
{
public:
    std::shared_ptr<ToolUI> Clone() override;

protected:
    std::shared_ptr<DistanceAnalysisTool> CastTool(const std::shared_ptr<Tool>& pTool) const override;
    std::shared_ptr<DistanceRegionsSource> MakeSource() const override;
};

}  // namespace fc
