// The print orientation tool in a real tools context, on a coarse "T" (a
// wide slab on a narrow post, as exported from CAD in cells): the builder's
// selection rules, the parameters and their clamps, the proposals and the
// preview rotation, Accept turning the mesh about its bounds centre with a
// transform and a frame node, one Undo giving the mesh back byte for byte,
// Cancel leaving it, and the activation nodes shared with the layout tool.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "AnalysisTools/OrientationActivationChangedHistoryNode.h"
#include "AnalysisTools/OrientationTool.h"
#include "Core/ActionHistory.h"
#include "Core/ToolTypeIds.h"
#include "OverhangTestUtil.h"
#include "Operators/OrientationOptimization.h"
#include "SceneGraph/PivotSO.h"
#include "ShellTestKit.h"
#include "geometry/VectorUtil.h"
#include "mesh/core/VFTriangleMesh.h"

namespace fc {
namespace test {
namespace {

using V3 = Wm4::Vector3f;
using overhangtest::Cell;

std::shared_ptr<MeshSO> MakeTObject()
{
    std::set<Cell> cells;
    for (int i = 0; i < 5; ++i) {
        for (int k = 0; k < 5; ++k) {
            cells.insert(Cell{i, 3, k});
        }
    }
    // The post stands under the middle cell of the slab. With cells of side 2 the bounds are 0 to
    // 10 in x and z and 0 to 8 in y, which the tests below use for the expected centre.
    for (int j = 0; j < 3; ++j) {
        cells.insert(Cell{2, j, 2});
    }
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(overhangtest::MakeSurface(cells, 2.0f));
    return pObject;
}

// Extends the shell rig with the tool's builder and one selected T. A test constructs its own rig,
// so history and selection start afresh.
struct OrientationRig : ShellRig
{
    OrientationRig()
    {
        // The builder has to be registered under the type id before Start, which activates the
        // tool by that id.
        RegisterBuilder(OrientationTool::TypeID, std::make_shared<OrientationToolBuilder>());
        pObject = AddSelected(MakeTObject());
    }

    std::shared_ptr<OrientationTool> Start()
    {
        // The cast gives null when activation fails or yields another kind of tool, so the tests
        // assert the pointer before they use it.
        auto pTool = std::dynamic_pointer_cast<OrientationTool>(
            pManager->ActivateTool(OrientationTool::TypeID, pScene->GetSelection(), nullptr, nullptr, false));
        // The tool is brought up to date once here, so that a test begins with an updated tool
        // whether or not the activation has already done it.
        if (pTool != nullptr && !pTool->IsUpdated()) {
            pTool->Update();
        }
        pHistory->PushInteractionGuard();
        return pTool;
    }
    // Describes the history entries from index nFrom to the end. Callers take the history size
    // before an action and pass it here, which leaves out whatever was recorded earlier.
    std::vector<std::string> Descriptions(uint32_t nFrom) const
    {
        std::vector<std::string> v;
        for (uint32_t i = nFrom; i < pHistory->GetSize(); ++i) {
            v.push_back(pHistory->GetEntry(i)->GetNode()->Describe());
        }
        return v;
    }
    bool Has(const std::vector<std::string>& v, const std::string& s) const
    {
        return std::find(v.begin(), v.end(), s) != v.end();
    }

