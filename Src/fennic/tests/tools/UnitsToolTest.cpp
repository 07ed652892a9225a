// The units tool in a tools context of its own: the world size setters and
// their history, the fit of the scene to dimension targets and the
// deviations, the dimension edits, activation and shutdown; then its UI and
// dimension widget under an orthographic camera of 0.01 scene units per pixel
// (400 x 400 pixels over -2..2, looking down -Z) on a box whose top face lies
// at z = 0: dimensions made by synthetic drags, handle picks, keys, the
// handles' size on screen and the box gizmo's resize.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/ActionHistory.h"
#include "Core/ToolManager.h"
#include "Core/ToolRegistry.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/PivotSO.h"
#include "SceneGraph/Scene.h"
#include "SceneTestUtil.h"
#include "ShellTestKit.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/widgets/BoxManipWidget.h"
#include "libgui/widgets/WidgetSet.h"
#include "mesh/surface/GSurface.h"
#include "core/InputEvent.h"
#include "tools/Dimension.h"
#include "tools/DimensionMarkup.h"
#include "libgui/widgets/DimensionSetWidget.h"
#include "tools/UnitsTool.h"
#include "libgui/toolui/transform/UnitsToolUI.h"

namespace fc {
namespace {

using Wm4::Vector2f;
using Wm4::Vector3d;
using Wm4::Vector3f;

// Pixels along each side of the square viewport. The literal pixel positions and lengths in the
// tests rest on it: four scene units over 400 pixels put the box's -1..1 at pixels 100..300, so
// another size would shift every expected hit.
constexpr int kSize = 400;

// Compares all four parts exactly, without a tolerance. The tests use it to show that a refused
// change wrote nothing and that undo restores the very same values; a rescale by a computed factor
// of nearly 1 would already fail here.
bool SameTransform(const xgm::XForm3d& a, const xgm::XForm3d& b)
{
    return a.GetScale() == b.GetScale() && a.GetTranslation() == b.GetTranslation() &&
           a.GetCenter() == b.GetCenter() && a.GetRotation() == b.GetRotation();
}

// Looks at scale and translation only; rotation and center are not examined. An infinite or NaN
// component in either makes it false.
bool IsFinite(const xgm::XForm3d& T)
{
    for (int k = 0; k < 3; ++k) {
        if (!std::isfinite(T.GetScale()[k]) || !std::isfinite(T.GetTranslation()[k])) {
            return false;
        }
    }
    return true;
}

// Owns a whole tools context for each test: scene, history, manager and camera are built anew in
// SetUp, so neither a scale nor a history entry carries over from one case to the next. The tool
// is not started here; a test calls Start() first, because World() and AddDimension() dereference
// m_pTool.
class UnitsRig : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pContext->Initialize();
        // These three are fetched from the context only after Initialize(), and the tests then
        // work on the context's own scene and history.
        m_pManager = m_pContext->GetToolManager();
        m_pScene = m_pContext->GetScene();
        m_pHistory = m_pContext->GetActionHistory();
        m_pCamera->SetViewport(0, 0, kSize, kSize);
        m_pCamera->SetPerspective(90.0f, 1.0f, 1.0f, 100.0f);
        // The orthographic projection makes a pixel the same scene length at every depth, so drags
        // and handle radii can be checked by plain arithmetic.
        m_pCamera->SetPerspectiveEnabled(false);
        m_pCamera->SetOrthographicBase(-1.0f, 1.0f, 1.0f, -1.0f);
        // Screen right is scene +X, screen up scene +Y.
        m_pCamera->SetFrameImmediate(Vector3f(0.0f, 0.0f, 10.0f), Vector3f(-1.0f, 0.0f, 0.0f),
                                     Vector3f(0.0f, 1.0f, 0.0f), Vector3f(0.0f, 0.0f, -1.0f));
        m_pManager->SetCamera(m_pCamera);
        m_pManager->GetToolRegistry()->ReserveID(UnitsTool::TypeID);
        m_pManager->GetToolRegistry()->RegisterBuilder(UnitsTool::TypeID, std::make_shared<UnitsToolBuilder>());

        // A box of 2 x 2 x 0.5 scene units off the origin, in a scene whose
        // transform scales by 2 and moves the world origin: its world size
        // is 1 x 1 x 0.25.
        auto pSurface = test::MakeBoxSurface(Vector3f(-1.0f, -1.0f, -0.5f), Vector3f(1.0f, 1.0f, 0.0f));
        pSurface->UpdateSpatialStructures(false, false, false);
        m_pObject = std::make_shared<MeshSO>();
        m_pObject->SetSurface(pSurface);
        m_pScene->AddSceneObject(m_pObject, false);
        xgm::XForm3d T;
        T.SetScale(Vector3d(2.0, 2.0, 2.0));
        // The offset is what gives the origin checks their force: with a zero translation, a
        // rescale that wrongly scaled the translation too would go unnoticed. All the values here
        // are exact in binary, which suits the exact comparisons.
        T.SetTranslation(Vector3d(0.5, -0.25, 0.125));
        m_pScene->SetSceneTransform(T);
        // Closes the setup's entries off from what a test records, so the first undo step of a
        // test does not run together with the preparation of the scene.
        m_pHistory->PushInteractionGuard();
    }
    // Takes things down in the reverse order of their making: the UI, which is bound to the tool,
    // goes first, then the tools, then the context that holds the manager and the scene. A test
    // that has shut its UI down itself must reset m_pUI, or it is shut down here a second time.
    void TearDown() override
    {
        if (m_pUI != nullptr) {
            m_pUI->Shutdown();
        }
        m_pManager->CancelAllTools(false);
        m_pContext->Shutdown();
    }

    // Activates the tool through the manager with an empty object list and keeps it in m_pTool.
    // The result is null if activation fails or yields another type, so callers assert on it
    // before they go on.
    std::shared_ptr<UnitsTool> Start()
    {
        m_pTool = std::dynamic_pointer_cast<UnitsTool>(
            m_pManager->ActivateTool(UnitsTool::TypeID, {}, nullptr, nullptr, false));
        return m_pTool;
    }
    // Reads through the parameter set rather than the tool's getters, so the binding of the key is
    // tested along with the value. A key that cannot be read fails the test with its name but does
    // not stop it.
    float World(const char* pKey) const
    {
        float f = 0.0f;
        EXPECT_TRUE(m_pTool->GetParameterSet()->GetFloatValue(pKey, f)) << pKey;
        return f;
    }
    // The scene transform maps world to scene, so this is the scene point at which the world
    // origin sits. A rescale has to leave it where it is; at the start it is (0.5, -0.25, 0.125).
    Vector3d OriginInScene() const { return m_pScene->GetSceneTransform().TransformPoint(Vector3d(0, 0, 0)); }
    // Puts the dimension straight into the markup: it is not made active, and no fit is asked for.
    // The points are in scene units while the target is in world units, so at the initial scale of
    // 2 a scene distance of 2 measures 1. FLT_MAX stands for no target.
    std::shared_ptr<Dimension> AddDimension(const Vector3f& a, const Vector3f& b, float fTarget = FLT_MAX)
    {
        auto pDimension = std::make_shared<Dimension>();
        pDimension->pointA = a;
        pDimension->pointB = b;
        pDimension->targetLength = fTarget;
        m_pTool->GetDimensionMarkup()->AddDimension(pDimension);
        return pDimension;
    }

