// The align-objects tool in a real tools context: where the source and
// target frames come from for each type, worked by hand on two boxes; the
// turn-over of picked frames and its flip; the manipulator's adjustment and
// what drops it; bit-identical frames; accept with one undo step; undo inside
// the tool; the selections it refuses.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "EditTools/AlignSOTool.h"
#include "SceneGraph/PivotSO.h"
#include "ShellTestKit.h"
#include "geometry/VectorUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "wm4/Wm4Math.h"

namespace fc {
namespace test {
namespace {

using V3 = Wm4::Vector3f;
using V3d = Wm4::Vector3d;

// Two boxes whose common box is [1, 3] x [3, 5] x [5, 6]: centre (2, 4, 5.5),
// bottom centre (2, 3, 5.5).
struct AlignRig : ShellRig
{
    AlignRig()
    {
        RegisterBuilder(AlignSOTool::TypeID, std::make_shared<AlignSOToolBuilder>());
        pA = MakeGridBoxObject(V3(1, 3, 5), V3(2, 4, 6), 2);
        pB = MakeGridBoxObject(V3(2, 3, 5), V3(3, 5, 6), 2);
        pScene->AddSceneObject(pA, false);
        pScene->AddSceneObject(pB, false);
        pScene->ClearSelection();
        pScene->SelectObject(pA, false, false);
        pScene->SelectObject(pB, false, false);
        pHistory->PushInteractionGuard();
    }

    std::shared_ptr<AlignSOTool> Start()
    {
        return std::dynamic_pointer_cast<AlignSOTool>(
            pManager->ActivateTool(AlignSOTool::TypeID, pScene->GetSelection(), nullptr, nullptr, false));
    }

