// The builder panels of the solid-editing tools (boolean, make solid, solid
// part, hollow), the make-pattern tool, the interior-surface tool and the
// vector-graphics export tool. Unit-dependent ranges are fixed when a panel
// is built, from the scene units of the tool's manager.

#include <initializer_list>
#include <string>
#include <utility>

#include "Core/Tool.h"
#include "Core/ToolManager.h"
#include "Core/ToolTypeIds.h"
#include "CreationTools/CreateInteriorSurfaceTool.h"
#include "EditTools/IBoolean.h"
#include "EditTools/HollowTool.h"
#include "EditTools/MakePatternTool.h"
#include "EditTools/MakeSolidTool.h"
#include "mesh/core/LengthUnits.h"
#include "libgui/toolui/parts/MakeSolidPartTool.h"
#include "qtui/UIManager.h"
#include "qtui/panels/PanelBuildSteps.h"
#include "qtui/panels/ToolParamWidget.h"
#include "qtui/panels/ToolPropsTrueFalseFn.h"
#include "qtui/panels/fcPropertiesBarBuilder.h"
#include "qtui/panels/fcStandardToolProperties.h"
#include "sys/AbstractUI.h"
#include "tools/ExportVectorGraphicsTool.h"

namespace {

// Unit codes that the builders compare with the result of SceneUnits; the numbers must stay equal
// to the codes that call returns. Most panels here only ask whether the code is Millimeters and
// give every other code, centimetres and inches alike, the tenfold smaller ranges.
constexpr int Millimeters = 3;
constexpr int Centimeters = 1;
constexpr int Inches = 2;

using ToolPtr = std::shared_ptr<fc::Tool>;

// What a panel's header needs, filled by position from a braced list at each call. The three flags
// sit side by side with the same type, so swapping two of them still compiles and quietly changes
// the header. A field added in the middle shifts every call in this file.
struct PanelHeader
{
    // The parameter group the panel is bound to. Only the pointer is kept, so the text has to
    // outlive the call; the callers pass constants of the tool classes or the result of their
    // group-name getters.
    const char* pGroup;
    QString sTitle;
    bool bFramed;
    bool bSettingsButton;
    bool bCollapseButton;
    // File name of the header icon, or nullptr for a header that names none, as the boolean and
    // advanced panels do.
    const char* pIcon;
};

/// Steps 1 to 3 of every build: the panel, bound to the tool and group, with
/// its header.
fcStandardToolProperties* StartPanel(const ToolPtr& pTool, QWidget* pParent, const PanelHeader& header)
{
    // The qualifier picks the shared eight-argument step. The using-declarations below leave
    // StartPanel out, so an unqualified call in the builders reaches this wrapper and its braced
    // header.
    return PanelBuildSteps::StartPanel(pTool, pParent, header.pGroup, header.sTitle, header.bFramed,
                                       header.bSettingsButton, header.bCollapseButton, header.pIcon);
}

using PanelBuildSteps::AddLabel;
using PanelBuildSteps::AddModeSelection;
using PanelBuildSteps::AddSpacer;
using PanelBuildSteps::AddToggle;
using PanelBuildSteps::DecimalValueType;
using PanelBuildSteps::IntegerValueType;
using PanelBuildSteps::PercentValueType;

/// The scene's unit code (millimetres for a tool without a manager).
int SceneUnits(const ToolPtr& pTool)
{
    // Each builder calls this once while it runs and keeps the result in a local. A later change
    // of scene units therefore leaves the ranges, suffixes and decimals of an existing panel as
    // they were.
    return PanelBuildSteps::GetSceneUnits(pTool);
}

/// A slider spec with its track range and value kind; the caller adds it
/// after the remaining settings.
std::shared_ptr<ToolParamSliderBar> MakeSlider(const ToolPtr& pTool, const char* pKey, const QString& sLabel,
                                               float fMin, float fMax, int nValueType)
{
    // The slider is only created here, not attached to a panel. Each caller has to pass it to
    // AddParamWidget itself, and the order of those calls sets the order of the rows.
    auto pSlider = std::make_shared<ToolParamSliderBar>(pTool, pKey, sLabel);
    pSlider->SetRange(fMin, fMax);
    pSlider->SetValueType(nValueType);
    return pSlider;
}

/// A decimal slider in scene units with the visible range and decimals.
std::shared_ptr<ToolParamSliderBar> MakeLengthSlider(const ToolPtr& pTool, const char* pKey, const QString& sLabel,
                                                     float fMin, float fMax, float fShownMin, float fShownMax,
                                                     int nUnits, int nPrecision)
{
    // The bounds are taken as they come: nUnits only selects the abbreviation shown, and nothing
    // is converted. Callers must scale all four bounds for the scene first, for example -0.1 to
    // 0.1 instead of -1 to 1 when the scene is not in millimetres.
    auto pSlider = MakeSlider(pTool, pKey, sLabel, fMin, fMax, DecimalValueType);
    // The track limits what dragging can reach, while the shown range limits what can be typed. It
    // should enclose the track, as it does for every caller here.
    pSlider->SetShownRange(fShownMin, fShownMax);
    pSlider->SetUnits(true, 1.0f, xgm::GetUnitsAbbreviation(nUnits));
    pSlider->SetPrecision(nPrecision);
    return pSlider;
}

/// The resolution sliders of the solid tools: integers, track 8..512,
/// typed values up to 4096.
void AddResolutionSlider(fcStandardToolProperties* pPanel, const ToolPtr& pTool, const char* pKey,
                         const QString& sLabel, std::shared_ptr<ToolPropsTrueFalseFn> pEnabled = nullptr)
{
    auto pSlider = MakeSlider(pTool, pKey, sLabel, 8.0f, 512.0f, IntegerValueType);
    pSlider->SetShownRange(8.0f, 4096.0f);
    // Without a condition no enable function is set at all and the slider keeps its default
    // behaviour. The solid accuracy slider and both hollow sliders use it this way.
    if (pEnabled != nullptr) {
        pSlider->SetEnabledFn(std::move(pEnabled));
    }
    pPanel->AddParamWidget(pSlider);
}

// Condition on a single value of an integer parameter. With bInvert it holds for every value
// except nValue: (kSolidType, 0, true) enables a row for types 1, 2 and 3 and disables it for 0,
// while (kSolidType, 2, false) enables it for type 2 alone.
std::shared_ptr<ToolPropsTrueFalseFn> WhenIntIs(const char* pKey, int nValue, bool bInvert)
{
    return PanelBuildSteps::WhenIntIn(pKey, {nValue}, bInvert);
}

}  // namespace

