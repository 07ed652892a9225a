// The shell every edit and object tool follows: the builder rules on the
// selection summary and the objects, the sample tool's parameters (defaults
// on every activation, no-op edits, checkpoints and reset), its activation
// nodes, computing on demand and the accept codes as the tool manager
// carries them out.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Core/ToolBuilderRules.h"
#include "Core/ToolTypeIds.h"
#include "Core/ToolTypeTable.h"
#include "SceneGraph/DecalSO.h"
#include "SceneGraph/PivotSO.h"
#include "ShellTestKit.h"

namespace fc {
namespace test {
namespace {

// Checks the path from a selection to a running tool and on to its accepted result. The first
// tests walk the static rule rows: canBuild judges a summary of counts and flags, then pickTargets
// judges the objects themselves, and a shell builder shows that both must agree before a tool is
// made. The later tests share a fixture that selects a grid mesh and starts the sample tool
// through the rig's manager, history and executor. They measure history sizes, guards and
// computation counts against a value read just before the step under test, so the place where that
// value is read matters.
typedef ToolSelectionSummary S;

// Builds a summary whose counts fit together. The scene holds one object more than the selection,
// and the transformable count is the sum of the three kinds: Summary(0, 2, 1, 0, 1) gives 3
// objects in the scene, 2 selected, and 1 mesh + 0 non-manifold + 1 pivot = 2 transformable.
S Summary(int nFlags, int nSelected, int nMeshes, int nNonManifold = 0, int nPivots = 0)
{
    S s;
    s.stateFlags = nFlags;
    s.sceneObjectCount = nSelected + 1;
    s.selectedCount = nSelected;
    s.meshCount = nMeshes;
    s.nonManifoldCount = nNonManifold;
    s.pivotCount = nPivots;
    s.transformableCount = nMeshes + nNonManifold + nPivots;
    return s;
}

// ---- builder rules ----------------------------------------------------------------------------

TEST(ToolBuilderRulesTest, EachBuilderJudgesTheSummaryByItsRow)
{
    // The state of a running tool with a face selection that is not empty. ToolActive alone stands
    // for the same tool with nothing selected in it.
    const int kFaces = S::ToolActive | S::HasSelection;
    struct Case {
        const char* pName;
        S summary;
        std::set<unsigned> canBuild;  // the types whose builder answers true
    };
    // Neighbouring rows differ in one input, so the difference between their sets shows what that
    // input does. A projection target adds 26 and 27 to the face selection row, yet adds nothing
    // to the one mesh row when no tool is active. ToolTransient brings back 501 and 506, which an
    // active tool with an empty selection refuses.
    const Case cases[] = {
        {"nothing selected", Summary(0, 0, 0), {10, 11, 501}},
        {"one mesh", Summary(0, 1, 1),
         {10, 11, 37, 38, 42, 44, 45, 46, 47, 48, 49, 51, 52, 55, 64, 71, 501, 502, 503, 506, 525}},
        {"one non-manifold object", Summary(0, 1, 0, 1), {10, 11, 42, 44, 45, 47, 48, 64, 71, 72, 501, 502, 503, 506, 525}},
        {"two meshes", Summary(0, 2, 2), {10, 11, 39, 40, 42, 45, 501, 502, 506, 525}},
        {"a mesh and a pivot", Summary(0, 2, 1, 0, 1), {10, 11, 40, 42, 44, 45, 47, 48, 71, 501, 502, 506, 525}},
        {"one pivot", Summary(0, 1, 0, 0, 1), {10, 11, 42, 45, 64, 501, 502, 503, 506, 525}},
        {"faces selected on one mesh", Summary(kFaces, 1, 1),
         {5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 28, 29, 30, 41, 46, 50, 53, 54, 56, 69, 502,
          503, 506, 525}},
        {"faces selected, projection target", Summary(kFaces | S::HasProjectionTarget, 1, 1),
         {5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 41, 46, 50, 53, 54, 56, 69,
          502, 503, 506, 525}},
        // Weld boundaries (18) refuses a non-manifold object; the others take it.
        {"faces selected on a non-manifold object", Summary(kFaces, 1, 0, 1),
         {5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 19, 20, 21, 22, 23, 25, 28, 29, 30, 41, 50, 53, 54, 56, 69, 502, 503, 506, 525}},
        {"face selection empty", Summary(S::ToolActive, 1, 1), {10, 11, 46, 502, 503, 525}},
        {"a transient tool", Summary(S::ToolActive | S::ToolTransient, 1, 1), {10, 11, 46, 501, 502, 503, 506, 525}},
        // The part makers do not count the objects; their builders take one.
        {"faces selected, two meshes", Summary(kFaces, 2, 2), {10, 11, 23, 28, 29, 39, 40, 502, 506, 525}},
        {"no tool, projection target", Summary(S::HasProjectionTarget, 1, 1),
         {10, 11, 37, 38, 42, 44, 45, 46, 47, 48, 49, 51, 52, 55, 64, 71, 501, 502, 503, 506, 525}},
    };
    size_t nRows = 0;
    // GetRows returns the first row and writes the number of rows into its argument, so nRows is
    // only meaningful after this call.
    const ToolBuilderRule* pRows = ToolBuilderRules::GetRows(nRows);
    // The 18 builders of the edit and object tools, discard, flip normals, the
    // object tools, the two face-group tools, reduce, remesh and set UV, make
    // polygon and the two part makers, face transform and soft transform, offset, extract, erase
    // & fill and attract to target, smooth, and the plane cut on a face
    // selection, the plane cut on an object and the mirror; join, weld
    // boundaries, bridge, tube handle, smooth boundary and the scripted test
    // edit; add tube; unwrap; grow hair; the print orientation tool (one object of any
    // kind passes the summary, the build takes only a mesh object).
    ASSERT_EQ(nRows, 53u);
    // Stops here if the row count is off, since the expected sets below were written for exactly
    // these rows. A new rule row needs this number changed and its type added to the set of each
    // summary it accepts.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        for (size_t k = 0; k < nRows; ++k) {
            // Together with the case name above, this puts the summary and the tool type into a
            // failure message; the check itself sits in a loop and would not tell.
            SCOPED_TRACE("tool type " + std::to_string(pRows[k].nType));
            // A type missing from the set is expected to refuse, so a row that accepts too much
            // fails just like one that accepts too little. The check does not stop the test, and
            // one run lists all the mismatches.
            EXPECT_EQ(pRows[k].canBuild(c.summary), c.canBuild.count(pRows[k].nType) == 1);
        }
    }
}

TEST(ToolBuilderRulesTest, TheAcceptCancelAnswersAgreeWithTheToolTypeTable)
{
    size_t nRows = 0;
    const ToolBuilderRule* pRows = ToolBuilderRules::GetRows(nRows);
    for (size_t k = 0; k < nRows; ++k) {
        SCOPED_TRACE("tool type " + std::to_string(pRows[k].nType));
        const ToolTypeInfo* pType = FindToolType(pRows[k].nType);
        // Must stop the test, because the next line reads through the pointer.
        ASSERT_NE(pType, nullptr);
        // The answer is held both in the rule row and in the type table, and a change to one has
        // to be made in the other.
        EXPECT_EQ(pRows[k].bUsesAcceptCancel, pType->bUsesAcceptCancel);
        // Compares addresses, so Find must return this very row. If two rows had the same type, at
        // least one of them would fail here.
        EXPECT_EQ(ToolBuilderRules::Find(pRows[k].nType), &pRows[k]);
    }
    EXPECT_EQ(ToolBuilderRules::Find(70), nullptr);  // the abstract element tool has no builder
}

TEST(ToolBuilderRulesTest, BuildPicksTheTargetsFromTheObjectsThemselves)
{
    // The objects are shared by all the cases; picking targets only reads the lists, and the
    // expected targets are compared as pointers to these same objects.
    const auto pMesh = MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1));
    const auto pMesh2 = MakeBoxObject(Wm4::Vector3f(2, 0, 0), Wm4::Vector3f(3, 1, 1));
    const auto pNonManifold = std::make_shared<NonManifoldMeshSO>();
    const auto pPivot = std::make_shared<PivotSO>();
    const auto pDecal = std::make_shared<DecalSO>();
    typedef std::vector<std::shared_ptr<SceneObject>> L;
    struct Case {
        const char* pName;
        unsigned nType;
        L vSelected;
        bool bBuilds;
        // Order counts, as the vectors are compared element by element. It stays empty for a
        // refusal and also for a tool that builds without taking an object.
        L vTargets;
    };
    // The lists go straight to pickTargets without a summary, so a row can hold a selection that
    // canBuild would have stopped. Targets keep the selection order: align turns {pivot, mesh,
    // decal, mesh2} into {mesh, mesh2}, and convex decomposition takes mesh2 from {pivot, mesh2,
    // mesh} because it comes first. Drop depends on the order too, accepting mesh then decal and
    // refusing the reverse.
    const Case cases[] = {
        {"make solid: one mesh", ToolTypeId::MakeSolid, {pMesh}, true, {pMesh}},
        {"make solid: a mesh and a pivot", ToolTypeId::MakeSolid, {pMesh, pPivot}, false, {}},
        {"make solid: a non-manifold object", ToolTypeId::MakeSolid, {pNonManifold}, true, {pNonManifold}},
        {"boolean: a mesh and a pivot", ToolTypeId::Boolean, {pMesh, pPivot}, false, {}},
        {"boolean: two meshes", ToolTypeId::Boolean, {pMesh, pMesh2}, true, {pMesh, pMesh2}},
        {"extract exterior: a plain mesh", ToolTypeId::ExtractExteriorSurface, {pMesh}, false, {}},
        {"extract exterior: a non-manifold object",
         ToolTypeId::ExtractExteriorSurface,
         {pNonManifold},
         true,
         {pNonManifold}},
        {"drop: mesh then decal", ToolTypeId::DragDrop, {pMesh, pDecal}, true, {pMesh, pDecal}},
        {"drop: decal then mesh", ToolTypeId::DragDrop, {pDecal, pMesh}, false, {}},
        {"align: the meshes among them", ToolTypeId::AlignSO, {pPivot, pMesh, pDecal, pMesh2}, true, {pMesh, pMesh2}},
        {"align: no mesh", ToolTypeId::AlignSO, {pPivot}, false, {}},
        {"align to target: two meshes", ToolTypeId::AlignToTarget, {pMesh, pMesh2}, false, {}},
        {"convex decomposition: the first mesh",
         ToolTypeId::ConvexDecomposition,
         {pPivot, pMesh2, pMesh},
         true,
         {pMesh2}},
        {"create pivot: transformables but pivots", ToolTypeId::CreatePivot, {pPivot, pMesh, pDecal}, true, {pMesh}},
        {"units: no object taken", ToolTypeId::Units, {pMesh}, true, {}},
        {"discard: a pivot", ToolTypeId::Discard, {pPivot}, false, {}},
        {"flip normals: two meshes", ToolTypeId::FlipNormals, {pMesh, pMesh2}, false, {}},
        {"combine: the meshes among them", ToolTypeId::Combine, {pMesh, pPivot, pMesh2}, true, {pMesh, pMesh2}},
        {"combine: one mesh and a pivot", ToolTypeId::Combine, {pMesh, pPivot}, false, {}},
        {"duplicate: every object", ToolTypeId::Duplicate, {pPivot, pMesh, pDecal}, true, {pPivot, pMesh, pDecal}},
        {"separate shells: a pivot", ToolTypeId::SeparateShells, {pPivot}, false, {}},
        {"close cracks: one mesh", ToolTypeId::WeldCracks, {pMesh}, true, {pMesh}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        const ToolBuilderRule* pRule = ToolBuilderRules::Find(c.nType);
        ASSERT_NE(pRule, nullptr);
        // A new list for each case, so no targets are left over from the one before.
        L vTargets;
        EXPECT_EQ(pRule->pickTargets(c.vSelected, vTargets), c.bBuilds);
        // After a refusal only the answer is checked; what the list then holds is not part of the
        // rule.
        if (c.bBuilds) {
            EXPECT_EQ(vTargets, c.vTargets);
        }
    }
}

