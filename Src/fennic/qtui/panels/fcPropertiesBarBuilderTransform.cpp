// The property panels of the transform and units tools, the align, cut,
// attract and drop-solid tools, and the creation and face-transform tools.

#include "CreationTools/ICreateElement.h"
#include "EditTools/IAlign.h"
#include "EditTools/IAlignToTarget.h"
#include "EditTools/IAttractToTarget.h"
#include "EditTools/IDecal.h"
#include "EditTools/CurveHandleTool.h"
#include "EditTools/HandleTool.h"
#include "EditTools/IDragDropSolid.h"
#include "EditTools/IFaceTransform.h"
#include "EditTools/IFaceVariationalTransform.h"
#include "EditTools/ISurfaceCut.h"
#include "qtui/panels/fcPropertiesBarBuilder.h"

#include "Core/ITransformable.h"
#include "Core/Tool.h"
#include "Core/ToolTypeIds.h"
#include "base/DebugAssert.h"
#include "mesh/core/LengthUnits.h"
#include "qtui/UIManager.h"
#include "qtui/panels/PanelBuildSteps.h"
#include "qtui/panels/SceneScaledRange.h"
#include "qtui/panels/ToolParamWidget.h"
#include "qtui/panels/ToolPropsTrueFalseFn.h"
#include "qtui/panels/TransformParamAliases.h"
#include "qtui/panels/fcStandardToolProperties.h"
#include "tools/CreatePivotTool.h"
#include "tools/UnitsTool.h"

using namespace PanelBuildSteps;

namespace {

using ToolPtr = std::shared_ptr<fc::Tool>;

/// A caption row with a second text at its right.
void AddLabel(fcStandardToolProperties* pPanel, const QString& sLabel, const QString& sSecondText)
{
    // This overload stands beside the AddLabel of PanelBuildSteps and is chosen by the number of
    // arguments: calls with one caption go there, calls with a caption and a second text come
    // here.
    pPanel->AddParamWidget(std::make_shared<ToolParamLabel>(sLabel, sSecondText));
}

/// A text entry that reads and writes through the alias.
std::shared_ptr<ToolParamTextEdit> AddAliasEdit(fcStandardToolProperties* pPanel, const ToolPtr& pTool,
                                                const char* pKey, const QString& sLabel,
                                                std::shared_ptr<SimpleFloatParamAlias> pAlias)
{
    // AddTextEdit has already made the row for pKey when the alias is attached, so the alias has
    // to be set here, before the builder returns the panel. The edit is handed back so that
    // callers can add a suffix or an enable rule.
    std::shared_ptr<ToolParamTextEdit> pEdit = AddTextEdit(pPanel, pTool, pKey, sLabel);
    pEdit->SetAlias(std::move(pAlias));
    return pEdit;
}

// A check box whose state goes through an alias. The alias is attached before the row is handed to
// the panel, so the panel does not get a toggle that is still bound to the bare key.
std::shared_ptr<ToolParamToggleBox> AddAliasToggle(fcStandardToolProperties* pPanel, const ToolPtr& pTool,
                                                   const char* pKey, const QString& sLabel,
                                                   std::shared_ptr<SimpleBooleanParamAlias> pAlias)
{
    auto pToggle = std::make_shared<ToolParamToggleBox>(pTool, pKey, sLabel);
    pToggle->SetAlias(std::move(pAlias));
    pPanel->AddParamWidget(pToggle);
    return pToggle;
}

/// A slider with a track, a wider range for typed values and the value type.
std::shared_ptr<ToolParamSliderBar> AddShownSlider(fcStandardToolProperties* pPanel, const ToolPtr& pTool,
                                                   const char* pKey, const QString& sLabel, float fMin, float fMax,
                                                   float fShownMin, float fShownMax, int nValueType)
{
    // fMin and fMax bound the dragging, fShownMin and fShownMax the typed entry. Solve Iterations,
    // for example, drags from 1 to 100 but accepts 10000 when typed. The slider is returned for
    // units, precision, snapping or an enable rule.
    std::shared_ptr<ToolParamSliderBar> pSlider = AddSlider(pPanel, pTool, pKey, sLabel, fMin, fMax, nValueType);
    pSlider->SetShownRange(fShownMin, fShownMax);
    return pSlider;
}

/// A drop-down with its items (id, caption) in the order given.
std::shared_ptr<ToolParamModeSelection> AddItems(std::shared_ptr<ToolParamModeSelection> pMode,
                                                 std::initializer_list<std::pair<int, QString>> items)
{
    // Ids need not be consecutive. Several lists in this file leave gaps, such as 0, 2, 3, 4 for
    // the fill types, because the id is the parameter's value and not a row number.
    for (const auto& item : items) {
        pMode->AddItem(item.first, item.second);
    }
    // Returning the drop-down lets a caller chain SetEnabledFn directly onto the filled list.
    return pMode;
}

/// The step of the unit-dependent ranges: fMillimeters in millimetre scenes,
/// 1 otherwise.
float UnitStep(int nUnits, float fMillimeters) { return nUnits == MillimeterUnits ? fMillimeters : 1.0f; }

// Builds the enable rule for rows that apply to some tube types only. Up to four ids can be given,
// and slots left out hold -9999, which is none of the ids 0 to 5 in the Tube Type list and so
// matches nothing. CurveTypeIn(5) passes 5 and three such fillers.
std::shared_ptr<ToolPropsTrueFalseFn> CurveTypeIn(int a, int b = -9999, int c = -9999, int d = -9999)
{
    return std::make_shared<SimpleIntParamTrueFalseFn>(fc::CurveHandleTool::kCurveType, a, b, c, d, false);
}

}  // namespace

