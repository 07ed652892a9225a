// The action history's stepping rules, limits, compaction and diagnostics,
// against a fake tool manager and scene.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "Core/ActionHistory.h"
#include "Core/ToolTypeIds.h"
#include "HistoryTestUtil.h"
#include "platform/DebugOutput.h"

namespace fc {
namespace test {
namespace {

// The two tool types take different paths through a tool-skipping undo. With face selection
// active, its selection change ends the undo, while under the other type the same change is passed
// over.
constexpr int32_t kSelectionTool = ToolTypeId::FaceSelection;
constexpr int32_t kOtherTool = ToolTypeId::Offset;

// Lets a braced list of entries stand inside the EXPECT_EQ macro. The preprocessor would split a
// bare braced list at its commas, and template deduction cannot take one; the parentheses and the
// named type of this call solve both.
std::vector<Applied> Log(std::initializer_list<Applied> entries) { return std::vector<Applied>(entries); }

TEST(ActionHistoryTest, NewHistoryHoldsOneGuardAndStepsNowhere)
{
    HistoryRig rig;
    // ASSERT and not EXPECT, because the lines below dereference entry 0 and must not run on an
    // empty history.
    ASSERT_EQ(1u, rig.pHistory->GetSize());
    EXPECT_EQ(0u, rig.pHistory->GetPosition());
    EXPECT_EQ(ControlAction, rig.pHistory->GetEntry(0)->GetKind());
    EXPECT_EQ("[InteractionGuard]", rig.pHistory->GetEntry(0)->GetNode()->Describe());
    EXPECT_EQ(InteractionState, rig.pHistory->GetEntry(0)->GetNode()->GetType());

    // With one entry and position 0 there is nothing behind or ahead, so these five calls must
    // leave size, position and the targets untouched, with and without tool skipping.
    rig.pHistory->Undo(false);
    rig.pHistory->Redo(false);
    rig.pHistory->StepBackward();
    rig.pHistory->Undo(true);
    rig.pHistory->Redo(true);
    EXPECT_EQ(1u, rig.pHistory->GetSize());
    EXPECT_EQ(0u, rig.pHistory->GetPosition());
    EXPECT_TRUE(rig.pTarget->vLog.empty());
}

// Indexes are guard 0, A 1, guard 2, and the position is the index of the entry the history stands
// on. Undo leaves guard 2, reverts A and comes to rest on guard 0. Redo applies A and moves on to
// guard 2, so both directions end on a guard.
TEST(ActionHistoryTest, UndoOfOneSceneActionEndsAtZeroAndRedoAtTwo)
{
    HistoryRig rig;
    rig.Scene("A", 1, 5);
    rig.Guard();
    ASSERT_EQ(2u, rig.pHistory->GetPosition());

    rig.pHistory->Undo(false);
    EXPECT_EQ(0u, rig.pHistory->GetPosition());
    EXPECT_EQ(0, rig.model.mCells[1]);
    rig.pHistory->Redo(false);
    EXPECT_EQ(2u, rig.pHistory->GetPosition());
    EXPECT_EQ(5, rig.model.mCells[1]);
    EXPECT_EQ(Log({{"A", false}, {"A", true}}), rig.pTarget->vLog);
    EXPECT_EQ(0, rig.pTarget->nAppliedOutsideUndoRedo);
    EXPECT_FALSE(rig.pHistory->IsInUndoRedo());
}

// Before the undo the list is guard 0, A 1, guard 2, B 3, guard 4. Undo rests on 2, so pushing C
// first removes indexes 3 and 4 and then takes index 3 itself, which gives size 4 and position 3.
TEST(ActionHistoryTest, PushInTheMiddleDropsTheRedoPart)
{
    HistoryRig rig;
    rig.Scene("A", 1, 1);
    rig.Guard();
    rig.Scene("B", 2, 2, 4096);
    rig.Guard();
    rig.pHistory->Undo(false);
    ASSERT_EQ(2u, rig.pHistory->GetPosition());
    ASSERT_TRUE(rig.pHistory->CanRedo());

    rig.Scene("C", 3, 3, 1024);
    EXPECT_EQ(4u, rig.pHistory->GetSize());
    // The total must be reduced by each dropped entry: B's 4096 bytes go, and C's 1024 are all
    // that is counted.
    EXPECT_EQ(3u, rig.pHistory->GetPosition());
    EXPECT_EQ("C", rig.pHistory->GetEntry(3)->GetNode()->Describe());
    EXPECT_FALSE(rig.pHistory->CanRedo());
    // B's bytes left with it.
    EXPECT_EQ(1024u, rig.pHistory->GetTotalBytes());

    // C is now the last entry, so this redo has nothing to apply. B must not come back.
    rig.pTarget->vLog.clear();
    rig.pHistory->Redo(false);
    EXPECT_TRUE(rig.pTarget->vLog.empty());
    EXPECT_EQ(3u, rig.pHistory->GetPosition());
}

// The list is guard 0, A 1, guard 2, B 3 and guards 4 to 6. A guard ends an undo only after an
// entry has been reverted, so undo walks over 6, 5 and 4, reverts B and stops at guard 2. If it
// stopped at the first guard, it would seem to do nothing.
TEST(ActionHistoryTest, UndoCrossesGuardsUntilSomethingWasUndone)
{
    HistoryRig rig;
    rig.Scene("A", 1, 1);
    rig.Guard();
    rig.Scene("B", 1, 2);
    rig.Guard();
    rig.Guard();
    rig.Guard();

    rig.pHistory->Undo(false);
    EXPECT_EQ(2u, rig.pHistory->GetPosition());
    EXPECT_EQ(1, rig.model.mCells[1]);
    EXPECT_EQ(Log({{"B", false}}), rig.pTarget->vLog);
}

// With no guard between them, entries 1 to 3 are one step, whether they belong to a tool or the
// scene. Undo reverts them newest first and redo applies them oldest first; the order matters
// because a later change may build on an earlier one.
TEST(ActionHistoryTest, SeveralApplicationNodesFormOneInteraction)
{
    HistoryRig rig;
    rig.Scene("A", 1, 1);
    rig.ToolNode("T", ApplicationState, 2, 1);
    rig.Scene("B", 3, 1);
    rig.Guard();

    rig.pHistory->Undo(false);
    EXPECT_EQ(0u, rig.pHistory->GetPosition());
    EXPECT_EQ(Log({{"B", false}, {"T", false}, {"A", false}}), rig.pTarget->vLog);
    rig.pTarget->vLog.clear();
    rig.pHistory->Redo(false);
    EXPECT_EQ(4u, rig.pHistory->GetPosition());
    EXPECT_EQ(Log({{"A", true}, {"T", true}, {"B", true}}), rig.pTarget->vLog);
}

// Guard, S, guard with S a selection change of the active face-selection
// tool: the undo reverts S, and the redo re-applies exactly that, so S is in
// effect again.
TEST(ActionHistoryTest, RedoReappliesTheSelectionChangeThatUndoReverted)
{
    HistoryRig rig;
    // Sets the tool in the model directly instead of through Activate, so no activation entry is
    // recorded. That keeps S at index 1 and the closing guard at index 2.
    rig.model.tool = ActiveTool{true, kSelectionTool, false};
    rig.ToolNode("S", InteractionState, 7, 1);
    rig.Guard();
    ASSERT_EQ(2u, rig.pHistory->GetPosition());

    rig.pHistory->Undo(false);
    EXPECT_EQ(0u, rig.pHistory->GetPosition());
    EXPECT_EQ(0, rig.model.mCells[7]);
    rig.pHistory->Redo(false);
    EXPECT_EQ(2u, rig.pHistory->GetPosition());
    EXPECT_EQ(1, rig.model.mCells[7]);
    // The second round shows that the redo left the entry and the position fit for another undo,
    // with the same result as the first time.
    rig.pHistory->Undo(false);
    EXPECT_EQ(0, rig.model.mCells[7]);
    rig.pHistory->Redo(false);
    EXPECT_EQ(1, rig.model.mCells[7]);
    EXPECT_EQ(Log({{"S", false}, {"S", true}, {"S", false}, {"S", true}}), rig.pTarget->vLog);
}

// All three nodes write cell 1 and no guard separates them, yet one undo takes back just one. An
// InteractionState node ends the step by itself, unlike a run of ApplicationState nodes. From
// position 3 the cell goes 3, 2, 1, and two redos bring it to 3 again.
TEST(ActionHistoryTest, SelectionChangesInARowAreUndoneOneAtATime)
{
    HistoryRig rig;
    rig.ToolNode("S1", InteractionState, 1, 1);
    rig.ToolNode("S2", InteractionState, 1, 2);
    rig.ToolNode("S3", InteractionState, 1, 3);

    rig.pHistory->Undo(false);
    EXPECT_EQ(2, rig.model.mCells[1]);
    EXPECT_EQ(2u, rig.pHistory->GetPosition());
    rig.pHistory->Undo(false);
    EXPECT_EQ(1, rig.model.mCells[1]);
    rig.pHistory->Redo(false);
    EXPECT_EQ(2, rig.model.mCells[1]);
    rig.pHistory->Redo(false);
    EXPECT_EQ(3, rig.model.mCells[1]);
    EXPECT_EQ(3u, rig.pHistory->GetPosition());
}

// The skip-tools rules. The fixture for each case records the same interactions
// (two scene edits, then tool edits) under a given active tool.
struct SkipToolsCase
{
    // Becomes the test's name suffix, so it has to be unique and made of letters and digits.
    const char* pName;
    bool bToolActive;
    // Has an effect only when bToolActive is set; likewise bTransient.
    int32_t nToolType;
    bool bTransient;
    bool bSkipTools;
    // Names in the order they are reverted, newest first.
    std::vector<Applied> undone;  // by the first undo
    uint32_t nPositionAfterUndo;
};

// Carries no state of its own; the test body builds a new rig for each case, so one case cannot
// affect another.
class SkipToolsTest : public ::testing::TestWithParam<SkipToolsCase>
{
};

// The trailing numbers are the indexes of the entries, with the initial guard at 0. The expected
// positions refer to them: 8, 6 and 4 are the guards directly before P, S and Sc2.
TEST_P(SkipToolsTest, FirstUndoStopsWhereTheRulesSay)
{
    const SkipToolsCase& c = GetParam();
    HistoryRig rig;
    rig.Scene("Sc1", 1, 1);                         // 1
    rig.Guard();                                    // 2
    if (c.bToolActive) {
        rig.Activate(c.nToolType, c.bTransient);    // 3
    } else {
        // Fills index 3 when no tool is started, so that the later entries keep their indexes and
        // the cases can share their expected positions.
        rig.Scene("Sc0", 9, 9);                     // 3
    }
    rig.Guard();                                    // 4
    rig.Scene("Sc2", 2, 1);                         // 5
    rig.Guard();                                    // 6
    rig.ToolNode("S", InteractionState, 3, 1);      // 7: a selection change
    rig.Guard();                                    // 8
    rig.ToolNode("P", ApplicationState, 4, 1);      // 9: another tool edit
    rig.Guard();                                    // 10
    // A copy of the whole model, so that the comparison after the redo covers the cells and the
    // active tool together.
    const Model after = rig.model;
    // Start from an empty log, so that the comparison sees just what the undo applies.
    rig.pTarget->vLog.clear();

    rig.pHistory->Undo(c.bSkipTools);
    EXPECT_EQ(c.undone, rig.pTarget->vLog);
    EXPECT_EQ(c.nPositionAfterUndo, rig.pHistory->GetPosition());

    // Whatever one undo reverted, one redo applies again.
    rig.pHistory->Redo(c.bSkipTools);
    EXPECT_TRUE(rig.model == after);
    EXPECT_EQ(10u, rig.pHistory->GetPosition());
}

// Without skipping, the undo reverts P and stops at guard 8. With skipping it also reverts S and
// crosses guards 8 and 6 until Sc2, a scene edit, is reverted, and stops at guard 4. With a
// non-transient face-selection tool active, S itself ends the undo at guard 6.
INSTANTIATE_TEST_SUITE_P(
    Rules, SkipToolsTest,
    ::testing::Values(
        SkipToolsCase{"NoSkipStopsAfterTheLastToolEdit", true, kOtherTool, false, false, {{"P", false}}, 8},
        SkipToolsCase{"SkipPassesToolEditsAndGuardsToTheLastSceneEdit", true, kOtherTool, false, true,
                      {{"P", false}, {"S", false}, {"Sc2", false}}, 4},
        SkipToolsCase{"SkipWithoutAToolStillPassesToolEdits", false, 0, false, true,
                      {{"P", false}, {"S", false}, {"Sc2", false}}, 4},
        SkipToolsCase{"SkipWithTheSelectionToolStopsOnItsSelectionChange", true, kSelectionTool, false, true,
                      {{"P", false}, {"S", false}}, 6},
        SkipToolsCase{"SkipWithATransientToolPassesToolEdits", true, kOtherTool, true, true,
                      {{"P", false}, {"S", false}, {"Sc2", false}}, 4}),
    [](const ::testing::TestParamInfo<SkipToolsCase>& info) { return std::string(info.param.pName); });

// Undoing a tool's activation ends the skip: the guard before it stops the undo.
TEST(ActionHistoryTest, SkipToolsUndoStopsOnceTheToolIsNoLongerActive)
{
    HistoryRig rig;
    rig.Scene("Sc1", 1, 1);
    rig.Guard();
    rig.Activate(kOtherTool, false);
    rig.ToolNode("P", ApplicationState, 2, 1);
    rig.Guard();
    rig.ToolNode("Q", ApplicationState, 2, 2);
    rig.Guard();
    rig.pTarget->vLog.clear();

    rig.pHistory->Undo(true);
    EXPECT_EQ(Log({{"Q", false}, {"P", false}, {"[Tool activated]", false}, {"Sc1", false}}), rig.pTarget->vLog);
    EXPECT_EQ(0u, rig.pHistory->GetPosition());
    EXPECT_FALSE(rig.model.tool.bActive);
}

// StepBackward reverts a single entry and pays no heed to guards or grouping: position 2 to 1
// reverts B, 1 to 0 reverts A. The third call finds position 0 and does nothing.
TEST(ActionHistoryTest, StepBackwardUndoesTheEntryAtThePosition)
{
    HistoryRig rig;
    rig.Scene("A", 1, 1);
    rig.Scene("B", 1, 2);
    rig.pHistory->StepBackward();
    EXPECT_EQ(1u, rig.pHistory->GetPosition());
    EXPECT_EQ(1, rig.model.mCells[1]);
    rig.pHistory->StepBackward();
    EXPECT_EQ(0u, rig.pHistory->GetPosition());
    EXPECT_EQ(0, rig.model.mCells[1]);
    rig.pHistory->StepBackward();
    EXPECT_EQ(Log({{"B", false}, {"A", false}}), rig.pTarget->vLog);
    // Each redo re-applies what one step backward reverted.
    rig.pHistory->Redo(false);
    EXPECT_EQ(1, rig.model.mCells[1]);
    EXPECT_EQ(1u, rig.pHistory->GetPosition());
    rig.pHistory->Redo(false);
    EXPECT_EQ(2, rig.model.mCells[1]);
}

// Clear also removes the initial guard, so B lands at index 0. Entry 0 is the floor that undo and
// StepBackward never revert, which is why a usable history needs a guard there first.
TEST(ActionHistoryTest, ANodePushedOntoAClearedHistoryCannotBeUndone)
{
    HistoryRig rig;
    rig.Scene("A", 1, 1, 2048);
    rig.pHistory->Clear();
    EXPECT_EQ(0u, rig.pHistory->GetSize());
    EXPECT_EQ(0u, rig.pHistory->GetPosition());
    EXPECT_EQ(0u, rig.pHistory->GetTotalBytes());
    rig.pHistory->Undo(false);
    rig.pHistory->Redo(false);

    rig.Scene("B", 1, 2);
    EXPECT_EQ(0u, rig.pHistory->GetPosition());
    EXPECT_FALSE(rig.pHistory->CanUndo());
    rig.pHistory->Undo(false);
    rig.pHistory->StepBackward();
    EXPECT_TRUE(rig.pTarget->vLog.empty());
}

// Undo rests on guard 2, so B at 3 and guard 4 are the redo part. Discarding them leaves three
// entries and takes B's 3072 bytes off the total, leaving A's 1024.
TEST(ActionHistoryTest, DiscardRedoNodesDropsWhatCouldBeRedone)
{
    HistoryRig rig;
    rig.Scene("A", 1, 1, 1024);
    rig.Guard();
    rig.Scene("B", 1, 2, 3072);
    rig.Guard();
    rig.pHistory->Undo(false);

    rig.pHistory->DiscardRedoNodes();
    EXPECT_EQ(3u, rig.pHistory->GetSize());
    EXPECT_FALSE(rig.pHistory->CanRedo());
    EXPECT_EQ(1024u, rig.pHistory->GetTotalBytes());
}

TEST(ActionHistoryTest, EntriesOfUnknownKindAreSteppedOverWithoutEffect)
{
    HistoryRig rig;
    rig.Scene("A", 1, 1);
    // Kind 7 is none of the known kinds, so neither target is asked to revert X. Its
    // ApplicationState does not end the step either: undo goes from guard 3 over X to A and rests
    // on 0.
    rig.pHistory->PushActionNode(
        std::make_shared<ActionHistoryNode>(7, std::make_shared<CellNode>("X", ApplicationState, 2, 0, 1)));
    rig.Guard();
    rig.pHistory->Undo(false);
    EXPECT_EQ(0u, rig.pHistory->GetPosition());
    EXPECT_EQ(Log({{"A", false}}), rig.pTarget->vLog);
}

// A missing node and a null entry are both reported as a failed assertion and then dropped, and
// execution goes on. The size stays at 1, so code that walks the list can rely on every entry
// having a node.
TEST(ActionHistoryTest, EntriesWithoutANodeAreRefused)
{
    HistoryRig rig;
    xgm::DebugOutputCapture capture;
    rig.pHistory->PushActionNode(std::make_shared<ActionHistoryNode>(SceneAction, nullptr));
    rig.pHistory->PushActionNode(nullptr);
    EXPECT_EQ(1u, rig.pHistory->GetSize());
    EXPECT_NE(std::string::npos, capture.Text().find("lgASSERT FAILED - [Src/libmeshtools/Core/ActionHistory:"));
}

// Fails on the first scene undo, so the exception leaves the history in the middle of a step.
class ThrowingTarget : public FakeTarget
{
public:
    using FakeTarget::FakeTarget;
    void UndoSceneAction(const std::shared_ptr<HistoryNode>&) override { throw std::runtime_error("apply failed"); }
};

TEST(ActionHistoryTest, TheUndoFlagIsClearedWhenATargetThrows)
{
    Model model;
    auto pTarget = std::make_shared<ThrowingTarget>(model);
    // The same object serves as tool manager and as scene.
    auto pHistory = std::make_shared<ActionHistory>(pTarget, pTarget);
    pHistory->PushActionNode(
        std::make_shared<ActionHistoryNode>(SceneAction, std::make_shared<CellNode>("A", ApplicationState, 1, 0, 1)));
    // The exception must reach the caller and the flag must still be cleared on the way out. A
    // flag left set would make later pushes look as if they were recorded during an undo.
    EXPECT_THROW(pHistory->Undo(false), std::runtime_error);
    EXPECT_FALSE(pHistory->IsInUndoRedo());
}

// A node recorded while an undo runs is a programming error; it is pushed all
// the same and the history stays consistent.
class RecordingTarget : public FakeTarget
{
public:
    using FakeTarget::FakeTarget;
    void UndoSceneAction(const std::shared_ptr<HistoryNode>& pNode) override
    {
        FakeTarget::UndoSceneAction(pNode);
        // Pushes once only, so that further scene undos on this target do not add more entries.
        if (!bPushed) {
            bPushed = true;
            pHistory->PushActionNode(std::make_shared<ActionHistoryNode>(
                SceneAction, std::make_shared<CellNode>("late", ApplicationState, 5, 0, 1, 2048)));
        }
    }
    // Not owned. It is set after construction because the history needs its target first; the
    // test's own shared pointer keeps the history alive while the undo runs.
    ActionHistory* pHistory = nullptr;
    bool bPushed = false;
};

TEST(ActionHistoryTest, APushDuringUndoStillLands)
{
    Model model;
    auto pTarget = std::make_shared<RecordingTarget>(model);
    auto pHistory = std::make_shared<ActionHistory>(pTarget, pTarget);
    pTarget->pHistory = pHistory.get();
    pHistory->PushActionNode(std::make_shared<ActionHistoryNode>(
        SceneAction, std::make_shared<CellNode>("A", ApplicationState, 1, 0, 1, 1024)));
    pHistory->PushInteractionGuard();
    pHistory->Undo(false);

    // The checks leave open where the late node lands and which older entries remain. They require
    // that it is in the list, that the running total equals the sum over the entries present, and
    // that the position is a valid index.
    bool bFound = false;
    uint64_t nSum = 0;
    for (uint32_t i = 0; i < pHistory->GetSize(); ++i) {
        bFound = bFound || pHistory->GetEntry(i)->GetNode()->Describe() == "late";
        nSum += pHistory->GetEntry(i)->GetNode()->GetSizeBytes();
    }
    EXPECT_TRUE(bFound);
    EXPECT_EQ(nSum, pHistory->GetTotalBytes());
    EXPECT_LT(pHistory->GetPosition(), pHistory->GetSize());
}

// The functions return C strings, so STREQ compares the text and not the pointers. Values outside
// the known range, such as 3 or -1, give a fixed text instead of failing.
TEST(ActionHistoryTest, KindAndStateTexts)
{
    EXPECT_STREQ("[ControlAction]", ActionHistory::ActionKindToString(0));
    EXPECT_STREQ("[ToolAction]", ActionHistory::ActionKindToString(1));
    EXPECT_STREQ("[SceneAction]", ActionHistory::ActionKindToString(2));
    EXPECT_STREQ("UNKNOWN ACTION", ActionHistory::ActionKindToString(3));
    EXPECT_STREQ("[InteractionState]", ActionHistory::StateTypeToString(0));
    EXPECT_STREQ("[ApplicationState]", ActionHistory::StateTypeToString(1));
    EXPECT_STREQ("UNKNOWN STATETYPE", ActionHistory::StateTypeToString(-1));
}

// ---- diagnostics -------------------------------------------------------------------

TEST(ActionHistoryTest, DumpWritesOneLinePerEntryAndATotal)
{
    HistoryRig rig;
    rig.Scene("[Scene - Selection Changed]", 1, 1, 3 * 1024 + 100);
    rig.ToolNode("S", InteractionState, 2, 1, 1024);

    // Capturing starts after the pushes, because a push writes lines of its own.
    xgm::DebugOutputCapture capture;
    rig.pHistory->DumpHistory();
    // Descriptions are padded to 70 columns; the guard's has 18 characters and the scene node's
    // 27. Sizes are cut to whole kilobytes: 3172 bytes give 3kb, and the total of 3172 + 1024 =
    // 4196 bytes gives 4 kb.
    const std::string sExpected =
        "[  0] [InteractionGuard]" + std::string(70 - 18, ' ') + " [ControlAction] [InteractionState] 0kb\n" +
        "[  1] [Scene - Selection Changed]" + std::string(70 - 27, ' ') + " [SceneAction]   [ApplicationState] 3kb\n" +
        "[  2] S" + std::string(69, ' ') + " [ToolAction]    [InteractionState] 1kb\n" + "...3 actions, 4 kb\n";
    EXPECT_EQ(sExpected, capture.Text());
}

TEST(ActionHistoryTest, DumpOfAnEmptyHistoryWritesOnlyItsClosingLine)
{
    HistoryRig rig;
    rig.pHistory->Clear();
    xgm::DebugOutputCapture capture;
    rig.pHistory->DumpHistory();
    EXPECT_EQ("...0 actions, 0 kb\n", capture.Text());
}

// The two limits in the text differ: 384000 kb is one and a half times the stated actual maximum
// of 256000 kb. The node's 5 * 1024 bytes appear as 5 kb in both lines.
TEST(ActionHistoryTest, PushReportsTheNodeAndTheLimitsOfTheBudget)
{
    HistoryRig rig;
    rig.pHistory->SetUndoBudget(ActionHistory::DefaultUndoBudget);
    xgm::DebugOutputCapture capture;
    rig.Scene("A", 1, 1, 5 * 1024);
    EXPECT_EQ("[ActionHistory] Pushed Action Node: A                     (5 kb)\n"
              "[ActionHistory] cur total is 5 of 384000 kb  (actual max is 256000kb)\n",
              capture.Text());
}

TEST(ActionHistoryTest, UndoAndRedoNameTheEntriesTheyStepOver)
{
    HistoryRig rig;
    rig.Scene("A", 1, 1);
    rig.Guard();
    // Started after the recording, so the text holds just what undo and redo write. Names in the
    // step lines are padded to one width, hence the trailing spaces in the searches.
    xgm::DebugOutputCapture capture;
    rig.pHistory->Undo(false);
    rig.pHistory->Redo(false);
    const std::string sText = capture.Text();
    EXPECT_NE(std::string::npos, sText.find("[ActionHistory] StepBackward into state [InteractionGuard]  \n"));
    EXPECT_NE(std::string::npos, sText.find("[ActionHistory] StepBackward into state A                   \n"));
    EXPECT_NE(std::string::npos, sText.find("[ActionHistory] StepForward into state A                   \n"));
    // Undo dumps the list first; redo does not.
    EXPECT_EQ(1u, [&] {
        size_t n = 0;
        for (size_t at = sText.find("actions,"); at != std::string::npos; at = sText.find("actions,", at + 1)) {
            ++n;
        }
        return n;
    }());
}

// A finished tool's session joined into one step: one undo goes back to where
// the tool started (the tool is not re-entered), also from the step that only
// started the next tool after it; one redo brings everything back. A new
// change after the undo drops the join with the redo part.
TEST(ActionHistoryTest, AJoinedToolSessionUndoesAndRedoesAsOneStep)
{
    HistoryRig rig;
    rig.Scene("before", 1, 1);
    rig.Guard();
    // Taken before the tool starts, while the history rests on guard 2; it marks the entry on
    // which the joined step's undo must come to rest.
    const uint32_t nStart = rig.pHistory->GetStepStart();
    ASSERT_EQ(rig.pHistory->GetPosition(), nStart);
    rig.Activate(kOtherTool, false);
    rig.Guard();
    rig.ToolNode("parameter", InteractionState, 2, 4);
    rig.Guard();
    rig.Scene("edit", 3, 7);
    rig.Guard();
    rig.Deactivate();
    rig.Scene("result", 4, 9);
    rig.Guard();
    // Called after the closing guard is pushed, so the span runs from nStart to the present
    // position and includes the tool's end and its result.
    rig.pHistory->JoinStepsSince(nStart);
    const uint32_t nEnd = rig.pHistory->GetPosition();
    // What the window starts after the tool ends: a step of its own.
    rig.Activate(kSelectionTool, false);
    rig.Guard();
    const uint32_t nNewest = rig.pHistory->GetPosition();

    // The second round shows that the join survives an undo and a redo. Undo starts at nNewest,
    // passes the later activation and then the whole span; cell 1 keeps its 1 because "before"
    // lies ahead of nStart.
    for (int nRound = 0; nRound < 2; ++nRound) {
        SCOPED_TRACE(nRound);
        rig.pHistory->Undo(false);
        EXPECT_EQ(rig.pHistory->GetPosition(), nStart);
        EXPECT_EQ(rig.model.mCells[1], 1);
        EXPECT_EQ(rig.model.mCells[2], 0);
        EXPECT_EQ(rig.model.mCells[3], 0);
        EXPECT_EQ(rig.model.mCells[4], 0);
        EXPECT_FALSE(rig.model.tool.bActive) << "the finished tool came back";
        rig.pHistory->Redo(false);
        EXPECT_EQ(rig.pHistory->GetPosition(), nNewest);
        EXPECT_EQ(rig.model.mCells[3], 7);
        EXPECT_EQ(rig.model.mCells[4], 9);
        EXPECT_TRUE(rig.model.tool.bActive);
        EXPECT_EQ(rig.model.tool.nType, kSelectionTool);
    }
    // Undoing from the span's own end is the same one step.
    rig.pHistory->StepBackward();
    rig.pHistory->StepBackward();
    ASSERT_EQ(rig.pHistory->GetPosition(), nEnd);
    rig.pHistory->Undo(false);
    EXPECT_EQ(rig.pHistory->GetPosition(), nStart);
    // The next change drops the undone span: the steps before it stay as they were.
    rig.Scene("other", 5, 1);
    rig.Guard();
    // With the span gone, "other" is at index 3 and its guard at 4. This undo stops at guard 2,
    // and the next one reverts "before" and ends at 0.
    rig.pHistory->Undo(false);
    EXPECT_EQ(rig.pHistory->GetPosition(), nStart);
    rig.pHistory->Undo(false);
    EXPECT_EQ(rig.pHistory->GetPosition(), 0u);
    EXPECT_EQ(rig.model.mCells[1], 0);
}

// A cancelled tool's session (start, parameter edits, end, nothing left in the
// scene) is passed over: one undo from its end undoes the step before the
// tool, and the tool is not re-entered; the redo after it brings that step
// back with the tool still closed. A session that changed the scene is not
// passed over: undo stops in it as before.
TEST(ActionHistoryTest, UndoAfterACancelledToolUndoesTheStepBeforeIt)
{
    struct Row {
        const char* pName;
        bool bSceneChangeInSession;
    };
    const Row rows[] = {{"parameters only", false}, {"a scene change inside", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pName);
        // A new rig for each row, so the second row starts from an empty history and model.
        HistoryRig rig;
        rig.Activate(kSelectionTool, false);
        rig.Guard();
        rig.ToolNode("stroke", InteractionState, 1, 5);
        rig.Guard();
        // Taken before the Deactivate, so that closing the selection tool counts as part of the
        // session to be passed over.
        const uint32_t nAfterStroke = rig.pHistory->GetPosition();
        rig.Deactivate();
        rig.Activate(kOtherTool, false);
        rig.Guard();
        rig.ToolNode("parameter", InteractionState, 2, 4);
        rig.Guard();
        if (row.bSceneChangeInSession) {
            rig.Scene("kept", 3, 8);
            rig.Guard();
        }
        rig.Deactivate();
        rig.Activate(kSelectionTool, false);
        rig.Guard();
        // The request is made for both rows; the history itself has to notice the scene change in
        // the second one and not pass over that session.
        rig.pHistory->PassOverStepsSince(nAfterStroke);
        const uint32_t nEnd = rig.pHistory->GetPosition();

        rig.pHistory->Undo(false);
        if (row.bSceneChangeInSession) {
            EXPECT_GT(rig.pHistory->GetPosition(), nAfterStroke) << "undo stops inside the session";
            EXPECT_EQ(rig.model.mCells[1], 5);
            // The remaining checks hold only when the session is passed over.
            continue;
        }
        EXPECT_LT(rig.pHistory->GetPosition(), nAfterStroke);
        EXPECT_EQ(rig.model.mCells[1], 0) << "the stroke before the tool is undone";
        // Passing over still reverts the session's entries: the parameter's 4 is taken back along
        // with the stroke.
        EXPECT_EQ(rig.model.mCells[2], 0);
        EXPECT_TRUE(rig.model.tool.bActive);
        EXPECT_EQ(rig.model.tool.nType, kSelectionTool) << "the cancelled tool came back";
        // One redo covers the stroke and the whole session, back to nEnd, and ends with the
        // selection tool active.
        rig.pHistory->Redo(false);
        EXPECT_EQ(rig.pHistory->GetPosition(), nEnd);
        EXPECT_EQ(rig.model.mCells[1], 5);
        EXPECT_EQ(rig.model.tool.nType, kSelectionTool);
        // And again from the end after the redo.
        rig.pHistory->Undo(false);
        EXPECT_EQ(rig.model.mCells[1], 0);
        EXPECT_EQ(rig.model.tool.nType, kSelectionTool);
    }
}

}  // namespace
}  // namespace test
}  // namespace fc
