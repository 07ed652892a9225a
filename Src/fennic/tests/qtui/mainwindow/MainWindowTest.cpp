// The main window as a whole: construction (log, threads, memory warning,
// undo limits, timers, title), undo and redo through the keys, the idle trim,
// auto-save, closing, the saved window state, the busy dialog and crash
// recovery.

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QMenuBar>
#include <QMenu>
#include <QDir>
#include <QAbstractButton>
#include <QPushButton>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <deque>
#include <string>
#include <vector>

#include "Core/ActionHistory.h"
#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "EditTools/MakePatternTool.h"
#include "Operators/MakePattern.h"
#include "SceneGraph/Scene.h"
#include "SceneGraph/SceneArchive.h"
#include "SceneGraph/SceneHistoryNodes.h"
#include "FileCommandTestUtil.h"
#include "FennicTestUtil.h"
#include "SceneTestUtil.h"
#include "UserModelMeshes.h"
#include "WindowTestSupport.h"
#include "libgui/contexts/SceneUIContext.h"
#include "qtui/mainwindow/ApplicationEventFilter.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "sg/LiveAnalysisManager.h"
#include "sg/LiveMeshManager.h"
#include "qtui/UIManager.h"
#include "qtui/dialogs/fcAppOpenDialog.h"
#include "sys/AbstractUI.h"
#include "sys/AnalyticsSignals.h"
#include "sys/AutoSaveManager.h"
#include "sys/Config.h"
#include "sys/VisualSchemeManager.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "sg/Renderer.h"
#include "sys/ModalBoxes.h"
#include "sys/SettingsLock.h"
#include "sys/fcLog.h"

namespace {

using fc::MainWindow;

// Answers boxes from a script (default: closed through the frame, -1) and
// records their headings.
using ScriptedBoxes = fc::test::RecordingModalBoxes;

// A scene change of a given size, for the undo budget.
class SizedNode : public fc::SceneHistoryNode
{
public:
    // The size is whatever the test claims: nothing is allocated, so hundreds of megabytes of
    // history cost only small objects.
    explicit SizedNode(uint64_t nBytes) : m_nBytes(nBytes) {}
    std::string Describe() const override { return "[Sized]"; }
    uint64_t GetSizeBytes() const override { return m_nBytes; }
    // Does nothing in either direction, so these nodes can be pushed, undone or cropped without
    // touching the scene's objects.
    void Apply(const std::shared_ptr<fc::Scene>&, bool) override {}

private:
    uint64_t m_nBytes;
};

// The guard pushed after the object closes the interaction, which makes one call one undo step.
// Without it two boxes in a row could fall into one step, and a single undo would take both.
std::shared_ptr<fc::MeshSO> AddBox(MainWindow* pWindow)
{
    const std::shared_ptr<fc::MeshSO> pBox = fc::test::MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1));
    pWindow->GetMainToolsContext()->GetScene()->AddSceneObject(pBox, true);
    pWindow->GetMainToolsContext()->GetActionHistory()->PushInteractionGuard();
    return pBox;
}

// The queue belongs to the AutoSaveManager singleton and outlives a window, so archives left by
// one test would be counted by the next.
void DrainAutoSaveQueue()
{
    fc::test::DropQueuedAutoSaves();
}

class MainWindowTest : public fc::test::WindowTest
{
protected:
    // Starts from an empty queue, because the tests compare GetQueueLength() with exact numbers.
    void SetUp() override
    {
        WindowTest::SetUp();
        DrainAutoSaveQueue();
    }
    void TearDown() override
    {
        // The base class goes first, so that whatever its teardown still queues is dropped as
        // well.
        WindowTest::TearDown();
        DrainAutoSaveQueue();
    }
};

// ---- construction ---------------------------------------------------------------------------

TEST_F(MainWindowTest, ConstructionLogsItsStepsInOrderAndSetsLimitsAndTimers)
{
    REQUIRE_DISPLAY();
    std::string sBefore;
    // The log history is cumulative across the process. Its length before construction marks where
    // this window's own lines begin, so the snapshot has to come before Window().
    fcLog::GetHistory(sBefore);
    MainWindow* pWindow = Window();
    std::string sHistory;
    fcLog::GetHistory(sHistory);
    sHistory = sHistory.substr(sBefore.size());
    size_t nAt = 0;
    // Each search starts just past the previous hit, so a line that is logged but too early fails
    // like one that is absent. Moving on by one character is enough, since the next line looked
    // for is a different text.
    for (const char* pLine : {" [MainWindow] [Creating Menu]", " [MainWindow] [Initializing Actions]",
                              " [MainWindow] [Updating Action Bar]", " [MainWindow] [Initializing 3D View]",
                              "   [MainWindow::Initialize3DView] [Creating 3D View]",
                              "   [MainWindow::Initialize3DView] [Creating GraphicsView]",
                              " [MainWindow] [Initializing Connections]",
                              " [MainWindow] [Restoring Application State]"}) {
        const size_t nFound = sHistory.find(pLine, nAt);
        ASSERT_NE(nFound, std::string::npos) << pLine << " after position " << nAt << " in\n" << sHistory;
        nAt = nFound + 1;
    }

    const std::shared_ptr<fc::ToolManager> pTools = pWindow->GetMainToolsContext()->GetToolManager();
    EXPECT_TRUE(pTools->IsMemoryWarningEnabled());
    // 1024 * 1024 * 1024 bytes, that is 1 GiB. The warning is on for the main context's tools
    // only; the print context's manager is expected to leave it off.
    EXPECT_EQ(pTools->GetMemoryWarningThreshold(), 1073741824ull);
    EXPECT_FALSE(pWindow->GetPrintToolsContext()->GetToolManager()->IsMemoryWarningEnabled());
    const std::shared_ptr<fc::ActionHistory> pHistory = pWindow->GetMainToolsContext()->GetActionHistory();
    EXPECT_TRUE(pHistory->AreMemoryLimitsEnabled());
    // In units of 1 048 576 bytes the soft limit is 375 and the target 250. The idle trim test
    // below relies on both numbers and on the ten kept steps.
    EXPECT_EQ(pHistory->GetSoftLimit(), 393216000u);
    EXPECT_EQ(pHistory->GetTargetSize(), 262144000u);
    EXPECT_EQ(pHistory->GetKeptUndoSteps(), 10);

    // QTimer intervals are in milliseconds: one second for dispatch, one minute for auto-save, 15
    // ms for the live work.
    EXPECT_EQ(pWindow->GetDispatchTimer()->interval(), 1000);
    EXPECT_EQ(pWindow->GetAutoSaveTimer()->interval(), 60000);
    EXPECT_EQ(pWindow->GetLiveTimer()->interval(), 15);
    for (QTimer* pTimer : {pWindow->GetDispatchTimer(), pWindow->GetAutoSaveTimer(), pWindow->GetLiveTimer()}) {
        EXPECT_TRUE(pTimer->isActive());
    }
    // Depth 0 means no modal work is open. Auto-save depends on it, as the auto-save test shows by
    // raising it.
    EXPECT_EQ(pWindow->GetModalOperationDepth(), 0);
    EXPECT_EQ(pWindow->GetSceneFileName(), QStringLiteral("SCENE_WITH_NO_FILENAME"));
    EXPECT_EQ(pWindow->GetActiveContextName(), QStringLiteral("Fennic"));
    EXPECT_EQ(pWindow->GetSceneUIContext(), pWindow->GetMainToolsContext());
    EXPECT_EQ(pWindow->centralWidget(), pWindow->GetGraphicsView());
    EXPECT_NE(pWindow->GetClipboard(), nullptr);
}

