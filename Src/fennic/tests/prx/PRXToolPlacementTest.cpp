// The print tool on the bed of the fake flat API's default printer (200 mm
// wide on x, 100 high on y, 150 deep on z, around its centre), in a
// millimetre scene: activation places CAD boxes in the build volume on the
// floor without an undo step; dropping to the platform, taking the drop
// back, fitting, scaling to fit and sizing the selection, each one undo step;
// committing with nothing pending, none.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Core/ActionHistory.h"
#include "Core/ToolManager.h"
#include "PrintToolScene.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/PivotSO.h"
#include "SceneGraph/Scene.h"
#include "prx/model/PRXTool.h"
#include "prx/model/PrintExport.h"
#include "prx/model/PrinterBed.h"

namespace prx {
namespace {

using PRXToolPlacementTest = test::PrintToolScene;
using test::BoundsOf;
using test::ExpectBox;

TEST_F(PRXToolPlacementTest, ActivationPutsEveryObjectInTheVolumeOnTheFloorWithoutAnUndoStep)
{
    // A selected box out past the bed's right wall and an unselected one in
    // the air: both become print objects and end inside, on the floor.
    const auto pA = Add(Wm4::Vector3f(120, 5, -10), Wm4::Vector3f(150, 25, 10));
    const auto pB = Add(Wm4::Vector3f(-40, 30, 0), Wm4::Vector3f(-20, 40, 20));
    Scene().SelectObject(pA, false, true);
    const std::shared_ptr<PRXTool> pTool = Start();
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetPrintObjects(), (std::vector<std::shared_ptr<fc::MeshSO>>{pA, pB}));
    EXPECT_EQ(pTool->GetSelectedObjects(), (std::vector<std::shared_ptr<fc::MeshSO>>{pA}));
    const Wm4::AxisAlignedBox3f joint = BoundsOf({pA, pB});
    const Wm4::AxisAlignedBox3f volume = pTool->GetBuildVolume();
    EXPECT_FLOAT_EQ(joint.Min[1], 0.0f);
    for (int k = 0; k < 3; ++k) {
        EXPECT_GE(joint.Min[k], volume.Min[k] - 1e-4f) << k;
        EXPECT_LE(joint.Max[k], volume.Max[k] + 1e-4f) << k;
    }
    // Two boxes 190 wide together: first pushed in from the right (-50),
    // then centred on the bed's origin.
    EXPECT_FLOAT_EQ(joint.Max[0] - joint.Min[0], 190.0f);
    EXPECT_NEAR(joint.Min[0] + joint.Max[0], 0.0f, 1e-4f);
    // Both boxes clean: marked repaired by the defect scan.
    EXPECT_TRUE(pTool->IsRepaired(pA));
    EXPECT_TRUE(pTool->IsRepaired(pB));
    // Entering print preparation is not undone.
    const Wm4::AxisAlignedBox3f placed = BoundsOf({pA, pB});
    History()->Undo(true);
    ExpectBox(BoundsOf({pA, pB}), placed.Min, placed.Max);
}

TEST_F(PRXToolPlacementTest, WithoutAMeshObjectNothingStartsAndATooEmptyToolRefusesToActivate)
{
    Scene().AddSceneObject(std::make_shared<fc::PivotSO>(), false);
    EXPECT_EQ(Start(), nullptr);
    auto pTool = std::make_shared<PRXTool>();
    pTool->SetToolManager(Manager());
    EXPECT_FALSE(pTool->Activate());
    EXPECT_FALSE(pTool->IsActive());
}

TEST_F(PRXToolPlacementTest, ABoxStickingOutOnTheRightIsPushedInByItsOverhang)
{
    const auto pA = Add(Wm4::Vector3f(120, 5, -10), Wm4::Vector3f(150, 25, 10));
    const std::shared_ptr<PRXTool> pTool = Start();
    ASSERT_NE(pTool, nullptr);
    // Lift and move it out again, then place it as the bed does.
    pTool->SetPosition(pTool->GetPosition() + Wm4::Vector3f(135, 15, 0));
    pTool->CommitPendingTransform();
    ExpectBox(BoundsOf({pA}), Wm4::Vector3f(120, 15, -10), Wm4::Vector3f(150, 35, 10));
    pTool->ComputeBedTransform({pA});
    const Wm4::Vector3d t = pTool->GetBedTransform().GetTranslation();
    EXPECT_DOUBLE_EQ(t[0], -50.0);
    EXPECT_DOUBLE_EQ(t[1], -15.0);
    EXPECT_DOUBLE_EQ(t[2], 0.0);
    ExpectBox(BoundsOf({pA}), Wm4::Vector3f(70, 0, -10), Wm4::Vector3f(100, 20, 10));
}

TEST_F(PRXToolPlacementTest, MoveToPlatformIsOneStepAndItsUndoPutsTheObjectBack)
{
    const auto pA = Add(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(10, 10, 10));
    Add(Wm4::Vector3f(20, 0, 0), Wm4::Vector3f(30, 10, 10));
    const std::shared_ptr<PRXTool> pTool = Start();
    ASSERT_NE(pTool, nullptr);
    pTool->SetPosition(pTool->GetPosition() + Wm4::Vector3f(0, 12, 0));
    pTool->CommitPendingTransform();
    const Wm4::AxisAlignedBox3f lifted = BoundsOf({pA});
    EXPECT_NEAR(lifted.Min[1], 12.0f, 1e-4f);
    EXPECT_EQ(pTool->GetSavedPlacementState(), 0);

    pTool->MoveToPlatform();
    EXPECT_NEAR(BoundsOf({pA}).Min[1], 0.0f, 1e-4f);
    EXPECT_EQ(pTool->GetSavedPlacementState(), 1);
    pTool->UndoMoveToPlatform();
    ExpectBox(BoundsOf({pA}), lifted.Min, lifted.Max);
    EXPECT_EQ(pTool->GetSavedPlacementState(), 0);
    pTool->UndoMoveToPlatform();  // nothing left to take back
    ExpectBox(BoundsOf({pA}), lifted.Min, lifted.Max);

    // Through the history: the drop is one step, so is its undo.
    pTool->MoveToPlatform();
    History()->Undo(true);
    ExpectBox(BoundsOf({pA}), lifted.Min, lifted.Max);
    History()->Undo(true);
    EXPECT_NEAR(BoundsOf({pA}).Min[1], 0.0f, 1e-4f) << "the taking back was one step";
    History()->Undo(true);
    ExpectBox(BoundsOf({pA}), lifted.Min, lifted.Max);
}

TEST_F(PRXToolPlacementTest, CommittingWithNothingPendingAddsNoUndoStepAndAPendingMoveIsOne)
{
    const auto pA = Add(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(10, 10, 10));
    const std::shared_ptr<PRXTool> pTool = Start();
    ASSERT_NE(pTool, nullptr);
    const Wm4::AxisAlignedBox3f placed = BoundsOf({pA});
    const uint32_t nSize = History()->GetSize();
    pTool->CommitPendingTransform();
    pTool->CommitPendingTransform();
    EXPECT_EQ(History()->GetSize(), nSize) << "nothing was pending";
    ExpectBox(BoundsOf({pA}), placed.Min, placed.Max);

    pTool->SetPosition(pTool->GetPosition() + Wm4::Vector3f(0, 12, 0));
    pTool->CommitPendingTransform();
    pTool->CommitPendingTransform();  // the move is already baked in
    EXPECT_NEAR(BoundsOf({pA}).Min[1], placed.Min[1] + 12.0f, 1e-4f);
    const uint32_t nMoved = History()->GetSize();
    EXPECT_GT(nMoved, nSize);
    History()->Undo(true);
    ExpectBox(BoundsOf({pA}), placed.Min, placed.Max);
    History()->Redo(true);
    EXPECT_NEAR(BoundsOf({pA}).Min[1], placed.Min[1] + 12.0f, 1e-4f);
    EXPECT_EQ(History()->GetSize(), nMoved);
}

TEST_F(PRXToolPlacementTest, TheSelectionIsSizedFittedAndScaledToFitUniformly)
{
    const struct
    {
        const char* pName;
        Wm4::Vector3f vSize;
        int nCommand;  // 0 size to (20, 20, 15), 1 fit to the volume, 2 scale to fit
        Wm4::Vector3f vExpected;
    } cases[] = {
        {"size 10 x 20 x 30 to 20 x 20 x 15", {10, 20, 30}, 0, {20, 20, 15}},
        {"size a flat plate: its thickness stays", {10, 0, 30}, 0, {20, 0, 15}},
        {"fit 10^3 into 200 x 100 x 150", {10, 10, 10}, 1, {100, 100, 100}},
        {"scale 10^3 to fit: unchanged", {10, 10, 10}, 2, {10, 10, 10}},
        {"scale 300 x 50 x 50 to fit: by 2/3", {300, 50, 50}, 2, {200, 100.0f / 3, 100.0f / 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        Manager()->CancelAllTools(false);
        Scene().Clear();
        const auto pA = Add(Wm4::Vector3f(0, 0, 0), c.vSize);
        const std::shared_ptr<PRXTool> pTool = Start();
        ASSERT_NE(pTool, nullptr);
        if (c.nCommand == 0) {
            pTool->SetSelectionSize(Wm4::Vector3f(20, 20, 15));
            const Wm4::Vector3f s = pTool->GetScale();
            for (int k = 0; k < 3; ++k) {
                EXPECT_TRUE(std::isfinite(s[k]));
            }
            pTool->CommitPendingTransform();
        } else if (c.nCommand == 1) {
            pTool->FitToBuildVolume();
        } else {
            pTool->ScaleToFit();
        }
        const Wm4::AxisAlignedBox3f box = BoundsOf({pA});
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(box.Max[k] - box.Min[k], c.vExpected[k], 1e-3f) << k;
        }
        if (c.nCommand == 1) {
            EXPECT_NEAR(box.Min[1], 0.0f, 1e-4f) << "fitted onto the floor";
        }
        if (c.vExpected == c.vSize) {
            continue;  // nothing changed, nothing to undo
        }
        const Wm4::AxisAlignedBox3f done = box;
        History()->Undo(true);
        const Wm4::AxisAlignedBox3f before = BoundsOf({pA});
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(before.Max[k] - before.Min[k], c.vSize[k], 1e-3f) << "one undo step, axis " << k;
        }
        History()->Redo(true);
        ExpectBox(BoundsOf({pA}), done.Min, done.Max);
    }
}

TEST_F(PRXToolPlacementTest, ASecondActivationTakesTheCarryOverSnapshotAndDoesNotPlaceAgain)
{
    const auto pA = Add(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(10, 10, 10));
    std::shared_ptr<PRXTool> pTool = Start();
    ASSERT_NE(pTool, nullptr);
    PrintObjectStatus hollowed;
    hollowed.bHollowed = true;
    hollowed.fHollowValue = 2.0f;
    pTool->SetObjectStatus(pA, hollowed);
    const xgm::XForm3d bed = pTool->GetBedTransform();
    pTool->SaveStateSnapshot();
    Manager()->CancelAllTools(false);

    pTool = Start();
    ASSERT_NE(pTool, nullptr);
    EXPECT_TRUE(pTool->IsHollowed(pA));
    EXPECT_EQ(pTool->GetHollowValue(pA), 2.0f);
    EXPECT_FALSE(pTool->IsRepaired(pA)) << "no defect scan after a restore";
    // The kept placement, not a new one (the box was on the bed already).
    EXPECT_EQ(pTool->GetBedTransform().GetTranslation(), bed.GetTranslation());
    EXPECT_FALSE(pTool->RestoreStateSnapshot()) << "the snapshot was taken over";
}

// The units of print preparation, as its Transform page sets them, with the
// bed measured in this scene as the window measures it: the objects keep
// their size in millimetres and so does the bed beside them, whatever unit
// the scene takes; the grid follows the bed's size in that unit. The unit
// already recorded only updates the bed.
TEST_F(PRXToolPlacementTest, SceneUnitsKeepTheObjectsAndTheBedInOneScale)
{
    SetSceneScaleSource([this] { return Manager()->GetWorldToSceneScale(); });
    struct Restore
    {
        ~Restore() { SetSceneScaleSource(nullptr); }
    } restore;
    const auto pBox = Add(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(20, 20, 20));
    const std::shared_ptr<PRXTool> pTool = Start();
    ASSERT_NE(pTool, nullptr);
    const struct
    {
        int nUnits;
        double fGrid;  // the increment for the bed's 200 mm width in the unit
    } units[] = {{2, Scene().ComputeGridIncrement(200.0 / 25.4)}, {1, Scene().ComputeGridIncrement(20.0)},
                 {3, Scene().ComputeGridIncrement(200.0)}};
    for (const auto& unit : units) {
        SCOPED_TRACE(unit.nUnits);
        pTool->ApplySceneUnits(unit.nUnits);
        EXPECT_EQ(Scene().GetUnits(), unit.nUnits);
        const float s = GetMillimetreScale(Manager().get());
        const Wm4::AxisAlignedBox3f bed = pTool->GetBuildVolume();
        EXPECT_NEAR((bed.Max[0] - bed.Min[0]) * s, 200.0f, 1e-3f);
        EXPECT_NEAR((bed.Max[1] - bed.Min[1]) * s, 100.0f, 1e-3f);
        EXPECT_NEAR((bed.Max[2] - bed.Min[2]) * s, 150.0f, 1e-3f);
        const Wm4::AxisAlignedBox3f box = BoundsOf({pBox});
        EXPECT_NEAR((box.Max[0] - box.Min[0]) * s, 20.0f, 1e-4f);
        EXPECT_DOUBLE_EQ(Scene().GetGridIncrement(), unit.fGrid);
    }
    const xgm::XForm3d transform = Scene().GetSceneTransform();
    Scene().SetGridIncrement(7.0);
    pTool->ApplySceneUnits(3);
    EXPECT_EQ(Scene().GetSceneTransform().GetScale(), transform.GetScale());
    EXPECT_EQ(Scene().GetGridIncrement(), 7.0) << "the recorded unit only updates the bed";
}

}  // namespace
}  // namespace prx