// ---- transform and units ----------------------------------------------------------------------

fcStandardToolProperties* fcPropertiesBarBuilder::BuildITransformableProperties(std::shared_ptr<fc::Tool> pTool,
                                                                                QWidget* pParent)
{
    // The position, rotation, scale and size entries here are not plain tool parameters: each goes
    // through an alias object that does the reading and writing for one axis. The keys still have
    // to differ, as they identify the rows. Only the frame drop-down is bound straight to a tool
    // parameter.
    fcStandardToolProperties* pPanel =
        StartPanel(pTool, pParent, fc::ITransformable::InterfaceName(), tr("Transform"), false, false);
    pPanel->SetShowExpandButton(false);
    const std::string sUnits = xgm::GetUnitsAbbreviation(GetSceneUnits(pTool));
    // sUnits is captured by reference, which is fine only because the lambda is used up while this
    // function runs; do not store it in a row. It is applied to lengths, namely the translation,
    // size and snap step entries, and left off rotation and scale.
    auto withUnits = [&sUnits](std::shared_ptr<ToolParamTextEdit> pEdit) { pEdit->SetSuffix(true, sUnits); };

    AddLabel(pPanel, tr("Coordinate Space"));
    AddItems(AddModeSelection(pPanel, pTool, fc::ITransformable::kPivotFrameMode, tr("Frame")),
             {{0, tr("World Frame")}, {1, tr("Local Frame")}})
        ->SetEnabledFn(std::make_shared<CanChangeFrameTrueFalseFn>());
    AddSpacer(pPanel, 3);
    // Keys and captions are parallel arrays indexed by axis, 0 for X, 1 for Y and 2 for Z. The
    // same index goes to the alias, so the order in each array must match the others, or a row
    // would show one axis and edit another.
    const char* const apTranslate[] = {TransformParamAliases::kTranslateX, TransformParamAliases::kTranslateY,
                                       TransformParamAliases::kTranslateZ};
    const QString asTranslate[] = {tr("Translate X"), tr("Translate Y"), tr("Translate Z")};
    for (int i = 0; i < 3; ++i) {
        withUnits(AddAliasEdit(pPanel, pTool, apTranslate[i], asTranslate[i],
                               std::make_shared<TransformTranslateToolParamAlias>(i)));
    }
    AddSpacer(pPanel, 3);
    const char* const apRotate[] = {TransformParamAliases::kRotateX, TransformParamAliases::kRotateY,
                                    TransformParamAliases::kRotateZ};
    const QString asRotate[] = {tr("Rotate X"), tr("Rotate Y"), tr("Rotate Z")};
    for (int i = 0; i < 3; ++i) {
        // Same scheme as the translation rows, but without the length suffix, since an angle does
        // not depend on the scene units.
        AddAliasEdit(pPanel, pTool, apRotate[i], asRotate[i], std::make_shared<TransformRotateToolParamAlias>(i));
    }
    AddSpacer(pPanel, 3);

    // The switch lives in its alias, on for every new panel; the scale and
    // size rows consult it without owning it (the toggle's spec does, for
    // as long as the panel lives).
    const auto pUniform = std::make_shared<TransformUniformScaleAlias>();
    // One object plays two parts: as an alias it backs the Uniform Scaling toggle, and as a
    // true/false function it tells the scale and size aliases whether to act on the axes together.
    // That is why a base-class pointer to it is taken here.
    ToolPropsTrueFalseFn* pUniformBoolFn = pUniform.get();
    lgASSERT(pUniformBoolFn);
    const char* const apScale[] = {TransformParamAliases::kScaleX, TransformParamAliases::kScaleY,
                                   TransformParamAliases::kScaleZ};
    const QString asScale[] = {tr("Scale X"), tr("Scale Y"), tr("Scale Z")};
    for (int i = 0; i < 3; ++i) {
        // Each scale alias gets its axis and the shared switch. The switch is consulted through
        // the pointer, so a later click on the toggle reaches these rows without any of them being
        // rebuilt.
        AddAliasEdit(pPanel, pTool, apScale[i], asScale[i],
                     std::make_shared<TransformScaleToolParamAlias>(i, pUniformBoolFn));
    }
    const char* const apSize[] = {TransformParamAliases::kDimensionX, TransformParamAliases::kDimensionY,
                                  TransformParamAliases::kDimensionZ};
    const QString asSize[] = {tr("Size X"), tr("Size Y"), tr("Size Z")};
    for (int i = 0; i < 3; ++i) {
        // The size rows show the same kind of change as a length instead of a factor. They share
        // the switch with the scale rows, so both sets follow one setting, and they carry the unit
        // suffix that the factors lack.
        withUnits(AddAliasEdit(pPanel, pTool, apSize[i], asSize[i],
                               std::make_shared<WorldDimensionToolParamAlias>(i, pUniformBoolFn)));
    }
    // This row keeps the switch alive. Once the builder returns, pUniform's own reference is gone,
    // and without the toggle the six scale and size aliases would hold a dangling pointer. The
    // trailing space in the caption belongs to the text that translations are looked up by, so
    // removing it would lose the existing ones.
    AddAliasToggle(pPanel, pTool, TransformParamAliases::kUniformScale, tr("Uniform Scaling "), pUniform);
    AddSpacer(pPanel, 10);
    // This toggle and the next use the same alias class, each with an instance of its own. What
    // tells the two settings apart is the key passed with the row, so the keys must not be swapped
    // or shared.
    AddAliasToggle(pPanel, pTool, TransformParamAliases::kSnapEnabled, tr("Enable Snapping"),
                   std::make_shared<TransformWidgetSnapToggleAlias>());
    AddAliasToggle(pPanel, pTool, TransformParamAliases::kAbsoluteSnapEnabled, tr("Absolute Coords/Sizes"),
                   std::make_shared<TransformWidgetSnapToggleAlias>())
        ->SetEnabledFn(std::make_shared<EnableSnappingToggleTrueFalseFn>());
    // The edit is kept in a variable because withUnits returns nothing, so the suffix and the
    // enable rule cannot be chained. The rule is of the same class as the one on the absolute
    // toggle, so both rows are enabled and disabled on the same condition.
    std::shared_ptr<ToolParamTextEdit> pStep =
        AddAliasEdit(pPanel, pTool, TransformParamAliases::kSnapStep, tr("Snap Step"),
                     std::make_shared<TransformSnapStepSizeToolParamAlias>());
    withUnits(pStep);
    pStep->SetEnabledFn(std::make_shared<EnableSnappingToggleTrueFalseFn>());
    pPanel->Finalize(false);
    return pPanel;
}

