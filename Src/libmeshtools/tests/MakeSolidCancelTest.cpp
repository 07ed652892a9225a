// Cancel of make solid on a 1M-triangle scan-like ball, with no job manager,
// with the single-threaded one (as the tool manager installs it for one
// thread) and on 8 workers, for the Fast and the Sharp Edge Preserve solids.
// A monitor records every look at its cancel flag: over a whole run no
// stretch without one may hold much work, and a cancel made from another
// thread part way through ends the job soon after, with no result handed out
// and the operator stopped.
//
// Work is measured in processor time, not on the wall clock, so that a run
// that waits for a core on a loaded machine is not taken for one that does
// not look at the flag. Every thread the job runs on (the calling thread and
// each worker of the job manager, known from the first range it is given)
// has its processor time read at each look, at the start, at the cancel and
// at the end; the work of a stretch is the most that any one of them spent in
// it (with the process's time that no known thread accounts for as one more
// candidate), which on a quiet machine is the stretch's wall time.
//
// The bound is generous (the sanitizer build runs several times slower); it
// is no speed target, only the difference between a job that looks at the
// cancel flag and one that runs to its end.

#include <gtest/gtest.h>
#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Core/ToolManParallelJobManager2.h"
#include "Operators/MakeSolid.h"
#include "base/ProgressMonitor.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "mesh_processing/ParallelJobs.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define FENNIC_CANCEL_TEST_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define FENNIC_CANCEL_TEST_SANITIZED 1
#endif

namespace {

using Clock = std::chrono::steady_clock;
using V3f = Wm4::Vector3f;

#ifdef FENNIC_CANCEL_TEST_SANITIZED
constexpr double kBoundSeconds = 6.0;
#else
constexpr double kBoundSeconds = 1.5;
#endif

double SecondsBetween(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

double ReadClock(clockid_t clock)
{
    timespec t{};
    if (clock_gettime(clock, &t) != 0) {
        ADD_FAILURE() << "cannot read a processor clock";
        return 0.0;
    }
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The processor clocks of the threads a job runs on. A thread is added from
// itself; its time before that counts as none of the job's.
class ThreadClocks
{
public:
    // The processor time of every known thread, in the order they were added,
    // and of the whole process.
    struct Reading
    {
        std::vector<double> vThreads;
        double fProcess = 0.0;
    };

    void AddCurrentThread()
    {
        const pthread_t self = pthread_self();
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (const pthread_t& thread : m_vThreads) {
            if (pthread_equal(thread, self)) {
                return;
            }
        }
        clockid_t clock{};
        if (pthread_getcpuclockid(self, &clock) != 0) {
            ADD_FAILURE() << "no processor clock for a thread of the job";
            return;
        }
        m_vThreads.push_back(self);
        m_vClocks.push_back(clock);
        m_vAddedAt.push_back(ReadClock(clock));
    }

    Reading Read() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        Reading reading;
        reading.vThreads.reserve(m_vClocks.size());
        for (const clockid_t clock : m_vClocks) {
            reading.vThreads.push_back(ReadClock(clock));
        }
        reading.fProcess = ReadClock(CLOCK_PROCESS_CPUTIME_ID);
        return reading;
    }

    // The work between two readings: the most processor time any known thread
    // spent between them, or the time of the process that none of them
    // accounts for, if that is more.
    double WorkBetween(const Reading& a, const Reading& b) const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        double fMost = 0.0;
        double fKnown = 0.0;
        for (std::size_t k = 0; k < m_vClocks.size(); ++k) {
            const double fA = k < a.vThreads.size() ? a.vThreads[k] : m_vAddedAt[k];
            const double fB = k < b.vThreads.size() ? b.vThreads[k] : m_vAddedAt[k];
            fMost = std::max(fMost, fB - fA);
            fKnown += std::max(0.0, fB - fA);
        }
        return std::max(fMost, b.fProcess - a.fProcess - fKnown);
    }

    std::size_t Count() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_vClocks.size();
    }

private:
    mutable std::mutex m_Mutex;
    std::vector<pthread_t> m_vThreads;
    std::vector<clockid_t> m_vClocks;
    std::vector<double> m_vAddedAt;
};

// The tool manager's threaded job manager, each of whose workers adds itself
// to the clocks when it is given its first range.
class ClockedJobManager : public fc::ToolManParallelJobManager2
{
public:
    ClockedJobManager(int nThreads, std::shared_ptr<ThreadClocks> pClocks)
        : fc::ToolManParallelJobManager2(nThreads), m_pClocks(std::move(pClocks))
    {
    }

protected:
    void ProcessRange(xgm::ISimpleBlockJob* pJob, int nFirst, int nEnd, std::atomic<int>* pCounter,
                      const std::atomic<bool>* pAbort) override
    {
        m_pClocks->AddCurrentThread();
        fc::ToolManParallelJobManager2::ProcessRange(pJob, nFirst, nEnd, pCounter, pAbort);
    }

private:
    std::shared_ptr<ThreadClocks> m_pClocks;
};

