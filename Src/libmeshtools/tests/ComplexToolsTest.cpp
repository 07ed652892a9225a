// The interior-surface tool ("Generate Complex") and the extract-exterior-
// surface tool ("Filter Complex") in a tools context, started as the main
// window starts them: parameters of the current surface, the new objects'
// class, names and visibility, accepts that have no result, and exact undo.
// Also the exterior extractor on its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "CreationTools/CreateInteriorSurfaceTool.h"
#include "CreationTools/ExtractExteriorSurfaceTool.h"
#include "Operators/ExtractExteriorSurface.h"
#include "ComplexTestUtil.h"
#include "ShellTestKit.h"

namespace fc {
namespace test {
namespace {

// Names one interior surface by the pair of face groups it lies between; the tests get real keys
// from the operator by index.
typedef CreateInteriorSurfaceTool::SurfaceKey Key;

/// Answers "cancelled" without running the job, as a progress window whose
/// Cancel was pressed.
class CancellingExecutor : public ToolManager::IProgressTrackingExecutor
{
public:
    // Answering false without calling the function is the whole cancel: the job's body does not
    // run, so no surfaces come out of it.
    bool ExecuteBoolFunction(std::function<bool()>, bool) override { return false; }
    void ExecuteFunction(std::function<void()>, bool) override {}
};

// Adds both tools and some scene helpers to ShellRig, which supplies the scene, history, tool
// manager, error list and run-counting executor. The helpers that edit the scene end with an
// interaction guard, so that an Undo in a test takes back what the tool did and not the setup
// before it.
struct ComplexRig : ShellRig
{
    ComplexRig()
    {
        // ActivateTool is given only a type id, so both builders must be registered before a Start
        // helper is called.
        RegisterBuilder(CreateInteriorSurfaceTool::TypeID, std::make_shared<CreateInteriorSurfaceToolBuilder>());
        RegisterBuilder(ExtractExteriorSurfaceTool::TypeID, std::make_shared<ExtractExteriorSurfaceToolBuilder>());
    }

