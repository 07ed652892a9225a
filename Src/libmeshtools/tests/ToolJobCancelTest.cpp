// Long tool jobs under a progress display whose Cancel is pressed as soon as
// the job first reports: the tool manager hands the job the display's
// monitor, the job stops, and the scene (every object's content) and the undo
// history (its entries and position) are as they were before the job.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "EditTools/BooleanTool.h"
#include "EditTools/HollowTool.h"
#include "EditTools/MakeSolidTool.h"
#include "Operators/MakeSolid.h"
#include "Operators/MeshBoolean.h"
#include "CancellingProgressDisplay.h"
#include "ShellTestKit.h"
#include "base/ProgressMonitor.h"

namespace fc {
namespace test {
namespace {

struct CancelRig : ShellRig
{
    CancelRig()
    {
        RegisterBuilder(MakeSolidTool::TypeID, std::make_shared<MakeSolidToolBuilder>());
        RegisterBuilder(HollowTool::TypeID, std::make_shared<HollowToolBuilder>());
        RegisterBuilder(BooleanTool::TypeID, std::make_shared<BooleanToolBuilder>());
        pManager->SetProgressTrackingExecutor(&display);
    }
    ~CancelRig() { pManager->SetProgressTrackingExecutor(nullptr); }

    void Select(const std::vector<std::shared_ptr<MeshSO>>& vObjects)
    {
        for (const auto& pObject : vObjects) {
            pScene->AddSceneObject(pObject, false);
        }
        pScene->ClearSelection();
        for (const auto& pObject : vObjects) {
            pScene->SelectObject(pObject, false, false);
        }
        pHistory->PushInteractionGuard();
    }

    /// The history's entries (by identity) and position.
    std::string History() const
    {
        std::string s = std::to_string(pHistory->GetPosition()) + "/" + std::to_string(pHistory->GetSize()) + ":";
        for (uint32_t i = 0; i < pHistory->GetSize(); ++i) {
            s += std::to_string(reinterpret_cast<uintptr_t>(pHistory->GetEntry(i).get())) + ",";
        }
        return s;
    }