    std::shared_ptr<SceneUIContext> m_pContext = std::make_shared<SceneUIContext>("Fennic");
    std::shared_ptr<ToolManager> m_pManager;
    std::shared_ptr<Scene> m_pScene;
    std::shared_ptr<ActionHistory> m_pHistory;
    std::shared_ptr<xgm::Camera> m_pCamera = std::make_shared<xgm::Camera>();
    std::shared_ptr<MeshSO> m_pObject;
    // Kept by the fixture as well as by the manager, so that a test can still call the tool after
    // it has been cancelled.
    std::shared_ptr<UnitsTool> m_pTool;
    std::shared_ptr<UnitsToolUI> m_pUI;
};

// ---- the tool --------------------------------------------------------------------------------

TEST_F(UnitsRig, TheBuilderTakesNoObjectAndIsEndedWithoutAcceptOrCancel)
{
    UnitsToolBuilder builder;
    EXPECT_FALSE(builder.UsesAcceptCancel());
    ASSERT_NE(Start(), nullptr);
    EXPECT_EQ(m_pTool->GetScene(), m_pScene);
    EXPECT_EQ(m_pTool->GetAcceptAction(), ToolActionApply);
    EXPECT_EQ(m_pTool->GetCancelAction(), ToolActionClose);
    // The tool holds no object, so the scene goes on drawing it.
    EXPECT_NE(m_pObject->GetOwner(), static_cast<const void*>(m_pTool.get()));
    EXPECT_EQ(UnitsToolActivationChangedHistoryNode(true).Describe(), "[UnitsTool - ActivationChanged (Activated)]");
}

TEST_F(UnitsRig, WorldSizesAreTheVisibleMeshesExtentsInWorldUnits)
{
    // World size is scene size divided by the scene scale: 2 / 2 = 1 for X and Y, 0.5 / 2 = 0.25
    // for Z.
    ASSERT_NE(Start(), nullptr);
    EXPECT_FLOAT_EQ(World(UnitsTool::kWorldX), 1.0f);
    EXPECT_FLOAT_EQ(World(UnitsTool::kWorldY), 1.0f);
    EXPECT_FLOAT_EQ(World(UnitsTool::kWorldZ), 0.25f);
    // An axis outside 0..2 reads as zero instead of indexing past the extents.
    EXPECT_EQ(m_pTool->GetWorldDimension(3), 0.0f);
    EXPECT_EQ(m_pTool->GetWorldDimension(-1), 0.0f);
    // Hidden meshes and pivots do not count, unless nothing else is visible.
    auto pFar = test::MakeBoxObject(Vector3f(5, 5, 5), Vector3f(9, 9, 9));
    // Were it counted, this box would stretch X from -1..1 to -1..9 and the size would read 5
    // instead of 1.
    m_pScene->AddSceneObject(pFar, false);
    m_pScene->HideObject(pFar);
    m_pScene->AddSceneObject(std::make_shared<PivotSO>(), false);
    EXPECT_FLOAT_EQ(m_pTool->GetWorldDimension(0), 1.0f);
    // With both meshes hidden only the pivot is left, and the size falls back to the bounds of
    // whatever is visible. The division by 2 takes those scene bounds to world units.
    m_pScene->HideObject(m_pObject);
    EXPECT_FLOAT_EQ(m_pTool->GetWorldDimension(0), m_pScene->GetBounds(true).Max[0] / 2.0f -
                                                        m_pScene->GetBounds(true).Min[0] / 2.0f);
}

// One value typed into one of the three size fields. A single factor is expected for all three
// axes because the scene scale is uniform: halving Z from 0.25 to 0.125 also halves X and Y.
struct SizeCase
{
    const char* pName;
    const char* pKey;
    int nAxis;
    std::function<float(float)> value;  // of the current size
    float fExpectedFactor;              // of every world size; 1: nothing changes
};

class WorldSizeTest : public UnitsRig, public ::testing::WithParamInterface<SizeCase>
{
};

// The values are functions of the size read at run time, so a case states a ratio and not an
// absolute size. The clamping case can expect 10000 as its factor only because X measures exactly
// 1 at the start: 20000 is cut to 10000, and 10000 / 1 is the factor.
const SizeCase kSizeCases[] = {
    {"TwiceX", UnitsTool::kWorldX, 0, [](float c) { return 2.0f * c; }, 2.0f},
    {"HalfZ", UnitsTool::kWorldZ, 2, [](float c) { return 0.5f * c; }, 0.5f},
    {"ThriceY", UnitsTool::kWorldY, 1, [](float c) { return 3.0f * c; }, 3.0f},
    {"AboveTheRangeClampsTo10000", UnitsTool::kWorldX, 0, [](float) { return 20000.0f; }, 10000.0f},
    {"ZeroClampsAndIsRefused", UnitsTool::kWorldX, 0, [](float) { return 0.0f; }, 1.0f},
    {"NegativeClampsAndIsRefused", UnitsTool::kWorldY, 1, [](float) { return -3.0f; }, 1.0f},
    {"TheCurrentValue", UnitsTool::kWorldZ, 2, [](float c) { return c; }, 1.0f},
};

// The case name becomes the end of the test's name, so the names must differ within a table and
// hold only characters that GoogleTest accepts there. The other tables below follow the same rule.
INSTANTIATE_TEST_SUITE_P(Cases, WorldSizeTest, ::testing::ValuesIn(kSizeCases),
                         [](const ::testing::TestParamInfo<SizeCase>& info) { return info.param.pName; });

