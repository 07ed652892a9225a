// Long tool jobs under a progress display whose Cancel is pressed as soon as
// the job first reports: the tool manager hands the job the display's
// monitor, the job stops, and the scene (every object's content) and the undo
// history (its entries and position) are as they were before the job.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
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
#include "mesh_processing/MeshGenerators.h"
#include "mesh_processing/MeshRefinement.h"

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

// A monitor whose user presses Cancel when the job first says a text with
// the given words (never for an empty one).
class CancelAtText : public xgm::ProgressMonitor
{
public:
    explicit CancelAtText(std::string sWords) : m_sWords(std::move(sWords)) {}
    void SetStepCount(unsigned) override {}
    void SetCurrentStep(unsigned) override {}
    void SetTextArgs(const std::vector<std::string>&) override {}
    void SetTextArgs(unsigned, unsigned) override {}
    void SetText(const std::string& sText) override
    {
        if (!m_sWords.empty() && !IsCancelled() && sText.find(m_sWords) != std::string::npos) {
            bPressed = true;
            Cancel();
        }
    }
    bool bPressed = false;

private:
    std::string m_sWords;
};

class CancelAtTextDisplay : public ToolManager::IProgressTrackingExecutor
{
public:
    bool ExecuteBoolFunction(std::function<bool()> function, bool) override { return function(); }
    void ExecuteFunction(std::function<void()> function, bool) override { function(); }
    bool ExecuteProgressJob(std::function<bool(xgm::ProgressMonitor*)> job, bool) override
    {
        CancelAtText monitor(sWords);
        const bool bAnswer = job(&monitor);
        bPressed = bPressed || monitor.bPressed;
        return bAnswer;
    }
    std::string sWords;
    bool bPressed = false;
};

// Cancel pressed on Accept while the joined result is being reduced (the last
// step of the work): nothing is applied, no error is reported and the tool
// stays open; the next Accept applies the whole boolean.
TEST(ToolJobCancelTest, CancelWhileTheResultIsReducedAppliesNothingAndTheNextAcceptApplies)
{
    CancelRig rig;
    CancelAtTextDisplay display;
    rig.pManager->SetProgressTrackingExecutor(&display);
    rig.Select({Box(0), Box(5)});
    const std::map<int32_t, std::string> scene = ObjectContentStates(*rig.pScene);
    const auto pTool = std::dynamic_pointer_cast<BooleanTool>(
        rig.pManager->ActivateTool(BooleanTool::TypeID, rig.pScene->GetSelection(), nullptr, nullptr, false));
    ASSERT_NE(pTool, nullptr);
    pTool->Compute(true);
    ASSERT_EQ(pTool->GetMeshBoolean()->GetLastResult(), xgm::MeshBoolean::Success) << "the preview";
    const std::string history = rig.History();

    display.sWords = "Reducing";
    rig.pManager->AcceptActiveTool();
    ASSERT_TRUE(display.bPressed) << "the accept reduced the result";
    EXPECT_TRUE(rig.pErrors->vReports.empty()) << rig.pErrors->vReports.front();
    EXPECT_EQ(rig.pManager->GetActiveTool(), pTool) << "the tool stays open with its panel";
    EXPECT_EQ(ObjectContentStates(*rig.pScene), scene) << "nothing is applied";
    EXPECT_EQ(rig.History(), history);

    display.sWords.clear();
    rig.pManager->AcceptActiveTool();
    EXPECT_TRUE(rig.pErrors->vReports.empty()) << rig.pErrors->vReports.front();
    EXPECT_EQ(rig.pManager->GetActiveTool(), nullptr);
    ASSERT_EQ(rig.pScene->GetObjects().size(), 1u);
    const auto pResult = std::dynamic_pointer_cast<MeshSO>(rig.pScene->GetObjects().front());
    ASSERT_NE(pResult, nullptr);
    const xgm::VFTriangleMesh& result = *pResult->GetSurface()->GetMesh();
    EXPECT_NEAR(SignedVolume(result), 1500.0, 0.005 * 1500.0) << "the union of the two boxes";
    unsigned nBoundary = 0;
    for (unsigned eID = 0; eID < result.GetMaxEdgeID(); ++eID) {
        nBoundary += result.IsEdge(eID) && result.IsBoundaryEdge(eID) ? 1 : 0;
    }
    EXPECT_EQ(nBoundary, 0u) << "closed";
    rig.pManager->SetProgressTrackingExecutor(&rig.display);
}

