// Support generation split over two threads as the main window runs it: the
// edit opened and recorded on the calling ("UI") thread, the overhang search
// and the support meshes on a worker, while the UI thread keeps asking the
// tool what the overhang renderer and the panel ask every frame (the tracker
// for its region loops, whether there is support geometry). None of that may
// read the tracker while the worker changes it. Also built with
// ThreadSanitizer. A cancel anywhere in the run leaves the scene and the
// history untouched. Convert to Solid's worker leaves the table alone until
// its End.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AnalysisTools/OverhangTool.h"
#include "Core/ActionHistory.h"
#include "OverhangTestUtil.h"
#include "Operators/OverhangTracker.h"
#include "base/ProgressMonitor.h"
#include "ShellTestKit.h"
#include "geometry/GeometryBuffer.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"

namespace fc {
namespace test {
namespace {

// Runs compute on a worker while the calling thread asks, over and over until
// it ends, what a frame and the panel ask: the tracker (whose region loops a
// frame draws) and whether support geometry is there. Neither may be seen
// while the worker runs.
void PollWhileWorking(const std::shared_ptr<OverhangTool>& pTool, const std::function<void()>& compute)
{
    std::atomic<bool> bDone{false};
    std::thread worker([&]() {
        compute();
        bDone = true;
    });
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
}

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
    PollWhileWorking(pTool, [&] { pTool->ComputeGenerateSupports(nullptr); });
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

// A monitor whose Cancel comes at its nth question (never with n < 0), as a
// user's press lands somewhere in the run; it counts the questions asked.
class CancelAtQuestion : public xgm::ProgressMonitor
{
public:
    explicit CancelAtQuestion(long nAt) : m_nAt(nAt) {}
    void SetStepCount(unsigned) override {}
    void SetCurrentStep(unsigned) override {}
    void SetTextArgs(const std::vector<std::string>&) override {}
    void SetTextArgs(unsigned, unsigned) override {}
    void SetText(const std::string&) override {}
    bool IsCancelled() const override
    {
        if (m_nAsked.fetch_add(1) >= m_nAt && m_nAt >= 0) {
            const_cast<CancelAtQuestion*>(this)->Cancel();
        }
        return xgm::ProgressMonitor::IsCancelled();
    }
    long Asked() const { return m_nAsked.load(); }

private:
    long m_nAt;
    mutable std::atomic<long> m_nAsked{0};
};

// A scene state without the objects' ids (each rig makes a new object).
std::string WithoutIds(std::string s)
{
    for (size_t i = s.find('#'); i != std::string::npos; i = s.find('#', i)) {
        const size_t colon = s.find(':', i);
        s.erase(i, colon == std::string::npos ? std::string::npos : colon - i);
        ++i;
    }
    return s;
}

// The table of the test above, made ready for a generation.
struct GenerateRig
{
    GenerateRig()
    {
        rig.RegisterBuilder(OverhangTool::TypeID, std::make_shared<OverhangToolBuilder>());
        pObject = std::make_shared<MeshSO>();
        pObject->SetSurface(overhangtest::MakeSurface(overhangtest::TableCells(4, 2), 5.0f));
        rig.AddSelected(pObject);
        pTool = std::dynamic_pointer_cast<OverhangTool>(
            rig.pManager->ActivateTool(OverhangTool::TypeID, rig.pScene->GetSelection(), nullptr, nullptr, false));
        pTool->Update();
        rig.pHistory->PushInteractionGuard();
    }
    ~GenerateRig() { rig.pManager->CancelAllTools(true); }
    // Begin, Compute with the monitor on a worker, End; as the window runs it.
    void Generate(xgm::ProgressMonitor* pMonitor)
    {
        ASSERT_TRUE(pTool->BeginGenerateSupports());
        std::thread worker([&]() { pTool->ComputeGenerateSupports(pMonitor); });
        worker.join();
        pTool->EndGenerateSupports(false);
    }
    std::vector<std::shared_ptr<ActionHistoryNode>> Entries() const
    {
        std::vector<std::shared_ptr<ActionHistoryNode>> v;
        for (uint32_t i = 0; i < rig.pHistory->GetSize(); ++i) {
            v.push_back(rig.pHistory->GetEntry(i));
        }
        return v;
    }

