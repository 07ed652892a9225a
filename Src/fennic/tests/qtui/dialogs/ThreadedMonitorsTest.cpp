// The threaded progress monitors as the user meets them: the delayed window
// and its fade, the render loop frozen around the run, progress text and
// bars, cancellation, the input blocked during a run, and jobs that throw.
// Jobs run on the worker thread and wait on conditions the UI side sets
// (bounded); a window's showing is followed through the run watcher.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <any>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/RenderLoopFreeze.h"
#include "platform/DebugOutput.h"
#include "qtui/dialogs/ProgressState.h"
#include "qtui/dialogs/QThreadedAutoIncrementExternalProgressMonitor.h"
#include "qtui/dialogs/QThreadedExternalProgressMonitor.h"
#include "qtui/dialogs/QThreadedProgressMonitor.h"
#include "sys/fcLog.h"
#include "LazyTestApplication.h"

namespace {

using Clock = std::chrono::steady_clock;
// Ten seconds ends a wait whose condition never comes true, so a broken run makes its case fail
// rather than hang the whole test program. The waits on the worker and those on the UI thread
// share it.
constexpr int kBoundMs = 10000;

// The fixtures call this in SetUp, because Qt needs an application object before the first widget
// is built.
QApplication* TestApplication()
{
    return fc::test::LazyTestApplication("fennic_dialog_tests");
}

// Waits on the worker until the condition holds (bounded); answers it.
bool WorkerWaitFor(const std::function<bool()>& condition, int nBoundMs = kBoundMs)
{
    const auto end = Clock::now() + std::chrono::milliseconds(nBoundMs);
    // The condition is tested before the clock, so one that already holds answers true even with a
    // bound of zero. It is called on the worker while the UI thread sets what it reads, so the
    // cases hand the two threads atomics.
    while (!condition()) {
        if (Clock::now() > end) {
            return false;
        }
        // Yielding instead of sleeping lets the job go on almost as soon as the UI side has set
        // its flag.
        std::this_thread::yield();
    }
    return true;
}

// Counts the render-loop freezes and notes whether the job was running, done
// or not yet started at each call.
class CountingFreeze : public fc::IRenderLoopFreeze
{
public:
    // Each entry joins the call with the state of the job at that moment, so a freeze made while
    // nJob is still 0 is kept as "freeze before". The order of calls and their place around the
    // job are then checked with one comparison.
    void RequestFreezeRenderLoop() override { vCalls.push_back("freeze " + JobState()); }
    void UnfreezeRenderLoop() override { vCalls.push_back("unfreeze " + JobState()); }

    std::string JobState() const { return nJob == 0 ? "before" : (nJob == 1 ? "during" : "after"); }

    // No lock guards this list, unlike nJob, which the worker writes. The cases clear and read it
    // only while no run is going on.
    std::vector<std::string> vCalls;
    std::atomic<int> nJob{0};  // 0 not started, 1 running, 2 ended
};

// A windowed monitor whose work is a function of the monitor.
class JobMonitor : public fc::QThreadedProgressMonitor
{
public:
    using Job = std::function<std::any(JobMonitor&)>;
    // With bDeleteOnClose the closing window deletes the monitor, so such a monitor must be made
    // with new and followed through a QPointer. The cases that keep theirs on the stack pass
    // false.
    JobMonitor(bool bDeleteOnClose, bool bCancel, int nDelayMs, Job job, CountingFreeze* pFreeze)
        : QThreadedProgressMonitor(bDeleteOnClose, bCancel, nDelayMs, nullptr), m_Job(std::move(job)),
          m_pFreeze(pFreeze)
    {
    }

    std::any Compute() override
    {
        m_pFreeze->nJob = 1;
        // The destructor marks the end on a normal return and on a throw alike. A plain assignment
        // after the call would be skipped by a throwing job, and the unfreeze would then be noted
        // as "during".
        struct Ended
        {
            CountingFreeze* p;
            ~Ended() { p->nJob = 2; }
        } ended{m_pFreeze};
        return m_Job(*this);
    }

private:
    Job m_Job;
    CountingFreeze* m_pFreeze;
};

// What the UI thread saw of the window and the cursor during a run (the
// wait cursor also read by the job).
struct Sightings
{
    bool bWindowSeen = false;
    std::atomic<bool> bWaitCursorSeen{false};
    bool bWaitCursorWithoutWindow = false;
    QString sTitle;
    QString sLabel;
};

// The show delay of the windows of these cases.
constexpr int kShowDelayMs = 500;

// Notes what the progress monitors report of their runs, in order (the
// program's run watcher while it lives); onRunStarted is called at the start
// of each run.
class RecordingRunWatcher : public fc::QThreadedProgressMonitor::RunWatcher
{
public:
    // The watcher registers itself here and the destructor clears the registration without putting
    // an earlier one back, so only one may live at a time. It has to be built before Run and
    // outlive it to see the whole run.
    RecordingRunWatcher() { fc::QThreadedProgressMonitor::SetRunWatcher(this); }
    ~RecordingRunWatcher() override { fc::QThreadedProgressMonitor::SetRunWatcher(nullptr); }
    // A copy would clear the registration when it is destroyed, although the first watcher is
    // still in use.
    RecordingRunWatcher(const RecordingRunWatcher&) = delete;
    RecordingRunWatcher& operator=(const RecordingRunWatcher&) = delete;

