// The builder panels of the remesh and reduce tools and of the two UV tools
// (the UV generator of a selected area and the unwrap tool). The remesh and
// reduce ranges are computed once, when the panel is built, from the tool's
// current state and the scene units; later changes reach them only when the
// panels are built again.

#include <cmath>
#include <memory>

#include "Core/ISelectedAreaManipulationTool.h"
#include "Core/Tool.h"
#include "Core/ToolParameterSet.h"
#include "EditTools/IReduce.h"
#include "EditTools/IRemesh.h"
#include "EditTools/IUnwrap.h"
#include "SceneGraph/MeshSO.h"
#include "UVTools/IUVGenerator.h"
#include "base/DebugAssert.h"
#include "mesh/core/LengthUnits.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "qtui/panels/PanelBuildSteps.h"
#include "qtui/panels/ToolParamWidget.h"
#include "qtui/panels/ToolPropsTrueFalseFn.h"
#include "qtui/panels/fcPropertiesBarBuilder.h"
#include "qtui/panels/fcStandardToolProperties.h"

using namespace PanelBuildSteps;

namespace {

using ToolPtr = std::shared_ptr<fc::Tool>;

constexpr int CentimeterUnits = 1;
constexpr int InchUnits = 2;

/// The edge length a remesh panel scales its ranges by when the tool holds
/// no usable "edgeLengthWorld".
constexpr float DefaultEdgeLength = 1.0f;

/// The triangle-count track without a target object, and the values typed
/// into it that are accepted.
constexpr float NoTargetMaxTriangles = 100000.0f;
constexpr float NoTargetShownMin = 1.0f;
constexpr float NoTargetShownMax = 10000000.0f;
constexpr float MinTriangleCount = 3.0f;

/// The target edge length of a remesh tool in scene units; the default when
/// the tool has none, or holds one that could not span a track.
float RemeshEdgeLength(const ToolPtr& pTool)
{
    float fLength = DefaultEdgeLength;
    if (pTool == nullptr || !pTool->GetParameterSet()->GetFloatValue(fc::IRemesh::kEdgeLengthWorld, fLength) ||
        !std::isfinite(fLength) || fLength <= 0.0f) {
        return DefaultEdgeLength;
    }
    return fLength;
}

/// The live triangle count of the reduce tool's target object's mesh; 0
/// without a target.
unsigned ReduceTargetTriangles(const ToolPtr& pTool)
{
    auto* pMyTool = dynamic_cast<fc::ISelectedAreaManipulationTool*>(pTool.get());
    lgASSERT(pMyTool);
    const std::shared_ptr<fc::MeshSO> pTarget = pMyTool != nullptr ? pMyTool->GetTargetSO() : nullptr;
    const std::shared_ptr<xgm::GSurface> pSurface = pTarget != nullptr ? pTarget->GetSurface() : nullptr;
    const xgm::VFTriangleMesh* pMesh = pSurface != nullptr ? pSurface->GetMesh() : nullptr;
    return pMesh != nullptr ? pMesh->GetTriangleCount() : 0u;
}

/// The decimals of the deviation slider: enough to keep its smallest track
/// value, a hundredth of a millimetre, apart from zero (two would round the
/// whole centimetre or inch track to a few steps, its low end to none).
int DeviationDecimals(int nUnits)
{
    switch (nUnits) {
    case CentimeterUnits:
        return 3;
    case InchUnits:
        return 4;
    default:
        return 2;
    }
}

}  // namespace

