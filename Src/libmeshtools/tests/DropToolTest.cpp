// The drop tool and the drop-solid-part tool in a real tools context: an
// open disc dropped on an icosphere and a small ball placed on it, started
// the way the part library starts them (a decal on the target, the part
// handed over before activation), accepted and undone; the drop tool's own
// value snapshots; the operations of the solid tool; and the tool manager
// rebuilding either tool on a new decal when undo or redo finds its decal
// gone.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Core/ToolManagerHistoryNodes.h"
#include "DropTestKit.h"
#include "EditTools/DropSolidPartTool.h"
#include "EditTools/DropTool.h"
#include "ObjectFrameCheck.h"
#include "Parts/MeshPaste.h"
#include "Parts/MeshPasteSolid.h"
#include "SceneGraph/DecalSO.h"

namespace fc {
namespace test {
namespace {

using Wm4::Vector3f;

/// The history nodes a tool emits, as "type:description".
struct NodeLog
{
    // The slot keeps the raw this pointer, so a log has to stay where it was built. A copied or
    // moved log would leave the slot writing into the first object.
    explicit NodeLog(Tool& tool)
    {
        m_Connection = tool.m_HistorySignal.Connect([this](std::shared_ptr<ToolHistoryNode> pNode) {
            vNodes.push_back(std::to_string(pNode->GetType()) + ":" + pNode->Describe());
        });
    }
    std::vector<std::string> vNodes;
    // Declared after vNodes, so it is destroyed before the vector that the slot writes to.
    xgm::ScopedSignalConnection m_Connection;
};

// ---- drop tool -----------------------------------------------------------------------------------

TEST(DropToolTest, AcceptPastesTheDiscAsOneUndoableChange)
{
    DropRig rig;
    const std::string before = rig.TargetState();
    // The accept is expected to add exactly one group, so the count is taken before the tool
    // starts.
    const size_t nGroupsBefore = Groups(rig.TargetMesh()).size();
    auto pTool = rig.StartDrop();
    // StartDrop casts what the manager returns, so null here means either a failed activation or a
    // tool of another type.
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetTypeName(), "DragDrop");
    // Checked ahead of the accept, so that a paste that cannot be computed shows up here and not
    // as a puzzling failure further down.
    EXPECT_TRUE(pTool->ComputeResultValid());

    rig.pManager->AcceptActiveTool();
    EXPECT_EQ(rig.pManager->GetActiveTool(), nullptr);
    EXPECT_TRUE(rig.pErrors->vReports.empty());
    // The target is closed and the disc is open. A disc that was added without being joined to the
    // target would leave its rim as open edges.
    EXPECT_EQ(rig.TargetMesh().CountOpenEdges(), 0u);
    EXPECT_EQ(Groups(rig.TargetMesh()).size(), nGroupsBefore + 1);
    const std::string after = rig.TargetState();
    EXPECT_NE(after, before);
    EXPECT_EQ(rig.AssertionReports(), "");

