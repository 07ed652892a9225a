// The property panels of the print-preparation tools: overhangs and supports,
// bed layout and orientation; and the registration of these and the analysis
// panels with the UI manager.

#include "qtui/panels/fcPropertiesBarBuilder.h"

#include "AnalysisTools/IOverhangAnalysis.h"
#include "AnalysisTools/IStabilityAnalysis.h"
#include "AnalysisTools/OrientationTool.h"
#include "AnalysisTools/OverhangTool.h"
#include "AnalysisTools/PrintBedLayoutTool.h"
#include "Core/Tool.h"
#include "Core/ToolTypeIds.h"
#include "base/DebugAssert.h"
#include "qtui/UIManager.h"
#include "qtui/panels/PanelBuildSteps.h"
#include "qtui/panels/ToolParamWidget.h"
#include "qtui/panels/fcStandardToolProperties.h"

using namespace PanelBuildSteps;

namespace {

// Shared by the overhang, layout and orientation panels; the support panels set no icon.
const char* const OverhangsIcon = "analysis_overhangs_icon2x.png";

/// A decimal slider in scene units with the given decimals.
std::shared_ptr<ToolParamSliderBar> AddLengthSlider(fcStandardToolProperties* pPanel,
                                                    const std::shared_ptr<fc::Tool>& pTool, const char* pKey,
                                                    const QString& sLabel, float fMin, float fMax, int nUnits,
                                                    int nPrecision)
{
    // The limits are passed on unchanged, so callers choose them for the unit first and hand in
    // the same nUnits. The slider is returned so that a caller can still widen its shown range.
    auto pSlider = AddSlider(pPanel, pTool, pKey, sLabel, fMin, fMax, DecimalValueType);
    SetSceneUnits(*pSlider, nUnits);
    pSlider->SetPrecision(nPrecision);
    return pSlider;
}

}  // namespace

fcStandardToolProperties* fcPropertiesBarBuilder::BuildIOverhangAnalysisProperties(std::shared_ptr<fc::Tool> pTool,
                                                                                   QWidget* pParent)
{
    // Needed past the assertion: the limits of the contact tolerance are read from the tool. The
    // panel is registered for whatever implements IOverhangAnalysis, so a tool that is not an
    // OverhangTool gives null here.
    auto* pMyTool = dynamic_cast<fc::OverhangTool*>(pTool.get());
    lgASSERT(pMyTool);
    const int nUnits = GetSceneUnits(pTool);
    fcStandardToolProperties* pPanel =
        StartPanel(pTool, pParent, fc::IOverhangAnalysis::GetParameterGroupName(), tr("Overhangs"), true, true);
    pPanel->SetIcon(QString::fromLatin1(OverhangsIcon));
    AddLabel(pPanel, tr("Preset"));
    // The numbers are the preset values of the parameter, with 0 for custom settings. Captions can
    // be reworded freely, but a changed number would select another preset.
    auto pPreset = AddModeSelection(pPanel, pTool, fc::IOverhangAnalysis::kOverhangPreset, tr("Preset"));
    pPreset->AddItem(0, tr("(Custom Settings)"));
    pPreset->AddItem(1, tr("Replicator 3mm Defaults"));
    pPreset->AddItem(2, tr("Replicator 2mm Defaults"));
    pPreset->AddItem(3, tr("Replicator BigTips (use Convert To Solid!)"));
    pPreset->AddItem(4, tr("Replicator Dense (use Convert To Solid!)"));
    pPreset->AddItem(5, tr("Ultimaker2 (Quennick's settings)"));
    pPreset->AddItem(6, tr("Dremel 3D Idea Builder"));
    pPreset->AddItem(7, tr("SLA/DLP Printer"));
    pPreset->AddItem(8, tr("Halvard Lanthorn"));
    AddSpacer(pPanel, 3);
    AddSlider(pPanel, pTool, fc::IOverhangAnalysis::kOverhangAngleTolerance, tr("Angle Thresh"), 0.0f, 90.0f,
              DecimalValueType);
    auto pTolerance = AddSlider(pPanel, pTool, fc::IOverhangAnalysis::kContactTolerance, tr("Contact Tol"));
    if (pMyTool != nullptr) {
        // Another tool keeps the default track rather than reading a range
        // that it does not have.
        pTolerance->SetRange(pMyTool->GetContactToleranceMin(), pMyTool->GetContactToleranceMax());
    }
    // The upper limit is 10 in millimeters and 1 in other units; the lower limit is 0 in both
    // cases, so the track holds no negative offset.
    auto pOffset = AddSlider(pPanel, pTool, fc::IOverhangAnalysis::kVerticalOffset, tr("Y-Offset"), 0.0f,
                             nUnits == MillimeterUnits ? 10.0f : 1.0f, DecimalValueType);
    SetSceneUnits(*pOffset, nUnits);
    pPanel->Finalize(false);
    return pPanel;
}

