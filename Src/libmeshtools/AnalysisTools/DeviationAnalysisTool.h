#pragma once
// The deviation analysis tool (tool type 66, "DeviationAnalysis"): with two mesh
// objects selected, marks the regions of the first that lie farther than the
// maximum deviation ("maxDeviation", scene units; "maxDeviationWorld" in world units) from
// the second; "symmetric" also measures from the second back to the first.
// Everything but the names and the analysis mode is DistanceAnalysisTool's.

#include <memory>

#include "AnalysisTools/DistanceAnalysisTool.h"
#include "AnalysisTools/IDeviationAnalysis.h"
#include "Core/ToolTypeIds.h"

namespace fc {

class DeviationAnalysisTool : public DistanceAnalysisTool, public IDeviationAnalysis
{
public:
    static constexpr int TypeID = ToolTypeId::DeviationAnalysis;

    DeviationAnalysisTool();
    ~DeviationAnalysisTool() override;

    float GetMaxDeviation() const override { return GetThreshold(); }
    void SetMaxDeviation(float f) override { SetThreshold(f); }
    float GetMaxDeviationWorld() const { return GetThresholdWorld(); }
    void SetMaxDeviationWorld(float f) { SetThresholdWorld(f); }
    bool GetSymmetric() const override { return DistanceAnalysisTool::GetSymmetric(); }
    void SetSymmetric(bool b) override { DistanceAnalysisTool::SetSymmetric(b); }
    void NotifyPotentialStateCheckpoint() override { DistanceAnalysisTool::NotifyPotentialStateCheckpoint(); }
    void ResetToDefaults() override { DistanceAnalysisTool::ResetToDefaults(); }
};

class DeviationAnalysisToolBuilder : public DistanceAnalysisToolBuilder
{
protected:
    std::shared_ptr<DistanceAnalysisTool> MakeTool() const override;
};

}  // namespace fc
