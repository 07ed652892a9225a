/*
 * Supplies the default behaviour shared by the tools: activation state, pending asynchronous
 * parameter changes, history nodes, error reports and listeners. History nodes leave through
 * m_HistorySignal, whether they come from the parameter set or from PushToolStateChange, and both
 * paths are closed during undo or redo so that replaying a step records no new one. An
 * asynchronous change is begun, stays pending under its id, and is finished by a flush, which a
 * camera change or the next parameter edit can trigger. The manager is held weakly, so whatever
 * needs it copes with its absence.
 */
#include "Core/Tool.h"

#include <utility>

#include "Core/ActionHistory.h"
#include "Core/Attachment.h"
#include "Core/HistoryNode.h"
#include "Core/MeshToolsAssert.h"
#include "Core/ToolErrorHandler.h"
#include "Core/ToolManager.h"
#include "Core/ToolStateChange.h"
#include "Core/ToolTypeTable.h"
#include "platform/DebugOutput.h"

namespace fc {

namespace {

const char* const g_pUnnamedToolType = "HEY_YOU_NEED_TO_ADD_THIS_TYPE_TO_Tool::TypeToString";

}  // namespace

Tool::Tool()
{
    // The slot captures the plain this pointer, because weak_from_this is still empty inside a
    // constructor.
    m_ParameterSet.m_HistoryNodeSignal.Connect(
        [this](std::shared_ptr<ToolHistoryNode> pNode) { ForwardHistoryNode(pNode); });
}

Tool::~Tool() = default;

std::shared_ptr<Tool> Tool::Self()
{
    // Empty for a tool that no shared pointer holds (never the case for a
    // tool the manager runs).
    return weak_from_this().lock();
}

// ---- identity and kind ----------------------------------------------------------

int Tool::GetType() const { return 0; }

std::string Tool::GetTypeName() const { return "[UNKNOWN]"; }

bool Tool::IsInteractive() const { return true; }

bool Tool::IsTransient() const { return false; }

bool Tool::IsBlocking() const { return true; }

std::string Tool::TypeToString(int nToolType)
{
    // The sign is checked before the cast: -1 would otherwise be looked up as 4294967295 with a
    // 32-bit unsigned int.
    const ToolTypeInfo* pInfo = nToolType >= 0 ? FindToolType(static_cast<unsigned int>(nToolType)) : nullptr;
    return (pInfo != nullptr && pInfo->pTypeName != nullptr) ? pInfo->pTypeName : g_pUnnamedToolType;
}

// ---- life cycle -------------------------------------------------------------------

void Tool::SetToolManager(std::weak_ptr<ToolManager> pManager) { m_pToolManager = std::move(pManager); }

bool Tool::Activate()
{
    // Set before the signal, so receivers that ask IsActive already get the new state; Deactivate
    // keeps the same order.
    m_bActive = true;
    m_ActivationChangedSignal.Emit(Self());
    return true;
}

bool Tool::Deactivate()
{
    m_bActive = false;
    // A tool activated again counts as not updated until its next Update, which has an effect only
    // while the tool is active.
    m_bUpdated = false;
    m_ActivationChangedSignal.Emit(Self());
    return true;
}

bool Tool::IsActive() const { return m_bActive; }

void Tool::Update()
{
    if (m_bActive) {
        m_bUpdated = true;
    }
}

bool Tool::IsUpdated() const { return m_bUpdated; }

void Tool::OnBeforeDeactivate() {}

// Cuts off every receiver, so signals emitted later reach only those connected afterwards. It may
// be called by a listener during NotifyListeners, whose walk allows for the emptied set.
void Tool::Shutdown()
{
    m_HistorySignal.DisconnectAll();
    m_SelectionChangedSignal.DisconnectAll();
    m_ToolSignal1.DisconnectAll();
    m_ActivationChangedSignal.DisconnectAll();
    m_ToolChangedSignal.DisconnectAll();
    m_FrameSignal.DisconnectAll();
    m_Listeners.clear();
}

void Tool::Apply() {}

void Tool::PreRenderUpdate() {}

void Tool::OnCameraChanged() { FlushAsyncParameterChange(true); }

void Tool::OnViewInvalidated() {}

bool Tool::HasChangedRegion() { return false; }

void Tool::GetChangedRegion(xgm::ScreenBoundsAccumulator&) {}

void Tool::NotifyStateCommitted(int) {}

void Tool::ApplyStateChange(const std::shared_ptr<ToolHistoryNode>& pNode, bool bRedo)
{
    if (pNode != nullptr) {
        pNode->Apply(Self(), bRedo);
    }
}

// ---- asynchronous parameter changes -------------------------------------------------

void Tool::BeginAsyncParameterChange(int nChangeID)
{
    // Execution goes on after the report, so a second begin replaces the pending id.
    fcASSERT_AS(!m_bAsyncParameterChangePending, "! m_bAsyncParameterChangePending");
    m_bAsyncParameterChangePending = true;
    m_nPendingAsyncChangeID = nChangeID;
    m_ParameterSet.BeginValuesChange();
}

// With change 5 pending, this is false for 5 and true for 7. Id 0 is no wildcard here, unlike in
// IsAsyncChangePending, where 0 and 5 give true and 7 gives false.
bool Tool::IsOtherAsyncChangePending(int nChangeID) const
{
    return m_bAsyncParameterChangePending && nChangeID != m_nPendingAsyncChangeID;
}

bool Tool::IsAsyncChangePending(int nChangeID) const
{
    return m_bAsyncParameterChangePending && (nChangeID == 0 || nChangeID == m_nPendingAsyncChangeID);
}

void Tool::CompleteAsyncParameterChange(bool bApply) { FlushAsyncParameterChange(bApply); }

void Tool::BeginAsyncParamChange()
{
    fcASSERT(!m_bAboutToMakeAsyncParamChange);
    m_bAboutToMakeAsyncParamChange = true;
}

void Tool::EndAsyncParamChange()
{
    fcASSERT(m_bAboutToMakeAsyncParamChange);
    m_bAboutToMakeAsyncParamChange = false;
}

// A tool that begins asynchronous changes must override this, since the flush calls it for each
// pending one.
void Tool::ApplyAsyncParameterChange(bool) { fcASSERT(false); }

void Tool::FlushAsyncParameterChange(bool bApply)
{
    if (!m_bAsyncParameterChangePending) {
        return;
    }
    // The pending flag and id are cleared only afterwards, so the override can still query them.
    // It must not flush again itself, as that would call it recursively.
    ApplyAsyncParameterChange(bApply);
    m_bAsyncParameterChangePending = false;
    m_nPendingAsyncChangeID = 0;
}

void Tool::BeginParameterEdit()
{
    if (IsInUndoRedo()) {
        return;
    }
    // Between BeginAsyncParamChange and EndAsyncParamChange the pending change is left alone;
    // otherwise it is applied first, so that the new edit starts from its outcome.
    if (!m_bAboutToMakeAsyncParamChange) {
        CompleteAsyncParameterChange(true);
    }
    m_ParameterSet.BeginValuesChange();
}

// ---- attachments ----------------------------------------------------------------------

void Tool::AddAttachment(const std::shared_ptr<Attachment>& pAttachment) { m_vAttachments.push_back(pAttachment); }

void Tool::RemoveAttachment(const std::shared_ptr<Attachment>& pAttachment)
{
    for (auto it = m_vAttachments.begin(); it != m_vAttachments.end(); ++it) {
        // Expired entries lock to null, so passing null removes the first expired one. Only the
        // first match goes, and the return avoids using the iterator that erase made invalid.
        if (it->lock() == pAttachment) {
            m_vAttachments.erase(it);
            return;
        }
    }
}

void Tool::ClearAttachments() { m_vAttachments.clear(); }

const Tool::AttachmentList& Tool::GetAttachments() const { return m_vAttachments; }

// ---- error reports --------------------------------------------------------------------

void Tool::ReportFatalError(unsigned int nErrorCode)
{
    std::shared_ptr<ToolManager> pManager = GetToolManager();
    if (pManager == nullptr) {
        xgm::DebugPrintf("[Tool] Fatal error %u without a tool manager\n", nErrorCode);
        return;
    }
    pManager->GetErrorHandler()->ReportFatalError(Self(), nErrorCode);
}

bool Tool::ReportAbortContinueError(unsigned int nErrorCode)
{
    std::shared_ptr<ToolManager> pManager = GetToolManager();
    if (pManager == nullptr) {
        xgm::DebugPrintf("[Tool] AbortContinue error %u without a tool manager (aborting)\n", nErrorCode);
        // With nobody to ask, the answer is false, which means abort.
        return false;
    }
    return pManager->GetErrorHandler()->AskAbortOrContinue(Self(), nErrorCode);
}

void Tool::ReportWarning(unsigned int nErrorCode)
{
    std::shared_ptr<ToolManager> pManager = GetToolManager();
    if (pManager == nullptr) {
        xgm::DebugPrintf("[Tool] Warning %u without a tool manager\n", nErrorCode);
        return;
    }
    pManager->GetErrorHandler()->ReportWarning(Self(), nErrorCode);
}

Tool::FailureMessage Tool::GetFailureMessage(unsigned int) const { return FailureMessage(); }

// ---- non-virtual operations ---------------------------------------------------------------

std::shared_ptr<ToolManager> Tool::GetToolManager() const { return m_pToolManager.lock(); }

std::shared_ptr<xgm::Camera> Tool::GetCamera() const
{
    std::shared_ptr<ToolManager> pManager = GetToolManager();
    return pManager != nullptr ? pManager->GetCamera() : std::shared_ptr<xgm::Camera>();
}

bool Tool::IsInUndoRedo() const
{
    std::shared_ptr<ToolManager> pManager = GetToolManager();
    std::shared_ptr<ActionHistory> pHistory = pManager != nullptr ? pManager->GetActionHistory() : nullptr;
    // A missing manager or history counts as not being in undo or redo.
    return pHistory != nullptr && pHistory->IsInUndoRedo();
}

void Tool::PushInteractionGuard()
{
    std::shared_ptr<ToolManager> pManager = GetToolManager();
    std::shared_ptr<ActionHistory> pHistory = pManager != nullptr ? pManager->GetActionHistory() : nullptr;
    fcASSERT(pHistory != nullptr);
    if (pHistory != nullptr) {
        pHistory->PushInteractionGuard();
    }
}

void Tool::PushToolStateChange(const std::shared_ptr<ToolStateChange>& pChange, bool bPushGuard)
{
    if (IsInUndoRedo()) {
        return;
    }
    m_HistorySignal.Emit(std::make_shared<ToolStateChangedHistoryNode>(ApplicationState, pChange));
    if (bPushGuard) {
        // Comes after the emit, so receivers get the node before the guard is pushed. During undo
        // or redo neither happens.
        PushInteractionGuard();
    }
}

void Tool::PublishFrame(const xgm::Frame3f& frame)
{
    // The signal carries a list of frames, so a single frame is sent as a list of one.
    const std::vector<xgm::Frame3f> vFrames(1, frame);
    m_FrameSignal.Emit(vFrames);
}

void Tool::NotifyListeners()
{
    // Keeps the tool alive through the walk even if a listener drops the last outside reference.
    std::shared_ptr<Tool> pSelf = Self();
    // A listener may shut the tool down or add listeners while it is told:
    // after each call the walk goes on after the listener just told, in the
    // set as it is then, so that a forgotten listener is never reached.
    auto it = m_Listeners.begin();
    while (it != m_Listeners.end()) {
        Tool_IListener* pListener = *it;
        pListener->OnToolChanged(pSelf);
        // Looks the pointer up by value without dereferencing it, so the listener may be gone by
        // now. With A, B and C in set order, if B removes C the search after B gives the end. A
        // listener added meanwhile is told in this walk only if it sorts after the current one.
        it = m_Listeners.upper_bound(pListener);
    }
}

void Tool::AddListener(Tool_IListener* pListener)
{
    if (pListener != nullptr) {
        m_Listeners.insert(pListener);
    }
}

void Tool::ForwardHistoryNode(const std::shared_ptr<ToolHistoryNode>& pNode)
{
    // Nodes the parameter set produces while a step is being replayed are dropped here.
    if (!IsInUndoRedo()) {
        m_HistorySignal.Emit(pNode);
    }
}

}  // namespace fc
