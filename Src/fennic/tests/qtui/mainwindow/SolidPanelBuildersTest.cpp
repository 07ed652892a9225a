// The builder panels of the boolean, make-solid, solid-part, hollow,
// make-pattern, interior-surface and SVG-export tools as golden tables, in
// scenes of every unit code (centimetres, inches, millimetres and an unknown
// one); their build-time choices (title, developer rows, the material colour
// item); their enable states; the hollow snap points as typed; and the
// panels the UI manager's dispatcher stacks for each tool type.
//
// In the tables "T:" marks a text that goes through the translator (a marking
// translator is installed while the panels are built); a text without it is
// one the panel shows in English under every translation. Drop-downs need the
// main window, so these tests need a display.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QLayout>
#include <QTranslator>

#include "ComplexTestUtil.h"
#include "CreationTools/CreateInteriorSurfaceTool.h"
#include "Core/ToolTypeIds.h"
#include "EditTools/HollowTool.h"
#include "EditTools/MakePatternTool.h"
#include "EditTools/IBoolean.h"
#include "EditTools/MakeSolidTool.h"
#include "FennicTestUtil.h"
#include "ManagerTestUtil.h"
#include "PanelRowText.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SceneTestUtil.h"
#include "WindowTestSupport.h"
#include "libgui/toolui/parts/MakeSolidPartTool.h"
#include "mesh/surface/GSurface.h"
#include "qtui/UIManager.h"
#include "qtui/panels/QPropertiesHeader.h"
#include "qtui/panels/ToolParamWidget.h"
#include "qtui/panels/fcPropertiesBarBuilder.h"
#include "qtui/panels/fcStandardToolProperties.h"
#include "qtui/widgets/QCustomCombobox.h"
#include "qtui/widgets/QSliderBar.h"
#include "qtui/widgets/QSliderBarLineEdit.h"
#include "qtui/widgets/QToggleBox.h"
#include "tools/ExportVectorGraphicsTool.h"

namespace {

namespace row = fc::test::row;

using Rows = std::vector<std::string>;
using fc::test::ManagerRig;

// ---- fake tools ----------------------------------------------------------------------------

/// Parameter values of a fake tool, by key, and every write in order.
struct ParamStore
{
    // The three maps hold the current values that the getters read. A test may assign to them
    // directly to put the tool in a state; that leaves no trace in vWrites and reaches the widgets
    // only at the panel's next refresh.
    std::map<std::string, int> mInts;
    std::map<std::string, float> mFloats;
    std::map<std::string, bool> mBools;
    // Entries have the form "key=value" and come from the setters only, so the list shows what a
    // panel wrote and not what a test prepared.
    std::vector<std::string> vWrites;
};

/// The keys a fake tool registers, by kind.
struct Keys
{
    std::vector<std::string> vInts;
    std::vector<std::string> vFloats;
    std::vector<std::string> vBools;
};

/// Registers the keys (value 0 or false), and the group unless it is empty,
/// in the tool's set.
void RegisterParams(fc::Tool& tool, ParamStore& store, const std::string& sGroup, const Keys& keys)
{
    fc::ToolParameterSet& set = *tool.GetParameterSet();
    for (const std::string& sKey : keys.vInts) {
        store.mInts[sKey] = 0;
        // The lambdas hold the store by reference and the key by value. The key must be a copy,
        // since sKey refers into a Keys object that may be a temporary of the caller, while the
        // store has to live as long as the tool's parameters.
        set.AddIntParameter(fc::ToolIntParameter(
            sKey, [&store, sKey] { return store.mInts[sKey]; },
            [&store, sKey](int nValue) {
                store.mInts[sKey] = nValue;
                store.vWrites.push_back(sKey + "=" + std::to_string(nValue));
            }));
    }
    for (const std::string& sKey : keys.vFloats) {
        store.mFloats[sKey] = 0.0f;
        set.AddFloatParameter(fc::ToolFloatParameter(
            sKey, [&store, sKey] { return store.mFloats[sKey]; },
            [&store, sKey](float fValue) {
                store.mFloats[sKey] = fValue;
                // The stream writes a float in its short form, 0.5 as "0.5", where std::to_string
                // would give "0.500000".
                std::ostringstream text;
                text << sKey << '=' << fValue;
                store.vWrites.push_back(text.str());
            }));
    }
    for (const std::string& sKey : keys.vBools) {
        store.mBools[sKey] = false;
        set.AddBooleanParameter(fc::ToolBooleanParameter(
            sKey, [&store, sKey] { return store.mBools[sKey]; },
            [&store, sKey](bool bValue) {
                store.mBools[sKey] = bValue;
                store.vWrites.push_back(sKey + (bValue ? "=true" : "=false"));
            }));
    }
    if (!sGroup.empty()) {
        set.AddGroup(sGroup);
    }
}

/// A tool of a type with the keys of its panels.
class FakePanelTool : public fc::Tool
{
public:
    // Registration happens in the constructor body because the parameters refer to m_Store, which
    // has to be constructed by then. The store is a member, so it stays at one address for the
    // life of the tool.
    FakePanelTool(int nType, const std::string& sGroup, const Keys& keys) : m_nType(nType)
    {
        RegisterParams(*this, m_Store, sGroup, keys);
    }
    int GetType() const override { return m_nType; }
    int GetAcceptAction() override { return 4; }
    int GetCancelAction() override { return 4; }

    int m_nType;
    ParamStore m_Store;
};

// The operation type must stay the first integer key: BooleanTool removes the first entry to make
// a tool that has no operation.
const Keys BooleanKeys = {{fc::IBoolean::kOperationType, fc::IBoolean::kSolutionType, fc::IBoolean::kMaxRefineDepth,
                           fc::IBoolean::kPreviewIterations, fc::IBoolean::kMergeRings},
                          {fc::IBoolean::kTargetLengthScale, fc::IBoolean::kRobustModeDelta},
                          {fc::IBoolean::kPreserveGroupBoundaryEdges, fc::IBoolean::kPostReduce,
                           fc::IBoolean::kUseIntersectionCurves, fc::IBoolean::kRobustMode}};

/// A boolean tool; without an operation when nOperation is negative.
std::shared_ptr<FakePanelTool> BooleanTool(int nOperation)
{
    // The keys are copied because the shared table is const and the next tool needs it whole.
    Keys keys = BooleanKeys;
    if (nOperation < 0) {
        keys.vInts.erase(keys.vInts.begin());
    }
    auto pTool = std::make_shared<FakePanelTool>(fc::ToolTypeId::Boolean, fc::IBoolean::GetParameterGroupName(), keys);
    // This sets the value past the setter, so vWrites stays empty. For a negative operation the
    // store still gets the number, but no parameter is registered to read it, so a panel finds no
    // operation on the tool.
    pTool->m_Store.mInts[fc::IBoolean::kOperationType] = nOperation;
    return pTool;
}

/// A make-solid tool whose settings live in the store: its getters and
/// setters, which its own parameters call, read and record there.
class FakeMakeSolidTool : public fc::MakeSolidTool
{
public:
    // Unlike FakePanelTool, this constructor registers nothing itself; it only gives each key a
    // starting value. The base constructor has already run at this point, before m_Store existed,
    // so virtual calls reach the overrides below only once it is done.
    FakeMakeSolidTool()
    {
        for (const char* pKey : {fc::MakeSolidTool::kSolidType, fc::MakeSolidTool::kColorTransferMode,
                                 fc::MakeSolidTool::kSolidResolution, fc::MakeSolidTool::kMeshResolution}) {
            m_Store.mInts[pKey] = 0;
        }
        for (const char* pKey : {fc::MakeSolidTool::kSolidCellSize, fc::MakeSolidTool::kMeshCellSize,
                                 fc::MakeSolidTool::kOffsetDistanceWorld, fc::MakeSolidTool::kMinThicknessWorld,
                                 fc::MakeSolidTool::kEdgeCollapseThresh}) {
            m_Store.mFloats[pKey] = 0.0f;
        }
        for (const char* pKey :
             {fc::MakeSolidTool::kCloseHoles, fc::MakeSolidTool::kAutoRepair, fc::MakeSolidTool::kTransferFaceGroups}) {
            m_Store.mBools[pKey] = false;
        }
    }
    int GetAcceptAction() override { return 4; }
    int GetCancelAction() override { return 4; }

