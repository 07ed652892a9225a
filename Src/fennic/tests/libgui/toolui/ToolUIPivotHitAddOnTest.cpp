// The pivot hit add-on: clicks on pivots in a scene (rays down -Z), the snap
// mode cycle, the axis remap, and which pivot stays marked.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/ITransformable.h"
#include "SceneGraph/PivotSO.h"
#include "SceneGraph/Scene.h"
#include "../widgets/TransformGizmoTestUtil.h"
#include "libgui/toolui/ToolUIPivotHitAddOn.h"
#include "core/InputEvent.h"

namespace fc {
namespace {

using Wm4::Vector3f;

/// A press or release whose ray comes down onto (x, y, 0) from above.
MouseEvent Above(const Vector3f& p)
{
    // The ray starts at height 10 and points straight down, so it meets the z = 0 plane at the x
    // and y of p, and p's own z plays no part.
    MouseEvent event;
    event.bLeft = true;
    event.vRayOrigin = Vector3f(p[0], p[1], 10.0f);
    event.vRayDirection = Vector3f(0.0f, 0.0f, -1.0f);
    event.bRayValid = true;
    return event;
}

// Two pivots of radius 0.5 stand 3 apart, so a ray down onto one centre cannot touch the other.
// The target records the calls made on it, which lets a test check their order as well as the
// final pose.
struct PivotScene
{
    PivotScene()
    {
        for (const Vector3f& v : {Vector3f(0, 0, 0), Vector3f(3, 0, 0)}) {
            auto pPivot = std::make_shared<PivotSO>();
            // Axes X' = Y, Y' = Z, Z' = X: distinct from the world's.
            pPivot->SetFrame(xgm::Frame3f(v, Vector3f(0, 1, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 0)));
            pPivot->SetRadius(0.5f);
            pScene->AddSceneObject(pPivot, false);
            vPivots.push_back(pPivot);
        }
    }
    // Reports only what the release returned; the result of the press is dropped. Different
    // indices for nDown and nUp give a press and release that do not match.
    bool Click(ToolUIPivotHitAddOn& addOn, int nDown, int nUp)
    {
        addOn.OnMouseDown(Above(Where(nDown)), pScene);
        return addOn.OnMouseUp(Above(Where(nUp)), pScene, pTarget);
    }
    // Any negative index means empty space: (-5, -5) lies far outside both radii. Other indices
    // must be 0 or 1, since the vector is not range-checked.
    Vector3f Where(int n) const { return n < 0 ? Vector3f(-5, -5, 0) : vPivots[n]->GetFrame().GetOrigin(); }

