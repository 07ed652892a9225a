// The property panels of the analysis and measuring tools.

#include "qtui/panels/fcPropertiesBarBuilder.h"

#include "AnalysisTools/ClearanceAnalysisTool.h"
#include "AnalysisTools/DeviationAnalysisTool.h"
#include "AnalysisTools/MeasuringTool.h"
#include "AnalysisTools/MeshQueryTool.h"
#include "AnalysisTools/SliceAnalysisTool.h"
#include "AnalysisTools/StabilityTool.h"
#include "AnalysisTools/StrengthTool.h"
#include "AnalysisTools/ThicknessAnalysisTool.h"
#include "Core/Tool.h"
#include "EditTools/InspectorTool.h"
#include "base/DebugAssert.h"
#include "qtui/panels/PanelBuildSteps.h"
#include "qtui/panels/ToolParamAlias.h"
#include "qtui/panels/ToolParamWidget.h"
#include "qtui/panels/fcStandardToolProperties.h"

using namespace PanelBuildSteps;

namespace {

// Shared by the clearance, deviation, inspector and thickness panels, so a new file name here
// changes all four of them.
const char* const InspectorIcon = "analysis_inspector_icon2x.png";
// The print panels have a constant of the same name in their own unnamed namespace. The two are
// separate, so a new file name has to be entered in both to keep the panels alike.
const char* const OverhangsIcon = "analysis_overhangs_icon2x.png";

/// An unframed analysis panel with its header buttons and icon.
fcStandardToolProperties* StartAnalysisPanel(const std::shared_ptr<fc::Tool>& pTool, QWidget* pParent,
                                             const char* pGroup, const QString& sTitle, bool bSettingsButton,
                                             const char* pIcon)
{
    // The false passed to StartPanel gives the unframed look. The expand button is switched off
    // for all analysis panels, so a builder that wants it has to set it on the returned panel. The
    // icon name is decoded as Latin-1.
    fcStandardToolProperties* pPanel = StartPanel(pTool, pParent, pGroup, sTitle, false, bSettingsButton);
    pPanel->SetShowExpandButton(false);
    pPanel->SetIcon(QString::fromLatin1(pIcon));
    return pPanel;
}

/// A decimal slider over 0..5 in scene units with 3 decimals, and the
/// bi-directional toggle: the clearance and deviation rows.
void AddWorldDistanceRows(fcStandardToolProperties* pPanel, const std::shared_ptr<fc::Tool>& pTool, const char* pKey,
                          const QString& sLabel, const QString& sToggleLabel)
{
    // The units go to the slider, but the limits 0 and 5 do not depend on them. The slicing panel,
    // by contrast, picks its limits by unit.
    const int nUnits = GetSceneUnits(pTool);
    auto pSlider = AddSlider(pPanel, pTool, pKey, sLabel, 0.0f, 5.0f, DecimalValueType);
    pSlider->SetPrecision(3);
    SetSceneUnits(*pSlider, nUnits);
    // The key is fixed because the toggle's parameter is declared in DistanceAnalysisTool and
    // serves both callers; only the distance key and the captions differ between them.
    AddToggle(pPanel, pTool, fc::DistanceAnalysisTool::kSymmetric, sToggleLabel);
}

}  // namespace

fcStandardToolProperties* fcPropertiesBarBuilder::BuildIClearanceAnalysisProperties(std::shared_ptr<fc::Tool> pTool,
                                                                                    QWidget* pParent)
{
    fcStandardToolProperties* pPanel = StartAnalysisPanel(
        pTool, pParent, fc::IClearanceAnalysis::GetParameterGroupName(), tr("Clearance"), false, InspectorIcon);
    AddWorldDistanceRows(pPanel, pTool, fc::IClearanceAnalysis::kMinClearanceWorld, tr("Min Clearance"),
                         tr("Bi-Directional"));
    // Finalize is the last call on the panel in every builder here, after all rows have been
    // added; keep new rows above it.
    pPanel->Finalize(false);
    return pPanel;
}