    void RunStarted(fc::QThreadedProgressMonitor&) override
    {
        // The event is noted before the hook runs, so a hook that looks at Events already finds
        // "started".
        Note("started");
        if (onRunStarted) {
            onRunStarted();
        }
    }
    void WindowShown(fc::QThreadedProgressMonitor&) override { Note("shown"); }
    void RunEnded(fc::QThreadedProgressMonitor&) override
    {
        Note("ended");
        // The time is taken on the UI thread as the end is told, so what happens between then and
        // the return of Run is not counted.
        m_Ended = Clock::now();
    }
    // Reports from the worker are left out, so Events holds nothing but starts, showings and ends
    // and can be compared as a whole.
    void WorkerReport(fc::QThreadedProgressMonitor&, bool) override {}

    std::vector<std::string> Events() const
    {
        // The list is copied under the lock, so the caller can compare it without holding
        // anything.
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_vEvents;
    }

    /// When the last run's end was told (UI thread).
    Clock::time_point EndedAt() const { return m_Ended; }

    std::function<void()> onRunStarted;

private:
    void Note(const char* pEvent)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_vEvents.emplace_back(pEvent);
    }

    mutable std::mutex m_Mutex;
    std::vector<std::string> m_vEvents;
    Clock::time_point m_Ended;
};

class ThreadedProgressMonitors : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestApplication();
        // The freeze object is a member of the fixture and ends with the case. The previous one is
        // therefore kept here and put back in TearDown, so that no pointer to a destroyed object
        // stays registered.
        m_pPrevious = fc::SetRenderLoopFreeze(&freeze);
    }
    void TearDown() override
    {
        fc::SetRenderLoopFreeze(m_pPrevious);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        // Override cursors stack up, so the loop takes off every one that is left. A case that
        // fails the check above then does not make the following ones fail too.
        while (QApplication::overrideCursor() != nullptr) {
            QApplication::restoreOverrideCursor();
        }
    }

    // Samples the window and the cursor every 10 ms on the UI thread while
    // the monitor lives.
    void Watch(fc::QThreadedProgressMonitor* pMonitor, Sightings& seen)
    {
        // The timer is a child of the monitor and dies with it, so the handler never touches a
        // deleted window. The handler also writes to seen, which must live until the last tick.
        // Ticks come only while the UI thread serves events, as it does during the run and the
        // fade.
        auto* pTimer = new QTimer(pMonitor);
        QObject::connect(pTimer, &QTimer::timeout, [pMonitor, &seen] {
            // Without an override cursor Qt returns null here, so the pointer is tested before its
            // shape is read.
            const QCursor* pCursor = QApplication::overrideCursor();
            const bool bWait = pCursor != nullptr && pCursor->shape() == Qt::WaitCursor;
            if (bWait) {
                seen.bWaitCursorSeen = true;
            }
            // The |= keeps a single bad sample for the rest of the run. A later good sample cannot
            // hide a moment when the wait cursor was up without its window.
            seen.bWaitCursorWithoutWindow |= bWait && !pMonitor->isVisible();
            if (pMonitor->isVisible()) {
                seen.bWindowSeen = true;
                seen.sTitle = pMonitor->windowTitle();
                seen.sLabel = pMonitor->findChild<QLabel*>()->text();
            }
        });
        pTimer->start(10);
    }

    CountingFreeze freeze;

private:
    fc::IRenderLoopFreeze* m_pPrevious = nullptr;
};

// The comparison covers the whole list, so a second freeze, a missing unfreeze or a call made
// while the job is running all fail it.
const std::vector<std::string> kFrozenAroundTheJob = {"freeze before", "unfreeze after"};

