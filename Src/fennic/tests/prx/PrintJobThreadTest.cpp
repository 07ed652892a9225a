// The print tool's repair and hollow runs split over two threads as the
// progress window runs them: the back end's work on the window's worker
// thread while the UI thread keeps repainting (a timer that reads the
// objects' surfaces and the progress, as a frame and the window do), and the
// new surfaces applied on the UI thread once the worker is done. A small
// program of its own, so that the ThreadSanitizer tree builds it quickly.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QTimerEvent>

#include <any>
#include <atomic>
#include <chrono>
#include <thread>
#include <memory>
#include <vector>

#include "FakeBwx.h"
#include "SceneGraph/MeshSO.h"
#include "base/ProgressMonitor.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "prx/model/PrintJob.h"
#include "prx/model/PrintMeshExchange.h"
#include "qtui/dialogs/ISlowFunction.h"
#include "qtui/dialogs/ProgressMonitorThread.h"
#include "qtui/dialogs/ProgressState.h"

namespace prx {
namespace {

QCoreApplication& Application()
{
    static int nArgs = 1;
    static char sName[] = "print_job_thread_tests";
    static char* vArgs[] = {sName, nullptr};
    static QCoreApplication app(nArgs, vArgs);
    return app;
}

// A ball of 2 * nSlices * 5 triangles.
std::shared_ptr<fc::MeshSO> Ball(int nSlices, float fX)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = 5.0f;
    sphere.m_nStacks = 6;
    sphere.m_nSlices = nSlices;
    sphere.m_vOrigin = Wm4::Vector3f(fX, 5.0f, 0.0f);
    sphere.Generate(*pSurface->GetMesh());
    auto pObject = std::make_shared<fc::MeshSO>();
    pObject->SetSurface(pSurface);
    return pObject;
}

// The worker's side of the progress window: the job's reports go into the
// state the window polls, Cancel is pressed on the UI thread.
class WorkerMonitor : public xgm::ProgressMonitor, public fc::ISlowFunction
{
public:
    explicit WorkerMonitor(PrintJob& job) : m_Job(job) {}
    std::any Compute() override
    {
        // The job starts once the window has drawn a frame, so that its
        // repaints overlap the run however soon the worker would finish.
        const auto tGiveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!frameDrawn.load() && std::chrono::steady_clock::now() < tGiveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        RunPrintJob(m_Job, this);
        return true;
    }
    void SetStepCount(unsigned nCount) override { state.SetStepCount(nCount); }
    void SetCurrentStep(unsigned nStep) override { state.SetCurrentStep(nStep); }
    void SetTextArgs(const std::vector<std::string>& vArguments) override { state.SetTextArgs(vArguments); }
    void SetTextArgs(unsigned nFirst, unsigned nSecond) override { state.SetTextArgs(nFirst, nSecond); }
    void SetText(const std::string& sText) override { state.SetText(sText); }