// A ball of 1M triangles (500 stacks, 1000 slices) with bumps of a few
// percent of its radius, as a scan of a lumpy object comes.
std::unique_ptr<xgm::GSurface> MakeLumpyBall()
{
    auto pSurface = std::make_unique<xgm::GSurface>();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = 10.0f;
    sphere.m_nStacks = 500;
    sphere.m_nSlices = 1000;
    sphere.Generate(mesh);
    for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
        if (!mesh.IsVertex(vID)) {
            continue;
        }
        V3f p;
        mesh.GetVertex(vID, p);
        const float fBump = 1.0f + 0.04f * std::sin(0.9f * p.X()) * std::cos(1.3f * p.Y()) +
                            0.02f * std::sin(2.1f * p.Z() + 0.5f * p.X());
        mesh.SetVertex(vID, p * fBump);
    }
    return pSurface;
}

const xgm::GSurface& TheBall()
{
    static const std::unique_ptr<xgm::GSurface> pBall = MakeLumpyBall();
    return *pBall;
}

// Records the clocks at every look at the cancel flag, at the cancel and at
// whatever marks the test sets (the start and the end of a run).
class PollRecordingMonitor : public xgm::ProgressMonitor
{
public:
    explicit PollRecordingMonitor(const ThreadClocks* pClocks) : m_pClocks(pClocks) {}

    void SetStepCount(unsigned) override {}
    void SetCurrentStep(unsigned) override {}
    void SetTextArgs(const std::vector<std::string>&) override {}
    void SetTextArgs(unsigned, unsigned) override {}
    void SetText(const std::string& sText) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_sText = sText;
    }

    bool IsCancelled() const override
    {
        Record(&m_vPolls);
        return xgm::ProgressMonitor::IsCancelled();
    }

    void Cancel() override
    {
        Record(&m_vCancels);
        xgm::ProgressMonitor::Cancel();
    }

    struct Mark
    {
        Clock::time_point time;
        ThreadClocks::Reading clocks;
        std::string sText;
    };
    // A mark now, on the test's thread.
    Mark Now() const
    {
        Mark mark;
        mark.time = Clock::now();
        mark.clocks = m_pClocks->Read();
        std::lock_guard<std::mutex> lock(m_Mutex);
        mark.sText = m_sText;
        return mark;
    }
    std::vector<Mark> Polls() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_vPolls;
    }
    // The cancel, when there was one.
    bool CancelMark(Mark* pMark) const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_vCancels.empty()) {
            return false;
        }
        *pMark = m_vCancels.front();
        return true;
    }

private:
    void Record(std::vector<Mark>* pMarks) const
    {
        Mark mark = Now();
        std::lock_guard<std::mutex> lock(m_Mutex);
        pMarks->push_back(std::move(mark));
    }

    const ThreadClocks* m_pClocks;
    mutable std::mutex m_Mutex;
    mutable std::vector<Mark> m_vPolls;
    mutable std::vector<Mark> m_vCancels;
    std::string m_sText;
};

struct Way
{
    const char* pName;
    unsigned nThreads;  // 0: no job manager
    int nSolidType;
};

class MakeSolidCancelTest : public testing::TestWithParam<Way>
{
protected:
    // A fresh copy of the ball (its octree not built yet, as on a model just
    // opened) and the operator on it at resolution 128, on the way's manager
    // (made as the tool manager makes it for that many threads).
    void SetUp() override
    {
        m_pOperator.reset();
        m_pManager.reset();
        m_pClocks = std::make_shared<ThreadClocks>();
        m_pClocks->AddCurrentThread();
        if (GetParam().nThreads >= 2) {
            m_pManager = std::make_shared<ClockedJobManager>(static_cast<int>(GetParam().nThreads), m_pClocks);
        } else if (GetParam().nThreads == 1) {
            m_pManager = fc::MakeToolJobManager(1);
        }
        m_pBall = std::make_unique<xgm::GSurface>(TheBall());
        m_pOperator = std::make_unique<xgm::MakeSolid>();
        m_pOperator->SetSurface(m_pBall.get());
        m_pOperator->SetJobManager(m_pManager.get());
        m_pOperator->SetSolidType(GetParam().nSolidType);
        m_pOperator->SetSolidResolution(128);
        m_pOperator->SetMeshResolution(128);
    }