// A builder under the make-solid row that makes sample tools.
class MakeSolidShapedBuilder : public ShellToolBuilder
{
public:
    MakeSolidShapedBuilder() : ShellToolBuilder(ToolTypeId::MakeSolid) {}
    // Counts the tools made, which tells a refusal before MakeTool from a tool that was made and
    // then dropped.
    int nMade = 0;

protected:
    // Makes the tool without its objects; they arrive through BindTargets.
    std::shared_ptr<Tool> MakeTool() override
    {
        ++nMade;
        return std::make_shared<SampleShellTool>();
    }
    void BindTargets(Tool& tool, const ObjectList& vTargets) override
    {
        // The cast holds only because MakeTool above makes nothing but SampleShellTool. A change
        // to the type made there has to be repeated here.
        static_cast<SampleShellTool&>(tool).SetTargets(vTargets);
    }
};

TEST(ShellToolBuilderTest, ASummaryThatPassesWithAWrongObjectBuildsNoTool)
{
    ShellRig rig;
    auto pBuilder = std::make_shared<MakeSolidShapedBuilder>();
    rig.RegisterBuilder(ToolTypeId::MakeSolid, pBuilder);
    const auto pMesh = rig.AddSelected(MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1)));
    const auto pPivot = std::make_shared<PivotSO>();
    rig.pScene->AddSceneObject(pPivot, false);
    rig.pScene->SelectObject(pPivot, false, false);

    const ToolManager::ObjectList vSelected = rig.pScene->GetSelection();
    // Makes sure that selecting the pivot kept the mesh selected. With one object left, the
    // refusal below would prove nothing about mixed selections.
    ASSERT_EQ(vSelected.size(), 2u);
    // The summary sees only counts and lets a mesh with a pivot pass; the refusal has to come from
    // the objects in the next step.
    EXPECT_TRUE(pBuilder->CanBuild(rig.pManager->MakeSelectionSummary(&vSelected)));
    EXPECT_EQ(rig.pManager->ActivateTool(ToolTypeId::MakeSolid, vSelected, nullptr, nullptr, false), nullptr);
    // The targets are picked before the tool is made, so a refusal leaves no half-built tool and
    // nothing on the stack.
    EXPECT_EQ(pBuilder->nMade, 0);
    EXPECT_EQ(rig.Stack(), "");

    // One mesh alone builds, and the tool holds it until it is shut down.
    rig.pScene->ClearSelection();
    rig.pScene->SelectObject(pMesh, false, false);
    ASSERT_NE(rig.pManager->ActivateTool(ToolTypeId::MakeSolid, rig.pScene->GetSelection(), nullptr, nullptr, false), nullptr);
    EXPECT_EQ(pBuilder->nMade, 1);
    // The running tool is recorded as the owner of its target.
    EXPECT_NE(pMesh->GetOwner(), nullptr);
    rig.pManager->CancelActiveTool();
    EXPECT_EQ(rig.Stack(), "");
}