    std::shared_ptr<MeshSO> pA, pB;
};

V3d D(const V3& v) { return V3d(v[0], v[1], v[2]); }

void ExpectNear(const V3d& expected, const V3d& actual, const std::string& sWhat)
{
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(expected[i], actual[i], 1e-5) << sWhat << " component " << i;
    }
}

// A frame at p whose Y axis is n (Z-up surface frames re-axed Y-up).
xgm::Frame3f SurfaceFrame(const V3& p, const V3& n)
{
    xgm::Frame3f frame(p);
    frame.AlignYAxis(n);
    return frame;
}

// ---- the frame table ---------------------------------------------------------------------

struct FrameCase
{
    const char* pName;
    int nSourceType;
    int nTargetType;
    int nMode;
    bool bFlip;
    // Where the source frame's origin lands and where its Y axis points after
    // the alignment; the source frame used (for stored types) is given below.
    V3 vOriginImage;
    V3 vYImage;
    V3 vXImage;
};

// Stored frames of the picked rows: the source on A's top face (normal +Y),
// turned a quarter about Y; the target on a point above the world origin
// facing +Y.
const V3 kSourcePoint(1.5f, 4.0f, 5.5f);
const V3 kTargetPoint(0.0f, 7.0f, 0.0f);

class AlignFrameTableTest : public ::testing::TestWithParam<FrameCase>
{
};

TEST_P(AlignFrameTableTest, TheSourceFrameLandsOnTheTargetFrame)
{
    const FrameCase c = GetParam();
    AlignRig rig;
    auto pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    // Defaults after activation.
    EXPECT_EQ(pTool->GetSourceType(), 1);
    EXPECT_EQ(pTool->GetTargetType(), 0);
    EXPECT_EQ(pTool->GetTransformMode(), 1);
    EXPECT_FALSE(pTool->GetFlip());

    xgm::Frame3f source = SurfaceFrame(kSourcePoint, V3(0, 1, 0));
    source.Rotate(Wm4::Matrix3f(V3::UNIT_Y, Wm4::Math<float>::HALF_PI), true);
    pTool->SetSourceType(c.nSourceType);
    pTool->SetTargetType(c.nTargetType);
    pTool->SetTransformMode(c.nMode);
    pTool->SetFlip(c.bFlip);
    if (c.nSourceType >= 10) {
        pTool->SetSourceFrame(source);
    }
    if (c.nTargetType == 9 || c.nTargetType >= 10) {
        pTool->SetTargetFrame(SurfaceFrame(kTargetPoint, V3(0, 1, 0)));
    }
    const xgm::XForm3d X = pTool->GetAlignmentTransform();
    const xgm::Frame3f S = pTool->GetSourceFrame();
    const V3d o = D(S.GetOrigin());
    ExpectNear(D(c.vOriginImage), X.TransformPoint(o), std::string(c.pName) + " origin");
    ExpectNear(D(c.vYImage), X.TransformPoint(o + D(S.GetAxisY())) - X.TransformPoint(o),
               std::string(c.pName) + " Y");
    ExpectNear(D(c.vXImage), X.TransformPoint(o + D(S.GetAxisX())) - X.TransformPoint(o),
               std::string(c.pName) + " X");
}

INSTANTIATE_TEST_SUITE_P(
    Types, AlignFrameTableTest,
    ::testing::Values(
        // Defaults: the bottom centre of the common box onto the origin, unturned.
        FrameCase{"BottomCentreOntoOrigin", 1, 0, 1, false, V3(0, 0, 0), V3(0, 1, 0), V3(1, 0, 0)},
        // The box centre onto the Z-up origin: a quarter turn about X.
        FrameCase{"CentreZUp", 0, 1, 1, false, V3(0, 0, 0), V3(0, 0, 1), V3(1, 0, 0)},
        FrameCase{"CentreZUpMoveOnly", 0, 1, 0, false, V3(0, 0, 0), V3(0, 1, 0), V3(1, 0, 0)},
        // X-up: Y onto +X, X onto -Y.
        FrameCase{"CentreXUp", 0, 2, 1, false, V3(0, 0, 0), V3(1, 0, 0), V3(0, -1, 0)},
        // The flip turns a box point over onto its target.
        FrameCase{"BottomCentreFlipped", 1, 0, 1, true, V3(0, 0, 0), V3(0, -1, 0), V3(1, 0, 0)},
        // A picked point onto a picked point: the normals face each other;
        // the source's X (turned a quarter about Y) meets the target's X.
        FrameCase{"PointOntoPoint", 10, 10, 1, false, kTargetPoint, V3(0, -1, 0), V3(1, 0, 0)},
        FrameCase{"PointOntoPointFlipped", 10, 10, 1, true, kTargetPoint, V3(0, 1, 0), V3(1, 0, 0)},
        FrameCase{"PointOntoPointMoveOnly", 10, 10, 0, false, kTargetPoint, V3(0, 1, 0), V3(0, 0, -1)},
        // The ground plane takes the stored frame and is not turned over.
        FrameCase{"BottomCentreOntoGround", 1, 9, 1, false, kTargetPoint, V3(0, 1, 0), V3(1, 0, 0)},
        // A pivot source onto the world origin is turned over.
        FrameCase{"PivotOntoOrigin", 13, 0, 1, false, V3(0, 0, 0), V3(0, -1, 0), V3(1, 0, 0)}),
    [](const ::testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.pName); });

TEST(AlignSOToolTest, TheComputationHandlesOppositeAndParallelAxes)
{
    // Opposite Y axes give a half turn; the source origin always reaches the target's.
    const xgm::Frame3f S(V3(1, 2, 3));
    xgm::Frame3f T(V3(-1, 0, 4));
    T.Rotate(Wm4::Matrix3f(V3::UNIT_X, Wm4::Math<float>::PI), true);
    const xgm::XForm3d X = AlignSOTool::ComputeFrameAlignment(S, T, 1);
    ExpectNear(V3d(-1, 0, 4), X.TransformPoint(V3d(1, 2, 3)), "origin");
    ExpectNear(V3d(0, -1, 0), X.TransformPoint(V3d(1, 3, 3)) - V3d(-1, 0, 4), "Y");
    ExpectNear(V3d(0, 0, -1), X.TransformPoint(V3d(1, 2, 4)) - V3d(-1, 0, 4), "Z");
    // Any mode other than 1 moves only.
    const xgm::XForm3d M = AlignSOTool::ComputeFrameAlignment(S, T, 7);
    ExpectNear(V3d(-1, 1, 4), M.TransformPoint(V3d(1, 3, 3)), "mode 7");
}

// ---- manipulator, bit-identical frames, recording ------------------------------------------------

TEST(AlignSOToolTest, AnIAlignChangeDropsTheAdjustmentAndAnIdenticalFrameRecordsNothing)
{
    AlignRig rig;
    auto pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    const Wm4::Matrix3f turn(V3::UNIT_Y, 0.5f);
    const V3 vTarget = pTool->GetTargetFrame().GetOrigin();
    pTool->ITransformable_SetRotation(turn);
    pTool->ITransformable_SetOrigin(vTarget + V3(0.25f, 0, 0));
    pTool->ITransformable_EndInteraction();
    // The adjusted origin differs from the current frame's by the offset.
    ExpectNear(D(V3(0.25f, 0, 0)),
               D(pTool->ITransformable_GetOrigin()) - D(pTool->GetCurrentFrame().GetOrigin()), "offset");
    const uint32_t nEntries = rig.pHistory->GetSize();

    // The same frames, bit for bit: nothing recorded, the adjustment kept.
    pTool->SetTargetFrame(pTool->GetTargetFrame());
    pTool->SetSourceFrame(pTool->GetSourceFrame());
    pTool->OnStateCheckpoint();
    EXPECT_EQ(rig.pHistory->GetSize(), nEntries);
    EXPECT_EQ(pTool->ITransformable_GetRotation(), turn);
    EXPECT_EQ(pTool->GetTranslationOffset(), V3(0.25f, 0, 0));

    // A frame one ulp away is a change, and it drops the adjustment.
    xgm::Frame3f moved = pTool->GetTargetFrame();
    moved.SetOrigin(V3(std::nextafter(moved.GetOrigin()[0], 1.0f), moved.GetOrigin()[1], moved.GetOrigin()[2]));
    pTool->SetTargetFrame(moved);
    EXPECT_EQ(pTool->ITransformable_GetRotation(), Wm4::Matrix3f::IDENTITY);
    EXPECT_EQ(pTool->GetTranslationOffset(), V3::ZERO);

    // Each IAlign setter drops an adjustment made before it.
    for (int k = 0; k < 4; ++k) {
        pTool->ITransformable_SetRotation(turn);
        pTool->ITransformable_SetOrigin(pTool->GetTargetFrame().GetOrigin() + V3(0, 1, 0));
        switch (k) {
        case 0: pTool->SetSourceType(0); break;
        case 1: pTool->SetTargetType(2); break;
        case 2: pTool->SetTransformMode(0); break;
        default: pTool->SetFlip(true); break;
        }
        EXPECT_EQ(pTool->ITransformable_GetRotation(), Wm4::Matrix3f::IDENTITY) << k;
        EXPECT_EQ(pTool->GetTranslationOffset(), V3::ZERO) << k;
    }
    EXPECT_EQ(rig.AssertionReports(), "");
}

TEST(AlignSOToolTest, TheAdjustmentMovesTheAlignmentAndUndoInsideTheToolRestoresIt)
{
    AlignRig rig;
    auto pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    pTool->ITransformable_SetOrigin(pTool->GetTargetFrame().GetOrigin() + V3(0, 0, 2));
    pTool->ITransformable_EndInteraction();
    ExpectNear(V3d(0, 0, 2), pTool->GetAlignmentTransform().TransformPoint(V3d(2, 3, 5.5)), "offset applied");

    // A target change drops the offset; undoing it brings frame and offset back.
    pTool->SetTargetType(9);
    pTool->SetTargetFrame(xgm::Frame3f(V3(5, 0, 0)));
    pTool->OnStateCheckpoint();
    EXPECT_EQ(pTool->GetTranslationOffset(), V3::ZERO);
    rig.pHistory->Undo(false);
    EXPECT_EQ(pTool->GetTargetType(), 0);
    EXPECT_EQ(pTool->GetTranslationOffset(), V3(0, 0, 2));
    ExpectNear(V3d(0, 0, 2), pTool->GetAlignmentTransform().TransformPoint(V3d(2, 3, 5.5)), "after undo");
    rig.pHistory->Redo(false);
    EXPECT_EQ(pTool->GetTargetType(), 9);
    EXPECT_EQ(pTool->GetTranslationOffset(), V3::ZERO);
    ExpectNear(V3d(5, 0, 0), pTool->GetAlignmentTransform().TransformPoint(V3d(2, 3, 5.5)), "after redo");
}

TEST(AlignSOToolTest, ResetKeepsTheFramesAndSettersDoNothingWhileInactive)
{
    AlignSOTool idle;
    idle.SetSourceType(10);
    idle.SetFlip(true);
    idle.ITransformable_SetRotation(Wm4::Matrix3f(V3::UNIT_X, 1.0f));
    EXPECT_EQ(idle.GetSourceType(), 1);
    EXPECT_FALSE(idle.GetFlip());
    EXPECT_EQ(idle.ITransformable_GetRotation(), Wm4::Matrix3f::IDENTITY);

    AlignRig rig;
    auto pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    const xgm::Frame3f picked(V3(1, 2, 3));
    pTool->SetSourceType(10);
    pTool->SetSourceFrame(picked);
    pTool->SetTargetType(2);
    pTool->SetTransformMode(0);
    pTool->SetFlip(true);
    pTool->GetParameterSet()->ResetToDefaults("IAlign");
    EXPECT_EQ(pTool->GetSourceType(), 1);
    EXPECT_EQ(pTool->GetTargetType(), 0);
    EXPECT_EQ(pTool->GetTransformMode(), 1);
    EXPECT_FALSE(pTool->GetFlip());
    EXPECT_EQ(pTool->GetSourceFrame().GetOrigin(), picked.GetOrigin());
}

// ---- accept and undo -------------------------------------------------------------------------------

TEST(AlignSOToolTest, AcceptMovesEveryObjectAndOneUndoRestoresMeshesAndFrames)
{
    AlignRig rig;
    const auto before = ObjectContentStates(*rig.pScene);
    const xgm::Frame3f frameA = rig.pA->GetFrame(), frameB = rig.pB->GetFrame();
    auto pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetSourceObjects().size(), 2u);
    pTool->GetAlignmentTransform();
    EXPECT_EQ(ObjectContentStates(*rig.pScene), before) << "nothing reaches the scene before accept";