TEST_F(MainWindowTest, TheToolThreadCountFollowsTheMachine)
{
    REQUIRE_DISPLAY();
    // One core leaves the setting alone and logs nothing, two cores use both, eight leave one
    // free. A plain "ideal minus one" would give 1 in the middle row and fail there.
    const struct
    {
        int nIdeal;
        int nExpected;  // 0: left alone
    } vCases[] = {{1, 0}, {2, 2}, {8, 7}};
    for (const auto& c : vCases) {
        SCOPED_TRACE("ideal " + std::to_string(c.nIdeal));
        // Has to be installed before GetInstance(), because the count is chosen and logged while
        // the window is being constructed.
        MainWindow::SetIdealThreadCountSource([&c] { return c.nIdeal; });
        std::string sBefore;
        fcLog::GetHistory(sBefore);
        MainWindow* pWindow = MainWindow::GetInstance();
        std::string sHistory;
        fcLog::GetHistory(sHistory);
        sHistory = sHistory.substr(sBefore.size());
        // Searched without a number, so that the one-core row fails whatever count might be
        // logged.
        const size_t nLine = sHistory.find(" [MainWindow] setting thread count to ");
        if (c.nExpected == 0) {
            EXPECT_EQ(nLine, std::string::npos);
        } else {
            // The line end is part of the text: without it an expected 7 would also be satisfied
            // by 70.
            EXPECT_NE(sHistory.find(" [MainWindow] setting thread count to " + std::to_string(c.nExpected) + "\n"),
                      std::string::npos)
                << sHistory;
        }
        // Deleting the window makes the next GetInstance() construct a new one. The rows depend on
        // that, since construction is what they test.
        delete pWindow;
    }
}

TEST_F(MainWindowTest, TheTitleNamesTheEditionAndDevelopmentMode)
{
    REQUIRE_DISPLAY();
    // The two flags are independent: the edition is appended first and the development mark after
    // it, so the last row carries both.
    const struct
    {
        bool bLanthorn;
        bool bDevelopment;
        const char* pTitle;
    } vCases[] = {
        {false, false, "Halvard Fennic"},
        {true, false, "Halvard Fennic / Lanthorn Edition"},
        {false, true, "Halvard Fennic DEV [Release]"},
        {true, true, "Halvard Fennic / Lanthorn Edition DEV [Release]"},
    };
    for (const auto& c : vCases) {
        Config::GetInstance()->SetLanthornEdition(c.bLanthorn);
        // Set before the window is created, because the title is checked straight after
        // construction. A null value stands for normal mode, without the variable.
        fc::test::ScopedEnvironment development("_HLVD_ROOT", c.bDevelopment ? "/tmp" : nullptr);
        MainWindow* pWindow = MainWindow::GetInstance();
        EXPECT_EQ(pWindow->windowTitle().toStdString(), c.pTitle);
        // Development mode also switches the upgrade check off, so the flag is the opposite of
        // bDevelopment in all four rows.
        EXPECT_EQ(pWindow->IsUpgradeCheckEnabled(), !c.bDevelopment);
        delete pWindow;
    }
    // The last row leaves the edition flag on, and the Config singleton would carry it into later
    // tests.
    Config::GetInstance()->SetLanthornEdition(false);
}

// ---- undo, redo and the idle trim -----------------------------------------------------------

TEST_F(MainWindowTest, UndoAndRedoKeysStepOneInteractionAndReportTheCommand)
{
    REQUIRE_DISPLAY();
    MainWindow* pWindow = Window();
    pWindow->BuildFullMenuBar();
    // Qt delivers a window's shortcuts only while that window is active, so the key sequences
    // below would go unheard in a hidden one.
    ShowAndActivate();
    std::vector<std::string> vCommands;
    // Declared after vCommands and so destroyed before it: the connected lambda holds a reference
    // to that vector.
    xgm::ScopedSignalConnection connection(
        kelGA::CommandSignal().Connect([&vCommands](const std::string& sCommand) { vCommands.push_back(sCommand); }));
    const std::shared_ptr<fc::Scene> pScene = pWindow->GetMainToolsContext()->GetScene();
    // Two calls give two undo steps, so one undo has to leave one box and not an empty scene.
    AddBox(pWindow);
    AddBox(pWindow);
    ASSERT_EQ(pScene->GetObjects().size(), 2u);

    QTest::keySequence(pWindow, QKeySequence::Undo);
    EXPECT_EQ(pScene->GetObjects().size(), 1u);
    QTest::keySequence(pWindow, QKeySequence::Redo);
    EXPECT_EQ(pScene->GetObjects().size(), 2u);
    // Comparing the whole list also proves that one key press reports one command, and that adding
    // the boxes reported none.
    EXPECT_EQ(vCommands, (std::vector<std::string>{"Fennic.Undo", "Fennic.Redo"}));
}

