/*
 * Sets up the shared distance tool for deviation: the record below tells the base class which keys
 * to register and which threshold of the analysis to drive.
 */
#include "AnalysisTools/DeviationAnalysisTool.h"

#include "fabrication/MeshDeviationAnalysis.h"

namespace fc {

namespace {

// The last entry selects SetMaxDeviation over SetMinClearance in the base class, so it has to
// agree with the two keys above it.
const DistanceAnalysisTool::Kind kDeviationKind = {ToolTypeId::DeviationAnalysis,
                                                   "DeviationAnalysis",
                                                   IDeviationAnalysis::kMaxDeviation,
                                                   IDeviationAnalysis::kMaxDeviationWorld,
                                                   IDeviationAnalysis::GetParameterGroupName(),
                                                   xgm::MeshDeviationAnalysis::DeviationMode};

}  // namespace

DeviationAnalysisTool::DeviationAnalysisTool() : DistanceAnalysisTool(kDeviationKind) {}

DeviationAnalysisTool::~DeviationAnalysisTool() = default;

std::shared_ptr<DistanceAnalysisTool> DeviationAnalysisToolBuilder::MakeTool() const
{
    return std::make_shared<DeviationAnalysisTool>();
}

}  // namespace fc
