// The builder panels of the brush and selection tools as golden tables
// (header, group, rows in order with their settings), their build-time
// choices (brush types, target rows, the non-manifold row, adaptivity), and
// the panels the UI manager's dispatcher stacks for each kind of brush tool.
// Drop-downs need the main window (their lists are its children), so these
// tests need a display.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QLayout>
#include <QTranslator>

#include "BrushTools/IBrush.h"
#include "BrushTools/IBrushFilterProp.h"
#include "BrushTools/IMeshRefinement.h"
#include "BrushTools/ISmoothBrush.h"
#include "BrushTools/IVolBrush.h"
#include "BrushTools/VolumeBrushTool.h"
#include "Core/ToolTypeIds.h"
#include "ManagerTestUtil.h"
#include "PanelRowText.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SceneTestUtil.h"
#include "SelectionTools/FaceSelectionTool.h"
#include "SelectionTools/ISelectionFilterProp.h"
#include "WindowTestSupport.h"
#include "qtui/UIManager.h"
#include "qtui/panels/BrushSizeValueMapping.h"
#include "qtui/panels/QPropertiesHeader.h"
#include "qtui/panels/ToolParamWidget.h"
#include "qtui/panels/fcBrushProperties.h"
#include "qtui/panels/fcPropertiesBarBuilder.h"
#include "qtui/panels/fcStandardToolProperties.h"
#include "qtui/panels/fcVolBrushProperties.h"

