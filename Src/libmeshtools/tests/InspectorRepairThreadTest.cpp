// The inspector's repair-all split over two threads as the main window runs
// it: the edit opened and recorded on the calling ("UI") thread, the passes
// on a worker while the UI thread keeps polling the tool's running flag, and
// the tracker's signals, which fire on the worker, handed to the UI thread
// through a queue before anything reads the list; a cancelled run takes its
// repairs back. Also built with ThreadSanitizer.

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DefectTestMeshes.h"
#include "EditTools/InspectorTool.h"
#include "Operators/MeshDefectTracker.h"
#include "ShellTestKit.h"
#include "base/ProgressMonitor.h"
#include "mesh/surface/GSurface.h"

namespace fc {
namespace test {
namespace {

// Work posted from any thread, run by the thread that drains it.
class PostQueue
{
public:
    void Post(std::function<void()> fn)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_vWork.push_back(std::move(fn));
    }
    size_t Drain()
    {
        std::vector<std::function<void()>> vWork;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            vWork.swap(m_vWork);
        }
        for (auto& fn : vWork) {
            fn();
        }
        return vWork.size();
    }

private:
    std::mutex m_mutex;
    std::vector<std::function<void()>> m_vWork;
};

TEST(InspectorRepairThreads, PassesOnAWorkerAreRecordedOnTheCallingThread)
{
    ShellRig rig;
    rig.RegisterBuilder(InspectorTool::TypeID, std::make_shared<InspectorToolBuilder>());
    auto pSurface = std::make_shared<xgm::GSurface>();
    AddCube(*pSurface->GetMesh(), 4, 1);
    AddCube(*pSurface->GetMesh(), 1, -1, 0.05f, Vector3f(3, 0, 0));
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(pSurface);
    rig.AddSelected(pObject);
    const auto pTool = std::dynamic_pointer_cast<InspectorTool>(
        rig.pManager->ActivateTool(InspectorTool::TypeID, rig.pScene->GetSelection(), nullptr, nullptr, false));
    ASSERT_NE(pTool, nullptr);
    const auto pTracker = pTool->GetDefectAnalysis();
    ASSERT_EQ(pTracker->GetDefects().size(), 2u);

    // The UI side: what the signals tell it, applied on this thread only.
    PostQueue queue;
    const std::thread::id uiThread = std::this_thread::get_id();
    std::atomic<int> nSignalsOffUI{0};
    int nChangesSeen = 0;
    size_t nListSeen = 99;
    xgm::ScopedSignalConnection changed(pTracker->m_sigDefectsChanged.Connect([&]() {
        if (std::this_thread::get_id() != uiThread) {
            ++nSignalsOffUI;
        }
        queue.Post([&]() {
            ++nChangesSeen;
            nListSeen = pTracker->GetDefects().size();
        });
    }));

    const uint32_t nHistory = rig.pHistory->GetSize();
    ASSERT_TRUE(pTool->BeginRepairAll());
    EXPECT_TRUE(pTool->IsRepairRunning());
    std::atomic<bool> bDone{false};
    std::thread worker([&]() {
        pTool->ComputeRepairAll(nullptr);
        bDone = true;
    });
    // The UI thread waits like the progress window: it only looks at the
    // running flag and leaves the queued work for later.
    int nPolls = 0;
    while (!bDone) {
        EXPECT_TRUE(pTool->IsRepairRunning());
        ++nPolls;
        std::this_thread::yield();
    }
    worker.join();
    EXPECT_GT(nPolls, 0);
    pTool->EndRepairAll();
    EXPECT_FALSE(pTool->IsRepairRunning());
    EXPECT_GT(nSignalsOffUI.load(), 0);
    EXPECT_GT(queue.Drain(), 0u);
    EXPECT_GT(nChangesSeen, 0);
    EXPECT_EQ(nListSeen, 0u);
    EXPECT_TRUE(pTracker->GetDefects().empty());
    EXPECT_EQ(rig.pHistory->GetSize(), nHistory + 2);
    EXPECT_FALSE(pObject->IsInExternalChange());
    rig.pManager->CancelAllTools(true);
}

// A monitor whose user presses Cancel once the given number of defects were tried.
class CancelAfterSteps : public xgm::ProgressMonitor
{
public:
    explicit CancelAfterSteps(unsigned nSteps) : m_nSteps(nSteps) {}
    void SetStepCount(unsigned) override {}
    void SetCurrentStep(unsigned nStep) override { m_nTried = nStep; }
    void SetTextArgs(const std::vector<std::string>&) override {}
    void SetTextArgs(unsigned, unsigned) override {}
    void SetText(const std::string&) override {}
    bool IsCancelled() const override { return m_nTried.load() >= m_nSteps; }

private:
    const unsigned m_nSteps;
    std::atomic<unsigned> m_nTried{0};
};

// Cancelled before the first repair, after one and after two of three: the
// repairs made are taken back, nothing is recorded and the three defects are
// listed again.
TEST(InspectorRepairThreads, CancelledPassesLeaveMeshHistoryAndListAsBefore)
{
    for (unsigned nCancelAfter : {0u, 1u, 2u}) {
        SCOPED_TRACE(nCancelAfter);
        ShellRig rig;
        rig.RegisterBuilder(InspectorTool::TypeID, std::make_shared<InspectorToolBuilder>());
        auto pSurface = std::make_shared<xgm::GSurface>();
        AddCube(*pSurface->GetMesh(), 4, 1);
        AddCube(*pSurface->GetMesh(), 3, 0, 1.0f, Vector3f(3, 0, 0));
        AddCube(*pSurface->GetMesh(), 1, -1, 0.05f, Vector3f(6, 0, 0));
        auto pObject = std::make_shared<MeshSO>();
        pObject->SetSurface(pSurface);
        rig.AddSelected(pObject);
        const auto pTool = std::dynamic_pointer_cast<InspectorTool>(
            rig.pManager->ActivateTool(InspectorTool::TypeID, rig.pScene->GetSelection(), nullptr, nullptr, false));
        ASSERT_NE(pTool, nullptr);
        const auto pTracker = pTool->GetDefectAnalysis();
        ASSERT_EQ(pTracker->GetDefects().size(), 3u);
        const std::map<int32_t, std::string> before = ObjectContentStates(*rig.pScene);
        const uint32_t nHistory = rig.pHistory->GetSize();

        CancelAfterSteps monitor(nCancelAfter);
        ASSERT_TRUE(pTool->BeginRepairAll());
        std::thread worker([&]() { pTool->ComputeRepairAll(&monitor); });
        worker.join();
        if (nCancelAfter > 0) {
            EXPECT_LT(pTracker->GetDefects().size(), 3u) << "the repairs before the cancel were made";
        }
        pTool->EndRepairAll();

        EXPECT_FALSE(pTool->IsRepairRunning());
        EXPECT_EQ(ObjectContentStates(*rig.pScene), before);
        EXPECT_EQ(rig.pHistory->GetSize(), nHistory);
        EXPECT_EQ(pTracker->GetDefects().size(), 3u);
        EXPECT_FALSE(pObject->IsInExternalChange());

        // A run that is not cancelled afterwards still mends everything.
        ASSERT_TRUE(pTool->BeginRepairAll());
        pTool->ComputeRepairAll(nullptr);
        pTool->EndRepairAll();
        EXPECT_TRUE(pTracker->GetDefects().empty());
        EXPECT_EQ(rig.pHistory->GetSize(), nHistory + 2);
        rig.pManager->CancelAllTools(true);
    }
}

}  // namespace
}  // namespace test
}  // namespace fc
