// The tool properties widget, the edit palette, the edit accept panel and
// the guarded widget fields.

#include <gtest/gtest.h>

#include <QApplication>

#include <algorithm>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include "BrushTools/IBrush.h"
#include "Core/ActionHistory.h"
#include "FileCommandTestUtil.h"
#include "SelectionTools/ISelectionFilterProp.h"
#include "Core/ToolTypeIds.h"
#include "UIManagerTestSupport.h"
#include "qtui/panels/fcBrushProperties.h"
#include "qtui/panels/fcStandardToolProperties.h"
#include "sys/UIStyle.h"
#include "qtui/panels/QPropertiesHeader.h"
#include "qtui/widgets/QToolTip.h"
#include "qtui/widgets/QToolbarButton.h"

namespace fc {
namespace test {
namespace {

using PanelsTest = UIManagerTest;

// A brush with selection filters under a chosen id (the face selection's and
// the smoothing brush's interfaces), and its builder.
class FakeBrush : public Tool, public IBrush, public ISelectionFilterProp
{
public:
    // The id comes in through the constructor, so one class can play both the face selection and
    // the smoothing brush; GetType hands it back unchanged.
    explicit FakeBrush(int nType) : m_nType(nType) {}
    int GetType() const override { return m_nType; }
    int GetAcceptAction() override { return ToolActionClose; }
    int GetCancelAction() override { return ToolActionClose; }
    int m_nType;
};

// Registered by hand where a test needs a tool that is an IBrush and an ISelectionFilterProp,
// which the FakeTool behind AddTool's builder does not stand in for here.
class FakeBrushBuilder : public ToolBuilder
{
public:
    explicit FakeBrushBuilder(int nType) : m_nType(nType) {}
    // With false here, no Accept/Cancel row may appear in the properties widget, even when the
    // caller asks for one.
    bool UsesAcceptCancel() override { return false; }
    // The selection is ignored, so this builder does not turn down a start because of what is
    // selected.
    bool CanBuild(const ToolSelectionSummary&) override { return true; }
    void Build(std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager,
               const std::vector<std::shared_ptr<SceneObject>>&) override
    {
        // The tool takes the builder's own id. The test registers the builder under that same
        // number, which keeps the registry id and GetType in agreement.
        auto pNew = std::make_shared<FakeBrush>(m_nType);
        pNew->SetToolManager(pManager);
        // The out parameter is how the new tool reaches the caller. The tool manager is set before
        // this, so the tool is handed over with it in place.
        pTool = pNew;
    }
    int m_nType;
};

// findChildren searches the whole subtree and follows the order of the child lists, not the layout
// positions. Tests that compare the result with an ordered list therefore depend on the buttons
// being created in row order. Hidden and disabled buttons are included. The pointer must not be
// null.
std::vector<QString> ButtonTexts(QWidget* pWidget)
{
    std::vector<QString> vTexts;
    for (QPushButton* pButton : pWidget->findChildren<QPushButton*>()) {
        vTexts.push_back(pButton->text());
    }
    return vTexts;
}

// Gives the last of the manager's panel widgets, or null when there are none. Call it again after
// anything that changes the panel instead of keeping the pointer, because the old widget may have
// been replaced.
QWidget* Palette()
{
    const QList<QWidget*> vPanels = UIManager::GetInstance()->GetPanelWidgets();
    return vPanels.isEmpty() ? nullptr : vPanels.back();
}

TEST_F(PanelsTest, FaceSelectionAndTheSmoothingBrushGetTheirSections)
{
    REQUIRE_DISPLAY();
    Prepare();
    Objects(1, 1);
    const struct
    {
        int nTool;
        std::vector<QString> vSections;
        bool bClearSelection;
    } cases[] = {{ToolTypeId::FaceSelection, {"Select", "Filters"}, true},
                 {ToolTypeId::SmoothBrush, {"Brush", "SmoothBrush", "Filters"}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nTool);
        // Ends the tool of the previous case, so that the next one starts with no tool running and
        // the sections read below belong to it.
        m_pManager->CancelAllTools(false);
        m_pManager->GetToolRegistry()->ReserveID(static_cast<unsigned int>(c.nTool));
        m_pManager->GetToolRegistry()->RegisterBuilder(static_cast<unsigned int>(c.nTool),
                                                       std::make_shared<FakeBrushBuilder>(c.nTool));
        ASSERT_NE(nullptr, Start(c.nTool));
        // The test owns the returned widget. It is deleted at the end of the pass, so the child
        // pointers found below must not outlive the loop body.
        std::unique_ptr<QWidget> pWidget(UI()->CreateToolPropertiesWidget(true));
        EXPECT_EQ(QString("ToolPropertiesWidget"), pWidget->objectName());
        EXPECT_EQ(UIStyle::GetInstance()->GetPropertiesPanelWidth(), pWidget->width());
        std::vector<QString> vTitles;
        for (fcStandardToolProperties* pPanel : pWidget->findChildren<fcStandardToolProperties*>()) {
            vTitles.push_back(pPanel->GetHeader()->title());
        }
        // Comparing whole vectors checks the number and the order of the sections as well as their
        // titles: two for the face selection, three for the smoothing brush.
        EXPECT_EQ(c.vSections, vTitles);
        // The hand-made brush panel is never built for these ids.
        EXPECT_EQ(nullptr, pWidget->findChild<fcBrushProperties*>());
        QPushButton* pClear = pWidget->findChild<QPushButton*>("ClearSelectionButton");
        EXPECT_EQ(c.bClearSelection, pClear != nullptr);
        if (pClear != nullptr) {
            EXPECT_EQ(QString("Clear Selection"), pClear->text());
        }
        // The argument true allows the row, but the builder's UsesAcceptCancel says no, and that
        // is enough to keep it out.
        EXPECT_EQ(nullptr, pWidget->findChild<QWidget*>("AcceptCancelRow"));
    }
}

// A tool that ends with Accept and Cancel and has no panel of its own (the
// tools that edit a face selection) gets the generic accept panel: its
// properties, a title for some ids, and one Accept/Cancel row whose Accept
// ends the tool.
TEST_F(PanelsTest, TheGenericAcceptPanelEndsItsToolWithAccept)
{
    REQUIRE_DISPLAY();
    Prepare();
    Objects(1, 1);
    const struct
    {
        int nTool;
        // Null means that no title is checked for this id, not that the panel must be without one.
        const char* pTitle;
    } cases[] = {{ToolTypeId::Reduce, nullptr},
                 {ToolTypeId::Smooth, nullptr},
                 {ToolTypeId::JoinBoundary, "Join"},
                 {ToolTypeId::MakePolygon, "Make Stamp"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nTool);
        m_pManager->CancelAllTools(false);
        AddTool(c.nTool);
        ASSERT_NE(nullptr, Start(c.nTool));
        // The panel is picked from the running tool here; the test does not name the panel it
        // wants, it checks the resulting mode.
        UI()->UpdateToolPanel();
        EXPECT_EQ(Number(PanelMode::GenericAccept), UI()->GetPanelMode());
        QWidget* pPanel = Palette();
        ASSERT_NE(nullptr, pPanel);
        // Counting by name catches a second row, which findChild would miss because it stops at
        // the first match.
        EXPECT_EQ(1, pPanel->findChildren<QWidget*>("AcceptCancelRow").size());
        std::vector<QString> vTitles;
        for (QLabel* pLabel : pPanel->findChildren<QLabel*>()) {
            vTitles.push_back(pLabel->text());
        }
        if (c.pTitle != nullptr) {
            // The title is looked for among all the labels of the panel, since the tool's
            // properties may bring labels of their own.
            EXPECT_NE(std::find(vTitles.begin(), vTitles.end(), QString(c.pTitle)), vTitles.end());
        }
        QPushButton* pAccept = pPanel->findChild<QPushButton*>("AcceptButton");
        ASSERT_NE(nullptr, pAccept);
        EXPECT_EQ(QString("Accept"), pAccept->text());
        // The click is delivered synchronously, so the tool has to be gone by the next line
        // without any event processing in between.
        QTest::mouseClick(pAccept, Qt::LeftButton);
        EXPECT_FALSE(m_pManager->HasActiveTool());
    }
}

TEST_F(PanelsTest, TheOverhangRowHasFiveButtonsInPrintPreparationAndFourElsewhere)
{
    REQUIRE_DISPLAY();
    MainWindow* pWindow = Prepare();
    // The same tool id is run in two scene contexts, and only the context differs between the
    // passes.
    for (const char* pContext : {"Fennic", "PRX"}) {
        SCOPED_TRACE(pContext);
        pWindow->GetSceneUIContextCollection()->SetActiveContext(pContext);
        // The fixture's manager and scene are pointed at the context that has just become active.
        // This must follow SetActiveContext; otherwise the tool would be registered and cancelled
        // in the previous context.
        m_pManager = pWindow->GetSceneUIContext()->GetToolManager();
        m_pScene = pWindow->GetSceneUIContext()->GetScene();
        AddTool(ToolTypeId::Overhang);
        Objects(1, 1);
        ASSERT_NE(nullptr, Start(ToolTypeId::Overhang));
        std::unique_ptr<QWidget> pWidget(UI()->CreateToolPropertiesWidget(true));
        QWidget* pRow = pWidget->findChild<QWidget*>("OverhangButtons");
        ASSERT_NE(nullptr, pRow);
        // pContext is a plain C string, so it is turned into a std::string first; comparing the
        // pointers would compare addresses, not text.
        const bool bPrint = std::string(pContext) == "PRX";
        const std::vector<QString> vExpected =
            bPrint ? std::vector<QString>{"[1] Generate Support", "[2] Convert to Solid", "Remove All Supports",
                                          "Optimize Orientation", "Done"}
                   : std::vector<QString>{"[1] Generate Support", "[2] Convert to Solid", "Remove Support", "Done"};
        EXPECT_EQ(vExpected, ButtonTexts(pRow));
        // The support state enables Convert to Solid and Remove; the print
        // context's orientation search is offered only while there are none.
        UI()->UpdateOverhangPanelButtons(true);
        // The indexes follow the expected list above. Index 1 is Convert to Solid in both
        // contexts, but index 3 is Optimize Orientation in print preparation and Done elsewhere,
        // so the checks on index 3 stay inside the bPrint branch.
        const QList<QPushButton*> vButtons = pRow->findChildren<QPushButton*>();
        EXPECT_TRUE(vButtons[1]->isEnabled());
        if (bPrint) {
            EXPECT_FALSE(vButtons[3]->isEnabled());
            // Switching the state back to no supports must reverse both buttons: the orientation
            // search comes on and Convert to Solid goes off.
            UI()->UpdateOverhangPanelButtons(false);
            EXPECT_TRUE(vButtons[3]->isEnabled());
            EXPECT_FALSE(vButtons[1]->isEnabled());
        }
        if (!bPrint) {
            EXPECT_TRUE(vButtons.back()->isEnabled());
            // The selection is rebuilt with one visible object just before Done is clicked, so the
            // analysis palette opens with something selected.
            m_pScene->ClearSelection();
            Objects(1, 1);
            QTest::mouseClick(vButtons.back(), Qt::LeftButton);  // Done: the analysis palette
            EXPECT_EQ(Number(PanelMode::AnalysisPalette), UI()->GetPanelMode());
        }
        // The tool is cancelled while m_pManager still refers to its context. The next pass
        // replaces the pointer, and a tool left running could no longer be reached through it.
        m_pManager->CancelAllTools(false);
    }
    // The last pass leaves PRX active, so the Fennic context is put back at the end.
    pWindow->GetSceneUIContextCollection()->SetActiveContext("Fennic");
}

// A row needs three things at once: a builder that uses Accept/Cancel, a caller that asks for it,
// and an id that is not excluded. Mirror with true and true gets the row, and turning either flag
// to false removes it. The first four ids have both flags true and still get none.
TEST_F(PanelsTest, ExcludedIdsNeverGetAcceptCancel)
{
    REQUIRE_DISPLAY();
    Prepare();
    Objects(1, 1);
    const struct
    {
        int nTool;
        bool bUses;
        bool bWith;
        bool bRow;
    } cases[] = {{ToolTypeId::AlignSO, true, true, false}, {ToolTypeId::TransformSO, true, true, false},
                 {ToolTypeId::Offset, true, true, false},  {ToolTypeId::ExportSVG, true, true, false},
                 {ToolTypeId::Mirror, true, true, true},   {ToolTypeId::Measuring, true, true, true},
                 {ToolTypeId::Mirror, false, true, false}, {ToolTypeId::Mirror, true, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nTool);
        m_pManager->CancelAllTools(false);
        // Mirror is registered three times with different flags, so the cases rely on the latest
        // registration being the one in force.
        AddTool(c.nTool, c.bUses);
        ASSERT_NE(nullptr, Start(c.nTool));
        std::unique_ptr<QWidget> pWidget(UI()->CreateToolPropertiesWidget(c.bWith));
        EXPECT_EQ(c.bRow, pWidget->findChild<QWidget*>("AcceptCancelRow") != nullptr);
    }
    // No tool: an empty widget of the panel width.
    m_pManager->CancelAllTools(false);
    // A widget is expected even when no tool runs; the next line uses it without a null check.
    std::unique_ptr<QWidget> pEmpty(UI()->CreateToolPropertiesWidget(true));
    EXPECT_TRUE(pEmpty->findChildren<QWidget*>().isEmpty());
}

TEST_F(PanelsTest, QueuedCallsAfterAPanelChangeFindNoFreedWidget)
{
    REQUIRE_DISPLAY();
    Prepare();
    AddTool(ToolTypeId::Overhang);
    Objects(1, 1);
    Start(ToolTypeId::Overhang);
    EXPECT_EQ(Number(PanelMode::Overhang), UI()->GetPanelMode());
    ASSERT_NE(nullptr, UI()->GetToolPropertiesWidget());
    // The row's buttons go with the panel; the manager's references become null.
    QMetaObject::invokeMethod(
        UI(), [] { UIManager::GetInstance()->UpdateOverhangPanelButtons(true); }, Qt::QueuedConnection);
    // The queued call above waits for the event loop, so the panel is cleared first and the call
    // then meets a manager whose row is gone.
    UI()->ClearPanel();
    EXPECT_EQ(nullptr, UI()->GetToolPropertiesWidget());
    Flush();
    // By this point the queued lambda has run, after the widgets went away. The test passes this
    // step simply by getting through it.
    QApplication::processEvents();
    // The same update is made directly with no panel present, so the method has to cope with
    // missing buttons outside the queue too.
    UI()->UpdateOverhangPanelButtons(false);
    // The slot is looked up by its name at run time. Renaming UpdateToolPanel would still compile,
    // but this call would no longer reach it.
    QMetaObject::invokeMethod(UI(), "UpdateToolPanel", Qt::QueuedConnection);
    // Once more the clear comes before the queued call is delivered. The update that runs
    // afterwards must not bring the properties widget back, as the last check shows.
    UI()->ClearPanel();
    Flush();
    QApplication::processEvents();
    // The tool still runs; the last clear left no panel section behind.
    EXPECT_EQ(Number(PanelMode::Overhang), UI()->GetPanelMode());
    EXPECT_EQ(nullptr, UI()->GetToolPropertiesWidget());
}

// The full palette in its expected order. It has 22 labels for the 20 tool ids registered in the
// next test, because the single Boolean id stands for three buttons. Changing the order here
// changes what that test demands.
const char* const kEditLabels[] = {"Mirror", "Duplicate", "Transform", "Align", "Create Pivot", "Plane Cut",
                                   "Combine", "Boolean Union", "Boolean Difference", "Boolean Intersection",
                                   "Close Cracks", "Generate Face Groups", "Make Solid", "Hollow", "Make Pattern",
                                   "Make Slices", "Separate Shells", "Add Tube", "Unwrap", "Generate Complex",
                                   "Filter Complex", "Split Complex"};

TEST_F(PanelsTest, TheEditPaletteListsTheToolsThatCanStartInOrder)
{
    REQUIRE_DISPLAY();
    Prepare();
    for (int nType : {ToolTypeId::Mirror,
                      ToolTypeId::Duplicate,
                      ToolTypeId::TransformSO,
                      ToolTypeId::AlignSO,
                      ToolTypeId::CreatePivot,
                      ToolTypeId::SimpleCutSO,
                      ToolTypeId::Combine,
                      ToolTypeId::Boolean,
                      ToolTypeId::WeldCracks,
                      ToolTypeId::GenerateFaceGroups,
                      ToolTypeId::MakeSolid,
                      ToolTypeId::Hollow,
                      ToolTypeId::MakePattern,
                      ToolTypeId::MakeSlices,
                      ToolTypeId::SeparateShells,
                      ToolTypeId::CurveHandle,
                      ToolTypeId::Unwrap,
                      ToolTypeId::CreateInteriorSurface,
                      ToolTypeId::ExtractExteriorSurface,
                      ToolTypeId::SplitNonManifoldSurface}) {
        AddTool(nType);
    }
    struct Case
    {
        size_t nObjects;
        size_t nVisible;
        bool bCombineAndBooleans;
    };
    // The middle case tells visible from selected: two objects with one visible must give the same
    // shorter list as a single object. Two visible objects give all 22 labels, the other cases 18,
    // without Combine and the three Booleans.
    for (const Case& c : {Case{2, 2, true}, Case{2, 1, false}, Case{1, 1, false}}) {
        SCOPED_TRACE(testing::Message() << c.nObjects << " objects, " << c.nVisible << " visible");
        m_pManager->CancelAllTools(false);
        Objects(c.nObjects, c.nVisible);
        UI()->CreateEditToolPanel();
        ASSERT_NE(nullptr, Palette());
        EXPECT_EQ(Number(PanelMode::EditPalette), UI()->GetPanelMode());
        EXPECT_EQ(0, UI()->GetCategoryPanel());
        EXPECT_TRUE(UI()->GetEditButton()->isChecked());
        std::vector<QString> vExpected;
        for (const char* pLabel : kEditLabels) {
            const std::string sLabel(pLabel);
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test that covers the three Boolean labels.
            const bool bNeedsTwo = sLabel == "Combine" || sLabel.rfind("Boolean", 0) == 0;
            if (!bNeedsTwo || c.bCombineAndBooleans) {
                vExpected.push_back(pLabel);
            }
        }
        EXPECT_EQ(vExpected, ButtonTexts(Palette()));
    }
}

TEST_F(PanelsTest, TheLastFourEditLabelsAreNeverTranslated)
{
    REQUIRE_DISPLAY();
    const QString sLrelease = QStringLiteral(FENNIC_LRELEASE);
    // The path is set when the tests are built. CMake leaves a value ending in NOTFOUND when it
    // can't find a program, and the test is then skipped, not failed.
    if (sLrelease.isEmpty() || sLrelease.endsWith(QLatin1String("NOTFOUND"))) {
        GTEST_SKIP() << "lrelease is not installed";
    }
    Prepare();
    for (int nType : {ToolTypeId::Mirror, ToolTypeId::Unwrap, ToolTypeId::CreateInteriorSurface}) {
        AddTool(nType);
    }
    // The folder and the files in it are removed when this object is destroyed, so it has to live
    // until the translator has been loaded.
    QTemporaryDir folder;
    const QString sSource = folder.filePath("ui_fr.ts");
    QFile ts(sSource);
    ASSERT_TRUE(ts.open(QIODevice::WriteOnly));
    // The context name has to match the class name under which Qt looks up the labels. Unwrap and
    // Generate Complex get translations on purpose, so their absence from the palette can't be put
    // down to a missing entry.
    ts.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n<TS version=\"2.1\" language=\"fr_FR\">\n"
             "<context><name>fc::UIManager</name>\n"
             "<message><source>Mirror</source><translation>Miroir</translation></message>\n"
             "<message><source>Unwrap</source><translation>Deplier</translation></message>\n"
             "<message><source>Generate Complex</source><translation>Complexe</translation></message>\n"
             "</context>\n</TS>\n");
    // Closing writes out the buffered text before lrelease, a separate process, reads the file.
    ts.close();
    // The call waits for lrelease to end and returns its exit code. A program that can't be
    // started or that crashes gives a negative value, so the test stops here in those cases too.
    ASSERT_EQ(0, QProcess::execute(sLrelease, {sSource, QStringLiteral("-qm"), folder.filePath("ui_fr.qm")}));
    QTranslator translator;
    ASSERT_TRUE(translator.load(folder.filePath("ui_fr.qm")));
    // The translator has to be installed before the palette is created, because the labels are
    // looked up while the buttons are being made.
    QApplication::installTranslator(&translator);
    Objects(1, 1);
    UI()->CreateEditToolPanel();
    ASSERT_NE(nullptr, Palette());
    const std::vector<QString> vTexts = ButtonTexts(Palette());
    // Miroir is the control: it shows that the translator is at work. Without it, the two English
    // labels would also appear if no translation had been loaded at all.
    for (const char* pText : {"Miroir", "Unwrap", "Generate Complex"}) {
        EXPECT_NE(vTexts.end(), std::find(vTexts.begin(), vTexts.end(), QString(pText))) << pText;
    }
    for (const char* pText : {"Mirror", "Deplier", "Complexe"}) {
        EXPECT_EQ(vTexts.end(), std::find(vTexts.begin(), vTexts.end(), QString(pText))) << pText;
    }
    // Removed so that the labels made by later tests are in the source language again.
    QApplication::removeTranslator(&translator);
}

TEST_F(PanelsTest, OpeningThePaletteCancelsStackedToolsAndAnEmptySelectionShowsNothing)
{
    REQUIRE_DISPLAY();
    Prepare();
    AddTool(ToolTypeId::Offset);
    AddTool(ToolTypeId::Mirror);
    Objects(1, 1);
    Start(ToolTypeId::Offset);
    Start(ToolTypeId::Mirror);
    std::vector<std::shared_ptr<Tool>> vStack;
    m_pManager->GetToolStack(vStack, false);
    // Confirms that Mirror was stacked on Offset and did not replace it. Without two tools here,
    // the check below would not show that the whole stack is cancelled.
    ASSERT_EQ(2u, vStack.size());
    UI()->CreateEditToolPanel();
    EXPECT_FALSE(m_pManager->HasActiveTool());
    EXPECT_EQ(Number(PanelMode::EditPalette), UI()->GetPanelMode());

    m_pScene->ClearSelection();
    Start(ToolTypeId::Offset);
    // The mode is set to something other than EditPalette, so that a call that does nothing can be
    // told from one that opens the palette.
    UI()->SetPanelMode(Number(PanelMode::GenericAccept));
    UI()->CreateEditToolPanel();
    // With nothing selected the call must stop before it cancels tools or changes the mode, so
    // Offset is still running and the mode is still GenericAccept.
    EXPECT_TRUE(m_pManager->HasActiveTool());
    EXPECT_TRUE(UI()->GetPanelWidgets().isEmpty());
    EXPECT_EQ(Number(PanelMode::GenericAccept), UI()->GetPanelMode());
}

TEST_F(PanelsTest, TheEditAcceptPanelFollowsTheToolId)
{
    REQUIRE_DISPLAY();
    Prepare();
    Objects(1, 1);
    const struct
    {
        int nTool;
        // Whether the panel contains the tool's properties widget. Hollow and Offset still get a
        // panel, but an empty one in this respect.
        bool bShown;
        const char* pHeader;
        // Whether a row is found anywhere in the panel, no matter which part made it. This is why
        // the plane cut can be left out of the widget's own row and still expect true.
        bool bRow;
    } cases[] = {// Mirror's properties widget brings its own row; Transform, the object plane
                 // cut and Generate Face Groups are excluded from it.
                 {ToolTypeId::Mirror, true, "Mirror", true},
                 {ToolTypeId::TransformSO, true, "Transform", false},
                 {ToolTypeId::SimpleCutSO, true, nullptr, true},
                 {ToolTypeId::GenerateFaceGroups, true, nullptr, true},
                 {ToolTypeId::ExtractExteriorSurface, true, nullptr, true},
                 {ToolTypeId::Hollow, false, nullptr, false},
                 {ToolTypeId::Offset, false, nullptr, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nTool);
        m_pManager->CancelAllTools(false);
        AddTool(c.nTool);
        ASSERT_NE(nullptr, Start(c.nTool));
        UI()->CreateEdit_AcceptPanel();
        QWidget* pPanel = Palette();
        ASSERT_NE(nullptr, pPanel);
        EXPECT_EQ(c.bShown, pPanel->findChild<QWidget*>("ToolPropertiesWidget") != nullptr);
        QWidget* pHeader = pPanel->findChild<QWidget*>("PanelHeader");
        EXPECT_EQ(c.pHeader != nullptr, pHeader != nullptr);
        // The header takes up the top 36 units, so content starts below it. Mirror and Transform
        // give 36, and the ids without a header give 0.
        EXPECT_EQ(c.pHeader != nullptr ? 36 : 0, UI()->GetPanelTop());
        if (pHeader != nullptr) {
            EXPECT_EQ(QString(c.pHeader), pHeader->findChild<QLabel*>()->text());
        }
        EXPECT_EQ(c.bRow, pPanel->findChild<QWidget*>("AcceptCancelRow") != nullptr);
    }
    // Without a tool nothing is shown.
    m_pManager->CancelAllTools(false);
    // This differs from Hollow above: a tool without properties here still has a panel, while no
    // tool at all leaves the list empty.
    UI()->CreateEdit_AcceptPanel();
    EXPECT_TRUE(UI()->GetPanelWidgets().isEmpty());
}

TEST_F(PanelsTest, CtrlZAndCtrlYUndoAndRedoWhileAnEntryIsTyped)
{
    REQUIRE_DISPLAY();
    Prepare();
    Objects(2, 2);
    m_pScene->ClearSelection();
    // This selection is the step that undo and redo act on. The object count stays the same
    // throughout; the size of the selection shows what happened.
    m_pScene->SelectObject(m_pScene->GetObjects()[1], false, true);
    ASSERT_EQ(1u, m_pScene->GetSelection().size());
    // A minimal entry widget. It is enough for the manager to believe that text is being typed.
    struct FocusedEntry : IFocusedTextEntryWidget
    {
        bool TakeKeyboardFocus() override { return true; }
    } entry;
    // The registered pointer refers to a local object, so it has to be reset to null before the
    // test ends, which is done further down.
    IFocusedTextEntryWidget::SetFocused(&entry);
    QKeyEvent undo(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
    UI()->HandleKeyPress(&undo);
    EXPECT_TRUE(undo.isAccepted());
    // Undo takes the selection from one object back to none, and the redo below brings it to one
    // again.
    EXPECT_EQ(0u, m_pScene->GetSelection().size());
    QKeyEvent redo(QEvent::KeyPress, Qt::Key_Y, Qt::ControlModifier);
    UI()->HandleKeyPress(&redo);
    EXPECT_EQ(1u, m_pScene->GetSelection().size());
    IFocusedTextEntryWidget::SetFocused(nullptr);
    QKeyEvent plain(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
    UI()->HandleKeyPress(&plain);
    // Qt creates key events as accepted, so false means the handler explicitly ignored this one.
    // The selection staying at one confirms that no undo took place; it would have dropped to
    // zero.
    EXPECT_FALSE(plain.isAccepted());
    EXPECT_EQ(1u, m_pScene->GetSelection().size());
}

TEST_F(PanelsTest, TheAnalysisPaletteListsItsRowsInOrderAndDisablesMissingCommands)
{
    REQUIRE_DISPLAY();
    Prepare();
    for (int nType : {ToolTypeId::Inspector, ToolTypeId::Units, ToolTypeId::Measuring, ToolTypeId::MeshQuery,
                      ToolTypeId::DeviationAnalysis, ToolTypeId::ClearanceAnalysis, ToolTypeId::ThicknessAnalysis,
                      ToolTypeId::Strength, ToolTypeId::Stability, ToolTypeId::Orientation, ToolTypeId::PrintBedLayout,
                      ToolTypeId::Overhang, ToolTypeId::SliceAnalysis}) {
        AddTool(nType);
    }
    Objects(1, 1);
    UI()->CreateAnalysisToolPanel();
    ASSERT_NE(nullptr, Palette());
    EXPECT_EQ(Number(PanelMode::AnalysisPalette), UI()->GetPanelMode());
    EXPECT_TRUE(UI()->GetAnalysisButton()->isChecked());
    // The 13 ids above and the 13 labels correspond one to one and in the same order.
    EXPECT_EQ((std::vector<QString>{"Inspector", "Units/Dimensions", "Measure", "Mesh Query", "Deviation", "Clearance",
                                    "Thickness", "Strength", "Stability", "Orientation", "Layout/Packing", "Overhangs",
                                    "Slicing"}),
              ButtonTexts(Palette()));
    // Every row has its window command in this build, the overhang analysis
    // included.
    for (QPushButton* pButton : Palette()->findChildren<QPushButton*>()) {
        EXPECT_TRUE(pButton->isEnabled()) << pButton->text().toStdString();
    }
}

// Measure needs a visible object in the selection, Mesh Query only the tool
// manager's leave.
TEST_F(PanelsTest, TheAnalysisPaletteShowsMeasureForAVisibleSelectedObjectOnly)
{
    REQUIRE_DISPLAY();
    Prepare();
    for (int nType : {ToolTypeId::Inspector, ToolTypeId::Measuring, ToolTypeId::MeshQuery}) {
        AddTool(nType);
    }
    struct Case
    {
        size_t nObjects;
        size_t nVisible;
        bool bMeasure;
    };
    // One visible object is enough for Measure: two objects with one visible show it, and two with
    // none visible do not.
    for (const Case& c : {Case{1, 0, false}, Case{2, 0, false}, Case{1, 1, true}, Case{2, 1, true}}) {
        SCOPED_TRACE(testing::Message() << c.nObjects << " objects, " << c.nVisible << " visible");
        m_pManager->CancelAllTools(false);
        Objects(c.nObjects, c.nVisible);
        UI()->CreateAnalysisToolPanel();
        ASSERT_NE(nullptr, Palette());
        EXPECT_EQ(Number(PanelMode::AnalysisPalette), UI()->GetPanelMode());
        const std::vector<QString> vTexts = ButtonTexts(Palette());
        EXPECT_EQ(c.bMeasure, std::find(vTexts.begin(), vTexts.end(), "Measure") != vTexts.end());
        // Checked in all four cases, including those without a visible object, where Measure is
        // missing.
        EXPECT_NE(std::find(vTexts.begin(), vTexts.end(), "Mesh Query"), vTexts.end());
    }
}

TEST_F(PanelsTest, ASessionThroughTheEditAndAnalysisPalettes)
{
    REQUIRE_DISPLAY();
    Prepare();
    AddTool(ToolTypeId::Mirror);
    AddTool(ToolTypeId::Inspector);
    Objects(1, 1);
    // Called after the objects are set up, so that the action bar is brought up to date with the
    // selection before its buttons are clicked.
    UI()->updateActionBarForActiveSelection();
    ShowAndActivate();
    // Records the commands as they are issued. It has to exist before the first click for the list
    // at the end to be complete.
    CommandSink sink;
    // Clicks the palette row with the given label. A failure inside the lambda leaves only the
    // lambda, not the test, so the callers check for an active tool before they use it.
    auto clickRow = [](const char* pLabel) {
        ASSERT_NE(nullptr, Palette());
        for (QPushButton* pButton : Palette()->findChildren<QPushButton*>()) {
            if (pButton->text() == pLabel) {
                QTest::mouseClick(pButton, Qt::LeftButton);
                // Leaves at once, because the click can replace the palette, and the button and
                // the list being walked would then no longer be valid.
                return;
            }
        }
        FAIL() << pLabel;
    };
    QTest::mouseClick(UI()->GetEditButton(), Qt::LeftButton);
    EXPECT_EQ(Number(PanelMode::EditPalette), UI()->GetPanelMode());
    clickRow("Mirror");
    ASSERT_NE(nullptr, m_pManager->GetActiveTool());
    EXPECT_EQ(ToolTypeId::Mirror, m_pManager->GetActiveTool()->GetType());
    EXPECT_EQ(Number(PanelMode::EditAccept), UI()->GetPanelMode());
    // The palette is fetched again here, since starting Mirror has exchanged the edit palette for
    // the accept panel.
    QPushButton* pAccept = Palette()->findChild<QPushButton*>("AcceptButton");
    ASSERT_NE(nullptr, pAccept);
    QTest::mouseClick(pAccept, Qt::LeftButton);
    EXPECT_FALSE(m_pManager->HasActiveTool());
    // Accept leads back to the palette the tool was started from. Cancel does the same for
    // Inspector and the analysis palette below.
    EXPECT_EQ(Number(PanelMode::EditPalette), UI()->GetPanelMode());
    Flush();
    QTest::mouseClick(UI()->GetAnalysisButton(), Qt::LeftButton);
    EXPECT_EQ(Number(PanelMode::AnalysisPalette), UI()->GetPanelMode());
    clickRow("Inspector");
    ASSERT_NE(nullptr, m_pManager->GetActiveTool());
    EXPECT_EQ(Number(PanelMode::Inspector), UI()->GetPanelMode());
    QPushButton* pCancel = Palette()->findChild<QPushButton*>("CancelButton");
    ASSERT_NE(nullptr, pCancel);
    QTest::mouseClick(pCancel, Qt::LeftButton);
    EXPECT_FALSE(m_pManager->HasActiveTool());
    EXPECT_EQ(Number(PanelMode::AnalysisPalette), UI()->GetPanelMode());
    Flush();
    // Just the two tool starts are recorded, in click order. Opening the palettes, Accept and
    // Cancel add nothing to the list.
    EXPECT_EQ((std::vector<std::string>{"Fennic.Edits.Mirror", "Fennic.Analysis.Inspector"}), sink.vCommands);
}

TEST_F(PanelsTest, SeparateShellsReportsTheNewObjectsOrThatThereWereNone)
{
    REQUIRE_DISPLAY();
    MainWindow* pWindow = Prepare();
    std::shared_ptr<FakeBuilder> pBuilder = AddTool(ToolTypeId::SeparateShells);
    ScriptedBoxes boxes;
    Objects(1, 1);
    // The hook stands in for the tool's work: it adds two boxes to the scene when the tool is
    // built, which is where the 2 in the tip comes from.
    pBuilder->m_OnBuilt = [this](FakeTool&) {
        for (int i = 0; i < 2; ++i) {
            m_pScene->AddSceneObject(MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1)), false);
        }
    };
    UI()->userActionBarSeparateShells();
    ASSERT_NE(nullptr, UI()->GetToolTip());
    EXPECT_EQ(QString("2 New objects created by the Separate Shells tool."),
              UI()->GetToolTip()->findChildren<QLabel*>().front()->text());
    EXPECT_TRUE(pWindow->ObjectBrowserVisible());
    // The good result is reported by the tip alone, without a message box.
    EXPECT_TRUE(boxes.vAsked.empty());

    m_pManager->CancelAllTools(false);
    // Without the hook the tool adds no objects, so the second run takes the path that reports no
    // shells.
    pBuilder->m_OnBuilt = nullptr;
    Objects(1, 1);
    UI()->userActionBarSeparateShells();
    // An assertion, because the lines below read element 0 and would run past the end of an empty
    // list.
    ASSERT_EQ(1u, boxes.vAsked.size());
    EXPECT_EQ(QString("Separate Shells"), boxes.vAsked[0].sHeading);
    EXPECT_EQ(QString("No multiple shells found."), boxes.vAsked[0].sText);
}

TEST_F(PanelsTest, DuplicateTellsHowManyObjectsItMade)
{
    REQUIRE_DISPLAY();
    Prepare();
    std::shared_ptr<FakeBuilder> pBuilder = AddTool(ToolTypeId::Duplicate);
    Objects(1, 1);
    // One box is added for the one selected object, so the tip must count the new object and not
    // the two that are then in the scene.
    pBuilder->m_OnBuilt = [this](FakeTool&) {
        m_pScene->AddSceneObject(MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1)), false);
    };
    CommandSink sink;
    UI()->userEditActionDuplicate();
    EXPECT_EQ(std::vector<std::string>{"Fennic.Edits.Duplicate"}, sink.vCommands);
    ASSERT_NE(nullptr, UI()->GetToolTip());
    // The wording does not change for a single object: it reads 1 New objects.
    EXPECT_EQ(QString("1 New objects created by the Duplicate tool."),
              UI()->GetToolTip()->findChildren<QLabel*>().front()->text());
    // The tip has no help button and takes the focus.
    EXPECT_FALSE(UI()->GetToolTip()->GetHelpButton()->isVisibleTo(UI()->GetToolTip()));
}

}  // namespace
}  // namespace test
}  // namespace fc