// Builds the boolean panel around the operation the tool holds at this moment. The operation is
// read once into a local and decides both the title and whether the co-planarity toggle can be
// used, so a tool whose operation changes afterwards needs a new panel to match.
fcStandardToolProperties* fcPropertiesBarBuilder::BuildIBooleanProperties(std::shared_ptr<fc::Tool> pTool,
                                                                          QWidget* pParent)
{
    // This panel's texts are shown in English under every translation.
    int nOperation = 0;
    // A null tool skips the read and leaves nOperation at 0, which gives the union title.
    if (pTool != nullptr) {
        pTool->GetParameterSet()->GetIntValue(fc::IBoolean::kOperationType, nOperation);
    }
    // Union is also the fallback: only 1 and 2 replace it, so an unexpected operation value is
    // titled as a union.
    QString sTitle = QStringLiteral("Union");
    if (nOperation == 1) {
        sTitle = QStringLiteral("Difference");
    } else if (nOperation == 2) {
        sTitle = QStringLiteral("Intersection");
    }
    fcStandardToolProperties* pPanel =
        StartPanel(pTool, pParent, {fc::IBoolean::GetParameterGroupName(), sTitle, false, true, false, nullptr});

    AddLabel(pPanel, QStringLiteral("Solution Mode"));
    AddModeSelection(pPanel, pTool, fc::IBoolean::kSolutionType, QStringLiteral("Type"),
            {{0, QStringLiteral("Fast Approximate")},
             {1, QStringLiteral("Precise")},
             {2, QStringLiteral("Max Quality")}});
    AddSpacer(pPanel, 4);
    pPanel->AddParamWidget(MakeSlider(pTool, fc::IBoolean::kMaxRefineDepth, QStringLiteral("Search Depth"), 0.0f, 10.0f,
                                      IntegerValueType));
    AddToggle(pPanel, pTool, fc::IBoolean::kPreserveGroupBoundaryEdges, QStringLiteral("Preserve Group Borders"));
    AddToggle(pPanel, pTool, fc::IBoolean::kPostReduce, QStringLiteral("Auto-Reduce Result"));
    AddSpacer(pPanel, 4);

    // Developer rows.
    if (xgm::AbstractUI::HasRootOverride()) {
        // These rows are added or left out while the panel is built. Switching the override
        // afterwards does not change a panel that already exists.
        AddToggle(pPanel, pTool, fc::IBoolean::kUseIntersectionCurves, QStringLiteral("Use Intersection Curves"));
        pPanel->AddParamWidget(MakeSlider(pTool, fc::IBoolean::kPreviewIterations, QStringLiteral("Preview Iterations"),
                                          0.0f, 20.0f, IntegerValueType));
        auto pScale = MakeSlider(pTool, fc::IBoolean::kTargetLengthScale, QStringLiteral("Target Edge Scale"), 0.25f,
                                 4.0f, DecimalValueType);
        // Track and shown range are both symmetric as factors around 1: dragging goes from a
        // quarter to four times, typing from a hundredth to a hundred times. The two decimals set
        // next are just enough to show the smallest typed value, 0.01.
        pScale->SetShownRange(0.01f, 100.0f);
        pScale->SetPrecision(2);
        pPanel->AddParamWidget(pScale);
        pPanel->AddParamWidget(MakeSlider(pTool, fc::IBoolean::kMergeRings, QStringLiteral("Merge Border Rings"), 1.0f,
                                          6.0f, IntegerValueType));
        // Co-planarity handling only works in a difference.
        auto pRobust = std::make_shared<ToolParamToggleBox>(pTool, fc::IBoolean::kRobustMode,
                                                            QStringLiteral("Handle Co-Planarity"));
        // The toggle stays visible for a union or an intersection but is greyed out by a condition
        // that is constantly false. It does not look at the parameter again, because the operation
        // was settled when the panel was built.
        if (nOperation != 1) {
            pRobust->SetEnabledFn(std::make_shared<ConstantBoolParamTrueFalseFn>(false));
        }
        pPanel->AddParamWidget(pRobust);
        const int nUnits = SceneUnits(pTool);
        auto pDelta =
            std::make_shared<ToolParamTextEdit>(pTool, fc::IBoolean::kRobustModeDelta, QStringLiteral("   Delta"));
        pDelta->SetSuffix(true, xgm::GetUnitsAbbreviation(nUnits));
        // The delta row follows the robust-mode flag itself, so it is re-evaluated from the
        // parameter and not from the local nOperation.
        pDelta->SetEnabledFn(std::make_shared<SimpleBoolParamTrueFalseFn>(fc::IBoolean::kRobustMode, true));
        pPanel->AddParamWidget(pDelta);
    }
    AddSpacer(pPanel, 4);
    pPanel->Finalize(false);
    return pPanel;
}