    rig.pManager->AcceptActiveTool();
    EXPECT_EQ(rig.pManager->GetActiveTool(), nullptr);
    Wm4::AxisAlignedBox3f box = rig.pA->GetBounds(false);
    const Wm4::AxisAlignedBox3f boxB = rig.pB->GetBounds(false);
    for (int i = 0; i < 3; ++i) {
        box.Min[i] = std::min(box.Min[i], boxB.Min[i]);
        box.Max[i] = std::max(box.Max[i], boxB.Max[i]);
    }
    // The bottom centre of the common box at the origin, sizes kept.
    EXPECT_NEAR(box.Min[1], 0.0f, 1e-5f);
    EXPECT_NEAR(box.Min[0] + box.Max[0], 0.0f, 1e-5f);
    EXPECT_NEAR(box.Min[2] + box.Max[2], 0.0f, 1e-5f);
    EXPECT_NEAR(box.Max[1] - box.Min[1], 2.0f, 1e-5f);
    EXPECT_NEAR(box.Max[0] - box.Min[0], 2.0f, 1e-5f);
    EXPECT_NE(ObjectContentStates(*rig.pScene), before);

    rig.pHistory->Undo(false);
    EXPECT_EQ(ObjectContentStates(*rig.pScene), before);
    const xgm::Frame3f afterA = rig.pA->GetFrame(), afterB = rig.pB->GetFrame();
    EXPECT_EQ(afterA.GetOrigin(), frameA.GetOrigin());
    EXPECT_EQ(afterA.GetRotation(), frameA.GetRotation());
    EXPECT_EQ(afterB.GetOrigin(), frameB.GetOrigin());
    EXPECT_EQ(afterB.GetRotation(), frameB.GetRotation());
    EXPECT_EQ(rig.AssertionReports(), "");
}