fcStandardToolProperties* fcPropertiesBarBuilder::BuildIRemeshProperties(std::shared_ptr<fc::Tool> pTool,
                                                                         QWidget* pParent)
{
    const int nUnits = GetSceneUnits(pTool);
    const float L = RemeshEdgeLength(pTool);
    fcStandardToolProperties* pPanel =
        StartPanel(pTool, pParent, fc::IRemesh::GetParameterGroupName(), tr("Remesh"), false, true, false, nullptr);

    AddLabel(pPanel, tr("Remesh Mode"));
    AddModeSelection(pPanel, pTool, fc::IRemesh::kGoalType, tr("Remesh Type"),
                     {{0, tr("Relative Density")},
                      {1, tr("Adaptive Density")},
                      {2, tr("Target Edge Length")},
                      {3, tr("Linear Subdivision")}});
    AddSpacer(pPanel, 3);
    auto pDensity =
        AddSlider(pPanel, pTool, fc::IRemesh::kDensity, tr("Density"), 0.0f, 1.0f, CenteredPercentValueType);
    pDensity->SetUnits(true, 1.0f, "%");
    pDensity->SetEnabledFn(WhenIntIn(fc::IRemesh::kGoalType, {0, 1, 3}));
    auto pEdgeLength = AddSlider(pPanel, pTool, fc::IRemesh::kEdgeLengthWorld, tr("Edge Length"), 0.25f * L, 2.0f * L,
                                 DecimalValueType);
    pEdgeLength->SetShownRange(0.01f * L, 100.0f * L);
    SetSceneUnits(*pEdgeLength, nUnits);
    pEdgeLength->SetEnabledFn(WhenIntIn(fc::IRemesh::kGoalType, {2}));
    AddSlider(pPanel, pTool, fc::IRemesh::kSmooth, tr("Regularity"))
        ->SetEnabledFn(WhenIntIn(fc::IRemesh::kGoalType, {3}, true));
    AddSlider(pPanel, pTool, fc::IRemesh::kNormalThreshold, tr("Threshold"))
        ->SetEnabledFn(WhenIntIn(fc::IRemesh::kGoalType, {1}));
    AddSlider(pPanel, pTool, fc::IRemesh::kIterations, tr("Iterations"), 1.0f, 30.0f, IntegerValueType)
        ->SetShownRange(1.0f, 1000.0f);
    // The transition shows a percent of its track beside the scene's unit.
    auto pTransition = AddSlider(pPanel, pTool, fc::IRemesh::kTransitionWidthWorld, tr("Transition"), 0.0f, 10.0f * L,
                                 PercentValueType);
    pTransition->SetShownRange(0.0f, 1000.0f * L);
    SetSceneUnits(*pTransition, nUnits);
    AddToggle(pPanel, pTool, fc::IRemesh::kPreserveGroups, tr("Preserve Group Borders"));
    AddToggle(pPanel, pTool, fc::IRemesh::kSmoothAcrossGroups, tr("Smooth Group Boundaries"));
    AddToggle(pPanel, pTool, fc::IRemesh::kFindSharpEdges, tr("Preserve Sharp Edges"));
    AddSlider(pPanel, pTool, fc::IRemesh::kSharpThreshold, tr("Sharp Threshold"), 0.0f, 90.0f, DecimalValueType)
        ->SetEnabledFn(std::make_shared<SimpleBoolParamTrueFalseFn>(fc::IRemesh::kFindSharpEdges, true));
    AddSpacer(pPanel, 3);
    AddLabel(pPanel, tr("Boundary Mode"));
    AddModeSelection(pPanel, pTool, fc::IRemesh::kBoundaryMode, tr("Boundary Mode"),
                     {{0, tr("Free Boundary")}, {1, tr("Fixed Boundary")}, {2, tr("Refined Boundary")}});
    pPanel->Finalize(false);
    return pPanel;
}

fcStandardToolProperties* fcPropertiesBarBuilder::BuildIReduceProperties(std::shared_ptr<fc::Tool> pTool,
                                                                         QWidget* pParent)
{
    const int nUnits = GetSceneUnits(pTool);
    // One millimetre in scene units.
    const float S = static_cast<float>(xgm::GetUnitsConversionFactorInverse(MillimeterUnits, nUnits));
    // The budget spans up to one less than the live triangles of the target.
    // A target too small for a track above 3 gets the track of no target.
    const unsigned nTriangles = ReduceTargetTriangles(pTool);
    const bool bTargetTrack = nTriangles > 4;
    fcStandardToolProperties* pPanel =
        StartPanel(pTool, pParent, fc::IReduce::GetParameterGroupName(), tr("Reduce"), false, true, false, nullptr);

    AddLabel(pPanel, tr("Reduce Target"));
    AddModeSelection(pPanel, pTool, fc::IReduce::kGoalType, tr("Reduce Type"),
                     {{0, tr("Percentage")}, {1, tr("Triangle Budget")}, {2, tr("Max Deviation")}});
    AddSpacer(pPanel, 1);
    AddLabel(pPanel, tr("Reduce Type"));
    AddModeSelection(pPanel, pTool, fc::IReduce::kReduceMetric, tr("Priority"),
                     {{0, tr("Uniform")}, {1, tr("Shape Preserving")}});
    AddSpacer(pPanel, 3);
    auto pPercentage =
        AddSlider(pPanel, pTool, fc::IReduce::kPercentage, tr("Percentage"), 0.0f, 1.0f, PercentValueType);
    pPercentage->SetUnits(true, 1.0f, "%");
    pPercentage->SetEnabledFn(WhenIntIn(fc::IReduce::kGoalType, {0}));
    auto pCount = AddSlider(pPanel, pTool, fc::IReduce::kTriangleCount, tr("Tri Count"), MinTriangleCount,
                            bTargetTrack ? static_cast<float>(nTriangles - 1) : NoTargetMaxTriangles, IntegerValueType);
    if (!bTargetTrack) {
        pCount->SetShownRange(NoTargetShownMin, NoTargetShownMax);
    }
    pCount->SetEnabledFn(WhenIntIn(fc::IReduce::kGoalType, {1}));
    auto pDeviation =
        AddSlider(pPanel, pTool, fc::IReduce::kMaxDeviationWorld, tr("Max Deviation"), 0.01f * S, S, DecimalValueType);
    pDeviation->SetShownRange(0.001f * S, 100.0f * S);
    pDeviation->SetPrecision(DeviationDecimals(nUnits));
    SetSceneUnits(*pDeviation, nUnits);
    pDeviation->SetEnabledFn(WhenIntIn(fc::IReduce::kGoalType, {2}));
    AddToggle(pPanel, pTool, fc::IReduce::kPreserveBoundary, tr("Preserve Boundaries"));
    AddToggle(pPanel, pTool, fc::IReduce::kPreserveGroups, QStringLiteral("Preserve Group Boundaries"));
    pPanel->Finalize(false);
    return pPanel;
}