// Builds the main make-solid panel. The chosen solid type governs the lower half: mesh density,
// mesh cell size and the cull threshold are off for type 0, and offset and minimum thickness are
// on only for type 2. Solid accuracy and its cell size carry no condition, since they apply to
// every type.
fcStandardToolProperties* fcPropertiesBarBuilder::BuildIMakeSolidProperties(std::shared_ptr<fc::Tool> pTool,
                                                                            QWidget* pParent)
{
    fcStandardToolProperties* pPanel =
        StartPanel(pTool, pParent, {fc::MakeSolidTool::ParameterGroup, tr("Make Solid"), true, true, false, "make_solid2x.png"});
    const int nUnits = SceneUnits(pTool);
    const bool bMillimeters = nUnits == Millimeters;
    // Scale for the length sliders. The offset track is -1 to 1 in millimetres and -0.1 to 0.1
    // otherwise, which in centimetres is the same physical length; in inches it is 2.54 times
    // longer.
    const float s = bMillimeters ? 1.0f : 0.1f;
    // One more decimal makes up for the tenfold smaller track. An offset track of -1 to 1 at two
    // decimals and one of -0.1 to 0.1 at three both have 200 steps.
    const int p = bMillimeters ? 2 : 3;
    // Only the make-solid tool can offer material colours.
    auto* pMakeSolid = dynamic_cast<fc::MakeSolidTool*>(pTool.get());
    // The cast gives null for a null tool as well as for a tool of another class, and the short
    // circuit then keeps the availability query from being reached. Availability is asked once, so
    // the extra colour item does not appear or vanish while the panel lives.
    const bool bMaterials = pMakeSolid != nullptr &&
                            pMakeSolid->IsColorTransferModeAvailable(fc::MakeSolidTool::MaterialToVertexColorTransfer);

    AddLabel(pPanel, tr("Solid Type"));
    // The item numbers are the stored values of kSolidType, and the conditions further down test
    // them as plain 0 and 2. Renumbering an item here means changing those conditions too.
    AddModeSelection(pPanel, pTool, fc::MakeSolidTool::kSolidType, tr("Type"),
                     {{0, tr("Blocky")}, {1, tr("Fast")}, {2, tr("Accurate")}, {3, tr("Sharp Edge Preserve")}});
    AddLabel(pPanel, tr("Color Transfer Mode"));
    auto pColors = AddModeSelection(pPanel, pTool, fc::MakeSolidTool::kColorTransferMode, tr("Color Mode"),
                                    {{0, tr("No Colors")}, {1, tr("Automatic")}, {2, tr("Vertex-to-Vertex")}});
    if (bMaterials) {
        // The optional entry takes its number from the tool's own constant, unlike the three
        // literal entries above. That constant must differ from 0, 1 and 2, or two entries would
        // stand for the same mode.
        pColors->AddItem(fc::MakeSolidTool::MaterialToVertexColorTransfer, tr("Material-to-Vertex"));
    }
    AddSpacer(pPanel, 4);
    AddResolutionSlider(pPanel, pTool, fc::MakeSolidTool::kSolidResolution, tr("Solid Accuracy"));
    auto pSolidCell =
        std::make_shared<ToolParamTextEdit>(pTool, fc::MakeSolidTool::kSolidCellSize, tr("    Cell Size"));
    pSolidCell->SetSuffix(true, xgm::GetUnitsAbbreviation(nUnits));
    pSolidCell->SetPrecision(3);
    pPanel->AddParamWidget(pSolidCell);
    AddSpacer(pPanel, 4);

    // Everything but the blocky solid remeshes; only the accurate one offsets.
    AddResolutionSlider(pPanel, pTool, fc::MakeSolidTool::kMeshResolution, tr("Mesh Density"),
                        WhenIntIs(fc::MakeSolidTool::kSolidType, 0, true));
    auto pMeshCell = std::make_shared<ToolParamTextEdit>(pTool, fc::MakeSolidTool::kMeshCellSize, tr("    Cell Size"));
    pMeshCell->SetSuffix(true, xgm::GetUnitsAbbreviation(nUnits));
    pMeshCell->SetPrecision(3);
    pMeshCell->SetEnabledFn(WhenIntIs(fc::MakeSolidTool::kSolidType, 0, true));
    pPanel->AddParamWidget(pMeshCell);
    AddSpacer(pPanel, 4);
    // The track is symmetric around zero, so the offset can go either way; typing reaches ten
    // times further, -10 to 10 in millimetres and -1 to 1 otherwise.
    auto pOffset = MakeLengthSlider(pTool, fc::MakeSolidTool::kOffsetDistanceWorld, tr("Offset Distance"), -s, s,
                                    -10.0f * s, 10.0f * s, nUnits, p);
    pOffset->SetEnabledFn(WhenIntIs(fc::MakeSolidTool::kSolidType, 2, false));
    pPanel->AddParamWidget(pOffset);
    // Unlike the offset, thickness starts at zero in both ranges, so a negative value can be
    // neither dragged nor typed.
    auto pThickness = MakeLengthSlider(pTool, fc::MakeSolidTool::kMinThicknessWorld, tr("Min Thickness"), 0.0f,
                                       2.0f * s, 0.0f, 10.0f * s, nUnits, p);
    pThickness->SetEnabledFn(WhenIntIs(fc::MakeSolidTool::kSolidType, 2, false));
    pPanel->AddParamWidget(pThickness);
    auto pCull = MakeSlider(pTool, fc::MakeSolidTool::kEdgeCollapseThresh, tr("Cull Edges Threshold"), 0.0f, 0.5f,
                            PercentValueType);
    pCull->SetEnabledFn(WhenIntIs(fc::MakeSolidTool::kSolidType, 0, true));
    pPanel->AddParamWidget(pCull);
    pPanel->Finalize(false);
    return pPanel;
}

