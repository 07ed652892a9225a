// The threaded job manager of the tool framework: how blocks are split into
// ranges, progress and abort, blocks that throw, idle threads that sleep,
// workers that stop when the manager goes, the library's block jobs giving
// the same bits as on the calling thread; and the tool manager's execution
// lock.

#include <gtest/gtest.h>

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Core/ToolExecutionLock.h"
#include "Core/ToolManParallelJobManager2.h"
#include "SamplingTestUtil.h"
#include "base/BinarySerializer.h"
#include "mesh/core/MeshIndexUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshPointSampler.h"
#include "mesh_processing/MeshRefinement.h"
#include "mesh_processing/MinDistances.h"
#include "platform/DebugOutput.h"

namespace fc {
namespace test {
namespace {

// The longest a test waits for another thread.
constexpr std::chrono::seconds kPatience(20);

// A flag that threads wait on, each for at most kPatience.
class Gate
{
public:
    void Open()
    {
        // The gate opens once and stays open: nothing resets m_bOpen, so a Wait that starts after
        // Open returns at once. Setting the flag under the mutex keeps a waiter from missing the
        // change between its check and its sleep.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_bOpen = true;
        m_Opened.notify_all();
    }
    void Wait()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        // The result of wait_for is dropped on purpose of flow: after kPatience the thread simply
        // goes on, so a gate that is not opened shows up as failed expectations and not as a
        // hanging test.
        m_Opened.wait_for(lock, kPatience, [this] { return m_bOpen; });
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Opened;
    bool m_bOpen = false;
};

// The blocks one block data saw, in order, and the thread that ran them.
struct RangeData : public xgm::IBlockData
{
    // Written without a lock, because one block data is filled by one worker. For an empty range
    // this stays empty and the thread id keeps its default value, which names no thread.
    std::vector<unsigned> vBlocks;
    std::thread::id thread;
};

// A job that records which block data processed which blocks on which
// thread, and what reached Finish. OnBlock runs before each block is recorded
// (it may wait or throw).
class RecordingJob : public xgm::ISimpleBlockJob
{
public:
    // One counter per block, so a block that ran twice or not at all can be told from one that ran
    // once. The counters are atomic because tests also read them while workers are still running.
    explicit RecordingJob(unsigned nBlocks) : m_nBlocks(nBlocks), m_pHits(new std::atomic<int>[nBlocks]())
    {
        for (unsigned i = 0; i < nBlocks; ++i) {
            m_pHits[i] = 0;
        }
    }

    void Begin() override
    {
        ++nBegins;
        beginThread = std::this_thread::get_id();
    }
    unsigned NumBlocks() override { return m_nBlocks; }
    void MakeBlockData(std::shared_ptr<xgm::IBlockData>& pData) override
    {
        // Throws before pData is set and before nDataMade is counted, so the counter holds just
        // the block data that was really made.
        if (bMakeDataThrows) {
            throw std::runtime_error("no block data");
        }
        pData = std::make_shared<RangeData>();
        ++nDataMade;
    }
    void ProcessBlock(xgm::IBlockData* pData, unsigned nBlock) override
    {
        // Runs ahead of the bookkeeping below: a block whose hook throws is not counted, and one
        // whose hook waits is not counted until it goes on. The idle test relies on this to see 5
        // blocks done while block 0 is held.
        if (onBlock) {
            onBlock(nBlock);
        }
        auto& range = static_cast<RangeData&>(*pData);
        range.vBlocks.push_back(nBlock);
        range.thread = std::this_thread::get_id();
        ++m_pHits[nBlock];
    }
    void Finish(std::vector<std::shared_ptr<xgm::IBlockData>>& vData) override
    {
        ++nFinishes;
        finishThread = std::this_thread::get_id();
        // Copies each block data, so the ranges can still be checked after the manager has let go
        // of the originals. Empty ones are copied too, and every pointer handed in must be
        // non-null.
        for (const auto& pData : vData) {
            vFinished.push_back(*std::static_pointer_cast<RangeData>(pData));
        }
    }

