// The deviation and clearance tools in a tools context, as a table of the two
// twins: the builder's refusals (one, three, a non-mesh object), the world
// threshold in a scaled scene, the defaults activation sets, edits that
// record nothing, recomputation at the checkpoint, the swapped roles of a
// reversed selection, and the owners handed back. Two coarse boxes stand
// 0.5 apart; the 1M-triangle case is the window test's.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AnalysisTools/ClearanceAnalysisTool.h"
#include "AnalysisTools/DeviationAnalysisTool.h"
#include "Core/ActionHistory.h"
#include "Core/ToolManager.h"
#include "Core/ToolTypeIds.h"
#include "SceneGraph/PivotSO.h"
#include "ShellTestKit.h"
#include "fabrication/DeviationDefect.h"
#include "fabrication/MeshDeviationAnalysis.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"

namespace {

using fc::DistanceAnalysisTool;
using Wm4::Vector3f;

// Runs the same tests on the deviation tool and the clearance tool, with one table row supplying
// whatever differs between them. The fixture registers the row's builder, adds two boxes and
// selects them; the tests then start the tool through the manager, edit its parameters and read
// the analysis. Activation computes nothing, so defects may be read only after UpdateAnalysis. A
// threshold edit travels in two steps: the parameter changes at once, while the analysis goes out
// of date at the next checkpoint and is recomputed by the update after that. The symmetric flag
// skips the checkpoint.
struct Twin {
    int nType;
    const char* pTypeName;
    const char* pThreshold;
    const char* pThresholdWorld;
    // A factory rather than a finished builder, so that every test gets its own instance and none
    // is shared through the static table.
    std::function<std::shared_ptr<fc::ToolBuilder>()> makeBuilder;
};

// The type names also become the suffixes of the generated test names, so they must be unique and
// hold only characters that are valid there.
const Twin kTwins[] = {
    {fc::ToolTypeId::DeviationAnalysis, "DeviationAnalysis", fc::IDeviationAnalysis::kMaxDeviation,
     fc::IDeviationAnalysis::kMaxDeviationWorld, [] { return std::make_shared<fc::DeviationAnalysisToolBuilder>(); }},
    {fc::ToolTypeId::ClearanceAnalysis, "ClearanceAnalysis", fc::IClearanceAnalysis::kMinClearance,
     fc::IClearanceAnalysis::kMinClearanceWorld, [] { return std::make_shared<fc::ClearanceAnalysisToolBuilder>(); }},
};

// A 12-triangle box, as CAD programs export it.
std::shared_ptr<fc::MeshSO> Box(const Vector3f& vMin, const Vector3f& vMax)
{
    auto* pMesh = new xgm::VFTriangleMesh();
    unsigned v[8];
    for (int i = 0; i < 8; ++i) {
        // Each bit of i picks the upper or lower bound of one axis: i = 5 is binary 101 and gives
        // maximum x, minimum y and maximum z.
        v[i] = pMesh->AppendVertex(Vector3f((i & 1) ? vMax[0] : vMin[0], (i & 2) ? vMax[1] : vMin[1],
                                            (i & 4) ? vMax[2] : vMin[2]));
    }
    // The indices follow the bit numbering above, and every triangle winds counter-clockwise seen
    // from outside. For example {0, 2, 1} lies in the bottom face and its normal points to -Z.
    // Keep that order when editing, or some normals would point inwards.
    const int faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                              {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    for (const auto& f : faces) pMesh->AppendTriangle(v[f[0]], v[f[1]], v[f[2]]);
    auto pObject = std::make_shared<fc::MeshSO>();
    pObject->SetSurface(std::make_shared<xgm::GSurface>(pMesh, nullptr, true));
    return pObject;
}

class DistanceAnalysisToolTest : public ::testing::TestWithParam<Twin>
{
protected:
    void SetUp() override
    {
        rig.RegisterBuilder(GetParam().nType, GetParam().makeBuilder());
        pA = Box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
        // The first box ends at x = 1 and this one begins at 1.5, which makes the gap of 0.5 the
        // threshold tests count on.
        pB = Box(Vector3f(1.5f, 0, 0), Vector3f(2.5f, 1, 1));
        rig.pScene->AddSceneObject(pA, false);
        rig.pScene->AddSceneObject(pB, false);
        Select({pA, pB});
    }
    // The order of the list matters, since the object selected first becomes the tool's first
    // object. The closing guard separates the selecting from the steps that follow in the history.
    void Select(const std::vector<std::shared_ptr<fc::SceneObject>>& v)
    {
        rig.pScene->ClearSelection();
        for (const auto& p : v) rig.pScene->SelectObject(p, true, false);
        rig.pHistory->PushInteractionGuard();
    }
    // Returns null when the manager refuses the start, so callers must check the result. The
    // update runs only if activation has not already brought the tool up to date.
    std::shared_ptr<DistanceAnalysisTool> Start()
    {
        auto pTool = std::dynamic_pointer_cast<DistanceAnalysisTool>(
            rig.pManager->ActivateTool(GetParam().nType, rig.pScene->GetSelection(), nullptr, nullptr, false));
        if (pTool != nullptr && !pTool->IsUpdated()) pTool->Update();
        return pTool;
    }
    float Get(const std::shared_ptr<DistanceAnalysisTool>& p, const char* pName)
    {
        // None of the tests expects a threshold of -1, so a parameter that was never written shows
        // up as a mismatch.
        float f = -1.0f;
        p->GetParameterSet()->GetFloatValue(pName, f);
        return f;
    }

    fc::test::ShellRig rig;
    std::shared_ptr<fc::MeshSO> pA, pB;
};

TEST_P(DistanceAnalysisToolTest, BuildsOnlyForTwoMeshObjects)
{
    using S = fc::ToolSelectionSummary;
    // The flag rows show the rule for a tool that is already running: it blocks the start unless
    // it is transient, and a transient one blocks as well once it has a selection.
    struct Case { int selected, meshes, flags; bool can; };
    const Case cases[] = {
        {2, 2, 0, true}, {1, 1, 0, false}, {3, 3, 0, false}, {2, 1, 0, false}, {2, 2, S::ToolActive, false},
        {2, 2, S::ToolActive | S::ToolTransient, true}, {2, 2, S::ToolActive | S::ToolTransient | S::HasSelection, false},
    };
    auto pBuilder = GetParam().makeBuilder();
    EXPECT_FALSE(pBuilder->UsesAcceptCancel());
    for (const Case& c : cases) {
        S s;
        s.selectedCount = c.selected;
        s.meshCount = c.meshes;
        s.stateFlags = c.flags;
        EXPECT_EQ(pBuilder->CanBuild(s), c.can) << c.selected << " " << c.meshes << " " << c.flags;
    }
    std::shared_ptr<fc::Tool> pTool;
    auto pC = Box(Vector3f(0, 3, 0), Vector3f(1, 4, 1));
    auto pPivot = std::make_shared<fc::PivotSO>();
    // The last entry has the right number of objects but one of the wrong kind, which a check of
    // the count alone would let through.
    const std::vector<std::vector<std::shared_ptr<fc::SceneObject>>> refused = {{pA}, {pA, pB, pC}, {pA, pPivot}};
    for (const auto& v : refused) {
        pBuilder->Build(pTool, rig.pManager, v);
        EXPECT_EQ(pTool, nullptr) << v.size() << " objects";
    }
    Select({pA});
    // The same refusal by way of the manager, which must also leave no half-started tool active.
    EXPECT_EQ(rig.pManager->ActivateTool(GetParam().nType, rig.pScene->GetSelection(), nullptr, nullptr, false),
              nullptr);
    EXPECT_EQ(rig.pManager->GetActiveTool(), nullptr);
}

TEST_P(DistanceAnalysisToolTest, ActivationSetsOneMillimetreAndTheWorldThresholdScales)
{
    const float s = 2.5f;
    xgm::XForm3d transform;
    transform.SetScale(Wm4::Vector3d(s, s, s));
    // Set before the start, so that activation already works out its defaults in the scaled scene.
    rig.pScene->SetSceneTransform(transform);
    auto pTool = Start();
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetType(), GetParam().nType);
    EXPECT_EQ(pTool->GetTypeName(), GetParam().pTypeName);
    EXPECT_TRUE(pTool->IsTransient());
    EXPECT_EQ(pTool->GetAcceptAction(), 8);
    EXPECT_EQ(pTool->GetCancelAction(), 4);
    EXPECT_EQ(pTool->GetFirstSO(), pA);
    EXPECT_EQ(pTool->GetSecondSO(), pB);
    EXPECT_FLOAT_EQ(Get(pTool, GetParam().pThreshold), rig.pManager->MillimetersToScene(1.0f));
    EXPECT_FALSE(pTool->GetSymmetric());
    // Activation sets parameters but computes nothing; the first update does that.
    EXPECT_FALSE(pTool->IsAnalysisCurrent());

    const float w = 0.3f;
    ASSERT_TRUE(pTool->GetParameterSet()->SetFloatValue(GetParam().pThresholdWorld, w));
    // The world value times the scene scale is the scene value: 0.3 * 2.5 = 0.75.
    EXPECT_FLOAT_EQ(Get(pTool, GetParam().pThreshold), w * s);
    EXPECT_NEAR(Get(pTool, GetParam().pThresholdWorld), w, 1e-6f);

    // Whatever the tool held before, the next activation starts afresh.
    pTool->GetParameterSet()->SetBooleanValue(fc::DistanceAnalysisTool::kSymmetric, true);
    pTool->Deactivate();
    pTool->Activate();
    EXPECT_FLOAT_EQ(Get(pTool, GetParam().pThreshold), rig.pManager->MillimetersToScene(1.0f));
    EXPECT_FALSE(pTool->GetSymmetric());
}

TEST_P(DistanceAnalysisToolTest, AnEqualValueRecordsNothingAndTheCheckpointRecomputes)
{
    auto pTool = Start();
    ASSERT_NE(pTool, nullptr);
    int nChanged = 0;
    auto connection = pTool->m_ParametersChangedSignal.Connect([&] { ++nChanged; });
    // Brings the analysis up to date first, so that any later loss of that state comes from the
    // edits below.
    pTool->UpdateAnalysis();
    ASSERT_TRUE(pTool->IsAnalysisCurrent());
    // The boxes are 0.5 apart: at 1 mm the clearance is violated on the
    // facing side, the deviation on the far side.
    const size_t nDefects = pTool->GetAnalysis()->GetDefects().size();
    EXPECT_GT(nDefects, 0u);
    const uint32_t nHistory = rig.pHistory->GetSize();

    // Both parameters are written back with the values they already hold, so neither the signal
    // nor the checkpoint may react.
    pTool->GetParameterSet()->SetFloatValue(GetParam().pThreshold, Get(pTool, GetParam().pThreshold));
    pTool->GetParameterSet()->SetBooleanValue(fc::DistanceAnalysisTool::kSymmetric, false);
    pTool->NotifyPotentialStateCheckpoint();
    EXPECT_EQ(nChanged, 0);
    EXPECT_EQ(rig.pHistory->GetSize(), nHistory);
    EXPECT_TRUE(pTool->IsAnalysisCurrent());

    // A new threshold is kept by the tool; the checkpoint records it and
    // hands it to the analysis at the next update.
    pTool->GetParameterSet()->SetFloatValue(GetParam().pThreshold, GetParam().nType == 67 ? 0.1f : 5.0f);
    EXPECT_EQ(nChanged, 1);
    // The signal has fired, but until the checkpoint the analysis still counts as current and
    // keeps the regions of the old threshold.
    EXPECT_TRUE(pTool->IsAnalysisCurrent());
    EXPECT_EQ(pTool->GetAnalysis()->GetDefects().size(), nDefects);
    pTool->NotifyPotentialStateCheckpoint();
    EXPECT_GT(rig.pHistory->GetSize(), nHistory);
    EXPECT_FALSE(pTool->IsAnalysisCurrent());
    pTool->UpdateAnalysis();
    // A least clearance of 0.1 is met by the gap of 0.5, and a largest deviation of 5 covers even
    // the outer faces, 1.5 from the other box. So neither twin has a defect left.
    EXPECT_TRUE(pTool->GetAnalysis()->GetDefects().empty());
    // Symmetric recomputes at the next update.
    pTool->GetParameterSet()->SetBooleanValue(fc::DistanceAnalysisTool::kSymmetric, true);
    // Unlike the threshold, this flag makes the analysis stale without a checkpoint, though the
    // analysis itself keeps the old flag until the update.
    EXPECT_FALSE(pTool->IsAnalysisCurrent());
    EXPECT_TRUE(pTool->GetAnalysis()->IsSymmetric() == false);
    pTool->UpdateAnalysis();
    EXPECT_TRUE(pTool->GetAnalysis()->IsSymmetric());
    // Undo puts the old threshold back; the next update hands it on, so the
    // regions are judged by the threshold the panel shows.
    rig.pHistory->Undo(false);
    EXPECT_FLOAT_EQ(Get(pTool, GetParam().pThreshold), rig.pManager->MillimetersToScene(1.0f));
    pTool->UpdateAnalysis();
    const auto& pAnalysis = pTool->GetAnalysis();
    // Both twins share one analysis type, so the getter has to be picked by tool type; 67 is the
    // clearance tool.
    EXPECT_FLOAT_EQ(GetParam().nType == 67 ? pAnalysis->GetMinClearance() : pAnalysis->GetMaxDeviation(),
                    Get(pTool, GetParam().pThreshold));
    EXPECT_EQ(pAnalysis->GetDefects().size(), nDefects);
    // The handler refers to a local counter, so it must be gone before the function returns.
    connection.Disconnect();
}

TEST_P(DistanceAnalysisToolTest, ReversedSelectionJudgesTheOtherObjectAndOwnersAreHandedBack)
{
    Select({pB, pA});
    // Read before the start, because the running tool makes itself the owner of both objects.
    const void* pOwnerA = pA->GetOwner();
    const void* pOwnerB = pB->GetOwner();
    auto pTool = Start();
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetFirstSO(), pB);
    EXPECT_EQ(pTool->GetSecondSO(), pA);
    pTool->UpdateAnalysis();
    // Without a defect the loop below would check nothing and pass.
    ASSERT_FALSE(pTool->GetAnalysis()->GetDefects().empty());
    for (const auto& pDefect : pTool->GetAnalysis()->GetDefects()) {
        std::vector<unsigned> vTris;
        pDefect->GetTriangles(vTris);
        Vector3f c;
        pDefect->GetCenter(c);
        // The second box starts at x = 1.5 and the first ends at 1, so a centre beyond 1.49 can
        // only belong to the second; the 0.01 allows for rounding.
        EXPECT_GT(c[0], 1.49f) << "a region of the second box";
    }
    EXPECT_EQ(pA->GetOwner(), static_cast<const void*>(pTool.get()));
    EXPECT_EQ(pB->GetOwner(), static_cast<const void*>(pTool.get()));
    rig.pManager->AcceptActiveTool();
    EXPECT_EQ(rig.pManager->GetActiveTool(), nullptr);
    EXPECT_EQ(pA->GetOwner(), pOwnerA);
    EXPECT_EQ(pB->GetOwner(), pOwnerB);
}