    std::shared_ptr<MeshSO> pObject;
};

TEST(OrientationToolTest, TheBuilderTakesExactlyOneSelectedMeshObjectWithNoToolActive)
{
    OrientationRig rig;
    auto pBuilder = std::make_shared<OrientationToolBuilder>();
    EXPECT_TRUE(pBuilder->UsesAcceptCancel());
    struct Case
    {
        const char* pName;
        int nSelected, nMeshes, nFlags;
        bool bCanBuild;
    };
    // CanBuild looks at the number of selected objects and the tool state, not at the mesh count.
    // The last row is therefore accepted, and refusing a non-mesh object is left to Build.
    const Case cases[] = {
        {"one mesh", 1, 1, 0, true},
        {"two meshes", 2, 2, 0, false},
        {"nothing", 0, 0, 0, false},
        {"a tool is active", 1, 1, ToolSelectionSummary::ToolActive, false},
        {"one object, not a mesh (refused by the build)", 1, 0, 0, true},
    };
    for (const Case& c : cases) {
        ToolSelectionSummary s;
        s.selectedCount = c.nSelected;
        s.meshCount = c.nMeshes;
        s.stateFlags = c.nFlags;
        EXPECT_EQ(pBuilder->CanBuild(s), c.bCanBuild) << c.pName;
    }
    std::shared_ptr<Tool> pTool;
    // Build reports a refusal by leaving the pointer null; there is no return value to check.
    pBuilder->Build(pTool, rig.pManager, {std::make_shared<PivotSO>()});
    EXPECT_EQ(pTool, nullptr);
    pBuilder->Build(pTool, rig.pManager, {rig.pObject});
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(std::static_pointer_cast<OrientationTool>(pTool)->GetTargetObject(), rig.pObject);
    // This tool was built directly and was not activated by the manager, so the test has to shut
    // it down itself.
    pTool->Shutdown();
}

TEST(OrientationToolTest, ActivationCentresTheFrameOnTheBoundsAndRecordsTheSharedNode)
{
    OrientationRig rig;
    // Taken before Start, because the activation node is recorded while the tool is being
    // activated.
    const uint32_t nStart = rig.pHistory->GetSize();
    auto pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetType(), ToolTypeId::Orientation);
    EXPECT_EQ(pTool->GetTypeName(), "Orientation");
    // The centre of the bounds, half of 10 x 8 x 10. The height of 8 comes from three post cells
    // and one slab cell of side 2.
    EXPECT_EQ(pTool->GetCenter(), V3(5, 4, 5));
    EXPECT_EQ(pTool->ITransformable_GetRotation(), Wm4::Matrix3f::IDENTITY);
    // -1 means that no proposal is selected, which is the state until a search has run.
    EXPECT_EQ(pTool->GetSelectedOrientation(), -1);
    EXPECT_EQ(pTool->GetOverhangAngleDeg(), 45.0f);
    EXPECT_EQ(pTool->GetSupportVolumeWeight(), 1.0f);
    EXPECT_TRUE(rig.Has(rig.Descriptions(nStart), "[PrintBedLayoutTool - ActivationChanged (Activated)]"));
    EXPECT_EQ(OrientationActivationChangedHistoryNode(false).Describe(),
              "[PrintBedLayoutTool - ActivationChanged (Deactivated)]");
    EXPECT_EQ(OrientationActivationChangedHistoryNode(true).GetType(), 1);
    rig.pManager->CancelActiveTool();
    EXPECT_EQ(rig.AssertionReports(), "");
}

TEST(OrientationToolTest, ParameterClampsAndTheAngleTheSearchUses)
{
    OrientationRig rig;
    auto pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    ToolParameterSet& set = *pTool->GetParameterSet();
    struct Case
    {
        const char* pName;
        float fSet, fStored;
    };
    // The tool limits its weights to 0 to 100 but stores the angle as given. The rows run in order
    // on one tool, so the strength weight ends at 0, and that is what the optimizer is expected to
    // receive later.
    const Case cases[] = {
        {OrientationTool::kStrengthWeight, 150.0f, 100.0f},
        {OrientationTool::kStrengthWeight, -2.0f, 0.0f},
        {OrientationTool::kSupportVolumeWeight, 250.0f, 100.0f},
        {OrientationTool::kSupportSurfaceAreaWeight, 3.5f, 3.5f},
        {OrientationTool::kOverhangAngleDeg, 120.0f, 120.0f},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(set.SetFloatValue(c.pName, c.fSet)) << c.pName;
        // -1 is none of the expected values, so a getter that returned true without writing would
        // be noticed.
        float f = -1.0f;
        ASSERT_TRUE(set.GetFloatValue(c.pName, f));
        EXPECT_EQ(f, c.fStored) << c.pName << " " << c.fSet;
    }
    pTool->ComputeOrientations();
    // The angle is limited only on its way into the search: the optimizer works with 90 while the
    // tool's own parameter still reads 120.
    EXPECT_EQ(pTool->GetOptimizer()->GetOverhangAngleDeg(), 90.0f);
    EXPECT_EQ(pTool->GetOptimizer()->GetStrengthWeight(), 0.0f);
    EXPECT_EQ(pTool->GetOverhangAngleDeg(), 120.0f);
    // Exactly one run also shows that the five parameter changes above did not start searches of
    // their own.
    EXPECT_EQ(rig.executor.nRuns, 1) << "the search ran through the executor";

    // Reset gives the defaults back.
    pTool->ResetPrintOrientation();
    EXPECT_EQ(pTool->GetOverhangAngleDeg(), 45.0f);
    EXPECT_EQ(pTool->GetSupportSurfaceAreaWeight(), 0.0f);
    rig.pManager->CancelActiveTool();

    // Inactive, nothing is stored.
    pTool->SetStrengthWeight(7.0f);
    EXPECT_NE(pTool->GetStrengthWeight(), 7.0f);
}

TEST(OrientationToolTest, EachProposalTurnsThePreviewSoItsUpPointsUp)
{
    OrientationRig rig;
    auto pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    pTool->ComputeOrientations();
    // A copy, so that the expected directions stay as they were whatever the tool does to its
    // optimizer afterwards.
    const std::vector<xgm::PrintOrientation> v = pTool->GetOptimizer()->GetOrientations(false);
    // Proposal 1 is selected further down, so at least two are needed.
    ASSERT_GE(v.size(), 2u);
    EXPECT_EQ(pTool->GetSelectedOrientation(), 0);
    // Counting down makes the first call a real change, since the search has already selected 0,
    // and leaves the best proposal selected at the end.
    for (int i = static_cast<int>(v.size()) - 1; i >= 0; --i) {
        pTool->SetSelectedOrientation(i);
        EXPECT_EQ(pTool->GetSelectedOrientation(), i);
        // The preview rotation must carry the proposal's up direction onto +Y. For up = (0, -1, 0)
        // that is a half turn.
        const V3 up = pTool->ITransformable_GetRotation() * v[static_cast<size_t>(i)].vUp;
        EXPECT_NEAR(up[0], 0.0f, 1e-6f) << i;
        EXPECT_NEAR(up[1], 1.0f, 1e-6f) << i;
        EXPECT_NEAR(up[2], 0.0f, 1e-6f) << i;
    }
    // The best proposal of the T stands it on its slab: the post points up.
    pTool->SetSelectedOrientation(0);
    // In the model the post points to -Y from the slab. A y component above 0.99 allows a tilt of
    // about 8 degrees at most.
    const V3 post = pTool->ITransformable_GetRotation() * V3(0, -1, 0);
    EXPECT_GT(post[1], 0.99f);

    // An index equal to the list's length changes nothing.
    pTool->SetSelectedOrientation(1);
    // The selection change is recorded before the history size is read. Otherwise the later Update
    // would add its node and the size check would fail for the wrong reason.
    pTool->Update();
    const Wm4::Matrix3f R = pTool->ITransformable_GetRotation();
    const uint32_t nSize = rig.pHistory->GetSize();
    // Valid indices end at size - 1. An index past the end is ignored and not clamped to the last
    // proposal, and it must leave no history node either.
    pTool->SetSelectedOrientation(static_cast<int>(v.size()));
    EXPECT_EQ(pTool->GetSelectedOrientation(), 1);
    EXPECT_EQ(pTool->ITransformable_GetRotation(), R);
    pTool->Update();
    EXPECT_EQ(rig.pHistory->GetSize(), nSize);
    // A negative index selects the best.
    pTool->SetSelectedOrientation(-4);
    EXPECT_EQ(pTool->GetSelectedOrientation(), 0);
    rig.pManager->CancelActiveTool();
    EXPECT_EQ(rig.AssertionReports(), "");
}

TEST(OrientationToolTest, AcceptTurnsTheMeshAboutItsBoundsCentreAndOneUndoGivesItBackExactly)
{
    OrientationRig rig;
    // Byte copies are taken before the tool starts, so the comparison after Undo covers the
    // activation as well as the accepted turn.
    const overhangtest::SurfaceBytes before = overhangtest::TakeBytes(*rig.pObject->GetSurface());
    const xgm::Frame3f frameBefore = rig.pObject->GetFrame();
    // The positions are copied because Accept changes the mesh that the reference below refers to.
    // One entry per vertex ID is stored, so that the ID can serve as the index later.
    std::vector<V3> vBefore;
    const xgm::VFTriangleMesh& mesh = *rig.pObject->GetSurface()->GetMesh();
    for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
        V3 p;
        mesh.GetVertex(vID, p);
        vBefore.push_back(p);
    }
    auto pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    pTool->ComputeOrientations();
    pTool->SetSelectedOrientation(1);
    pTool->Update();
    // Rotation and centre are read while the tool is still active; the expected positions after
    // Accept, and again after Redo, are computed from these two values.
    const Wm4::Matrix3f R = pTool->ITransformable_GetRotation();
    const V3 c = pTool->GetCenter();
    const uint32_t nStart = rig.pHistory->GetSize();

