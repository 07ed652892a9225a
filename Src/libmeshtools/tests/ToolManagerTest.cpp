// The tool manager's stack: activation, accept and cancel, initializers,
// sequence actions, tools that throw, and how undo and redo rebuild the
// stack. Each scenario is checked against the history and the stack.

#include "Core/ToolManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Core/ToolManagerHistoryNodes.h"
#include "ManagerTestUtil.h"
#include "SceneTestUtil.h"
#include "platform/DebugOutput.h"

namespace fc {
namespace test {
namespace {

// One string for each history entry or error report, in the order in which they were made.
typedef std::vector<std::string> Lines;

struct Scenario
{
    const char* pName;
    // Drives the manager. Expectations inside it count for the running test case, so a scenario
    // can also check states in between that the fields below do not show.
    std::function<void(ManagerRig&)> run;
    Lines vEntries;         ///< the whole history after the first entry, short form
    // Tool types from the bottom of the stack to the top, with a star behind the active one: "20
    // 22*" is tool 20 suspended under the active tool 22, "20" alone is a tool that is stacked but
    // inactive, and an empty string is an empty stack.
    const char* pStack;     ///< ManagerRig::Stack afterwards
    // A letter for the call and the tool's type: A activate, U update, D deactivate, S closing, P
    // apply. "A21 U21 D21 S21 P21" shows a tool applied after it was closed.
    const char* pLog;       ///< the tool calls made
    Lines vReports;         ///< what reached the error handler
};

void PrintTo(const Scenario& s, std::ostream* os) { *os << s.pName; }

// Sets the type and leaves the other fields at their defaults. The cases change the one or two
// answers they are about and register the result, which then serves for that type in place of the
// standard tool.
ToolSpec Spec(int32_t nType)
{
    ToolSpec spec;
    spec.nType = nType;
    return spec;
}

// Every case starts from a new rig with the standard tools. In the entries, push and pop are
// changes of the stack, on and off are activations, seq+ and seq- are changes of the pending
// sequence action, and guard ends an interaction, which is the step that undo goes back by.
const Scenario g_Scenarios[] = {
    {"OneShotToolIsClosedThenAppliedThenGuarded",
     [](ManagerRig& r) { EXPECT_EQ(nullptr, r.Activate(kFlipTool)); },
     {"push FLIP_NORMALS_TOOL", "on FLIP_NORMALS_TOOL", "off FLIP_NORMALS_TOOL", "pop FLIP_NORMALS_TOOL", "guard"},
     "",
     "A21 U21 D21 S21 P21",
     {}},
    {"SecondToolSuspendsTheFirstAndPoppingItResumesIt",
     [](ManagerRig& r) {
         // The lower tool is switched off before the new one is pushed, and switched on again
         // after the pop. Resuming it is a bare A20: unlike a fresh start, it is not followed by
         // an update.
         r.Activate(kOffsetTool);
         r.pHistory->PushInteractionGuard();
         EXPECT_NE(nullptr, r.Activate(kSmoothTool));
         EXPECT_EQ("20 22*", r.Stack());
         EXPECT_TRUE(r.pManager->PopTool(true, true));
     },
     {"push OFFSET_TOOL", "on OFFSET_TOOL", "guard", "off OFFSET_TOOL", "push SMOOTH_TOOL", "on SMOOTH_TOOL",
      "off SMOOTH_TOOL", "pop SMOOTH_TOOL", "on OFFSET_TOOL"},
     "20*",
     "A20 U20 D20 A22 U22 D22 S22 A20",
     {}},
    {"TransientToolOnTopIsClosedByTheNextActivation",
     [](ManagerRig& r) {
         // A brush's start is recorded as "push" and "transient" instead of "on". When the next
         // tool closes it, the log shows D31 and S31 but the history gets neither an "off" nor a
         // "pop", so undoing the next tool does not bring the brush back.
         r.Activate(kBrushTool);
         r.pHistory->PushInteractionGuard();
         r.Activate(kOffsetTool);
     },
     {"push BRUSH_TOOL", "transient", "guard", "push OFFSET_TOOL", "on OFFSET_TOOL"},
     "20*",
     "A31 U31 D31 S31 A20 U20",
     {}},
    {"TransientToolIsClosedEvenWhenTheRequestFails",
     [](ManagerRig& r) {
         r.Activate(kBrushTool);
         r.pHistory->PushInteractionGuard();
         // The transient tool is closed before the manager knows whether the request can be met,
         // so the brush is gone although nothing replaced it.
         EXPECT_EQ(nullptr, r.Activate(99));  // 99: no tool's id
     },
     {"push BRUSH_TOOL", "transient", "guard"},
     "",
     "A31 U31 D31 S31",
     {}},
    {"InitializerAbortingBeforeActivationLeavesNoTrace",
     [](ManagerRig& r) {
         // The two values are the answers given before and after activation. An abort from the
         // first comes when the tool has already been built, so it is closed (S20) without having
         // been activated or recorded, and the second step is not reached.
         FixedInitializer init(ToolInitializer::Abort, ToolInitializer::Continue);
         EXPECT_EQ(nullptr, r.Activate(kOffsetTool, {}, &init));
         EXPECT_EQ(0, init.m_nAfterCalls);
     },
     {},
     "",
     "S20",
     {}},
    {"InitializerAbortingAfterActivationIsUndoneForGood",
     [](ManagerRig& r) {
         r.Activate(kOffsetTool);
         r.pHistory->PushInteractionGuard();
         // The second answer comes after A22 but before the first update, so there is no U22. The
         // recorded entries are then undone in reverse: D22 for the "on", D22 S22 A20 for the
         // push, and A20 U20 for the "off" of the lower tool. The undone entries are also dropped,
         // so nothing is left to redo.
         FixedInitializer init(ToolInitializer::Continue, ToolInitializer::AbortAll);
         EXPECT_EQ(nullptr, r.Activate(kSmoothTool, {}, &init));
         EXPECT_FALSE(r.pHistory->CanRedo());
     },
     {"push OFFSET_TOOL", "on OFFSET_TOOL", "guard"},
     "20*",
     "A20 U20 D20 A22 D22 D22 S22 A20 A20 U20",
     {}},
    {"AcceptWithAPendingSequenceActionStartsTheNextTool",
     [](ManagerRig& r) {
         auto pAction = std::make_shared<StartToolAction>(kSmoothTool);
         // The action travels with the activation and is recorded between the push and the "on".
         // It stays pending until the tool is accepted.
         r.Activate(kOffsetTool, {}, nullptr, pAction);
         r.pHistory->PushInteractionGuard();
         // Accepting closes and applies the first tool, takes the pending action off the list and
         // lets it start the next tool. The entries end with "on SMOOTH_TOOL" and no guard, so the
         // change from one tool to the other belongs to a single interaction that is still open.
         r.pManager->AcceptActiveTool();
         EXPECT_EQ(1, pAction->m_nCompletedTools);
         EXPECT_EQ(0u, r.pManager->GetPendingSequenceActionCount());
     },
     {"push OFFSET_TOOL", "seq+ StartTool", "on OFFSET_TOOL", "guard", "off OFFSET_TOOL", "pop OFFSET_TOOL",
      "seq- StartTool", "push SMOOTH_TOOL", "on SMOOTH_TOOL"},
     "22*",
     "A20 U20 D20 S20 P20 A22 U22",
     {}},
    {"AcceptThatStaysChangesNothing",
     [](ManagerRig& r) {
         r.Activate(kSelectionTool);
         // Read after Activate, which changes the stack itself. The accept then raises the signal
         // exactly once more although stack and history stay as they were, so listeners must not
         // take the signal as proof of a change.
         const int nBefore = r.nStackChanged;
         r.pManager->AcceptActiveTool();
         EXPECT_EQ(nBefore + 1, r.nStackChanged);
     },
     {"push FACE_SELECTION_TOOL", "on FACE_SELECTION_TOOL"},
     "2*",
     "A2 U2",
     {}},
    {"AcceptThatClosesTakesOnlyTheTopToolWithoutApplying",
     [](ManagerRig& r) {
         ToolSpec spec = Spec(kSmoothTool);
         // With this answer only the top tool goes. There is no P22 in the log, the lower tool
         // resumes, and the guard closes the interaction.
         spec.nAccept = ToolActionClose;
         r.Register(spec);
         r.Activate(kOffsetTool);
         r.Activate(kSmoothTool);
         r.pManager->AcceptActiveTool();
     },
     {"push OFFSET_TOOL", "on OFFSET_TOOL", "off OFFSET_TOOL", "push SMOOTH_TOOL", "on SMOOTH_TOOL",
      "off SMOOTH_TOOL", "pop SMOOTH_TOOL", "on OFFSET_TOOL", "guard"},
     "20*",
     "A20 U20 D20 A22 U22 D22 S22 A20",
     {}},
    {"AcceptThatCancelsAllClosesEverythingWithoutApplying",
     [](ManagerRig& r) {
         ToolSpec spec = Spec(kSmoothTool);
         // The tools are closed from the top down, and the lower one is resumed before it is
         // closed in its turn. That is why the entries hold "on OFFSET_TOOL" directly followed by
         // "off OFFSET_TOOL".
         spec.nAccept = ToolActionCancelAll;
         r.Register(spec);
         r.Activate(kOffsetTool);
         r.Activate(kSmoothTool);
         r.pManager->AcceptActiveTool();
     },
     {"push OFFSET_TOOL", "on OFFSET_TOOL", "off OFFSET_TOOL", "push SMOOTH_TOOL", "on SMOOTH_TOOL",
      "off SMOOTH_TOOL", "pop SMOOTH_TOOL", "on OFFSET_TOOL", "off OFFSET_TOOL", "pop OFFSET_TOOL", "guard"},
     "",
     "A20 U20 D20 A22 U22 D22 S22 A20 D20 S20",
     {}},
    {"CancelClosesOnlyTheTopToolAndNeverApplies",
     [](ManagerRig& r) {
         ToolSpec spec = Spec(kSmoothTool);
         // For a cancel, the apply answer counts as leave to close: the tool is popped and the log
         // has no P22.
         spec.nCancel = ToolActionApply;
         r.Register(spec);
         r.Activate(kOffsetTool);
         r.Activate(kSmoothTool);
         r.pManager->CancelActiveTool();
     },
     {"push OFFSET_TOOL", "on OFFSET_TOOL", "off OFFSET_TOOL", "push SMOOTH_TOOL", "on SMOOTH_TOOL",
      "off SMOOTH_TOOL", "pop SMOOTH_TOOL", "on OFFSET_TOOL", "guard"},
     "20*",
     "A20 U20 D20 A22 U22 D22 S22 A20",
     {}},
    {"CancelWithAnyOtherCodeStays",
     [](ManagerRig& r) {
         ToolSpec spec = Spec(kSmoothTool);
         // The answer that empties the stack on accept does not do so on cancel. The tool stays,
         // nothing is recorded, and the stack-changed signal is still raised once.
         spec.nCancel = ToolActionCancelAll;
         r.Register(spec);
         r.Activate(kSmoothTool);
         const int nBefore = r.nStackChanged;
         r.pManager->CancelActiveTool();
         EXPECT_EQ(nBefore + 1, r.nStackChanged);
     },
     {"push SMOOTH_TOOL", "on SMOOTH_TOOL"},
     "22*",
     "A22 U22",
     {}},
    {"EmptyStackPopsNothingAndCancelsWithoutAGuard",
     [](ManagerRig& r) {
         // With no tool there is nothing to end, so none of these calls may record a guard. The
         // stack-changed signal stays quiet as well, unlike the accept of a tool that chooses to
         // stay.
         EXPECT_FALSE(r.pManager->PopTool(true, true));
         r.pManager->CancelAllTools(true);
         r.pManager->AcceptActiveTool();
         r.pManager->CancelActiveTool();
         EXPECT_EQ(0, r.nStackChanged);
     },
     {},
     "",
     "",
     {}},
    {"BuilderThatMakesNoToolLeavesNoTrace",
     [](ManagerRig& r) {
         // The builder is asked and counts the attempt, but returns no tool. Activate must pass on
         // null before it touches the stack or the history.
         r.mBuilders[kOffsetTool]->m_bMakesTool = false;
         EXPECT_EQ(nullptr, r.Activate(kOffsetTool));
         EXPECT_EQ(1, r.mBuilders[kOffsetTool]->m_nBuilt);
     },
     {},
     "",
     "",
     {}},
    {"BuilderThatRefusesIsNotAskedToBuild",
     [](ManagerRig& r) {
         // The refusal is given on the selection summary alone, so the build count stays at 0,
         // whereas the builder in the previous case was asked to build.
         r.mBuilders[kOffsetTool]->m_CanBuild = [](const ToolSelectionSummary&) { return false; };
         EXPECT_EQ(nullptr, r.Activate(kOffsetTool));
         EXPECT_EQ(0, r.mBuilders[kOffsetTool]->m_nBuilt);
     },
     {},
     "",
     "",
     {}},
    {"RefusedActivationIsUndoneForGood",
     [](ManagerRig& r) {
         ToolSpec spec = Spec(kSmoothTool);
         // The tool is already pushed and the lower one switched off when it refuses, so both have
         // to be taken back. Its "on" was not recorded, which is why there is one D22 here and two
         // where the tool had become active.
         spec.bActivateOK = false;
         r.Register(spec);
         r.Activate(kOffsetTool);
         r.pHistory->PushInteractionGuard();
         EXPECT_EQ(nullptr, r.Activate(kSmoothTool));
     },
     {"push OFFSET_TOOL", "on OFFSET_TOOL", "guard"},
     "20*",
     "A20 U20 D20 A22 D22 S22 A20 A20 U20",
     {}},
    {"ToolThatThrowsFromActivateIsReportedAndUndone",
     [](ManagerRig& r) {
         ToolSpec spec = Spec(kSmoothTool);
         // Treated like a refusal, with a report in addition. The text handed to the error handler
         // begins with the name of the call that threw. With no other tool below, the log ends
         // after S22.
         spec.bThrowOnActivate = true;
         r.Register(spec);
         EXPECT_EQ(nullptr, r.Activate(kSmoothTool));
     },
     {},
     "",
     "A22 D22 S22",
     {"exception Activate: cannot activate"}},
    {"ToolThatThrowsFromUpdateIsReportedAndUndone",
     [](ManagerRig& r) {
         ToolSpec spec = Spec(kSmoothTool);
         // By the time of the first update the "on" is recorded, so undoing gives one D22 for the
         // activation and another for the push. The lower tool then returns with A20 A20 U20, as
         // after a refusal.
         spec.bThrowOnUpdate = true;
         r.Register(spec);
         r.Activate(kOffsetTool);
         r.pHistory->PushInteractionGuard();
         EXPECT_EQ(nullptr, r.Activate(kSmoothTool));
     },
     {"push OFFSET_TOOL", "on OFFSET_TOOL", "guard"},
     "20*",
     "A20 U20 D20 A22 U22 D22 D22 S22 A20 A20 U20",
     {"exception Update: cannot update"}},
    {"ToolThatThrowsFromApplyIsReportedAndTheInteractionCloses",
     [](ManagerRig& r) {
         ToolSpec spec = Spec(kFlipTool);
         spec.bInteractive = false;
         // Apply runs after the tool has been switched off and popped. The exception therefore
         // leaves no tool behind, and the guard is still pushed, so the failed run ends as a
         // complete interaction and not as one taken back.
         spec.bThrowOnApply = true;
         r.Register(spec);
         EXPECT_EQ(nullptr, r.Activate(kFlipTool));
         // The program goes on: the next tool activates as usual.
         EXPECT_NE(nullptr, r.Activate(kOffsetTool));
     },
     {"push FLIP_NORMALS_TOOL", "on FLIP_NORMALS_TOOL", "off FLIP_NORMALS_TOOL", "pop FLIP_NORMALS_TOOL", "guard",
      "push OFFSET_TOOL", "on OFFSET_TOOL"},
     "20*",
     "A21 U21 D21 S21 P21 A20 U20",
     {"exception Apply: cannot apply"}},
    {"OneShotToolThatStaysAfterItsAcceptIsTakenBack",
     [](ManagerRig& r) {
         ToolSpec spec = Spec(kFlipTool);
         spec.bInteractive = false;
         // A tool that is not interactive has nobody to close it later, so it cannot be left open.
         // Its entries are undone and dropped, and the history shows only the tool that is started
         // afterwards.
         spec.nAccept = ToolActionStayActive;
         r.Register(spec);
         EXPECT_EQ(nullptr, r.Activate(kFlipTool));
         EXPECT_EQ(nullptr, r.pManager->GetActiveTool());
         EXPECT_NE(nullptr, r.Activate(kOffsetTool));
     },
     {"push OFFSET_TOOL", "on OFFSET_TOOL"},
     "20*",
     "A21 U21 D21 D21 S21 A20 U20",
     {}},
};

class ManagerScenarioTest : public ::testing::TestWithParam<Scenario>
{
};

// The scenario runs first, then four views of the same run are compared: what was recorded, what
// is left on the stack, which tool calls were made and what was reported. A change in the order of
// calls shows up in the log even when the final stack is right.
TEST_P(ManagerScenarioTest, HistoryStackAndCallsAreAsExpected)
{
    const Scenario& scenario = GetParam();
    ManagerRig rig;
    rig.RegisterStandardTools();
    xgm::DebugOutputCapture debug;
    scenario.run(rig);
    EXPECT_EQ(scenario.vEntries, rig.Entries());
    EXPECT_EQ(scenario.pStack, rig.Stack());
    EXPECT_EQ(scenario.pLog, rig.TakeLog());
    EXPECT_EQ(scenario.vReports, rig.pErrors->vReports);
}

INSTANTIATE_TEST_SUITE_P(ToolManager, ManagerScenarioTest, ::testing::ValuesIn(g_Scenarios),
                         [](const ::testing::TestParamInfo<Scenario>& info) { return info.param.pName; });

// ---- undo and redo ------------------------------------------------------------------------

TEST(ToolManagerUndoTest, UndoAndRedoRebuildTheStackStepByStep)
{
    ManagerRig rig;
    rig.RegisterStandardTools();
    rig.Activate(kOffsetTool);
    rig.pHistory->PushInteractionGuard();
    rig.Activate(kSmoothTool);
    rig.pHistory->PushInteractionGuard();
    // No guard is pushed after this one, because accepting ends the interaction itself.
    rig.pManager->AcceptActiveTool();
    ASSERT_EQ("", rig.Stack());
    // Taken before the first undo. Undo and redo move the position in the history but must not add
    // or drop entries, so the same list is expected at the end.
    const Lines vAll = rig.Entries();

    std::vector<std::string> vStacks;
    for (int k = 0; k < 3; ++k) {
        rig.pHistory->Undo(false);
        vStacks.push_back(rig.Stack());
    }
    for (int k = 0; k < 3; ++k) {
        rig.pHistory->Redo(false);
        vStacks.push_back(rig.Stack());
    }
    // The outer parentheses are needed because the preprocessor does not treat braces as grouping
    // and would split the macro's argument at the commas.
    EXPECT_EQ((std::vector<std::string>{"20 22*", "20*", "", "20*", "20 22*", ""}), vStacks);
    // Undo and redo recorded nothing.
    EXPECT_EQ(vAll, rig.Entries());
}

TEST(ToolManagerUndoTest, UndoOfAnActivationNodeOfKindDeactivatedActivatesAndUpdates)
{
    // The tool is left on the stack but inactive and the log is emptied, so what follows comes
    // from the node alone. The node stands for a deactivation, and undoing that means activating
    // and updating.
    ManagerRig rig;
    rig.RegisterStandardTools();
    rig.Activate(kOffsetTool);
    rig.pManager->DeactivateTopTool(false);
    rig.TakeLog();
    rig.pManager->UndoToolAction(std::make_shared<ToolActivationChangeHistoryNode>(kOffsetTool, false));
    EXPECT_EQ("20*", rig.Stack());
    EXPECT_EQ("A20 U20", rig.TakeLog());
}

TEST(ToolManagerUndoTest, StackNodeWhoseObjectIsGoneRestoresNothing)
{
    ManagerRig rig;
    rig.RegisterStandardTools();
    auto pBox = MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1));
    rig.pScene->AddSceneObject(pBox, false);
    // Describes a pop of the offset tool that worked on two objects, the second with an ID that no
    // object in the scene has. The objects are looked up before the builder is asked, so one
    // missing object is enough to restore nothing and the build count stays at 0.
    auto pNode = std::make_shared<ToolStackChangeHistoryNode>(false, false, kOffsetTool,
                                                              std::vector<int32_t>{pBox->GetID(), pBox->GetID() + 1000});
    EXPECT_FALSE(rig.pManager->RestoreToolFromStackNode(pNode));
    rig.pManager->UndoToolAction(pNode);
    EXPECT_EQ("", rig.Stack());
    EXPECT_EQ(0, rig.mBuilders[kOffsetTool]->m_nBuilt);