fcStandardToolProperties* fcPropertiesBarBuilder::BuildISupportGeneratorProperties(std::shared_ptr<fc::Tool> pTool,
                                                                                   QWidget* pParent)
{
    auto* pMyTool = dynamic_cast<fc::OverhangTool*>(pTool.get());
    lgASSERT(pMyTool);
    const int nUnits = GetSceneUnits(pTool);
    const bool bMillimeters = nUnits == MillimeterUnits;
    // a and b are the base limits of the three diameter rows, c and d the limits of the layer
    // height. In millimeters the layer height runs from 0.025 to 0.3 and the post diameter from
    // 0.01 to 10; in other units from 0.005 to 0.05 and from 0.001 to 1.
    const float a = bMillimeters ? 0.01f : 0.001f;
    const float b = bMillimeters ? 10.0f : 1.0f;
    const float c = bMillimeters ? 0.025f : 0.005f;
    const float d = bMillimeters ? 0.3f : 0.05f;
    // Framed, and finished with Finalize(true), like the advanced panel, which shows further
    // parameters of the same group. Of the two, only this one has a settings button.
    fcStandardToolProperties* pPanel =
        StartPanel(pTool, pParent, fc::OverhangTool::kSupportGroup, tr("Support Generator"), true, true);
    AddSlider(pPanel, pTool, fc::OverhangTool::kMaxDraftAngle, tr("Max Angle"), 10.0f, 70.0f, IntegerValueType);
    AddSlider(pPanel, pTool, fc::OverhangTool::kDensity, tr("Density"));
    AddLengthSlider(pPanel, pTool, fc::OverhangTool::kLayerHeight, tr("Layer Height"), c, d, nUnits, 3);
    AddLengthSlider(pPanel, pTool, fc::OverhangTool::kPostTopSize, tr("Post Diameter"), a, b, nUnits, 3);
    // The tip gets a narrower track than the post but a wider shown range. In millimeters the
    // track is 0.01 to 10 / 5 = 2, and the shown range is 0.25 * 0.01 = 0.0025 to 10.
    AddLengthSlider(pPanel, pTool, fc::OverhangTool::kPostTipSize, tr("Tip Diameter"), a, b / 5.0f, nUnits, 3)
        ->SetShownRange(0.25f * a, b);
    AddLengthSlider(pPanel, pTool, fc::OverhangTool::kPostDiscSize, tr("Base Diameter"), a, 4.0f * b, nUnits, 3);
    pPanel->Finalize(true);
    return pPanel;
}

fcStandardToolProperties* fcPropertiesBarBuilder::BuildISupportGeneratorAdvancedProperties(
    std::shared_ptr<fc::Tool> pTool, QWidget* pParent)
{
    auto* pMyTool = dynamic_cast<fc::OverhangTool*>(pTool.get());
    lgASSERT(pMyTool);
    const int nUnits = GetSceneUnits(pTool);
    const bool bMillimeters = nUnits == MillimeterUnits;
    const float e = bMillimeters ? 0.01f : 0.001f;
    const float f = bMillimeters ? 10.0f : 1.0f;
    // The decimals match the lower limit e: two show 0.01 in millimeters and three show 0.001
    // otherwise. One decimal fewer would show the smallest height as zero.
    const int q = bMillimeters ? 2 : 3;
    fcStandardToolProperties* pPanel =
        StartPanel(pTool, pParent, fc::OverhangTool::kSupportGroup, tr("Advanced Support"), true, false);
    AddToggle(pPanel, pTool, fc::OverhangTool::kAllowTopSupport, tr("Allow Top Connections"));
    // The track stops at 100 rounds while the shown range goes on to 500.
    AddSlider(pPanel, pTool, fc::OverhangTool::kOptimizeRounds, tr("Optimization"), 0.0f, 100.0f, IntegerValueType)
        ->SetShownRange(0.0f, 500.0f);
    // In either case the shown range is twice the track: 0.5 and 1 in millimeters, 0.05 and 0.1
    // otherwise.
    AddSlider(pPanel, pTool, fc::OverhangTool::kSolidMinOffset, tr("Solid Min Offset"), 0.0f,
              bMillimeters ? 0.5f : 0.05f, DecimalValueType)
        ->SetShownRange(0.0f, bMillimeters ? 1.0f : 0.1f);
    AddLengthSlider(pPanel, pTool, fc::OverhangTool::kPostTipHeight, tr("Tip Height"), e, f, nUnits, q);
    AddLengthSlider(pPanel, pTool, fc::OverhangTool::kPostDiscHeight, tr("Base Height"), e, f, nUnits, q);
    AddSlider(pPanel, pTool, fc::OverhangTool::kStrutDensity, tr("Strut Density"));
    // Fewer than three sides cannot enclose a cross-section, so the track must not start below 3.
    AddSlider(pPanel, pTool, fc::OverhangTool::kPostResolution, tr("Post Sides"), 3.0f, 32.0f, IntegerValueType);
    pPanel->Finalize(true);
    return pPanel;
}