    fc::ProgressState state;
    std::atomic<bool> frameDrawn{false};

private:
    PrintJob& m_Job;
};

struct Outcome
{
    int nFrames = 0;
    unsigned nLastStep = 0;
    bool bCancelled = false;
};

// What a frame and the progress window read, on every pass of the UI
// thread's event loop (a timer event rather than a connected functor, so
// that the sanitizer's Qt suppressions do not hide a race in what it reads).
class RepaintTimer : public QObject
{
public:
    RepaintTimer(const std::vector<std::shared_ptr<fc::MeshSO>>& vObjects, const fc::ProgressState& state,
                 std::atomic<bool>& frameDrawn, Outcome& outcome)
        : m_vObjects(vObjects), m_State(state), m_FrameDrawn(frameDrawn), m_Outcome(outcome),
          m_nTimer(startTimer(0))
    {
    }
    void Stop() { killTimer(m_nTimer); }

protected:
    void timerEvent(QTimerEvent*) override
    {
        ++m_Outcome.nFrames;
        (void)GetObjectsBounds(m_vObjects);
        for (const auto& pObject : m_vObjects) {
            const xgm::VFTriangleMesh& m = *pObject->GetSurface()->GetMesh();
            Wm4::Vector3f vSum = Wm4::Vector3f::ZERO, v;
            for (unsigned i = 0; i < m.GetMaxVertexID(); ++i) {
                if (m.IsVertex(i)) {
                    m.GetVertex(i, v);
                    vSum += v;
                }
            }
        }
        m_Outcome.nLastStep = m_State.GetCurrentStep();
        (void)m_State.GetFormattedText();
        m_FrameDrawn.store(true);
    }

private:
    const std::vector<std::shared_ptr<fc::MeshSO>>& m_vObjects;
    const fc::ProgressState& m_State;
    std::atomic<bool>& m_FrameDrawn;
    Outcome& m_Outcome;
    int m_nTimer;
};

// Runs the job on the worker while a repaint timer reads every object's
// surface and the progress; with bCancel, Cancel is pressed before the
// worker could finish (so that the outcome does not depend on its speed).
// Then the results are applied on this (the UI) thread.
Outcome RunWithRepaints(PrintJob& job, const std::vector<std::shared_ptr<fc::MeshSO>>& vObjects, bool bCancel)
{
    Application();
    WorkerMonitor monitor(job);
    if (bCancel) {
        monitor.Cancel();
    }
    Outcome outcome;
    RepaintTimer repaint(vObjects, monitor.state, monitor.frameDrawn, outcome);
    fc::ProgressMonitorThread worker(&monitor);
    worker.RunProcessingEvents();
    repaint.Stop();
    (void)worker.TakeResult("print job");
    outcome.nLastStep = monitor.state.GetCurrentStep();
    outcome.bCancelled = job.bCancelled;
    for (PrintJob::Item& item : job.vItems) {
        if (!job.bCancelled && item.pResult != nullptr) {
            item.pObject->SetSurface(item.pResult);
        }
    }
    return outcome;
}

class PrintJobThreadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fc::test::FakeBwx::Get().Reset();
        m_vObjects = {Ball(10, 0.0f), Ball(30, 20.0f)};
    }

    // The objects as the print tool's Begin* puts them into a job.
    PrintJob MakeJob(PrintJob::Kind eKind)
    {
        PrintJob job;
        job.eKind = eKind;
        job.bHollow = eKind == PrintJob::HollowThicken;
        job.fHollowValue = 1.0f;
        int nOffset = 0;
        for (const auto& pObject : m_vObjects) {
            PrintJob::Item item;
            item.pObject = pObject;
            item.nOffset = nOffset;
            nOffset += int(pObject->GetSurface()->GetMesh()->GetTriangleCount());
            item.nNextOffset = nOffset;
            ToAPIMesh(pObject->GetSurface(), item.record, job.fScale);
            job.vItems.push_back(std::move(item));
        }
        return job;
    }

    unsigned Triangles(size_t i) const { return m_vObjects[i]->GetSurface()->GetMesh()->GetTriangleCount(); }

    std::vector<std::shared_ptr<fc::MeshSO>> m_vObjects;
};

TEST_F(PrintJobThreadTest, ARepairRunsOnTheWorkerWhileTheWindowRepaints)
{
    PrintJob job = MakeJob(PrintJob::Repair);
    const std::shared_ptr<xgm::GSurface> pBefore = m_vObjects[0]->GetSurface();
    const Outcome outcome = RunWithRepaints(job, m_vObjects, false);
    EXPECT_FALSE(outcome.bCancelled);
    EXPECT_GT(outcome.nFrames, 0);
    EXPECT_EQ(outcome.nLastStep, 17u);  // 1 + 4 * 400 / 100
    ASSERT_NE(job.vItems[0].pResult, nullptr);
    EXPECT_EQ(m_vObjects[0]->GetSurface(), job.vItems[0].pResult);
    EXPECT_NE(m_vObjects[0]->GetSurface(), pBefore);
    EXPECT_EQ(Triangles(0), 100u);
    EXPECT_EQ(Triangles(1), 300u);
}

TEST_F(PrintJobThreadTest, AHollowRunGivesTheInnerShellsOnTheUIThread)
{
    PrintJob job = MakeJob(PrintJob::HollowThicken);
    const Outcome outcome = RunWithRepaints(job, m_vObjects, false);
    EXPECT_FALSE(outcome.bCancelled);
    // The fake's hollowing adds an inner shell: twice the triangles.
    EXPECT_EQ(Triangles(0), 200u);
    EXPECT_EQ(Triangles(1), 600u);
}

TEST_F(PrintJobThreadTest, ACancelPressedOnTheUIThreadChangesNoObject)
{
    PrintJob job = MakeJob(PrintJob::HollowThicken);
    const std::shared_ptr<xgm::GSurface> pFirst = m_vObjects[0]->GetSurface();
    const std::shared_ptr<xgm::GSurface> pSecond = m_vObjects[1]->GetSurface();
    const Outcome outcome = RunWithRepaints(job, m_vObjects, true);
    EXPECT_TRUE(outcome.bCancelled);
    EXPECT_EQ(m_vObjects[0]->GetSurface(), pFirst);
    EXPECT_EQ(m_vObjects[1]->GetSurface(), pSecond);
    EXPECT_EQ(Triangles(0), 100u);
}

}  // namespace
}  // namespace prx