    // With every object there, the tool is built for them and pushed inactive.
    auto pWhole = std::make_shared<ToolStackChangeHistoryNode>(false, false, kOffsetTool,
                                                               std::vector<int32_t>{pBox->GetID()});
    EXPECT_TRUE(rig.pManager->RestoreToolFromStackNode(pWhole));
    // No star: undoing a pop puts the tool back inactive. Closing records "off" before "pop", so
    // in a real undo the activation node comes next and switches the tool on.
    EXPECT_EQ("20", rig.Stack());
    ASSERT_EQ(1u, rig.mBuilders[kOffsetTool]->m_vLastTargets.size());
    EXPECT_EQ(pBox, rig.mBuilders[kOffsetTool]->m_vLastTargets[0]);
}

TEST(ToolManagerUndoTest, TransientNodesApplyOnlyToAToolOfTheirType)
{
    ManagerRig rig;
    rig.RegisterStandardTools();
    rig.Activate(kOffsetTool);
    // A brush can be closed without a record, so its nodes may be undone while another tool is on
    // top. The type kept in the node protects that tool: nodes for the brush leave the offset tool
    // as it is, while nodes naming the offset tool deactivate and then pop it.
    rig.pManager->UndoToolAction(std::make_shared<TransientToolActivatedHistoryNode>(kBrushTool));
    rig.pManager->UndoToolAction(std::make_shared<ToolStackChangeHistoryNode>(true, true, kBrushTool,
                                                                              std::vector<int32_t>()));
    EXPECT_EQ("20*", rig.Stack());
    rig.pManager->UndoToolAction(std::make_shared<TransientToolActivatedHistoryNode>(kOffsetTool));
    EXPECT_EQ("20", rig.Stack());
    rig.pManager->UndoToolAction(std::make_shared<ToolStackChangeHistoryNode>(true, true, kOffsetTool,
                                                                              std::vector<int32_t>()));
    EXPECT_EQ("", rig.Stack());
}

// Undoing a brush's start closes it; the redo of that undo builds the brush
// again for its objects and activates it, as its start did.
TEST(ToolManagerUndoTest, RedoOfATransientToolsStartReopensIt)
{
    ManagerRig rig;
    rig.RegisterStandardTools();
    auto pBox = MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1));
    rig.pScene->AddSceneObject(pBox, false);
    // Separates adding the box from starting the brush, so that the undo in the loop closes the
    // brush but leaves its target in the scene for the redo.
    rig.pHistory->PushInteractionGuard();
    ASSERT_NE(nullptr, rig.Activate(kBrushTool, {pBox}));
    rig.pHistory->PushInteractionGuard();
    EXPECT_EQ("31*", rig.Stack());
    // A second round shows that the brush made by a redo can itself be undone and redone; a single
    // pass would only test the one that was started by hand.
    for (int nRound = 0; nRound < 2; ++nRound) {
        SCOPED_TRACE(nRound);
        rig.pHistory->Undo(false);
        EXPECT_EQ("", rig.Stack());
        rig.pHistory->Redo(false);
        EXPECT_EQ("31*", rig.Stack());
        ASSERT_EQ(1u, rig.mBuilders[kBrushTool]->m_vLastTargets.size());
        EXPECT_EQ(pBox, rig.mBuilders[kBrushTool]->m_vLastTargets[0]);
        EXPECT_FALSE(rig.pHistory->CanRedo());
    }
    // A node of another type's activation leaves the brush as it is.
    rig.pManager->RedoToolAction(std::make_shared<TransientToolActivatedHistoryNode>(kOffsetTool));
    EXPECT_EQ("31*", rig.Stack());
}