fcStandardToolProperties* fcPropertiesBarBuilder::BuildIPrintBedLayoutProperties(std::shared_ptr<fc::Tool> pTool,
                                                                                 QWidget* pParent)
{
    auto* pMyTool = dynamic_cast<fc::PrintBedLayoutTool*>(pTool.get());
    lgASSERT(pMyTool);
    // Takes the same steps as StartAnalysisPanel, which is out of reach here because it lives in
    // the unnamed namespace of the analysis panels' source.
    fcStandardToolProperties* pPanel =
        StartPanel(pTool, pParent, fc::PrintBedLayoutTool::Group, tr("Layout/Packing"), false, true);
    pPanel->SetShowExpandButton(false);
    pPanel->SetIcon(QString::fromLatin1(OverhangsIcon));
    const int nUnits = GetSceneUnits(pTool);
    // One factor scales both border limits: in millimeters the track is 0 to 3 and the shown range
    // 0 to 100, in other units 0 to 0.3 and 0 to 10.
    const float x = nUnits == MillimeterUnits ? 1.0f : 0.1f;
    AddLabel(pPanel, tr("Transformation Mode"));
    auto pTransformation =
        AddModeSelection(pPanel, pTool, fc::PrintBedLayoutTool::kTransformationType, tr("Transformation"));
    pTransformation->AddItem(0, tr("2D Move"));
    pTransformation->AddItem(1, tr("2D Move & Rotate"));
    AddSpacer(pPanel, 1);
    AddLabel(pPanel, tr("Packing Quality"));
    auto pQuality = AddModeSelection(pPanel, pTool, fc::PrintBedLayoutTool::kPackingQuality, tr("Quality"));
    pQuality->AddItem(0, tr("Fastest"));
    pQuality->AddItem(1, tr("Medium Quality"));
    pQuality->AddItem(2, tr("Max Quality"));
    AddSpacer(pPanel, 1);
    AddLabel(pPanel, tr("Packing Origin"));
    auto pOrigin = AddModeSelection(pPanel, pTool, fc::PrintBedLayoutTool::kBedOrigin, tr("Bed Origin"));
    pOrigin->AddItem(0, tr("Rear Left Corner"));
    pOrigin->AddItem(1, tr("Centered"));
    AddSpacer(pPanel, 1);
    AddLabel(pPanel, tr("Packing Style"));
    // There is no metric 1.
    auto pMetric = AddModeSelection(pPanel, pTool, fc::PrintBedLayoutTool::kPackMetric, tr("Pack Type"));
    pMetric->AddItem(0, tr("Circular"));
    // The second entry has the value 2, so the numbers are parameter values and not positions in
    // the list. Closing the gap would turn Square into a metric that does not exist.
    pMetric->AddItem(2, tr("Square"));
    pMetric->AddItem(3, tr("Left-to-Right"));
    AddSpacer(pPanel, 3);
    AddLengthSlider(pPanel, pTool, fc::PrintBedLayoutTool::kBorderWidth, tr("Border Width"), 0.0f, 3.0f * x, nUnits, 2)
        ->SetShownRange(0.0f, 100.0f * x);
    pPanel->Finalize(false);
    return pPanel;
}