TEST_P(WorldSizeTest, RescalesTheSceneTransformOnlyAndUndoesInOneStep)
{
    const SizeCase& c = GetParam();
    ASSERT_NE(Start(), nullptr);
    // Everything the edit could disturb is recorded before it: the transform, the origin's scene
    // point, the content of every object, the three sizes and the number of history entries.
    const xgm::XForm3d before = m_pScene->GetSceneTransform();
    const Vector3d vOrigin = OriginInScene();
    const std::map<int32_t, std::string> meshes = test::ObjectContentStates(*m_pScene);
    const float vSizes[3] = {World(UnitsTool::kWorldX), World(UnitsTool::kWorldY), World(UnitsTool::kWorldZ)};
    const uint32_t nEntries = m_pHistory->GetSize();

    ASSERT_TRUE(m_pTool->GetParameterSet()->SetFloatValue(c.pKey, c.value(vSizes[c.nAxis])));
    // The checkpoint marks the end of the edit, as a panel does once the user is done with a
    // field. It adds an entry of its own to the history, which the count further down allows for.
    m_pTool->GetParameterSet()->NotifyPotentialStateCheckpoint(UnitsTool::SceneSizeGroup);

    // The tolerance is relative to the expected size, since the same check covers factors from 0.5
    // to 10000.
    EXPECT_NEAR(World(UnitsTool::kWorldX), vSizes[0] * c.fExpectedFactor, 1e-4 * vSizes[0] * c.fExpectedFactor);
    EXPECT_NEAR(World(UnitsTool::kWorldY), vSizes[1] * c.fExpectedFactor, 1e-4 * vSizes[1] * c.fExpectedFactor);
    EXPECT_NEAR(World(UnitsTool::kWorldZ), vSizes[2] * c.fExpectedFactor, 1e-4 * vSizes[2] * c.fExpectedFactor);
    // Not a vertex moved, and the world origin keeps its scene point.
    EXPECT_EQ(test::ObjectContentStates(*m_pScene), meshes);
    EXPECT_LT((OriginInScene() - vOrigin).Length(), 1e-12);
    // A factor of 1 marks the cases in which no rescale may happen. Comparing sizes would not be
    // enough for them: the transform itself must be untouched to the last bit.
    if (c.fExpectedFactor == 1.0f) {
        EXPECT_TRUE(SameTransform(m_pScene->GetSceneTransform(), before));
        if (std::string(c.pName) == "TheCurrentValue") {
            // Only the panel's checkpoint guard: nothing was recorded.
            EXPECT_EQ(m_pHistory->GetSize(), nEntries + 1);
        }
        return;
    }
    // Cancel keeps the new scale; one undo takes it back.
    const xgm::XForm3d after = m_pScene->GetSceneTransform();
    // Cancelling records a step of its own on top of the rescale, which is why two undos follow.
    // The single redo then brings back the rescale alone and leaves the cancel undone.
    m_pManager->CancelActiveTool();
    EXPECT_EQ(m_pManager->GetActiveTool(), nullptr);
    EXPECT_TRUE(SameTransform(m_pScene->GetSceneTransform(), after));
    m_pHistory->Undo(false);  // the cancel
    m_pHistory->Undo(false);  // the rescale
    EXPECT_TRUE(SameTransform(m_pScene->GetSceneTransform(), before));
    m_pHistory->Redo(false);
    EXPECT_TRUE(SameTransform(m_pScene->GetSceneTransform(), after));
}

TEST_F(UnitsRig, SettersDoNothingWhileTheToolIsInactive)
{
    ASSERT_NE(Start(), nullptr);
    const xgm::XForm3d before = m_pScene->GetSceneTransform();
    m_pManager->CancelActiveTool();
    // The tool object is still alive here, but each setter has to see that it is no longer active.
    // The markup does accept the new dimension, so the unchanged target below comes from the
    // setter's refusal and not from a lack of an active dimension.
    m_pTool->SetWorldX(5.0f);
    auto pDimension = AddDimension(Vector3f(0, 0, 0), Vector3f(1, 0, 0));
    m_pTool->GetDimensionMarkup()->SetActiveDimension(pDimension);
    m_pTool->SetActiveDimensionTarget(7.0f);
    EXPECT_EQ(pDimension->targetLength, FLT_MAX);
    EXPECT_TRUE(SameTransform(m_pScene->GetSceneTransform(), before));
}

// Dimensions given by their world lengths, with the deviations expected before the fit and the
// scale expected from it. Deviations are |target - length| over the dimensions that have a target,
// and read -1 when none has.
struct FitCase
{
    const char* pName;
    std::vector<float> vWorldLengths;
    std::vector<float> vTargets;  // FLT_MAX: no target
    double fExpectedScale;        // of world lengths; 1: no fit
    float fAverage;               // before the fit
    float fMax;
};

class FitTest : public UnitsRig, public ::testing::WithParamInterface<FitCase>
{
};

// In the first case the ratios are 20/10 = 2 and 20/20 = 1, with a mean of 1.5; the deviations are
// 10 and 0, so 5 on average and 10 at most. A target of zero or below still counts as a deviation,
// |-4 - 10| = 14, though it cannot be fitted. The last two ratios, 2e7 and 1e-7, lie outside the
// accepted range.
const FitCase kFitCases[] = {
    {"TwoTargetsMeanRatio", {10, 20}, {20, 20}, 1.5, 5.0f, 10.0f},
    {"OneTargetOfTwo", {10, 20}, {FLT_MAX, 10}, 0.5, 10.0f, 10.0f},
    {"NoTarget", {10, 20}, {FLT_MAX, FLT_MAX}, 1.0, -1.0f, -1.0f},
    {"ZeroTarget", {10}, {0}, 1.0, 10.0f, 10.0f},
    {"NegativeTarget", {10}, {-4}, 1.0, 14.0f, 14.0f},
    {"ZeroLengthDimension", {0, 10}, {5, 10}, 1.0, 2.5f, 5.0f},
    {"RatioAboveTenMillion", {1}, {2e7f}, 1.0, 2e7f - 1.0f, 2e7f - 1.0f},
    {"RatioBelowAMillionth", {1000}, {1e-4f}, 1.0, 1000.0f, 1000.0f},
};

INSTANTIATE_TEST_SUITE_P(Cases, FitTest, ::testing::ValuesIn(kFitCases),
                         [](const ::testing::TestParamInfo<FitCase>& info) { return info.param.pName; });

