// The tool manager's tool jobs and guarded executions: the job manager a
// thread count installs, blocks that throw reaching the error handler, the
// execution lock through the progress-tracking executor, and the context lock.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Core/ToolManParallelJobManager2.h"
#include "ManagerTestUtil.h"
#include "base/IMutex.h"
#include "base/ProgressMonitor.h"
#include "mesh_processing/ParallelJobs.h"

namespace fc {
namespace test {
namespace {

// Blocks that do nothing, except block nThrowAt, which throws.
class ThrowingJob : public xgm::ISimpleBlockJob
{
public:
    // An nThrowAt past the last block index gives a job that runs through without throwing: with 9
    // blocks the indices are 0 to 8, so 99 is never met.
    ThrowingJob(unsigned nBlocks, unsigned nThrowAt) : m_nBlocks(nBlocks), m_nThrowAt(nThrowAt) {}
    unsigned NumBlocks() override { return m_nBlocks; }
    void MakeBlockData(std::shared_ptr<xgm::IBlockData>&) override {}
    void ProcessBlock(xgm::IBlockData*, unsigned nBlock) override
    {
        if (nBlock == m_nThrowAt) {
            throw std::runtime_error("block " + std::to_string(nBlock) + " failed");
        }
    }
    // Set only here, so it tells a run that got as far as finishing from one that stopped at a
    // failed block.
    void Finish(std::vector<std::shared_ptr<xgm::IBlockData>>&) override { bFinished = true; }

