// The tool base: activation, the asynchronous-change protocol and how parameter
// edits become undo steps in the history, shutdown, listeners, attachments,
// tool-state changes, error reports and the type names.

#include "Core/Tool.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Core/Attachment.h"
#include "Core/ISelectedAreaManipulationTool.h"
#include "Core/ToolErrorHandler.h"
#include "Core/ToolStateChange.h"
#include "Core/ToolTypeIds.h"
#include "Core/ToolTypeTable.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneTestUtil.h"
#include "ToolTestUtil.h"
#include "platform/DebugOutput.h"

namespace fc {
namespace test {
namespace {

// Exercises the tool base from its smallest answers up to its work with a manager and a history.
// Tests of the base alone use PlainTool, which has no manager, while those about undo use
// ToolInHistory, which ties a tool with a few settings to a manager and a history. Edits, state
// changes and guards leave the tool as signals, are recorded as history entries and come back
// through Undo and Redo, during which the tool must record nothing new. Many cases also read the
// captured debug output, where CountOf tells one report from several.
int CountOf(const std::string& sText, const std::string& sWhat)
{
    int n = 0;
    for (size_t k = sText.find(sWhat); k != std::string::npos; k = sText.find(sWhat, k + 1)) {
        ++n;
    }
    return n;
}

/// A tool that keeps the base's answers.
class PlainTool : public Tool
{
public:
    int GetAcceptAction() override { return ToolActionApply; }
    int GetCancelAction() override { return ToolActionClose; }
};

class CountingListener : public Tool::Tool_IListener
{
public:
    // Counts the call before running the hook, so a hook that shuts the tool down does not lose
    // the count.
    void OnToolChanged(const std::shared_ptr<Tool>& pTool) override
    {
        ++nCalls;
        pLastTool = pTool;
        if (onCall) {
            onCall();
        }
    }
    int nCalls = 0;
    // A strong reference: the listener keeps the tool alive for as long as it remembers it.
    std::shared_ptr<Tool> pLastTool;
    std::function<void()> onCall;
};

class NamedAttachment : public Attachment
{
public:
    const char* GetAttachmentType() const override { return "Test"; }
};

// ---- activation and kind -----------------------------------------------------------

TEST(ToolBaseTest, FreshToolAnswersTheBaseValues)
{
    auto pTool = std::make_shared<PlainTool>();
    EXPECT_EQ(0, pTool->GetType());
    EXPECT_EQ("[UNKNOWN]", pTool->GetTypeName());
    EXPECT_FALSE(pTool->IsActive());
    EXPECT_FALSE(pTool->IsUpdated());
    EXPECT_FALSE(pTool->IsAsyncChangePending(0));
    // With nothing pending, both questions are answered no, whichever id is asked about.
    EXPECT_FALSE(pTool->IsOtherAsyncChangePending(0));
    EXPECT_TRUE(pTool->IsInteractive());
    EXPECT_FALSE(pTool->IsTransient());
    EXPECT_TRUE(pTool->IsBlocking());
    EXPECT_FALSE(pTool->HasChangedRegion());
    EXPECT_FALSE(pTool->GetToolManager());
    EXPECT_FALSE(pTool->GetCamera());
    EXPECT_FALSE(pTool->IsInUndoRedo());
}

TEST(ToolBaseTest, UpdateCountsOnlyWhileActiveAndDeactivateClearsIt)
{
    auto pTool = std::make_shared<PlainTool>();
    std::vector<std::pair<Tool*, bool>> vActivation;
    // Reads IsActive while the signal is being handled, so the recorded pairs prove that the state
    // has already changed when the signal goes out.
    pTool->m_ActivationChangedSignal.Connect(
        [&](std::shared_ptr<Tool> p) { vActivation.emplace_back(p.get(), p->IsActive()); });

    // An update before activation must not be remembered, or the tool would seem updated as soon
    // as it starts.
    pTool->Update();
    EXPECT_FALSE(pTool->IsUpdated());
    EXPECT_TRUE(pTool->Activate());
    pTool->Update();
    EXPECT_TRUE(pTool->IsUpdated());
    EXPECT_TRUE(pTool->Deactivate());
    EXPECT_FALSE(pTool->IsUpdated());
    EXPECT_FALSE(pTool->IsActive());
    // Exactly one signal for each change, in order; the two updates send none.
    const std::vector<std::pair<Tool*, bool>> vExpected = {{pTool.get(), true}, {pTool.get(), false}};
    EXPECT_EQ(vExpected, vActivation);
}

// ---- asynchronous changes --------------------------------------------------------------

struct AsyncCase
{
    const char* pName;
    std::function<void(ToolInHistory<>&, xgm::DebugOutputCapture&)> run;
};

void PrintTo(const AsyncCase& c, std::ostream* os) { *os << c.pName; }

class AsyncChangeTest : public ::testing::TestWithParam<AsyncCase>
{
};

// Each row gets its own tool, history and capture. The ids passed to BeginAsyncParameterChange are
// arbitrary, except that 0 in a query asks whether any change is pending.
const AsyncCase kAsyncCases[] = {
    {"PendingIdAnswersForItselfAndForZero",
     [](ToolInHistory<>& h, xgm::DebugOutputCapture&) {
         h.pTool->BeginAsyncParameterChange(7);
         EXPECT_TRUE(h.pTool->IsAsyncChangePending(0));
         EXPECT_TRUE(h.pTool->IsAsyncChangePending(7));
         EXPECT_FALSE(h.pTool->IsAsyncChangePending(3));
         // Asked on behalf of 3, the pending 7 is another one's change; asked on behalf of 7 it is
         // not.
         EXPECT_TRUE(h.pTool->IsOtherAsyncChangePending(3));
         EXPECT_FALSE(h.pTool->IsOtherAsyncChangePending(7));
     }},
    {"SecondBeginIsReportedOnceAndItsIdStaysPending",
     [](ToolInHistory<>& h, xgm::DebugOutputCapture& debug) {
         h.pTool->BeginAsyncParameterChange(7);
         h.pTool->BeginAsyncParameterChange(9);
         // The report does not stop the second begin: 9 takes the place of 7 as the pending id.
         EXPECT_EQ(1, CountOf(debug.Text(), "lgASSERT FAILED"));
         EXPECT_EQ(1, CountOf(debug.Text(), "] - ! m_bAsyncParameterChangePending"));
         EXPECT_NE(std::string::npos, debug.Text().find("[Src/libmeshtools/Core/Tool:"));
         EXPECT_TRUE(h.pTool->IsAsyncChangePending(9));
         EXPECT_FALSE(h.pTool->IsAsyncChangePending(7));
     }},
    {"FlushAppliesThePendingChangeOnceAndClosesIt",
     [](ToolInHistory<>& h, xgm::DebugOutputCapture&) {
         h.pTool->FlushAsyncParameterChange(true);  // nothing pending: nothing applied
         h.pTool->BeginAsyncParameterChange(7);
         h.pTool->CompleteAsyncParameterChange(false);
         h.pTool->FlushAsyncParameterChange(true);
         // One entry, from the completion. The change was closed by then, so the later flush with
         // true finds nothing and does not add a second.
         EXPECT_EQ(std::vector<bool>{false}, h.pTool->m_vAsyncApplied);
         EXPECT_FALSE(h.pTool->IsAsyncChangePending(0));
     }},
    {"CameraMoveFlushesWithApply",
     [](ToolInHistory<>& h, xgm::DebugOutputCapture&) {
         h.pTool->BeginAsyncParameterChange(7);
         h.pTool->OnCameraChanged();
         // Moving the camera completes the change as an accepted one and does not throw it away.
         EXPECT_EQ(std::vector<bool>{true}, h.pTool->m_vAsyncApplied);
         EXPECT_FALSE(h.pTool->IsAsyncChangePending(7));
     }},
    {"AsyncChangeBecomesOneUndoStep",
     [](ToolInHistory<>& h, xgm::DebugOutputCapture&) {
         h.pTool->BeginAsyncParameterChange(7);
         // The edit falls between begin and complete, so the values from before the begin, radius
         // 1.5, are what undo returns to.
         h.pTool->GetParameterSet()->SetFloatValue("radius", 9.0f);
         h.pTool->CompleteAsyncParameterChange(true);
         // Completion adds the guard by itself; the test never asks for one.
         EXPECT_EQ((std::vector<std::string>{"[ToolParameterSet_ValuesChangedHistoryNode]", "[InteractionGuard]"}),
                   h.Entries());
         h.pHistory->Undo(false);
         EXPECT_EQ(1.5f, h.pTool->m_Settings.fRadius);
         h.pHistory->Redo(false);
         EXPECT_EQ(9.0f, h.pTool->m_Settings.fRadius);
     }},
    {"NextSynchronousEditFlushesThePendingChangeFirst",
     [](ToolInHistory<>& h, xgm::DebugOutputCapture&) {
         h.pTool->BeginAsyncParameterChange(7);
         h.pTool->GetParameterSet()->SetFloatValue("radius", 9.0f);
         h.pTool->BeginParameterEdit();  // commits the first change, opens a new one
         h.pTool->GetParameterSet()->SetIntValue("count", 1);
         h.pTool->GetParameterSet()->EndValuesChange();
         h.pTool->PushInteractionGuard();
         EXPECT_EQ(std::vector<bool>{true}, h.pTool->m_vAsyncApplied);
         // A values node and a guard for each change. The flush has closed the first change, so
         // the two edits do not melt into one step.
         EXPECT_EQ(4u, h.Entries().size());
         h.pHistory->Undo(false);
         // The first undo takes back the count only, from 1 to 4, and leaves the radius at 9. The
         // second takes back the radius.
         EXPECT_EQ(4, h.pTool->m_Settings.nCount);
         EXPECT_EQ(9.0f, h.pTool->m_Settings.fRadius);
         h.pHistory->Undo(false);
         EXPECT_EQ(1.5f, h.pTool->m_Settings.fRadius);
     }},
    {"EditInsideTheAsyncBracketDoesNotFlush",
     [](ToolInHistory<>& h, xgm::DebugOutputCapture& debug) {
         h.pTool->BeginAsyncParameterChange(7);
         // Says that the coming edit belongs to the pending change. Without it, BeginParameterEdit
         // would flush that change, as in the case before.
         h.pTool->BeginAsyncParamChange();
         h.pTool->BeginParameterEdit();
         h.pTool->EndAsyncParamChange();
         EXPECT_TRUE(h.pTool->m_vAsyncApplied.empty());
         EXPECT_TRUE(h.pTool->IsAsyncChangePending(7));
         EXPECT_EQ("", debug.Text());
     }},
    {"UnbalancedBracketsAreReported",
     [](ToolInHistory<>& h, xgm::DebugOutputCapture& debug) {
         // An end without a begin gives the first report, the second begin in a row gives the
         // other.
         h.pTool->EndAsyncParamChange();
         h.pTool->BeginAsyncParamChange();
         h.pTool->BeginAsyncParamChange();
         // The pattern starts at the bracket, so it does not also match the report whose
         // expression begins with an exclamation mark.
         EXPECT_EQ(1, CountOf(debug.Text(), "] - m_bAboutToMakeAsyncParamChange\n"));
         EXPECT_EQ(1, CountOf(debug.Text(), "] - !m_bAboutToMakeAsyncParamChange\n"));
     }},
    {"EditDuringUndoNeitherFlushesNorSnapshots",
     [](ToolInHistory<>& h, xgm::DebugOutputCapture&) {
         // Makes the tool's setters open an edit themselves, so that undo, which writes values
         // back through them, runs into BeginParameterEdit.
         h.pTool->m_bSettersOpenEdits = true;
         h.pTool->BeginParameterEdit();
         h.pTool->GetParameterSet()->SetFloatValue("radius", 9.0f);
         h.pTool->GetParameterSet()->EndValuesChange();
         h.pTool->PushInteractionGuard();
         h.pTool->BeginAsyncParameterChange(7);  // left open across the undo

         h.pHistory->Undo(false);  // the radius setter opens an edit while undo runs
         EXPECT_EQ(1.5f, h.pTool->m_Settings.fRadius);
         EXPECT_TRUE(h.pTool->m_vAsyncApplied.empty());
         EXPECT_TRUE(h.pTool->IsAsyncChangePending(7));
         // The entry that is there from the start, the values node and the guard. An edit recorded
         // during undo would make this larger.
         EXPECT_EQ(3u, h.pHistory->GetSize());  // nothing recorded
         h.pHistory->Redo(false);
         EXPECT_EQ(9.0f, h.pTool->m_Settings.fRadius);
         EXPECT_EQ(3u, h.pHistory->GetSize());
     }},
    {"BaseApplyIsReportedAndTheChangeCloses",
     [](ToolInHistory<>&, xgm::DebugOutputCapture& debug) {
         // Uses PlainTool because it does not override how an async change is applied, and the
         // base's version is the one that reports.
         auto pTool = std::make_shared<PlainTool>();
         pTool->BeginAsyncParameterChange(2);
         pTool->FlushAsyncParameterChange(true);
         EXPECT_EQ(1, CountOf(debug.Text(), "] - false\n"));
         // The change is closed even though applying it was reported, so the tool does not stay
         // stuck with a pending id.
         EXPECT_FALSE(pTool->IsAsyncChangePending(0));
     }},
};

TEST_P(AsyncChangeTest, Case)
{
    // Set up before the tool and its history, so the rows that expect empty output also cover what
    // their construction writes.
    xgm::DebugOutputCapture debug;
    ToolInHistory<> h;
    GetParam().run(h, debug);
}

INSTANTIATE_TEST_SUITE_P(Tool, AsyncChangeTest, ::testing::ValuesIn(kAsyncCases),
                         [](const ::testing::TestParamInfo<AsyncCase>& info) { return info.param.pName; });

// ---- shutdown and listeners ------------------------------------------------------------

TEST(ToolBaseTest, AfterShutdownNoOldSlotOrListenerIsReached)
{
    ToolInHistory<> h;
    int nSlotCalls = 0;
    // Takes arguments of any type and number, which lets one counter serve signals with different
    // signatures.
    const auto count = [&nSlotCalls](auto&&...) { ++nSlotCalls; };
    h.pTool->m_ToolSignal1.Connect(count);
    h.pTool->m_SelectionChangedSignal.Connect(count);
    h.pTool->m_ActivationChangedSignal.Connect(count);
    h.pTool->m_ToolChangedSignal.Connect(count);
    h.pTool->m_FrameSignal.Connect(count);
    h.pTool->m_HistorySignal.Connect(count);
    CountingListener first, second;
    h.pTool->AddListener(&first);
    h.pTool->AddListener(&second);

    h.pTool->Shutdown();

    // From here on the tool is used as if it were still alive. The calls must neither fail nor
    // reach a slot that was connected before the shutdown.
    h.pTool->Activate();
    h.pTool->Deactivate();
    h.pTool->m_ToolSignal1.Emit(h.pTool);
    h.pTool->m_SelectionChangedSignal.Emit(h.pTool);
    h.pTool->m_ToolChangedSignal.Emit(h.pTool);
    h.pTool->PublishFrame(xgm::Frame3f());
    h.pTool->BeginParameterEdit();
    h.pTool->GetParameterSet()->EndValuesChange();
    h.pTool->PushToolStateChange(nullptr, false);
    h.pTool->NotifyListeners();
    EXPECT_EQ(0, nSlotCalls);
    EXPECT_EQ(0, first.nCalls + second.nCalls);
    // Only the entry the history starts with is left; neither the edit nor the state change has
    // added one.
    EXPECT_EQ(1u, h.pHistory->GetSize());  // the manager's pushes were disconnected too
}

TEST(ToolBaseTest, ListenersAreToldOnceEachWithTheTool)
{
    auto pTool = std::make_shared<PlainTool>();
    CountingListener a, b;
    pTool->AddListener(&a);
    pTool->AddListener(&b);
    // A listener that is already known is not added again, so it still hears of the change once.
    pTool->AddListener(&a);
    pTool->NotifyListeners();
    EXPECT_EQ(1, a.nCalls);
    EXPECT_EQ(1, b.nCalls);
    EXPECT_EQ(pTool, a.pLastTool);
}

TEST(ToolBaseTest, ListenerThatShutsTheToolDownEndsTheNotification)
{
    auto pTool = std::make_shared<PlainTool>();
    CountingListener listeners[3];
    for (CountingListener& listener : listeners) {
        // All three do the same, so the shutdown comes in the middle of the walk whichever
        // listener is reached first.
        listener.onCall = [&pTool] { pTool->Shutdown(); };
        pTool->AddListener(&listener);
    }
    pTool->NotifyListeners();
    int nCalls = 0;
    for (const CountingListener& listener : listeners) {
        nCalls += listener.nCalls;
    }
    // Adds up the calls instead of naming a listener, because the order of notification is not
    // promised. The shutdown in the first call keeps the other two from being reached.
    EXPECT_EQ(1, nCalls);
}

TEST(ToolBaseTest, PublishFrameSendsAListOfTheOneFrame)
{
    auto pTool = std::make_shared<PlainTool>();
    std::vector<xgm::Frame3f> vReceived;
    // Copies the list, since the reference is only good during the call.
    pTool->m_FrameSignal.Connect([&](const std::vector<xgm::Frame3f>& v) { vReceived = v; });
    pTool->PublishFrame(xgm::Frame3f(Wm4::Vector3f(1.0f, 2.0f, 3.0f)));
    ASSERT_EQ(1u, vReceived.size());
    EXPECT_EQ(Wm4::Vector3f(1.0f, 2.0f, 3.0f), vReceived[0].GetOrigin());
}

// ---- attachments ---------------------------------------------------------------------------

TEST(ToolBaseTest, AttachmentsAreWeakAndRemovedFirstMatchFirst)
{
    auto pTool = std::make_shared<PlainTool>();
    auto a = std::make_shared<NamedAttachment>();
    auto b = std::make_shared<NamedAttachment>();
    auto never = std::make_shared<NamedAttachment>();
    pTool->AddAttachment(a);
    pTool->AddAttachment(b);
    // Unlike listeners, attachments may be held twice, so the list is now a, b, a.
    pTool->AddAttachment(a);
    // Removing one that was never added changes nothing.
    pTool->RemoveAttachment(never);
    ASSERT_EQ(3u, pTool->GetAttachments().size());
    // Takes out only the first match and keeps the order of the rest: a, b, a becomes b, a.
    pTool->RemoveAttachment(a);
    ASSERT_EQ(2u, pTool->GetAttachments().size());
    EXPECT_EQ(b, pTool->GetAttachments()[0].lock());
    EXPECT_EQ(a, pTool->GetAttachments()[1].lock());

    b.reset();  // the tool does not keep it alive
    // The expired entry stays in the list at its place. Code that walks the attachments has to
    // check what lock returns.
    EXPECT_FALSE(pTool->GetAttachments()[0].lock());
    pTool->ClearAttachments();
    EXPECT_TRUE(pTool->GetAttachments().empty());
}

// ---- tool-state changes ---------------------------------------------------------------------

/// Handles of a tool: id -> position. Changes that build on each other.
struct HandleModel
{
    std::map<int, float> mHandles;
};

class AddHandle : public ToolStateChange
{
public:
    AddHandle(HandleModel& model, int nID, float fAt) : m_Model(model), m_nID(nID), m_fAt(fAt) {}
    // Answers false when the id is already there, because emplace then inserts nothing and keeps
    // the old position.
    bool Apply(const std::shared_ptr<Tool>&) override { return m_Model.mHandles.emplace(m_nID, m_fAt).second; }
    bool Revert(const std::shared_ptr<Tool>&) override { return m_Model.mHandles.erase(m_nID) == 1; }
    std::string Describe() const override { return "add"; }

private:
    // A reference, so the model must outlive the change and any history that holds it.
    HandleModel& m_Model;
    int m_nID;
    float m_fAt;
};

class MoveHandle : public ToolStateChange
{
public:
    MoveHandle(HandleModel& model, int nID, float fFrom, float fTo) : m_Model(model), m_nID(nID), m_fFrom(fFrom), m_fTo(fTo)
    {
    }
    bool Apply(const std::shared_ptr<Tool>&) override { return Move(m_fFrom, m_fTo); }
    bool Revert(const std::shared_ptr<Tool>&) override { return Move(m_fTo, m_fFrom); }
    std::string Describe() const override { return "move"; }

private:
    // Fails unless the handle exists where the change expects it.
    bool Move(float fFrom, float fTo)
    {
        auto it = m_Model.mHandles.find(m_nID);
        // The exact comparison of floats works because positions are only copied here, never
        // calculated.
        if (it == m_Model.mHandles.end() || it->second != fFrom) {
            return false;
        }
        it->second = fTo;
        return true;
    }