// ---- parameters -----------------------------------------------------------------------------------

struct SampleToolTest : public ::testing::Test
{
    // The mesh has to be selected before StartSample, which each test calls for itself so that it
    // can prepare the scene or the log first.
    void SetUp() override { pObject = rig.AddSelected(MakeGridObject(4)); }
    // Extends each test of the fixture: one that sets off an assertion report fails here even if
    // its own checks pass.
    void TearDown() override { EXPECT_EQ(rig.AssertionReports(), ""); }
    size_t HistorySize() const { return rig.pHistory->GetSize(); }

    // Declared before pObject, so the object reference is released first and the rig goes last.
    ShellRig rig;
    std::shared_ptr<MeshSO> pObject;
};

TEST_F(SampleToolTest, EveryActivationStartsFromTheDefaults)
{
    auto pTool = rig.StartSample();
    ASSERT_NE(pTool, nullptr);
    // The reference stays usable after the cancel below because pTool still keeps the tool alive.
    ToolParameterSet& parameters = *pTool->GetParameterSet();
    ASSERT_TRUE(parameters.SetFloatValue("radius", 4.0f));
    ASSERT_TRUE(parameters.SetIntValue("count", 7));
    ASSERT_TRUE(parameters.SetBooleanValue("smooth", false));
    // The edit went in by parameter name and is read back through the tool's own getter, so both
    // see the same value.
    EXPECT_EQ(pTool->GetRadius(), 4.0f);

    // Suspended below another tool and activated again.
    pTool->Deactivate();
    // Goes through the tool directly, without the manager, so the reset seen next comes from
    // Activate itself.
    pTool->Activate();
    EXPECT_EQ(pTool->GetRadius(), 1.0f);
    EXPECT_EQ(pTool->GetCount(), 3);
    EXPECT_TRUE(pTool->GetSmooth());

    // Cancelled and started again.
    parameters.SetFloatValue("radius", 5.0f);
    rig.pManager->CancelActiveTool();
    auto pAgain = rig.StartSample();
    ASSERT_NE(pAgain, nullptr);
    EXPECT_EQ(pAgain->GetRadius(), 1.0f);
    EXPECT_EQ(pAgain->GetCount(), 3);
    EXPECT_TRUE(pAgain->GetSmooth());
}