    rig.pManager->AcceptActiveTool();
    EXPECT_EQ(rig.pManager->GetActiveTool(), nullptr);
    const std::vector<std::string> vNodes = rig.Descriptions(nStart);
    EXPECT_TRUE(rig.Has(vNodes, "[MeshSO - Transformed]"));
    EXPECT_TRUE(rig.Has(vNodes, "[MeshSO - LocalFrame Changed]"));
    for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
        V3 p;
        mesh.GetVertex(vID, p);
        // Moving the centre to the origin, turning and moving back keeps the point (5, 4, 5) in
        // place. Turning about the world origin would shift the whole object.
        const V3 expected = R * (vBefore[vID] - c) + c;
        EXPECT_LT((p - expected).Length(), 1e-4f) << vID;
    }
    const xgm::Frame3f frame = rig.pObject->GetFrame();
    // The axes are the turned ones; the origin stays on the object.
    const Wm4::AxisAlignedBox3f box = rig.pObject->GetBounds(false);
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(frame.GetOrigin()[i], box.Min[i] - 1e-4f) << i;
        EXPECT_LE(frame.GetOrigin()[i], box.Max[i] + 1e-4f) << i;
    }
    const V3 y = frame.GetAxisY();
    // The frame has to turn with the mesh. If only the vertices moved, the object's axes would no
    // longer match its shape.
    const V3 yExpected = R * frameBefore.GetAxisY();
    EXPECT_LT((y - yExpected).Length(), 1e-5f);

    // A single Undo has to take back both the transform and the frame change, so the two nodes
    // must belong to one step.
    rig.pHistory->Undo(false);
    // Exact bytes are required, so Undo cannot simply apply the inverse rotation, which would
    // leave rounding errors in the vertices.
    EXPECT_TRUE(overhangtest::TakeBytes(*rig.pObject->GetSurface()) == before);
    EXPECT_EQ(rig.pObject->GetFrame().GetRotation(), frameBefore.GetRotation());
    // Redo is compared with a tolerance, since the expected positions are computed here and carry
    // rounding of their own.
    rig.pHistory->Redo(false);
    for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
        V3 p;
        mesh.GetVertex(vID, p);
        EXPECT_LT((p - (R * (vBefore[vID] - c) + c)).Length(), 1e-4f) << vID;
    }
    EXPECT_EQ(rig.AssertionReports(), "");
}