std::shared_ptr<MeshSO> Sphere(float fRadius, int nStacks)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = fRadius;
    sphere.m_nStacks = nStacks;
    sphere.m_nSlices = 2 * nStacks;
    sphere.Generate(*pSurface->GetMesh());
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(pSurface);
    return pObject;
}

// Cancel pressed while the preview is computed, at one report after another
// (the earliest leave the operator with a failed result, later ones with a
// cancelled one), then Accept: the boolean is computed and applied, with no
// error box. A box 2..14 minus a sphere of radius 10 at the origin: 1728 less
// the sphere's part inside the box, 169.03.
TEST(ToolJobCancelTest, AcceptAfterACancelledPreviewAppliesTheBoolean)
{
    for (const int nCancelAt : {1, 2, 3, 5, 8, 13, 21, 34}) {
        SCOPED_TRACE(nCancelAt);
        CancelRig rig;
        rig.Select({MakeBoxObject(Wm4::Vector3f(2, 2, 2), Wm4::Vector3f(14, 14, 14)), Sphere(10.0f, 40)});
        CancellingDisplay cancelling(nCancelAt);
        rig.pManager->SetProgressTrackingExecutor(&cancelling);
        const auto pTool = std::dynamic_pointer_cast<BooleanTool>(
            rig.pManager->ActivateTool(BooleanTool::TypeID, rig.pScene->GetSelection(), nullptr, nullptr, false));
        ASSERT_NE(pTool, nullptr);
        pTool->SetOperationType(xgm::MeshBoolean::Difference);
        pTool->Compute(true);
        CancellingDisplay never(0);
        rig.pManager->SetProgressTrackingExecutor(&never);
        rig.pManager->AcceptActiveTool();
        EXPECT_TRUE(rig.pErrors->vReports.empty()) << rig.pErrors->vReports.front();
        EXPECT_EQ(rig.pManager->GetActiveTool(), nullptr) << "Accept applied the boolean";
        ASSERT_EQ(rig.pScene->GetObjects().size(), 1u);
        const auto pResult = std::dynamic_pointer_cast<MeshSO>(rig.pScene->GetObjects().front());
        ASSERT_NE(pResult, nullptr);
        EXPECT_NEAR(SignedVolume(*pResult->GetSurface()->GetMesh()), 1558.97, 0.005 * 1558.97);
        rig.pManager->SetProgressTrackingExecutor(&rig.display);
    }
}

// The boolean's count of work a cancel is measured by: that of the whole
// check of the result, or of its crease step alone.
using WorkCount = uint64_t (xgm::MeshBoolean::*)() const;

// A monitor whose user presses Cancel once the boolean's check of the result
// (the progress says "Checking the result") has begun nUnits units of work
// (as the count counts them); it notes the work begun until then. The
// check's walks poll it from the job manager's workers.
class CancelInTheCheck : public xgm::ProgressMonitor
{
public:
    CancelInTheCheck(const xgm::MeshBoolean& boolean, uint64_t nUnits,
                     WorkCount count = &xgm::MeshBoolean::GetCheckWorkDone)
        : m_Boolean(boolean), m_nUnits(nUnits), m_Count(count)
    {
    }
    void SetStepCount(unsigned) override {}
    void SetCurrentStep(unsigned) override {}
    void SetTextArgs(const std::vector<std::string>&) override {}
    void SetTextArgs(unsigned, unsigned) override {}
    void SetText(const std::string& sText) override
    {
        if (!m_bChecking.load() && sText.find("Checking the result") != std::string::npos) {
            m_nStart.store((m_Boolean.*m_Count)());
            m_bChecking.store(true);
        }
    }
    bool IsCancelled() const override
    {
        if (m_nUnits != UINT64_MAX && m_bChecking.load() && !xgm::ProgressMonitor::IsCancelled() &&
            (m_Boolean.*m_Count)() >= m_nStart.load() + m_nUnits) {
            m_nAtCancel.store((m_Boolean.*m_Count)());
            m_nCheckAtCancel.store(m_Boolean.GetCheckWorkDone());
            m_bPressed.store(true);
            const_cast<CancelInTheCheck*>(this)->Cancel();
        }
        return xgm::ProgressMonitor::IsCancelled();
    }
    bool Checked() const { return m_bChecking.load(); }
    uint64_t Start() const { return m_nStart.load(); }
    bool Pressed() const { return m_bPressed.load(); }
    uint64_t AtCancel() const { return m_nAtCancel.load(); }
    uint64_t CheckAtCancel() const { return m_nCheckAtCancel.load(); }

private:
    const xgm::MeshBoolean& m_Boolean;
    const uint64_t m_nUnits;
    const WorkCount m_Count;
    std::atomic<bool> m_bChecking{false};
    std::atomic<uint64_t> m_nStart{0};
    mutable std::atomic<bool> m_bPressed{false};
    mutable std::atomic<uint64_t> m_nAtCancel{0};
    mutable std::atomic<uint64_t> m_nCheckAtCancel{0};
};

