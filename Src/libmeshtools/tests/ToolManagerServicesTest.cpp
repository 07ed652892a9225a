// The tools context and what the tool manager offers besides its stack: the
// selection summary, the large-memory confirmation, unit conversions, the
// projection-target query and the world/scene mapping.

#include "Core/MeshToolsContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Core/SceneProjectionTargetWrapper.h"
#include "ManagerTestUtil.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/PivotSO.h"
#include "SceneTestUtil.h"
#include "FakeSceneObject.h"
#include "base/IMutex.h"
#include "geometry/ICoordinateXForm3.h"
#include "geometry/XForm3.h"
#include "mesh/surface/ISpatialTargetQuery.h"
#include "platform/DebugOutput.h"

namespace fc {
namespace test {
namespace {

// ---- the context ------------------------------------------------------------------------------

TEST(MeshToolsContextTest, UninitialisedContextHandsOutNothing)
{
    // The context is built but Initialize is not called, so the getters answer null. LockMutex,
    // CompleteActiveToolChange and NotifyToolManager must then return without writing anything;
    // once Initialize has run, LockMutex without a real mutex does write a trace.
    auto pContext = std::make_shared<MeshToolsContext>();
    EXPECT_EQ(nullptr, pContext->GetScene());
    EXPECT_EQ(nullptr, pContext->GetToolManager());
    EXPECT_EQ(nullptr, pContext->GetActionHistory());
    xgm::DebugOutputCapture debug;
    pContext->LockMutex();
    pContext->CompleteActiveToolChange();
    pContext->NotifyToolManager();
    EXPECT_EQ("", debug.Text());
}

// Checks the links that Initialize sets up. The manager must name this very context, scene and
// history, because recording and undo work only if they share the same instances.
TEST(MeshToolsContextTest, InitialisedPartsReferToEachOtherThroughTheContext)
{
    auto pContext = std::make_shared<MeshToolsContext>();
    pContext->Initialize();
    std::shared_ptr<Scene> pScene = pContext->GetScene();
    std::shared_ptr<ToolManager> pManager = pContext->GetToolManager();
    std::shared_ptr<ActionHistory> pHistory = pContext->GetActionHistory();
    ASSERT_NE(nullptr, pScene);
    ASSERT_NE(nullptr, pManager);
    ASSERT_NE(nullptr, pHistory);
    EXPECT_FALSE(pScene->IsModified());
    EXPECT_EQ(pContext, pManager->GetContext());
    EXPECT_EQ(pScene, pManager->GetScene());
    EXPECT_EQ(pHistory, pManager->GetActionHistory());

    // The scene records into the history, and the history hands scene
    // actions back to the scene.
    auto pBox = MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1));
    // The second argument tells whether the object is also selected; here it is added unselected.
    pScene->AddSceneObject(pBox, false);
    // The guard closes the interaction, so the Undo below takes back the adding of the box as one
    // step.
    pHistory->PushInteractionGuard();
    EXPECT_EQ(1u, pScene->GetObjects().size());
    pHistory->Undo(false);
    EXPECT_TRUE(pScene->GetObjects().empty());
}

TEST(MeshToolsContextTest, PlaceholderMutexReportsUntilARealOneIsInstalled)
{
    auto pContext = std::make_shared<MeshToolsContext>();
    pContext->Initialize();
    {
        xgm::DebugOutputCapture debug;
        pContext->LockMutex();
        pContext->UnlockMutex();
        const std::string sText = debug.Text();
        EXPECT_NE(std::string::npos, sText.find("lgASSERT FAILED - [Src/libmeshtools/Core/MeshToolsContext:"));
        // One line comes from LockMutex and one from UnlockMutex, so two newlines mean that
        // neither call was silent and neither reported twice.
        EXPECT_EQ(2u, std::count(sText.begin(), sText.end(), '\n'));
    }
    auto pMutex = std::make_shared<CountingMutex>();
    pContext->SetMutex(pMutex);
    xgm::DebugOutputCapture debug;
    pContext->LockMutex();
    pContext->UnlockMutex();
    EXPECT_EQ(1, pMutex->nLocks);
    EXPECT_EQ(1, pMutex->nUnlocks);
    EXPECT_EQ("", debug.Text());
}

// Looks for ownership cycles. The weak pointers can expire only if scene, manager, history and
// tool hold no strong references to each other in a ring. The rig is left with an active tool, a
// selected target and a pending sequence action, so that those links exist when it is destroyed.
TEST(MeshToolsContextTest, ReleasingTheContextReleasesSceneManagerHistoryAndTools)
{
    std::weak_ptr<Scene> pScene;
    std::weak_ptr<ToolManager> pManager;
    std::weak_ptr<ActionHistory> pHistory;
    std::weak_ptr<Tool> pTool;
    // Declared outside the inner block so that it still captures what the context's destructor
    // writes when the rig goes away.
    xgm::DebugOutputCapture debug;
    {
        ManagerRig rig;
        rig.RegisterStandardTools();
        rig.pScene->AddSceneObject(MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1)), true);
        // Only a weak pointer is kept. The shared pointer returned by Activate ends with this
        // statement, so from here on the test itself does not keep the tool alive.
        pTool = rig.Activate(kOffsetTool, rig.pScene->GetSelection());
        rig.pManager->PushToolSequenceAction(std::make_shared<StartToolAction>(kSmoothTool));
        pScene = rig.pScene;
        pManager = rig.pManager;
        pHistory = rig.pHistory;
    }
    EXPECT_TRUE(pScene.expired());
    EXPECT_TRUE(pManager.expired());
    EXPECT_TRUE(pHistory.expired());
    EXPECT_TRUE(pTool.expired());
    EXPECT_NE(std::string::npos, debug.Text().find("[~MeshToolsContext] context destroyed\n"));
}

