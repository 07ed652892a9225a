// The stability tool in a tools context: the tolerance at activation, the
// contacts and the support polygon of a coarse box, of exactly three feet,
// of feet on one line and of a vertex exactly at the tolerance, the clamps
// and the unclamped reset, one undo step per committed change, and the mass
// properties in world units under a scaled scene.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AnalysisTools/StabilityTool.h"
#include "Core/ToolTypeIds.h"
#include "SceneTestUtil.h"
#include "ShellTestKit.h"
#include "geometry/XForm3.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"

namespace {

using fc::StabilityTool;
using V3f = Wm4::Vector3f;

// Twice the signed area of a polygon (positive when counter-clockwise).
float SignedArea2(const std::vector<Wm4::Vector2f>& v)
{
    float a = 0.0f;
    for (size_t i = 0; i < v.size(); ++i) {
        const Wm4::Vector2f& p = v[i];
        // The modulo joins the last corner to the first. A counter-clockwise unit square sums to
        // 2, the same square walked clockwise to -2.
        const Wm4::Vector2f& q = v[(i + 1) % v.size()];
        a += p.X() * q.Y() - q.X() * p.Y();
    }
    return a;
}

// Open triangle fans over the given points and one apex: only the vertex
// positions and ids matter for the contacts.
std::shared_ptr<fc::MeshSO> FanObject(const std::vector<V3f>& vPoints, const V3f& vApex)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    std::vector<unsigned> v;
    for (const V3f& p : vPoints) v.push_back(mesh.AppendVertex(p));
    // The apex comes after the feet, so foot i has vertex ID i and the tests can list contacts by
    // position in the input. Its height also sets the height of the object, and with it the
    // tolerance range.
    const unsigned nApex = mesh.AppendVertex(vApex);
    // n points give n - 1 triangles. The bound is written as i + 1 < size because size - 1 would
    // wrap around for an empty list.
    for (size_t i = 0; i + 1 < v.size(); ++i) mesh.AppendTriangle(v[i], v[i + 1], nApex);
    auto pObject = std::make_shared<fc::MeshSO>();
    pObject->SetSurface(pSurface);
    return pObject;
}

class StabilityToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The builder has to be known to the manager before Start can activate the tool by its
        // type.
        rig.RegisterBuilder(StabilityTool::TypeID, std::make_shared<fc::StabilityToolBuilder>());
    }
    std::shared_ptr<StabilityTool> Start(const std::shared_ptr<fc::MeshSO>& pObject)
    {
        // The object is selected first, because the selection is handed to ActivateTool and the
        // builder accepts exactly one object.
        rig.AddSelected(pObject);
        // Null when activation fails or gives another kind of tool, so each test asserts the
        // result before using it.
        auto pTool = std::dynamic_pointer_cast<StabilityTool>(
            rig.pManager->ActivateTool(StabilityTool::TypeID, rig.pScene->GetSelection(), nullptr, nullptr, false));
        // The window closes the interaction after a start, as here.
        rig.pHistory->PushInteractionGuard();
        // Brings the tool up to date without computing the contacts: in the box test
        // AreContactsValid is still false after this.
        if (pTool != nullptr && !pTool->IsUpdated()) pTool->Update();
        return pTool;
    }

    // The test framework makes a new fixture for each test, so scene, selection and history start
    // fresh every time.
    fc::test::ShellRig rig;
};

TEST(StabilityToolBuilder, BuildsForOneObjectUnlessANonTransientToolOrASelectionIsActive)
{
    using S = fc::ToolSelectionSummary;
    struct Case { int selected; int flags; bool can; };
    // An active tool blocks the start unless it is transient, and even then an active selection
    // blocks it. Zero or two selected objects are refused whatever the flags.
    const Case cases[] = {
        {1, 0, true}, {0, 0, false}, {2, 0, false}, {1, S::ToolActive, false},
        {1, S::ToolActive | S::ToolTransient, true}, {1, S::ToolActive | S::ToolTransient | S::HasSelection, false},
    };
    fc::StabilityToolBuilder builder;
    EXPECT_FALSE(builder.UsesAcceptCancel());
    for (const Case& c : cases) {
        S s;
        s.selectedCount = c.selected;
        s.stateFlags = c.flags;
        EXPECT_EQ(builder.CanBuild(s), c.can) << c.selected << " " << c.flags;
    }
}

