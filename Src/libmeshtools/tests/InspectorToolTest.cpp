// The inspector and split-non-manifold-surface tools through the tool
// manager: which selections their builders take, the inspector's parameters
// and what its single repairs and repair-all record, and the objects, names,
// selection and visibility the split leaves, each undone exactly.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ChangeTestUtil.h"
#include "Core/ToolTypeIds.h"
#include "DefectTestMeshes.h"
#include "EditTools/InspectorTool.h"
#include "EditTools/SplitNonManifoldSurfaceTool.h"
#include "ObjectFrameCheck.h"
#include "Operators/MeshDefectTracker.h"
#include "SceneGraph/PivotSO.h"
#include "ShellTestKit.h"
#include "mesh/surface/GSurface.h"

namespace fc {
namespace test {
namespace {

using xgm::MeshDefect;

// The builder is a plain function pointer, so a lambda passed here must not capture anything. The
// mesh is filled before the surface is handed to the object. bNonManifold picks the class of the
// object, not the shape of its mesh: ThreePieceObject passes true for pieces that are each
// manifold, because the split tool goes by the object's class.
std::shared_ptr<MeshSO> MeshObject(void (*build)(VFTriangleMesh&), bool bNonManifold = false)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    build(*pSurface->GetMesh());
    std::shared_ptr<MeshSO> pObject = bNonManifold ? std::make_shared<NonManifoldMeshSO>() : std::make_shared<MeshSO>();
    pObject->SetSurface(pSurface);
    return pObject;
}

// With one side left open the inspector lists a single defect, a hole; the closed cube below gives
// repair-all nothing to do.
void CubeLessFace(VFTriangleMesh& m) { AddCube(m, 3, 1); }
void ClosedCube(VFTriangleMesh& m) { AddCube(m, 3); }

// A shell rig with both tools registered, so a test can start either one by its TypeID on whatever
// the scene has selected.
struct InspectorRig : ShellRig
{
    InspectorRig()
    {
        RegisterBuilder(InspectorTool::TypeID, std::make_shared<InspectorToolBuilder>());
        RegisterBuilder(SplitNonManifoldSurfaceTool::TypeID, std::make_shared<SplitNonManifoldSurfaceToolBuilder>());
    }
    std::shared_ptr<InspectorTool> StartInspector()
    {
        // A refused activation gives a null pointer, and the cast passes null on, so callers test
        // the result before they use it. The refusal test relies on this.
        return std::dynamic_pointer_cast<InspectorTool>(
            pManager->ActivateTool(InspectorTool::TypeID, pScene->GetSelection(), nullptr, nullptr, false));
    }
    std::vector<unsigned char> Bytes(const std::shared_ptr<MeshSO>& pObject) const
    {
        // Two states of a mesh are compared as whole byte strings, so an undo that restored the
        // same shape under other ids would still count as different.
        return changetest::MeshBytes(*pObject->GetSurface()->GetMesh());
    }
};

// googletest builds a new fixture for each TEST_F, so no scene, history or selection carries over
// from one test to the next.
struct InspectorToolTest : public ::testing::Test
{
    // A test on this fixture also fails if anything was reported to the rig's error sink, even
    // when its own expectations hold. A test that makes a rig of its own has to check that rig's
    // reports itself.
    void TearDown() override { EXPECT_TRUE(rig.pErrors->vReports.empty()); }
    InspectorRig rig;
};

TEST(InspectorToolBuilder, TakesOneObjectWhileNoToolOrATransientOneWithoutSelectionRuns)
{
    using S = ToolSelectionSummary;
    struct Case
    {
        int32_t nFlags;
        int32_t nSelected;
        bool bBuilds;
    };
    // The rows amount to one rule: exactly one object is selected, HasSelection is clear, and a
    // running tool is tolerated if it is transient. ToolActive alone refuses, adding ToolTransient
    // allows it, and adding HasSelection to those two refuses again.
    const Case cases[] = {
        {0, 1, true},
        {0, 2, false},
        {0, 0, false},
        {S::ToolActive, 1, false},
        {S::ToolActive | S::ToolTransient, 1, true},
        {S::ToolActive | S::ToolTransient | S::HasSelection, 1, false},
        {S::HasSelection, 1, false},
    };
    InspectorToolBuilder builder;
    EXPECT_FALSE(builder.UsesAcceptCancel());
    for (const Case& c : cases) {
        // A new summary per row keeps flags and counts of the previous row from leaking into the
        // next answer.
        S summary;
        summary.stateFlags = c.nFlags;
        summary.selectedCount = c.nSelected;
        EXPECT_EQ(builder.CanBuild(summary), c.bBuilds) << c.nFlags << " " << c.nSelected;
    }
}

TEST_F(InspectorToolTest, StartsOnAHoleWithOneDefectAndItsDefaults)
{
    const auto pObject = rig.AddSelected(MeshObject(CubeLessFace));
    const auto pTool = rig.StartInspector();
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetType(), ToolTypeId::Inspector);
    EXPECT_EQ(pTool->GetTypeName(), "Inspector");
    EXPECT_TRUE(pTool->IsTransient());
    EXPECT_EQ(pTool->GetTargetSO(), pObject);
    EXPECT_EQ(pTool->GetDefectAnalysis()->GetDefects().size(), 1u);
    EXPECT_EQ(pTool->GetReplaceType(), 1);
    EXPECT_EQ(pTool->GetSmallComponentThreshold(), 0.01f);
    // While the inspector runs it owns its target, and cancelling must give the object up. pTool
    // still holds the tool after the cancel, so its address cannot have been reused and the second
    // comparison means something.
    EXPECT_EQ(pObject->GetOwner(), pTool.get());
    rig.pManager->CancelAllTools(true);
    EXPECT_NE(pObject->GetOwner(), pTool.get());
}

TEST_F(InspectorToolTest, BuilderRefusesAnythingButOneMeshObject)
{
    // Exactly one object is selected here, so the count is right and the refusal comes from its
    // being a pivot without a mesh.
    auto pPivot = std::make_shared<PivotSO>();
    rig.pScene->AddSceneObject(pPivot, false);
    rig.pScene->SelectObject(pPivot, false, true);
    EXPECT_EQ(rig.StartInspector(), nullptr);
}

// "replaceType" acts only once the tool is updated and never searches
// again; "smallComponentThreshold" searches again on a real change only.
TEST_F(InspectorToolTest, ParametersActOnlyWhenUpdatedAndTheThresholdSearchesAgain)
{
    rig.AddSelected(MeshObject(CubeLessFace));
    // The tool is made by hand instead of through ActivateTool, so that its setters can be called
    // before Activate and Update have run.
    auto pTool = std::make_shared<InspectorTool>();
    pTool->SetToolManager(rig.pManager);
    pTool->SetTarget(std::dynamic_pointer_cast<MeshSO>(rig.pScene->GetSelection().front()));
    const auto pTracker = pTool->GetDefectAnalysis();
    int nSearches = 0;
    // Connected before Activate, so the first search is counted too; that is why one search is
    // expected after the first Update.
    xgm::ScopedSignalConnection searches(pTracker->m_sigDefectsChanged.Connect([&] { ++nSearches; }));
    int nGroupSignals = 0;
    // The group signal carries the name of the group that changed; other names add nothing to the
    // count.
    pTool->GetParameterSet()->m_GroupChangedSignal.Connect([&](const std::string& s) {
        nGroupSignals += s == "IDefectRepair" ? 1 : 0;
    });

    // These two calls are dropped, not kept for later. The getters still show 1 and 0.01, and
    // further down setting 0.01 starts no search, which it would if 0.5 had been taken over by the
    // Update.
    pTool->SetReplaceType(2);
    pTool->SetSmallComponentThreshold(0.5f);
    EXPECT_EQ(pTool->GetReplaceType(), 1);
    EXPECT_EQ(pTool->GetSmallComponentThreshold(), 0.01f);

    pTool->Activate();
    pTool->Update();
    EXPECT_EQ(nSearches, 1);
    EXPECT_EQ(nGroupSignals, 1);
    pTool->SetReplaceType(2);
    EXPECT_EQ(pTool->GetReplaceType(), 2);
    EXPECT_EQ(pTracker->GetRepairType(), 2);
    // The cast is valid because the one defect of this mesh is a hole. The defect already in the
    // list takes the new fill type, so the search count stays at 1.
    EXPECT_EQ(static_cast<const BoundaryDefect&>(*pTracker->GetDefects().front()).m_nFillType, 2);
    EXPECT_EQ(nSearches, 1);

    // Equal to the current threshold, so nothing happens. The next call, 0.015, differs and brings
    // both the searches and the group signals to 2.
    pTool->SetSmallComponentThreshold(0.01f);
    EXPECT_EQ(nSearches, 1);
    pTool->SetSmallComponentThreshold(0.015f);
    EXPECT_EQ(nSearches, 2);
    EXPECT_EQ(nGroupSignals, 2);
    // The tracker keeps a double and the tool a float. 0.015f widened to double is not the same
    // number as the literal 0.015, so the expected value has to go through float as well.
    EXPECT_EQ(pTracker->GetSmallComponentThreshold(), static_cast<double>(0.015f));
    // The manager did not activate this tool, so the test has to end it itself.
    pTool->Shutdown();
}

// One repair: one surface step and one guard; undo gives back the very same
// mesh, ids included, and redo repairs again.
TEST_F(InspectorToolTest, RepairingADefectIsOneStepThatUndoesExactly)
{
    const auto pObject = rig.AddSelected(MeshObject(CubeLessFace));
    const auto pTool = rig.StartInspector();
    ASSERT_NE(pTool, nullptr);
    const std::vector<unsigned char> before = rig.Bytes(pObject);
    const uint32_t nHistory = rig.pHistory->GetSize();
    // A shared pointer of the test's own, so the defect outlives its removal from the list and can
    // be offered for repair a second time below.
    const auto pDefect = pTool->GetDefectAnalysis()->GetDefects().front();
    ASSERT_TRUE(pTool->RepairDefect(pDefect));
    EXPECT_TRUE(pTool->GetDefectAnalysis()->GetDefects().empty());
    EXPECT_EQ(rig.pHistory->GetSize(), nHistory + 2);
    const std::vector<unsigned char> after = rig.Bytes(pObject);
    // Without a real difference between the two states, the undo and redo comparisons below would
    // hold trivially.
    EXPECT_NE(after, before);
    // A defect no longer listed: nothing recorded.
    EXPECT_FALSE(pTool->RepairDefect(pDefect));
    EXPECT_EQ(rig.pHistory->GetSize(), nHistory + 2);

    // One call passes both new entries, the guard and the surface step, and lands on the state
    // before the repair.
    rig.pHistory->Undo(false);
    EXPECT_EQ(rig.Bytes(pObject), before);
    rig.pHistory->Redo(false);
    EXPECT_EQ(rig.Bytes(pObject), after);
}

// Undo and redo change the mesh behind the tracker's back: the list follows
// the mesh each time (the hole is listed again after an undo and gone after a
// redo), for single repairs and repair-all alike.
TEST_F(InspectorToolTest, UndoAndRedoOfARepairSearchAgain)
{
    struct Case
    {
        const char* pName;
        void (*build)(VFTriangleMesh&);
        bool bRepairAll;
        size_t nDefects;
    };
    // The second mesh has two defects: the open side of the large cube, and the closed cube of
    // size 0.05 standing apart from it, which counts as a small component.
    const Case cases[] = {
        {"single repair", CubeLessFace, false, 1u},
        {"repair all",
         [](VFTriangleMesh& m) {
             AddCube(m, 4, 1);
             AddCube(m, 1, -1, 0.05f, Vector3f(3, 0, 0));
         },
         true, 2u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        // Each row gets its own rig, so history and selection start fresh. The fixture's TearDown
        // looks at its own rig, hence the check of local.pErrors at the end of the loop.
        InspectorRig local;
        const auto pObject = local.AddSelected(MeshObject(c.build));
        const auto pTool = local.StartInspector();
        ASSERT_NE(pTool, nullptr);
        const auto pTracker = pTool->GetDefectAnalysis();
        ASSERT_EQ(pTracker->GetDefects().size(), c.nDefects);
        // A step boundary after the start, so that an undo takes back the
        // repair alone and leaves the inspector running.
        local.pHistory->PushInteractionGuard();
        int nSignals = 0;
        // Declared after the counter and the rig, so it is destroyed first and disconnects while
        // both still exist.
        xgm::ScopedSignalConnection connection = pTracker->m_sigDefectsChanged.Connect([&nSignals] { ++nSignals; });
        if (c.bRepairAll) {
            pTool->RepairAll(nullptr);
        } else {
            ASSERT_TRUE(pTool->RepairDefect(pTracker->GetDefects().front()));
        }
        ASSERT_TRUE(pTracker->GetDefects().empty());
        // The repair fires the signal as well, so the undo is measured against the count reached
        // here and not against zero.
        const int nAfterRepair = nSignals;

        local.pHistory->Undo(false);
        ASSERT_EQ(local.pManager->GetActiveTool(), pTool);
        EXPECT_EQ(pTracker->GetDefects().size(), c.nDefects);
        EXPECT_GT(nSignals, nAfterRepair) << "the markers are laid out again";
        std::vector<unsigned> vTriangles;
        for (const auto& pDefect : pTracker->GetDefects()) {
            pDefect->GetTriangles(vTriangles);
        }
        // A list left over from before the undo could name triangles that the restored mesh does
        // not have. Looking up the ids shows that the defects were found on the mesh as it is now.
        for (unsigned tID : vTriangles) {
            EXPECT_TRUE(pObject->GetSurface()->GetMesh()->IsTriangle(tID)) << "ids of the restored mesh";
        }
        local.pHistory->Redo(false);
        EXPECT_TRUE(pTracker->GetDefects().empty());
        EXPECT_EQ(local.pManager->GetActiveTool(), pTool);
        EXPECT_TRUE(local.pErrors->vReports.empty());
    }
}

TEST_F(InspectorToolTest, RepairAllOnACleanMeshRecordsNothing)
{
    const auto pObject = rig.AddSelected(MeshObject(ClosedCube));
    const auto pTool = rig.StartInspector();
    ASSERT_NE(pTool, nullptr);
    const uint32_t nHistory = rig.pHistory->GetSize();
    pTool->RepairAll(nullptr);
    EXPECT_EQ(rig.pHistory->GetSize(), nHistory);
    // Even with nothing to repair, the run has to close what it opened: the object is out of its
    // external change and the running flag is down.
    EXPECT_FALSE(pObject->IsInExternalChange());
    EXPECT_FALSE(pTool->IsRepairRunning());
}

TEST_F(InspectorToolTest, RepairAllMendsTheMeshAsOneStep)
{
    const auto pObject = rig.AddSelected(MeshObject([](VFTriangleMesh& m) {
        AddCube(m, 4, 1);
        AddCube(m, 1, -1, 0.05f, Vector3f(3, 0, 0));
    }));
    const auto pTool = rig.StartInspector();
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetDefectAnalysis()->GetDefects().size(), 2u);
    const std::vector<unsigned char> before = rig.Bytes(pObject);
    const uint32_t nHistory = rig.pHistory->GetSize();
    pTool->RepairAll(nullptr);
    EXPECT_TRUE(pTool->GetDefectAnalysis()->GetDefects().empty());
    // Two defects are repaired, yet the history grows by the same 2 entries as for a single
    // repair, so one undo takes back the whole run.
    EXPECT_EQ(rig.pHistory->GetSize(), nHistory + 2);
    rig.pHistory->Undo(false);
    EXPECT_EQ(rig.Bytes(pObject), before);
}

// The list names fewer defects than the mesh has: after the repairs the
// search finds as many as were listed. The mesh did change, so the change is
// recorded all the same and undoes exactly.
TEST_F(InspectorToolTest, RepairAllRecordsEveryChangeEvenWithoutFewerDefects)
{
    const auto pObject = rig.AddSelected(MeshObject([](VFTriangleMesh& m) {
        AddCube(m, 2, -1, 10.0f);
        AddCube(m, 1, -1, 0.05f, Vector3f(30, 0, 0));
        // Two tetrahedra sharing an edge: a non-manifold piece no repair mends.
        const Vector3f o(-20, 0, 0);
        const unsigned a = m.AppendVertex(o + Vector3f(0, 0, 0));
        const unsigned b = m.AppendVertex(o + Vector3f(5, 0, 0));
        const unsigned c = m.AppendVertex(o + Vector3f(2.5f, 5, 0));
        const unsigned d = m.AppendVertex(o + Vector3f(2.5f, 1.5f, 5));
        const unsigned e = m.AppendVertex(o + Vector3f(2.5f, -5, 0));
        const unsigned f = m.AppendVertex(o + Vector3f(2.5f, -1.5f, -5));
        // Edge a-b is used by four of these triangles, two from each tetrahedron, and the other
        // ten edges by two each. The piece therefore has no hole, and its one fault is the
        // non-manifold edge.
        m.AppendTriangle(a, c, b);
        m.AppendTriangle(a, b, d);
        m.AppendTriangle(b, c, d);
        m.AppendTriangle(c, a, d);
        m.AppendTriangle(a, b, e);
        m.AppendTriangle(a, f, b);
        m.AppendTriangle(b, f, e);
        m.AppendTriangle(e, f, a);
    }));
    const auto pTool = rig.StartInspector();
    ASSERT_NE(pTool, nullptr);
    const auto pTracker = pTool->GetDefectAnalysis();
    std::shared_ptr<MeshDefect> pStubborn;
    for (const auto& pDefect : pTracker->GetDefects()) {
        if (pDefect->GetType() == MeshDefect::NonManifold) {
            pStubborn = pDefect;
        }
    }
    ASSERT_NE(pStubborn, nullptr);
    ASSERT_EQ(pTracker->GetDefects().size(), 2u);
    // This shortens the list and leaves the mesh alone, and it comes after the loop so that the
    // list does not change while it is walked. One defect, the tiny cube, stays listed. Repair-all
    // removes the cube and the new search finds the tetrahedra again, so the count is 1 before and
    // 1 after; comparing counts would miss the change.
    pTracker->RemoveDefect(pStubborn);

    const std::vector<unsigned char> before = rig.Bytes(pObject);
    const uint32_t nHistory = rig.pHistory->GetSize();
    pTool->RepairAll(nullptr);
    EXPECT_EQ(pTracker->GetDefects().size(), 1u);
    EXPECT_NE(rig.Bytes(pObject), before);
    EXPECT_EQ(rig.pHistory->GetSize(), nHistory + 2);
    EXPECT_FALSE(pObject->IsInExternalChange());
    rig.pHistory->Undo(false);
    EXPECT_EQ(rig.Bytes(pObject), before);
}

// ---- split --------------------------------------------------------------------------------

// Two closed cubes in groups 1 and 2 and an open square in group 3: three pieces.
std::shared_ptr<MeshSO> ThreePieceObject()
{
    return MeshObject(
        [](VFTriangleMesh& m) {
            AddCube(m, 1);
            AddCube(m, 1, -1, 1.0f, Vector3f(3, 0, 0));
            AddGrid(m, 1, 1, {}, 1.0f, Vector3f(6, 0, 0));
            // Ids in a new mesh run up from 0 in the order of appending. A cube with one cell per
            // side has 6 x 2 = 12 triangles, so ids 0 to 11 are the first cube, 12 to 23 the
            // second, and the rest the square.
            for (unsigned tID = 0; tID < m.GetMaxTriangleID(); ++tID) {
                m.SetTriangleGroup(tID, tID < 12 ? 1 : (tID < 24 ? 2 : 3));
            }
        },
        true);
}

TEST(SplitNonManifoldSurfaceToolBuilder, TakesOneNonManifoldObjectWhileNoToolRuns)
{
    using S = ToolSelectionSummary;
    SplitNonManifoldSurfaceToolBuilder builder;
    EXPECT_TRUE(builder.UsesAcceptCancel());
    S summary;
    summary.selectedCount = 1;
    summary.nonManifoldCount = 1;
    EXPECT_TRUE(builder.CanBuild(summary));
    // The inspector's builder accepts this same pair of flags; the split tool does not start over
    // a running tool even if that one is transient.
    summary.stateFlags = S::ToolActive | S::ToolTransient;
    EXPECT_FALSE(builder.CanBuild(summary));
    summary.stateFlags = S::HasSelection;
    EXPECT_FALSE(builder.CanBuild(summary));
    // The summary is reused from check to check, so the flags are cleared first; otherwise the
    // refusals below could come from HasSelection and not from the counts.
    summary.stateFlags = 0;
    summary.nonManifoldCount = 0;
    summary.meshCount = 1;
    EXPECT_FALSE(builder.CanBuild(summary));
    summary.selectedCount = 2;
    summary.nonManifoldCount = 2;
    EXPECT_FALSE(builder.CanBuild(summary));
}

TEST_F(InspectorToolTest, SplitMakesNamedPiecesSelectsTheLastAndUndoes)
{
    auto pTarget = rig.AddSelected(ThreePieceObject());
    rig.pScene->SetObjectName(pTarget, L"Part", true);
    // Occupies the name the second piece would get, which makes the scene resolve a clash: that
    // piece becomes "Part (split 1) (1)" while its neighbours keep their plain names.
    auto pTaken = MeshObject(ClosedCube);
    rig.pScene->AddSceneObject(pTaken, false);
    rig.pScene->SetObjectName(pTaken, L"Part (split 1)", true);
    rig.pScene->ClearSelection();
    rig.pScene->SelectObject(pTarget, false, false);
    // Separates the set-up from the split, so that the single undo below stops at the state
    // recorded in before.
    rig.pHistory->PushInteractionGuard();
    const std::map<int32_t, std::string> before = ObjectContentStates(*rig.pScene);
    const size_t nObjects = rig.pScene->GetObjects().size();

    rig.pManager->ActivateTool(SplitNonManifoldSurfaceTool::TypeID, rig.pScene->GetSelection(), nullptr, nullptr,
                               false);
    // The split does its work during activation and is finished when the call returns, so no tool
    // is left to accept or cancel.
    EXPECT_FALSE(rig.pManager->HasActiveTool());
    ASSERT_EQ(rig.pScene->GetObjects().size(), nObjects + 3);
    std::vector<std::wstring> vNames;
    // The pieces are appended behind the existing objects, so they start at index nObjects. The
    // count grows by 3 and not by 2 because the target stays in the scene, hidden.
    for (size_t k = nObjects; k < rig.pScene->GetObjects().size(); ++k) {
        vNames.push_back(rig.pScene->GetObjects()[k]->GetName());
        const auto pPiece = std::dynamic_pointer_cast<MeshSO>(rig.pScene->GetObjects()[k]);
        ASSERT_NE(pPiece, nullptr);
        EXPECT_TRUE(fc::test::FrameAtBoundsCentre(*pPiece)) << k;
    }
    EXPECT_EQ(vNames, (std::vector<std::wstring>{L"Part (split 0)", L"Part (split 1) (1)", L"Part (split 2)"}));
    ASSERT_EQ(rig.pScene->GetSelection().size(), 1u);
    EXPECT_EQ(rig.pScene->GetSelection().front()->GetName(), L"Part (split 2)");
    EXPECT_FALSE(pTarget->IsVisible());
    // The tool has handed the target back to the scene, although it stays hidden.
    EXPECT_EQ(pTarget->GetOwner(), rig.pScene.get());

    rig.pHistory->Undo(false);
    EXPECT_EQ(rig.pScene->GetObjects().size(), nObjects);
    EXPECT_EQ(ObjectContentStates(*rig.pScene), before);
    EXPECT_TRUE(pTarget->IsVisible());
    ASSERT_EQ(rig.pScene->GetSelection().size(), 1u);
    EXPECT_EQ(rig.pScene->GetSelection().front(), pTarget);
    rig.pHistory->Redo(false);
    EXPECT_EQ(rig.pScene->GetObjects().size(), nObjects + 3);
    EXPECT_FALSE(pTarget->IsVisible());
}

TEST_F(InspectorToolTest, SplitIsRefusedForAPlainMeshObject)
{
    // One object is selected, as the builder demands, but it is a plain MeshSO and so does not
    // count as non-manifold.
    rig.AddSelected(MeshObject(ClosedCube));
    EXPECT_EQ(rig.pManager->ActivateTool(SplitNonManifoldSurfaceTool::TypeID, rig.pScene->GetSelection(), nullptr,
                                         nullptr, false),
              nullptr);
}

}  // namespace
}  // namespace test
}  // namespace fc