    int GetSolidType() override { return m_Store.mInts[fc::MakeSolidTool::kSolidType]; }
    // Each setter goes through one of the private Write functions, so an edit made in a panel
    // changes the value and is logged. A test that assigns to m_Store directly skips the log.
    void SetSolidType(int n) override { WriteInt(fc::MakeSolidTool::kSolidType, n); }
    int GetColorTransferMode() override { return m_Store.mInts[fc::MakeSolidTool::kColorTransferMode]; }
    void SetColorTransferMode(int n) override { WriteInt(fc::MakeSolidTool::kColorTransferMode, n); }
    int GetSolidResolution() override { return m_Store.mInts[fc::MakeSolidTool::kSolidResolution]; }
    void SetSolidResolution(int n) override { WriteInt(fc::MakeSolidTool::kSolidResolution, n); }
    int GetMeshResolution() override { return m_Store.mInts[fc::MakeSolidTool::kMeshResolution]; }
    void SetMeshResolution(int n) override { WriteInt(fc::MakeSolidTool::kMeshResolution, n); }
    float GetSolidCellSize() override { return m_Store.mFloats[fc::MakeSolidTool::kSolidCellSize]; }
    void SetSolidCellSize(float f) override { WriteFloat(fc::MakeSolidTool::kSolidCellSize, f); }
    float GetMeshCellSize() override { return m_Store.mFloats[fc::MakeSolidTool::kMeshCellSize]; }
    void SetMeshCellSize(float f) override { WriteFloat(fc::MakeSolidTool::kMeshCellSize, f); }
    float GetOffsetDistanceWorld() override { return m_Store.mFloats[fc::MakeSolidTool::kOffsetDistanceWorld]; }
    void SetOffsetDistanceWorld(float f) override { WriteFloat(fc::MakeSolidTool::kOffsetDistanceWorld, f); }
    float GetMinThicknessWorld() override { return m_Store.mFloats[fc::MakeSolidTool::kMinThicknessWorld]; }
    void SetMinThicknessWorld(float f) override { WriteFloat(fc::MakeSolidTool::kMinThicknessWorld, f); }
    float GetEdgeCollapseThreshold() override { return m_Store.mFloats[fc::MakeSolidTool::kEdgeCollapseThresh]; }
    void SetEdgeCollapseThreshold(float f) override { WriteFloat(fc::MakeSolidTool::kEdgeCollapseThresh, f); }
    bool GetCloseHoles() override { return m_Store.mBools[fc::MakeSolidTool::kCloseHoles]; }
    void SetCloseHoles(bool b) override { WriteBool(fc::MakeSolidTool::kCloseHoles, b); }
    bool GetAutoRepair() override { return m_Store.mBools[fc::MakeSolidTool::kAutoRepair]; }
    void SetAutoRepair(bool b) override { WriteBool(fc::MakeSolidTool::kAutoRepair, b); }
    bool GetTransferFaceGroups() override { return m_Store.mBools[fc::MakeSolidTool::kTransferFaceGroups]; }
    void SetTransferFaceGroups(bool b) override { WriteBool(fc::MakeSolidTool::kTransferFaceGroups, b); }

    ParamStore m_Store;

private:
    void WriteInt(const std::string& sKey, int nValue)
    {
        // The log entry has the same form as the one RegisterParams makes, so tests can compare
        // the writes of either fake tool in the same way.
        m_Store.mInts[sKey] = nValue;
        m_Store.vWrites.push_back(sKey + "=" + std::to_string(nValue));
    }
    void WriteFloat(const std::string& sKey, float fValue)
    {
        m_Store.mFloats[sKey] = fValue;
        // The float is streamed, as in RegisterParams, to keep the two logs alike.
        std::ostringstream text;
        text << sKey << '=' << fValue;
        m_Store.vWrites.push_back(text.str());
    }
    void WriteBool(const std::string& sKey, bool bValue)
    {
        m_Store.mBools[sKey] = bValue;
        m_Store.vWrites.push_back(sKey + (bValue ? "=true" : "=false"));
    }
};

/// A make-solid tool on a box, whose surface has a material set or not.
std::shared_ptr<FakeMakeSolidTool> MakeSolid(bool bMaterials)
{
    auto pTool = std::make_shared<FakeMakeSolidTool>();
    auto pBox = fc::test::MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1));
    if (bMaterials) {
        // The call is made for its effect on the surface and its result is dropped. It is the only
        // difference between the two boxes, and it decides whether colour mode 3 is offered.
        pBox->GetSurface()->GetMaterialSet(true);
    }
    pTool->SetTarget(pBox);
    return pTool;
}

std::shared_ptr<FakePanelTool> MakeSolidPartTool()
{
    // This function has the same name as the tool class, so the class is reached through fc::
    // here. The same holds for the hollow and pattern functions below.
    return std::make_shared<FakePanelTool>(
        fc::ToolTypeId::MakeSolidPart, fc::MakeSolidPartTool::GetParameterGroupName(),
        Keys{{fc::MakeSolidPartTool::kOperationPref}, {}, {fc::MakeSolidPartTool::kFixedSize}});
}

std::shared_ptr<FakePanelTool> HollowTool()
{
    return std::make_shared<FakePanelTool>(
        fc::ToolTypeId::Hollow, fc::HollowTool::ParameterGroup,
        Keys{{fc::HollowTool::kSolidResolution, fc::HollowTool::kMeshResolution, fc::HollowTool::kHolesPerComponent},
             {fc::HollowTool::kOffsetDistanceWorld, fc::HollowTool::kHoleRadiusWorld, fc::HollowTool::kHoleTaperWorld},
             {}});
}

std::shared_ptr<FakePanelTool> MakePatternTool()
{
    auto pTool = std::make_shared<FakePanelTool>(
        fc::ToolTypeId::MakePattern, fc::MakePatternTool::ParameterGroup,
        Keys{{fc::MakePatternTool::kPattern, fc::MakePatternTool::kTiling, fc::MakePatternTool::kCompositionMode,
              fc::MakePatternTool::kSmoothingIters},
             {fc::MakePatternTool::kDimension1, fc::MakePatternTool::kSpacing1,
              fc::MakePatternTool::kGridResolutionScale, fc::MakePatternTool::kMeshResolutionScale,
              fc::MakePatternTool::kEdgeCollapseThresh},
             {fc::MakePatternTool::kClipToSurface}});
    // The gradient keys join the same tool and store as a second group, because the pattern panel
    // and the gradient panel are both built from one tool.
    RegisterParams(*pTool, pTool->m_Store, fc::MakePatternTool::GradientGroup,
                   {{fc::MakePatternTool::kDimensionGradient},
                    {fc::MakePatternTool::kGradientValue0, fc::MakePatternTool::kGradientValue1},
                    {}});
    return pTool;
}

/// The interior-surface tool on a sphere painted in three groups (borders
/// (1, 2) and (2, 3)), not yet active.
std::shared_ptr<fc::CreateInteriorSurfaceTool> InteriorSurfaceTool()
{
    // This is the real tool and not a fake, because the tests drive its activation, current
    // surface and modes and watch the panel's rows follow them.
    auto pTool = std::make_shared<fc::CreateInteriorSurfaceTool>();
    pTool->SetTargetObject(fc::test::MeshObjectOf(fc::test::ThreeGroupSphere()));
    return pTool;
}