TEST_F(SampleToolTest, ClampsAndEditsThatChangeNothingRecordNothing)
{
    auto pTool = rig.StartSample();
    ASSERT_NE(pTool, nullptr);
    pTool->Update();
    ToolParameterSet& parameters = *pTool->GetParameterSet();
    // Out of range values are clamped, not refused: -4 becomes 0 here, and the radius of 100
    // becomes 10.
    pTool->SetCount(-4);
    EXPECT_EQ(pTool->GetCount(), 0);
    pTool->SetRadius(100.0f);
    EXPECT_EQ(pTool->GetRadius(), 10.0f);
    // Closes the two clamped edits first. Otherwise they would still be open and would be recorded
    // at the next checkpoint, spoiling the comparison of sizes.
    parameters.NotifyPotentialStateCheckpoint("ISample");

    // The current value: no edit, no node at the checkpoint.
    const size_t nBefore = HistorySize();
    const int nValidations = pTool->m_Operator.nValidations;
    pTool->SetRadius(10.0f);
    pTool->SetRadius(50.0f);  // clamps to the current value
    parameters.NotifyPotentialStateCheckpoint("ISample");
    EXPECT_EQ(HistorySize(), nBefore);
    // The operator may still be marked by the earlier edits. If it is valid instead, no
    // computation may have run since the count was taken.
    EXPECT_TRUE(pTool->m_Operator.bValid == false || pTool->m_Operator.nValidations == nValidations);

    // Changed and changed back before the checkpoint: no undo step.
    pTool->SetCount(9);
    // The count started at 0 after the clamp, so 0 to 9 to 0 leaves nothing to record: what
    // matters is the difference at the checkpoint, not the number of edits.
    pTool->SetCount(0);
    parameters.NotifyPotentialStateCheckpoint("ISample");
    EXPECT_EQ(HistorySize(), nBefore);

    // While inactive nothing is taken.
    pTool->Deactivate();
    // Read after Deactivate, so that anything the deactivation itself records is not blamed on the
    // two setters.
    const size_t nInactive = HistorySize();
    pTool->SetRadius(2.0f);
    pTool->SetSmooth(false);
    // Still the values from before: deactivating does not restore the defaults, only the next
    // activation does.
    EXPECT_EQ(pTool->GetRadius(), 10.0f);
    EXPECT_TRUE(pTool->GetSmooth());
    EXPECT_EQ(HistorySize(), nInactive);
}