// ---- selection summary ---------------------------------------------------------------------------

struct SummaryCase
{
    // Also used as the suffix of the generated test name, so it must be unique in the table and
    // hold only characters that GoogleTest allows there: letters, digits and underscores.
    const char* pName;
    // Brings the rig into the wanted state and returns the summary taken there. The rig is
    // destroyed after the comparison, so a case may leave tools open.
    std::function<ToolSelectionSummary(ManagerRig&)> run;
    ToolSelectionSummary expected;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it the
// struct would be shown as raw bytes.
void PrintTo(const SummaryCase& c, std::ostream* os) { *os << c.pName; }

// Builds an expected summary from positional values, so the order of the arguments matters.
// Summary(0, 2, 5, 2, 1, 1, 4) means no flags, 2 objects in the scene, 5 counted, of which 2 are
// meshes, 1 non-manifold and 1 pivot, with 4 transformable.
ToolSelectionSummary Summary(int32_t flags, int32_t scene, int32_t listed, int32_t meshes, int32_t nonManifold,
                             int32_t pivots, int32_t transformable)
{
    ToolSelectionSummary s;
    s.stateFlags = flags;
    s.sceneObjectCount = scene;
    s.selectedCount = listed;
    s.meshCount = meshes;
    s.nonManifoldCount = nonManifold;
    s.pivotCount = pivots;
    s.transformableCount = transformable;
    return s;
}

// The surface is the same kind of box that the mesh cases use, so it is the object's class and not
// its geometry that puts it under the non-manifold count.
std::shared_ptr<NonManifoldMeshSO> MakeNonManifoldBox()
{
    auto pObject = std::make_shared<NonManifoldMeshSO>();
    pObject->SetSurface(MakeBoxSurface(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1)));
    return pObject;
}

