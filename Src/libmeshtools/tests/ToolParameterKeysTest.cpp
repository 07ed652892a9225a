// The parameter keys the tool interfaces name as constants keep the spellings
// that settings files, panels and scripts have always used, and each names a
// parameter of its tool. The one place besides the interfaces where the keys
// are written out.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AnalysisTools/OverhangTool.h"
#include "AnalysisTools/StabilityTool.h"
#include "BrushTools/ISmoothBrush.h"
#include "BrushTools/IStamp.h"
#include "BrushTools/VolumeBrushTool.h"
#include "Core/Tool.h"
#include "Core/ToolParameterSet.h"
#include "CreationTools/CreateOrientedElementTool.h"
#include "EditTools/AlignSOTool.h"
#include "EditTools/AlignToTargetTool.h"
#include "EditTools/AttractToTargetTool.h"
#include "EditTools/BooleanTool.h"
#include "EditTools/DecalTool.h"
#include "EditTools/DropSolidPartTool.h"
#include "EditTools/ExtractTool.h"
#include "EditTools/ExtrudeEditTool.h"
#include "EditTools/FacePlanarCutTool.h"
#include "EditTools/FaceTransformTool.h"
#include "EditTools/HollowTool.h"
#include "EditTools/MakePatternTool.h"
#include "EditTools/MakeSolidTool.h"
#include "EditTools/MirrorTool.h"
#include "EditTools/OffsetTool.h"
#include "EditTools/ReduceTool.h"
#include "EditTools/RemeshTool.h"
#include "EditTools/ReplaceTool.h"
#include "EditTools/SmoothBoundaryTool.h"
#include "EditTools/SmoothTool.h"
#include "EditTools/StitchBoundaryTool.h"
#include "EditTools/TransformSOTool.h"
#include "EditTools/UnwrapTool.h"
#include "SelectionTools/FaceSelectionTool.h"
#include "UVTools/SetUVTool.h"