TEST_F(SampleToolTest, OneEditAndACheckpointAreOneUndoStep)
{
    auto pTool = rig.StartSample();
    ASSERT_NE(pTool, nullptr);
    pTool->Update();
    // Marks the point at which the undo below must stop, so that it takes back the edit and not
    // the activation before it.
    rig.pHistory->PushInteractionGuard();
    const size_t nBefore = HistorySize();
    pTool->GetParameterSet()->SetFloatValue("radius", 2.5f);
    // The edit alone does not complete the step; the checkpoint records the values and closes them
    // with a guard.
    pTool->GetParameterSet()->NotifyPotentialStateCheckpoint("ISample");
    EXPECT_EQ(HistorySize(), nBefore + 2);  // the values node and the guard
    EXPECT_EQ(rig.Entries().back(), "guard");

    rig.pHistory->Undo(false);
    EXPECT_EQ(pTool->GetRadius(), 1.0f);
    // Undo took back the values only and did not run on into the activation of the tool.
    EXPECT_TRUE(pTool->IsActive());
    rig.pHistory->Redo(false);
    EXPECT_EQ(pTool->GetRadius(), 2.5f);
}

TEST_F(SampleToolTest, ResetGoesBackToTheDefaultsAsOneUndoStep)
{
    auto pTool = rig.StartSample();
    ASSERT_NE(pTool, nullptr);
    pTool->Update();
    ToolParameterSet& parameters = *pTool->GetParameterSet();
    parameters.SetFloatValue("radius", 3.0f);
    parameters.SetBooleanValue("smooth", false);
    // Closes these two edits as a step of their own. The undo at the end has to come back to
    // radius 3 and smooth off, not to the defaults.
    parameters.NotifyPotentialStateCheckpoint("ISample");
    int nGroupChanged = 0;
    // Adds 1 for a signal that names this group and 0 for one that names another.
    parameters.m_GroupChangedSignal.Connect([&](const std::string& s) { nGroupChanged += s == "ISample"; });

    const size_t nBefore = HistorySize();
    parameters.ResetToDefaults("ISample");
    EXPECT_EQ(pTool->GetRadius(), 1.0f);
    EXPECT_TRUE(pTool->GetSmooth());
    // Two values went back, radius from 3 to 1 and smooth from off to on, but the group is
    // announced once.
    EXPECT_EQ(nGroupChanged, 1);
    EXPECT_EQ(HistorySize(), nBefore);  // the node follows at the checkpoint
    parameters.NotifyPotentialStateCheckpoint("ISample");
    // One node for both values, and the guard that closes it.
    EXPECT_EQ(HistorySize(), nBefore + 2);
    rig.pHistory->Undo(false);
    EXPECT_EQ(pTool->GetRadius(), 3.0f);
    EXPECT_FALSE(pTool->GetSmooth());
}

