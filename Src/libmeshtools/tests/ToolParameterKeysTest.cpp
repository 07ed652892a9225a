// The parameter keys the tool interfaces name as constants keep the spellings
// that settings files, panels and scripts have always used, and each names a
// parameter of its tool. The one place besides the interfaces where the keys
// are written out.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AnalysisTools/StabilityTool.h"
#include "Core/Tool.h"
#include "Core/ToolParameterSet.h"
#include "CreationTools/CreateOrientedElementTool.h"
#include "EditTools/AlignSOTool.h"
#include "EditTools/AlignToTargetTool.h"
#include "EditTools/AttractToTargetTool.h"
#include "EditTools/ExtractTool.h"
#include "EditTools/ExtrudeEditTool.h"
#include "EditTools/OffsetTool.h"
#include "EditTools/ReduceTool.h"
#include "EditTools/RemeshTool.h"
#include "EditTools/ReplaceTool.h"
#include "EditTools/SmoothBoundaryTool.h"
#include "EditTools/SmoothTool.h"
#include "EditTools/StitchBoundaryTool.h"
#include "EditTools/UnwrapTool.h"
#include "UVTools/SetUVTool.h"

namespace fc {
namespace {

// The element tool leaves what it creates to its subclasses.
class KeysElementTool : public CreateOrientedElementTool
{
public:
    void CreateElement(const xgm::Frame3f&, const std::shared_ptr<SceneObject>&) override {}
};

TEST(ToolParameterKeysTest, TheKeysKeepTheirStoredSpellings)
{
    struct Key
    {
        const char* pInterface;
        const char* pConstant;
        const char* pStored;
    };
    const Key keys[] = {
        {"IAlign", IAlign::kSourceType, "sourceType"},
        {"IAlign", IAlign::kTargetType, "targetType"},
        {"IAlign", IAlign::kTransformMode, "transformMode"},
        {"IAlign", IAlign::kSourceFrame, "sourceFrame"},
        {"IAlign", IAlign::kTargetFrame, "targetFrame"},
        {"IAlign", IAlign::kFlip, "flip"},
        {"IAlignToTarget", IAlignToTarget::kTransformMode, "transformMode"},
        {"IAlignToTarget", IAlignToTarget::kToleranceWorld, "toleranceWorld"},
        {"IAlignToTarget", IAlignToTarget::kMaxIterations, "maxIterations"},
        {"IAlignToTarget", IAlignToTarget::kSourceType, "sourceType"},
        {"IAttractToTarget", IAttractToTarget::kOffsetWorld, "offsetWorld"},
        {"IAttractToTarget", IAttractToTarget::kPreserveBoundary, "preserveBoundary"},
        {"IAttractToTarget", IAttractToTarget::kSmooth, "smooth"},
        {"IAttractToTarget", IAttractToTarget::kPreserveGroups, "preserveGroups"},
        {"IAttractToTarget", IAttractToTarget::kOffset, "offset"},
        {"IAttractToTarget", IAttractToTarget::kFindSharpEdges, "findSharpEdges"},
        {"IAttractToTarget", IAttractToTarget::kEnableRefinement, "enableRefinement"},
        {"IAttractToTarget", IAttractToTarget::kDensity, "density"},
        {"IAttractToTarget", IAttractToTarget::kNormalThreshold, "normalThreshold"},
        {"ICreateElement", ICreateElement::kOffsetWorld, "offsetWorld"},
        {"ICreateElement", ICreateElement::kSymmetric, "symmetric"},
        {"ICreateElement", ICreateElement::kPositionMode, "positionMode"},
        {"ICreateElement", ICreateElement::kOffset, "offset"},
        {"ICreateElement", ICreateElement::kFrameMode, "frameMode"},
        {"IOffset", IOffset::kOffsetWorld, "offsetWorld"},
        {"IOffset", IOffset::kSoften, "soften"},
        {"IOffset", IOffset::kSoftenWorld, "softenWorld"},
        {"IOffset", IOffset::kSmooth, "smooth"},
        {"IOffset", IOffset::kPreserveGroups, "preserveGroups"},
        {"IOffset", IOffset::kOffset, "offset"},
        {"IOffset", IOffset::kDensity, "density"},
        {"IOffset", IOffset::kFixedBoundary, "fixedBoundary"},
        {"IOffset", IOffset::kConnected, "connected"},
        {"IReduce", IReduce::kTriangleCount, "triangleCount"},
        {"IReduce", IReduce::kPercentage, "percentage"},
        {"IReduce", IReduce::kPreserveBoundary, "preserveBoundary"},
        {"IReduce", IReduce::kGoalType, "goalType"},
        {"IReduce", IReduce::kSmooth, "smooth"},
        {"IReduce", IReduce::kPreserveGroups, "preserveGroups"},
        {"IReduce", IReduce::kMaxDeviation, "maxDeviation"},
        {"IReduce", IReduce::kReduceMetric, "reduceMetric"},
        {"IReduce", IReduce::kAdaptive, "adaptive"},
        {"IReduce", IReduce::kNormalThreshold, "normalThreshold"},
        {"IReduce", IReduce::kMaxDeviationWorld, "maxDeviationWorld"},
        {"IRemesh", IRemesh::kTransitionWidthWorld, "transitionWidthWorld"},
        {"IRemesh", IRemesh::kGoalType, "goalType"},
        {"IRemesh", IRemesh::kEdgeLength, "edgeLength"},
        {"IRemesh", IRemesh::kSmooth, "smooth"},
        {"IRemesh", IRemesh::kPreserveGroups, "preserveGroups"},
        {"IRemesh", IRemesh::kEdgeLengthWorld, "edgeLengthWorld"},
        {"IRemesh", IRemesh::kBoundaryMode, "boundaryMode"},
        {"IRemesh", IRemesh::kFindSharpEdges, "findSharpEdges"},
        {"IRemesh", IRemesh::kSmoothAcrossGroups, "smoothAcrossGroups"},
        {"IRemesh", IRemesh::kDensity, "density"},
        {"IRemesh", IRemesh::kTransitionWidth, "transitionWidth"},
        {"IRemesh", IRemesh::kNormalThreshold, "normalThreshold"},
        {"IRemesh", IRemesh::kIterations, "iterations"},
        {"IRemesh", IRemesh::kSharpThreshold, "sharpThreshold"},
        {"IReplace", IReplace::kScale, "scale"},
        {"IReplace", IReplace::kCreateNewGroups, "createNewGroups"},
        {"IReplace", IReplace::kSmooth, "smooth"},
        {"IReplace", IReplace::kReplaceType, "replaceType"},
        {"IReplace", IReplace::kBoundaryRotate, "boundaryRotate"},
        {"IReplace", IReplace::kDensity, "density"},
        {"IUVGenerator", IUVGenerator::kInputSmoothingAlpha, "inputSmoothingAlpha"},
        {"IUVGenerator", IUVGenerator::kMapType, "mapType"},
        {"IUnwrap", IUnwrap::kAlgorithm, "algorithm"},
        {"IUnwrap", IUnwrap::kPackingBorder, "packingBorder"},
        {"IUnwrap", IUnwrap::kPackingWidth, "packingWidth"},
        {"IUnwrap", IUnwrap::kPackingMode, "packingMode"},
        {"IUnwrap", IUnwrap::kElementMode, "elementMode"},
        {"IUnwrap", IUnwrap::kPackingHeight, "packingHeight"},
        {"IExtract", IExtract::kDirectionType, "directionType"},
        {"IExtract", IExtract::kOffset, "offset"},
        {"IExtract", IExtract::kEndType, "endType"},
        {"IExtrude", IExtrude::kDirectionType, "directionType"},
        {"IExtrude", IExtrude::kOffset, "offset"},
        {"IExtrude", IExtrude::kHarden, "harden"},
        {"IExtrude", IExtrude::kDensity, "density"},
        {"IExtrude", IExtrude::kEndType, "endType"},
        {"IExtrude", IExtrude::kPreserveGroups, "preserveGroups"},
        {"ISmoothBoundary", ISmoothBoundary::kSmoothness, "smoothness"},
        {"ISmoothBoundary", ISmoothBoundary::kPreserveShape, "preserveShape"},
        {"ISmoothBoundary", ISmoothBoundary::kIterations, "iterations"},
        {"ISmoothBoundary", ISmoothBoundary::kExpandLoops, "expandLoops"},
        {"ISmoothBoundary", ISmoothBoundary::kPreserveBoundary, "preserveBoundary"},
        {"ISmoothBoundary", ISmoothBoundary::kPreserveGroupBorders, "preserveGroupBorders"},
        {"ISmoothBoundary", ISmoothBoundary::kProjectToTarget, "projectToTarget"},
        {"ISmoother", ISmoother::kSmoothType, "smoothType"},
        {"ISmoother", ISmoother::kSmooth, "smooth"},
        {"ISmoother", ISmoother::kScale, "scale"},
        {"ISmoother", ISmoother::kConstraintRings, "constraintRings"},
        {"IStabilityAnalysis", IStabilityAnalysis::kContactTolerance, "contactTolerance"},
        {"IStitchBoundary", IStitchBoundary::kTolerance, "tolerance"},
    };
    for (const Key& key : keys) {
        EXPECT_STREQ(key.pConstant, key.pStored) << key.pInterface;
    }
}

TEST(ToolParameterKeysTest, EveryKeyNamesAParameterOfItsTool)
{
    struct ToolKeys
    {
        const char* pTool;
        std::function<std::shared_ptr<Tool>()> make;
        std::vector<const char*> vKeys;
    };
    const ToolKeys tools[] = {
        {"AlignSOTool",
         [] { return std::shared_ptr<Tool>(std::make_shared<AlignSOTool>()); },
         {IAlign::kSourceType, IAlign::kTargetType, IAlign::kTransformMode, IAlign::kSourceFrame, IAlign::kTargetFrame,
          IAlign::kFlip}},
        {"AlignToTargetTool",
         [] { return std::shared_ptr<Tool>(std::make_shared<AlignToTargetTool>()); },
         {IAlignToTarget::kTransformMode, IAlignToTarget::kToleranceWorld, IAlignToTarget::kMaxIterations,
          IAlignToTarget::kSourceType}},
        {"AttractToTargetTool",
         [] { return std::shared_ptr<Tool>(std::make_shared<AttractToTargetTool>()); },
         {IAttractToTarget::kOffsetWorld, IAttractToTarget::kPreserveBoundary, IAttractToTarget::kSmooth,
          IAttractToTarget::kPreserveGroups, IAttractToTarget::kOffset, IAttractToTarget::kFindSharpEdges,
          IAttractToTarget::kEnableRefinement, IAttractToTarget::kDensity, IAttractToTarget::kNormalThreshold}},
        {"CreateOrientedElementTool",
         [] { return std::shared_ptr<Tool>(std::make_shared<KeysElementTool>()); },
         {ICreateElement::kOffsetWorld, ICreateElement::kSymmetric, ICreateElement::kPositionMode,
          ICreateElement::kOffset, ICreateElement::kFrameMode}},
        {"OffsetTool",
         [] { return std::shared_ptr<Tool>(std::make_shared<OffsetTool>()); },
         {IOffset::kOffsetWorld, IOffset::kSoften, IOffset::kSoftenWorld, IOffset::kSmooth, IOffset::kPreserveGroups,
          IOffset::kOffset, IOffset::kDensity, IOffset::kFixedBoundary, IOffset::kConnected}},
        {"ReduceTool",
         [] { return std::shared_ptr<Tool>(std::make_shared<ReduceTool>()); },
         {IReduce::kTriangleCount, IReduce::kPercentage, IReduce::kPreserveBoundary, IReduce::kGoalType,
          IReduce::kSmooth, IReduce::kPreserveGroups, IReduce::kMaxDeviation, IReduce::kReduceMetric,
          IReduce::kAdaptive, IReduce::kNormalThreshold, IReduce::kMaxDeviationWorld}},
        {"RemeshTool",
         [] { return std::shared_ptr<Tool>(std::make_shared<RemeshTool>()); },
         {IRemesh::kTransitionWidthWorld, IRemesh::kGoalType, IRemesh::kEdgeLength, IRemesh::kSmooth,
          IRemesh::kPreserveGroups, IRemesh::kEdgeLengthWorld, IRemesh::kBoundaryMode, IRemesh::kFindSharpEdges,
          IRemesh::kSmoothAcrossGroups, IRemesh::kDensity, IRemesh::kTransitionWidth, IRemesh::kNormalThreshold,
          IRemesh::kIterations, IRemesh::kSharpThreshold}},
        {"ReplaceTool",
         [] { return std::shared_ptr<Tool>(std::make_shared<ReplaceTool>()); },
         {IReplace::kScale, IReplace::kCreateNewGroups, IReplace::kSmooth, IReplace::kReplaceType,
          IReplace::kBoundaryRotate, IReplace::kDensity}},
        {"SetUVTool",
         [] { return std::shared_ptr<Tool>(std::make_shared<SetUVTool>()); },
         {IUVGenerator::kInputSmoothingAlpha, IUVGenerator::kMapType}},
        {"UnwrapTool",
         [] { return std::shared_ptr<Tool>(std::make_shared<UnwrapTool>()); },
         {IUnwrap::kAlgorithm, IUnwrap::kPackingBorder, IUnwrap::kPackingWidth, IUnwrap::kPackingMode,
          IUnwrap::kElementMode, IUnwrap::kPackingHeight}},
        {"ExtractEditTool",
         [] { return std::shared_ptr<Tool>(std::make_shared<ExtractEditTool>()); },
         {IExtract::kDirectionType, IExtract::kOffset, IExtract::kEndType}},
        {"ExtrudeEditTool",
         [] { return std::shared_ptr<Tool>(std::make_shared<ExtrudeEditTool>()); },
         {IExtrude::kDirectionType, IExtrude::kOffset, IExtrude::kHarden, IExtrude::kDensity, IExtrude::kEndType,
          IExtrude::kPreserveGroups}},
        {"SmoothBoundaryTool",
         [] { return std::shared_ptr<Tool>(std::make_shared<SmoothBoundaryTool>()); },
         {ISmoothBoundary::kSmoothness, ISmoothBoundary::kPreserveShape, ISmoothBoundary::kIterations,
          ISmoothBoundary::kExpandLoops, ISmoothBoundary::kPreserveBoundary, ISmoothBoundary::kPreserveGroupBorders,
          ISmoothBoundary::kProjectToTarget}},
        {"SmoothTool",
         [] { return std::shared_ptr<Tool>(std::make_shared<SmoothTool>()); },
         {ISmoother::kSmoothType, ISmoother::kSmooth, ISmoother::kScale, ISmoother::kConstraintRings}},
        {"StabilityTool",
         [] { return std::shared_ptr<Tool>(std::make_shared<StabilityTool>()); },
         {IStabilityAnalysis::kContactTolerance}},
        {"StitchBoundaryTool",
         [] { return std::shared_ptr<Tool>(std::make_shared<StitchBoundaryTool>()); },
         {IStitchBoundary::kTolerance}},
    };
    for (const ToolKeys& tool : tools) {
        SCOPED_TRACE(tool.pTool);
        const std::shared_ptr<Tool> pTool = tool.make();
        ASSERT_NE(pTool, nullptr);
        for (const char* pKey : tool.vKeys) {
            EXPECT_NE(pTool->GetParameterSet()->FindParameterType(pKey), NoToolParameter) << pKey;
        }
    }
}

}  // namespace
}  // namespace fc
