// The layout tool in a tools context: it takes the visible mesh objects only
// (a hidden box and a pivot stay out), its parameters' defaults, clamps and
// the turns and cell sizes they ask for, a computation with Accept moving the
// objects onto the bed and one Undo giving every mesh back byte for byte, and
// a cancelled computation after which Accept changes nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "AnalysisTools/PrintBedLayoutTool.h"
#include "CancellingProgressDisplay.h"
#include "Core/ActionHistory.h"
#include "Core/ToolTypeIds.h"
#include "Operators/PrintBedOptimization.h"
#include "OverhangTestUtil.h"
#include "SceneGraph/PivotSO.h"
#include "SceneTestUtil.h"
#include "ShellTestKit.h"

namespace fc {
namespace test {
namespace {

using V3 = Wm4::Vector3f;

/// The layout builder with a fixed 50 x 40 mm bed.
class FixedBedBuilder : public PrintBedLayoutToolBuilder
{
public:
    // The selection passed in is ignored and the tool gets one fixed box: X -25 to 25, floor at Y
    // 0, Z -20 to 20. The bounds checked after Accept are these same numbers, so a change here has
    // to go there too.
    void Build(std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager,
               const std::vector<std::shared_ptr<SceneObject>>&) override
    {
        pTool = PrintBedLayoutToolBuilder::Build(pManager, Wm4::AxisAlignedBox3f(-25, 25, 0, 30, -20, 20));
    }
};

// A scene whose selection mixes what the tool must take with what it must leave. vObjects holds
// the expected objects in the order they were added, and a test compares it to the tool's own
// list.
struct LayoutRig : ShellRig
{
    LayoutRig()
    {
        RegisterBuilder(PrintBedLayoutTool::TypeID, std::make_shared<FixedBedBuilder>());
        // The three visible boxes start where no valid layout could leave them: this one at X 100,
        // past the bed's edge at 25, the next at X -60, the last floating at Y 40. Accept
        // therefore has to change each of them.
        vObjects.push_back(AddSelected(MakeBoxObject(V3(100, 5, 100), V3(110, 15, 112))));
        // Selected first and hidden afterwards, and added between visible boxes, so the tool can
        // leave it out only by looking at visibility.
        auto pHidden = AddSelected(MakeBoxObject(V3(-3, 0, -3), V3(3, 6, 3)));
        pHidden->SetVisible(false);
        pHiddenObject = pHidden;
        pScene->AddSceneObject(std::make_shared<PivotSO>(), false);
        vObjects.push_back(AddSelected(MakeBoxObject(V3(-60, -2, 0), V3(-45, 2, 4))));
        vObjects.push_back(AddSelected(MakeBoxObject(V3(0, 40, 0), V3(8, 48, 8))));
    }

    // Activates the tool on the rig's selection through the manager, which uses the builder
    // registered above. The cast gives null when no layout tool came up, so callers assert on the
    // result before using it.
    std::shared_ptr<PrintBedLayoutTool> Start()
    {
        auto pTool = std::dynamic_pointer_cast<PrintBedLayoutTool>(
            pManager->ActivateTool(PrintBedLayoutTool::TypeID, pScene->GetSelection(), nullptr, nullptr, false));
        if (pTool != nullptr && !pTool->IsUpdated()) {
            pTool->Update();
        }
        pHistory->PushInteractionGuard();
        return pTool;
    }

    // Takes the state of each mesh for exact comparison: the visible objects in vObjects order,
    // then the hidden one, which is why back() is the hidden box's entry.
    std::vector<overhangtest::SurfaceBytes> Bytes() const
    {
        std::vector<overhangtest::SurfaceBytes> v;
        for (const auto& p : vObjects) {
            v.push_back(overhangtest::TakeBytes(*p->GetSurface()));
        }
        v.push_back(overhangtest::TakeBytes(*pHiddenObject->GetSurface()));
        return v;
    }