// A job that ends as soon as it starts. The case is the run whose end the
// monitor tells less than the delay after the run was asked for (so before
// its show timer was due); on a machine too busy for that the run is made
// again, a few times at most.
TEST_F(ThreadedProgressMonitors, AJobShorterThanTheDelayNeverShowsTheWindowAndAClosingOneIsStillDeleted)
{
    constexpr int kAttempts = 10;
    for (const bool bDeleteOnClose : {true, false}) {
        SCOPED_TRACE(bDeleteOnClose ? "delete on close" : "kept");
        bool bShorter = false;
        for (int nAttempt = 0; nAttempt < kAttempts && !bShorter; ++nAttempt) {
            // The freeze object outlives the attempt. Without this reset a second attempt would
            // find four entries instead of two, and its first would read "freeze after" because
            // nJob would still be 2.
            freeze.vCalls.clear();
            freeze.nJob = 0;
            RecordingRunWatcher runs;
            auto* pMonitor = new JobMonitor(bDeleteOnClose, true, kShowDelayMs,
                                            [](JobMonitor&) { return std::any(42); }, &freeze);
            QPointer<JobMonitor> pAlive(pMonitor);
            Sightings seen;
            Watch(pMonitor, seen);
            // Due after the show timer, which the run starts before it tells
            // of its start.
            bool bPastTheDelay = false;
            // The show timer is started first with 500 ms and this one after it with 501 ms. Once
            // bPastTheDelay is true, the show timer has had its chance to open the window.
            runs.onRunStarted = [&] { QTimer::singleShot(kShowDelayMs + 1, [&] { bPastTheDelay = true; }); };

            // The clock is read before Run, so the measured time also covers the start of the run.
            // If the end was told within 500 ms of this point, the show timer, started later,
            // cannot have been due.
            const auto asked = Clock::now();
            const std::any result = pMonitor->Run();
            bShorter = runs.EndedAt() - asked < std::chrono::milliseconds(kShowDelayMs);
            ASSERT_TRUE(std::any_cast<int>(&result) != nullptr);
            EXPECT_EQ(std::any_cast<int>(result), 42);
            EXPECT_EQ(freeze.vCalls, kFrozenAroundTheJob);
            // The checks on the window mean something only after the delay has passed, since a
            // pending show timer could still open it after Run has returned.
            ASSERT_TRUE(QTest::qWaitFor([&] { return bPastTheDelay; }, kBoundMs));
            if (!bShorter) {
                // Shown or not, the window goes once its fade is over.
                ASSERT_TRUE(QTest::qWaitFor([&] { return pAlive.isNull() || !pMonitor->isVisible(); }, kBoundMs));
                // A monitor that deleted itself on closing has left the pointer null, and deleting
                // null does nothing. A kept one is deleted here before the next attempt.
                delete pAlive.data();
                continue;
            }
            // The show timer still pending at the end of the run did nothing.
            EXPECT_EQ(runs.Events(), (std::vector<std::string>{"started", "ended"}));
            EXPECT_FALSE(seen.bWindowSeen);
            EXPECT_FALSE(seen.bWaitCursorSeen);
            EXPECT_EQ(QApplication::overrideCursor(), nullptr);
            if (bDeleteOnClose) {
                EXPECT_TRUE(pAlive.isNull()) << "a delete-on-close monitor that never showed lives on";
            } else {
                ASSERT_FALSE(pAlive.isNull());
                EXPECT_FALSE(pMonitor->isVisible());
                // A kept monitor has no parent, so the case owns it and must delete it.
                delete pMonitor;
            }
        }
        EXPECT_TRUE(bShorter) << "no run of a job that ends at once ended within the delay in " << kAttempts
                              << " attempts";
    }
}

TEST_F(ThreadedProgressMonitors, ALongJobShowsTheWindowThenFadesItOutAndReturnsItsResult)
{
    RecordingRunWatcher runs;
    Sightings seen;
    // The job lasts until its window has shown and the UI thread has seen it
    // there with the wait cursor.
    auto* pMonitor = new JobMonitor(true, true, kShowDelayMs,
                                    [&](JobMonitor&) {
                                        // The job holds the run open until the sampler has seen
                                        // the wait cursor, so the length of the run follows the
                                        // window and not a guessed time. The answer is not used
                                        // here: if the bound runs out, the check on
                                        // bWaitCursorSeen below fails.
                                        WorkerWaitFor([&] { return seen.bWaitCursorSeen.load(); });
                                        return std::any(std::string("done"));
                                    },
                                    &freeze);
    QPointer<JobMonitor> pAlive(pMonitor);
    Watch(pMonitor, seen);
    const std::any result = pMonitor->Run();
    // The fade is measured from here, the first moment after Run has handed back the result.
    const auto returned = Clock::now();

    ASSERT_TRUE(std::any_cast<std::string>(&result) != nullptr);
    EXPECT_EQ(std::any_cast<std::string>(result), "done");
    EXPECT_EQ(freeze.vCalls, kFrozenAroundTheJob);
    EXPECT_TRUE(seen.bWindowSeen);
    EXPECT_EQ(seen.sTitle, QStringLiteral("Fennic: Please Wait..."));
    EXPECT_EQ(seen.sLabel, QStringLiteral("computing..."));
    EXPECT_TRUE(seen.bWaitCursorSeen);
    EXPECT_FALSE(seen.bWaitCursorWithoutWindow);

    // The fade starts at full opacity with the cursor already restored, and
    // ends by closing (so deleting) the window.
    ASSERT_FALSE(pAlive.isNull());
    EXPECT_TRUE(pMonitor->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    auto* pFade = pMonitor->findChild<QPropertyAnimation*>();
    ASSERT_NE(pFade, nullptr);
    EXPECT_EQ(pFade->propertyName(), QByteArray("windowOpacity"));
    EXPECT_EQ(pFade->duration(), 250);
    std::vector<double> vOpacities;
    // The wait also does the sampling, adding one opacity each time the predicate is asked. The
    // pointer must be tested first, because the window is deleted at the end of the fade and
    // pMonitor then points at nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        if (pAlive.isNull()) {
            return true;
        }
        vOpacities.push_back(pMonitor->windowOpacity());
        return false;
    }, kBoundMs));
    const auto fadeMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - returned).count();
    // Qt's animation clock ticks in steps of about 16 ms.
    EXPECT_GE(fadeMs, 200);
    EXPECT_LT(fadeMs, kBoundMs);
    // Both ends of the list are read next, and with a single sample front and back would be the
    // same value, which cannot be above 0.8 and below 0.3.
    ASSERT_GE(vOpacities.size(), 2u);
    EXPECT_GT(vOpacities.front(), 0.8);
    EXPECT_LT(vOpacities.back(), 0.3);
    // Read backwards the values must not fall, which means that the opacity never rose during the
    // fade. Equal neighbours, from two samples within one tick, are accepted.
    EXPECT_TRUE(std::is_sorted(vOpacities.rbegin(), vOpacities.rend()));
}