namespace {

namespace row = fc::test::row;

using Rows = std::vector<std::string>;
using fc::test::MakeBoxObject;
using fc::test::ManagerRig;

/// A tool of the given type with the surface-brush interfaces.
class FakeBrushTool : public fc::Tool,
                      public fc::IBrush,
                      public fc::IMeshRefinement,
                      public fc::IBrushFilterProp
{
public:
    // nType is what GetType answers and the two flags are the answers to the Supports questions,
    // so one class can stand in for any tool type and any combination of build-time choices.
    FakeBrushTool(int nType, bool bBrushTypes, bool bAdaptive)
        : m_nType(nType), m_bBrushTypes(bBrushTypes), m_bAdaptive(bAdaptive)
    {
    }
    int GetType() const override { return m_nType; }
    int GetAcceptAction() override { return 4; }
    int GetCancelAction() override { return 4; }
    // The Select builder asks this: with true the panel starts with the "Brush Mode" label and the
    // Type row, with false it holds the Size and Symmetry rows alone.
    bool SupportsBrushType() override { return m_bBrushTypes; }
    // With false the Refinement panel ends after its four common rows and has no Adaptivity row.
    bool SupportsAdaptiveRefinement() override { return m_bAdaptive; }

    int m_nType;
    bool m_bBrushTypes;
    bool m_bAdaptive;
};

/// A tool that is only a brush (the dispatcher's choice by type).
class PlainBrushTool : public fc::Tool, public fc::IBrush
{
public:
    // It has neither the refinement nor a filter interface, so a panel it gets from the dispatcher
    // can only come from its type or from its being a brush.
    explicit PlainBrushTool(int nType) : m_nType(nType) {}
    int GetType() const override { return m_nType; }
    int GetAcceptAction() override { return 4; }
    int GetCancelAction() override { return 4; }
    int m_nType;
};

/// A face selection's interfaces.
class SelectionBrushTool : public PlainBrushTool, public fc::ISelectionFilterProp
{
public:
    // The type is the same as that of a PlainBrushTool made for FaceSelection, so any difference
    // between the panels of the two comes from the filter interface alone.
    SelectionBrushTool() : PlainBrushTool(fc::ToolTypeId::FaceSelection) {}
};

// A volume brush without brushes, stamps or mesh: the setters drop what they are given and the
// getters return null. GetType and SupportsAdaptiveRefinement are left to VolumeBrushTool, so the
// panels chosen for it show the answers of the real base class.
class FakeVolumeBrushTool : public fc::VolumeBrushTool
{
public:
    int GetAcceptAction() override { return 4; }
    int GetCancelAction() override { return 4; }
    void SetPrimaryBrush(std::shared_ptr<xgm::BrushOperation>) override {}
    std::shared_ptr<xgm::BrushOperation> GetPrimaryBrush() override { return nullptr; }
    void SetPrimaryStamp(std::shared_ptr<xgm::Stamp>) override {}
    std::shared_ptr<xgm::Stamp> GetPrimaryStamp() override { return nullptr; }
    void SetSecondaryBrush(std::shared_ptr<xgm::BrushOperation>) override {}
    std::shared_ptr<xgm::BrushOperation> GetSecondaryBrush() override { return nullptr; }
    void SetSecondaryStamp(std::shared_ptr<xgm::Stamp>) override {}
    std::shared_ptr<xgm::Stamp> GetSecondaryStamp() override { return nullptr; }
    bool IsSymmetric() override { return false; }
    bool IsSecondaryBrushActive() override { return false; }
    void SetBrushColor(const Wm4::Vector4f&) override {}
    Wm4::Vector4f GetBrushColor() override { return Wm4::Vector4f(1, 1, 1, 1); }
    void SetTarget(std::shared_ptr<fc::MeshSO>) override {}
    // This stays null even in the case with a target. The target rows are therefore not brought
    // about by the tool's own object but by the projection target that VolumeBrush sets on the
    // scene.
    std::shared_ptr<fc::MeshSO> GetTargetSO() override { return nullptr; }
};

// Turns one row into a line of text that can be compared with the golden tables, such as: Toggle,
// the parameter name, then the label in quotes. m_eType decides which subclass the row is cast to,
// and the static_casts are unchecked, so a new case must pair each type value with the class that
// really carries it.
std::string Describe(const ToolParamWidget& spec)
{
    std::ostringstream text;
    const std::string sLabel = spec.m_sLabel.toStdString();
    switch (spec.m_eType) {
    case ToolParamWidget::Spacer:
        text << "Spacer " << spec.m_nHeight;
        break;
    case ToolParamWidget::Label:
        text << "Label \"" << sLabel << "\" \""
             << static_cast<const ToolParamLabel&>(spec).m_sSecondText.toStdString() << '"';
        break;
    case ToolParamWidget::ToggleBox:
        text << "Toggle " << spec.m_sParamName << " \"" << sLabel << '"';
        if (static_cast<const ToolParamToggleBox&>(spec).HasSymmetryButton()) {
            text << " symmetry button";
        }
        break;
    case ToolParamWidget::SliderBar: {
        const auto& slider = static_cast<const ToolParamSliderBar&>(spec);
        text << "Slider " << spec.m_sParamName << " \"" << sLabel << "\" " << slider.m_fMin << ".." << slider.m_fMax
             << " type " << slider.m_nValueType;
        // Precision is written for value type 2 only. A change of precision on a slider of another
        // type does not show in the text and fails no table.
        if (slider.m_nValueType == 2) {
            text << " precision " << slider.m_nPrecision;
        }
        // A dynamic_cast of a null pointer gives null, so a slider without a mapping simply gets
        // no suffix, and neither does one with a mapping of another class.
        if (dynamic_cast<const BrushSizeValueMapping*>(slider.m_pValueMapping) != nullptr) {
            text << " brush size";
        }
        break;
    }
    case ToolParamWidget::ModeSelection: {
        text << "Mode " << spec.m_sParamName << " \"" << sLabel << '"';
        // The items are written in stored order as key=text, so both a changed key and a changed
        // order break the comparison.
        for (const auto& item : static_cast<const ToolParamModeSelection&>(spec).m_vItems) {
            text << ' ' << item.first << '=' << item.second.toStdString();
        }
        break;
    }
    // A row type that is not handled above still leaves a line, so an unexpected row shows up as a
    // mismatch instead of vanishing from the result.
    default:
        text << "type " << spec.m_eType;
    }
    return text.str();
}

/// "Title group framed|unframed settings|nosettings collapsed|expanded".
std::string DescribePanel(const fcStandardToolProperties& panel)
{
    std::ostringstream text;
    // The rows widget is asked for isHidden and not for isVisible because the tests never show the
    // parent. Under an unshown parent isVisible is false for every child, while isHidden tells
    // whether the rows were hidden explicitly, which is what a collapsed panel does.
    text << panel.GetTitle().toStdString() << ' ' << panel.GetGroupName() << ' '
         << (panel.isFramed() ? "framed" : "unframed") << ' '
         << (panel.GetShowSettingsButton() ? "settings" : "nosettings") << ' '
         << (panel.GetRowsWidget()->isHidden() ? "collapsed" : "expanded");
    return text.str();
}

using Builder = std::function<fcStandardToolProperties*(std::shared_ptr<fc::Tool>, QWidget*)>;

// One golden table: how to make the tool, which builder to run on it, and the texts that
// DescribePanel and Describe must give for the result.
struct GoldenCase
{
    // It becomes the last part of the test's name, so it must be unique in the table and consist
    // of letters, digits and underscores.
    const char* pName;
    Builder build;
    // Called inside the test with that test's own rig, so no tool is made during static
    // initialization and no two cases share one.
    std::function<std::shared_ptr<fc::Tool>(ManagerRig&)> makeTool;
    // The title must be a single word, since the test takes everything before the first space as
    // the text expected in the header.
    std::string sPanel;
    Rows vRows;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name for a failed
// parameter, where it would otherwise dump the bytes of the struct.
void PrintTo(const GoldenCase& c, std::ostream* pStream) { *pStream << c.pName; }

/// A fake brush answering nType; 99 is no tool's id.
std::shared_ptr<fc::Tool> Brush(int nType, bool bBrushTypes = false, bool bAdaptive = false)
{
    return std::make_shared<FakeBrushTool>(nType, bBrushTypes, bAdaptive);
}

// The tool manager is the tool's only link to the rig, and the scene with the target belongs to
// that same rig. With bTarget a box is added to the scene and made its projection target, which is
// all that separates the four-row filter table from the six-row one.
std::shared_ptr<fc::Tool> VolumeBrush(ManagerRig& rig, bool bTarget)
{
    auto pTool = std::make_shared<FakeVolumeBrushTool>();
    pTool->SetToolManager(rig.pManager);
    if (bTarget) {
        auto pBox = MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1));
        rig.pScene->AddSceneObject(pBox, false);
        rig.pScene->SetProjectionTarget(pBox);
    }
    return pTool;
}

