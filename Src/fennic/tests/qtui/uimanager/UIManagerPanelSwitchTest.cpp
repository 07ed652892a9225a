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
#include "UIManagerTestSupport.h"
#include "libgui/toolui/HelpDatabase.h"
#include "qtui/widgets/QToolStatusText.h"
#include "libgui/toolui/brushes/SurfaceBrushTool.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/widgets/QToolTip.h"
#include "qtui/widgets/QToolbarButton.h"

namespace fc {
namespace test {
namespace {

using PanelSwitchTest = UIManagerTest;

TEST_F(PanelSwitchTest, TheModeFollowsTheToolTheButtonsAndThePanelBeingBuilt)
{
    REQUIRE_DISPLAY();
    Prepare();
    for (int nType : {42, 9, 46, 37, 38, 20, 45}) {
        AddTool(nType);
    }
    AddTool(21, false);  // an id outside the table without Accept/Cancel
    std::shared_ptr<FakeBuilder> pExtrude = AddTool(15);
    m_pManager->GetToolRegistry()->ReserveID(2);
    m_pManager->GetToolRegistry()->RegisterBuilder(2, std::make_shared<SelectionToolBuilder>());
    Objects(1, 1);

    struct Case
    {
        const char* pName;
        int nTool;      // 0: none
        int nChecked;   // 0 none, 10 Edit, 9 Analysis
        int nModeBefore;
        int nCategory;
        bool bExtrude;
        int nModeAfter;
        bool bCleared;
        bool bBar;
    };
    const Case cases[] = {
        {"duplicate is one-shot", 42, 0, 10, 0, false, 20, false, false},
        {"discard is one-shot", 9, 0, 10, 0, false, 22, false, false},
        {"separate shells is one-shot", 46, 0, 10, 0, false, 30, false, false},
        {"weld cracks is one-shot", 37, 0, 10, 0, false, 21, false, false},
        {"after duplicate the edit palette", 0, 0, 20, 0, false, 10, true, true},
        {"after an edit tool the edit palette", 0, 0, 7, 0, false, 10, true, true},
        {"after discard face selection starts", 0, 0, 22, 0, false, 3, true, true},
        {"face selection without extrude", 2, 0, 0, 0, false, 3, true, true},
        {"face selection with extrude", 2, 0, 0, 0, true, 4, true, true},
        {"mirror", 38, 0, 0, 0, false, 7, true, true},
        {"align", 45, 0, 0, 0, false, 7, true, true},
        {"unknown id with accept/cancel", 20, 0, 0, 0, false, 8, true, true},
        {"unknown id without", 21, 0, 5, 0, false, 0, true, true},
        {"same mode: nothing rebuilt", 38, 0, 7, 0, false, 7, false, false},
        {"no tool, edit checked", 0, 10, 0, 0, false, 10, true, true},
        {"no tool, mode 10 rebuilt", 0, 0, 10, 0, false, 10, true, true},
        {"no tool while a palette is built", 0, 0, 15, 9, false, 15, false, true},
        {"no tool, panels cleared", 0, 0, 15, 0, false, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        UI()->SetCategoryPanel(0);
        m_pManager->CancelAllTools(false);
        UI()->UncheckCategoryButtons();
        pExtrude->m_CanBuild = [&c](const ToolSelectionSummary&) { return c.bExtrude; };
        if (c.nTool != 0) {
            ASSERT_NE(nullptr, Start(c.nTool));
        }
        if (c.nChecked == 10) {
            UI()->GetEditButton()->setChecked(true);
        } else if (c.nChecked == 9) {
            UI()->GetAnalysisButton()->setChecked(true);
        }
        UI()->ClearPanel();
        QVBoxLayout* pColumn = nullptr;
        QPointer<QWidget> pSentinel = UI()->CreatePanelShell(pColumn);
        UI()->SetPanelMode(c.nModeBefore);
        UI()->SetCategoryPanel(c.nCategory);
        UI()->GetActionBar()->hide();
        UI()->UpdateToolPanel();
        EXPECT_EQ(c.nModeAfter, UI()->GetPanelMode());
        EXPECT_EQ(c.bCleared, pSentinel == nullptr || !pSentinel->isVisible());
        // The bar is shown whenever the switch got past an unchanged mode.
        EXPECT_EQ(c.bBar, UI()->GetActionBar()->isVisibleTo(Window()));
        UI()->SetCategoryPanel(0);
    }
}

TEST_F(PanelSwitchTest, PrintPreparationHidesTheBar)
{
    REQUIRE_DISPLAY();
    MainWindow* pWindow = Prepare();
    pWindow->GetSceneUIContextCollection()->SetActiveContext("PRX");
    ASSERT_TRUE(pWindow->IsPrxContextCurrent());
    UI()->ShowActionBar(true);
    UI()->GetEditButton()->setChecked(true);
    UI()->SetPanelMode(15);
    UI()->UpdateToolPanel();
    EXPECT_FALSE(UI()->GetActionBar()->isVisibleTo(pWindow));
    EXPECT_FALSE(UI()->GetEditButton()->isChecked());
    pWindow->GetSceneUIContextCollection()->SetActiveContext("Fennic");
}

TEST_F(PanelSwitchTest, AcceptAndCancelLeadToThePanelOfTheMode)
{
    REQUIRE_DISPLAY();
    Prepare();
    for (int nType : {38, 505, 59, 20}) {
        AddTool(nType);
    }
    Objects(1, 1);

    // Mode 7: accepted, then the edit palette.
    Start(38);
    EXPECT_EQ(7, UI()->GetPanelMode());
    UI()->OnAccept();
    EXPECT_FALSE(m_pManager->HasActiveTool());
    EXPECT_EQ(10, UI()->GetPanelMode());
    EXPECT_TRUE(UI()->GetEditButton()->isChecked());

    // Mode 7 cancelled: the edit palette again.
    Start(38);
    UI()->OnCancel();
    EXPECT_FALSE(m_pManager->HasActiveTool());
    EXPECT_EQ(10, UI()->GetPanelMode());

    // Mode 29: the make tool gets the panel's values; it keeps running.
    std::vector<double> vGiven;
    UI()->SetMakeValuesReceiver([&vGiven](Tool& tool, int nMethod, int nDirection, double dThickness) {
        vGiven = {static_cast<double>(tool.GetType()), double(nMethod), double(nDirection), dThickness};
        return true;
    });
    Start(505);
    UI()->SetPanelMode(29);
    UI()->SetMakeValues(1, 0, 2.5);
    UI()->OnAccept();
    EXPECT_EQ((std::vector<double>{505, 1, 0, 2.5}), vGiven);
    EXPECT_TRUE(m_pManager->HasActiveTool());
    UI()->SetMakeValuesReceiver({});

    // The overhang panel cancelled outside print preparation: the analysis
    // palette, which ends the tool.
    m_pManager->CancelAllTools(false);
    Start(59);
    EXPECT_EQ(18, UI()->GetPanelMode());
    UI()->OnCancel();
    EXPECT_FALSE(m_pManager->HasActiveTool());
    EXPECT_EQ(9, UI()->GetPanelMode());
    EXPECT_TRUE(UI()->GetAnalysisButton()->isChecked());

    // A tool of the generic modes: cancelled, no panel.
    Start(20);
    UI()->OnCancel();
    EXPECT_FALSE(m_pManager->HasActiveTool());
    EXPECT_EQ(0, UI()->GetPanelMode());
}

TEST_F(PanelSwitchTest, TheOverhangPanelCancelledInPrintPreparationStaysForThePrintPreview)
{
    REQUIRE_DISPLAY();
    MainWindow* pWindow = Prepare();
    pWindow->GetSceneUIContextCollection()->SetActiveContext("PRX");
    std::shared_ptr<ToolManager> pPrint = pWindow->GetSceneUIContext()->GetToolManager();
    m_pManager = pPrint;
    AddTool(59);
    AddTool(504);
    m_pScene = pWindow->GetSceneUIContext()->GetScene();
    Objects(1, 1);
    Start(59);
    UI()->SetPanelMode(18);
    UI()->OnCancel();
    // Not cancelled into the analysis palette: print preparation goes on,
    // the print tool started again.
    EXPECT_EQ(pPrint->GetActiveToolType(), 504);
    EXPECT_NE(9, UI()->GetPanelMode());
    pWindow->GetSceneUIContextCollection()->SetActiveContext("Fennic");
}

TEST_F(PanelSwitchTest, AToolThatStaysOnCancelEndsEveryCancelLoop)
{
    REQUIRE_DISPLAY();
    Prepare();
    AddTool(20, true, ToolActionStayActive);
    Objects(1, 1);
    Start(20);
    UI()->CancelAllTools();
    EXPECT_TRUE(m_pManager->HasActiveTool());
    UI()->CreateEditToolPanel();
    EXPECT_TRUE(m_pManager->HasActiveTool());
    UI()->CreateAnalysisToolPanel();
    EXPECT_TRUE(m_pManager->HasActiveTool());
}

TEST_F(PanelSwitchTest, KeysAcceptOnlyAcceptCancelToolsWithoutATypedEntry)
{
    REQUIRE_DISPLAY();
    Prepare();
    AddTool(20, true);
    AddTool(21, false);
    Objects(1, 1);
    struct FocusedEntry : IFocusedTextEntryWidget
    {
        bool TakeKeyboardFocus() override { return true; }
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
    const Case cases[] = {
        {Qt::Key_A, Qt::NoModifier, 20, false, true},     {Qt::Key_Return, Qt::NoModifier, 20, false, true},
        {Qt::Key_Enter, Qt::KeypadModifier, 20, false, true}, {Qt::Key_A, Qt::ControlModifier, 20, false, false},
        {Qt::Key_A, Qt::NoModifier, 20, true, false},     {Qt::Key_Return, Qt::NoModifier, 20, true, false},
        {Qt::Key_A, Qt::NoModifier, 21, false, false},    {Qt::Key_Return, Qt::NoModifier, 21, false, false},
        {Qt::Key_B, Qt::NoModifier, 20, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nKey << " tool " << c.nTool << (c.bTyping ? " typing" : ""));
        m_pManager->CancelAllTools(false);
        ASSERT_NE(nullptr, Start(c.nTool));
        IFocusedTextEntryWidget::SetFocused(c.bTyping ? &entry : nullptr);
        QKeyEvent event(QEvent::KeyPress, c.nKey, c.modifiers);
        UI()->HandleKeyPress(&event);
        EXPECT_EQ(c.bAccepted, event.isAccepted());
        EXPECT_EQ(c.bAccepted, !m_pManager->HasActiveTool());
    }
    IFocusedTextEntryWidget::SetFocused(nullptr);

    // Return while the symmetry plane is edited accepts the plane, not the tool.
    m_pManager->CancelAllTools(false);
    Start(20);
    m_pManager->GetBrushSettingsManager()->SetEditingSymmetryPlane(true);
    QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    UI()->HandleKeyPress(&ret);
    EXPECT_FALSE(m_pManager->GetBrushSettingsManager()->IsEditingSymmetryPlane());
    EXPECT_TRUE(m_pManager->HasActiveTool());

    // Escape in a numeric entry only leaves the entry.
    IFocusedTextEntryWidget::SetFocused(&entry);
    UI()->OnCancelViaEscape();
    EXPECT_TRUE(m_pManager->HasActiveTool());
    IFocusedTextEntryWidget::SetFocused(nullptr);
    UI()->OnCancelViaEscape();
    EXPECT_FALSE(m_pManager->HasActiveTool());
}

TEST_F(PanelSwitchTest, ASecondTipReplacesTheFirstAndRestartsTheTimer)
{
    REQUIRE_DISPLAY();
    Prepare();
    UI()->UpdateToolTipWidget(QStringLiteral("first"), false, false);
    QPointer<QWidget> pFirst = UI()->GetToolTip();
    QPointer<QTimer> pFirstTimer = UI()->GetToolTipTimer();
    ASSERT_NE(nullptr, pFirst);
    UI()->UpdateToolTipWidget(QStringLiteral("second"), false, false);
    EXPECT_EQ(nullptr, pFirst);
    EXPECT_EQ(nullptr, pFirstTimer);
    ASSERT_NE(nullptr, UI()->GetToolTipTimer());
    EXPECT_TRUE(UI()->GetToolTipTimer()->isActive());
    EXPECT_EQ(8000, UI()->GetToolTipTimer()->interval());
    int nTips = 0;
    for (QGraphicsItem* pItem : Window()->GetGraphicsViewScene()->items()) {
        auto* pProxy = dynamic_cast<QGraphicsProxyWidget*>(pItem);
        nTips += pProxy != nullptr && qobject_cast<QToolTip*>(pProxy->widget()) != nullptr ? 1 : 0;
    }
    EXPECT_EQ(1, nTips);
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
    const QString& GetShortDescription(unsigned int) const override { return m_sTitle; }
    const QString& GetHelpText(unsigned int) const override { return m_sHelp; }

private:
    QString m_sTitle;
    QString m_sHelp;
};

TEST_F(PanelSwitchTest, BeforeTheInterfaceIsEnabledNothingFollowsTheTool)
{
    REQUIRE_DISPLAY();
    MainWindow* pWindow = Window();
    pWindow->InitializeUI(false);
    m_pManager = pWindow->GetSceneUIContext()->GetToolManager();
    m_pScene = pWindow->GetSceneUIContext()->GetScene();
    EXPECT_FALSE(UI()->IsUIEnabled());
    AddTool(38);
    Objects(1, 1);
    ASSERT_NE(nullptr, Start(38));
    UI()->UpdateToolPanel();
    UI()->UpdateToolTipWidget(QStringLiteral("hidden"), false, false);
    EXPECT_EQ(0, UI()->GetPanelMode());
    EXPECT_TRUE(UI()->GetPanelWidgets().isEmpty());
    EXPECT_EQ(nullptr, UI()->GetToolTip());
    UI()->EnableUI();
    UI()->UpdateToolPanel();
    EXPECT_EQ(7, UI()->GetPanelMode());
}

TEST_F(PanelSwitchTest, TheToolsShortDescriptionBecomesATipUnlessItIsThePlaceholder)
{
    REQUIRE_DISPLAY();
    MainWindow* pWindow = Prepare();
    AddTool(20);
    QToolStatusText* pStatus = pWindow->GetToolStatusText();
    const auto pSavedHelp = pStatus->GetHelpDatabase();
    for (const char* pDescription : {"Drag to offset the faces.", "Short Tool Description"}) {
        SCOPED_TRACE(pDescription);
        pStatus->SetHelpDatabase(std::make_shared<LinesHelp>(QString(pDescription), 1));
        const std::shared_ptr<Tool> pTool = Start(20);
        ASSERT_NE(nullptr, pTool);
        pStatus->SetTool(20, pTool);
        delete UI()->GetToolTip();
        UI()->UpdateToolTipWidget();
        const bool bPlaceholder = std::string(pDescription) == "Short Tool Description";
        ASSERT_EQ(!bPlaceholder, UI()->GetToolTip() != nullptr);
        if (!bPlaceholder) {
            EXPECT_EQ(QString(pDescription), UI()->GetToolTip()->findChildren<QLabel*>().front()->text());
        }
        m_pManager->CancelAllTools(false);
    }
    pStatus->SetHelpDatabase(pSavedHelp);
}

TEST_F(PanelSwitchTest, ResettingTheCustomPlanePutsTheSurfaceBrushsPlaneBack)
{
    REQUIRE_DISPLAY();
    Prepare();
    Objects(1, 1);
    const auto pBrush = std::dynamic_pointer_cast<SurfaceBrushTool>(Start(32));
    ASSERT_NE(nullptr, pBrush);
    pBrush->SetMirrorPlaneNormal(Wm4::Vector3f(0, 1, 0));
    ASSERT_GT(pBrush->GetMirrorPlaneNormal().Y(), 0.99f);
    UI()->ResetCustomSymmetryPlane();
    EXPECT_GT(std::abs(pBrush->GetMirrorPlaneNormal().X()), 0.99f);
    EXPECT_LT(std::abs(pBrush->GetMirrorPlaneNormal().Y()), 1e-5f);
}

TEST_F(PanelSwitchTest, TheHelpWindowIsAsTallAsItsTextUpTo600Pixels)
{
    REQUIRE_DISPLAY();
    MainWindow* pWindow = Prepare();
    AddTool(20);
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
        pStatus->SetHelpDatabase(std::make_shared<LinesHelp>(QString(c.pTitle), c.nLines));
        const std::shared_ptr<Tool> pTool = Start(20);
        ASSERT_NE(nullptr, pTool);
        pStatus->SetTool(20, pTool);
        UI()->LaunchToolTipWindow();
        auto* pHelp = qobject_cast<QScrollArea*>(UI()->FindHelpWindow(QString(c.pTitle)));
        ASSERT_NE(nullptr, pHelp);
        QApplication::processEvents();
        const int nContent = pHelp->widget()->sizeHint().height();
        EXPECT_EQ(506, pHelp->width());
        EXPECT_EQ(std::min(nContent, 600), pHelp->height());
        EXPECT_EQ(c.bScrolls, nContent > 600);
        if (c.bScrolls) {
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
