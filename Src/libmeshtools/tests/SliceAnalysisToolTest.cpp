// The slice analysis tool in a tools context: its builder, the defaults in
// each scene unit, the clamps of both parameters, a computation through the
// progress job (and a cancelled one that is not restarted every frame), one
// undo step per committed change, and the vertex colours it puts back (also
// when the mesh grew while the tool was active).

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "AnalysisTools/SliceAnalysisTool.h"
#include "Core/ToolTypeIds.h"
#include "Operators/MeshSliceAnalysis.h"
#include "SceneTestUtil.h"
#include "ShellTestKit.h"
#include "base/ProgressMonitor.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"

namespace {

using fc::SliceAnalysisTool;
using V3f = Wm4::Vector3f;

// A monitor that reports cancelled from the start.
class CancelledMonitor : public xgm::ProgressMonitor
{
public:
    // The empty overrides drop progress, step and text calls, so a job can report as usual;
    // IsCancelled is the one answer it gets back.
    void SetStepCount(unsigned) override {}
    void SetCurrentStep(unsigned) override {}
    void SetTextArgs(const std::vector<std::string>&) override {}
    void SetTextArgs(unsigned, unsigned) override {}
    void SetText(const std::string&) override {}
    bool IsCancelled() const override { return true; }
};

// Runs every progress job with a monitor that is already cancelled.
class CancellingExecutor : public fc::ToolManager::IProgressTrackingExecutor
{
public:
    // Plain functions run at once on the caller's thread and are not counted. The cancelled
    // monitor is given to progress jobs alone.
    bool ExecuteBoolFunction(std::function<bool()> function, bool) override { return function(); }
    void ExecuteFunction(std::function<void()> function, bool) override { function(); }
    bool ExecuteProgressJob(std::function<bool(xgm::ProgressMonitor*)> job, bool) override
    {
        // Counted before the job runs, so a job that gives up at its first cancel query still
        // counts as a start.
        ++nJobs;
        // The job is called before this function returns, so a monitor on the stack outlives its
        // use.
        CancelledMonitor monitor;
        return job(&monitor);
    }
    int nJobs = 0;
};

// Fixture with a fresh rig and object for each test. SetUp adds the fin to the block's mesh,
// paints both and selects the object; the tests then call Start, some of them after changing the
// units or the executor first.
class SliceAnalysisToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rig.RegisterBuilder(SliceAnalysisTool::TypeID, std::make_shared<fc::SliceAnalysisToolBuilder>());
        // A 20 x 40 x 20 block with a 0.5 thick fin along X on top.
        pObject = fc::test::MakeBoxObject(V3f(0, 0, 0), V3f(20, 40, 20));
        xgm::VFTriangleMesh& mesh = *pObject->GetSurface()->GetMesh();
        // Taken before the appends, as the ID the first fin vertex will get. The face table below
        // counts from 0 and is shifted by it.
        const unsigned nFirst = mesh.GetMaxVertexID();
        for (int i = 0; i < 8; ++i) {
            // Bit 0 of i picks X, bit 1 picks Y and bit 2 picks Z. For example i = 5 (binary 101)
            // gives (18, 40, 10.25). The fin spans Z 9.75 to 10.25, which is the 0.5 thickness,
            // and Y 40 to 60, so the object is 60 high.
            mesh.AppendVertex(V3f((i & 1) ? 18.0f : 2.0f, (i & 2) ? 60.0f : 40.0f, (i & 4) ? 10.25f : 9.75f));
        }
        // Corner numbers are the i of the loop above, ordered so that each side faces outward. The
        // first quad starts 0, 2, 3, which gives a normal along -Z, the low Z side of the fin.
        const unsigned faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        for (const auto& f : faces) {
            mesh.AppendTriangle(nFirst + f[0], nFirst + f[1], nFirst + f[2]);
            // Both triangles share the diagonal from f[0] to f[2] and keep the winding of the
            // quad.
            mesh.AppendTriangle(nFirst + f[0], nFirst + f[2], nFirst + f[3]);
        }
        // Runs after the fin is appended, so its vertices are painted too. The deactivation test
        // compares with exactly this colour.
        for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) mesh.SetVertexColor(v, Wm4::Vector4f(0.1f, 0.2f, 0.3f, 1.0f));
        rig.AddSelected(pObject);
    }
    // Returns null when activation gives no tool or one of another type, so callers assert on the
    // result before using it.
    std::shared_ptr<SliceAnalysisTool> Start()
    {
        auto pTool = std::dynamic_pointer_cast<SliceAnalysisTool>(rig.pManager->ActivateTool(
            SliceAnalysisTool::TypeID, rig.pScene->GetSelection(), nullptr, nullptr, false));
        // The window closes the interaction after a start, as here.
        rig.pHistory->PushInteractionGuard();
        // Brings the tool up to date by hand when activation has not done so, since no frame loop
        // runs here.
        if (pTool != nullptr && !pTool->IsUpdated()) pTool->Update();
        return pTool;
    }

    fc::test::ShellRig rig;
    std::shared_ptr<fc::MeshSO> pObject;
};