// This is the real tool, with no tool manager set. pTarget may be null, and a NonManifoldMeshSO
// passed as a MeshSO keeps its dynamic type, which lets the builder tell the two kinds of mesh
// apart.
std::shared_ptr<fc::Tool> FaceSelection(std::shared_ptr<fc::MeshSO> pTarget)
{
    auto pTool = std::make_shared<fc::FaceSelectionTool>();
    pTool->SetTarget(pTarget);
    return pTool;
}

// Rows are compared as whole vectors, so their order here is part of the expectation. This and the
// following constants must stay above GoldenCases: objects in one source file are initialized in
// order of definition, and the table copies their values.
const Rows BrushFilterRows = {row::Toggle(fc::IBrushFilterProp::kHoldBoundary, "Fixed Boundary"),
                              row::Toggle(fc::IBrushFilterProp::kPreserveGroups, "Preserve Groups"),
                              row::Toggle(fc::IBrushFilterProp::kRestrictToGroup, "Restrict to Group"),
                              row::Toggle(fc::IBrushFilterProp::kRestrictToExterior, "Restrict to Exterior Surfaces")};

// vRows is a copy, so the shared constants stay unchanged. The four rows of BrushFilterRows and
// two more, for example, give a new list of six.
Rows With(Rows vRows, const Rows& vMore)
{
    vRows.insert(vRows.end(), vMore.begin(), vMore.end());
    return vRows;
}

// The four rows that open every selection filter table. What follows depends on the target, so the
// rest is appended in each case.
const Rows SelectionFilterHead = {"Label \"Expand Mode\" \"right-click-drag\"",
                                  row::Mode(fc::ISelectionFilterProp::kExpandMode, "Expand Mode") +
                                      " 0=Geodesic Distance 1=Crease Angle 2=Vertex Color Similarity",
                                  "Spacer 4",
                                  row::Toggle(fc::ISelectionFilterProp::kAllowBackFaces, "Allow Back Faces")};