// A tool started over a brush closed it; redoing both starts brings the brush
// back and then closes it again for the other tool, which does not stay on
// top of it.
TEST(ToolManagerUndoTest, RedoOfAToolStartedOverABrushClosesTheBrushAgain)
{
    ManagerRig rig;
    rig.RegisterStandardTools();
    auto pBox = MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1));
    rig.pScene->AddSceneObject(pBox, false);
    rig.pHistory->PushInteractionGuard();
    ASSERT_NE(nullptr, rig.Activate(kBrushTool, {pBox}));
    rig.pHistory->PushInteractionGuard();
    ASSERT_NE(nullptr, rig.Activate(kOffsetTool, {pBox}));
    rig.pHistory->PushInteractionGuard();
    EXPECT_EQ("20*", rig.Stack());
    rig.pHistory->Undo(false);
    // The stack is empty and does not show the brush again, because closing it was not recorded
    // when the offset tool started. The next undo then meets the brush's own start with no brush
    // there and must do nothing.
    EXPECT_EQ("", rig.Stack());
    rig.pHistory->Undo(false);
    EXPECT_EQ("", rig.Stack());
    rig.pHistory->Redo(false);
    EXPECT_EQ("31*", rig.Stack());
    // The redo of a push has to close a transient tool on top first, just as the original
    // activation did; otherwise the stack would read "31 20*".
    rig.pHistory->Redo(false);
    EXPECT_EQ("20*", rig.Stack());
    EXPECT_FALSE(rig.pHistory->CanRedo());
}