std::shared_ptr<FakePanelTool> ExportSVGTool()
{
    return std::make_shared<FakePanelTool>(
        fc::ToolTypeId::ExportSVG, fc::ExportVectorGraphicsTool::ParameterGroup,
        Keys{{fc::ExportVectorGraphicsTool::kSVGType, fc::ExportVectorGraphicsTool::kBoundaryMode,
              fc::ExportVectorGraphicsTool::kBoundaryFillColorMode, fc::ExportVectorGraphicsTool::kFaceFillColorMode},
             {},
             {fc::ExportVectorGraphicsTool::kIncludeEdges, fc::ExportVectorGraphicsTool::kIncludeFaces}});
}

// ---- describing panels ---------------------------------------------------------------------

std::string Describe(const ToolParamWidget& spec)
{
    std::ostringstream text;
    const std::string sLabel = spec.m_sLabel.toStdString();
    // The casts below trust m_eType to match the actual class of the spec. There is no default
    // branch, so a type not listed here yields an empty string, which matches no row of the
    // tables.
    switch (spec.m_eType) {
    case ToolParamWidget::Spacer:
        text << "Spacer " << spec.m_nHeight;
        break;
    case ToolParamWidget::Label:
        text << "Label \"" << sLabel << '"';
        break;
    case ToolParamWidget::ToggleBox:
        text << "Toggle " << spec.m_sParamName << " \"" << sLabel << '"';
        break;
    case ToolParamWidget::SliderBar: {
        const auto& slider = static_cast<const ToolParamSliderBar&>(spec);
        text << "Slider " << spec.m_sParamName << " \"" << sLabel << "\" " << slider.m_fMin << ".." << slider.m_fMax;
        // Optional parts are printed only when their flag is set, so a table row also pins down
        // their absence. A hollow radius slider in millimetres begins with the range 0.5..3, then
        // "shown 0.5..10", then the type, the units and the snaps.
        if (slider.m_bHasShownRange) {
            text << " shown " << slider.m_fShownMin << ".." << slider.m_fShownMax;
        }
        text << " type " << slider.m_nValueType;
        // The precision appears for value type 2 alone; the rows of types 0 and 3 in the tables
        // carry none.
        if (slider.m_nValueType == 2) {
            text << " precision " << slider.m_nPrecision;
        }
        if (slider.m_bHasUnits) {
            text << " units \"" << slider.m_sUnits << "\" x" << slider.m_fUnitsScale;
        }
        // Each snap is printed as value/reach: "snap 1/0.1" pulls a typed 1.04 to 1, while 1.2 is
        // too far away and stays.
        for (const auto& snap : slider.m_vSnapValues) {
            text << " snap " << snap.first << '/' << snap.second;
        }
        break;
    }
    case ToolParamWidget::ModeSelection: {
        text << "Mode " << spec.m_sParamName << " \"" << sLabel << '"';
        for (const auto& item : static_cast<const ToolParamModeSelection&>(spec).m_vItems) {
            // The number before the equals sign is the item's id, the value written into the tool,
            // followed by the text shown.
            text << ' ' << item.first << '=' << item.second.toStdString();
        }
        break;
    }
    case ToolParamWidget::TextEdit: {
        const auto& entry = static_cast<const ToolParamTextEdit&>(spec);
        text << "Text " << spec.m_sParamName << " \"" << sLabel << '"';
        if (entry.m_bHasSuffix) {
            text << " suffix \"" << entry.m_sSuffix << '"';
        }
        text << " precision " << entry.m_nPrecision;
        break;
    }
    }
    return text.str();
}

/// "Title group framed|unframed settings|nosettings collapse|nocollapse
/// collapsed|expanded" and the icon when there is one.
std::string DescribePanel(const fcStandardToolProperties& panel)
{
    std::ostringstream text;
    // isHidden reads the rows widget's own state. isVisible would not do here, since it is also
    // false when a parent is not on screen, and the fixture does not show the parent widget.
    text << panel.GetTitle().toStdString() << " | " << panel.GetGroupName() << ' '
         << (panel.isFramed() ? "framed" : "unframed") << ' '
         << (panel.GetShowSettingsButton() ? "settings" : "nosettings") << ' '
         << (panel.GetShowExpandButton() ? "collapse" : "nocollapse") << ' '
         << (panel.GetRowsWidget()->isHidden() ? "collapsed" : "expanded");
    if (!panel.GetIconName().isEmpty()) {
        text << " icon " << panel.GetIconName().toStdString();
    }
    return text.str();
}

Rows DescribeRows(const fcStandardToolProperties& panel)
{
    // The rows keep the panel's order, spacers and labels included, so a moved row fails the
    // comparison just as a changed one does.
    Rows vRows;
    for (const std::shared_ptr<ToolParamWidget>& pSpec : panel.GetParamWidgets()) {
        vRows.push_back(Describe(*pSpec));
    }
    return vRows;
}

/// Which rows (1-based) are enabled after a refresh, as the widgets show it.
std::vector<int> EnabledRows(fcStandardToolProperties& panel)
{
    // The refresh comes first because tests change the tool or its store directly, and the widgets
    // take up such a change only when they are updated.
    panel.UpdateWidgets();
    std::vector<int> vRows;
    const auto& vSpecs = panel.GetParamWidgets();
    for (size_t i = 0; i < vSpecs.size(); ++i) {
        // Labels and spacers have widgets too and count as enabled rows, which is why the expected
        // lists contain them. A row without a widget is left out, but it still takes up a number.
        if (vSpecs[i]->m_pWidget != nullptr && vSpecs[i]->m_pWidget->isEnabled()) {
            vRows.push_back(static_cast<int>(i) + 1);
        }
    }
    return vRows;
}

/// Marks every text of the builders with "T:".
class MarkingTranslator : public QTranslator
{
public:
    // No translation file is loaded, so the base class would report this translator as empty, and
    // installTranslator returns false for an empty one.
    bool isEmpty() const override { return false; }
    QString translate(const char* pContext, const char* pSource, const char* /*pDisambiguation*/,
                      int /*n*/) const override
    {
        // A null string tells Qt that this translator has no entry, so the lookup goes on and ends
        // at the source text. Texts from other contexts therefore stay unmarked.
        if (QLatin1String(pContext) != QLatin1String("fcPropertiesBarBuilder")) {
            return QString();
        }
        // "Hollow" comes back as "T:Hollow". A text the builder does not send through the
        // translator shows up in the tables without the mark.
        return QStringLiteral("T:") + QString::fromUtf8(pSource);
    }
};

// ---- golden tables -------------------------------------------------------------------------

using Builder = std::function<fcStandardToolProperties*(std::shared_ptr<fc::Tool>, QWidget*)>;

/// The abbreviation of a unit code in the tables.
std::string Abbr(int nUnits)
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

// The scale is 1 in every unit: the ranges change with the unit, but the values are passed on
// unscaled.
std::string Units(int nUnits) { return " units \"" + Abbr(nUnits) + "\" x1"; }

Rows BooleanHead()
{
    // These seven rows open the boolean panel whether or not the developer rows follow. None
    // carries "T:", so their texts are expected in English under any translation.
    return {"Label \"Solution Mode\"",
            row::Mode(fc::IBoolean::kSolutionType, "Type") + " 0=Fast Approximate 1=Precise 2=Max Quality",
            "Spacer 4",
            row::Slider(fc::IBoolean::kMaxRefineDepth, "Search Depth") + " 0..10 type 3",
            row::Toggle(fc::IBoolean::kPreserveGroupBoundaryEdges, "Preserve Group Borders"),
            row::Toggle(fc::IBoolean::kPostReduce, "Auto-Reduce Result"),
            "Spacer 4"};
}

