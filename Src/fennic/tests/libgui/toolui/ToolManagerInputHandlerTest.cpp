// The tool input handler against a real tool manager with fake tools: the UIs
// it clones and binds at each stack change, when they restore and save
// settings, how it offers events, and the boxes it shows for tool errors.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FennicTestUtil.h"
#include "ManagerTestUtil.h"
#include "ToolUITestUtil.h"
#include "libgui/toolui/DefaultToolUI.h"
#include "libgui/toolui/ToolErrorBoxes.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "libgui/toolui/ToolSettingsSection.h"
#include "libgui/widgets/WidgetSet.h"
#include "platform/DebugOutput.h"
#include "core/InputEvent.h"
#include "sys/Config.h"
#include "sys/MainThreadQueue.h"
#include "sys/ModalBoxes.h"
#include "sys/fcLog.h"

namespace fc {
namespace {

using test::Answers;
using test::CallLog;
using test::RecordingUI;
using test::RecordingWidget;
using test::UseBase;

// The manager rig with an input handler initialized on its context and a
// recording UI prototype registered for the offset tool (20); the smooth tool
// (22) has none.
struct HandlerRig : test::ManagerRig
{
    // The member initializers below run before this body, so both shared objects exist by the time
    // it uses them. The log is hooked up before the prototype is registered, so whatever a clone
    // reports lands in the same vLog as the fake tools' entries, and one string can show the order
    // between the two.
    HandlerRig()
    {
        RegisterStandardTools();
        pHandler->Initialize(pContext);
        pShared->pLog = &vLog;
        pHandler->RegisterToolUI(test::kOffsetTool, std::make_shared<RecordingUI>(pShared));
    }
    // Needs at least one clone: back() on an empty list is undefined. The list holds weak
    // pointers, so the result is null once the newest clone has been destroyed.
    std::shared_ptr<RecordingUI> LastUI() const { return pShared->vClones.back().lock(); }