    CancellingDisplay display;
};

std::shared_ptr<MeshSO> Box(float x)
{
    return MakeBoxObject(Wm4::Vector3f(x, 0, 0), Wm4::Vector3f(x + 10, 10, 10));
}

// Each case starts its tool on its input and asks for the tool's result as
// the preview and accept do; it answers whether a result was there.
struct Case
{
    const char* pName;
    std::function<std::vector<std::shared_ptr<MeshSO>>()> makeInput;
    int nType;
    std::function<bool(Tool&)> compute;
};

TEST(ToolJobCancelTest, CancelOnTheFirstReportStopsTheJobAndLeavesSceneAndHistoryAsTheyWere)
{
    const Case cases[] = {
        {"make solid", [] { return std::vector<std::shared_ptr<MeshSO>>{MakeHemisphereObject(1.0f, 8, 24)}; },
         MakeSolidTool::TypeID,
         [](Tool& tool) {
             auto& solid = dynamic_cast<MakeSolidTool&>(tool);
             return solid.GetResult() != nullptr || solid.GetSolidOperator()->IsValid();
         }},
        {"hollow", [] { return std::vector<std::shared_ptr<MeshSO>>{Box(0)}; }, HollowTool::TypeID,
         [](Tool& tool) { return dynamic_cast<HollowTool&>(tool).GetResult() != nullptr; }},
        {"boolean",
         [] {
             return std::vector<std::shared_ptr<MeshSO>>{Box(0), Box(5)};
         },
         BooleanTool::TypeID,
         [](Tool& tool) {
             auto& boolean = dynamic_cast<BooleanTool&>(tool);
             boolean.Compute(true);
             return boolean.GetMeshBoolean()->GetLastResult() == xgm::MeshBoolean::Success;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        CancelRig rig;
        rig.Select(c.makeInput());
        const std::map<int32_t, std::string> scene = ObjectContentStates(*rig.pScene);
        const std::shared_ptr<Tool> pTool =
            rig.pManager->ActivateTool(c.nType, rig.pScene->GetSelection(), nullptr, nullptr, false);
        ASSERT_NE(pTool, nullptr);
        const std::string history = rig.History();

        EXPECT_FALSE(c.compute(*pTool)) << "a cancelled job gives no result";
        EXPECT_GE(rig.display.nJobs, 1) << "the job ran under the progress display";
        EXPECT_GE(rig.display.nReports, 1) << "the job reported to the display's monitor";
        EXPECT_FALSE(rig.display.bAnswers);
        EXPECT_TRUE(rig.display.bCancellable) << "the display offers Cancel";
        EXPECT_EQ(ObjectContentStates(*rig.pScene), scene);
        EXPECT_EQ(rig.History(), history);
        EXPECT_EQ(rig.pManager->GetActiveTool(), pTool) << "the tool stays open with its panel";

        // Asking again does not run the stopped job again behind the user's back.
        const int nJobs = rig.display.nJobs;
        c.compute(*pTool);
        EXPECT_EQ(rig.display.nJobs, nJobs);
        EXPECT_EQ(ObjectContentStates(*rig.pScene), scene);
        EXPECT_EQ(rig.History(), history);
        rig.pManager->CancelAllTools(false);
    }
}

// Accept computes a result that is not there yet under the progress display;
// the user's Cancel there is no failure: no error is reported, the scene and
// the undo history stay as they were and the tool stays open.
TEST(ToolJobCancelTest, CancelDuringAcceptReportsNoErrorAndKeepsTheToolOpen)
{
    struct AcceptCase
    {
        const char* pName;
        std::function<std::vector<std::shared_ptr<MeshSO>>()> makeInput;
        int nType;
    };
    const AcceptCase cases[] = {
        {"make solid", [] { return std::vector<std::shared_ptr<MeshSO>>{MakeHemisphereObject(1.0f, 8, 24)}; },
         MakeSolidTool::TypeID},
        {"hollow", [] { return std::vector<std::shared_ptr<MeshSO>>{Box(0)}; }, HollowTool::TypeID},
        {"boolean", [] { return std::vector<std::shared_ptr<MeshSO>>{Box(0), Box(5)}; }, BooleanTool::TypeID},
    };
    for (const AcceptCase& c : cases) {
        SCOPED_TRACE(c.pName);
        CancelRig rig;
        rig.Select(c.makeInput());
        const std::map<int32_t, std::string> scene = ObjectContentStates(*rig.pScene);
        const std::shared_ptr<Tool> pTool =
            rig.pManager->ActivateTool(c.nType, rig.pScene->GetSelection(), nullptr, nullptr, false);
        ASSERT_NE(pTool, nullptr);
        const std::string history = rig.History();

        rig.pManager->AcceptActiveTool();
        EXPECT_GE(rig.display.nJobs, 1) << "accept computed under the progress display";
        EXPECT_TRUE(rig.display.bCancellable);
        EXPECT_TRUE(rig.pErrors->vReports.empty()) << rig.pErrors->vReports.front();
        EXPECT_EQ(rig.pManager->GetActiveTool(), pTool) << "the tool stays open with its panel";
        EXPECT_EQ(ObjectContentStates(*rig.pScene), scene);
        EXPECT_EQ(rig.History(), history);
        rig.pManager->CancelAllTools(false);
        EXPECT_EQ(ObjectContentStates(*rig.pScene), scene);
    }
}

// The manager's progress jobs: with a display, the job gets its monitor under
// the execution lock; without one, the job runs at once with none.
TEST(ToolJobCancelTest, ProgressJobsGetTheDisplaysMonitorUnderTheExecutionLock)
{
    CancelRig rig;
    bool bLocked = false;
    xgm::ProgressMonitor* pSeen = nullptr;
    const bool bAnswer = rig.pManager->ExecuteProgressJob(
        [&](xgm::ProgressMonitor* pMonitor) {
            bLocked = rig.pManager->IsExecutionLocked();
            pSeen = pMonitor;
            pMonitor->SetText("working");
            return !pMonitor->IsCancelled();
        },
        true);
    EXPECT_FALSE(bAnswer);
    EXPECT_TRUE(bLocked);
    EXPECT_NE(pSeen, nullptr);
    EXPECT_FALSE(rig.pManager->IsExecutionLocked());

    rig.pManager->SetProgressTrackingExecutor(nullptr);
    CancelOnFirstReport placeholder;
    pSeen = &placeholder;
    EXPECT_TRUE(rig.pManager->ExecuteProgressJob(
        [&](xgm::ProgressMonitor* pMonitor) {
            bLocked = rig.pManager->IsExecutionLocked();
            pSeen = pMonitor;
            return true;
        },
        true));
    EXPECT_FALSE(bLocked);
    EXPECT_EQ(pSeen, nullptr);
}

}  // namespace
}  // namespace test
}  // namespace fc
