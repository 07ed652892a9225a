// The make-solid tool in a real tools context: an open hemisphere made into
// a closed solid beside its hidden source (names made unique, one undo step),
// settings that reach the operator only through Update, the clamps and the
// cell-size edits, the world-unit keys, both resets, the selections it
// refuses, and an accept without a solid.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "EditTools/MakeSolidTool.h"
#include "FixedOutcomeSolidEngine.h"
#include "Operators/MakeSolid.h"
#include "SceneGraph/PivotSO.h"
#include "ShellTestKit.h"

namespace fc {
namespace test {
namespace {

// The resolutions the tests compute at: coarse, to stay quick.
constexpr int kTestResolution = 32;

// The scene, manager, history, executor and error list used below come from ShellRig. Each test
// builds its own rig, and some build one per case, so that no object, setting or undo step carries
// over.
struct MakeSolidRig : ShellRig
{
    // The tool is looked up by its type id, so the builder must be registered before Start can
    // activate anything.
    MakeSolidRig() { RegisterBuilder(MakeSolidTool::TypeID, std::make_shared<MakeSolidToolBuilder>()); }

    /// The open hemisphere "Hemi", alone selected, one undo step.
    std::shared_ptr<MeshSO> AddHemisphere()
    {
        auto pObject = AddSelected(MakeHemisphereObject(1.0f, 8, 24));
        pScene->SetObjectName(pObject, L"Hemi", true);
        // Ends the undo step here, so that an Undo in a test takes back what the tool did and
        // leaves the hemisphere in the scene under its name.
        pHistory->PushInteractionGuard();
        return pObject;
    }

    // Activates on whatever is selected at the time of the call. A refused activation gives null,
    // and so does a tool of another type through the cast, which is why callers assert the result
    // before using it.
    std::shared_ptr<MakeSolidTool> Start()
    {
        return std::dynamic_pointer_cast<MakeSolidTool>(
            pManager->ActivateTool(MakeSolidTool::TypeID, pScene->GetSelection(), nullptr, nullptr, false));
    }

    /// Coarse resolutions, handed over as the panel's Update does.
    static void UseTestResolutions(MakeSolidTool& tool)
    {
        // Setting a value changes the tool alone; the operator still has its old resolutions until
        // ApplySettings hands them over. Both are set, since either one left at its default of 128
        // would slow the computation.
        tool.GetParameterSet()->SetIntValue(MakeSolidTool::kSolidResolution, kTestResolution);
        tool.GetParameterSet()->SetIntValue(MakeSolidTool::kMeshResolution, kTestResolution);
        tool.ApplySettings();
    }