struct FormatCase
{
    const char* pText;
    std::vector<std::string> vArguments;
    const char* pExpected;
    // Tells whether the debug output must carry the message about too few arguments.
    bool bAsserts;
};

class ProgressTextFormat : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(ProgressTextFormat, FillsThePlaceholdersInNumberOrder)
{
    const FormatCase& c = GetParam();
    // The capture has to exist before the formatting call, since the message is written during
    // that call.
    xgm::DebugOutputCapture capture;
    EXPECT_EQ(fc::FormatProgressText(c.pText, c.vArguments), QString::fromUtf8(c.pExpected));
    // Both sides are truth values, so a message that is missing and one that should not be there
    // fail alike.
    EXPECT_EQ(capture.Text().find("vArgs.size() >= numArgs") != std::string::npos, c.bAsserts) << capture.Text();
}

// With "5" alone, "%1 of %2" gives "5 of %2": the placeholder without an argument stays as it is
// and the message is expected. Spare arguments are no error, as in "%1 and %1", which takes "x"
// twice and leaves "y" out. A percent sign with no number after it, as in "100% done", is plain
// text.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressTextFormat,
    ::testing::Values(FormatCase{"%1 tris", {"123456", "0"}, "123456 tris", false},
                      FormatCase{"Parsing (%1 vertices, %2 faces)", {"3", "4"}, "Parsing (3 vertices, 4 faces)", false},
                      FormatCase{"%2 of %1", {"a", "b"}, "b of a", false},
                      FormatCase{"no placeholder", {"1", "2"}, "no placeholder", false},
                      FormatCase{"%1 of %2", {"5"}, "5 of %2", true},
                      FormatCase{"%1 and %1", {"x", "y"}, "x and x", false},
                      FormatCase{"100% done", {}, "100% done", false},
                      FormatCase{"", {"1"}, "", false}));

TEST_F(ThreadedProgressMonitors, TheWindowShowsTheReportedTextAndStepsWithoutBarText)
{
    QLabel* pLabel = nullptr;
    QProgressBar* pBar = nullptr;
    std::atomic<bool> bSeen{false};
    // The monitor lives on the stack, so it must not delete itself on closing. The delay of 0 asks
    // for the window at once.
    JobMonitor monitor(false, false, 0,
                       [&](JobMonitor& m) {
                           // As the reducer reports.
                           m.SetTextArgs(123456, 0);
                           // The text carries one placeholder, so 123456 fills it and the 0 goes
                           // unused.
                           m.SetProgress(500, 1000, std::string("%1 tris"));
                           // The job stays until the UI thread has seen its report on the window,
                           // as a run that ended at once might never show it. The answer of the
                           // wait becomes the result of the run, so running out of time gives
                           // false.
                           return std::any(WorkerWaitFor([&] { return bSeen.load(); }));
                       },
                       &freeze);
    pLabel = monitor.findChild<QLabel*>();
    pBar = monitor.findChild<QProgressBar*>();
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // Text and value must both be right at the same tick, so a window with only one of them up
        // to date does not count.
        if (pLabel->text() == QStringLiteral("123456 tris") && pBar->value() == 500) {
            bSeen = true;
        }
    });
    watch.start(10);
    const std::any result = monitor.Run();
    watch.stop();
    EXPECT_TRUE(std::any_cast<bool>(result));
    EXPECT_EQ(pBar->minimum(), 0);
    EXPECT_EQ(pBar->maximum(), 1000);
    EXPECT_EQ(pBar->format(), QString());
    EXPECT_EQ(monitor.GetStatusText(), QStringLiteral("123456 tris"));
}