    // Takes MeshSO and NonManifoldMeshSO alike and returns the same pointer with its own type, so
    // that tests can compare it with selections and targets.
    template <class T>
    std::shared_ptr<T> Add(const std::shared_ptr<T>& pObject, const std::shared_ptr<xgm::GSurface>& pSurface,
                           const std::wstring& sName)
    {
        // The surface goes in first, so the object is already complete when the scene receives it.
        pObject->SetSurface(pSurface);
        pScene->AddSceneObject(pObject, false);
        pScene->SetObjectName(pObject, sName, true);
        // Ends the step here; without the guard the setup edits could share an undo step with
        // whatever the test does next.
        pHistory->PushInteractionGuard();
        return pObject;
    }
    void Select(const std::vector<std::shared_ptr<SceneObject>>& vObjects)
    {
        // With an empty list the loop below does not run, so the result is an empty selection,
        // which the exterior tool's refusal test relies on.
        pScene->ClearSelection();
        for (const auto& pObject : vObjects) {
            pScene->SelectObject(pObject, false, false);
        }
        pHistory->PushInteractionGuard();
    }
    std::shared_ptr<CreateInteriorSurfaceTool> StartInterior()
    {
        // A null from ActivateTool passes through the cast as null, which is how the tests
        // recognise a refused start.
        return std::dynamic_pointer_cast<CreateInteriorSurfaceTool>(pManager->ActivateTool(
            CreateInteriorSurfaceTool::TypeID, pScene->GetSelection(), nullptr, nullptr, false));
    }
    /// Starts the one-shot tool; true when a tool was built (it is applied
    /// at once and leaves the stack).
    bool StartExterior()
    {
        // The tool is gone again before this helper returns, so a look at the stack afterwards
        // would show nothing. The stack-changed signal is what tells that a tool existed.
        bool bBuilt = false;
        auto connection = pManager->m_StackChangedSignal.Connect([&] { bBuilt = true; });
        pManager->ActivateTool(ExtractExteriorSurfaceTool::TypeID, pScene->GetSelection(), nullptr, nullptr, false);
        // The lambda holds a local variable by reference, so the connection has to end before this
        // function returns; a later stack change would otherwise write to a dead variable.
        connection.Disconnect();
        return bBuilt;
    }
    std::shared_ptr<MeshSO> Named(const std::wstring& sName) const
    {
        // Null when no object has the name, and also when the object is no mesh. A non-manifold
        // object passes the cast, so callers that care about the exact class must check it
        // themselves.
        return std::dynamic_pointer_cast<MeshSO>(pScene->FindObjectByName(sName));
    }
    /// Objects (name, class, visibility, triangle count) in a sorted list,
    /// then the selected names.
    std::string State() const
    {
        // Rows are sorted so that two states compare equal whatever order the scene lists its
        // objects in. The selected names are appended unsorted, so their order does count. A
        // visible, selected ball of n triangles alone in the scene reads
        // Ball/MeshSO/shown/n;[Ball].
        std::vector<std::string> vRows;
        for (const auto& pObject : pScene->GetObjects()) {
            const std::wstring sName = pObject->GetName();
            // Narrows each wide character to one char, which keeps the text intact for the ASCII
            // names used in these tests.
            std::string s(sName.begin(), sName.end());
            s += "/" + pObject->GetTypeName() + (pObject->IsVisible() ? "/shown" : "/hidden");
            // Only mesh objects add a triangle count; other objects are still listed with name,
            // class and visibility.
            if (const auto pMesh = std::dynamic_pointer_cast<MeshSO>(pObject)) {
                s += "/" + std::to_string(pMesh->GetSurface()->GetMesh()->GetTriangleCount());
            }
            vRows.push_back(s);
        }
        std::sort(vRows.begin(), vRows.end());
        std::string s;
        for (const std::string& sRow : vRows) {
            s += sRow + ";";
        }
        for (const auto& pObject : pScene->GetSelection()) {
            const std::wstring sName = pObject->GetName();
            s += "[" + std::string(sName.begin(), sName.end()) + "]";
        }
        return s;
    }
    /// Accepts the interior tool as the panel's Accept does.
    void Accept() { pManager->AcceptActiveTool(); }
};

// Each test gets a new rig, and the teardown checks it for reported assertions and leftover tools.
// A test that starts a tool must therefore accept or cancel it before it ends.
struct ComplexToolsTest : public ::testing::Test
{
    void TearDown() override
    {
        // Runs after failed tests too, while the rig is still alive. A test cut short by an ASSERT
        // can thus fail a second time here, with its tool still on the stack.
        EXPECT_EQ(rig.AssertionReports(), "");
        EXPECT_EQ(rig.Stack(), "");
    }
    ComplexRig rig;
};

// ---- the exterior extractor -------------------------------------------------------------------

/// A surface whose triangles listed get the second group 7.
std::shared_ptr<xgm::GSurface> WithSecondGroups(const std::vector<unsigned>& vInterior)
{
    // A valid second group is all that marks a triangle as interior; 7 only has to differ from
    // InvalidID. The listed ids must exist in the two-group sphere.
    std::shared_ptr<xgm::GSurface> pSurface = TwoGroupSphere();
    for (unsigned tID : vInterior) {
        pSurface->GetMesh()->SetTriangleSecondaryGroup(tID, 7);
    }
    return pSurface;
}

// The expected count is the total less the marked triangles: with 0, 5 and 9 marked, three fewer
// than the whole sphere.
TEST(ExtractExteriorSurfaceTest, KeepsExactlyTheTrianglesWithoutASecondGroup)
{
    // The all-interior case marks ids 0 to nAll - 1, which relies on the generator numbering its
    // triangles without gaps.
    const unsigned nAll = TwoGroupSphere()->GetMesh()->GetTriangleCount();
    std::vector<unsigned> vAll(nAll);
    for (unsigned i = 0; i < nAll; ++i) {
        vAll[i] = i;
    }
    struct Case
    {
        const char* pName;
        std::vector<unsigned> vInterior;
        unsigned nExpected;
    };
    const Case cases[] = {
        {"none interior: a full copy", {}, nAll},
        {"all interior: empty", vAll, 0},
        {"three interior", {0, 5, 9}, nAll - 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        std::shared_ptr<xgm::GSurface> pSource = WithSecondGroups(c.vInterior);
        // Taken after the marking, so the comparison at the end covers the source just as the
        // extractor received it.
        const auto sBefore = changetest::TakeSnapshot(*pSource).mesh;
        xgm::ExtractExteriorSurface extractor;
        extractor.SetSurface(pSource.get());
        const std::shared_ptr<xgm::GSurface> pResult = extractor.GetResult();
        ASSERT_NE(pResult, nullptr);
        const xgm::VFTriangleMesh& result = *pResult->GetMesh();
        EXPECT_EQ(result.GetTriangleCount(), c.nExpected);
        // The count alone would also accept the right number of wrong triangles, so each copied
        // one is checked for having no second group.
        for (auto it = result.TrianglesBegin(); it != result.TrianglesEnd(); ++it) {
            EXPECT_EQ(result.GetTriangleSecondaryGroup(*it), xgm::IMesh::InvalidID);
        }
        // Vertex counts are checked only at the two extremes. With three triangles gone, the
        // number would depend on whether some vertex lost all its triangles.
        if (c.nExpected == nAll) {
            EXPECT_EQ(result.GetVertexCount(), pSource->GetMesh()->GetVertexCount());
        }
        if (c.nExpected == 0) {
            EXPECT_EQ(result.GetVertexCount(), 0u);
        }
        EXPECT_EQ(changetest::TakeSnapshot(*pSource).mesh, sBefore) << "the source never changes";
    }
}

// The first GetResult computes and keeps the surface. Later calls hand back the same pointer, and
// Compute then answers true without computing.
TEST(ExtractExteriorSurfaceTest, ASecondResultIsTheSameSurfaceAndDoesNoWork)
{
    std::shared_ptr<xgm::GSurface> pSource = WithSecondGroups({1, 2});
    xgm::ExtractExteriorSurface extractor;
    extractor.SetSurface(pSource.get());
    const std::shared_ptr<xgm::GSurface> pFirst = extractor.GetResult();
    ASSERT_NE(pFirst, nullptr);
    // Even another source changes nothing: one extractor serves one source.
    std::shared_ptr<xgm::GSurface> pOther = WithSecondGroups({});
    extractor.SetSurface(pOther.get());
    EXPECT_EQ(extractor.GetResult(), pFirst);
    EXPECT_TRUE(extractor.Compute());
    // Two GetResult calls, a change of source and one Compute add up to a single computation.
    EXPECT_EQ(extractor.GetComputeCount(), 1);
}

// A missing source is a failure and gives null, unlike a source that is all interior, which gives
// a surface with no triangles. The failed attempt is not counted.
TEST(ExtractExteriorSurfaceTest, WithoutASourceThereIsNoResult)
{
    xgm::ExtractExteriorSurface extractor;
    EXPECT_FALSE(extractor.Compute());
    EXPECT_EQ(extractor.GetResult(), nullptr);
    EXPECT_EQ(extractor.GetComputeCount(), 0);
}

// ---- the interior-surface tool ------------------------------------------------------------------

TEST_F(ComplexToolsTest, RightAfterActivationEveryParameterReadsZeroAndSettingOneDoesNothing)
{
    auto pBall = rig.Add(std::make_shared<MeshSO>(), TwoGroupSphere(), L"Ball");
    rig.Select({pBall});
    auto pTool = rig.StartInterior();
    ASSERT_NE(pTool, nullptr);
    // Index -1 is the state of a new tool: its border is found but not picked, so the getters
    // below answer zero or false and the setters have no target.
    EXPECT_EQ(pTool->GetCurrentSurfaceIndex(), -1);
    EXPECT_FALSE(pTool->HasCurrentSurface());
    ASSERT_EQ(pTool->GetInteriorSurfaceOperator()->GetBoundaries().size(), 1u);
    const Key key = pTool->GetInteriorSurfaceOperator()->GetBoundaryID(0);
    // Read from the operator by key and not through the tool, so a write that reached the border
    // although none is current would show in the comparison at the end.
    const auto options = pTool->GetInteriorSurfaceOperator()->GetFillOptions(key);
    const uint32_t nHistory = rig.pHistory->GetSize();

    ToolParameterSet& set = *pTool->GetParameterSet();
    for (const char* pKey : {CreateInteriorSurfaceTool::kMode, CreateInteriorSurfaceTool::kRefineIters}) {
        // Starts at a value other than the expected 0, as b and f do below, so a getter that
        // reports success without writing its output fails the check.
        int n = -1;
        ASSERT_TRUE(set.GetIntValue(pKey, n));
        EXPECT_EQ(n, 0) << pKey;
        set.SetIntValue(pKey, 3);
        ASSERT_TRUE(set.GetIntValue(pKey, n));
        EXPECT_EQ(n, 0) << pKey;
    }
    for (const char* pKey : {CreateInteriorSurfaceTool::kRemesh, CreateInteriorSurfaceTool::kProjectToFlat}) {
        bool b = true;
        ASSERT_TRUE(set.GetBooleanValue(pKey, b));
        EXPECT_FALSE(b) << pKey;
        set.SetBooleanValue(pKey, true);
        ASSERT_TRUE(set.GetBooleanValue(pKey, b));
        EXPECT_FALSE(b) << pKey;
    }
    for (const char* pKey : {CreateInteriorSurfaceTool::kPostSmoothAlpha, CreateInteriorSurfaceTool::kOffsetDistance,
                             CreateInteriorSurfaceTool::kOffsetDistanceWorld}) {
        float f = -1.0f;
        ASSERT_TRUE(set.GetFloatValue(pKey, f));
        EXPECT_EQ(f, 0.0f) << pKey;
        set.SetFloatValue(pKey, 0.5f);
        ASSERT_TRUE(set.GetFloatValue(pKey, f));
        EXPECT_EQ(f, 0.0f) << pKey;
    }
    // A checkpoint is where a changed value would become a history step. The writes above were
    // dropped, so it finds no difference and the history keeps its size.
    set.NotifyPotentialStateCheckpoint(CreateInteriorSurfaceTool::ParameterGroup);
    EXPECT_TRUE(pTool->GetInteriorSurfaceOperator()->GetFillOptions(key).SameSurfaceOptions(options));
    EXPECT_EQ(rig.pHistory->GetSize(), nHistory);
    rig.pManager->CancelActiveTool();
}

// The index and the current surface are separate: an index past the end is stored as given but
// picks nothing. Three groups give two borders, so 1 is the last index that works and 2 is just
// past the end.
TEST_F(ComplexToolsTest, TheCurrentSurfaceFollowsTheIndexAndAnIndexPastTheEndLeavesNone)
{
    auto pBall = rig.Add(std::make_shared<MeshSO>(), ThreeGroupSphere(), L"Ball");
    rig.Select({pBall});
    auto pTool = rig.StartInterior();
    ASSERT_NE(pTool, nullptr);
    ASSERT_EQ(pTool->GetInteriorSurfaceOperator()->GetBoundaries().size(), 2u);

    pTool->SetCurrentSurfaceIndex(1);
    EXPECT_TRUE(pTool->HasCurrentSurface());
    // Picking by index also selects the border in the operator, so both refer to the same key.
    EXPECT_EQ(pTool->GetInteriorSurfaceOperator()->GetSelectedBoundary(),
              pTool->GetInteriorSurfaceOperator()->GetBoundaryID(1));
    // These are the options the border starts with: remeshing on and ten refine iterations.
    EXPECT_TRUE(pTool->GetRemesh());
    EXPECT_EQ(pTool->GetRefineIters(), 10);

    pTool->SetCurrentSurfaceIndex(2);
    EXPECT_EQ(pTool->GetCurrentSurfaceIndex(), 2);
    EXPECT_FALSE(pTool->HasCurrentSurface());
    // Although the index reads 2, the getters fall back to the same answers as with index -1.
    EXPECT_FALSE(pTool->GetRemesh());
    EXPECT_EQ(pTool->GetRefineIters(), 0);
    rig.pManager->CancelActiveTool();
}

// A checkpoint records only a real difference. The test tries no write, then a write of the value
// just read, then 0.25 over 0, and only the last makes the history grow.
TEST_F(ComplexToolsTest, AnUnchangedSmoothingStrengthRecordsNothingAndAChangedOneIsOneUndoStep)
{
    auto pBall = rig.Add(std::make_shared<MeshSO>(), TwoGroupSphere(), L"Ball");
    rig.Select({pBall});
    auto pTool = rig.StartInterior();
    ASSERT_NE(pTool, nullptr);
    ToolParameterSet& set = *pTool->GetParameterSet();
    // Picking the surface is no change of values.
    pTool->SetCurrentSurfaceIndex(0);
    // Read after the pick, because a pick is a history step of its own; any growth below then
    // comes from the smoothing strength.
    const uint32_t nHistory = rig.pHistory->GetSize();
    set.NotifyPotentialStateCheckpoint(CreateInteriorSurfaceTool::ParameterGroup);
    EXPECT_EQ(rig.pHistory->GetSize(), nHistory);

    set.SetFloatValue(CreateInteriorSurfaceTool::kPostSmoothAlpha, pTool->GetPostSmoothAlpha());
    set.NotifyPotentialStateCheckpoint(CreateInteriorSurfaceTool::ParameterGroup);
    EXPECT_EQ(rig.pHistory->GetSize(), nHistory);

    set.SetFloatValue(CreateInteriorSurfaceTool::kPostSmoothAlpha, 0.25f);
    set.NotifyPotentialStateCheckpoint(CreateInteriorSurfaceTool::ParameterGroup);
    EXPECT_GT(rig.pHistory->GetSize(), nHistory);
    EXPECT_EQ(pTool->GetPostSmoothAlpha(), 0.25f);
    // One Undo is enough to return to 0, so the edit was recorded as a single step.
    rig.pHistory->Undo(false);
    EXPECT_EQ(pTool->GetPostSmoothAlpha(), 0.0f);
    rig.pManager->CancelActiveTool();
}

// The parameters show whichever border is current, so undoing an edit must reach the border it was
// made on. Picks are history steps too, which brings that border back before its edit is undone.
TEST_F(ComplexToolsTest, UndoingAPickBringsBackTheSurfaceAnEarlierEditWasMadeOn)
{
    auto pBall = rig.Add(std::make_shared<MeshSO>(), ThreeGroupSphere(), L"Ball");
    rig.Select({pBall});
    auto pTool = rig.StartInterior();
    ASSERT_NE(pTool, nullptr);
    auto pOperator = pTool->GetInteriorSurfaceOperator();
    const Key first = pOperator->GetBoundaryID(0), second = pOperator->GetBoundaryID(1);
    ToolParameterSet& set = *pTool->GetParameterSet();
    pTool->SetCurrentSurfaceIndex(0);
    set.SetIntValue(CreateInteriorSurfaceTool::kRefineIters, 3);
    // Records the edit while border 0 is still current, before the next pick changes what the
    // parameters read.
    set.NotifyPotentialStateCheckpoint(CreateInteriorSurfaceTool::ParameterGroup);
    pTool->SetCurrentSurfaceIndex(1);
    // Leaving a border does not reset it: its 3 iterations stay when border 1 is picked.
    EXPECT_EQ(pOperator->GetRefineIterations(first), 3);

    // Steps come back newest first: this Undo takes back the pick, index 1 to 0, and the next one
    // the edit, 3 to 10.
    rig.pHistory->Undo(false);
    EXPECT_EQ(pTool->GetCurrentSurfaceIndex(), 0);
    EXPECT_EQ(pOperator->GetSelectedBoundary(), first);
    rig.pHistory->Undo(false);
    EXPECT_EQ(pOperator->GetRefineIterations(first), 10) << "the edit is undone on its own surface";
    EXPECT_EQ(pOperator->GetRefineIterations(second), 10) << "the other surface is untouched";
    // Redo replays the steps in the order they were made: first the edit on border 0, then the
    // pick of border 1.
    rig.pHistory->Redo(false);
    rig.pHistory->Redo(false);
    EXPECT_EQ(pOperator->GetRefineIterations(first), 3);
    EXPECT_EQ(pTool->GetCurrentSurfaceIndex(), 1);
    EXPECT_EQ(pOperator->GetRefineIterations(second), 10);
    rig.pManager->CancelActiveTool();
}

// ResetToDefaults announces the group once but leaves the border's options as they are, so it is
// no way to get the starting values back.
TEST_F(ComplexToolsTest, ResettingTheGroupChangesNoValue)
{
    auto pBall = rig.Add(std::make_shared<MeshSO>(), TwoGroupSphere(), L"Ball");
    rig.Select({pBall});
    auto pTool = rig.StartInterior();
    ASSERT_NE(pTool, nullptr);
    pTool->SetCurrentSurfaceIndex(0);
    // All three values differ from the starting ones (0, 10 and true), so a reset that wrote
    // defaults would show.
    pTool->SetMode(1);
    pTool->SetRefineIters(4);
    pTool->SetRemesh(false);
    const Key key = pTool->GetInteriorSurfaceOperator()->GetSelectedBoundary();
    const auto options = pTool->GetInteriorSurfaceOperator()->GetFillOptions(key);
    int nNotified = 0;
    auto connection = pTool->GetParameterSet()->m_GroupChangedSignal.Connect([&](const std::string&) { ++nNotified; });
    pTool->GetParameterSet()->ResetToDefaults(CreateInteriorSurfaceTool::ParameterGroup);
    connection.Disconnect();
    EXPECT_TRUE(pTool->GetInteriorSurfaceOperator()->GetFillOptions(key).SameSurfaceOptions(options));
    EXPECT_EQ(pTool->GetMode(), 1);
    EXPECT_EQ(nNotified, 1);
    rig.pManager->CancelActiveTool();
}

// The executor's run count tells whether GetResult had to compute again. Setting mode 0 over 0
// adds no run, and going from 0 to 1 adds exactly one.
TEST_F(ComplexToolsTest, SurfaceModesMarkTheSurfacesOutOfDateOnlyWhenTheyChange)
{
    auto pBall = rig.Add(std::make_shared<MeshSO>(), ThreeGroupSphere(), L"Ball");
    rig.Select({pBall});
    auto pTool = rig.StartInterior();
    ASSERT_NE(pTool, nullptr);
    // Asking once here gets the first computation out of the way before the runs are counted. With
    // no mode set the result is an empty map and not null.
    ASSERT_NE(pTool->GetResult(), nullptr);
    EXPECT_TRUE(pTool->GetResult()->empty()) << "no surface chosen yet";
    const int nRuns = rig.executor.nRuns;
    const Key first = pTool->GetInteriorSurfaceOperator()->GetBoundaryID(0);
    pTool->SetSurfaceMode(first, 0);
    ASSERT_NE(pTool->GetResult(), nullptr);
    EXPECT_EQ(rig.executor.nRuns, nRuns) << "an unchanged mode keeps the result";

    pTool->SetSurfaceMode(first, 1);
    EXPECT_EQ(pTool->GetSurfaceMode(first), 1);
    ASSERT_NE(pTool->GetResult(), nullptr);
    EXPECT_EQ(rig.executor.nRuns, nRuns + 1);
    // Only the first of the two borders has a mode, so one surface is made.
    EXPECT_EQ(pTool->GetResult()->size(), 1u);
    // A key is turned into the border's position, or into -1 for a pair without a border, such as
    // groups 1 and 9.
    EXPECT_EQ(pTool->GetSurfaceIndex(first), 0);
    EXPECT_EQ(pTool->GetSurfaceIndex(Key(1, 9)), -1);
    rig.pManager->CancelActiveTool();
}

// Accepts twice from the same source. The first round ends with a Redo, so its object is still in
// the scene and the second one needs the name ending in (1).
TEST_F(ComplexToolsTest, AutoGenerateAndAcceptAddTheComplexBesideTheHiddenSourceAsOneUndoStep)
{
    auto pBall = rig.Add(std::make_shared<MeshSO>(), TwoGroupSphere(), L"Ball");
    const unsigned nTriangles = pBall->GetSurface()->GetMesh()->GetTriangleCount();
    for (const char* pExpected : {"Ball (complex)", "Ball (complex) (1)"}) {
        SCOPED_TRACE(pExpected);
        rig.Select({pBall});
        // The first round's accept hid the ball, so it is shown again before the state that Undo
        // must restore is taken.
        pBall->SetVisible(true);
        const std::string sBefore = rig.State();
        auto pTool = rig.StartInterior();
        ASSERT_NE(pTool, nullptr);
        const auto* pSurfaces = pTool->AutoGenerate();
        ASSERT_NE(pSurfaces, nullptr);
        ASSERT_EQ(pSurfaces->size(), 1u);
        // Read before Accept, while the tool that made the surfaces is still active.
        const unsigned nInterior = pSurfaces->begin()->second.m_surface.GetMesh()->GetTriangleCount();
        EXPECT_GT(nInterior, 0u);
        rig.Accept();

        const std::wstring sName(pExpected, pExpected + std::string(pExpected).size());
        auto pComplex = std::dynamic_pointer_cast<NonManifoldMeshSO>(rig.Named(sName));
        ASSERT_NE(pComplex, nullptr);
        // The complex is the sphere plus the fill: n outer and k interior triangles make n + k, so
        // no triangle is dropped or merged.
        EXPECT_EQ(pComplex->GetSurface()->GetMesh()->GetTriangleCount(), nTriangles + nInterior);
        EXPECT_FALSE(pBall->IsVisible());
        EXPECT_TRUE(pComplex->IsVisible());
        EXPECT_EQ(pBall->GetSurface()->GetMesh()->GetTriangleCount(), nTriangles) << "the source keeps its mesh";
        EXPECT_EQ(rig.pScene->GetSelection(), std::vector<std::shared_ptr<SceneObject>>{pComplex})
            << "the new object alone is selected";
        EXPECT_TRUE(rig.pErrors->vReports.empty());

        const std::string sAfter = rig.State();
        // One Undo must take back the new object, the hiding and the selection together; the state
        // text covers all three.
        rig.pHistory->Undo(false);
        EXPECT_EQ(rig.State(), sBefore);
        EXPECT_TRUE(pBall->IsVisible());
        EXPECT_EQ(rig.pScene->GetSelection(), std::vector<std::shared_ptr<SceneObject>>{pBall});
        rig.pHistory->Redo(false);
        EXPECT_EQ(rig.State(), sAfter);
    }
}

// A border is set to be filled, so there is work to do, but the cancelling executor keeps it from
// giving a result. Accepting then acts as a cancel that reports its reason.
TEST_F(ComplexToolsTest, AnAcceptWithoutSurfacesReportsWhyAndAddsNothing)
{
    auto pBall = rig.Add(std::make_shared<MeshSO>(), TwoGroupSphere(), L"Ball");
    rig.Select({pBall});
    const std::string sBefore = rig.State();
    auto pTool = rig.StartInterior();
    ASSERT_NE(pTool, nullptr);
    pTool->SetSurfaceMode(pTool->GetInteriorSurfaceOperator()->GetBoundaryID(0), 1);
    CancellingExecutor cancelling;
    rig.pManager->SetProgressTrackingExecutor(&cancelling);
    EXPECT_EQ(pTool->GetAcceptAction(), ToolActionCancelAll);
    // Cleared here so that the check below covers only what Accept itself reports.
    rig.pErrors->vReports.clear();
    rig.Accept();
    // The other executor is a local of this test, so the manager must be given the rig's own again
    // before that local is destroyed.
    rig.pManager->SetProgressTrackingExecutor(&rig.executor);
    EXPECT_EQ(rig.pErrors->vReports, std::vector<std::string>{"fatal 171"});
    EXPECT_EQ(rig.State(), sBefore);
    EXPECT_TRUE(pBall->IsVisible());
}

// Tries the conditions in turn: two meshes are refused, one non-manifold mesh is taken, and one
// plain mesh is refused while that tool still runs.
TEST_F(ComplexToolsTest, TheInteriorToolNeedsOneMeshObjectAndNoOtherTool)
{
    auto pA = rig.Add(std::make_shared<MeshSO>(), TwoGroupSphere(), L"A");
    auto pB = rig.Add(std::make_shared<MeshSO>(), TwoGroupSphere(), L"B");
    auto pComplex = rig.Add(std::make_shared<NonManifoldMeshSO>(), TwoGroupSphere(), L"C");
    rig.Select({pA, pB});
    EXPECT_EQ(rig.StartInterior(), nullptr);
    rig.Select({pComplex});
    auto pTool = rig.StartInterior();
    ASSERT_NE(pTool, nullptr) << "a non-manifold object is a mesh object too";
    EXPECT_EQ(pTool->GetTargetObject(), pComplex);
    rig.Select({pA});
    EXPECT_EQ(rig.StartInterior(), nullptr) << "another tool is active";
    rig.pManager->CancelActiveTool();
}

// ---- the exterior tool ------------------------------------------------------------------------------

TEST_F(ComplexToolsTest, FilterComplexAddsTheExteriorAloneSelectedAndASecondRunAppendsOne)
{
    auto pBall = rig.Add(std::make_shared<MeshSO>(), TwoGroupSphere(), L"Ball");
    rig.Select({pBall});
    // The interior tool makes the input, because its fills carry the second group that the
    // exterior tool filters by.
    ASSERT_NE(rig.StartInterior()->AutoGenerate(), nullptr);
    rig.Accept();
    auto pComplex = rig.Named(L"Ball (complex)");
    ASSERT_NE(pComplex, nullptr);
    // Counted on the complex by the extractor's own rule: no second group means exterior.
    unsigned nExterior = 0;
    const xgm::VFTriangleMesh& complex = *pComplex->GetSurface()->GetMesh();
    for (auto it = complex.TrianglesBegin(); it != complex.TrianglesEnd(); ++it) {
        nExterior += complex.GetTriangleSecondaryGroup(*it) == xgm::IMesh::InvalidID ? 1 : 0;
    }
    // If nothing were interior, a plain copy would pass the count check below.
    ASSERT_LT(nExterior, complex.GetTriangleCount());

    for (const char* pExpected : {"Ball (complex) (exterior)", "Ball (complex) (exterior) (1)"}) {
        SCOPED_TRACE(pExpected);
        pComplex->SetVisible(true);
        rig.Select({pComplex});
        const std::string sBefore = rig.State();
        // The object is added within this call, so no Accept follows.
        ASSERT_TRUE(rig.StartExterior());
        const std::wstring sName(pExpected, pExpected + std::string(pExpected).size());
        auto pExterior = rig.Named(sName);
        ASSERT_NE(pExterior, nullptr);
        // Named would also return a non-manifold object, so the exact class name is needed to show
        // that the result is an ordinary mesh.
        EXPECT_EQ(pExterior->GetTypeName(), "MeshSO");
        EXPECT_EQ(pExterior->GetSurface()->GetMesh()->GetTriangleCount(), nExterior);
        EXPECT_FALSE(pComplex->IsVisible());
        EXPECT_EQ(rig.pScene->GetSelection(), std::vector<std::shared_ptr<SceneObject>>{pExterior});
        EXPECT_TRUE(rig.pErrors->vReports.empty());

        const std::string sAfter = rig.State();
        rig.pHistory->Undo(false);
        EXPECT_EQ(rig.State(), sBefore);
        EXPECT_TRUE(pComplex->IsVisible());
        rig.pHistory->Redo(false);
        EXPECT_EQ(rig.State(), sAfter);
    }
}

// The tool wants exactly one non-manifold object. The loop tries no object, a plain mesh, two
// complexes and a mixed pair; after it a fitting selection is refused because of the running tool.
TEST_F(ComplexToolsTest, FilterComplexBuildsNoToolForAnyOtherSelectionOrWhileAToolRuns)
{
    auto pMesh = rig.Add(std::make_shared<MeshSO>(), TwoGroupSphere(), L"Plain");
    auto pC1 = rig.Add(std::make_shared<NonManifoldMeshSO>(), TwoGroupSphere(), L"C1");
    auto pC2 = rig.Add(std::make_shared<NonManifoldMeshSO>(), TwoGroupSphere(), L"C2");
    // Compared at the end, since a refused start must leave no object behind.
    const size_t nObjects = rig.pScene->GetObjects().size();
    for (const auto& vSelection : std::vector<std::vector<std::shared_ptr<SceneObject>>>{
             {}, {pMesh}, {pC1, pC2}, {pMesh, pC1}}) {
        rig.Select(vSelection);
        EXPECT_FALSE(rig.StartExterior()) << vSelection.size();
    }
    rig.Select({pMesh});
    ASSERT_NE(rig.StartInterior(), nullptr);
    // C1 alone is the right kind of selection, so it is the active interior tool that blocks the
    // start.
    rig.Select({pC1});
    EXPECT_FALSE(rig.StartExterior());
    rig.pManager->CancelActiveTool();
    EXPECT_EQ(rig.pScene->GetObjects().size(), nObjects);
}

}  // namespace
}  // namespace test
}  // namespace fc
