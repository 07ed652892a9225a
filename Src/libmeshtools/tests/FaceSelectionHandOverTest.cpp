// How a selected area travels between the face-selection tool and the tools
// that edit it: the initializer sequence, the face-selection tool's set
// operations and their records, the hand-over into an area tool, and the
// restore-selection action that brings the face selection back with the
// area tool's result.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Core/ISelectedAreaManipulationTool.h"
#include "Core/StandardToolInitializers.h"
#include "Core/ToolSequenceActions.h"
#include "Core/ToolTypeIds.h"
#include "CreationTools/CreateOrientedElementTool.h"
#include "ManagerTestUtil.h"
#include "SceneTestUtil.h"
#include "SelectionTools/FaceSelectionTool.h"
#include "platform/DebugOutput.h"

namespace fc {
namespace test {
namespace {

// Sorted and free of duplicates, so a comparison checks the exact selection whatever order the ids
// were given in. The fake area tool keeps its ids as std::set<int>, which is why checks on that
// tool spell out the other type.
typedef std::set<unsigned> Triangles;

// ---- the initializer sequence ----------------------------------------------------------

// Answers both hooks with one code, logs each call by name and its own end.
class LoggingInitializer : public ToolInitializer
{
public:
    // pLog is borrowed and written to as late as the destructor, so the vector has to outlive the
    // initializer.
    LoggingInitializer(std::string sName, int32_t nCode, std::vector<std::string>* pLog)
        : m_sName(std::move(sName)), m_nCode(nCode), m_pLog(pLog)
    {
    }
    ~LoggingInitializer() override { m_pLog->push_back("~" + m_sName); }
    // The tool argument is ignored by both hooks, which lets the sequence test pass nullptr.
    int32_t OnBeforeActivate(const std::shared_ptr<Tool>&) override
    {
        m_pLog->push_back("before " + m_sName);
        return m_nCode;
    }
    int32_t OnAfterActivate(const std::shared_ptr<Tool>&) override
    {
        m_pLog->push_back("after " + m_sName);
        return m_nCode;
    }

private:
    std::string m_sName;
    int32_t m_nCode;
    std::vector<std::string>* m_pLog;
};

// Code 2 means go on; any other code ends the run and becomes the sequence's answer. With {2, 16,
// 2}, a returns 2, b returns 16, c is not called and the answer is 16. An empty sequence answers
// 2.
TEST(ToolInitializerSequenceTest, RunsItsInitializersInOrderUntilOneDoesNotGoOn)
{
    struct Case {
        const char* pName;
        std::vector<int32_t> vCodes;  // of initializers a, b, c, ...
        int32_t nAnswer;
        std::vector<std::string> vCalled;  // names whose hook ran, in order
    };
    const Case cases[] = {
        {"empty", {}, 2, {}},
        {"all go on", {2, 2, 2}, 2, {"a", "b", "c"}},
        {"second aborts all", {2, 16, 2}, 16, {"a", "b"}},
        {"first aborts", {4, 2}, 4, {"a"}},
        {"another answer also stops", {2, 3, 2}, 3, {"a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        // Declared outside the inner block because the initializers still write their "~" lines
        // here when the sequence is destroyed at the end of that block.
        std::vector<std::string> vLog;
        {
            ToolInitializerSequence sequence;
            for (size_t k = 0; k < c.vCodes.size(); ++k) {
                // The sequence takes ownership of the raw pointer. Names follow the index, so k =
                // 1 gives "b".
                sequence.Add(new LoggingInitializer(std::string(1, static_cast<char>('a' + k)), c.vCodes[k], &vLog));
            }
            // A null initializer is dropped: it neither raises the count nor disturbs the calls
            // below.
            sequence.Add(nullptr);
            EXPECT_EQ(sequence.GetCount(), c.vCodes.size());
            // Both hooks follow the same stopping rule, so one expected answer and one list of
            // names serve for both, with only the prefix changing.
            for (const char* pHook : {"before ", "after "}) {
                vLog.clear();
                const int32_t nAnswer = std::string(pHook) == "before " ? sequence.OnBeforeActivate(nullptr)
                                                                        : sequence.OnAfterActivate(nullptr);
                EXPECT_EQ(nAnswer, c.nAnswer) << pHook;
                std::vector<std::string> vExpected;
                for (const std::string& sName : c.vCalled) {
                    vExpected.push_back(pHook + sName);
                }
                EXPECT_EQ(vLog, vExpected);
            }
            // Drops the hook lines so that only destructor lines are counted after the block. For
            // {4, 2} that count must be 2, although b's hooks never ran.
            vLog.clear();
        }
        // The sequence deleted every initializer it was given.
        EXPECT_EQ(vLog.size(), c.vCodes.size());
    }
}

// An element-placing tool on one target.
class FakeElementTool : public CreateOrientedElementTool
{
public:
    int GetAcceptAction() override { return ToolActionStayActive; }
    int GetCancelAction() override { return ToolActionClose; }
    // Does nothing, so no geometry is added to the scene.
    void CreateElement(const xgm::Frame3f&, const std::shared_ptr<SceneObject>&) override {}
};

// Only the before hook can refuse: it answers 16 for an empty set or for a tool of another kind,
// while the after hook answers 2 in every case.
TEST(ElementSelectionInitializerTest, HandsItsTrianglesToAnElementToolOnly)
{
    struct Case {
        const char* pName;
        bool bElementTool;
        Triangles triangles;
        int32_t nAnswer;
    };
    const Case cases[] = {
        {"element tool", true, {2, 9}, 2},
        {"empty set", true, {}, 16},
        {"another tool", false, {2, 9}, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        // Built even when another tool is passed in, so the check on its target triangles can show
        // that nothing reached it.
        auto pElement = std::make_shared<FakeElementTool>();
        pElement->SetTargets({MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1))});
        ToolSpec other;
        // The explicit conversion is needed because shared pointers to the two fake tool classes
        // have no common type for the conditional operator.
        const std::shared_ptr<Tool> pTool =
            c.bElementTool ? std::shared_ptr<Tool>(pElement)
                           : std::make_shared<FakeTool>(other, nullptr, std::make_shared<TypeSettings>());
        CreateOrientedElementTool_SelectionInitializer initializer;
        initializer.m_Triangles = c.triangles;
        // Has to exist before the hook runs, or the assertion text would be missed. A refusal must
        // report one and a successful hand-over must not.
        xgm::DebugOutputCapture capture;
        EXPECT_EQ(initializer.OnBeforeActivate(pTool), c.nAnswer);
        EXPECT_EQ(initializer.OnAfterActivate(pTool), 2);
        EXPECT_EQ(pElement->GetTargetTriangles(), c.nAnswer == 2 ? c.triangles : Triangles());
        EXPECT_EQ(capture.Text().find("lgASSERT FAILED") != std::string::npos, c.nAnswer != 2);
    }
}

// ---- a context with a mesh, the face-selection tool and an area tool ------------------------

const int32_t kAreaTool = ToolTypeId::Reduce;  // edits a selected area, applies on accept

class FaceSelectionHandOverTest : public ::testing::Test
{
protected:
    // Each tool id is reserved before its builder is registered. The area builder writes to the
    // rig's log, which is how a test can later see that the area tool applied.
    void SetUp() override
    {
        m_Rig.pManager->GetToolRegistry()->ReserveID(FaceSelectionTool::TypeID);
        m_Rig.pManager->GetToolRegistry()->RegisterBuilder(FaceSelectionTool::TypeID,
                                                            std::make_shared<SelectionToolBuilder>());
        ToolSpec area;
        area.nType = kAreaTool;
        m_pAreaBuilder = std::make_shared<AreaToolBuilder>(area, &m_Rig.vLog);
        m_Rig.pManager->GetToolRegistry()->ReserveID(kAreaTool);
        m_Rig.pManager->GetToolRegistry()->RegisterBuilder(kAreaTool, m_pAreaBuilder);
        m_pBox = MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1));
        m_Rig.pScene->AddSceneObject(m_pBox, true);
    }

