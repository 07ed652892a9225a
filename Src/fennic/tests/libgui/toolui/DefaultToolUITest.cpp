// The default tool UI: what it forwards to a tool that handles its own input,
// what it answers for any other tool, and whose error texts it gives; the
// default tool renderer, which lets such a tool draw itself; and how a tool
// renderer finds the UI bound to its tool.

#include <gtest/gtest.h>

#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ManagerTestUtil.h"
#include "ToolUITestUtil.h"
#include "libgui/toolui/DefaultToolUI.h"
#include "Core/ToolManager.h"
#include "Core/ToolRegistry.h"
#include "libgui/toolui/RenderableTool.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "libgui/renderers/ToolRenderer.h"
#include "libgui/widgets/WidgetSet.h"
#include "core/InputEvent.h"

namespace fc {
namespace {

using test::Answers;
using test::CallLog;

// A tool that takes its own input: logs each operation and answers as told,
// a capture naming itself. Its error texts are its own.
class SelfHandlingTool : public test::FakeTool, public RenderableTool
{
public:
    // The base gets no log, so entries come only from Answer and Drawn of this class. The log is
    // not owned and must outlive the tool.
    explicit SelfHandlingTool(CallLog* pLog)
        : test::FakeTool(test::ToolSpec(), nullptr, std::make_shared<test::TypeSettings>()), m_pLog(pLog)
    {
    }

    InteractionResult OnMouseDown(const MouseEvent&) override { return Answer("Down"); }
    InteractionResult OnMouseDrag(const MouseEvent&) override { return Answer("Drag"); }
    InteractionResult OnMouseUp(const MouseEvent&) override { return Answer("Up"); }
    InteractionResult OnMouseMove(const MouseEvent&) override { return Answer("Move"); }
    // Overridden although the default UI does not forward it: a tick that did get through would
    // leave an entry in the log.
    InteractionResult OnMouseHeld(const MouseEvent&) override { return Answer("Held"); }
    // A bool carries less than a result code: 1 and 2 would both come back as true.
    bool WantsDoubleClick() override { return Answer("WantsDoubleClick").nCode != 0; }
    InteractionResult OnMouseDoubleClick(const MouseEvent&) override { return Answer("DoubleClick"); }
    InteractionResult OnMouseDoubleClickDrag(const MouseEvent&) override { return Answer("DoubleClickDrag"); }
    InteractionResult OnMouseDoubleClickUp(const MouseEvent&) override { return Answer("DoubleClickUp"); }
    InteractionResult OnMouseWheel(const SlideEvent&) override { return Answer("Wheel"); }
    InteractionResult OnKeyEvent(const KeyEvent&) override { return Answer("Key"); }
    void GetFatalErrorMessage(unsigned int nCode, QString& sTitle, QString& sText) override
    {
        sTitle = "Stamp failed";
        sText = QString("stamp error %1").arg(nCode);
    }
    void GetAbortContinueMessage(unsigned int nCode, QString& sTitle, QString& sText) override
    {
        sTitle = "Stamp question";
        sText = QString("go on after %1?").arg(nCode);
    }
    void Render(Renderer* pRenderer) override { Drawn("Render", pRenderer); }
    void RenderOverlay(Renderer* pRenderer) override { Drawn("RenderOverlay", pRenderer); }
    void RenderOnTop(Renderer* pRenderer) override { Drawn("RenderOnTop", pRenderer); }