TEST(ToolManagerUndoTest, ParameterEditOfAToolIsUndoneThroughTheActiveTool)
{
    ManagerRig rig;
    rig.RegisterStandardTools();
    std::shared_ptr<Tool> pTool = rig.Activate(kOffsetTool);
    // Keeps the tool's start and the edit in separate interactions, so undoing the edit does not
    // close the tool.
    rig.pHistory->PushInteractionGuard();
    pTool->BeginAsyncParameterChange(5);
    pTool->GetParameterSet()->SetIntValue("level", 7);
    pTool->CompleteAsyncParameterChange(true);
    // The builder and its tool share one settings object, so the edited value, and later the
    // undone and redone one, can be read here without asking the tool.
    EXPECT_EQ(7, rig.mBuilders[kOffsetTool]->m_pSettings->nLevel);
    rig.pHistory->Undo(false);
    EXPECT_EQ(0, rig.mBuilders[kOffsetTool]->m_pSettings->nLevel);
    rig.pHistory->Redo(false);
    EXPECT_EQ(7, rig.mBuilders[kOffsetTool]->m_pSettings->nLevel);
    EXPECT_EQ("20*", rig.Stack());
}

// ---- stack queries, signals and notifications -----------------------------------------------

TEST(ToolManagerStackTest, StackListingStopsAtTheFirstBlockingToolOnRequest)
{
    ManagerRig rig;
    rig.RegisterStandardTools();
    auto pOffset = rig.Activate(kOffsetTool);
    auto pSmooth = rig.Activate(kSmoothTool);
    ToolManager::ToolList vAll;
    rig.pManager->GetToolStack(vAll, false);
    // The listing goes from the top down, the opposite of the order in the rig's stack text. With
    // the second argument true it ends with the first tool that blocks those below, which here is
    // the top one.
    EXPECT_EQ((ToolManager::ToolList{pSmooth, pOffset}), vAll);
    ToolManager::ToolList vTop;
    rig.pManager->GetToolStack(vTop, true);
    EXPECT_EQ((ToolManager::ToolList{pSmooth}), vTop);
}

