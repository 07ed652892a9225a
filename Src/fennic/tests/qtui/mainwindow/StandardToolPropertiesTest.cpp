// The standard tool properties panel on a real parameter set and undo
// history: one widget per spec, user changes written by key and closed as
// one undo step per interaction, refreshes on group changes that never write
// back, reset to defaults, a collapsed start, the symmetry button, and
// drop-downs whose ids are not in row order; and the window's property
// section of the active tool, made by the UI manager's dispatcher. Drop-downs need the main window
// (their lists are its children), so these tests need a display.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "Core/ActionHistory.h"
#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "Core/ToolRegistry.h"
#include "ManagerTestUtil.h"
#include "SceneGraph/Scene.h"
#include "ToolPanelTestUtil.h"
#include "WindowTestSupport.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/UIManager.h"
#include "platform/DebugOutput.h"
#include "qtui/widgets/QCustomCombobox.h"
#include "qtui/widgets/QNumericLineEditWithLabel.h"
#include "qtui/panels/QPropertiesHeader.h"
#include "qtui/widgets/QSliderBar.h"
#include "qtui/widgets/QSliderBarLineEdit.h"
#include "qtui/widgets/QToggleBox.h"
#include "qtui/panels/ToolParamAlias.h"
#include "qtui/panels/ToolParamWidget.h"
#include "qtui/panels/ToolPropsTrueFalseFn.h"
#include "qtui/panels/fcStandardToolProperties.h"