fcStandardToolProperties* fcPropertiesBarBuilder::BuildIDeviationAnalysisProperties(std::shared_ptr<fc::Tool> pTool,
                                                                                    QWidget* pParent)
{
    fcStandardToolProperties* pPanel = StartAnalysisPanel(
        pTool, pParent, fc::IDeviationAnalysis::GetParameterGroupName(), tr("Deviation"), false, InspectorIcon);
    AddWorldDistanceRows(pPanel, pTool, fc::IDeviationAnalysis::kMaxDeviationWorld, tr("Max Deviation"),
                         tr("Bi-Directional"));
    pPanel->Finalize(false);
    return pPanel;
}

fcStandardToolProperties* fcPropertiesBarBuilder::BuildISliceAnalysisProperties(std::shared_ptr<fc::Tool> pTool,
                                                                                QWidget* pParent)
{
    // The cast result serves the assertion only. The rows are built through pTool and the
    // parameter keys, so nothing below dereferences pMyTool, which is null for a tool of another
    // type.
    auto* pMyTool = dynamic_cast<fc::SliceAnalysisTool*>(pTool.get());
    lgASSERT(pMyTool);
    fcStandardToolProperties* pPanel =
        StartAnalysisPanel(pTool, pParent, fc::SliceAnalysisTool::ParameterGroup, tr("Slicing"), true, OverhangsIcon);
    const int nUnits = GetSceneUnits(pTool);
    // Every unit other than millimeters takes the second value of each pair below. HeightStep runs
    // from 0.005 to 0.5 in millimeters and from 0.0005 to 0.05 otherwise.
    const bool bMillimeters = nUnits == MillimeterUnits;
    // The decimals follow the lower limit of HeightStep: 0.005 needs three and 0.0005 needs four.
    // With three decimals, 0.0005 could not be told apart from zero or 0.001. Lowering a limit
    // further means raising the precision with it.
    const int nPrecision = bMillimeters ? 3 : 4;
    auto pHeight = AddSlider(pPanel, pTool, fc::SliceAnalysisTool::kSliceHeight, tr("HeightStep"),
                             bMillimeters ? 0.005f : 0.0005f, bMillimeters ? 0.5f : 0.05f, DecimalValueType);
    pHeight->SetPrecision(nPrecision);
    SetSceneUnits(*pHeight, nUnits);
    auto pMinSize = AddSlider(pPanel, pTool, fc::SliceAnalysisTool::kMinFeatureSize, tr("Min Size"),
                              bMillimeters ? 0.001f : 0.01f, bMillimeters ? 5.0f : 0.5f, DecimalValueType);
    pMinSize->SetPrecision(nPrecision);
    SetSceneUnits(*pMinSize, nUnits);
    pPanel->Finalize(false);
    return pPanel;
}

fcStandardToolProperties* fcPropertiesBarBuilder::BuildIStabilityAnalysisProperties(std::shared_ptr<fc::Tool> pTool,
                                                                                    QWidget* pParent)
{
    // Unlike the cast in the slicing and strength builders, this one is used after the assertion:
    // the limits of the contact tolerance come from the tool itself and not from constants.
    auto* pMyTool = dynamic_cast<fc::StabilityTool*>(pTool.get());
    lgASSERT(pMyTool);
    fcStandardToolProperties* pPanel =
        StartAnalysisPanel(pTool, pParent, fc::IStabilityAnalysis::GetParameterGroupName(), tr("Stability"), false,
                           "analysis_stability_icon2x.png");
    // Without limits the slider starts with the default track, which SetRange below replaces for a
    // StabilityTool. The panel is registered for whatever implements IStabilityAnalysis, so the
    // cast can yield null here.
    auto pTolerance = AddSlider(pPanel, pTool, fc::IStabilityAnalysis::kContactTolerance, tr("Contact Tol"));
    if (pMyTool != nullptr) {
        // Another tool keeps the default track rather than reading a range
        // that it does not have.
        pTolerance->SetRange(pMyTool->GetMinContactTolerance(), pMyTool->GetMaxContactTolerance());
    }
    pPanel->Finalize(false);
    return pPanel;
}