    HandleModel& m_Model;
    int m_nID;
    float m_fFrom;
    float m_fTo;
};

TEST(ToolStateChangeTest, CompositeRevertsDependentChildrenNewestFirst)
{
    HandleModel model;
    ToolStateCompositeChange composite;
    composite.Add(std::make_shared<AddHandle>(model, 5, 1.0f));
    // Depends on the child before it: the move finds handle 5 at 1.0 only after the add has run.
    composite.Add(std::make_shared<MoveHandle>(model, 5, 1.0f, 2.0f));
    // Applies in the order of adding: the add puts handle 5 at 1.0, then the move takes it to 2.0.
    EXPECT_TRUE(composite.Apply(nullptr));
    EXPECT_EQ((std::map<int, float>{{5, 2.0f}}), model.mHandles);
    // Reverting first added first would remove the handle and then fail to move it back.
    EXPECT_TRUE(composite.Revert(nullptr));
    EXPECT_TRUE(model.mHandles.empty());
    EXPECT_EQ("{ [CompositeChange] add move }", composite.Describe());
}

TEST(ToolStateChangeTest, CompositeRunsEveryChildAndAnswersTheirAnd)
{
    HandleModel model;
    ToolStateCompositeChange composite;
    composite.Add(std::make_shared<MoveHandle>(model, 1, 0.0f, 1.0f));  // no handle 1: fails
    composite.Add(std::make_shared<AddHandle>(model, 2, 0.0f));
    EXPECT_FALSE(composite.Apply(nullptr));
    // The second child ran although the first had failed; a failure does not cut the walk short or
    // roll anything back.
    EXPECT_EQ(1u, model.mHandles.count(2));
    // Newest first: removing handle 2 succeeds, then moving the missing handle 1 back fails, so
    // the answer is false while the model still ends up empty.
    EXPECT_FALSE(composite.Revert(nullptr));
    EXPECT_TRUE(model.mHandles.empty());

    ToolStateCompositeChange empty;
    // With no children there is no failure, so both directions answer true.
    EXPECT_TRUE(empty.Apply(nullptr));
    EXPECT_TRUE(empty.Revert(nullptr));
    EXPECT_EQ("{ [CompositeChange] }", empty.Describe());
}

TEST(ToolStateChangeTest, PushedChangeIsOneNodeThatUndoRevertsAndRedoApplies)
{
    ToolInHistory<> h;
    HandleModel model;
    auto pAdd = std::make_shared<AddHandle>(model, 3, 0.5f);
    // The handle is already in the model when the change is pushed, so undo has something to take
    // away.
    pAdd->Apply(h.pTool);
    h.pTool->PushToolStateChange(pAdd, true);
    EXPECT_EQ((std::vector<std::string>{"[ToolStateChanged - add]", "[InteractionGuard]"}), h.Entries());
    // Index 1, because entry 0 is the one the history starts with; Entries leaves it out.
    EXPECT_EQ(ApplicationState, h.pHistory->GetEntry(1)->GetNode()->GetType());
    h.pHistory->Undo(false);
    EXPECT_TRUE(model.mHandles.empty());
    h.pHistory->Redo(false);
    EXPECT_EQ(1u, model.mHandles.count(3));

    h.pTool->PushToolStateChange(pAdd, false);
    // The starting entry, the first node with its guard, and this node alone: 1 + 2 + 1 = 4.
    EXPECT_EQ(4u, h.pHistory->GetSize());  // no guard asked for
}

TEST(ToolStateChangeTest, NothingIsRecordedWhileUndoRuns)
{
    ToolInHistory<> h;
    HandleModel model;
    // A change whose revert records another one, as a tool's own code might.
    class RecordingRevert : public ToolStateChange
    {
    public:
        bool Apply(const std::shared_ptr<Tool>&) override { return true; }
        bool Revert(const std::shared_ptr<Tool>& pTool) override
        {
            // Tries both ways of recording from inside a revert, pushing a change with a guard and
            // forwarding a ready node.
            pTool->PushToolStateChange(std::make_shared<ToolStateCompositeChange>(), true);
            pTool->ForwardHistoryNode(std::make_shared<ToolStateChangedHistoryNode>(1, nullptr));
            return true;
        }
        std::string Describe() const override { return "recording"; }
    };
    h.pTool->PushToolStateChange(std::make_shared<RecordingRevert>(), true);
    int nEmitted = 0;
    // Connected after the push above, so it counts only what is sent during the undo.
    h.pTool->m_HistorySignal.Connect([&nEmitted](std::shared_ptr<ToolHistoryNode>) { ++nEmitted; });
    h.pHistory->Undo(false);
    // The tool drops both attempts before sending a signal; it does not leave it to the history to
    // refuse them.
    EXPECT_EQ(0, nEmitted);
    EXPECT_EQ((std::vector<std::string>{"[ToolStateChanged - recording]", "[InteractionGuard]"}), h.Entries());
    EXPECT_EQ(0u, h.pHistory->GetPosition());
}

// ---- error reports and manager services -----------------------------------------------------

class RecordingErrorHandler : public ToolErrorHandler
{
public:
    void ReportFatalError(const std::shared_ptr<Tool>& pTool, unsigned int nCode) override
    {
        vCalls.push_back("fatal " + std::to_string(nCode));
        pLastTool = pTool;
    }
    bool AskAbortOrContinue(const std::shared_ptr<Tool>&, unsigned int nCode) override
    {
        vCalls.push_back("abort? " + std::to_string(nCode));
        // The opposite of what the generic handler answers, so a true seen by the tool can only
        // have come from this handler.
        return true;
    }
    void ReportWarning(const std::shared_ptr<Tool>&, unsigned int nCode) override
    {
        vCalls.push_back("warning " + std::to_string(nCode));
    }
    std::vector<std::string> vCalls;
    std::shared_ptr<Tool> pLastTool;
};

TEST(ToolErrorTest, ReportsReachTheManagersHandler)
{
    ToolInHistory<> h;
    auto pHandler = std::make_shared<RecordingErrorHandler>();
    h.pManager->SetErrorHandler(pHandler);
    h.pTool->ReportFatalError(100);
    EXPECT_TRUE(h.pTool->ReportAbortContinueError(7));
    h.pTool->ReportWarning(3);
    EXPECT_EQ((std::vector<std::string>{"fatal 100", "abort? 7", "warning 3"}), pHandler->vCalls);
    EXPECT_EQ(h.pTool, pHandler->pLastTool);

    // Starts capturing only now, so the one assertion counted below belongs to the refused null
    // handler.
    xgm::DebugOutputCapture debug;
    h.pManager->SetErrorHandler(nullptr);  // refused: tools rely on a handler
    // The refusal keeps the handler that was set before; a tool can go on reporting to it.
    EXPECT_EQ(pHandler, h.pManager->GetErrorHandler());
    EXPECT_EQ(1, CountOf(debug.Text(), "lgASSERT FAILED"));
}

TEST(ToolErrorTest, GenericHandlerWritesItsLinesAndAborts)
{
    ToolInHistory<> h;
    xgm::DebugOutputCapture debug;
    h.pTool->ReportFatalError(12);
    EXPECT_FALSE(h.pTool->ReportAbortContinueError(13));
    h.pTool->ReportWarning(14);
    // Answers yes and writes nothing: the exact text below holds only the lines of the three
    // reports.
    EXPECT_TRUE(h.pManager->GetErrorHandler()->AskYesNo("Sure?"));
    EXPECT_EQ("[GenericToolErrorHandler] got Fatal error 12\n"
              "[GenericToolErrorHandler] got AbortContinue error 13 (automatically aborting)\n"
              "[GenericToolErrorHandler] got Warning 14\n",
              debug.Text());
}

TEST(ToolErrorTest, ToolWithoutManagerReportsToTheDebugOutputAndAborts)
{
    auto pTool = std::make_shared<PlainTool>();
    xgm::DebugOutputCapture debug;
    pTool->ReportFatalError(1);
    // With nobody to ask, the answer is to abort, the same as from the generic handler.
    EXPECT_FALSE(pTool->ReportAbortContinueError(2));
    pTool->ReportWarning(3);
    pTool->PushInteractionGuard();
    // Four calls without a manager leave three plain lines and one assertion, and none of them may
    // crash.
    EXPECT_EQ(3, CountOf(debug.Text(), "without a tool manager"));
    EXPECT_EQ(1, CountOf(debug.Text(), "lgASSERT FAILED"));
}

TEST(ToolManagerServicesTest, ToolReadsTheManagersCameraAndRegistry)
{
    ToolInHistory<> h;
    EXPECT_FALSE(h.pTool->GetCamera());
    auto pCamera = std::make_shared<xgm::Camera>();
    h.pManager->SetCamera(pCamera);
    EXPECT_EQ(pCamera, h.pTool->GetCamera());
    EXPECT_TRUE(h.pManager->GetToolRegistry());
    EXPECT_EQ(h.pManager, h.pTool->GetToolManager());
    // The fixture holds the last strong reference, so this destroys the manager while the tool
    // lives on.
    h.pManager.reset();
    EXPECT_FALSE(h.pTool->GetToolManager());  // weak
}

// ---- type names ---------------------------------------------------------------------------

TEST(ToolTypeNameTest, NamesFollowTheToolTable)
{
    // What TypeToString answers both for tools that have no name in the table and for ids that
    // belong to no tool.
    const std::string sFallback = "HEY_YOU_NEED_TO_ADD_THIS_TYPE_TO_Tool::TypeToString";
    // Mixes named tools, tools in use without a name and ids outside the table, among them -1,
    // since the function takes a signed number.
    const std::pair<int, std::string> rows[] = {
        {ToolTypeId::Generic, "GENERIC_TOOL"},
        {ToolTypeId::Decal, "DECAL_TOOL"},
        {ToolTypeId::FaceSelection, "FACE_SELECTION_TOOL"},
        {ToolTypeId::StrokeSelection, sFallback},
        {ToolTypeId::DragDrop, "DRAGDROP_TOOL"},
        {ToolTypeId::Brush, "BRUSH_TOOL"},
        {ToolTypeId::Duplicate, "DUPLICATE_SOTOOL"},
        {ToolTypeId::Unwrap, sFallback},
        {ToolTypeId::SetUV, sFallback},
        {ToolTypeId::UVLayout, sFallback},
        {ToolTypeId::Overhang, "OVERHANG_TOOL"},
        {ToolTypeId::PrintBedLayout, "PRINT_BED_LAYOUT_TOOL"},
        {ToolTypeId::PythonMeshEdit, sFallback},
        {ToolTypeId::CreateOrientedElement, "CREATE_ORIENTED_ELEMENT_TOOL"},
        {ToolTypeId::SplitNonManifoldSurface, "SPLIT_NON_MANIFOLD_SURFACE_TOOL"},
        {ToolTypeId::Units, sFallback},
        {ToolTypeId::PrintPreview, sFallback},
        {ToolTypeId::CreatePivot, sFallback},
        {ToolTypeId::ExportSVG, sFallback},
        // Ids no tool has.
        {74, sFallback},
        {500, sFallback},
        {999, sFallback},
        {-1, sFallback},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.second, Tool::TypeToString(row.first)) << "type " << row.first;
    }
}

TEST(ToolTypeNameTest, TableHoldsTheIdsInUseInOrderBelowTheUIRegistrySize)
{
    size_t nCount = 0;
    const ToolTypeInfo* pTable = GetToolTypeTable(nCount);
    // 74 ids from 0 to 73, 6 from 501 to 506 and 525 make 81. Adding a tool type means changing
    // this number.
    ASSERT_EQ(81u, nCount);  // 0..73, 501..506 and 525
    std::set<std::string> sNames;
    for (size_t k = 0; k < nCount; ++k) {
        EXPECT_LT(pTable[k].nType, 1000u);
        if (k > 0) {
            // Strictly rising, which also rules out an id that appears twice.
            EXPECT_LT(pTable[k - 1].nType, pTable[k].nType);
        }
        // A tool may go without a name, but two tools may not share one; insert answers false for
        // a name already seen.
        if (pTable[k].pTypeName != nullptr) {
            EXPECT_TRUE(sNames.insert(pTable[k].pTypeName).second) << pTable[k].pTypeName;
        }
        // Compares addresses, so the lookup must return the table's own row and not merely an
        // equal one.
        EXPECT_EQ(&pTable[k], FindToolType(pTable[k].nType));
    }
    // Ids no tool has: one past the last of the first run, and one far beyond.
    EXPECT_EQ(nullptr, FindToolType(74));
    EXPECT_EQ(nullptr, FindToolType(1000));
}

// ---- selected-area tools -------------------------------------------------------------------

class AreaTool : public PlainTool, public ISelectedAreaManipulationTool
{
public:
    std::shared_ptr<MeshSO> GetTargetSO() override { return pTarget; }
    void SetSelectedTriangles(const std::set<int>& s) override { sSelected = s; }
    // Hands out the set itself, so a caller that changes it changes the tool's selection.
    std::set<int>& GetSelectedTriangles() override { return sSelected; }

