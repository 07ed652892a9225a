// The panel switch, Accept and Cancel by mode, the cancel loops and the keys.

#include <gtest/gtest.h>

#include <QDockWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QGraphicsItem>
#include <QGraphicsProxyWidget>
#include <QTimer>

#include "BrushTools/BrushSettingsManager.h"
#include "Core/ToolTypeIds.h"
#include "UIManagerTestSupport.h"
#include "libgui/toolui/HelpDatabase.h"
#include "qtui/widgets/QToolStatusText.h"
#include "libgui/toolui/brushes/SurfaceBrushTool.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/widgets/QToolTip.h"
#include "qtui/widgets/QToolbarButton.h"
#include "sys/PanelModes.h"

namespace fc {
namespace test {
namespace {

using PanelSwitchTest = UIManagerTest;

/// The UI manager reports and takes panel modes by number.
constexpr int Number(PanelMode eMode)
{
    return static_cast<int>(eMode);
}

// Runs UpdateToolPanel() from a state made by hand and checks three results: the new mode, whether
// the old panels went, and whether the action bar was shown again. The mode alone would not tell a
// rebuilt panel from one left alone.
TEST_F(PanelSwitchTest, TheModeFollowsTheToolTheButtonsAndThePanelBeingBuilt)
{
    REQUIRE_DISPLAY();
    Prepare();
    for (int nType : {ToolTypeId::Duplicate, ToolTypeId::Discard, ToolTypeId::SeparateShells, ToolTypeId::WeldCracks,
                      ToolTypeId::Mirror, ToolTypeId::Offset, ToolTypeId::AlignSO}) {
        AddTool(nType);
    }
    AddTool(ToolTypeId::FlipNormals, false);  // no panel mode of its own, without Accept/Cancel
    // The builder is kept because each case replaces its m_CanBuild answer.
    std::shared_ptr<FakeBuilder> pExtrude = AddTool(ToolTypeId::Extrude);
    m_pManager->GetToolRegistry()->ReserveID(ToolTypeId::FaceSelection);
    m_pManager->GetToolRegistry()->RegisterBuilder(ToolTypeId::FaceSelection, std::make_shared<SelectionToolBuilder>());
    Objects(1, 1);

    struct Case
    {
        const char* pName;
        int nTool;           // 0: none
        PanelMode eChecked;  // the palette whose button is checked: None, EditPalette or AnalysisPalette
        PanelMode eModeBefore;
        PanelMode eCategory;  // the palette being built
        bool bExtrude;
        PanelMode eModeAfter;
        // Whether the panel that stood before the switch is gone or hidden afterwards.
        bool bCleared;
        bool bBar;
    };
    // Two rows show the difference between the last flags. With Mirror running and EditAccept
    // already set, nothing is cleared and the bar stays hidden. With no tool, mode Measure and the
    // analysis palette being built, the panel stays as well, but the bar is shown.
    const Case cases[] = {
        {"duplicate is one-shot", ToolTypeId::Duplicate, PanelMode::None, PanelMode::EditPalette, PanelMode::None,
         false, PanelMode::DuplicateRan, false, false},
        {"discard is one-shot", ToolTypeId::Discard, PanelMode::None, PanelMode::EditPalette, PanelMode::None, false,
         PanelMode::DiscardRan, false, false},
        {"separate shells is one-shot", ToolTypeId::SeparateShells, PanelMode::None, PanelMode::EditPalette,
         PanelMode::None, false, PanelMode::SeparateShellsRan, false, false},
        {"weld cracks is one-shot", ToolTypeId::WeldCracks, PanelMode::None, PanelMode::EditPalette, PanelMode::None,
         false, PanelMode::WeldCracksRan, false, false},
        {"after duplicate the edit palette", 0, PanelMode::None, PanelMode::DuplicateRan, PanelMode::None, false,
         PanelMode::EditPalette, true, true},
        {"after an edit tool the edit palette", 0, PanelMode::None, PanelMode::EditAccept, PanelMode::None, false,
         PanelMode::EditPalette, true, true},
        {"after discard face selection starts", 0, PanelMode::None, PanelMode::DiscardRan, PanelMode::None, false,
         PanelMode::Select, true, true},
        {"face selection without extrude", ToolTypeId::FaceSelection, PanelMode::None, PanelMode::None, PanelMode::None,
         false, PanelMode::Select, true, true},
        {"face selection with extrude", ToolTypeId::FaceSelection, PanelMode::None, PanelMode::None, PanelMode::None,
         true, PanelMode::SelectEdit, true, true},
        {"mirror", ToolTypeId::Mirror, PanelMode::None, PanelMode::None, PanelMode::None, false, PanelMode::EditAccept,
         true, true},
        {"align", ToolTypeId::AlignSO, PanelMode::None, PanelMode::None, PanelMode::None, false, PanelMode::EditAccept,
         true, true},
        {"no mode of its own, with accept/cancel", ToolTypeId::Offset, PanelMode::None, PanelMode::None,
         PanelMode::None, false, PanelMode::GenericAccept, true, true},
        {"no mode of its own, without", ToolTypeId::FlipNormals, PanelMode::None, PanelMode::Sculpt, PanelMode::None,
         false, PanelMode::None, true, true},
        {"same mode: nothing rebuilt", ToolTypeId::Mirror, PanelMode::None, PanelMode::EditAccept, PanelMode::None,
         false, PanelMode::EditAccept, false, false},
        {"no tool, edit checked", 0, PanelMode::EditPalette, PanelMode::None, PanelMode::None, false,
         PanelMode::EditPalette, true, true},
        {"no tool, the edit palette rebuilt", 0, PanelMode::None, PanelMode::EditPalette, PanelMode::None, false,
         PanelMode::EditPalette, true, true},
        {"no tool while a palette is built", 0, PanelMode::None, PanelMode::Measure, PanelMode::AnalysisPalette, false,
         PanelMode::Measure, false, true},
        {"no tool, panels cleared", 0, PanelMode::None, PanelMode::Measure, PanelMode::None, false, PanelMode::None,
         true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        // The category, the tools and the check marks are reset first, since each of them can
        // decide the mode and would leak from the previous case.
        UI()->SetCategoryPanel(0);
        m_pManager->CancelAllTools(false);
        UI()->UncheckCategoryButtons();
        // Whether Extrude can be built is the only difference between the two face-selection rows:
        // false gives Select, true gives SelectEdit.
        pExtrude->m_CanBuild = [&c](const ToolSelectionSummary&) { return c.bExtrude; };
        if (c.nTool != 0) {
            ASSERT_NE(nullptr, Start(c.nTool));
        }
        if (c.eChecked == PanelMode::EditPalette) {
            UI()->GetEditButton()->setChecked(true);
        } else if (c.eChecked == PanelMode::AnalysisPalette) {
            UI()->GetAnalysisButton()->setChecked(true);
        }
        // Starting the tool may already have built a panel, so the column is emptied before the
        // sentinel goes in.
        UI()->ClearPanel();
        QVBoxLayout* pColumn = nullptr;
        // An empty panel serves as a marker. The QPointer turns null when the widget is deleted,
        // so the check further down copes with a panel that was deleted as well as one that was
        // only hidden.
        QPointer<QWidget> pSentinel = UI()->CreatePanelShell(pColumn);
        // Set last, after Start() and ClearPanel(), so that neither can change the mode that the
        // switch finds.
        UI()->SetPanelMode(Number(c.eModeBefore));
        UI()->SetCategoryPanel(Number(c.eCategory));
        // Hidden by hand, so a visible bar afterwards proves that the switch showed it.
        UI()->GetActionBar()->hide();
        UI()->UpdateToolPanel();
        EXPECT_EQ(Number(c.eModeAfter), UI()->GetPanelMode());
        EXPECT_EQ(c.bCleared, pSentinel == nullptr || !pSentinel->isVisible());
        // The bar is shown whenever the switch got past an unchanged mode.
        EXPECT_EQ(c.bBar, UI()->GetActionBar()->isVisibleTo(Window()));
        UI()->SetCategoryPanel(0);
    }
}

// Starts from the opposite of the expected result, with the bar shown, Edit checked and mode
// Measure, so both checks fail if the switch does nothing in the "PRX" context.
TEST_F(PanelSwitchTest, PrintPreparationHidesTheBar)
{
    REQUIRE_DISPLAY();
    MainWindow* pWindow = Prepare();
    pWindow->GetSceneUIContextCollection()->SetActiveContext("PRX");
    ASSERT_TRUE(pWindow->IsPrxContextCurrent());
    UI()->ShowActionBar(true);
    UI()->GetEditButton()->setChecked(true);
    UI()->SetPanelMode(Number(PanelMode::Measure));
    UI()->UpdateToolPanel();
    EXPECT_FALSE(UI()->GetActionBar()->isVisibleTo(pWindow));
    EXPECT_FALSE(UI()->GetEditButton()->isChecked());
    // The usual context is made current again before the fixture is torn down.
    pWindow->GetSceneUIContextCollection()->SetActiveContext("Fennic");
}

// Takes one tool after another through OnAccept() or OnCancel() on the same window. The steps
// build on each other, so a tool that keeps running has to be cancelled before the next one
// starts.
TEST_F(PanelSwitchTest, AcceptAndCancelLeadToThePanelOfTheMode)
{
    REQUIRE_DISPLAY();
    Prepare();
    for (int nType : {ToolTypeId::Mirror, ToolTypeId::MakeSlices, ToolTypeId::Overhang, ToolTypeId::Offset}) {
        AddTool(nType);
    }
    Objects(1, 1);

    // The edit accept panel: accepted, then the edit palette.
    Start(ToolTypeId::Mirror);
    // Starting the tool is enough to reach this mode; the test does not call UpdateToolPanel()
    // itself.
    EXPECT_EQ(Number(PanelMode::EditAccept), UI()->GetPanelMode());
    UI()->OnAccept();
    EXPECT_FALSE(m_pManager->HasActiveTool());
    EXPECT_EQ(Number(PanelMode::EditPalette), UI()->GetPanelMode());
    // The check mark has to follow the palette, although no button was clicked.
    EXPECT_TRUE(UI()->GetEditButton()->isChecked());

    // The edit accept panel cancelled: the edit palette again.
    Start(ToolTypeId::Mirror);
    UI()->OnCancel();
    EXPECT_FALSE(m_pManager->HasActiveTool());
    EXPECT_EQ(Number(PanelMode::EditPalette), UI()->GetPanelMode());

    // The make-slices panel: the make tool gets the panel's values; it keeps running.
    std::vector<double> vGiven;
    // Stands in for the make tool and records what OnAccept() passes on. It holds a reference to
    // vGiven, so it is taken out again below, while the vector still lives.
    UI()->SetMakeValuesReceiver([&vGiven](Tool& tool, int nMethod, int nDirection, double dThickness) {
        vGiven = {static_cast<double>(tool.GetType()), double(nMethod), double(nDirection), dThickness};
        return true;
    });
    Start(ToolTypeId::MakeSlices);
    UI()->SetPanelMode(Number(PanelMode::MakeSlices));
    // The values method 1, direction 0 and thickness 2.5 must arrive unchanged and in this order,
    // behind the type of the running tool.
    UI()->SetMakeValues(1, 0, 2.5);
    UI()->OnAccept();
    EXPECT_EQ((std::vector<double>{ToolTypeId::MakeSlices, 1, 0, 2.5}), vGiven);
    // Unlike with Mirror, accepting here does not end the tool.
    EXPECT_TRUE(m_pManager->HasActiveTool());
    UI()->SetMakeValuesReceiver({});

    // The overhang panel cancelled outside print preparation: the analysis
    // palette, which ends the tool.
    m_pManager->CancelAllTools(false);
    Start(ToolTypeId::Overhang);
    EXPECT_EQ(Number(PanelMode::Overhang), UI()->GetPanelMode());
    UI()->OnCancel();
    EXPECT_FALSE(m_pManager->HasActiveTool());
    EXPECT_EQ(Number(PanelMode::AnalysisPalette), UI()->GetPanelMode());
    EXPECT_TRUE(UI()->GetAnalysisButton()->isChecked());

    // A tool of the generic modes: cancelled, no panel.
    Start(ToolTypeId::Offset);
    UI()->OnCancel();
    EXPECT_FALSE(m_pManager->HasActiveTool());
    // Unlike the edit and analysis tools above, this one has no palette to go back to.
    EXPECT_EQ(Number(PanelMode::None), UI()->GetPanelMode());
}

// Cancels the same panel as the test above, but with the "PRX" context current, where the print
// preview tool must take over instead of the analysis palette.
TEST_F(PanelSwitchTest, TheOverhangPanelCancelledInPrintPreparationStaysForThePrintPreview)
{
    REQUIRE_DISPLAY();
    MainWindow* pWindow = Prepare();
    pWindow->GetSceneUIContextCollection()->SetActiveContext("PRX");
    // Read only after the switch of context, because GetSceneUIContext() gives the current one.
    // The fixture's manager and scene are then pointed at it, so that AddTool(), Objects() and
    // Start() work there.
    std::shared_ptr<ToolManager> pPrint = pWindow->GetSceneUIContext()->GetToolManager();
    m_pManager = pPrint;
    AddTool(ToolTypeId::Overhang);
    // The preview tool has to be registered, or OnCancel() would have nothing to start.
    AddTool(ToolTypeId::PrintPreview);
    m_pScene = pWindow->GetSceneUIContext()->GetScene();
    Objects(1, 1);
    Start(ToolTypeId::Overhang);
    UI()->SetPanelMode(Number(PanelMode::Overhang));
    UI()->OnCancel();
    // Not cancelled into the analysis palette: print preparation goes on,
    // the print tool started again.
    EXPECT_EQ(pPrint->GetActiveToolType(), ToolTypeId::PrintPreview);
    EXPECT_NE(Number(PanelMode::AnalysisPalette), UI()->GetPanelMode());
    pWindow->GetSceneUIContextCollection()->SetActiveContext("Fennic");
}

// The fake tool answers a cancel by staying active. Code that cancels until no tool is left would
// never come back, so reaching the end of this test matters as much as the checks.
TEST_F(PanelSwitchTest, AToolThatStaysOnCancelEndsEveryCancelLoop)
{
    REQUIRE_DISPLAY();
    Prepare();
    AddTool(ToolTypeId::Offset, true, ToolActionStayActive);
    Objects(1, 1);
    Start(ToolTypeId::Offset);
    UI()->CancelAllTools();
    EXPECT_TRUE(m_pManager->HasActiveTool());
    // Building the edit or the analysis palette ends a running tool as well, so both go through a
    // cancel of their own and are tried separately.
    UI()->CreateEditToolPanel();
    EXPECT_TRUE(m_pManager->HasActiveTool());
    UI()->CreateAnalysisToolPanel();
    EXPECT_TRUE(m_pManager->HasActiveTool());
}

// Sends key presses straight to HandleKeyPress() and checks both that the event was taken and that
// the tool ended. The steps after the table cover Return while the symmetry plane is edited, and
// Escape with and without a focused entry.
TEST_F(PanelSwitchTest, KeysAcceptOnlyAcceptCancelToolsWithoutATypedEntry)
{
    REQUIRE_DISPLAY();
    Prepare();
    AddTool(ToolTypeId::Offset, true);
    AddTool(ToolTypeId::FlipNormals, false);
    Objects(1, 1);
    struct FocusedEntry : IFocusedTextEntryWidget
    {
        bool TakeKeyboardFocus() override { return true; }
        // True means that the entry has used the Escape itself, so it must not reach the tool.
        bool HandleEscape() override { return true; }
    } entry;
    struct Case
    {
        int nKey;
        Qt::KeyboardModifiers modifiers;
        int nTool;
        bool bTyping;
        bool bAccepted;
    };
    // The plain keys A, Return and keypad Enter accept. Ctrl+A, a focused entry, a tool without
    // Accept and Cancel, or another key such as B leave the tool running.
    const Case cases[] = {
        {Qt::Key_A, Qt::NoModifier, ToolTypeId::Offset, false, true},
        {Qt::Key_Return, Qt::NoModifier, ToolTypeId::Offset, false, true},
        {Qt::Key_Enter, Qt::KeypadModifier, ToolTypeId::Offset, false, true},
        {Qt::Key_A, Qt::ControlModifier, ToolTypeId::Offset, false, false},
        {Qt::Key_A, Qt::NoModifier, ToolTypeId::Offset, true, false},
        {Qt::Key_Return, Qt::NoModifier, ToolTypeId::Offset, true, false},
        {Qt::Key_A, Qt::NoModifier, ToolTypeId::FlipNormals, false, false},
        {Qt::Key_Return, Qt::NoModifier, ToolTypeId::FlipNormals, false, false},
        {Qt::Key_B, Qt::NoModifier, ToolTypeId::Offset, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nKey << " tool " << c.nTool << (c.bTyping ? " typing" : ""));
        // Each case needs a tool of its own, since an accepted key ends it and a refused one
        // leaves it running.
        m_pManager->CancelAllTools(false);
        ASSERT_NE(nullptr, Start(c.nTool));
        IFocusedTextEntryWidget::SetFocused(c.bTyping ? &entry : nullptr);
        QKeyEvent event(QEvent::KeyPress, c.nKey, c.modifiers);
        UI()->HandleKeyPress(&event);
        // A new QKeyEvent starts out accepted, so for the refused keys HandleKeyPress() must call
        // ignore(); doing nothing would fail here.
        EXPECT_EQ(c.bAccepted, event.isAccepted());
        EXPECT_EQ(c.bAccepted, !m_pManager->HasActiveTool());
    }
    // The focused entry is kept as a pointer to a local object, so it has to be cleared before the
    // test ends, and the Return below must not count as typing.
    IFocusedTextEntryWidget::SetFocused(nullptr);

    // Return while the symmetry plane is edited accepts the plane, not the tool.
    m_pManager->CancelAllTools(false);
    Start(ToolTypeId::Offset);
    m_pManager->GetBrushSettingsManager()->SetEditingSymmetryPlane(true);
    QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    UI()->HandleKeyPress(&ret);
    // The one Return is used up by the plane: its editing ends, while the tool that would
    // otherwise be accepted goes on.
    EXPECT_FALSE(m_pManager->GetBrushSettingsManager()->IsEditingSymmetryPlane());
    EXPECT_TRUE(m_pManager->HasActiveTool());

    // Escape in a numeric entry only leaves the entry.
    IFocusedTextEntryWidget::SetFocused(&entry);
    UI()->OnCancelViaEscape();
    EXPECT_TRUE(m_pManager->HasActiveTool());
    IFocusedTextEntryWidget::SetFocused(nullptr);
    // With no entry focused, the same call now reaches the tool and cancels it.
    UI()->OnCancelViaEscape();
    EXPECT_FALSE(m_pManager->HasActiveTool());
}

// Shows two tips in a row and checks that the first tip and its timer are deleted, not just
// hidden, and that one tip remains in the graphics scene.
TEST_F(PanelSwitchTest, ASecondTipReplacesTheFirstAndRestartsTheTimer)
{
    REQUIRE_DISPLAY();
    Prepare();
    UI()->UpdateToolTipWidget(QStringLiteral("first"), false, false);
    // QPointer turns null when its object is deleted, which is how the checks below see the
    // deletion without touching freed memory.
    QPointer<QWidget> pFirst = UI()->GetToolTip();
    QPointer<QTimer> pFirstTimer = UI()->GetToolTipTimer();
    ASSERT_NE(nullptr, pFirst);
    UI()->UpdateToolTipWidget(QStringLiteral("second"), false, false);
    EXPECT_EQ(nullptr, pFirst);
    EXPECT_EQ(nullptr, pFirstTimer);
    ASSERT_NE(nullptr, UI()->GetToolTipTimer());
    EXPECT_TRUE(UI()->GetToolTipTimer()->isActive());
    // The interval is in milliseconds, so a tip stays for eight seconds.
    EXPECT_EQ(8000, UI()->GetToolTipTimer()->interval());
    int nTips = 0;
    for (QGraphicsItem* pItem : Window()->GetGraphicsViewScene()->items()) {
        // Widgets in a graphics scene sit inside proxy items, so each item is first tested for
        // being a proxy and then for holding a tip.
        auto* pProxy = dynamic_cast<QGraphicsProxyWidget*>(pItem);
        nTips += pProxy != nullptr && qobject_cast<QToolTip*>(pProxy->widget()) != nullptr ? 1 : 0;
    }
    EXPECT_EQ(1, nTips);
    // The timeout slot is called directly instead of waiting eight seconds. It hides the tip but
    // keeps the object, which is still read on the next line.
    UI()->OnToolTipTimeOut();
    EXPECT_FALSE(UI()->GetToolTip()->isVisible());
}

// One tool's help: a title and a page of a given number of lines.
class LinesHelp : public HelpDatabase
{
public:
    LinesHelp(QString sTitle, int nLines) : m_sTitle(std::move(sTitle))
    {
        for (int i = 0; i < nLines; ++i) {
            m_sHelp += QStringLiteral("Line %1<br>").arg(i);
        }
    }
    const QString& GetToolTitle(unsigned int) const override { return m_sTitle; }
    // The title doubles as the short description, so a test picks the text of the tip through the
    // first constructor argument.
    const QString& GetShortDescription(unsigned int) const override { return m_sTitle; }
    const QString& GetHelpText(unsigned int) const override { return m_sHelp; }

private:
    // The getters return references to these two strings, so they are members and not built on
    // each call.
    QString m_sTitle;
    QString m_sHelp;
};

// Starts a tool before EnableUI() and checks that neither panel, mode nor tip appears; after
// enabling, the same UpdateToolPanel() call picks up the tool that is already running.
TEST_F(PanelSwitchTest, BeforeTheInterfaceIsEnabledNothingFollowsTheTool)
{
    REQUIRE_DISPLAY();
    MainWindow* pWindow = Window();
    // Initialized by hand with false instead of through Prepare(), so the interface stays
    // disabled; the fixture's manager and scene then have to be set here too.
    pWindow->InitializeUI(false);
    m_pManager = pWindow->GetSceneUIContext()->GetToolManager();
    m_pScene = pWindow->GetSceneUIContext()->GetScene();
    EXPECT_FALSE(UI()->IsUIEnabled());
    AddTool(ToolTypeId::Mirror);
    Objects(1, 1);
    ASSERT_NE(nullptr, Start(ToolTypeId::Mirror));
    UI()->UpdateToolPanel();
    UI()->UpdateToolTipWidget(QStringLiteral("hidden"), false, false);
    EXPECT_EQ(Number(PanelMode::None), UI()->GetPanelMode());
    EXPECT_TRUE(UI()->GetPanelWidgets().isEmpty());
    EXPECT_EQ(nullptr, UI()->GetToolTip());
    UI()->EnableUI();
    UI()->UpdateToolPanel();
    // Mirror was not started again: the mode goes from None to EditAccept because the tool is
    // still active.
    EXPECT_EQ(Number(PanelMode::EditAccept), UI()->GetPanelMode());
}

// Runs the same steps with a real description and with the placeholder text; only the first may
// produce a tip.
TEST_F(PanelSwitchTest, TheToolsShortDescriptionBecomesATipUnlessItIsThePlaceholder)
{
    REQUIRE_DISPLAY();
    MainWindow* pWindow = Prepare();
    AddTool(ToolTypeId::Offset);
    QToolStatusText* pStatus = pWindow->GetToolStatusText();
    const auto pSavedHelp = pStatus->GetHelpDatabase();
    for (const char* pDescription : {"Drag to offset the faces.", "Short Tool Description"}) {
        SCOPED_TRACE(pDescription);
        pStatus->SetHelpDatabase(std::make_shared<LinesHelp>(QString(pDescription), 1));
        const std::shared_ptr<Tool> pTool = Start(ToolTypeId::Offset);
        ASSERT_NE(nullptr, pTool);
        // UpdateToolTipWidget() without arguments takes its text from the status text, so the tool
        // and the help database have to be set there first.
        pStatus->SetTool(ToolTypeId::Offset, pTool);
        // Removes a tip that starting the tool may have shown, so that one found below comes from
        // the next call. Deleting null is allowed, and GetToolTip() must give null afterwards for
        // the placeholder case to pass.
        delete UI()->GetToolTip();
        UI()->UpdateToolTipWidget();
        const bool bPlaceholder = std::string(pDescription) == "Short Tool Description";
        ASSERT_EQ(!bPlaceholder, UI()->GetToolTip() != nullptr);
        if (!bPlaceholder) {
            EXPECT_EQ(QString(pDescription), UI()->GetToolTip()->findChildren<QLabel*>().front()->text());
        }
        m_pManager->CancelAllTools(false);
    }
    // Puts back the help database that the loop replaced.
    pStatus->SetHelpDatabase(pSavedHelp);
}

// Turns the brush's mirror plane to the Y axis, resets it and expects the X axis again.
TEST_F(PanelSwitchTest, ResettingTheCustomPlanePutsTheSurfaceBrushsPlaneBack)
{
    REQUIRE_DISPLAY();
    Prepare();
    Objects(1, 1);
    // The cast needs the real brush tool, so no fake is registered under this type; a null from
    // Start() or a wrong type stops the test on the next line.
    const auto pBrush = std::dynamic_pointer_cast<SurfaceBrushTool>(Start(ToolTypeId::SurfaceBrush));
    ASSERT_NE(nullptr, pBrush);
    pBrush->SetMirrorPlaneNormal(Wm4::Vector3f(0, 1, 0));
    ASSERT_GT(pBrush->GetMirrorPlaneNormal().Y(), 0.99f);
    UI()->ResetCustomSymmetryPlane();
    // The sign is ignored because normals along plus and minus X describe the same plane.
    EXPECT_GT(std::abs(pBrush->GetMirrorPlaneNormal().X()), 0.99f);
    EXPECT_LT(std::abs(pBrush->GetMirrorPlaneNormal().Y()), 1e-5f);
}

// Opens the help window for a long and a short page. The height follows the content up to 600
// pixels, while the width is 506 in both cases.
TEST_F(PanelSwitchTest, TheHelpWindowIsAsTallAsItsTextUpTo600Pixels)
{
    REQUIRE_DISPLAY();
    MainWindow* pWindow = Prepare();
    AddTool(ToolTypeId::Offset);
    QToolStatusText* pStatus = pWindow->GetToolStatusText();
    const auto pSavedHelp = pStatus->GetHelpDatabase();
    const struct
    {
        const char* pTitle;
        int nLines;
        bool bScrolls;
    } cases[] = {{"Long", 80, true}, {"Short", 8, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pTitle);
        // The window is looked up by title, so each case uses a title of its own and cannot find
        // the other's window.
        pStatus->SetHelpDatabase(std::make_shared<LinesHelp>(QString(c.pTitle), c.nLines));
        const std::shared_ptr<Tool> pTool = Start(ToolTypeId::Offset);
        ASSERT_NE(nullptr, pTool);
        pStatus->SetTool(ToolTypeId::Offset, pTool);
        UI()->LaunchToolTipWindow();
        auto* pHelp = qobject_cast<QScrollArea*>(UI()->FindHelpWindow(QString(c.pTitle)));
        ASSERT_NE(nullptr, pHelp);
        // Lets pending layout and show events run before any size is read.
        QApplication::processEvents();
        const int nContent = pHelp->widget()->sizeHint().height();
        EXPECT_EQ(506, pHelp->width());
        EXPECT_EQ(std::min(nContent, 600), pHelp->height());
        // Checks the test's own assumption that 80 lines are taller than 600 pixels and 8 lines
        // are not; otherwise one branch of the height rule would go untested with some fonts.
        EXPECT_EQ(c.bScrolls, nContent > 600);
        if (c.bScrolls) {
            // A scroll bar has a maximum above 0 only when the content is taller than the visible
            // part.
            EXPECT_GT(pHelp->verticalScrollBar()->maximum(), 0);
        }
        // Asked again, the same window comes back.
        UI()->LaunchToolTipWindow();
        EXPECT_EQ(pHelp, UI()->FindHelpWindow(QString(c.pTitle)));
        pHelp->close();
        m_pManager->CancelAllTools(false);
    }
    pStatus->SetHelpDatabase(pSavedHelp);
}

}  // namespace
}  // namespace test
}  // namespace fc