    std::vector<std::shared_ptr<MeshSO>> vObjects;
    std::shared_ptr<MeshSO> pHiddenObject;
};

TEST(PrintBedLayoutToolTest, TheBuilderRefusesOnlyWhileAnotherToolWorks)
{
    FixedBedBuilder builder;
    EXPECT_TRUE(builder.UsesAcceptCancel());
    using S = ToolSelectionSummary;
    // The flags combine by OR. An active tool alone blocks the builder, an active transient tool
    // does not, and a held selection blocks it again even then. An empty selection is no obstacle.
    const struct
    {
        const char* pName;
        int nFlags;
        int nSelected;
        bool bCanBuild;
    } cases[] = {
        {"nothing selected", 0, 0, true},
        {"three selected", 0, 3, true},
        {"a tool is active", S::ToolActive, 1, false},
        {"a transient tool is active", S::ToolActive | S::ToolTransient, 1, true},
        {"a selection is held", S::ToolActive | S::ToolTransient | S::HasSelection, 1, false},
    };
    for (const auto& c : cases) {
        S s;
        s.stateFlags = c.nFlags;
        s.selectedCount = c.nSelected;
        EXPECT_EQ(builder.CanBuild(s), c.bCanBuild) << c.pName;
    }
}

TEST(PrintBedLayoutToolTest, ItTakesTheVisibleMeshesWithTheDefaultsAndClampsTheBorder)
{
    LayoutRig rig;
    // Read before activation, because the loop below looks for the activation entry only among
    // what Start adds to the history.
    const uint32_t nStart = rig.pHistory->GetSize();
    auto pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetType(), ToolTypeId::PrintBedLayout);
    EXPECT_EQ(pTool->GetTypeName(), "Layout");
    EXPECT_EQ(pTool->GetObjects(), rig.vObjects);
    bool bActivated = false;
    for (uint32_t i = nStart; i < rig.pHistory->GetSize(); ++i) {
        bActivated = bActivated || rig.pHistory->GetEntry(i)->GetNode()->Describe() ==
                                       "[PrintBedLayoutTool - ActivationChanged (Activated)]";
    }
    EXPECT_TRUE(bActivated);
    EXPECT_FLOAT_EQ(pTool->GetBorderWidth(), rig.pManager->MillimetersToWorld(1.0f));
    EXPECT_EQ(pTool->GetBedOrigin(), 1);
    EXPECT_EQ(pTool->GetPackMetric(), 0);
    EXPECT_EQ(pTool->GetTransformationType(), 1);
    EXPECT_EQ(pTool->GetPackingQuality(), 0);

    pTool->SetBorderWidth(-5.0f);
    EXPECT_EQ(pTool->GetBorderWidth(), 0.0f);
    pTool->SetBorderWidth(20000.0f);
    EXPECT_EQ(pTool->GetBorderWidth(), 9999.0f);