    std::shared_ptr<ToolManagerInputHandler> pHandler = std::make_shared<ToolManagerInputHandler>();
    // State common to the prototype and its clones: the log, the canned answers, the bind callback
    // and the list of clones. A test reaches a UI through it, because the handler makes the clones
    // itself.
    std::shared_ptr<RecordingUI::Shared> pShared = std::make_shared<RecordingUI::Shared>();
};

// The order is read from the log string: entries starting with ui20 come from the recording UI,
// while A20 and D20 mark the activation and deactivation of tool 20. TakeLog is called after each
// stack change, so each expectation covers that change alone.
TEST(ToolManagerInputHandlerTest, UIsAreBoundBeforeActivationRestoredAfterItAndShutDownAfterDeactivation)
{
    HandlerRig rig;
    EXPECT_EQ(rig.pManager->GetErrorHandler(), rig.pHandler) << "the handler reports tool errors";

    rig.Activate(test::kOffsetTool);
    // Bind stands before A20, so the UI is attached by the time the tool's activation runs;
    // Restore stands after it, so stored settings are applied to a tool that is already active.
    EXPECT_EQ(rig.TakeLog(), "ui20:Bind A20 ui20:Restore U20");
    ASSERT_EQ(rig.pHandler->GetActiveToolUIs().size(), 1u);
    EXPECT_EQ(rig.pHandler->FindActiveToolUI(rig.pManager->GetActiveTool()), rig.LastUI());

    // A tool without a prototype on top: the old UI goes after its tool was
    // deactivated, and a default UI takes the new tool.
    rig.Activate(test::kSmoothTool);
    EXPECT_EQ(rig.TakeLog(), "D20 ui20:Shutdown A22 U22");
    ASSERT_EQ(rig.pHandler->GetActiveToolUIs().size(), 1u);
    const std::shared_ptr<ToolUI> pTopUI = rig.pHandler->GetActiveToolUIs()[0];
    EXPECT_NE(std::dynamic_pointer_cast<DefaultToolUI>(pTopUI), nullptr);
    EXPECT_EQ(pTopUI->GetTool(), rig.pManager->GetActiveTool());

    // Ending it reactivates the tool below, which gets a new UI after its
    // activation and restores nothing; each of the manager's two stack-changed
    // signals rebuilds the list.
    rig.pManager->CancelActiveTool();
    // Read it in three parts: tool 22 ends (D22 S22), tool 20 comes back (A20), then the first
    // signal binds a clone and the second shuts that clone down and binds another. No Restore
    // entry appears.
    EXPECT_EQ(rig.TakeLog(), "D22 S22 A20 ui20:Bind ui20:Shutdown ui20:Bind");
    // One clone from the first activation plus two from the rebuilds. The default UI that served
    // tool 22 is not a recording UI and does not count here.
    EXPECT_EQ(rig.pShared->vClones.size(), 3u);

    // Ending the last tool empties the list; events then answer 0.
    rig.pManager->CancelActiveTool();
    // A single Shutdown and no Bind: the clone left by the second rebuild goes, and with an empty
    // stack there is no tool to bind a new one to.
    EXPECT_EQ(rig.TakeLog(), "D20 S20 ui20:Shutdown");
    EXPECT_TRUE(rig.pHandler->GetActiveToolUIs().empty());
    EXPECT_EQ(rig.pHandler->OnMouseDown(MouseEvent()).nCode, InteractionResult::NotHandled);
    EXPECT_FALSE(rig.pHandler->WantsDoubleClick());
}

TEST(ToolManagerInputHandlerTest, RegistrationKeepsTheLaterPrototypeAndRefusesIdsFromOneThousand)
{
    HandlerRig rig;
    auto pLater = std::make_shared<RecordingUI::Shared>();
    pLater->pLog = &rig.vLog;
    rig.pHandler->RegisterToolUI(test::kOffsetTool, std::make_shared<RecordingUI>(pLater));
    rig.Activate(test::kOffsetTool);
    // The clones are counted per shared state, so an empty list here and one entry in pLater show
    // that the second registration replaced the first instead of being added to it.
    EXPECT_TRUE(rig.pShared->vClones.empty());
    EXPECT_EQ(pLater->vClones.size(), 1u);

    // 1000 is the first refused id, 5000 lies well past it, and -1 turns into the largest unsigned
    // value. The last one shows that a negative id cannot slip through as being less than the
    // registry's size.
    for (const unsigned int nId : {1000u, 5000u, static_cast<unsigned int>(-1)}) {
        SCOPED_TRACE(nId);
        xgm::DebugOutputCapture capture;
        rig.pHandler->RegisterToolUI(nId, std::make_shared<RecordingUI>(rig.pShared));
        // The searched text stops at the colon after the file name, so the line number that
        // follows may change freely. The condition's own text is matched separately below and has
        // to follow the handler's source exactly.
        EXPECT_NE(capture.Text().find("[Src/fennic/libgui/toolui/ToolManagerInputHandler:"), std::string::npos);
        EXPECT_NE(capture.Text().find("] - (unsigned int)eType < m_vToolUIRegistry.size()"), std::string::npos);
        // Looking up a refused id must answer null as well, so the lookup has to respect the same
        // range as the registration.
        EXPECT_EQ(rig.pHandler->GetToolUIPrototype(nId), nullptr);
    }
    EXPECT_NE(rig.pHandler->GetToolUIPrototype(test::kOffsetTool), nullptr);
}

TEST(ToolManagerInputHandlerTest, HoverAndDragsWaitForAnActiveTopToolOtherEventsDoNot)
{
    const MouseEvent mouse;
    struct Case
    {
        // Serves both as the trace label and as the key under which the recording UI looks up its
        // canned answer, so it must match the name the UI uses for that event.
        const char* pOperation;
        bool bNeedsActiveTool;
        std::function<InteractionResult(ToolManagerInputHandler&)> offer;
    };
    const Case cases[] = {
        {"Down", false, [&](ToolManagerInputHandler& h) { return h.OnMouseDown(mouse); }},
        {"Drag", true, [&](ToolManagerInputHandler& h) { return h.OnMouseDrag(mouse); }},
        {"Up", false, [&](ToolManagerInputHandler& h) { return h.OnMouseUp(mouse); }},
        {"Move", true, [&](ToolManagerInputHandler& h) { return h.OnMouseMove(mouse); }},
        {"DoubleClick", false, [&](ToolManagerInputHandler& h) { return h.OnMouseDoubleClick(mouse); }},
        {"DoubleClickDrag", true, [&](ToolManagerInputHandler& h) { return h.OnMouseDoubleClickDrag(mouse); }},
        {"DoubleClickUp", false, [&](ToolManagerInputHandler& h) { return h.OnMouseDoubleClickUp(mouse); }},
        {"Wheel", false, [&](ToolManagerInputHandler& h) { return h.OnMouseWheel(SlideEvent(1.0f)); }},
        {"Key", false, [&](ToolManagerInputHandler& h) { return h.OnKeyEvent(KeyEvent('A')); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pOperation);
        HandlerRig rig;
        // Capture is set for the operation under test, so an answer of Capture shows that the UI
        // was really asked through the matching method.
        rig.pShared->answers.mCodes[c.pOperation] = InteractionResult::Capture;
        rig.Activate(test::kOffsetTool);
        rig.TakeLog();

        // Active: the UI's answer comes back unchanged, capture and all.
        InteractionResult result = c.offer(*rig.pHandler);
        EXPECT_EQ(result.nCode, InteractionResult::Capture);
        // The result carries a weak pointer to the UI that answered, not to the input handler in
        // between; whoever receives a capture thus learns which object took it.
        EXPECT_EQ(result.pHandler.lock(), std::static_pointer_cast<InteractionHandler>(rig.LastUI()));

        // The tool stays on the stack with its UI still bound, merely inactive. That is why a
        // press can still get Capture from the same UI in the second half.
        rig.pManager->DeactivateTopTool(false);
        rig.TakeLog();
        result = c.offer(*rig.pHandler);
        EXPECT_EQ(result.nCode, c.bNeedsActiveTool ? InteractionResult::NotHandled : InteractionResult::Capture);
        // The code alone could not tell a UI that declined from one that was never asked. For Drag
        // the log must stay empty; for Up it must hold the UI's entry.
        EXPECT_EQ(rig.vLog.empty(), c.bNeedsActiveTool) << "the UI was " << (c.bNeedsActiveTool ? "" : "not ") << "asked";
    }
}

TEST(ToolManagerInputHandlerTest, APressWheelOrKeyAppliesThePendingChangeBeforeTheWidgetsSeeIt)
{
    const MouseEvent mouse;
    struct Case
    {
        const char* pOperation;
        // Covers two effects that go together here: the widget receives the event, and the tool's
        // pending change has been applied by then. Where it is false, neither happens.
        bool bReachesWidgets;
        std::function<InteractionResult(ToolManagerInputHandler&)> offer;
    };
    const Case cases[] = {
        {"Down", true, [&](ToolManagerInputHandler& h) { return h.OnMouseDown(mouse); }},
        {"Wheel", true, [&](ToolManagerInputHandler& h) { return h.OnMouseWheel(SlideEvent(-1.0f)); }},
        {"Key", true, [&](ToolManagerInputHandler& h) { return h.OnKeyEvent(KeyEvent(3)); }},
        {"Drag", false, [&](ToolManagerInputHandler& h) { return h.OnMouseDrag(mouse); }},
        {"Up", false, [&](ToolManagerInputHandler& h) { return h.OnMouseUp(mouse); }},
        {"Move", false, [&](ToolManagerInputHandler& h) { return h.OnMouseMove(mouse); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pOperation);
        HandlerRig rig;
        for (const char* pOp : {"Down", "Drag", "Up", "Move", "Wheel", "Key"}) {
            // UseBase makes the recording UI fall through to the ToolUI implementation instead of
            // giving a canned answer. Without it the events would not get as far as the widget
            // set.
            rig.pShared->answers.mCodes[pOp] = UseBase;
        }
        std::shared_ptr<RecordingWidget> pWidget;
        std::vector<bool> vPendingSeen;
        // Has to be set before Activate, because binding happens inside that call. The widget is
        // added while the UI is being bound, so it is in the set before the first event is
        // offered.
        rig.pShared->onBind = [&](RecordingUI& ui) {
            pWidget = std::make_shared<RecordingWidget>("w", &rig.vLog);
            pWidget->m_Answers.mCodes[c.pOperation] = InteractionResult::Handled;
            std::shared_ptr<Tool> pTool = ui.GetTool();
            // Samples the pending state at the moment the widget gets the event. Checking after
            // the call would not show whether the change was applied before or after the widget
            // saw it.
            pWidget->m_OnEvent = [pTool, &vPendingSeen] { vPendingSeen.push_back(pTool->IsAsyncChangePending(0)); };
            ui.GetWidgetSet()->AddWidget(pWidget);
        };
        std::shared_ptr<Tool> pTool = rig.Activate(test::kOffsetTool);
        // Begun after the activation, so that the change is still outstanding when the event
        // arrives.
        pTool->BeginAsyncParameterChange(7);
        rig.TakeLog();

        const InteractionResult result = c.offer(*rig.pHandler);
        EXPECT_EQ(result.nCode, c.bReachesWidgets ? InteractionResult::Handled : InteractionResult::NotHandled);
        // The expected vector {false} checks two things at once: the widget was called exactly
        // once, and it saw no pending change. For Drag, Up and Move the vector must be empty,
        // since the widget is not called.
        EXPECT_EQ(vPendingSeen, c.bReachesWidgets ? std::vector<bool>{false} : std::vector<bool>{});
        // The reverse side: Drag, Up and Move must leave the change pending, so a mere hover does
        // not force it through.
        EXPECT_EQ(pTool->IsAsyncChangePending(0), !c.bReachesWidgets);
    }
}

TEST(ToolManagerInputHandlerTest, TheWidgetSetIsAttachedToTheToolWhileItsUIIsBound)
{
    HandlerRig rig;
    std::shared_ptr<Tool> pTool = rig.Activate(test::kOffsetTool);
    const std::shared_ptr<WidgetSet> pSet = rig.LastUI()->GetWidgetSet();
    const Tool::AttachmentList& vAttached = pTool->GetAttachments();
    ASSERT_EQ(vAttached.size(), 1u);
    // The tool refers to its attachments weakly, so the list does not keep the widget set alive.
    // The cast is needed to compare the two as pointers to the same base type.
    EXPECT_EQ(vAttached[0].lock(), std::static_pointer_cast<Attachment>(pSet));
    EXPECT_EQ(rig.LastUI()->GetToolManager(), rig.pManager);
    EXPECT_EQ(rig.LastUI()->GetScene(), rig.pScene);

    rig.pManager->CancelActiveTool();
    // The local pTool keeps the tool alive after it has left the stack, so its list can still be
    // inspected. It must be empty, which shows that shutting down the UI took the widget set off
    // again.
    EXPECT_TRUE(pTool->GetAttachments().empty());
}

// ---- settings ------------------------------------------------------------------------------------

// A UI that keeps the offset tools' "level" (the builder's type settings) in
// the tool's settings section, version 205.
class LevelUI : public ToolUI
{
public:
    LevelUI(std::shared_ptr<test::TypeSettings> pValues, CallLog* pLog) : m_pValues(pValues), m_pLog(pLog) {}
    // Clones share the values and the log with the prototype. A level restored by one clone is
    // therefore what the next one saves, and the test sees it through its own pointer.
    std::shared_ptr<ToolUI> Clone() override { return std::make_shared<LevelUI>(m_pValues, m_pLog); }
    // The call is logged before the restore is attempted, so the log tells that the UI was asked
    // even when RestoreSection decides to read nothing, as it does during undo and redo.
    void RestoreSettings() override
    {
        m_pLog->push_back("restore");
        RestoreSection(Section());
    }
    // Saving comes before ToolUI::Shutdown, so the section is written ahead of the base class's
    // teardown. An override that called the base first would save from a UI already shut down.
    void Shutdown() override
    {
        m_pLog->push_back("save");
        SaveSection(Section());
        ToolUI::Shutdown();
    }

private:
    // Built anew for each restore or save. The accessors capture a copy of the shared pointer and
    // not this, so the section stays usable independently of the UI's lifetime.
    ToolSettingsSection Section() const
    {
        ToolSettingsSection section(test::kOffsetTool, 205);
        std::shared_ptr<test::TypeSettings> pValues = m_pValues;
        section.AddInt(
            "Level", [pValues] { return pValues->nLevel; }, [pValues](int n) { pValues->nLevel = n; });
        return section;
    }
    std::shared_ptr<test::TypeSettings> m_pValues;
    CallLog* m_pLog;
};

TEST(ToolManagerInputHandlerTest, SettingsAreRestoredAfterActivationSavedAtTheEndAndLeftAloneInUndoAndRedo)
{
    test::UseFreshSettingsFile();
    Config* pConfig = Config::GetInstance();
    HandlerRig rig;
    // The same object the builder hands to its tools, so a level written by LevelUI is the tool's
    // own setting and not a copy.
    const std::shared_ptr<test::TypeSettings> pLevel = rig.mBuilders[test::kOffsetTool]->m_pSettings;
    CallLog vCalls;
    // Replaces the recording prototype registered by the rig, as the later registration wins.
    rig.pHandler->RegisterToolUI(test::kOffsetTool, std::make_shared<LevelUI>(pLevel, &vCalls));
    // The stored version must equal the 205 used by LevelUI; with another number the section would
    // be ignored whole and the level 4 never read.
    pConfig->SetToolSettingInt("OFFSET_TOOL", "SettingsVersion", 205);
    pConfig->SetToolSettingInt("OFFSET_TOOL", "Level", 4);

    rig.Activate(test::kOffsetTool);
    // The guards after the start and after the end keep the two in separate undo steps. Without
    // them one Undo could take back both, and the stack could not be checked in between.
    rig.pHistory->PushInteractionGuard();
    EXPECT_EQ(pLevel->nLevel, 4) << "restored after the activation";
    pLevel->nLevel = 7;
    rig.pManager->CancelActiveTool();
    rig.pHistory->PushInteractionGuard();
    int nStored = 0;
    EXPECT_TRUE(pConfig->GetToolSettingInt("OFFSET_TOOL", "Level", nStored));
    EXPECT_EQ(nStored, 7) << "saved when the tool ended";

    // Undoing the end brings the tool back: its new UI is asked to restore
    // but reads nothing. Undoing its start ends it: nothing is saved.
    pLevel->nLevel = 3;
    vCalls.clear();
    rig.pHistory->Undo(false);
    EXPECT_EQ(rig.Stack(), "20*");
    EXPECT_EQ(pLevel->nLevel, 3);
    // The same trick for saving: undoing the start shuts the UI down with the level at 3, so a
    // save would overwrite this 11 with 3. On the redo, a restore would in turn raise the level
    // from 3 to 11.
    pConfig->SetToolSettingInt("OFFSET_TOOL", "Level", 11);
    rig.pHistory->Undo(false);
    EXPECT_EQ(rig.Stack(), "");
    EXPECT_TRUE(pConfig->GetToolSettingInt("OFFSET_TOOL", "Level", nStored));
    EXPECT_EQ(nStored, 11);
    rig.pHistory->Redo(false);
    EXPECT_EQ(pLevel->nLevel, 3);
    // The call log was cleared before the first Undo, so these entries stem from the undo and
    // redo. They show that the UI was asked both times and that the base class's section calls
    // held back, not that the calls were left out.
    EXPECT_NE(std::find(vCalls.begin(), vCalls.end(), "restore"), vCalls.end()) << "the guard was what held";
    EXPECT_NE(std::find(vCalls.begin(), vCalls.end(), "save"), vCalls.end());
}

TEST(ToolSettingsSectionTest, ASectionOfAnotherVersionIsIgnoredWhole)
{
    test::UseFreshSettingsFile();
    Config* pConfig = Config::GetInstance();
    struct Case
    {
        const char* pName;
        int nToolType;       // a fake tool's type, not the tool of that id: each row has a section of its own
        int nStoredVersion;  // -2: no "SettingsVersion" stored
        int nUIVersion;
        // Whether the first Restore takes the stored values. When false, every value must keep
        // what it had, including those whose entries are present in the file.
        bool bRestored;
    };
    const Case cases[] = {
        {"same version", 3, 205, 205, true},
        {"older version", 4, 204, 205, false},
        {"newer version", 5, 206, 205, false},
        {"no version stored", 6, -2, 205, false},
        {"single preference, no version", 7, -2, ToolSettingsSection::NoVersion, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        const std::string sSection = Tool::TypeToString(c.nToolType);
        if (c.nStoredVersion != -2) {
            pConfig->SetToolSettingInt(sSection, "SettingsVersion", c.nStoredVersion);
        }
        // Stored in all rows, also those with a wrong version, so that a rejected section has
        // something it could wrongly hand out. 2.5 is exact in binary, which lets the test compare
        // floats for equality.
        pConfig->SetToolSettingFloat(sSection, "Radius", 2.5f);
        pConfig->SetToolSettingBool(sSection, "Enabled", false);

        int nCount = 9;
        float fRadius = 1.0f;
        bool bEnabled = true;
        ToolSettingsSection section(c.nToolType, c.nUIVersion);
        section.AddFloat("Radius", [&] { return fRadius; }, [&](float f) { fRadius = f; });
        section.AddInt("Count", [&] { return nCount; }, [&](int n) { nCount = n; });  // never stored
        section.AddBool("Enabled", [&] { return bEnabled; }, [&](bool b) { bEnabled = b; });
        EXPECT_EQ(section.GetSectionName(), sSection);
        EXPECT_EQ(section.Restore(), c.bRestored);
        EXPECT_EQ(fRadius, c.bRestored ? 2.5f : 1.0f);
        EXPECT_EQ(bEnabled, !c.bRestored);
        EXPECT_EQ(nCount, 9) << "an absent entry leaves the value alone";

        // Saving writes this version (or none) and every entry; the next restore takes them.
        nCount = 12;
        section.Save();
        int nVersion = -1;
        // The lookup answers whether an entry exists. It must fail just for the last row, where
        // neither the test nor Save wrote a version; a section declared with NoVersion must not
        // start storing one.
        EXPECT_EQ(pConfig->GetToolSettingInt(sSection, "SettingsVersion", nVersion),
                  c.nUIVersion != ToolSettingsSection::NoVersion || c.nStoredVersion != -2);
        if (c.nUIVersion != ToolSettingsSection::NoVersion) {
            EXPECT_EQ(nVersion, c.nUIVersion);
        }
        // Zeroed so that the 12 checked below can only come from the file.
        nCount = 0;
        // Succeeds for the rejected rows too: the row that began with 204 stored now has 205,
        // because Save rewrote the version together with the entries.
        EXPECT_TRUE(section.Restore());
        EXPECT_EQ(nCount, 12);
    }
}

// ---- error boxes ---------------------------------------------------------------------------------

struct Box
{
    QString sTitle;
    QString sText;
    int nIcon;
    QStringList vButtons;
    // The index of the preselected button, or -1 for a plain message, which has no choice to
    // preselect.
    int nDefault;
};

class RecordingBoxes : public IToolErrorBoxes
{
public:
    void ShowMessage(const QString& sTitle, const QString& sText, int nIcon, const QString& sButton) override
    {
        // The single caption is wrapped in a list, so messages and questions can be compared as
        // the same kind of record.
        vBoxes.push_back({sTitle, sText, nIcon, QStringList{sButton}, -1});
    }
    int ShowChoice(const QString& sTitle, const QString& sText, const QStringList& vButtons, int nDefault,
                   int nIcon) override
    {
        vBoxes.push_back({sTitle, sText, nIcon, vButtons, nDefault});
        return nAnswer;
    }
    std::vector<Box> vBoxes;
    // The index of the button to press in ShowChoice: with Yes and No, 0 is Yes and 1 is No, while
    // -1 stands for a box closed without a choice.
    int nAnswer = 0;
};

TEST(ToolManagerInputHandlerTest, ToolErrorsShowTheTopUIsTextsInBoxes)
{
    // The texts are compared whole, so a change to the wording in the UI has to be repeated here.
    const QString sFatal = "An unknown fatal error has ocurred in the current Tool. Aborting.";
    const QString sProblem = "An unknown problem has ocurred in the current Tool. Continue?";
    const QStringList vYesNo{"Yes", "No"};
    struct Case
    {
        const char* pName;
        std::function<bool(Tool&)> report;  // the answer, where there is one
        int nAnswer;
        // Only index 0 means continue: 1 and -1 both give false, so closing the box aborts just as
        // No does. The fatal report has no answer, and its lambda returns false merely to fit the
        // signature.
        bool bExpectedAnswer;
        Box expected;
    };
    const Case cases[] = {
        {"fatal error", [](Tool& t) { t.ReportFatalError(3); return false; }, 0, false,
         {"Error", sFatal, ModalIconCritical, {"Ok"}, -1}},
        {"abort or continue: Yes", [](Tool& t) { return t.ReportAbortContinueError(4); }, 0, true,
         {"Continue?", sProblem, ModalIconQuestion, vYesNo, 0}},
        {"abort or continue: No", [](Tool& t) { return t.ReportAbortContinueError(4); }, 1, false,
         {"Continue?", sProblem, ModalIconQuestion, vYesNo, 0}},
        {"abort or continue: closed", [](Tool& t) { return t.ReportAbortContinueError(4); }, -1, false,
         {"Continue?", sProblem, ModalIconQuestion, vYesNo, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        HandlerRig rig;
        auto pBoxes = std::make_shared<RecordingBoxes>();
        pBoxes->nAnswer = c.nAnswer;
        rig.pHandler->SetErrorBoxes(pBoxes);
        std::shared_ptr<Tool> pTool = rig.Activate(test::kOffsetTool);
        EXPECT_EQ(c.report(*pTool), c.bExpectedAnswer);
        ASSERT_EQ(pBoxes->vBoxes.size(), 1u);
        const Box& box = pBoxes->vBoxes[0];
        EXPECT_EQ(box.sTitle, c.expected.sTitle);
        EXPECT_EQ(box.sText, c.expected.sText);
        EXPECT_EQ(box.nIcon, c.expected.nIcon);
        EXPECT_EQ(box.vButtons, c.expected.vButtons);
        EXPECT_EQ(box.nDefault, c.expected.nDefault);
    }
}

// A tool that fails says why in the log: the tool, the step the tool manager
// was running and the exception's text (or the tool's own code); the box
// keeps its words.
TEST(ToolManagerInputHandlerTest, AFailingToolIsLoggedWithItsStepAndTextWhileTheBoxKeepsItsWords)
{
    const QString sFatal = "An unknown fatal error has ocurred in the current Tool. Aborting.";
    struct Case
    {
        const char* pName;
        std::function<void(test::ToolSpec&)> set;
        // Activate is enough to trigger the first and third failure; the second tool activates
        // normally and fails when it is accepted.
        bool bApply;
        const char* pLogLine;
    };
    const Case cases[] = {
        {"throws in Activate", [](test::ToolSpec& s) { s.bThrowOnActivate = true; }, false,
         "Tool [UNKNOWN] failed in Activate: cannot activate"},
        {"throws in Apply", [](test::ToolSpec& s) { s.bThrowOnApply = true; }, true,
         "Tool [UNKNOWN] failed in Apply: cannot apply"},
        {"reports a code in Activate", [](test::ToolSpec& s) { s.nFatalOnActivate = 7; }, false,
         "Tool [UNKNOWN] failed in Activate: error code 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        HandlerRig rig;
        auto pBoxes = std::make_shared<RecordingBoxes>();
        rig.pHandler->SetErrorBoxes(pBoxes);
        test::ToolSpec spec;
        spec.nType = ToolTypeId::Combine;
        c.set(spec);
        rig.Register(spec);
        std::string sBefore;
        // The history may already hold lines from other tests. Its length before the run is used
        // to cut them off, which relies on the history only growing in between; otherwise substr
        // could throw.
        fcLog::GetHistory(sBefore);
        std::shared_ptr<Tool> pTool = rig.Activate(ToolTypeId::Combine);
        if (c.bApply) {
            ASSERT_NE(pTool, nullptr);
            rig.pManager->AcceptActiveTool();
        }
        std::string sAfter;
        fcLog::GetHistory(sAfter);
        const std::string sNew = sAfter.substr(sBefore.size());
        EXPECT_NE(sNew.find(c.pLogLine), std::string::npos) << sNew;
        // The step must be cleared on the failing path too, even when the tool threw. A leftover
        // step name would be blamed for the next failure.
        EXPECT_EQ(rig.pManager->GetCurrentStep(), std::string()) << "the step ends with the call";
        for (const Box& box : pBoxes->vBoxes) {
            EXPECT_EQ(box.sText, sFatal);
        }
    }
}

TEST(ToolManagerInputHandlerTest, TheWarningBoxHasTheBaseTitleAndAnOkButton)
{
    HandlerRig rig;
    auto pBoxes = std::make_shared<RecordingBoxes>();
    rig.pHandler->SetErrorBoxes(pBoxes);
    rig.Activate(test::kOffsetTool)->ReportWarning(9);
    ASSERT_EQ(pBoxes->vBoxes.size(), 1u);
    EXPECT_EQ(pBoxes->vBoxes[0].sTitle, "Warning");
    // The wording is left open; title, icon and button are fixed. Note that a warning uses the
    // critical icon, the same as a fatal error.
    EXPECT_FALSE(pBoxes->vBoxes[0].sText.isEmpty());
    EXPECT_EQ(pBoxes->vBoxes[0].nIcon, ModalIconCritical);
    EXPECT_EQ(pBoxes->vBoxes[0].vButtons, QStringList{"Ok"});
}

TEST(ToolManagerInputHandlerTest, AReportFromAToolThatIsNotOnTopShowsNothingAndAborts)
{
    HandlerRig rig;
    auto pBoxes = std::make_shared<RecordingBoxes>();
    rig.pHandler->SetErrorBoxes(pBoxes);
    std::shared_ptr<Tool> pLower = rig.Activate(test::kOffsetTool);
    rig.Activate(test::kSmoothTool);
    // Starts after both activations, so the messages counted below come from the three reports
    // alone.
    xgm::DebugOutputCapture capture;
    pLower->ReportFatalError(1);
    // With no box shown there is nobody to answer, and the question falls back to false, which
    // means abort.
    EXPECT_FALSE(pLower->ReportAbortContinueError(2));
    pLower->ReportWarning(3);
    EXPECT_TRUE(pBoxes->vBoxes.empty());
    const std::string sText = capture.Text();
    size_t nReports = 0;
    // Counts the handler's messages by resuming one character past each hit. Three reports must
    // give three messages, so none of them is dropped silently.
    for (size_t at = sText.find("[Src/fennic/libgui/toolui/ToolManagerInputHandler:"); at != std::string::npos;
         at = sText.find("[Src/fennic/libgui/toolui/ToolManagerInputHandler:", at + 1)) {
        ++nReports;
    }
    EXPECT_EQ(nReports, 3u);
    EXPECT_NE(sText.find("] - false\n"), std::string::npos);
}

TEST(ToolManagerInputHandlerTest, AToolReportingBeforeItIsOnTheStackShowsItsTypesTexts)
{
    // An initializer refuses the new tool before it is pushed: its reports
    // and its question reach the user with the texts of the tool's UI.
    class Reporting : public ToolInitializer
    {
    public:
        // Runs while the new tool exists but is not yet on the stack. AbortAll then makes the
        // activation fail, so Activate returns null; the answer is kept in a member for the test
        // to read afterwards.
        int32_t OnBeforeActivate(const std::shared_ptr<Tool>& pTool) override
        {
            pTool->ReportFatalError(3);
            bAnswer = pTool->ReportAbortContinueError(4);
            return AbortAll;
        }
        bool bAnswer = false;
    };
    for (const int nAnswer : {0, 1}) {
        SCOPED_TRACE(nAnswer);
        HandlerRig rig;
        auto pBoxes = std::make_shared<RecordingBoxes>();
        pBoxes->nAnswer = nAnswer;
        rig.pHandler->SetErrorBoxes(pBoxes);
        // Puts another tool on top first. Its UI is the wrong one to ask, so the handler has to
        // obtain the texts from a UI for the reporting tool's own type.
        rig.Activate(test::kSmoothTool);
        xgm::DebugOutputCapture capture;
        Reporting initializer;
        EXPECT_EQ(rig.Activate(test::kOffsetTool, {}, &initializer), nullptr);
        EXPECT_EQ(initializer.bAnswer, nAnswer == 0);
        ASSERT_EQ(pBoxes->vBoxes.size(), 2u);
        EXPECT_EQ(pBoxes->vBoxes[0].sTitle, "Error");
        EXPECT_EQ(pBoxes->vBoxes[0].vButtons, QStringList{"Ok"});
        EXPECT_EQ(pBoxes->vBoxes[1].sTitle, "Continue?");
        // Unlike a report from a tool buried in the stack, one from a tool not yet pushed is a
        // regular case and must not trip an assertion.
        EXPECT_EQ(capture.Text().find("ASSERT FAILED"), std::string::npos);
        EXPECT_TRUE(rig.pHandler->GetActiveToolUIs().size() == 1u) << "the UI asked is not kept";
    }
}

TEST(ToolManagerInputHandlerTest, TheLargeMemoryQuestionIsAWarningBoxAnsweredYesOrNo)
{
    for (const int nAnswer : {0, 1, -1}) {
        SCOPED_TRACE(nAnswer);
        HandlerRig rig;
        auto pBoxes = std::make_shared<RecordingBoxes>();
        pBoxes->nAnswer = nAnswer;
        rig.pHandler->SetErrorBoxes(pBoxes);
        rig.pManager->SetMemoryWarningEnabled(true);
        rig.pManager->SetMemoryWarningThreshold(uint64_t(1) << 30);
        // The request equals the threshold, so the limit is inclusive: reaching it already asks. 1
        // << 30 bytes divided by 1048576 gives the 1024.00 MB in the text. Only Yes lets the
        // operation go on; closing the box counts as No.
        EXPECT_EQ(rig.pManager->ConfirmLargeMemoryUse(uint64_t(1) << 30), nAnswer == 0);
        ASSERT_EQ(pBoxes->vBoxes.size(), 1u);
        const Box& box = pBoxes->vBoxes[0];
        EXPECT_EQ(box.sTitle, "Warning!");
        EXPECT_EQ(box.sText, "This operation may require over 1024.00 MB of RAM. Are you sure you want to continue?");
        // The outer parentheses are needed because the preprocessor would otherwise split the
        // macro's arguments at the comma inside the braces.
        EXPECT_EQ(box.vButtons, (QStringList{"Yes", "No"}));
        EXPECT_EQ(box.nDefault, 0);
        EXPECT_EQ(box.nIcon, ModalIconQuestion);
    }
}

TEST(ToolManagerInputHandlerTest, ReportsFromAnotherThreadWaitForTheUIThreadAndItsQuestionsAnswerNo)
{
    // An application object makes the calling thread the UI thread.
    std::unique_ptr<QCoreApplication> pApplication;
    int nArgs = 1;
    char sName[] = "fennic_app_tests";
    char* args[] = {sName, nullptr};
    // Qt allows one application object per process, so one that already exists is reused.
    if (QCoreApplication::instance() == nullptr) {
        pApplication = std::make_unique<QCoreApplication>(nArgs, args);
    }
    HandlerRig rig;
    auto pBoxes = std::make_shared<RecordingBoxes>();
    pBoxes->nAnswer = 0;
    rig.pHandler->SetErrorBoxes(pBoxes);
    std::shared_ptr<Tool> pTool = rig.Activate(test::kOffsetTool);
    // Boxes queued by earlier tests would otherwise run in the second ExecutePending and disturb
    // what this test expects there.
    MainThreadQueue::GetInstance()->ExecutePending(0);  // whatever earlier tests left

    // Both start as true, and the box service would answer Yes, so a false below must come from
    // the handler refusing to ask from the worker.
    bool bContinue = true;
    bool bYes = true;
    std::thread worker([&] {
        pTool->ReportFatalError(1);
        pTool->ReportWarning(2);
        bContinue = pTool->ReportAbortContinueError(3);
        bYes = rig.pManager->GetErrorHandler()->AskYesNo("Sure?");
    });
    // After the join the worker's writes to the two flags are visible here, and its queued reports
    // are complete before the queue is run.
    worker.join();
    EXPECT_TRUE(pBoxes->vBoxes.empty()) << "nothing shown from the worker";
    EXPECT_FALSE(bContinue);
    EXPECT_FALSE(bYes);

    MainThreadQueue::GetInstance()->ExecutePending(0);
    // Two boxes for four calls: the fatal error and the warning were queued and appear in the
    // order reported. The two questions were answered at once on the worker and must not turn up
    // later, when nobody waits for the answer.
    ASSERT_EQ(pBoxes->vBoxes.size(), 2u);
    EXPECT_EQ(pBoxes->vBoxes[0].sTitle, "Error");
    EXPECT_EQ(pBoxes->vBoxes[1].sTitle, "Warning");
}

class RecordingPresenter : public IModalBoxPresenter
{
public:
    // Returns 1, the index of the second caption, which is No in a Yes/No box. Requests are
    // copied, so they can be examined after the call has ended.
    int Run(const ModalBoxRequest& request) override
    {
        vRequests.push_back(request);
        return 1;
    }
    std::vector<ModalBoxRequest> vRequests;
};

TEST(ToolManagerInputHandlerTest, TheProgramsBoxesAreTheApplicationsModalBoxes)
{
    RecordingPresenter presenter;
    IModalBoxPresenter* pPrevious = SetModalBoxPresenter(&presenter);
    HandlerRig rig;  // no box service set: the program's
    std::shared_ptr<Tool> pTool = rig.Activate(test::kOffsetTool);
    pTool->ReportFatalError(1);
    EXPECT_FALSE(pTool->ReportAbortContinueError(2)) << "the presenter pressed No";
    // Put back before the ASSERT below, which leaves the test at once on failure. The presenter is
    // a local object, and leaving it installed would give later tests a dangling pointer.
    SetModalBoxPresenter(pPrevious);
    ASSERT_EQ(presenter.vRequests.size(), 2u);
    EXPECT_EQ(presenter.vRequests[0].sHeading, "Error");
    EXPECT_EQ(presenter.vRequests[0].vCaptions, QStringList{"Ok"});
    EXPECT_EQ(presenter.vRequests[0].nIcon, ModalIconCritical);
    EXPECT_EQ(presenter.vRequests[1].sHeading, "Continue?");
    EXPECT_EQ(presenter.vRequests[1].vCaptions, (QStringList{"Yes", "No"}));
    EXPECT_EQ(presenter.vRequests[1].nIcon, ModalIconQuestion);
}

}  // namespace
}  // namespace fc