    int Hits(unsigned nBlock) const { return m_pHits[nBlock].load(); }
    bool EveryBlockOnce() const
    {
        // With no blocks the loop does not run and the answer is true, which is what the cases
        // with zero blocks expect.
        for (unsigned i = 0; i < m_nBlocks; ++i) {
            if (Hits(i) != 1) {
                return false;
            }
        }
        return true;
    }
    int BlocksProcessed() const
    {
        // A sum of hits, not of distinct blocks. It may be called while the job runs and then
        // gives a count that can already be out of date.
        int n = 0;
        for (unsigned i = 0; i < m_nBlocks; ++i) {
            n += Hits(i);
        }
        return n;
    }
    // (first block, block count) of every non-empty block data that reached
    // Finish, sorted, and the number of empty ones.
    std::vector<std::pair<unsigned, size_t>> FinishedRanges(size_t& nEmpty) const
    {
        // Only the first block and the size are taken, so blocks 3, 4, 5 give (3, 3). That the
        // blocks in between follow one another without gaps is not checked here; JobRangesTest
        // does that on vFinished.
        std::vector<std::pair<unsigned, size_t>> v;
        nEmpty = 0;
        for (const RangeData& range : vFinished) {
            if (range.vBlocks.empty()) {
                ++nEmpty;
            } else {
                v.emplace_back(range.vBlocks.front(), range.vBlocks.size());
            }
        }
        // Sorting by first block makes the result independent of the order in which the block data
        // was handed to Finish.
        std::sort(v.begin(), v.end());
        return v;
    }