TEST(SliceAnalysisToolBuilder, BuildsForOnePlainMeshObjectUnlessANonTransientToolOrASelectionIsActive)
{
    using S = fc::ToolSelectionSummary;
    struct Case { int selected; int meshes; int flags; bool can; };
    // The rows with flags work as a chain: an active tool blocks the build, adding ToolTransient
    // allows it again, and adding HasSelection blocks it once more.
    const Case cases[] = {
        {1, 1, 0, true}, {0, 0, 0, false}, {2, 2, 0, false}, {1, 0, 0, false} /* a pivot or a non-manifold mesh */,
        {1, 1, S::ToolActive, false}, {1, 1, S::ToolActive | S::ToolTransient, true},
        {1, 1, S::ToolActive | S::ToolTransient | S::HasSelection, false},
    };
    fc::SliceAnalysisToolBuilder builder;
    EXPECT_FALSE(builder.UsesAcceptCancel());
    for (const Case& c : cases) {
        S s;
        s.selectedCount = c.selected;
        s.meshCount = c.meshes;
        s.stateFlags = c.flags;
        EXPECT_EQ(builder.CanBuild(s), c.can) << c.selected << " " << c.meshes << " " << c.flags;
    }
}

TEST_F(SliceAnalysisToolTest, DefaultsFollowTheSceneUnitUnclamped)
{
    struct Case { int nUnits; float fHeight, fFeature; };
    // Centimetres, inches, millimetres.
    const Case cases[] = {{1, 2.5f, 10.0f}, {2, 6.35f, 25.4f}, {3, 0.25f, 1.0f}};
    for (const Case& c : cases) {
        // The unit is set before Start because the defaults are taken for the unit in force at
        // activation.
        rig.pScene->SetUnits(c.nUnits, false);
        auto pTool = Start();
        ASSERT_NE(pTool, nullptr);
        EXPECT_EQ(pTool->GetType(), fc::ToolTypeId::SliceAnalysis);
        EXPECT_EQ(pTool->GetTypeName(), "Slice");
        EXPECT_TRUE(pTool->IsTransient());
        EXPECT_FLOAT_EQ(pTool->GetSliceHeight(), c.fHeight) << c.nUnits;
        EXPECT_FLOAT_EQ(pTool->GetMinFeatureSize(), c.fFeature) << c.nUnits;
        float f = 0.0f;
        ASSERT_TRUE(pTool->GetParameterSet()->GetFloatValue(SliceAnalysisTool::kSliceHeight, f));
        EXPECT_FLOAT_EQ(f, c.fHeight);
        // Ends this activation so that the next row starts a tool under its own unit.
        rig.pManager->CancelActiveTool();
    }
}

TEST_F(SliceAnalysisToolTest, HeightAndFeatureSizeAreClampedToTheObject)
{
    auto pTool = Start();
    ASSERT_NE(pTool, nullptr);
    // H = 60, s = 1.
    struct Case { const char* pName; float fValue; float fExpected; };
    // The upper bound is the object height of 60 and the lower one is 60 / 100000 = 0.0006, so a
    // height of 0 never reaches the slicing.
    const Case heights[] = {{"above", 1000.0f, 60.0f}, {"below", 0.0f, 60.0f / 100000.0f}, {"inside", 0.5f, 0.5f}};
    for (const Case& c : heights) {
        pTool->SetSliceHeight(c.fValue);
        EXPECT_FLOAT_EQ(pTool->GetSliceHeight(), c.fExpected) << c.pName;
        // The slice set must carry the clamped height as well, not the value that was passed in.
        // The false argument fetches the set without computing it.
        EXPECT_FLOAT_EQ(pTool->GetSliceSet(false)->GetSliceHeight(), c.fExpected) << c.pName;
    }
    // The "inside" row comes last in both tables on purpose: it leaves 0.5 and 2.0 in the tool,
    // the values set again below.
    const Case features[] = {{"above", 500.0f, 50.0f}, {"below", 0.0f, 1e-4f}, {"inside", 2.0f, 2.0f}};
    for (const Case& c : features) {
        pTool->SetMinFeatureSize(c.fValue);
        EXPECT_FLOAT_EQ(pTool->GetMinFeatureSize(), c.fExpected) << c.pName;
    }
    // An equal value changes nothing.
    int nSignals = 0;
    auto connection = pTool->m_ChangedSignal.Connect([&nSignals] { ++nSignals; });
    pTool->SetMinFeatureSize(2.0f);
    pTool->SetSliceHeight(0.5f);
    EXPECT_EQ(nSignals, 0);
}