Rows BooleanRows(int nUnits)
{
    // Seven head rows and seven developer rows make 14. The co-planarity toggle is row 12 and its
    // delta row 13, positions that the test of their enable states relies on.
    Rows vRows = BooleanHead();
    const Rows vDeveloper = {
        row::Toggle(fc::IBoolean::kUseIntersectionCurves, "Use Intersection Curves"),
        row::Slider(fc::IBoolean::kPreviewIterations, "Preview Iterations") + " 0..20 type 3",
        row::Slider(fc::IBoolean::kTargetLengthScale, "Target Edge Scale") +
            " 0.25..4 shown 0.01..100 type 2 precision 2",
        row::Slider(fc::IBoolean::kMergeRings, "Merge Border Rings") + " 1..6 type 3",
        row::Toggle(fc::IBoolean::kRobustMode, "Handle Co-Planarity"),
        row::Text(fc::IBoolean::kRobustModeDelta, "   Delta") + " suffix \"" + Abbr(nUnits) + "\" precision 4",
        "Spacer 4"};
    vRows.insert(vRows.end(), vDeveloper.begin(), vDeveloper.end());
    return vRows;
}

Rows BooleanRowsWithoutRoot(int)
{
    // The closing spacer stays when the developer rows are left out, so this panel ends with two
    // spacers in a row and has eight rows in all.
    Rows vRows = BooleanHead();
    vRows.push_back("Spacer 4");
    return vRows;
}

Rows MakeSolidRows(int nUnits, bool bMaterials)
{
    // Only millimetres get a table of their own; centimetres, inches and the unknown unit share
    // the other one. The millimetre ranges are ten times as wide and show one decimal less: -1..1
    // with precision 2 against -0.1..0.1 with precision 3.
    const bool bMM = nUnits == 3;
    // The colour row is put together ahead of the list because its last item depends on the
    // target. Without materials the drop-down has three items, with them four.
    std::string sColors = row::Mode(fc::MakeSolidTool::kColorTransferMode, "T:Color Mode") +
                          " 0=T:No Colors 1=T:Automatic 2=T:Vertex-to-Vertex";
    if (bMaterials) {
        sColors += " 3=T:Material-to-Vertex";
    }
    const std::string sCell = " suffix \"" + Abbr(nUnits) + "\" precision 3";
    return {"Label \"T:Solid Type\"",
            row::Mode(fc::MakeSolidTool::kSolidType, "T:Type") +
                " 0=T:Blocky 1=T:Fast 2=T:Accurate 3=T:Sharp Edge Preserve",
            "Label \"T:Color Transfer Mode\"",
            sColors,
            "Spacer 4",
            row::Slider(fc::MakeSolidTool::kSolidResolution, "T:Solid Accuracy") + " 8..512 shown 8..4096 type 3",
            row::Text(fc::MakeSolidTool::kSolidCellSize, "T:    Cell Size") + sCell,
            "Spacer 4",
            row::Slider(fc::MakeSolidTool::kMeshResolution, "T:Mesh Density") + " 8..512 shown 8..4096 type 3",
            row::Text(fc::MakeSolidTool::kMeshCellSize, "T:    Cell Size") + sCell,
            "Spacer 4",
            std::string(row::Slider(fc::MakeSolidTool::kOffsetDistanceWorld, "T:Offset Distance") + " ") +
                (bMM ? "-1..1 shown -10..10 type 2 precision 2" : "-0.1..0.1 shown -1..1 type 2 precision 3") +
                Units(nUnits),
            std::string(row::Slider(fc::MakeSolidTool::kMinThicknessWorld, "T:Min Thickness") + " ") +
                (bMM ? "0..2 shown 0..10 type 2 precision 2" : "0..0.2 shown 0..1 type 2 precision 3") + Units(nUnits),
            row::Slider(fc::MakeSolidTool::kEdgeCollapseThresh, "T:Cull Edges Threshold") + " 0..0.5 type 0"};
}

Rows MakeSolidAdvancedRows(int)
{
    return {row::Toggle(fc::MakeSolidTool::kCloseHoles, "T:Close Open Boundaries"),
            row::Toggle(fc::MakeSolidTool::kAutoRepair, "T:Auto-Repair Result"),
            row::Toggle(fc::MakeSolidTool::kTransferFaceGroups, "T:Transfer Groups")};
}

Rows MakeSolidPartRows(int)
{
    return {row::Mode(fc::MakeSolidPartTool::kOperationPref, "T:OpType") +
                " 0=T:No Preference 1=T:Append To Mesh 2=T:Create New Object "
                "3=T:Boolean Union 4=T:Boolean Subtract",
            row::Toggle(fc::MakeSolidPartTool::kFixedSize, "T:Maintain Dimensions")};
}

Rows HollowRows(int nUnits)
{
    // The three resolution rows are the same in every unit and sit between the offset and the hole
    // radius. That puts the radius at index 4 and the taper at index 5 (0-based), the positions
    // that HollowSnapsTypedRadiusAndTaper types into.
    const std::string sUnits = Units(nUnits);
    const Rows vResolutions = {
        row::Slider(fc::HollowTool::kSolidResolution, "T:Solid Accuracy") + " 8..512 shown 8..4096 type 3",
        row::Slider(fc::HollowTool::kMeshResolution, "T:Mesh Density") + " 8..512 shown 8..4096 type 3",
        row::Slider(fc::HollowTool::kHolesPerComponent, "T:Holes Per Hollow") + " 1..4 shown 1..100 type 3"};
    Rows vRows;
    if (nUnits == 3) {
        vRows.push_back(row::Slider(fc::HollowTool::kOffsetDistanceWorld, "T:Offset Distance") +
                        " 0..4 shown 0..50 type 2 precision 2" + sUnits);
        vRows.insert(vRows.end(), vResolutions.begin(), vResolutions.end());
        vRows.push_back(row::Slider(fc::HollowTool::kHoleRadiusWorld, "T:Hole Radius") +
                        " 0.5..3 shown 0.5..10 type 2 precision 2" + sUnits +
                        " snap 1/0.1 snap 1.5/0.1 snap 2/0.1 snap 2.5/0.1");
        vRows.push_back(row::Slider(fc::HollowTool::kHoleTaperWorld, "T:Hole Taper") +
                        " -1..1 shown -5..10 type 2 precision 2" + sUnits + " snap 0/0.1 snap 0.5/0.1 snap 1/0.1");
    } else {
        // Ranges, snap values and snap reach all shrink tenfold together outside millimetres: the
        // snap 1/0.1 becomes 0.1/0.01, so snapping feels the same along the slider. The unknown
        // unit takes this branch too.
        vRows.push_back(row::Slider(fc::HollowTool::kOffsetDistanceWorld, "T:Offset Distance") +
                        " 0..0.4 shown 0..5 type 2 precision 3" + sUnits);
        vRows.insert(vRows.end(), vResolutions.begin(), vResolutions.end());
        vRows.push_back(row::Slider(fc::HollowTool::kHoleRadiusWorld, "T:Hole Radius") +
                        " 0.05..0.3 shown 0.05..1 type 2 precision 3" + sUnits +
                        " snap 0.1/0.01 snap 0.15/0.01 snap 0.2/0.01 snap 0.25/0.01");
        vRows.push_back(row::Slider(fc::HollowTool::kHoleTaperWorld, "T:Hole Taper") +
                        " -0.1..0.1 shown -0.5..1 type 2 precision 3" + sUnits +
                        " snap 0/0.01 snap 0.05/0.01 snap 0.1/0.01");
    }
    return vRows;
}