// Second panel for the same make-solid tool, bound to its own parameter group. It holds only
// toggles, so neither units nor the solid type matter here. It is the one builder in this file
// that passes true to Finalize.
fcStandardToolProperties* fcPropertiesBarBuilder::BuildIMakeSolidAdvancedProperties(std::shared_ptr<fc::Tool> pTool,
                                                                                    QWidget* pParent)
{
    fcStandardToolProperties* pPanel =
        StartPanel(pTool, pParent, {fc::MakeSolidTool::AdvancedParameterGroup, tr("Advanced"), true, true, true, nullptr});
    AddToggle(pPanel, pTool, fc::MakeSolidTool::kCloseHoles, tr("Close Open Boundaries"));
    AddToggle(pPanel, pTool, fc::MakeSolidTool::kAutoRepair, tr("Auto-Repair Result"));
    AddToggle(pPanel, pTool, fc::MakeSolidTool::kTransferFaceGroups, tr("Transfer Groups"));
    pPanel->Finalize(true);
    return pPanel;
}

// A choice and a toggle with no lengths, so this panel needs neither the scene units nor any
// enable condition.
fcStandardToolProperties* fcPropertiesBarBuilder::BuildMakeSolidPartProperties(std::shared_ptr<fc::Tool> pTool,
                                                                               QWidget* pParent)
{
    fcStandardToolProperties* pPanel = StartPanel(
        pTool, pParent,
        {fc::MakeSolidPartTool::GetParameterGroupName(), tr("Make Solid Part"), false, false, false, nullptr});
    AddModeSelection(pPanel, pTool, fc::MakeSolidPartTool::kOperationPref, tr("OpType"),
                     {{0, tr("No Preference")},
                      {1, tr("Append To Mesh")},
                      {2, tr("Create New Object")},
                      {3, tr("Boolean Union")},
                      {4, tr("Boolean Subtract")}});
    AddToggle(pPanel, pTool, fc::MakeSolidPartTool::kFixedSize, tr("Maintain Dimensions"));
    pPanel->Finalize(false);
    return pPanel;
}