TEST_P(FitTest, TheSceneScalesByTheMeanTargetRatio)
{
    const FitCase& c = GetParam();
    ASSERT_NE(Start(), nullptr);
    // Scene units for one world unit, 2 here, so a world length of 10 is laid out as 20 scene
    // units. It must be taken before the fit, which changes it.
    const double k = m_pScene->GetWorldToSceneScale();
    std::vector<std::shared_ptr<Dimension>> vDimensions;
    for (size_t i = 0; i < c.vWorldLengths.size(); ++i) {
        const float y = static_cast<float>(i) * 0.1f;
        vDimensions.push_back(AddDimension(Vector3f(0, y, 0), Vector3f(float(c.vWorldLengths[i] * k), y, 0),
                                           c.vTargets[i]));
    }
    // The tolerance is relative for large deviations but never tighter than 1e-4, which keeps the
    // values below 1 and the -1 for no target from asking for too much.
    EXPECT_NEAR(m_pTool->GetAverageDeviation(), c.fAverage, 1e-4 * std::max(1.0f, std::fabs(c.fAverage)));
    EXPECT_NEAR(m_pTool->GetMaxDeviation(), c.fMax, 1e-4 * std::max(1.0f, std::fabs(c.fMax)));
    const float fWorldX = m_pTool->GetWorldDimension(0);
    const xgm::XForm3d before = m_pScene->GetSceneTransform();

    m_pTool->ApplyDimensionTargets();

    // These cases must leave the transform exactly as it was, not merely close to it.
    if (c.fExpectedScale == 1.0) {
        EXPECT_TRUE(SameTransform(m_pScene->GetSceneTransform(), before));
        return;
    }
    EXPECT_NEAR(m_pTool->GetWorldDimension(0), fWorldX * c.fExpectedScale, 1e-5);
    for (size_t i = 0; i < vDimensions.size(); ++i) {
        // Lengths without a target scale along with the rest, because the fit changes the one
        // transform they share: in the second case the free length of 10 becomes 5.
        EXPECT_NEAR(m_pTool->GetWorldLength(*vDimensions[i]), c.vWorldLengths[i] * c.fExpectedScale, 1e-4);
    }
}

TEST_F(UnitsRig, TwoDimensionsOf10And20WithTargets20Read7Point5And10AfterTheFit)
{
    ASSERT_NE(Start(), nullptr);
    const float k = static_cast<float>(m_pScene->GetWorldToSceneScale());
    auto pA = AddDimension(Vector3f(0, 0, 0), Vector3f(10 * k, 0, 0), 20.0f);
    auto pB = AddDimension(Vector3f(0, 1, 0), Vector3f(0, 1 + 20 * k, 0), 20.0f);
    // The mean of the ratios 2 and 1 is 1.5, which meets neither target: the lengths become 15 and
    // 30. Against 20 they are off by 5 and 10, and these remaining errors are what the deviation
    // fields show.
    m_pTool->ApplyDimensionTargets();
    EXPECT_NEAR(m_pTool->GetWorldLength(*pA), 15.0, 1e-4);
    EXPECT_NEAR(m_pTool->GetWorldLength(*pB), 30.0, 1e-4);
    EXPECT_NEAR(World(UnitsTool::kAverageDeviation), 7.5f, 1e-4f);
    EXPECT_NEAR(World(UnitsTool::kMaxDeviation), 10.0f, 1e-4f);
}

TEST_F(UnitsRig, ATargetTypedForTheActiveDimensionFitsAtOnceAndReadsBack)
{
    ASSERT_NE(Start(), nullptr);
    // Without an active dimension both fields read 0.
    EXPECT_EQ(World(UnitsTool::kActiveDimensionWorld), 0.0f);
    EXPECT_EQ(World(UnitsTool::kActiveDimensionTarget), 0.0f);
    const float k = static_cast<float>(m_pScene->GetWorldToSceneScale());
    auto pDimension = AddDimension(Vector3f(0, 0, 0), Vector3f(0.5f * k, 0, 0));
    m_pTool->SetActiveDimension(pDimension);
    EXPECT_NEAR(World(UnitsTool::kActiveDimensionWorld), 0.5f, 1e-6f);
    // A dimension without a target also reads 0 here, so the internal FLT_MAX does not reach the
    // panel.
    EXPECT_EQ(World(UnitsTool::kActiveDimensionTarget), 0.0f);
    const float fWorldX = World(UnitsTool::kWorldX);
    // No separate call applies the fit: setting the target is enough. The length 0.5 against the
    // target 1 gives a factor of 2, so the box's world X doubles with it.
    ASSERT_TRUE(m_pTool->GetParameterSet()->SetFloatValue(UnitsTool::kActiveDimensionTarget, 1.0f));
    EXPECT_EQ(World(UnitsTool::kActiveDimensionTarget), 1.0f);
    EXPECT_NEAR(World(UnitsTool::kActiveDimensionWorld), 1.0f, 1e-5f);
    EXPECT_NEAR(World(UnitsTool::kWorldX), 2.0f * fWorldX, 1e-5f);
    // The read-only values ignore what is written to them.
    ASSERT_TRUE(m_pTool->GetParameterSet()->SetFloatValue(UnitsTool::kActiveDimensionWorld, 9.0f));
    ASSERT_TRUE(m_pTool->GetParameterSet()->SetFloatValue(UnitsTool::kAverageDeviation, 9.0f));
    EXPECT_NEAR(World(UnitsTool::kActiveDimensionWorld), 1.0f, 1e-5f);
    EXPECT_NEAR(World(UnitsTool::kAverageDeviation), 0.0f, 1e-5f);
}

TEST_F(UnitsRig, MovingAnEndPointRefitsOnlyWhileADimensionHasATarget)
{
    ASSERT_NE(Start(), nullptr);
    // Stays valid through the whole test up to the last move, since nothing before that changes
    // the scene scale.
    const float k = static_cast<float>(m_pScene->GetWorldToSceneScale());
    auto pFree = AddDimension(Vector3f(0, 0, 0), Vector3f(1 * k, 0, 0));
    m_pTool->SetActiveDimension(pFree);
    const xgm::XForm3d before = m_pScene->GetSceneTransform();
    // The index picks the end: 0 is pointA, 1 is pointB. The new position is in scene units.
    m_pTool->SetActiveDimensionPoint(1, Vector3f(3 * k, 0, 0));
    EXPECT_EQ(pFree->pointB, Vector3f(3 * k, 0, 0));
    EXPECT_TRUE(SameTransform(m_pScene->GetSceneTransform(), before));

    AddDimension(Vector3f(0, 1, 0), Vector3f(2 * k, 1, 0), 2.0f);  // on target
    // The moved dimension has no target of its own, but another one has, so this move does refit.
    // The ratio of the one with a target is 2 / 2 = 1, and the transform must come through that
    // unchanged.
    m_pTool->SetActiveDimensionPoint(0, Vector3f(-1 * k, 0, 0));
    EXPECT_EQ(pFree->pointA, Vector3f(-1 * k, 0, 0));
    EXPECT_TRUE(SameTransform(m_pScene->GetSceneTransform(), before)) << "still on target";
    m_pTool->GetDimensionMarkup()->SetActiveDimension(m_pTool->GetDimensionMarkup()->GetDimensions().back());
    // The length is now 4 against a target of 2, so the scene is scaled by 0.5 and the dimension
    // reads 2 again although its end point stays where it was put.
    m_pTool->SetActiveDimensionPoint(1, Vector3f(4 * k, 1, 0));  // now 4 long, target 2
    EXPECT_NEAR(m_pTool->GetWorldLength(*m_pTool->GetDimensionMarkup()->GetDimensions().back()), 2.0, 1e-4);
}

