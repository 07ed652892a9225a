/*
 * Binds the shared distance tool to the clearance mode: one constant record supplies its type,
 * names, parameter keys and mode, and the builder's factory method creates the tool.
 */
#include "AnalysisTools/ClearanceAnalysisTool.h"

#include "fabrication/MeshDeviationAnalysis.h"

namespace fc {

namespace {

// Filled by position, so the order must follow the fields of Kind; the tool keeps the bare string
// pointers, which must outlive it.
const DistanceAnalysisTool::Kind kClearanceKind = {ToolTypeId::ClearanceAnalysis,
                                                   "ClearanceAnalysis",
                                                   IClearanceAnalysis::kMinClearance,
                                                   IClearanceAnalysis::kMinClearanceWorld,
                                                   IClearanceAnalysis::GetParameterGroupName(),
                                                   xgm::MeshDeviationAnalysis::ClearanceMode};

}  // namespace

ClearanceAnalysisTool::ClearanceAnalysisTool() : DistanceAnalysisTool(kClearanceKind) {}

ClearanceAnalysisTool::~ClearanceAnalysisTool() = default;

std::shared_ptr<DistanceAnalysisTool> ClearanceAnalysisToolBuilder::MakeTool() const
{
    return std::make_shared<ClearanceAnalysisTool>();
}

}  // namespace fc