// Edits the overall scene dimensions, one slider per axis. The units tool has a second panel,
// built by BuildIDimensionSetProperties, for setting the size from a measurement; the two work on
// different parameter groups of the same tool.
fcStandardToolProperties* fcPropertiesBarBuilder::BuildISceneSizeProperties(std::shared_ptr<fc::Tool> pTool,
                                                                            QWidget* pParent)
{
    fcStandardToolProperties* pPanel =
        StartPanel(pTool, pParent, fc::UnitsTool::SceneSizeGroup, tr("Dimensions"), false, false);
    // The two ranges describe the same real span for millimetres and centimetres: 0.1 to 1000 mm
    // is 0.01 to 100 cm, that is, up to one metre. Any other unit also gets 0.01 to 100, whatever
    // its length.
    const bool bMillimeters = GetSceneUnits(pTool) == MillimeterUnits;
    const float fMin = bMillimeters ? 0.1f : 0.01f;
    const float fMax = bMillimeters ? 1000.0f : 100.0f;
    const char* const apKeys[] = {fc::UnitsTool::kWorldX, fc::UnitsTool::kWorldY, fc::UnitsTool::kWorldZ};
    const QString asLabels[] = {tr("X"), tr("Y"), tr("Z")};
    for (int i = 0; i < 3; ++i) {
        // No separate range for typed values is set here, unlike the sliders made with
        // AddShownSlider. Four decimals leave room for detail near the low end, where the track
        // starts at 0.01 outside millimetre scenes.
        AddSlider(pPanel, pTool, apKeys[i], asLabels[i], fMin, fMax, DecimalValueType)->SetPrecision(4);
    }
    pPanel->Finalize(false);
    return pPanel;
}

// Rescales by a measured length: the user picks a measure, reads its present length and enters the
// wanted one. The first of the four entries is the one to edit, and the other three only display
// results.
fcStandardToolProperties* fcPropertiesBarBuilder::BuildIDimensionSetProperties(std::shared_ptr<fc::Tool> pTool,
                                                                               QWidget* pParent)
{
    fcStandardToolProperties* pPanel =
        StartPanel(pTool, pParent, fc::UnitsTool::DimensionSetGroup, tr("Set From Measurements"), false, false);
    pPanel->SetShowExpandButton(false);
    pPanel->SetShowHeader(true);
    // The second text names the gesture that picks the measure. Passing it selects the overload
    // defined in this file.
    AddLabel(pPanel, tr("Selected Measure"), tr("left-drag"));
    AddTextEdit(pPanel, pTool, fc::UnitsTool::kActiveDimensionTarget, tr("Set Target Length"));
    // Read-only displays of the tool's values.
    AddTextEdit(pPanel, pTool, fc::UnitsTool::kActiveDimensionWorld, tr("Real Length"))
        ->SetEnabledFn(std::make_shared<ConstantBoolParamTrueFalseFn>(false));
    AddSpacer(pPanel, 4);
    // A function that is constantly false keeps the entry greyed out while the tool's value still
    // shows in it. Each display row gets an instance of its own, though they hold no state that
    // would need to be separate.
    AddTextEdit(pPanel, pTool, fc::UnitsTool::kAverageDeviation, tr("Avg Deviation"))
        ->SetEnabledFn(std::make_shared<ConstantBoolParamTrueFalseFn>(false));
    AddTextEdit(pPanel, pTool, fc::UnitsTool::kMaxDeviation, tr("Max Deviation"))
        ->SetEnabledFn(std::make_shared<ConstantBoolParamTrueFalseFn>(false));
    pPanel->Finalize(false);
    return pPanel;
}

// ---- align, cut, attract and drop solid -------------------------------------------------------