Rows MakePatternRows(int nUnits)
{
    // The unit changes just the dimension and spacing rows. The two resolution rows are factors,
    // so they carry the unit "x" in every scene.
    const bool bMM = nUnits == 3;
    const std::string sUnits = Units(nUnits);
    return {
        "Label \"T:Pattern Type\"",
        row::Mode(fc::MakePatternTool::kPattern, "T:Pattern") +
            " 0=T:Edges 1=T:Dual Edges 2=T:Mesh + Delaunay Edges "
            "3=T:Mesh + Delaunay Dual Edges 4=T:Tiled Tubes 5=T:Tiled Spheres 6=T:Lattice "
            "7=T:Random Primitives (Volume) 8=T:Random Primitives (Surface) 9=T:FaceGroup Borders",
        "Spacer 3",
        "Label \"T:Tiling Mode\"",
        row::Mode(fc::MakePatternTool::kTiling, "T:Tiling") + " 0=T:Regular Grid 1=T:Hex Grid",
        "Spacer 3",
        std::string(row::Slider(fc::MakePatternTool::kDimension1, "T:Element Dimension") + " ") +
            (bMM ? "0.5..10 shown 0.1..500 type 2 precision 3" : "0.05..1 shown 0.01..50 type 2 precision 4") + sUnits,
        std::string(row::Slider(fc::MakePatternTool::kSpacing1, "T:Element Spacing") + " ") +
            (bMM ? "1..15 shown 0.1..500 type 2 precision 3" : "0.1..1.5 shown 0.01..50 type 2 precision 4") + sUnits,
        "Spacer 3",
        "Label \"T:Composition Mode\"",
        row::Mode(fc::MakePatternTool::kCompositionMode, "T:Composition") + " 0=T:Subtract 1=T:Intersect",
        row::Toggle(fc::MakePatternTool::kClipToSurface, "T:Clip To Surface"),
        "Spacer 3",
        row::Slider(fc::MakePatternTool::kSmoothingIters, "T:Grid Smoothing") + " 0..10 shown 0..50 type 3",
        row::Slider(fc::MakePatternTool::kGridResolutionScale, "T:Grid Resolution") +
            " 0.5..2 shown 0.1..10 type 2 precision 2 units \"x\" x1",
        row::Slider(fc::MakePatternTool::kMeshResolutionScale, "T:Mesh Resolution") +
            " 0.5..2 shown 0.1..10 type 2 precision 2 units \"x\" x1",
        row::Slider(fc::MakePatternTool::kEdgeCollapseThresh, "T:Reduce") + " 0..0.5 type 0"};
}

Rows MakePatternGradientRows(int)
{
    // The gradient values are scales without a unit, so the unit code is ignored and one table
    // serves all scenes.
    return {
        row::Mode(fc::MakePatternTool::kDimensionGradient, "T:Dimension") +
            " 0=T:No Gradient 1=T:Line Gradient 2=T:Sphere Gradient",
        row::Slider(fc::MakePatternTool::kGradientValue0, "T:Start Scale") +
            " 0.2..3 shown 0.05..10 type 2 precision 2",
        row::Slider(fc::MakePatternTool::kGradientValue1, "T:End Scale") + " 0.2..3 shown 0.05..10 type 2 precision 2"};
}

Rows GenerateComplexRows(int nUnits)
{
    // The unknown unit differs here from the other panels: it takes the wide millimetre range,
    // 0..10, but with the three decimals of centimetres and inches. Hence three branches and not
    // two.
    std::string sOffset = row::Slider(fc::CreateInteriorSurfaceTool::kOffsetDistanceWorld, "T:Offset Distance") + " ";
    if (nUnits == 1 || nUnits == 2) {
        sOffset += "0..1 shown 0..100 type 2 precision 3";
    } else if (nUnits == 3) {
        sOffset += "0..10 shown 0..1000 type 2 precision 2";
    } else {
        sOffset += "0..10 shown 0..1000 type 2 precision 3";
    }
    // Rows 2 to 5 are the fill options and row 8 is the offset. Rows 1, 6 and 7 are labels and a
    // spacer, which stay enabled in every mode.
    return {"Label \"T:Fill Options\"",
            row::Toggle(fc::CreateInteriorSurfaceTool::kRemesh, "T:Remesh"),
            row::Slider(fc::CreateInteriorSurfaceTool::kRefineIters, "T:Refine Iterations") + " 0..100 type 3",
            row::Toggle(fc::CreateInteriorSurfaceTool::kProjectToFlat, "T:Project to Flat"),
            row::Slider(fc::CreateInteriorSurfaceTool::kPostSmoothAlpha, "T:Smoothing Strength") +
                " 0..1 type 2 precision 2",
            "Spacer 4",
            "Label \"T:Offset Options\"",
            sOffset + Units(nUnits)};
}

Rows ExportSVGRows(int)
{
    return {
        "Label \"SVG Format\"",
        row::Mode(fc::ExportVectorGraphicsTool::kSVGType, "SVG Type") + " 0=Inkscape SVG 1=Illustrator SVG",
        "Label \"Boundary Mode & Color\"",
        row::Mode(fc::ExportVectorGraphicsTool::kBoundaryMode, "Boundary Mode") + " 0=No Boundaries 1=Polygons 2=Paths",
        row::Mode(fc::ExportVectorGraphicsTool::kBoundaryFillColorMode, "Boundary Color") + " 0=No Fill 1=Group Color",
        "Spacer 4",
        row::Toggle(fc::ExportVectorGraphicsTool::kIncludeEdges, "Internal Edge Lines"),
        row::Toggle(fc::ExportVectorGraphicsTool::kIncludeFaces, "Face Polygons"),
        "Spacer 4",
        "Label \"Face Color\"",
        row::Mode(fc::ExportVectorGraphicsTool::kFaceFillColorMode, "Face Color") +
            " 0=No Color 1=Group Color 2=Vertex Color 3=Lighting Color"};
}

struct GoldenCase
{
    const char* pName;
    Builder build;
    // A factory and not a tool, so that each test gets a fresh one and nothing is created while
    // the table itself is initialised, before the tests run.
    std::function<std::shared_ptr<fc::Tool>()> makeTool;
    std::string sPanel;
    // The function receives the unit code and returns the expected rows. Builders whose rows do
    // not depend on the unit ignore the argument.
    std::function<Rows(int)> rows;
    // Tells whether the environment variable that brings in the boolean panel's developer rows is
    // set during the build. One case switches it off.
    bool bRootOverride = true;
};

