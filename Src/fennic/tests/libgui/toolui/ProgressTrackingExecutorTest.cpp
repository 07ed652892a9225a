// Long tool jobs of a context run in a progress window: the caller gets the
// job's answer, the window shows only once a job has run for the show delay,
// and a job that fails or gives no answer counts as failed instead of
// throwing into the caller.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Core/ToolManager.h"
#include "base/ProgressMonitor.h"
#include "libgui/toolui/ProgressTrackingExecutor.h"
#include "core/RenderLoopFreeze.h"
#include "libgui/contexts/SceneUIContext.h"
#include "qtui/dialogs/QThreadedProgressMonitor.h"
#include "LazyTestApplication.h"

namespace {

using Clock = std::chrono::steady_clock;
using Job = std::function<bool(xgm::ProgressMonitor&)>;
constexpr int kBoundMs = 10000;
constexpr int kArmingAllowanceMs = 50;

QApplication* TestApplication()
{
    return fc::test::LazyTestApplication("fennic_dialog_tests");
}

class NoFreeze : public fc::IRenderLoopFreeze
{
public:
    void RequestFreezeRenderLoop() override {}
    void UnfreezeRenderLoop() override {}
};

// Ticks on the UI thread every 10 ms, so that a job can wait until the UI
// thread has run its events a few times.
class UITicks
{
public:
    UITicks()
    {
        QObject::connect(&m_Timer, &QTimer::timeout, [this] { ++m_nTicks; });
        m_Timer.start(10);
    }
    // On the worker: returns once the UI thread has sampled a few times.
    bool WaitForSamples()
    {
        const int nStart = m_nTicks;
        const auto end = Clock::now() + std::chrono::milliseconds(kBoundMs);
        while (m_nTicks < nStart + 3) {
            if (Clock::now() > end) {
                return false;
            }
            std::this_thread::yield();
        }
        return true;
    }

private:
    QTimer m_Timer;
    std::atomic<int> m_nTicks{0};
};

// Follows the progress windows' runs while it lives, as the monitor reports
// them: how many started and ended, and for each window shown how long after
// its run's start it showed. A window of another run (one still fading out)
// plays no part.
class ShownWindows : public fc::QThreadedProgressMonitor::RunWatcher
{
public:
    ShownWindows() { fc::QThreadedProgressMonitor::SetRunWatcher(this); }
    ~ShownWindows() override { fc::QThreadedProgressMonitor::SetRunWatcher(nullptr); }

    void RunStarted(fc::QThreadedProgressMonitor& monitor) override
    {
        m_Starts[&monitor] = Clock::now();
        ++nStarted;
        if (monitor.isVisible()) {
            // Shown before its run began (a window without a show delay).
            vShownAfterMs.push_back(0);
        }
    }
    void WindowShown(fc::QThreadedProgressMonitor& monitor) override
    {
        const auto it = m_Starts.find(&monitor);
        vShownAfterMs.push_back(it == m_Starts.end()
                                    ? -1
                                    : std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - it->second)
                                          .count());
    }
    void RunEnded(fc::QThreadedProgressMonitor& monitor) override
    {
        m_Starts.erase(&monitor);
        ++nEnded;
    }
    void WorkerReport(fc::QThreadedProgressMonitor&, bool) override {}

    int nStarted = 0;
    int nEnded = 0;
    std::vector<long long> vShownAfterMs;

private:
    std::map<const fc::QThreadedProgressMonitor*, Clock::time_point> m_Starts;
};

class ProgressTrackingExecutorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestApplication();
        m_pPrevious = fc::SetRenderLoopFreeze(&m_NoFreeze);
    }
    void TearDown() override { fc::SetRenderLoopFreeze(m_pPrevious); }

private:
    NoFreeze m_NoFreeze;
    fc::IRenderLoopFreeze* m_pPrevious = nullptr;
};

TEST_F(ProgressTrackingExecutorTest, AnswersTheJobsBoolAndFalseForAJobThatFailedOrGaveNone)
{
    const std::thread::id uiThread = std::this_thread::get_id();
    const struct
    {
        const char* pName;
        Job job;
        bool bExpected;
    } vCases[] = {
        {"true", [](xgm::ProgressMonitor&) { return true; }, true},
        {"false", [](xgm::ProgressMonitor&) { return false; }, false},
        {"throws", [](xgm::ProgressMonitor&) -> bool { throw std::runtime_error("out of luck"); }, false},
        {"no job", nullptr, false},
    };
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.pName);
        UITicks ticks;
        ShownWindows shown;
        std::atomic<bool> bOffTheUIThread{true};
        bool bAnswer = !c.bExpected;
        Job job;
        if (c.job) {
            job = [&](xgm::ProgressMonitor& monitor) {
                bOffTheUIThread = std::this_thread::get_id() != uiThread;
                EXPECT_TRUE(ticks.WaitForSamples());
                monitor.SetStepCount(2);
                return c.job(monitor);
            };
        }
        EXPECT_NO_THROW(bAnswer = fc::ProgressTrackingExecutor::GetShared().ExecuteWithResult(job, true));
        EXPECT_EQ(bAnswer, c.bExpected);
        EXPECT_TRUE(bOffTheUIThread);
        EXPECT_EQ(shown.nEnded, shown.nStarted);
        if (c.job) {
            EXPECT_EQ(shown.nStarted, 1) << "the job ran in a progress window";
        }
        // However slow the machine, the window shows only once the job has
        // run for the show delay (a job that ends sooner never shows it). The
        // show timer is armed just before the run's start is told, hence the
        // small allowance.
        for (const long long nAfterMs : shown.vShownAfterMs) {
            EXPECT_GE(nAfterMs, fc::ProgressTrackingExecutor::ShowDelayMs - kArmingAllowanceMs);
        }
    }
}

