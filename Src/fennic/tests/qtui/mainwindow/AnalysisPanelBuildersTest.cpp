// The builder panels of the analysis and measuring tools, the hair and stamp
// tools and the print-preparation tools as golden tables (header, group,
// rows in order with their settings) for every scene unit code and three
// target sizes, each built on a fake tool that registers the panel's groups
// and keys and logs every write; the drop-downs that write ids (overhang
// presets, pack metric, mesh query colour mode) and the mesh query's range
// entries that follow the colour mode; the tool-class checks; and the panels
// the UI manager's dispatcher stacks for each tool. Drop-downs need the main
// window (their lists are its children), so these tests need a display.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLayout>
#include <QLineEdit>
#include <QTest>
#include <QTranslator>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "AnalysisTools/DistanceAnalysisTool.h"
#include "AnalysisTools/IClearanceAnalysis.h"
#include "AnalysisTools/IDeviationAnalysis.h"
#include "AnalysisTools/IOverhangAnalysis.h"
#include "AnalysisTools/IStabilityAnalysis.h"
#include "BrushTools/IStamp.h"
#include "AnalysisTools/MeshQueryTool.h"
#include "AnalysisTools/OrientationTool.h"
#include "AnalysisTools/OverhangTool.h"
#include "AnalysisTools/PrintBedLayoutTool.h"
#include "AnalysisTools/SliceAnalysisTool.h"
#include "AnalysisTools/StabilityTool.h"
#include "AnalysisTools/StrengthTool.h"
#include "AnalysisTools/MeasuringTool.h"
#include "AnalysisTools/ThicknessAnalysisTool.h"
#include "Core/ToolTypeIds.h"
#include "EditTools/InspectorTool.h"
#include "Core/ISelectedAreaManipulationTool.h"
#include "EditTools/HairTool.h"
#include "Core/ToolManager.h"
#include "ManagerTestUtil.h"
#include "PanelKeyValues.h"
#include "PanelRowText.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SceneTestUtil.h"
#include "WindowTestSupport.h"
#include "platform/DebugOutput.h"
#include "qtui/UIManager.h"
#include "qtui/panels/QPropertiesHeader.h"
#include "qtui/panels/ToolParamAlias.h"
#include "qtui/panels/ToolParamWidget.h"
#include "qtui/panels/fcPropertiesBarBuilder.h"
#include "qtui/panels/fcStandardToolProperties.h"
#include "qtui/widgets/QCustomCombobox.h"
#include "qtui/widgets/QNumericLineEditWithLabel.h"
#include "qtui/widgets/QSliderBarLineEdit.h"

namespace {

namespace row = fc::test::row;

using Rows = std::vector<std::string>;
using Calls = std::vector<std::string>;
using fc::test::MakeBoxObject;
using fc::test::ManagerRig;

// ---- fake tools ---------------------------------------------------------------------------

/// An overhang tool without its own parameters: the fake registers the keys.
class BareOverhangTool : public fc::OverhangTool
{
public:
    // NoParameters picks the base constructor that registers nothing, so the keys that KeyedTool
    // registers do not meet a second set of the same names.
    BareOverhangTool() : fc::OverhangTool(NoParameters{}) {}
};

/// Slice, stability and strength tools without their own parameters, for the same reason.
class BareSliceTool : public fc::SliceAnalysisTool
{
public:
    BareSliceTool() : fc::SliceAnalysisTool(NoParameters{}) {}
};

// Derives from the real tool so that the panel builder's class check passes; a plain fc::Tool with
// the same type id fails that check, as the class-check test below shows.
class BareStabilityTool : public fc::StabilityTool
{
public:
    BareStabilityTool() : fc::StabilityTool(NoParameters{}) {}
};

class BareStrengthTool : public fc::StrengthTool
{
public:
    BareStrengthTool() : fc::StrengthTool(NoParameters{}) {}
};

// The layout tool follows the same pattern: a real tool class for the builder, with the parameters
// supplied by KeyedTool.
class BareLayoutTool : public fc::PrintBedLayoutTool
{
public:
    BareLayoutTool() : fc::PrintBedLayoutTool(NoParameters{}) {}
};

using KeySet = fc::test::PanelKeySet;
using fc::test::BoolKey;
using fc::test::FloatKey;
using fc::test::IntKey;

/// A tool of the base class whose parameters are the key set's
/// (fc::test::PanelKeyValues: "overhangPreset=3", "checkpoint IMeshQuery").
template <class Base>
class KeyedTool : public Base, public fc::test::PanelKeyValues
{
public:
    /// nType: the type the tool answers, or -1 for the base's own.
    KeyedTool(int nType, const KeySet& keys) : m_nType(nType) { RegisterKeys(*this->GetParameterSet(), keys); }

    // A plain fc::Tool gets a fixed id here to pose as a certain tool. The tools built on a real
    // class pass -1 and so keep the id of that class.
    int GetType() const override { return m_nType >= 0 ? m_nType : Base::GetType(); }
    // Accept and cancel have fixed answers, as no test here finishes a tool.
    int GetAcceptAction() override { return fc::ToolActionClose; }
    int GetCancelAction() override { return fc::ToolActionClose; }

private:
    int m_nType;
};

/// A tool editing a selected area of a target mesh object (the hair tool's
/// interfaces).
class AreaTool : public fc::Tool, public fc::ISelectedAreaManipulationTool
{
public:
    // Null until a test sets the target, which is the case of the hair panel without a target.
    std::shared_ptr<fc::MeshSO> GetTargetSO() override { return m_pTarget; }
    void SetSelectedTriangles(const std::set<int>& sTriangles) override { m_Triangles = sTriangles; }
    // Hands out the member itself, so a change made through the reference is seen by the next
    // caller.
    std::set<int>& GetSelectedTriangles() override { return m_Triangles; }