// Builds the hollow panel: wall offset and the two resolutions first, then the number, radius and
// taper of the holes. Only the radius and taper sliders carry snap points, which are added to the
// slider before it joins the panel.
fcStandardToolProperties* fcPropertiesBarBuilder::BuildIHollowProperties(std::shared_ptr<fc::Tool> pTool,
                                                                         QWidget* pParent)
{
    fcStandardToolProperties* pPanel =
        StartPanel(pTool, pParent, {fc::HollowTool::ParameterGroup, tr("Hollow"), false, true, false, "hollow2x.png"});
    const int nUnits = SceneUnits(pTool);
    const bool bMillimeters = nUnits == Millimeters;
    // v scales the ranges; w is the base of the snap points, snapped to
    // within a tenth of v. Outside millimetres the snap points are a tenth of
    // the millimetre ones (w = 0.1), so that they fall inside the tenfold
    // smaller tracks just as the millimetre points do in theirs.
    const float v = bMillimeters ? 1.0f : 0.1f;
    // v and w hold the same number in both branches but do different jobs: v sizes tracks and
    // tolerance, w places the snap points. Changing one without the other can push points off the
    // track or make their snap zones overlap.
    const float w = bMillimeters ? 1.0f : 0.1f;
    const int p = bMillimeters ? 2 : 3;
    // 0.1 in millimetres and 0.01 otherwise. Neighbouring snap points lie half of w apart, five
    // times this distance, so a value is never within reach of two points at once.
    const double fTolerance = 0.1f * v;

    pPanel->AddParamWidget(MakeLengthSlider(pTool, fc::HollowTool::kOffsetDistanceWorld, tr("Offset Distance"), 0.0f,
                                            4.0f * v, 0.0f, 50.0f * v, nUnits, p));
    AddResolutionSlider(pPanel, pTool, fc::HollowTool::kSolidResolution, tr("Solid Accuracy"));
    AddResolutionSlider(pPanel, pTool, fc::HollowTool::kMeshResolution, tr("Mesh Density"));
    auto pHoles =
        MakeSlider(pTool, fc::HollowTool::kHolesPerComponent, tr("Holes Per Hollow"), 1.0f, 4.0f, IntegerValueType);
    pHoles->SetShownRange(1.0f, 100.0f);
    pPanel->AddParamWidget(pHoles);
    // The shown range starts at the same 0.5 v as the track, so a smaller radius cannot be typed
    // either; only the upper end widens, from 3 v to 10 v.
    auto pRadius = MakeLengthSlider(pTool, fc::HollowTool::kHoleRadiusWorld, tr("Hole Radius"), 0.5f * v, 3.0f * v,
                                    0.5f * v, 10.0f * v, nUnits, p);
    // In millimetres the points are 1, 1.5, 2 and 2.5 on a track of 0.5 to 3; otherwise they are
    // 0.1, 0.15, 0.2 and 0.25 on a track of 0.05 to 0.3. Each entry is the point first, then its
    // tolerance.
    for (const float fPoint : {w, 1.5f * w, 2.0f * w, 2.5f * w}) {
        pRadius->m_vSnapValues.emplace_back(fPoint, fTolerance);
    }
    pPanel->AddParamWidget(pRadius);
    auto pTaper = MakeLengthSlider(pTool, fc::HollowTool::kHoleTaperWorld, tr("Hole Taper"), -v, v, -5.0f * v,
                                   10.0f * v, nUnits, p);
    // The points cover zero and the positive side only: 0, 0.5 and 1 in millimetres, or 0, 0.05
    // and 0.1 otherwise. Zero snaps so that an exactly straight hole is easy to hit on a track
    // that crosses it.
    for (const float fPoint : {0.0f, 0.5f * w, w}) {
        pTaper->m_vSnapValues.emplace_back(fPoint, fTolerance);
    }
    pPanel->AddParamWidget(pTaper);
    pPanel->Finalize(false);
    return pPanel;
}