// Kept apart from the head because the exterior faces row of a non-manifold mesh goes between the
// two. The stream prints six significant digits by default, so the limit reads 89.95 even if the
// stored float is slightly off.
const std::string CreaseRow = row::Slider(fc::ISelectionFilterProp::kCreaseAngleThreshold, "Crease Angle Thresh") +
                              " 0..89.95 type 2 precision 2";
// The rows common to both refinement tables; the adaptive case appends Adaptivity as a fifth.
const Rows RefinementRows = {row::Toggle(fc::IMeshRefinement::kEnableRefinement, "Enable Refinement"),
                             row::Slider(fc::IMeshRefinement::kRefine, "Refine") + " 0..1 type 0",
                             row::Slider(fc::IMeshRefinement::kReduce, "Reduce") + " 0..1 type 0",
                             row::Slider(fc::IMeshRefinement::kRefineSmooth, "Smooth") + " 0..1 type 0"};
// The suffix pins the BrushSizeValueMapping: a Size slider built without it would have the same
// range and type but fail the comparison.
const std::string SizeRow = row::Slider(fc::IBrush::kSize, "Size") + " 0..1 type 0 brush size";

// The tools need not implement the interface that the panel is about. FakeBrushTool is neither an
// ISmoothBrush nor an ISelectionFilterProp, yet it goes through the builders of both, so a builder
// that casts the tool to its interface has to cope with a failed cast.
const GoldenCase GoldenCases[] = {
    {"Brush",
     &fcPropertiesBarBuilder::BuildIBrushProperties,
     [](ManagerRig&) { return Brush(fc::ToolTypeId::SmoothBrush); },
     row::Panel("Brush", fc::IBrush::GetParameterGroupName()) + " unframed settings expanded",
     {row::Slider(fc::IBrush::kStrength, "Strength") + " 0..1 type 0", SizeRow}},
    {"Select",
     &fcPropertiesBarBuilder::BuildIBrushSelectProperties,
     [](ManagerRig&) { return Brush(fc::ToolTypeId::FaceSelection, true); },
     row::Panel("Select", fc::IBrush::GetParameterGroupName()) + " framed settings expanded",
     {"Label \"Brush Mode\" \"q\"",
      row::Mode(fc::IBrush::kBrushType, "Type") + " 0=Sphere Brush 1=SphereDisc Brush 2=Unwrap Brush", SizeRow,
      row::Toggle(fc::IBrush::kSymmetry, "Symmetry") + " symmetry button"}},
    {"SelectWithoutBrushTypes",
     &fcPropertiesBarBuilder::BuildIBrushSelectProperties,
     [](ManagerRig&) { return Brush(fc::ToolTypeId::FaceSelection, false); },
     row::Panel("Select", fc::IBrush::GetParameterGroupName()) + " framed settings expanded",
     {SizeRow, row::Toggle(fc::IBrush::kSymmetry, "Symmetry") + " symmetry button"}},
    {"SurfaceBrushFilters", &fcPropertiesBarBuilder::BuildIBrushFilterPropProperties,
     [](ManagerRig&) { return Brush(99); },
     row::Panel("Filters", fc::IBrushFilterProp::GetParameterGroupName()) + " framed nosettings collapsed",
     BrushFilterRows},
    {"VolumeBrushFiltersWithoutTarget", &fcPropertiesBarBuilder::BuildIBrushFilterPropProperties,
     [](ManagerRig& rig) { return VolumeBrush(rig, false); },
     row::Panel("Filters", fc::IBrushFilterProp::GetParameterGroupName()) + " framed nosettings collapsed",
     BrushFilterRows},
    {"VolumeBrushFiltersWithTarget", &fcPropertiesBarBuilder::BuildIBrushFilterPropProperties,
     [](ManagerRig& rig) { return VolumeBrush(rig, true); },
     row::Panel("Filters", fc::IBrushFilterProp::GetParameterGroupName()) + " framed nosettings collapsed",
     With(BrushFilterRows,
          {row::Toggle(fc::IBrushFilterProp::kBrushOnTarget, "Brush On Target"),
           row::Slider(fc::IBrushFilterProp::kAttractStrength, "Attract To Target") + " 0..1 type 0"})},
    {"SelectionFiltersOnAMesh", &fcPropertiesBarBuilder::BuildISelectionFilterPropProperties,
     [](ManagerRig&) { return FaceSelection(std::make_shared<fc::MeshSO>()); },
     row::Panel("Filters", fc::ISelectionFilterProp::GetParameterGroupName()) + " framed nosettings expanded",
     With(SelectionFilterHead, {CreaseRow})},
    {"SelectionFiltersOnANonManifoldMesh", &fcPropertiesBarBuilder::BuildISelectionFilterPropProperties,
     [](ManagerRig&) { return FaceSelection(std::make_shared<fc::NonManifoldMeshSO>()); },
     row::Panel("Filters", fc::ISelectionFilterProp::GetParameterGroupName()) + " framed nosettings expanded",
     With(SelectionFilterHead,
          {row::Toggle(fc::ISelectionFilterProp::kRestrictToExterior, "Restrict To Exterior Faces"), CreaseRow})},
    {"SelectionFiltersWithoutTarget", &fcPropertiesBarBuilder::BuildISelectionFilterPropProperties,
     [](ManagerRig&) { return FaceSelection(nullptr); },
     row::Panel("Filters", fc::ISelectionFilterProp::GetParameterGroupName()) + " framed nosettings expanded",
     With(SelectionFilterHead, {CreaseRow})},
    {"SelectionFiltersOfAnotherToolType", &fcPropertiesBarBuilder::BuildISelectionFilterPropProperties,
     [](ManagerRig&) { return Brush(7); },  // 7: a type the filters panel does not name
     row::Panel("Filters", fc::ISelectionFilterProp::GetParameterGroupName()) + " framed nosettings expanded",
     With(SelectionFilterHead, {CreaseRow})},
    {"SmoothBrush",
     &fcPropertiesBarBuilder::BuildISmoothBrushProperties,
     [](ManagerRig&) { return Brush(fc::ToolTypeId::SmoothBrush); },
     row::Panel("SmoothBrush", fc::ISmoothBrush::GetParameterGroupName()) + " unframed nosettings expanded",
     {row::Toggle(fc::ISmoothBrush::kHoldBoundary, "Fixed Boundary"),
      row::Mode(fc::ISmoothBrush::kWeightMode, "Type") + " 0=Uniform Weights 1=Cotan Weights"}},
    {"RefinementAdaptive", &fcPropertiesBarBuilder::BuildIMeshRefinementProperties,
     [](ManagerRig& rig) { return VolumeBrush(rig, false); },
     row::Panel("Refinement", fc::IMeshRefinement::GetParameterGroupName()) + " framed settings collapsed",
     With(RefinementRows, {row::Slider(fc::IMeshRefinement::kRefineAdaptive, "Adaptivity") + " 0..1 type 0"})},
    {"RefinementNotAdaptive", &fcPropertiesBarBuilder::BuildIMeshRefinementProperties,
     [](ManagerRig&) { return Brush(99, false, false); },
     row::Panel("Refinement", fc::IMeshRefinement::GetParameterGroupName()) + " framed settings collapsed",
     RefinementRows},
};