TEST_F(MainWindowTest, IdleCropsTheHistoryToTheBudgetKeepingTenSteps)
{
    REQUIRE_DISPLAY();
    // A decimal million, unlike the limits, which are multiples of 1 048 576. The budget of 262
    // 144 000 bytes is therefore a little over 262 of these units.
    const uint64_t MB = 1000000;
    // Row one: 17 steps of 15 make 255, still under 262.1, so the 18th is kept too and 270 remain.
    // Row two: 8 steps make 240 and a ninth would reach 270, but the minimum of ten steps wins and
    // 300 remain. Both start at 300 and 360, below the soft limit of about 393, so the idle trim
    // does not wait for that limit.
    const struct
    {
        int nSteps;
        uint64_t nStepBytes;
        uint64_t nAfter;
    } vCases[] = {
        {20, 15 * MB, 270 * MB},  // newest steps up to the one that reaches the 262 144 000-byte budget
        {12, 30 * MB, 300 * MB},  // only 8 would fit: 10 are kept all the same
        {5, 40 * MB, 200 * MB},   // within the budget: nothing goes
    };
    for (const auto& c : vCases) {
        SCOPED_TRACE(std::to_string(c.nSteps) + " steps");
        MainWindow* pWindow = MainWindow::GetInstance();
        const std::shared_ptr<fc::MeshToolsContext> pContext = pWindow->GetMainToolsContext();
        // Sets a boundary before the first node, so that it does not join an interaction left open
        // by construction.
        pContext->GetActionHistory()->PushInteractionGuard();
        for (int i = 0; i < c.nSteps; ++i) {
            pContext->GetScene()->PushObjectHistory(std::make_shared<SizedNode>(c.nStepBytes));
            // One guard per node makes each node a step of its own. The trim counts steps, so
            // nodes sharing a step would spoil the ten-step row.
            pContext->GetActionHistory()->PushInteractionGuard();
        }
        // Shows that pushing alone has trimmed nothing. The largest row reaches 360 000 000 bytes,
        // under the soft limit of 393 216 000.
        ASSERT_EQ(pContext->GetActionHistory()->GetTotalBytes(), c.nSteps * c.nStepBytes);
        fc::ApplicationEventFilter filter;
        pWindow->ConnectIdleSignal(&filter);
        // Calls the timeout handler by hand as often as the filter needs to report idle, instead
        // of waiting for real time to pass.
        for (int i = 0; i < fc::ApplicationEventFilter::IdleTicks; ++i) {
            filter.OnIdleIntervalTimeout();
        }
        EXPECT_EQ(pContext->GetActionHistory()->GetTotalBytes(), c.nAfter);
        delete pWindow;
    }
}

// ---- auto-save ----------------------------------------------------------------------------------

TEST_F(MainWindowTest, AutoSaveSkipsEmptyScenesWaitsForTheReleaseAndPausesForModalWork)
{
    REQUIRE_DISPLAY();
    MainWindow* pWindow = Window();
    AutoSaveManager* pManager = AutoSaveManager::GetInstance();
    // The timer's handler is called directly, since its interval is a minute. The real timer is
    // running too, but a short test ends long before it fires.
    pWindow->OnAutoSaveTimer();
    EXPECT_EQ(pManager->GetQueueLength(), 0u) << "an empty scene";

    AddBox(pWindow);
    pWindow->OnAutoSaveTimer();
    EXPECT_EQ(pManager->GetQueueLength(), 1u);
    // Emptied between the stages, so that each of them counts from zero.
    DrainAutoSaveQueue();

    // A press held across three ticks gives one archive, at the release.
    ShowAndActivate();
    ASSERT_EQ(pWindow->centralWidget(), pWindow->GetGraphicsView());
    QWidget* pView = pWindow->GetGraphicsView()->viewport();
    // The press goes to the viewport, the child widget of a graphics view that receives its mouse
    // events.
    QTest::mousePress(pView, Qt::LeftButton);
    ASSERT_TRUE(pWindow->IsMouseOrPenDown());
    for (int i = 0; i < 3; ++i) {
        pWindow->OnAutoSaveTimer();
    }
    EXPECT_EQ(pManager->GetQueueLength(), 0u);
    // No tick happens between the release and the next check, so the release itself must queue the
    // archive that the held ticks put off. Three postponed ticks still make one archive.
    QTest::mouseRelease(pView, Qt::LeftButton);
    EXPECT_EQ(pManager->GetQueueLength(), 1u);
    // The postponed save is used up by now: this tick adds one of its own, taking the queue from 1
    // to 2.
    pWindow->OnAutoSaveTimer();
    EXPECT_EQ(pManager->GetQueueLength(), 2u) << "later ticks save again";
    DrainAutoSaveQueue();

    // Nothing during a modal operation or print preparation.
    pWindow->SetModalOperationDepth(1);
    pWindow->OnAutoSaveTimer();
    // Back to 0 before the context switch, so that the depth of 1 expected next can come only from
    // entering print preparation.
    pWindow->SetModalOperationDepth(0);
    pWindow->SwitchContext(QStringLiteral("PRX"));
    EXPECT_EQ(pWindow->GetModalOperationDepth(), 1);
    pWindow->OnAutoSaveTimer();
    // Switching to the context that is already current must not add a second level. If it did, the
    // single switch back below would leave the depth at 1, and auto-save would stay paused.
    pWindow->SwitchContext(QStringLiteral("PRX"));
    pWindow->SwitchContext(QStringLiteral("Fennic"));
    EXPECT_EQ(pWindow->GetModalOperationDepth(), 0) << "print preparation and back";
    // The scene still holds its box here, so the empty queue is due to the pause and not to the
    // empty-scene rule.
    EXPECT_EQ(pManager->GetQueueLength(), 0u);
}

// ---- closing --------------------------------------------------------------------------------------

class SavingDocumentStub : public fc::IMainWindowDocument
{
public:
    explicit SavingDocumentStub(bool bSaves) : m_bSaves(bSaves) {}
    // False throughout, even in rows whose scene holds boxes. Those rows still expect the
    // question, so closing must not decide by this answer.
    bool HasObjects() const override { return false; }
    bool StoreScene(const std::shared_ptr<fc::SceneArchive>&) override { return false; }
    bool RestoreScene(const std::shared_ptr<fc::SceneArchive>&) override { return false; }
    bool OpenFile(const QString&) override { return false; }
    // Counts the attempt before giving the scripted result, so a save that fails still shows up as
    // 1.
    bool SaveScene() override
    {
        ++nSaves;
        return m_bSaves;
    }
    void ExportFile() override {}

    int nSaves = 0;

private:
    bool m_bSaves;
};

// Closing went on to save the window state.
bool WindowStateSaved()
{
    // One key stands for the whole saved state. This tells something only if the settings file was
    // fresh when the case began.
    const std::unique_ptr<QSettings> pSettings = fc::OpenApplicationSettings();
    return pSettings->contains(QStringLiteral("MainWindow/size"));
}