fcStandardToolProperties* fcPropertiesBarBuilder::BuildIStrengthAnalysisProperties(std::shared_ptr<fc::Tool> pTool,
                                                                                   QWidget* pParent)
{
    auto* pMyTool = dynamic_cast<fc::StrengthTool*>(pTool.get());
    lgASSERT(pMyTool);
    fcStandardToolProperties* pPanel = StartAnalysisPanel(pTool, pParent, fc::StrengthTool::ParameterGroup,
                                                          tr("Strength"), false, "analysis_strength_icon2x.png");
    AddToggle(pPanel, pTool, fc::StrengthTool::kShowSections, tr("Show Sections"));
    pPanel->Finalize(false);
    return pPanel;
}

fcStandardToolProperties* fcPropertiesBarBuilder::BuildIDefectRepairProperties(std::shared_ptr<fc::Tool> pTool,
                                                                               QWidget* pParent)
{
    fcStandardToolProperties* pPanel =
        StartAnalysisPanel(pTool, pParent, fc::InspectorTool::ParameterGroup, tr("Inspector"), false, InspectorIcon);
    AddLabel(pPanel, tr("Hole Fill Mode"));
    // The first argument of AddItem is the value that stands for the mode in the parameter, here 0
    // to 2. Reordering the calls is a matter of display; renumbering them would pick a different
    // fill.
    auto pFill = AddModeSelection(pPanel, pTool, fc::InspectorTool::kReplaceType, tr("Fill Type"));
    pFill->AddItem(0, tr("Minimal Fill"));
    pFill->AddItem(1, tr("Flat Fill"));
    pFill->AddItem(2, tr("Smooth Fill"));
    AddSpacer(pPanel, 3);
    // The track is only 0.02 wide, so the slider needs its three decimals: they give readings
    // 0.001 apart, while two decimals would leave just 0.00, 0.01 and 0.02.
    AddSlider(pPanel, pTool, fc::InspectorTool::kSmallComponentThreshold, tr("Small Thresh"), 0.0f, 0.02f,
              DecimalValueType)
        ->SetPrecision(3);
    pPanel->Finalize(false);
    return pPanel;
}

fcStandardToolProperties* fcPropertiesBarBuilder::BuildIMeasureProperties(std::shared_ptr<fc::Tool> pTool,
                                                                          QWidget* pParent)
{
    fcStandardToolProperties* pPanel = StartAnalysisPanel(pTool, pParent, fc::MeasuringTool::ParameterGroup,
                                                          tr("Measure"), false, "analysis_measure_icon2x.png");
    pPanel->SetShowHeader(false);
    AddLabel(pPanel, tr("Snapping Mode"));
    auto pSnap = AddModeSelection(pPanel, pTool, fc::MeasuringTool::kSnapMode, tr("Snap Mode"));
    pSnap->AddItem(0, tr("No Snapping"));
    pSnap->AddItem(1, tr("Snap To Vertices"));
    pSnap->AddItem(2, tr("Snap To Edges"));
    pSnap->AddItem(3, tr("Snap To Group Borders"));
    pPanel->Finalize(false);
    return pPanel;
}

