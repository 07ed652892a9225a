// The face-group tools in a real tools context: create and clear face group
// on a face selection (the group written, the mesh's counter, the id
// reported to the manager, exact undo, refusal without faces) and generate
// face groups on a whole object (the groups written on accept, nothing on
// cancel, its parameters' clamps, reset and undo steps, the selections it
// refuses).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "EditTools/CreateFaceGroupTool.h"
#include "EditTools/GenerateFaceGroupsTool.h"
#include "Operators/FaceGroupGenerator.h"
#include "ShellTestKit.h"

namespace fc {
namespace test {
namespace {

using V3 = Wm4::Vector3f;

// The face selection's triangles handed over, then the group id set to 0:
// the clear-face-group command's two initializers in one.
class ClearGroupInitializer : public FromFaceSelectionTool_Initializer
{
public:
    using FromFaceSelectionTool_Initializer::FromFaceSelectionTool_Initializer;
    // Runs before the tool is activated, so the id 0 is in place when the tool writes its group.
    // The base class's answer is returned unchanged, so whatever it decides about the start still
    // stands. A tool of another type passes through without an id being set.
    int32_t OnBeforeActivate(const std::shared_ptr<Tool>& pTool) override
    {
        const int32_t nAnswer = FromFaceSelectionTool_Initializer::OnBeforeActivate(pTool);
        if (const auto pGroupTool = std::dynamic_pointer_cast<CreateFaceGroupTool>(pTool)) {
            pGroupTool->SetGroupID(0);
        }
        return nAnswer;
    }
};

// Registers the builders in its constructor because tools are started by TypeID; without a builder
// under that id the manager would have nothing to build the tool from.
struct FaceGroupRig : ShellRig
{
    FaceGroupRig()
    {
        RegisterBuilder(CreateFaceGroupTool::TypeID, std::make_shared<CreateFaceGroupToolBuilder>());
        RegisterBuilder(GenerateFaceGroupsTool::TypeID, std::make_shared<GenerateFaceGroupsToolBuilder>());
    }

    // The initializer lives on the stack and is passed by address, so it serves this one
    // activation call.
    std::shared_ptr<Tool> StartClear(const std::shared_ptr<FaceSelectionTool>& pSelection)
    {
        ClearGroupInitializer initializer(pSelection);
        return pManager->ActivateTool(CreateFaceGroupTool::TypeID, pScene->GetSelection(), &initializer, nullptr,
                                      false);
    }