namespace fc {
namespace {

// The element tool leaves what it creates to its subclasses.
class KeysElementTool : public CreateOrientedElementTool
{
public:
    // The empty body gives the class a definition of CreateElement, so the second test can
    // construct it with make_shared. That test looks up parameters and never calls CreateElement,
    // so doing nothing here affects no result. The override keyword ties the signature to a
    // virtual in CreateOrientedElementTool: if the base changes its parameters, this line stops
    // compiling instead of quietly becoming an unrelated method. The parameters are unnamed
    // because nothing reads them.
    void CreateElement(const xgm::Frame3f&, const std::shared_ptr<SceneObject>&) override {}
};

// Compares the text behind each constant with a literal written out in the table, and constructs
// no tool. This catches what the lookup test can miss. If a tool registers its parameter through
// the same constant, changing IOffset::kSoften to "soft" would rename both sides at once and the
// lookup would still succeed, while here "soft" against "soften" fails. A failure therefore means
// that text which existing settings or scripts may hold has changed, and editing the literal to
// match would hide that.
TEST(ToolParameterKeysTest, TheKeysKeepTheirStoredSpellings)
{
    // One row of the spelling table. The struct is a plain aggregate whose three members have the
    // same type, so the compiler accepts a row with its columns in the wrong order. Keep the order
    // label, constant, literal. A label swapped with the literal makes the comparison fail, while
    // a constant swapped with its literal still compares correctly but blurs which side is the
    // expected text when a failure is printed.
    struct Key
    {
        // A label for failure messages that plays no part in the comparison. It is needed because
        // different interfaces share spellings: "offset" is the stored text for IAttractToTarget,
        // ICreateElement, IOffset, IExtract and IExtrude, so the two compared strings alone would
        // not tell which row failed. For keys that belong to the tool class itself, as with
        // HollowTool, the label is the class name.
        const char* pInterface;
        // The text the code uses now, taken from the interface or tool class. The row keeps just
        // the pointer and copies no characters, so whatever a constant or a
        // GetParameterGroupName() call yields has to stay valid until the loop below has finished.
        const char* pConstant;
        // The expected text, typed as a literal in each row. It must not be replaced by the
        // constant it checks, because the row would then compare a string with itself and pass
        // whatever the constant said.
        const char* pStored;
    };
    // The rows hold two kinds of names, parameter keys and the names of parameter groups, and both
    // are checked the same way. A group name can't be worked out from its class:
    // HollowTool::ParameterGroup is "IHollow", and the group of IStamp is
    // "StampToolConfiguration". Row order has no effect, which is why the ICreateElement rows can
    // stand in two places, and spellings may repeat between interfaces. A new constant is not
    // picked up by itself; it needs a row of its own here.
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
        {"IBoolean", IBoolean::kOperationType, "operationType"},
        {"IBoolean", IBoolean::kSolutionType, "solutionType"},
        {"IBoolean", IBoolean::kMaxRefineDepth, "maxRefineDepth"},
        {"IBoolean", IBoolean::kPreserveGroupBoundaryEdges, "preserveGroupBoundaryEdges"},
        {"IBoolean", IBoolean::kPostReduce, "postReduce"},
        {"IBoolean", IBoolean::kPreviewIterations, "previewIterations"},
        {"IBoolean", IBoolean::kTargetLengthScale, "targetLengthScale"},
        {"IBoolean", IBoolean::kMergeRings, "mergeRings"},
        {"IBoolean", IBoolean::kUseIntersectionCurves, "useIntersectionCurves"},
        {"IBoolean", IBoolean::kRobustMode, "robustMode"},
        {"IBoolean", IBoolean::kRobustModeDelta, "robustModeDelta"},
        {"IBrush", IBrush::GetParameterGroupName(), "IBrush"},
        {"IBrush", IBrush::kStrength, "strength"},
        {"IBrush", IBrush::kSize, "size"},
        {"IBrush", IBrush::kRadiusWorld, "radiusWorld"},
        {"IBrush", IBrush::kSymmetry, "symmetry"},
        {"IBrush", IBrush::kBrushType, "brushType"},
        {"IBrushFilterProp", IBrushFilterProp::GetParameterGroupName(), "IBrushFilterProp"},
        {"IBrushFilterProp", IBrushFilterProp::kHoldBoundary, "holdBoundary"},
        {"IBrushFilterProp", IBrushFilterProp::kPreserveGroups, "preserveGroups"},
        {"IBrushFilterProp", IBrushFilterProp::kRestrictToGroup, "restrictToGroup"},
        {"IBrushFilterProp", IBrushFilterProp::kRestrictToExterior, "restrictToExterior"},
        {"IBrushFilterProp", IBrushFilterProp::kBrushOnTarget, "brushOnTarget"},
        {"IBrushFilterProp", IBrushFilterProp::kAttractStrength, "attractStrength"},
        {"IMeshRefinement", IMeshRefinement::GetParameterGroupName(), "IMeshRefinement"},
        {"IMeshRefinement", IMeshRefinement::kEnableRefinement, "enableRefinement"},
        {"IMeshRefinement", IMeshRefinement::kRefine, "refine"},
        {"IMeshRefinement", IMeshRefinement::kReduce, "reduce"},
        {"IMeshRefinement", IMeshRefinement::kRefineSmooth, "refineSmooth"},
        {"IMeshRefinement", IMeshRefinement::kRefineAdaptive, "refineAdaptive"},
        {"ISmoothBrush", ISmoothBrush::GetParameterGroupName(), "ISmoothBrush"},
        {"ISmoothBrush", ISmoothBrush::kHoldBoundary, "holdBoundary"},
        {"ISmoothBrush", ISmoothBrush::kWeightMode, "weightMode"},
        {"IVolBrush", IVolBrush::GetParameterGroupName(), "IVolBrush"},
        {"IVolBrush", IVolBrush::kStrength, "strength"},
        {"IVolBrush", IVolBrush::kSize, "size"},
        {"IVolBrush", IVolBrush::kDepth, "depth"},
        {"IVolBrush", IVolBrush::kVolumetric, "volumetric"},
        {"IVolBrush", IVolBrush::kSymmetric, "symmetric"},
        {"IVolBrush", IVolBrush::kSurfSnap, "surfSnap"},
        {"IVolBrush", IVolBrush::kLazyness, "lazyness"},
        {"IVolBrush", IVolBrush::kContinuous, "continuous"},
        {"ICreateElement", ICreateElement::kOffsetWorld, "offsetWorld"},
        {"IDecal", IDecal::GetParameterGroupName(), "IDecal"},
        {"IDecal", IDecal::kRadius, "radius"},
        {"IDecal", IDecal::kRadiusWorld, "radiusWorld"},
        {"IDecal", IDecal::kAngle, "angle"},
        {"IDecal", IDecal::kPosition, "position"},
        {"IFaceTransform", IFaceTransform::kHarden, "harden"},
        {"IFaceTransform", IFaceTransform::kSharedFrame, "sharedFrame"},
        {"IFaceTransform", IFaceTransform::kFixBoundary, "fixBoundary"},
        {"ICreateElement", ICreateElement::kSymmetric, "symmetric"},
        {"ICreateElement", ICreateElement::kPositionMode, "positionMode"},
        {"ICreateElement", ICreateElement::kOffset, "offset"},
        {"ICreateElement", ICreateElement::kFrameMode, "frameMode"},
        {"IOverhangAnalysis", IOverhangAnalysis::GetParameterGroupName(), "IOverhangAnalysis"},
        {"IOverhangAnalysis", IOverhangAnalysis::kOverhangPreset, "overhangPreset"},
        {"IOverhangAnalysis", IOverhangAnalysis::kOverhangAngleTolerance, "overhangAngleTolerance"},
        {"IOverhangAnalysis", IOverhangAnalysis::kContactTolerance, "contactTolerance"},
        {"IOverhangAnalysis", IOverhangAnalysis::kVerticalOffset, "verticalOffset"},
        {"HollowTool", HollowTool::ParameterGroup, "IHollow"},
        {"HollowTool", HollowTool::kHollowType, "hollowType"},
        {"HollowTool", HollowTool::kSolidResolution, "solidResolution"},
        {"HollowTool", HollowTool::kMeshResolution, "meshResolution"},
        {"HollowTool", HollowTool::kOffsetDistance, "offsetDistance"},
        {"HollowTool", HollowTool::kOffsetDistanceWorld, "offsetDistanceWorld"},
        {"HollowTool", HollowTool::kHoleRadiusWorld, "holeRadiusWorld"},
        {"HollowTool", HollowTool::kHoleTaperWorld, "holeTaperWorld"},
        {"HollowTool", HollowTool::kHolesPerComponent, "holesPerComponent"},
        {"MakePatternTool", MakePatternTool::ParameterGroup, "IMakePattern"},
        {"MakePatternTool", MakePatternTool::GradientGroup, "IMakePatternGradient"},
        {"MakePatternTool", MakePatternTool::kPattern, "pattern"},
        {"MakePatternTool", MakePatternTool::kTiling, "tiling"},
        {"MakePatternTool", MakePatternTool::kCompositionMode, "compositionMode"},
        {"MakePatternTool", MakePatternTool::kClipToSurface, "clipToSurface"},
        {"MakePatternTool", MakePatternTool::kSmoothingIters, "smoothingIters"},
        {"MakePatternTool", MakePatternTool::kGridResolutionScale, "gridResolutionScale"},
        {"MakePatternTool", MakePatternTool::kMeshResolutionScale, "meshResolutionScale"},
        {"MakePatternTool", MakePatternTool::kDimension1, "dimension1"},
        {"MakePatternTool", MakePatternTool::kSpacing1, "spacing1"},
        {"MakePatternTool", MakePatternTool::kOffsetDistance, "offsetDistance"},
        {"MakePatternTool", MakePatternTool::kOffsetDistanceWorld, "offsetDistanceWorld"},
        {"MakePatternTool", MakePatternTool::kEdgeCollapseThresh, "edgeCollapseThresh"},
        {"MakePatternTool", MakePatternTool::kDimensionGradient, "dimensionGradient"},
        {"MakePatternTool", MakePatternTool::kGradientValue0, "gradientValue0"},
        {"MakePatternTool", MakePatternTool::kGradientValue1, "gradientValue1"},
        {"MakePatternTool", MakePatternTool::kGradientPosition0, "gradientPosition0"},
        {"MakePatternTool", MakePatternTool::kGradientPosition1, "gradientPosition1"},
        {"MakeSolidTool", MakeSolidTool::ParameterGroup, "IMakeSolid"},
        {"MakeSolidTool", MakeSolidTool::AdvancedParameterGroup, "IMakeSolidAdvanced"},
        {"MakeSolidTool", MakeSolidTool::kSolidType, "solidType"},
        {"MakeSolidTool", MakeSolidTool::kSolidResolution, "solidResolution"},
        {"MakeSolidTool", MakeSolidTool::kSolidCellSize, "solidCellSize"},
        {"MakeSolidTool", MakeSolidTool::kMeshResolution, "meshResolution"},
        {"MakeSolidTool", MakeSolidTool::kMeshCellSize, "meshCellSize"},
        {"MakeSolidTool", MakeSolidTool::kOffsetDistance, "offsetDistance"},
        {"MakeSolidTool", MakeSolidTool::kOffsetDistanceWorld, "offsetDistanceWorld"},
        {"MakeSolidTool", MakeSolidTool::kMinThickness, "minThickness"},
        {"MakeSolidTool", MakeSolidTool::kMinThicknessWorld, "minThicknessWorld"},
        {"MakeSolidTool", MakeSolidTool::kEdgeCollapseThresh, "edgeCollapseThresh"},
        {"MakeSolidTool", MakeSolidTool::kColorTransferMode, "colorTransferMode"},
        {"MakeSolidTool", MakeSolidTool::kCloseHoles, "closeHoles"},
        {"MakeSolidTool", MakeSolidTool::kAutoRepair, "autoRepair"},
        {"MakeSolidTool", MakeSolidTool::kTransferFaceGroups, "transferFaceGroups"},
        {"OverhangTool", OverhangTool::kSupportGroup, "ISupportGenerator"},
        {"OverhangTool", OverhangTool::kMaxDraftAngle, "maxDraftAngle"},
        {"OverhangTool", OverhangTool::kDensity, "density"},
        {"OverhangTool", OverhangTool::kLayerHeight, "layerHeight"},
        {"OverhangTool", OverhangTool::kPostBaseSize, "postBaseSize"},
        {"OverhangTool", OverhangTool::kPostTopSize, "postTopSize"},
        {"OverhangTool", OverhangTool::kPostTipSize, "postTipSize"},
        {"OverhangTool", OverhangTool::kPostTipHeight, "postTipHeight"},
        {"OverhangTool", OverhangTool::kPostDiscSize, "postDiscSize"},
        {"OverhangTool", OverhangTool::kPostDiscHeight, "postDiscHeight"},
        {"OverhangTool", OverhangTool::kStrutDensity, "strutDensity"},
        {"OverhangTool", OverhangTool::kPostResolution, "postResolution"},
        {"OverhangTool", OverhangTool::kOptimizeRounds, "optimizeRounds"},
        {"OverhangTool", OverhangTool::kAllowTopSupport, "allowTopSupport"},
        {"OverhangTool", OverhangTool::kSolidMinOffset, "solidMinOffset"},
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
        {"IStamp", IStamp::GetParameterGroupName(), "StampToolConfiguration"},
        {"IStamp", IStamp::kSnapDimension, "snapDimension"},
        {"IStitchBoundary", IStitchBoundary::kTolerance, "tolerance"},
        {"ISurfaceCut", ISurfaceCut::kCutType, "cutType"},
        {"ISurfaceCut", ISurfaceCut::kFillType, "fillType"},
        {"ISurfaceCut", ISurfaceCut::kHardEdge, "hardEdge"},
        {"ITransformable", ITransformable::kOrigin, "origin"},
        {"ITransformable", ITransformable::kOriginWorld, "originWorld"},
        {"ITransformable", ITransformable::kTranslation, "translation"},
        {"ITransformable", ITransformable::kTranslationWorld, "translationWorld"},
        {"ITransformable", ITransformable::kScale, "scale"},
        {"ITransformable", ITransformable::kRotation, "rotation"},
        {"ITransformable", ITransformable::kNormal, "normal"},
        {"ITransformable", ITransformable::kInitialFrameOrigin, "initialFrameOrigin"},
        {"ITransformable", ITransformable::kInitialFrameOrientation, "initialFrameOrientation"},
        {"ITransformable", ITransformable::kPivotFrameMode, "pivotFrameMode"},
    };
    // The array is walked in full, whatever fails on the way, so one run reports all the spellings
    // that differ. Its size comes from the initializer, which means that adding or removing a row
    // needs no count to be updated.
    for (const Key& key : keys) {
        // EXPECT_STREQ compares characters, whereas EXPECT_EQ on two const char* would compare
        // addresses and could fail for equal text held in two places. The match is exact and
        // case-sensitive: if IAlign::kFlip became "Flip", it would not match "flip". A null
        // pointer on one side is reported as a mismatch and is not read through. The failure is
        // non-fatal, so the loop goes on to the next row, and the streamed label says which
        // interface the row belongs to.
        EXPECT_STREQ(key.pConstant, key.pStored) << key.pInterface;
    }
}

// Builds each tool in the table and looks up its keys in the tool's own parameter set. This
// complements the spelling test, which would keep passing for a constant that is spelled as before
// but that the tool no longer registers. The check runs one way: a listed key must exist in the
// tool, but a parameter the tool has beyond the list causes no failure. Neither the value nor the
// particular type of a parameter is examined.
TEST(ToolParameterKeysTest, EveryKeyNamesAParameterOfItsTool)
{
    // Ties one tool to the keys it must offer. The factory and the key list sit in the same row
    // because a key is meaningful only against a particular tool: ITransformable::kNormal is
    // expected of MirrorTool and FacePlanarCutTool but is not listed for TransformSOTool, although
    // all three rows draw on ITransformable.
    struct ToolKeys
    {
        // The name shown in the failure trace. It is free text and need not match the class that
        // is built: the row labelled "CreateOrientedElementTool" constructs KeysElementTool, the
        // small subclass at the top, so that a failure names the class whose keys are being
        // checked.
        const char* pTool;
        // A factory instead of a finished object, so filling the table creates no tools and each
        // one is built when the loop reaches its row. A constructor that misbehaves then does so
        // during its own iteration. The common signature lets unrelated tool classes share one
        // array: each lambda turns its shared_ptr to the concrete class into a shared_ptr<Tool>,
        // and shared_ptr still destroys the object as the concrete type.
        std::function<std::shared_ptr<Tool>()> make;
        // The constants to look up in this tool, held as pointers to the text owned by the
        // interfaces. The length differs from row to row, from a single key for StabilityTool to
        // nineteen for VolumeBrushTool. An empty list would compile and pass having checked just
        // that the tool can be built, so a new row needs its keys filled in.
        std::vector<const char*> vKeys;
    };
    // A row may mix keys from several interfaces when the tool offers them together:
    // VolumeBrushTool draws on IVolBrush, IBrushFilterProp and IMeshRefinement, and OverhangTool
    // adds its own constants to those of IOverhangAnalysis. A row may also take part of an
    // interface, as MirrorTool does with three ITransformable keys. The same keys can be asked of
    // two tools, as the four IDecal keys are of DecalTool and DropSolidPartTool. Group names
    // belong in the spelling table alone, since this test looks up parameters. A new key usually
    // needs an entry in both tables.
    const ToolKeys tools[] = {
        {"VolumeBrushTool",
         [] { return std::shared_ptr<Tool>(std::make_shared<VolumeBrushTool>()); },
         {IVolBrush::kStrength, IVolBrush::kSize, IVolBrush::kDepth, IVolBrush::kVolumetric, IVolBrush::kSymmetric,
          IVolBrush::kSurfSnap, IVolBrush::kLazyness, IVolBrush::kContinuous, IBrushFilterProp::kHoldBoundary,
          IBrushFilterProp::kPreserveGroups, IBrushFilterProp::kRestrictToGroup, IBrushFilterProp::kRestrictToExterior,
          IBrushFilterProp::kBrushOnTarget, IBrushFilterProp::kAttractStrength, IMeshRefinement::kEnableRefinement,
          IMeshRefinement::kRefine, IMeshRefinement::kReduce, IMeshRefinement::kRefineSmooth,
          IMeshRefinement::kRefineAdaptive}},
        {"FaceSelectionTool",
         [] { return std::shared_ptr<Tool>(std::make_shared<FaceSelectionTool>()); },
         {IBrush::kBrushType, IBrush::kSize, IBrush::kRadiusWorld, IBrush::kSymmetry}},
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
        {"BooleanTool",
         [] { return std::shared_ptr<Tool>(std::make_shared<BooleanTool>()); },
         {IBoolean::kOperationType, IBoolean::kSolutionType, IBoolean::kMaxRefineDepth,
          IBoolean::kPreserveGroupBoundaryEdges, IBoolean::kPostReduce, IBoolean::kPreviewIterations,
          IBoolean::kTargetLengthScale, IBoolean::kMergeRings, IBoolean::kUseIntersectionCurves, IBoolean::kRobustMode,
          IBoolean::kRobustModeDelta}},
        {"DecalTool",
         [] { return std::shared_ptr<Tool>(std::make_shared<DecalTool>()); },
         {IDecal::kRadius, IDecal::kRadiusWorld, IDecal::kAngle, IDecal::kPosition}},
        {"DropSolidPartTool",
         [] { return std::shared_ptr<Tool>(std::make_shared<DropSolidPartTool>()); },
         {IDecal::kRadius, IDecal::kRadiusWorld, IDecal::kAngle, IDecal::kPosition}},
        {"OverhangTool",
         [] { return std::shared_ptr<Tool>(std::make_shared<OverhangTool>()); },
         {IOverhangAnalysis::kOverhangPreset, IOverhangAnalysis::kOverhangAngleTolerance,
          IOverhangAnalysis::kContactTolerance, IOverhangAnalysis::kVerticalOffset, OverhangTool::kMaxDraftAngle,
          OverhangTool::kDensity, OverhangTool::kLayerHeight, OverhangTool::kPostBaseSize, OverhangTool::kPostTopSize,
          OverhangTool::kPostTipSize, OverhangTool::kPostTipHeight, OverhangTool::kPostDiscSize,
          OverhangTool::kPostDiscHeight, OverhangTool::kStrutDensity, OverhangTool::kPostResolution,
          OverhangTool::kOptimizeRounds, OverhangTool::kAllowTopSupport, OverhangTool::kSolidMinOffset}},
        {"HollowTool",
         [] { return std::shared_ptr<Tool>(std::make_shared<HollowTool>()); },
         {HollowTool::kHollowType, HollowTool::kSolidResolution, HollowTool::kMeshResolution,
          HollowTool::kOffsetDistance, HollowTool::kOffsetDistanceWorld, HollowTool::kHoleRadiusWorld,
          HollowTool::kHoleTaperWorld, HollowTool::kHolesPerComponent}},
        {"MakePatternTool",
         [] { return std::shared_ptr<Tool>(std::make_shared<MakePatternTool>()); },
         {MakePatternTool::kPattern, MakePatternTool::kTiling, MakePatternTool::kCompositionMode,
          MakePatternTool::kClipToSurface, MakePatternTool::kSmoothingIters, MakePatternTool::kGridResolutionScale,
          MakePatternTool::kMeshResolutionScale, MakePatternTool::kDimension1, MakePatternTool::kSpacing1,
          MakePatternTool::kOffsetDistance, MakePatternTool::kOffsetDistanceWorld, MakePatternTool::kEdgeCollapseThresh,
          MakePatternTool::kDimensionGradient, MakePatternTool::kGradientValue0, MakePatternTool::kGradientValue1,
          MakePatternTool::kGradientPosition0, MakePatternTool::kGradientPosition1}},
        {"MakeSolidTool",
         [] { return std::shared_ptr<Tool>(std::make_shared<MakeSolidTool>()); },
         {MakeSolidTool::kSolidType, MakeSolidTool::kSolidResolution, MakeSolidTool::kSolidCellSize,
          MakeSolidTool::kMeshResolution, MakeSolidTool::kMeshCellSize, MakeSolidTool::kOffsetDistance,
          MakeSolidTool::kOffsetDistanceWorld, MakeSolidTool::kMinThickness, MakeSolidTool::kMinThicknessWorld,
          MakeSolidTool::kEdgeCollapseThresh, MakeSolidTool::kColorTransferMode, MakeSolidTool::kCloseHoles,
          MakeSolidTool::kAutoRepair, MakeSolidTool::kTransferFaceGroups}},
        {"FacePlanarCutTool",
         [] { return std::shared_ptr<Tool>(std::make_shared<FacePlanarCutTool>()); },
         {ISurfaceCut::kCutType, ISurfaceCut::kFillType, ISurfaceCut::kHardEdge, ITransformable::kOrigin,
          ITransformable::kOriginWorld, ITransformable::kNormal, ITransformable::kRotation}},
        {"FaceTransformTool",
         [] { return std::shared_ptr<Tool>(std::make_shared<FaceTransformTool>()); },
         {IFaceTransform::kHarden, IFaceTransform::kSharedFrame, IFaceTransform::kFixBoundary, ITransformable::kOrigin,
          ITransformable::kTranslation, ITransformable::kScale, ITransformable::kRotation,
          ITransformable::kPivotFrameMode}},
        {"MirrorTool",
         [] { return std::shared_ptr<Tool>(std::make_shared<MirrorTool>()); },
         {ITransformable::kOrigin, ITransformable::kNormal, ITransformable::kRotation}},
        {"TransformSOTool",
         [] { return std::shared_ptr<Tool>(std::make_shared<TransformSOTool>()); },
         {ITransformable::kOrigin, ITransformable::kOriginWorld, ITransformable::kTranslation,
          ITransformable::kTranslationWorld, ITransformable::kScale, ITransformable::kRotation,
          ITransformable::kInitialFrameOrigin, ITransformable::kInitialFrameOrientation,
          ITransformable::kPivotFrameMode}},
    };
    // Rows are taken by reference because each holds a std::function and a vector, and copying
    // them per iteration would gain nothing. The rows don't depend on one another, so a tool can
    // be added or moved without regard to its position.
    for (const ToolKeys& tool : tools) {
        // Adds the tool's name to any failure reported until the end of this iteration, including
        // the null check and the key checks in the inner loop. The trace is bound to the scope of
        // the loop body, so it has to stay inside the loop and ahead of the checks; the next
        // iteration then starts with its own name instead of piling up earlier ones.
        SCOPED_TRACE(tool.pTool);
        // The local pTool is the tool object, while the member tool.pTool is its printed name. The
        // tool is default-constructed and given no scene, target or setup call, so the listed
        // parameters must already be registered when the constructor returns. A tool that moved
        // its registration to a later setup step would fail here. The reference is local to the
        // iteration, so this test lets go of one tool before building the next.
        const std::shared_ptr<Tool> pTool = tool.make();
        // A fatal check, unlike the EXPECT checks elsewhere, because the inner loop dereferences
        // the pointer. On failure it returns from the whole test, so the remaining rows are not
        // examined in that run. The factories in the table use make_shared, which throws when
        // allocation fails and does not return null, so this guards against a factory written in
        // another way.
        ASSERT_NE(pTool, nullptr);
        // All keys of a row are looked up in the same tool instance, so the tool is constructed
        // once per row and not once per key. The keys are independent lookups, and their order in
        // the list does not matter.
        for (const char* pKey : tool.vKeys) {
            // NoToolParameter is the one result that counts as failure; any other type passes, so
            // changing a parameter from one type to another is not noticed here. The macro prints
            // the two compared values but not the text that was looked up, hence the streamed key.
            // Together with the trace, a missing IOffset::kSoften is reported as "soften" under
            // "OffsetTool". Being non-fatal, the check lets the rest of the row run, so all the
            // keys a tool lacks show up in one go.
            EXPECT_NE(pTool->GetParameterSet()->FindParameterType(pKey), NoToolParameter) << pKey;
        }
    }
}

}  // namespace
}  // namespace fc