TEST_F(MainWindowTest, ClosingAsksOnlyForAModifiedSceneAndCancelKeepsEverythingRunning)
{
    REQUIRE_DISPLAY();
    // The answer is the position in "Save|Don't Save|Cancel", from 0. Closing through the frame
    // counts as Cancel, and a save that does not succeed also keeps the window open, because the
    // changes would otherwise be lost.
    const struct
    {
        const char* pName;
        bool bModified;
        int nAnswer;  // -1: the box is closed through its frame
        bool bSaveSucceeds;
        bool bCloses;
        int nSaves;
    } vCases[] = {
        {"unmodified", false, 0, true, true, 0},
        {"Save", true, 0, true, true, 1},
        {"Save fails or is abandoned", true, 0, false, false, 1},
        {"Don't Save", true, 1, true, true, 0},
        {"Cancel", true, 2, true, false, 0},
        {"box closed", true, -1, true, false, 0},
    };
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.pName);
        // An earlier row that closed has stored the window size. In a shared file that key would
        // make WindowStateSaved() true for the rows that must not save.
        fc::test::UseFreshSettingsFile();
        MainWindow* pWindow = MainWindow::GetInstance();
        auto pDocument = std::make_unique<SavingDocumentStub>(c.bSaveSucceeds);
        // Ownership moves to the window on the next line. The raw pointer is for reading the
        // counter and is valid only until the window is deleted, so nSaves is checked before that.
        SavingDocumentStub* pStub = pDocument.get();
        pWindow->SetDocument(std::move(pDocument));
        if (c.bModified) {
            AddBox(pWindow);
        }
        // Clears the modified flag, including what the first box set. The box added afterwards
        // sets it again, so a modified row has a change made after the last clean state.
        pWindow->GetMainToolsContext()->GetScene()->ClearModified();
        if (c.bModified) {
            AddBox(pWindow);
        }
        pWindow->show();
        // A live analysis runs until closing goes on.
        const std::shared_ptr<fc::LiveAnalysisManager> pAnalyses =
            pWindow->GetSceneUIContext()->GetLiveAnalysisManager();
        // A marker that closing has to remove. It is still there after a refused close, which
        // shows that the question comes before the shutdown.
        pAnalyses->AddAnalysis(1);
        ASSERT_TRUE(pAnalyses->HasAnalysis(1));
        ScriptedBoxes boxes;
        boxes.vAnswers = {c.nAnswer};
        QCloseEvent event;
        // Sent directly instead of calling close(), so that the event can be examined afterwards.
        // A QCloseEvent starts out accepted: a refused close shows only if the handler ignores it.
        QCoreApplication::sendEvent(pWindow, &event);

        EXPECT_EQ(event.isAccepted(), c.bCloses);
        // For the unmodified row the scripted answer goes unused, and the empty list proves that
        // no box came up.
        EXPECT_EQ(boxes.vHeadings.size(), c.bModified ? 1u : 0u);
        if (c.bModified) {
            EXPECT_EQ(boxes.vHeadings[0], "Save changes to the current Fennic document before exiting?");
            EXPECT_EQ(boxes.vCaptions[0], "Save|Don't Save|Cancel");
        }
        EXPECT_EQ(pStub->nSaves, c.nSaves);
        EXPECT_EQ(WindowStateSaved(), c.bCloses);
        EXPECT_EQ(pAnalyses->HasAnalysis(1), !c.bCloses) << "asked before anything stops";
        // The live mesh manager follows the same rule as the analysis: stopped when closing goes
        // ahead, still running when it is refused.
        EXPECT_EQ(pWindow->GetSceneUIContext()->GetLiveMeshManager()->IsRunning(), !c.bCloses);
        delete pWindow;
    }
}

// ---- saved window state ------------------------------------------------------------------------

TEST_F(MainWindowTest, WindowStateRoundTripsAndSessionsGoToTheKeyringAsAPair)
{
    REQUIRE_DISPLAY();
    // Both entries are removed first, so that a successful read below can come only from this
    // test's save.
    fc::test::Keyring().Remove(QStringLiteral("User/Session"));
    fc::test::Keyring().Remove(QStringLiteral("User/SecureSession"));
    MainWindow* pWindow = Window();
    pWindow->resize(640, 480);
    pWindow->move(30, 40);
    pWindow->SetOpenFilePath(QStringLiteral("/models/in"));
    pWindow->SetSaveFilePath(QStringLiteral("/models/out"));
    pWindow->SetSessions(QStringLiteral("s-1"), QStringLiteral("secure-1"));
    pWindow->SaveWindowState();
    delete m_pWindow;
    // Makes the fixture's Window() create a second window, whose construction restores the saved
    // state. A pointer left to the deleted window would be handed out again.
    m_pWindow = nullptr;

    const std::string sFile = fc::test::ReadTextFile(m_sSettingsFile);
    EXPECT_EQ(sFile.find("s-1"), std::string::npos) << "session values never reach the settings file";
    EXPECT_EQ(sFile.find("secure-1"), std::string::npos);
    QString sStored;
    ASSERT_EQ(fc::test::Keyring().Read(QStringLiteral("User/Session"), sStored), fc::ICredentialStore::Result::Ok);
    EXPECT_EQ(sStored, QStringLiteral("s-1"));

    // From here on the values come from storage: paths and geometry from the settings, the two
    // sessions from the keyring.
    pWindow = Window();
    EXPECT_EQ(pWindow->size(), QSize(640, 480));
    EXPECT_EQ(pWindow->pos(), QPoint(30, 40));
    EXPECT_EQ(pWindow->GetOpenFilePath(), QStringLiteral("/models/in"));
    EXPECT_EQ(pWindow->GetSaveFilePath(), QStringLiteral("/models/out"));
    EXPECT_EQ(pWindow->GetSession(), QStringLiteral("s-1"));
    EXPECT_EQ(pWindow->GetSecureSession(), QStringLiteral("secure-1"));

    // One value alone is not written: the stored pair stays.
    pWindow->SetSessions(QStringLiteral("s-2"), QString());
    pWindow->SaveWindowState();
    ASSERT_EQ(fc::test::Keyring().Read(QStringLiteral("User/Session"), sStored), fc::ICredentialStore::Result::Ok);
    EXPECT_EQ(sStored, QStringLiteral("s-1"));
    ASSERT_EQ(fc::test::Keyring().Read(QStringLiteral("User/SecureSession"), sStored),
              fc::ICredentialStore::Result::Ok);
    EXPECT_EQ(sStored, QStringLiteral("secure-1"));
}