fcStandardToolProperties* fcPropertiesBarBuilder::BuildIAlignProperties(std::shared_ptr<fc::Tool> pTool,
                                                                        QWidget* pParent)
{
    // Source and Destination each have a caption row that also names the mouse gesture for
    // picking, then a list of what to align. The transformation list and the flip toggle apply to
    // the pair as a whole.
    fcStandardToolProperties* pPanel =
        StartPanel(pTool, pParent, fc::IAlign::GetParameterGroupName(), tr("Align"), false, true);
    pPanel->SetShowExpandButton(false);
    AddLabel(pPanel, tr("Source"), tr("left-click"));
    // Added with ids 1 then 0: the drop-down places each at the row of its id
    // and keeps the id with it, so "Base Point" is listed first and writes 0.
    AddItems(AddModeSelection(pPanel, pTool, fc::IAlign::kSourceType, tr("SourceType")),
             {{1, tr("Center Point")},
              {0, tr("Base Point")},
              {10, tr("Surface Point")},
              {11, tr("Surface Scribble")},
              {13, tr("Pivot")}});
    AddSpacer(pPanel, 4);
    AddLabel(pPanel, tr("Destination"), tr("shift-click"));
    // Ids 10, 11 and 13 mean the same kind of point as in the source list, but 0 and 1 do not:
    // there they are the base and centre point, here world origins with different up axes. Do not
    // merge the two lists or copy small ids between them.
    AddItems(AddModeSelection(pPanel, pTool, fc::IAlign::kTargetType, tr("TargetType")),
             {{0, tr("World Origin / Y-up")},
              {1, tr("World Origin / Z-up")},
              {2, tr("World Origin / X-up")},
              {9, tr("Ground Plane")},
              {10, tr("Surface Point")},
              {11, tr("Surface Scribble")},
              {13, tr("Pivot")}});
    AddSpacer(pPanel, 4);
    AddLabel(pPanel, tr("Transformation"));
    // With id 0 the object keeps its orientation and is only moved, while id 1 also turns it to
    // match. Flip is not tied to this choice by an enable rule.
    AddItems(AddModeSelection(pPanel, pTool, fc::IAlign::kTransformMode, tr("TransformMode")),
             {{0, tr("Translate Only")}, {1, tr("Translate and Rotate")}});
    AddToggle(pPanel, pTool, fc::IAlign::kFlip, tr("Flip"));
    pPanel->Finalize(false);
    return pPanel;
}

fcStandardToolProperties* fcPropertiesBarBuilder::BuildIAlignToTargetProperties(std::shared_ptr<fc::Tool> pTool,
                                                                                QWidget* pParent)
{
    // These texts stay untranslated.
    fcStandardToolProperties* pPanel =
        StartPanel(pTool, pParent, fc::IAlignToTarget::GetParameterGroupName(),
                   QStringLiteral("Align To Target"), false, true);
    pPanel->SetShowExpandButton(false);
    const int nUnits = GetSceneUnits(pTool);
    // Sets the scale of the tolerance track, whose top is ten times t: 0.01 in millimetre scenes
    // and 0.1 otherwise. UnitStep does not fit here, as it returns 1 for every unit but
    // millimetres.
    const float t = nUnits == MillimeterUnits ? 0.001f : 0.01f;
    // The track covers everyday counts, 1 to 100, and typing allows up to 10000. Both ranges start
    // at 1, so zero iterations cannot be chosen.
    AddShownSlider(pPanel, pTool, fc::IAlignToTarget::kMaxIterations, QStringLiteral("Solve Iterations"), 1.0f, 100.0f,
                   1.0f, 10000.0f, IntegerValueType);
    std::shared_ptr<ToolParamSliderBar> pTolerance =
        AddShownSlider(pPanel, pTool, fc::IAlignToTarget::kToleranceWorld, QStringLiteral("Error Tolerance"), 0.0f,
                       10.0f * t, 0.0f, 9999.0f, DecimalValueType);
    SetSceneUnits(*pTolerance, nUnits);
    // At the default scale of a millimetre scene the track ends at 0.01, so with fewer than three
    // decimals most positions on it would show the same text. With three, the steps of 0.001 can
    // be told apart.
    pTolerance->SetPrecision(3);
    pPanel->Finalize(false);
    return pPanel;
}

fcStandardToolProperties* fcPropertiesBarBuilder::BuildISurfaceCutProperties(std::shared_ptr<fc::Tool> pTool,
                                                                             QWidget* pParent)
{
    // Every text of this panel stays untranslated.
    fcStandardToolProperties* pPanel =
        StartPanel(pTool, pParent, fc::ISurfaceCut::InterfaceName(), QStringLiteral("Plane Cut"), false, true);
    pPanel->SetShowExpandButton(false);
    AddLabel(pPanel, QStringLiteral("Cut Type"));
    // The id 4 follows 1 directly because these are the tool's own values for the cut type.
    // Closing the gap would make the third entry write a number that stands for something else, or
    // for nothing.
    AddItems(AddModeSelection(pPanel, pTool, fc::ISurfaceCut::kCutType, QStringLiteral("Type")),
             {{0, QStringLiteral("Cut (Discard Half)")},
              {1, QStringLiteral("Slice (Keep Both)")},
              {4, QStringLiteral("Slice Groups")}});
    AddSpacer(pPanel, 4);
    AddLabel(pPanel, QStringLiteral("Fill Type"));
    // Again ids with a gap: 1 is not offered. Both drop-downs carry the caption Type, so the label
    // rows above them are what tells the user which is which, and the key is what tells the rows
    // apart in code.
    AddItems(AddModeSelection(pPanel, pTool, fc::ISurfaceCut::kFillType, QStringLiteral("Type")),
             {{0, QStringLiteral("No Fill")},
              {2, QStringLiteral("Minimal Fill")},
              {3, QStringLiteral("Remeshed Fill")},
              {4, QStringLiteral("Fixed Fill")}});
    pPanel->Finalize(false);
    return pPanel;
}

