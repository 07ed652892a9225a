// The builder panels of the transform and units tools, the align, cut,
// attract and drop-solid tools and the creation and face-transform tools as
// golden tables for every scene unit code, each built on a fake tool that
// logs every write; their predicates and drop-down ids, the "IDecal"
// refresh of the drop panel, bounds kept when the scene changes later; and
// the transform aliases on the real transform tool with its UI bound in a
// scene UI context. Drop-downs need the main window (their lists are its
// children), so these tests need a display.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLayout>
#include <QLineEdit>
#include <QListWidgetItem>
#include <QTest>
#include <QTranslator>

#include <cctype>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "Core/ToolManager.h"
#include "Core/ITransformable.h"
#include "Core/ToolTypeIds.h"
#include "CreationTools/ICreateElement.h"
#include "EditTools/CurveHandleTool.h"
#include "EditTools/HandleTool.h"
#include "EditTools/IAlign.h"
#include "EditTools/IAlignToTarget.h"
#include "EditTools/IAttractToTarget.h"
#include "EditTools/IDragDropSolid.h"
#include "EditTools/IFaceTransform.h"
#include "EditTools/IFaceVariationalTransform.h"
#include "EditTools/ISurfaceCut.h"
#include "EditTools/IDecal.h"
#include "EditTools/TransformSOTool.h"
#include "EditTools/TransformSOToolBuilder.h"
#include "ManagerTestUtil.h"
#include "PanelKeyValues.h"
#include "PanelRowText.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SceneTestUtil.h"
#include "WindowTestSupport.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "libgui/toolui/transform/TransformSOToolUI.h"
#include "platform/DebugOutput.h"
#include "qtui/UIManager.h"
#include "qtui/panels/ToolParamWidget.h"
#include "qtui/panels/TransformParamAliases.h"
#include "qtui/panels/fcPropertiesBarBuilder.h"
#include "qtui/panels/fcStandardToolProperties.h"
#include "qtui/widgets/QCustomCombobox.h"
#include "qtui/widgets/QNumericLineEditWithLabel.h"
#include "qtui/widgets/QSliderBarLineEdit.h"
#include "qtui/widgets/QToggleBox.h"
#include "sys/Config.h"
#include "tools/CreatePivotTool.h"
#include "tools/UnitsTool.h"