TEST_F(MainWindowTest, AMaximizedWindowKeepsItsLastNormalGeometry)
{
    REQUIRE_DISPLAY();
    {
        // Written before the window exists, because construction reads it. The block ends the
        // QSettings object, whose destructor writes pending changes out.
        const std::unique_ptr<QSettings> pSettings = fc::OpenApplicationSettings();
        pSettings->setValue(QStringLiteral("MainWindow/size"), QSize(500, 400));
        pSettings->setValue(QStringLiteral("MainWindow/pos"), QPoint(11, 12));
    }
    MainWindow* pWindow = Window();
    pWindow->showMaximized();
    // Maximizing is carried out by the window system, so its events are processed first. Without
    // the check that follows, a window still at normal size would store 500 x 400 as well and the
    // test would prove nothing.
    QApplication::processEvents();
    ASSERT_TRUE(pWindow->isMaximized());
    pWindow->SaveWindowState();
    const std::unique_ptr<QSettings> pSettings = fc::OpenApplicationSettings();
    // The stored values are those of the normal state, so that un-maximizing after the next start
    // has a sensible size and place to return to.
    EXPECT_EQ(pSettings->value(QStringLiteral("MainWindow/size")).toSize(), QSize(500, 400));
    EXPECT_EQ(pSettings->value(QStringLiteral("MainWindow/pos")).toPoint(), QPoint(11, 12));
}

TEST_F(MainWindowTest, TheVisualSchemeIsStoredByNameAndAnUnknownNameKeepsTheDefault)
{
    REQUIRE_DISPLAY();
    fc::VisualSchemeManager& schemes = fc::VisualSchemeManager::GetInstance();
    // The scheme manager is a singleton that other tests change too, so the starting scheme is set
    // explicitly.
    ASSERT_TRUE(schemes.SelectScheme("darkLight"));
    {
        const std::unique_ptr<QSettings> pSettings = fc::OpenApplicationSettings();
        pSettings->setValue(QStringLiteral("MainWindow/VisualScheme"), QStringLiteral("Nightfall"));
    }
    MainWindow* pWindow = Window();
    EXPECT_EQ(schemes.GetCurrentSchemeName(), "darkLight");
    // An unknown name is refused with false, and the current scheme stays in force.
    EXPECT_FALSE(schemes.SelectScheme("Nightfall"));
    // Saving writes the name of the scheme in use, which replaces the unknown name in the
    // settings.
    pWindow->SaveWindowState();
    {
        const std::unique_ptr<QSettings> pSettings = fc::OpenApplicationSettings();
        EXPECT_EQ(pSettings->value(QStringLiteral("MainWindow/VisualScheme")).toString(), QStringLiteral("darkLight"));
        // The one scheme of earlier versions is not among the five.
        pSettings->setValue(QStringLiteral("MainWindow/VisualScheme"), QStringLiteral("Default"));
    }
    // Run again on the living window, which repeats the restore without building a second one.
    pWindow->RestoreWindowState();
    EXPECT_EQ(schemes.GetCurrentSchemeName(), "darkLight");

    // The view draws with the scheme's colours, also when its renderer is made
    // after the scheme was given.
    fc::VisualScheme scheme = schemes.GetScheme();
    // Changes a local copy, giving the selection a colour of the test's own. Finding it in the
    // renderer proves that the scheme passed to the view was used and not the manager's current
    // one.
    scheme.vColors[fc::VisualScheme::Selection] = Wm4::Vector4f(0.1f, 0.2f, 0.3f, 1.0f);
    fc::GraphicsViewScene3D* pScene = pWindow->GetGraphicsViewScene();
    ASSERT_NE(pScene, nullptr);
    pScene->SetColorScheme(scheme);
    // The scheme was handed over before the window was shown. The scene has to keep it and pass it
    // on once the renderer exists.
    ShowAndActivate();
    QApplication::processEvents();
    ASSERT_NE(pScene->GetRenderer(), nullptr);
    EXPECT_EQ(pScene->GetRenderer()->m_SelectionColor, scheme.SelectionColor());
    EXPECT_EQ(pScene->GetRenderer()->m_MainColor, scheme.MainColor());
}

namespace {

// Looks through the menu bar for "View" and then for its "Theme" submenu; null if either is not
// there. The mnemonic '&' is stripped from the returned copy of the text, so the action itself
// keeps it.
QMenu* ThemeMenu(MainWindow* pWindow)
{
    for (QAction* pMenu : pWindow->menuBar()->actions()) {
        if (pMenu->menu() != nullptr && pMenu->text().remove(QLatin1Char('&')) == QStringLiteral("View")) {
            for (QAction* pItem : pMenu->menu()->actions()) {
                if (pItem->menu() != nullptr && pItem->text() == QStringLiteral("Theme")) {
                    return pItem->menu();
                }
            }
        }
    }
    return nullptr;
}

QAction* ThemeItem(MainWindow* pWindow, const QString& sName)
{
    QMenu* pMenu = ThemeMenu(pWindow);
    // Without a Theme menu the loop runs over an empty list, so the caller gets null, the same as
    // for an unknown name.
    for (QAction* pItem : pMenu != nullptr ? pMenu->actions() : QList<QAction*>()) {
        if (pItem->text() == sName) {
            return pItem;
        }
    }
    return nullptr;
}

}  // namespace