TEST_F(StabilityToolTest, ACoarseBoxStandsOnItsFourBottomCornersCounterClockwise)
{
    auto pTool = Start(fc::test::MakeBoxObject(V3f(-5, 2, -5), V3f(5, 22, 5)));
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetType(), fc::ToolTypeId::Stability);
    EXPECT_EQ(pTool->GetTypeName(), "Stability");
    EXPECT_TRUE(pTool->IsTransient());
    // Height 20: tolerance 0.1 after activation, range [0.002, 0.2].
    EXPECT_FLOAT_EQ(pTool->GetContactTolerance(), 20.0f * 0.005f);
    // Both ends of the range grow with the height: 20 * 0.0001 = 0.002 and 20 * 0.01 = 0.2. The
    // tests with height 200 get 0.02 and 2 in the same way.
    EXPECT_FLOAT_EQ(pTool->GetMinContactTolerance(), 0.002f);
    EXPECT_FLOAT_EQ(pTool->GetMaxContactTolerance(), 0.2f);
    // Has to come before GetContactVertices, which computes the contacts on demand and makes them
    // valid.
    EXPECT_FALSE(pTool->AreContactsValid());
    EXPECT_EQ(pTool->GetContactVertices(), (std::vector<unsigned>{0, 1, 4, 5}));
    const std::vector<Wm4::Vector2f> vPolygon = pTool->GetSupportPolygon();
    ASSERT_EQ(vPolygon.size(), 4u);
    // The base is 10 by 10, so twice its area is 200; the positive sign shows the
    // counter-clockwise order.
    EXPECT_NEAR(SignedArea2(vPolygon), 200.0f, 1e-3f);
    const xgm::Frame3f frame = pTool->GetBasePlaneFrame();
    // The middle of the box in x and z, at its lowest y.
    EXPECT_EQ(frame.GetOrigin(), V3f(0, 2, 0));
    EXPECT_NEAR(frame.GetZAxis().Dot(V3f(0, 1, 0)), 1.0f, 1e-6f);
}

TEST_F(StabilityToolTest, ExactlyThreeFeetGiveTheirPointsInIdOrder)
{
    // Ids 0, 1 and 2 touch the floor; the hull would start elsewhere.
    auto pTool = Start(FanObject({V3f(4, 0, 0), V3f(0, 0, 3), V3f(-2, 0, -2)}, V3f(0, 10, 0)));
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetContactVertices(), (std::vector<unsigned>{0, 1, 2}));
    const xgm::Frame3f frame = pTool->GetBaseFrame();
    const std::vector<Wm4::Vector2f> vPolygon = pTool->GetSupportPolygon();
    ASSERT_EQ(vPolygon.size(), 3u);
    const V3f vFeet[3] = {V3f(4, 0, 0), V3f(0, 0, 3), V3f(-2, 0, -2)};
    // Compared exactly and by position, so the polygon has to hold the projected feet themselves,
    // in ID order.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(vPolygon[size_t(i)], frame.ToPlaneUV(vFeet[i], 2)) << i;
}