    // The initializers here run before the constructor body, which is why that body can already
    // add pivots to the scene.
    std::shared_ptr<Scene> pScene = std::make_shared<Scene>();
    std::vector<std::shared_ptr<PivotSO>> vPivots;
    std::shared_ptr<test::RecordingTransformable> pTarget = std::make_shared<test::RecordingTransformable>();
};

// Axes are the columns of the matrix, so the row index runs while the column stays fixed. Reading
// rows instead would test the inverse rotation.
void ExpectAxis(const Wm4::Matrix3f& R, int nColumn, const Vector3f& v)
{
    for (int r = 0; r < 3; ++r) {
        EXPECT_NEAR(R(r, nColumn), v[r], 1e-6f) << "row " << r << " of axis " << nColumn;
    }
}

TEST(ToolUIPivotHitAddOnTest, FourClicksOnOnePivotCycleTheModes1201)
{
    PivotScene s;
    ToolUIPivotHitAddOn addOn(false);
    std::vector<int> vModes;
    // The mode moves on before it is applied: from 0 the first click gives 1, then 2, then it
    // wraps to 0 and starts again. Four clicks with three calls each make the 12 recorded calls.
    for (int k = 0; k < 4; ++k) {
        EXPECT_TRUE(s.Click(addOn, 0, 0));
        vModes.push_back(addOn.GetSnapMode());
    }
    EXPECT_EQ(vModes, (std::vector<int>{1, 2, 0, 1}));
    // Each click sets rotation, then origin, then ends the change.
    EXPECT_EQ(s.pTarget->m_vCalls.size(), 12u);
    EXPECT_EQ(s.pTarget->m_vCalls[0], "SetRotation");
    EXPECT_EQ(s.pTarget->m_vCalls[1], "SetOrigin");
    EXPECT_EQ(s.pTarget->m_vCalls[2], "EndInteraction");
}

TEST(ToolUIPivotHitAddOnTest, ModeTwoTurnsTheTargetsYAxisOntoThePivotsZAxis)
{
    PivotScene s;
    ToolUIPivotHitAddOn addOn(false);
    // Pivot 1 is used because its origin (3, 0, 0) differs from the world origin, so a target that
    // was never moved could not pass the origin check.
    s.Click(addOn, 1, 1);
    ExpectAxis(s.pTarget->m_mRotation, 1, Vector3f(0, 0, 1));  // mode 1: the pivot's own Y
    EXPECT_EQ(s.pTarget->m_vOrigin, Vector3f(3, 0, 0));
    s.Click(addOn, 1, 1);
    ExpectAxis(s.pTarget->m_mRotation, 1, Vector3f(1, 0, 0));  // mode 2: the pivot's Z
    s.Click(addOn, 1, 1);
    ExpectAxis(s.pTarget->m_mRotation, 1, Vector3f(0, 1, 0));  // mode 0: the pivot's X
}

TEST(ToolUIPivotHitAddOnTest, PressOnOnePivotAndReleaseElsewhereSnapsNothing)
{
    PivotScene s;
    ToolUIPivotHitAddOn addOn(false);
    // The release is tried over the other pivot and over empty space. Both must drop the pressed
    // pivot, or the second round would start with a stale press.
    for (int nUp : {1, -1}) {
        EXPECT_TRUE(addOn.OnMouseDown(Above(s.Where(0)), s.pScene));
        EXPECT_TRUE(addOn.HasPressedPivot());
        EXPECT_FALSE(addOn.OnMouseUp(Above(s.Where(nUp)), s.pScene, s.pTarget));
        EXPECT_FALSE(addOn.HasPressedPivot());
    }
    EXPECT_TRUE(s.pTarget->m_vCalls.empty());
    EXPECT_EQ(addOn.GetSelectedPivot(), nullptr);
    EXPECT_FALSE(s.vPivots[0]->IsActive() || s.vPivots[1]->IsActive());
    // A press on empty space is no pivot press, and its release completes nothing.
    EXPECT_FALSE(addOn.OnMouseDown(Above(s.Where(-1)), s.pScene));
    EXPECT_FALSE(addOn.OnMouseUp(Above(s.Where(0)), s.pScene, s.pTarget));
}

TEST(ToolUIPivotHitAddOnTest, SwitchingPivotsResetsTheModeAndMarksOnlyTheLast)
{
    PivotScene s;
    ToolUIPivotHitAddOn addOn(false);
    s.Click(addOn, 0, 0);
    // The second click brings the mode to 2. If the mode carried over to the other pivot, the next
    // click would wrap it to 0, so the 1 expected below proves the reset.
    s.Click(addOn, 0, 0);
    EXPECT_EQ(addOn.GetSnapMode(), 2);
    s.Click(addOn, 1, 1);
    EXPECT_EQ(addOn.GetSnapMode(), 1);
    EXPECT_FALSE(s.vPivots[0]->IsActive());
    EXPECT_TRUE(s.vPivots[1]->IsActive());
    s.Click(addOn, 0, 0);
    EXPECT_EQ(addOn.GetSnapMode(), 1);
    EXPECT_TRUE(s.vPivots[0]->IsActive());
    EXPECT_FALSE(s.vPivots[1]->IsActive());
}

TEST(ToolUIPivotHitAddOnTest, TheRemapFlagGivesXMinusYYZAndZMinusX)
{
    PivotScene s;
    // With the flag set, the columns become -Y, Z and -X of the aligned axes. The result is still
    // right-handed: (0,0,-1) x (1,0,0) = (0,-1,0).
    ToolUIPivotHitAddOn addOn(true);
    s.Click(addOn, 0, 0);  // mode 1: pivot axes X = (0,1,0), Y = (0,0,1), Z = (1,0,0)
    ExpectAxis(s.pTarget->m_mRotation, 0, Vector3f(0, 0, -1));  // -Y
    ExpectAxis(s.pTarget->m_mRotation, 1, Vector3f(1, 0, 0));   // Z
    ExpectAxis(s.pTarget->m_mRotation, 2, Vector3f(0, -1, 0));  // -X
}

TEST(ToolUIPivotHitAddOnTest, AFrameClickWritesTheAlignedFrameWithoutATarget)
{
    PivotScene s;
    ToolUIPivotHitAddOn addOn(false);
    xgm::Frame3f frame;
    addOn.OnMouseDown(Above(s.Where(1)), s.pScene);
    // The failed release also uses up the press, so the matching click below needs a press of its
    // own.
    EXPECT_FALSE(addOn.OnMouseUpToFrame(Above(s.Where(0)), s.pScene, frame));
    addOn.OnMouseDown(Above(s.Where(1)), s.pScene);
    ASSERT_TRUE(addOn.OnMouseUpToFrame(Above(s.Where(1)), s.pScene, frame));
    EXPECT_EQ(frame.GetOrigin(), Vector3f(3, 0, 0));
    ExpectAxis(frame.GetRotation(), 1, Vector3f(0, 0, 1));
    EXPECT_TRUE(s.vPivots[1]->IsActive());
}

TEST(ToolUIPivotHitAddOnTest, NoPivotStaysMarkedOnceTheAddOnIsClearedOrGone)
{
    PivotScene s;
    {
        // The inner scope destroys the add-on while the scene and its pivots live on, so the last
        // check sees what its destructor did to the mark on pivot 1.
        ToolUIPivotHitAddOn addOn(false);
        s.Click(addOn, 0, 0);
        addOn.ClearSelectedPivot();
        EXPECT_FALSE(s.vPivots[0]->IsActive());
        EXPECT_EQ(addOn.GetSelectedPivot(), nullptr);
        s.Click(addOn, 1, 1);
        EXPECT_TRUE(s.vPivots[1]->IsActive());
    }
    EXPECT_FALSE(s.vPivots[1]->IsActive());
}

}  // namespace
}  // namespace fc