TEST(OrientationToolTest, AcceptWithoutASearchMovesNothingAndCancelLeavesTheMesh)
{
    struct Case
    {
        const char* pName;
        bool bCompute, bAccept;
    };
    // The first row accepts while the preview rotation is still the identity; the second has a
    // turned preview that Cancel must discard.
    const Case cases[] = {{"accept without a search", false, true}, {"cancel after a search", true, false}};
    for (const Case& c : cases) {
        OrientationRig rig;
        const overhangtest::SurfaceBytes before = overhangtest::TakeBytes(*rig.pObject->GetSurface());
        auto pTool = rig.Start();
        ASSERT_NE(pTool, nullptr);
        if (c.bCompute) {
            pTool->ComputeOrientations();
            pTool->SetSelectedOrientation(1);
        }
        if (c.bAccept) {
            rig.pManager->AcceptActiveTool();
        } else {
            rig.pManager->CancelActiveTool();
        }
        EXPECT_EQ(rig.pManager->GetActiveTool(), nullptr) << c.pName;
        // The identity moves no vertex: the stored mesh is as before.
        EXPECT_TRUE(overhangtest::TakeBytes(*rig.pObject->GetSurface()) == before) << c.pName;
        EXPECT_EQ(rig.AssertionReports(), "") << c.pName;
    }
}