TEST(ToolManagerStackTest, AcceptCancelIsTheActiveToolsBuilderAnswer)
{
    ManagerRig rig;
    rig.RegisterStandardTools();
    EXPECT_FALSE(rig.pManager->ActiveToolUsesAcceptCancel());
    rig.Activate(kOffsetTool);
    EXPECT_TRUE(rig.pManager->ActiveToolUsesAcceptCancel());
    // Changed while the tool is active and seen at once: the manager asks the builder on each
    // query and does not keep the answer from the activation. With an empty stack the answer is
    // false.
    rig.mBuilders[kOffsetTool]->m_bUsesAcceptCancel = false;
    EXPECT_FALSE(rig.pManager->ActiveToolUsesAcceptCancel());
}

TEST(ToolManagerStackTest, HiddenObjectsAreLeftOutUnlessKept)
{
    ManagerRig rig;
    rig.RegisterStandardTools();
    auto pShown = MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1));
    auto pHidden = MakeBoxObject(Wm4::Vector3f(2, 0, 0), Wm4::Vector3f(3, 1, 1));
    rig.pScene->AddSceneObject(pShown, false);
    rig.pScene->AddSceneObject(pHidden, false);
    rig.pScene->HideObject(pHidden);
    const ToolManager::ObjectList vBoth{pShown, pHidden};
    FakeBuilder& builder = *rig.mBuilders[kOffsetTool];

    EXPECT_TRUE(rig.pManager->CanActivateTool(kOffsetTool, &vBoth));
    // CanActivateTool passes the list on as it is and counts the hidden object. Activate takes the
    // hidden object out first, so the same list gives a count of 1 there.
    EXPECT_EQ(2, builder.m_LastSummary.selectedCount);

    rig.Activate(kOffsetTool, vBoth);
    EXPECT_EQ(1, builder.m_LastSummary.selectedCount);
    EXPECT_EQ((ToolManager::ObjectList{pShown}), builder.m_vLastTargets);
    // Clears the stack so that the next activation starts afresh. Its last argument keeps hidden
    // objects, and both then reach the builder.
    rig.pManager->CancelAllTools(true);

    rig.pManager->ActivateTool(kOffsetTool, vBoth, nullptr, nullptr, true);
    EXPECT_EQ(vBoth, builder.m_vLastTargets);
    EXPECT_FALSE(rig.pManager->CanActivateTool(99, &vBoth));  // 99: no tool's id, nothing registered
}