// Draws a frame from inside the guarded execution, as the progress window's
// event loop may.
class NestedFrameExecutor : public fc::ToolManager::IProgressTrackingExecutor
{
public:
    // The frame is drawn before the real work runs, at the point where the tool already counts as
    // running but has no result yet. The run is counted first, so a nested computation that came
    // through here would raise the count to 2.
    bool ExecuteBoolFunction(std::function<bool()> function, bool) override
    {
        ++nRuns;
        if (pTool != nullptr) {
            bRunningInside = pTool->IsAnalysisRunning();
            pTool->UpdateAnalysis();
        }
        return function();
    }
    void ExecuteFunction(std::function<void()> function, bool) override { function(); }
    std::shared_ptr<DistanceAnalysisTool> pTool;
    int nRuns = 0;
    bool bRunningInside = false;
};

TEST_P(DistanceAnalysisToolTest, AFrameDrawnDuringTheComputationStartsNoSecondOne)
{
    auto pTool = Start();
    ASSERT_NE(pTool, nullptr);
    NestedFrameExecutor executor;
    executor.pTool = pTool;
    rig.pManager->SetProgressTrackingExecutor(&executor);
    pTool->UpdateAnalysis();
    // The manager holds a pointer to the local executor, so the rig's own must be put back before
    // that one goes out of scope.
    rig.pManager->SetProgressTrackingExecutor(&rig.executor);
    // One run means the nested update returned without starting its own, and the checks below show
    // that the outer one still finished with a valid result.
    EXPECT_EQ(executor.nRuns, 1);
    EXPECT_TRUE(executor.bRunningInside);
    EXPECT_FALSE(pTool->IsAnalysisRunning());
    EXPECT_TRUE(pTool->IsAnalysisCurrent());
    EXPECT_TRUE(pTool->GetAnalysis()->IsValid());
}

INSTANTIATE_TEST_SUITE_P(Twins, DistanceAnalysisToolTest, ::testing::ValuesIn(kTwins),
                         [](const testing::TestParamInfo<Twin>& info) { return std::string(info.param.pTypeName); });

}  // namespace