    bool bFinished = false;

private:
    unsigned m_nBlocks;
    unsigned m_nThrowAt;
};

TEST(ToolManagerJobsTest, TheThreadCountInstallsTheJobManagerAndReleasesThePreviousOne)
{
    struct
    {
        unsigned nThreads;
        // Thread counts 0 and 1 both expect the single-threaded manager; from 2 up the threaded
        // one must carry exactly the count asked for.
        int nThreaded;  // the threaded manager's thread count, 0 for the single-threaded one
    } cases[] = {{0, 0}, {1, 0}, {2, 2}, {7, 7}};
    ManagerRig rig;
    EXPECT_TRUE(std::dynamic_pointer_cast<xgm::TrivialParallelJobManager>(rig.pManager->GetJobManager()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nThreads);
        // Held weakly, so that the test itself does not keep the old manager alive. It can expire
        // only if SetThreadCount installs a new object and drops the last reference to the old
        // one, even where the kind stays the same, as from 0 to 1 threads.
        const std::weak_ptr<xgm::IParallelJobManager> pPrevious = rig.pManager->GetJobManager();
        rig.pManager->SetThreadCount(c.nThreads);
        EXPECT_TRUE(pPrevious.expired());
        // This strong reference ends with the loop pass; kept any longer, it would stop the next
        // pass from seeing the manager expire.
        const auto pThreaded = std::dynamic_pointer_cast<ToolManParallelJobManager2>(rig.pManager->GetJobManager());
        if (c.nThreaded == 0) {
            EXPECT_FALSE(pThreaded);
            EXPECT_TRUE(std::dynamic_pointer_cast<xgm::TrivialParallelJobManager>(rig.pManager->GetJobManager()));
        } else {
            ASSERT_TRUE(pThreaded);
            EXPECT_EQ(c.nThreaded, pThreaded->GetThreadCount());
        }
    }
}

TEST(ToolManagerJobsTest, ABlockThatThrowsReachesTheErrorHandlerAndTheNextJobRuns)
{
    ManagerRig rig;
    rig.pManager->SetThreadCount(3);
    ThrowingJob failing(9, 4);
    // The exception must come back as a false result and a report: one that left a worker thread
    // uncaught would end the whole test program.
    EXPECT_FALSE(rig.pManager->GetJobManager()->RunJob(&failing, nullptr));
    EXPECT_FALSE(failing.bFinished);
    EXPECT_EQ(std::vector<std::string>{"exception ToolManParallelJobManager2::RunJob: block 4 failed"},
              rig.pErrors->vReports);

    // The same manager instance runs this job, so the failed run must leave it usable. The report
    // count below stays at 1, the one from the first job.
    ThrowingJob sound(9, 99);
    EXPECT_TRUE(rig.pManager->GetJobManager()->RunJob(&sound, nullptr));
    EXPECT_TRUE(sound.bFinished);
    EXPECT_EQ(1u, rig.pErrors->vReports.size());
}

// Runs the function on the calling thread and notes whether the manager
// reported a guarded execution meanwhile.
class LockNotingExecutor : public ToolManager::IProgressTrackingExecutor
{
public:
    explicit LockNotingExecutor(ToolManager& manager) : m_Manager(manager) {}
    bool ExecuteBoolFunction(std::function<bool()> function, bool) override
    {
        // Sampled before the function runs, so the lock must already be held when the manager
        // hands the function over.
        vLockedInside.push_back(m_Manager.IsExecutionLocked());
        return function();
    }
    void ExecuteFunction(std::function<void()> function, bool) override
    {
        vLockedInside.push_back(m_Manager.IsExecutionLocked());
        function();
    }
    std::vector<bool> vLockedInside;

private:
    ToolManager& m_Manager;
};

TEST(ToolManagerJobsTest, GuardedExecutionsLockOnlyThroughTheProgressTrackingExecutor)
{
    ManagerRig rig;
    xgm::IExectionController& controller = *rig.pManager;
    // The lambda's answer is the return value, so true shows both that it ran and that no lock was
    // held while it did.
    EXPECT_TRUE(controller.ExecuteBoolFunction([&] { return !rig.pManager->IsExecutionLocked(); }, true))
        << "without an executor the function runs at once, unlocked";

    LockNotingExecutor executor(*rig.pManager);
    rig.pManager->SetProgressTrackingExecutor(&executor);
    // A false answer has to come back through the executor unchanged.
    EXPECT_FALSE(controller.ExecuteBoolFunction([] { return false; }, true));
    int nRuns = 0;
    controller.ExecuteFunction([&] { ++nRuns; }, false);
    EXPECT_EQ(1, nRuns);
    EXPECT_EQ((std::vector<bool>{true, true}), executor.vLockedInside);
    EXPECT_FALSE(rig.pManager->IsExecutionLocked());
    rig.pManager->WaitForExecution();
    // The manager was given a plain pointer, and the executor, declared after the rig, is
    // destroyed before it. Clearing the pointer keeps the manager from outliving what it points
    // to.
    rig.pManager->SetProgressTrackingExecutor(nullptr);
}

// A monitor that only counts the job's reports, from any thread.
class CountingMonitor : public xgm::ProgressMonitor
{
public:
    void SetStepCount(unsigned) override {}
    void SetCurrentStep(unsigned) override { ++nReports; }
    void SetTextArgs(const std::vector<std::string>&) override {}
    void SetTextArgs(unsigned, unsigned) override {}
    void SetText(const std::string&) override {}
    // Atomic because the worker increments it while the calling thread polls it.
    std::atomic<int> nReports{0};
};

// Runs progress jobs as the application's display does: on a worker thread
// of its own, with its monitor, while the calling thread presses Cancel once
// the job has reported.
class WorkerDisplay : public ToolManager::IProgressTrackingExecutor
{
public:
    explicit WorkerDisplay(ToolManager& manager) : m_Manager(manager) {}
    bool ExecuteBoolFunction(std::function<bool()> function, bool) override { return function(); }
    void ExecuteFunction(std::function<void()> function, bool) override { function(); }
    bool ExecuteProgressJob(std::function<bool(xgm::ProgressMonitor*)> job, bool) override
    {
        CountingMonitor monitor;
        bool bAnswer = true;
        // The worker refers to the job, the monitor and bAnswer on this stack frame, so it must be
        // joined before the function returns.
        std::thread worker([&] { bAnswer = job(&monitor); });
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The deadline keeps a job that never reports from hanging the test; the loop then gives
        // up and cancels anyway.
        while (monitor.nReports.load() == 0 && std::chrono::steady_clock::now() < end) {
            std::this_thread::yield();
        }
        // Read before Cancel, while the job is still looping on the worker.
        bLockedWhileRunning = m_Manager.IsExecutionLocked();
        monitor.Cancel();
        // Joining also makes the worker's write to the plain bAnswer visible here, and the report
        // count read next is final.
        worker.join();
        nReports = monitor.nReports.load();
        return bAnswer;
    }
    bool bLockedWhileRunning = false;
    int nReports = 0;

private:
    ToolManager& m_Manager;
};

TEST(ToolManagerJobsTest, AProgressJobOnTheDisplaysWorkerStopsWhenItsMonitorIsCancelled)
{
    ManagerRig rig;
    WorkerDisplay display(*rig.pManager);
    rig.pManager->SetProgressTrackingExecutor(&display);
    std::vector<int> vDone;
    const bool bAnswer = rig.pManager->ExecuteProgressJob(
        [&](xgm::ProgressMonitor* pMonitor) {
            // If the cancel never arrives, the job ends by itself after ten seconds and answers
            // true, which fails the test instead of hanging it.
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            for (int k = 0; std::chrono::steady_clock::now() < end; ++k) {
                // The check comes before the work, so each stored k is followed by its report even
                // if Cancel lands between the two. Cancelled during k = 2, the job still reports
                // it and stops at k = 3 with three entries and three reports.
                if (pMonitor->IsCancelled()) {
                    return false;
                }
                vDone.push_back(k);
                pMonitor->SetCurrentStep(unsigned(k));
            }
            return true;
        },
        true);
    EXPECT_FALSE(bAnswer);
    EXPECT_TRUE(display.bLockedWhileRunning);
    // Only a lower bound: the worker may get through many more steps before Cancel reaches it.
    EXPECT_GE(display.nReports, 1);
    EXPECT_EQ(int(vDone.size()), display.nReports) << "the job stopped at its next check";
    EXPECT_FALSE(rig.pManager->IsExecutionLocked());
    rig.pManager->SetProgressTrackingExecutor(nullptr);
}

TEST(ToolManagerJobsTest, TheContextLockIsTheContextsMutex)
{
    ManagerRig rig;
    const auto pMutex = std::make_shared<CountingMutex>();
    rig.pContext->SetMutex(pMutex);
    xgm::IExectionController& controller = *rig.pManager;
    controller.LockContext();
    EXPECT_EQ(1, pMutex->nLocks);
    EXPECT_EQ(0, pMutex->nUnlocks);
    controller.UnlockContext();
    EXPECT_EQ(1, pMutex->nUnlocks);

    // A manager without a context locks nothing.
    auto pLoose = std::make_shared<ToolManager>();
    pLoose->LockContext();
    pLoose->UnlockContext();
    // Still 1 from the first manager, so the one without a context did not reach this mutex.
    EXPECT_EQ(1, pMutex->nLocks);
}

}  // namespace
}  // namespace test
}  // namespace fc