fcStandardToolProperties* fcPropertiesBarBuilder::BuildIPrintOrientationProperties(std::shared_ptr<fc::Tool> pTool,
                                                                                   QWidget* pParent)
{
    auto* pMyTool = dynamic_cast<fc::OrientationTool*>(pTool.get());
    lgASSERT(pMyTool);
    fcStandardToolProperties* pPanel =
        StartPanel(pTool, pParent, fc::OrientationTool::ParameterGroup, tr("Orientation"), false, true);
    pPanel->SetShowExpandButton(false);
    pPanel->SetIcon(QString::fromLatin1(OverhangsIcon));
    AddSlider(pPanel, pTool, fc::OrientationTool::kOverhangAngleDeg, tr("Overhang Angle"), 0.0f, 90.0f,
              DecimalValueType)
        ->SetPrecision(2);
    // The three weights are created without limits of their own, so they share the default track
    // and their slider positions can be compared directly.
    AddSlider(pPanel, pTool, fc::OrientationTool::kStrengthWeight, tr("Strength Weight"));
    AddSlider(pPanel, pTool, fc::OrientationTool::kSupportVolumeWeight, tr("Support Vol Weight"));
    AddSlider(pPanel, pTool, fc::OrientationTool::kSupportSurfaceAreaWeight, tr("Support Area Weight"));
    pPanel->Finalize(false);
    return pPanel;
}

// Pairs each builder with a predicate that recognises the tools it is meant for. Beyond what the
// name says, the hair and stamp builders are registered here too.
void fcPropertiesBarBuilder::RegisterAnalysisAndPrintPanels(fc::UIManager& manager)
{
    using ToolPtr = std::shared_ptr<fc::Tool>;
    // The inner lambda holds a copy of nType because it outlives the call of ofType; a reference
    // would dangle as soon as ofType returned. It dereferences the tool without a test, so these
    // predicates must be given a non-null pointer.
    auto ofType = [](int nType) { return [nType](const ToolPtr& pTool) { return pTool->GetType() == nType; }; };
    manager.AddToolPropertiesBuilder(ofType(fc::ToolTypeId::ClearanceAnalysis), &BuildIClearanceAnalysisProperties);
    manager.AddToolPropertiesBuilder(ofType(fc::ToolTypeId::DeviationAnalysis), &BuildIDeviationAnalysisProperties);
    manager.AddToolPropertiesBuilder(ofType(fc::ToolTypeId::SliceAnalysis), &BuildISliceAnalysisProperties);
    // Tested by interface instead of type number, so another tool that implements
    // IStabilityAnalysis matches this entry too. For any other tool the cast yields null and the
    // predicate false.
    manager.AddToolPropertiesBuilder(
        [](const ToolPtr& pTool) { return dynamic_cast<fc::IStabilityAnalysis*>(pTool.get()) != nullptr; },
        &BuildIStabilityAnalysisProperties);
    manager.AddToolPropertiesBuilder(ofType(fc::ToolTypeId::Strength), &BuildIStrengthAnalysisProperties);
    manager.AddToolPropertiesBuilder(ofType(fc::ToolTypeId::Inspector), &BuildIDefectRepairProperties);
    manager.AddToolPropertiesBuilder(ofType(fc::ToolTypeId::Measuring), &BuildIMeasureProperties);
    manager.AddToolPropertiesBuilder(ofType(fc::ToolTypeId::MeshQuery), &BuildIMeshQueryProperties);
    manager.AddToolPropertiesBuilder(ofType(fc::ToolTypeId::ThicknessAnalysis), &BuildIThicknessAnalysisProperties);
    manager.AddToolPropertiesBuilder(ofType(fc::ToolTypeId::Hair), &BuildIHairPatchProperties);
    manager.AddToolPropertiesBuilder(ofType(fc::ToolTypeId::Stamp), &BuildStampToolConfigurationProperties);
    manager.AddToolPropertiesBuilder(
        [](const ToolPtr& pTool) { return dynamic_cast<fc::IOverhangAnalysis*>(pTool.get()) != nullptr; },
        &BuildIOverhangAnalysisProperties);
    // Two entries carry the same predicate, so an overhang tool matches both the support panel and
    // the advanced one. If it implements IOverhangAnalysis, it matches the entry above as well.
    manager.AddToolPropertiesBuilder(ofType(fc::ToolTypeId::Overhang), &BuildISupportGeneratorProperties);
    manager.AddToolPropertiesBuilder(ofType(fc::ToolTypeId::Overhang), &BuildISupportGeneratorAdvancedProperties);
    manager.AddToolPropertiesBuilder(ofType(fc::ToolTypeId::PrintBedLayout), &BuildIPrintBedLayoutProperties);
    manager.AddToolPropertiesBuilder(ofType(fc::ToolTypeId::Orientation), &BuildIPrintOrientationProperties);
}