// The flags add up from single bits. An active selection tool gives 2 and a selection inside it
// adds 8, making 10; the transient brush gives 2 + 4 = 6; a projection target gives 16 with no
// tool active. A null list makes the manager count the scene's own selection.
const SummaryCase g_SummaryCases[] = {
    {"IdleWithoutTargetIsZero", [](ManagerRig& r) { return r.pManager->MakeSelectionSummary(nullptr); },
     Summary(0, 0, 0, 0, 0, 0, 0)},
    {"TransientBrushGivesSix",
     [](ManagerRig& r) {
         r.Activate(kBrushTool);
         return r.pManager->MakeSelectionSummary(nullptr);
     },
     Summary(6, 0, 0, 0, 0, 0, 0)},
    {"SelectionToolWithASelectionGivesTen",
     [](ManagerRig& r) {
         // The hook has to be set before Activate, because it runs on the tool when the builder
         // has made it.
         r.mBuilders[kSelectionTool]->m_OnBuilt = [](FakeTool& t) { t.m_bHasSelection = true; };
         r.Activate(kSelectionTool);
         return r.pManager->MakeSelectionSummary(nullptr);
     },
     Summary(10, 0, 0, 0, 0, 0, 0)},
    {"SelectionToolWithoutASelectionGivesTwo",
     [](ManagerRig& r) {
         r.Activate(kSelectionTool);
         return r.pManager->MakeSelectionSummary(nullptr);
     },
     Summary(2, 0, 0, 0, 0, 0, 0)},
    {"ProjectionTargetGivesSixteen",
     [](ManagerRig& r) {
         auto pBox = MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1));
         r.pScene->AddSceneObject(pBox, false);
         // The box was added unselected, so the expected summary has one scene object, nothing
         // selected and flag 16: being the projection target does not count as being selected.
         r.pScene->SetProjectionTarget(pBox);
         return r.pManager->MakeSelectionSummary(nullptr);
     },
     Summary(16, 1, 0, 0, 0, 0, 0)},
    {"NonManifoldMeshCountsOnlyAsNonManifoldAndTransformable",
     [](ManagerRig& r) {
         auto pObject = MakeNonManifoldBox();
         // Selected on adding, so the null list below finds it through the scene's selection. It
         // raises the non-manifold and transformable counts but leaves the mesh count at 0.
         r.pScene->AddSceneObject(pObject, true);
         return r.pManager->MakeSelectionSummary(nullptr);
     },
     Summary(0, 1, 1, 0, 1, 0, 1)},
    {"GivenListIsCountedByKindNotTheSceneSelection",
     [](ManagerRig& r) {
         auto pMesh = MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1));
         auto pOther = MakeBoxObject(Wm4::Vector3f(2, 0, 0), Wm4::Vector3f(3, 1, 1));
         r.pScene->AddSceneObject(pMesh, true);
         r.pScene->AddSceneObject(pOther, false);
         // Three of these five objects are not in the scene, and of the two that are, one is
         // selected. A selected count of 5 beside a scene count of 2 therefore shows that the list
         // was counted as given. Four of the five are transformable.
         const ToolManager::ObjectList vList{pMesh, pOther, MakeNonManifoldBox(), std::make_shared<FakeSceneObject>(),
                                             std::make_shared<PivotSO>()};
         return r.pManager->MakeSelectionSummary(&vList);
     },
     Summary(0, 2, 5, 2, 1, 1, 4)},
};

class SelectionSummaryTest : public ::testing::TestWithParam<SummaryCase>
{
};

// Every case gets a rig of its own, so flags, tools and objects cannot leak from one case into the
// next. The fields are compared one by one so that a failure names the count that differs.
TEST_P(SelectionSummaryTest, FlagsAndCountsAreAsExpected)
{
    ManagerRig rig;
    rig.RegisterStandardTools();
    const ToolSelectionSummary s = GetParam().run(rig);
    const ToolSelectionSummary& e = GetParam().expected;
    EXPECT_EQ(e.stateFlags, s.stateFlags);
    EXPECT_EQ(e.sceneObjectCount, s.sceneObjectCount);
    EXPECT_EQ(e.selectedCount, s.selectedCount);
    EXPECT_EQ(e.meshCount, s.meshCount);
    EXPECT_EQ(e.nonManifoldCount, s.nonManifoldCount);
    EXPECT_EQ(e.pivotCount, s.pivotCount);
    EXPECT_EQ(e.transformableCount, s.transformableCount);
}

INSTANTIATE_TEST_SUITE_P(ToolManager, SelectionSummaryTest, ::testing::ValuesIn(g_SummaryCases),
                         [](const ::testing::TestParamInfo<SummaryCase>& info) { return info.param.pName; });

// ---- large-memory confirmation ---------------------------------------------------------------------