enum class CancelBy
{
    Button,
    Escape
};

class CancellingTheWindow : public ThreadedProgressMonitors, public ::testing::WithParamInterface<CancelBy>
{
};

TEST_P(CancellingTheWindow, SetsTheFlagAndAPollingJobStops)
{
    // The Escape key goes to this window and not to the monitor. The case therefore passes only if
    // the key cancels wherever in the application it arrives.
    QWidget other;
    other.show();
    JobMonitor monitor(false, true, 0,
                       [](JobMonitor& m) {
                           // Nothing but the cancel ends this wait early. If the flag never
                           // reaches the worker, the job gives up after the bound and returns
                           // false.
                           return std::any(WorkerWaitFor([&] { return m.IsCancelled(); }));
                       },
                       &freeze);
    // The timer is set before Run but fires inside it, because Run is what serves the events of
    // the UI thread while the job waits.
    QTimer::singleShot(100, [&] {
        if (GetParam() == CancelBy::Button) {
            QTest::mouseClick(monitor.findChild<QPushButton*>(), Qt::LeftButton);
        } else {
            QTest::keyClick(&other, Qt::Key_Escape);
        }
    });
    const std::any result = monitor.Run();
    EXPECT_TRUE(std::any_cast<bool>(result)) << "the job did not see the cancel";
    // The flag still stands after the run, so a caller can tell a cancelled run from a finished
    // one.
    EXPECT_TRUE(monitor.IsCancelled());
    EXPECT_EQ(freeze.vCalls, kFrozenAroundTheJob);
}

INSTANTIATE_TEST_SUITE_P(Ways, CancellingTheWindow, ::testing::Values(CancelBy::Button, CancelBy::Escape));

// A small main window: a button, a text field, an undo action (Ctrl+Z), a
// delete shortcut and a tool hot key, counting what reaches them.
struct UserTargets
{
    UserTargets()
    {
        auto* pLayout = new QVBoxLayout(&window);
        pButton = new QPushButton(QStringLiteral("Do"), &window);
        pEdit = new QLineEdit(QStringLiteral("abc"), &window);
        pLayout->addWidget(pButton);
        pLayout->addWidget(pEdit);
        QObject::connect(pButton, &QPushButton::clicked, [this] { ++nClicks; });
        pUndo = new QAction(QStringLiteral("Undo"), &window);
        pUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
        // An application-wide shortcut fires whichever window of the program is active. If it
        // stays silent during a run, the input was blocked and the focus had not merely moved to
        // the progress window. The two shortcuts below follow the same rule.
        pUndo->setShortcutContext(Qt::ApplicationShortcut);
        window.addAction(pUndo);
        QObject::connect(pUndo, &QAction::triggered, [this] { ++nUndos; });
        auto* pDelete = new QShortcut(QKeySequence(Qt::Key_Delete), &window);
        pDelete->setContext(Qt::ApplicationShortcut);
        QObject::connect(pDelete, &QShortcut::activated, [this] { ++nDeletes; });
        auto* pHotKey = new QShortcut(QKeySequence(Qt::Key_B), &window);
        pHotKey->setContext(Qt::ApplicationShortcut);
        QObject::connect(pHotKey, &QShortcut::activated, [this] { ++nHotKeys; });
        window.show();
        // The typed letter needs the focus in the field, and the cursor of a new line edit stands
        // behind its text, so an X turns "abc" into "abcx".
        pEdit->setFocus();
    }

    // Everything a user might do while a job runs.
    void Act()
    {
        // Each target is hit exactly once per call, so one Act that gets through raises every
        // counter by 1.
        QTest::mouseClick(pButton, Qt::LeftButton);
        QTest::keyClick(pEdit, Qt::Key_X);
        QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(&window, Qt::Key_Delete);
        QTest::keyClick(&window, Qt::Key_B);
    }

    // The window is the parent of the button, the field, the action and the shortcuts and deletes
    // them with itself, so the pointers below must not be deleted.
    QWidget window;
    QPushButton* pButton;
    QLineEdit* pEdit;
    QAction* pUndo;
    int nClicks = 0;
    int nUndos = 0;
    int nDeletes = 0;
    int nHotKeys = 0;
};

struct InputCase
{
    bool bCancelButton;
    int nDelayMs;
};

class InputDuringARun : public ThreadedProgressMonitors, public ::testing::WithParamInterface<InputCase>
{
};

