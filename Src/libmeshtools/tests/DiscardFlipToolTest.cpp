// Discard and flip normals on a face selection, end to end through the tool
// manager as the main window starts them: what they change, that one undo
// brings the object back exactly (mesh, polygons, both UV layers, groups,
// materials) and redo repeats it, when they refuse to start, what their
// activation nodes keep, and that no tool of theirs stays on the stack.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Core/ToolTypeIds.h"
#include "ShellTestKit.h"
#include "mesh/core/UVLayerMesh.h"

namespace fc {
namespace test {
namespace {

// Runs both one-shot tools through the test rig and judges them by comparing the state of the
// whole scene before a run, after it, after an undo and after a redo. The fixture puts a bystander
// box at object index 0 and then adds the selected grid, which the tests work on. A run goes
// through a face selection first, and the tool is started on that selection. The state before must
// be captured ahead of the run, because the undo has to lead back to exactly that string. The
// remaining tests cover refused starts, the order of the history entries, and the nodes and tools
// taken on their own.
const char* const kDiscardOn = "[DiscardTool - ActivationChanged (Activated)]";
const char* const kDiscardOff = "[DiscardTool - ActivationChanged (Deactivated)]";

struct OneShotTest : public ::testing::Test
{
    // The box goes in first and so stays at index 0, which the refusal test relies on when it
    // picks its second object.
    void SetUp() override
    {
        // A second object that nothing may touch.
        rig.pScene->AddSceneObject(MakeBoxObject(Wm4::Vector3f(5, 0, 0), Wm4::Vector3f(6, 1, 1)), false);
        pObject = rig.AddSelected(MakeGridObject(4));
    }
    // Every test also fails here if the rig collected an assertion report, even when its own
    // checks passed.
    void TearDown() override { EXPECT_EQ(rig.AssertionReports(), ""); }
    // Goes through the object on each call, so a check after an undo or redo reads the surface the
    // object has at that moment.
    xgm::GSurface& Surface() { return *pObject->GetSurface(); }
    /// Selects the faces, starts the tool on them and returns what the
    /// manager answered.
    std::shared_ptr<Tool> Run(int nType, const std::set<unsigned>& triangles)
    {
        const auto pSelection = rig.SelectFaces(triangles);
        // An ASSERT cannot be used here because it returns void from the enclosing function, so a
        // failed selection is reported and the start is still attempted.
        EXPECT_NE(pSelection, nullptr);
        return rig.StartOnFaces(nType, pSelection);
    }