TEST(ToolManagerStackTest, SignalsOfStackedToolsAreRelayedUntilTheToolIsPopped)
{
    ManagerRig rig;
    rig.RegisterStandardTools();
    int nSignal1 = 0, nSignal2 = 0, nChanged = 0, nBefore = 0, nAfter = 0;
    // The manager passes on what its stacked tools emit: the first tool signal to the first relay,
    // the change of selection to the second, and NotifyListeners to the tool-changed signal. One
    // emission of each must give a count of 1 in each.
    rig.pManager->m_ToolSignal1Relay.Connect([&] { ++nSignal1; });
    rig.pManager->m_ToolSignal2Relay.Connect([&] { ++nSignal2; });
    rig.pManager->m_ToolChangedSignal.Connect([&] { ++nChanged; });
    rig.pManager->m_BeforeActivationSignal.Connect([&] { ++nBefore; });
    rig.pManager->m_AfterActivationSignal.Connect([&] {
        // Listeners of this signal must already find the activation flag cleared, so that they can
        // treat the activation as finished.
        EXPECT_FALSE(rig.pManager->IsInToolActivation());
        ++nAfter;
    });

    std::shared_ptr<Tool> pTool = rig.Activate(kOffsetTool);
    EXPECT_EQ(1, nBefore);
    EXPECT_EQ(1, nAfter);
    pTool->m_ToolSignal1.Emit(pTool);
    pTool->m_SelectionChangedSignal.Emit(pTool);
    pTool->NotifyListeners();
    pTool->PublishFrame(xgm::Frame3f(Wm4::Vector3f(1, 2, 3)));
    EXPECT_EQ(1, nSignal1);
    EXPECT_EQ(1, nSignal2);
    EXPECT_EQ(1, nChanged);
    ASSERT_EQ(1u, rig.pManager->GetPublishedFrames().size());
    EXPECT_EQ(Wm4::Vector3f(1, 2, 3), rig.pManager->GetPublishedFrames()[0].GetOrigin());

    // The test's own pointer keeps the tool alive after the pop, so it can still emit. Counts that
    // stay at 1 show that popping cut the connections.
    rig.pManager->PopTool(true, true);
    pTool->m_ToolSignal1.Emit(pTool);
    pTool->m_SelectionChangedSignal.Emit(pTool);
    pTool->NotifyListeners();
    EXPECT_EQ(1, nSignal1);
    EXPECT_EQ(1, nSignal2);
    EXPECT_EQ(1, nChanged);
}

TEST(ToolManagerStackTest, ToolThatOutlivesItsManagerReachesNothing)
{
    std::shared_ptr<Tool> pKept;
    {
        ManagerRig rig;
        rig.RegisterStandardTools();
        // The pointer leaves the block while manager, context and rig are destroyed in it. The
        // counter below dies there too, so a later notification that still got through would write
        // to a variable that no longer exists.
        pKept = rig.Activate(kOffsetTool);
        int nChanged = 0;
        rig.pManager->m_ToolChangedSignal.Connect([&] { ++nChanged; });
        pKept->NotifyListeners();
        EXPECT_EQ(1, nChanged);
    }
    // The stack dropped its reference without shutting the tool down; the
    // manager is gone, and so is what the tool would tell.
    pKept->NotifyListeners();
    pKept->m_ToolSignal1.Emit(pKept);
    pKept->PublishFrame(xgm::Frame3f());
    // The parameter set must still work without a manager: closing the change returns true.
    pKept->GetParameterSet()->BeginValuesChange();
    EXPECT_TRUE(pKept->GetParameterSet()->EndValuesChange());
}