    std::shared_ptr<MeshSO> pTarget;
    std::set<int> sSelected;
};

TEST(SelectedAreaToolTest, BoundsCoverTheSelectedTrianglesOnly)
{
    auto pTool = std::make_shared<AreaTool>();
    pTool->pTarget = std::make_shared<MeshSO>();
    pTool->pTarget->SetSurface(MakeBoxSurface(Wm4::Vector3f(-1.0f, -2.0f, -3.0f), Wm4::Vector3f(1.0f, 2.0f, 3.0f)));

    Wm4::AxisAlignedBox3f box = pTool->GetSelectionBounds();
    // An empty selection gives an inverted box, the minimum at the largest float and the maximum
    // at its negative. Callers must not take it for a real extent.
    EXPECT_EQ(FLT_MAX, box.Min[0]);
    EXPECT_EQ(-FLT_MAX, box.Max[2]);

    // Triangles 4 and 5 are the side y = -2 (vertices 0, 1, 5, 4); 999 and -1 are no triangles.
    pTool->SetSelectedTriangles({-1, 4, 5, 999});
    box = pTool->GetSelectionBounds();
    EXPECT_EQ(-1.0f, box.Min[0]);
    EXPECT_EQ(1.0f, box.Max[0]);
    // The selected side is flat in y, so minimum and maximum are both -2. The other half of the
    // box, up to y = 2, must not count, while x and z run over the full width from -1 to 1 and -3
    // to 3.
    EXPECT_EQ(-2.0f, box.Min[1]);
    EXPECT_EQ(-2.0f, box.Max[1]);
    EXPECT_EQ(-3.0f, box.Min[2]);
    EXPECT_EQ(3.0f, box.Max[2]);
    // The const accessor gives access to the same set as the other one, not to a copy.
    EXPECT_EQ(&pTool->sSelected, &pTool->GetSelectedTrianglesConst());
}

}  // namespace
}  // namespace test
}  // namespace fc