// Builds the main pattern panel. No row gets an enable condition, so the tiling, dimension and
// spacing rows stay usable whichever pattern is selected.
fcStandardToolProperties* fcPropertiesBarBuilder::BuildIMakePatternProperties(std::shared_ptr<fc::Tool> pTool,
                                                                              QWidget* pParent)
{
    fcStandardToolProperties* pPanel = StartPanel(
        pTool, pParent, {fc::MakePatternTool::ParameterGroup, tr("Make Pattern"), true, true, false, "pattern2x.png"});
    const int nUnits = SceneUnits(pTool);
    const bool bMillimeters = nUnits == Millimeters;
    const float x = bMillimeters ? 1.0f : 0.1f;
    // One decimal more than the solid and hollow panels use for the same units. The smallest typed
    // length, 0.1 in millimetres or 0.01 otherwise, thus still has two further digits for fine
    // changes.
    const int P = bMillimeters ? 3 : 4;

    AddLabel(pPanel, tr("Pattern Type"));
    AddModeSelection(pPanel, pTool, fc::MakePatternTool::kPattern, tr("Pattern"),
                     {{0, tr("Edges")},
                      {1, tr("Dual Edges")},
                      {2, tr("Mesh + Delaunay Edges")},
                      {3, tr("Mesh + Delaunay Dual Edges")},
                      {4, tr("Tiled Tubes")},
                      {5, tr("Tiled Spheres")},
                      {6, tr("Lattice")},
                      {7, tr("Random Primitives (Volume)")},
                      {8, tr("Random Primitives (Surface)")},
                      {9, tr("FaceGroup Borders")}});
    AddSpacer(pPanel, 3);
    AddLabel(pPanel, tr("Tiling Mode"));
    AddModeSelection(pPanel, pTool, fc::MakePatternTool::kTiling, tr("Tiling"),
                     {{0, tr("Regular Grid")}, {1, tr("Hex Grid")}});
    AddSpacer(pPanel, 3);
    // In millimetres the element can be dragged from 0.5 to 10 and typed from 0.1 to 500; in
    // centimetres the same lengths read 0.05 to 1 and 0.01 to 50. Spacing shares the typed limits
    // but its track starts higher, at x.
    pPanel->AddParamWidget(MakeLengthSlider(pTool, fc::MakePatternTool::kDimension1, tr("Element Dimension"), 0.5f * x,
                                            10.0f * x, 0.1f * x, 500.0f * x, nUnits, P));
    pPanel->AddParamWidget(MakeLengthSlider(pTool, fc::MakePatternTool::kSpacing1, tr("Element Spacing"), x, 15.0f * x,
                                            0.1f * x, 500.0f * x, nUnits, P));
    AddSpacer(pPanel, 3);
    AddLabel(pPanel, tr("Composition Mode"));
    AddModeSelection(pPanel, pTool, fc::MakePatternTool::kCompositionMode, tr("Composition"),
                     {{0, tr("Subtract")}, {1, tr("Intersect")}});
    AddToggle(pPanel, pTool, fc::MakePatternTool::kClipToSurface, tr("Clip To Surface"));
    AddSpacer(pPanel, 3);
    auto pSmoothing =
        MakeSlider(pTool, fc::MakePatternTool::kSmoothingIters, tr("Grid Smoothing"), 0.0f, 10.0f, IntegerValueType);
    pSmoothing->SetShownRange(0.0f, 50.0f);
    pPanel->AddParamWidget(pSmoothing);
    // The resolutions are multipliers: their units text is "x" in every scene.
    for (const auto& row : {std::make_pair(fc::MakePatternTool::kGridResolutionScale, tr("Grid Resolution")),
                            std::make_pair(fc::MakePatternTool::kMeshResolutionScale, tr("Mesh Resolution"))}) {
        // Both rows get the same settings, halving to doubling by dragging and a tenth to ten
        // times by typing. The pairs in the list need one common type, or the braced list cannot
        // be deduced.
        auto pScale = MakeSlider(pTool, row.first, row.second, 0.5f, 2.0f, DecimalValueType);
        pScale->SetShownRange(0.1f, 10.0f);
        pScale->SetPrecision(2);
        pScale->SetUnits(true, 1.0f, "x");
        pPanel->AddParamWidget(pScale);
    }
    pPanel->AddParamWidget(
        MakeSlider(pTool, fc::MakePatternTool::kEdgeCollapseThresh, tr("Reduce"), 0.0f, 0.5f, PercentValueType));
    pPanel->Finalize(false);
    return pPanel;
}