// Each entry is run once per unit code. An operation outside 0 to 2 and a missing one are both
// expected to give the title "Union". The two make-solid entries wrap their row function in a
// lambda to fix the material flag, since the table passes on only the unit.
const GoldenCase GoldenCases[] = {
    {"Union", &fcPropertiesBarBuilder::BuildIBooleanProperties, [] { return BooleanTool(0); },
     row::Panel("Union |", fc::IBoolean::GetParameterGroupName()) + " unframed settings nocollapse expanded",
     BooleanRows},
    {"Difference", &fcPropertiesBarBuilder::BuildIBooleanProperties, [] { return BooleanTool(1); },
     row::Panel("Difference |", fc::IBoolean::GetParameterGroupName()) + " unframed settings nocollapse expanded",
     BooleanRows},
    {"Intersection", &fcPropertiesBarBuilder::BuildIBooleanProperties, [] { return BooleanTool(2); },
     row::Panel("Intersection |", fc::IBoolean::GetParameterGroupName()) + " unframed settings nocollapse expanded",
     BooleanRows},
    {"BooleanOfAnotherOperation", &fcPropertiesBarBuilder::BuildIBooleanProperties, [] { return BooleanTool(7); },
     row::Panel("Union |", fc::IBoolean::GetParameterGroupName()) + " unframed settings nocollapse expanded",
     BooleanRows},
    {"BooleanWithoutOperation", &fcPropertiesBarBuilder::BuildIBooleanProperties, [] { return BooleanTool(-1); },
     row::Panel("Union |", fc::IBoolean::GetParameterGroupName()) + " unframed settings nocollapse expanded",
     BooleanRows},
    {"BooleanWithoutRootOverride", &fcPropertiesBarBuilder::BuildIBooleanProperties, [] { return BooleanTool(1); },
     row::Panel("Difference |", fc::IBoolean::GetParameterGroupName()) + " unframed settings nocollapse expanded",
     BooleanRowsWithoutRoot, false},
    {"MakeSolid", &fcPropertiesBarBuilder::BuildIMakeSolidProperties, [] { return MakeSolid(false); },
     row::Panel("T:Make Solid |", fc::MakeSolidTool::ParameterGroup) +
         " framed settings nocollapse expanded icon make_solid2x.png",
     [](int nUnits) { return MakeSolidRows(nUnits, false); }},
    {"MakeSolidWithMaterials", &fcPropertiesBarBuilder::BuildIMakeSolidProperties, [] { return MakeSolid(true); },
     row::Panel("T:Make Solid |", fc::MakeSolidTool::ParameterGroup) +
         " framed settings nocollapse expanded icon make_solid2x.png",
     [](int nUnits) { return MakeSolidRows(nUnits, true); }},
    {"MakeSolidAdvanced", &fcPropertiesBarBuilder::BuildIMakeSolidAdvancedProperties, [] { return MakeSolid(false); },
     row::Panel("T:Advanced |", fc::MakeSolidTool::AdvancedParameterGroup) + " framed settings collapse collapsed",
     MakeSolidAdvancedRows},
    {"MakeSolidPart", &fcPropertiesBarBuilder::BuildMakeSolidPartProperties, [] { return MakeSolidPartTool(); },
     row::Panel("T:Make Solid Part |", fc::MakeSolidPartTool::GetParameterGroupName()) +
         " unframed nosettings nocollapse expanded",
     MakeSolidPartRows},
    {"Hollow", &fcPropertiesBarBuilder::BuildIHollowProperties, [] { return HollowTool(); },
     row::Panel("T:Hollow |", fc::HollowTool::ParameterGroup) +
         " unframed settings nocollapse expanded icon hollow2x.png",
     HollowRows},
    {"MakePattern", &fcPropertiesBarBuilder::BuildIMakePatternProperties, [] { return MakePatternTool(); },
     row::Panel("T:Make Pattern |", fc::MakePatternTool::ParameterGroup) +
         " framed settings nocollapse expanded icon pattern2x.png",
     MakePatternRows},
    {"MakePatternGradient", &fcPropertiesBarBuilder::BuildIMakePatternGradientProperties,
     [] { return MakePatternTool(); },
     row::Panel("T:Gradient |", fc::MakePatternTool::GradientGroup) +
         " framed settings collapse expanded icon pattern2x.png",
     MakePatternGradientRows},
    {"GenerateComplex", &fcPropertiesBarBuilder::BuildGenerateComplexProperties, [] { return InteriorSurfaceTool(); },
     row::Panel("T:Generate Complex |", fc::CreateInteriorSurfaceTool::ParameterGroup) +
         " unframed nosettings nocollapse expanded icon decompose2x.png",
     GenerateComplexRows},
    {"ExportSVG", &fcPropertiesBarBuilder::BuildExportSVGProperties, [] { return ExportSVGTool(); },
     row::Panel("Export SVG |", fc::ExportVectorGraphicsTool::ParameterGroup) +
         " framed nosettings nocollapse expanded",
     ExportSVGRows},
};

struct GoldenParam
{
    // Points into GoldenCases, which lives as long as the program, so the parameters can be copied
    // freely.
    const GoldenCase* pCase;
    int nUnits;
};

// GoogleTest finds this function by argument lookup, so it has to stay in the namespace of
// GoldenParam. With it a failure shows the case name and unit in place of raw bytes.
void PrintTo(const GoldenParam& p, std::ostream* pStream) { *pStream << p.pCase->pName << " units " << p.nUnits; }

std::vector<GoldenParam> AllGoldenParams()
{
    std::vector<GoldenParam> vParams;
    // The loop variable must be a reference: its address is stored in the parameter, and the
    // address of a copy would dangle after the loop.
    for (const GoldenCase& c : GoldenCases) {
        for (const int nUnits : {1, 2, 3, 99}) {
            vParams.push_back({&c, nUnits});
        }
    }
    return vParams;
}

class SolidPanelBuildersTest : public fc::test::PanelWindowTest
{
protected:
    void SetUp() override
    {
        fc::test::PanelWindowTest::SetUp();
        // A skip in the base SetUp returns from that function only, so this one has to check for
        // it before it creates a widget.
        if (IsSkipped()) {
            return;
        }
        m_pParent = std::make_unique<QWidget>();
    }

    void TearDown() override
    {
        // The panels are children of this widget and are destroyed with it, before the base class
        // takes the window down. After a skip the pointer is null and the reset does nothing.
        m_pParent.reset();
        fc::test::WindowTest::TearDown();
    }

    QWidget* Parent() const { return m_pParent.get(); }

    /// The tool, bound to the rig's manager in a scene of the units.
    template <class ToolType>
    std::shared_ptr<ToolType> InScene(std::shared_ptr<ToolType> pTool, int nUnits)
    {
        // The units have to be set before a builder runs, because suffixes, ranges and precisions
        // are compared as they were at build time. The tool comes back with its own type, so a
        // test can still reach its store.
        m_Rig.pScene->SetUnits(nUnits, false);
        pTool->SetToolManager(m_Rig.pManager);
        return pTool;
    }

    ManagerRig m_Rig;
    std::unique_ptr<QWidget> m_pParent;
};

class SolidPanelGoldenTest : public SolidPanelBuildersTest, public ::testing::WithParamInterface<GoldenParam>
{
};

TEST_P(SolidPanelGoldenTest, MatchesItsGoldenTable)
{
    const GoldenCase& c = *GetParam().pCase;
    const int nUnits = GetParam().nUnits;
    const std::shared_ptr<fc::Tool> pTool = InScene(c.makeTool(), nUnits);
    fcStandardToolProperties* pPanel = nullptr;
    {
        // The translator and the environment setting are in force only while the panel is built.
        // The comparisons after this block thus look at texts that were fixed during the build,
        // and no later test sees the marks.
        MarkingTranslator translator;
        QCoreApplication::installTranslator(&translator);
        // The path need not exist: the tables expect the developer rows when the variable is set,
        // and their absence when null is passed.
        fc::test::ScopedEnvironment root("_HLVD_ROOT", c.bRootOverride ? "/nonexistent-root" : nullptr);
        pPanel = c.build(pTool, Parent());
        QCoreApplication::removeTranslator(&translator);
    }
    ASSERT_NE(pPanel, nullptr);
    // Being a child of the fixture's widget, the panel is deleted in TearDown, so the test must
    // not delete it.
    EXPECT_EQ(pPanel->parentWidget(), Parent());
    EXPECT_EQ(DescribePanel(*pPanel), c.sPanel);
    EXPECT_EQ(pPanel->GetHeader()->title(), pPanel->GetTitle());
    // The rows are compared as whole lists, so a missing, extra or reordered row fails as well as
    // a changed text or range.
    EXPECT_EQ(DescribeRows(*pPanel), c.rows(nUnits));
    for (const auto& pSpec : pPanel->GetParamWidgets()) {
        EXPECT_NE(pSpec->m_pWidget, nullptr) << Describe(*pSpec);
    }
}

INSTANTIATE_TEST_SUITE_P(Panels, SolidPanelGoldenTest, ::testing::ValuesIn(AllGoldenParams()),
                         [](const ::testing::TestParamInfo<GoldenParam>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and needs them unique, as in "Hollow_Units3". The names in
                             // GoldenCases must keep to that.
                             return std::string(info.param.pCase->pName) + "_Units" +
                                    std::to_string(info.param.nUnits);
                         });

// ---- build-time choices and enable states --------------------------------------------------

TEST_F(SolidPanelBuildersTest, CoPlanarityIsOfferedOnlyInADifferenceAndDeltaFollowsIt)
{
    // Rows 12 and 13 (1-based) with the developer rows.
    fc::test::ScopedEnvironment root("_HLVD_ROOT", "/nonexistent-root");
    for (const int nOperation : {0, 1, 2}) {
        SCOPED_TRACE(nOperation);
        auto pTool = InScene(BooleanTool(nOperation), 2);
        fcStandardToolProperties* pPanel = fcPropertiesBarBuilder::BuildIBooleanProperties(pTool, Parent());
        // The size is checked before the fixed indexes 11 and 12 are used below, as a panel
        // without the developer rows would be too short for them.
        ASSERT_EQ(pPanel->GetParamWidgets().size(), 14u);
        const auto& vRows = pPanel->GetParamWidgets();
        for (const bool bRobust : {false, true}) {
            pTool->m_Store.mBools[fc::IBoolean::kRobustMode] = bRobust;
            pPanel->UpdateWidgets();
            EXPECT_EQ(vRows[11]->m_pWidget->isEnabled(), nOperation == 1);
            // The delta follows the toggle's value and not the operation. In a union with the
            // robust mode on, the toggle is disabled while the delta is enabled.
            EXPECT_EQ(vRows[12]->m_pWidget->isEnabled(), bRobust);
        }
    }
}

