// The print tool with the fake flat API's assembly and preparation calls:
// what activation, a printer choice and a scene change hand to the back end,
// in order; repair, hollow and thicken of the selection with their progress
// positions, a failed repair that leaves the object unrepaired, hollowing
// again from the unhollowed surface, one undo step for a run whose undo and
// redo bring the objects' marks back with their surfaces.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/ActionHistory.h"
#include "Core/ToolManager.h"
#include "PrintToolScene.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "base/ProgressMonitor.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "prx/model/PRXTool.h"

namespace prx {
namespace {

using PRXToolBackEndTest = test::PrintToolScene;

// A long thin strip of n triangles (a sliver-rich open surface, so never
// clean: the defect scan leaves it unrepaired).
std::shared_ptr<fc::MeshSO> Strip(unsigned nTriangles, float fX)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& m = *pSurface->GetMesh();
    // Two triangles fill the gap between neighbouring columns, so 100 triangles need 51 columns.
    // An odd count is rounded down: 101 also gives 100.
    const unsigned nColumns = nTriangles / 2 + 1;
    for (unsigned i = 0; i < nColumns; ++i) {
        // A column adds a pair, the even ID at z = 0 and the odd one at z = 5. The triangle
        // indices below are built on this pairing.
        m.AppendVertex(Wm4::Vector3f(fX + 0.1f * float(i), 0.0f, 0.0f));
        m.AppendVertex(Wm4::Vector3f(fX + 0.1f * float(i), 0.0f, 5.0f));
    }
    for (unsigned i = 0; i + 1 < nColumns; ++i) {
        // The two triangles share the edge between 2i + 1 and 2i + 2 and run along it in opposite
        // directions, so both face the same way.
        m.AppendTriangle(2 * i, 2 * i + 1, 2 * i + 2);
        m.AppendTriangle(2 * i + 1, 2 * i + 3, 2 * i + 2);
    }
    auto pObject = std::make_shared<fc::MeshSO>();
    pObject->SetSurface(pSurface);
    return pObject;
}

// Looks the surface up at each call. Repair and hollowing replace the surface object, so a mesh
// kept from before a run would still show the old count.
unsigned Triangles(const std::shared_ptr<fc::MeshSO>& pObject)
{
    return pObject->GetSurface()->GetMesh()->GetTriangleCount();
}

// The maximum and the positions in the order they were set.
class RecordingMonitor : public xgm::ProgressMonitor
{
public:
    void SetStepCount(unsigned nCount) override { nMaximum = nCount; }
    // Repeated or falling positions would be kept as they come, so the tests check the exact
    // sequence and not just the final position.
    void SetCurrentStep(unsigned nStep) override { vPositions.push_back(nStep); }
    void SetTextArgs(const std::vector<std::string>&) override {}
    void SetTextArgs(unsigned, unsigned) override {}
    void SetText(const std::string&) override {}
    unsigned nMaximum = 0;
    std::vector<unsigned> vPositions;
};

TEST_F(PRXToolBackEndTest, ActivationAPrinterChoiceAndASceneChangeReachTheBackEndInOrder)
{
    Add(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(10, 10, 10));
    Add(Wm4::Vector3f(20, 0, 0), Wm4::Vector3f(30, 10, 10));
    Fake().AddPrinter("Resin Printer", 120, 70, 150, 0, {"Grey"}).params.technology = "sla";
    // Adding the printer belongs to the setup, and the log is emptied so that the next comparison
    // covers the start of the tool alone.
    Fake().vLog.clear();
    const std::shared_ptr<PRXTool> pTool = Start();
    ASSERT_NE(pTool, nullptr);
    const std::string sSelect = "SelectPrinterAndMaterial MakerBot Replicator 2/PLA Blue";
    EXPECT_EQ(Fake().vLog, (std::vector<std::string>{sSelect, "SetAssembly 2", sSelect}));

    const struct
    {
        const char* pName;
        const char* pPrinter;
        bool bForce;
        std::vector<std::string> vLog;
    } choices[] = {
        {"the active printer in other letters", "makerbot replicator 2", false, {}},
        {"the active printer, forced", "MakerBot Replicator 2", true, {sSelect}},
        {"another printer", "Resin Printer", false, {"SelectPrinterAndMaterial Resin Printer/Grey"}},
    };
    // The rows share one tool and build on each other: the first two must leave the first printer
    // active for the third to count as a change.
    for (const auto& c : choices) {
        SCOPED_TRACE(c.pName);
        Fake().vLog.clear();
        pTool->SelectPrinter(c.pPrinter, c.bForce);
        EXPECT_EQ(Fake().vLog, c.vLog);
    }
    EXPECT_EQ(PrintersData::Instance()->GetActivePrinterName(), QStringLiteral("Resin Printer"));

    // The same objects: nothing reaches the back end, no defect scan.
    Fake().vLog.clear();
    int nChanges = 0;
    // Connected after the start, so the signals of the activation are not counted.
    pTool->m_sigBrackwaterStateModified.Connect([&nChanges] { ++nChanges; });
    pTool->SyncWithScene();
    EXPECT_TRUE(Fake().vLog.empty());
    EXPECT_EQ(nChanges, 0);
    // One object gone: the other is sent alone.
    Scene().RemoveSceneObject(Scene().GetObjects().back());
    pTool->SyncWithScene();
    EXPECT_EQ(Fake().vLog, (std::vector<std::string>{"SetAssembly 1"}));
    EXPECT_EQ(pTool->GetPrintObjects().size(), 1u);
    EXPECT_EQ(nChanges, 1);
}

TEST_F(PRXToolBackEndTest, HollowingAndRepairReportTheirProgressByTriangleCounts)
{
    const auto pA = Strip(100, 0.0f);
    const auto pB = Strip(300, 30.0f);
    Scene().AddSceneObject(pA, false);
    Scene().AddSceneObject(pB, false);
    const std::shared_ptr<PRXTool> pTool = Start();
    ASSERT_NE(pTool, nullptr);
    pTool->SetSelectionFromScene({pA, pB});
    std::vector<int> vOffsets;
    pTool->GetSelectedTriangleOffsets(vOffsets);
    // The offsets are running sums with one entry more than there are objects: pA owns triangles 0
    // to 99, pB 100 to 399, and the last entry is the total.
    EXPECT_EQ(vOffsets, (std::vector<int>{0, 100, 400}));

    RecordingMonitor repair;
    EXPECT_EQ(pTool->RepairSelection(&repair), 0);
    EXPECT_EQ(repair.nMaximum, 17u);
    // After a first step of 1, pA adds 1, 2 and 1, and pB, with three times the triangles, adds 3,
    // 6 and 3. Together that is 1 + 4 + 12 = 17.
    EXPECT_EQ(repair.vPositions, (std::vector<unsigned>{1, 2, 4, 5, 8, 14, 17}));
    EXPECT_TRUE(pTool->IsRepaired(pA));
    EXPECT_TRUE(pTool->IsRepaired(pB));

    RecordingMonitor hollow;
    EXPECT_EQ(pTool->HollowThicken(true, false, 2.0f, -1.0f, &hollow), 0);
    EXPECT_EQ(hollow.nMaximum, 21u);
    // The 20 steps after the first split 5 to 15 between the objects, with a stop halfway through
    // each share: 3.5 is reported as 4 and 13.5 as 14.
    EXPECT_EQ(hollow.vPositions, (std::vector<unsigned>{1, 4, 6, 14, 21}));
}

TEST_F(PRXToolBackEndTest, AFailedRepairLeavesTheObjectUnrepairedAndTheNextRepairTriesAgain)
{
    const auto pA = Strip(40, 0.0f);
    Scene().AddSceneObject(pA, false);
    const std::shared_ptr<PRXTool> pTool = Start();
    ASSERT_NE(pTool, nullptr);
    const std::shared_ptr<xgm::GSurface> pBefore = pA->GetSurface();
    ASSERT_FALSE(pTool->IsRepaired(pA));
    // One failure is used up by the first repair, so the second call succeeds without the fake
    // being reset.
    Fake().nFailingRepairs = 1;
    Fake().vLog.clear();
    // The result counts failures: 1 here, 0 when the same repair goes through.
    EXPECT_EQ(pTool->RepairSelection(nullptr), 1);
    EXPECT_FALSE(pTool->IsRepaired(pA));
    EXPECT_EQ(pA->GetSurface(), pBefore);
    // No GetAssembly follows the failed repair, so nothing is fetched that could replace the
    // surface.
    EXPECT_EQ(Fake().vLog, (std::vector<std::string>{"SetAssembly 1", "RepairAll"}));
    EXPECT_EQ(pTool->RepairSelection(nullptr), 0);
    EXPECT_TRUE(pTool->IsRepaired(pA));
    EXPECT_NE(pA->GetSurface(), pBefore) << "the repaired surface replaced it";
}

TEST_F(PRXToolBackEndTest, HollowingAgainStartsFromTheUnhollowedSurfaceAndARunIsOneUndoStep)
{
    const auto pA = Add(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(20, 20, 20));
    const std::shared_ptr<PRXTool> pTool = Start();
    ASSERT_NE(pTool, nullptr);
    Fake().vLog.clear();
    // The back end repairs as part of hollowing: no repair of its own.
    EXPECT_EQ(pTool->HollowThicken(true, false, 2.0f, -1.0f, nullptr), 0);
    EXPECT_EQ(Fake().vLog, (std::vector<std::string>{"SetAssembly 1", "Hollow 2", "GetAssembly"}));
    // The cube's 12 triangles and 12 more for the inner wall.
    EXPECT_EQ(Triangles(pA), 24u);
    EXPECT_TRUE(pTool->IsHollowed(pA));
    EXPECT_EQ(pTool->GetHollowValue(pA), 2.0f);

    // With the flag off the repair becomes a round trip of its own: the object is sent, repaired
    // and fetched, then sent again for hollowing.
    Fake().bRepairFlag = false;
    Fake().vLog.clear();
    EXPECT_EQ(pTool->HollowThicken(true, false, 2.5f, -1.0f, nullptr), 0);
    EXPECT_EQ(Fake().vLog, (std::vector<std::string>{"SetAssembly 1", "RepairAll", "GetAssembly", "SetAssembly 1",
                                                     "Hollow 2.5", "GetAssembly"}));
    EXPECT_EQ(Triangles(pA), 24u) << "the cube hollowed once, not the hollowed cube again";
    EXPECT_EQ(pTool->GetHollowValue(pA), 2.5f);

    // Both off: the hollowing comes off, the cube is repaired.
    EXPECT_EQ(pTool->HollowThicken(false, false, -1.0f, -1.0f, nullptr), 0);
    EXPECT_EQ(Triangles(pA), 12u);
    EXPECT_FALSE(pTool->IsHollowed(pA));
    EXPECT_TRUE(pTool->IsRepaired(pA));

    // Three runs were made, so three undos lead back to the plain cube. The first two both show 24
    // triangles. The third tells the steps apart, since a run that left two steps behind would not
    // yet be back at 12.
    History()->Undo(true);
    EXPECT_EQ(Triangles(pA), 24u) << "one step back: hollowed by 2.5";
    History()->Undo(true);
    EXPECT_EQ(Triangles(pA), 24u) << "hollowed by 2";
    History()->Undo(true);
    EXPECT_EQ(Triangles(pA), 12u);
}

TEST_F(PRXToolBackEndTest, UndoAndRedoOfHollowingAndItsRemovalBringTheMarksBackWithTheSurfaces)
{
    const auto pA = Add(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(20, 20, 20));
    const std::shared_ptr<PRXTool> pTool = Start();
    ASSERT_NE(pTool, nullptr);
    // The surfaces are kept as pointers, so the end of the test can ask for the very same object
    // and not just an equal triangle count.
    const std::shared_ptr<xgm::GSurface> pSolid = pA->GetSurface();
    ASSERT_EQ(pTool->HollowThicken(true, false, 2.0f, -1.0f, nullptr), 0);
    const std::shared_ptr<xgm::GSurface> pHollowed = pA->GetSurface();
    ASSERT_EQ(pTool->HollowThicken(false, false, -1.0f, -1.0f, nullptr), 0);
    ASSERT_EQ(Triangles(pA), 12u);
    ASSERT_FALSE(pTool->IsHollowed(pA));
    int nRefreshes = 0;
    pTool->m_sigBrackwaterStateModified.Connect([&nRefreshes] { ++nRefreshes; });

    const struct
    {
        const char* pName;
        bool bRedo;
        unsigned nTriangles;
        bool bHollowed;
    } steps[] = {
        {"undo of the removal", false, 24, true},
        {"undo of the hollowing", false, 12, false},
        {"redo of the hollowing", true, 24, true},
        {"redo of the removal", true, 12, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.pName);
        const int nBefore = nRefreshes;
        if (step.bRedo) {
            History()->Redo(false);
        } else {
            History()->Undo(false);
        }
        EXPECT_EQ(Triangles(pA), step.nTriangles);
        EXPECT_EQ(pTool->IsHollowed(pA), step.bHollowed);
        // A value of -1 stands for an object that is not hollowed, so the value has to go back
        // together with the mark.
        EXPECT_EQ(pTool->GetHollowValue(pA), step.bHollowed ? 2.0f : -1.0f);
        EXPECT_GT(nRefreshes, nBefore) << "the side panel hears it";
    }
    // The last row ended with the hollowing removed, so two undos pass both runs and one redo
    // stops at the hollowed cube.
    History()->Undo(false);
    History()->Undo(false);
    EXPECT_EQ(pA->GetSurface(), pSolid) << "the cube as it came";
    History()->Redo(false);
    EXPECT_EQ(pA->GetSurface(), pHollowed);
}

TEST_F(PRXToolBackEndTest, ACancelledRunChangesNothing)
{
    const auto pA = Add(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(20, 20, 20));
    const std::shared_ptr<PRXTool> pTool = Start();
    ASSERT_NE(pTool, nullptr);
    const std::shared_ptr<xgm::GSurface> pBefore = pA->GetSurface();
    RecordingMonitor monitor;
    // The monitor is cancelled before the run begins, so the run has to find this out by itself
    // before it replaces anything.
    monitor.Cancel();
    // A cancelled run counts as no failure and returns 0, so the result alone does not tell it
    // from a finished one.
    EXPECT_EQ(pTool->HollowThicken(true, false, 2.0f, -1.0f, &monitor), 0);
    EXPECT_EQ(pA->GetSurface(), pBefore);
    EXPECT_FALSE(pTool->IsHollowed(pA));
}

TEST_F(PRXToolBackEndTest, ADenseScanIsPlacedOnTheFloorAndItsDropIsOneUndoStep)
{
    // A million-triangle ball, its poles fans of long thin triangles, lifted
    // off the floor.
    const std::shared_ptr<fc::MeshSO> pBall = test::DenseBall();
    ASSERT_EQ(pBall->GetSurface()->GetMesh()->GetTriangleCount(), 1000000u);
    Scene().AddSceneObject(pBall, false);
    const std::shared_ptr<PRXTool> pTool = Start();
    ASSERT_NE(pTool, nullptr);
    EXPECT_NEAR(pBall->GetBounds(false).Min[1], 0.0f, 1e-3f) << "on the floor";

    // The lift is committed as an undo step of its own before the drop. One undo must therefore
    // end at height 10: a result of 0 would mean the drop had left more than one step.
    pTool->SetPosition(pTool->GetPosition() + Wm4::Vector3f(0, 10, 0));
    pTool->CommitPendingTransform();
    pTool->MoveToPlatform();
    EXPECT_NEAR(pBall->GetBounds(false).Min[1], 0.0f, 1e-3f);
    History()->Undo(true);
    EXPECT_NEAR(pBall->GetBounds(false).Min[1], 10.0f, 1e-3f) << "the drop was one step";
}

}  // namespace
}  // namespace prx