    // Public, so that a test can set or replace the target after the tool has been made.
    std::shared_ptr<fc::MeshSO> m_pTarget;
    std::set<int> m_Triangles;
};

// The keys of each panel.
const KeySet ClearanceKeys = {
    {fc::IClearanceAnalysis::GetParameterGroupName()},
    {FloatKey(fc::IClearanceAnalysis::kMinClearanceWorld), BoolKey(fc::DistanceAnalysisTool::kSymmetric)}};
// Shares the key kSymmetric with the clearance set, since both panels show the same
// "Bi-Directional" toggle.
const KeySet DeviationKeys = {
    {fc::IDeviationAnalysis::GetParameterGroupName()},
    {FloatKey(fc::IDeviationAnalysis::kMaxDeviationWorld), BoolKey(fc::DistanceAnalysisTool::kSymmetric)}};
// A key set lists the parameter groups first and then the keys, each with its type. The types
// matter, because the fake keeps integers and floats in separate maps (m_Ints and m_Floats).
const KeySet SliceKeys = {
    {fc::SliceAnalysisTool::ParameterGroup},
    {FloatKey(fc::SliceAnalysisTool::kSliceHeight), FloatKey(fc::SliceAnalysisTool::kMinFeatureSize)}};
const KeySet StabilityKeys = {{fc::IStabilityAnalysis::GetParameterGroupName()},
                              {FloatKey(fc::IStabilityAnalysis::kContactTolerance)}};
const KeySet StrengthKeys = {{fc::StrengthTool::ParameterGroup}, {BoolKey(fc::StrengthTool::kShowSections)}};
const KeySet InspectorKeys = {
    {fc::InspectorTool::ParameterGroup},
    {IntKey(fc::InspectorTool::kReplaceType), FloatKey(fc::InspectorTool::kSmallComponentThreshold)}};
const KeySet MeasureKeys = {{fc::MeasuringTool::ParameterGroup}, {IntKey(fc::MeasuringTool::kSnapMode)}};
// The ids of triangles, groups, edges and vertices are float keys like the measured values. The
// last key, kColorInvalidRange, is the one the two range entries read in the colour modes that
// have no range.
const KeySet MeshQueryKeys = {
    {fc::MeshQueryTool::ParameterGroup},
    {IntKey(fc::MeshQueryTool::kColorMode), FloatKey(fc::MeshQueryTool::kTriangleID),
     FloatKey(fc::MeshQueryTool::kGroupID), FloatKey(fc::MeshQueryTool::kTriAspectRatio),
     FloatKey(fc::MeshQueryTool::kTriMinAngle), FloatKey(fc::MeshQueryTool::kTriMaxAngle),
     FloatKey(fc::MeshQueryTool::kEdgeID), FloatKey(fc::MeshQueryTool::kVertexID),
     FloatKey(fc::MeshQueryTool::kVertexGaussCurvature), FloatKey(fc::MeshQueryTool::kVertexMeanCurvature),
     FloatKey(fc::MeshQueryTool::kColorMinInteriorAngle), FloatKey(fc::MeshQueryTool::kColorMaxInteriorAngle),
     FloatKey(fc::MeshQueryTool::kColorMinCurvature), FloatKey(fc::MeshQueryTool::kColorMaxCurvature),
     FloatKey(fc::MeshQueryTool::kColorInvalidRange)}};
const KeySet ThicknessKeys = {{fc::ThicknessAnalysisTool::Group},
                              {FloatKey(fc::ThicknessAnalysisTool::kMinThicknessWorld)}};
// Fourteen keys, one for each row of the hair panel. The three integer keys belong to the rows
// that the golden table lists with slider type 3.
const KeySet HairKeys = {
    {fc::HairTool::ParameterGroup},
    {FloatKey(fc::HairTool::kDensity), FloatKey(fc::HairTool::kLength), FloatKey(fc::HairTool::kCurlPitch),
     FloatKey(fc::HairTool::kCurlRadius), FloatKey(fc::HairTool::kHairStiffness), FloatKey(fc::HairTool::kTipStiffness),
     FloatKey(fc::HairTool::kGravityStrength), FloatKey(fc::HairTool::kBaseRadius), FloatKey(fc::HairTool::kTipRadius),
     IntKey(fc::HairTool::kCurvePoints), IntKey(fc::HairTool::kFillHairDensity), IntKey(fc::HairTool::kHairCount),
     BoolKey(fc::HairTool::kObjectCollision), BoolKey(fc::HairTool::kShowTubes)}};
const KeySet StampKeys = {{fc::IStamp::GetParameterGroupName()}, {BoolKey(fc::IStamp::kSnapDimension)}};
// One set serves three panels: the first four keys are for the overhang panel, the next six for
// the support generator and the last seven for its advanced part. That is why two groups are
// registered.
const KeySet OverhangKeys = {
    {fc::IOverhangAnalysis::GetParameterGroupName(), fc::OverhangTool::kSupportGroup},
    {IntKey(fc::IOverhangAnalysis::kOverhangPreset), FloatKey(fc::IOverhangAnalysis::kOverhangAngleTolerance),
     FloatKey(fc::IOverhangAnalysis::kContactTolerance), FloatKey(fc::IOverhangAnalysis::kVerticalOffset),
     FloatKey(fc::OverhangTool::kMaxDraftAngle), FloatKey(fc::OverhangTool::kDensity),
     FloatKey(fc::OverhangTool::kLayerHeight), FloatKey(fc::OverhangTool::kPostTopSize),
     FloatKey(fc::OverhangTool::kPostTipSize), FloatKey(fc::OverhangTool::kPostDiscSize),
     BoolKey(fc::OverhangTool::kAllowTopSupport), IntKey(fc::OverhangTool::kOptimizeRounds),
     FloatKey(fc::OverhangTool::kSolidMinOffset), FloatKey(fc::OverhangTool::kPostTipHeight),
     FloatKey(fc::OverhangTool::kPostDiscHeight), FloatKey(fc::OverhangTool::kStrutDensity),
     IntKey(fc::OverhangTool::kPostResolution)}};
// Four choices stored as integer ids, and the border width as the one float.
const KeySet BedLayoutKeys = {
    {fc::PrintBedLayoutTool::Group},
    {IntKey(fc::PrintBedLayoutTool::kTransformationType), IntKey(fc::PrintBedLayoutTool::kPackingQuality),
     IntKey(fc::PrintBedLayoutTool::kBedOrigin), IntKey(fc::PrintBedLayoutTool::kPackMetric),
     FloatKey(fc::PrintBedLayoutTool::kBorderWidth)}};
// Four float keys, one for each slider of the panel.
const KeySet OrientationKeys = {
    {fc::OrientationTool::ParameterGroup},
    {FloatKey(fc::OrientationTool::kOverhangAngleDeg), FloatKey(fc::OrientationTool::kStrengthWeight),
     FloatKey(fc::OrientationTool::kSupportVolumeWeight), FloatKey(fc::OrientationTool::kSupportSurfaceAreaWeight)}};

/// The logged calls of any of the fake tools.
Calls TakeCalls(const std::shared_ptr<fc::Tool>& pTool)
{
    // The KeyedTool classes for different bases are not related to one another, so each one is
    // tried in turn. A golden case on a new base needs its own line here, or it ends in the
    // failure below.
    if (auto* p = dynamic_cast<KeyedTool<fc::Tool>*>(pTool.get())) return p->TakeCalls();
    if (auto* p = dynamic_cast<KeyedTool<AreaTool>*>(pTool.get())) return p->TakeCalls();
    if (auto* p = dynamic_cast<KeyedTool<BareSliceTool>*>(pTool.get())) return p->TakeCalls();
    if (auto* p = dynamic_cast<KeyedTool<BareStabilityTool>*>(pTool.get())) return p->TakeCalls();
    if (auto* p = dynamic_cast<KeyedTool<BareStrengthTool>*>(pTool.get())) return p->TakeCalls();
    if (auto* p = dynamic_cast<KeyedTool<BareOverhangTool>*>(pTool.get())) return p->TakeCalls();
    if (auto* p = dynamic_cast<KeyedTool<BareLayoutTool>*>(pTool.get())) return p->TakeCalls();
    if (auto* p = dynamic_cast<KeyedTool<fc::OrientationTool>*>(pTool.get())) return p->TakeCalls();
    // Reports the failure without stopping the test; the empty list that follows would otherwise
    // look like a tool that was never written to.
    ADD_FAILURE() << "not a fake tool";
    return {};
}

/// The scene the tool works in: its units and the size of the target.
struct Setting
{
    int nUnits;
    // The diagonal of the target for the hair tool and its height for the stability and overhang
    // tools; tools made by Plain have no target and ignore it.
    float fSize;
};

/// A box object whose diagonal is the size.
std::shared_ptr<fc::MeshSO> BoxOfDiagonal(float fSize)
{
    // The sides are 2/3, 1/3 and 2/3 of the size, and the root of 4/9 + 1/9 + 4/9 is 1. For a size
    // of 2 the sides are 4/3, 2/3 and 4/3, and the diagonal is exactly 2.
    return MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(fSize * 2 / 3, fSize / 3, fSize * 2 / 3));
}

/// A box object whose height (extent along y) is the size.
std::shared_ptr<fc::MeshSO> BoxOfHeight(float fSize)
{
    // The box stands at y = 5, so its height differs from the height of its top: a size of 2 puts
    // the top at 7. A range taken from the top or from the diagonal would therefore not match the
    // golden table.
    return MakeBoxObject(Wm4::Vector3f(-1, 5, -1), Wm4::Vector3f(1, 5 + fSize, 1));
}

// Builds the fake and ties it to the rig's manager, through which it belongs to the rig's scene
// and its units. The concrete type is returned so that a test can set stored values and read the
// log directly.
template <class Base>
std::shared_ptr<KeyedTool<Base>> MakeTool(ManagerRig& rig, int nType, const KeySet& keys)
{
    auto pTool = std::make_shared<KeyedTool<Base>>(nType, keys);
    pTool->SetToolManager(rig.pManager);
    return pTool;
}

using ToolMaker = std::function<std::shared_ptr<fc::Tool>(ManagerRig&, float)>;

// Makes a maker for tools that need no target. The type and the keys are captured by value, and
// the size argument is ignored.
template <class Base>
ToolMaker Plain(int nType, const KeySet& keys)
{
    return [nType, keys](ManagerRig& rig, float) { return MakeTool<Base>(rig, nType, keys); };
}

// The target is also added to the rig's scene, unlike the targets of the stability and overhang
// tools, which are only set on the tool.
std::shared_ptr<fc::Tool> MakeHairTool(ManagerRig& rig, float fDiagonal)
{
    auto pTool = MakeTool<AreaTool>(rig, fc::ToolTypeId::Hair, HairKeys);
    pTool->m_pTarget = BoxOfDiagonal(fDiagonal);
    rig.pScene->AddSceneObject(pTool->m_pTarget, false);
    return pTool;
}

// Passes -1, so the tool answers the stability tool's own type. The target has to be set before
// the panel is built, because the tolerance range is taken from its height.
std::shared_ptr<fc::Tool> MakeStabilityTool(ManagerRig& rig, float fHeight)
{
    auto pTool = MakeTool<BareStabilityTool>(rig, -1, StabilityKeys);
    pTool->SetTargetObject(BoxOfHeight(fHeight));
    return pTool;
}

// Returns the concrete type because the preset test reads the log and the stored integers; as a
// ToolMaker the result converts to a pointer to fc::Tool.
std::shared_ptr<KeyedTool<BareOverhangTool>> MakeOverhangTool(ManagerRig& rig, float fHeight)
{
    auto pTool = MakeTool<BareOverhangTool>(rig, -1, OverhangKeys);
    pTool->SetTargetObject(BoxOfHeight(fHeight));
    return pTool;
}

