// Support generation split over two threads as the main window runs it: the
// edit opened and recorded on the calling ("UI") thread, the overhang search
// and the support meshes on a worker, while the UI thread keeps asking the
// tool what the overhang renderer and the panel ask every frame (the tracker
// for its region loops, whether there is support geometry). None of that may
// read the tracker while the worker changes it. Also built with
// ThreadSanitizer.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "AnalysisTools/OverhangTool.h"
#include "Core/ActionHistory.h"
#include "OverhangTestUtil.h"
#include "Operators/OverhangTracker.h"
#include "ShellTestKit.h"
#include "geometry/GeometryBuffer.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"

namespace fc {
namespace test {
namespace {

TEST(OverhangGenerateThreads, TheRendererNeverReadsTheTrackerWhileAWorkerGenerates)
{
    ShellRig rig;
    rig.RegisterBuilder(OverhangTool::TypeID, std::make_shared<OverhangToolBuilder>());
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(overhangtest::MakeSurface(overhangtest::TableCells(4, 2), 5.0f));
    rig.AddSelected(pObject);
    const auto pTool = std::dynamic_pointer_cast<OverhangTool>(
        rig.pManager->ActivateTool(OverhangTool::TypeID, rig.pScene->GetSelection(), nullptr, nullptr, false));
    ASSERT_NE(pTool, nullptr);
    pTool->Update();
    rig.pHistory->PushInteractionGuard();
    // The view has drawn the overhangs once before the command.
    ASSERT_NE(pTool->GetOverhangTracker(), nullptr);
    ASSERT_TRUE(pTool->CanGenerateSupports(false));
    const std::string sBefore = SceneState(*rig.pScene);
    const unsigned nBefore = pObject->GetSurface()->GetMesh()->GetTriangleCount();

    ASSERT_TRUE(pTool->BeginGenerateSupports());
    EXPECT_TRUE(pTool->IsGenerating());
    EXPECT_FALSE(pTool->BeginGenerateSupports());
    std::atomic<bool> bDone{false};
    std::thread worker([&]() {
        pTool->ComputeGenerateSupports(nullptr);
        bDone = true;
    });
    // What a frame and the panel ask, over and over until the worker ends.
    int nPolls = 0, nTrackerSeen = 0, nSupportSeen = 0;
    while (!bDone) {
        ++nPolls;
        if (const std::shared_ptr<xgm::OverhangTracker> pTracker = pTool->GetOverhangTracker()) {
            xgm::GeometryBuffer buffer;
            pTracker->DrawRegionLoops(&buffer);
            ++nTrackerSeen;
        }
        if (pTool->HasSupportGeometry()) {
            ++nSupportSeen;
        }
        std::this_thread::yield();
    }
    worker.join();
    EXPECT_GT(nPolls, 0);
    EXPECT_EQ(nTrackerSeen, 0);
    EXPECT_EQ(nSupportSeen, 0);
    EXPECT_TRUE(pObject->IsInExternalChange());

    pTool->EndGenerateSupports(false);
    EXPECT_FALSE(pTool->IsGenerating());
    EXPECT_FALSE(pObject->IsInExternalChange());
    EXPECT_NE(pTool->GetOverhangTracker(), nullptr);
    EXPECT_TRUE(pTool->HasSupportGeometry());
    EXPECT_GT(pObject->GetSurface()->GetMesh()->GetTriangleCount(), nBefore);
    // One step: a single undo gives the table back.
    rig.pHistory->Undo(false);
    EXPECT_EQ(SceneState(*rig.pScene), sBefore);
    rig.pManager->CancelAllTools(true);
}

}  // namespace
}  // namespace test
}  // namespace fc