// The TEST_F tests below use this fixture too, for its display check and main window. They have no
// parameter, so GetParam may be called in TEST_P bodies only.
class BrushPanelBuildersTest : public fc::test::WindowTest, public ::testing::WithParamInterface<GoldenCase>
{
protected:
    // A skip raised in SetUp returns at once and keeps the test body from running. Window()
    // therefore comes after the check and is not reached without a display, while every body that
    // runs can rely on the main window being there.
    void SetUp() override
    {
        fc::test::WindowTest::SetUp();
        if (!fc::test::HasDisplay()) {
            GTEST_SKIP() << "needs a display (run under xvfb-run)";
        }
        Window();
    }
};

// The locals are destroyed in reverse order: first the parent with the panel it owns, then the
// tool, then the rig. Keep the declarations in this order, so that no panel outlives the tool it
// was built for.
TEST_P(BrushPanelBuildersTest, MatchesItsGoldenTable)
{
    const GoldenCase& c = GetParam();
    ManagerRig rig;
    const std::shared_ptr<fc::Tool> pTool = c.makeTool(rig);
    QWidget parent;
    fcStandardToolProperties* pPanel = c.build(pTool, &parent);
    ASSERT_NE(pPanel, nullptr);
    EXPECT_EQ(pPanel->parentWidget(), &parent);
    EXPECT_EQ(DescribePanel(*pPanel), c.sPanel);
    // Takes the title back out of the expected text: from "Filters", a space and the rest, find('
    // ') gives 7 and substr(0, 7) gives "Filters". It checks that the header shows the same title
    // that the panel reports.
    EXPECT_EQ(pPanel->GetHeader()->title(), QString::fromStdString(c.sPanel.substr(0, c.sPanel.find(' '))));
    Rows vRows;
    for (const std::shared_ptr<ToolParamWidget>& pSpec : pPanel->GetParamWidgets()) {
        vRows.push_back(Describe(*pSpec));
        // A row description alone is not enough; the builder must also have made a widget for it.
        // The text of the row just added names the culprit on failure.
        EXPECT_NE(pSpec->m_pWidget, nullptr) << vRows.back();
    }
    // One comparison of the full list catches missing, extra and reordered rows as well as changed
    // settings.
    EXPECT_EQ(vRows, c.vRows);
}