TEST_F(SolidPanelBuildersTest, MakeSolidRowsFollowTheSolidType)
{
    auto pTool = InScene(MakeSolid(false), 3);
    fcStandardToolProperties* pPanel = fcPropertiesBarBuilder::BuildIMakeSolidProperties(pTool, Parent());
    const std::vector<int> vAll = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    // Builds the expected list by leaving rows out of the full one, so the table below names just
    // the rows that a solid type disables.
    auto without = [&](std::vector<int> vOff) {
        std::vector<int> vRows;
        for (const int n : vAll) {
            if (std::find(vOff.begin(), vOff.end(), n) == vOff.end()) {
                vRows.push_back(n);
            }
        }
        return vRows;
    };
    // Type 2, Accurate, is the only one that leaves all 14 rows enabled. Types 1 and 3 switch off
    // the offset and the minimum thickness, rows 12 and 13. Type 0, Blocky, also loses the mesh
    // density, its cell size and the edge threshold.
    const std::map<int, std::vector<int>> mExpected = {
        {0, without({9, 10, 12, 13, 14})}, {1, without({12, 13})}, {2, vAll}, {3, without({12, 13})}};
    for (const auto& expected : mExpected) {
        SCOPED_TRACE(expected.first);
        pTool->m_Store.mInts[fc::MakeSolidTool::kSolidType] = expected.first;
        EXPECT_EQ(EnabledRows(*pPanel), expected.second);
    }
}

TEST_F(SolidPanelBuildersTest, ColorModeListWritesItemIds)
{
    for (const bool bMaterials : {false, true}) {
        SCOPED_TRACE(bMaterials);
        auto pTool = InScene(MakeSolid(bMaterials), 3);
        fcStandardToolProperties* pPanel = fcPropertiesBarBuilder::BuildIMakeSolidProperties(pTool, Parent());
        // Index 3 is the colour mode row of the make-solid panel. The cast depends on that
        // position, so a row inserted before it would break this test.
        const auto& spec = static_cast<const ToolParamModeSelection&>(*pPanel->GetParamWidgets()[3]);
        auto* pCombo = qobject_cast<QCustomCombobox*>(spec.m_pWidget.data());
        ASSERT_NE(pCombo, nullptr);
        ASSERT_EQ(pCombo->count(), bMaterials ? 4 : 3);
        // Clears whatever building the panel may have written, so that only the selection below is
        // compared.
        pTool->m_Store.vWrites.clear();
        // The store starts at mode 0, so picking the last item is a real change; setting a combo
        // box to its current index would signal nothing. Exactly one write is expected.
        pCombo->setCurrentIndex(pCombo->count() - 1);
        EXPECT_EQ(pTool->m_Store.vWrites,
                  Rows{std::string(fc::MakeSolidTool::kColorTransferMode) + "=" + (bMaterials ? "3" : "2")});
        // A mode the list does not offer selects no other item.
        EXPECT_EQ(spec.FindRowOfID(3), bMaterials ? 3 : -1);
    }
}

TEST_F(SolidPanelBuildersTest, TheMaterialModeNeedsAMaterialSetOnTheTarget)
{
    // This tool has no target at all, which must count as having no materials: mode 3 is refused,
    // while mode 2 is still available. The fake overrides neither the availability check nor
    // GetType, so the answers come from the real class.
    auto pTool = std::make_shared<FakeMakeSolidTool>();
    EXPECT_FALSE(pTool->IsColorTransferModeAvailable(3));
    EXPECT_TRUE(pTool->IsColorTransferModeAvailable(2));
    EXPECT_FALSE(MakeSolid(false)->IsColorTransferModeAvailable(3));
    EXPECT_TRUE(MakeSolid(true)->IsColorTransferModeAvailable(3));
    EXPECT_EQ(pTool->GetType(), fc::ToolTypeId::MakeSolid);
}

/// Types a text into a panel slider as a user would and returns the value
/// written into the tool.
float TypeInto(fcStandardToolProperties& panel, FakePanelTool& tool, size_t nRow, const QString& sText)
{
    // nRow counts from 0, unlike the numbers EnabledRows returns.
    const auto& spec = *panel.GetParamWidgets()[nRow];
    auto* pBar = qobject_cast<QSliderBar*>(spec.m_pWidget.data());
    EXPECT_NE(pBar, nullptr);
    // ASSERT macros cannot be used in a function that returns a value, so the failure is recorded
    // above and the function leaves by hand before the null pointer is used.
    if (pBar == nullptr) {
        return -1.0f;
    }
    pBar->lineEdit()->setText(sText);
    // Setting the text from code does not count as finished editing, so the slot that takes over
    // the value is called directly.
    pBar->onLineEditUpdateValue();
    // The result is read from the tool's store and not from the widget, so it shows what limits
    // and snaps made of the text by the time it was written.
    return tool.m_Store.mFloats[spec.m_sParamName];
}

TEST_F(SolidPanelBuildersTest, HollowSnapsTypedRadiusAndTaper)
{
    struct Case
    {
        int nUnits;
        size_t nRow;  // 0-based: 4 radius, 5 taper
        const char* pText;
        float fExpected;
    };
    // In millimetres 1.58 lies 0.08 from the snap at 1.5 and is pulled there, while 1.2 is 0.2
    // from the nearest one and stays. Typed values are limited by the shown range and not by the
    // slider's: 12 becomes 10, although the slider ends at 3, and a taper of -7 becomes -5. In
    // inches the reach is 0.01, so 0.104 snaps to 0.1 and 0.12 does not.
    const Case cases[] = {
        {3, 4, "1.04", 1.0f},   {3, 4, "1.2", 1.2f},    {3, 4, "1.58", 1.5f}, {3, 4, "2.45", 2.5f},
        {3, 4, "12", 10.0f},    {3, 5, "0.06", 0.0f},   {3, 5, "0.44", 0.5f}, {3, 5, "-7", -5.0f},
        {3, 5, "10", 10.0f},    {3, 5, "0.3", 0.3f},    {2, 4, "0.104", 0.1f}, {2, 4, "0.12", 0.12f},
        {1, 4, "0.245", 0.25f}, {2, 5, "0.055", 0.05f}, {99, 5, "0.095", 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nUnits) + " " + c.pText);
        auto pTool = InScene(HollowTool(), c.nUnits);
        fcStandardToolProperties* pPanel = fcPropertiesBarBuilder::BuildIHollowProperties(pTool, Parent());
        // The tolerance absorbs float rounding and is far smaller than the shortest snap tested,
        // the 0.004 from 0.104 to 0.1.
        EXPECT_NEAR(TypeInto(*pPanel, *pTool, c.nRow, QString::fromLatin1(c.pText)), c.fExpected, 1e-5);
    }
}