    // Declared before the object, so it is destroyed after it: the fixture lets go of its
    // reference while the rig still exists.
    ShellRig rig;
    std::shared_ptr<MeshSO> pObject;
};

TEST_F(OneShotTest, DiscardingEveryTriangleRemovesTheObjectAndUndoBringsItBack)
{
    std::set<unsigned> all;
    for (unsigned t = 0; t < Surface().GetMesh()->GetTriangleCount(); ++t) {
        all.insert(t);
    }
    const std::string sBefore = SceneState(*rig.pScene);
    Run(DiscardTool::TypeID, all);
    // This must stop the test on failure, since the next line indexes the list. The one object
    // left has to be the box.
    ASSERT_EQ(rig.pScene->GetObjects().size(), 1u);
    EXPECT_NE(rig.pScene->GetObjects()[0], pObject);
    EXPECT_EQ(rig.Stack(), "");
    const std::string sAfter = SceneState(*rig.pScene);

    rig.pHistory->Undo(false);
    EXPECT_EQ(SceneState(*rig.pScene), sBefore);
    rig.pHistory->Redo(false);
    EXPECT_EQ(SceneState(*rig.pScene), sAfter);
    // Discarding a whole object is an ordinary result, so no error may be reported for it.
    EXPECT_TRUE(rig.pErrors->vReports.empty());
}

TEST_F(OneShotTest, PartialDiscardTakesTheSameTrianglesOutOfEveryUVLayer)
{
    // The loop below reads layers 0 and 1 without a further check, so the count has to hold first.
    ASSERT_EQ(Surface().GetUVLayerCount(), 2u);
    const std::set<unsigned> area = {1, 2, 5, 9, 17, 30};
    const changetest::Snapshot before = changetest::TakeSnapshot(Surface());
    const std::string sBefore = SceneState(*rig.pScene);
    // Taken before the run, because the loop must still visit the old ID range afterwards. The six
    // discarded triangles lower the count by six, but the others keep their IDs.
    const unsigned nTriangles = Surface().GetMesh()->GetTriangleCount();

    Run(DiscardTool::TypeID, area);
    EXPECT_EQ(rig.pScene->GetObjects().size(), 2u);
    EXPECT_EQ(Surface().GetMesh()->GetTriangleCount(), nTriangles - area.size());
    for (unsigned t = 0; t < nTriangles; ++t) {
        SCOPED_TRACE("triangle " + std::to_string(t));
        // Triangle 2 is in the area, so the mesh and both UV layers must all have a hole at ID 2.
        // Triangle 3 is not, so it must still exist under the same ID in all three.
        const bool bKept = area.count(t) == 0;
        EXPECT_EQ(Surface().GetMesh()->IsTriangle(t), bKept);
        for (unsigned k = 0; k < 2; ++k) {
            EXPECT_EQ(Surface().GetUVLayer(k, false)->IsTriangle(t), bKept);
        }
    }
    EXPECT_TRUE(changetest::SurfaceIsConsistent(Surface()));
    const changetest::Snapshot after = changetest::TakeSnapshot(Surface());

    rig.pHistory->Undo(false);
    EXPECT_TRUE(changetest::TakeSnapshot(Surface()) == before);
    EXPECT_EQ(SceneState(*rig.pScene), sBefore);
    rig.pHistory->Redo(false);
    EXPECT_TRUE(changetest::TakeSnapshot(Surface()) == after);
}

TEST_F(OneShotTest, FlipReversesTheSelectedTrianglesAndUndoRedoRepeatIt)
{
    const std::set<unsigned> area = {0, 3, 4, 11};
    const xgm::VFTriangleMesh& mesh = *Surface().GetMesh();
    // The corners are copied out by value, since the pointer from GetTriangle would show the
    // flipped order after the run.
    std::vector<std::vector<unsigned>> vCorners;
    for (unsigned t = 0; t < mesh.GetTriangleCount(); ++t) {
        const unsigned* p = mesh.GetTriangle(t);
        vCorners.push_back({p[0], p[1], p[2]});
    }
    const std::string sBefore = SceneState(*rig.pScene);

    Run(FlipNormalsTool::TypeID, area);
    for (unsigned t = 0; t < mesh.GetTriangleCount(); ++t) {
        SCOPED_TRACE("triangle " + std::to_string(t));
        const unsigned* p = mesh.GetTriangle(t);
        const std::vector<unsigned>& v = vCorners[t];
        // Same corners; the cyclic order is reversed exactly on the area.
        EXPECT_EQ(std::set<unsigned>(p, p + 3), std::set<unsigned>(v.begin(), v.end()));
        // Finds where the new first corner stood in the old triangle, so that a mere rotation does
        // not count as a flip. With old corners {5, 6, 9}, a new {6, 9, 5} gives k0 = 1 and v[2] =
        // 9 matches p[1], the same turn; a new {5, 9, 6} gives k0 = 0 and v[1] = 6 differs from 9,
        // a reversed one. Were the corner not found, k0 would be 3 and the index 4 % 3 = 1 would
        // still be in range.
        const size_t k0 = std::find(v.begin(), v.end(), p[0]) - v.begin();
        const bool bSameTurn = v[(k0 + 1) % 3] == p[1];
        EXPECT_EQ(bSameTurn, area.count(t) == 0);
    }
    const std::string sAfter = SceneState(*rig.pScene);
    // Without this a flip that did nothing would pass the undo and redo comparisons below.
    EXPECT_NE(sAfter, sBefore);
    EXPECT_EQ(rig.Stack(), "");

    rig.pHistory->Undo(false);
    EXPECT_EQ(SceneState(*rig.pScene), sBefore);
    rig.pHistory->Redo(false);
    EXPECT_EQ(SceneState(*rig.pScene), sAfter);
}

TEST_F(OneShotTest, NeitherToolStartsWithoutOneObjectAndSelectedFaces)
{
    struct Case {
        const char* pName;
        bool bFaceSelection;
        std::set<unsigned> faces;
        bool bSecondObject;
    };
    const Case cases[] = {
        {"no face selection", false, {}, false},
        {"an empty face selection", true, {}, false},
        {"two objects selected", true, {1, 2}, true},
    };
    for (int nType : {DiscardTool::TypeID, FlipNormalsTool::TypeID}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(nType) + ": " + c.pName);
            // All cases share one rig, so the selection tool and the extra object left by the
            // previous case have to be cleared before the grid is selected again.
            rig.pManager->CancelAllTools(false);
            rig.pScene->ClearSelection();
            rig.pScene->SelectObject(pObject, false, false);
            std::shared_ptr<FaceSelectionTool> pSelection;
            if (c.bFaceSelection) {
                pSelection = rig.SelectFaces(c.faces);
                // An empty face set must still give a running selection tool, so that the refusal
                // comes from the missing faces and not from a missing tool.
                ASSERT_NE(pSelection, nullptr);
            }
            if (c.bSecondObject) {
                // Added only after the face selection runs, so the faces are valid and the object
                // count alone is at fault.
                rig.pScene->SelectObject(rig.pScene->GetObjects()[0], false, false);
            }
            // Captured after the case is set up, so that the comparison covers nothing but the
            // refused start.
            const std::string sBefore = SceneState(*rig.pScene);
            const std::string sStack = rig.Stack();
            EXPECT_FALSE(rig.pManager->CanActivateTool(static_cast<unsigned int>(nType), nullptr));
            if (pSelection != nullptr) {
                // The query above and the start itself are checked separately, as a caller may
                // start a tool without asking first.
                EXPECT_EQ(rig.StartOnFaces(nType, pSelection), nullptr);
            } else {
                EXPECT_EQ(rig.pManager->ActivateTool(static_cast<unsigned int>(nType), rig.pScene->GetSelection(),
                                                     nullptr, nullptr, false),
                          nullptr);
            }
            EXPECT_EQ(rig.Stack(), sStack);
            EXPECT_EQ(SceneState(*rig.pScene), sBefore);
        }
    }
}

TEST_F(OneShotTest, ARunLeavesItsNodesTheChangeAndAGuardAndNoToolOnTheStack)
{
    rig.pHistory->PushInteractionGuard();
    // Entries up to here belong to the setup and are cut off below, so the guard count covers this
    // run only.
    const size_t nFirst = rig.Entries().size();
    Run(DiscardTool::TypeID, {3, 7});
    EXPECT_EQ(rig.Stack(), "");
    const std::vector<std::string> vAll = rig.Entries();
    const std::vector<std::string> v(vAll.begin() + static_cast<long>(nFirst), vAll.end());
    const auto on = std::find(v.begin(), v.end(), kDiscardOn);
    const auto off = std::find(v.begin(), v.end(), kDiscardOff);
    ASSERT_NE(on, v.end());
    ASSERT_NE(off, v.end());
    EXPECT_LT(on, off);
    // After the deactivation: the object's change, then the closing guard.
    ASSERT_GE(v.end() - off, 3);
    EXPECT_EQ(v.back(), "guard");
    EXPECT_EQ(std::count(v.begin(), v.end(), "guard"), 2);  // the selection's step and the run's

    // One undo steps back over all of it.
    const std::string sAfter = SceneState(*rig.pScene);
    rig.pHistory->Undo(false);
    EXPECT_NE(SceneState(*rig.pScene), sAfter);
    for (const std::string& s : rig.EntriesInEffect()) {
        EXPECT_NE(s, kDiscardOn);
    }
    // Whatever the undo rebuilt, no one-shot tool is on the stack.
    EXPECT_EQ(rig.Stack().find("9"), std::string::npos);
    EXPECT_EQ(rig.Stack().find("21"), std::string::npos);
}

TEST_F(OneShotTest, ActivationNodesKeepTheTrianglesAndRestoreThemOnTheirOwnToolOnly)
{
    Run(FlipNormalsTool::TypeID, {11, 4, 6});
    std::shared_ptr<FlipNormalsActivationChangedHistoryNode> pNode;
    // The scan stops at the first match, which is the activation; a later deactivation uses the
    // same node class.
    for (uint32_t k = 1; k < rig.pHistory->GetSize(); ++k) {
        if (auto p = std::dynamic_pointer_cast<FlipNormalsActivationChangedHistoryNode>(
                rig.pHistory->GetEntry(k)->GetNode())) {
            pNode = p;
            break;
        }
    }
    ASSERT_NE(pNode, nullptr);
    EXPECT_EQ(pNode->Describe(), "[FlipNormalsTool - ActivationChanged (Activated)]");
    // The IDs were passed as 11, 4, 6 and come back in ascending order.
    EXPECT_EQ(pNode->GetTriangles(), (std::vector<int>{4, 6, 11}));

    auto pFlip = std::make_shared<FlipNormalsTool>();
    auto pDiscard = std::make_shared<DiscardTool>();
    // A triangle outside the node's own set, so a restore onto the wrong tool would show.
    pDiscard->SetSelectedTriangles({1});
    for (bool bRedo : {false, true}) {
        // Emptied in both rounds; otherwise the second would pass on what the first had restored.
        pFlip->SetSelectedTriangles({});
        pNode->Apply(pFlip, bRedo);
        EXPECT_EQ(pFlip->GetSelectedTriangles(), (std::set<int>{4, 6, 11}));
        pNode->Apply(pDiscard, bRedo);
        EXPECT_EQ(pDiscard->GetSelectedTriangles(), std::set<int>{1});
    }
    EXPECT_EQ(DiscardActivationChangedHistoryNode(false, {2, 1}).Describe(), kDiscardOff);
    EXPECT_EQ(DiscardActivationChangedHistoryNode(false, {2, 1}).GetTriangles(), (std::vector<int>{1, 2}));
}

TEST_F(OneShotTest, TheToolsSayWhatTheyAre)
{
    DiscardTool discard;
    FlipNormalsTool flip;
    EXPECT_EQ(discard.GetType(), ToolTypeId::Discard);
    EXPECT_EQ(discard.GetTypeName(), "Discard");
    EXPECT_EQ(flip.GetType(), ToolTypeId::FlipNormals);
    EXPECT_EQ(flip.GetTypeName(), "FlipNormals");
    for (SelectedAreaOneShotTool* p : {static_cast<SelectedAreaOneShotTool*>(&discard),
                                       static_cast<SelectedAreaOneShotTool*>(&flip)}) {
        EXPECT_FALSE(p->IsInteractive());
        EXPECT_EQ(p->GetAcceptAction(), 8);
        EXPECT_EQ(p->GetCancelAction(), 4);
    }
    EXPECT_TRUE(DiscardToolBuilder().UsesAcceptCancel());
    EXPECT_TRUE(FlipNormalsToolBuilder().UsesAcceptCancel());
    EXPECT_EQ(Tool::TypeToString(9), "DISCARD_TOOL");
    EXPECT_EQ(Tool::TypeToString(ToolTypeId::FlipNormals), "FLIP_NORMALS_TOOL");
}

}  // namespace
}  // namespace test
}  // namespace fc