// Runs each progress job under a CancelInTheCheck (never cancelling when
// nUnits is the largest count); notes what the last one saw.
class CancelInTheCheckDisplay : public ToolManager::IProgressTrackingExecutor
{
public:
    bool ExecuteBoolFunction(std::function<bool()> function, bool) override { return function(); }
    void ExecuteFunction(std::function<void()> function, bool) override { function(); }
    bool ExecuteProgressJob(std::function<bool(xgm::ProgressMonitor*)> job, bool) override
    {
        CancelInTheCheck monitor(*pBoolean, nUnits, count);
        const bool bAnswer = job(&monitor);
        bChecked = monitor.Checked();
        nStart = monitor.Start();
        bPressed = monitor.Pressed();
        nAtCancel = monitor.AtCancel();
        nCheckAtCancel = monitor.CheckAtCancel();
        return bAnswer;
    }
    const xgm::MeshBoolean* pBoolean = nullptr;
    uint64_t nUnits = UINT64_MAX;
    WorkCount count = &xgm::MeshBoolean::GetCheckWorkDone;
    bool bChecked = false, bPressed = false;
    uint64_t nStart = 0, nAtCancel = 0, nCheckAtCancel = 0;
};

// After a cancelled Accept of the box 2..14 less the sphere of radius 10 at
// the origin, with the display no longer cancelling: the next Accept
// applies the difference (1558.97) with no error; the rig's own display is
// put back.
void ExpectTheNextAcceptAppliesTheBoxLessTheSphere(CancelRig& rig)
{
    rig.pManager->AcceptActiveTool();
    EXPECT_TRUE(rig.pErrors->vReports.empty()) << rig.pErrors->vReports.front();
    EXPECT_EQ(rig.pManager->GetActiveTool(), nullptr) << "the next Accept applied the boolean";
    rig.pManager->SetProgressTrackingExecutor(&rig.display);
    ASSERT_EQ(rig.pScene->GetObjects().size(), 1u);
    const auto pResult = std::dynamic_pointer_cast<MeshSO>(rig.pScene->GetObjects().front());
    ASSERT_NE(pResult, nullptr);
    EXPECT_NEAR(SignedVolume(*pResult->GetSurface()->GetMesh()), 1558.97, 0.005 * 1558.97);
}