TEST(AlignSOToolTest, CancelLeavesTheObjectsAndGivesThemBack)
{
    AlignRig rig;
    const auto before = ObjectContentStates(*rig.pScene);
    const void* pOwner = rig.pA->GetOwner();
    auto pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(rig.pA->GetOwner(), pTool.get());
    pTool->SetTargetType(1);
    rig.pManager->CancelActiveTool();
    EXPECT_EQ(ObjectContentStates(*rig.pScene), before);
    EXPECT_EQ(rig.pA->GetOwner(), pOwner);
    EXPECT_EQ(rig.pB->GetOwner(), pOwner);
}

TEST(AlignSOToolTest, ASelectionWithoutMeshObjectsStartsNothing)
{
    AlignRig rig;
    auto pPivot = std::make_shared<PivotSO>();
    rig.pScene->AddSceneObject(pPivot, false);
    rig.pScene->ClearSelection();
    rig.pScene->SelectObject(pPivot, false, false);
    EXPECT_EQ(rig.Start(), nullptr);
    // A pivot among mesh objects is left out.
    rig.pScene->SelectObject(rig.pB, false, false);
    auto pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    ASSERT_EQ(pTool->GetSourceObjects().size(), 1u);
    EXPECT_EQ(pTool->GetSourceObjects()[0], rig.pB);
}

}  // namespace
}  // namespace test
}  // namespace fc