fcStandardToolProperties* fcPropertiesBarBuilder::BuildIUVGeneratorProperties(std::shared_ptr<fc::Tool> pTool,
                                                                              QWidget* pParent)
{
    fcStandardToolProperties* pPanel =
        StartPanel(pTool, pParent, fc::IUVGenerator::GetParameterGroupName(),
                   tr("UV Generator"), false, false, false, nullptr);
    AddModeSelection(pPanel, pTool, fc::IUVGenerator::kMapType, tr("Type"), {{0, tr("Conformal")}, {1, tr("Rigid")}});
    AddSlider(pPanel, pTool, fc::IUVGenerator::kInputSmoothingAlpha, tr("Input Smoothing"), 0.0f, 0.1f,
              PercentValueType);
    pPanel->Finalize(false);
    return pPanel;
}

fcStandardToolProperties* fcPropertiesBarBuilder::BuildIUnwrapProperties(std::shared_ptr<fc::Tool> pTool,
                                                                         QWidget* pParent)
{
    // This panel's texts are shown in English under every translation.
    fcStandardToolProperties* pPanel = StartPanel(pTool, pParent, fc::IUnwrap::GetParameterGroupName(),
                                                  QStringLiteral("Unwrap"), false, false, false, "unwrap2x.png");
    const int nUnits = GetSceneUnits(pTool);

    AddLabel(pPanel, QStringLiteral("Unwrap Elements"));
    AddModeSelection(pPanel, pTool, fc::IUnwrap::kElementMode, QStringLiteral("Type"),
                     {{0, QStringLiteral("By Components")}, {1, QStringLiteral("By Groups")}});
    AddSpacer(pPanel, 4);
    AddLabel(pPanel, QStringLiteral("Unwrap Type"));
    AddModeSelection(pPanel, pTool, fc::IUnwrap::kAlgorithm, QStringLiteral("Algorithm"),
                     {{0, QStringLiteral("Rigid")}, {1, QStringLiteral("Conformal")}});
    AddSpacer(pPanel, 4);
    AddLabel(pPanel, QStringLiteral("Packing Type"));
    AddModeSelection(pPanel, pTool, fc::IUnwrap::kPackingMode, QStringLiteral("Packing Mode"),
                     {{0, QStringLiteral("Stacked")}, {1, QStringLiteral("Line")}, {2, QStringLiteral("Optimized")}});
    AddSpacer(pPanel, 4);
    AddLabel(pPanel, QStringLiteral("Pack Settings"));
    // The pack size only matters to optimised packing, the border to any
    // packing in lines.
    const struct
    {
        const char* pKey;
        QString sLabel;
        std::shared_ptr<ToolPropsTrueFalseFn> pEnabled;
    } entries[] = {
        {fc::IUnwrap::kPackingWidth, QStringLiteral("    Width"), WhenIntIn(fc::IUnwrap::kPackingMode, {2})},
        {fc::IUnwrap::kPackingHeight, QStringLiteral("    Height"), WhenIntIn(fc::IUnwrap::kPackingMode, {2})},
        {fc::IUnwrap::kPackingBorder, QStringLiteral("    Border"), WhenIntIn(fc::IUnwrap::kPackingMode, {2, 1})},
    };
    for (const auto& entry : entries) {
        auto pEdit = AddTextEdit(pPanel, pTool, entry.pKey, entry.sLabel);
        pEdit->SetSuffix(true, xgm::GetUnitsAbbreviation(nUnits));
        pEdit->SetPrecision(3);
        pEdit->SetEnabledFn(entry.pEnabled);
    }
    pPanel->Finalize(false);
    return pPanel;
}