TEST_F(MainWindowTest, PickingAThemeGivesTheViewItsColoursAndTheChoiceComesBackAtTheNextStart)
{
    REQUIRE_DISPLAY();
    fc::VisualSchemeManager& schemes = fc::VisualSchemeManager::GetInstance();
    ASSERT_TRUE(schemes.SelectScheme("darkLight"));
    MainWindow* pWindow = Window();
    auto* pBox = new xgm::VFTriangleMesh();
    usermodels::AddCoarseBox(*pBox, Wm4::Vector3f(-5.0f, -5.0f, -5.0f), Wm4::Vector3f(5.0f, 5.0f, 5.0f));
    AddSelectedMesh(pBox);
    ShowForEditing(false);
    pWindow->OnReCenterView();

    QMenu* pMenu = ThemeMenu(pWindow);
    ASSERT_NE(pMenu, nullptr);
    QStringList names;
    for (QAction* pItem : pMenu->actions()) {
        names << pItem->text();
        // The comparison runs for each item, so it demands the check mark on the current scheme
        // and its absence on the other four.
        EXPECT_EQ(pItem->isChecked(), pItem->text() == QStringLiteral("darkLight")) << pItem->text().toStdString();
    }
    EXPECT_EQ(names, (QStringList{"darkLight", "darkMedium", "lightDark", "lightLight", "lightMedium"}));

    QAction* pLightDark = ThemeItem(pWindow, QStringLiteral("lightDark"));
    ASSERT_NE(pLightDark, nullptr);
    // The renderers that keep meshes drawn in the scheme's colours (a tool's
    // cached result) build them again when the renderer's state has changed.
    const int nState = pWindow->GetGraphicsViewScene()->GetRenderer()->GetStateCounter();
    pLightDark->trigger();
    EXPECT_NE(pWindow->GetGraphicsViewScene()->GetRenderer()->GetStateCounter(), nState)
        << "a cached preview would keep the old theme's colour";
    EXPECT_EQ(schemes.GetCurrentSchemeName(), "lightDark");
    EXPECT_TRUE(pLightDark->isChecked());
    // The marks are exclusive: choosing one theme has to clear the one before.
    EXPECT_FALSE(ThemeItem(pWindow, QStringLiteral("darkLight"))->isChecked());
    const Wm4::Vector4f slot2 = schemes.GetScheme().vColors[fc::VisualScheme::Main];
    EXPECT_EQ(pWindow->GetGraphicsViewScene()->GetRenderer()->m_MainColor, slot2);
    // Index 1 is green. lightDark's mesh colour has 123 there on the 0 to 255 scale, which ties
    // the test to the real palette and not merely to two equal copies.
    EXPECT_FLOAT_EQ(slot2[1], 123.0f / 255.0f);

    // The next start: the stored name makes the scheme current again.
    pWindow->SaveWindowState();
    // Moves the singleton away from the saved choice. Otherwise lightDark would still be current
    // and the restore could do nothing unnoticed.
    ASSERT_TRUE(schemes.SelectScheme("darkLight"));
    pWindow->RestoreWindowState();
    EXPECT_EQ(schemes.GetCurrentSchemeName(), "lightDark");
    EXPECT_TRUE(ThemeItem(pWindow, QStringLiteral("lightDark"))->isChecked());
    // Puts the shared scheme back for the tests that run after this one.
    ASSERT_TRUE(schemes.SelectScheme("darkLight"));
}