// ---- descriptions -------------------------------------------------------------------------

std::string DescribeRow(const ToolParamWidget& spec)
{
    // The stream keeps its default format, and the golden tables rely on it: 0.00005 is printed as
    // "5e-05", while 0.0002 stays "0.0002".
    std::ostringstream text;
    const std::string sLabel = spec.m_sLabel.toStdString();
    // The row's type tag decides the casts below, so a row with a tag that does not fit its class
    // must not get here.
    switch (spec.m_eType) {
    case ToolParamWidget::Spacer:
        text << "Spacer " << spec.m_nHeight;
        break;
    case ToolParamWidget::Label:
        text << "Label \"" << sLabel << '"';
        // Notes only that there is a second text, not what it says.
        if (!static_cast<const ToolParamLabel&>(spec).m_sSecondText.isEmpty()) {
            text << " second text";
        }
        break;
    case ToolParamWidget::ToggleBox:
        text << "Toggle " << spec.m_sParamName << " \"" << sLabel << '"';
        break;
    case ToolParamWidget::SliderBar: {
        const auto& slider = static_cast<const ToolParamSliderBar&>(spec);
        text << "Slider " << spec.m_sParamName << " \"" << sLabel << "\" " << slider.m_fMin << ".." << slider.m_fMax;
        // Added only when the row carries a separate shown range, so a golden row without "shown"
        // also states that there is none.
        if (slider.m_bHasShownRange) {
            text << " shown " << slider.m_fShownMin << ".." << slider.m_fShownMax;
        }
        text << " type " << slider.m_nValueType << " precision " << slider.m_nPrecision;
        if (slider.m_bHasUnits) {
            text << " units \"" << slider.m_sUnits << "\" scale " << slider.m_fUnitsScale;
        }
        break;
    }
    case ToolParamWidget::ModeSelection:
        text << "Mode " << spec.m_sParamName << " \"" << sLabel << '"';
        // Writes each entry as id=label in list order. The ids may have gaps, as in "0=Circular
        // 2=Square 3=Left-to-Right", and the tables check both ids and order.
        for (const auto& item : static_cast<const ToolParamModeSelection&>(spec).m_vItems) {
            text << ' ' << item.first << '=' << item.second.toStdString();
        }
        break;
    case ToolParamWidget::TextEdit: {
        const auto& edit = static_cast<const ToolParamTextEdit&>(spec);
        text << "Text " << spec.m_sParamName << " \"" << sLabel << "\" precision " << edit.m_nPrecision;
        // The cast gives null for a missing alias as well as for one of another class, so ordinary
        // text rows add nothing here.
        if (dynamic_cast<const MeshQueryTool_MinMaxParamAlias*>(edit.m_pAlias.get()) != nullptr) {
            text << " range alias";
        }
        if (dynamic_cast<const MeshQueryTool_MinMaxParamLabelSource*>(spec.m_pLabelSource.get()) != nullptr) {
            text << " range caption";
        }
        break;
    }
    default:
        // A row kind without a case of its own shows as its number, so it fails the comparison and
        // is not passed over.
        text << "type " << spec.m_eType;
    }
    // No golden row contains this word, so the tables also state that none of these rows has an
    // enabling condition.
    if (spec.m_pEnabledFn != nullptr) {
        text << " predicate";
    }
    return text.str();
}

/// "Title group framed|unframed settings|nosettings expand|noexpand
/// header|noheader icon=name collapsed|expanded".
std::string DescribePanel(const fcStandardToolProperties& panel)
{
    std::ostringstream text;
    const QString sIcon = panel.GetIcon();
    // The panels are never shown on the screen, so isVisible would be false for each of them.
    // isHidden tells whether the rows were hidden on purpose, which is what collapsed means here.
    text << panel.GetTitle().toStdString() << ' ' << panel.GetGroupName() << ' '
         << (panel.isFramed() ? "framed" : "unframed") << ' '
         << (panel.GetShowSettingsButton() ? "settings" : "nosettings") << ' '
         << (panel.GetShowExpandButton() ? "expand" : "noexpand") << ' '
         << (panel.GetShowHeader() ? "header" : "noheader") << " icon="
         << (sIcon.isEmpty() ? std::string("none") : sIcon.toStdString()) << ' '
         << (panel.GetRowsWidget()->isHidden() ? "collapsed" : "expanded");
    return text.str();
}

// ---- golden tables ------------------------------------------------------------------------

std::string Units(int nUnits)
{
    switch (nUnits) {
    case 1:
        return "cm";
    case 2:
        return "in";
    case 3:
        return "mm";
    default:
        return "??";
    }
}

/// The units text of a slider: " units \"mm\" scale 1".
std::string In(int nUnits) { return " units \"" + Units(nUnits) + "\" scale 1"; }

/// The contact-tolerance track for an object of the height.
std::string ToleranceTrack(float fHeight)
{
    // The track runs from a ten-thousandth to a hundredth of the height: 0.5 gives 0.00005 to
    // 0.005, and 200 gives 0.02 to 2. Comparing floats with == is exact here, because the sizes
    // are handed through unchanged.
    if (fHeight == 0.5f) return "5e-05..0.005";
    if (fHeight == 2.0f) return "0.0002..0.02";
    return "0.02..2";  // 200
}

using Builder = std::function<fcStandardToolProperties*(std::shared_ptr<fc::Tool>, QWidget*)>;

// One panel's builder, the maker of its tool and what the panel must look like. The header text is
// fixed for all units and sizes, while the rows are a function because their ranges and unit texts
// can depend on both.
struct GoldenCase
{
    const char* pName;
    Builder build;
    ToolMaker makeTool;
    std::string sPanel;
    std::function<Rows(const Setting&)> rows;
};

// GoogleTest calls this when it prints a parameter; without it the messages would show the raw
// bytes of the struct.
void PrintTo(const GoldenCase& c, std::ostream* pStream) { *pStream << c.pName; }

// Kept with the "icon=" prefix so that the text fits straight into what DescribePanel writes.
const char* const InspectorIcon = "icon=analysis_inspector_icon2x.png";
const char* const OverhangsIcon = "icon=analysis_overhangs_icon2x.png";

// Nineteen rows, and the tests below reach some of them by position: 1 is the colour mode, 11 and
// 12 are the edge and vertex ids, and 17 and 18 are the range entries. A row added or removed here
// moves those numbers too. Both range entries have the same row key; their alias finds the
// parameter that is really meant.
Rows MeshQueryRows(const Setting&)
{
    // The tool starts in colour mode 1: the range entries read " -- ".
    return {"Label \"Color Mode\"",
            row::Mode(fc::MeshQueryTool::kColorMode, "Color Mode") +
                " 0=Vertex Position 1=Surface Normal 2=Aspect Ratio 3=Internal Angle "
                "4=Gaussian Curvature 5=Mean Curvature",
            "Spacer 4",
            "Label \"Selected Triangle\"",
            row::Text(fc::MeshQueryTool::kTriangleID, "Triangle ID") + " precision 4",
            row::Text(fc::MeshQueryTool::kGroupID, "FaceGroup ID") + " precision 4",
            row::Text(fc::MeshQueryTool::kTriAspectRatio, "Aspect Ratio") + " precision 4",
            row::Text(fc::MeshQueryTool::kTriMinAngle, "Min Angle") + " precision 4",
            row::Text(fc::MeshQueryTool::kTriMaxAngle, "Max Angle") + " precision 4",
            "Spacer 4",
            "Label \"Nearest Points\"",
            row::Text(fc::MeshQueryTool::kEdgeID, "Edge ID") + " precision 4",
            row::Text(fc::MeshQueryTool::kVertexID, "Vertex ID") + " precision 4",
            row::Text(fc::MeshQueryTool::kVertexGaussCurvature, "Gauss Curvature") + " precision 5",
            row::Text(fc::MeshQueryTool::kVertexMeanCurvature, "Mean Curvature") + " precision 5",
            "Spacer 4",
            "Label \"Color Range\"",
            row::Text(MeshQueryTool_MinMaxParamAlias::kRowKey, " -- ") + " precision 4 range alias range caption",
            row::Text(MeshQueryTool_MinMaxParamAlias::kRowKey, " -- ") + " precision 4 range alias range caption"};
}