fcStandardToolProperties* fcPropertiesBarBuilder::BuildIMeshQueryProperties(std::shared_ptr<fc::Tool> pTool,
                                                                            QWidget* pParent)
{
    fcStandardToolProperties* pPanel = StartAnalysisPanel(pTool, pParent, fc::MeshQueryTool::ParameterGroup,
                                                          tr("Mesh Query"), true, "analysis_meshquery_icon2x.png");
    AddLabel(pPanel, tr("Color Mode"));
    // The mode chosen here also decides, through the aliases, which parameters the two color range
    // rows at the bottom stand for. A new mode therefore concerns the alias and label source
    // classes too.
    auto pColorMode = AddModeSelection(pPanel, pTool, fc::MeshQueryTool::kColorMode, tr("Color Mode"));
    pColorMode->AddItem(0, tr("Vertex Position"));
    pColorMode->AddItem(1, tr("Surface Normal"));
    pColorMode->AddItem(2, tr("Aspect Ratio"));
    pColorMode->AddItem(3, tr("Internal Angle"));
    pColorMode->AddItem(4, tr("Gaussian Curvature"));
    pColorMode->AddItem(5, tr("Mean Curvature"));
    AddSpacer(pPanel, 4);
    AddLabel(pPanel, tr("Selected Triangle"));
    AddTextEdit(pPanel, pTool, fc::MeshQueryTool::kTriangleID, tr("Triangle ID"));
    AddTextEdit(pPanel, pTool, fc::MeshQueryTool::kGroupID, tr("FaceGroup ID"));
    AddTextEdit(pPanel, pTool, fc::MeshQueryTool::kTriAspectRatio, tr("Aspect Ratio"));
    AddTextEdit(pPanel, pTool, fc::MeshQueryTool::kTriMinAngle, tr("Min Angle"));
    AddTextEdit(pPanel, pTool, fc::MeshQueryTool::kTriMaxAngle, tr("Max Angle"));
    AddSpacer(pPanel, 4);
    AddLabel(pPanel, tr("Nearest Points"));
    // These two captions stay as they are under every translation.
    AddTextEdit(pPanel, pTool, fc::MeshQueryTool::kEdgeID, QStringLiteral("Edge ID"));
    AddTextEdit(pPanel, pTool, fc::MeshQueryTool::kVertexID, QStringLiteral("Vertex ID"));
    // Curvature falls quickly with size, so the five decimals matter: on a sphere of radius 100
    // the Gaussian curvature is 1 / (100 * 100) = 0.0001, which three decimals would show as
    // 0.000.
    AddTextEdit(pPanel, pTool, fc::MeshQueryTool::kVertexGaussCurvature, tr("Gauss Curvature"))->SetPrecision(5);
    AddTextEdit(pPanel, pTool, fc::MeshQueryTool::kVertexMeanCurvature, tr("Mean Curvature"))->SetPrecision(5);
    AddSpacer(pPanel, 4);
    AddLabel(pPanel, tr("Color Range"));
    // The rows' key is never read: the aliases name the parameter of the mode.
    for (int nMinimum : {1, 0}) {
        // The first pass, with 1, makes the minimum row and the second, with 0, the maximum row.
        // Caption, alias and label source take the same flag and must agree, or a row would name
        // one bound and edit the other.
        auto pBound = AddTextEdit(pPanel, pTool, MeshQueryTool_MinMaxParamAlias::kRowKey,
                                  nMinimum != 0 ? tr("Range Min") : tr("Range Max"));
        pBound->SetAlias(std::make_shared<MeshQueryTool_MinMaxParamAlias>(nMinimum));
        pBound->SetLabelSource(std::make_shared<MeshQueryTool_MinMaxParamLabelSource>(nMinimum));
    }
    pPanel->Finalize(false);
    return pPanel;
}

fcStandardToolProperties* fcPropertiesBarBuilder::BuildIThicknessAnalysisProperties(std::shared_ptr<fc::Tool> pTool,
                                                                                    QWidget* pParent)
{
    fcStandardToolProperties* pPanel =
        StartAnalysisPanel(pTool, pParent, fc::ThicknessAnalysisTool::Group, tr("Thickness"), false, InspectorIcon);
    auto pThickness = AddSlider(pPanel, pTool, fc::ThicknessAnalysisTool::kMinThicknessWorld, tr("Min Thickness"),
                                0.001f, 5.0f, DecimalValueType);
    // The track and the shown range differ: the track covers 0.001 to 5, while the shown range
    // reaches up to 1000. Both start above zero, so zero is in neither.
    pThickness->SetShownRange(0.001f, 1000.0f);
    pThickness->SetPrecision(2);
    pPanel->Finalize(false);
    return pPanel;
}