// The names replace the default numeric suffixes, so a case can be picked by name with a test
// filter and keeps its name when the table is reordered.
INSTANTIATE_TEST_SUITE_P(Panels, BrushPanelBuildersTest, ::testing::ValuesIn(GoldenCases),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) { return info.param.pName; });

/// Translates every text of the builders to "T:" and the text.
class MarkingTranslator : public QTranslator
{
public:
    // A QTranslator with no file loaded counts as empty by default. This override tells Qt that
    // there are texts to be had from it.
    bool isEmpty() const override { return false; }
    QString translate(const char* pContext, const char* pSource, const char* /*pDisambiguation*/,
                      int /*n*/) const override
    {
        // A null QString means that this translator has no text, so Qt goes on to other
        // translators or falls back to the source text. Texts of other contexts thus stay as they
        // are, and the "T:" prefix marks just those looked up under the builder's context.
        if (QLatin1String(pContext) != QLatin1String("fcPropertiesBarBuilder")) {
            return QString();
        }
        return QStringLiteral("T:") + QString::fromUtf8(pSource);
    }
};

// The translator is installed only while the two panels are built, since their labels are looked
// up then and stored as strings. It is removed before the first check, so a failing assertion
// cannot leave it active for later tests.
TEST_F(BrushPanelBuildersTest, OnlyTheExteriorSurfacesLabelStaysEnglish)
{
    MarkingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    QWidget parent;
    fcStandardToolProperties* pFilters = fcPropertiesBarBuilder::BuildIBrushFilterPropProperties(Brush(99), &parent);
    fcStandardToolProperties* pSelection = fcPropertiesBarBuilder::BuildISelectionFilterPropProperties(
        FaceSelection(std::make_shared<fc::NonManifoldMeshSO>()), &parent);
    QCoreApplication::removeTranslator(&translator);

    EXPECT_EQ(pFilters->GetTitle(), QString("T:Filters"));
    std::vector<QString> vLabels;
    for (const auto& pSpec : pFilters->GetParamWidgets()) {
        vLabels.push_back(pSpec->m_sLabel);
    }
    // The last label has no prefix, which pins that it does not pass through translation; the
    // three before it do.
    EXPECT_EQ(vLabels, (std::vector<QString>{"T:Fixed Boundary", "T:Preserve Groups", "T:Restrict to Group",
                                             "Restrict to Exterior Surfaces"}));
    const auto& vSelectionRows = pSelection->GetParamWidgets();
    // Four head rows, the exterior faces row and the crease angle row make six. The assertion
    // stops the test before the fixed indices below could run past a shorter list.
    ASSERT_EQ(vSelectionRows.size(), 6u);
    // The cast relies on row 0 being the "Expand Mode" label, as the golden table for this panel
    // demands.
    EXPECT_EQ(static_cast<const ToolParamLabel&>(*vSelectionRows[0]).m_sSecondText, QString("T:right-click-drag"));
    // Index 4 is the row that only a non-manifold target brings. Its similar-sounding label is
    // translated, unlike the one in the brush filters.
    EXPECT_EQ(vSelectionRows[4]->m_sLabel, QString("T:Restrict To Exterior Faces"));
}