// Only Length and Curl Radius depend on the target, and no row depends on the units. Length runs
// from a hundredth of the diagonal to the full diagonal, and Curl Radius from 0 to a twentieth of
// it.
Rows HairRows(const Setting& s)
{
    // These are the values for a diagonal of 2: 2/100 to 2, and 0 to 2/20. For 200 the same rule
    // gives 2 to 200 and 0 to 10.
    std::string sLength = "0.02..2", sCurl = "0..0.1";
    if (s.fSize == 0.5f) {
        sLength = "0.005..0.5";
        sCurl = "0..0.025";
    } else if (s.fSize == 200.0f) {
        sLength = "2..200";
        sCurl = "0..10";
    }
    // The unit text is missing from every row, so the hair panel reads the same in each unit.
    return {row::Slider(fc::HairTool::kCurvePoints, "Points") + " 2..100 type 3 precision 2",
            row::Slider(fc::HairTool::kDensity, "Density") + " 0..1 type 0 precision 2",
            row::Slider(fc::HairTool::kLength, "Length") + " " + sLength + " type 2 precision 2",
            row::Slider(fc::HairTool::kCurlRadius, "Curl Radius") + " " + sCurl + " type 2 precision 2",
            row::Slider(fc::HairTool::kCurlPitch, "Curl Pitch") + " 0..50 type 2 precision 2",
            row::Toggle(fc::HairTool::kObjectCollision, "Obj Collisions"),
            row::Slider(fc::HairTool::kHairStiffness, "HairStiff") + " 0..1 type 0 precision 2",
            row::Slider(fc::HairTool::kTipStiffness, "TipStiff") + " 0..1 type 0 precision 2",
            row::Slider(fc::HairTool::kGravityStrength, "Gravity") + " -0.002..0.002 type 2 precision 2",
            row::Slider(fc::HairTool::kBaseRadius, "Base Radius") + " 0.1..3 type 2 precision 2",
            row::Slider(fc::HairTool::kTipRadius, "Tip Radius") + " 0.1..3 type 2 precision 2",
            row::Slider(fc::HairTool::kFillHairDensity, "Fill Density") + " 0..10 type 3 precision 2",
            row::Toggle(fc::HairTool::kShowTubes, "Show Tubes"),
            row::Slider(fc::HairTool::kHairCount, "NumHairs") + " 0..99999 type 3 precision 2"};
}

// The height changes the contact tolerance and the unit changes the Y-Offset, which reaches 10 in
// mm and 1 otherwise. The unknown code 99 counts as "otherwise".
Rows OverhangRows(const Setting& s)
{
    return {"Label \"Preset\"",
            row::Mode(fc::IOverhangAnalysis::kOverhangPreset, "Preset") +
                " 0=(Custom Settings) 1=Replicator 3mm Defaults 2=Replicator 2mm Defaults "
                "3=Replicator BigTips (use Convert To Solid!) 4=Replicator Dense (use Convert To Solid!) "
                "5=Ultimaker2 (Quennick's settings) 6=Dremel 3D Idea Builder 7=SLA/DLP Printer 8=Halvard Lanthorn",
            "Spacer 3",
            row::Slider(fc::IOverhangAnalysis::kOverhangAngleTolerance, "Angle Thresh") + " 0..90 type 2 precision 2",
            row::Slider(fc::IOverhangAnalysis::kContactTolerance, "Contact Tol") + " " + ToleranceTrack(s.fSize) +
                " type 0 precision 2",
            std::string(row::Slider(fc::IOverhangAnalysis::kVerticalOffset, "Y-Offset") + " ") +
                (s.nUnits == 3 ? "0..10" : "0..1") + " type 2 precision 2" + In(s.nUnits)};
}

// The support rows do not use the size at all; only the unit code matters.
Rows SupportRows(const Setting& s)
{
    // The common ending of the four length rows. The two rows in vHead have no unit, so they are
    // the same for all codes.
    const std::string u = " type 2 precision 3" + In(s.nUnits);
    const Rows vHead = {row::Slider(fc::OverhangTool::kMaxDraftAngle, "Max Angle") + " 10..70 type 3 precision 2",
                        row::Slider(fc::OverhangTool::kDensity, "Density") + " 0..1 type 0 precision 2"};
    Rows vRows = vHead;
    // Millimetres have their own limits. For the three diameters the limits of the other units are
    // a tenth of these, such as 0.01..40 against 0.001..4, but the layer height does not follow
    // that rule (0.025..0.3 against 0.005..0.05).
    if (s.nUnits == 3) {
        vRows.insert(vRows.end(),
                     {row::Slider(fc::OverhangTool::kLayerHeight, "Layer Height") + " 0.025..0.3" + u,
                      row::Slider(fc::OverhangTool::kPostTopSize, "Post Diameter") + " 0.01..10" + u,
                      row::Slider(fc::OverhangTool::kPostTipSize, "Tip Diameter") + " 0.01..2 shown 0.0025..10" + u,
                      row::Slider(fc::OverhangTool::kPostDiscSize, "Base Diameter") + " 0.01..40" + u});
    } else {
        // Centimetres, inches and the unknown code share the same numbers and differ only in the
        // unit text.
        vRows.insert(vRows.end(),
                     {row::Slider(fc::OverhangTool::kLayerHeight, "Layer Height") + " 0.005..0.05" + u,
                      row::Slider(fc::OverhangTool::kPostTopSize, "Post Diameter") + " 0.001..1" + u,
                      row::Slider(fc::OverhangTool::kPostTipSize, "Tip Diameter") + " 0.001..0.2 shown 0.00025..1" + u,
                      row::Slider(fc::OverhangTool::kPostDiscSize, "Base Diameter") + " 0.001..4" + u});
    }
    return vRows;
}

Rows AdvancedSupportRows(const Setting& s)
{
    const bool bMm = s.nUnits == 3;
    // The precision changes along with the range: a lower end of 0.01 goes with 2 and one of 0.001
    // with 3.
    const std::string sHeights = bMm ? "0.01..10 type 2 precision 2" : "0.001..1 type 2 precision 3";
    // Solid Min Offset changes its range with the unit but shows no unit text, unlike the two
    // heights below it.
    return {row::Toggle(fc::OverhangTool::kAllowTopSupport, "Allow Top Connections"),
            row::Slider(fc::OverhangTool::kOptimizeRounds, "Optimization") + " 0..100 shown 0..500 type 3 precision 2",
            std::string(row::Slider(fc::OverhangTool::kSolidMinOffset, "Solid Min Offset") + " ") +
                (bMm ? "0..0.5 shown 0..1" : "0..0.05 shown 0..0.1") + " type 2 precision 2",
            row::Slider(fc::OverhangTool::kPostTipHeight, "Tip Height") + " " + sHeights + In(s.nUnits),
            row::Slider(fc::OverhangTool::kPostDiscHeight, "Base Height") + " " + sHeights + In(s.nUnits),
            row::Slider(fc::OverhangTool::kStrutDensity, "Strut Density") + " 0..1 type 0 precision 2",
            row::Slider(fc::OverhangTool::kPostResolution, "Post Sides") + " 3..32 type 3 precision 2"};
}

Rows BedLayoutRows(const Setting& s)
{
    // The pack type is row 10, which the pack-metric test uses by position. Its ids leave out 1,
    // so an id and its place in the list are different things: id 2 is the second entry.
    return {"Label \"Transformation Mode\"",
            row::Mode(fc::PrintBedLayoutTool::kTransformationType, "Transformation") + " 0=2D Move 1=2D Move & Rotate",
            "Spacer 1",
            "Label \"Packing Quality\"",
            row::Mode(fc::PrintBedLayoutTool::kPackingQuality, "Quality") + " 0=Fastest 1=Medium Quality 2=Max Quality",
            "Spacer 1",
            "Label \"Packing Origin\"",
            row::Mode(fc::PrintBedLayoutTool::kBedOrigin, "Bed Origin") + " 0=Rear Left Corner 1=Centered",
            "Spacer 1",
            "Label \"Packing Style\"",
            row::Mode(fc::PrintBedLayoutTool::kPackMetric, "Pack Type") + " 0=Circular 2=Square 3=Left-to-Right",
            "Spacer 3",
            std::string(row::Slider(fc::PrintBedLayoutTool::kBorderWidth, "Border Width") + " ") +
                (s.nUnits == 3 ? "0..3 shown 0..100" : "0..0.3 shown 0..10") + " type 2 precision 2" + In(s.nUnits)};
}