TEST_F(SampleToolTest, ActivationNodesDescribeTheToolAndChangeNothingInIt)
{
    auto pTool = rig.StartSample();
    ASSERT_NE(pTool, nullptr);
    const std::vector<std::string> vEntries = rig.Entries();
    // Searches the whole list, as starting the tool may record other entries around this one.
    EXPECT_NE(std::find(vEntries.begin(), vEntries.end(), "[SampleShellTool - ActivationChanged (Activated)]"),
              vEntries.end());
    EXPECT_EQ(SampleActivationChangedHistoryNode(false).Describe(),
              "[SampleShellTool - ActivationChanged (Deactivated)]");
    EXPECT_EQ(SampleActivationChangedHistoryNode(true).GetType(), 1);
    EXPECT_EQ(SampleActivationChangedHistoryNode(true).GetSizeBytes(), 0u);

    pTool->Update();
    pTool->GetParameterSet()->SetIntValue("count", 5);
    // Applies both kinds of node in both directions. None of them may switch the tool on or off or
    // touch its values, so it ends active with the count still at 5.
    for (bool bRedo : {false, true}) {
        SampleActivationChangedHistoryNode(true).Apply(pTool, bRedo);
        SampleActivationChangedHistoryNode(false).Apply(pTool, bRedo);
    }
    EXPECT_EQ(pTool->GetCount(), 5);
    EXPECT_TRUE(pTool->IsActive());
}

TEST_F(SampleToolTest, TheResultIsComputedOnDemandThroughTheExecutor)
{
    auto pTool = rig.StartSample();
    ASSERT_NE(pTool, nullptr);
    pTool->Update();
    EXPECT_EQ(pTool->m_Operator.nValidations, 0);  // activation computes nothing
    // Taken after activation; the check below is then about the runs caused by GetResult alone.
    const int nRuns = rig.executor.nRuns;
    pTool->SetRadius(2.0f);
    pTool->SetCount(4);
    EXPECT_EQ(pTool->m_Operator.nValidations, 0);  // edits only mark the operator
    EXPECT_FALSE(pTool->m_Operator.bValid);

    EXPECT_TRUE(pTool->GetResult());
    // The second call finds a valid operator and reuses the result, which is why one validation
    // and one executor run are expected for two calls.
    EXPECT_TRUE(pTool->GetResult());
    EXPECT_EQ(pTool->m_Operator.nValidations, 1);
    EXPECT_EQ(rig.executor.nRuns, nRuns + 1);

    pTool->SetCount(4);  // unchanged: still valid
    EXPECT_TRUE(pTool->GetResult());
    EXPECT_EQ(pTool->m_Operator.nValidations, 1);
    // A real change from 4 to 6 marks the operator again, and the next request computes a second
    // time.
    pTool->SetCount(6);
    EXPECT_TRUE(pTool->GetResult());
    EXPECT_EQ(pTool->m_Operator.nValidations, 2);
}

// ---- accept and cancel --------------------------------------------------------------------------