// Cancel pressed while Accept checks the result (the weld, the soundness
// tests, the change's building), at points spread over the check's work: the
// check stops where it is (no more than a unit under way on its other thread
// begins after the Cancel, where the whole check is hundreds),
// nothing is applied, no error is reported and the tool stays open; the next
// Accept applies the boolean. A box 2..14 minus a sphere of radius 10 at the
// origin, 1558.97.
TEST(ToolJobCancelTest, CancelWhileAcceptChecksTheResultStopsTheCheckAndTheNextAcceptApplies)
{
    // The work of a whole check of this pair, without a cancel.
    uint64_t nWhole = 0;
    {
        CancelRig rig;
        rig.Select({MakeBoxObject(Wm4::Vector3f(2, 2, 2), Wm4::Vector3f(14, 14, 14)), Sphere(10.0f, 40)});
        const auto pTool = std::dynamic_pointer_cast<BooleanTool>(
            rig.pManager->ActivateTool(BooleanTool::TypeID, rig.pScene->GetSelection(), nullptr, nullptr, false));
        ASSERT_NE(pTool, nullptr);
        CancelInTheCheckDisplay display;
        display.pBoolean = pTool->GetMeshBoolean();
        rig.pManager->SetProgressTrackingExecutor(&display);
        pTool->SetOperationType(xgm::MeshBoolean::Difference);
        pTool->Compute(true);
        rig.pManager->AcceptActiveTool();
        ASSERT_TRUE(display.bChecked) << "the accept checked its result";
        ASSERT_EQ(rig.pManager->GetActiveTool(), nullptr) << "the accept applied the boolean";
        nWhole = display.pBoolean->GetCheckWorkDone() - display.nStart;
        rig.pManager->SetProgressTrackingExecutor(&rig.display);
    }
    ASSERT_GE(nWhole, 100u) << "a check of some hundred units of work";

    for (const double dAt : {0.0, 0.01, 0.05, 0.2, 0.4, 0.6, 0.8, 0.95}) {
        const uint64_t nAt = static_cast<uint64_t>(dAt * static_cast<double>(nWhole));
        SCOPED_TRACE(nAt);
        CancelRig rig;
        rig.Select({MakeBoxObject(Wm4::Vector3f(2, 2, 2), Wm4::Vector3f(14, 14, 14)), Sphere(10.0f, 40)});
        const auto pTool = std::dynamic_pointer_cast<BooleanTool>(
            rig.pManager->ActivateTool(BooleanTool::TypeID, rig.pScene->GetSelection(), nullptr, nullptr, false));
        ASSERT_NE(pTool, nullptr);
        CancelInTheCheckDisplay display;
        display.pBoolean = pTool->GetMeshBoolean();
        rig.pManager->SetProgressTrackingExecutor(&display);
        pTool->SetOperationType(xgm::MeshBoolean::Difference);
        pTool->Compute(true);
        ASSERT_EQ(pTool->GetMeshBoolean()->GetLastResult(), xgm::MeshBoolean::Success) << "the preview";
        const std::map<int32_t, std::string> scene = ObjectContentStates(*rig.pScene);
        const std::string history = rig.History();
        display.nUnits = nAt;

        rig.pManager->AcceptActiveTool();
        ASSERT_TRUE(display.bPressed) << "Cancel was pressed inside the check, " << nAt << " units in";
        // The check asks for the Cancel at every unit it begins, so that the
        // user's press is heard where the work stands; the rig's jobs run on
        // the calling thread, and the inputs' kept-surface measure on a
        // thread of its own beside the weld: the thread that hears the Cancel
        // begins nothing more, so that a unit under way on the other is the
        // only work that may begin after it.
        EXPECT_LE(display.nAtCancel - display.nStart, nAt + 1) << "the check heard the Cancel where it came";
        EXPECT_LE(display.pBoolean->GetCheckWorkDone() - display.nAtCancel, 1u)
            << "of " << nWhole << " units of a whole check, cancelled after " << display.nAtCancel - display.nStart;
        EXPECT_TRUE(rig.pErrors->vReports.empty()) << rig.pErrors->vReports.front();
        EXPECT_EQ(rig.pManager->GetActiveTool(), pTool) << "the tool stays open with its panel";
        EXPECT_EQ(ObjectContentStates(*rig.pScene), scene) << "nothing is applied";
        EXPECT_EQ(rig.History(), history);

        display.nUnits = UINT64_MAX;
        ExpectTheNextAcceptAppliesTheBoxLessTheSphere(rig);
    }
}

// A monitor whose user presses Cancel once the boolean's refinements have
// split nAt edges (never for the largest count), heard when the computation
// next asks; it notes the splits then. The split passes poll it on the
// computing thread.
class CancelInTheSplits : public xgm::ProgressMonitor
{
public:
    CancelInTheSplits(const xgm::MeshBoolean& boolean, uint64_t nAt) : m_Boolean(boolean), m_nAt(nAt) {}
    void SetStepCount(unsigned) override {}
    void SetCurrentStep(unsigned) override {}
    void SetTextArgs(const std::vector<std::string>&) override {}
    void SetTextArgs(unsigned, unsigned) override {}
    void SetText(const std::string&) override {}
    bool IsCancelled() const override
    {
        if (m_nAt != UINT64_MAX && !xgm::ProgressMonitor::IsCancelled() && m_Boolean.GetRefineSplitsDone() >= m_nAt) {
            nAtCancel = m_Boolean.GetRefineSplitsDone();
            bPressed = true;
            const_cast<CancelInTheSplits*>(this)->Cancel();
        }
        return xgm::ProgressMonitor::IsCancelled();
    }
    mutable bool bPressed = false;
    mutable uint64_t nAtCancel = 0;

private:
    const xgm::MeshBoolean& m_Boolean;
    const uint64_t m_nAt;
};