// The names become part of the test names, which may hold only letters, digits and underscores, so
// the panel "Layout/Packing" goes by LayoutPacking. The table uses the key sets and icon texts
// while it is being initialised, so it has to stay below them in the file.
const GoldenCase GoldenCases[] = {
    {"Clearance", &fcPropertiesBarBuilder::BuildIClearanceAnalysisProperties,
     Plain<fc::Tool>(fc::ToolTypeId::ClearanceAnalysis, ClearanceKeys),
     row::Panel("Clearance", fc::IClearanceAnalysis::GetParameterGroupName()) +
         " unframed nosettings noexpand header " + InspectorIcon + " expanded",
     [](const Setting& s) {
         // The limits stay 0..5 in each unit; only the unit text changes.
         return Rows{row::Slider(fc::IClearanceAnalysis::kMinClearanceWorld, "Min Clearance") +
                         " 0..5 type 2 precision 3" + In(s.nUnits),
                     row::Toggle(fc::DistanceAnalysisTool::kSymmetric, "Bi-Directional")};
     }},
    {"Deviation", &fcPropertiesBarBuilder::BuildIDeviationAnalysisProperties,
     Plain<fc::Tool>(fc::ToolTypeId::DeviationAnalysis, DeviationKeys),
     row::Panel("Deviation", fc::IDeviationAnalysis::GetParameterGroupName()) +
         " unframed nosettings noexpand header " + InspectorIcon + " expanded",
     [](const Setting& s) {
         // The same limits and toggle as for clearance, but the slider is bound to the deviation
         // key.
         return Rows{row::Slider(fc::IDeviationAnalysis::kMaxDeviationWorld, "Max Deviation") +
                         " 0..5 type 2 precision 3" + In(s.nUnits),
                     row::Toggle(fc::DistanceAnalysisTool::kSymmetric, "Bi-Directional")};
     }},
    {"Slicing", &fcPropertiesBarBuilder::BuildISliceAnalysisProperties, Plain<BareSliceTool>(-1, SliceKeys),
     row::Panel("Slicing", fc::SliceAnalysisTool::ParameterGroup) + " unframed settings noexpand header " +
         OverhangsIcon + " expanded",
     [](const Setting& s) {
         // In mm the height step is 0.005..0.5 with precision 3; in the other units it is a tenth
         // of that, 0.0005..0.05, and the precision goes up to 4.
         if (s.nUnits == 3) {
             return Rows{row::Slider(fc::SliceAnalysisTool::kSliceHeight, "HeightStep") +
                             " 0.005..0.5 type 2 precision 3" + In(3),
                         row::Slider(fc::SliceAnalysisTool::kMinFeatureSize, "Min Size") +
                             " 0.001..5 type 2 precision 3" + In(3)};
         }
         return Rows{row::Slider(fc::SliceAnalysisTool::kSliceHeight, "HeightStep") +
                         " 0.0005..0.05 type 2 precision 4" + In(s.nUnits),
                     row::Slider(fc::SliceAnalysisTool::kMinFeatureSize, "Min Size") + " 0.01..0.5 type 2 precision 4" +
                         In(s.nUnits)};
     }},
    {"Stability", &fcPropertiesBarBuilder::BuildIStabilityAnalysisProperties, &MakeStabilityTool,
     row::Panel("Stability", fc::IStabilityAnalysis::GetParameterGroupName()) +
         " unframed nosettings noexpand header icon=analysis_stability_icon2x.png expanded",
     [](const Setting& s) {
         // The size is the target's height here, and the row shows no unit text even though the
         // range depends on a length.
         return Rows{row::Slider(fc::IStabilityAnalysis::kContactTolerance, "Contact Tol") + " " +
                     ToleranceTrack(s.fSize) + " type 0 precision 2"};
     }},
    {"Strength", &fcPropertiesBarBuilder::BuildIStrengthAnalysisProperties, Plain<BareStrengthTool>(-1, StrengthKeys),
     row::Panel("Strength", fc::StrengthTool::ParameterGroup) +
         " unframed nosettings noexpand header icon=analysis_strength_icon2x.png expanded",
     [](const Setting&) { return Rows{row::Toggle(fc::StrengthTool::kShowSections, "Show Sections")}; }},
    {"Inspector", &fcPropertiesBarBuilder::BuildIDefectRepairProperties,
     Plain<fc::Tool>(fc::ToolTypeId::Inspector, InspectorKeys),
     row::Panel("Inspector", fc::InspectorTool::ParameterGroup) + " unframed nosettings noexpand header " +
         InspectorIcon + " expanded",
     [](const Setting&) {
         // The hole fill mode is a drop-down under its own caption, and nothing in this panel
         // depends on the target or the units.
         return Rows{
             "Label \"Hole Fill Mode\"",
             row::Mode(fc::InspectorTool::kReplaceType, "Fill Type") + " 0=Minimal Fill 1=Flat Fill 2=Smooth Fill",
             "Spacer 3",
             row::Slider(fc::InspectorTool::kSmallComponentThreshold, "Small Thresh") + " 0..0.02 type 2 precision 3"};
     }},
    {"Measure", &fcPropertiesBarBuilder::BuildIMeasureProperties,
     Plain<fc::Tool>(fc::ToolTypeId::Measuring, MeasureKeys),
     row::Panel("Measure", fc::MeasuringTool::ParameterGroup) +
         " unframed nosettings noexpand noheader icon=analysis_measure_icon2x.png expanded",
     [](const Setting&) {
         // The caption above the drop-down is a row of its own, so the drop-down is row 1.
         return Rows{"Label \"Snapping Mode\"", row::Mode(fc::MeasuringTool::kSnapMode, "Snap Mode") +
                                                    " 0=No Snapping 1=Snap To Vertices 2=Snap To Edges "
                                                    "3=Snap To Group Borders"};
     }},
    {"MeshQuery", &fcPropertiesBarBuilder::BuildIMeshQueryProperties,
     Plain<fc::Tool>(fc::ToolTypeId::MeshQuery, MeshQueryKeys),
     row::Panel("Mesh Query", fc::MeshQueryTool::ParameterGroup) +
         " unframed settings noexpand header icon=analysis_meshquery_icon2x.png expanded",
     &MeshQueryRows},
    {"Thickness", &fcPropertiesBarBuilder::BuildIThicknessAnalysisProperties,
     Plain<fc::Tool>(fc::ToolTypeId::ThicknessAnalysis, ThicknessKeys),
     row::Panel("Thickness", fc::ThicknessAnalysisTool::Group) + " unframed nosettings noexpand header " +
         InspectorIcon + " expanded",
     [](const Setting&) {
         // The track ends at 5 while the shown range goes on to 1000. The row has no unit text and
         // is the same for each unit code.
         return Rows{row::Slider(fc::ThicknessAnalysisTool::kMinThicknessWorld, "Min Thickness") +
                     " 0.001..5 shown 0.001..1000 type 2 precision 2"};
     }},
    {"HairPatch", &fcPropertiesBarBuilder::BuildIHairPatchProperties, &MakeHairTool,
     row::Panel("Hair Patch", fc::HairTool::ParameterGroup) + " unframed settings expand header icon=none expanded",
     &HairRows},
    {"StampOptions", &fcPropertiesBarBuilder::BuildStampToolConfigurationProperties,
     Plain<fc::Tool>(fc::ToolTypeId::Stamp, StampKeys),
     row::Panel("Stamp Options", fc::IStamp::GetParameterGroupName()) +
         " unframed nosettings noexpand noheader icon=none expanded",
     [](const Setting&) { return Rows{row::Toggle(fc::IStamp::kSnapDimension, "Snap Dimension")}; }},
    {"Overhangs", &fcPropertiesBarBuilder::BuildIOverhangAnalysisProperties, &MakeOverhangTool,
     row::Panel("Overhangs", fc::IOverhangAnalysis::GetParameterGroupName()) + " framed settings expand header " +
         OverhangsIcon + " expanded",
     &OverhangRows},
    {"SupportGenerator", &fcPropertiesBarBuilder::BuildISupportGeneratorProperties, &MakeOverhangTool,
     row::Panel("Support Generator", fc::OverhangTool::kSupportGroup) +
         " framed settings expand header icon=none collapsed",
     &SupportRows},
    {"AdvancedSupport", &fcPropertiesBarBuilder::BuildISupportGeneratorAdvancedProperties, &MakeOverhangTool,
     row::Panel("Advanced Support", fc::OverhangTool::kSupportGroup) +
         " framed nosettings expand header icon=none collapsed",
     &AdvancedSupportRows},
    {"LayoutPacking", &fcPropertiesBarBuilder::BuildIPrintBedLayoutProperties, Plain<BareLayoutTool>(-1, BedLayoutKeys),
     row::Panel("Layout/Packing", fc::PrintBedLayoutTool::Group) + " unframed settings noexpand header " +
         OverhangsIcon + " expanded",
     &BedLayoutRows},
    {"Orientation", &fcPropertiesBarBuilder::BuildIPrintOrientationProperties,
     Plain<fc::OrientationTool>(-1, OrientationKeys),
     row::Panel("Orientation", fc::OrientationTool::ParameterGroup) + " unframed settings noexpand header " +
         OverhangsIcon + " expanded",
     [](const Setting&) {
         // The angle is in degrees up to 90 and the three weights run from 0 to 1, whatever the
         // units are.
         return Rows{
             row::Slider(fc::OrientationTool::kOverhangAngleDeg, "Overhang Angle") + " 0..90 type 2 precision 2",
             row::Slider(fc::OrientationTool::kStrengthWeight, "Strength Weight") + " 0..1 type 0 precision 2",
             row::Slider(fc::OrientationTool::kSupportVolumeWeight, "Support Vol Weight") + " 0..1 type 0 precision 2",
             row::Slider(fc::OrientationTool::kSupportSurfaceAreaWeight, "Support Area Weight") +
                 " 0..1 type 0 precision 2"};
     }},
};