namespace {

using fc::test::PanelTool;
using Calls = std::vector<std::string>;

const Calls kCheckpoints = {"checkpoint IPanelTest", "checkpoint IPanelExtra"};

Calls Concat(Calls a, const Calls& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Rows in order: 0 slider "radius" (0..1), 1 slider "level" (0..5, the tool
// holds 7), 2 toggle "smooth", 3 toggle "symmetry" with the symmetry button,
// 4 label, 5 drop-down "mode" with the ids 1, 0, 10 added in that order,
// 6 spacer, 7 text entry of the mesh query's minimum (alias and caption),
// 8 toggle enabled only while "mode" is 10.
enum Row
{
    RadiusRow,
    LevelRow,
    SmoothRow,
    SymmetryRow,
    LabelRow,
    ModeRow,
    SpacerRow,
    RangeRow,
    TenOnlyRow
};

class StandardToolPropertiesTest : public fc::test::PanelWindowTest
{
protected:
    void SetUp() override
    {
        fc::test::PanelWindowTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        m_Rig.pTool->Activate();
        m_Rig.pTool->m_Values.nColorMode = 3;
    }

    void TearDown() override
    {
        m_pPanel.reset();
        fc::test::WindowTest::TearDown();
    }

    void Build(bool bStartCollapsed, const std::string& sGroup = PanelTool::kGroup)
    {
        const std::shared_ptr<PanelTool> pTool = m_Rig.pTool;
        m_pPanel = std::make_unique<fcStandardToolProperties>(nullptr, true);
        m_pPanel->SetTool(pTool, sGroup);
        if (sGroup == PanelTool::kGroup) {
            m_pPanel->AddExtraParameterGroup(PanelTool::kExtraGroup);
        }
        m_pPanel->SetTitle("Panel Test");

        auto pRadius = std::make_shared<ToolParamSliderBar>(pTool, "radius", "Radius");
        m_pPanel->AddParamWidget(pRadius);
        auto pLevel = std::make_shared<ToolParamSliderBar>(pTool, "level", "Level");
        pLevel->SetRange(0.0f, 5.0f);
        m_pPanel->AddParamWidget(pLevel);
        m_pPanel->AddParamWidget(std::make_shared<ToolParamToggleBox>(pTool, "smooth", "Smooth"));
        auto pSymmetry = std::make_shared<ToolParamToggleBox>(pTool, "symmetry", "Symmetry");
        pSymmetry->SetHasSymmetryButton(true);
        m_pPanel->AddParamWidget(pSymmetry);
        m_pPanel->AddParamWidget(std::make_shared<ToolParamLabel>("Mode", ""));
        auto pMode = std::make_shared<ToolParamModeSelection>(pTool, "mode", "Mode");
        pMode->AddItem(1, "One");
        pMode->AddItem(0, "Zero");
        pMode->AddItem(10, "Ten");
        m_pPanel->AddParamWidget(pMode);
        m_pPanel->AddParamWidget(std::make_shared<ToolParamSpacer>(6));
        auto pRange = std::make_shared<ToolParamTextEdit>(pTool, "colorRange", "Range");
        pRange->SetAlias(std::make_shared<MeshQueryTool_MinMaxParamAlias>(1));
        pRange->SetLabelSource(std::make_shared<MeshQueryTool_MinMaxParamLabelSource>(1));
        m_pPanel->AddParamWidget(pRange);
        auto pTenOnly = std::make_shared<ToolParamToggleBox>(pTool, "smooth", "Ten Only");
        pTenOnly->SetEnabledFn(std::make_shared<SimpleIntParamTrueFalseFn>("mode", 10, 10, 10, 10, false));
        m_pPanel->AddParamWidget(pTenOnly);

        m_pPanel->Finalize(bStartCollapsed);
        m_pPanel->show();
        m_nHistorySize = m_Rig.pHistory->GetSize();
    }

    template <class W>
    W* Widget(Row row) const
    {
        W* pWidget = qobject_cast<W*>(m_pPanel->GetParamWidgets()[row]->m_pWidget.data());
        EXPECT_NE(nullptr, pWidget);
        return pWidget;
    }

    void Click(QWidget* pWidget) { QTest::mouseClick(pWidget, Qt::LeftButton, Qt::NoModifier, QPoint(6, 6)); }

    void Announce(const char* pGroup)
    {
        m_Rig.pTool->m_vCalls.clear();
        m_Rig.pTool->GetParameterSet()->NotifyGroupChanged(pGroup);
    }

    Calls TakeCalls()
    {
        Calls vCalls = m_Rig.pTool->m_vCalls;
        m_Rig.pTool->m_vCalls.clear();
        return vCalls;
    }

    /// Undo steps recorded since the panel was built.
    uint32_t NewHistoryEntries() const { return m_Rig.pHistory->GetSize() - m_nHistorySize; }

    fc::test::ToolInHistory<PanelTool> m_Rig;
    std::unique_ptr<fcStandardToolProperties> m_pPanel;
    uint32_t m_nHistorySize = 0;
};

TEST_F(StandardToolPropertiesTest, OpeningThePanelShowsTheToolAndWritesNothing)
{
    Build(false);
    EXPECT_TRUE(m_Rig.pTool->m_vCalls.empty());
    EXPECT_EQ(0u, NewHistoryEntries());

    EXPECT_EQ(QString("Panel Test"), m_pPanel->GetHeader()->title());
    EXPECT_TRUE(m_pPanel->GetRowsWidget()->isVisible());
    EXPECT_DOUBLE_EQ(0.5, Widget<QSliderBar>(RadiusRow)->mappedValue());
    // Shown clamped to the track, while the tool keeps its own value.
    EXPECT_DOUBLE_EQ(5.0, Widget<QSliderBar>(LevelRow)->mappedValue());
    EXPECT_EQ(7.0f, m_Rig.pTool->m_Values.fLevel);
    EXPECT_TRUE(Widget<QToggleBox>(SmoothRow)->isChecked());
    EXPECT_FALSE(Widget<QToggleBox>(SymmetryRow)->isChecked());
    // Ids 1, 0, 10 added in that order list as Zero, One, Ten; id 1 is "One".
    QCustomCombobox* pMode = Widget<QCustomCombobox>(ModeRow);
    ASSERT_EQ(3, pMode->count());
    EXPECT_EQ(1, pMode->currentIndex());
    EXPECT_EQ(QString("One"), pMode->text());
    QNumericLineEditWithLabel* pRange = Widget<QNumericLineEditWithLabel>(RangeRow);
    EXPECT_DOUBLE_EQ(10.0, pRange->value());
    EXPECT_EQ(QString("Min Angle"), m_pPanel->GetParamWidgets()[RangeRow]->m_sLabel);
    EXPECT_FALSE(Widget<QToggleBox>(TenOnlyRow)->isEnabled());
}

TEST_F(StandardToolPropertiesTest, ASliderDragWritesEveryValueAndClosesOneStepOnRelease)
{
    Build(false);
    QSliderBar* pBar = Widget<QSliderBar>(RadiusRow);
    QSlider* pTrack = pBar->track();
    auto send = [pTrack](QEvent::Type type, int x, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPoint(x, 5), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(pTrack, &event);
    };
    const int nStep = pBar->trackLength() / 11;
    send(QEvent::MouseButtonPress, 5 + nStep, Qt::LeftButton, Qt::LeftButton);
    for (int k = 2; k <= 10; ++k) {
        send(QEvent::MouseMove, 5 + k * nStep, Qt::NoButton, Qt::LeftButton);
    }
    const Calls vDuring = TakeCalls();
    ASSERT_EQ(10u, vDuring.size());
    for (const std::string& sCall : vDuring) {
        EXPECT_EQ(0u, sCall.rfind("radius=", 0)) << sCall;
    }
    EXPECT_EQ(0u, NewHistoryEntries());

    send(QEvent::MouseButtonRelease, 5 + 10 * nStep, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(kCheckpoints, TakeCalls());
    const float fDragged = m_Rig.pTool->m_Values.fRadius;
    EXPECT_GT(fDragged, 0.8f);
    EXPECT_FLOAT_EQ(static_cast<float>(pBar->mappedValue()), fDragged);

    // The whole drag is one undo step.
    m_Rig.pHistory->Undo(false);
    EXPECT_EQ(0.5f, m_Rig.pTool->m_Values.fRadius);
    m_Rig.pHistory->Redo(false);
    EXPECT_EQ(fDragged, m_Rig.pTool->m_Values.fRadius);
}

TEST_F(StandardToolPropertiesTest, TogglesAndDropDownsWriteAndCloseAStepAtOnce)
{
    Build(false);
    Click(Widget<QToggleBox>(SmoothRow));
    EXPECT_EQ(Concat({"smooth=0"}, kCheckpoints), TakeCalls());
    EXPECT_FALSE(m_Rig.pTool->m_Values.bSmooth);

    // Each row writes the id of its own item, whatever the order of the ids.
    QCustomCombobox* pMode = Widget<QCustomCombobox>(ModeRow);
    struct Pick
    {
        int nRow;
        const char* pCall;
        const char* pText;
    };
    for (const Pick& pick : {Pick{0, "mode=0", "Zero"}, Pick{2, "mode=10", "Ten"}, Pick{1, "mode=1", "One"}}) {
        SCOPED_TRACE(pick.nRow);
        pMode->setCurrentIndex(pick.nRow);
        EXPECT_EQ(Concat({pick.pCall}, kCheckpoints), TakeCalls());
        EXPECT_EQ(QString(pick.pText), pMode->text());
    }
    EXPECT_EQ(1, m_Rig.pTool->m_Values.nMode);

    // The tool's own change of mode selects the row of that id.
    m_Rig.pTool->m_Values.nMode = 10;
    Announce(PanelTool::kGroup);
    EXPECT_EQ(2, pMode->currentIndex());
    EXPECT_EQ(QString("Ten"), pMode->text());
    EXPECT_TRUE(Widget<QToggleBox>(TenOnlyRow)->isEnabled());
    // An id that no item has leaves the selection.
    m_Rig.pTool->m_Values.nMode = 5;
    Announce(PanelTool::kGroup);
    EXPECT_EQ(2, pMode->currentIndex());
    EXPECT_TRUE(m_Rig.pTool->m_vCalls.empty());
}

TEST_F(StandardToolPropertiesTest, ATypedEntryIsWrittenThroughItsAliasAndClosesOneStep)
{
    Build(false);
    QNumericLineEditWithLabel* pRange = Widget<QNumericLineEditWithLabel>(RangeRow);
    pRange->lineEdit()->setText(QStringLiteral("12"));
    QTest::keyClick(pRange->lineEdit(), Qt::Key_Return);
    // The alias writes the minimum of the colour mode's range (3: angles).
    EXPECT_EQ(Concat({"colorMinInteriorAngle=12"}, kCheckpoints), TakeCalls());
    EXPECT_EQ(12.0f, m_Rig.pTool->m_Values.fMinAngle);
    m_Rig.pHistory->Undo(false);
    EXPECT_EQ(10.0f, m_Rig.pTool->m_Values.fMinAngle);
}

TEST_F(StandardToolPropertiesTest, ResetRestoresTheMainGroupAndChecksOnlyTheExtraGroups)
{
    Build(false);
    Click(Widget<QToggleBox>(SmoothRow));
    TakeCalls();
    emit m_pPanel->GetHeader()->resetToDefaults();
    EXPECT_EQ((Calls{"reset IPanelTest", "checkpoint IPanelExtra"}), TakeCalls());
    EXPECT_TRUE(m_Rig.pTool->m_Values.bSmooth);
    EXPECT_TRUE(Widget<QToggleBox>(SmoothRow)->isChecked());
}

TEST_F(StandardToolPropertiesTest, OnlyTheWatchedGroupsRefreshTheWidgets)
{
    Build(false);
    QSliderBar* pBar = Widget<QSliderBar>(RadiusRow);
    m_Rig.pTool->m_Values.fRadius = 0.75f;
    m_Rig.pTool->m_Values.nColorMode = 4;
    Announce(PanelTool::kBareGroup);
    EXPECT_DOUBLE_EQ(0.5, pBar->mappedValue());
    EXPECT_EQ(QString("Min Angle"), m_pPanel->GetParamWidgets()[RangeRow]->m_sLabel);

    Announce(PanelTool::kExtraGroup);
    EXPECT_DOUBLE_EQ(0.75, pBar->mappedValue());
    // The mesh query's minimum now follows the curvature, under its caption.
    EXPECT_EQ(QString("Max Radius"), m_pPanel->GetParamWidgets()[RangeRow]->m_sLabel);
    EXPECT_DOUBLE_EQ(0.25, Widget<QNumericLineEditWithLabel>(RangeRow)->value());
    EXPECT_TRUE(m_Rig.pTool->m_vCalls.empty());
    EXPECT_EQ(0u, NewHistoryEntries());
}

TEST_F(StandardToolPropertiesTest, ARefreshAfterUndoRecordsNothingAndKeepsRedo)
{
    Build(false);
    Click(Widget<QToggleBox>(SmoothRow));
    Widget<QCustomCombobox>(ModeRow)->setCurrentIndex(2);
    TakeCalls();
    const uint32_t nSize = m_Rig.pHistory->GetSize();

    m_Rig.pHistory->Undo(false);
    ASSERT_EQ(1, m_Rig.pTool->m_Values.nMode);
    ASSERT_TRUE(m_Rig.pHistory->CanRedo());
    // The tool announces its restored values once the undo is over.
    Announce(PanelTool::kGroup);
    EXPECT_EQ(QString("One"), Widget<QCustomCombobox>(ModeRow)->text());
    EXPECT_TRUE(m_Rig.pTool->m_vCalls.empty());
    EXPECT_EQ(nSize, m_Rig.pHistory->GetSize());
    EXPECT_TRUE(m_Rig.pHistory->CanRedo());

    m_Rig.pHistory->Undo(false);
    Announce(PanelTool::kGroup);
    EXPECT_TRUE(Widget<QToggleBox>(SmoothRow)->isChecked());
    EXPECT_TRUE(m_Rig.pTool->m_vCalls.empty());
    m_Rig.pHistory->Redo(false);
    m_Rig.pHistory->Redo(false);
    EXPECT_EQ(10, m_Rig.pTool->m_Values.nMode);
    EXPECT_FALSE(m_Rig.pTool->m_Values.bSmooth);
}

TEST_F(StandardToolPropertiesTest, ACollapsedStartShowsOnlyTheHeader)
{
    Build(true);
    EXPECT_TRUE(m_pPanel->GetHeader()->isVisible());
    EXPECT_FALSE(m_pPanel->GetRowsWidget()->isVisible());
    m_pPanel->GetHeader()->expandButton()->click();
    EXPECT_TRUE(m_pPanel->GetRowsWidget()->isVisible());
    EXPECT_TRUE(Widget<QSliderBar>(RadiusRow)->isVisible());
}

TEST_F(StandardToolPropertiesTest, TheSymmetryButtonIsEnabledExactlyWhileItsToggleIsOn)
{
    Build(false);
    auto* pSpec = static_cast<ToolParamToggleBox*>(m_pPanel->GetParamWidgets()[SymmetryRow].get());
    QWidget* pButton = pSpec->m_pSymmetryButton;
    ASSERT_NE(nullptr, pButton);
    QToggleBox* pToggle = Widget<QToggleBox>(SymmetryRow);
    EXPECT_FALSE(pButton->isEnabled());

    Click(pToggle);
    EXPECT_TRUE(m_Rig.pTool->m_Values.bSymmetry);
    EXPECT_TRUE(pButton->isEnabled());
    // The tool switches it off (an undo, a reset): the button follows.
    m_Rig.pTool->m_Values.bSymmetry = false;
    Announce(PanelTool::kGroup);
    EXPECT_FALSE(pToggle->isChecked());
    EXPECT_FALSE(pButton->isEnabled());
    m_Rig.pTool->m_Values.bSymmetry = true;
    Announce(PanelTool::kGroup);
    EXPECT_TRUE(pButton->isEnabled());
    Click(pToggle);
    EXPECT_FALSE(pButton->isEnabled());
}

TEST_F(StandardToolPropertiesTest, AGroupWithoutHandlersIsReportedAndNothingChanges)
{
    Build(false, PanelTool::kBareGroup);
    TakeCalls();
    xgm::DebugOutputCapture debug(xgm::DebugOutputCapture::Threads::CallingThread);
    Click(Widget<QToggleBox>(SmoothRow));
    EXPECT_NE(std::string::npos,
              debug.Text().find("[ToolParameterSet] NO NotifyPotentialStateCheckpoint CALLBACK REGISTERED!"));
    EXPECT_EQ(Calls{"smooth=0"}, TakeCalls());
    debug.Clear();
    m_Rig.pTool->m_Values.fRadius = 0.25f;
    emit m_pPanel->GetHeader()->resetToDefaults();
    EXPECT_EQ("[ToolParameterSet] NO ResetToDefaults CALLBACK REGISTERED!\n", debug.Text());
    EXPECT_TRUE(TakeCalls().empty());
    EXPECT_EQ(0.25f, m_Rig.pTool->m_Values.fRadius);
    EXPECT_FALSE(m_Rig.pTool->m_Values.bSmooth);
}

TEST_F(StandardToolPropertiesTest, APanelWithoutAToolDoesNothing)
{
    fcStandardToolProperties panel(nullptr, false);
    auto pSpec = std::make_shared<ToolParamToggleBox>(m_Rig.pTool, "smooth", "Smooth");
    panel.AddParamWidget(pSpec);
    panel.Finalize(false);
    panel.resetToDefaults();
    panel.interactionCompleted();
    EXPECT_EQ(QString("header"), panel.GetHeader()->title());
    EXPECT_FALSE(qobject_cast<QToggleBox*>(pSpec->m_pWidget.data())->isChecked());
    EXPECT_TRUE(m_Rig.pTool->m_vCalls.empty());
}

// ---- the window's property section ------------------------------------------------------------

// Only the test's own property panel builders while it runs: the program's
// own serve the offset tool too.
struct OwnPropertiesBuilders
{
    OwnPropertiesBuilders() { fc::UIManager::GetInstance()->ClearToolPropertiesBuilders(); }
    ~OwnPropertiesBuilders() { fc::UIManager::GetInstance()->ClearToolPropertiesBuilders(); }
    OwnPropertiesBuilders(const OwnPropertiesBuilders&) = delete;
    OwnPropertiesBuilders& operator=(const OwnPropertiesBuilders&) = delete;
};

TEST_F(StandardToolPropertiesTest, TheActiveToolsPanelsFloatOverTheViewUntilTheToolEnds)
{
    fc::MainWindow* pWindow = Window();
    fc::UIManager* pUI = fc::UIManager::GetInstance();
    const OwnPropertiesBuilders own;
    std::vector<std::string> vBuilt;
    auto isOffset = [](const std::shared_ptr<fc::Tool>& pTool) { return pTool->GetType() == fc::test::kOffsetTool; };
    auto makePanel = [&vBuilt](const char* pTitle) {
        return [&vBuilt, pTitle](std::shared_ptr<fc::Tool> pTool, QWidget* pParent) -> QWidget* {
            vBuilt.push_back(pTitle);
            auto* pPanel = new fcStandardToolProperties(pParent, true);
            pPanel->SetTool(pTool, "IOffset");
            pPanel->SetTitle(pTitle);
            pPanel->AddParamWidget(std::make_shared<ToolParamSliderBar>(pTool, "level", "Level"));
            pPanel->Finalize(false);
            return pPanel;
        };
    };
    pUI->AddToolPropertiesBuilder(isOffset, makePanel("Offset"));
    pUI->AddToolPropertiesBuilder([](const std::shared_ptr<fc::Tool>&) { return false; }, makePanel("Other"));
    pUI->AddToolPropertiesBuilder(isOffset, makePanel("Advanced"));

    // The panels follow the active tool once the interface is enabled.
    pUI->EnableUI();
    const std::shared_ptr<fc::ToolManager> pTools = pWindow->GetMainToolsContext()->GetToolManager();
    pTools->GetToolRegistry()->ReserveID(fc::test::kOffsetTool);
    pTools->GetToolRegistry()->RegisterBuilder(fc::test::kOffsetTool,
                                               std::make_shared<fc::test::FakeBuilder>(fc::test::ToolSpec(), nullptr));
    const std::shared_ptr<fc::Scene> pScene = pWindow->GetMainToolsContext()->GetScene();
    ASSERT_NE(nullptr, pTools->ActivateTool(fc::test::kOffsetTool, pScene->GetObjects(), nullptr, nullptr, false));

    QPointer<QWidget> pSection = pUI->GetToolPropertiesWidget();
    ASSERT_NE(nullptr, pSection);
    ASSERT_NE(nullptr, pSection->graphicsProxyWidget());
    EXPECT_EQ(pWindow->GetGraphicsViewScene(), pSection->graphicsProxyWidget()->scene());
    EXPECT_EQ((std::vector<std::string>{"Offset", "Advanced"}), vBuilt);
    const QList<fcStandardToolProperties*> vPanels = pSection->findChildren<fcStandardToolProperties*>();
    ASSERT_EQ(2, vPanels.size());
    EXPECT_EQ(QString("Offset"), vPanels[0]->GetHeader()->title());

    // Refreshes while the tool runs keep the section.
    pWindow->RefreshToolPanel();
    EXPECT_EQ(pSection, pUI->GetToolPropertiesWidget());
    EXPECT_EQ(2u, vBuilt.size());

    pWindow->OnCancel();
    EXPECT_EQ(nullptr, pTools->GetActiveTool());
    // The panel is deleted once control is back in the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(nullptr, pSection);
    EXPECT_EQ(nullptr, pUI->GetToolPropertiesWidget());
}

// The undo history in the window: Ctrl+Z and Ctrl+Y past a tool started
// above the panel tool leave the panel of the tool that stays, built once
// and showing that tool's values; the tools passed through on the way, and
// those ending together, get no panel of their own.
TEST_F(StandardToolPropertiesTest, UndoAndRedoPastAToolAboveShowThePanelOfTheToolThatStays)
{
    fc::MainWindow* pWindow = Window();
    fc::UIManager* pUI = fc::UIManager::GetInstance();
    const OwnPropertiesBuilders own;
    std::vector<std::string> vBuilt;
    pUI->AddToolPropertiesBuilder(
        [](const std::shared_ptr<fc::Tool>& pTool) { return std::dynamic_pointer_cast<PanelTool>(pTool) != nullptr; },
        [&vBuilt](std::shared_ptr<fc::Tool> pTool, QWidget* pParent) -> QWidget* {
            vBuilt.push_back("Panel");
            auto* pPanel = new fcStandardToolProperties(pParent, true);
            pPanel->SetTool(pTool, PanelTool::kGroup);
            pPanel->SetTitle("Panel Test");
            pPanel->AddParamWidget(std::make_shared<ToolParamToggleBox>(pTool, "smooth", "Smooth"));
            pPanel->Finalize(false);
            return pPanel;
        });
    pUI->AddToolPropertiesBuilder(
        [](const std::shared_ptr<fc::Tool>& pTool) { return pTool->GetType() == fc::test::kOffsetTool; },
        [&vBuilt](std::shared_ptr<fc::Tool> pTool, QWidget* pParent) -> QWidget* {
            vBuilt.push_back("Offset");
            auto* pPanel = new fcStandardToolProperties(pParent, true);
            pPanel->SetTool(pTool, "IOffset");
            pPanel->SetTitle("Offset");
            pPanel->Finalize(false);
            return pPanel;
        });
    static constexpr int kPanelTool = 901;  // a fake tool's type, not a real tool's id
    struct TypedPanelTool : PanelTool
    {
        int GetType() const override { return kPanelTool; }
    };
    struct PanelToolBuilder : fc::ToolBuilder
    {
        bool UsesAcceptCancel() override { return true; }
        bool CanBuild(const fc::ToolSelectionSummary&) override { return true; }
        void Build(std::shared_ptr<fc::Tool>& pTool, const std::shared_ptr<fc::ToolManager>& pManager,
                   const std::vector<std::shared_ptr<fc::SceneObject>>&) override
        {
            pTool = std::make_shared<TypedPanelTool>();
            pTool->SetToolManager(pManager);
        }
    };
    pUI->EnableUI();
    const std::shared_ptr<fc::ToolManager> pTools = pWindow->GetMainToolsContext()->GetToolManager();
    pTools->GetToolRegistry()->ReserveID(kPanelTool);
    pTools->GetToolRegistry()->RegisterBuilder(kPanelTool, std::make_shared<PanelToolBuilder>());
    pTools->GetToolRegistry()->ReserveID(fc::test::kOffsetTool);
    pTools->GetToolRegistry()->RegisterBuilder(fc::test::kOffsetTool,
                                               std::make_shared<fc::test::FakeBuilder>(fc::test::ToolSpec(), nullptr));
    const std::shared_ptr<fc::Scene> pScene = pWindow->GetMainToolsContext()->GetScene();
    auto toggle = [pUI]() -> QToggleBox* {
        QWidget* pSection = pUI->GetToolPropertiesWidget();
        return pSection != nullptr ? pSection->findChild<QToggleBox*>() : nullptr;
    };

    const auto pPanelTool =
        std::dynamic_pointer_cast<PanelTool>(pTools->ActivateTool(kPanelTool, pScene->GetObjects(), nullptr, nullptr, false));
    ASSERT_NE(nullptr, pPanelTool);
    // Each start is an undo step of its own, as the window's commands make it.
    const std::shared_ptr<fc::ActionHistory> pHistory = pWindow->GetMainToolsContext()->GetActionHistory();
    pHistory->PushInteractionGuard();
    ASSERT_NE(nullptr, toggle());
    EXPECT_TRUE(toggle()->isChecked());
    Click(toggle());
    EXPECT_FALSE(pPanelTool->m_Values.bSmooth);
    ASSERT_NE(nullptr, pTools->ActivateTool(fc::test::kOffsetTool, pScene->GetObjects(), nullptr, nullptr, false));
    pHistory->PushInteractionGuard();
    EXPECT_EQ((std::vector<std::string>{"Panel", "Offset"}), vBuilt);

    // The tool above goes: the panel tool's panel, once, with its value.
    vBuilt.clear();
    pWindow->OnUndo();
    ASSERT_EQ(pPanelTool, pTools->GetActiveTool());
    EXPECT_EQ((std::vector<std::string>{"Panel"}), vBuilt);
    ASSERT_NE(nullptr, toggle());
    EXPECT_FALSE(toggle()->isChecked());
    // The toggle's change is undone and redone in the panel that stays.
    // (The tool announces its restored values once the undo is over.)
    QPointer<QToggleBox> pShown = toggle();
    pWindow->OnUndo();
    EXPECT_TRUE(pPanelTool->m_Values.bSmooth);
    pPanelTool->GetParameterSet()->NotifyGroupChanged(PanelTool::kGroup);
    ASSERT_EQ(pShown, toggle());
    EXPECT_TRUE(toggle()->isChecked());
    pWindow->OnRedo();
    EXPECT_FALSE(pPanelTool->m_Values.bSmooth);
    pPanelTool->GetParameterSet()->NotifyGroupChanged(PanelTool::kGroup);
    ASSERT_EQ(pShown, toggle());
    EXPECT_FALSE(toggle()->isChecked());
    // The tool above comes back with its own panel.
    pWindow->OnRedo();
    ASSERT_NE(nullptr, pTools->GetActiveTool());
    EXPECT_EQ(fc::test::kOffsetTool, pTools->GetActiveTool()->GetType());
    EXPECT_EQ((std::vector<std::string>{"Panel", "Offset"}), vBuilt);

    // Both end together: the panel tool, active for a moment on the way
    // down, gets no panel.
    vBuilt.clear();
    pTools->CancelAllTools(true);
    EXPECT_EQ(nullptr, pTools->GetActiveTool());
    EXPECT_TRUE(vBuilt.empty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(nullptr, pUI->GetToolPropertiesWidget());
}

}  // namespace