TEST_F(UnitsRig, RemovingTheActiveDimensionDropsItFromTheDeviationsButNotFromTheActiveValues)
{
    ASSERT_NE(Start(), nullptr);
    const float k = static_cast<float>(m_pScene->GetWorldToSceneScale());
    auto pDimension = AddDimension(Vector3f(0, 0, 0), Vector3f(1 * k, 0, 0), 3.0f);
    m_pTool->GetDimensionMarkup()->SetActiveDimension(pDimension);
    EXPECT_NEAR(World(UnitsTool::kMaxDeviation), 2.0f, 1e-5f);
    int nChanged = 0;
    // Connected after the dimension was added and made active, so that only the notices caused by
    // the removals are counted.
    m_pTool->GetDimensionMarkup()->m_ChangedSignal.Connect([&] { ++nChanged; });
    m_pTool->RemoveDimension(pDimension);
    EXPECT_EQ(nChanged, 1);
    EXPECT_TRUE(m_pTool->GetDimensionMarkup()->GetDimensions().empty());
    EXPECT_EQ(World(UnitsTool::kMaxDeviation), -1.0f);
    EXPECT_EQ(World(UnitsTool::kAverageDeviation), -1.0f);
    // The markup goes on holding the removed dimension as its active one, so its length and target
    // stay readable. Only the list, and with it the deviations, has lost it.
    EXPECT_NEAR(World(UnitsTool::kActiveDimensionWorld), 1.0f, 1e-5f);
    EXPECT_EQ(World(UnitsTool::kActiveDimensionTarget), 3.0f);
    // Removing it again changes nothing and says nothing.
    m_pTool->GetDimensionMarkup()->RemoveDimension(pDimension);
    EXPECT_EQ(nChanged, 1);
}

TEST_F(UnitsRig, EveryActivationStartsWithoutDimensions)
{
    ASSERT_NE(Start(), nullptr);
    AddDimension(Vector3f(0, 0, 0), Vector3f(1, 0, 0));
    // Called on the tool directly, without the manager, so the same tool object is activated twice
    // and its old list has to be emptied.
    m_pTool->Deactivate();
    m_pTool->Activate();
    EXPECT_TRUE(m_pTool->GetDimensionMarkup()->GetDimensions().empty());
    // Ids keep counting.
    auto pA = std::make_shared<Dimension>();
    auto pB = std::make_shared<Dimension>();
    // Ids come from a counter shared by all dimensions and not from their place in a markup. They
    // have to be positive, because the pick names of lines and handles are built from them.
    EXPECT_EQ(pB->id, pA->id + 1);
    EXPECT_GT(pA->id, 0);
}

TEST_F(UnitsRig, TheSceneSettingsRefreshTheSizesUntilShutdown)
{
    // Taken before the tool exists, so that the count after its shutdown shows whether the tool's
    // own connection is gone.
    const size_t nSlots = m_pScene->GetSettingsSignal().GetSlotCount();
    ASSERT_NE(Start(), nullptr);
    std::vector<std::string> vGroups;
    m_pTool->GetParameterSet()->m_GroupChangedSignal.Connect([&](const std::string& s) { vGroups.push_back(s); });
    // One change of the scene settings must announce the size group exactly once; a second
    // connection would show up as a second entry.
    m_pScene->SetGridIncrement(4.0);
    EXPECT_EQ(vGroups, std::vector<std::string>{UnitsTool::SceneSizeGroup});
    // The fixture still holds the tool, so the silence after this comes from the dropped
    // connection and not from the tool's destruction.
    m_pManager->CancelActiveTool();  // deactivates and shuts the tool down
    EXPECT_EQ(m_pScene->GetSettingsSignal().GetSlotCount(), nSlots);
    m_pScene->SetGridIncrement(10.0);
    EXPECT_EQ(vGroups.size(), 1u);
}

// ---- the UI and the dimension widget --------------------------------------------------------------

class UnitsUIRig : public UnitsRig
{
protected:
    void SetUp() override
    {
        UnitsRig::SetUp();
        ASSERT_NE(Start(), nullptr);
        m_pUI = std::make_shared<UnitsToolUI>();
        m_pUI->BindToTool(m_pTool, m_pManager);
        ASSERT_NE(m_pUI->GetDimensionWidget(), nullptr);
        ASSERT_NE(m_pUI->GetBoxWidget(), nullptr);
    }
    // Carries both the pixel and its ray: the five pixel threshold is a matter of screen distance,
    // while the surface hit needs the ray.
    MouseEvent Event(const Vector2f& vPixel) const
    {
        MouseEvent event(vPixel[0], vPixel[1]);
        event.bLeft = true;
        event.bRayValid = m_pCamera->GetPixelRay(vPixel[0], vPixel[1], event.vRayOrigin, event.vRayDirection, false);
        return event;
    }
    /// Where the pixel's ray meets the box's top face (z = 0).
    Vector3f OnTop(const Vector2f& vPixel) const
    {
        Vector3f o, d;
        m_pCamera->GetPixelRay(vPixel[0], vPixel[1], o, d, false);
        // Solves o.z + t * d.z = 0 for t. From a height of 10 with a direction of -1 that is t =
        // 10. The view looks straight down, so d.z is never zero here.
        return o + d * (-o[2] / d[2]);
    }
    Vector2f ToPixel(const Vector3f& p) const
    {
        Vector2f vScreen;
        m_pCamera->WorldToScreen(p, vScreen);
        return Vector2f(std::floor(vScreen[0]), std::floor(static_cast<float>(kSize) - vScreen[1]));
    }
    // The widgets are drawn before every press, as in the view.
    InteractionResult Press(const Vector2f& vPixel)
    {
        m_pUI->GetDimensionWidget()->BuildGeometry();
        return m_pUI->OnMouseDown(Event(vPixel));
    }
    // A press, a single move and a release, which must leave the UI idle again. The points should
    // lie more than five pixels apart if a dimension is to come of it.
    void Drag(const Vector2f& vFrom, const Vector2f& vTo)
    {
        Press(vFrom);
        m_pUI->OnMouseDrag(Event(vTo));
        EXPECT_EQ(m_pUI->OnMouseUp(Event(vTo)).nCode, InteractionResult::Handled);
        EXPECT_EQ(m_pUI->GetMode(), UnitsToolUI::Idle);
    }
    const DimensionMarkup::DimensionList& Dimensions() const { return m_pTool->GetDimensionMarkup()->GetDimensions(); }
};

struct GestureCase
{
    const char* pName;
    Vector2f vFrom, vTo;
    bool bMakesOne;
};