// Needs the main window, as the lists of the drop-downs are its children.
class AnalysisPanelBuildersTest : public fc::test::PanelWindowTest
{
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// base beside the one the fixture already has.
class AnalysisPanelGoldenTest : public AnalysisPanelBuildersTest, public ::testing::WithParamInterface<GoldenCase>
{
};

// Builds each panel twelve times, for four unit codes and three sizes. Besides the texts it checks
// that building a panel has no side effect: nothing written, no checkpoint and no debug message.
TEST_P(AnalysisPanelGoldenTest, MatchesItsGoldenTableInEveryUnitAndSizeAndWritesNothing)
{
    const GoldenCase& c = GetParam();
    // 99 is not a known unit code and checks that the builders cope with one.
    for (int nUnits : {1, 2, 3, 99}) {
        for (float fSize : {0.5f, 2.0f, 200.0f}) {
            SCOPED_TRACE(testing::Message() << "units " << nUnits << ", size " << fSize);
            // A new rig and tool for each combination, so nothing stored or logged in one can show
            // up in the next.
            ManagerRig rig;
            // Set before the panel is built, since the builder picks limits and unit texts from
            // the scene's units.
            rig.pScene->SetUnits(nUnits, false);
            const std::shared_ptr<fc::Tool> pTool = c.makeTool(rig, fSize);
            pTool->Activate();
            // Started after the tool has been made and activated, so that only messages from
            // building and reading the panel are counted.
            xgm::DebugOutputCapture debug(xgm::DebugOutputCapture::Threads::CallingThread);
            // Owns the panel. It is declared after the tool and the rig, so it is destroyed first
            // and the panel never outlives the tool it shows.
            QWidget parent;
            fcStandardToolProperties* pPanel = c.build(pTool, &parent);
            ASSERT_NE(pPanel, nullptr);
            EXPECT_EQ(pPanel->parentWidget(), &parent);
            EXPECT_EQ(DescribePanel(*pPanel), c.sPanel);
            EXPECT_EQ(pPanel->GetHeader()->title(), pPanel->GetTitle());
            // The header exists even for a panel that shows none, as for Measure; it is then only
            // hidden.
            EXPECT_EQ(pPanel->GetHeader()->isHidden(), !pPanel->GetShowHeader());
            Rows vRows;
            for (const std::shared_ptr<ToolParamWidget>& pSpec : pPanel->GetParamWidgets()) {
                vRows.push_back(DescribeRow(*pSpec));
                // Every row needs a widget, spacers and labels included. The message names the row
                // that has none.
                EXPECT_NE(pSpec->m_pWidget, nullptr) << vRows.back();
            }
            EXPECT_EQ(vRows, c.rows({nUnits, fSize}));
            // Opening a panel neither writes a parameter nor closes an edit,
            // and a tool of the panel's class passes the class check.
            EXPECT_EQ(TakeCalls(pTool), Calls());
            // A failed class check writes to the debug output, so an empty text also means that
            // the fake passed as the panel's tool.
            EXPECT_EQ(debug.Text(), "");
        }
    }
}

// Names each instance after its panel, so a failure can be told from the test name and a single
// panel can be run alone.
INSTANTIATE_TEST_SUITE_P(Panels, AnalysisPanelGoldenTest, ::testing::ValuesIn(GoldenCases),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) { return info.param.pName; });

// ---- drop-downs and the mesh query's range entries ----------------------------------------

QCustomCombobox* ComboOf(const fcStandardToolProperties& panel, size_t nRow)
{
    // nRow is the row's place in the golden table. A place past the end throws, and a row with
    // another kind of widget gives null.
    return qobject_cast<QCustomCombobox*>(panel.GetParamWidgets().at(nRow)->m_pWidget.data());
}

// Picks a few presets one after the other and expects one write and one checkpoint for each.
TEST_F(AnalysisPanelBuildersTest, EachOverhangPresetIsWrittenOnceWithOneCheckpoint)
{
    ManagerRig rig;
    const auto pTool = MakeOverhangTool(rig, 50.0f);
    QWidget parent;
    fcStandardToolProperties* pPanel = fcPropertiesBarBuilder::BuildIOverhangAnalysisProperties(pTool, &parent);
    QCustomCombobox* pPresets = ComboOf(*pPanel, 1);
    ASSERT_NE(pPresets, nullptr);
    // The nine presets have the ids 0 to 8 without a gap, so here a list index and an id are the
    // same number.
    ASSERT_EQ(pPresets->count(), 9);
    // Each pick differs from the one before it, so each is a real change of the drop-down.
    for (int nPreset : {3, 8, 0, 5}) {
        SCOPED_TRACE(nPreset);
        pPresets->setCurrentIndex(nPreset);
        // The value has to come before the checkpoint, as the checkpoint closes the edit. Taking
        // the calls also empties the log, so the next round sees only its own.
        EXPECT_EQ(pTool->TakeCalls(),
                  (Calls{std::string(fc::IOverhangAnalysis::kOverhangPreset) + "=" + std::to_string(nPreset),
                         row::Checkpoint(fc::IOverhangAnalysis::GetParameterGroupName())}));
        EXPECT_EQ(pTool->m_Ints[fc::IOverhangAnalysis::kOverhangPreset], nPreset);
    }
    // A tool 50 high offers contact tolerances 0.005..0.5.
    const auto& tolerance = static_cast<const ToolParamSliderBar&>(*pPanel->GetParamWidgets().at(4));
    // Row 4 is the contact tolerance: 50 / 10000 = 0.005 and 50 / 100 = 0.5.
    EXPECT_FLOAT_EQ(tolerance.m_fMin, 0.005f);
    EXPECT_FLOAT_EQ(tolerance.m_fMax, 0.5f);
}

// Checks that the drop-down works with ids and not with list positions, in both directions: when
// it shows a stored value and when it writes a picked one.
TEST_F(AnalysisPanelBuildersTest, PackMetricRowsWriteAndShowTheirOwnIds)
{
    ManagerRig rig;
    const auto pTool = MakeTool<BareLayoutTool>(rig, -1, BedLayoutKeys);
    // Set before the panel is built, so the first text shown comes from this stored value.
    pTool->m_Ints[fc::PrintBedLayoutTool::kPackMetric] = 3;
    QWidget parent;
    fcStandardToolProperties* pPanel = fcPropertiesBarBuilder::BuildIPrintBedLayoutProperties(pTool, &parent);
    QCustomCombobox* pMetric = ComboOf(*pPanel, 10);
    ASSERT_NE(pMetric, nullptr);
    // A stored 3 shows its own label, not the third row's.
    EXPECT_EQ(pMetric->text(), QString("Left-to-Right"));
    // Showing the stored value must not write it back.
    EXPECT_EQ(pTool->TakeCalls(), Calls());

    // The drop-down lists the ids 0, 2, 3; each row writes its own id.
    const auto& metric = static_cast<const ToolParamModeSelection&>(*pPanel->GetParamWidgets().at(10));
    // Turns the id into its place in the list; using 2 directly as an index would pick
    // "Left-to-Right", the third entry.
    const int nSquareRow = metric.FindRowOfID(2);
    ASSERT_GE(nSquareRow, 0);
    pMetric->setCurrentIndex(nSquareRow);
    EXPECT_EQ(pMetric->text(), QString("Square"));
    EXPECT_EQ(pTool->TakeCalls(), (Calls{std::string(fc::PrintBedLayoutTool::kPackMetric) + "=2",
                                         row::Checkpoint(fc::PrintBedLayoutTool::Group)}));
    // Id 0 is checked as well, since a missing value could easily be taken for it.
    pMetric->setCurrentIndex(metric.FindRowOfID(0));
    EXPECT_EQ(pTool->TakeCalls(), (Calls{std::string(fc::PrintBedLayoutTool::kPackMetric) + "=0",
                                         row::Checkpoint(fc::PrintBedLayoutTool::Group)}));
    pMetric->setCurrentIndex(metric.FindRowOfID(3));
    EXPECT_EQ(pTool->TakeCalls(), (Calls{std::string(fc::PrintBedLayoutTool::kPackMetric) + "=3",
                                         row::Checkpoint(fc::PrintBedLayoutTool::Group)}));

    // The tool's own 2 shows "Square" once it reports its group changed.
    pTool->m_Ints[fc::PrintBedLayoutTool::kPackMetric] = 2;
    // Changing the stored value alone tells the panel nothing; this notification is what makes it
    // read the value again.
    pTool->GetParameterSet()->NotifyGroupChanged(fc::PrintBedLayoutTool::Group);
    EXPECT_EQ(pMetric->text(), QString("Square"));
    // The refresh must not be taken for a pick by the user, or the panel would write the value
    // back to the tool that has just reported it.
    EXPECT_EQ(pTool->TakeCalls(), Calls());
}