    Answers m_Answers;
    // The renderer of the latest pass, kept so a test can check that the pointer arrived
    // unchanged.
    Renderer* m_pDrawnWith = nullptr;

private:
    void Drawn(const char* pPass, Renderer* pRenderer)
    {
        m_pLog->push_back(pPass);
        m_pDrawnWith = pRenderer;
    }
    // The operation's name is both the log entry and the key under which the test stored the
    // answer, so the two spellings must agree. Logging comes first, whatever the answer is.
    InteractionResult Answer(const char* pOperation)
    {
        m_pLog->push_back(pOperation);
        const int nCode = m_Answers.CodeOf(pOperation);
        if (nCode == InteractionResult::Capture) {
            // shared_from_this yields a pointer to one base class, while the capture is to name
            // the tool by way of the other, RenderableTool. A static cast cannot go sideways
            // between them, so it goes down to this class and then up.
            return InteractionResult::MakeCapture(
                std::static_pointer_cast<RenderableTool>(std::static_pointer_cast<SelfHandlingTool>(shared_from_this())));
        }
        return InteractionResult(nCode);
    }
    CallLog* m_pLog;
};

// Pairs a call on the UI with the name the tool is expected to log for it. The name is also the
// key for the tool's answer, so a changed spelling has to be changed in SelfHandlingTool too.
struct Operation
{
    const char* pName;
    std::function<InteractionResult(ToolUI&)> call;
};

// Used both for a tool that handles its input and for cases where nothing may be handled, so an
// operation added here is tested both ways. Held is left out because it is not forwarded and has a
// test of its own.
std::vector<Operation> ForwardedOperations()
{
    // Static, so the lambdas can use it without a capture and it still exists when they run after
    // this function has returned.
    static const MouseEvent mouse;
    return {
        {"Down", [](ToolUI& ui) { return ui.OnMouseDown(mouse); }},
        {"Drag", [](ToolUI& ui) { return ui.OnMouseDrag(mouse); }},
        {"Up", [](ToolUI& ui) { return ui.OnMouseUp(mouse); }},
        {"Move", [](ToolUI& ui) { return ui.OnMouseMove(mouse); }},
        {"WantsDoubleClick", [](ToolUI& ui) { return InteractionResult(ui.WantsDoubleClick() ? 1 : 0); }},
        {"DoubleClick", [](ToolUI& ui) { return ui.OnMouseDoubleClick(mouse); }},
        {"DoubleClickDrag", [](ToolUI& ui) { return ui.OnMouseDoubleClickDrag(mouse); }},
        {"DoubleClickUp", [](ToolUI& ui) { return ui.OnMouseDoubleClickUp(mouse); }},
        {"Wheel", [](ToolUI& ui) { return ui.OnMouseWheel(SlideEvent(1.0f)); }},
        {"Key", [](ToolUI& ui) { return ui.OnKeyEvent(KeyEvent('Q')); }},
    };
}

TEST(DefaultToolUITest, AToolHandlingItsOwnInputGetsEveryEventAndItsAnswerComesBackUnchanged)
{
    for (const Operation& op : ForwardedOperations()) {
        SCOPED_TRACE(op.pName);
        // The query answers with a bool, which the table turns into 1 or 0. A code of 2 would come
        // back as 1 and fail the comparison, so that combination is skipped.
        const bool bQuery = std::string(op.pName) == "WantsDoubleClick";
        for (const int nCode : {0, 1, 2}) {
            if (bQuery && nCode == 2) {
                continue;
            }
            // Log, tool and UI are new for each code, so the log holds the effects of a single
            // call.
            CallLog vLog;
            auto pTool = std::make_shared<SelfHandlingTool>(&vLog);
            pTool->m_Answers.mCodes[op.pName] = nCode;
            auto pUI = std::make_shared<DefaultToolUI>();
            pUI->BindToTool(pTool, nullptr);
            // A pending change stays pending: this UI leaves it to the tool.
            pTool->BeginAsyncParameterChange(2);

            const InteractionResult result = op.call(*pUI);
            // Compares the whole log: the operation arrives exactly once and the UI puts no
            // further question to the tool on the way.
            EXPECT_EQ(vLog, CallLog{op.pName});
            EXPECT_EQ(result.nCode, nCode);
            if (nCode == 2) {
                // The result refers to its handler weakly, hence the lock. The pointer is
                // converted by the same route through RenderableTool that the tool takes in
                // Answer, so both sides denote the same handler.
                EXPECT_EQ(result.pHandler.lock(), std::static_pointer_cast<InteractionHandler>(
                                                      std::static_pointer_cast<RenderableTool>(pTool)))
                    << "the capture names the tool";
            }
            // Asks with id 0, for a pending change of whatever id; change 2, opened before the
            // call, would be gone had the UI flushed it.
            EXPECT_TRUE(pTool->IsAsyncChangePending(0));
        }
    }
}

TEST(DefaultToolUITest, HoldTicksAreNotForwarded)
{
    CallLog vLog;
    auto pTool = std::make_shared<SelfHandlingTool>(&vLog);
    // With the tool set to answer 1, a forwarded tick would show twice: as a result other than 0
    // and as a log entry.
    pTool->m_Answers.mCodes["Held"] = 1;
    auto pUI = std::make_shared<DefaultToolUI>();
    pUI->BindToTool(pTool, nullptr);
    EXPECT_EQ(pUI->OnMouseHeld(MouseEvent()).nCode, 0);
    EXPECT_TRUE(vLog.empty());
}

TEST(DefaultToolUITest, AnyOtherToolOrNoToolLeavesEveryEventUnhandled)
{
    CallLog vLog;
    auto pPlain = std::make_shared<test::FakeTool>(test::ToolSpec(), &vLog, std::make_shared<test::TypeSettings>());
    auto pBound = std::make_shared<DefaultToolUI>();
    pBound->BindToTool(pPlain, nullptr);
    // Never bound, so each call has to cope with having no tool at all.
    auto pUnbound = std::make_shared<DefaultToolUI>();
    for (const Operation& op : ForwardedOperations()) {
        SCOPED_TRACE(op.pName);
        EXPECT_EQ(op.call(*pBound).nCode, 0);
        EXPECT_EQ(op.call(*pUnbound).nCode, 0);
    }
    // The plain tool was given this log, so the check also covers what the fake tool itself would
    // record, not just the answers.
    EXPECT_TRUE(vLog.empty());
}

TEST(DefaultToolUITest, FatalAndQuestionTextsComeFromTheToolWarningsFromTheBase)
{
    CallLog vLog;
    auto pSelf = std::make_shared<SelfHandlingTool>(&vLog);
    auto pPlain = std::make_shared<test::FakeTool>(test::ToolSpec(), &vLog, std::make_shared<test::TypeSettings>());
    struct Case
    {
        const char* pName;
        std::shared_ptr<Tool> pTool;
        QString sFatalTitle, sFatalText, sQuestionTitle, sQuestionText;
    };
    // The texts are compared to the letter, so a change to the base wording has to be made here
    // too. The 5 in the first row is the code passed below, inserted by the tool.
    const Case cases[] = {
        {"self-handling", pSelf, "Stamp failed", "stamp error 5", "Stamp question", "go on after 5?"},
        {"plain", pPlain, "Error", "An unknown fatal error has ocurred in the current Tool. Aborting.", "Continue?",
         "An unknown problem has ocurred in the current Tool. Continue?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        auto pUI = std::make_shared<DefaultToolUI>();
        pUI->BindToTool(c.pTool, nullptr);
        // The same two strings are used for all three calls. Each call must overwrite them, or the
        // text of the one before would still be there and fail the comparison.
        QString sTitle, sText;
        pUI->GetFatalErrorMessage(5, sTitle, sText);
        EXPECT_EQ(sTitle, c.sFatalTitle);
        EXPECT_EQ(sText, c.sFatalText);
        pUI->GetAbortContinueMessage(5, sTitle, sText);
        EXPECT_EQ(sTitle, c.sQuestionTitle);
        EXPECT_EQ(sText, c.sQuestionText);
        pUI->GetWarningMessage(5, sTitle, sText);
        // Neither tool supplies a warning of its own, so both rows expect the same title.
        EXPECT_EQ(sTitle, "Warning");
    }
}

// A tool without input of its own that names some of its failures.
class ExplainingTool : public test::FakeTool
{
public:
    explicit ExplainingTool(CallLog* pLog) : test::FakeTool(test::ToolSpec(), pLog, std::make_shared<test::TypeSettings>())
    {
    }
    // Covers the three kinds of answer the UI has to tell apart: a title with a text (3), a title
    // alone (4) and nothing at all (other codes).
    FailureMessage GetFailureMessage(unsigned int nCode) const override
    {
        if (nCode == 3) {
            return {"Merge", "The parts only touch. Nothing was changed."};
        }
        // The UI is expected to treat this like a code without a message: an empty text sends it
        // to the base texts, and the title is then not used either.
        if (nCode == 4) {
            return {"Merge", ""};
        }
        return FailureMessage();
    }
};

// Fatal errors and warnings show the tool's own message for a code it names
// with a text; any other code, or a tool that names none, gets the base texts.
TEST(DefaultToolUITest, AToolsOwnFailureMessageIsShownForTheCodesItNames)
{
    CallLog vLog;
    const QString sGenericFatal = "An unknown fatal error has ocurred in the current Tool. Aborting.";
    const QString sGenericWarning =
        "The current Tool reported a problem, but has no warning message to show for it here.";
    // Must match the text ExplainingTool returns for code 3.
    const QString sOwn = "The parts only touch. Nothing was changed.";
    struct Case
    {
        const char* pName;
        std::shared_ptr<Tool> pTool;
        unsigned int nCode;
        QString sFatalTitle, sFatalText, sWarningTitle, sWarningText;
    };
    const auto pExplaining = std::make_shared<ExplainingTool>(&vLog);
    const auto pPlain = std::make_shared<test::FakeTool>(test::ToolSpec(), &vLog, std::make_shared<test::TypeSettings>());
    // Row by row: the tool's own message, a title that is not enough by itself, a code the tool
    // does not name, and a tool that names none. The last row uses code 3 again, to show that the
    // message depends on the tool and not on the code.
    const Case cases[] = {
        {"a named code", pExplaining, 3, "Merge", sOwn, "Merge", sOwn},
        {"a named code without text", pExplaining, 4, "Error", sGenericFatal, "Warning", sGenericWarning},
        {"another code", pExplaining, 5, "Error", sGenericFatal, "Warning", sGenericWarning},
        {"a tool naming none", pPlain, 3, "Error", sGenericFatal, "Warning", sGenericWarning},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        auto pUI = std::make_shared<DefaultToolUI>();
        pUI->BindToTool(c.pTool, nullptr);
        QString sTitle, sText;
        pUI->GetFatalErrorMessage(c.nCode, sTitle, sText);
        EXPECT_EQ(sTitle, c.sFatalTitle);
        EXPECT_EQ(sText, c.sFatalText);
        pUI->GetWarningMessage(c.nCode, sTitle, sText);
        EXPECT_EQ(sTitle, c.sWarningTitle);
        EXPECT_EQ(sText, c.sWarningText);
    }
    QString sTitle, sText;
    // With no tool bound there is nobody to ask for a message, even for code 3, and the base title
    // is given.
    DefaultToolUI().GetFatalErrorMessage(3, sTitle, sText);
    EXPECT_EQ(sTitle, "Error");
}

TEST(DefaultToolUITest, ACloneIsANewUnboundDefaultUI)
{
    CallLog vLog;
    auto pUI = std::make_shared<DefaultToolUI>();
    pUI->BindToTool(std::make_shared<SelfHandlingTool>(&vLog), nullptr);
    const std::shared_ptr<ToolUI> pClone = pUI->Clone();
    EXPECT_NE(std::dynamic_pointer_cast<DefaultToolUI>(pClone), nullptr);
    EXPECT_NE(pClone, pUI);
    // The original is bound at this point, so an empty tool shows that the binding was not carried
    // over.
    EXPECT_EQ(pClone->GetTool(), nullptr);
    // The clone has a widget set of its own from the start, and it is empty.
    EXPECT_EQ(pClone->GetWidgetSet()->GetWidgetCount(), 0u);
}

TEST(DefaultToolRendererTest, AToolThatDrawsItselfIsDrawnInEachPassAndAnyOtherToolDrawsNothing)
{
    // The renderer pointer is only handed on, never used.
    Renderer* const pRenderer = reinterpret_cast<Renderer*>(0x1000);
    // The passes are held as pointers to members of the base class; called through them, virtual
    // functions still reach the override in the renderer's actual class.
    const struct
    {
        const char* pPass;
        void (ToolRenderer::*pass)(Renderer*);
    } vPasses[] = {
        {"Render", &ToolRenderer::Render},
        {"RenderOverlay", &ToolRenderer::RenderOverlay},
        {"RenderOnTop", &ToolRenderer::RenderOnTop},
    };
    for (const auto& c : vPasses) {
        SCOPED_TRACE(c.pPass);
        CallLog vLog;
        auto pTool = std::make_shared<SelfHandlingTool>(&vLog);
        // The prototype is made without a tool and serves only to create renderers; CreateForTool
        // returns the one that is tied to pTool.
        const std::shared_ptr<ToolRenderer> pPrototype = std::make_shared<DefaultToolRenderer>(nullptr);
        const std::shared_ptr<ToolRenderer> pToolRenderer = pPrototype->CreateForTool(pTool, nullptr);
        ASSERT_NE(pToolRenderer, nullptr);
        EXPECT_EQ(pToolRenderer->GetTool(), pTool);
        ((*pToolRenderer).*c.pass)(pRenderer);
        EXPECT_EQ(vLog, CallLog{c.pPass});
        // The log proves that the pass was run, this that the renderer was handed on unchanged.
        EXPECT_EQ(pTool->m_pDrawnWith, pRenderer);

        // A tool that does not draw itself, the prototype without a tool and
        // a renderer whose tool is gone draw nothing and do not fail.
        const std::shared_ptr<Tool> pPlain =
            std::make_shared<test::FakeTool>(test::ToolSpec(), nullptr, std::make_shared<test::TypeSettings>());
        ((*pPrototype->CreateForTool(pPlain, nullptr)).*c.pass)(pRenderer);
        ((*pPrototype).*c.pass)(pRenderer);
        // Drops the test's only reference to the tool. The renderer must not keep it alive, and
        // has to notice that it is gone before drawing.
        pTool.reset();
        ((*pToolRenderer).*c.pass)(pRenderer);
        // Still the one entry from the first draw: none of the three calls above added another.
        EXPECT_EQ(vLog, CallLog{c.pPass});
    }
}

// A scene UI context whose tool manager builds the fake offset tool.
struct UIContextRig
{
    // Each rig registers the same tool id in a context of its own, so several can exist side by
    // side in a test.
    UIContextRig()
    {
        pContext->Initialize();
        pManager = pContext->GetToolManager();
        pManager->GetToolRegistry()->ReserveID(test::kOffsetTool);
        pManager->GetToolRegistry()->RegisterBuilder(test::kOffsetTool,
                                                     std::make_shared<test::FakeBuilder>(test::ToolSpec(), &vLog));
    }
    // The context is shut down explicitly while the rig still holds the manager; the members are
    // released afterwards.
    ~UIContextRig() { pContext->Shutdown(); }

    // Declared before the context and the manager, so it is destroyed after both. The registered
    // builder holds a pointer to this log.
    std::vector<std::string> vLog;
    std::shared_ptr<SceneUIContext> pContext = std::make_shared<SceneUIContext>("Fennic");
    std::shared_ptr<ToolManager> pManager;
};

TEST(ToolRendererTest, FindsTheUIBoundToItsToolThroughItsSceneUIContext)
{
    UIContextRig rig;
    const std::shared_ptr<Tool> pTool = rig.pManager->ActivateTool(test::kOffsetTool, {}, nullptr, nullptr, false);
    ASSERT_NE(pTool, nullptr);
    // The scene renderer was given nothing by the test: activating the tool was enough for it to
    // have a renderer for it.
    const std::shared_ptr<ToolRenderer> pRenderer = rig.pContext->GetSceneRenderer()->FindToolRenderer(pTool);
    ASSERT_NE(pRenderer, nullptr);
    const std::shared_ptr<ToolUI> pUI = pRenderer->GetToolUI();
    ASSERT_NE(pUI, nullptr);
    // Two routes must end at the same object: from the renderer through its tool manager, and
    // directly through the input handler of the context.
    EXPECT_EQ(pUI, rig.pContext->GetToolManagerInputHandler()->FindActiveToolUI(pTool));
    EXPECT_EQ(pUI->GetTool(), pTool);

    // Renderers that cannot reach a UI of their tool answer empty.
    UIContextRig other;
    auto pToolsContext = std::make_shared<MeshToolsContext>();
    pToolsContext->Initialize();
    // Never activated, so no context has made a UI for it.
    const auto pStrayTool =
        std::make_shared<test::FakeTool>(test::ToolSpec(), nullptr, std::make_shared<test::TypeSettings>());
    // The way to the UI leads from the renderer to its manager, on to the context and from there
    // to the UI of the tool. Each row breaks it at one place, and the answer must then be empty
    // instead of a UI that belongs to something else.
    const struct
    {
        const char* pName;
        std::shared_ptr<Tool> pTool;
        std::shared_ptr<ToolManager> pManager;
    } cases[] = {
        {"no tool manager", pTool, nullptr},
        {"no tool", nullptr, rig.pManager},
        {"a tool without a UI in the context", pStrayTool, rig.pManager},
        {"the tool in another scene UI context", pTool, other.pManager},
        {"a context that is not a scene UI context", pTool, pToolsContext->GetToolManager()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        DefaultToolRenderer renderer(c.pTool);
        // The row without a manager leaves the renderer as constructed instead of setting a null
        // one.
        if (c.pManager != nullptr) {
            renderer.SetToolManager(c.pManager);
        }
        EXPECT_EQ(renderer.GetToolUI(), nullptr);
    }

    // Once the tool has left the stack its renderer finds no UI, and one
    // whose manager is gone finds none either.
    DefaultToolRenderer kept(pTool);
    kept.SetToolManager(rig.pManager);
    // Checked first to show that the renderer does find the UI, so the empty answers below are due
    // to what happens in between.
    EXPECT_EQ(kept.GetToolUI(), pUI);
    // The test still holds pTool, so the tool itself lives on; the UI is no longer found because
    // the tool is no longer active.
    rig.pManager->CancelActiveTool();
    EXPECT_EQ(kept.GetToolUI(), nullptr);
    {
        // This scope ends the life of the rig and with it that of its manager, while kept still
        // refers to it.
        UIContextRig shortLived;
        kept.SetToolManager(shortLived.pManager);
    }
    // The renderer does not own its manager: once the rig is gone it reports none, rather than a
    // dangling pointer.
    EXPECT_EQ(kept.GetToolManager(), nullptr);
    EXPECT_EQ(kept.GetToolUI(), nullptr);
}

}  // namespace
}  // namespace fc
