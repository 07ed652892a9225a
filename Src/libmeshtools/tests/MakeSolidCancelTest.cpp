// Cancel of make solid on a 1M-triangle scan-like ball, with no job manager,
// with the single-threaded one (as the tool manager installs it for one
// thread) and on 8 workers, for the Fast and the Sharp Edge Preserve solids.
// A monitor records every look at its cancel flag: over a whole run no
// stretch without one may last long, and a cancel made from another thread
// part way through ends the job soon after, with no result handed out and
// the operator stopped.
//
// The bound is generous (the sanitizer build runs several times slower and
// the machine is shared); it is no speed target, only the difference between
// a job that looks at the cancel flag and one that runs to its end.

#include <gtest/gtest.h>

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

// Records the time of every look at the cancel flag and of the cancel.
class PollRecordingMonitor : public xgm::ProgressMonitor
{
public:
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
        const Clock::time_point now = Clock::now();
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_vPolls.push_back({now, m_sText});
        return xgm::ProgressMonitor::IsCancelled();
    }

    void Cancel() override
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_CancelTime = Clock::now();
        }
        xgm::ProgressMonitor::Cancel();
    }

    struct Poll
    {
        Clock::time_point time;
        std::string sText;
    };
    std::vector<Poll> Polls() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_vPolls;
    }
    Clock::time_point CancelTime() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_CancelTime;
    }

private:
    mutable std::mutex m_Mutex;
    mutable std::vector<Poll> m_vPolls;
    std::string m_sText;
    Clock::time_point m_CancelTime;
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
    // opened) and the operator on it at resolution 128, on the way's manager.
    void SetUp() override
    {
        m_pOperator.reset();
        if (GetParam().nThreads > 0) {
            m_pManager = fc::MakeToolJobManager(GetParam().nThreads);
        }
        m_pBall = std::make_unique<xgm::GSurface>(TheBall());
        m_pOperator = std::make_unique<xgm::MakeSolid>();
        m_pOperator->SetSurface(m_pBall.get());
        m_pOperator->SetJobManager(m_pManager.get());
        m_pOperator->SetSolidType(GetParam().nSolidType);
        m_pOperator->SetSolidResolution(128);
        m_pOperator->SetMeshResolution(128);
    }

    std::shared_ptr<xgm::IParallelJobManager> m_pManager;
    std::unique_ptr<xgm::GSurface> m_pBall;
    std::unique_ptr<xgm::MakeSolid> m_pOperator;
};

TEST_P(MakeSolidCancelTest, TheJobLooksAtCancelThroughoutAndACancelFromAnotherThreadEndsItSoonAfter)
{
    // The whole run: the longest stretch without a look at the cancel flag,
    // from the start to the end.
    double fWhole = 0.0;
    {
        PollRecordingMonitor monitor;
        const Clock::time_point start = Clock::now();
        ASSERT_TRUE(m_pOperator->Validate(&monitor));
        const Clock::time_point end = Clock::now();
        fWhole = SecondsBetween(start, end);
        Clock::time_point last = start;
        std::string sText = "(start)";
        double fLongest = 0.0;
        std::string sLongest;
        for (const auto& poll : monitor.Polls()) {
            if (SecondsBetween(last, poll.time) > fLongest) {
                fLongest = SecondsBetween(last, poll.time);
                sLongest = sText;
            }
            last = poll.time;
            sText = poll.sText;
        }
        if (SecondsBetween(last, end) > fLongest) {
            fLongest = SecondsBetween(last, end);
            sLongest = sText + " (to the end)";
        }
        std::printf("whole run %.3f s; longest stretch without a look at cancel %.3f s, after '%s'\n", fWhole,
                    fLongest, sLongest.c_str());
        EXPECT_LT(fLongest, kBoundSeconds) << "after '" << sLongest << "', in a run of " << fWhole << " s";
    }

    // Cancels part way through, from another thread.
    for (const double fFraction : {0.3, 0.7}) {
        SCOPED_TRACE("cancel at " + std::to_string(fFraction) + " of " + std::to_string(fWhole) + " s");
        SetUp();
        PollRecordingMonitor monitor;
        std::thread canceller([&monitor, fFraction, fWhole] {
            std::this_thread::sleep_for(std::chrono::duration<double>(fFraction * fWhole));
            monitor.Cancel();
        });
        const bool bDone = m_pOperator->Validate(&monitor);
        const Clock::time_point end = Clock::now();
        canceller.join();
        if (monitor.CancelTime() > end) {
            // This run outpaced the first; nothing was cancelled.
            EXPECT_TRUE(bDone);
            continue;
        }
        EXPECT_FALSE(bDone);
        EXPECT_TRUE(m_pOperator->IsAborted());
        EXPECT_FALSE(m_pOperator->IsValid());
        EXPECT_EQ(m_pOperator->GetValidResult(), nullptr);
        std::printf("cancel at %.3f s: ended %.3f s later\n", fFraction * fWhole,
                    SecondsBetween(monitor.CancelTime(), end));
        EXPECT_LT(SecondsBetween(monitor.CancelTime(), end), kBoundSeconds);
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, MakeSolidCancelTest,
                         testing::Values(Way{"FastWithoutJobManager", 0, 1}, Way{"FastOnTheCallingThread", 1, 1},
                                         Way{"FastOnEightWorkers", 8, 1}, Way{"SharpWithoutJobManager", 0, 3},
                                         Way{"SharpOnEightWorkers", 8, 3}),
                         [](const testing::TestParamInfo<Way>& info) { return std::string(info.param.pName); });

}  // namespace