    // Gives null both when the manager refuses and when the tool is of another type; the refusal
    // tests rely on the former.
    std::shared_ptr<GenerateFaceGroupsTool> StartGenerate()
    {
        return std::dynamic_pointer_cast<GenerateFaceGroupsTool>(
            pManager->ActivateTool(GenerateFaceGroupsTool::TypeID, pScene->GetSelection(), nullptr, nullptr, false));
    }
};

// Lists the groups in iteration order. On a freshly built grid the position equals the triangle
// id, which lets a test index the result with the ids of the selected faces.
std::vector<unsigned> Groups(const MeshSO& object)
{
    const xgm::VFTriangleMesh& mesh = *object.GetSurface()->GetMesh();
    std::vector<unsigned> v;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        v.push_back(mesh.GetTriangleGroup(*it));
    }
    return v;
}

// ---- create and clear ------------------------------------------------------------------------

struct CreateCase
{
    const char* pName;
    bool bClear;
    unsigned nExpectedGroup;
    unsigned nNextAfter;
};

TEST(FaceGroupToolsTest, CreateTakesTheNextFreeGroupClearWritesZeroAndEachUndoesExactly)
{
    // With the counter at 7, create writes 7 and moves it to 8; clear writes 0 and draws no id, so
    // the counter stays at 7.
    const CreateCase cases[] = {{"create", false, 7, 8}, {"clear", true, 0, 7}};
    for (const CreateCase& c : cases) {
        SCOPED_TRACE(c.pName);
        FaceGroupRig rig;
        const auto pObject = rig.AddSelected(MakeGridObject(4));
        xgm::VFTriangleMesh& mesh = *pObject->GetSurface()->GetMesh();
        // Triangle 3 lies in the selected area and gets a group of its own first, so undo has to
        // bring back 5 there rather than one value for the whole area.
        mesh.SetTriangleGroup(3, 5);
        mesh.RestoreNextGroupID(7);
        const std::vector<unsigned> vBefore = Groups(*pObject);

        const std::set<unsigned> area = {2, 3, 8};
        const auto pSelection = rig.SelectFaces(area);
        ASSERT_NE(pSelection, nullptr);
        // Taken once the selection is running, as the single undo below goes back to this point
        // and not to before the selection.
        const std::string sBefore = SceneState(*rig.pScene);
        const size_t nEntries = rig.Entries().size();
        if (c.bClear) {
            rig.StartClear(pSelection);
        } else {
            rig.StartOnFaces(CreateFaceGroupTool::TypeID, pSelection);
        }

        EXPECT_EQ(rig.Stack(), "");  // applied at once, nothing stays
        std::vector<unsigned> vExpected = vBefore;
        for (unsigned t : area) {
            vExpected[t] = c.nExpectedGroup;
        }
        EXPECT_EQ(Groups(*pObject), vExpected);
        EXPECT_EQ(mesh.GetNextGroupID(), c.nNextAfter);
        // One id is reported per run, and clearing reports its 0 as well rather than nothing.
        const auto vReported = rig.pManager->GetNewGroupIDs();
        ASSERT_EQ(vReported.size(), 1u);
        EXPECT_EQ(vReported[0].nGroupID, int32_t(c.nExpectedGroup));
        // The run's own entries, in order, among the manager's.
        const std::vector<std::string> vEntries = rig.Entries();
        // Skips the entries that were there before the run. Each search then starts where the last
        // one matched, so the four entries must appear in this order while others may lie between
        // them.
        auto at = vEntries.begin() + long(nEntries);
        for (const char* pEntry : {"[CreateFaceGroupTool - ActivationChanged (Activated)]",
                                   "[CreateFaceGroupTool - ActivationChanged (Deactivated)]",
                                   "[MeshSO - SurfaceChanged]", "guard"}) {
            at = std::find(at, vEntries.end(), pEntry);
            EXPECT_NE(at, vEntries.end()) << pEntry;
        }
        // With the guard as the last entry, the run is closed as one step for the undo below.
        EXPECT_EQ(vEntries.back(), "guard");
        const std::string sAfter = SceneState(*rig.pScene);

        rig.pHistory->Undo(false);
        EXPECT_EQ(SceneState(*rig.pScene), sBefore);
        EXPECT_EQ(Groups(*pObject), vBefore);
        rig.pHistory->Redo(false);
        EXPECT_EQ(SceneState(*rig.pScene), sAfter);
        EXPECT_EQ(rig.AssertionReports(), "");
    }
}

TEST(FaceGroupToolsTest, NeitherCreateNorClearStartsWithoutSelectedFaces)
{
    FaceGroupRig rig;
    const auto pObject = rig.AddSelected(MakeGridObject(3));
    const std::string sBefore = SceneState(*rig.pScene);
    const unsigned nNext = pObject->GetSurface()->GetMesh()->GetNextGroupID();
    // An empty set still gives a running selection tool, so the refusals below come from the
    // missing faces and not from a missing selection.
    const auto pSelection = rig.SelectFaces({});
    ASSERT_NE(pSelection, nullptr);
    EXPECT_FALSE(rig.pManager->CanActivateTool(CreateFaceGroupTool::TypeID, nullptr));
    EXPECT_EQ(rig.StartOnFaces(CreateFaceGroupTool::TypeID, pSelection), nullptr);
    EXPECT_EQ(rig.StartClear(pSelection), nullptr);
    EXPECT_EQ(SceneState(*rig.pScene), sBefore);
    EXPECT_EQ(pObject->GetSurface()->GetMesh()->GetNextGroupID(), nNext);
    EXPECT_TRUE(rig.pManager->GetNewGroupIDs().empty());
}

// ---- generate ---------------------------------------------------------------------------------

TEST(FaceGroupToolsTest, GenerateGivesACubeOneGroupPerFaceOnAcceptAndOneUndoRestoresIt)
{
    FaceGroupRig rig;
    const auto pCube = rig.AddSelected(MakeGridBoxObject(V3(0, 0, 0), V3(1, 1, 1), 3));
    const std::string sBefore = SceneState(*rig.pScene);
    const auto pTool = rig.StartGenerate();
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetTargetSO(), pCube);
    // The tool owns the object while it runs and the scene gets it back when the tool ends, on
    // accept here and on cancel in the next test.
    EXPECT_EQ(pCube->GetOwner(), pTool.get());
    ASSERT_NE(pTool->GetGenerator(), nullptr);
    EXPECT_EQ(SceneState(*rig.pScene), sBefore) << "nothing written before accept";

