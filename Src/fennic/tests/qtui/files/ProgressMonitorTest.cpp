// The threaded progress window: the work runs off the UI thread while the UI
// thread keeps processing events, its result (or its failure) comes back, and
// nothing it holds blocks the UI thread's own numeric-locale brackets.

#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "FileCommandTestUtil.h"
#include "mesh/io/MeshIO.h"
#include "qtui/files/FileReadWriteProgressMonitor.h"
#include "qtui/dialogs/QThreadedProgressMonitor.h"
#include "sys/AbstractUI.h"

namespace {

using fc::test::FileTestApplication;

// Waits (bounded) until the UI thread has run a timer, so the result shows
// that events were processed while the work ran.
class WaitingMonitor : public fc::QThreadedProgressMonitor
{
public:
    WaitingMonitor() : QThreadedProgressMonitor(false, false, 0, nullptr) {}

    std::any Compute() override
    {
        workerThread = std::this_thread::get_id();
        SetStepCount(10);
        SetTextArgs(3, 4);
        SetText("Parsing (%1 vertices, %2 faces)");
        SetCurrentStep(5);
        for (int i = 0; i < 10000 && !bReleased; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return static_cast<bool>(bReleased);
    }

    std::atomic<bool> bReleased{false};
    std::thread::id workerThread;
};

class ThrowingMonitor : public fc::QThreadedProgressMonitor
{
public:
    ThrowingMonitor() : QThreadedProgressMonitor(false, true, 100, nullptr) {}
    std::any Compute() override { throw std::runtime_error("broken"); }
};

class RecordingIO : public xgm::MeshIO
{
public:
    RecordingIO() : MeshIO(L"x.stl") {}
    bool Read() override
    {
        thread = std::this_thread::get_id();
        bReadCalled = true;
        return bAnswer;
    }
    bool Write() override
    {
        thread = std::this_thread::get_id();
        bWriteCalled = true;
        return bAnswer;
    }
    bool bAnswer = false;
    bool bReadCalled = false;
    bool bWriteCalled = false;
    std::thread::id thread;
};

TEST(ThreadedProgressMonitor, RunsTheWorkOffTheUIThreadWhileEventsAreProcessed)
{
    FileTestApplication();
    WaitingMonitor monitor;
    QString sShownText;
    bool bShown = false;
    // A UI-thread job during the run: once the polled text shows (a loaded
    // machine may start the worker late; bounded at 5 s) it sees the window
    // and the text, takes the numeric-locale bracket (no lock is held across
    // the run) and releases the worker.
    QTimer poll;
    int nTicks = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (monitor.GetStatusText().isEmpty() && ++nTicks < 500) {
            return;
        }
        poll.stop();
        bShown = monitor.isVisible();
        sShownText = monitor.GetStatusText();
        const std::string sPrevious = xgm::AbstractUI::SetNumericLocale("C");
        xgm::AbstractUI::RestoreNumericLocale(sPrevious);
        monitor.bReleased = true;
    });
    poll.start(10);
    const std::any result = monitor.Run();
    ASSERT_TRUE(std::any_cast<bool>(&result) != nullptr);
    EXPECT_TRUE(std::any_cast<bool>(result));
    EXPECT_NE(monitor.workerThread, std::this_thread::get_id());
    EXPECT_TRUE(bShown);
    EXPECT_EQ(sShownText.toStdString(), "Parsing (3 vertices, 4 faces)");
    EXPECT_FALSE(monitor.IsRunning());
    // The shown window fades out, then closes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !monitor.isVisible(); }, 5000));
}

TEST(ThreadedProgressMonitor, AFailingOperationGivesAnEmptyResult)
{
    FileTestApplication();
    ThrowingMonitor monitor;
    const std::any result = monitor.Run();
    EXPECT_FALSE(result.has_value());
}

TEST(ThreadedProgressMonitor, CancelIsSeenByTheWork)
{
    FileTestApplication();
    WaitingMonitor monitor;
    QTimer::singleShot(60, [&] {
        monitor.Cancel();
        monitor.bReleased = true;
    });
    monitor.Run();
    EXPECT_TRUE(monitor.IsCancelled());
}

struct FileMonitorCase
{
    bool bRead;
    bool bAnswer;
};

class FileReadWriteMonitor : public ::testing::TestWithParam<FileMonitorCase>
{
};

TEST_P(FileReadWriteMonitor, CallsTheTargetOnTheWorkerAndAnswersItsFlag)
{
    FileTestApplication();
    const FileMonitorCase& c = GetParam();
    RecordingIO io;
    io.bAnswer = c.bAnswer;
    auto* pMonitor = new fc::FileReadWriteProgressMonitor(true, &io, c.bRead, nullptr);
    io.SetProgressMonitor(pMonitor);
    const std::any result = pMonitor->Run();
    io.SetProgressMonitor(nullptr);
    ASSERT_TRUE(std::any_cast<bool>(&result) != nullptr);
    EXPECT_EQ(std::any_cast<bool>(result), c.bAnswer);
    EXPECT_EQ(io.bReadCalled, c.bRead);
    EXPECT_EQ(io.bWriteCalled, !c.bRead);
    EXPECT_NE(io.thread, std::this_thread::get_id());
    // The window deletes itself once it has faded out.
    QPointer<fc::FileReadWriteProgressMonitor> pWindow(pMonitor);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return pWindow.isNull();
    }, 5000));
}

INSTANTIATE_TEST_SUITE_P(Cases, FileReadWriteMonitor,
                         ::testing::Values(FileMonitorCase{true, true}, FileMonitorCase{true, false},
                                           FileMonitorCase{false, true}, FileMonitorCase{false, false}));

}  // namespace