struct MemoryCase
{
    bool bEnabled;
    // In bytes and inclusive: a request of exactly this size is asked about, one byte less is not.
    uint64_t nThreshold;
    uint64_t nBytes;
    // What the error handler will answer if it is asked. The cases without a question set it to
    // false and still expect true, so that result cannot have come from the answer.
    bool bAnswer;
    const char* pQuestion;  ///< null: nothing is asked
    bool bResult;
};

TEST(ToolManagerMemoryTest, AsksFromTheThresholdOnAndReturnsTheAnswer)
{
    const uint64_t kGiB = 1073741824ull;
    // The amount in the question is bytes divided by 1048576, with two decimals. For the third
    // case, 3 * 1073741824 + 524288 bytes gives 3072 + 0.5, hence 3072.50 MB. The fourth is far
    // above the threshold but has the warning switched off.
    const MemoryCase cases[] = {
        {true, kGiB, kGiB - 1, false, nullptr, true},
        {true, kGiB, kGiB, false,
         "This operation may require over 1024.00 MB of RAM. Are you sure you want to continue?", false},
        {true, kGiB, 3 * kGiB + 1048576 / 2, true,
         "This operation may require over 3072.50 MB of RAM. Are you sure you want to continue?", true},
        {false, kGiB, 4 * kGiB, false, nullptr, true},
        {true, UINT64_MAX, UINT64_MAX - 1, false, nullptr, true},
    };
    for (const MemoryCase& c : cases) {
        ManagerRig rig;
        rig.pErrors->m_bAnswer = c.bAnswer;
        rig.pManager->SetMemoryWarningEnabled(c.bEnabled);
        rig.pManager->SetMemoryWarningThreshold(c.nThreshold);
        EXPECT_EQ(c.bResult, rig.pManager->ConfirmLargeMemoryUse(c.nBytes)) << c.nBytes;
        // The whole list of questions is compared, so asking twice would fail as well as not
        // asking.
        const std::vector<std::string> vExpected =
            c.pQuestion ? std::vector<std::string>{c.pQuestion} : std::vector<std::string>();
        EXPECT_EQ(vExpected, rig.pErrors->vQuestions) << c.nBytes;
    }
    // The defaults of a new manager never ask.
    ManagerRig fresh;
    EXPECT_TRUE(fresh.pManager->ConfirmLargeMemoryUse(UINT64_MAX));
    EXPECT_TRUE(fresh.pErrors->vQuestions.empty());
}

// ---- units ------------------------------------------------------------------------------------------

TEST(ToolManagerUnitsTest, ConversionsFollowTheSceneUnitsAndTransform)
{
    struct UnitCase
    {
        int32_t nUnits;
        double fSceneScale;
        float fMillimetersToWorld25_4;
        float fWorldToMillimeters1;
        float fMillimetersToScene25_4;
        float fSceneToMillimeters1;
    };
    // The rows show one world unit as 25.4 mm for units 2, 10 mm for units 1, and 1 mm for units 0
    // and 3. In the last row the scene scale of 2 comes on top: 25.4 mm is 25.4 in the world and
    // 50.8 in the scene, and going back 1 in the scene is 0.5 in the world, so 0.5 mm.
    const UnitCase cases[] = {
        {2, 1.0, 1.0f, 25.4f, 1.0f, 25.4f},
        {0, 1.0, 25.4f, 1.0f, 25.4f, 1.0f},
        {1, 1.0, 2.54f, 10.0f, 2.54f, 10.0f},
        {3, 2.0, 25.4f, 1.0f, 50.8f, 0.5f},
    };
    for (const UnitCase& c : cases) {
        ManagerRig rig;
        rig.pScene->SetUnits(c.nUnits, false);
        xgm::XForm3d transform;
        transform.SetScale(Wm4::Vector3d(c.fSceneScale, c.fSceneScale, c.fSceneScale));
        rig.pScene->SetSceneTransform(transform);
        const ToolManager& m = *rig.pManager;
        EXPECT_EQ(c.nUnits, m.GetSceneUnits());
        EXPECT_FLOAT_EQ(c.fMillimetersToWorld25_4, m.MillimetersToWorld(25.4f)) << c.nUnits;
        EXPECT_FLOAT_EQ(c.fWorldToMillimeters1, m.WorldToMillimeters(1.0f)) << c.nUnits;
        EXPECT_FLOAT_EQ(c.fMillimetersToScene25_4, m.MillimetersToScene(25.4f)) << c.nUnits;
        EXPECT_FLOAT_EQ(c.fSceneToMillimeters1, m.SceneToMillimeters(1.0f)) << c.nUnits;
        // Lengths are multiplied by the scene scale on the way into the scene and divided by it on
        // the way out, whatever the units: with scale 2, 3 becomes 6 one way and 1.5 the other.
        EXPECT_FLOAT_EQ(static_cast<float>(c.fSceneScale * 3.0), m.WorldToScene(3.0f));
        EXPECT_FLOAT_EQ(static_cast<float>(3.0 / c.fSceneScale), m.SceneToWorld(3.0f));
    }
}