// What the two range entries must show in one colour mode. In modes 4 and 5 the minimum entry is
// captioned "Max Radius", because a small curvature means a large radius; the number shown is
// still the stored curvature, 0.25.
struct RangeCase
{
    int nMode;
    const char* pMinCaption;
    const char* pMaxCaption;
    // The key a typed minimum has to reach. The maximum has no key here, since the test types only
    // into the minimum entry.
    const char* pMinKey;
    float fMin;
    float fMax;
};

// Goes through all six colour modes and checks for each that the pick is written, that captions
// and values follow, and that a typed value reaches the parameter that belongs to the mode.
TEST_F(AnalysisPanelBuildersTest, MeshQueryRangeEntriesFollowTheColourMode)
{
    ManagerRig rig;
    const auto pTool = MakeTool<fc::Tool>(rig, fc::ToolTypeId::MeshQuery, MeshQueryKeys);
    pTool->m_Ints[fc::MeshQueryTool::kColorMode] = 1;
    // The stored values are all different, so the number in an entry tells which parameter it was
    // read from; -1 stands for the modes without a range.
    pTool->m_Floats[fc::MeshQueryTool::kColorMinInteriorAngle] = 10.0f;
    pTool->m_Floats[fc::MeshQueryTool::kColorMaxInteriorAngle] = 170.0f;
    pTool->m_Floats[fc::MeshQueryTool::kColorMinCurvature] = 0.25f;
    pTool->m_Floats[fc::MeshQueryTool::kColorMaxCurvature] = 4.0f;
    pTool->m_Floats[fc::MeshQueryTool::kColorInvalidRange] = -1.0f;
    pTool->Activate();
    QWidget parent;
    fcStandardToolProperties* pPanel = fcPropertiesBarBuilder::BuildIMeshQueryProperties(pTool, &parent);
    QCustomCombobox* pMode = ComboOf(*pPanel, 1);
    ASSERT_NE(pMode, nullptr);
    const auto& vSpecs = pPanel->GetParamWidgets();
    // Rows 17 and 18, the last two of the panel. The specs are kept because their labels change
    // with the mode, while the widgets stay the same.
    const std::shared_ptr<ToolParamWidget> pMinSpec = vSpecs.at(17);
    const std::shared_ptr<ToolParamWidget> pMaxSpec = vSpecs.at(18);
    auto* pMinEntry = qobject_cast<QNumericLineEditWithLabel*>(pMinSpec->m_pWidget.data());
    auto* pMaxEntry = qobject_cast<QNumericLineEditWithLabel*>(pMaxSpec->m_pWidget.data());
    ASSERT_NE(pMinEntry, nullptr);
    ASSERT_NE(pMaxEntry, nullptr);
    // Building the panel and reading the aliased values leaves the log empty.
    EXPECT_EQ(pTool->TakeCalls(), Calls());

    const RangeCase cases[] = {
        {0, " -- ", " -- ", fc::MeshQueryTool::kColorInvalidRange, -1.0f, -1.0f},
        {1, " -- ", " -- ", fc::MeshQueryTool::kColorInvalidRange, -1.0f, -1.0f},
        {2, " -- ", " -- ", fc::MeshQueryTool::kColorInvalidRange, -1.0f, -1.0f},
        {3, "Min Angle", "Max Angle", fc::MeshQueryTool::kColorMinInteriorAngle, 10.0f, 170.0f},
        {4, "Max Radius", "Min Radius", fc::MeshQueryTool::kColorMinCurvature, 0.25f, 4.0f},
        {5, "Max Radius", "Min Radius", fc::MeshQueryTool::kColorMinCurvature, 0.25f, 4.0f},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.nMode);
        // Start from another mode so that every pick is a change.
        pTool->m_Ints[fc::MeshQueryTool::kColorMode] = c.nMode == 0 ? 5 : 0;
        // Brings the drop-down to the other mode: 5 before a pick of 0, and 0 before the rest.
        pTool->GetParameterSet()->NotifyGroupChanged(fc::MeshQueryTool::ParameterGroup);
        // Drops whatever the preparation has logged, so the next check sees only the pick.
        pTool->TakeCalls();

        pMode->setCurrentIndex(static_cast<const ToolParamModeSelection&>(*vSpecs.at(1)).FindRowOfID(c.nMode));
        EXPECT_EQ(pTool->TakeCalls(), (Calls{std::string(fc::MeshQueryTool::kColorMode) + "=" + std::to_string(c.nMode),
                                             row::Checkpoint(fc::MeshQueryTool::ParameterGroup)}));

        // The tool reports the change: the entries follow without writing.
        pTool->GetParameterSet()->NotifyGroupChanged(fc::MeshQueryTool::ParameterGroup);
        // The captions are read from the specs, which take them from their label source when the
        // group changes.
        EXPECT_EQ(pMinSpec->m_sLabel, QString(c.pMinCaption));
        EXPECT_EQ(pMaxSpec->m_sLabel, QString(c.pMaxCaption));
        EXPECT_FLOAT_EQ(static_cast<float>(pMinEntry->value()), c.fMin);
        EXPECT_FLOAT_EQ(static_cast<float>(pMaxEntry->value()), c.fMax);
        // Following the new mode must not write the range values back.
        EXPECT_EQ(pTool->TakeCalls(), Calls());

        // A typed minimum goes to the mode's parameter.
        pMinEntry->lineEdit()->setText(QStringLiteral("7"));
        // Setting the text from code is not yet an entry; the Return key commits it.
        QTest::keyClick(pMinEntry->lineEdit(), Qt::Key_Return);
        // Only the first call is compared, because that is the write; the check for an empty list
        // comes first, since front needs an element.
        const Calls vTyped = pTool->TakeCalls();
        ASSERT_FALSE(vTyped.empty());
        EXPECT_EQ(vTyped.front(), std::string(c.pMinKey) + "=7");
        // Puts the value back, because several modes share a key. After mode 0 the fake holds 7
        // under the invalid-range key, and modes 1 and 2 expect -1 there; modes 4 and 5 share the
        // minimum curvature in the same way.
        pTool->m_Floats[c.pMinKey] = c.fMin;
    }
}

// ---- class checks --------------------------------------------------------------------------

struct ClassCheck
{
    // The panel's title as it must appear, so "Layout/Packing" keeps its slash here.
    const char* pName;
    Builder build;
    int nType;
    // Points to one of the key sets above, so the panel finds its parameters and only the tool's
    // class is wrong.
    const KeySet* pKeys;
};

// A wrong class is reported and not fatal: the panel is still built with its title and writes
// nothing.
TEST_F(AnalysisPanelBuildersTest, APanelBuiltForAToolOfAnotherClassReportsItAndStillBuilds)
{
    // Lists only the panels that expect a certain tool class. The others, such as Clearance or
    // Measure, are built on a plain fc::Tool in the golden test without a message.
    const ClassCheck checks[] = {
        {"Slicing", &fcPropertiesBarBuilder::BuildISliceAnalysisProperties, fc::ToolTypeId::SliceAnalysis, &SliceKeys},
        {"Stability", &fcPropertiesBarBuilder::BuildIStabilityAnalysisProperties, fc::ToolTypeId::Stability,
         &StabilityKeys},
        {"Strength", &fcPropertiesBarBuilder::BuildIStrengthAnalysisProperties, fc::ToolTypeId::Strength,
         &StrengthKeys},
        {"Overhangs", &fcPropertiesBarBuilder::BuildIOverhangAnalysisProperties, fc::ToolTypeId::Overhang,
         &OverhangKeys},
        {"Support Generator", &fcPropertiesBarBuilder::BuildISupportGeneratorProperties, fc::ToolTypeId::Overhang,
         &OverhangKeys},
        {"Advanced Support", &fcPropertiesBarBuilder::BuildISupportGeneratorAdvancedProperties,
         fc::ToolTypeId::Overhang, &OverhangKeys},
        {"Layout/Packing", &fcPropertiesBarBuilder::BuildIPrintBedLayoutProperties, fc::ToolTypeId::PrintBedLayout,
         &BedLayoutKeys},
        {"Orientation", &fcPropertiesBarBuilder::BuildIPrintOrientationProperties, fc::ToolTypeId::Orientation,
         &OrientationKeys},
    };
    for (const ClassCheck& check : checks) {
        SCOPED_TRACE(check.pName);
        ManagerRig rig;
        // The right type id, but not the tool class the panel expects.
        const auto pTool = MakeTool<fc::Tool>(rig, check.nType, *check.pKeys);
        xgm::DebugOutputCapture debug;
        QWidget parent;
        fcStandardToolProperties* pPanel = check.build(pTool, &parent);
        ASSERT_NE(pPanel, nullptr);
        EXPECT_EQ(pPanel->GetTitle(), QString(check.pName));
        // The report has to name both the failed assertion and the variable that was checked,
        // pMyTool, so another message does not pass for it.
        EXPECT_NE(debug.Text().find("lgASSERT FAILED"), std::string::npos) << debug.Text();
        EXPECT_NE(debug.Text().find("pMyTool"), std::string::npos) << debug.Text();
        EXPECT_EQ(pTool->TakeCalls(), Calls());
    }
}