TEST(OrientationToolTest, TheManipulatorsRotationReplacesThePreviewAndKeepsTheSelection)
{
    OrientationRig rig;
    auto pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    pTool->ComputeOrientations();
    pTool->SetSelectedOrientation(1);
    // A turn of 0.5 radians about Z, set as the manipulator would set it. The selected index is
    // kept although the preview no longer matches that proposal.
    const Wm4::Matrix3f R(V3(0, 0, 1), 0.5f);
    pTool->ITransformable_SetRotation(R);
    EXPECT_EQ(pTool->ITransformable_GetRotation(), R);
    EXPECT_EQ(pTool->GetSelectedOrientation(), 1);
    EXPECT_FALSE(pTool->ITransformable_CanScale());
    // The tool only rotates. A new origin is ignored, so the pivot stays at the centre of the
    // bounds and the translation stays zero.
    pTool->ITransformable_SetOrigin(V3(100, 100, 100));
    EXPECT_EQ(pTool->ITransformable_GetOrigin(), pTool->GetCenter());
    EXPECT_EQ(pTool->ITransformable_GetTranslation(), V3(0, 0, 0));
    rig.pManager->CancelActiveTool();
}

TEST(OrientationToolTest, UndoAndRedoInsideTheToolGiveBackTheProposalAndTheManipulatorsTurn)
{
    OrientationRig rig;
    auto pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    pTool->ComputeOrientations();
    // One Update after each change records it as a separate undo step. Without them the search,
    // the selection and the turn could not be undone one by one.
    pTool->Update();
    pTool->SetSelectedOrientation(1);
    pTool->Update();
    const Wm4::Matrix3f R1 = pTool->ITransformable_GetRotation();
    const Wm4::Matrix3f R2(V3(1, 0, 0), 0.25f);
    pTool->ITransformable_SetRotation(R2);
    pTool->Update();

    rig.pHistory->Undo(false);
    EXPECT_EQ(pTool->ITransformable_GetRotation(), R1);
    EXPECT_EQ(pTool->GetSelectedOrientation(), 1);
    // Redo has to restore the manipulator's rotation only. Applying the selection again, although
    // it is still 1, would replace R2 with R1.
    rig.pHistory->Redo(false);
    EXPECT_EQ(pTool->ITransformable_GetRotation(), R2) << "the unchanged selection does not turn the preview back";
    // The first Undo goes from R2 back to R1, the second from proposal 1 back to proposal 0, the
    // one chosen by the search.
    rig.pHistory->Undo(false);
    rig.pHistory->Undo(false);
    EXPECT_EQ(pTool->GetSelectedOrientation(), 0);
    rig.pManager->CancelActiveTool();
    EXPECT_EQ(rig.AssertionReports(), "");
}

}  // namespace
}  // namespace test
}  // namespace fc