// ---- the dispatcher -------------------------------------------------------------------------

/// The panels of a tool's property section: builder panels by title, the
/// hand-made ones by class.
std::vector<std::string> SectionPanels(const std::shared_ptr<fc::Tool>& pTool, QWidget* pParent)
{
    std::vector<std::string> vPanels;
    // The unique_ptr deletes the section at the end of the call although it has a parent. That is
    // sound in Qt, because a deleted child takes itself off its parent's list, and it keeps the
    // sections of successive calls from piling up. The names are copied out before that.
    std::unique_ptr<QWidget> pSection(fc::UIManager::GetInstance()->CreateToolPropertiesWidget(pTool, pParent));
    if (pSection == nullptr) {
        return vPanels;
    }
    for (int i = 0; i < pSection->layout()->count(); ++i) {
        // widget() is null for layout items such as spacers. The qobject_cast of null is null
        // again, and the check in the else branch then skips the item, so only real panels are
        // listed.
        QWidget* pPanel = pSection->layout()->itemAt(i)->widget();
        if (auto* pStandard = qobject_cast<fcStandardToolProperties*>(pPanel)) {
            vPanels.push_back(pStandard->GetTitle().toStdString());
        } else if (pPanel != nullptr) {
            // The class name stands in for a title here, because these panels do not derive from
            // fcStandardToolProperties.
            vPanels.push_back(pPanel->metaObject()->className());
        }
    }
    return vPanels;
}

// Its own suite name for the dispatcher tests, with the display check and main window of the
// builder tests.
class BrushPanelDispatchTest : public BrushPanelBuildersTest
{
};

TEST_F(BrushPanelDispatchTest, EachBrushToolGetsItsPanelsInOrder)
{
    fc::UIManager* pUI = fc::UIManager::GetInstance();
    pUI->RegisterStandardToolPanels();
    // The UI manager is a singleton and keeps its registrations, so a repeated call has to change
    // nothing. If it registered the panels again, they could turn up twice in the sections, and
    // the exact lists below would fail.
    pUI->RegisterStandardToolPanels();  // once only
    ManagerRig rig;
    QWidget parent;
    using Panels = std::vector<std::string>;
    // The tool does not implement ISmoothBrush, so the SmoothBrush panel must follow from the type
    // id.
    EXPECT_EQ(SectionPanels(std::make_shared<PlainBrushTool>(fc::ToolTypeId::SmoothBrush), &parent),
              (Panels{"Brush", "SmoothBrush"}));
    EXPECT_EQ(SectionPanels(std::make_shared<PlainBrushTool>(fc::ToolTypeId::FaceSelection), &parent),
              (Panels{"Select"}));
    // Compared with the check before it, only the selection filter interface is new, and it adds
    // Filters behind Select.
    EXPECT_EQ(SectionPanels(std::make_shared<SelectionBrushTool>(), &parent), (Panels{"Select", "Filters"}));
    // 12: a type no brush panel names (any other tool's id would do).
    EXPECT_EQ(SectionPanels(std::make_shared<PlainBrushTool>(12), &parent), (Panels{"fcBrushProperties"}));
    // A surface brush: its own panel, then refinement, then its filters.
    EXPECT_EQ(SectionPanels(Brush(12, false, true), &parent),
              (Panels{"fcBrushProperties", "Refinement", "Filters"}));
    EXPECT_EQ(SectionPanels(VolumeBrush(rig, false), &parent),
              (Panels{"fcVolBrushProperties", "Refinement", "Filters"}));
}

}  // namespace
