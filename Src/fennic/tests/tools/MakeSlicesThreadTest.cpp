// Make Slices' final generation split over two threads as the progress window
// runs it: the slicing and hole filling on a worker while the calling ("UI")
// thread keeps reading what a frame and the panel read (the preview, the
// made objects, the scene and the target's visibility), which the worker
// never writes; the objects appear on the calling thread once the worker is
// done, and a Cancel pressed on the calling thread leaves none. A small
// program of its own, so that the ThreadSanitizer tree builds it quickly.

#include <gtest/gtest.h>

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "Core/ToolManager.h"
#include "FakeSlicer.h"
#include "QuietMonitor.h"
#include "SceneTestUtil.h"
#include "ShellTestKit.h"
#include "tools/MakeTool.h"

// The program has no windows: the slicer-failure box is not shown here.
void ShowModalMessageBox(const QString&, const QString&, int, const QString&, int) {}

namespace fc {
namespace test {
namespace {

using Wm4::Vector3f;

class FrameDrawingExecutor : public ToolManager::IProgressTrackingExecutor
{
public:
    bool ExecuteBoolFunction(std::function<bool()> function, bool) override { return function(); }
    void ExecuteFunction(std::function<void()> function, bool) override { function(); }
    bool ExecuteProgressJob(std::function<bool(xgm::ProgressMonitor*)> job, bool) override
    {
        xgm::test::QuietMonitor monitor;
        std::atomic<bool> bDone{false};
        bool bResult = false;
        // Pressed before the worker could finish, so that the outcome does
        // not depend on how fast it runs.
        if (bCancel) {
            monitor.Cancel();
        }
        std::thread worker([&] {
            bResult = job(&monitor);
            bDone = true;
        });
        while (!bDone) {
            ++nFrames;
            nSeen += pTool->GetSlices().size() + pTool->GetMadeObjects().size() + pScene->GetObjects().size();
            bHidden = bHidden || !pTool->GetTargetSO()->IsVisible();
            std::this_thread::yield();
        }
        worker.join();
        return bResult;
    }
    std::shared_ptr<MakeTool> pTool;
    std::shared_ptr<Scene> pScene;
    bool bCancel = false;
    int nFrames = 0;
    size_t nSeen = 0;
    bool bHidden = false;
};

class MakeSlicesThreadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FakeSlicer::Get().Reset();
        FakeSlicer::Get().SetSquareSlices(60, 1.0, 1.0 / 60.0, 0.5, 0.5);
        rig.RegisterBuilder(MakeTool::TypeID, std::make_shared<MakeToolBuilder>());
        rig.AddSelected(MakeBoxObject(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
        pTool = std::dynamic_pointer_cast<MakeTool>(
            rig.pManager->ActivateTool(MakeTool::TypeID, rig.pScene->GetSelection(), nullptr, nullptr, false));
        ASSERT_NE(pTool, nullptr);
        pTool->SetThickness(0.01);
        executor.pTool = pTool;
        executor.pScene = rig.pScene;
        rig.pManager->SetProgressTrackingExecutor(&executor);
    }
    void TearDown() override
    {
        rig.pManager->SetProgressTrackingExecutor(&rig.executor);
        FakeSlicer::Get().Reset();
    }

    ShellRig rig;
    FrameDrawingExecutor executor;
    std::shared_ptr<MakeTool> pTool;
};

TEST_F(MakeSlicesThreadTest, TheWorkerSlicesWhileFramesReadAndTheObjectsArriveHere)
{
    pTool->GenerateSlices(true);
    ASSERT_EQ(pTool->GetSlices().size(), 60u);
    EXPECT_EQ(pTool->GenerateSlices(false), 60);
    EXPECT_NE(FakeSlicer::Get().callingThread, std::this_thread::get_id());
    EXPECT_FALSE(executor.bHidden) << "the target is hidden by Apply only";
    EXPECT_TRUE(pTool->GetSlices().empty());
    ASSERT_EQ(pTool->GetMadeObjects().size(), 60u);
    rig.pManager->AcceptActiveTool();
    EXPECT_EQ(rig.pScene->GetObjects().size(), 61u);
}

TEST_F(MakeSlicesThreadTest, ACancelFromTheCallingThreadMakesNoObject)
{
    executor.bCancel = true;
    EXPECT_EQ(pTool->GenerateSlices(false), 0);
    EXPECT_TRUE(pTool->GetMadeObjects().empty());
    rig.pManager->AcceptActiveTool();
    EXPECT_EQ(rig.pScene->GetObjects().size(), 1u);
    EXPECT_TRUE(rig.pScene->GetObjects()[0]->IsVisible());
}

}  // namespace
}  // namespace test
}  // namespace fc