/// Translates every text of the builders to "T:" and the text.
class MarkingTranslator : public QTranslator
{
public:
    // A translator that has loaded no file counts as empty, and installTranslator answers false
    // for an empty one.
    bool isEmpty() const override { return false; }
    QString translate(const char* pContext, const char* pSource, const char* /*pDisambiguation*/,
                      int /*n*/) const override
    {
        // The null string means that this translator has no text, so Qt uses the source text.
        // Texts looked up under other contexts therefore stay unmarked.
        if (QLatin1String(pContext) != QLatin1String("fcPropertiesBarBuilder")) {
            return QString();
        }
        return QStringLiteral("T:") + QString::fromUtf8(pSource);
    }
};

// Marks every text that the builder translates, so a caption without the mark was either given as
// plain text or comes from elsewhere.
TEST_F(AnalysisPanelBuildersTest, OnlyTheMeshQueryEdgeAndVertexCaptionsStayEnglish)
{
    ManagerRig rig;
    const auto pTool = MakeTool<fc::Tool>(rig, fc::ToolTypeId::MeshQuery, MeshQueryKeys);
    pTool->Activate();
    // Mode 3 has a range, so the last two rows have real captions to compare and not " -- ".
    pTool->m_Ints[fc::MeshQueryTool::kColorMode] = 3;
    MarkingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    QWidget parent;
    fcStandardToolProperties* pPanel = fcPropertiesBarBuilder::BuildIMeshQueryProperties(pTool, &parent);
    // Removed before the labels are read: what is checked is the text stored while the panel was
    // being built. It also keeps the marks out of later tests.
    QCoreApplication::removeTranslator(&translator);

    EXPECT_EQ(pPanel->GetTitle(), QString("T:Mesh Query"));
    std::vector<QString> vLabels;
    for (const auto& pSpec : pPanel->GetParamWidgets()) {
        vLabels.push_back(pSpec->m_sLabel);
    }
    // Guards the fixed positions below, which follow the order of MeshQueryRows.
    ASSERT_EQ(vLabels.size(), 19u);
    EXPECT_EQ(vLabels[4], QString("T:Triangle ID"));
    EXPECT_EQ(vLabels[11], QString("Edge ID"));
    EXPECT_EQ(vLabels[12], QString("Vertex ID"));
    EXPECT_EQ(vLabels[13], QString("T:Gauss Curvature"));
    // The range captions come from the colour mode.
    EXPECT_EQ(vLabels[17], QString("Min Angle"));
    EXPECT_EQ(vLabels[18], QString("Max Angle"));
}

// Without a target the hair panel uses a size of 1, so the usual rule gives a length of 1/100 to 1
// and a curl radius of 0 to 1/20.
TEST_F(AnalysisPanelBuildersTest, AHairPanelWithoutATargetUsesUnitRanges)
{
    ManagerRig rig;
    const auto pTool = MakeTool<AreaTool>(rig, fc::ToolTypeId::Hair, HairKeys);
    QWidget parent;
    fcStandardToolProperties* pPanel = fcPropertiesBarBuilder::BuildIHairPatchProperties(pTool, &parent);
    const auto& vSpecs = pPanel->GetParamWidgets();
    // Checked before rows 2 and 3 are read by position.
    ASSERT_EQ(vSpecs.size(), 14u);
    EXPECT_EQ(DescribeRow(*vSpecs[2]), row::Slider(fc::HairTool::kLength, "Length") + " 0.01..1 type 2 precision 2");
    EXPECT_EQ(DescribeRow(*vSpecs[3]),
              row::Slider(fc::HairTool::kCurlRadius, "Curl Radius") + " 0..0.05 type 2 precision 2");
    // So does an empty target.
    pTool->m_pTarget = std::make_shared<fc::MeshSO>();
    // The second panel goes under the same parent, which owns both of them.
    pPanel = fcPropertiesBarBuilder::BuildIHairPatchProperties(pTool, &parent);
    EXPECT_EQ(DescribeRow(*pPanel->GetParamWidgets()[2]),
              row::Slider(fc::HairTool::kLength, "Length") + " 0.01..1 type 2 precision 2");
}

// ---- the dispatcher -----------------------------------------------------------------------

std::vector<std::string> SectionPanels(const std::shared_ptr<fc::Tool>& pTool, QWidget* pParent)
{
    // Titles of the standard panels in a tool's section, from top to bottom as they lie in the
    // layout.
    std::vector<std::string> vPanels;
    // The caller owns the section. Deleting it here also takes it off the parent, so sections do
    // not pile up from tool to tool.
    std::unique_ptr<QWidget> pSection(fc::UIManager::GetInstance()->CreateToolPropertiesWidget(pTool, pParent));
    // A null section and a section without standard panels both give an empty list.
    if (pSection == nullptr) {
        return vPanels;
    }
    for (int i = 0; i < pSection->layout()->count(); ++i) {
        // Layout items that hold no widget, or a widget of another class, are passed over.
        if (auto* pStandard = qobject_cast<fcStandardToolProperties*>(pSection->layout()->itemAt(i)->widget())) {
            vPanels.push_back(pStandard->GetTitle().toStdString());
        }
    }
    return vPanels;
}

TEST_F(AnalysisPanelBuildersTest, EachToolGetsItsPanelsInOrder)
{
    fc::UIManager* pUI = fc::UIManager::GetInstance();
    // Has to come before the first section is asked for, because the manager stacks the panels
    // that were registered.
    pUI->RegisterStandardToolPanels();
    ManagerRig rig;
    QWidget parent;
    using Panels = std::vector<std::string>;
    // A tool and the titles its section must show, in this order.
    struct Dispatch
    {
        std::shared_ptr<fc::Tool> pTool;
        Panels vPanels;
    };
    // All the tools share one rig. The overhang tool alone gets three panels, in the order
    // overhangs, support generator, advanced support. The last tool has a type without a standard
    // panel, so its list is empty whatever keys it carries.
    const Dispatch dispatches[] = {
        {MakeTool<fc::Tool>(rig, fc::ToolTypeId::ClearanceAnalysis, ClearanceKeys), {"Clearance"}},
        {MakeTool<fc::Tool>(rig, fc::ToolTypeId::DeviationAnalysis, DeviationKeys), {"Deviation"}},
        {MakeTool<BareSliceTool>(rig, -1, SliceKeys), {"Slicing"}},
        {MakeStabilityTool(rig, 200.0f), {"Stability"}},
        {MakeTool<BareStrengthTool>(rig, -1, StrengthKeys), {"Strength"}},
        {MakeTool<fc::Tool>(rig, fc::ToolTypeId::Inspector, InspectorKeys), {"Inspector"}},
        {MakeTool<fc::Tool>(rig, fc::ToolTypeId::Measuring, MeasureKeys), {"Measure"}},
        {MakeTool<fc::Tool>(rig, fc::ToolTypeId::MeshQuery, MeshQueryKeys), {"Mesh Query"}},
        {MakeTool<fc::Tool>(rig, fc::ToolTypeId::ThicknessAnalysis, ThicknessKeys), {"Thickness"}},
        {MakeHairTool(rig, 2.0f), {"Hair Patch"}},
        {MakeTool<fc::Tool>(rig, fc::ToolTypeId::Stamp, StampKeys), {"Stamp Options"}},
        {MakeOverhangTool(rig, 200.0f), {"Overhangs", "Support Generator", "Advanced Support"}},
        {MakeTool<BareLayoutTool>(rig, -1, BedLayoutKeys), {"Layout/Packing"}},
        {MakeTool<fc::OrientationTool>(rig, -1, OrientationKeys), {"Orientation"}},
        {MakeTool<fc::Tool>(rig, fc::ToolTypeId::PythonMeshEdit, ClearanceKeys), {}},
    };
    for (const Dispatch& d : dispatches) {
        // The traced type id tells which entry failed, since the loop checks them all on the same
        // line.
        SCOPED_TRACE(d.pTool->GetType());
        EXPECT_EQ(SectionPanels(d.pTool, &parent), d.vPanels);
    }
}

}  // namespace