TEST(ToolManagerStackTest, ListenerThatPopsTheToolWhileItIsToldIsSafe)
{
    ManagerRig rig;
    rig.RegisterStandardTools();
    std::shared_ptr<Tool> pTool = rig.Activate(kOffsetTool);
    // The listener closes the tool while that tool is still in the middle of telling its
    // listeners, so the connections are cut during the emission itself. The second notification
    // then runs with the tool off the stack.
    rig.pManager->m_ToolChangedSignal.Connect([&] { rig.pManager->CancelActiveTool(); });
    pTool->NotifyListeners();
    EXPECT_EQ("", rig.Stack());
    pTool->NotifyListeners();
}

TEST(ToolManagerStackTest, CameraMovesAndParameterCompletionFlushPendingChanges)
{
    ManagerRig rig;
    rig.RegisterStandardTools();
    std::shared_ptr<Tool> pLower = rig.Activate(kOffsetTool);
    pLower->BeginAsyncParameterChange(3);
    std::shared_ptr<Tool> pTop = rig.Activate(kSmoothTool);
    pTop->BeginAsyncParameterChange(4);
    // Completing through the context reaches the top tool alone, so the change on the suspended
    // tool stays pending. A camera move is told to the whole stack and flushes that one too.
    rig.pContext->CompleteActiveToolChange();
    EXPECT_FALSE(pTop->IsAsyncChangePending(0));
    EXPECT_TRUE(pLower->IsAsyncChangePending(3));
    rig.pManager->NotifyCameraChanged();
    EXPECT_FALSE(pLower->IsAsyncChangePending(0));
}

TEST(ToolManagerStackTest, ActivationFlagIsSetExactlyWhileAToolActivates)
{
    ManagerRig rig;
    rig.RegisterStandardTools();
    bool bSeenInside = false;
    // The hook connects to the tool as soon as it is built, before it is activated. The check for
    // IsActive ignores the signal sent on deactivation, and the flag can only become true if the
    // listener ran during the activation.
    rig.mBuilders[kOffsetTool]->m_OnBuilt = [&](FakeTool& tool) {
        tool.m_ActivationChangedSignal.Connect([&](std::shared_ptr<Tool> p) {
            if (p->IsActive()) {
                bSeenInside = rig.pManager->IsInToolActivation();
            }
        });
    };
    EXPECT_FALSE(rig.pManager->IsInToolActivation());
    rig.Activate(kOffsetTool);
    EXPECT_TRUE(bSeenInside);
    EXPECT_FALSE(rig.pManager->IsInToolActivation());
}

TEST(ToolManagerStackTest, NewToolsStartANewRecordExceptTheSelectionTool)
{
    ManagerRig rig;
    rig.RegisterStandardTools();
    auto pA = MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1));
    auto pB = MakeBoxObject(Wm4::Vector3f(2, 0, 0), Wm4::Vector3f(3, 1, 1));
    rig.pScene->AddSceneObject(pA, false);
    rig.pScene->AddSceneObject(pB, false);
    rig.pManager->AddNewObjectID(pA);
    rig.pManager->AddNewObjectID(pB);
    rig.pManager->AddNewGroupIDs({{5, 0}, {6, 1}});
    // The record of new objects is kept, but this one can no longer be found in the scene, so the
    // listing below returns the other alone.
    rig.pScene->RemoveSceneObject(pA);

    ToolManager::ObjectList vNew;
    rig.pManager->GetNewObjects(vNew);
    EXPECT_EQ((ToolManager::ObjectList{pB}), vNew);

    // Starting the selection tool leaves the record alone, so what the last tool made can still be
    // looked up while selecting. The offset tool started below clears both the group IDs and the
    // objects.
    rig.Activate(kSelectionTool);
    EXPECT_EQ(2u, rig.pManager->GetNewGroupIDs().size());
    rig.pManager->CancelAllTools(true);
    rig.Activate(kOffsetTool);
    EXPECT_TRUE(rig.pManager->GetNewGroupIDs().empty());
    // Emptied first so that the check below speaks about this call and not about the earlier
    // result.
    vNew.clear();
    rig.pManager->GetNewObjects(vNew);
    EXPECT_TRUE(vNew.empty());
}

// ---- sequence actions and recording -----------------------------------------------------------

TEST(ToolManagerSequenceTest, SecondPushDropsThePendingActionWithATraceAndOneNode)
{
    ManagerRig rig;
    rig.RegisterStandardTools();
    xgm::DebugOutputCapture debug;
    rig.pManager->PushToolSequenceAction(std::make_shared<StartToolAction>(kSmoothTool));
    rig.pManager->PushToolSequenceAction(std::make_shared<StartToolAction>(kOffsetTool));
    // The first action is dropped, not queued: the count stays at 1 and the later action is the
    // one popped. The history still gets one "seq+" for each push and no "seq-" for the dropped
    // one.
    EXPECT_EQ(1u, rig.pManager->GetPendingSequenceActionCount());
    EXPECT_NE(std::string::npos, debug.Text().find("[TODO] ToolManager::PushToolSequenceAction"));
    EXPECT_EQ((Lines{"seq+ StartTool", "seq+ StartTool"}), rig.Entries());
    auto pTaken = std::dynamic_pointer_cast<StartToolAction>(rig.pManager->PopToolSequenceAction());
    ASSERT_NE(nullptr, pTaken);
    EXPECT_EQ(static_cast<unsigned int>(kOffsetTool), pTaken->m_nToolType);
}

TEST(ToolManagerSequenceTest, PopOnAnEmptyListRecordsNothingAndPushWithoutAToolIsReported)
{
    ManagerRig rig;
    xgm::DebugOutputCapture debug;
    EXPECT_EQ(nullptr, rig.pManager->PopToolSequenceAction());
    EXPECT_TRUE(rig.Entries().empty());
    // With no active tool the failed condition is written to the debug output, but the action is
    // pushed all the same and becomes pending.
    rig.pManager->PushSequenceActionForActiveTool(std::make_shared<StartToolAction>(kSmoothTool));
    EXPECT_NE(std::string::npos, debug.Text().find("HaveActiveTool()"));
    EXPECT_EQ(1u, rig.pManager->GetPendingSequenceActionCount());
}