TEST_F(StabilityToolTest, FeetOnOneLineGiveAllTheirPointsInIdOrder)
{
    // The feet lie along x at 3, 0, 2 and 1. A convex hull would keep only the ends 0 and 3, but
    // all four points are expected.
    auto pTool = Start(FanObject({V3f(3, 0, 0), V3f(0, 0, 0), V3f(2, 0, 0), V3f(1, 0, 0)}, V3f(1, 10, 1)));
    ASSERT_NE(pTool, nullptr);
    const std::vector<Wm4::Vector2f> vPolygon = pTool->GetSupportPolygon();
    ASSERT_EQ(vPolygon.size(), 4u);
    const xgm::Frame3f frame = pTool->GetBaseFrame();
    EXPECT_EQ(vPolygon[0], frame.ToPlaneUV(V3f(3, 0, 0), 2));
    // Foot 3 lies between the two ends, so finding it here shows that inner points are kept.
    EXPECT_EQ(vPolygon[3], frame.ToPlaneUV(V3f(1, 0, 0), 2));
}

TEST_F(StabilityToolTest, AVertexExactlyAtTheToleranceIsNoContact)
{
    // Height 200: range [0.02, 2]; a tolerance of 1 is exact in floats.
    auto pTool = Start(FanObject({V3f(0, 0, 0), V3f(5, 1.0f, 0), V3f(5, 0.999f, 5), V3f(0, 0, 5)}, V3f(2, 200, 2)));
    ASSERT_NE(pTool, nullptr);
    // Set outright so that the result doesn't hang on how 200 * 0.005 rounds. The vertex at 0.999
    // is a contact and the one at 1.0 isn't, so the comparison is strict.
    pTool->SetContactTolerance(1.0f);
    EXPECT_EQ(pTool->GetContactVertices(), (std::vector<unsigned>{0, 2, 3}));
}

TEST_F(StabilityToolTest, TheToleranceIsClampedAndAnEqualValueRecordsNothing)
{
    auto pTool = Start(fc::test::MakeBoxObject(V3f(0, 0, 0), V3f(10, 200, 10)));
    ASSERT_NE(pTool, nullptr);
    int nSignals = 0;
    auto connection = pTool->GetStabilityChangedSignal().Connect([&nSignals] { ++nSignals; });
    struct Case { float fValue, fExpected; };
    // Starting from 1, the stored values run 0.02, 2, 0.5, 0.02. Each differs from the one before
    // it, which gives the four signals counted below. Negative input ends at the lower limit like
    // any other small value.
    const Case cases[] = {{1e-9f, 0.02f}, {100.0f, 2.0f}, {0.5f, 0.5f}, {-3.0f, 0.02f}};
    for (const Case& c : cases) {
        pTool->SetContactTolerance(c.fValue);
        EXPECT_FLOAT_EQ(pTool->GetContactTolerance(), c.fExpected) << c.fValue;
    }
    EXPECT_EQ(nSignals, 4);
    // Called for its effect: it makes the contacts valid, so the next step can show that they stay
    // so.
    pTool->GetContactVertices();
    ASSERT_TRUE(pTool->AreContactsValid());
    // The last case already left 0.02 in place, so there is no fifth signal and the contacts
    // aren't dropped.
    pTool->SetContactTolerance(0.02f);
    EXPECT_EQ(nSignals, 4);
    EXPECT_TRUE(pTool->AreContactsValid());
}

TEST_F(StabilityToolTest, AResetStoresTheFixedToleranceUnclampedAndTheContactsFollow)
{
    // Height 200: the reset's 0.005 lies below the range's 0.02.
    auto pTool = Start(FanObject({V3f(0, 0, 0), V3f(5, 0.004f, 0), V3f(5, 0.01f, 5), V3f(0, 0, 5)}, V3f(2, 200, 2)));
    ASSERT_NE(pTool, nullptr);
    // The tolerance at activation is 200 * 0.005 = 1, so all four feet count.
    EXPECT_EQ(pTool->GetContactVertices(), (std::vector<unsigned>{0, 1, 2, 3}));
    pTool->GetParameterSet()->ResetToDefaults("IStabilityAnalysis");
    EXPECT_EQ(pTool->GetContactTolerance(), 0.005f);
    // At 0.005 the foot at height 0.004 stays and the one at 0.01 drops out, so the reset has also
    // made the contacts compute again.
    EXPECT_EQ(pTool->GetContactVertices(), (std::vector<unsigned>{0, 1, 3}));
}

