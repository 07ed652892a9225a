#pragma once
// The clearance analysis tool (tool type 67, "ClearanceAnalysis"): with two mesh
// objects selected, marks the regions of the first that lie closer than the
// minimum clearance ("minClearance", scene units; "minClearanceWorld" in world units) from
// the second; "symmetric" also measures from the second back to the first.
// Everything but the names and the analysis mode is DistanceAnalysisTool's.

#include <memory>

#include "AnalysisTools/DistanceAnalysisTool.h"
#include "AnalysisTools/IClearanceAnalysis.h"
#include "Core/ToolTypeIds.h"

namespace fc {

class ClearanceAnalysisTool : public DistanceAnalysisTool, public IClearanceAnalysis
{
public:
    static constexpr int TypeID = ToolTypeId::ClearanceAnalysis;

    ClearanceAnalysisTool();
    ~ClearanceAnalysisTool() override;

    float GetMinClearance() const override { return GetThreshold(); }
    void SetMinClearance(float f) override { SetThreshold(f); }
    float GetMinClearanceWorld() const { return GetThresholdWorld(); }
    void SetMinClearanceWorld(float f) { SetThresholdWorld(f); }
    bool GetSymmetric() const override { return DistanceAnalysisTool::GetSymmetric(); }
    void SetSymmetric(bool b) override { DistanceAnalysisTool::SetSymmetric(b); }
    void NotifyPotentialStateCheckpoint() override { DistanceAnalysisTool::NotifyPotentialStateCheckpoint(); }
    void ResetToDefaults() override { DistanceAnalysisTool::ResetToDefaults(); }
};

class ClearanceAnalysisToolBuilder : public DistanceAnalysisToolBuilder
{
protected:
    std::shared_ptr<DistanceAnalysisTool> MakeTool() const override;
};

}  // namespace fc