    std::shared_ptr<ThreadClocks> m_pClocks;
    std::shared_ptr<xgm::IParallelJobManager> m_pManager;
    std::unique_ptr<xgm::GSurface> m_pBall;
    std::unique_ptr<xgm::MakeSolid> m_pOperator;
};

TEST_P(MakeSolidCancelTest, TheJobLooksAtCancelThroughoutAndACancelFromAnotherThreadEndsItSoonAfter)
{
    // The whole run: the stretch with the most work without a look at the
    // cancel flag, from the start to the end.
    double fWhole = 0.0;
    {
        PollRecordingMonitor monitor(m_pClocks.get());
        const PollRecordingMonitor::Mark start = monitor.Now();
        ASSERT_TRUE(m_pOperator->Validate(&monitor));
        const PollRecordingMonitor::Mark end = monitor.Now();
        fWhole = SecondsBetween(start.time, end.time);
        std::vector<PollRecordingMonitor::Mark> vMarks = monitor.Polls();
        vMarks.insert(vMarks.begin(), start);
        vMarks.push_back(end);
        double fLongest = -1.0;
        double fLongestWall = 0.0;
        double fLongestOnTheWall = 0.0;
        std::string sLongest;
        for (std::size_t i = 1; i < vMarks.size(); ++i) {
            fLongestOnTheWall = std::max(fLongestOnTheWall, SecondsBetween(vMarks[i - 1].time, vMarks[i].time));
            const double fWork = m_pClocks->WorkBetween(vMarks[i - 1].clocks, vMarks[i].clocks);
            if (fWork > fLongest) {
                fLongest = fWork;
                fLongestWall = SecondsBetween(vMarks[i - 1].time, vMarks[i].time);
                sLongest = i == 1 ? std::string("(start)") : vMarks[i - 1].sText;
                if (i + 1 == vMarks.size()) {
                    sLongest += " (to the end)";
                }
            }
        }
        const double fProcess = end.clocks.fProcess - start.clocks.fProcess;
        std::printf("whole run %.3f s (%.3f s of processor time on %zu threads), %zu looks at cancel; "
                    "most work without a look %.3f s of processor time (%.3f s on the wall), after '%s'; "
                    "longest stretch on the wall %.3f s\n",
                    fWhole, fProcess, m_pClocks->Count(), vMarks.size() - 2, fLongest, fLongestWall,
                    sLongest.c_str(), fLongestOnTheWall);
        EXPECT_LT(fLongest, kBoundSeconds) << "after '" << sLongest << "', in a run of " << fWhole << " s";
    }

    // Cancels part way through, from another thread.
    for (const double fFraction : {0.3, 0.7}) {
        SCOPED_TRACE("cancel at " + std::to_string(fFraction) + " of " + std::to_string(fWhole) + " s");
        SetUp();
        PollRecordingMonitor monitor(m_pClocks.get());
        std::thread canceller([&monitor, fFraction, fWhole] {
            std::this_thread::sleep_for(std::chrono::duration<double>(fFraction * fWhole));
            monitor.Cancel();
        });
        const bool bDone = m_pOperator->Validate(&monitor);
        const PollRecordingMonitor::Mark end = monitor.Now();
        canceller.join();
        PollRecordingMonitor::Mark cancel;
        ASSERT_TRUE(monitor.CancelMark(&cancel));
        if (cancel.time > end.time) {
            // This run outpaced the first; nothing was cancelled.
            EXPECT_TRUE(bDone);
            continue;
        }
        EXPECT_FALSE(bDone);
        EXPECT_TRUE(m_pOperator->IsAborted());
        EXPECT_FALSE(m_pOperator->IsValid());
        EXPECT_EQ(m_pOperator->GetValidResult(), nullptr);
        const double fWork = m_pClocks->WorkBetween(cancel.clocks, end.clocks);
        std::printf("cancel at %.3f s: ended %.3f s later, after %.3f s of processor time\n", fFraction * fWhole,
                    SecondsBetween(cancel.time, end.time), fWork);
        EXPECT_LT(fWork, kBoundSeconds) << "after a cancel during '" << cancel.sText << "'";
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, MakeSolidCancelTest,
                         testing::Values(Way{"FastWithoutJobManager", 0, 1}, Way{"FastOnTheCallingThread", 1, 1},
                                         Way{"FastOnEightWorkers", 8, 1}, Way{"SharpWithoutJobManager", 0, 3},
                                         Way{"SharpOnEightWorkers", 8, 3}),
                         [](const testing::TestParamInfo<Way>& info) { return std::string(info.param.pName); });

}  // namespace