// A theme picked from the View menu while Make Pattern shows its result on a
// coarse 20 mm box: the result, drawn in the theme's mesh colour (seen through
// the target's x-ray), darkens where it shows, by channel as the two mesh
// colours differ (darkLight's (238,232,213) to lightDark's (101,123,131): red
// drops most, blue least), and the first theme again gives the first frame.
TEST_F(MainWindowTest, AThemePickedWhileMakePatternShowsItsResultRecoloursTheResult)
{
    REQUIRE_DISPLAY();
    fc::VisualSchemeManager& schemes = fc::VisualSchemeManager::GetInstance();
    ASSERT_TRUE(schemes.SelectScheme("darkLight"));
    MainWindow* pWindow = Window();
    ShowForEditing(true);
    // The camera is fixed on the z axis, looking at the origin from 80 units away with y up. The
    // frames are compared pixel by pixel, so nothing but the theme may differ between them.
    pWindow->GetGraphicsViewScene()->SetCameraLookAt(Wm4::Vector3f(0, 0, 80), Wm4::Vector3f(0, 0, 0),
                                                     Wm4::Vector3f(0, 1, 0));
    auto* pBox = new xgm::VFTriangleMesh();
    usermodels::AddCoarseBox(*pBox, Wm4::Vector3f(-10.0f, -10.0f, -10.0f), Wm4::Vector3f(10.0f, 10.0f, 10.0f));
    AddSelectedMesh(pBox);

    QPushButton* pRow = EditPaletteButton(QStringLiteral("Make Pattern"));
    ASSERT_NE(pRow, nullptr);
    QTest::mouseClick(pRow, Qt::LeftButton);
    const std::shared_ptr<fc::ToolManager> pManager = pWindow->GetSceneUIContext()->GetToolManager();
    // The cast gives null both when no tool is active and when another one is, so the check below
    // covers the two cases.
    const auto pTool = std::dynamic_pointer_cast<fc::MakePatternTool>(pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    QAbstractButton* pUpdate = ShownButton(QStringLiteral("Update"));
    ASSERT_NE(pUpdate, nullptr);
    // The pattern is computed on request: the first frame is read after this click, so that it
    // shows the result.
    QTest::mouseClick(pUpdate, Qt::LeftButton);
    const std::vector<unsigned char> vLight = ReadViewFrame();
    ASSERT_TRUE(pTool->GetPattern()->IsResultValid());

    QAction* pLightDark = ThemeItem(pWindow, QStringLiteral("lightDark"));
    QAction* pDarkLight = ThemeItem(pWindow, QStringLiteral("darkLight"));
    ASSERT_NE(pLightDark, nullptr);
    ASSERT_NE(pDarkLight, nullptr);
    pLightDark->trigger();
    const std::vector<unsigned char> vDark = ReadViewFrame();
    // Back to the first theme with the same result and camera, so the third frame has to equal the
    // first.
    pDarkLight->trigger();
    const std::vector<unsigned char> vLightAgain = ReadViewFrame();
    // Done before the comparisons, because a failing ASSERT leaves the function at once and would
    // leave the tool active.
    pManager->CancelAllTools(true);

    ASSERT_EQ(vDark.size(), vLight.size());
    size_t nChanged = 0, nBrighter = 0, nOutOfOrder = 0, nClear = 0;
    // Four bytes per pixel, of which red, green and blue are compared and the fourth is ignored.
    // Written as k + 3 < size, the bound also holds for an empty frame, where size - 3 would wrap
    // around.
    for (size_t k = 0; k + 3 < vLight.size(); k += 4) {
        // A positive value is a drop. The bytes are promoted to int, so a pixel that gets brighter
        // gives a negative number instead of wrapping. At full strength the drops are 238 - 101 =
        // 137, 232 - 123 = 109 and 213 - 131 = 82.
        const int dr = vLight[k] - vDark[k];
        const int dg = vLight[k + 1] - vDark[k + 1];
        const int db = vLight[k + 2] - vDark[k + 2];
        if (dr == 0 && dg == 0 && db == 0) {
            continue;
        }
        ++nChanged;
        // Red has the largest drop, so it must fall in a changed pixel; green and blue may round
        // to no change but must not rise.
        nBrighter += dr <= 0 || dg < 0 || db < 0 ? 1 : 0;
        // Drops of a few levels round to ties: strictly ordered where red's
        // drop is clear of rounding, never reversed anywhere.
        const bool bClear = dr >= 12;
        nClear += bClear ? 1 : 0;
        nOutOfOrder += (bClear ? dr > dg && dg > db : dr >= dg && dg >= db) ? 0 : 1;
    }
    // The result shows over a tenth of the view or more, most of it lit.
    EXPECT_GT(nChanged, vLight.size() / 4 / 10);
    // Keeps the ordering check meaningful: over nine tenths of the changed pixels must face the
    // strict comparison, not the lenient one.
    EXPECT_GT(nClear, nChanged * 9 / 10);
    EXPECT_EQ(nBrighter, 0u) << nChanged << " pixels changed";
    EXPECT_EQ(nOutOfOrder, 0u) << nChanged << " pixels changed";
    // Compared inside EXPECT_TRUE, so a failure prints the message and not two whole frames of
    // bytes.
    EXPECT_TRUE(vLightAgain == vLight) << "darkLight again draws another frame";
}

// ---- busy dialog --------------------------------------------------------------------------------

TEST_F(MainWindowTest, TheBusyDialogIsOneFixedBoxBesideTheWindowsCentre)
{
    REQUIRE_DISPLAY();
    MainWindow* pWindow = Window();
    // Gives half sizes of 400 and 365, the numbers used for the dialog's position below.
    pWindow->setGeometry(100, 100, 800, 730);
    pWindow->SetProgressValue(40);  // nothing without a dialog
    pWindow->ShowProgressDialog(QStringLiteral("First"));
    // The second call must reuse the existing dialog and replace its text. A second dialog would
    // show up in the count of children.
    pWindow->ShowProgressDialog(QStringLiteral("Uploading"));
    ASSERT_EQ(pWindow->findChildren<QWidget*>(QStringLiteral("ProgressDialog")).size(), 1);
    QWidget* pDialog = pWindow->GetProgressDialog();
    ASSERT_NE(pDialog, nullptr);
    EXPECT_EQ(pDialog->size(), QSize(300, 50));
    // Half the window less half the dialog, then 44 pixels further on both axes: 400 - 150 + 44 =
    // 294 to the right and 365 - 25 + 44 = 384 down from the window's position.
    EXPECT_EQ(pDialog->pos(), QPoint(pWindow->x() + 400 - 150 + 44, pWindow->y() + 365 - 25 + 44));
    EXPECT_EQ(pDialog->windowModality(), Qt::ApplicationModal);
    QLabel* pLabel = pDialog->findChild<QLabel*>(QStringLiteral("ProgressLabel"));
    QProgressBar* pBar = pDialog->findChild<QProgressBar*>(QStringLiteral("ProgressProgressBar"));
    ASSERT_NE(pLabel, nullptr);
    ASSERT_NE(pBar, nullptr);
    EXPECT_EQ(pLabel->text(), QStringLiteral("Uploading"));
    EXPECT_EQ(pLabel->geometry(), QRect(10, 7, 280, 16));
    EXPECT_EQ(pBar->geometry(), QRect(10, 27, 280, 15));
    // QProgressBar shows a moving busy indicator when its minimum and maximum are both 0. It also
    // shows that the 40 sent before the dialog existed was not kept for later.
    EXPECT_EQ(pBar->maximum(), 0) << "busy indicator";

    // A real value turns the busy indicator into a bar from 0 to 100; the negative value further
    // down turns it back.
    pWindow->SetProgressValue(40);
    EXPECT_EQ(pBar->maximum(), 100);
    EXPECT_EQ(pBar->value(), 40);
    pWindow->SetProgressValue(-1);
    EXPECT_EQ(pBar->maximum(), 0);
    pWindow->SetProgressText(QStringLiteral("Almost"));
    EXPECT_EQ(pLabel->text(), QStringLiteral("Almost"));
    pWindow->CloseProgressDialog();
    EXPECT_EQ(pWindow->GetProgressDialog(), nullptr);
    // Checked without running the event loop, so the dialog has to be gone when the call returns.
    EXPECT_TRUE(pWindow->findChildren<QWidget*>(QStringLiteral("ProgressDialog")).isEmpty());
}

// ---- crash recovery -------------------------------------------------------------------------------

TEST_F(MainWindowTest, CrashRecoveryAsksOnlyAfterACrashAndShowsTheOpenDialogUnlessRestored)
{
    REQUIRE_DISPLAY();
    // Development mode never offers recovery.
    fc::test::ScopedEnvironment normalMode("_HLVD_ROOT", nullptr);
    Config::GetInstance()->SetOverrideBasePath(QString());
    // The folder has to exist before the test writes an archive into it by hand.
    ASSERT_TRUE(QDir().mkpath(xgm::AbstractUI::GetRootFolderPath(false) + QStringLiteral("autosave")));
    AutoSaveManager* pManager = AutoSaveManager::GetInstance();
    // Answer 0 restores, 1 declines and -1 closes the box, which counts as declining. The clean
    // row scripts 0 too, but its question must not appear.
    const struct
    {
        const char* pName;
        bool bCrashed;
        int nAnswer;
        bool bAsked;
        bool bOpenDialog;
        size_t nObjects;
    } vCases[] = {
        {"clean exit", false, 0, false, true, 0},
        {"crash, Don't Restore", true, 1, true, true, 0},
        {"crash, box closed", true, -1, true, true, 0},
        {"crash, Restore", true, 0, true, false, 1},
    };
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.pName);
        // One auto-save to restore (a start removes the earlier ones).
        {
            MainWindow* pWindow = MainWindow::GetInstance();
            AddBox(pWindow);
            // Queues an archive at once, without waiting for the auto-save timer.
            pWindow->OnForceAutosaveGeneration();
            ASSERT_EQ(pManager->GetQueueLength(), 1u);
            // Takes the archive from the queue and writes it on the test's own thread, so the file
            // is complete before the window goes.
            ASSERT_TRUE(pManager->AutoSaveFile(pManager->TakeNextArchive()));
            delete pWindow;
        }
        {
            const std::unique_ptr<QSettings> pSettings = fc::OpenApplicationSettings();
            // A start recorded without its matching shutdown is what marks a crash. The clean row
            // stores the same ID under both keys; the crash rows remove the second.
            pSettings->setValue(QStringLiteral("AutoSave/Startup"), pManager->GetProcessID());
            if (c.bCrashed) {
                pSettings->remove(QStringLiteral("AutoSave/Shutdown"));
            } else {
                pSettings->setValue(QStringLiteral("AutoSave/Shutdown"), pManager->GetProcessID());
            }
        }
        MainWindow* pWindow = MainWindow::GetInstance();
        pWindow->show();
        // Switched off beforehand, so that finding the action bar enabled afterwards must be the
        // work of the restore.
        fc::UIManager::GetInstance()->DisableActionBar();
        ScriptedBoxes boxes;
        boxes.vAnswers = {c.nAnswer};
        pWindow->CheckCrashRecovery();
        // A writer still running could empty the queue behind the test's back, and the next row
        // expects to find its one archive there.
        pManager->StopWriter();

        EXPECT_EQ(boxes.vHeadings, c.bAsked ? std::vector<std::string>{"Restore"} : std::vector<std::string>{});
        EXPECT_EQ(fc::fcAppOpenDialog::GetInstance()->isVisible(), c.bOpenDialog);
        EXPECT_EQ(pWindow->GetMainToolsContext()->GetScene()->GetObjects().size(), c.nObjects);
        // The answer alone does not tell: the clean row has 0 as well, so the crash is part of the
        // condition. Only the restored row enables the bar.
        EXPECT_EQ(fc::UIManager::GetInstance()->IsActionBarEnabled(), c.nAnswer == 0 && c.bCrashed);
        EXPECT_TRUE(pManager->IsActive()) << "this run's start is recorded";
        delete pWindow;
    }
}

}  // namespace

