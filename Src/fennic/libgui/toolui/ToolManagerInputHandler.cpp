/*
 * Passes the view's input to the tools and shows their errors. It keeps one bound ToolUI for each
 * tool of the input stack, in stack order, rebuilds that list when the stack changes, and offers
 * each event down the list until a UI answers. As the tool manager's error handler it takes the
 * texts from the tool's UI and shows them through a replaceable box service. Reports from other
 * threads are posted to the UI thread, while questions asked there are answered with no. The
 * object must be owned by a shared_ptr before Initialize, which takes a weak pointer to itself.
 */
#include "libgui/toolui/ToolManagerInputHandler.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <utility>

#include "Core/MeshToolsAssert.h"
#include "Core/MeshToolsContext.h"
#include "Core/Tool.h"
#include "Core/ToolManager.h"
#include "libgui/toolui/DefaultToolUI.h"
#include "libgui/toolui/ToolErrorBoxes.h"
#include "libgui/toolui/ToolUI.h"
#include "platform/DebugOutput.h"
#include "sys/MainThreadQueue.h"
#include "sys/fcLog.h"
#include "sys/ModalBoxes.h"

namespace fc {
namespace {

typedef std::vector<std::shared_ptr<Tool>> ToolList;
typedef std::vector<std::shared_ptr<ToolUI>> UIList;

// Without an application object there is no other thread to hand work to.
bool OnUIThread()
{
    QCoreApplication* pApplication = QCoreApplication::instance();
    return pApplication == nullptr || QThread::currentThread() == pApplication->thread();
}

// m_vToolStackUIs is built from this list and its size is checked against it, so both have to come
// from the same GetToolStack flag. Without a manager the list is empty.
ToolList InputList(const std::shared_ptr<ToolManager>& pManager)
{
    ToolList vTools;
    if (pManager != nullptr) {
        pManager->GetToolStack(vTools, true);
    }
    return vTools;
}

// Compares pointers, so another tool of the same type does not count.
bool IsOnToolStack(const std::shared_ptr<ToolManager>& pManager, const std::shared_ptr<Tool>& pTool)
{
    ToolList vTools;
    if (pManager != nullptr) {
        pManager->GetToolStack(vTools, false);
    }
    return std::find(vTools.begin(), vTools.end(), pTool) != vTools.end();
}

}  // namespace

ToolManagerInputHandler::ToolManagerInputHandler()
    : m_vToolUIRegistry(ToolUIRegistrySize), m_pDefaultToolUI(std::make_shared<DefaultToolUI>())
{
}

ToolManagerInputHandler::~ToolManagerInputHandler() = default;

void ToolManagerInputHandler::Initialize(const std::shared_ptr<MeshToolsContext>& pContext)
{
    // The context is held weakly, so GetToolManager can give null at any later time and its
    // callers check for that.
    m_pContext = pContext;
    m_pDefaultToolUI = std::make_shared<DefaultToolUI>();
    // This empties the registry, so prototypes have to be registered after Initialize.
    m_vToolUIRegistry.assign(ToolUIRegistrySize, nullptr);
    std::shared_ptr<ToolManager> pManager = GetToolManager();
    // Without a manager no signal is connected, and the UI list stays as it is until Initialize
    // runs again with one.
    if (pManager == nullptr) {
        return;
    }
    const std::weak_ptr<ToolManagerInputHandler> pWeakSelf = weak_from_this();
    // The weak pointer keeps the connection from holding the handler alive; the lock then keeps
    // the handler alive while the callback runs.
    m_StackChangedConnection = pManager->m_StackChangedSignal.Connect([pWeakSelf] {
        if (std::shared_ptr<ToolManagerInputHandler> pSelf = pWeakSelf.lock()) {
            pSelf->OnToolStackChanged();
        }
    });
    m_ActivatedConnection = pManager->m_AfterActivationSignal.Connect([pWeakSelf] {
        if (std::shared_ptr<ToolManagerInputHandler> pSelf = pWeakSelf.lock()) {
            pSelf->OnToolActivated();
        }
    });
    m_SettledConnection = pManager->m_StackSettledSignal.Connect([pWeakSelf] {
        if (std::shared_ptr<ToolManagerInputHandler> pSelf = pWeakSelf.lock()) {
            pSelf->OnToolStackSettled();
        }
    });
    if (std::shared_ptr<ToolManagerInputHandler> pSelf = pWeakSelf.lock()) {
        pManager->SetErrorHandler(pSelf);
    }
}

std::shared_ptr<ToolManager> ToolManagerInputHandler::GetToolManager() const
{
    std::shared_ptr<MeshToolsContext> pContext = m_pContext.lock();
    return pContext != nullptr ? pContext->GetToolManager() : nullptr;
}

// ---- registry and active UIs ---------------------------------------------------------------------

void ToolManagerInputHandler::RegisterToolUI(unsigned int eType, const std::shared_ptr<ToolUI>& pPrototype)
{
    fcASSERT((unsigned int)eType < m_vToolUIRegistry.size());
    // The assertion reports a type out of range, and this test keeps it from writing past the
    // vector. A null prototype is accepted and leaves the type to the default UI.
    if (eType < m_vToolUIRegistry.size()) {
        m_vToolUIRegistry[eType] = pPrototype;
    }
}

std::shared_ptr<ToolUI> ToolManagerInputHandler::GetToolUIPrototype(unsigned int eType) const
{
    // A negative type cast to unsigned becomes very large (-1 gives 4294967295), so it fails this
    // test and yields null.
    return eType < m_vToolUIRegistry.size() ? m_vToolUIRegistry[eType] : nullptr;
}

std::shared_ptr<ToolUI> ToolManagerInputHandler::FindActiveToolUI(const std::shared_ptr<Tool>& pTool) const
{
    for (const std::shared_ptr<ToolUI>& pUI : m_vToolStackUIs) {
        if (pUI->GetTool() == pTool) {
            return pUI;
        }
    }
    return nullptr;
}

void ToolManagerInputHandler::OnToolStackChanged()
{
    // The list is emptied first: a UI's shutdown may report, and reports must
    // not reach a UI that is going.
    UIList vOld;
    // vOld holds the old UIs until the method returns, so they live on while their successors are
    // bound.
    vOld.swap(m_vToolStackUIs);
    for (const std::shared_ptr<ToolUI>& pUI : vOld) {
        pUI->Shutdown();
    }
    std::shared_ptr<ToolManager> pManager = GetToolManager();
    for (const std::shared_ptr<Tool>& pTool : InputList(pManager)) {
        const int nType = pTool->GetType();
        std::shared_ptr<ToolUI> pPrototype = GetToolUIPrototype(static_cast<unsigned int>(nType));
        // A type of -1, or one with no prototype registered, gets the default UI.
        if (nType < 0 || pPrototype == nullptr) {
            pPrototype = m_pDefaultToolUI;
        }
        // The prototype itself is never bound; each tool gets its own copy, so two tools of one
        // type do not share a UI.
        std::shared_ptr<ToolUI> pUI = pPrototype->Clone();
        pUI->BindToTool(pTool, pManager);
        // The order of the tool list is kept: the front UI belongs to the front tool, which
        // TopUIOf relies on.
        m_vToolStackUIs.push_back(pUI);
    }
}

void ToolManagerInputHandler::OnToolActivated()
{
    std::shared_ptr<ToolManager> pManager = GetToolManager();
    std::shared_ptr<Tool> pTool = pManager != nullptr ? pManager->GetActiveTool() : nullptr;
    if (pTool == nullptr) {
        return;
    }
    // The stack change must have built the tool's UI by now; without one there is nothing to
    // restore.
    if (std::shared_ptr<ToolUI> pUI = FindActiveToolUI(pTool)) {
        pUI->RestoreSettings();
        // A transient tool (a brush, the measuring tool) that a redo builds
        // again has no state of its own in the history: it takes its stored
        // settings once the step is done. Other tools get theirs back from
        // the history and keep them.
        if (pManager->IsInUndoRedo() && pManager->IsActiveToolTransient()) {
            // For a redone brush the settings are thus restored twice: now, and again in
            // OnToolStackSettled after the history has finished its step.
            m_pSettingsPendingUI = pUI;
        }
    }
}

void ToolManagerInputHandler::OnToolStackSettled()
{
    const std::shared_ptr<ToolUI> pUI = m_pSettingsPendingUI.lock();
    // Cleared before the checks, so a pending restore is used up even when one of them fails and
    // cannot hit a later step.
    m_pSettingsPendingUI.reset();
    std::shared_ptr<ToolManager> pManager = GetToolManager();
    if (pUI == nullptr || pManager == nullptr || pManager->IsInUndoRedo()) {
        return;
    }
    // Still the UI of the active tool: the step did not end it again.
    const std::shared_ptr<Tool> pTool = pManager->GetActiveTool();
    // The last comparison fails if the stack was rebuilt in between, since the tool then has a new
    // UI.
    if (pTool != nullptr && pTool->IsActive() && FindActiveToolUI(pTool) == pUI) {
        pUI->RestoreSettings();
    }
}

// ---- input ---------------------------------------------------------------------------------------

// The assertion reports name the operation's line; the text is the same.
#define CHECK_UI_COUNT(nCount) fcASSERT(nCount == m_vToolStackUIs.size())

// Asks the UIs from the front of the list and returns the first answer other than NotHandled. With
// bNeedsActiveTop set, as for moves and drags, nobody is asked unless the front tool is active.
template <class Offer>
InteractionResult ToolManagerInputHandler::OfferToUIs(Offer offer, bool bNeedsActiveTop)
{
    const ToolList vTools = InputList(GetToolManager());
    const size_t nCount = vTools.size();
    // The list has to match the stack: three input tools need three UIs. A mismatch means that a
    // stack change did not reach OnToolStackChanged.
    CHECK_UI_COUNT(nCount);
    if (bNeedsActiveTop && (vTools.empty() || !vTools.front()->IsActive())) {
        return InteractionResult();
    }
    // A copy: a UI's answer may change the stack, and with it the list.
    const UIList vUIs = m_vToolStackUIs;
    // The copied pointers also keep a UI alive while it answers, even if its answer ends its own
    // tool.
    for (const std::shared_ptr<ToolUI>& pUI : vUIs) {
        InteractionResult result = offer(*pUI);
        // If the second of three UIs handles the event, the third never sees it.
        if (result.nCode != InteractionResult::NotHandled) {
            return result;
        }
    }
    return InteractionResult();
}

InteractionResult ToolManagerInputHandler::OnMouseDown(const MouseEvent& event)
{
    return OfferToUIs([&event](ToolUI& ui) { return ui.OnMouseDown(event); }, false);
}

InteractionResult ToolManagerInputHandler::OnMouseDrag(const MouseEvent& event)
{
    return OfferToUIs([&event](ToolUI& ui) { return ui.OnMouseDrag(event); }, true);
}

InteractionResult ToolManagerInputHandler::OnMouseUp(const MouseEvent& event)
{
    // A release is offered even when the front tool is not active, so a UI can finish what it
    // began on the press.
    return OfferToUIs([&event](ToolUI& ui) { return ui.OnMouseUp(event); }, false);
}

InteractionResult ToolManagerInputHandler::OnMouseMove(const MouseEvent& event)
{
    return OfferToUIs([&event](ToolUI& ui) { return ui.OnMouseMove(event); }, true);
}

InteractionResult ToolManagerInputHandler::OnMouseDoubleClick(const MouseEvent& event)
{
    return OfferToUIs([&event](ToolUI& ui) { return ui.OnMouseDoubleClick(event); }, false);
}

InteractionResult ToolManagerInputHandler::OnMouseDoubleClickDrag(const MouseEvent& event)
{
    return OfferToUIs([&event](ToolUI& ui) { return ui.OnMouseDoubleClickDrag(event); }, true);
}

InteractionResult ToolManagerInputHandler::OnMouseDoubleClickUp(const MouseEvent& event)
{
    return OfferToUIs([&event](ToolUI& ui) { return ui.OnMouseDoubleClickUp(event); }, false);
}

InteractionResult ToolManagerInputHandler::OnMouseWheel(const SlideEvent& event)
{
    return OfferToUIs([&event](ToolUI& ui) { return ui.OnMouseWheel(event); }, false);
}

InteractionResult ToolManagerInputHandler::OnKeyEvent(const KeyEvent& event)
{
    // Keys reach the UIs of tools that are not active too, so a UI that needs an active tool has
    // to check for itself.
    return OfferToUIs([&event](ToolUI& ui) { return ui.OnKeyEvent(event); }, false);
}

bool ToolManagerInputHandler::WantsDoubleClick()
{
    const size_t nCount = InputList(GetToolManager()).size();
    CHECK_UI_COUNT(nCount);
    const UIList vUIs = m_vToolStackUIs;
    // One UI that wants double clicks is enough, wherever it stands in the stack.
    for (const std::shared_ptr<ToolUI>& pUI : vUIs) {
        if (pUI->WantsDoubleClick()) {
            return true;
        }
    }
    return false;
}

void ToolManagerInputHandler::OnCopy(const std::shared_ptr<GenericClipboard>& pClipboard)
{
    // The answer is dropped, but it still matters inside the offer: the first UI that handles the
    // copy keeps it from those below.
    OfferToUIs([&pClipboard](ToolUI& ui) { return ui.OnCopy(pClipboard); }, false);
}

// No capture is stored here, as a capture travels in the InteractionResult, so there is nothing to
// forget.
void ToolManagerInputHandler::ForgetCapture() {}

// ---- errors --------------------------------------------------------------------------------------

void ToolManagerInputHandler::SetErrorBoxes(const std::shared_ptr<IToolErrorBoxes>& pBoxes)
{
    // Null brings back the application's modal boxes.
    m_pErrorBoxes = pBoxes;
}

std::shared_ptr<IToolErrorBoxes> ToolManagerInputHandler::Boxes() const
{
    // The fallback is made anew for each call, which costs nothing in behaviour because it holds
    // no state.
    return m_pErrorBoxes != nullptr ? m_pErrorBoxes : std::make_shared<ModalToolErrorBoxes>();
}

// Finds the UI that words a tool's message. A tool that is not on the stack gets an unbound copy,
// the front tool gets its own UI, and anything else ends in an assertion and null, on which the
// callers show no box.
std::shared_ptr<ToolUI> ToolManagerInputHandler::TopUIOf(const std::shared_ptr<Tool>& pTool) const
{
    if (pTool != nullptr && !IsOnToolStack(GetToolManager(), pTool)) {
        // A tool that reports before it is on the stack (an initializer
        // refusing it ahead of its activation) still has its own texts
        // shown: a fresh copy of its type's UI answers for it, unbound.
        const int nType = pTool->GetType();
        std::shared_ptr<ToolUI> pPrototype = nType >= 0 ? GetToolUIPrototype(static_cast<unsigned int>(nType)) : nullptr;
        if (pPrototype == nullptr) {
            pPrototype = m_pDefaultToolUI;
        }
        // The copy has no tool or manager, so callers may ask it only for texts.
        return pPrototype != nullptr ? pPrototype->Clone() : nullptr;
    }
    // Only the front tool may report. A null tool skips the branch above and ends here as well.
    if (m_vToolStackUIs.empty() || pTool == nullptr || m_vToolStackUIs.front()->GetTool() != pTool) {
        fcASSERT(false);
        return nullptr;
    }
    return m_vToolStackUIs.front();
}

void ToolManagerInputHandler::ReportToolException(const std::shared_ptr<Tool>& pTool, const char* pWhat)
{
    // pWhat is "<step>: <exception text>", as the tool manager words it.
    const std::string sTool = pTool != nullptr ? pTool->GetTypeName() : std::string("(no tool)");
    // The exception's text goes only to the log, written on the calling thread; the box shows the
    // words the tool's UI has for ToolExceptionErrorCode.
    fcLog::Printf("Tool %s failed in %s", sTool.c_str(), pWhat != nullptr ? pWhat : "(no text)");
    ReportFatalError(pTool, ToolExceptionErrorCode);
}

void ToolManagerInputHandler::ReportFatalError(const std::shared_ptr<Tool>& pTool, unsigned int nErrorCode)
{
    if (!OnUIThread()) {
        // A job of another thread failed: the box is shown by the UI thread.
        const std::weak_ptr<ToolManagerInputHandler> pWeakSelf = weak_from_this();
        MainThreadQueue* pQueue = MainThreadQueue::GetInstance();
        // The tool is captured strongly, so it still exists when the box is shown; the handler
        // weakly, so the report lapses if the handler is gone. The caller goes on without waiting
        // for the box.
        pQueue->Post(pQueue->GetMainQueueID(), [pWeakSelf, pTool, nErrorCode] {
            if (std::shared_ptr<ToolManagerInputHandler> pSelf = pWeakSelf.lock()) {
                pSelf->ReportFatalError(pTool, nErrorCode);
            }
        });
        return;
    }
    // A failure the tool reports itself (no exception) is logged here with the
    // step the tool manager was running and the code; an exception was logged
    // with its text on the way in.
    if (nErrorCode != ToolExceptionErrorCode) {
        const std::shared_ptr<ToolManager> pManager = GetToolManager();
        const std::string sStep = pManager != nullptr ? pManager->GetCurrentStep() : "";
        // In step "Setup" a tool "Cut" logs "Tool Cut failed in Setup: error code 3"; with no step
        // the line is "Tool Cut failed: error code 3".
        fcLog::Printf("Tool %s failed%s%s: error code %u", pTool != nullptr ? pTool->GetTypeName().c_str() : "(no tool)",
                      sStep.empty() ? "" : " in ", sStep.c_str(), nErrorCode);
    }
    std::shared_ptr<ToolUI> pUI = TopUIOf(pTool);
    if (pUI == nullptr) {
        return;
    }
    QString sTitle, sText;
    pUI->GetFatalErrorMessage(nErrorCode, sTitle, sText);
    // Logged before the box opens, because a modal box holds this call until it is closed.
    fcLog::Printf("Tool error box: %s / %s", sTitle.toUtf8().constData(), sText.toUtf8().constData());
    // The local pointer keeps the service alive while its box is open, even if SetErrorBoxes
    // replaces it meanwhile.
    std::shared_ptr<IToolErrorBoxes> pBoxes = Boxes();
    pBoxes->ShowMessage(sTitle, sText, ModalIconCritical, QCoreApplication::translate("ToolManagerInputHandler", "Ok"));
}

bool ToolManagerInputHandler::AskAbortOrContinue(const std::shared_ptr<Tool>& pTool, unsigned int nErrorCode)
{
    if (!OnUIThread()) {
        // Nobody can be asked from here: abort.
        xgm::DebugPrintf("[ToolManagerInputHandler] abort-or-continue %u asked off the UI thread: aborting\n",
                         nErrorCode);
        // Unlike a report, a question cannot be posted, since the caller needs its answer at once.
        return false;
    }
    std::shared_ptr<ToolUI> pUI = TopUIOf(pTool);
    if (pUI == nullptr) {
        return false;
    }
    QString sTitle, sText;
    pUI->GetAbortContinueMessage(nErrorCode, sTitle, sText);
    std::shared_ptr<IToolErrorBoxes> pBoxes = Boxes();
    // Only "Yes", index 0, continues; "No" gives 1 and a closed box -1, and both abort.
    return pBoxes->ShowChoice(sTitle, sText, QStringList{QStringLiteral("Yes"), QStringLiteral("No")}, 0,
                              ModalIconQuestion) == 0;
}

// Goes the way of ReportFatalError, across threads too, but takes its text from GetWarningMessage
// and writes nothing to the log.
void ToolManagerInputHandler::ReportWarning(const std::shared_ptr<Tool>& pTool, unsigned int nErrorCode)
{
    if (!OnUIThread()) {
        const std::weak_ptr<ToolManagerInputHandler> pWeakSelf = weak_from_this();
        MainThreadQueue* pQueue = MainThreadQueue::GetInstance();
        pQueue->Post(pQueue->GetMainQueueID(), [pWeakSelf, pTool, nErrorCode] {
            if (std::shared_ptr<ToolManagerInputHandler> pSelf = pWeakSelf.lock()) {
                pSelf->ReportWarning(pTool, nErrorCode);
            }
        });
        return;
    }
    std::shared_ptr<ToolUI> pUI = TopUIOf(pTool);
    if (pUI == nullptr) {
        return;
    }
    QString sTitle, sText;
    pUI->GetWarningMessage(nErrorCode, sTitle, sText);
    std::shared_ptr<IToolErrorBoxes> pBoxes = Boxes();
    pBoxes->ShowMessage(sTitle, sText, ModalIconCritical, QCoreApplication::translate("ToolManagerInputHandler", "Ok"));
}

// The question belongs to no tool, so no UI is looked up and the text is shown as given.
bool ToolManagerInputHandler::AskYesNo(const char* pQuestion)
{
    if (!OnUIThread()) {
        xgm::DebugPrintf("[ToolManagerInputHandler] yes/no question asked off the UI thread: no\n");
        return false;
    }
    std::shared_ptr<IToolErrorBoxes> pBoxes = Boxes();
    // The text is read as UTF-8, and null shows an empty question. Closing the box counts as no,
    // since only index 0 is yes.
    return pBoxes->ShowChoice(QStringLiteral("Warning!"), QString::fromUtf8(pQuestion != nullptr ? pQuestion : ""),
                              QStringList{QStringLiteral("Yes"), QStringLiteral("No")}, 0, ModalIconQuestion) == 0;
}

}  // namespace fc

// The macros end with this file, which may share a unity batch.
#undef CHECK_UI_COUNT