namespace {

namespace row = fc::test::row;

using Rows = std::vector<std::string>;
using Calls = std::vector<std::string>;
using fc::test::ManagerRig;

// ---- the fake tool ----------------------------------------------------------------------------

using KeySet = fc::test::PanelKeySet;
using fc::test::BoolKey;
using fc::test::FloatKey;
using fc::test::IntKey;

/// A tool whose parameters are the keys (fc::test::PanelKeyValues: "flip=1",
/// "checkpoint IAlign").
class KeyedTool : public fc::Tool, public fc::test::PanelKeyValues
{
public:
    // The keys become parameters of the tool's own set, so a builder looks them up here just as it
    // would on a real tool. The values themselves live in PanelKeyValues. A test that assigns
    // m_Ints, m_Bools or m_Floats directly bypasses the write log and must call NotifyGroupChanged
    // before a panel shows the new value.
    explicit KeyedTool(const KeySet& keys) { RegisterKeys(*GetParameterSet(), keys); }
    int GetAcceptAction() override { return fc::ToolActionClose; }
    int GetCancelAction() override { return fc::ToolActionClose; }
};

// The first list of a KeySet holds the parameter groups and the second the typed keys. The group
// name matters as much as the keys: tests pass it to NotifyGroupChanged to refresh a panel, and
// DescribePanel prints it as part of the golden panel line.
const KeySet TransformKeys = {{fc::ITransformable::InterfaceName()}, {IntKey(fc::ITransformable::kPivotFrameMode)}};
const KeySet SceneSizeKeys = {
    {fc::UnitsTool::SceneSizeGroup},
    {FloatKey(fc::UnitsTool::kWorldX), FloatKey(fc::UnitsTool::kWorldY), FloatKey(fc::UnitsTool::kWorldZ)}};
const KeySet DimensionSetKeys = {
    {fc::UnitsTool::DimensionSetGroup},
    {FloatKey(fc::UnitsTool::kActiveDimensionWorld), FloatKey(fc::UnitsTool::kActiveDimensionTarget),
     FloatKey(fc::UnitsTool::kAverageDeviation), FloatKey(fc::UnitsTool::kMaxDeviation)}};
const KeySet AlignKeys = {{fc::IAlign::GetParameterGroupName()},
                          {IntKey(fc::IAlign::kSourceType), IntKey(fc::IAlign::kTargetType),
                           IntKey(fc::IAlign::kTransformMode), BoolKey(fc::IAlign::kFlip)}};
const KeySet AlignToTargetKeys = {
    {fc::IAlignToTarget::GetParameterGroupName()},
    {IntKey(fc::IAlignToTarget::kMaxIterations), FloatKey(fc::IAlignToTarget::kToleranceWorld)}};
const KeySet SurfaceCutKeys = {{fc::ISurfaceCut::InterfaceName()},
                               {IntKey(fc::ISurfaceCut::kCutType), IntKey(fc::ISurfaceCut::kFillType)}};
const KeySet AttractKeys = {
    {fc::IAttractToTarget::GetParameterGroupName()},
    {FloatKey(fc::IAttractToTarget::kDensity), FloatKey(fc::IAttractToTarget::kSmooth),
     FloatKey(fc::IAttractToTarget::kOffsetWorld), BoolKey(fc::IAttractToTarget::kEnableRefinement),
     BoolKey(fc::IAttractToTarget::kPreserveGroups), BoolKey(fc::IAttractToTarget::kPreserveBoundary),
     BoolKey(fc::IAttractToTarget::kFindSharpEdges)}};
// Two groups are registered because the drop panel edits keys of both interfaces and has to
// refresh when either group reports a change. With only the first group, the refresh test could
// not notify the second one.
const KeySet DropSolidKeys = {{fc::IDragDropSolid::GetParameterGroupName(), fc::IDecal::GetParameterGroupName()},
                              {FloatKey(fc::IDecal::kRadiusWorld), FloatKey(fc::IDragDropSolid::kOffsetWorld),
                               BoolKey(fc::IDragDropSolid::kFlip), IntKey(fc::IDragDropSolid::kOperationType)}};
// The link switch is declared by CreatePivotTool and the other four keys by ICreateElement, yet
// all of them sit in the one ICreateElement group and appear in one panel.
const KeySet CreateElementKeys = {{fc::ICreateElement::GetParameterGroupName()},
                                  {IntKey(fc::ICreateElement::kPositionMode), IntKey(fc::ICreateElement::kFrameMode),
                                   BoolKey(fc::ICreateElement::kSymmetric), BoolKey(fc::CreatePivotTool::kLinkToTarget),
                                   FloatKey(fc::ICreateElement::kOffsetWorld)}};
const KeySet FaceTransformKeys = {
    {fc::IFaceTransform::InterfaceName()},
    {BoolKey(fc::IFaceTransform::kSharedFrame), BoolKey(fc::IFaceTransform::kFixBoundary)}};
const KeySet SoftTransformKeys = {
    {fc::IFaceVariationalTransform::InterfaceName()},
    {IntKey(fc::IFaceVariationalTransform::kTransitionType), IntKey(fc::IFaceVariationalTransform::kBoundaryContinuity),
     BoolKey(fc::IFaceVariationalTransform::kHoldBoundary), BoolKey(fc::IFaceVariationalTransform::kRefineMesh),
     BoolKey(fc::IFaceVariationalTransform::kFalloffFixed), BoolKey(fc::IFaceVariationalTransform::kSharedFrame),
     FloatKey(fc::IFaceVariationalTransform::kFalloffDistanceWorld)}};
const KeySet HandleKeys = {{fc::HandleTool::ParameterGroup},
                           {FloatKey(fc::HandleTool::kRefine), BoolKey(fc::HandleTool::kFlip)}};
const KeySet CurveHandleKeys = {
    {fc::CurveHandleTool::ParameterGroup},
    {IntKey(fc::CurveHandleTool::kCurveType), IntKey(fc::CurveHandleTool::kOperationType),
     IntKey(fc::CurveHandleTool::kDirectionConstraint), FloatKey(fc::CurveHandleTool::kStartRadiusWorld),
     FloatKey(fc::CurveHandleTool::kStartTanLenFactor), FloatKey(fc::CurveHandleTool::kCollisionRadiusWorld),
     FloatKey(fc::CurveHandleTool::kLengthScale), IntKey(fc::CurveHandleTool::kSolveIterations),
     FloatKey(fc::CurveHandleTool::kEndRadiusWorld)}};

// The tool is attached to the rig's manager because that is its way to the scene whose units and
// scale decide the suffixes and bounds of a panel. It is not activated here; the golden test does
// that itself.
std::shared_ptr<KeyedTool> MakeTool(ManagerRig& rig, const KeySet& keys)
{
    auto pTool = std::make_shared<KeyedTool>(keys);
    pTool->SetToolManager(rig.pManager);
    return pTool;
}

// ---- descriptions -----------------------------------------------------------------------------

/// The class of an alias or predicate without its namespace decoration.
template <class T>
std::string ClassOf(const T* p)
{
    // A null alias or predicate gives an empty string. Otherwise typeid looks at the object, not
    // the pointer, so a polymorphic base pointer reports the derived class.
    if (p == nullptr) return "";
    const std::string sName = typeid(*p).name();
    // In the Itanium ABI the name of a class at global scope is its length followed by its name,
    // so "25CanChangeFrameTrueFalseFn" becomes "CanChangeFrameTrueFalseFn". A class inside a
    // namespace starts with a letter instead and would come through still decorated, so the golden
    // strings count on global classes.
    size_t i = 0;
    while (i < sName.size() && std::isdigit(static_cast<unsigned char>(sName[i]))) ++i;
    return sName.substr(i);
}

// Turns one row spec into a single line of text, so a whole panel can be compared as a list of
// strings and a mismatch reads as a plain difference. Optional parts are printed only when they
// are set, which means a golden row without such a part also states that the builder did not set
// it.
std::string DescribeRow(const ToolParamWidget& spec)
{
    std::ostringstream text;
    const std::string sLabel = spec.m_sLabel.toStdString();
    // The type tag decides which derived spec the reference is cast to. The casts are unchecked,
    // so they hold only as long as each spec carries the tag of its own class.
    switch (spec.m_eType) {
    case ToolParamWidget::Spacer:
        text << "Spacer " << spec.m_nHeight;
        break;
    case ToolParamWidget::Label: {
        // Only labels have a second text, the mouse hint beside the caption, and it is added after
        // a slash when it is not empty: "Source" with "left-click" gives Label "Source" /
        // "left-click".
        const QString& sSecond = static_cast<const ToolParamLabel&>(spec).m_sSecondText;
        text << "Label \"" << sLabel << '"';
        if (!sSecond.isEmpty()) text << " / \"" << sSecond.toStdString() << '"';
        break;
    }
    case ToolParamWidget::ToggleBox: {
        const auto& toggle = static_cast<const ToolParamToggleBox&>(spec);
        text << "Toggle " << spec.m_sParamName << " \"" << sLabel << '"';
        if (toggle.m_pAlias != nullptr) text << " alias " << ClassOf(toggle.m_pAlias.get());
        break;
    }
    case ToolParamWidget::SliderBar: {
        const auto& slider = static_cast<const ToolParamSliderBar&>(spec);
        // Numbers go through the stream's default format of six significant digits. A float bound
        // of 0.01 therefore prints as 0.01 without its rounding tail, and a bound of one million
        // prints as 1e+06, which is how the golden tables have to spell it.
        text << "Slider " << spec.m_sParamName << " \"" << sLabel << "\" " << slider.m_fMin << ".." << slider.m_fMax;
        // The first range and the shown range are separate settings. A row whose shown range was
        // not set prints no "shown" part, as with the 0..1 sliders of the Attract panel.
        if (slider.m_bHasShownRange) text << " shown " << slider.m_fShownMin << ".." << slider.m_fShownMax;
        text << " type " << slider.m_nValueType << " precision " << slider.m_nPrecision;
        if (slider.m_bHasUnits) text << " units \"" << slider.m_sUnits << "\" scale " << slider.m_fUnitsScale;
        // Each snap value prints as the value, a tilde and its width, so 0~0.25 is a snap at 0
        // with width 0.25.
        for (const auto& snap : slider.m_vSnapValues) text << " snap " << snap.first << '~' << snap.second;
        break;
    }
    case ToolParamWidget::ModeSelection:
        text << "Mode " << spec.m_sParamName << " \"" << sLabel << '"';
        // Items are printed as id=text in the order the builder added them. That need not be the
        // order in which the drop-down shows them, as the Align test demonstrates.
        for (const auto& item : static_cast<const ToolParamModeSelection&>(spec).m_vItems) {
            text << ' ' << item.first << '=' << item.second.toStdString();
        }
        break;
    case ToolParamWidget::TextEdit: {
        const auto& edit = static_cast<const ToolParamTextEdit&>(spec);
        text << "Text " << spec.m_sParamName << " \"" << sLabel << "\" precision " << edit.m_nPrecision;
        if (edit.m_bHasSuffix) text << " units \"" << edit.m_sSuffix << '"';
        if (edit.m_pAlias != nullptr) text << " alias " << ClassOf(edit.m_pAlias.get());
        break;
    }
    // A row type without a case of its own prints its number, so it surfaces as a golden mismatch
    // and is not silently dropped from the comparison.
    default:
        text << "type " << spec.m_eType;
    }
    // The predicate comes after the switch and so ends the line for every row type. Golden strings
    // must put " if ..." last, behind units, snaps and alias.
    if (spec.m_pEnabledFn != nullptr) text << " if " << ClassOf(spec.m_pEnabledFn.get());
    return text.str();
}

// Builds one line from everything about a panel except its rows: title, group, five flags or
// states, and icon. The order of the words is fixed, and the golden sPanel strings repeat it word
// for word.
std::string DescribePanel(const fcStandardToolProperties& panel)
{
    std::ostringstream text;
    // An empty icon name prints as "none", so the line keeps the same number of fields whether or
    // not a panel has an icon.
    const QString sIcon = panel.GetIcon();
    text << panel.GetTitle().toStdString() << ' ' << panel.GetGroupName() << ' '
         << (panel.isFramed() ? "framed" : "unframed") << ' '
         << (panel.GetShowSettingsButton() ? "settings" : "nosettings") << ' '
         << (panel.GetShowExpandButton() ? "expand" : "noexpand") << ' '
         << (panel.GetShowHeader() ? "header" : "noheader") << " icon="
         << (sIcon.isEmpty() ? std::string("none") : sIcon.toStdString()) << ' '
         << (panel.GetRowsWidget()->isHidden() ? "collapsed" : "expanded");
    return text.str();
}

// Position i of the result is row i of the panel, with labels and spacers counted. The row numbers
// used with WidgetOf and ComboOf are therefore the positions in the golden tables.
Rows RowsOf(const fcStandardToolProperties& panel)
{
    Rows v;
    for (const auto& pSpec : panel.GetParamWidgets()) v.push_back(DescribeRow(*pSpec));
    return v;
}

// ---- golden tables ----------------------------------------------------------------------------

std::string UnitsText(int nUnits)
{
    switch (nUnits) {
    case 1: return "cm";
    case 2: return "in";
    case 3: return "mm";
    default: return "??";
    }
}

/// " units \"mm\" scale 1" of a slider.
std::string In(int n) { return " units \"" + UnitsText(n) + "\" scale 1"; }
/// " units \"mm\"" of a text entry.
std::string Suffix(int n) { return " units \"" + UnitsText(n) + "\""; }

using Builder = std::function<fcStandardToolProperties*(std::shared_ptr<fc::Tool>, QWidget*)>;

// The panel line is one fixed string because it must not depend on the units, while the rows are a
// function of the unit code since suffixes and bounds can change with it. The key set is held by
// pointer, so it has to be an object that outlives the table, such as the constants above.
struct GoldenCase
{
    const char* pName;
    Builder build;
    const KeySet* pKeys;
    std::string sPanel;
    std::function<Rows(int)> rows;
};

// GoogleTest finds this overload through the namespace of GoldenCase and uses it in failure
// messages. Without it the parameter would be printed as raw bytes, since the struct has no output
// operator.
void PrintTo(const GoldenCase& c, std::ostream* pStream) { *pStream << c.pName; }

// Translation, size and snap step entries carry a unit suffix, while rotation and scale have none.
// The table has 22 rows, and the later panel test relies on these positions: 11 is Scale X, 17 the
// uniform switch, 19 the snapping switch, and 20 and 21 the two rows that depend on snapping.
Rows TransformRows(int u)
{
    // The four tails differ only in suffix and alias. For unit code 3 the translation tail reads:
    // precision 4, units "mm", alias TransformTranslateToolParamAlias.
    const std::string t = " precision 4" + Suffix(u) + " alias TransformTranslateToolParamAlias";
    const std::string r = " precision 4 alias TransformRotateToolParamAlias";
    const std::string s = " precision 4 alias TransformScaleToolParamAlias";
    const std::string d = " precision 4" + Suffix(u) + " alias WorldDimensionToolParamAlias";
    return {
        "Label \"Coordinate Space\"",
        row::Mode(fc::ITransformable::kPivotFrameMode, "Frame") +
            " 0=World Frame 1=Local Frame if CanChangeFrameTrueFalseFn",
        "Spacer 3",
        row::Text(TransformParamAliases::kTranslateX, "Translate X") + t,
        row::Text(TransformParamAliases::kTranslateY, "Translate Y") + t,
        row::Text(TransformParamAliases::kTranslateZ, "Translate Z") + t,
        "Spacer 3",
        row::Text(TransformParamAliases::kRotateX, "Rotate X") + r,
        row::Text(TransformParamAliases::kRotateY, "Rotate Y") + r,
        row::Text(TransformParamAliases::kRotateZ, "Rotate Z") + r,
        "Spacer 3",
        row::Text(TransformParamAliases::kScaleX, "Scale X") + s,
        row::Text(TransformParamAliases::kScaleY, "Scale Y") + s,
        row::Text(TransformParamAliases::kScaleZ, "Scale Z") + s,
        row::Text(TransformParamAliases::kDimensionX, "Size X") + d,
        row::Text(TransformParamAliases::kDimensionY, "Size Y") + d,
        row::Text(TransformParamAliases::kDimensionZ, "Size Z") + d,
        row::Toggle(TransformParamAliases::kUniformScale, "Uniform Scaling ") + " alias TransformUniformScaleAlias",
        "Spacer 10",
        row::Toggle(TransformParamAliases::kSnapEnabled, "Enable Snapping") + " alias TransformWidgetSnapToggleAlias",
        row::Toggle(TransformParamAliases::kAbsoluteSnapEnabled, "Absolute Coords/Sizes") +
            " alias TransformWidgetSnapToggleAlias if "
            "EnableSnappingToggleTrueFalseFn",
        row::Text(TransformParamAliases::kSnapStep, "Snap Step") + " precision 4" + Suffix(u) +
            " alias TransformSnapStepSizeToolParamAlias if EnableSnappingToggleTrueFalseFn"};
}

// Millimetres get bounds ten times as large, 0.1..1000 against 0.01..100. The choice tests for
// code 3 only, so the unknown code 99 takes the same branch as centimetres and inches. These
// sliders carry no unit suffix and no shown range.
Rows SceneSizeRows(int u)
{
    const std::string r = u == 3 ? "0.1..1000" : "0.01..100";
    return {row::Slider(fc::UnitsTool::kWorldX, "X") + " " + r + " type 2 precision 4",
            row::Slider(fc::UnitsTool::kWorldY, "Y") + " " + r + " type 2 precision 4",
            row::Slider(fc::UnitsTool::kWorldZ, "Z") + " " + r + " type 2 precision 4"};
}

// Only the three radius rows depend on the units. Tangent length, length scale and solve steps are
// plain factors or counts and keep the same bounds for every code.
Rows CurveHandleRows(int u)
{
    const bool mm = u == 3;
    // The first string is the upper end of the slider and the second the upper end of the shown
    // range. For millimetres Radius becomes 0.01..10 shown 0.0001..1000, and for other codes
    // 0.01..1 shown 0.0001..100; the lower ends do not scale.
    const std::string s = mm ? "10" : "1", h = mm ? "1000" : "100";
    return {"Label \"Tube Type\"",
            row::Mode(fc::CurveHandleTool::kCurveType, "Type") +
                " 0=Line (Outside) 1=Line (Inside) 2=Spline (Outside) 3=Spline (Inside) "
                "4=AutoRoute Minimal 5=AutoRoute Smooth",
            "Spacer 2",
            "Label \"Combine Mode\"",
            row::Mode(fc::CurveHandleTool::kOperationType, "OpType") + " 0=Boolean 1=Append 2=New Object",
            "Spacer 2",
            "Label \"Direction Constraint\"",
            row::Mode(fc::CurveHandleTool::kDirectionConstraint, "Dir Constraint") +
                " 0=Any Direction 1=X Axis 2=Y Axis 3=Z Axis 4=Face Normal "
                "if SimpleIntParamTrueFalseFn",
            "Spacer 3",
            row::Slider(fc::CurveHandleTool::kStartRadiusWorld, "Radius") + " 0.01.." + s + " shown 0.0001.." + h +
                " type 2 precision 3" + In(u),
            row::Slider(fc::CurveHandleTool::kStartTanLenFactor, "Tangent Len") +
                " 0.01..1 shown 0.0001..2 type 0 precision 2 if "
                "SimpleIntParamTrueFalseFn",
            row::Slider(fc::CurveHandleTool::kCollisionRadiusWorld, "Collision Radius") + " 0.." + s +
                " shown 0.0001.." + h + " type 2 precision 3" + In(u) + " if SimpleIntParamTrueFalseFn",
            row::Slider(fc::CurveHandleTool::kLengthScale, "Length Scale") +
                " 0.5..2 shown 0.1..10 type 2 precision 2 if SimpleIntParamTrueFalseFn",
            row::Slider(fc::CurveHandleTool::kSolveIterations, "Solve Steps") +
                " 1..250 shown 1..5000 type 3 precision 2 if "
                "SimpleIntParamTrueFalseFn",
            row::Slider(fc::CurveHandleTool::kEndRadiusWorld, "End Radius") + " 0.." + s + " shown 0.." + h +
                " type 2 precision 3" + In(u)};
}

// The first string of each entry also becomes the GoogleTest case name, so it must be unique and
// consist of letters, digits or underscores. The title a user sees is in the panel line and may
// contain spaces, as "Set From Measurements" does beside its case name.
const GoldenCase GoldenCases[] = {
    {"Transform", &fcPropertiesBarBuilder::BuildITransformableProperties, &TransformKeys,
     row::Panel("Transform", fc::ITransformable::InterfaceName()) +
         " unframed nosettings noexpand header icon=none expanded",
     &TransformRows},
    {"Dimensions", &fcPropertiesBarBuilder::BuildISceneSizeProperties, &SceneSizeKeys,
     row::Panel("Dimensions", fc::UnitsTool::SceneSizeGroup) + " unframed nosettings expand header icon=none expanded",
     &SceneSizeRows},
    {"SetFromMeasurements", &fcPropertiesBarBuilder::BuildIDimensionSetProperties, &DimensionSetKeys,
     row::Panel("Set From Measurements", fc::UnitsTool::DimensionSetGroup) +
         " unframed nosettings noexpand header icon=none expanded",
     [](int) {
         // The target length is the one entry here that can be edited. The other three have a
         // constant predicate and serve as displays.
         return Rows{
             "Label \"Selected Measure\" / \"left-drag\"",
             row::Text(fc::UnitsTool::kActiveDimensionTarget, "Set Target Length") + " precision 4",
             row::Text(fc::UnitsTool::kActiveDimensionWorld, "Real Length") +
                 " precision 4 if ConstantBoolParamTrueFalseFn",
             "Spacer 4",
             row::Text(fc::UnitsTool::kAverageDeviation, "Avg Deviation") +
                 " precision 4 if ConstantBoolParamTrueFalseFn",
             row::Text(fc::UnitsTool::kMaxDeviation, "Max Deviation") + " precision 4 if ConstantBoolParamTrueFalseFn"};
     }},
    {"Align", &fcPropertiesBarBuilder::BuildIAlignProperties, &AlignKeys,
     row::Panel("Align", fc::IAlign::GetParameterGroupName()) + " unframed settings noexpand header icon=none expanded",
     [](int) {
         // The ids have gaps and do not follow the order of the list: the source row has 1 before
         // 0 and then jumps to 10, 11 and 13. Code that took a list position for an id would write
         // the wrong value.
         return Rows{
             "Label \"Source\" / \"left-click\"",
             row::Mode(fc::IAlign::kSourceType, "SourceType") +
                 " 1=Center Point 0=Base Point 10=Surface Point "
                 "11=Surface Scribble 13=Pivot",
             "Spacer 4",
             "Label \"Destination\" / \"shift-click\"",
             row::Mode(fc::IAlign::kTargetType, "TargetType") +
                 " 0=World Origin / Y-up 1=World Origin / Z-up 2=World Origin / "
                 "X-up 9=Ground Plane 10=Surface Point 11=Surface Scribble 13=Pivot",
             "Spacer 4",
             "Label \"Transformation\"",
             row::Mode(fc::IAlign::kTransformMode, "TransformMode") + " 0=Translate Only 1=Translate and Rotate",
             row::Toggle(fc::IAlign::kFlip, "Flip")};
     }},
    {"AlignToTarget", &fcPropertiesBarBuilder::BuildIAlignToTargetProperties, &AlignToTargetKeys,
     row::Panel("Align To Target", fc::IAlignToTarget::GetParameterGroupName()) +
         " unframed settings noexpand header icon=none expanded",
     [](int u) {
         return Rows{row::Slider(fc::IAlignToTarget::kMaxIterations, "Solve Iterations") +
                         " 1..100 shown 1..10000 type 3 precision 2",
                     std::string(row::Slider(fc::IAlignToTarget::kToleranceWorld, "Error Tolerance") + " 0..") +
                         (u == 3 ? "0.01" : "0.1") + " shown 0..9999 type 2 precision 3" + In(u)};
     }},
    {"PlaneCut", &fcPropertiesBarBuilder::BuildISurfaceCutProperties, &SurfaceCutKeys,
     row::Panel("Plane Cut", fc::ISurfaceCut::InterfaceName()) +
         " unframed settings noexpand header icon=none expanded",
     [](int) {
         // Both drop-downs carry the label "Type", so the parameter name in front of it is what
         // tells the rows apart in this table.
         return Rows{
             "Label \"Cut Type\"",
             row::Mode(fc::ISurfaceCut::kCutType, "Type") + " 0=Cut (Discard Half) 1=Slice (Keep Both) 4=Slice Groups",
             "Spacer 4", "Label \"Fill Type\"",
             row::Mode(fc::ISurfaceCut::kFillType, "Type") + " 0=No Fill 2=Minimal Fill 3=Remeshed Fill 4=Fixed Fill"};
     }},
    {"Attract", &fcPropertiesBarBuilder::BuildIAttractToTargetProperties, &AttractKeys,
     row::Panel("Attract", fc::IAttractToTarget::GetParameterGroupName()) +
         " unframed settings noexpand header icon=none expanded",
     [](int u) {
         // The millimetre offset range is five times the other one, not ten times as in several
         // other panels. The snap width grows with it and stays at 5 percent of the upper end:
         // 0.25 of 5 and 0.05 of 1. The shown range is a hundred times the slider range in both
         // cases.
         const bool mm = u == 3;
         return Rows{row::Slider(fc::IAttractToTarget::kDensity, "Accuracy") +
                         " 0..1 type 0 precision 2 if SimpleBoolParamTrueFalseFn",
                     row::Slider(fc::IAttractToTarget::kSmooth, "Regularity") +
                         " 0..1 type 0 precision 2 if SimpleBoolParamTrueFalseFn",
                     std::string(row::Slider(fc::IAttractToTarget::kOffsetWorld, "Offset") + " ") +
                         (mm ? "-5..5 shown -500..500" : "-1..1 shown -100..100") + " type 2 precision 2" + In(u) +
                         (mm ? " snap 0~0.25" : " snap 0~0.05"),
                     row::Toggle(fc::IAttractToTarget::kEnableRefinement, "Enable Remeshing"),
                     row::Toggle(fc::IAttractToTarget::kPreserveGroups, "Preserve Groups"),
                     row::Toggle(fc::IAttractToTarget::kPreserveBoundary, "Preserve Boundaries"),
                     row::Toggle(fc::IAttractToTarget::kFindSharpEdges, "Find Sharp Edges")};
     }},
    {"DropSolid", &fcPropertiesBarBuilder::BuildIDragDropSolidProperties, &DropSolidKeys,
     row::Panel("Drop Solid", fc::IDragDropSolid::GetParameterGroupName()) +
         " unframed settings noexpand header icon=none expanded",
     [](int u) {
         // Scene-to-world factor 1: low 0.01, high 1.
         return Rows{
             row::Slider(fc::IDecal::kRadiusWorld, "Dimension") + " 0.01..4 shown 0.001..50 type 2 precision 2" + In(u),
             row::Slider(fc::IDragDropSolid::kOffsetWorld, "Offset") + " -0.25..0.25 shown -4..4 type 2 precision 2" +
                 In(u),
             row::Toggle(fc::IDragDropSolid::kFlip, "Flip"),
             "Spacer 3",
             "Label \"Composition Mode\"",
             row::Mode(fc::IDragDropSolid::kOperationType, "OpType") +
                 " 0=Append To Mesh 1=Create New Object 2=Boolean Union "
                 "3=Boolean Subtract"};
     }},
    {"CreatePivot", &fcPropertiesBarBuilder::BuildICreateElementProperties, &CreateElementKeys,
     row::Panel("Create Pivot", fc::ICreateElement::GetParameterGroupName()) +
         " unframed nosettings noexpand header icon=create_pivot2x.png expanded",
     [](int u) {
         // The offset range grows tenfold for millimetres and the snap width with it, 0.2 of 10
         // and 0.02 of 1, while the shown range is the same for every unit code.
         const bool mm = u == 3;
         return Rows{"Label \"Placement Mode\"",
                     row::Mode(fc::ICreateElement::kPositionMode, "Position Mode") +
                         " 0=Surface Point 1=Snap To Vertex 2=Snap To Edge "
                         "3=Snap To Edge Midpoint 4=Snap To Face Center 5=Snap To Group Borders 6=Snap To Group Center "
                         "7=Snap To Group Border Center 8=Snap To Boundary Center 10=First Midpoint Along Ray "
                         "11=First Midpoint Along Normal 20=Bounding Box 21=Local Frame 25=Existing Pivot "
                         "30=From Last Tool",
                     "Spacer 3",
                     "Label \"Coordinate Frame\"",
                     row::Mode(fc::ICreateElement::kFrameMode, "Frame Mode") +
                         " 0=World Frame 1=Geometry Frame 2=Eye Ray Frame",
                     "Spacer 3",
                     row::Toggle(fc::ICreateElement::kSymmetric, "Create Symmetric"),
                     row::Toggle(fc::CreatePivotTool::kLinkToTarget, "Link To Target"),
                     "Spacer 3",
                     std::string(row::Slider(fc::ICreateElement::kOffsetWorld, "Offset") + " ") +
                         (mm ? "-10..10" : "-1..1") + " shown -1e+06..1e+06 type 2 precision 4" + In(u) +
                         (mm ? " snap 0~0.2" : " snap 0~0.02")};
     }},
    {"FaceTransform", &fcPropertiesBarBuilder::BuildIFaceTransformProperties, &FaceTransformKeys,
     row::Panel("Face Transform", fc::IFaceTransform::InterfaceName()) +
         " unframed nosettings noexpand header icon=none expanded",
     [](int) {
         return Rows{row::Toggle(fc::IFaceTransform::kSharedFrame, "Shared Frame"),
                     row::Toggle(fc::IFaceTransform::kFixBoundary, "Fixed Boundary")};
     }},
    {"SoftTransform", &fcPropertiesBarBuilder::BuildIFaceVariationalTransformProperties, &SoftTransformKeys,
     row::Panel("Soft Transform", fc::IFaceVariationalTransform::InterfaceName()) +
         " unframed settings noexpand header icon=none expanded",
     [](int u) {
         // The falloff bounds are the same for every unit code; only the suffix changes. Two of
         // the toggles have labels that do not resemble their keys, Fixed Boundary for
         // kHoldBoundary and Ignore Groups for kFalloffFixed, so the table pins the pairing.
         return Rows{"Label \"Deformation Type\"",
                     row::Mode(fc::IFaceVariationalTransform::kTransitionType, "Transition") +
                         " 0=Linear Deformation 1=Nonlinear Deformation "
                         "2=Flat Transition 3=Stretchy Transition",
                     "Spacer 1",
                     "Label \"Boundary Continuity\"",
                     row::Mode(fc::IFaceVariationalTransform::kBoundaryContinuity, "Boundaries") +
                         " 0=SoftPosition Boundary 1=SoftTangent",
                     "Spacer 3",
                     row::Toggle(fc::IFaceVariationalTransform::kHoldBoundary, "Fixed Boundary"),
                     row::Toggle(fc::IFaceVariationalTransform::kRefineMesh, "Refine Mesh"),
                     row::Toggle(fc::IFaceVariationalTransform::kFalloffFixed, "Ignore Groups"),
                     row::Toggle(fc::IFaceVariationalTransform::kSharedFrame, "Shared Frame"),
                     "Spacer 2",
                     row::Slider(fc::IFaceVariationalTransform::kFalloffDistanceWorld, "Falloff") +
                         " 0..50 shown 0..1000 type 2 precision 2" + In(u)};
     }},
    {"TubeHandle", &fcPropertiesBarBuilder::BuildIHandleProperties, &HandleKeys,
     row::Panel("Tube Handle", fc::HandleTool::ParameterGroup) +
         " unframed nosettings noexpand header icon=none expanded",
     [](int) {
         return Rows{row::Slider(fc::HandleTool::kRefine, "Refine") + " 0..1 type 0 precision 2",
                     row::Toggle(fc::HandleTool::kFlip, "Flip Orientation")};
     }},
    {"AddTube", &fcPropertiesBarBuilder::BuildICurveHandleProperties, &CurveHandleKeys,
     row::Panel("Add Tube", fc::CurveHandleTool::ParameterGroup) +
         " unframed nosettings noexpand header icon=generate_face_groups2x.png expanded",
     &CurveHandleRows},
};

// The common fixture of this file. The plain TEST_F cases use it directly; only the golden suite
// adds a test parameter, because GetParam has no value in a test that was not instantiated with
// one.
class TransformPanelBuildersTest : public fc::test::PanelWindowTest
{
};

class TransformPanelGoldenTest : public TransformPanelBuildersTest, public ::testing::WithParamInterface<GoldenCase>
{
};

// For each panel and unit code this checks four things: the panel line, a live widget behind every
// row, the rows themselves, and silence, meaning that neither the tool's log nor the debug output
// received anything while the panel was built.
TEST_P(TransformPanelGoldenTest, MatchesItsGoldenTableInEveryUnitAndWritesNothing)
{
    const GoldenCase& c = GetParam();
    // Code 99 has no unit name and covers the fallback of the builders. Each round makes its own
    // rig, tool and parent, so nothing is carried over from the previous units.
    for (int nUnits : {1, 2, 3, 99}) {
        SCOPED_TRACE(testing::Message() << "units " << nUnits);
        ManagerRig rig;
        // The units are set before the build because a panel takes its suffixes and bounds at that
        // moment and does not adjust them later.
        rig.pScene->SetUnits(nUnits, false);
        const auto pTool = MakeTool(rig, *c.pKeys);
        pTool->Activate();
        // The capture starts after activation, so messages of the tool's own start do not count
        // and what is checked below comes from building and inspecting the panel.
        xgm::DebugOutputCapture debug(xgm::DebugOutputCapture::Threads::CallingThread);
        // The parent owns the panel through Qt and is declared after the rig and the tool. It is
        // therefore destroyed first, and the panel goes away while the tool it was built for still
        // exists.
        QWidget parent;
        fcStandardToolProperties* pPanel = c.build(pTool, &parent);
        ASSERT_NE(pPanel, nullptr);
        EXPECT_EQ(pPanel->parentWidget(), &parent);
        EXPECT_EQ(DescribePanel(*pPanel), c.sPanel);
        // A spec only describes a row. This loop makes sure that a widget was really created for
        // each of them, spacers and labels included, since the text comparison alone would not
        // notice an empty pointer.
        for (const auto& pSpec : pPanel->GetParamWidgets()) {
            EXPECT_NE(pSpec->m_pWidget, nullptr) << DescribeRow(*pSpec);
        }
        EXPECT_EQ(RowsOf(*pPanel), c.rows(nUnits));
        // Filling the widgets with the tool's values must not write those values back. One stray
        // change signal during the build would leave an entry in this log.
        EXPECT_EQ(pTool->TakeCalls(), Calls());
        EXPECT_EQ(debug.Text(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Panels, TransformPanelGoldenTest, ::testing::ValuesIn(GoldenCases),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) { return info.param.pName; });

// Row numbers count labels and spacers. at() throws for a number past the end, so a panel that
// lost a row fails the test instead of reading out of bounds.
QWidget* WidgetOf(const fcStandardToolProperties& panel, size_t nRow)
{
    return panel.GetParamWidgets().at(nRow)->m_pWidget.data();
}

// Gives null when the row is not a drop-down, so callers assert on the result before using it.
QCustomCombobox* ComboOf(const fcStandardToolProperties& panel, size_t nRow)
{
    return qobject_cast<QCustomCombobox*>(WidgetOf(panel, nRow));
}

// ---- predicates, drop-down ids, refreshes -----------------------------------------------------

TEST_F(TransformPanelBuildersTest, AddTubeEnablesOnlyTheSettingsOfTheChosenType)
{
    // Rows: 7 Dir Constraint, 9 Radius, 10 Tangent Len, 11 Collision Radius,
    // 12 Length Scale, 13 Solve Steps, 14 End Radius.
    const size_t aRows[] = {7, 9, 10, 11, 12, 13, 14};
    struct Case
    {
        int nType;
        std::vector<bool> vEnabled;
    };
    // The flags follow the order of aRows. Direction needs type 0 or 1, tangent length 2 or 3,
    // collision radius 4 or 5, and the last two solver settings type 5 alone; both radii are
    // always on. For type 4 only Radius, Collision Radius and End Radius remain enabled.
    const Case cases[] = {
        {0, {true, true, false, false, false, false, true}}, {1, {true, true, false, false, false, false, true}},
        {2, {false, true, true, false, false, false, true}}, {3, {false, true, true, false, false, false, true}},
        {4, {false, true, false, true, false, false, true}}, {5, {false, true, false, true, true, true, true}},
    };
    ManagerRig rig;
    const auto pTool = MakeTool(rig, CurveHandleKeys);
    QWidget parent;
    fcStandardToolProperties* pPanel = fcPropertiesBarBuilder::BuildICurveHandleProperties(pTool, &parent);
    // The same panel runs through all six types, so rows have to switch off again as well as on.
    // Direction, for example, is enabled for types 0 and 1 and must be disabled once type 2 is
    // set.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nType);
        // Assigning the map stands for a change made by the tool and leaves no log entry. The
        // notification then makes the panel evaluate its predicates again, and the check after the
        // loop shows that this refresh wrote nothing.
        pTool->m_Ints[fc::CurveHandleTool::kCurveType] = c.nType;
        pTool->GetParameterSet()->NotifyGroupChanged(fc::CurveHandleTool::ParameterGroup);
        std::vector<bool> vEnabled;
        for (size_t nRow : aRows) vEnabled.push_back(WidgetOf(*pPanel, nRow)->isEnabled());
        EXPECT_EQ(vEnabled, c.vEnabled);
    }
    EXPECT_EQ(pTool->TakeCalls(), Calls());

    // Without an integer "curveType" the five dependent rows are disabled.
    const auto pPlain =
        MakeTool(rig, {{fc::CurveHandleTool::ParameterGroup}, {FloatKey(fc::CurveHandleTool::kStartRadiusWorld)}});
    // The panel is built although most of its keys are not registered on this tool. The first
    // panel stays a child of the same parent until the test ends.
    pPanel = fcPropertiesBarBuilder::BuildICurveHandleProperties(pPlain, &parent);
    std::vector<bool> vEnabled;
    for (size_t nRow : aRows) vEnabled.push_back(WidgetOf(*pPanel, nRow)->isEnabled());
    // Radius and End Radius have no predicate and stay enabled, End Radius even without its key on
    // the tool. The other five compare against a type that cannot be read, which counts as no
    // match.
    EXPECT_EQ(vEnabled, (std::vector<bool>{false, true, false, false, false, false, true}));
}

TEST_F(TransformPanelBuildersTest, AttractAccuracyAndRegularityFollowRemeshing)
{
    ManagerRig rig;
    const auto pTool = MakeTool(rig, AttractKeys);
    QWidget parent;
    fcStandardToolProperties* pPanel = fcPropertiesBarBuilder::BuildIAttractToTargetProperties(pTool, &parent);
    // The sequence off, on, off covers both directions of the change on one panel. Row 2, the
    // offset, has no predicate and must stay enabled throughout.
    for (bool bRefine : {false, true, false}) {
        SCOPED_TRACE(bRefine);
        pTool->m_Bools[fc::IAttractToTarget::kEnableRefinement] = bRefine;
        pTool->GetParameterSet()->NotifyGroupChanged(fc::IAttractToTarget::GetParameterGroupName());
        EXPECT_EQ(WidgetOf(*pPanel, 0)->isEnabled(), bRefine);
        EXPECT_EQ(WidgetOf(*pPanel, 1)->isEnabled(), bRefine);
        EXPECT_TRUE(WidgetOf(*pPanel, 2)->isEnabled());
    }
    // Missing, it counts as off.
    const auto pPlain =
        MakeTool(rig, {{fc::IAttractToTarget::GetParameterGroupName()},
                       {FloatKey(fc::IAttractToTarget::kDensity), FloatKey(fc::IAttractToTarget::kSmooth)}});
    // Neither the remeshing switch nor the offset key is registered on this tool. The builder
    // still returns a panel, and the predicate takes the absent switch as false.
    pPanel = fcPropertiesBarBuilder::BuildIAttractToTargetProperties(pPlain, &parent);
    EXPECT_FALSE(WidgetOf(*pPanel, 0)->isEnabled());
    EXPECT_FALSE(WidgetOf(*pPanel, 1)->isEnabled());
    EXPECT_EQ(pTool->TakeCalls(), Calls());
}

TEST_F(TransformPanelBuildersTest, AlignListsBasePointFirstAndEachRowWritesItsOwnId)
{
    ManagerRig rig;
    const auto pTool = MakeTool(rig, AlignKeys);
    // The source is set to id 1 before the build so that the drop-down has to start on Center
    // Point, which is not its first entry. A widget that merely showed entry 0 would fail below.
    pTool->m_Ints[fc::IAlign::kSourceType] = 1;
    QWidget parent;
    fcStandardToolProperties* pPanel = fcPropertiesBarBuilder::BuildIAlignProperties(pTool, &parent);
    // Row 0 is the "Source" label, so the drop-down is row 1.
    QCustomCombobox* pSource = ComboOf(*pPanel, 1);
    ASSERT_NE(pSource, nullptr);
    ASSERT_EQ(pSource->count(), 5);
    // The golden row lists Center Point first, but the widget shows Base Point at the top. Each
    // visible entry must therefore carry its own id: if ids were taken from the builder's order,
    // picking entry 0 would write 1 instead of 0.
    EXPECT_EQ(pSource->item(0)->text(), QString("Base Point"));
    EXPECT_EQ(pSource->item(1)->text(), QString("Center Point"));
    EXPECT_EQ(pSource->text(), QString("Center Point"));

    // One choice by the user gives exactly two log entries in this order: the new value, then a
    // checkpoint for the group. The value has to be in place before the checkpoint is recorded.
    pSource->setCurrentIndex(0);
    EXPECT_EQ(pTool->TakeCalls(), (Calls{std::string(fc::IAlign::kSourceType) + "=0",
                                         row::Checkpoint(fc::IAlign::GetParameterGroupName())}));
    EXPECT_EQ(pTool->m_Ints[fc::IAlign::kSourceType], 0);
    // The refresh goes the other way, from the id stored in the tool back to the entry text. Id 0
    // must lead to Base Point, and the same round is then repeated for id 1.
    pTool->GetParameterSet()->NotifyGroupChanged(fc::IAlign::GetParameterGroupName());
    EXPECT_EQ(pSource->text(), QString("Base Point"));
    pSource->setCurrentIndex(1);
    EXPECT_EQ(pTool->TakeCalls(), (Calls{std::string(fc::IAlign::kSourceType) + "=1",
                                         row::Checkpoint(fc::IAlign::GetParameterGroupName())}));
    pTool->GetParameterSet()->NotifyGroupChanged(fc::IAlign::GetParameterGroupName());
    EXPECT_EQ(pSource->text(), QString("Center Point"));
    // TakeCalls empties the log, so this covers just the last refresh: selecting the entry that
    // matches the tool's value must not count as a new choice and write it again.
    EXPECT_EQ(pTool->TakeCalls(), Calls());
}

TEST_F(TransformPanelBuildersTest, DropSolidRefreshesOnDecalChangesAndKeepsItsBuildTimeBounds)
{
    ManagerRig rig;
    const auto pTool = MakeTool(rig, DropSolidKeys);
    QWidget parent;
    fcStandardToolProperties* pPanel = fcPropertiesBarBuilder::BuildIDragDropSolidProperties(pTool, &parent);
    QToggleBox* pFlip = qobject_cast<QToggleBox*>(WidgetOf(*pPanel, 2));
    ASSERT_NE(pFlip, nullptr);
    EXPECT_FALSE(pFlip->isChecked());
    pTool->m_Bools[fc::IDragDropSolid::kFlip] = true;
    // The flip value belongs to the drop interface, but only the decal group is notified. The
    // toggle can follow only if the panel listens to that second group as well.
    pTool->GetParameterSet()->NotifyGroupChanged(fc::IDecal::GetParameterGroupName());
    EXPECT_TRUE(pFlip->isChecked());
    EXPECT_EQ(pTool->TakeCalls(), Calls());

    // A later change of units and scale leaves the panel as built.
    const Rows vBuilt = RowsOf(*pPanel);
    rig.pScene->SetUnits(2, false);
    xgm::XForm3d transform;
    // The scene-to-world factor is the inverse of this scale, so 0.25 gives 4, compared with the
    // factor 1 that the golden table assumes. Units and factor both change here, and either could
    // alter the rows of a fresh panel.
    transform.SetScale(Wm4::Vector3d(0.25, 0.25, 0.25));
    rig.pScene->SetSceneTransform(transform);
    pTool->GetParameterSet()->NotifyGroupChanged(fc::IDragDropSolid::GetParameterGroupName());
    // A notification refreshes values, not bounds or suffixes. The specs must read exactly as they
    // did when the panel was built.
    EXPECT_EQ(RowsOf(*pPanel), vBuilt);
    // A new panel follows the scene.
    QWidget other;
    // The same tool is used again, so the difference can only come from the scene. This also
    // proves that the change above was large enough to matter, without which the previous check
    // would mean little.
    EXPECT_NE(RowsOf(*fcPropertiesBarBuilder::BuildIDragDropSolidProperties(pTool, &other)), vBuilt);
}

TEST_F(TransformPanelBuildersTest, DropSolidInASmallScaleSceneGetsRangesAndKeepsTheToolsValues)
{
    ManagerRig rig;
    xgm::XForm3d transform;
    transform.SetScale(Wm4::Vector3d(10.0, 10.0, 10.0));  // scene-to-world 0.1
    rig.pScene->SetSceneTransform(transform);
    // Checks the premise of the test: a scene scaled by 10 has the factor 1 / 10 = 0.1. If this
    // did not hold, the range checks below would pass without testing a small factor.
    ASSERT_NEAR(rig.pManager->GetSceneToWorldScale(), 0.1, 1e-9);
    const auto pTool = MakeTool(rig, DropSolidKeys);
    // Both numbers are exact in binary, so they can be compared with == at the end. The offset of
    // -0.75 lies outside the -0.25..0.25 slider range that the golden table gives for factor 1, so
    // it is a value a clamping slider would change.
    pTool->m_Floats[fc::IDecal::kRadiusWorld] = 2.5f;
    pTool->m_Floats[fc::IDragDropSolid::kOffsetWorld] = -0.75f;
    QWidget parent;
    fcStandardToolProperties* pPanel = fcPropertiesBarBuilder::BuildIDragDropSolidProperties(pTool, &parent);
    for (size_t nRow : {0u, 1u}) {
        // Rows 0 and 1 are the two sliders of this panel according to its golden table, which is
        // what makes the unchecked cast valid.
        const auto& slider = static_cast<const ToolParamSliderBar&>(*pPanel->GetParamWidgets().at(nRow));
        // The bounds are derived from the scene factor, so a small factor could make the lower end
        // meet or pass the upper one. The comparison is strict because a slider with equal ends
        // has no travel.
        EXPECT_LT(slider.m_fMin, slider.m_fMax) << nRow;
        EXPECT_LT(slider.m_fShownMin, slider.m_fShownMax) << nRow;
    }
    // Both groups are notified because either one refreshes the sliders. Reading a value into a
    // slider must not send a clamped version back, so the log stays empty and the tool's numbers
    // stay as set.
    pTool->GetParameterSet()->NotifyGroupChanged(fc::IDragDropSolid::GetParameterGroupName());
    pTool->GetParameterSet()->NotifyGroupChanged(fc::IDecal::GetParameterGroupName());
    EXPECT_EQ(pTool->TakeCalls(), Calls());
    EXPECT_EQ(pTool->m_Floats[fc::IDecal::kRadiusWorld], 2.5f);
    EXPECT_EQ(pTool->m_Floats[fc::IDragDropSolid::kOffsetWorld], -0.75f);
}

TEST_F(TransformPanelBuildersTest, DimensionSetDisplaysAreAlwaysDisabled)
{
    ManagerRig rig;
    const auto pTool = MakeTool(rig, DimensionSetKeys);
    QWidget parent;
    fcStandardToolProperties* pPanel = fcPropertiesBarBuilder::BuildIDimensionSetProperties(pTool, &parent);
    // Row 1 is the target length the user types. Rows 2, 4 and 5 are the real length and the two
    // deviations, shown but never editable; row 3 is a spacer and is skipped.
    EXPECT_TRUE(WidgetOf(*pPanel, 1)->isEnabled());
    EXPECT_FALSE(WidgetOf(*pPanel, 2)->isEnabled());
    EXPECT_FALSE(WidgetOf(*pPanel, 4)->isEnabled());
    EXPECT_FALSE(WidgetOf(*pPanel, 5)->isEnabled());
}

// ---- the transform aliases on the real tool ---------------------------------------------------

constexpr unsigned kTransformSOTool = fc::ToolTypeId::TransformSO;

/// A scene UI context whose input handler binds the transform UI to the
/// active transform tool on a box 2 x 4 x 6; the tool also gets the vector
/// parameters the translation rows edit.
struct TransformRig
{
    // The order matters: settings first, then the context and its manager, then the tool builder
    // and its UI, then the box, and the activation last. The activation uses everything before it.
    // Tests need only check pUI, since it stays null if any step towards the tool fails.
    TransformRig()
    {
        // Config is one object for the whole process, so values left by an earlier test would
        // still apply. They are set before the context starts and the tool is made, so each rig
        // begins from the same state.
        Config* pConfig = Config::GetInstance();
        pConfig->SetEnableTransformSnapping(false);
        pConfig->SetTransformFrameType(100);
        pContext->Initialize();
        pManager = pContext->GetToolManager();
        pManager->GetToolRegistry()->ReserveID(kTransformSOTool);
        pManager->GetToolRegistry()->RegisterBuilder(kTransformSOTool, std::make_shared<fc::TransformSOToolBuilder>());
        // The UI is registered under the same type id as the tool and before the activation, so
        // the input handler already knows it when the tool becomes active and can bind the two.
        pContext->GetToolManagerInputHandler()->RegisterToolUI(kTransformSOTool,
                                                               std::make_shared<fc::TransformSOToolUI>());
        auto pBox = fc::test::MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(2, 4, 6));
        pContext->GetScene()->AddSceneObject(pBox, true);
        // The tool acts on the current selection, so the box has to be in the scene before this
        // call. The cast gives null if the manager returned no tool or one of another class.
        pTool = std::dynamic_pointer_cast<fc::TransformSOTool>(
            pManager->ActivateTool(kTransformSOTool, pContext->GetScene()->GetSelection(), nullptr, nullptr, false));
        // The fatal GoogleTest assertions cannot be used in a constructor. The rig therefore
        // returns early with pUI still null and leaves it to each test to assert on that.
        if (pTool == nullptr) return;
        pUI = TransformParamAliases::FindTransformUI(pTool);
    }
    // The tool's own world-unit vectors ("translationWorld", "originWorld").
    Wm4::Vector3f Vector(const char* pKey) const
    {
        // Starts from numbers that no test expects, so a vector that was not filled in shows up as
        // a clear mismatch and not as a plausible zero.
        Wm4::Vector3f v(-99.0f, -99.0f, -99.0f);
        pTool->GetParameterSet()->GetVector3fValue(pKey, v);
        return v;
    }
    // The origin of the tool's base frame, where "originWorld" starts.
    Wm4::Vector3f BaseOrigin() const { return pTool->ITransformable_GetBaseFrame().GetOrigin(); }
    // The context is shut down while the members still hold the manager, the tool and the UI. They
    // are released after this body, in reverse order of declaration: UI, tool, manager, context.
    ~TransformRig() { pContext->Shutdown(); }

    Wm4::Vector3f Scale() const { return pTool->ITransformable_GetScale(); }

    std::shared_ptr<fc::SceneUIContext> pContext = std::make_shared<fc::SceneUIContext>("Fennic");
    std::shared_ptr<fc::ToolManager> pManager;
    std::shared_ptr<fc::TransformSOTool> pTool;
    std::shared_ptr<fc::TransformSOToolUI> pUI;
};

// A counter-clockwise turn about Z by an angle in radians, with the entries given row by row. For
// a quarter turn the rows are (0, -1, 0), (1, 0, 0) and (0, 0, 1), so X is carried to Y.
Wm4::Matrix3f RotationZ(float fAngle)
{
    return Wm4::Matrix3f(std::cos(fAngle), -std::sin(fAngle), 0.0f, std::sin(fAngle), std::cos(fAngle), 0.0f, 0.0f,
                         0.0f, 1.0f);
}

TEST_F(TransformPanelBuildersTest, RotationEntriesShowAndTakeDegreesOfTheEulerSplit)
{
    TransformRig rig;
    ASSERT_NE(rig.pUI, nullptr);
    const float fPi = 4.0f * std::atan(1.0f);
    // The rotation is set on the tool in radians, past the aliases, so that reading and writing
    // are tested apart: here the alias only reads and must turn pi / 2 into 90.
    rig.pTool->ITransformable_SetRotation(RotationZ(fPi / 2.0f));
    TransformRotateToolParamAlias rotateZ(2), rotateX(0);
    // The start value of -1 is none of the expected results, so an alias that leaves the output
    // untouched is caught.
    float fValue = -1.0f;
    rotateZ.GetValue(rig.pTool, TransformParamAliases::kRotateZ, fValue);
    EXPECT_NEAR(fValue, 90.0f, 1e-4f);
    rotateX.GetValue(rig.pTool, TransformParamAliases::kRotateX, fValue);
    EXPECT_NEAR(fValue, 0.0f, 1e-4f);

    // Writing one angle keeps the other two. X and Y are zero here, so the result must be a pure Z
    // rotation by 45 degrees that replaces the earlier 90 and is not added to it.
    rotateZ.SetValue(rig.pTool, TransformParamAliases::kRotateZ, 45.0f);
    const Wm4::Matrix3f mExpected = RotationZ(fPi / 4.0f);
    const Wm4::Matrix3f mRotation = rig.pTool->ITransformable_GetRotation();
    // The matrix converts to a pointer to its nine floats. All of them are compared, so a stray
    // turn about another axis cannot go unnoticed.
    for (int i = 0; i < 9; ++i) {
        EXPECT_NEAR(static_cast<const float*>(mRotation)[i], static_cast<const float*>(mExpected)[i], 1e-6f) << i;
    }

    // The split of a composed rotation gives its angles back, also at the
    // gimbal poles.
    const float aAngles[][3] = {{0.3f, -0.5f, 1.2f}, {-2.0f, 0.1f, 3.0f}, {0.4f, fPi / 2.0f, 0.0f}};
    // The first two triples keep y between -pi/2 and pi/2, where the split is unique. At y = pi/2
    // only a combination of x and z is determined, so countless pairs describe the same matrix.
    // The triple with z = 0 asks the split to put the whole angle into x, here 0.4.
    for (const auto& a : aAngles) {
        float r[9], x, y, z;
        TransformParamAliases::ComposeEulerXYZ(a[0], a[1], a[2], r);
        TransformParamAliases::SplitEulerXYZ(r, x, y, z);
        // The tolerance is wide because of the pole: there the sine of y is 1, and an error of
        // 1e-7 in it shifts the angle by about the square root of 2e-7, or 4.5e-4.
        EXPECT_NEAR(x, a[0], 1e-3f);
        EXPECT_NEAR(y, a[1], 1e-3f);
        EXPECT_NEAR(z, a[2], 1e-3f);
    }
}

// The uniform switch is an object of its own that the scale and size aliases hold by pointer and
// ask on every write. Toggling it thus changes the behaviour of aliases that already exist, and it
// has to outlive them.
TEST_F(TransformPanelBuildersTest, UniformScaleTiesTheScaleAndSizeEntries)
{
    TransformRig rig;
    ASSERT_NE(rig.pUI, nullptr);
    TransformUniformScaleAlias uniform;
    EXPECT_TRUE(uniform.Evaluate(rig.pTool));
    TransformScaleToolParamAlias scaleX(0, &uniform);
    // The alias is for X alone, but with the switch on by default the value goes to all three
    // axes.
    scaleX.SetValue(rig.pTool, TransformParamAliases::kScaleX, 2.0f);
    EXPECT_EQ(rig.Scale(), Wm4::Vector3f(2.0f, 2.0f, 2.0f));
    uniform.SetValue(rig.pTool, TransformParamAliases::kUniformScale, false);
    TransformScaleToolParamAlias scaleY(1, &uniform);
    // With the switch off only Y changes, from (2, 2, 2) to (2, 3, 2). The X and Z values written
    // earlier have to survive.
    scaleY.SetValue(rig.pTool, TransformParamAliases::kScaleY, 3.0f);
    EXPECT_EQ(rig.Scale(), Wm4::Vector3f(2.0f, 3.0f, 2.0f));
    // Without a uniform test only the axis changes.
    TransformScaleToolParamAlias scaleZ(2, nullptr);
    scaleZ.SetValue(rig.pTool, TransformParamAliases::kScaleZ, 5.0f);
    EXPECT_EQ(rig.Scale(), Wm4::Vector3f(2.0f, 3.0f, 5.0f));

    // Sizes: the box is 2 x 4 x 6 times the scale.
    rig.pTool->ITransformable_SetScale(Wm4::Vector3f(1.0f, 1.0f, 1.0f));
    uniform.SetValue(rig.pTool, TransformParamAliases::kUniformScale, true);
    WorldDimensionToolParamAlias sizeY(1, &uniform);
    float fSize = -1.0f;
    sizeY.GetValue(rig.pTool, TransformParamAliases::kDimensionY, fSize);
    ASSERT_NEAR(fSize, 4.0f, 1e-5f);
    // The nearest float to 4 + 5e-7 is one step above 4, so the written size really differs from
    // the current one. Taken literally it would give a scale of about 1.0000001; the exact
    // comparison with 1 shows that so small a change is dropped.
    sizeY.SetValue(rig.pTool, TransformParamAliases::kDimensionY, fSize + 5e-7f);
    EXPECT_EQ(rig.Scale(), Wm4::Vector3f(1.0f, 1.0f, 1.0f));
    // A size is turned into a factor on the current scale: 8 / 4 = 2. The uniform switch then
    // applies that factor to every axis, not just to Y.
    sizeY.SetValue(rig.pTool, TransformParamAliases::kDimensionY, 8.0f);
    EXPECT_NEAR(rig.Scale()[0], 2.0f, 1e-5f);
    EXPECT_NEAR(rig.Scale()[1], 2.0f, 1e-5f);
    EXPECT_NEAR(rig.Scale()[2], 2.0f, 1e-5f);
    uniform.SetValue(rig.pTool, TransformParamAliases::kUniformScale, false);
    WorldDimensionToolParamAlias sizeX(0, &uniform);
    sizeX.GetValue(rig.pTool, TransformParamAliases::kDimensionX, fSize);
    // The box is 2 wide and the X scale is 2, so the size read is 4 and the size written is 8.
    // That doubles the X scale from 2 to 4, while Y stays at 2 because the switch is off.
    sizeX.SetValue(rig.pTool, TransformParamAliases::kDimensionX, 2.0f * fSize);
    EXPECT_NEAR(rig.Scale()[0], 4.0f, 1e-5f);
    EXPECT_NEAR(rig.Scale()[1], 2.0f, 1e-5f);
}

// The translation rows can edit either of two vectors of the tool. Each case sets both snapping
// flags, writes Y and then checks the vector that should have received it; only with both flags on
// is that the origin.
TEST_F(TransformPanelBuildersTest, TranslationEditsTheOriginOnlyUnderAbsoluteSnapping)
{
    TransformRig rig;
    ASSERT_NE(rig.pUI, nullptr);
    TransformTranslateToolParamAlias translateY(1);
    struct Case
    {
        bool bSnap;
        bool bAbsolute;
        const char* pKey;
    };
    const Case cases[] = {{false, false, fc::ITransformable::kTranslationWorld},
                          {true, false, fc::ITransformable::kTranslationWorld},
                          {false, true, fc::ITransformable::kTranslationWorld},
                          {true, true, fc::ITransformable::kOriginWorld}};
    float fValue = 1.0f;
    // The value grows by one before each write, so the four cases use 2, 3, 4 and 5. A number left
    // over from an earlier case can therefore not pass for the new one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pKey);
        rig.pUI->SetSnappingEnabled(c.bSnap);
        rig.pUI->SetAbsoluteSnapping(c.bAbsolute);
        // Clears what the previous case wrote, so that the unedited X and Z components are known:
        // zero for the translation, and those of the base frame for the origin.
        rig.pTool->ITransformable_SetTranslation(Wm4::Vector3f::ZERO);
        const Wm4::Vector3f vOrigin = rig.BaseOrigin();
        fValue += 1.0f;
        translateY.SetValue(rig.pTool, TransformParamAliases::kTranslateY, fValue);
        // Y is written, x and z stay: of the translation, or of the origin.
        const bool bOrigin = std::string(c.pKey) == fc::ITransformable::kOriginWorld;
        // For the origin the untouched components come from the base frame and need not be zero.
        // An alias that wrote a fresh vector with just Y filled in would fail here whenever they
        // are not.
        const Wm4::Vector3f vExpected = bOrigin ? Wm4::Vector3f(vOrigin.X(), fValue, vOrigin.Z())
                                                : Wm4::Vector3f(0.0f, fValue, 0.0f);
        EXPECT_EQ(rig.Vector(c.pKey), vExpected);
        float fRead = 0.0f;
        // Reading must choose the same vector as writing did, otherwise the entry would show a
        // different number from the one just typed.
        translateY.GetValue(rig.pTool, TransformParamAliases::kTranslateY, fRead);
        EXPECT_EQ(fRead, fValue);
    }
}