fcStandardToolProperties* fcPropertiesBarBuilder::BuildIAttractToTargetProperties(std::shared_ptr<fc::Tool> pTool,
                                                                                  QWidget* pParent)
{
    fcStandardToolProperties* pPanel =
        StartPanel(pTool, pParent, fc::IAttractToTarget::GetParameterGroupName(), tr("Attract"), false, true);
    pPanel->SetShowExpandButton(false);
    // The rule holds the key of the refinement flag and not a pointer to its toggle, so it does
    // not matter that the toggle is added further down. Accuracy and Regularity are usable only
    // while remeshing is on.
    AddSlider(pPanel, pTool, fc::IAttractToTarget::kDensity, tr("Accuracy"))
        ->SetEnabledFn(std::make_shared<SimpleBoolParamTrueFalseFn>(fc::IAttractToTarget::kEnableRefinement, true));
    AddSlider(pPanel, pTool, fc::IAttractToTarget::kSmooth, tr("Regularity"))
        ->SetEnabledFn(std::make_shared<SimpleBoolParamTrueFalseFn>(fc::IAttractToTarget::kEnableRefinement, true));
    const int nUnits = GetSceneUnits(pTool);
    // Everything about the offset slider is a multiple of s. In millimetre scenes s is 5: the
    // track runs from -5 to 5, typed values from -500 to 500, and the snap width is 0.25.
    // Otherwise s is 1, giving 1, 100 and 0.05.
    const float s = UnitStep(nUnits, 5.0f);
    std::shared_ptr<ToolParamSliderBar> pOffset =
        AddShownSlider(pPanel, pTool, fc::IAttractToTarget::kOffsetWorld, tr("Offset"), -s, s, -100.0f * s, 100.0f * s,
                       DecimalValueType);
    SetSceneUnits(*pOffset, nUnits);
    // Offsets closer to zero than a twentieth of the half track become exactly 0, so the surface
    // can be put right onto the target by dragging. The width scales with s and so covers the same
    // share of the track in every unit.
    pOffset->m_vSnapValues.emplace_back(0.0, static_cast<double>(0.05f * s));
    AddToggle(pPanel, pTool, fc::IAttractToTarget::kEnableRefinement, tr("Enable Remeshing"));
    AddToggle(pPanel, pTool, fc::IAttractToTarget::kPreserveGroups, tr("Preserve Groups"));
    AddToggle(pPanel, pTool, fc::IAttractToTarget::kPreserveBoundary, tr("Preserve Boundaries"));
    AddToggle(pPanel, pTool, fc::IAttractToTarget::kFindSharpEdges, tr("Find Sharp Edges"));
    pPanel->Finalize(false);
    return pPanel;
}

fcStandardToolProperties* fcPropertiesBarBuilder::BuildIDragDropSolidProperties(std::shared_ptr<fc::Tool> pTool,
                                                                                QWidget* pParent)
{
    fcStandardToolProperties* pPanel =
        StartPanel(pTool, pParent, fc::IDragDropSolid::GetParameterGroupName(), tr("Drop Solid"), false, true);
    // The Dimension row below uses a key of fc::IDecal, which is not in the group given to
    // StartPanel. That second group is therefore added to the panel, so that it covers both sets
    // of parameters it edits.
    pPanel->AddExtraParameterGroup(fc::IDecal::GetParameterGroupName());
    pPanel->SetShowExpandButton(false);
    // The bounds never round to 0, so a small scene still gets usable
    // sliders, and refreshes never clamp the tool's values into an empty
    // range.
    std::string sUnits;
    float fLow = 0.0f, fHigh = 0.0f;
    // Fills the unit text and both bounds through its reference arguments, so it must run before
    // the sliders that are sized from them. The zeros set above are just starting values.
    ComputeSceneScaledRange(pTool, sUnits, fLow, fHigh, 1.0f);
    // The ranges are multiples of the two bounds. With fLow 1 and fHigh 10, for example, the track
    // runs from 1 to 40, and typed values from 0.1 to 500. The lower ends stay above zero as long
    // as fLow does.
    std::shared_ptr<ToolParamSliderBar> pRadius =
        AddShownSlider(pPanel, pTool, fc::IDecal::kRadiusWorld, tr("Dimension"), fLow, 4.0f * fHigh, 0.1f * fLow,
                       50.0f * fHigh, DecimalValueType);
    // The unit text comes from the range computation above, so it is passed on directly here,
    // where other builders use SetSceneUnits with the unit code.
    pRadius->SetUnits(true, 1.0f, sUnits);
    // The offset may go either way, so its ranges are mirrored around zero and depend on fHigh
    // alone. With fHigh 10 the track is -2.5 to 2.5 and typed values reach from -40 to 40.
    std::shared_ptr<ToolParamSliderBar> pOffset =
        AddShownSlider(pPanel, pTool, fc::IDragDropSolid::kOffsetWorld, tr("Offset"), -0.25f * fHigh, 0.25f * fHigh,
                       -4.0f * fHigh, 4.0f * fHigh, DecimalValueType);
    pOffset->SetUnits(true, 1.0f, sUnits);
    AddToggle(pPanel, pTool, fc::IDragDropSolid::kFlip, tr("Flip"));
    AddSpacer(pPanel, 3);
    AddLabel(pPanel, tr("Composition Mode"));
    // The choice decides what becomes of the dropped solid: ids 0, 2 and 3 combine it with the
    // existing mesh, by appending or by a boolean operation, while id 1 keeps it as an object of
    // its own.
    AddItems(AddModeSelection(pPanel, pTool, fc::IDragDropSolid::kOperationType, tr("OpType")),
             {{0, tr("Append To Mesh")},
              {1, tr("Create New Object")},
              {2, tr("Boolean Union")},
              {3, tr("Boolean Subtract")}});
    pPanel->Finalize(false);
    return pPanel;
}