// Second panel for the pattern tool, with its own group and a collapse button. The start and end
// values are scale factors, not lengths, so the scene units are never read.
fcStandardToolProperties* fcPropertiesBarBuilder::BuildIMakePatternGradientProperties(std::shared_ptr<fc::Tool> pTool,
                                                                                      QWidget* pParent)
{
    fcStandardToolProperties* pPanel = StartPanel(
        pTool, pParent, {fc::MakePatternTool::GradientGroup, tr("Gradient"), true, true, true, "pattern2x.png"});
    AddModeSelection(pPanel, pTool, fc::MakePatternTool::kDimensionGradient, tr("Dimension"),
                     {{0, tr("No Gradient")}, {1, tr("Line Gradient")}, {2, tr("Sphere Gradient")}});
    for (const auto& row : {std::make_pair(fc::MakePatternTool::kGradientValue0, tr("Start Scale")),
                            std::make_pair(fc::MakePatternTool::kGradientValue1, tr("End Scale"))}) {
        auto pScale = MakeSlider(pTool, row.first, row.second, 0.2f, 3.0f, DecimalValueType);
        pScale->SetShownRange(0.05f, 10.0f);
        pPanel->AddParamWidget(pScale);
    }
    pPanel->Finalize(false);
    return pPanel;
}

// Builds one panel for two modes of the interior-surface tool. Rows of both modes are always
// present; the conditions only enable those that fit the current one, so switching modes needs no
// rebuild.
fcStandardToolProperties* fcPropertiesBarBuilder::BuildGenerateComplexProperties(std::shared_ptr<fc::Tool> pTool,
                                                                                 QWidget* pParent)
{
    fcStandardToolProperties* pPanel = StartPanel(pTool, pParent,
                                                  {fc::CreateInteriorSurfaceTool::ParameterGroup,
                                                   tr("Generate Complex"), false, false, false, "decompose2x.png"});
    // One condition object serves all four fill rows, which therefore switch together. The widgets
    // share ownership, so it lives on after this function returns.
    const auto pFill = std::make_shared<ValidSelectionAndModeIsFillCheck>();
    const auto pOffsetMode = std::make_shared<ValidSelectionAndModeIsOffsetCheck>();

    // The builder shows "remesh" and "projectToFlat" as the tool holds them:
    // their defaults come from the tool's own reset, so that rebuilding the
    // panel never overwrites what the user chose.
    AddLabel(pPanel, tr("Fill Options"));
    AddToggle(pPanel, pTool, fc::CreateInteriorSurfaceTool::kRemesh, tr("Remesh"))->SetEnabledFn(pFill);
    auto pRefine = MakeSlider(pTool, fc::CreateInteriorSurfaceTool::kRefineIters, tr("Refine Iterations"), 0.0f, 100.0f,
                              IntegerValueType);
    pRefine->SetEnabledFn(pFill);
    pPanel->AddParamWidget(pRefine);
    AddToggle(pPanel, pTool, fc::CreateInteriorSurfaceTool::kProjectToFlat, tr("Project to Flat"))->SetEnabledFn(pFill);
    auto pSmooth = MakeSlider(pTool, fc::CreateInteriorSurfaceTool::kPostSmoothAlpha, tr("Smoothing Strength"), 0.0f,
                              1.0f, DecimalValueType);
    pSmooth->SetEnabledFn(pFill);
    pPanel->AddParamWidget(pSmooth);
    AddSpacer(pPanel, 4);

    AddLabel(pPanel, tr("Offset Options"));
    const int nUnits = SceneUnits(pTool);
    // The test names the small-unit cases, the reverse of the other panels: any code other than
    // centimetres or inches gets the millimetre track of 0 to 10, typed up to 1000. Centimetres
    // and inches get 0 to 1, typed up to 100.
    const float y = (nUnits == Centimeters || nUnits == Inches) ? 1.0f : 10.0f;
    auto pOffset = MakeSlider(pTool, fc::CreateInteriorSurfaceTool::kOffsetDistanceWorld, tr("Offset Distance"), 0.0f,
                              y, DecimalValueType);
    pOffset->SetShownRange(0.0f, 100.0f * y);
    pOffset->SetUnits(true, 1.0f, xgm::GetUnitsAbbreviation(nUnits));
    // In millimetres the slider keeps its default decimals; three are set for other units, whose
    // track is shorter.
    if (nUnits != Millimeters) {
        pOffset->SetPrecision(3);
    }
    pOffset->SetEnabledFn(pOffsetMode);
    pPanel->AddParamWidget(pOffset);
    pPanel->Finalize(false);
    return pPanel;
}