TEST_F(TransformPanelBuildersTest, OnlyRotationAndScaleAliasesWorkWhileTheToolIsInactive)
{
    TransformRig rig;
    ASSERT_NE(rig.pUI, nullptr);
    rig.pUI->SetSnappingEnabled(true);
    rig.pUI->SetAbsoluteSnapping(false);
    // The step is remembered while the tool is still active, as the reference for the ignored
    // write further down.
    const double fStep = rig.pUI->GetSnapStepSize();
    rig.pTool->Deactivate();
    // The UI can still be found after deactivation. The refusals below are therefore due to the
    // inactive tool and not to a failed lookup of the UI.
    ASSERT_EQ(TransformParamAliases::FindTransformUI(rig.pTool), rig.pUI);

    // Three different aliases read into this one variable without a reset. It keeps the value -7
    // only if none of them touches its output.
    float f = -7.0f;
    TransformTranslateToolParamAlias(0).SetValue(rig.pTool, TransformParamAliases::kTranslateX, 3.0f);
    EXPECT_EQ(rig.Vector(fc::ITransformable::kTranslationWorld), Wm4::Vector3f::ZERO);
    TransformTranslateToolParamAlias(0).GetValue(rig.pTool, TransformParamAliases::kTranslateX, f);
    WorldDimensionToolParamAlias(0, nullptr).GetValue(rig.pTool, TransformParamAliases::kDimensionX, f);
    TransformSnapStepSizeToolParamAlias().GetValue(rig.pTool, TransformParamAliases::kSnapStep, f);
    EXPECT_EQ(f, -7.0f);
    // The box is 2 wide, so a size of 20 would mean a scale of 10 if it were accepted. The scale
    // must remain exactly 1.
    WorldDimensionToolParamAlias(0, nullptr).SetValue(rig.pTool, TransformParamAliases::kDimensionX, 20.0f);
    EXPECT_EQ(rig.Scale(), Wm4::Vector3f(1.0f, 1.0f, 1.0f));
    TransformSnapStepSizeToolParamAlias().SetValue(rig.pTool, TransformParamAliases::kSnapStep, 0.5f);
    EXPECT_EQ(rig.pUI->GetSnapStepSize(), fStep);
    // Snapping was switched on above, so an alias that did read the state would set this to true.
    bool b = false;
    TransformWidgetSnapToggleAlias().GetValue(rig.pTool, TransformParamAliases::kSnapEnabled, b);
    EXPECT_FALSE(b);
    // Both writes ask for the opposite of the current state, snapping off and absolute on. The two
    // checks below can therefore tell an ignored write from one that happened to change nothing.
    TransformWidgetSnapToggleAlias().SetValue(rig.pTool, TransformParamAliases::kSnapEnabled, false);
    TransformWidgetSnapToggleAlias().SetValue(rig.pTool, TransformParamAliases::kAbsoluteSnapEnabled, true);
    EXPECT_TRUE(rig.pUI->IsSnappingEnabled());
    EXPECT_FALSE(rig.pUI->IsAbsoluteSnappingEnabled());

    // Rotation and scale have no activity test of their own: they hand the
    // value to the tool, whose setters ignore it while it is inactive and
    // take it once it is active again.
    TransformScaleToolParamAlias(2, nullptr).SetValue(rig.pTool, TransformParamAliases::kScaleZ, 3.0f);
    EXPECT_EQ(rig.Scale(), Wm4::Vector3f(1.0f, 1.0f, 1.0f));
    // The same scale write is repeated after activation and now takes effect, with 3 on Z only
    // because no uniform test was passed. The value refused before was not stored for later; it
    // has to be sent again.
    rig.pTool->Activate();
    TransformScaleToolParamAlias(2, nullptr).SetValue(rig.pTool, TransformParamAliases::kScaleZ, 3.0f);
    EXPECT_EQ(rig.Scale(), Wm4::Vector3f(1.0f, 1.0f, 3.0f));
    TransformRotateToolParamAlias(2).SetValue(rig.pTool, TransformParamAliases::kRotateZ, 90.0f);
    TransformRotateToolParamAlias(2).GetValue(rig.pTool, TransformParamAliases::kRotateZ, f);
    EXPECT_NEAR(f, 90.0f, 1e-4f);
}