// ---- creation and face transform --------------------------------------------------------------

fcStandardToolProperties* fcPropertiesBarBuilder::BuildICreateElementProperties(std::shared_ptr<fc::Tool> pTool,
                                                                                QWidget* pParent)
{
    // Serves two tool types, the base element tool and the create-pivot tool, as registered at the
    // end of the file. The caption speaks of pivots for both.
    fcStandardToolProperties* pPanel =
        StartPanel(pTool, pParent, fc::ICreateElement::GetParameterGroupName(), tr("Create Pivot"), false, false);
    pPanel->SetShowExpandButton(false);
    pPanel->SetShowHeader(true);
    pPanel->SetIcon(QStringLiteral("create_pivot2x.png"));
    AddLabel(pPanel, tr("Placement Mode"));
    // The ids jump from 8 to 10, from 11 to 20, from 21 to 25 and then to 30. They are the values
    // of kPositionMode, so keep each with its caption; a new mode needs an id that is unused here
    // and known to the tool.
    AddItems(AddModeSelection(pPanel, pTool, fc::ICreateElement::kPositionMode, tr("Position Mode")),
             {{0, tr("Surface Point")},
              {1, tr("Snap To Vertex")},
              {2, tr("Snap To Edge")},
              {3, tr("Snap To Edge Midpoint")},
              {4, tr("Snap To Face Center")},
              {5, tr("Snap To Group Borders")},
              {6, tr("Snap To Group Center")},
              {7, tr("Snap To Group Border Center")},
              {8, tr("Snap To Boundary Center")},
              {10, tr("First Midpoint Along Ray")},
              {11, tr("First Midpoint Along Normal")},
              {20, tr("Bounding Box")},
              {21, tr("Local Frame")},
              {25, tr("Existing Pivot")},
              {30, tr("From Last Tool")}});
    AddSpacer(pPanel, 3);
    AddLabel(pPanel, tr("Coordinate Frame"));
    AddItems(AddModeSelection(pPanel, pTool, fc::ICreateElement::kFrameMode, tr("Frame Mode")),
             {{0, tr("World Frame")}, {1, tr("Geometry Frame")}, {2, tr("Eye Ray Frame")}});
    AddSpacer(pPanel, 3);
    AddToggle(pPanel, pTool, fc::ICreateElement::kSymmetric, tr("Create Symmetric"));
    // This key comes from the pivot tool's class, while the other rows of the panel use keys of
    // fc::ICreateElement.
    AddToggle(pPanel, pTool, fc::CreatePivotTool::kLinkToTarget, tr("Link To Target"));
    AddSpacer(pPanel, 3);
    const int nUnits = GetSceneUnits(pTool);
    const float s = UnitStep(nUnits, 10.0f);
    // Only the track depends on the units: -10 to 10 in millimetre scenes, -1 to 1 otherwise. The
    // typed range is a fixed million either way, so that a pivot can be placed far from the picked
    // point.
    std::shared_ptr<ToolParamSliderBar> pOffset =
        AddShownSlider(pPanel, pTool, fc::ICreateElement::kOffsetWorld, tr("Offset"), -s, s, -1000000.0f, 1000000.0f,
                       DecimalValueType);
    SetSceneUnits(*pOffset, nUnits);
    // The snap width is a fiftieth of the half track: 0.2 in millimetre scenes and 0.02 otherwise.
    // Within it the pivot lands exactly on the picked position.
    pOffset->m_vSnapValues.emplace_back(0.0, static_cast<double>(0.02f * s));
    pOffset->SetPrecision(4);
    pPanel->Finalize(false);
    return pPanel;
}

fcStandardToolProperties* fcPropertiesBarBuilder::BuildIFaceTransformProperties(std::shared_ptr<fc::Tool> pTool,
                                                                                QWidget* pParent)
{
    fcStandardToolProperties* pPanel =
        StartPanel(pTool, pParent, fc::IFaceTransform::InterfaceName(), tr("Face Transform"), false, false);
    pPanel->SetShowExpandButton(false);
    AddToggle(pPanel, pTool, fc::IFaceTransform::kSharedFrame, tr("Shared Frame"));
    // This caption is left untranslated, while the soft transform panel below passes the same
    // words through tr. The two toggles also use keys of different interfaces.
    AddToggle(pPanel, pTool, fc::IFaceTransform::kFixBoundary, QStringLiteral("Fixed Boundary"));
    pPanel->Finalize(false);
    return pPanel;
}