TEST_F(SliceAnalysisToolTest, ComputesThroughTheProgressJobAndFindsTheFin)
{
    auto pTool = Start();
    ASSERT_NE(pTool, nullptr);
    const auto pAnalysis = pTool->GetSliceSet(false);
    ASSERT_NE(pAnalysis, nullptr);
    EXPECT_FALSE(pAnalysis->AreSlicesValid());
    // Taken after Start, so that whatever ran during activation is not counted as part of the
    // computation.
    const int nRuns = rig.executor.nRuns;
    // The computation fills the set that was already handed out, so the pointer held from before
    // sees the new results.
    ASSERT_EQ(pTool->GetSliceSet(true), pAnalysis);
    EXPECT_EQ(rig.executor.nRuns, nRuns + 1);
    EXPECT_TRUE(pAnalysis->AreFeaturesValid());
    // The fin (0.5 thick, feature size 1) is too narrow on every plane through it.
    ASSERT_FALSE(pAnalysis->GetFeatures().empty());
    // The block is 20 wide and passes the feature size of 1, so a contour starting below Y = 40
    // would be a false report. One vertex per contour is enough to tell block from fin.
    for (const auto& f : pAnalysis->GetFeatures()) {
        EXPECT_EQ(f.nKind, xgm::MeshSliceAnalysis::TooNarrow);
        EXPECT_GE(f.Contour.GetVertex(0).Y(), 40.0f);
    }
    // Asking again with nothing changed runs nothing.
    pTool->GetSliceSet(true);
    EXPECT_EQ(rig.executor.nRuns, nRuns + 1);
    EXPECT_EQ(rig.AssertionReports(), "");
}

TEST_F(SliceAnalysisToolTest, ACancelledRunIsNotRestartedUntilAParameterChanges)
{
    CancellingExecutor cancelling;
    // The manager gets the address of a local, so the rig's own executor is put back at the end of
    // the test.
    rig.pManager->SetProgressTrackingExecutor(&cancelling);
    auto pTool = Start();
    ASSERT_NE(pTool, nullptr);
    EXPECT_FALSE(pTool->Compute());
    EXPECT_EQ(cancelling.nJobs, 1);
    EXPECT_FALSE(pTool->GetSliceSet(false)->AreFeaturesValid());
    // Two requests stand for two frames. The features are still invalid, yet the cancelled attempt
    // counts as done and no job starts.
    pTool->GetSliceSet(true);
    pTool->GetSliceSet(true);
    EXPECT_EQ(cancelling.nJobs, 1);
    // 3.0 lies within the clamp range and differs from the current 1.0, so it is a real change and
    // permits one new job.
    pTool->SetMinFeatureSize(3.0f);
    pTool->GetSliceSet(true);
    EXPECT_EQ(cancelling.nJobs, 2);
    rig.pManager->SetProgressTrackingExecutor(&rig.executor);
}

TEST_F(SliceAnalysisToolTest, ACommittedChangeIsOneUndoStep)
{
    auto pTool = Start();
    ASSERT_NE(pTool, nullptr);
    ASSERT_TRUE(pTool->GetParameterSet()->SetFloatValue(SliceAnalysisTool::kMinFeatureSize, 2.0f));
    // The checkpoint closes the edit as a history step, which the undo below takes back.
    pTool->GetParameterSet()->NotifyPotentialStateCheckpoint(SliceAnalysisTool::ParameterGroup);
    EXPECT_FLOAT_EQ(pTool->GetMinFeatureSize(), 2.0f);
    rig.pHistory->Undo(false);
    // The undo must stop at the parameter change; going back further would remove the activation
    // and with it the tool.
    EXPECT_TRUE(pTool->IsActive());
    EXPECT_FLOAT_EQ(pTool->GetMinFeatureSize(), 1.0f);
    rig.pHistory->Redo(false);
    EXPECT_FLOAT_EQ(pTool->GetMinFeatureSize(), 2.0f);
}

TEST_F(SliceAnalysisToolTest, DeactivationPutsBackTheSavedColoursEvenWhenTheMeshGrew)
{
    auto pTool = Start();
    ASSERT_NE(pTool, nullptr);
    xgm::VFTriangleMesh& mesh = *pObject->GetSurface()->GetMesh();
    // Read before the mesh grows; the restore loop below covers these IDs and no later ones.
    const unsigned nSaved = mesh.GetMaxVertexID();
    EXPECT_EQ(pTool->GetSavedColourCount(), nSaved);
    // Painting all of them red makes a missing restore visible, since otherwise the old colour
    // would still be there.
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) mesh.SetVertexColor(v, Wm4::Vector4f(1, 0, 0, 1));
    // A vertex added while the tool is active keeps the colour it has.
    const unsigned nAdded = mesh.AppendVertex(V3f(5, 5, 5));
    // Green is neither the fixture's colour nor the red above, so a write to this vertex during
    // deactivation would show.
    mesh.SetVertexColor(nAdded, Wm4::Vector4f(0, 1, 0, 1));
    rig.pManager->CancelActiveTool();
    Wm4::Vector4f c;
    for (unsigned v = 0; v < nSaved; ++v) {
        mesh.GetVertexColor(v, c);
        EXPECT_EQ(c, Wm4::Vector4f(0.1f, 0.2f, 0.3f, 1.0f)) << v;
    }
    mesh.GetVertexColor(nAdded, c);
    EXPECT_EQ(c, Wm4::Vector4f(0, 1, 0, 1));
    EXPECT_EQ(rig.AssertionReports(), "");
}

}  // namespace