TEST_P(InputDuringARun, IsSwallowedExceptTheCancelButton)
{
    const InputCase& c = GetParam();
    UserTargets targets;
    std::atomic<bool> bActed{false};
    JobMonitor monitor(false, c.bCancelButton, c.nDelayMs,
                       [&](JobMonitor&) { return std::any(WorkerWaitFor([&] { return bActed.load(); })); }, &freeze);
    QTimer::singleShot(100, [&] {
        targets.Act();
        // The flag is set after the last key, so the run is still going on while all of the input
        // is sent.
        bActed = true;
    });
    const std::any result = monitor.Run();
    EXPECT_TRUE(std::any_cast<bool>(result));
    EXPECT_EQ(targets.nClicks, 0);
    EXPECT_EQ(targets.nUndos, 0);
    EXPECT_EQ(targets.nDeletes, 0);
    EXPECT_EQ(targets.nHotKeys, 0);
    EXPECT_EQ(targets.pEdit->text(), QStringLiteral("abc"));
    // None of the keys or clicks sent to the other window may count as a cancel, even in the cases
    // that have a cancel button.
    EXPECT_FALSE(monitor.IsCancelled());

    // The same input works again once the run is over.
    targets.Act();
    // A count of 1 and not 2 also shows that the input swallowed during the run was dropped, not
    // kept back and delivered afterwards.
    EXPECT_EQ(targets.nClicks, 1);
    EXPECT_EQ(targets.nUndos, 1);
    EXPECT_EQ(targets.nDeletes, 1);
    EXPECT_EQ(targets.nHotKeys, 1);
    EXPECT_EQ(targets.pEdit->text(), QStringLiteral("abcx"));
}

// The user acts 100 ms after the timer is set. With a delay of 0 the window has been asked for by
// then, while with 500 it is not yet due, so the last case covers input blocked before there is a
// window to be seen.
INSTANTIATE_TEST_SUITE_P(Monitors, InputDuringARun,
                         ::testing::Values(InputCase{true, 0}, InputCase{false, 0}, InputCase{true, 500}));

TEST_F(ThreadedProgressMonitors, EscapeWithoutACancelButtonCancelsNothing)
{
    QWidget other;
    other.show();
    std::atomic<bool> bPressed{false};
    JobMonitor monitor(false, false, 0,
                       [&](JobMonitor&) { return std::any(WorkerWaitFor([&] { return bPressed.load(); })); },
                       &freeze);
    // The job waits for the flag set after the key press, so the Escape surely falls into the run.
    // A cancel would show in the flag read after it.
    QTimer::singleShot(50, [&] {
        QTest::keyClick(&other, Qt::Key_Escape);
        bPressed = true;
    });
    monitor.Run();
    EXPECT_FALSE(monitor.IsCancelled());
}

enum class Thrown
{
    BadAlloc,
    RuntimeError,
    NotAnException
};

class AThrowingJob : public ThreadedProgressMonitors, public ::testing::WithParamInterface<Thrown>
{
protected:
    static std::any Throw(Thrown kind)
    {
        switch (kind) {
        case Thrown::BadAlloc:
            throw std::bad_alloc();
        case Thrown::RuntimeError:
            throw std::runtime_error("the mesh fell apart");
        case Thrown::NotAnException:
            // An int does not derive from std::exception, so only a handler for everything can
            // catch it.
            throw 17;
        }
        // Reached only by a value outside the enumeration, since each named kind throws.
        return std::any();
    }
    // These texts must match what the monitors write to the log. The runtime error carries its own
    // message into the line, while the other two have fixed wording.
    static const char* Logged(Thrown kind)
    {
        switch (kind) {
        case Thrown::BadAlloc:
            return "the operation failed: out of memory";
        case Thrown::RuntimeError:
            return "the operation failed: the mesh fell apart";
        case Thrown::NotAnException:
            return "the operation failed: an exception of unknown type";
        }
        return "";
    }
    // Used with LogSince: a case takes the size before its run and later searches only what was
    // added. A line left by an earlier case with the same kind of exception then cannot satisfy
    // the check.
    static size_t LogSize()
    {
        std::string sLog;
        fcLog::GetHistory(sLog);
        return sLog.size();
    }
    static std::string LogSince(size_t nStart)
    {
        std::string sLog;
        fcLog::GetHistory(sLog);
        // substr throws when the start lies beyond the end, so the start is held to the current
        // size in case the history has become shorter.
        return sLog.substr(std::min(nStart, sLog.size()));
    }
};