class GestureTest : public UnitsUIRig, public ::testing::WithParamInterface<GestureCase>
{
};

// The box covers pixels 100..300 both ways.
const GestureCase kGestures[] = {
    {"AcrossTheTop", Vector2f(150, 200), Vector2f(250, 200), true},
    {"SixPixels", Vector2f(150, 200), Vector2f(156, 200), true},
    {"FivePixels", Vector2f(150, 200), Vector2f(153, 204), false},
    {"AClick", Vector2f(150, 200), Vector2f(150, 200), false},
    {"ReleasedOffTheBox", Vector2f(150, 200), Vector2f(350, 200), false},
    {"StartedOffTheBox", Vector2f(50, 200), Vector2f(150, 200), false},
};

INSTANTIATE_TEST_SUITE_P(Cases, GestureTest, ::testing::ValuesIn(kGestures),
                         [](const ::testing::TestParamInfo<GestureCase>& info) { return info.param.pName; });

TEST_P(GestureTest, AReleaseMoreThanFivePixelsFromThePressOnTheSurfaceMakesOneDimension)
{
    const GestureCase& c = GetParam();
    const InteractionResult pressed = Press(c.vFrom);
    // X alone decides, since each press in the table has y = 200, inside the box.
    const bool bOnBox = c.vFrom[0] >= 100 && c.vFrom[0] <= 300;
    EXPECT_EQ(pressed.nCode, bOnBox ? InteractionResult::Capture : InteractionResult::NotHandled);
    // Sent even when the press was not handled: a drag and release without a captured press must
    // make nothing.
    m_pUI->OnMouseDrag(Event(c.vTo));
    m_pUI->OnMouseUp(Event(c.vTo));
    EXPECT_EQ(m_pUI->GetMode(), UnitsToolUI::Idle);
    ASSERT_EQ(Dimensions().size(), c.bMakesOne ? 1u : 0u);
    if (!c.bMakesOne) {
        return;
    }
    const std::shared_ptr<Dimension> pDimension = Dimensions().front();
    EXPECT_EQ(m_pTool->GetDimensionMarkup()->GetActiveDimension(), pDimension);
    EXPECT_EQ(pDimension->kind, 1);
    // A new dimension starts without a target, so making one does not rescale the scene.
    EXPECT_FALSE(pDimension->HasTarget());
    EXPECT_LT((pDimension->pointA - OnTop(c.vFrom)).Length(), 1e-4f);
    EXPECT_LT((pDimension->pointB - OnTop(c.vTo)).Length(), 1e-4f);
}

TEST_F(UnitsUIRig, TheEndIsTheLastDragPointNotTheReleasePoint)
{
    Press(Vector2f(150, 200));
    m_pUI->OnMouseDrag(Event(Vector2f(200, 200)));
    EXPECT_EQ(m_pUI->GetMode(), UnitsToolUI::MakingDimension);
    // The release lies on the box too, so a UI that took the end from it would give a different
    // point, 50 pixels off both ways.
    m_pUI->OnMouseUp(Event(Vector2f(250, 250)));
    ASSERT_EQ(Dimensions().size(), 1u);
    EXPECT_LT((Dimensions().front()->pointB - OnTop(Vector2f(200, 200))).Length(), 1e-4f);
}

TEST_F(UnitsUIRig, APressOnAHandleNearerThanTheSurfacePicksItAndADragMovesItsEnd)
{
    Drag(Vector2f(150, 200), Vector2f(250, 200));
    Drag(Vector2f(150, 150), Vector2f(250, 150));
    ASSERT_EQ(Dimensions().size(), 2u);
    const std::shared_ptr<Dimension> pFirst = Dimensions().front();
    // The second drag made its own dimension the active one. The press below therefore has to
    // change the active dimension, not just keep it.
    EXPECT_NE(m_pTool->GetDimensionMarkup()->GetActiveDimension(), pFirst);

    // The handle's sphere stands above the top face: it is nearer than the surface.
    EXPECT_EQ(Press(Vector2f(250, 200)).nCode, InteractionResult::NotHandled);
    EXPECT_EQ(m_pUI->GetMode(), UnitsToolUI::MovingEndPoint);
    EXPECT_EQ(m_pUI->GetPickedDimension(), pFirst);
    EXPECT_EQ(m_pUI->GetPickedEndPoint(), 1);
    EXPECT_EQ(m_pTool->GetDimensionMarkup()->GetActiveDimension(), pFirst);
    m_pUI->OnMouseDrag(Event(Vector2f(280, 220)));
    // The end follows the surface under the cursor during the drag, before the release.
    EXPECT_LT((pFirst->pointB - OnTop(Vector2f(280, 220))).Length(), 1e-4f);
    m_pUI->OnMouseUp(Event(Vector2f(280, 220)));
    EXPECT_EQ(m_pUI->GetMode(), UnitsToolUI::Idle);
    EXPECT_EQ(m_pUI->GetPickedDimension(), nullptr);
    EXPECT_EQ(m_pUI->GetPickedEndPoint(), -1);
    EXPECT_EQ(Dimensions().size(), 2u);

    // The start point's handle.
    EXPECT_EQ(Press(Vector2f(150, 200)).nCode, InteractionResult::NotHandled);
    EXPECT_EQ(m_pUI->GetPickedEndPoint(), 0);
}

TEST_F(UnitsUIRig, AHandleBehindANearerSurfaceIsNotPicked)
{
    // A dimension inside the box, under its top face.
    auto pHidden = AddDimension(OnTop(Vector2f(150, 200)) - Vector3f(0, 0, 0.3f),
                                OnTop(Vector2f(250, 200)) - Vector3f(0, 0, 0.3f));
    m_pUI->GetDimensionWidget()->BuildGeometry();
    float fDistance = 0.0f;
    // The handle does lie under this pixel, so the refusal below is decided by depth. Its center
    // is at z = -0.3 and its radius is 7 pixels, 0.07 units, so it reaches up to -0.23, still
    // below the face at 0.
    ASSERT_TRUE(m_pUI->GetDimensionWidget()->HitTest(150, 200, fDistance));
    EXPECT_EQ(Press(Vector2f(150, 200)).nCode, InteractionResult::Capture);
    EXPECT_EQ(m_pUI->GetMode(), UnitsToolUI::MakingDimension);
    EXPECT_EQ(m_pUI->GetPickedDimension(), nullptr);
    EXPECT_NE(m_pTool->GetDimensionMarkup()->GetActiveDimension(), pHidden);
}