TEST_F(StabilityToolTest, ACommittedToleranceChangeIsOneUndoStep)
{
    auto pTool = Start(fc::test::MakeBoxObject(V3f(0, 0, 0), V3f(10, 200, 10)));
    ASSERT_NE(pTool, nullptr);
    ASSERT_TRUE(pTool->GetParameterSet()->SetFloatValue(fc::IStabilityAnalysis::kContactTolerance, 0.5f));
    // Closes the change made above into one history step; the undo below takes back exactly that.
    pTool->GetParameterSet()->NotifyPotentialStateCheckpoint("IStabilityAnalysis");
    rig.pHistory->Undo(false);
    // The undo must stop at the parameter change and not go on to take back the start of the tool.
    EXPECT_TRUE(pTool->IsActive());
    // Back to the value from activation, 200 * 0.005 = 1.
    EXPECT_FLOAT_EQ(pTool->GetContactTolerance(), 1.0f);
    rig.pHistory->Redo(false);
    EXPECT_FLOAT_EQ(pTool->GetContactTolerance(), 0.5f);
}

TEST_F(StabilityToolTest, MassPropertiesAreInWorldUnitsUnderAScaledScene)
{
    struct Case { double k; };
    for (const Case c : {Case{1.0}, Case{2.0}, Case{0.5}}) {
        // Each scale gets its own rig, so no scene transform, selection or tool carries over to
        // the next pass.
        fc::test::ShellRig local;
        local.RegisterBuilder(StabilityTool::TypeID, std::make_shared<fc::StabilityToolBuilder>());
        // World to scene: a scale by k about the origin.
        local.pScene->SetSceneTransform(
            xgm::XForm3d(Wm4::Vector3d(0, 0, 0), c.k, Wm4::Matrix3d::IDENTITY, Wm4::Vector3d(0, 0, 0)));
        auto pObject = local.AddSelected(fc::test::MakeBoxObject(V3f(0, 0, 0), V3f(10, 20, 30)));
        auto pTool = std::dynamic_pointer_cast<StabilityTool>(local.pManager->ActivateTool(
            StabilityTool::TypeID, local.pScene->GetSelection(), nullptr, nullptr, false));
        ASSERT_NE(pTool, nullptr);
        // World lengths are scene lengths divided by k, so volume falls with the cube of k and
        // area with its square. In the scene the box has 10 * 20 * 30 = 6000 and 2 * (200 + 300 +
        // 600) = 2200; for k = 2 that makes 750 and 550.
        EXPECT_NEAR(pTool->GetVolume(), 6000.0 / (c.k * c.k * c.k), 1e-6) << c.k;
        EXPECT_NEAR(pTool->GetSurfaceArea(), 2200.0 / (c.k * c.k), 1e-6) << c.k;
        // The centre of mass comes in world units, (2.5, 5, 7.5) for k = 2. Taking it back to the
        // scene gives the middle of the box for every k.
        const Wm4::Vector3d vScene = local.pScene->GetSceneTransform().TransformPoint(pTool->GetCenterOfMass());
        EXPECT_NEAR(vScene.X(), 5.0, 1e-9);
        EXPECT_NEAR(vScene.Y(), 10.0, 1e-9);
        EXPECT_NEAR(vScene.Z(), 15.0, 1e-9);
        EXPECT_TRUE(pTool->AreMassPropertiesValid());
        // The tolerance has no part in them.
        pTool->SetContactTolerance(0.1f);
        EXPECT_TRUE(pTool->AreMassPropertiesValid());
        // Closes the tool while its rig still exists; the rig goes out of scope at the end of this
        // pass.
        local.pManager->CancelActiveTool();
    }
}

}  // namespace