class CancelInTheSplitsDisplay : public ToolManager::IProgressTrackingExecutor
{
public:
    bool ExecuteBoolFunction(std::function<bool()> function, bool) override { return function(); }
    void ExecuteFunction(std::function<void()> function, bool) override { function(); }
    bool ExecuteProgressJob(std::function<bool(xgm::ProgressMonitor*)> job, bool) override
    {
        CancelInTheSplits monitor(*pBoolean, nAt);
        const bool bAnswer = job(&monitor);
        bPressed = bPressed || monitor.bPressed;
        nAtCancel = monitor.bPressed ? monitor.nAtCancel : nAtCancel;
        return bAnswer;
    }
    const xgm::MeshBoolean* pBoolean = nullptr;
    uint64_t nAt = UINT64_MAX;
    bool bPressed = false;
    uint64_t nAtCancel = 0;
};

// Cancel pressed on Accept while the boolean refines the inputs' copies
// around the crossing (a coarse box against a dense sphere: the box's faces
// are split down to the sphere's edge, millions of splits on a 1M sphere, in
// passes of which the last few hold most): the split pass stops within a
// poll's worth of splits of the Cancel, where the whole refinement makes tens
// of thousands, nothing is applied, no error is reported and the tool stays
// open; the next Accept applies the boolean. The box 2..14 minus a sphere of
// radius 10 at the origin, 1558.97.
TEST(ToolJobCancelTest, CancelWhileAcceptRefinesTheCopiesStopsTheSplitPassAndAppliesNothing)
{
    auto start = [](CancelRig& rig, CancelInTheSplitsDisplay& display) {
        rig.Select({MakeBoxObject(Wm4::Vector3f(2, 2, 2), Wm4::Vector3f(14, 14, 14)), Sphere(10.0f, 120)});
        const auto pTool = std::dynamic_pointer_cast<BooleanTool>(
            rig.pManager->ActivateTool(BooleanTool::TypeID, rig.pScene->GetSelection(), nullptr, nullptr, false));
        display.pBoolean = pTool->GetMeshBoolean();
        rig.pManager->SetProgressTrackingExecutor(&display);
        pTool->SetOperationType(xgm::MeshBoolean::Difference);
        return pTool;
    };
    // The splits of a whole Accept of this pair.
    uint64_t nWhole = 0;
    {
        CancelRig rig;
        CancelInTheSplitsDisplay display;
        const auto pTool = start(rig, display);
        ASSERT_NE(pTool, nullptr);
        rig.pManager->AcceptActiveTool();
        ASSERT_EQ(rig.pManager->GetActiveTool(), nullptr) << "the accept applied the boolean";
        nWhole = display.pBoolean->GetRefineSplitsDone();
        rig.pManager->SetProgressTrackingExecutor(&rig.display);
    }
    ASSERT_GE(nWhole, 16u * xgm::MeshRefinement::kSplitsPerPoll) << "a refinement of tens of thousands of splits";

    for (const double dAt : {0.3, 0.6, 0.9}) {
        const uint64_t nAt = static_cast<uint64_t>(dAt * static_cast<double>(nWhole));
        SCOPED_TRACE(nAt);
        CancelRig rig;
        CancelInTheSplitsDisplay display;
        const auto pTool = start(rig, display);
        ASSERT_NE(pTool, nullptr);
        const std::map<int32_t, std::string> scene = ObjectContentStates(*rig.pScene);
        const std::string history = rig.History();
        display.nAt = nAt;

        rig.pManager->AcceptActiveTool();
        ASSERT_TRUE(display.bPressed) << "Cancel was pressed inside the refinement, " << nAt << " splits in";
        // The user pressed Cancel at split nAt; the monitor hears it when
        // next asked. Whatever the passes split after that is what a press
        // there costs.
        EXPECT_LE(display.pBoolean->GetRefineSplitsDone() - nAt, xgm::MeshRefinement::kSplitsPerPoll)
            << "of " << nWhole << " splits of a whole refinement, cancelled at " << nAt << ", heard at "
            << display.nAtCancel;
        EXPECT_TRUE(rig.pErrors->vReports.empty()) << rig.pErrors->vReports.front();
        EXPECT_EQ(rig.pManager->GetActiveTool(), pTool) << "the tool stays open with its panel";
        EXPECT_EQ(ObjectContentStates(*rig.pScene), scene) << "nothing is applied";
        EXPECT_EQ(rig.History(), history);

        display.nAt = UINT64_MAX;
        ExpectTheNextAcceptAppliesTheBoxLessTheSphere(rig);
    }
}