    /// Objects (name, visibility, open edges) in scene order.
    std::string State() const
    {
        // Gives one string that can be compared before and after an operation. A closed solid in
        // view reads "Hemi (solid)/shown/0;", while an object that is not a mesh has no third
        // part. Narrowing the name character by character is enough for the ASCII names used here.
        std::string s;
        for (const auto& pObject : pScene->GetObjects()) {
            const std::wstring sName = pObject->GetName();
            s += std::string(sName.begin(), sName.end()) + (pObject->IsVisible() ? "/shown" : "/hidden");
            if (const auto pMesh = std::dynamic_pointer_cast<MeshSO>(pObject)) {
                s += "/" + std::to_string(pMesh->GetSurface()->GetMesh()->CountOpenEdges());
            }
            s += ";";
        }
        return s;
    }
};

/// Runs nothing and answers false, as an executor whose run was refused.
class RefusingExecutor : public ToolManager::IProgressTrackingExecutor
{
public:
    // The function passed in is dropped without a call, so the caller gets false and no
    // computation has taken place.
    bool ExecuteBoolFunction(std::function<bool()>, bool) override { return false; }
    void ExecuteFunction(std::function<void()>, bool) override {}
};

// ---- accept -------------------------------------------------------------------------------------

TEST(MakeSolidToolTest, AcceptAddsAClosedSolidBesideTheHiddenSourceAsOneUndoStep)
{
    MakeSolidRig rig;
    const auto pHemi = rig.AddHemisphere();
    ASSERT_GT(pHemi->GetSurface()->GetMesh()->CountOpenEdges(), 0u);
    // Taken before the first round and compared after the last, so that two accepts, undos and
    // redos together must leave the source's content as it was.
    const std::map<int32_t, std::string> hemiContent = ObjectContentStates(*rig.pScene);
    // The second round runs in the same scene, where the Redo that closes the first has left "Hemi
    // (solid)" in place. The name is then taken, and the new solid must get the suffix " (1)".
    for (const char* pExpected : {"Hemi (solid)", "Hemi (solid) (1)"}) {
        SCOPED_TRACE(pExpected);
        // The first round ends with the source hidden and its solid in the scene. Showing and
        // selecting the source again restores the starting point, and the guard keeps this out of
        // the step that Undo takes back below.
        rig.pScene->ShowObject(pHemi);
        rig.pScene->ClearSelection();
        rig.pScene->SelectObject(pHemi, false, false);
        rig.pHistory->PushInteractionGuard();
        // Must be read after the guard, since a single Undo is expected to return to exactly this
        // state.
        const std::string sBefore = rig.State();

        auto pTool = rig.Start();
        ASSERT_NE(pTool, nullptr);
        EXPECT_EQ(pTool->GetTarget(), pHemi);
        // While the tool runs it owns its target. The check after the accept makes sure that this
        // ownership has ended.
        EXPECT_EQ(pHemi->GetOwner(), pTool.get());
        MakeSolidRig::UseTestResolutions(*pTool);
        rig.pManager->AcceptActiveTool();
        EXPECT_EQ(rig.pManager->GetActiveTool(), nullptr);
        EXPECT_TRUE(rig.pErrors->vReports.empty());

        // Widens the expected name by copying its characters from begin to end, which works
        // because the names are plain ASCII.
        const std::wstring sName(pExpected, pExpected + std::string(pExpected).size());
        const auto pSolid = std::dynamic_pointer_cast<MeshSO>(rig.pScene->FindObjectByName(sName));
        ASSERT_NE(pSolid, nullptr);
        // The volume below is signed, so it checks the orientation as well as the size: about 2.09
        // is expected, and the same solid with its triangles facing inwards would give about -2.09
        // and fail.
        const xgm::VFTriangleMesh& solid = *pSolid->GetSurface()->GetMesh();
        EXPECT_GT(solid.GetTriangleCount(), 0u);
        EXPECT_EQ(solid.CountOpenEdges(), 0u);
        // Roughly the half ball of radius 1 (2/3 pi), closed across the equator.
        EXPECT_NEAR(SignedVolume(solid), 2.0 * 3.14159265 / 3.0, 0.25);
        EXPECT_TRUE(pSolid->IsVisible());
        EXPECT_FALSE(pHemi->IsVisible());
        EXPECT_NE(pHemi->GetOwner(), pTool.get()) << "the tool gave the source back";
        // Compares the whole list, so a source that stayed selected next to the solid would fail
        // as well.
        EXPECT_EQ(rig.pScene->GetSelection(), std::vector<std::shared_ptr<SceneObject>>{pSolid})
            << "the new solid alone is selected";
        EXPECT_EQ(pSolid->GetFilename(), pHemi->GetFilename());

        // One Undo has to remove the solid, show the source and bring back its selection. If the
        // accept were split over several steps, the state would still differ from the one before.
        rig.pHistory->Undo(false);
        EXPECT_EQ(rig.State(), sBefore);
        EXPECT_TRUE(pHemi->IsVisible());
        EXPECT_EQ(rig.pScene->GetSelection(), std::vector<std::shared_ptr<SceneObject>>{pHemi});
        // Besides checking Redo, this leaves the solid in the scene, which the next round needs
        // for its name clash.
        rig.pHistory->Redo(false);
        EXPECT_NE(rig.pScene->FindObjectByName(sName), nullptr);
        EXPECT_FALSE(pHemi->IsVisible());
    }
    // The source itself never changed.
    EXPECT_EQ(ObjectContentStates(*rig.pScene).at(pHemi->GetID()), hemiContent.at(pHemi->GetID()));
    EXPECT_EQ(rig.AssertionReports(), "");
}

TEST(MakeSolidToolTest, AcceptWithoutASolidReportsItAddsNothingAndEndsTheTool)
{
    // Each case breaks the computation in its own way after activation and before the accept. The
    // expected end is the same for all: one report, no new object and no active tool.
    const struct
    {
        const char* pName;
        std::function<void(MakeSolidRig&, MakeSolidTool&)> spoil;
        // Separates a result that exists but is empty from no result at all. Cases that leave it
        // out get false and expect a null result.
        bool bEmptySolid = false;  // a solid is handed out, but without triangles
    } cases[] = {
        {"the executor did not run the computation",
         [](MakeSolidRig& rig, MakeSolidTool&) {
             // Static because the manager is given only its address and uses it after this lambda
             // has returned.
             static RefusingExecutor refusing;
             rig.pManager->SetProgressTrackingExecutor(&refusing);
         }},
        {"the last computation was cancelled", [](MakeSolidRig&, MakeSolidTool& tool) { tool.GetSolidOperator()->SetAborted(); }},
        {"the computation fails",
         [](MakeSolidRig&, MakeSolidTool& tool) {
             xgm::MakeSolid& op = *tool.GetSolidOperator();
             // Swaps in an engine whose outcome is fixed, here a failure. The operator is then
             // given the surface it already has, so the source stays the same and only the engine
             // differs.
             op.SetEngineFactory([] { return std::make_unique<test::FixedOutcomeSolidEngine>(false); });
             op.SetInput(op.GetSurface());
         }},
        {"the computation gives a solid without triangles",
         [](MakeSolidRig&, MakeSolidTool& tool) {
             xgm::MakeSolid& op = *tool.GetSolidOperator();
             // With true the engine reports success but yields no triangles, so the operator hands
             // out a result that is not null.
             op.SetEngineFactory([] { return std::make_unique<test::FixedOutcomeSolidEngine>(true); });
             op.SetInput(op.GetSurface());
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        MakeSolidRig rig;
        rig.AddHemisphere();
        const std::string sBefore = rig.State();
        auto pTool = rig.Start();
        ASSERT_NE(pTool, nullptr);
        c.spoil(rig, *pTool);
        // A null check alone would let the empty solid through. HasSolidToAdd must therefore
        // answer false both for a missing result and for one with zero triangles.
        if (c.bEmptySolid) {
            ASSERT_NE(pTool->GetResult(), nullptr);
            EXPECT_EQ(pTool->GetResult()->GetMesh()->GetTriangleCount(), 0u);
        } else {
            EXPECT_EQ(pTool->GetResult(), nullptr);
        }
        EXPECT_FALSE(pTool->HasSolidToAdd());
        // The calls to GetResult above may already have reported something; clearing the list
        // leaves only what the accept itself reports.
        rig.pErrors->vReports.clear();
        rig.pManager->AcceptActiveTool();
        // Puts the rig's own executor back after the case that replaced it.
        rig.pManager->SetProgressTrackingExecutor(&rig.executor);
        // Comparing the whole list requires the report to come exactly once, with nothing beside
        // it.
        EXPECT_EQ(rig.pErrors->vReports, std::vector<std::string>{"fatal 147"});
        EXPECT_EQ(rig.pManager->GetActiveTool(), nullptr);
        // The source must be visible again and nothing added, just as before the tool started.
        EXPECT_EQ(rig.State(), sBefore);
    }
}

// ---- Update -------------------------------------------------------------------------------------

TEST(MakeSolidToolTest, AChangeShowsTheOldSolidUntilUpdateAndUpdateRecomputesOnlyWhatChanged)
{
    MakeSolidRig rig;
    rig.AddHemisphere();
    auto pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    MakeSolidRig::UseTestResolutions(*pTool);
    // Asking for the result is what triggers the computation; the count of 1 below shows that the
    // two settings and the Update before it caused a single run. The pointer is kept so that later
    // checks can tell the same solid from a new one.
    const auto pFirst = pTool->GetResult();
    ASSERT_NE(pFirst, nullptr);
    const int nRuns = rig.executor.nRuns;
    EXPECT_EQ(pTool->GetSolidOperator()->GetComputationCount(), 1);

    // Two settings now differ from the operator's, with resolution 40 against 32 and type 0
    // against 1, yet asking for the result must neither recompute nor reach the executor.
    pTool->GetParameterSet()->SetIntValue(MakeSolidTool::kSolidResolution, kTestResolution + 8);
    pTool->GetParameterSet()->SetIntValue(MakeSolidTool::kSolidType, 0);
    EXPECT_EQ(pTool->GetSolidOperator()->GetSolidResolution(), kTestResolution) << "no setter touches the operator";
    EXPECT_EQ(pTool->GetResult(), pFirst);
    EXPECT_EQ(rig.executor.nRuns, nRuns);

    // Update with nothing changed since keeps the solid.
    pTool->GetParameterSet()->SetIntValue(MakeSolidTool::kSolidResolution, kTestResolution);
    // Type 1 is the default that the first solid was computed with. With the resolution back at 32
    // as well, Update finds the operator's values unchanged and has no reason to drop the solid.
    pTool->GetParameterSet()->SetIntValue(MakeSolidTool::kSolidType, 1);
    pTool->ApplySettings();
    EXPECT_EQ(pTool->GetResult(), pFirst);

    pTool->GetParameterSet()->SetIntValue(MakeSolidTool::kSolidResolution, kTestResolution + 8);
    pTool->ApplySettings();
    const auto pSecond = pTool->GetResult();
    ASSERT_NE(pSecond, nullptr);
    // The new solid is a separate object. Anyone still holding the first one keeps a complete
    // mesh, as the triangle count below confirms.
    EXPECT_NE(pSecond, pFirst);
    // The count goes from 1 to 2 over the whole test, so neither the edits that were taken back
    // nor the Update without a change caused a run.
    EXPECT_EQ(pTool->GetSolidOperator()->GetComputationCount(), 2);
    EXPECT_EQ(rig.executor.nRuns, nRuns + 1) << "computed through the executor";
    EXPECT_GT(pFirst->GetMesh()->GetTriangleCount(), 0u) << "a solid handed out stays whole";
    rig.pManager->CancelActiveTool();
}

TEST(MakeSolidToolTest, UpdateHandsEverySettingButAutoRepairToTheOperator)
{
    MakeSolidRig rig;
    rig.AddHemisphere();
    auto pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    // Every value set below differs from the tool's default, so a setting that Update failed to
    // pass on would show. The fractions 0.125, 0.25 and 0.375 are exact in binary, which allows
    // comparison with EXPECT_EQ.
    ToolParameterSet& set = *pTool->GetParameterSet();
    set.SetIntValue(MakeSolidTool::kSolidType, 3);
    set.SetIntValue(MakeSolidTool::kColorTransferMode, 0);
    set.SetIntValue(MakeSolidTool::kSolidResolution, 40);
    set.SetIntValue(MakeSolidTool::kMeshResolution, 50);
    set.SetFloatValue(MakeSolidTool::kOffsetDistance, 0.125f);
    set.SetFloatValue(MakeSolidTool::kMinThickness, 0.25f);
    set.SetFloatValue(MakeSolidTool::kEdgeCollapseThresh, 0.375f);
    set.SetBooleanValue(MakeSolidTool::kCloseHoles, false);
    set.SetBooleanValue(MakeSolidTool::kTransferFaceGroups, true);
    set.SetBooleanValue(MakeSolidTool::kAutoRepair, false);
    const xgm::MakeSolid& op = *pTool->GetSolidOperator();
    // Marks the operator as stopped beforehand, so that the last check shows it is ApplySettings
    // that clears the mark.
    pTool->GetSolidOperator()->SetAborted();
    pTool->ApplySettings();
    EXPECT_EQ(op.GetSolidType(), 3);
    EXPECT_EQ(op.GetColorTransferMode(), 0);
    EXPECT_EQ(op.GetSolidResolution(), 40);
    EXPECT_EQ(op.GetMeshResolution(), 50);
    EXPECT_EQ(op.GetOffsetDistance(), 0.125f);
    EXPECT_EQ(op.GetMinThickness(), 0.25f);
    EXPECT_EQ(op.GetEdgeCollapseThreshold(), 0.375f);
    EXPECT_FALSE(op.GetCloseHoles());
    EXPECT_TRUE(op.GetTransferFaceGroups());
    EXPECT_TRUE(op.GetAutoRepair()) << "auto repair stays the operator's own";
    // The tool does store the new value; only the handover leaves it out, so tool and operator
    // differ on purpose here.
    EXPECT_FALSE(pTool->GetAutoRepair());
    EXPECT_FALSE(op.IsAborted()) << "Update lets a stopped computation run again";
    rig.pManager->CancelActiveTool();
}

// ---- settings -----------------------------------------------------------------------------------

TEST(MakeSolidToolTest, SettingsAreClampedAsTheyAreStored)
{
    // Resolutions are held within 8 to 4096 and the edge collapse threshold within 0 to 0.5, so
    // 5000 is stored as 4096 and 0.8 as 0.5. Solid type, color transfer mode, offset distance and
    // minimum thickness are stored as given, even when negative or, like type 7, unusually large.
    const struct
    {
        const char* pKey;
        float fValue;
        float fStored;
    } cases[] = {
        {MakeSolidTool::kSolidResolution, 4, 8},
        {MakeSolidTool::kSolidResolution, 5000, 4096},
        {MakeSolidTool::kSolidResolution, 300, 300},
        {MakeSolidTool::kMeshResolution, 4, 8},
        {MakeSolidTool::kMeshResolution, 5000, 4096},
        {MakeSolidTool::kEdgeCollapseThresh, 0.8f, 0.5f},
        {MakeSolidTool::kEdgeCollapseThresh, -1, 0},
        {MakeSolidTool::kEdgeCollapseThresh, 0.2f, 0.2f},
        {MakeSolidTool::kSolidType, 7, 7},
        {MakeSolidTool::kColorTransferMode, -2, -2},
        {MakeSolidTool::kOffsetDistance, -3, -3},
        {MakeSolidTool::kMinThickness, 2.5f, 2.5f},
    };
    MakeSolidRig rig;
    rig.AddHemisphere();
    auto pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pKey) + " " + std::to_string(c.fValue));
        // Integer settings go through the float calls too, so one table serves both kinds. A
        // clamped value still counts as set, and the call returns true.
        ASSERT_TRUE(pTool->GetParameterSet()->SetFloatValue(c.pKey, c.fValue));
        float fStored = 0.0f;
        ASSERT_TRUE(pTool->GetParameterSet()->GetFloatValue(c.pKey, fStored));
        EXPECT_EQ(fStored, c.fStored);
    }
    rig.pManager->CancelActiveTool();
}

TEST(MakeSolidToolTest, ACellSizeSetsTheResolutionThatGivesItWhenThereIsOne)
{
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* pName;
        // Cell size and resolution are inversely proportional: a quarter of the size at 512 needs
        // 512 / 0.25 = 2048, and double the size at 128 needs 64. Where the result is not accepted
        // the resolution stays as it was, as with 8 / 100, which is less than one cell. A
        // cell-size edit that needs 4096 is also turned down, although that resolution can be set
        // directly.
        int nResolution;
        // The new size as a factor of the current one (ignored with fSize set).
        float fFactor;
        // Used when fFactor is 0. The case "zero" leaves both at 0 and so writes a size of 0.
        float fSize;
        int nExpected;
    } cases[] = {
        {"a quarter at 512", 512, 0.25f, 0.0f, 2048},
        {"a quarter at 1024 needs 4096", 1024, 0.25f, 0.0f, 1024},
        {"double at 128", 128, 2.0f, 0.0f, 64},
        {"the size it has", 128, 1.0f, 0.0f, 128},
        {"below one cell", 8, 100.0f, 0.0f, 8},
        {"zero", 128, 0.0f, 0.0f, 128},
        {"negative", 128, 0.0f, -0.5f, 128},
        {"NaN", 128, 0.0f, fNaN, 128},
        {"infinite", 128, 0.0f, std::numeric_limits<float>::infinity(), 128},
    };
    // Solid and mesh have the same pair of keys, differing only in the prefix, so the table runs
    // once for each.
    for (const char* pKey : {"solid", "mesh"}) {
        const std::string sResolution = std::string(pKey) + "Resolution";
        const std::string sCell = std::string(pKey) + "CellSize";
        for (const auto& c : cases) {
            SCOPED_TRACE(sCell + ": " + c.pName);
            // A fresh rig per case keeps the resolution reached in one case from becoming the
            // starting point of the next.
            MakeSolidRig rig;
            rig.AddHemisphere();
            auto pTool = rig.Start();
            ASSERT_NE(pTool, nullptr);
            ToolParameterSet& set = *pTool->GetParameterSet();
            set.SetIntValue(sResolution, c.nResolution);
            float fCell = 0.0f;
            ASSERT_TRUE(set.GetFloatValue(sCell, fCell));
            // The factor is applied to this size, so a size of 0 would turn every factor case into
            // the case "zero".
            ASSERT_GT(fCell, 0.0f) << "known before anything is computed";
            set.SetFloatValue(sCell, c.fFactor != 0.0f ? fCell * c.fFactor : c.fSize);
            int nResolution = 0;
            set.GetIntValue(sResolution, nResolution);
            EXPECT_EQ(nResolution, c.nExpected);
            rig.pManager->CancelActiveTool();
        }
    }
}

TEST(MakeSolidToolTest, WorldUnitKeysUseTheSceneScaleBothWays)
{
    // A scene length is the world length times this factor. At 25.4 a world value of 2 is stored
    // as 50.8, and a scene value of 1 reads back as about 0.0394; at 0.5 the results are 1 and 2.
    for (const double dWorldToScene : {1.0, 0.5, 25.4}) {
        SCOPED_TRACE(dWorldToScene);
        MakeSolidRig rig;
        xgm::XForm3d transform;
        transform.SetScale(Wm4::Vector3d(dWorldToScene, dWorldToScene, dWorldToScene));
        rig.pScene->SetSceneTransform(transform);
        rig.AddHemisphere();
        auto pTool = rig.Start();
        ASSERT_NE(pTool, nullptr);
        ToolParameterSet& set = *pTool->GetParameterSet();
        for (const char* pKey : {MakeSolidTool::kOffsetDistance, MakeSolidTool::kMinThickness}) {
            // The world key is the plain key with "World" added. Both reach the same stored
            // setting, so writing one changes what the other reads.
            const std::string sWorld = std::string(pKey) + "World";
            set.SetFloatValue(sWorld, 2.0f);
            float fScene = 0.0f, fWorld = 0.0f;
            set.GetFloatValue(pKey, fScene);
            set.GetFloatValue(sWorld, fWorld);
            EXPECT_FLOAT_EQ(fScene, static_cast<float>(2.0 * dWorldToScene)) << pKey;
            EXPECT_FLOAT_EQ(fWorld, 2.0f) << pKey;
            // The opposite direction: the scene value is written and the world value must follow
            // by division.
            set.SetFloatValue(pKey, 1.0f);
            set.GetFloatValue(sWorld, fWorld);
            EXPECT_FLOAT_EQ(fWorld, static_cast<float>(1.0 / dWorldToScene)) << pKey;
        }
        // The cell sizes are shown in world units too.
        float fCell = 0.0f;
        // No resolution has been set in this test, so the expected size is the operator's size for
        // the default of 128, divided by the scale.
        set.GetFloatValue(MakeSolidTool::kSolidCellSize, fCell);
        EXPECT_FLOAT_EQ(fCell, static_cast<float>(pTool->GetSolidOperator()->GetSolidCellSize(128) / dWorldToScene));
        rig.pManager->CancelActiveTool();
    }
}

TEST(MakeSolidToolTest, SettersDoNothingWhileTheToolIsInactive)
{
    // Built directly, without a manager or an activation, so it has no target. Its setters must
    // leave the defaults alone, the cell size reads 0, and asking for the result gives null.
    MakeSolidTool tool;
    ToolParameterSet& set = *tool.GetParameterSet();
    set.SetIntValue(MakeSolidTool::kSolidResolution, 300);
    set.SetIntValue(MakeSolidTool::kSolidType, 3);
    set.SetFloatValue(MakeSolidTool::kSolidCellSize, 0.5f);
    set.SetBooleanValue(MakeSolidTool::kCloseHoles, false);
    EXPECT_EQ(tool.GetSolidResolution(), 128);
    EXPECT_EQ(tool.GetSolidType(), 1);
    EXPECT_TRUE(tool.GetCloseHoles());
    EXPECT_EQ(tool.GetSolidCellSize(), 0.0f);
    EXPECT_EQ(tool.GetResult(), nullptr);
}

// ---- resets and undo ----------------------------------------------------------------------------

TEST(MakeSolidToolTest, ResettingKeepsTheSolidTypeAndTheAdvancedGroupFollowsTheOperator)
{
    MakeSolidRig rig;
    rig.AddHemisphere();
    auto pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    ToolParameterSet& set = *pTool->GetParameterSet();
    set.SetIntValue(MakeSolidTool::kSolidType, 3);
    set.SetIntValue(MakeSolidTool::kSolidResolution, 64);
    set.SetIntValue(MakeSolidTool::kMeshResolution, 300);
    set.SetIntValue(MakeSolidTool::kColorTransferMode, 0);
    set.SetFloatValue(MakeSolidTool::kOffsetDistance, 0.5f);
    set.SetFloatValue(MakeSolidTool::kMinThickness, 0.5f);
    set.SetFloatValue(MakeSolidTool::kEdgeCollapseThresh, 0.1f);
    set.SetBooleanValue(MakeSolidTool::kAutoRepair, false);
    // Resets only the settings of this group. The solid type is the exception that keeps its value
    // of 3, while the others return to the defaults checked below.
    set.ResetToDefaults("IMakeSolid");
    EXPECT_EQ(pTool->GetSolidType(), 3);
    EXPECT_EQ(pTool->GetSolidResolution(), 128);
    EXPECT_EQ(pTool->GetMeshResolution(), 128);
    EXPECT_EQ(pTool->GetColorTransferMode(), 1);
    EXPECT_EQ(pTool->GetOffsetDistance(), 0.0f);
    EXPECT_EQ(pTool->GetMinThickness(), 0.0f);
    EXPECT_EQ(pTool->GetEdgeCollapseThreshold(), 0.5f);
    EXPECT_TRUE(pTool->GetAutoRepair());

    // The advanced reset reads the operator: its defaults, then what Update
    // handed over.
    set.SetBooleanValue(MakeSolidTool::kCloseHoles, false);
    set.SetBooleanValue(MakeSolidTool::kTransferFaceGroups, true);
    // Nothing has been handed to the operator yet, so this reset brings back its initial values:
    // close holes on, face group transfer off.
    set.ResetToDefaults("IMakeSolidAdvanced");
    EXPECT_TRUE(pTool->GetCloseHoles());
    EXPECT_FALSE(pTool->GetTransferFaceGroups());
    set.SetBooleanValue(MakeSolidTool::kCloseHoles, false);
    // The operator now holds false for closing holes. The tool's value is then set to true without
    // an Update, so the reset that follows must return it to false.
    pTool->ApplySettings();
    set.SetBooleanValue(MakeSolidTool::kCloseHoles, true);
    set.ResetToDefaults("IMakeSolidAdvanced");
    EXPECT_FALSE(pTool->GetCloseHoles());
    rig.pManager->CancelActiveTool();
}

TEST(MakeSolidToolTest, AnEditIsOneUndoStepAtTheCheckpointAndActivationOpensNoSnapshot)
{
    MakeSolidRig rig;
    rig.AddHemisphere();
    auto pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    ToolParameterSet& set = *pTool->GetParameterSet();
    // Checked before any edit, since the first edit opens the change and would hide one opened by
    // the activation.
    EXPECT_FALSE(set.IsValuesChangeOpen());
    set.SetIntValue(MakeSolidTool::kSolidResolution, 200);
    EXPECT_TRUE(set.IsValuesChangeOpen()) << "the first edit opens it";
    // Ends the first edit as a step of its own. Without this checkpoint the next edit would join
    // it, and one Undo would take back both.
    set.NotifyPotentialStateCheckpoint("IMakeSolid");
    set.SetBooleanValue(MakeSolidTool::kTransferFaceGroups, true);
    set.NotifyPotentialStateCheckpoint("IMakeSolidAdvanced");
    // Only the face group edit is undone. The resolution stays at 200 and the tool keeps running.
    rig.pHistory->Undo(false);
    EXPECT_FALSE(pTool->GetTransferFaceGroups());
    EXPECT_EQ(pTool->GetSolidResolution(), 200);
    EXPECT_EQ(rig.pManager->GetActiveTool(), pTool);
    // The first edit shares its step with the activation, which pushes no
    // guard of its own.
    rig.pHistory->Undo(false);
    // pTool keeps the tool object alive, so its resolution can still be read after the step that
    // also holds the activation has been undone.
    EXPECT_EQ(pTool->GetSolidResolution(), 128);
}

// ---- starting -----------------------------------------------------------------------------------

TEST(MakeSolidToolTest, OneMeshWithAPivotSelectedStartsNothing)
{
    MakeSolidRig rig;
    const auto pHemi = rig.AddHemisphere();
    const auto pPivot = std::make_shared<PivotSO>();
    rig.pScene->AddSceneObject(pPivot, false);
    // This call adds to the selection rather than replacing it, as the size of 2 asserted below
    // confirms.
    rig.pScene->SelectObject(pPivot, false, false);
    const ToolManager::ObjectList vSelected = rig.pScene->GetSelection();
    ASSERT_EQ(vSelected.size(), 2u);
    // The two stages differ: the first check accepts the mesh with the pivot, and it is
    // ActivateTool that turns the selection down. A true answer here therefore does not promise
    // that a tool will start.
    EXPECT_TRUE(rig.pManager->CanActivateTool(MakeSolidTool::TypeID, &vSelected));
    EXPECT_EQ(rig.pManager->ActivateTool(MakeSolidTool::TypeID, vSelected, nullptr, nullptr, false), nullptr);
    EXPECT_EQ(rig.pManager->GetActiveTool(), nullptr);
    // A refused start must not leave the mesh owned by a tool that never ran; the scene still owns
    // it.
    EXPECT_EQ(pHemi->GetOwner(), rig.pScene.get());

    // Nor does anything while another tool runs.
    rig.pScene->ClearSelection();
    // With the hemisphere alone selected the start succeeds, which shows that the pivot was the
    // reason for the refusal above.
    rig.pScene->SelectObject(pHemi, false, false);
    auto pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    EXPECT_FALSE(rig.pManager->CanActivateTool(MakeSolidTool::TypeID, nullptr));
    rig.pManager->CancelActiveTool();
    // Cancelling must return ownership to the scene, just as accepting has to release the source.
    EXPECT_EQ(pHemi->GetOwner(), rig.pScene.get());
}

}  // namespace
}  // namespace test
}  // namespace fc
