// The clearance tool's computation split over two threads as the progress
// window runs it: the distances and defects on a worker (its blocks on the
// tool manager's threaded job manager) while the calling ("UI") thread keeps
// drawing frames, which neither start a second computation nor read
// results; the results-changed signal then fires on the calling thread. A
// Cancel pressed on the calling thread mid-run leaves no defect, and the
// next request computes afresh. Also built with ThreadSanitizer.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "AnalysisTools/ClearanceAnalysisTool.h"
#include "Core/ToolManager.h"
#include "QuietMonitor.h"
#include "ShellTestKit.h"
#include "fabrication/MeshDeviationAnalysis.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "mesh_processing/MinDistances.h"

namespace fc {
namespace test {
namespace {

using Wm4::Vector3f;

std::shared_ptr<MeshSO> ThreadTestSphere(const Vector3f& c, float r, int nStacks)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = r;
    sphere.m_nStacks = nStacks;
    sphere.m_nSlices = 2 * nStacks;
    sphere.m_vOrigin = c;
    sphere.Generate(*pSurface->GetMesh());
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(pSurface);
    return pObject;
}

// Runs each progress job on a worker while the calling thread draws frames
// (UpdateAnalysis and the running flag) until the worker is done; with
// bCancel the calling thread presses Cancel after the first frame.
class WorkerExecutor : public ToolManager::IProgressTrackingExecutor
{
public:
    bool ExecuteBoolFunction(std::function<bool()> function, bool) override { return function(); }
    void ExecuteFunction(std::function<void()> function, bool) override { function(); }
    bool ExecuteProgressJob(std::function<bool(xgm::ProgressMonitor*)> job, bool) override
    {
        xgm::test::QuietMonitor monitor;
        std::atomic<bool> bDone{false};
        bool bResult = false;
        std::thread worker([&] {
            bResult = job(&monitor);
            bDone = true;
        });
        while (!bDone) {
            ++nFrames;
            bRunningSeen = bRunningSeen || pTool->IsAnalysisRunning();
            pTool->UpdateAnalysis();
            if (bCancel) {
                monitor.Cancel();
            }
            std::this_thread::yield();
        }
        worker.join();
        ++nJobs;
        return bResult;
    }
    std::shared_ptr<ClearanceAnalysisTool> pTool;
    bool bCancel = false;
    int nJobs = 0;
    int nFrames = 0;
    bool bRunningSeen = false;
};

class DistanceAnalysisThreadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rig.RegisterBuilder(ClearanceAnalysisTool::TypeID, std::make_shared<ClearanceAnalysisToolBuilder>());
        rig.pManager->SetThreadCount(4);
        auto pA = ThreadTestSphere(Vector3f(0, 0, 0), 5.0f, 40);
        auto pB = ThreadTestSphere(Vector3f(6.4f, 0, 0), 1.0f, 20);
        rig.pScene->AddSceneObject(pA, false);
        rig.pScene->AddSceneObject(pB, false);
        rig.pScene->ClearSelection();
        rig.pScene->SelectObject(pA, false, false);
        rig.pScene->SelectObject(pB, true, false);
        pTool = std::dynamic_pointer_cast<ClearanceAnalysisTool>(
            rig.pManager->ActivateTool(ClearanceAnalysisTool::TypeID, rig.pScene->GetSelection(), nullptr, nullptr,
                                       false));
        ASSERT_NE(pTool, nullptr);
        executor.pTool = pTool;
        rig.pManager->SetProgressTrackingExecutor(&executor);
        connection = pTool->GetAnalysis()->m_ResultsChangedSignal.Connect([this] {
            ++nSignals;
            bSignalOffCaller = bSignalOffCaller || std::this_thread::get_id() != caller;
        });
    }
    void TearDown() override
    {
        connection.Disconnect();
        rig.pManager->SetProgressTrackingExecutor(&rig.executor);
    }

    ShellRig rig;
    WorkerExecutor executor;
    std::shared_ptr<ClearanceAnalysisTool> pTool;
    xgm::SignalConnection connection;
    const std::thread::id caller = std::this_thread::get_id();
    int nSignals = 0;
    bool bSignalOffCaller = false;
};

TEST_F(DistanceAnalysisThreadTest, TheWorkerComputesWhileFramesReadNothingAndTheSignalComesBackHere)
{
    pTool->UpdateAnalysis();
    EXPECT_EQ(executor.nJobs, 1) << "frames drawn meanwhile started no second job";
    EXPECT_TRUE(executor.nFrames == 0 || executor.bRunningSeen);
    EXPECT_FALSE(pTool->IsAnalysisRunning());
    EXPECT_TRUE(pTool->IsAnalysisCurrent());
    EXPECT_EQ(nSignals, 1);
    EXPECT_FALSE(bSignalOffCaller);
    EXPECT_FALSE(pTool->GetAnalysis()->GetDefects().empty());
}

TEST_F(DistanceAnalysisThreadTest, ACancelLeavesNoDefectAndTheNextRequestComputesAfresh)
{
    executor.bCancel = true;
    pTool->UpdateAnalysis();
    EXPECT_EQ(executor.nJobs, 1);
    EXPECT_TRUE(pTool->IsAnalysisCurrent()) << "not asked again on every frame";
    EXPECT_FALSE(pTool->GetAnalysis()->IsValid());
    EXPECT_TRUE(pTool->GetAnalysis()->GetDefects().empty());
    EXPECT_EQ(nSignals, 1) << "the region lists are emptied";
    EXPECT_FALSE(bSignalOffCaller);

    executor.bCancel = false;
    pTool->SetSymmetric(true);
    pTool->UpdateAnalysis();
    EXPECT_EQ(executor.nJobs, 2);
    EXPECT_TRUE(pTool->GetAnalysis()->IsValid());
    EXPECT_FALSE(pTool->GetAnalysis()->GetDefects().empty());
    const auto& pForward = pTool->GetAnalysis()->GetDistancesA();
    EXPECT_EQ(pForward->vDistancesV.size(), pTool->GetFirstSO()->GetSurface()->GetMesh()->GetMaxVertexID());
}

}  // namespace
}  // namespace test
}  // namespace fc