TEST_P(AThrowingJob, GivesAnEmptyResultALogLineAndAClosedWindow)
{
    const size_t nLogStart = LogSize();
    const std::thread::id uiThread = std::this_thread::get_id();
    auto* pMonitor = new JobMonitor(true, true, 0, [&](JobMonitor&) { return Throw(GetParam()); }, &freeze);
    QPointer<JobMonitor> pAlive(pMonitor);
    const std::any result = pMonitor->Run();
    EXPECT_EQ(std::this_thread::get_id(), uiThread);
    // The exception must not leave Run on the UI thread: the caller learns of the failure only
    // through the missing value and the log line.
    EXPECT_FALSE(result.has_value());
    EXPECT_EQ(freeze.vCalls, kFrozenAroundTheJob);
    EXPECT_NE(LogSince(nLogStart).find(std::string("[QThreadedProgressMonitor::Run] ") + Logged(GetParam())),
              std::string::npos)
        << LogSince(nLogStart);
    // The window closes itself after a failed job too, and as a delete-on-close monitor it is gone
    // once that is done.
    EXPECT_TRUE(QTest::qWaitFor([&] { return pAlive.isNull(); }, kBoundMs));
}

TEST_P(AThrowingJob, UnderAnExternalMonitorGivesAnEmptyResultAndALogLine)
{
    const size_t nLogStart = LogSize();
    class Throwing : public fc::QThreadedExternalProgressMonitor
    {
    public:
        // No bar is given, so the case covers only the handling of the exception.
        explicit Throwing(Thrown kind) : QThreadedExternalProgressMonitor(nullptr), m_Kind(kind) {}
        std::any Compute() override { return Throw(m_Kind); }

    private:
        Thrown m_Kind;
    };
    Throwing monitor(GetParam());
    EXPECT_FALSE(monitor.Run().has_value());
    EXPECT_NE(LogSince(nLogStart).find(std::string("[QThreadedExternalProgressMonitor::Run] ") + Logged(GetParam())),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Kinds, AThrowingJob,
                         ::testing::Values(Thrown::BadAlloc, Thrown::RuntimeError, Thrown::NotAnException));

// ---- The monitors that drive a panel's bar --------------------------------------------------

template <class Base>
class BarJob : public Base
{
public:
    using Job = std::function<std::any(BarJob&)>;
    // The base class is a template parameter, so the same wrapper drives the plain and the
    // auto-increment monitor. The job gets the wrapper itself and can call the reporting methods
    // of either base.
    BarJob(QProgressBar* pBar, Job job) : Base(pBar), m_Job(std::move(job)) {}
    std::any Compute() override { return m_Job(*this); }

private:
    Job m_Job;
};

class ExternalMonitors : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestApplication();
        pBar = new QProgressBar(&panel);
        // The range of 7 and the value 3 match nothing the jobs report, so a case can tell an
        // untouched bar from one that was set.
        pBar->setRange(0, 7);
        pBar->setValue(3);
        panel.show();
    }

    QWidget panel;
    QProgressBar* pBar = nullptr;
};