    ShellRig rig;
    std::shared_ptr<MeshSO> pObject;
    std::shared_ptr<OverhangTool> pTool;
};

TEST(OverhangGenerateThreads, ACancelAnywhereInTheRunLeavesTheSceneAndHistoryAndALaterRunWorks)
{
    // How many questions a whole run asks.
    long nQuestions = 0;
    std::string sFull;
    {
        GenerateRig full;
        CancelAtQuestion never(-1);
        full.Generate(&never);
        nQuestions = never.Asked();
        ASSERT_TRUE(full.pTool->HasSupportGeometry());
        sFull = SceneState(*full.rig.pScene);
    }
    ASSERT_GT(nQuestions, 8);

    // The press at the start, in the search, in the growth and at the very
    // end, when the meshes are written already.
    for (const double fAt : {0.0, 0.3, 0.6, 1.0}) {
        SCOPED_TRACE("cancel at question " + std::to_string(fAt));
        GenerateRig rig;
        const std::string sBefore = SceneState(*rig.rig.pScene);
        const uint32_t nPosition = rig.rig.pHistory->GetPosition();
        const auto vEntries = rig.Entries();
        const long nAt = std::min(static_cast<long>(fAt * static_cast<double>(nQuestions)), nQuestions - 1);
        CancelAtQuestion cancel(nAt);
        rig.Generate(&cancel);
        ASSERT_TRUE(cancel.xgm::ProgressMonitor::IsCancelled());
        EXPECT_EQ(SceneState(*rig.rig.pScene), sBefore);
        EXPECT_EQ(rig.rig.pHistory->GetPosition(), nPosition);
        EXPECT_EQ(rig.Entries(), vEntries);
        EXPECT_FALSE(rig.pTool->IsGenerating());
        EXPECT_FALSE(rig.pObject->IsInExternalChange());
        EXPECT_FALSE(rig.pTool->HasSupportGeometry());

        if (fAt < 0.5) {
            continue;
        }
        // Generating again after the cancel makes the whole result, one step.
        rig.pTool->EnsureOverhangsFound();
        ASSERT_TRUE(rig.pTool->CanGenerateSupports(false));
        CancelAtQuestion never(-1);
        rig.Generate(&never);
        EXPECT_TRUE(rig.pTool->HasSupportGeometry());
        EXPECT_EQ(WithoutIds(SceneState(*rig.rig.pScene)), WithoutIds(sFull));
        rig.rig.pHistory->Undo(false);
        EXPECT_EQ(SceneState(*rig.rig.pScene), sBefore);
    }
}

// Convert to Solid split the same way: the solid is made on a worker while
// the UI thread asks what a frame and the panel ask; none of it reads the
// tracker or sees support geometry meanwhile, the worker changes neither the
// table nor the history, and End makes the solid object as one step.
TEST(OverhangGenerateThreads, ConvertToSolidOnAWorkerChangesNothingUntilItsEnd)
{
    GenerateRig table;
    ShellRig& rig = table.rig;
    const auto pTool = table.pTool;
    ASSERT_NE(pTool, nullptr);
    pTool->EnsureOverhangsFound();
    pTool->GenerateSupports(false, nullptr);
    ASSERT_TRUE(pTool->HasSupportGeometry());
    const std::string sWith = SceneState(*rig.pScene);
    const uint32_t nHistory = rig.pHistory->GetSize();

    ASSERT_TRUE(pTool->BeginConvertToSolid(true));
    EXPECT_FALSE(pTool->BeginConvertToSolid(true));
    EXPECT_FALSE(pTool->BeginGenerateSupports());
    PollWhileWorking(pTool, [&] { pTool->ComputeConvertToSolid(nullptr); });
    EXPECT_EQ(SceneState(*rig.pScene), sWith);
    EXPECT_EQ(rig.pHistory->GetSize(), nHistory);

    ASSERT_TRUE(pTool->EndConvertToSolid(false));
    EXPECT_FALSE(pTool->IsGenerating());
    ASSERT_EQ(rig.pScene->GetObjects().size(), 2u);
    rig.pHistory->Undo(false);
    EXPECT_EQ(SceneState(*rig.pScene), sWith);
}

}  // namespace
}  // namespace test
}  // namespace fc