fcStandardToolProperties* fcPropertiesBarBuilder::BuildIFaceVariationalTransformProperties(
    std::shared_ptr<fc::Tool> pTool, QWidget* pParent)
{
    fcStandardToolProperties* pPanel =
        StartPanel(pTool, pParent, fc::IFaceVariationalTransform::InterfaceName(), tr("Soft Transform"), false, true);
    pPanel->SetShowExpandButton(false);
    AddLabel(pPanel, tr("Deformation Type"));
    // Chooses how the area between the moved faces and the rest deforms. No row of this panel is
    // enabled or disabled by it, so the settings below remain available for each of the four
    // transitions.
    AddItems(AddModeSelection(pPanel, pTool, fc::IFaceVariationalTransform::kTransitionType, tr("Transition")),
             {{0, tr("Linear Deformation")},
              {1, tr("Nonlinear Deformation")},
              {2, tr("Flat Transition")},
              {3, tr("Stretchy Transition")}});
    AddSpacer(pPanel, 1);
    AddLabel(pPanel, tr("Boundary Continuity"));
    // A second, independent choice: whether the border is held by position or by tangent. It has
    // its own parameter, so its ids 0 and 1 are unrelated to those of the transition list.
    AddItems(AddModeSelection(pPanel, pTool, fc::IFaceVariationalTransform::kBoundaryContinuity, tr("Boundaries")),
             {{0, tr("SoftPosition Boundary")}, {1, tr("SoftTangent")}});
    AddSpacer(pPanel, 3);
    AddToggle(pPanel, pTool, fc::IFaceVariationalTransform::kHoldBoundary, tr("Fixed Boundary"));
    AddToggle(pPanel, pTool, fc::IFaceVariationalTransform::kRefineMesh, tr("Refine Mesh"));
    AddToggle(pPanel, pTool, fc::IFaceVariationalTransform::kFalloffFixed, tr("Ignore Groups"));
    AddToggle(pPanel, pTool, fc::IFaceVariationalTransform::kSharedFrame, tr("Shared Frame"));
    AddSpacer(pPanel, 2);
    // Unlike the offset sliders in this file, this one has fixed numbers: 0 to 50 on the track and
    // up to 1000 when typed, in whatever unit the scene has. A falloff is a distance without
    // direction, so it starts at 0.
    std::shared_ptr<ToolParamSliderBar> pFalloff =
        AddShownSlider(pPanel, pTool, fc::IFaceVariationalTransform::kFalloffDistanceWorld, tr("Falloff"), 0.0f, 50.0f,
                       0.0f, 1000.0f, DecimalValueType);
    // Adds the unit of the scene to the slider without changing the ranges given above. The unit
    // is read here while building, so it is a snapshot.
    SetSceneUnits(*pFalloff, GetSceneUnits(pTool));
    pPanel->Finalize(false);
    return pPanel;
}

fcStandardToolProperties* fcPropertiesBarBuilder::BuildIHandleProperties(std::shared_ptr<fc::Tool> pTool,
                                                                         QWidget* pParent)
{
    // Two rows and no unit handling, since neither the refinement nor the flip is a length. The
    // tube that follows a curve has its own builder below, with its own parameter group.
    fcStandardToolProperties* pPanel =
        StartPanel(pTool, pParent, fc::HandleTool::ParameterGroup, tr("Tube Handle"), false, false);
    pPanel->SetShowExpandButton(false);
    AddSlider(pPanel, pTool, fc::HandleTool::kRefine, tr("Refine"));
    AddToggle(pPanel, pTool, fc::HandleTool::kFlip, tr("Flip Orientation"));
    pPanel->Finalize(false);
    return pPanel;
}

fcStandardToolProperties* fcPropertiesBarBuilder::BuildICurveHandleProperties(std::shared_ptr<fc::Tool> pTool,
                                                                              QWidget* pParent)
{
    fcStandardToolProperties* pPanel =
        StartPanel(pTool, pParent, fc::CurveHandleTool::ParameterGroup, tr("Add Tube"), false, false);
    pPanel->SetShowExpandButton(false);
    pPanel->SetIcon(QStringLiteral("generate_face_groups2x.png"));
    const int nUnits = GetSceneUnits(pTool);
    // The step s is the top of the radius tracks, and fShownMax the largest typed value. In
    // millimetre scenes that is 10 and 1000, otherwise 1 and 100, so a typed radius may reach one
    // metre in both millimetre and centimetre scenes.
    const float s = UnitStep(nUnits, 10.0f);
    const float fShownMax = 100.0f * s;
    AddLabel(pPanel, tr("Tube Type"));
    // The enable rules further down refer to these ids in pairs: 0 and 1 are straight lines, 2 and
    // 3 splines, 4 and 5 automatic routes. A new type must be added to each rule that should apply
    // to it, otherwise those rows stay disabled for it.
    AddItems(AddModeSelection(pPanel, pTool, fc::CurveHandleTool::kCurveType, tr("Type")),
             {{0, tr("Line (Outside)")},
              {1, tr("Line (Inside)")},
              {2, tr("Spline (Outside)")},
              {3, tr("Spline (Inside)")},
              {4, tr("AutoRoute Minimal")},
              {5, tr("AutoRoute Smooth")}});
    AddSpacer(pPanel, 2);
    AddLabel(pPanel, tr("Combine Mode"));
    AddItems(AddModeSelection(pPanel, pTool, fc::CurveHandleTool::kOperationType, tr("OpType")),
             {{0, tr("Boolean")}, {1, tr("Append")}, {2, tr("New Object")}});
    AddSpacer(pPanel, 2);
    AddLabel(pPanel, tr("Direction Constraint"));
    // A direction can be constrained for the two line types only, where the tube runs straight.
    // For splines and automatic routes the list is disabled, though the parameter keeps its value.
    AddItems(
        AddModeSelection(pPanel, pTool, fc::CurveHandleTool::kDirectionConstraint, tr("Dir Constraint")),
        {{0, tr("Any Direction")}, {1, tr("X Axis")}, {2, tr("Y Axis")}, {3, tr("Z Axis")}, {4, tr("Face Normal")}})
        ->SetEnabledFn(CurveTypeIn(0, 1));
    AddSpacer(pPanel, 3);
    // Both ranges begin above zero, at 0.01 on the track and 0.0001 for typed values, so a tube
    // cannot start with no thickness. The end radius further down does allow 0.
    std::shared_ptr<ToolParamSliderBar> pRadius =
        AddShownSlider(pPanel, pTool, fc::CurveHandleTool::kStartRadiusWorld, tr("Radius"), 0.01f, s, 0.0001f,
                       fShownMax, DecimalValueType);
    SetSceneUnits(*pRadius, nUnits);
    pRadius->SetPrecision(3);
    // Enabled for the two spline types, 2 and 3. The value is a factor and not a length, so it
    // gets no units and the same limits in every scene.
    AddShownSlider(pPanel, pTool, fc::CurveHandleTool::kStartTanLenFactor, tr("Tangent Len"), 0.01f, 1.0f, 0.0001f,
                   2.0f, PercentValueType)
        ->SetEnabledFn(CurveTypeIn(2, 3));
    std::shared_ptr<ToolParamSliderBar> pCollision =
        AddShownSlider(pPanel, pTool, fc::CurveHandleTool::kCollisionRadiusWorld, tr("Collision Radius"), 0.0f, s,
                       0.0001f, fShownMax, DecimalValueType);
    SetSceneUnits(*pCollision, nUnits);
    pCollision->SetPrecision(3);
    // Applies to both automatic routes, whereas Length Scale and Solve Steps below are tied to
    // type 5 alone. With AutoRoute Minimal, type 4, this row is therefore usable and the next two
    // are not.
    pCollision->SetEnabledFn(CurveTypeIn(4, 5));
    AddShownSlider(pPanel, pTool, fc::CurveHandleTool::kLengthScale, tr("Length Scale"), 0.5f, 2.0f, 0.1f, 10.0f,
                   DecimalValueType)
        ->SetEnabledFn(CurveTypeIn(5));
    // The track ends at 250 steps and typing allows 5000, with 1 as the lowest count in both
    // ranges.
    AddShownSlider(pPanel, pTool, fc::CurveHandleTool::kSolveIterations, tr("Solve Steps"), 1.0f, 250.0f, 1.0f, 5000.0f,
                   IntegerValueType)
        ->SetEnabledFn(CurveTypeIn(5));
    // Has no enable rule, so it is usable for every tube type, like the start radius. Unlike that
    // one, it may be 0 both on the track and when typed.
    std::shared_ptr<ToolParamSliderBar> pEnd =
        AddShownSlider(pPanel, pTool, fc::CurveHandleTool::kEndRadiusWorld, tr("End Radius"), 0.0f, s, 0.0f, fShownMax,
                       DecimalValueType);
    SetSceneUnits(*pEnd, nUnits);
    pEnd->SetPrecision(3);
    pPanel->Finalize(false);
    return pPanel;
}