TEST_F(TransformPanelBuildersTest, TransformPanelSnappingRowsFollowSnappingAndUniformStartsOn)
{
    TransformRig rig;
    ASSERT_NE(rig.pUI, nullptr);
    rig.pUI->SetSnappingEnabled(false);
    QWidget parent;
    fcStandardToolProperties* pPanel = fcPropertiesBarBuilder::BuildITransformableProperties(rig.pTool, &parent);
    // Pins the number of rows, since the checks below address them by position. A row added or
    // removed in the builder stops the test here and not at a confusing cast.
    ASSERT_EQ(pPanel->GetParamWidgets().size(), 22u);
    auto* pUniform = qobject_cast<QToggleBox*>(WidgetOf(*pPanel, 17));
    ASSERT_NE(pUniform, nullptr);
    EXPECT_TRUE(pUniform->isChecked());
    // The snapping switch itself must stay enabled while snapping is off, or it could never be
    // turned on again. The absolute switch and the step depend on it and start disabled.
    EXPECT_TRUE(WidgetOf(*pPanel, 19)->isEnabled());
    EXPECT_FALSE(WidgetOf(*pPanel, 20)->isEnabled());
    EXPECT_FALSE(WidgetOf(*pPanel, 21)->isEnabled());

    // Snapping switched on through its row enables the other two.
    auto* pSnap = qobject_cast<QToggleBox*>(WidgetOf(*pPanel, 19));
    ASSERT_NE(pSnap, nullptr);
    // Changing the toggle sends the value through its alias to the tool UI, where the snapping
    // state lives; the next check reads it from there.
    pSnap->setChecked(true);
    EXPECT_TRUE(rig.pUI->IsSnappingEnabled());
    // The dependent rows are checked after a notification of the group, which makes the panel
    // evaluate their predicates against the new state of the UI.
    rig.pTool->GetParameterSet()->NotifyGroupChanged(fc::ITransformable::InterfaceName());
    EXPECT_TRUE(WidgetOf(*pPanel, 20)->isEnabled());
    EXPECT_TRUE(WidgetOf(*pPanel, 21)->isEnabled());

    // Typing 2 into scale X with uniform scaling on scales all three axes.
    auto* pScaleX = qobject_cast<QNumericLineEditWithLabel*>(WidgetOf(*pPanel, 11));
    ASSERT_NE(pScaleX, nullptr);
    // setText only fills the field; the Return key is what commits the entry, as it would for a
    // user. The panel's own uniform switch is still on, so the X entry scales Y and Z too.
    pScaleX->lineEdit()->setText(QStringLiteral("2"));
    QTest::keyClick(pScaleX->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(rig.Scale(), Wm4::Vector3f(2.0f, 2.0f, 2.0f));

    // Switched off, the switch comes back on in the next panel.
    pUniform->setChecked(false);
    pPanel = fcPropertiesBarBuilder::BuildITransformableProperties(rig.pTool, &parent);
    pUniform = qobject_cast<QToggleBox*>(WidgetOf(*pPanel, 17));
    ASSERT_NE(pUniform, nullptr);
    EXPECT_TRUE(pUniform->isChecked());
}

// ---- translation and the dispatcher -----------------------------------------------------------

/// Translates every text of the builders to "T:" and the text.
class MarkingTranslator : public QTranslator
{
public:
    // No translation file is loaded, so the base class would report this translator as empty. The
    // override makes Qt treat it as one that has texts.
    bool isEmpty() const override { return false; }
    QString translate(const char* pContext, const char* pSource, const char*, int) const override
    {
        // A null string tells Qt that this translator has no entry, and the search goes on until
        // the source text is used. Texts of other contexts thus stay as they are, and the prefix
        // marks just what the builders pass through their own context.
        if (QLatin1String(pContext) != QLatin1String("fcPropertiesBarBuilder")) return QString();
        return QStringLiteral("T:") + QString::fromUtf8(pSource);
    }
};

// A text with the "T:" prefix went through translation, and one without it was used as written.
// The Attract title serves as the control: it shows that the translator was active, so the
// unmarked texts are really untranslated.
TEST_F(TransformPanelBuildersTest, PlaneCutAlignToTargetAndFixedBoundaryStayEnglish)
{
    ManagerRig rig;
    MarkingTranslator translator;
    // The translator has to be in place before the panels are built, because texts are looked up
    // during the build. It is removed before the checks, and titles that were marked keep their
    // prefix.
    QCoreApplication::installTranslator(&translator);
    QWidget parent;
    fcStandardToolProperties* pCut =
        fcPropertiesBarBuilder::BuildISurfaceCutProperties(MakeTool(rig, SurfaceCutKeys), &parent);
    fcStandardToolProperties* pAlign =
        fcPropertiesBarBuilder::BuildIAlignToTargetProperties(MakeTool(rig, AlignToTargetKeys), &parent);
    fcStandardToolProperties* pFace =
        fcPropertiesBarBuilder::BuildIFaceTransformProperties(MakeTool(rig, FaceTransformKeys), &parent);
    fcStandardToolProperties* pAttract =
        fcPropertiesBarBuilder::BuildIAttractToTargetProperties(MakeTool(rig, AttractKeys), &parent);
    QCoreApplication::removeTranslator(&translator);

    EXPECT_EQ(pCut->GetTitle(), QString("Plane Cut"));
    EXPECT_EQ(RowsOf(*pCut).at(1), row::Mode(fc::ISurfaceCut::kCutType, "Type") +
                                       " 0=Cut (Discard Half) 1=Slice (Keep Both) 4=Slice Groups");
    EXPECT_EQ(pAlign->GetTitle(), QString("Align To Target"));
    EXPECT_EQ(pAlign->GetParamWidgets().at(1)->m_sLabel, QString("Error Tolerance"));
    EXPECT_EQ(pFace->GetTitle(), QString("T:Face Transform"));
    // The two rows of this panel differ: the first label is translated and the second is not. Both
    // are pinned, so passing the second through translation would change this result.
    EXPECT_EQ(pFace->GetParamWidgets().at(0)->m_sLabel, QString("T:Shared Frame"));
    EXPECT_EQ(pFace->GetParamWidgets().at(1)->m_sLabel, QString("Fixed Boundary"));
    EXPECT_EQ(pAttract->GetTitle(), QString("T:Attract"));
}

/// A fake tool of a type.
class TypedTool : public KeyedTool
{
public:
    TypedTool(int nType, const KeySet& keys) : KeyedTool(keys), m_nType(nType) {}
    // The type code is what the UI manager uses to choose the panels of a tool, so overriding it
    // is enough for one fake class to stand in for every tool of the dispatch table.
    int GetType() const override { return m_nType; }

private:
    int m_nType;
};

// Lists the titles of the standard panels that the UI manager creates for a tool, in layout order.
// No section widget at all and a section without standard panels both give an empty list.
std::vector<std::string> SectionPanels(const std::shared_ptr<fc::Tool>& pTool, QWidget* pParent)
{
    std::vector<std::string> vPanels;
    // The unique_ptr deletes the section when the function returns although it has a parent. Qt
    // allows this: a deleted child removes itself from its parent, so it is not deleted a second
    // time.
    std::unique_ptr<QWidget> pSection(fc::UIManager::GetInstance()->CreateToolPropertiesWidget(pTool, pParent));
    if (pSection == nullptr) return vPanels;
    for (int i = 0; i < pSection->layout()->count(); ++i) {
        // An item that is no widget gives a null pointer, and qobject_cast passes null through.
        // Spacers and widgets of other classes are thus skipped without a test of their own.
        if (auto* pStandard = qobject_cast<fcStandardToolProperties*>(pSection->layout()->itemAt(i)->widget())) {
            vPanels.push_back(pStandard->GetTitle().toStdString());
        }
    }
    return vPanels;
}

TEST_F(TransformPanelBuildersTest, EachToolGetsItsPanel)
{
    // The standard panels are registered with the one UI manager of the process. This has to come
    // first, since the dispatch below looks up what was registered.
    fc::UIManager::GetInstance()->RegisterStandardToolPanels();
    ManagerRig rig;
    QWidget parent;
    using Panels = std::vector<std::string>;
    // Each entry pairs a type code with the titles expected for it. Codes 44 and 8 share the Plane
    // Cut panel, and 69 is expected to give no standard panel.
    const std::pair<int, Panels> dispatches[] = {
        {45, {"Align"}},          {27, {"Align To Target"}}, {44, {"Plane Cut"}},     {8, {"Plane Cut"}},
        {26, {"Attract"}},        {11, {"Drop Solid"}},      {70, {"Create Pivot"}},  {24, {"Face Transform"}},
        {25, {"Soft Transform"}}, {17, {"Tube Handle"}},     {52, {"Add Tube"}},      {69, {}},
    };
    for (const auto& d : dispatches) {
        SCOPED_TRACE(d.first);
        // Every fake tool has the same IAlign group and no keys, whatever its type. Type 27 still
        // has to get Align To Target and not Align, which shows that the type code decides and not
        // the groups a tool offers.
        auto pTool = std::make_shared<TypedTool>(d.first, KeySet{{fc::IAlign::GetParameterGroupName()}, {}});
        pTool->SetToolManager(rig.pManager);
        EXPECT_EQ(SectionPanels(pTool, &parent), d.second);
    }
    // The transform tool (T) gets "Transform".
    TransformRig transform;
    ASSERT_NE(transform.pTool, nullptr);
    // This case runs on the rig's real transform tool, which reports its own type and has its UI
    // bound, in place of a fake with a chosen code.
    EXPECT_EQ(SectionPanels(transform.pTool, &parent), Panels{"Transform"});
}

}  // namespace