// Cancel pressed while Accept restores the inputs' sharp edges in the welded
// result (the crease step, a second and more on a dense pair), at points
// spread over that step's work: the step stops at the next unit of its work
// (some hundred edges tried), the check goes no further, nothing is applied,
// no error is reported and the tool stays open. The box 2..14 minus the
// sphere of radius 10 at the origin, whose seam runs over the box's edges.
TEST(ToolJobCancelTest, CancelWhileAcceptRestoresTheSharpEdgesStopsThereAndAppliesNothing)
{
    auto start = [](CancelRig& rig, CancelInTheCheckDisplay& display) {
        rig.Select({MakeBoxObject(Wm4::Vector3f(2, 2, 2), Wm4::Vector3f(14, 14, 14)), Sphere(10.0f, 40)});
        const auto pTool = std::dynamic_pointer_cast<BooleanTool>(
            rig.pManager->ActivateTool(BooleanTool::TypeID, rig.pScene->GetSelection(), nullptr, nullptr, false));
        display.pBoolean = pTool->GetMeshBoolean();
        display.count = &xgm::MeshBoolean::GetCreaseWorkDone;
        rig.pManager->SetProgressTrackingExecutor(&display);
        pTool->SetOperationType(xgm::MeshBoolean::Difference);
        pTool->Compute(true);
        return pTool;
    };
    // The crease step's work in a whole Accept of this pair.
    uint64_t nWhole = 0;
    {
        CancelRig rig;
        CancelInTheCheckDisplay display;
        const auto pTool = start(rig, display);
        ASSERT_NE(pTool, nullptr);
        rig.pManager->AcceptActiveTool();
        ASSERT_EQ(rig.pManager->GetActiveTool(), nullptr) << "the accept applied the boolean";
        nWhole = display.pBoolean->GetCreaseWorkDone() - display.nStart;
        rig.pManager->SetProgressTrackingExecutor(&rig.display);
    }
    ASSERT_GE(nWhole, 4u) << "a crease step of several units of work";

    for (const double dAt : {0.0, 0.5, 0.9}) {
        const uint64_t nAt = 1 + static_cast<uint64_t>(dAt * static_cast<double>(nWhole - 1));
        SCOPED_TRACE(nAt);
        CancelRig rig;
        CancelInTheCheckDisplay display;
        const auto pTool = start(rig, display);
        ASSERT_NE(pTool, nullptr);
        ASSERT_EQ(pTool->GetMeshBoolean()->GetLastResult(), xgm::MeshBoolean::Success) << "the preview";
        const std::map<int32_t, std::string> scene = ObjectContentStates(*rig.pScene);
        const std::string history = rig.History();
        display.nUnits = nAt;

        rig.pManager->AcceptActiveTool();
        ASSERT_TRUE(display.bPressed) << "Cancel was pressed inside the crease step, " << nAt << " units in";
        const xgm::MeshBoolean& boolean = *display.pBoolean;
        EXPECT_EQ(boolean.GetCreaseWorkDone(), display.nAtCancel) << "the crease step stopped at the Cancel";
        EXPECT_LE(boolean.GetCheckWorkDone() - display.nCheckAtCancel, 1u) << "the check went no further";
        EXPECT_TRUE(rig.pErrors->vReports.empty()) << rig.pErrors->vReports.front();
        EXPECT_EQ(rig.pManager->GetActiveTool(), pTool) << "the tool stays open with its panel";
        EXPECT_EQ(ObjectContentStates(*rig.pScene), scene) << "nothing is applied";
        EXPECT_EQ(rig.History(), history);
        rig.pManager->SetProgressTrackingExecutor(&rig.display);
        rig.pManager->CancelAllTools(false);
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