TEST_F(ExternalMonitors, TheBarFollowsTheJobUntilTheStepReachesTheCountThenStopsPolling)
{
    using Monitor = BarJob<fc::QThreadedExternalProgressMonitor>;
    // Job and driver take turns through this number. The driver on the UI thread raises it once it
    // has seen a state, and the job waits for it before the next report, so no report is
    // overwritten before it was seen.
    std::atomic<int> nPhase{0};
    bool bPollingAtFirst = false;
    Monitor* pSelf = nullptr;
    int nTicks = 0;
    Monitor monitor(pBar, [&](Monitor& m) {
        // No count yet: the poll goes on (the bar shows Qt's busy state).
        WorkerWaitFor([&] { return nPhase.load() >= 1; });
        m.SetTextArgs(77, 0);
        m.SetText("%1 tris");
        m.SetProgress(4, 10);
        WorkerWaitFor([&] { return nPhase.load() >= 2; });
        m.SetCurrentStep(10);
        WorkerWaitFor([&] { return nPhase.load() >= 3; });
        // Reported after the bar has stopped: no longer shown.
        m.SetProgress(2, 10);
        return std::any(true);
    });
    pSelf = &monitor;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        // Asked for at every tick, because there may be no poll timer yet when the first ticks
        // come.
        QTimer* pPoll = pSelf->GetPollTimer();
        if (nPhase == 0 && pPoll != nullptr) {
            // Let a few polls pass with nothing reported.
            if (++nTicks == 20) {
                bPollingAtFirst = pPoll->isActive();
                nPhase = 1;
            }
        } else if (nPhase == 1 && pBar->value() == 4) {
            EXPECT_EQ(pBar->maximum(), 10);
            EXPECT_EQ(pBar->format(), QStringLiteral("77 tris"));
            nPhase = 2;
        } else if (nPhase == 2 && pBar->value() == 10 && !pPoll->isActive()) {
            // Reached only when the bar stands at 10 and the poll has stopped. The job is then
            // free to make the late report that must not show.
            nPhase = 3;
        }
    });
    driver.start(10);
    const std::any result = monitor.Run();
    driver.stop();
    EXPECT_TRUE(std::any_cast<bool>(result));
    EXPECT_TRUE(bPollingAtFirst) << "the poll stopped before the job reported a count";
    EXPECT_EQ(nPhase.load(), 3);
    // Wait past a few poll periods: nothing moves the bar any more.
    bool bLater = false;
    QTimer::singleShot(200, [&] { bLater = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return bLater; }, kBoundMs));
    // The job's last report was step 2, so a bar still polled would have gone back from 10.
    EXPECT_EQ(pBar->value(), 10);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ExternalMonitors, TheAutoIncrementBarCreepsOneUnitPerPollAndAReportedEndFillsIt)
{
    using Monitor = BarJob<fc::QThreadedAutoIncrementExternalProgressMonitor>;
    std::atomic<int> nPhase{0};
    Monitor* pSelf = nullptr;
    Monitor monitor(pBar, [&](Monitor& m) {
        // The count set before the run was cleared: nothing moves yet.
        WorkerWaitFor([&] { return nPhase.load() >= 1; });
        m.SetStepCount(1000);
        // The count alone is followed by step 0, so any value above 0 that the bar takes next
        // comes from its own creeping and not from the job.
        m.SetCurrentStep(0);
        WorkerWaitFor([&] { return nPhase.load() >= 2; });
        m.SetCurrentStep(1000);
        WorkerWaitFor([&] { return nPhase.load() >= 3; });
        return std::any(true);
    });
    pSelf = &monitor;
    // This count must not survive the start of the run. If it did, the maximum would not still be
    // 7 when the idle ticks are over.
    monitor.SetStepCount(50);

    std::vector<std::pair<int, Clock::time_point>> vValues;
    // Every change is kept with its time, so the creep can be checked afterwards value by value
    // without depending on the 10 ms ticks of the driver.
    QObject::connect(pBar, &QProgressBar::valueChanged,
                     [&](int nValue) { vValues.emplace_back(nValue, Clock::now()); });
    int nIdleTicks = 0;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (nPhase == 0 && ++nIdleTicks == 20) {
            EXPECT_TRUE(vValues.empty()) << "the bar moved before the job reported a count";
            EXPECT_EQ(pBar->maximum(), 7);
            nPhase = 1;
        } else if (nPhase == 1 && pBar->value() >= 8) {
            // The job reports the end only after the bar has crept to 8, so the jump to 1000
            // cannot cut the checked part short.
            nPhase = 2;
        } else if (nPhase == 2 && pSelf->GetPollTimer() != nullptr && !pSelf->GetPollTimer()->isActive()) {
            nPhase = 3;
        }
    });
    driver.start(10);
    const std::any result = monitor.Run();
    driver.stop();
    EXPECT_TRUE(std::any_cast<bool>(result));
    EXPECT_EQ(pBar->maximum(), 1000);
    EXPECT_EQ(pBar->value(), 1000);

    // Up to 8 the bar took every value in turn, one per poll.
    std::vector<int> vCreep;
    for (const auto& v : vValues) {
        if (v.first <= 8) {
            vCreep.push_back(v.first);
        }
    }
    // The bar stood at 3, so going to 0 is itself a change and is recorded. The values 0 to 8 make
    // nine entries, and the indexing below needs them all.
    ASSERT_GE(vCreep.size(), 9u);
    for (int i = 0; i <= 8; ++i) {
        EXPECT_EQ(vCreep[static_cast<size_t>(i)], i);
    }
    const auto creepMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(vValues[8].second - vValues[0].second).count();
    // Eight steps of 50 ms make 400, and 40 ms are allowed for timers that fire a little early,
    // which leaves at least 360.
    EXPECT_GE(creepMs, 8 * 50 - 40);
    EXPECT_LT(creepMs, kBoundMs);
    EXPECT_EQ(vValues.back().first, 1000);
}

TEST_F(ExternalMonitors, TheAutoIncrementBarStaysStillWhileHidden)
{
    using Monitor = BarJob<fc::QThreadedAutoIncrementExternalProgressMonitor>;
    // Hiding the panel hides the bar inside it, though the bar itself was never told to hide.
    panel.hide();
    std::atomic<bool> bWaited{false};
    Monitor monitor(pBar, [&](Monitor& m) {
        m.SetStepCount(100);
        m.SetCurrentStep(5);
        return std::any(WorkerWaitFor([&] { return bWaited.load(); }));
    });
    // The wait of 300 ms spans about six polls of 50 ms, enough for a visible bar to have moved.
    QTimer::singleShot(300, [&] { bWaited = true; });
    monitor.Run();
    // The maximum is checked as well, since a hidden bar must not even take over the reported
    // count of 100.
    EXPECT_EQ(pBar->maximum(), 7);
    EXPECT_EQ(pBar->value(), 3);
}

}  // namespace
