// Jobs posted from any thread and run by the UI thread in posting order.

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "sys/MainThreadQueue.h"
#include "sys/fcLog.h"

namespace {

// Posts jobs to the one shared MainThreadQueue and checks when, where and in what order they run.
// Post only stores a job; the test's own thread runs the waiting ones by calling ExecutePending
// with the same queue id. The jobs refer to local variables of their test, so each test has to run
// everything it posted before it returns, or a later call would run them on variables that are
// gone.
MainThreadQueue& Queue()
{
    return *MainThreadQueue::GetInstance();
}

int QueueID()
{
    return Queue().GetMainQueueID();
}

}  // namespace

TEST(MainThreadQueueTest, JobsOfSeveralThreadsRunOnTheCallingThreadInPostingOrder)
{
    const int nThreads = 4;
    const int nJobs = 500;
    std::vector<std::pair<int, int>> vRan;  // (thread, job), written by the running thread only
    std::vector<std::thread::id> vRunners;
    std::vector<std::thread> vThreads;
    for (int t = 0; t < nThreads; ++t) {
        vThreads.emplace_back([&, t] {
            for (int i = 0; i < nJobs; ++i) {
                Queue().Post(QueueID(), [&, t, i] {
                    vRan.emplace_back(t, i);
                    vRunners.push_back(std::this_thread::get_id());
                });
            }
        });
    }
    for (std::thread& thread : vThreads) {
        thread.join();
    }
    // All posting threads have been joined, so an empty list proves that no job ran while it was
    // being posted.
    EXPECT_TRUE(vRan.empty());
    Queue().ExecutePending(QueueID());

    ASSERT_EQ(vRan.size(), size_t(nThreads * nJobs));
    std::vector<int> vNext(nThreads, 0);
    for (const auto& ran : vRan) {
        // Jobs of different threads may mix, but each thread's own jobs must run as 0, 1, 2 up to
        // 499.
        EXPECT_EQ(ran.second, vNext[ran.first]++);
    }
    for (const std::thread::id& runner : vRunners) {
        EXPECT_EQ(runner, std::this_thread::get_id());
    }
}

TEST(MainThreadQueueTest, AJobPostedWhileRunningWaitsForTheNextCall)
{
    std::vector<std::string> vRan;
    Queue().Post(QueueID(), [&] {
        vRan.push_back("first");
        Queue().Post(QueueID(), [&] { vRan.push_back("posted by first"); });
    });
    Queue().Post(QueueID(), [&] { vRan.push_back("second"); });

    // This call runs only the two jobs that were waiting when it began. If it also took new ones,
    // a job that posts itself again would keep it from ever returning.
    Queue().ExecutePending(QueueID());
    EXPECT_EQ(vRan, (std::vector<std::string>{"first", "second"}));
    Queue().ExecutePending(QueueID());
    EXPECT_EQ(vRan, (std::vector<std::string>{"first", "second", "posted by first"}));
    Queue().ExecutePending(QueueID());  // nothing pending: nothing runs
    EXPECT_EQ(vRan.size(), 3u);
}

TEST(MainThreadQueueTest, AFailingJobIsLoggedAndTheJobsAfterItStillRun)
{
    std::vector<int> vRan;
    Queue().Post(QueueID(), [&] { vRan.push_back(1); });
    // Calling an empty job throws std::bad_function_call, so it is logged in the same way as the
    // job that throws on purpose below.
    Queue().Post(QueueID(), MainThreadQueue::Job());
    Queue().Post(QueueID(), [&] { vRan.push_back(2); });
    Queue().Post(QueueID(), [] { throw std::runtime_error("icon file vanished"); });
    Queue().Post(QueueID(), [&] { vRan.push_back(3); });

    std::string sBefore;
    fcLog::GetHistory(sBefore);
    testing::internal::CaptureStderr();
    Queue().ExecutePending(QueueID());
    testing::internal::GetCapturedStderr();
    std::string sAfter;
    fcLog::GetHistory(sAfter);

    EXPECT_EQ(vRan, (std::vector<int>{1, 2, 3}));
    const std::string sAdded = sAfter.substr(sBefore.size());
    EXPECT_NE(sAdded.find("[MainThreadQueue::ExecutePending] job failed: bad_function_call"), std::string::npos)
        << sAdded;
    EXPECT_NE(sAdded.find("[MainThreadQueue::ExecutePending] job failed: icon file vanished"), std::string::npos);
}