TEST_F(SampleToolTest, AcceptCodesAreCarriedOut)
{
    struct Case {
        const char* pName;
        // What the sample tool will answer when it is asked how to accept.
        int nCode;
        // Cancels instead of accepting. That row keeps the apply code on purpose, to show that a
        // cancel does not apply even then.
        bool bCancel;
        const char* pStackAfter;
        std::vector<std::string> vLog;
        // Counted from just after the start of the tool, so guards pushed by the start are not
        // included.
        int nNewGuards;
        bool bChangesScene;
    };
    const Case cases[] = {
        {"8 applies after deactivating and shutting down", ToolActionApply, false, "",
         {"deactivate", "shutdown", "apply"}, 1, true},
        {"4 closes", ToolActionClose, false, "", {"deactivate", "shutdown"}, 1, false},
        {"2 stays", ToolActionStayActive, false, "49*", {}, 0, false},
        {"16 cancels all", ToolActionCancelAll, false, "", {"deactivate", "shutdown"}, 1, false},
        {"cancel closes", ToolActionApply, true, "", {"deactivate", "shutdown"}, 1, false},
    };
    // Declared outside the loop because a tool left running by one row still writes to it when the
    // next row cancels that tool.
    std::vector<std::string> vLog;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        // The row that stays active leaves its tool on the stack, so the stack is emptied before
        // the scene state is read.
        rig.pManager->CancelAllTools(false);
        const std::string sBefore = SceneState(*rig.pScene);
        // Cleared after the cancel above, which may have logged the shutdown of the tool from the
        // previous row.
        vLog.clear();
        auto pTool = rig.StartSample(&vLog);
        ASSERT_NE(pTool, nullptr);
        // Set after the start, as each round works on the tool that StartSample has just returned.
        pTool->m_nAcceptCode = c.nCode;
        const auto vBefore = rig.Entries();
        if (c.bCancel) {
            rig.pManager->CancelActiveTool();
        } else {
            rig.pManager->AcceptActiveTool();
        }
        EXPECT_EQ(rig.Stack(), c.pStackAfter);
        EXPECT_EQ(vLog, c.vLog);
        const auto vAfter = rig.Entries();
        const auto nGuards = [](const std::vector<std::string>& v) { return std::count(v.begin(), v.end(), "guard"); };
        EXPECT_EQ(nGuards(vAfter) - nGuards(vBefore), c.nNewGuards);
        EXPECT_EQ(SceneState(*rig.pScene) != sBefore, c.bChangesScene);
        if (c.bChangesScene) {
            EXPECT_EQ(vAfter.back(), "guard");
            // The guard at the end closes the applied change as one step, so a single undo has to
            // bring the whole scene back.
            rig.pHistory->Undo(false);
            EXPECT_EQ(SceneState(*rig.pScene), sBefore);
        }
        // None of the codes is an error, so the handler must have heard nothing in any row.
        EXPECT_TRUE(rig.pErrors->vReports.empty());
    }
}

TEST_F(SampleToolTest, ACompletionThatFailsAtAcceptReportsAndCancelsAll)
{
    const std::string sBefore = SceneState(*rig.pScene);
    // Only the address is used, as an owner that is certainly not the tool.
    const int nSentinel = 0;
    // Pushed before the tool starts, so the tool's hold lies on top of it and the earlier owner
    // shows again once that hold is given up.
    pObject->PushOwner(&nSentinel);
    std::vector<std::string> vLog;
    auto pTool = rig.StartSample(&vLog);
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pObject->GetOwner(), pTool.get());
    // Makes the next computation fail. The edit that follows is needed as well, because a result
    // that was still valid would not be computed again at accept.
    pTool->m_Operator.bFail = true;
    pTool->SetRadius(3.0f);  // the preview is no longer valid
    const auto vBefore = rig.Entries();
    const size_t nGuards = static_cast<size_t>(std::count(vBefore.begin(), vBefore.end(), "guard"));
    rig.pManager->AcceptActiveTool();
    EXPECT_EQ(rig.pErrors->vReports, std::vector<std::string>{"fatal 100"});
    EXPECT_EQ(rig.Stack(), "");
    // The same shutdown order as a normal close but without the apply entry, so the failure is
    // found before anything reaches the scene.
    EXPECT_EQ(vLog, (std::vector<std::string>{"deactivate", "shutdown"}));
    EXPECT_EQ(SceneState(*rig.pScene), sBefore);
    const auto vAfter = rig.Entries();
    // The cancel still closes its history entries with one guard.
    EXPECT_EQ(static_cast<size_t>(std::count(vAfter.begin(), vAfter.end(), "guard")), nGuards + 1);
    EXPECT_EQ(pObject->GetOwner(), &nSentinel);  // the tool gave up its hold
    // Takes the sentinel off before the local variable it points to goes away.
    pObject->PopOwner();
}

}  // namespace
}  // namespace test
}  // namespace fc