    // Undo gives back the mesh without re-entering the finished tool; redo
    // the paste.
    rig.pHistory->Undo(false);
    // The state string is compared as a whole: undo has to bring back the same content, not merely
    // the same triangle count.
    EXPECT_EQ(rig.TargetState(), before);
    // The cast lets this pass when no tool is active and also when a tool of another type is. It
    // rules out a revived drop tool and nothing else.
    EXPECT_EQ(std::dynamic_pointer_cast<DropTool>(rig.pManager->GetActiveTool()), nullptr);
    rig.pHistory->Redo(false);
    EXPECT_EQ(rig.TargetState(), after);
}

TEST(DropToolTest, APasteThatCannotBeMadeIsAPlainErrorAndChangesNothing)
{
    DropRig rig;
    // Taken before Start adds its decal, and compared once the failed accept has ended the tool.
    const auto before = ObjectContentStates(*rig.pScene);
    xgm::MeshPart empty;  // no surface, no boundary
    // Activation is expected to succeed even with nothing to paste: PartInitializer aborts when it
    // finds no decal, not when the part is empty. The error therefore belongs to the accept.
    ASSERT_NE(rig.Start(DropTool::TypeID, empty), nullptr);
    rig.pManager->AcceptActiveTool();
    EXPECT_EQ(rig.pManager->GetActiveTool(), nullptr);
    // Comparing the whole list also fails on a second report for the same accept.
    EXPECT_EQ(rig.pErrors->vReports, std::vector<std::string>{"fatal 0"});
    EXPECT_EQ(ObjectContentStates(*rig.pScene), before);
}

TEST(DropToolTest, UpdateDropAnswersValidityAndTheResultIDsAreTheGroupsTheDiscTakes)
{
    DropRig rig;
    const std::set<unsigned> groupsBefore = Groups(rig.TargetMesh());
    auto pTool = rig.StartDrop();
    ASSERT_NE(pTool, nullptr);
    // Differs from the 0.3 that Start gave the decal, so UpdateDrop has a changed input to work
    // on.
    pTool->SetRadius(0.25f);
    EXPECT_TRUE(pTool->UpdateDrop());
    std::vector<int> vIDs = {-7};  // appended after what the list holds
    pTool->GetResultIDs(vIDs);
    // Fatal on failure, because the slice below starts at begin() + 1 and the checks mean nothing
    // without at least one ID behind the -7.
    ASSERT_GE(vIDs.size(), 2u);
    EXPECT_EQ(vIDs.front(), -7);
    const std::vector<int> vResult(vIDs.begin() + 1, vIDs.end());
    EXPECT_TRUE(std::is_sorted(vResult.begin(), vResult.end()));
    // A set as large as the list proves there are no duplicates. Sorted and unique together allow
    // the direct comparison with a std::set further down.
    EXPECT_EQ(std::set<int>(vResult.begin(), vResult.end()).size(), vResult.size());

    rig.pManager->AcceptActiveTool();
    std::set<int> added;
    // The groups present now but not before the paste. The set yields them in ascending order,
    // which is the order the tool's own list was checked to have.
    for (unsigned nGroup : Groups(rig.TargetMesh())) {
        if (groupsBefore.count(nGroup) == 0) {
            added.insert(static_cast<int>(nGroup));
        }
    }
    EXPECT_EQ(std::vector<int>(added.begin(), added.end()), vResult) << "the groups the paste brought";

    // A part that cannot be pasted: not valid, and no IDs.
    DropRig empty;
    // Start is called directly because StartDrop would hand over a disc. A second rig keeps this
    // case apart from the target that was just changed.
    auto pEmpty = std::dynamic_pointer_cast<DropTool>(empty.Start(DropTool::TypeID, xgm::MeshPart()));
    ASSERT_NE(pEmpty, nullptr);
    EXPECT_FALSE(pEmpty->UpdateDrop());
    std::vector<int> vNone;
    pEmpty->GetResultIDs(vNone);
    EXPECT_TRUE(vNone.empty());
}

TEST(DropToolTest, ThreeScaleChangesInOneDragRecordOneBeginAndOneEndSnapshot)
{
    DropRig rig;
    auto pTool = rig.StartDrop();
    ASSERT_NE(pTool, nullptr);
    // Connected after activation, so the snapshot recorded while the tool starts is not in the
    // log.
    NodeLog log(*pTool);
    // The tool is reached through two interfaces that both have a SetScale, one for the drop and
    // one for the decal. The reference picks which of them is meant.
    IDragDrop& dragDrop = *pTool;
    dragDrop.SetScale(1.1f);
    dragDrop.SetScale(1.2f);
    dragDrop.SetScale(1.3f);
    // Ends the drag. The first setter opens the interaction with the "1:" node, the next two add
    // nothing, and this call closes it with the "0:" node.
    dragDrop.OnInteractionCompleted();
    EXPECT_EQ(log.vNodes, (std::vector<std::string>{"1:[DropTool - ParamsChanged]", "0:[DropTool - ParamsChanged]"}));
    // The value at its current value records nothing and keeps the result.
    log.vNodes.clear();
    // Computes a result first. Without one, the IsResultValid check below could not show whether
    // setting the same bend threw it away.
    EXPECT_TRUE(pTool->ComputeResultValid());
    dragDrop.SetBend(dragDrop.GetBend());
    dragDrop.OnInteractionCompleted();
    EXPECT_TRUE(log.vNodes.empty());
    EXPECT_TRUE(pTool->GetPaste().IsResultValid());
    // Create volume is stored only.
    dragDrop.SetCreateVolume(true);
    dragDrop.OnInteractionCompleted();
    EXPECT_TRUE(log.vNodes.empty());
    // The flag does reach the paste, although no snapshot was recorded for it.
    EXPECT_TRUE(pTool->GetPaste().GetCreateVolume());
    // The decal's scale is the decal's: the drop scale stays.
    IDecal& decal = *pTool;
    decal.SetScale(0.25f);
    // Still the last of the three drag values, while the 0.25 went to the decal's radius.
    EXPECT_FLOAT_EQ(dragDrop.GetScale(), 1.3f);
    EXPECT_FLOAT_EQ(rig.pDecal->GetRadius(), 0.25f);
}

TEST(DropToolTest, UndoRestoresTheTenValuesAndTheDeformerVectorButNotCreateVolume)
{
    DropRig rig;
    auto pTool = rig.StartDrop();
    ASSERT_NE(pTool, nullptr);
    IDragDrop& d = *pTool;
    // Ten values as floats in a fixed order, so that one comparison covers them. The list read
    // after the undo must keep this order, and the indices used for the defaults depend on it: 0
    // is the drop type, 2 flip, 3 bend, 7 scale, 8 falloff and 9 the tweak radius.
    const std::vector<float> vBefore = {float(d.GetDropType()), float(d.GetOptimize()), float(d.GetFlip()),
                                        d.GetBend(), d.GetOffset(), d.GetBulge(), d.GetSmoothRadius(),
                                        d.GetScale(), d.GetScaleFalloff(), d.GetTweakRadius()};
    // The defaults the values start from (the paste sets "optimize" itself).
    EXPECT_EQ((std::vector<float>{vBefore[0], vBefore[2], vBefore[3], vBefore[7], vBefore[8], vBefore[9]}),
              (std::vector<float>{0, 0, 2.0f, 1.0f, 0.5f, 1.0f}));
    // Set along with the other values on purpose: after the undo it is the one expected to be
    // still true.
    d.SetCreateVolume(true);
    d.SetDropType(1);
    // Toggled instead of set to a fixed value, since its starting value is not pinned by the test.
    // Either way it ends up different from vBefore[1].
    d.SetOptimize(!d.GetOptimize());
    d.SetFlip(true);
    d.SetBend(3.0f);
    d.SetOffset(0.1f);
    d.SetBulge(10.0f);
    d.SetSmoothRadius(0.2f);
    d.SetScale(1.5f);
    d.SetScaleFalloff(0.7f);
    // The tweak radius goes in through the parameter set, and GetTweakRadius below shows that the
    // value arrives in the tool.
    ASSERT_TRUE(pTool->GetParameterSet()->SetFloatValue(IDragDrop::kTweakRadius, 1.25f));
    d.SetOrientation(0.1f, 0.2f, 0.3f);
    // Closes the interaction, so the changes above form one step and the single Undo takes them
    // back together.
    d.OnInteractionCompleted();
    EXPECT_FLOAT_EQ(d.GetTweakRadius(), 1.25f);

    rig.pHistory->Undo(false);
    // The same tool object must still be active. The undo stepped back over the values, not over
    // the activation.
    ASSERT_EQ(rig.pManager->GetActiveTool(), pTool);
    const std::vector<float> vAfterUndo = {float(d.GetDropType()), float(d.GetOptimize()), float(d.GetFlip()),
                                           d.GetBend(), d.GetOffset(), d.GetBulge(), d.GetSmoothRadius(),
                                           d.GetScale(), d.GetScaleFalloff(), d.GetTweakRadius()};
    EXPECT_EQ(vAfterUndo, vBefore);
    // Started at 1, so that a call that leaves its outputs untouched fails the comparison with
    // zeros.
    float a = 1, b = 1, c = 1;
    pTool->GetDeformerVector(a, b, c);
    EXPECT_EQ((std::vector<float>{a, b, c}), (std::vector<float>{0, 0, 0}));
    EXPECT_TRUE(d.GetCreateVolume());

    rig.pHistory->Redo(false);
    EXPECT_EQ(d.GetDropType(), 1);
    EXPECT_FLOAT_EQ(d.GetTweakRadius(), 1.25f);
    pTool->GetDeformerVector(a, b, c);
    EXPECT_EQ((std::vector<float>{a, b, c}), (std::vector<float>{0.1f, 0.2f, 0.3f}));
}

TEST(DropToolTest, ADeformTypeOtherThanZeroOrOneIsNotPassedOn)
{
    DropRig rig;
    auto pTool = rig.StartDrop();
    ASSERT_NE(pTool, nullptr);
    // Both the paste and the tool keep the 0 they started with. The value is dropped, not clamped
    // to 1.
    pTool->SetDropType(7);
    EXPECT_EQ(pTool->GetPaste().GetDeformType(), 0);
    EXPECT_EQ(pTool->GetDropType(), 0);
}

struct SelectionCase
{
    // Becomes the suffix of the generated test name, so googletest needs it to be unique within
    // the suite and free of spaces and punctuation.
    const char* pName;
    int nType;
    bool bDecalFirst;
    bool bThird;
};

class DropSelectionTest : public ::testing::TestWithParam<SelectionCase>
{
};

TEST_P(DropSelectionTest, OnlyAMeshThenADecalBuildsATool)
{
    const SelectionCase& c = GetParam();
    DropRig rig;
    // The decal is made here and not through rig.Start, which passes the target and the decal in
    // the accepted order and number.
    auto pDecal = rig.pScene->AddDecalSO(rig.pTarget, false);
    ShellToolBuilder::ObjectList vObjects = {rig.pTarget, pDecal};
    if (c.bDecalFirst) {
        std::swap(vObjects[0], vObjects[1]);
    }
    if (c.bThird) {
        // Centred at x = 3 with radius 0.5, it spans 2.5 to 3.5 and stays clear of the unit ball.
        vObjects.push_back(rig.AddSelected(MakeIcosphereObject(1, 0.5f, Vector3f(3, 0, 0))));
    }
    // No initializer is passed, so a null result cannot come from PartInitializer aborting. It has
    // to come from the selection being turned down.
    EXPECT_EQ(rig.pManager->ActivateTool(static_cast<unsigned int>(c.nType), vObjects, nullptr, nullptr, false),
              nullptr);
}

INSTANTIATE_TEST_SUITE_P(Selections, DropSelectionTest,
                         ::testing::Values(SelectionCase{"DropDecalFirst", DropTool::TypeID, true, false},
                                           SelectionCase{"DropThreeObjects", DropTool::TypeID, false, true},
                                           SelectionCase{"SolidDecalFirst", DropSolidPartTool::TypeID, true, false},
                                           SelectionCase{"SolidThreeObjects", DropSolidPartTool::TypeID, false, true}),
                         [](const ::testing::TestParamInfo<SelectionCase>& info) { return info.param.pName; });

struct DecalChangeCase
{
    const char* pName;
    std::function<void(DecalSO&)> change;
    // True when the change is expected to invalidate the paste's meshes as well as its result.
    bool bRegionRedone;
};

class DropDecalChangeTest : public ::testing::TestWithParam<DecalChangeCase>
{
};

TEST_P(DropDecalChangeTest, OnlyAPlacementChangeRedoesTheWholeRegion)
{
    const DecalChangeCase& c = GetParam();
    DropRig rig;
    auto pTool = rig.StartDrop();
    ASSERT_NE(pTool, nullptr);
    // The result and the meshes must be valid before the change, or the checks after it would pass
    // without the change having done anything.
    ASSERT_TRUE(pTool->ComputeResultValid());
    ASSERT_TRUE(pTool->GetPaste().AreMeshesValid());
    int nChanged = 0;
    // The slot counts into a local by reference. The connection is declared after that counter, so
    // it is destroyed first.
    xgm::ScopedSignalConnection connection =
        pTool->m_ToolChangedSignal.Connect([&nChanged](std::shared_ptr<Tool>) { ++nChanged; });
    c.change(*rig.pDecal);
    EXPECT_EQ(nChanged, 1);
    EXPECT_FALSE(pTool->GetPaste().IsResultValid());
    // The result is dropped in all three cases. What tells them apart is the meshes: a move or a
    // new radius invalidates them, while the plain notification leaves them valid for reuse.
    EXPECT_EQ(pTool->GetPaste().AreMeshesValid(), !c.bRegionRedone);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, DropDecalChangeTest,
    ::testing::Values(DecalChangeCase{"Move", [](DecalSO& d) { d.MoveTo(Vector3f(0.1f, 0.0f, 1.0f)); }, true},
                      DecalChangeCase{"Resize", [](DecalSO& d) { d.SetRadius(0.4f); }, true},
                      DecalChangeCase{"OtherChange", [](DecalSO& d) { d.NotifyChanged(1); }, false}),
    [](const ::testing::TestParamInfo<DecalChangeCase>& info) { return info.param.pName; });

// ---- drop-solid-part tool ------------------------------------------------------------------------

TEST(DropSolidPartToolTest, AppendAddsTheBallAsAShellOfItsOwn)
{
    DropRig rig;
    const std::string before = rig.TargetState();
    const unsigned nTriangles = rig.TargetMesh().GetTriangleCount();
    auto pTool = rig.StartSolid();
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetTypeName(), "DragDropSolid");
    EXPECT_EQ(pTool->GetOperationType(), 0);
    rig.pManager->AcceptActiveTool();
    EXPECT_TRUE(rig.pErrors->vReports.empty());
    // Appending keeps the triangles of both meshes, so the counts add up exactly. The local pTool
    // keeps the finished tool alive, so its part can still be read after the accept.
    EXPECT_EQ(rig.TargetMesh().GetTriangleCount(), nTriangles + pTool->GetPartDefinition().Mesh().GetTriangleCount());
    EXPECT_EQ(rig.TargetMesh().CountOpenEdges(), 0u);
    rig.pHistory->Undo(false);
    EXPECT_EQ(rig.TargetState(), before);
}

TEST(DropSolidPartToolTest, NewObjectsTakeTheFirstFreeNumberAndStayUnselected)
{
    DropRig rig;
    auto pFirst = rig.AddSelected(MakeIcosphereObject(1, 0.2f, Vector3f(3, 0, 0)));
    // Takes number 1, so the first free name is number 2.
    rig.pScene->SetObjectName(pFirst, L"Dropped Part 1", true);
    rig.pScene->ClearSelection();
    rig.pScene->SelectObject(rig.pTarget, false, false);
    const auto targetBefore = ObjectContentStates(*rig.pScene).at(rig.pTarget->GetID());
    // The second round builds on the first: nothing is undone in between, so "Dropped Part 2" is
    // still in the scene and the next name must be 3.
    for (const wchar_t* pExpected : {L"Dropped Part 2", L"Dropped Part 3"}) {
        auto pTool = rig.StartSolid();
        ASSERT_NE(pTool, nullptr);
        // Set again in each round, because a newly started tool begins with operation 0, which
        // appends to the target.
        pTool->SetOperationType(1);
        rig.pManager->AcceptActiveTool();
        EXPECT_TRUE(rig.pErrors->vReports.empty());
        const auto pMade = std::dynamic_pointer_cast<MeshSO>(rig.pScene->FindObjectByName(pExpected));
        ASSERT_NE(pMade, nullptr);
        EXPECT_FALSE(pMade->IsSelected());
        EXPECT_EQ(pMade->GetSurface()->GetMesh()->GetTriangleCount(),
                  pTool->GetPartDefinition().Mesh().GetTriangleCount());
        EXPECT_TRUE(fc::test::FrameAtBoundsCentre(*pMade));
        // With operation 1 the part becomes an object of its own, so the target must keep its
        // content through both rounds.
        EXPECT_EQ(ObjectContentStates(*rig.pScene).at(rig.pTarget->GetID()), targetBefore);
    }
}

struct BooleanCase
{
    const char* pName;
    int nOperation;
    double dVolumeSign;  // +1: the target grows, -1: it shrinks
};

class DropSolidBooleanTest : public ::testing::TestWithParam<BooleanCase>
{
};

TEST_P(DropSolidBooleanTest, UnionAndDifferenceChangeTheTargetsVolume)
{
    const BooleanCase& c = GetParam();
    DropRig rig;
    // A signed volume is meaningful for a closed mesh, which is why the open edges are counted
    // after the operation too.
    const double dBefore = SignedVolume(rig.TargetMesh());
    const std::string before = rig.TargetState();
    auto pTool = rig.StartSolid(0.3f);
    ASSERT_NE(pTool, nullptr);
    pTool->SetOperationType(c.nOperation);
    rig.pManager->AcceptActiveTool();
    EXPECT_TRUE(rig.pErrors->vReports.empty());
    const double dAfter = SignedVolume(rig.TargetMesh());
    // The sign turns both cases into one "greater than" check. For scale, a ball of radius 0.3 has
    // a volume of about 0.113, so 0.01 asks for roughly a tenth of it and is well above rounding
    // noise.
    EXPECT_GT(c.dVolumeSign * (dAfter - dBefore), 0.01) << dBefore << " -> " << dAfter;
    EXPECT_EQ(rig.TargetMesh().CountOpenEdges(), 0u);
    rig.pHistory->Undo(false);
    EXPECT_EQ(rig.TargetState(), before);
}

INSTANTIATE_TEST_SUITE_P(Operations, DropSolidBooleanTest,
                         ::testing::Values(BooleanCase{"Union", 2, 1.0}, BooleanCase{"Difference", 3, -1.0}),
                         [](const ::testing::TestParamInfo<BooleanCase>& info) { return info.param.pName; });

TEST(DropSolidPartToolTest, AFailedBooleanIsReportedAndNeverAppendsInstead)
{
    DropRig rig;
    const auto before = ObjectContentStates(*rig.pScene);
    auto pTool = rig.StartSolid(0.3f);
    ASSERT_NE(pTool, nullptr);
    pTool->SetOperationType(3);
    // Lifted far off the surface: the ball no longer meets the target.
    pTool->SetOffset(10.0f);
    rig.pManager->AcceptActiveTool();
    EXPECT_EQ(rig.pManager->GetActiveTool(), nullptr);
    EXPECT_EQ(rig.pErrors->vReports, std::vector<std::string>{"fatal 1"});
    // Covers the scene's objects, not just the target, so a part left behind as a separate mesh
    // would also be noticed.
    EXPECT_EQ(ObjectContentStates(*rig.pScene), before);
}

TEST(DropSolidPartToolTest, ARadiusOfZeroIsStoredAsTheSmallestRadius)
{
    DropRig rig;
    auto pTool = rig.StartSolid(0.3f);
    ASSERT_NE(pTool, nullptr);
    pTool->SetRadius(0.0f);
    EXPECT_FLOAT_EQ(pTool->GetRadius(), 0.00001f);
    // The paste scale is the stored radius divided by the reference size. The lower limit keeps
    // that scale above zero: with a reference size of 0.6 it would be about 0.0000167.
    EXPECT_FLOAT_EQ(pTool->GetPaste().GetScale(), 0.00001f / pTool->GetReferenceSize());
}

TEST(DropSolidPartToolTest, ReactivationStartsFromAppendAndThePartsOwnSize)
{
    DropRig rig;
    auto pTool = rig.StartSolid(0.3f);
    ASSERT_NE(pTool, nullptr);
    const float fOwnSize = pTool->GetRadius();
    // A ball built with radius 0.3 reports 0.6, its full width, so for this tool the "radius" that
    // comes from the part is a diameter.
    EXPECT_NEAR(fOwnSize, 0.6f, 1e-4f);
    // Four values are moved off their defaults, so that a value carried over into the next
    // activation would be seen.
    pTool->SetOperationType(2);
    pTool->SetRadius(0.1f);
    pTool->SetFlip(true);
    pTool->SetOffset(0.2f);
    rig.pManager->CancelActiveTool();
    auto pAgain = rig.StartSolid(0.3f);
    ASSERT_NE(pAgain, nullptr);
    EXPECT_EQ(pAgain->GetOperationType(), 0);
    EXPECT_FLOAT_EQ(pAgain->GetRadius(), fOwnSize);
    EXPECT_FALSE(pAgain->GetFlip());
    EXPECT_FLOAT_EQ(pAgain->GetOffset(), 0.0f);
}

TEST(DropSolidPartToolTest, InitialFrameXTurnsTheDecalEvenWhileInactive)
{
    DropRig rig;
    auto pTool = rig.StartSolid();
    ASSERT_NE(pTool, nullptr);
    // The cancel is expected to take the rig's decal out of the scene, so a new one is added for
    // the idle tool.
    rig.pManager->CancelActiveTool();
    auto pDecal = rig.pScene->AddDecalSO(rig.pTarget, false);
    DropSolidPartTool idle;
    // Initialized by hand and not started through the manager, so the tool has its target and
    // decal but is not active.
    idle.Initialize(rig.pTarget, pDecal);
    // Kept as a copy, since the decal's frame is about to change.
    const Vector3f vBefore = pDecal->GetFrame().GetAxisX();
    idle.SetInitialFrameX(Vector3f(-vBefore.X(), -vBefore.Y(), -vBefore.Z()));
    // The requested axis is the old one negated, a half turn. For unit vectors the dot product
    // goes from 1 to -1, and -0.99 leaves room for rounding.
    EXPECT_LT(pDecal->GetFrame().GetAxisX().Dot(vBefore), -0.99f);
    idle.Shutdown();
}

// ---- rebuilding on a new decal ---------------------------------------------------------------------

// The drop tool's activation ends in an update snapshot of type 0, which
// closes the interaction: undo of a cancel gives the tool back on its decal.
// The solid tool records nothing of the kind, so its activation and cancel
// are one step, as for the other tools.
struct CancelCase
{
    const char* pName;
    int nType;
    bool bToolComesBack;
};

class DropCancelTest : public ::testing::TestWithParam<CancelCase>
{
};

TEST_P(DropCancelTest, UndoOfACancel)
{
    const CancelCase& c = GetParam();
    DropRig rig;
    const std::string before = rig.TargetState();
    // Both branches are cast to the base pointer because the conditional operator needs one common
    // type.
    const std::shared_ptr<Tool> pTool = c.nType == DropTool::TypeID ? std::static_pointer_cast<Tool>(rig.StartDrop())
                                                                    : std::static_pointer_cast<Tool>(rig.StartSolid());
    ASSERT_NE(pTool, nullptr);
    rig.pManager->CancelActiveTool();
    EXPECT_EQ(rig.pManager->GetActiveTool(), nullptr);
    // Looked up by ID because rig.pDecal keeps the object alive even after it has left the scene.
    EXPECT_EQ(rig.pScene->FindObjectByID(rig.pDecal->GetID()), nullptr);
    EXPECT_EQ(rig.TargetState(), before);
    rig.pHistory->Undo(false);
    const std::shared_ptr<Tool> pBack = rig.pManager->GetActiveTool();
    // The drop tool must come back and the solid tool must not, as the table says. The decal check
    // below follows the same flag.
    EXPECT_EQ(pBack != nullptr, c.bToolComesBack);
    if (pBack != nullptr) {
        EXPECT_EQ(pBack->GetType(), c.nType);
    }
    EXPECT_EQ(rig.pScene->FindObjectByID(rig.pDecal->GetID()) != nullptr, c.bToolComesBack);
    EXPECT_EQ(rig.TargetState(), before);
    rig.pHistory->Redo(false);
    // Holds for both types: redo either cancels the revived drop tool again or repeats activation
    // and cancel as one step.
    EXPECT_EQ(rig.pManager->GetActiveTool(), nullptr);
    EXPECT_EQ(rig.TargetState(), before);
}

INSTANTIATE_TEST_SUITE_P(Types, DropCancelTest,
                         ::testing::Values(CancelCase{"Drop", DropTool::TypeID, true},
                                           CancelCase{"Solid", DropSolidPartTool::TypeID, false}),
                         [](const ::testing::TestParamInfo<CancelCase>& info) { return info.param.pName; });

struct RestoreCase
{
    const char* pName;
    int nType;
    bool bPushed;     // redo of a push, else undo of a pop
    bool bExtraObject; // a second object is found beside the target
    bool bRebuilt;
};

class DropRestoreTest : public ::testing::TestWithParam<RestoreCase>
{
};

TEST_P(DropRestoreTest, AToolWhoseDecalIsGoneIsRebuiltOnANewUnselectedDecal)
{
    const RestoreCase& c = GetParam();
    DropRig rig;
    std::vector<int32_t> vIDs = {rig.pTarget->GetID()};
    if (c.bExtraObject) {
        vIDs.push_back(rig.AddSelected(MakeIcosphereObject(1, 0.5f, Vector3f(3, 0, 0)))->GetID());
    }
    // The target comes first and the decal last, the order in which Start activates. The ID is
    // assumed to be unused, so the lookup of the decal finds nothing.
    vIDs.push_back(rig.pTarget->GetID() + 1000);  // the decal that is gone
    // Counted after the extra object was added, so that a difference later on can only come from
    // the rebuild.
    const size_t nObjects = rig.pScene->GetObjects().size();
    // The node is built by hand and given straight to the manager, which tests its handling
    // without a history around it.
    auto pNode = std::make_shared<ToolStackChangeHistoryNode>(c.bPushed, false, c.nType, vIDs);
    if (c.bPushed) {
        rig.pManager->RedoToolAction(pNode);
    } else {
        rig.pManager->UndoToolAction(pNode);
    }
    ToolManager::ToolList vStack;
    // Read from the stack and not through GetActiveTool, because a rebuilt tool is on the stack
    // but not active yet.
    rig.pManager->GetToolStack(vStack, false);
    if (!c.bRebuilt) {
        EXPECT_TRUE(vStack.empty());
        // When nothing is rebuilt, no stray decal may remain in the scene either.
        EXPECT_EQ(rig.pScene->GetObjects().size(), nObjects);
        return;
    }
    // Fatal on failure, because front() on an empty list is undefined.
    ASSERT_EQ(vStack.size(), 1u);
    const std::shared_ptr<Tool> pTool = vStack.front();
    EXPECT_EQ(pTool->GetType(), c.nType);
    EXPECT_FALSE(pTool->IsActive()) << "the activation node that follows activates it";
    std::shared_ptr<DecalSO> pDecal;
    if (auto pDrop = std::dynamic_pointer_cast<DropTool>(pTool)) {
        pDecal = pDrop->GetDecal();
        EXPECT_EQ(pDrop->GetTargetSO(), rig.pTarget);
    } else if (auto pSolid = std::dynamic_pointer_cast<DropSolidPartTool>(pTool)) {
        pDecal = pSolid->GetDecal();
        EXPECT_EQ(pSolid->GetTargetSO(), rig.pTarget);
    }
    ASSERT_NE(pDecal, nullptr);
    // The decal must be in the scene and not merely held by the tool.
    EXPECT_EQ(rig.pScene->FindObjectByID(pDecal->GetID()), pDecal);
    EXPECT_FALSE(pDecal->IsSelected());
    EXPECT_EQ(pDecal->GetTarget(), rig.pTarget);
    EXPECT_EQ(rig.pScene->GetObjects().size(), nObjects + 1);
}

// The first four rows rebuild both tool types in both directions. In the last two the decal is
// missing as well, but either two objects are found or the tool type is a different one, and
// nothing may be built.
INSTANTIATE_TEST_SUITE_P(
    Nodes, DropRestoreTest,
    ::testing::Values(RestoreCase{"DropUndoOfPop", DropTool::TypeID, false, false, true},
                      RestoreCase{"DropRedoOfPush", DropTool::TypeID, true, false, true},
                      RestoreCase{"SolidUndoOfPop", DropSolidPartTool::TypeID, false, false, true},
                      RestoreCase{"SolidRedoOfPush", DropSolidPartTool::TypeID, true, false, true},
                      RestoreCase{"DropTwoObjectsFound", DropTool::TypeID, false, true, false},
                      RestoreCase{"OtherToolNotRebuilt", FlipNormalsTool::TypeID, false, false, false}),
    [](const ::testing::TestParamInfo<RestoreCase>& info) { return info.param.pName; });

}  // namespace
}  // namespace test
}  // namespace fc
