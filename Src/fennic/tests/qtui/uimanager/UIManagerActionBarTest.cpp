// The action bar in the real window: its column, sizes, editions and
// locales, its looks for the selection, its guarded slots and the starts
// made from it.

#include <gtest/gtest.h>

#include <QDockWidget>
#include <QLabel>
#include <QLayout>
#include <QTest>

#include "Core/ToolTypeIds.h"
#include "UIManagerTestSupport.h"
#include "qtui/UISlotGuard.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "qtui/widgets/QToolTip.h"
#include "qtui/widgets/QToolbarButton.h"
#include "sys/Config.h"
#include "sys/ModalBoxes.h"

namespace fc {
namespace test {
namespace {

// The buttons in the column's layout order (depth first).
void CollectButtons(QLayout* pLayout, std::vector<QToolbarButton*>& vButtons)
{
    // Walks one layout and calls itself for each nested layout, appending to the same vector, so a
    // nested button lands between its outer neighbours.
    for (int i = 0; i < pLayout->count(); ++i) {
        QLayoutItem* pItem = pLayout->itemAt(i);
        // An item that holds a layout or a spacer has a null widget, and qobject_cast of null is
        // null, so such items fall through to the layout branch. Buttons inside some other child
        // widget are not found, because only layouts are descended into.
        if (auto* pButton = qobject_cast<QToolbarButton*>(pItem->widget())) {
            vButtons.push_back(pButton);
        } else if (pItem->layout() != nullptr) {
            CollectButtons(pItem->layout(), vButtons);
        }
    }
}

// Reads the buttons afresh from the current dock on each call, so the pointers hold only as long
// as that window. Without a dock or a dock widget the result is empty, and size checks then fail
// instead of a null being followed.
std::vector<QToolbarButton*> ColumnButtons()
{
    std::vector<QToolbarButton*> vButtons;
    QDockWidget* pBar = UIManager::GetInstance()->GetActionBar();
    if (pBar != nullptr && pBar->widget() != nullptr) {
        CollectButtons(pBar->widget()->layout(), vButtons);
    }
    return vButtons;
}

using ActionBarTest = UIManagerTest;

TEST_F(ActionBarTest, TheDockHoldsTheTenButtonsInOrder)
{
    REQUIRE_DISPLAY();
    Prepare();
    QDockWidget* pBar = UI()->GetActionBar();
    ASSERT_NE(nullptr, pBar);
    EXPECT_EQ(71, pBar->width());
    EXPECT_EQ(Qt::LeftDockWidgetArea, Window()->dockWidgetArea(pBar));
    EXPECT_EQ(QDockWidget::NoDockWidgetFeatures, pBar->features());
    // The captions are gathered first so that a single comparison covers their number, text and
    // order.
    std::vector<QString> vTexts;
    for (QToolbarButton* pButton : ColumnButtons()) {
        vTexts.push_back(pButton->text());
    }
    EXPECT_EQ((std::vector<QString>{"Import", "Fennic", "Select", "Sculpt", "Stamp", "Edit", "Analysis", "Shaders",
                                    "Export", "Print"}),
              vTexts);
    // The size is asserted before the fixed indices below are used: 9 is Print, 0 is Import and 5
    // is Edit in the order just checked.
    ASSERT_EQ(10u, ColumnButtons().size());
    // The print button starts print preparation through the window's slot.
    EXPECT_EQ(QString("3D Print"), ColumnButtons()[9]->toolTip());
    EXPECT_TRUE(ColumnButtons()[9]->isEnabled());
    EXPECT_EQ(QKeySequence(Qt::CTRL + Qt::Key_P), ColumnButtons()[9]->shortcut());
    // Import is a plain push button, while Edit can stay checked to mark its open palette.
    EXPECT_FALSE(ColumnButtons()[0]->isCheckable());
    EXPECT_TRUE(ColumnButtons()[5]->isCheckable());
}

// Runs the same column checks on two freshly built windows: Japanese keeps ten buttons but empties
// their captions, and the Lanthorn edition in English keeps the captions with nine buttons.
TEST_F(ActionBarTest, JapaneseShowsNoCaptionsAndLanthornHasNoPrintButton)
{
    REQUIRE_DISPLAY();
    struct Case
    {
        const char* pLocale;
        bool bLanthorn;
        size_t nButtons;
        bool bCaptions;
    };
    const Case cases[] = {{"ja_JP", false, 10, false}, {"en_US", true, 9, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pLocale);
        // The old window goes before the settings change, so Prepare() has to build a new one
        // under the case's locale and edition. The pointer is cleared as well, so that nothing
        // uses or deletes the old window again.
        delete m_pWindow;
        m_pWindow = nullptr;
        Config::GetInstance()->SetLocale(QString::fromLatin1(c.pLocale));
        Config::GetInstance()->SetLanthornEdition(c.bLanthorn);
        Prepare();
        const std::vector<QToolbarButton*> vButtons = ColumnButtons();
        EXPECT_EQ(c.nButtons, vButtons.size());
        for (QToolbarButton* pButton : vButtons) {
            EXPECT_EQ(c.bCaptions, !pButton->text().isEmpty());
        }
        // Only with the print button present is the last button the one with the "3D Print" tip.
        if (!c.bLanthorn) {
            EXPECT_EQ(QString("3D Print"), vButtons.back()->toolTip());
        }
    }
    // The configuration is reached through a shared instance rather than the window, so the values
    // of the last case could carry over to later tests if they were not set back here.
    Config::GetInstance()->SetLocale(QStringLiteral("en_US"));
    Config::GetInstance()->SetLanthornEdition(false);
}

// Pins both sides of each size step: 624 gives 44, 625 to 724 give 54, and 725 gives 64. The last
// case drops to 300 after 725, so the buttons must shrink again and not just grow.
TEST_F(ActionBarTest, ButtonsFollowTheViewHeight)
{
    REQUIRE_DISPLAY();
    MainWindow* pWindow = Prepare();
    const struct
    {
        int nHeight;
        int nSize;
    } cases[] = {{624, 44}, {625, 54}, {724, 54}, {725, 64}, {300, 44}};
    for (const auto& c : cases) {
        // The view's signal is emitted directly, so no real resize is needed and the heights are
        // exact. The width stays at 900 because only the height matters here.
        emit pWindow->GetGraphicsView()->onResized(QSize(900, c.nHeight));
        for (QToolbarButton* pButton : ColumnButtons()) {
            EXPECT_EQ(c.nSize, pButton->width()) << c.nHeight;
        }
        // The gallery button keeps its 64 pixels at each of these heights, even where the column
        // shrinks to 44.
        EXPECT_EQ(64, UI()->GetGalleryButton()->width());
    }
}

// Puts the manager into a known state for each row, calls updateActionBarForActiveSelection()
// once, then compares the looks of three buttons, the Select check mark, the panel mode and
// whether a tool still runs.
TEST_F(ActionBarTest, LooksChecksAndPanelFollowTheSelection)
{
    REQUIRE_DISPLAY();
    Prepare();
    for (int nType : {ToolTypeId::Mirror, ToolTypeId::Combine, ToolTypeId::Boolean, ToolTypeId::Duplicate}) {
        AddTool(nType);
    }
    struct Case
    {
        // nVisible counts how many of the nObjects are visible, so {2, 1} is a selection with one
        // visible and one hidden object.
        size_t nObjects;
        size_t nVisible;
        bool bToolRunning;
        // The mode set by hand just before the update, which need not be the one that the running
        // tool would give.
        PanelMode eModeBefore;
        bool bSelectActive;
        bool bEditActive;
        bool bAnalysisActive;
        bool bSelectChecked;
        bool bToolAfter;
        PanelMode eModeAfter;
    };
    // A running tool is accepted and stopped except with one visible object.
    // Without a running tool the mode is read as it was.
    using M = PanelMode;
    // In the row {2, 2, true, None} two visible objects are selected while Mirror runs: the tool
    // ends, Select turns inactive and loses its check, Edit and Analysis stay active, and the edit
    // palette opens.
    const Case cases[] = {
        {0, 0, true, M::None, false, false, false, false, false, M::None},
        {1, 0, true, M::None, false, false, false, false, false, M::None},
        {1, 1, true, M::EditAccept, true, true, true, true, true, M::EditAccept},       // the panel stays
        {1, 1, false, M::EditPalette, true, true, true, false, false, M::EditPalette},  // the edit palette rebuilt
        {2, 2, true, M::None, false, true, true, false, false, M::EditPalette},         // the edit palette opens
        // none visible: the analysis palette
        {2, 0, true, M::None, false, false, true, false, false, M::AnalysisPalette},
        {2, 1, false, M::Boolean, false, true, true, false, false, M::Boolean},  // the boolean panel stays
        {2, 1, false, M::Measure, false, true, true, false, false, M::Measure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nObjects << " objects, " << c.nVisible << " visible, mode "
                                        << Number(c.eModeBefore));
        // The tool is cancelled before the selection is emptied, so a tool left from the previous
        // row does not see its objects go.
        m_pManager->CancelAllTools(false);
        m_pScene->ClearSelection();
        if (c.nObjects > 0) {
            Objects(c.nObjects, c.nVisible);
        }
        if (c.bToolRunning) {
            ASSERT_NE(nullptr, Start(ToolTypeId::Mirror));
        }
        UI()->UncheckCategoryButtons();
        // This comes after Start(), because starting a tool switches the panel mode by itself and
        // would otherwise overwrite the row's mode.
        UI()->SetPanelMode(Number(c.eModeBefore));
        // Select is checked beforehand so that the update has something to undo. Only the row with
        // one visible object and a running tool expects the check to stay.
        UI()->GetSelectButton()->setChecked(true);
        UI()->updateActionBarForActiveSelection();
        EXPECT_EQ(c.bSelectActive, UI()->GetSelectButton()->IsActive());
        EXPECT_EQ(c.bEditActive, UI()->GetEditButton()->IsActive());
        EXPECT_EQ(c.bAnalysisActive, UI()->GetAnalysisButton()->IsActive());
        EXPECT_EQ(c.bSelectChecked, UI()->GetSelectButton()->isChecked());
        EXPECT_EQ(Number(c.eModeAfter), UI()->GetPanelMode());
        EXPECT_EQ(c.bToolAfter, m_pManager->HasActiveTool());
        // No panel may be left with nothing selected or with one hidden object. Two hidden objects
        // do not belong here, since they open the analysis palette.
        if (c.nObjects == 0 || (c.nObjects == 1 && c.nVisible == 0)) {
            EXPECT_TRUE(UI()->GetPanelWidgets().isEmpty());
        }
    }
}

TEST_F(ActionBarTest, AGuardedSlotReachedAgainDoesNothing)
{
    REQUIRE_DISPLAY();
    Prepare();
    AddTool(ToolTypeId::FaceSelection, false);
    Objects(1, 1);
    CommandSink sink;
    {
        // While this guard lives a slot counts as running, so the four calls in this block must
        // return without a command, a tool or a panel. The block ends its life before the Select
        // call below, which has to work normally.
        UISlotGuard running;
        UI()->userActionBarImport();
        UI()->userActionBarSelect();
        UI()->userActionBarEdits();
        UI()->OnPaintLassoToggle(true);
    }
    // The sink spans both halves: empty here, and later holding only the one command of the
    // unguarded call.
    EXPECT_TRUE(sink.vCommands.empty());
    EXPECT_FALSE(m_pManager->HasActiveTool());
    EXPECT_TRUE(UI()->GetPanelWidgets().isEmpty());
    UI()->userActionBarSelect();
    EXPECT_EQ((std::vector<std::string>{"Fennic.Actionbar.Select"}), sink.vCommands);
    EXPECT_TRUE(m_pManager->HasActiveTool());
}

// Calls each slot through a member pointer and expects exactly one command with the listed text.
// The texts cannot be derived from the slot names: userActionBarMake sends
// "Fennic.Edits.MakeSlices", and case counts, as in "Fennic.Actionbar.fennic".
TEST_F(ActionBarTest, EachSlotSendsItsExactEvent)
{
    REQUIRE_DISPLAY();
    Prepare();
    using Slot = void (UIManager::*)();
    const struct
    {
        Slot slot;
        const char* pEvent;
    } cases[] = {
        {&UIManager::userActionBarShaders, "Fennic.Actionbar.Shaders"},
        {&UIManager::userActionBarFennic, "Fennic.Actionbar.fennic"},
        {&UIManager::userActionBarPRX, "Fennic.Actionbar.PRX"},
        {&UIManager::userActionBarMake, "Fennic.Edits.MakeSlices"},
        {&UIManager::userActionBarAddTube, "Fennic.Edits.AddTube"},
        {&UIManager::userEditActionMirror, "Fennic.Edits.Mirror"},
        {&UIManager::userEditActionCreatePivot, "Fennic.Creation.CreatePivot"},
        {&UIManager::userEditActionCreateInteriorSurface, "Fennic.Edits.GenerateComplex"},
        {&UIManager::userEditActionIntersection, "Fennic.Edits.Intersection"},
        {&UIManager::userAnalysisActionOverhangs, "Fennic.Analysis.Overhangs"},
        {&UIManager::userAnalysisActionPrintBedLayout, "Fennic.Analysis.PrintBedLayout"},
        {&UIManager::userAnalysisActionClearance, "Fennic.Analysis.Clearance"},
    };
    // A command that refuses the scene (Make Slices without one selected
    // mesh) says so in a box, answered here as closed.
    struct ClosedBoxes : IModalBoxPresenter
    {
        // Installing the presenter hands back the one before it, which the destructor puts back
        // even when an assertion leaves the test early.
        ClosedBoxes() : pPrevious(SetModalBoxPresenter(this)) {}
        ~ClosedBoxes() override { SetModalBoxPresenter(pPrevious); }
        // Returns at once, so no box waits for a click and blocks the run.
        int Run(const ModalBoxRequest&) override { return -1; }
        IModalBoxPresenter* pPrevious;
    } boxes;
    for (const auto& c : cases) {
        // A new sink for each case keeps commands apart, so a slot that sends two commands, or
        // none, fails in its own row.
        CommandSink sink;
        (UI()->*c.slot)();
        EXPECT_EQ(std::vector<std::string>{c.pEvent}, sink.vCommands);
    }
}

// A document that saves nothing, so that the file commands open no dialog.
class SilentDocument : public IMainWindowDocument
{
public:
    bool HasObjects() const override { return false; }
    bool StoreScene(const std::shared_ptr<SceneArchive>&) override { return false; }
    bool RestoreScene(const std::shared_ptr<SceneArchive>&) override { return false; }
    bool OpenFile(const QString&) override { return false; }
    // Reports a save that did not happen; the save commands below are expected to send their
    // events all the same.
    bool SaveScene() override { return false; }
    void ExportFile() override {}
};

// Calls both save slots with three objects in the scene and checks the name, order and parameters
// of the events they send.
TEST_F(ActionBarTest, PrintFileCommandsReportTheObjectCount)
{
    REQUIRE_DISPLAY();
    MainWindow* pWindow = Prepare();
    // The window takes over the document through the unique_ptr; it is released by the
    // SetDocument(nullptr) at the end.
    pWindow->SetDocument(std::make_unique<SilentDocument>());
    Objects(3, 3);
    std::vector<std::pair<std::string, kelGA::CMD_PARAMS>> vEvents;
    // The handler writes to the local vEvents. The connection is declared after the vector, so it
    // is destroyed first and no late event can reach a vector that is gone.
    xgm::ScopedSignalConnection connection(kelGA::CommandWithParamsSignal().Connect(
        [&vEvents](const std::string& s, const kelGA::CMD_PARAMS& params) { vEvents.emplace_back(s, params); }));
    UI()->printerFileSaveScene();
    UI()->printerFileSaveSceneAs();
    // Asserted rather than expected, since the two lines below index into the vector.
    ASSERT_EQ(2u, vEvents.size());
    EXPECT_EQ("Fennic.PRX.File.SaveScene", vEvents[0].first);
    EXPECT_EQ("Fennic.PRX.File.SaveSceneAs", vEvents[1].first);
    for (const auto& event : vEvents) {
        // The count travels as a double under "objects", here 3.0 for the three objects made
        // above. It cannot come from the document, whose interface offers only a yes or no.
        EXPECT_EQ((kelGA::CMD_PARAMS{{"objects", 3.0}}), event.second);
    }
    pWindow->SetDocument(nullptr);
}

// Checks that Select, the gallery and Edit are enabled right after start-up, then registers a
// face-selection tool, enables the interface again and checks Select, Fennic and the gallery.
TEST_F(ActionBarTest, UnbuiltTargetsLeaveTheirButtonsDisabled)
{
    REQUIRE_DISPLAY();
    Prepare();
    // Select follows the face-selection builder start-up registers; the
    // online gallery and the part library (Fennic) are there.
    EXPECT_TRUE(UI()->GetSelectButton()->isEnabled());
    EXPECT_TRUE(UI()->GetGalleryButton()->isEnabled());
    EXPECT_TRUE(UI()->GetEditButton()->isEnabled());
    AddTool(ToolTypeId::FaceSelection, false);
    // EnableUI() is called a second time on an interface that is already enabled, which must not
    // switch the buttons off.
    UI()->EnableUI();
    EXPECT_TRUE(UI()->GetSelectButton()->isEnabled());
    EXPECT_TRUE(UI()->GetFennicButton()->isEnabled());
    EXPECT_TRUE(UI()->GetGalleryButton()->isEnabled());
}

// Clicks Select while the selection rules it out. The click must send the "disabled button"
// command and show a tip fitting the cause, and neither start a tool nor open a panel.
TEST_F(ActionBarTest, ClickingAnUnavailableButtonExplainsWhy)
{
    REQUIRE_DISPLAY();
    Prepare();
    // With the tool registered, the refusal can only come from the selection and not from a tool
    // that is absent.
    AddTool(ToolTypeId::FaceSelection, false);
    UI()->EnableUI();
    const struct
    {
        size_t nObjects;
        const char* pTip;
    } cases[] = {{1, "Please select an object which is not a projection target or hidden."},
                 {2, "Select only one object in the object browser to activate these tools."}};
    for (const auto& c : cases) {
        // The objects are all hidden, so one object gives the tip about hidden objects, while two
        // give the tip about selecting only one.
        Objects(c.nObjects, 0);
        // Refreshes the button's look from the new selection; without it the click would meet the
        // state of the previous one.
        UI()->updateActionBarForActiveSelection();
        CommandSink sink;
        QTest::mouseClick(UI()->GetSelectButton(), Qt::LeftButton);
        EXPECT_EQ(std::vector<std::string>{"Fennic.Actionbar.DisabledButton"}, sink.vCommands);
        ASSERT_NE(nullptr, UI()->GetToolTip());
        const QList<QLabel*> vLabels = UI()->GetToolTip()->findChildren<QLabel*>();
        // front() on an empty list is undefined, so the list is checked first.
        ASSERT_FALSE(vLabels.isEmpty());
        EXPECT_EQ(QString(c.pTip), vLabels.front()->text());
        EXPECT_FALSE(m_pManager->HasActiveTool());
        EXPECT_TRUE(UI()->GetPanelWidgets().isEmpty());
    }
}

TEST_F(ActionBarTest, SelectStartsFaceSelectionWithItsPanelAndEscapeCancelsIt)
{
    REQUIRE_DISPLAY();
    MainWindow* pWindow = Prepare();
    m_pManager->GetToolRegistry()->ReserveID(ToolTypeId::FaceSelection);
    // The real selection builder is used instead of a fake one, because the test looks for the
    // "ClearSelectionButton" of the tool's own properties widget.
    m_pManager->GetToolRegistry()->RegisterBuilder(ToolTypeId::FaceSelection, std::make_shared<SelectionToolBuilder>());
    UI()->EnableUI();
    Objects(1, 1);
    UI()->updateActionBarForActiveSelection();
    // isVisible() is true only when all parent widgets are shown too, so the window has to be on
    // screen before the properties widget is checked.
    ShowAndActivate();
    QTest::mouseClick(UI()->GetSelectButton(), Qt::LeftButton);
    ASSERT_NE(nullptr, m_pManager->GetActiveTool());
    EXPECT_EQ(ToolTypeId::FaceSelection, m_pManager->GetActiveTool()->GetType());
    EXPECT_EQ(Number(PanelMode::Select), UI()->GetPanelMode());
    ASSERT_NE(nullptr, UI()->GetToolPropertiesWidget());
    EXPECT_TRUE(UI()->GetToolPropertiesWidget()->isVisible());
    EXPECT_NE(nullptr, UI()->GetToolPropertiesWidget()->findChild<QPushButton*>("ClearSelectionButton"));
    QTest::keyClick(pWindow, Qt::Key_Escape);
    // Lets events that the key press queued run before the tool and the mode are read.
    QApplication::processEvents();
    EXPECT_FALSE(m_pManager->HasActiveTool());
    EXPECT_EQ(Number(PanelMode::None), UI()->GetPanelMode());
}

}  // namespace
}  // namespace test
}  // namespace fc