    rig.pManager->AcceptActiveTool();
    EXPECT_EQ(rig.Stack(), "");
    EXPECT_EQ(pCube->GetOwner(), rig.pScene.get());
    // Six groups of 18 triangles, each on one side of the box.
    const xgm::VFTriangleMesh& mesh = *pCube->GetSurface()->GetMesh();
    // Collects the normals found in each group, rounded to whole numbers so that floating-point
    // noise does not split one side into several. Normals along the axes become triples such as
    // (0, 0, 1). The box has six different normals, so six groups with one normal each leave
    // exactly one group per side.
    std::map<unsigned, std::set<std::vector<int>>> normalsByGroup;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const Wm4::Vector3f n = mesh.GetTriNormal(*it);
        normalsByGroup[mesh.GetTriangleGroup(*it)].insert(
            {int(std::lround(n[0])), int(std::lround(n[1])), int(std::lround(n[2]))});
    }
    EXPECT_EQ(normalsByGroup.size(), 6u);
    for (const auto& entry : normalsByGroup) {
        EXPECT_EQ(entry.second.size(), 1u) << "group " << entry.first;
    }
    EXPECT_EQ(rig.Entries().back(), "guard");
    const std::string sAfter = SceneState(*rig.pScene);

    rig.pHistory->Undo(false);
    EXPECT_EQ(SceneState(*rig.pScene), sBefore);
    rig.pHistory->Redo(false);
    EXPECT_EQ(SceneState(*rig.pScene), sAfter);
    EXPECT_EQ(rig.AssertionReports(), "");
}

TEST(FaceGroupToolsTest, CancelAndAnUnknownModeWriteNothing)
{
    for (bool bCancel : {true, false}) {
        SCOPED_TRACE(bCancel ? "cancel" : "mode 5");
        FaceGroupRig rig;
        const auto pCube = rig.AddSelected(MakeGridBoxObject(V3(0, 0, 0), V3(1, 1, 1), 2));
        const std::string sBefore = SceneState(*rig.pScene);
        const auto pTool = rig.StartGenerate();
        ASSERT_NE(pTool, nullptr);
        if (bCancel) {
            // Puts a finished result in the generator, so the cancel shows that computed groups do
            // not reach the mesh unless the tool is accepted.
            ASSERT_TRUE(pTool->GetGenerator()->Compute());  // a preview was shown
            rig.pManager->CancelActiveTool();
        } else {
            // The mode is stored without a clamp, unlike the angle. The generator has no result
            // for such a mode, so accepting ends the tool and hands the object back without a
            // write.
            pTool->GetParameterSet()->SetIntValue(GenerateFaceGroupsTool::kMode, 5);
            EXPECT_EQ(pTool->GetMode(), 5);
            rig.pManager->AcceptActiveTool();
        }
        EXPECT_EQ(rig.Stack(), "");
        EXPECT_EQ(SceneState(*rig.pScene), sBefore);
        EXPECT_EQ(pCube->GetOwner(), rig.pScene.get());
    }
}

TEST(FaceGroupToolsTest, ParametersAreClampedAndHandedToTheGenerator)
{
    FaceGroupRig rig;
    rig.AddSelected(MakeGridBoxObject(V3(0, 0, 0), V3(1, 1, 1), 1));
    const auto pTool = rig.StartGenerate();
    ASSERT_NE(pTool, nullptr);
    ToolParameterSet& set = *pTool->GetParameterSet();
    int nChanged = 0;
    // Connected before the edits, so it counts each one that changes a value: 10 to 90 and 0 to 1
    // do, while -3 is clamped to 0, the value already there, which leaves 2.
    pTool->m_ChangedSignal.Connect([&] { ++nChanged; });

    set.SetFloatValue(GenerateFaceGroupsTool::kAngleThreshold, 120.0f);
    set.SetIntValue(GenerateFaceGroupsTool::kSmallGroupThreshold, -3);
    set.SetIntValue(GenerateFaceGroupsTool::kMode, 1);
    float fAngle = 0.0f;
    int nSmall = -1, nMode = -1;
    ASSERT_TRUE(set.GetFloatValue(GenerateFaceGroupsTool::kAngleThreshold, fAngle));
    ASSERT_TRUE(set.GetIntValue(GenerateFaceGroupsTool::kSmallGroupThreshold, nSmall));
    ASSERT_TRUE(set.GetIntValue(GenerateFaceGroupsTool::kMode, nMode));
    EXPECT_EQ(fAngle, 90.0f);
    EXPECT_EQ(nSmall, 0);  // the current value: no change, no notification
    EXPECT_EQ(nMode, 1);
    EXPECT_EQ(nChanged, 2);
    const xgm::FaceGroupGenerator& generator = *pTool->GetGenerator();
    EXPECT_EQ(generator.GetAngleThreshold(), 90.0f);
    EXPECT_EQ(generator.GetMode(), 1);
    EXPECT_TRUE(pTool->SupportsAngleThreshold());
    rig.pManager->CancelActiveTool();

    // While inactive a setter changes nothing.
    pTool->SetAngleThreshold(30.0f);
    EXPECT_EQ(pTool->GetAngleThreshold(), 90.0f);
}