TEST_F(UnitsUIRig, AnEndPointDragWhileATargetIsSetRefitsTheScene)
{
    Drag(Vector2f(150, 200), Vector2f(250, 200));
    const std::shared_ptr<Dimension> pDimension = Dimensions().front();
    // The drag of 100 pixels is 1 scene unit and so 0.5 in the world; a target of 3 scales world
    // lengths by 6. The points are kept in scene units, so the handle is still under pixel (250,
    // 200) for the press that follows.
    ASSERT_TRUE(m_pTool->GetParameterSet()->SetFloatValue(UnitsTool::kActiveDimensionTarget, 3.0f));
    EXPECT_NEAR(m_pTool->GetWorldLength(*pDimension), 3.0, 1e-4);
    Press(Vector2f(250, 200));
    ASSERT_EQ(m_pUI->GetMode(), UnitsToolUI::MovingEndPoint);
    m_pUI->OnMouseDrag(Event(Vector2f(290, 200)));
    m_pUI->OnMouseUp(Event(Vector2f(290, 200)));
    // Lengthened in the scene, the dimension is on target again in the world.
    EXPECT_NEAR(m_pTool->GetWorldLength(*pDimension), 3.0, 1e-4);
    // 140 pixels are 1.4 scene units: the fit changes the scene's scale and leaves the end points
    // where the drag put them.
    EXPECT_NEAR(pDimension->GetLength(), 1.4f, 1e-3f);
}

// One key press with or without an active dimension. Where nothing is removed the key has to be
// passed on as not handled, so that it stays free for other uses.
struct KeyCase
{
    const char* pName;
    KeyEvent key;
    bool bWithActive;
    bool bRemoves;
};

class KeyTest : public UnitsUIRig, public ::testing::WithParamInterface<KeyCase>
{
};

const KeyCase kKeys[] = {
    {"Delete", KeyEvent(static_cast<int>(KeyEvent::Delete)), true, true},
    {"LowerX", KeyEvent('x'), true, true},
    {"UpperX", KeyEvent('X'), true, true},
    {"AnotherLetter", KeyEvent('d'), true, false},
    {"AnArrow", KeyEvent(static_cast<int>(KeyEvent::LeftArrow)), true, false},
    {"DeleteWithoutActive", KeyEvent(static_cast<int>(KeyEvent::Delete)), false, false},
    {"XWithoutActive", KeyEvent('x'), false, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, KeyTest, ::testing::ValuesIn(kKeys),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.pName; });

TEST_P(KeyTest, DeleteOrXRemovesTheActiveDimension)
{
    const KeyCase& c = GetParam();
    Drag(Vector2f(150, 200), Vector2f(250, 200));
    ASSERT_EQ(Dimensions().size(), 1u);
    if (!c.bWithActive) {
        // The drag has made its dimension active, so it must be deselected explicitly; it stays in
        // the list.
        m_pTool->SetActiveDimension(nullptr);
    }
    const InteractionResult result = m_pUI->OnKeyEvent(c.key);
    EXPECT_EQ(result.nCode, c.bRemoves ? InteractionResult::Handled : InteractionResult::NotHandled);
    EXPECT_EQ(Dimensions().size(), c.bRemoves ? 0u : 1u);
}

TEST(DimensionPickNames, EachHandleNameDecodesToItsDimensionAndEnd)
{
    for (int32_t nID : {1, 2, 77, 999999}) {
        for (int k : {0, 1}) {
            const int32_t nName = DimensionSetWidget::MakeHandlePickName(nID, k);
            // The millions digit holds the end plus one and the rest holds the id: id 77 at end 1
            // is 2000077. An id of 999999 is the largest that fits, since the next one would spill
            // into the digit for the end.
            EXPECT_EQ(nName, 1000000 * (k + 1) + nID);
            int32_t nBackID = -1;
            int nBack = -1;
            ASSERT_TRUE(DimensionSetWidget::DecodeHandlePickName(nName, nBackID, nBack)) << nName;
            EXPECT_EQ(nBackID, nID);
            EXPECT_EQ(nBack, k);
        }
    }
    int32_t nID = 0;
    int k = 0;
    // Everything below 1000000 has no digit for the end. Such names belong to lines or to nothing
    // and must not decode as a handle.
    for (int32_t nName : {0, 1, 999999, -5}) {
        EXPECT_FALSE(DimensionSetWidget::DecodeHandlePickName(nName, nID, k)) << nName;
    }
}

TEST_F(UnitsUIRig, TheLastHitNameFindsTheDimensionWithThatId)
{
    auto pA = AddDimension(Vector3f(0, 0, 0), Vector3f(1, 0, 0));
    auto pB = AddDimension(Vector3f(0, 1, 0), Vector3f(1, 1, 0));
    DimensionSetWidget& widget = *m_pUI->GetDimensionWidget();
    int k = -1;
    widget.SetLastHitPickName(DimensionSetWidget::MakeHandlePickName(pB->id, 1));
    EXPECT_EQ(widget.FindDimensionByPickName(k), pB);
    EXPECT_EQ(k, 1);
    widget.SetLastHitPickName(DimensionSetWidget::MakeHandlePickName(pA->id, 0));
    EXPECT_EQ(widget.FindDimensionByPickName(k), pA);
    EXPECT_EQ(k, 0);
    // Decodes well as a handle, but no dimension in the markup has that id, so the lookup itself
    // has to come back empty.
    widget.SetLastHitPickName(DimensionSetWidget::MakeHandlePickName(pB->id + 1000, 0));
    EXPECT_EQ(widget.FindDimensionByPickName(k), nullptr);
    widget.SetLastHitPickName(pA->id);  // a line's name, not a handle's
    EXPECT_EQ(widget.FindDimensionByPickName(k), nullptr);
}

// The largest distance of a strip's points from the point, in pixels of the camera.
float HandleRadiusPixels(const xgm::GeometrySet& set, const Vector3f& p, float fPixel)
{
    float fMax = 0.0f;
    for (const xgm::GeometrySet::StripPair& pair : set.GetStripPairs()) {
        for (const Vector3f& q : {pair.a, pair.b}) {
            if ((q - p).Length() < 20.0f * fPixel) {
                fMax = std::max(fMax, (q - p).Length());
            }
        }
    }
    return fMax / fPixel;
}