    // With type 1 the quality scales the turns, 60, 120 and 180, and halves the cell each step; a
    // quality outside the table, such as 7, gives the values of quality 0. Type 0 keeps one
    // rotation and changes only the cell.
    const struct
    {
        int nType, nQuality, nRotations;
        float fCell;
    } cases[] = {{1, 0, 60, 1.0f}, {1, 1, 120, 0.5f}, {1, 2, 180, 0.25f}, {1, 7, 60, 1.0f},
                 {0, 0, 1, 1.0f},  {0, 1, 1, 0.5f},    {0, 2, 1, 0.25f}};
    // Replaces the 9999 left by the clamp check, which would otherwise be the border ComputeLayout
    // packs with.
    pTool->SetBorderWidth(1.0f);
    for (const auto& c : cases) {
        pTool->SetTransformationType(c.nType);
        pTool->SetPackingQuality(c.nQuality);
        EXPECT_EQ(pTool->GetRotationCountForParameters(), c.nRotations) << c.nType << " " << c.nQuality;
        EXPECT_EQ(pTool->GetCellSizeForParameters(), c.fCell) << c.nType << " " << c.nQuality;
    }
    // What the last case asks for reaches the packer when it packs.
    pTool->ComputeLayout();
    EXPECT_EQ(pTool->GetPacker()->GetRotationCount(), 1);
    EXPECT_EQ(pTool->GetPacker()->GetCellSize(), 0.25f);
    EXPECT_TRUE(pTool->GetPacker()->IsComputed());
    rig.pManager->CancelActiveTool();
    EXPECT_EQ(rig.AssertionReports(), "");
}

TEST(PrintBedLayoutToolTest, AcceptPutsTheVisibleMeshesOnTheBedAndOneUndoGivesThemBack)
{
    LayoutRig rig;
    const std::vector<overhangtest::SurfaceBytes> before = rig.Bytes();
    auto pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    pTool->ComputeLayout();
    ASSERT_EQ(pTool->GetPacker()->GetLayout(false).size(), 3u);
    // All three have to be on the first bed, since the X limits below are that bed's own and a
    // spill bed lies beside it.
    for (const auto& r : pTool->GetPacker()->GetLayout(false)) {
        EXPECT_EQ(r->nBed, 0);
    }
    const size_t nUndoBefore = rig.pHistory->GetSize();
    rig.pManager->AcceptActiveTool();
    EXPECT_EQ(rig.pManager->GetActiveTool(), nullptr);
    EXPECT_GT(rig.pHistory->GetSize(), nUndoBefore);
    for (const auto& pObject : rig.vObjects) {
        const Wm4::AxisAlignedBox3f box = pObject->GetBounds(false);
        EXPECT_NEAR(box.Min[1], 0.0f, 1e-3f) << "rests on the floor";
        EXPECT_GE(box.Min[0], -25.0f);
        EXPECT_LE(box.Max[0], 25.0f);
        EXPECT_GE(box.Min[2], -20.0f);
        EXPECT_LE(box.Max[2], 20.0f);
    }
    const std::vector<overhangtest::SurfaceBytes> after = rig.Bytes();
    EXPECT_TRUE(after.back() == before.back()) << "the hidden object stays";
    for (size_t i = 0; i < rig.vObjects.size(); ++i) {
        EXPECT_FALSE(after[i] == before[i]) << i;
    }

    // One step has to carry all three moves: had Accept recorded one per object, a single Undo
    // would leave two still moved. Redo is held to the same byte equality.
    rig.pHistory->Undo(false);
    EXPECT_TRUE(rig.Bytes() == before);
    rig.pHistory->Redo(false);
    EXPECT_TRUE(rig.Bytes() == after);
    EXPECT_EQ(rig.AssertionReports(), "");
}

TEST(PrintBedLayoutToolTest, ACancelledComputationLeavesNothingToApply)
{
    LayoutRig rig;
    CancellingDisplay cancelling;
    rig.pManager->SetProgressTrackingExecutor(&cancelling);
    const std::vector<overhangtest::SurfaceBytes> before = rig.Bytes();
    auto pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    pTool->ComputeLayout();
    EXPECT_EQ(cancelling.nJobs, 1);
    // Computed and empty together are what a cancelled run looks like, so IsComputed alone doesn't
    // mean there is a layout to apply.
    EXPECT_TRUE(pTool->GetPacker()->IsComputed());
    EXPECT_TRUE(pTool->GetPacker()->GetLayout(false).empty());
    rig.pManager->AcceptActiveTool();
    EXPECT_TRUE(rig.Bytes() == before);
    // The display is a local declared after the rig and so is destroyed before it; the manager
    // must be pointed back at the rig's executor while both still exist.
    rig.pManager->SetProgressTrackingExecutor(&rig.executor);
    EXPECT_EQ(rig.AssertionReports(), "");
}

TEST(PrintBedLayoutToolTest, SettersDoNothingWhileInactiveAndAnUnchangedValueRecordsNoEdit)
{
    // Never activated, so both setters are ignored and the initial values stay: a border of 1 and
    // metric 0.
    PrintBedLayoutTool idle;
    idle.SetBorderWidth(5.0f);
    idle.SetPackMetric(3);
    EXPECT_EQ(idle.GetBorderWidth(), 1.0f);
    EXPECT_EQ(idle.GetPackMetric(), 0);

    LayoutRig rig;
    auto pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    const uint32_t nStart = rig.pHistory->GetSize();
    // Both calls repeat the defaults, metric 0 and origin 1, so neither they nor the Update may
    // add a history entry.
    pTool->SetPackMetric(0);
    pTool->SetBedOrigin(1);
    pTool->Update();
    EXPECT_EQ(rig.pHistory->GetSize(), nStart);
    rig.pManager->CancelActiveTool();
}

}  // namespace
}  // namespace test
}  // namespace fc