namespace {

// Recovery loses nothing: a scene of two objects auto-saved by a run that did
// not shut down comes back, counts as unsaved (closing asks), and its
// auto-saves stay until the scene is saved or the user lets it go.
TEST_F(MainWindowTest, ARestoredSceneIsUnsavedAndItsAutoSavesStayUntilSavedOrLetGo)
{
    REQUIRE_DISPLAY();
    fc::test::ScopedEnvironment normalMode("_HLVD_ROOT", nullptr);
    Config::GetInstance()->SetOverrideBasePath(QString());
    const QString sFolder = xgm::AbstractUI::GetRootFolderPath(false) + QStringLiteral("autosave");
    ASSERT_TRUE(QDir().mkpath(sFolder));
    AutoSaveManager* pManager = AutoSaveManager::GetInstance();
    const QStringList vAutoSaveFilter{QStringLiteral("autosave_*.fnx")};
    // The rows differ in how the restored scene is let go. Cancelling keeps the window open and
    // the auto-saves with it; saving or declining to save settles the matter, and they are
    // removed.
    const struct
    {
        const char* pName;
        int nCloseAnswer;  // 0 Save (to a file), 1 Don't Save, 2 Cancel
        bool bClosed;
        bool bAutoSavesKept;
    } vCases[] = {
        {"Cancel", 2, false, true},
        {"Don't Save", 1, true, false},
        {"Save", 0, true, false},
    };
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.pName);
        // The checks count files, so each row starts with none, whatever the row before has left.
        pManager->DeleteAllAutoSaves();
        {
            // A run with a model and a second one appended, auto-saved, then killed.
            MainWindow* pWindow = MainWindow::GetInstance();
            AddBox(pWindow);
            AddBox(pWindow);
            // Queued after both boxes, so one archive holds the two objects and one file is enough
            // to bring them back.
            pWindow->OnForceAutosaveGeneration();
            ASSERT_EQ(pManager->GetQueueLength(), 1u);
            ASSERT_TRUE(pManager->AutoSaveFile(pManager->TakeNextArchive()));
            delete pWindow;
            const std::unique_ptr<QSettings> pSettings = fc::OpenApplicationSettings();
            // Recorded after the window is deleted, so that nothing done during its destruction
            // can make the run look properly shut down.
            pSettings->setValue(QStringLiteral("AutoSave/Startup"), pManager->GetProcessID());
            pSettings->remove(QStringLiteral("AutoSave/Shutdown"));
        }
        ASSERT_EQ(QDir(sFolder).entryList(vAutoSaveFilter, QDir::Files).size(), 1);

        MainWindow* pWindow = MainWindow::GetInstance();
        pWindow->show();
        fc::UIManager::GetInstance()->DisableActionBar();
        ScriptedBoxes boxes;
        boxes.vAnswers = {0};  // Restore
        pWindow->CheckCrashRecovery();
        pManager->StopWriter();
        const std::shared_ptr<fc::Scene> pScene = pWindow->GetMainToolsContext()->GetScene();
        ASSERT_EQ(pScene->GetObjects().size(), 2u);
        // A scene loaded without the modified flag would close without asking, and the recovered
        // work would be gone.
        EXPECT_TRUE(pScene->IsModified()) << "recovered work has no file yet";
        EXPECT_EQ(QDir(sFolder).entryList(vAutoSaveFilter, QDir::Files).size(), 1) << "kept while unsaved";

        fc::test::ScriptedFileDialogs dialogs;
        // A new folder for each row, so the file found at the end can only come from that row's
        // Save.
        const QString sSaved = fc::test::NewTestFolder() + QStringLiteral("/recovered.fnx");
        dialogs.qPaths = {sSaved};
        // The same recorder stays in use, so the "Restore" heading is removed before the closing
        // question is compared on its own.
        boxes.vHeadings.clear();
        boxes.vAnswers = {c.nCloseAnswer};
        // QWidget::close() returns whether the close was accepted, so only the Cancel row gives
        // false.
        EXPECT_EQ(pWindow->close(), c.bClosed);
        EXPECT_EQ(boxes.vHeadings,
                  std::vector<std::string>{"Save changes to the current Fennic document before exiting?"});
        EXPECT_EQ(QDir(sFolder).entryList(vAutoSaveFilter, QDir::Files).size(), c.bAutoSavesKept ? 1 : 0);
        EXPECT_EQ(QFileInfo(sSaved).isFile(), c.nCloseAnswer == 0);
        // After Cancel the window still counts the recovered auto-saves as needed. They are
        // released here, so that this hold does not reach into the next row.
        pManager->ReleaseRecoveredAutoSaves();
        delete pWindow;
    }
}

}  // namespace