    // May be empty, in which case blocks are just recorded. Several workers call it at the same
    // time, so whatever it captures must stand that.
    std::function<void(unsigned)> onBlock;
    bool bMakeDataThrows = false;
    std::atomic<int> nBegins{0};
    std::atomic<int> nDataMade{0};
    std::atomic<int> nFinishes{0};
    std::thread::id beginThread;
    std::thread::id finishThread;
    std::vector<RangeData> vFinished;

private:
    unsigned m_nBlocks;
    std::unique_ptr<std::atomic<int>[]> m_pHits;
};

// ---- ranges -----------------------------------------------------------------------------------

struct RangeCase
{
    // Also becomes the last part of the test's name, so it must be unique in the table and made of
    // letters and digits.
    const char* pName;
    int nThreads;
    unsigned nBlocks;
    std::vector<std::pair<unsigned, size_t>> vRanges;  // non-empty ranges: (first, count)
    size_t nEmpty;                                     // empty ranges that still hand in data
    bool bOnWorkers;                                   // false: everything on the calling thread
};

// Lets a failing test print the case by its name; without it the test library would dump the bytes
// of the struct.
std::ostream& operator<<(std::ostream& out, const RangeCase& c) { return out << c.pName; }

class JobRangesTest : public ::testing::TestWithParam<RangeCase>
{
};

TEST_P(JobRangesTest, EachWorkerTakesOneContiguousRangeWithOneBlockData)
{
    const RangeCase& c = GetParam();
    ToolManParallelJobManager2 manager(c.nThreads);
    RecordingJob job(c.nBlocks);
    // The null progress function means that nobody is asked during the job. RunJob must have
    // returned from all work by the time the checks below read the job's plain members.
    ASSERT_TRUE(manager.RunJob(&job, nullptr));

    EXPECT_TRUE(job.EveryBlockOnce());
    EXPECT_EQ(1, job.nBegins.load());
    EXPECT_EQ(1, job.nFinishes.load());
    // Begin and Finish belong to the calling thread even when the blocks run on workers, so a job
    // may touch unshared state in both.
    EXPECT_EQ(std::this_thread::get_id(), job.beginThread);
    EXPECT_EQ(std::this_thread::get_id(), job.finishThread);
    size_t nEmpty = 0;
    EXPECT_EQ(c.vRanges, job.FinishedRanges(nEmpty));
    EXPECT_EQ(c.nEmpty, nEmpty);
    // Each block data that was made reaches Finish, the empty ones included.
    EXPECT_EQ(static_cast<int>(job.vFinished.size()), job.nDataMade.load());
    for (const RangeData& range : job.vFinished) {
        for (size_t i = 1; i < range.vBlocks.size(); ++i) {
            EXPECT_EQ(range.vBlocks[i - 1] + 1, range.vBlocks[i]) << "blocks of one worker in order";
        }
        // An empty range has no thread to compare, since the id is set only when a block is
        // processed.
        if (!range.vBlocks.empty()) {
            EXPECT_EQ(c.bOnWorkers, range.thread != std::this_thread::get_id());
        }
    }
    // All workers are started even if some get no blocks: two blocks on two threads fill one
    // range, yet the count is 2. A job that runs on the caller starts none.
    EXPECT_EQ(c.bOnWorkers ? c.nThreads : 0, manager.GetWorkerCount());
}

// The expected ranges fit a length of nBlocks / nThreads + 1 with integer division, the later
// ranges taking what is left. Ten blocks on four threads: 10 / 4 + 1 = 3, so 3, 3, 3 and 1. Eight
// blocks: again 3, so 3, 3, 2 and 0. With fewer blocks than threads, or fewer than two threads,
// the caller does everything with a single block data, even when there are no blocks.
const RangeCase kRangeCases[] = {
    {"TenBlocksOnFour", 4, 10, {{0, 3}, {3, 3}, {6, 3}, {9, 1}}, 0, true},
    {"EightBlocksOnFourLeaveTheLastRangeEmpty", 4, 8, {{0, 3}, {3, 3}, {6, 2}}, 1, true},
    {"FourBlocksOnFour", 4, 4, {{0, 2}, {2, 2}}, 2, true},
    {"TwoBlocksOnTwo", 2, 2, {{0, 2}}, 1, true},
    {"ThreeBlocksOnFourRunOnTheCaller", 4, 3, {{0, 3}}, 0, false},
    {"OneThreadRunsOnTheCaller", 1, 10, {{0, 10}}, 0, false},
    {"NoThreadsRunOnTheCaller", 0, 5, {{0, 5}}, 0, false},
    {"NoBlocks", 4, 0, {}, 1, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, JobRangesTest, ::testing::ValuesIn(kRangeCases),
                         [](const ::testing::TestParamInfo<RangeCase>& info) { return info.param.pName; });

// Many small jobs around the thread count, on one manager whose workers
// stay between jobs.
TEST(JobManagerTest, ManyJobsAroundTheThreadCountProcessEveryBlockOnce)
{
    for (int nThreads : {2, 3, 4}) {
        ToolManParallelJobManager2 manager(nThreads);
        for (int nRound = 0; nRound < 100; ++nRound) {
            // For two threads this runs 0 to 5 blocks, so each round goes from jobs on the caller
            // to jobs on the workers, with empty last ranges among them.
            for (unsigned nBlocks = 0; nBlocks <= 2 * static_cast<unsigned>(nThreads) + 1; ++nBlocks) {
                // The job lives for one turn of the loop, so a worker that still used it after
                // RunJob returned would touch a dead object.
                RecordingJob job(nBlocks);
                ASSERT_TRUE(manager.RunJob(&job, nullptr)) << nThreads << " threads, " << nBlocks << " blocks";
                ASSERT_TRUE(job.EveryBlockOnce()) << nThreads << " threads, " << nBlocks << " blocks";
                ASSERT_EQ(1, job.nFinishes.load());
            }
        }
        // The same workers served all rounds; none were added from job to job.
        EXPECT_EQ(nThreads, manager.GetWorkerCount());
    }
}

// ---- progress and abort ---------------------------------------------------------------------

TEST(JobManagerTest, ProgressThatAlwaysGoesOnSeesTheBlockCountAndEndsInFinish)
{
    ToolManParallelJobManager2 manager(4);
    RecordingJob job(400);
    Gate gate;
    // Holds every block until progress has been asked once. Otherwise the workers could be through
    // before the first question, and vCalls might stay empty.
    job.onBlock = [&gate](unsigned) { gate.Wait(); };
    std::vector<std::pair<unsigned, unsigned>> vCalls;
    const xgm::JobProgressFunction progress = [&](unsigned nDone, unsigned nCount) {
        // vCalls has no lock, so the progress function must not be called from two threads at
        // once.
        vCalls.emplace_back(nDone, nCount);
        gate.Open();
        return true;
    };
    ASSERT_TRUE(manager.RunJob(&job, &progress));
    EXPECT_TRUE(job.EveryBlockOnce());
    // 400 / 4 + 1 = 101, which gives ranges of 101, 101, 101 and 97 blocks: one block data from
    // each worker.
    EXPECT_EQ(4u, job.vFinished.size());
    ASSERT_FALSE(vCalls.empty());
    for (size_t i = 0; i < vCalls.size(); ++i) {
        EXPECT_EQ(400u, vCalls[i].second);
        EXPECT_LE(vCalls[i].first, 400u);
        if (i > 0) {
            // The count may stay the same between two calls but must not fall. No call is required
            // to report the full 400.
            EXPECT_GE(vCalls[i].first, vCalls[i - 1].first);
        }
    }
}

// Every worker is held at its first block until the progress function has
// answered false once and is asked again; from then on it answers true.
TEST(JobManagerTest, AFalseProgressAnswerAbortsEveryWorkerAndSkipsFinish)
{
    ToolManParallelJobManager2 manager(4);
    RecordingJob job(40);
    Gate gate;
    job.onBlock = [&gate](unsigned) { gate.Wait(); };
    int nCalls = 0;
    const xgm::JobProgressFunction progress = [&](unsigned, unsigned) {
        // The first answer asks for the abort while the gate is still shut, so no worker can have
        // finished a block by then. The gate opens only on the second question, which means that
        // RunJob has to keep asking while it waits for the workers to stop.
        if (++nCalls == 1) {
            return false;
        }
        gate.Open();
        return true;
    };
    xgm::DebugOutputCapture capture;
    EXPECT_FALSE(manager.RunJob(&job, &progress));
    EXPECT_EQ(0, job.nFinishes.load());
    // With 40 / 4 + 1 = 11 blocks to a range, the workers are held in blocks 0, 11, 22 and 33.
    // Each completes that block, then sees the abort before taking the next one.
    EXPECT_EQ(4, job.BlocksProcessed()) << "each worker stops after the block it was in";
    // The second number is one past the end of the range: 0-11 stands for blocks 0 to 10. The
    // comparison is exact, so the lines must come in thread order, whichever worker stopped first.
    EXPECT_EQ("Aborting thread 0, 0-11\nAborting thread 1, 11-22\nAborting thread 2, 22-33\n"
              "Aborting thread 3, 33-40\n",
              capture.Text());

    // An abort must not carry over to the next job. The same progress function can be used again,
    // because nCalls is past 1 by now and it answers true.
    RecordingJob next(40);
    EXPECT_TRUE(manager.RunJob(&next, &progress));
    EXPECT_TRUE(next.EveryBlockOnce());
}

TEST(JobManagerTest, AProgressFunctionThatThrowsStopsTheWorkersBeforeTheExceptionLeaves)
{
    ToolManParallelJobManager2 manager(3);
    // On the heap, so that it can be freed while the manager and its workers are still alive.
    auto pJob = std::make_unique<RecordingJob>(30);
    Gate gate;
    pJob->onBlock = [&gate](unsigned) { gate.Wait(); };
    // The return type has to be written out: a body that only throws would be deduced as void,
    // which does not convert to a function returning bool. The gate is opened before the throw, so
    // the held workers can go on and RunJob can wait for them.
    const xgm::JobProgressFunction progress = [&](unsigned, unsigned) -> bool {
        gate.Open();
        throw std::bad_function_call();
    };
    EXPECT_THROW(manager.RunJob(pJob.get(), &progress), std::bad_function_call);
    EXPECT_EQ(0, pJob->nFinishes.load());
    // No worker may touch the job once the exception is out (the sanitizers
    // watch the freed job).
    pJob.reset();

    // The manager stays usable after the exception, with no leftover stop request that would cut
    // this job short.
    RecordingJob next(30);
    EXPECT_TRUE(manager.RunJob(&next, nullptr));
    EXPECT_TRUE(next.EveryBlockOnce());
}

// ---- blocks that throw -------------------------------------------------------------------------

struct ThrowCase
{
    const char* pName;
    unsigned nBlocks;  // 3 runs on the calling thread, 40 on the workers
    bool bMakeDataThrows;
    // Null when either of two messages may be the one reported.
    const char* pText;
};

std::ostream& operator<<(std::ostream& out, const ThrowCase& c) { return out << c.pName; }

class JobErrorTest : public ::testing::TestWithParam<ThrowCase>
{
};

TEST_P(JobErrorTest, FailsTheJobReachesTheErrorFunctionAndTheNextJobRuns)
{
    const ThrowCase& c = GetParam();
    ToolManParallelJobManager2 manager(4);
    std::vector<std::string> vReported;
    // vReported is filled without a lock, so the error function must not be called by two workers
    // at the same time.
    manager.SetErrorFunction([&vReported](const std::string& s) { vReported.push_back(s); });

    RecordingJob job(c.nBlocks);
    job.bMakeDataThrows = c.bMakeDataThrows;
    job.onBlock = [](unsigned nBlock) {
        // With 3 blocks only block 1 exists to throw. With 40 blocks on four workers, block 1 lies
        // in the range 0-11 and block 25 in 22-33, so two workers can fail in one job, and which
        // is reported depends on timing.
        if (nBlock == 1 || nBlock == 25) {
            throw std::runtime_error("block " + std::to_string(nBlock) + " failed");
        }
    };
    xgm::DebugOutputCapture capture;
    EXPECT_FALSE(manager.RunJob(&job, nullptr));
    EXPECT_EQ(0, job.nFinishes.load());
    // Must hold even when all the workers throw, as they may when no block data can be made.
    ASSERT_EQ(1u, vReported.size()) << "one report per job";
    if (c.pText != nullptr) {
        EXPECT_EQ(c.pText, vReported[0]);
    } else {
        EXPECT_TRUE(vReported[0] == "block 1 failed" || vReported[0] == "block 25 failed") << vReported[0];
    }
    // The message goes to the debug output as well as to the error function.
    EXPECT_NE(std::string::npos, capture.Text().find(vReported[0])) << capture.Text();

    RecordingJob next(c.nBlocks);
    EXPECT_TRUE(manager.RunJob(&next, nullptr));
    EXPECT_TRUE(next.EveryBlockOnce());
    // Still the one report from the failed job; the successful one adds nothing.
    EXPECT_EQ(1u, vReported.size());
}

const ThrowCase kThrowCases[] = {
    {"ABlockOnTheCaller", 3, false, "block 1 failed"},
    {"BlocksOnWorkers", 40, false, nullptr},
    {"BlockDataOnTheCaller", 3, true, "no block data"},
    {"BlockDataOnWorkers", 40, true, "no block data"},
};

INSTANTIATE_TEST_SUITE_P(Cases, JobErrorTest, ::testing::ValuesIn(kThrowCases),
                         [](const ::testing::TestParamInfo<ThrowCase>& info) { return info.param.pName; });

// ---- workers' lifetime ------------------------------------------------------------------------

// Counts the worker threads that have ended: each thread that ran a block
// holds one, whose destructor runs as the thread exits. It ends slowly, so
// that a release that does not wait for its threads returns before they end.
std::atomic<int> g_nEndedThreads{0};
struct ThreadEndMark
{
    ~ThreadEndMark()
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ++g_nEndedThreads;
    }
};

TEST(JobManagerTest, ReleasingTheManagerStopsAndJoinsItsWorkers)
{
    // The counter is global, so a repeated run in the same process would otherwise start from the
    // earlier total.
    g_nEndedThreads = 0;
    {
        auto pManager = MakeToolJobManager(4);
        RecordingJob job(40);
        job.onBlock = [](unsigned) {
            // Constructed when a thread first gets here and destroyed when that thread exits, so a
            // worker counts once however many blocks it runs.
            thread_local ThreadEndMark mark;
            (void)mark;
        };
        ASSERT_TRUE(pManager->RunJob(&job, nullptr));
        EXPECT_EQ(0, g_nEndedThreads.load()) << "workers wait for the next job";
    }
    // All four workers hold a mark, because 40 blocks give each of them a non-empty range (11, 11,
    // 11 and 7). With eight blocks the fourth range would be empty and only three would be
    // counted.
    EXPECT_EQ(4, g_nEndedThreads.load()) << "every worker ended before the manager was gone";
}

// The processor time the threads of the clocks have used so far.
std::chrono::nanoseconds ProcessorTime(const std::vector<clockid_t>& vClocks)
{
    std::chrono::nanoseconds total(0);
    for (clockid_t clock : vClocks) {
        timespec ts{};
        // Works only while the thread behind the clock still exists, so callers must drop the
        // clock of a thread that has been joined.
        EXPECT_EQ(0, clock_gettime(clock, &ts));
        total += std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
    }
    return total;
}

clockid_t ThisThreadsClock()
{
    // This clock counts the processor time of the calling thread alone, and other threads may read
    // it, so the test can measure a thread that is asleep.
    clockid_t clock{};
    EXPECT_EQ(0, pthread_getcpuclockid(pthread_self(), &clock));
    return clock;
}

// Threads with nothing to do wait without polling: the workers that are done
// while one block still holds the job, the caller waiting for it, and every
// worker between jobs use a few milliseconds of processor time between them
// in a third of a second (a loop that polls or yields would use most of it).
TEST(JobManagerTest, IdleWorkersAndTheWaitingCallerSleep)
{
    // The limit is for the sum over all measured threads. A single thread that spun through the
    // wait could use about 300 ms by itself, ten times what is allowed.
    constexpr std::chrono::milliseconds kIdle(300), kMostUsed(30);
    auto pManager = MakeToolJobManager(4);
    // Ranges 0-3, 3-6, 6-8 and an empty one; block 0 waits for the gate.
    RecordingJob job(8);
    std::mutex mutex;
    std::vector<std::thread::id> vSeen;
    std::vector<clockid_t> vWorkers;
    Gate started, release;
    job.onBlock = [&](unsigned nBlock) {
        {
            // Each worker registers its clock at its first block. The lock ends before the wait on
            // the gate below; held across it, the lock would stop the other workers from getting
            // through their blocks.
            std::lock_guard<std::mutex> lock(mutex);
            if (std::find(vSeen.begin(), vSeen.end(), std::this_thread::get_id()) == vSeen.end()) {
                vSeen.push_back(std::this_thread::get_id());
                vWorkers.push_back(ThisThreadsClock());
            }
        }
        if (nBlock == 0) {
            started.Open();
            release.Wait();
        }
    };
    std::atomic<clockid_t> callerClock{};
    std::atomic<bool> bCallerReady{false};
    bool bFinished = false;
    // RunJob blocks its caller, so it runs on a thread of its own and the test thread stays free
    // to measure. bFinished is a plain bool and may be read only after the join.
    std::thread caller([&] {
        callerClock = ThisThreadsClock();
        // Set after callerClock, so whoever sees it true also reads a valid clock.
        bCallerReady = true;
        bFinished = pManager->RunJob(&job, nullptr);
    });
    // However the test leaves, the held block goes on and the caller ends.
    struct Ending
    {
        Gate& release;
        std::thread& caller;
        ~Ending()
        {
            // The gate has to open before the join, since the caller sits in RunJob until block 0
            // is done. On the normal path the thread is already joined, hence the check; after an
            // early return from an ASSERT, destroying a joinable thread would end the process.
            release.Open();
            if (caller.joinable()) {
                caller.join();
            }
        }
    } ending{release, caller};
    started.Wait();
    // Blocks 3-7 of the two other workers done; 1 and 2 wait behind block 0.
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    // The five blocks are 3, 4, 5 and 6, 7. Block 0 is counted only after its hook returns, so the
    // total cannot pass 5 while the gate is shut. The deadline turns a stuck manager into a
    // failure.
    while ((job.BlocksProcessed() < 5 || !bCallerReady) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(5, job.BlocksProcessed());
    std::vector<clockid_t> vClocks;
    {
        std::lock_guard<std::mutex> lock(mutex);
        vClocks = vWorkers;
    }
    // The fourth worker has an empty range and does not run the hook, so its clock is not among
    // these.
    ASSERT_EQ(3u, vClocks.size()) << "the three workers with blocks";
    vClocks.push_back(callerClock.load());
    // Taken as a starting value, so the time spent on starting up and on the blocks before this
    // point does not count.
    const auto duringJob = ProcessorTime(vClocks);
    std::this_thread::sleep_for(kIdle);
    EXPECT_LT(ProcessorTime(vClocks) - duringJob, kMostUsed) << "workers done and the caller, one block held";
    release.Open();
    caller.join();
    EXPECT_TRUE(bFinished);
    EXPECT_TRUE(job.EveryBlockOnce());

    // Removes the caller's clock, which was added last. That thread has ended and its clock can no
    // longer be read.
    vClocks.pop_back();
    const auto betweenJobs = ProcessorTime(vClocks);
    std::this_thread::sleep_for(kIdle);
    EXPECT_LT(ProcessorTime(vClocks) - betweenJobs, kMostUsed) << "workers between jobs";
}

TEST(JobManagerTest, TheThreadCountChoosesTheManager)
{
    for (unsigned n : {0u, 1u}) {
        EXPECT_TRUE(std::dynamic_pointer_cast<xgm::TrivialParallelJobManager>(MakeToolJobManager(n))) << n;
    }
    // The cast gives null for any other kind of manager, which the next line turns into a failure.
    const auto pTwo = std::dynamic_pointer_cast<ToolManParallelJobManager2>(MakeToolJobManager(2));
    ASSERT_TRUE(pTwo);
    EXPECT_EQ(2, pTwo->GetThreadCount());
    EXPECT_EQ(0, pTwo->GetWorkerCount()) << "workers come with the first job of at least two blocks";
    // One block is fewer than the two threads, so it runs on the caller and no worker is started.
    RecordingJob one(1);
    ASSERT_TRUE(pTwo->RunJob(&one, nullptr));
    EXPECT_EQ(0, pTwo->GetWorkerCount());
    RecordingJob two(2);
    ASSERT_TRUE(pTwo->RunJob(&two, nullptr));
    EXPECT_EQ(2, pTwo->GetWorkerCount());
}

// ---- the library's block jobs ------------------------------------------------------------------

std::vector<unsigned char> MeshBytes(const xgm::VFTriangleMesh& mesh)
{
    // Comparing the stored bytes catches a difference in the last bit of a coordinate as well as
    // one in the order of vertices or triangles.
    xgm::BinarySerializer s;
    EXPECT_TRUE(mesh.Store(s));
    return s.GetBuffer();
}

std::shared_ptr<xgm::GSurface> Sphere(const Wm4::Vector3f& vCenter, float fRadius, int nStacks, int nSlices)
{
    auto* pMesh = new xgm::VFTriangleMesh();
    samplingtest::AddSphere(*pMesh, vCenter, fRadius, nStacks, nSlices);
    return std::make_shared<xgm::GSurface>(pMesh, nullptr, true);
}

TEST(JobManagerLibraryTest, RemeshingGivesTheSameMeshWithOneAndFourWorkers)
{
    xgm::TrivialParallelJobManager trivial;
    ToolManParallelJobManager2 threaded(4);
    std::vector<unsigned char> vResults[2];
    for (int m = 0; m < 2; ++m) {
        xgm::VFTriangleMesh mesh;
        samplingtest::AddSphere(mesh, Wm4::Vector3f(0, 0, 0), 1.0f, 12, 16);
        // Walks a copy of the vertex ids, so the loop does not depend on the mesh's own iterators
        // while vertices change. Each vertex is scaled by 0.9 to 1.1 depending on its id alone: id
        // 0 stays put, id 1 is scaled by 1 + 0.1 * sin(3), about 1.014. Both runs therefore start
        // from the same uneven mesh.
        for (unsigned vID : std::vector<unsigned>(mesh.VerticesBegin(), mesh.VerticesEnd())) {
            mesh.SetVertex(vID, mesh.GetVertexRef(vID) * (1.0f + 0.1f * std::sin(3.0f * static_cast<float>(vID))));
        }
        xgm::MeshRefinement refine;
        refine.Initialize(&mesh, nullptr);
        // The two managers are unrelated pointer types to the conditional operator, so one side is
        // cast to the shared interface and the other then converts to it.
        refine.SetJobManager(m == 0 ? static_cast<xgm::IParallelJobManager*>(&trivial) : &threaded);
        refine.SetROI(std::vector<unsigned>(mesh.TrianglesBegin(), mesh.TrianglesEnd()), false);
        refine.SetEdgeLengthRange(0.1f, 0.3f);
        refine.SetSmoothingAlpha(0.5f);
        // Each step works on the result of the one before, so a small difference in an early step
        // would carry on into the final bytes.
        for (int nStep = 0; nStep < 4; ++nStep) {
            refine.RefineStep(nullptr);
        }
        vResults[m] = MeshBytes(mesh);
    }
    EXPECT_EQ(vResults[0], vResults[1]);
}

TEST(JobManagerLibraryTest, MinimumDistancesAreTheSameWithOneAndFourWorkers)
{
    const auto pA = Sphere(Wm4::Vector3f(0, 0, 0), 1.0f, 20, 30);
    // The centres are about 2.53 apart and the radii add up to 2.2, so the ideal spheres leave a
    // gap of about 0.33. The different resolutions give the two meshes different element counts.
    const auto pB = Sphere(Wm4::Vector3f(2.5f, 0.4f, 0.1f), 1.2f, 14, 18);
    xgm::TrivialParallelJobManager trivial;
    ToolManParallelJobManager2 threaded(4);
    xgm::MinDistances one;
    xgm::MinDistances four;
    one.SetSurfaces(pA, pB);
    four.SetSurfaces(pA, pB);
    one.ComputeVertexDistances(&trivial);
    one.ComputeEdgeDistances(&trivial);
    one.ComputeTriangleDistances(&trivial);
    four.ComputeVertexDistances(&threaded);
    four.ComputeEdgeDistances(&threaded);
    four.ComputeTriangleDistances(&threaded);
    auto Same = [](const auto& a, const auto& b) {
        if (a.size() != b.size()) {
            return false;
        }
        for (size_t i = 0; i < a.size(); ++i) {
            // Exact comparison, with no tolerance. The triangle is checked too, so a tie between
            // equally near triangles must be settled the same way however the blocks are split.
            if (a[i].fDistance != b[i].fDistance || a[i].nTriangle != b[i].nTriangle) {
                return false;
            }
        }
        return true;
    };
    // Two empty lists would count as the same, so at least the vertex distances must be there.
    ASSERT_FALSE(one.vDistancesV.empty());
    EXPECT_TRUE(Same(one.vDistancesV, four.vDistancesV));
    EXPECT_TRUE(Same(one.vDistancesE, four.vDistancesE));
    EXPECT_TRUE(Same(one.vDistancesT, four.vDistancesT));
}

TEST(JobManagerLibraryTest, PointSamplesAreTheSameWithOneAndFourWorkers)
{
    xgm::VFTriangleMesh mesh;
    samplingtest::AddSphere(mesh, Wm4::Vector3f(0, 0, 0), 1.0f, 16, 24);
    std::vector<unsigned> vTriangles;
    MeshIndexUtil::GetAllTriangles(mesh, vTriangles);
    xgm::TrivialParallelJobManager trivial;
    ToolManParallelJobManager2 threaded(4);
    xgm::MeshPointSampler samplers[2];
    for (int m = 0; m < 2; ++m) {
        // Both samplers share the mesh and get the same input in the same order; the job manager
        // is the one thing that differs.
        samplers[m].SetMesh(&mesh);
        samplers[m].SetTriangles(vTriangles);
        samplers[m].Initialize(0.05f);
        samplers[m].Append_Uniform_HeightWatershed(0.1f, xgm::Frame3f(), 1.2f,
                                                   m == 0 ? static_cast<xgm::IParallelJobManager*>(&trivial)
                                                          : &threaded,
                                                   FLT_MAX);
    }
    const auto& a = samplers[0].GetSamples();
    const auto& b = samplers[1].GetSamples();
    // Rules out a pass on two empty or nearly empty results. The equal sizes asserted next keep
    // the index into b within range.
    ASSERT_GT(a.size(), 10u);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        // Compares raw bytes, which is stricter than comparing values: 0.0f and -0.0f would count
        // as different.
        EXPECT_EQ(0, std::memcmp(&a[i], &b[i], sizeof(a[i]))) << i;
    }
}

// ---- execution lock -------------------------------------------------------------------------------

// Runs the function on the calling thread, as the progress display would
// while it shows progress, and notes the flag and whether the lock was held.
class TestExecutor : public ToolExecutionLock::IProgressTrackingExecutor
{
public:
    explicit TestExecutor(const ToolExecutionLock& lock) : m_Lock(lock) {}
    bool ExecuteBoolFunction(std::function<bool()> function, bool bFlag) override
    {
        vFlags.push_back(bFlag);
        // Noted before the function runs, so it shows that the lock was taken before the executor
        // was called. Each call overwrites the value of the last one.
        bLockedInside = m_Lock.IsExecutionLocked();
        return function();
    }
    void ExecuteFunction(std::function<void()> function, bool bFlag) override
    {
        vFlags.push_back(bFlag);
        bLockedInside = m_Lock.IsExecutionLocked();
        function();
    }