// The expected points come from the transform itself, so the test does not depend on the order in
// which it applies scale and translation. The map has to agree with it for points, undo itself,
// and treat vectors differently from points.
TEST(ToolManagerUnitsTest, CoordinateMappingFollowsTheSceneTransform)
{
    ManagerRig rig;
    xgm::XForm3d transform;
    transform.SetScale(Wm4::Vector3d(2, 2, 2));
    transform.SetTranslation(Wm4::Vector3d(1, 0, -1));
    rig.pScene->SetSceneTransform(transform);
    const Wm4::Vector3d vOrigin = rig.pManager->GetWorldOriginInScene();
    const Wm4::Vector3d vExpectedOrigin = transform.TransformPoint(Wm4::Vector3d(0, 0, 0));
    EXPECT_DOUBLE_EQ(vExpectedOrigin.X(), vOrigin.X());
    EXPECT_DOUBLE_EQ(vExpectedOrigin.Z(), vOrigin.Z());

    std::shared_ptr<xgm::ICoordinateXForm3<float>> pMap = rig.pManager->CreateCoordinateXForm();
    const Wm4::Vector3f vPoint(1.0f, 2.0f, 3.0f);
    const Wm4::Vector3d vScene = transform.TransformPoint(Wm4::Vector3d(1, 2, 3));
    const Wm4::Vector3f vMapped = pMap->MapPoint(vPoint);
    EXPECT_FLOAT_EQ(static_cast<float>(vScene.X()), vMapped.X());
    EXPECT_FLOAT_EQ(static_cast<float>(vScene.Y()), vMapped.Y());
    EXPECT_FLOAT_EQ(static_cast<float>(vScene.Z()), vMapped.Z());
    const Wm4::Vector3f vBack = pMap->UnmapPoint(vMapped);
    // The way there and back runs in float, so the result is compared with a small tolerance
    // instead of exactly.
    EXPECT_NEAR(0.0f, (vBack - vPoint).Length(), 1e-5f);
    // A vector takes the scale but not the translation: (0, 1, 0) becomes (0, 2, 0), with nothing
    // of the shift (1, 0, -1) in X or Z.
    const Wm4::Vector3f vVector = pMap->MapVector(Wm4::Vector3f(0, 1, 0));
    EXPECT_NEAR(0.0f, (vVector - Wm4::Vector3f(0, 2, 0)).Length(), 1e-5f);
    EXPECT_NEAR(0.0f, (pMap->UnmapVector(vVector) - Wm4::Vector3f(0, 1, 0)).Length(), 1e-5f);
}

// ---- projection target --------------------------------------------------------------------------------