TEST(FaceGroupToolsTest, ResetRestoresTheDefaultsAndNotifies)
{
    FaceGroupRig rig;
    rig.AddSelected(MakeGridBoxObject(V3(0, 0, 0), V3(1, 1, 1), 1));
    const auto pTool = rig.StartGenerate();
    ASSERT_NE(pTool, nullptr);
    pTool->Update();
    ToolParameterSet& set = *pTool->GetParameterSet();
    set.SetIntValue(GenerateFaceGroupsTool::kMode, 1);
    set.SetFloatValue(GenerateFaceGroupsTool::kAngleThreshold, 30.0f);
    set.SetIntValue(GenerateFaceGroupsTool::kSmallGroupThreshold, 4);
    // Ends the edits before the counters are connected, so that these see the reset alone.
    set.NotifyPotentialStateCheckpoint(GenerateFaceGroupsTool::ParameterGroup);
    int nChanged = 0, nGroupChanged = 0;
    pTool->m_ChangedSignal.Connect([&] { ++nChanged; });
    // The comparison adds 1 for this group's name and 0 for another, so signals of other groups do
    // not disturb the count.
    set.m_GroupChangedSignal.Connect([&](const std::string& s) { nGroupChanged += s == "IFaceGroupGenerator"; });

    set.ResetToDefaults(GenerateFaceGroupsTool::ParameterGroup);
    EXPECT_EQ(pTool->GetMode(), 0);
    EXPECT_EQ(pTool->GetAngleThreshold(), 10.0f);
    EXPECT_EQ(pTool->GetSmallGroupThreshold(), 0);
    EXPECT_EQ(pTool->GetGenerator()->GetAngleThreshold(), 10.0f);
    // Three values go back (1 to 0, 30 to 10 and 4 to 0), yet listeners get one notification for
    // the whole reset, unlike separate setter calls, which notify one by one.
    EXPECT_EQ(nChanged, 1);
    EXPECT_EQ(nGroupChanged, 1);
    rig.pManager->CancelActiveTool();
}

TEST(FaceGroupToolsTest, AnEditEndedAtTheCheckpointIsOneUndoStepInsideTheTool)
{
    FaceGroupRig rig;
    rig.AddSelected(MakeGridBoxObject(V3(0, 0, 0), V3(1, 1, 1), 1));
    const auto pTool = rig.StartGenerate();
    ASSERT_NE(pTool, nullptr);
    pTool->Update();
    // Marks where undo has to stop. Without this guard the undo of the edit could run on into the
    // tool's own start, and the tool would no longer be active.
    rig.pHistory->PushInteractionGuard();
    const std::vector<std::string> vBefore = rig.Entries();
    pTool->GetParameterSet()->SetFloatValue(GenerateFaceGroupsTool::kAngleThreshold, 25.0f);
    pTool->GetParameterSet()->NotifyPotentialStateCheckpoint(GenerateFaceGroupsTool::ParameterGroup);
    EXPECT_EQ(rig.Entries().size(), vBefore.size() + 2);  // the values node and the guard

    rig.pHistory->Undo(false);
    EXPECT_TRUE(pTool->IsActive());
    EXPECT_EQ(pTool->GetAngleThreshold(), 10.0f);
    rig.pHistory->Redo(false);
    EXPECT_EQ(pTool->GetAngleThreshold(), 25.0f);
    rig.pManager->CancelActiveTool();
}

TEST(FaceGroupToolsTest, GenerateStartsOnlyOnOneMeshObjectWhileNoToolIsActive)
{
    FaceGroupRig rig;
    const auto pA = rig.AddSelected(MakeGridBoxObject(V3(0, 0, 0), V3(1, 1, 1), 1));
    const auto pB = MakeGridBoxObject(V3(2, 0, 0), V3(3, 1, 1), 1);
    rig.pScene->AddSceneObject(pB, false);

    // Another tool active: the face selection.
    ASSERT_NE(rig.SelectFaces({1}), nullptr);
    EXPECT_FALSE(rig.pManager->CanActivateTool(GenerateFaceGroupsTool::TypeID, nullptr));
    EXPECT_EQ(rig.StartGenerate(), nullptr);
    rig.pManager->CancelActiveTool();
    // The stack has to be empty here; otherwise the next refusal could come from the active tool
    // instead of from the two selected objects.
    ASSERT_EQ(rig.Stack(), "");

    // Two selected objects.
    rig.pScene->SelectObject(pB, false, false);
    EXPECT_EQ(rig.StartGenerate(), nullptr);
    // A refused start takes no object: the scene remains the owner.
    EXPECT_EQ(pA->GetOwner(), rig.pScene.get());

    // One: it starts.
    rig.pScene->ClearSelection();
    rig.pScene->SelectObject(pB, false, false);
    const auto pTool = rig.StartGenerate();
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetTargetSO(), pB);
    rig.pManager->CancelActiveTool();
}

}  // namespace
}  // namespace test
}  // namespace fc