// ---- registration -----------------------------------------------------------------------------

void fcPropertiesBarBuilder::RegisterTransformAndCreationPanels(fc::UIManager& manager)
{
    // Makes a test for one type id. The id is copied into the returned lambda, which is kept after
    // this function has returned; the tool it is asked about must not be null.
    auto ofType = [](int nType) { return [nType](const ToolPtr& pTool) { return pTool->GetType() == nType; }; };
    // Only the object transform tool: the brushes' symmetry plane and the
    // plane tools' frames are transformable too, but have panels of their own.
    manager.AddToolPropertiesBuilder(ofType(fc::ToolTypeId::TransformSO), &BuildITransformableProperties);
    // The units tool is registered twice in a row, and both tests accept it, so it matches the
    // scene size panel and the measurement panel. The other type ids in this function appear in
    // one registration each.
    manager.AddToolPropertiesBuilder(ofType(fc::ToolTypeId::Units), &BuildISceneSizeProperties);
    manager.AddToolPropertiesBuilder(ofType(fc::ToolTypeId::Units), &BuildIDimensionSetProperties);
    manager.AddToolPropertiesBuilder(ofType(fc::ToolTypeId::AlignSO), &BuildIAlignProperties);
    manager.AddToolPropertiesBuilder(ofType(fc::ToolTypeId::AlignToTarget), &BuildIAlignToTargetProperties);
    // Object cuts and face selection cuts have different type ids but share one panel, so a single
    // test accepts either. The panel reads its parameters through fc::ISurfaceCut, which is what
    // makes the sharing possible.
    manager.AddToolPropertiesBuilder(
        [](const ToolPtr& pTool) {
            return pTool->GetType() == fc::ToolTypeId::SimpleCutSO || pTool->GetType() == fc::ToolTypeId::FacePlanarCut;
        },
        &BuildISurfaceCutProperties);
    manager.AddToolPropertiesBuilder(ofType(fc::ToolTypeId::AttractToTarget), &BuildIAttractToTargetProperties);
    manager.AddToolPropertiesBuilder(ofType(fc::ToolTypeId::DragDropSolid), &BuildIDragDropSolidProperties);
    // The element-placing tools: their base type and the create-pivot tool.
    manager.AddToolPropertiesBuilder(
        [](const ToolPtr& pTool) {
            return pTool->GetType() == fc::ToolTypeId::CreateOrientedElement ||
                   pTool->GetType() == fc::ToolTypeId::CreatePivot;
        },
        &BuildICreateElementProperties);
    // The three kinds of element tools from here on are matched by exact type. A new tool that
    // implements the same parameter interface does not get the panel by itself; its type id has to
    // be registered as well.
    manager.AddToolPropertiesBuilder(ofType(fc::ToolTypeId::FaceTransform), &BuildIFaceTransformProperties);
    manager.AddToolPropertiesBuilder(ofType(fc::ToolTypeId::FaceVariationalMove),
                                     &BuildIFaceVariationalTransformProperties);
    manager.AddToolPropertiesBuilder(ofType(fc::ToolTypeId::Handle), &BuildIHandleProperties);
    manager.AddToolPropertiesBuilder(ofType(fc::ToolTypeId::CurveHandle), &BuildICurveHandleProperties);
}