TEST_F(SolidPanelBuildersTest, GenerateComplexRowsFollowThePairMode)
{
    auto pTool = InScene(InteriorSurfaceTool(), 3);
    fcStandardToolProperties* pPanel = fcPropertiesBarBuilder::BuildGenerateComplexProperties(pTool, Parent());
    // The three lists are the rows enabled without a usable mode, with the fill options (mode 1)
    // and with the offset (modes 2 and 3). Labels and spacers appear in all of them.
    const std::vector<int> vLabels = {1, 6, 7};
    const std::vector<int> vFill = {1, 2, 3, 4, 5, 6, 7};
    const std::vector<int> vOffset = {1, 6, 7, 8};

    EXPECT_EQ(EnabledRows(*pPanel), vLabels) << "inactive tool";
    pTool->Activate();
    // Activation alone enables nothing more; a current surface and a mode other than 0 are needed
    // as well.
    EXPECT_EQ(EnabledRows(*pPanel), vLabels) << "no current surface";
    pTool->SetCurrentSurfaceIndex(0);
    pTool->SetMode(1);
    EXPECT_EQ(EnabledRows(*pPanel), vFill);
    for (const int nMode : {2, 3}) {
        pTool->SetMode(nMode);
        EXPECT_EQ(EnabledRows(*pPanel), vOffset) << nMode;
    }
    pTool->SetMode(0);
    EXPECT_EQ(EnabledRows(*pPanel), vLabels);
    // Another surface has its own mode; an index past the end is no surface.
    pTool->SetCurrentSurfaceIndex(1);
    EXPECT_EQ(EnabledRows(*pPanel), vLabels);
    pTool->SetMode(1);
    // The index is moved away and back to show that surface 1 keeps its mode in between: no option
    // is enabled at index 7, and the fill rows return at index 1.
    pTool->SetCurrentSurfaceIndex(7);
    EXPECT_EQ(EnabledRows(*pPanel), vLabels);
    pTool->SetCurrentSurfaceIndex(1);
    EXPECT_EQ(EnabledRows(*pPanel), vFill);
    pTool->Deactivate();
    EXPECT_EQ(EnabledRows(*pPanel), vLabels);
}

TEST_F(SolidPanelBuildersTest, GenerateComplexChecksAnswerFalseForOtherTools)
{
    auto pTool = InScene(BooleanTool(1), 3);
    // The tool is activated so that inactivity cannot be the reason for the disabled rows; what is
    // left is that its type is not the one the panel's checks expect.
    pTool->Activate();
    fcStandardToolProperties* pPanel = fcPropertiesBarBuilder::BuildGenerateComplexProperties(pTool, Parent());
    EXPECT_EQ(EnabledRows(*pPanel), (std::vector<int>{1, 6, 7}));
    // Building and refreshing a panel on a tool that lacks its parameters must not write anything
    // into that tool.
    EXPECT_TRUE(pTool->m_Store.vWrites.empty());
    pTool->Deactivate();
}

TEST_F(SolidPanelBuildersTest, BuildingOrResettingGenerateComplexKeepsTheUsersFillOptions)
{
    auto pTool = InScene(InteriorSurfaceTool(), 3);
    pTool->Activate();
    pTool->SetCurrentSurfaceIndex(0);
    fc::ToolParameterSet& set = *pTool->GetParameterSet();
    // Both variables start as the opposite of what is expected, so a read that left them untouched
    // would fail the checks below.
    bool bRemesh = false;
    bool bFlat = true;
    ASSERT_TRUE(set.GetBooleanValue(fc::CreateInteriorSurfaceTool::kRemesh, bRemesh));
    ASSERT_TRUE(set.GetBooleanValue(fc::CreateInteriorSurfaceTool::kProjectToFlat, bFlat));
    EXPECT_TRUE(bRemesh);
    EXPECT_FALSE(bFlat);

    // Both options are moved away from their starting values, so a build or reset that restored
    // those values would be noticed.
    set.SetBooleanValue(fc::CreateInteriorSurfaceTool::kRemesh, false);
    set.SetBooleanValue(fc::CreateInteriorSurfaceTool::kProjectToFlat, true);
    for (int nBuild = 0; nBuild < 2; ++nBuild) {
        // The returned panels are not kept, since the parent widget owns them. The parameter set
        // is what is checked afterwards.
        fcPropertiesBarBuilder::BuildGenerateComplexProperties(pTool, Parent());
    }
    ASSERT_TRUE(set.GetBooleanValue(fc::CreateInteriorSurfaceTool::kRemesh, bRemesh));
    ASSERT_TRUE(set.GetBooleanValue(fc::CreateInteriorSurfaceTool::kProjectToFlat, bFlat));
    EXPECT_FALSE(bRemesh);
    EXPECT_TRUE(bFlat);

    // The tool's reset changes no value, and the panel shows them as they are.
    fcStandardToolProperties* pPanel = fcPropertiesBarBuilder::BuildGenerateComplexProperties(pTool, Parent());
    const auto& vRows = pPanel->GetParamWidgets();
    pPanel->resetToDefaults();
    ASSERT_TRUE(set.GetBooleanValue(fc::CreateInteriorSurfaceTool::kRemesh, bRemesh));
    ASSERT_TRUE(set.GetBooleanValue(fc::CreateInteriorSurfaceTool::kProjectToFlat, bFlat));
    EXPECT_FALSE(bRemesh);
    EXPECT_TRUE(bFlat);
    auto isChecked = [](const ToolParamWidget& spec) {
        auto* pBox = qobject_cast<QToggleBox*>(spec.m_pWidget.data());
        return pBox != nullptr && pBox->isChecked();
    };
    // Indexes 1 and 3 (0-based) are the Remesh and Project to Flat toggles. They are checked apart
    // from the parameters because a reset could leave the values alone and still change what the
    // boxes show.
    EXPECT_FALSE(isChecked(*vRows[1]));
    EXPECT_TRUE(isChecked(*vRows[3]));
    pTool->Deactivate();
}

// ---- the dispatcher -------------------------------------------------------------------------

/// The titles of the builder panels in a tool's property section.
std::vector<std::string> SectionPanels(const std::shared_ptr<fc::Tool>& pTool, QWidget* pParent)
{
    std::vector<std::string> vPanels;
    // The section and the panels inside it are destroyed when this function returns, which is why
    // the titles are copied into strings. Deleting the section also takes it out of its parent, so
    // the parent does not delete it a second time.
    std::unique_ptr<QWidget> pSection(fc::UIManager::GetInstance()->CreateToolPropertiesWidget(pTool, pParent));
    if (pSection == nullptr) {
        return vPanels;
    }
    for (int i = 0; i < pSection->layout()->count(); ++i) {
        // Layout entries that hold no widget, such as spacing, give null here and are passed over.
        QWidget* pPanel = pSection->layout()->itemAt(i)->widget();
        if (auto* pStandard = qobject_cast<fcStandardToolProperties*>(pPanel)) {
            vPanels.push_back(pStandard->GetTitle().toStdString());
        } else if (pPanel != nullptr) {
            // A panel of another kind is listed by its class name, so an unexpected one makes the
            // comparison fail instead of going unnoticed.
            vPanels.push_back(pPanel->metaObject()->className());
        }
    }
    return vPanels;
}

TEST_F(SolidPanelBuildersTest, EachToolTypeGetsItsPanelsInOrder)
{
    fc::UIManager* pUI = fc::UIManager::GetInstance();
    // The panels are registered before the first section is requested, as the dispatcher is what
    // this test exercises. No marking translator is installed here, so the expected titles have no
    // "T:".
    pUI->RegisterStandardToolPanels();
    using Panels = std::vector<std::string>;
    // The lists are compared in stacking order, so "Advanced" must come after "Make Solid" and
    // "Gradient" after "Make Pattern". The parentheses round the braced lists keep the macro from
    // splitting them at their commas.
    EXPECT_EQ(SectionPanels(BooleanTool(2), Parent()), (Panels{"Intersection"}));
    EXPECT_EQ(SectionPanels(MakeSolid(false), Parent()), (Panels{"Make Solid", "Advanced"}));
    EXPECT_EQ(SectionPanels(MakeSolidPartTool(), Parent()), (Panels{"Make Solid Part"}));
    EXPECT_EQ(SectionPanels(HollowTool(), Parent()), (Panels{"Hollow"}));
    EXPECT_EQ(SectionPanels(MakePatternTool(), Parent()), (Panels{"Make Pattern", "Gradient"}));
    EXPECT_EQ(SectionPanels(InteriorSurfaceTool(), Parent()), (Panels{"Generate Complex"}));
    EXPECT_EQ(SectionPanels(ExportSVGTool(), Parent()), (Panels{"Export SVG"}));
}

}  // namespace