    // Selects without recording, so the starting selection adds no undo entry of its own. It uses
    // EXPECT because gtest's fatal checks need a void function; callers therefore have to test the
    // result for null themselves.
    std::shared_ptr<FaceSelectionTool> StartSelection(const Triangles& start)
    {
        auto pTool = std::dynamic_pointer_cast<FaceSelectionTool>(m_Rig.Activate(FaceSelectionTool::TypeID, {m_pBox}));
        EXPECT_NE(pTool, nullptr);
        if (pTool != nullptr) {
            pTool->SetSelection(start, false, FaceSelectionTool::ReplaceSelection);
        }
        return pTool;
    }

    ManagerRig m_Rig;
    // Kept so that a test can reach the last tool built even when activation refused it and
    // returned null.
    std::shared_ptr<AreaToolBuilder> m_pAreaBuilder;
    std::shared_ptr<MeshSO> m_pBox;  // 12 triangles
};

TEST_F(FaceSelectionHandOverTest, SetSelectionAddsRemovesOrReplaces)
{
    struct Case {
        const char* pName;
        Triangles start;
        Triangles given;
        int nMode;
        Triangles expected;
    };
    // Mode 1 adds, 2 removes, and 0 or an unknown value such as 9 replaces. The box has ids 0 to
    // 11, so adding {3, 12, 400} to {0} keeps only 3, with 12 being the first id out of range.
    // Removing {1, 7} from {0, 1, 2} ignores 7, which was not selected.
    const Case cases[] = {
        {"add", {0, 1}, {1, 2}, 1, {0, 1, 2}},
        {"add leaves out ids that are no triangles", {0}, {3, 12, 400}, 1, {0, 3}},
        {"remove", {0, 1, 2}, {1, 7}, 2, {0, 2}},
        {"replace", {0, 1}, {5}, 0, {5}},
        {"any other mode replaces", {0, 1}, {6, 7}, 9, {6, 7}},
        {"replace by nothing", {0, 1}, {}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        auto pTool = StartSelection(c.start);
        ASSERT_NE(pTool, nullptr);
        pTool->SetSelection(c.given, false, c.nMode);
        EXPECT_EQ(pTool->GetSelectedTriangles(), c.expected);
        EXPECT_EQ(pTool->HasSelection(), !c.expected.empty());
        // Clears the tool stack so that the next case starts its own face selection.
        m_Rig.pManager->CancelAllTools(false);
    }
}

TEST_F(FaceSelectionHandOverTest, ARecordedChangeIsOneUndoStepAndAnUnrecordedOneOnlySignals)
{
    auto pTool = StartSelection({});
    ASSERT_NE(pTool, nullptr);
    int nSignals = 0;
    pTool->m_SelectionChangedSignal.Connect([&](const std::shared_ptr<Tool>&) { ++nSignals; });
    // Guards separate the undo steps. This one is pushed before the history size is read, so it
    // cannot count as an entry made by the selection change.
    m_Rig.pHistory->PushInteractionGuard();

    const uint32_t nBefore = m_Rig.pHistory->GetSize();
    pTool->SetSelection({4, 5}, false, FaceSelectionTool::AddToSelection);
    EXPECT_EQ(m_Rig.pHistory->GetSize(), nBefore);
    EXPECT_EQ(nSignals, 1);

    pTool->SetSelection({6}, true, FaceSelectionTool::AddToSelection);
    // Fatal on failure, because the next check reads the last entry and relies on the new one
    // being there.
    ASSERT_EQ(m_Rig.pHistory->GetSize(), nBefore + 1);
    EXPECT_EQ(m_Rig.Entries().back(), "[FaceSelectionTool - SelectionChanged]");
    // Still 1: the recorded change goes through the history and does not raise this signal, unlike
    // the unrecorded one before it.
    EXPECT_EQ(nSignals, 1);
    // Keeps the addition of 6 and the inversion in separate steps; the undo below must take back
    // the inversion alone.
    m_Rig.pHistory->PushInteractionGuard();

    pTool->InvertSelection(false, true);
    // The complement of {4, 5, 6} within the box's ids 0 to 11, which leaves nine triangles.
    EXPECT_EQ(pTool->GetSelectedTriangles(), Triangles({0, 1, 2, 3, 7, 8, 9, 10, 11}));
    m_Rig.pHistory->PushInteractionGuard();

    // Undo goes back to the selection before the inversion; redo forward again.
    m_Rig.pHistory->Undo(false);
    EXPECT_EQ(pTool->GetSelectedTriangles(), Triangles({4, 5, 6}));
    m_Rig.pHistory->Redo(false);
    EXPECT_EQ(pTool->GetSelectedTriangles(), Triangles({0, 1, 2, 3, 7, 8, 9, 10, 11}));
}

TEST_F(FaceSelectionHandOverTest, TheInitializerHandsTheSelectionToAnAreaToolAndRefusesOthers)
{
    auto pSelection = StartSelection({1, 3, 8});
    ASSERT_NE(pSelection, nullptr);

    ToolInitializerSequence sequence;
    sequence.Add(new FromFaceSelectionTool_Initializer(pSelection));
    auto pArea = std::dynamic_pointer_cast<FakeAreaTool>(m_Rig.Activate(kAreaTool, {m_pBox}, &sequence));
    ASSERT_NE(pArea, nullptr);
    EXPECT_EQ(pArea->m_Given, std::set<int>({1, 3, 8}));
    // The stack lists tool ids from the bottom up, with a star on the active one. The face
    // selection (2) stays open beneath the area tool (13).
    EXPECT_EQ(m_Rig.Stack(), "2 13*");

    // A tool that edits no selected area is reported and not started.
    ToolSpec other;
    other.nType = kOffsetTool;
    m_Rig.Register(other);
    xgm::DebugOutputCapture capture;
    // A local passed by address, so activation must not delete it. The sequence, by contrast, owns
    // what is added to it.
    FromFaceSelectionTool_Initializer initializer(pSelection);
    EXPECT_EQ(m_Rig.Activate(kOffsetTool, {m_pBox}, &initializer), nullptr);
    EXPECT_EQ(m_Rig.Stack(), "2 13*");
    // Matched in two parts, so that the text between the source name and the failed condition is
    // left open.
    EXPECT_NE(capture.Text().find("lgASSERT FAILED - [Src/libmeshtools/Core/StandardToolInitializers:"),
              std::string::npos);
    EXPECT_NE(capture.Text().find("] - false"), std::string::npos);
}

// The selected ids are the face selection's object's: an area tool built on
// another object (one with the same ids) is not started, and is shut down
// with nothing handed to it.
TEST_F(FaceSelectionHandOverTest, TheInitializerRefusesAnAreaToolOnAnotherObject)
{
    auto pSelection = StartSelection({1, 3, 8});
    ASSERT_NE(pSelection, nullptr);
    // Also a box, so ids 1, 3 and 8 exist on it too; only comparing the objects themselves can
    // tell that the selection does not belong here.
    const std::shared_ptr<MeshSO> pOther = MakeBoxObject(Wm4::Vector3f(2, 0, 0), Wm4::Vector3f(3, 1, 1));
    m_Rig.pScene->AddSceneObject(pOther, false);
    // Read after the second box is added, so that any entry from adding it is not blamed on the
    // refused activation.
    const uint32_t nEntries = m_Rig.pHistory->GetSize();

    ToolInitializerSequence sequence;
    sequence.Add(new FromFaceSelectionTool_Initializer(pSelection));
    EXPECT_EQ(m_Rig.Activate(kAreaTool, {pOther}, &sequence), nullptr);
    // The tool was built before the initializer refused it, so it is reached through the builder
    // to show that it received no triangles.
    ASSERT_NE(m_pAreaBuilder->m_pLastTool, nullptr);
    EXPECT_TRUE(m_pAreaBuilder->m_pLastTool->m_Given.empty());
    EXPECT_EQ(m_Rig.Stack(), "2*");
    EXPECT_EQ(m_Rig.pManager->GetActiveTool(), pSelection);
    EXPECT_EQ(m_Rig.pHistory->GetSize(), nEntries);
}

TEST_F(FaceSelectionHandOverTest, AcceptingTheAreaToolRestartsTheFaceSelectionWithItsResult)
{
    auto pSelection = StartSelection({1, 3});
    ASSERT_NE(pSelection, nullptr);
    ToolInitializerSequence sequence;
    sequence.Add(new FromFaceSelectionTool_Initializer(pSelection));
    // The restore action is handed over at activation but takes effect only once the area tool is
    // accepted.
    auto pArea = std::dynamic_pointer_cast<FakeAreaTool>(m_Rig.Activate(
        kAreaTool, {m_pBox}, &sequence, std::make_shared<RestoreSelectionSequenceAction>()));
    ASSERT_NE(pArea, nullptr);
    // Must be set before accepting, since the restored selection is taken from it. It shares no id
    // with the starting {1, 3}, so a leftover old selection would show.
    pArea->m_Result = {4, 5, 9};

    m_Rig.pManager->AcceptActiveTool();
    EXPECT_EQ(m_Rig.Stack(), "2*");
    auto pRestored = std::dynamic_pointer_cast<FaceSelectionTool>(m_Rig.pManager->GetActiveTool());
    ASSERT_NE(pRestored, nullptr);
    // The face selection is started anew on the same object; the earlier tool instance is not
    // brought back.
    EXPECT_NE(pRestored, pSelection);
    EXPECT_EQ(pRestored->GetTargetObject(), m_pBox);
    EXPECT_EQ(pRestored->GetSelectedTriangles(), Triangles({4, 5, 9}));
    // The area tool applied first; the restored selection is one undo step.
    EXPECT_NE(m_Rig.TakeLog().find("P13"), std::string::npos);
    // Held in one local so that both iterators of each search come from the same vector.
    const std::vector<std::string> vEntries = m_Rig.Entries();
    EXPECT_NE(std::find(vEntries.begin(), vEntries.end(), "seq- RestoreSelection"), vEntries.end());
    EXPECT_NE(std::find(vEntries.begin(), vEntries.end(), "[FaceSelectionTool - SelectionChanged]"), vEntries.end());
}

TEST_F(FaceSelectionHandOverTest, TheRestoreActionStartsNothingWithoutAnAreaTool)
{
    ToolSpec other;
    other.nType = kOffsetTool;
    m_Rig.Register(other);
    const std::shared_ptr<Tool> pOffset = m_Rig.Activate(kOffsetTool, {m_pBox});
    ASSERT_NE(pOffset, nullptr);
    // Empties the stack, so the later stack check shows whether the action started something.
    // pOffset keeps the cancelled tool alive to serve as a completed one.
    m_Rig.pManager->CancelAllTools(false);

    struct Case {
        const char* pName;
        std::vector<std::shared_ptr<Tool>> vCompleted;
        const char* pReport;  // null: nothing reported
    };
    // An empty list breaks a precondition and is reported, whereas a last tool that edits no area
    // is an ordinary case and passes silently.
    const Case cases[] = {
        {"no completed tool", {}, "] - ! vCompleted.empty()"},
        {"the last completed tool edits no area", {pOffset}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        RestoreSelectionSequenceAction action;
        xgm::DebugOutputCapture capture;
        // Starts non-null, so finding null afterwards proves that the action cleared it.
        std::shared_ptr<Tool> pNext = pOffset;
        action.Run(pNext, m_Rig.pManager, c.vCompleted);
        EXPECT_EQ(pNext, nullptr);
        EXPECT_EQ(m_Rig.Stack(), "");
        EXPECT_EQ(action.GetSelectionSource(), nullptr);
        // Without an expected report the search is for "lgASSERT" itself, and the comparison then
        // requires that it is absent.
        EXPECT_EQ(capture.Text().find(c.pReport != nullptr ? c.pReport : "lgASSERT") != std::string::npos,
                  c.pReport != nullptr);
    }
}

TEST_F(FaceSelectionHandOverTest, ACloneOfTheRestoreActionHoldsNoSource)
{
    ToolSpec area;
    area.nType = kAreaTool;
    auto pArea = std::make_shared<FakeAreaTool>(area, nullptr, std::make_shared<TypeSettings>());
    // Targets are set by hand because this tool is created directly and not through activation.
    pArea->m_vTargets = {m_pBox};
    RestoreSelectionSequenceAction action;
    std::shared_ptr<Tool> pNext;
    action.Run(pNext, m_Rig.pManager, {pArea});
    // The original must hold a source before it is cloned; otherwise the clone's null source would
    // prove nothing.
    ASSERT_NE(action.GetSelectionSource(), nullptr);
    EXPECT_NE(pNext, nullptr);

    const auto pClone = std::dynamic_pointer_cast<RestoreSelectionSequenceAction>(action.Clone());
    ASSERT_NE(pClone, nullptr);
    EXPECT_EQ(pClone->GetName(), "RestoreSelection");
    EXPECT_EQ(pClone->GetSelectionSource(), nullptr);
}

}  // namespace
}  // namespace test
}  // namespace fc