TEST_F(ProgressTrackingExecutorTest, AJobWithoutAnAnswerRunsOnceAndAFailingOneStaysInside)
{
    int nRuns = 0;
    fc::ProgressTrackingExecutor::GetShared().Execute([&](xgm::ProgressMonitor&) { ++nRuns; }, false);
    EXPECT_EQ(nRuns, 1);
    EXPECT_NO_THROW(fc::ProgressTrackingExecutor::GetShared().Execute(
        [](xgm::ProgressMonitor&) { throw std::runtime_error("out of luck"); }, false));
    EXPECT_NO_THROW(fc::ProgressTrackingExecutor::GetShared().Execute(nullptr, false));
}

// A context's tool manager runs its jobs through the executor: off the UI
// thread, with the job's answer.
TEST_F(ProgressTrackingExecutorTest, AContextsToolManagerRunsItsJobsInTheWindow)
{
    auto pContext = std::make_shared<fc::SceneUIContext>("Fennic");
    pContext->Initialize();
    const std::thread::id uiThread = std::this_thread::get_id();
    for (const bool bAnswer : {true, false}) {
        std::thread::id jobThread = uiThread;
        EXPECT_EQ(pContext->GetToolManager()->ExecuteBoolFunction(
                      [&] {
                          jobThread = std::this_thread::get_id();
                          return bAnswer;
                      },
                      false),
                  bAnswer);
        EXPECT_NE(jobThread, uiThread);
    }
    int nRuns = 0;
    pContext->GetToolManager()->ExecuteFunction([&] { ++nRuns; }, false);
    EXPECT_EQ(nRuns, 1);
    pContext->Shutdown();
}

// A progress job of the tool manager reports to the window it runs in, and
// the window's Cancel, pressed on the UI thread, reaches the job on its worker.
TEST_F(ProgressTrackingExecutorTest, AProgressJobReportsToTheWindowAndItsCancelStopsTheJob)
{
    auto pContext = std::make_shared<fc::SceneUIContext>("Fennic");
    pContext->Initialize();
    const std::thread::id uiThread = std::this_thread::get_id();
    std::atomic<bool> bReported{false};
    bool bPressed = false;
    QTimer press;
    QObject::connect(&press, &QTimer::timeout, [&] {
        if (!bReported.load() || bPressed) {
            return;
        }
        for (QWidget* pWidget : QApplication::topLevelWidgets()) {
            if (auto* pWindow = qobject_cast<fc::QThreadedProgressMonitor*>(pWidget)) {
                if (!pWindow->IsRunning() || !pWindow->isVisible() ||
                    pWindow->GetStatusText() != QStringLiteral("Step 1 of 1000")) {
                    continue;
                }
                for (QPushButton* pButton : pWindow->findChildren<QPushButton*>()) {
                    if (pButton->text() == QStringLiteral("Cancel") && pButton->isVisible()) {
                        pButton->click();
                        bPressed = true;
                    }
                }
            }
        }
    });
    press.start(10);
    std::thread::id jobThread = uiThread;
    unsigned nStepsDone = 0;
    const bool bAnswer = pContext->GetToolManager()->ExecuteProgressJob(
        [&](xgm::ProgressMonitor* pMonitor) {
            jobThread = std::this_thread::get_id();
            if (pMonitor == nullptr) {
                return true;
            }
            pMonitor->SetStepCount(1000);
            const auto end = Clock::now() + std::chrono::milliseconds(kBoundMs);
            for (unsigned k = 0; k < 1000 && Clock::now() < end; ++k) {
                if (pMonitor->IsCancelled()) {
                    return false;
                }
                pMonitor->SetTextArgs(k + 1, 1000);
                pMonitor->SetProgress(k, "Step %1 of %2");
                bReported = true;
                while (k == 0 && !pMonitor->IsCancelled() && Clock::now() < end) {
                    std::this_thread::yield();
                }
                ++nStepsDone;
            }
            return true;
        },
        true);
    EXPECT_FALSE(bAnswer) << "the job stopped on Cancel";
    EXPECT_TRUE(bPressed);
    EXPECT_EQ(nStepsDone, 1u);
    EXPECT_NE(jobThread, uiThread);
    EXPECT_FALSE(pContext->GetToolManager()->IsExecutionLocked());
    pContext->Shutdown();
}

}  // namespace