TEST(ToolManagerSequenceTest, NodesHoldClonesAndUndoRedoMoveThePendingAction)
{
    ManagerRig rig;
    auto pAction = std::make_shared<StartToolAction>(kSmoothTool);
    rig.pManager->PushToolSequenceAction(pAction);
    auto pNode = std::dynamic_pointer_cast<ToolSequenceActionChangedHistoryNode>(
        rig.pHistory->GetEntry(1)->GetNode());
    ASSERT_NE(nullptr, pNode);
    // The node keeps a copy of the action. What happens to the caller's object afterwards, such as
    // its count of completed tools, cannot change the history.
    EXPECT_NE(pAction, pNode->GetAction());
    rig.pHistory->Undo(false);
    EXPECT_EQ(0u, rig.pManager->GetPendingSequenceActionCount());
    rig.pHistory->Redo(false);
    EXPECT_EQ(1u, rig.pManager->GetPendingSequenceActionCount());
    EXPECT_EQ((Lines{"seq+ StartTool"}), rig.Entries());
}

TEST(ToolManagerSequenceTest, NothingRecordsWhileTheHistoryUndoes)
{
    ManagerRig rig;
    rig.RegisterStandardTools();
    rig.Activate(kOffsetTool);
    std::vector<std::shared_ptr<HistoryNode>> vMade;
    // A probe node whose undo tries every way of recording.
    class RecordingProbe : public ToolHistoryNode
    {
    public:
        explicit RecordingProbe(ToolManager& m, std::vector<std::shared_ptr<HistoryNode>>& v) : m_m(m), m_v(v) {}
        int32_t GetType() const override { return ApplicationState; }
        std::string Describe() const override { return "probe"; }
        // Called by the undo below, that is, while the history is working. The four recording
        // calls must each return null, and the directly pushed guard must not show up among the
        // entries.
        void Apply(const std::shared_ptr<Tool>&, bool) override
        {
            m_v.push_back(m_m.RecordStackChange(true, false));
            m_v.push_back(m_m.RecordActivationChange(true));
            m_v.push_back(m_m.RecordTransientActivation());
            m_v.push_back(m_m.RecordSequenceActionChange(std::make_shared<StartToolAction>(1), true));
            m_m.PushToolHistoryNode(std::make_shared<InteractionGuardHistoryNode>());
        }
        ToolManager& m_m;
        std::vector<std::shared_ptr<HistoryNode>>& m_v;
    };
    rig.pManager->PushToolHistoryNode(std::make_shared<RecordingProbe>(*rig.pManager, vMade));
    const Lines vBefore = rig.Entries();
    rig.pHistory->Undo(false);
    EXPECT_EQ(vBefore, rig.Entries());
    // Four null pointers, not an empty list: this also proves that the probe's Apply really ran.
    EXPECT_EQ((std::vector<std::shared_ptr<HistoryNode>>(4)), vMade);
}

TEST(ToolManagerNodesTest, NodesDescribeThemselvesAndAreApplicationState)
{
    const std::shared_ptr<HistoryNode> nodes[] = {
        std::make_shared<ToolActivationChangeHistoryNode>(kSelectionTool, true),
        std::make_shared<ToolActivationChangeHistoryNode>(kOffsetTool, false),
        std::make_shared<ToolStackChangeHistoryNode>(true, false, kSmoothTool, std::vector<int32_t>{1}),
        std::make_shared<ToolStackChangeHistoryNode>(false, false, 3, std::vector<int32_t>()),
        std::make_shared<ToolSequenceActionChangedHistoryNode>(true, std::make_shared<StartToolAction>(1)),
        std::make_shared<ToolSequenceActionChangedHistoryNode>(false, std::make_shared<StartToolAction>(1)),
        std::make_shared<TransientToolActivatedHistoryNode>(kBrushTool),
    };
    // Matched to the nodes by index, so both tables must be changed together and in the same
    // order. Type 3 has no name of its own and shows the fallback text, and the transient node
    // does not name its tool.
    const char* texts[] = {
        "[ToolManager - Activation Changed - Activated FACE_SELECTION_TOOL]",
        "[ToolManager - Activation Changed - Deactivated OFFSET_TOOL]",
        "[ToolManager - Stack Changed - Pushed SMOOTH_TOOL]",
        "[ToolManager - Stack Changed - Popped HEY_YOU_NEED_TO_ADD_THIS_TYPE_TO_Tool::TypeToString]",
        "[ToolManager - ToolSequenceAction Change - Pushed StartTool]",
        "[ToolManager - ToolSequenceAction Change - Popped StartTool]",
        "[ToolManager - Transient Tool Activated]",
    };
    for (size_t k = 0; k < std::size(nodes); ++k) {
        EXPECT_EQ(texts[k], nodes[k]->Describe());
        EXPECT_EQ(ApplicationState, nodes[k]->GetType());
        EXPECT_EQ(0u, nodes[k]->GetSizeBytes());
    }
}

TEST(ToolManagerErrorTest, BaseHandlerWritesTheExceptionAndReportsAFatalError)
{
    auto pHandler = std::make_shared<GenericToolErrorHandler>();
    xgm::DebugOutputCapture debug;
    // Null for the tool is allowed and printed as "[no tool]". Two lines are expected in this
    // order: the exception's text first, then the fatal error with code -1 that the base handler
    // reports because of it.
    pHandler->ReportToolException(nullptr, "Apply: out of memory");
    EXPECT_EQ(
        "[ToolErrorHandler] [no tool] threw: Apply: out of memory\n"
        "[GenericToolErrorHandler] got Fatal error -1\n",
        debug.Text());
}

}  // namespace
}  // namespace test
}  // namespace fc