    std::vector<bool> vFlags;
    bool bLockedInside = false;

private:
    const ToolExecutionLock& m_Lock;
};

TEST(ToolExecutionLockTest, GuardedExecutionsHoldTheLockOnlyThroughAnExecutor)
{
    for (const bool bWithExecutor : {false, true}) {
        SCOPED_TRACE(bWithExecutor ? "with an executor" : "without an executor");
        ToolExecutionLock lock;
        // Declared after the lock it refers to and so destroyed before it; the lock is not used in
        // between.
        TestExecutor executor(lock);
        if (bWithExecutor) {
            lock.SetProgressTrackingExecutor(&executor);
        }
        // Starts as the opposite of the expected value, so a function that was not run at all
        // fails the check below.
        bool bLockedInFunction = !bWithExecutor;
        EXPECT_FALSE(lock.ExecuteBoolFunction(
            [&] {
                bLockedInFunction = lock.IsExecutionLocked();
                return false;
            },
            true));
        EXPECT_EQ(bWithExecutor, bLockedInFunction);
        // Calls through the general interface must take the same guarded path as direct ones,
        // which the flags noted further down confirm.
        xgm::IGenericFunctionExecutor& asExecutor = lock;
        EXPECT_TRUE(asExecutor.ExecuteBoolFunction([] { return true; }, false));
        int nRuns = 0;
        asExecutor.ExecuteFunction([&] { ++nRuns; }, true);
        EXPECT_EQ(1, nRuns);
        EXPECT_FALSE(lock.IsExecutionLocked());
        // One entry for each call so far, in order: true, false, true. Without an executor the
        // functions run directly and TestExecutor sees nothing.
        EXPECT_EQ(bWithExecutor ? std::vector<bool>({true, false, true}) : std::vector<bool>(), executor.vFlags);
        EXPECT_EQ(bWithExecutor, executor.bLockedInside);

        // Calling an empty std::function throws. The exception must reach the caller unchanged,
        // with or without an executor, and release the lock on its way.
        EXPECT_THROW(lock.ExecuteBoolFunction(std::function<bool()>(), true), std::bad_function_call);
        EXPECT_THROW(lock.ExecuteFunction(std::function<void()>(), true), std::bad_function_call);
        EXPECT_FALSE(lock.IsExecutionLocked()) << "the lock is free again after a throw";
        lock.WaitForExecution();
    }
}

TEST(ToolExecutionLockTest, WaitForExecutionReturnsOnlyAfterTheRunningExecution)
{
    ToolExecutionLock lock;
    TestExecutor executor(lock);
    lock.SetProgressTrackingExecutor(&executor);
    std::atomic<int> nStep{0};
    int nFunctionEnded = 0;
    int nWaitEnded = 0;
    std::thread waiter;
    lock.ExecuteFunction(
        [&] {
            // Started from inside the guarded function, so the lock is already held when the
            // waiter asks for it.
            waiter = std::thread([&] {
                lock.WaitForExecution();
                nWaitEnded = ++nStep;
            });
            // Takes step 1 while the lock is held. The waiter can take step 2 only once
            // WaitForExecution lets it through.
            nFunctionEnded = ++nStep;
        },
        false);
    // Joined only after ExecuteFunction has returned: a join inside the function would wait for a
    // thread that is itself waiting for the function to end. The join also makes it valid to read
    // the plain int nWaitEnded.
    waiter.join();
    EXPECT_EQ(1, nFunctionEnded);
    EXPECT_EQ(2, nWaitEnded);
}

}  // namespace
}  // namespace test
}  // namespace fc