TEST(ProjectionTargetTest, MeshTargetAnswersNearestPointNormalsInsideAndRays)
{
    ManagerRig rig;
    EXPECT_EQ(nullptr, rig.pManager->GetProjectionTarget());
    EXPECT_FALSE(rig.pManager->HasProjectionTarget());
    auto pBox = MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1));
    rig.pScene->AddSceneObject(pBox, false);
    rig.pScene->SetProjectionTarget(pBox);
    std::shared_ptr<xgm::ISpatialTargetQuery> pQuery = rig.pManager->GetProjectionTarget();
    ASSERT_NE(nullptr, pQuery);
    EXPECT_TRUE(rig.pManager->HasProjectionTarget());
    pQuery->Prepare();

    Wm4::Vector3f vNearest, vNormal;
    // The point lies 2 above the top face of the unit box, so its nearest point keeps X and Y and
    // drops to Z = 1.
    ASSERT_TRUE(pQuery->FindNearestPoint(Wm4::Vector3f(0.25f, 0.5f, 3.0f), vNearest, &vNormal, 0.0f));
    EXPECT_NEAR(0.0f, (vNearest - Wm4::Vector3f(0.25f, 0.5f, 1.0f)).Length(), 1e-4f);
    EXPECT_GT(vNormal.Z(), 0.5f);  // the interpolated normal leans outward through the top
    // The cast reaches the face-normal query on the concrete wrapper. Its normal is that of the
    // flat top and is compared with (0, 0, 1), while the interpolated one above is only bounded
    // from below.
    auto* pWrapper = dynamic_cast<SceneProjectionTargetWrapper*>(pQuery.get());
    ASSERT_NE(nullptr, pWrapper);
    ASSERT_TRUE(pWrapper->FindNearestPointWithFaceNormal(Wm4::Vector3f(0.25f, 0.5f, 3.0f), vNearest, &vNormal));
    EXPECT_NEAR(0.0f, (vNormal - Wm4::Vector3f(0, 0, 1)).Length(), 1e-5f);

    EXPECT_TRUE(pQuery->HasNormals());
    EXPECT_TRUE(pQuery->HasInsideTest());
    EXPECT_TRUE(pQuery->IsInside(Wm4::Vector3f(0.5f, 0.5f, 0.5f)));
    EXPECT_FALSE(pQuery->IsInside(Wm4::Vector3f(2.5f, 0.5f, 0.5f)));
    EXPECT_TRUE(pQuery->HasRayIntersection());
    // The inside test does not imply a signed distance; a caller has to ask for the two abilities
    // separately.
    EXPECT_FALSE(pQuery->HasSignedDistance());

    Wm4::Vector3f vHit;
    // The ray runs down from Z = 5 through both the top and the bottom of the box. The expected
    // hit at Z = 1 shows that the first crossing is returned.
    ASSERT_TRUE(pQuery->FindRayIntersection(Wm4::Vector3f(0.5f, 0.25f, 5.0f), Wm4::Vector3f(0, 0, -1), vHit, &vNormal));
    EXPECT_NEAR(0.0f, (vHit - Wm4::Vector3f(0.5f, 0.25f, 1.0f)).Length(), 1e-4f);
    EXPECT_GT(vNormal.Z(), 0.5f);  // the hit frame's interpolated normal
    // The second ray starts beyond the box and points away from it. A miss must return false and
    // leave the output point alone, which the value (7, 7, 7) makes visible; null for the normal
    // is accepted.
    const Wm4::Vector3f vUntouched(7, 7, 7);
    vHit = vUntouched;
    EXPECT_FALSE(pQuery->FindRayIntersection(Wm4::Vector3f(5, 5, 5), Wm4::Vector3f(0, 0, 1), vHit, nullptr));
    EXPECT_EQ(vUntouched, vHit);
}

// Wraps an object that is not a mesh. HasRayIntersection being true says that a ray may be asked
// for, not that it will hit: the query itself still returns false here.
TEST(ProjectionTargetTest, OtherObjectsAnswerThroughTheirOwnQueries)
{
    SceneProjectionTargetWrapper query(std::make_shared<FakeSceneObject>());
    Wm4::Vector3f vNearest, vNormal;
    EXPECT_FALSE(query.HasNormals());
    EXPECT_FALSE(query.HasInsideTest());
    EXPECT_TRUE(query.HasRayIntersection());
    Wm4::Vector3f vHit;
    EXPECT_FALSE(query.FindRayIntersection(Wm4::Vector3f(0, 0, 5), Wm4::Vector3f(0, 0, -1), vHit, nullptr));
}

}  // namespace
}  // namespace test
}  // namespace fc