// Builds the export panel from labels, choices and toggles alone. Each row writes its own
// parameter and none is disabled by another, so the fill choices remain available even when
// boundaries or faces are switched off.
fcStandardToolProperties* fcPropertiesBarBuilder::BuildExportSVGProperties(std::shared_ptr<fc::Tool> pTool,
                                                                           QWidget* pParent)
{
    // This panel's texts are shown in English under every translation.
    fcStandardToolProperties* pPanel = StartPanel(
        pTool, pParent,
        {fc::ExportVectorGraphicsTool::ParameterGroup, QStringLiteral("Export SVG"), true, false, false, nullptr});
    AddLabel(pPanel, QStringLiteral("SVG Format"));
    AddModeSelection(pPanel, pTool, fc::ExportVectorGraphicsTool::kSVGType, QStringLiteral("SVG Type"),
                     {{0, QStringLiteral("Inkscape SVG")}, {1, QStringLiteral("Illustrator SVG")}});
    AddLabel(pPanel, QStringLiteral("Boundary Mode & Color"));
    AddModeSelection(
        pPanel, pTool, fc::ExportVectorGraphicsTool::kBoundaryMode, QStringLiteral("Boundary Mode"),
        {{0, QStringLiteral("No Boundaries")}, {1, QStringLiteral("Polygons")}, {2, QStringLiteral("Paths")}});
    AddModeSelection(pPanel, pTool, fc::ExportVectorGraphicsTool::kBoundaryFillColorMode,
                     QStringLiteral("Boundary Color"),
                     {{0, QStringLiteral("No Fill")}, {1, QStringLiteral("Group Color")}});
    AddSpacer(pPanel, 4);
    AddToggle(pPanel, pTool, fc::ExportVectorGraphicsTool::kIncludeEdges, QStringLiteral("Internal Edge Lines"));
    AddToggle(pPanel, pTool, fc::ExportVectorGraphicsTool::kIncludeFaces, QStringLiteral("Face Polygons"));
    AddSpacer(pPanel, 4);
    AddLabel(pPanel, QStringLiteral("Face Color"));
    AddModeSelection(pPanel, pTool, fc::ExportVectorGraphicsTool::kFaceFillColorMode, QStringLiteral("Face Color"),
                     {{0, QStringLiteral("No Color")},
                      {1, QStringLiteral("Group Color")},
                      {2, QStringLiteral("Vertex Color")},
                      {3, QStringLiteral("Lighting Color")}});
    pPanel->Finalize(false);
    return pPanel;
}

// Pairs every builder in this file with a test on the tool's type. A new panel needs a line here
// as well. The unqualified addresses compile only while the builders are static members, and all
// must keep the signature of tool and parent widget.
void fcPropertiesBarBuilder::RegisterSolidPanels(fc::UIManager& manager)
{
    // The inner lambda copies nType because the outer one's parameter is gone by the time the
    // manager runs the test. The test dereferences its tool, so it must be given a non-null one.
    auto isType = [](int nType) { return [nType](const ToolPtr& pTool) { return pTool->GetType() == nType; }; };
    manager.AddToolPropertiesBuilder(isType(fc::ToolTypeId::Boolean), &BuildIBooleanProperties);
    manager.AddToolPropertiesBuilder(isType(fc::ToolTypeId::MakeSolid), &BuildIMakeSolidProperties);
    // The make-solid type is registered twice with equal tests, once for the main panel and once
    // for the advanced one; the make-pattern type is handled the same way for its gradient panel.
    manager.AddToolPropertiesBuilder(isType(fc::ToolTypeId::MakeSolid), &BuildIMakeSolidAdvancedProperties);
    manager.AddToolPropertiesBuilder(isType(fc::ToolTypeId::MakeSolidPart), &BuildMakeSolidPartProperties);
    manager.AddToolPropertiesBuilder(isType(fc::ToolTypeId::Hollow), &BuildIHollowProperties);
    manager.AddToolPropertiesBuilder(isType(fc::ToolTypeId::MakePattern), &BuildIMakePatternProperties);
    manager.AddToolPropertiesBuilder(isType(fc::ToolTypeId::MakePattern), &BuildIMakePatternGradientProperties);
    manager.AddToolPropertiesBuilder(isType(fc::ToolTypeId::CreateInteriorSurface), &BuildGenerateComplexProperties);
    manager.AddToolPropertiesBuilder(isType(fc::ToolTypeId::ExportSVG), &BuildExportSVGProperties);
}