TEST_F(UnitsUIRig, HandlesAreSevenPixelsInRadiusAndTenAndAHalfWhenActive)
{
    auto pActive = AddDimension(Vector3f(-0.5f, 0, 0), Vector3f(0.5f, 0, 0));
    auto pOther = AddDimension(Vector3f(-0.5f, 0.8f, 0), Vector3f(0.5f, 0.8f, 0), 1.0f);
    m_pTool->SetActiveDimension(pActive);
    DimensionSetWidget& widget = *m_pUI->GetDimensionWidget();
    widget.BuildGeometry();
    // Measured over 100 pixels and divided back, which gives 0.01 scene units for one pixel.
    const float fPixel = m_pCamera->PixelsToWorldLength(Vector3f(0, 0, 0), 100.0f, true) / 100.0f;
    EXPECT_NEAR(HandleRadiusPixels(widget.GetHandleSet(), pActive->pointA, fPixel), 10.5f, 0.01f);
    EXPECT_NEAR(HandleRadiusPixels(widget.GetHandleSet(), pOther->pointB, fPixel), 7.0f, 0.01f);
    // Green with a target, red without; the active one's handles translucent.
    const std::vector<xgm::GeometrySet::Strip>& vStrips = widget.GetHandleSet().GetStrips();
    ASSERT_FALSE(vStrips.empty());
    // The strips follow the order in which the dimensions were added: the first belongs to the
    // active one, the last to the one with a target.
    EXPECT_EQ(vStrips.front().color, xgm::GeometrySet::Color(0.83f, 0.07f, 0.07f, 0.25f));
    EXPECT_EQ(vStrips.back().color, xgm::GeometrySet::Color(0.14f, 0.9f, 0.14f, 1.0f));
    // Each dimension's line is in the overlay set, named by its id.
    ASSERT_EQ(widget.GetOverlaySet().GetSegments().size(), 2u);
    EXPECT_EQ(widget.GetOverlaySet().GetSegments()[0].nID, pActive->id);
    EXPECT_EQ(widget.GetOverlaySet().GetSegments()[0].color0,
              xgm::GeometrySet::Color(0.87451f, 0.486275f, 0.0f, 1.0f));
    EXPECT_EQ(widget.GetOverlaySet().GetSegments()[1].color0, xgm::GeometrySet::Color(0.14f, 0.9f, 0.14f, 0.5f));
}

TEST_F(UnitsUIRig, ABoxResizeRescalesOnceAtItsEndAsOneUndoStep)
{
    const xgm::XForm3d before = m_pScene->GetSceneTransform();
    const float fWorldX = m_pTool->GetWorldDimension(0);
    const Wm4::AxisAlignedBox3f box = m_pTool->GetSceneBounds(true);
    const Vector3f vSize(box.Max[0] - box.Min[0], box.Max[1] - box.Min[1], box.Max[2] - box.Min[2]);
    BoxManipWidget& widget = *m_pUI->GetBoxWidget();
    // The signals are emitted by hand in the order of a real resize and carry the full box size,
    // not a factor. The sizes of 1.5 and 2 times the original tell the two later signals apart.
    widget.SizeBeginSignal.Emit(vSize);
    widget.SizeChangeSignal.Emit(vSize * 1.5f);
    // While the resize is going on the scene transform must not move yet.
    EXPECT_TRUE(SameTransform(m_pScene->GetSceneTransform(), before));
    widget.SizeEndSignal.Emit(vSize * 2.0f);
    EXPECT_NEAR(m_pTool->GetWorldDimension(0), 2.0f * fWorldX, 1e-5f);
    // A single undo has to be enough, so the size sent in between may leave no step of its own.
    m_pHistory->Undo(false);
    EXPECT_TRUE(SameTransform(m_pScene->GetSceneTransform(), before));
}

// One pull on the box gizmo's uniform scale handle, by a length d measured against L, the diagonal
// of the scene bounds. The expected factor is (L + d) / L, and 1 means that the pull is refused.
struct ScaleDragCase
{
    const char* pName;
    float fFactorOfL;  // the drag length d as a multiple of L
    bool bBegin;       // false: no drag began, so L = 0
    double fExpectedScale;
};

class BoxScaleDragTest : public UnitsUIRig, public ::testing::WithParamInterface<ScaleDragCase>
{
};

// A pull of -L gives the ratio 0 and -2L gives -1, neither of which can scale a scene. The hair
// above nothing leaves about a ten-millionth, positive but too small to be accepted. Without a
// begin L is 0, and the ratio would divide by it.
const ScaleDragCase kScaleDrags[] = {
    {"Lengthen", 1.0f, true, 2.0},
    {"Shorten", -0.5f, true, 0.5},
    {"ToNothing", -1.0f, true, 1.0},
    {"BeyondNothing", -2.0f, true, 1.0},
    {"AHairAboveNothing", -0.9999999f, true, 1.0},
    {"WithoutABox", 1.0f, false, 1.0},
};

INSTANTIATE_TEST_SUITE_P(Cases, BoxScaleDragTest, ::testing::ValuesIn(kScaleDrags),
                         [](const ::testing::TestParamInfo<ScaleDragCase>& info) { return info.param.pName; });

TEST_P(BoxScaleDragTest, ADragScalesWorldLengthsByItsRatioAndNeverWritesAnInfiniteTransform)
{
    const ScaleDragCase& c = GetParam();
    const xgm::XForm3d before = m_pScene->GetSceneTransform();
    const Vector3d vOrigin = OriginInScene();
    const float fWorldX = m_pTool->GetWorldDimension(0);
    const Wm4::AxisAlignedBox3f box = m_pTool->GetSceneBounds(true);
    // For this box the diagonal is the root of 4 + 4 + 0.25, about 2.87 scene units.
    const float L = Vector3f(box.Max[0] - box.Min[0], box.Max[1] - box.Min[1], box.Max[2] - box.Min[2]).Length();
    if (c.bBegin) {
        m_pUI->GetBoxWidget()->ScaleBeginSignal.Emit(0.0f);
    }
    // Unlike the resize, which waits for its end signal, this drag takes effect with the change
    // signal itself; no end is sent here.
    m_pUI->GetBoxWidget()->ScaleChangeSignal.Emit(c.fFactorOfL * L);
    // Checked for the refused cases as well, ahead of the early return.
    EXPECT_TRUE(IsFinite(m_pScene->GetSceneTransform()));
    if (c.fExpectedScale == 1.0) {
        EXPECT_TRUE(SameTransform(m_pScene->GetSceneTransform(), before));
        return;
    }
    EXPECT_NEAR(m_pTool->GetWorldDimension(0), fWorldX * c.fExpectedScale, 1e-5);
    EXPECT_LT((OriginInScene() - vOrigin).Length(), 1e-12);
}

TEST_F(UnitsUIRig, ShutdownDropsTheWidgets)
{
    EXPECT_EQ(m_pUI->GetWidgetSet()->GetWidgetCount(), 2u);
    m_pUI->Shutdown();
    EXPECT_EQ(m_pUI->GetWidgetSet()->GetWidgetCount(), 0u);
    EXPECT_EQ(m_pUI->GetBoxWidget(), nullptr);
    EXPECT_EQ(m_pUI->GetDimensionWidget(), nullptr);
    // Lets go of the UI that has already been shut down, so that TearDown finds none and does not
    // repeat the shutdown.
    m_pUI.reset();
}

}  // namespace
}  // namespace fc
