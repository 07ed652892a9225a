// The tool manager's stack: activation, accept and cancel, and the
// notifications of stacked tools. Its history nodes, sequence actions and
// undo/redo are in ToolManagerHistory.cpp, its services in
// ToolManagerServices.cpp.

#include "Core/ToolManager.h"

#include <exception>
#include <string>

#include "BrushTools/BrushSettingsManager.h"
#include "Core/ActionHistory.h"
#include "Core/ISelection.h"
#include "Core/MeshToolsAssert.h"
#include "Core/ToolErrorHandler.h"
#include "Core/ToolInitializer.h"
#include "Core/ToolRegistry.h"
#include "Core/ToolTypeIds.h"
#include "Core/ToolSequenceAction.h"
#include "SceneGraph/Scene.h"
#include "SceneGraph/SceneObject.h"
#include "base/DebugAssert.h"
#include "mesh_processing/ParallelJobs.h"
#include "platform/DebugOutput.h"

namespace fc {

namespace {

// What a stacked tool holds as its listener: it reaches the manager through a
// weak reference, and lives as long as the tool's connections to the manager
// (the history slot owns it), so a tool that outlives its manager never
// calls into a destroyed one.
class ManagerListener : public Tool::Tool_IListener
{
public:
    explicit ManagerListener(std::weak_ptr<ToolManager> pManager) : m_pManager(std::move(pManager)) {}

    void OnToolChanged(const std::shared_ptr<Tool>& pTool) override
    {
        // The manager may shut the tool down while it is told, which releases
        // this listener: nothing of it is touched after the call.
        if (std::shared_ptr<ToolManager> pManager = m_pManager.lock()) {
            pManager->OnToolChanged(pTool);
        }
    }

private:
    std::weak_ptr<ToolManager> m_pManager;
};

}  // namespace

ToolManager::ToolManager(std::weak_ptr<MeshToolsContext> pContext)
    : m_pContext(std::move(pContext)), m_pToolRegistry(std::make_shared<ToolRegistry>()),
      m_pBrushSettingsManager(std::make_shared<BrushSettingsManager>()),
      m_pJobManager(std::make_shared<xgm::TrivialParallelJobManager>()),
      m_pErrorHandler(std::make_shared<GenericToolErrorHandler>())
{
}

ToolManager::~ToolManager() = default;

// ---- errors from tools --------------------------------------------------------------

bool ToolManager::Guarded(const std::shared_ptr<Tool>& pTool, const char* pWhere, const std::function<void()>& call)
{
    // Calls nest (an Apply that pops the tool runs its Deactivate): the outer
    // step is the current one again once the inner returns.
    const char* pOuterStep = m_pCurrentStep;
    m_pCurrentStep = pWhere;
    bool bOK = false;
    try {
        call();
        bOK = true;
    } catch (const std::exception& e) {
        ReportToolException(pTool, pWhere, e.what());
    } catch (...) {
        ReportToolException(pTool, pWhere, "unknown exception");
    }
    m_pCurrentStep = pOuterStep;
    return bOK;
}

void ToolManager::ReportToolException(const std::shared_ptr<Tool>& pTool, const char* pWhere, const char* pWhat)
{
    const std::string sText = std::string(pWhere) + ": " + pWhat;
    m_pErrorHandler->ReportToolException(pTool, sText.c_str());
}

void ToolManager::SetErrorHandler(const std::shared_ptr<ToolErrorHandler>& pHandler)
{
    // Tools call the handler without checking: there always has to be one.
    fcASSERT(pHandler != nullptr);
    if (pHandler != nullptr) {
        m_pErrorHandler = pHandler;
    }
}

void ToolManager::SetJobManager(const std::shared_ptr<xgm::IParallelJobManager>& pJobManager)
{
    fcASSERT(pJobManager != nullptr);
    if (pJobManager != nullptr) {
        m_pJobManager = pJobManager;
    }
}

// ---- queries ----------------------------------------------------------------------------

std::shared_ptr<Tool> ToolManager::GetActiveTool() const
{
    return m_vToolStack.empty() ? std::shared_ptr<Tool>() : m_vToolStack.back().pTool;
}

bool ToolManager::HasActiveTool() { return !m_vToolStack.empty(); }

bool ToolManager::IsActiveToolTransient() { return !m_vToolStack.empty() && m_vToolStack.back().pTool->IsTransient(); }

int32_t ToolManager::GetActiveToolType() { return m_vToolStack.empty() ? 0 : m_vToolStack.back().pTool->GetType(); }

void ToolManager::GetToolStack(ToolList& vTools, bool bStopAtBlocking) const
{
    for (auto it = m_vToolStack.rbegin(); it != m_vToolStack.rend(); ++it) {
        vTools.push_back(it->pTool);
        if (bStopAtBlocking && it->pTool->IsBlocking()) {
            return;
        }
    }
}

bool ToolManager::ActiveToolUsesAcceptCancel()
{
    if (m_vToolStack.empty()) {
        return false;
    }
    const int32_t nType = m_vToolStack.back().pTool->GetType();
    std::shared_ptr<ToolBuilder> pBuilder =
        nType >= 0 ? m_pToolRegistry->FindBuilder(static_cast<unsigned int>(nType)) : nullptr;
    return pBuilder != nullptr && pBuilder->UsesAcceptCancel();
}

bool ToolManager::CanActivateTool(unsigned int nToolType, const ObjectList* pvObjects)
{
    const ToolSelectionSummary summary = MakeSelectionSummary(pvObjects);
    std::shared_ptr<ToolBuilder> pBuilder = m_pToolRegistry->FindBuilder(nToolType);
    return pBuilder != nullptr && pBuilder->CanBuild(summary);
}

// ---- activation ----------------------------------------------------------------------------

std::shared_ptr<Tool> ToolManager::ActivateTool(unsigned int nToolType, const ObjectList& vGivenTargets,
                                                ToolInitializer* pInitializer,
                                                const std::shared_ptr<ToolSequenceAction>& pSequenceAction,
                                                bool bKeepHiddenObjects)
{
    std::shared_ptr<ActionHistory> pStartHistory = GetActionHistory();
    const int64_t nHistoryStart = pStartHistory != nullptr && !pStartHistory->IsInUndoRedo()
                                      ? static_cast<int64_t>(pStartHistory->GetStepStart())
                                      : -1;
    const int64_t nHistoryPosition = pStartHistory != nullptr && !pStartHistory->IsInUndoRedo()
                                         ? static_cast<int64_t>(pStartHistory->GetPosition())
                                         : -1;
    // A transient tool (a brush, an analysis) never stays below another tool,
    // even when the request then fails.
    if (IsActiveToolTransient()) {
        DeactivateAllTools();
    }

    const ObjectList vTargets = KeptTargets(vGivenTargets, bKeepHiddenObjects);
    const ToolSelectionSummary summary = MakeSelectionSummary(&vTargets);
    std::shared_ptr<ToolBuilder> pBuilder = m_pToolRegistry->FindBuilder(nToolType);
    if (pBuilder == nullptr || !pBuilder->CanBuild(summary)) {
        return nullptr;
    }

    std::shared_ptr<Tool> pTool = BuildTool(nToolType, vTargets);
    if (pTool != nullptr && pInitializer != nullptr && ToolInitializer::Aborts(pInitializer->OnBeforeActivate(pTool))) {
        pTool->Shutdown();
        pTool.reset();
    }
    if (pTool == nullptr) {
        return nullptr;
    }

    PushTool(pTool, vTargets, true);
    if (!m_vToolStack.empty() && m_vToolStack.back().pTool == pTool) {
        m_vToolStack.back().nHistoryStart = nHistoryStart;
        m_vToolStack.back().nHistoryPosition = nHistoryPosition;
    }
    if (pSequenceAction != nullptr) {
        PushToolSequenceAction(pSequenceAction);
    }
    if (!ActivateTopTool(true)) {
        RevertToolActivation();
        return nullptr;
    }
    if (pInitializer != nullptr && ToolInitializer::Aborts(pInitializer->OnAfterActivate(pTool))) {
        RevertToolActivation();
        return nullptr;
    }
    // A tool that cannot even update itself does not stay: its activation is
    // taken back as if it had been refused.
    if (!Guarded(pTool, "Update", [&] { pTool->Update(); })) {
        RevertToolActivation();
        return nullptr;
    }
    if (!pTool->IsInteractive()) {
        AcceptActiveTool();
        // A one-shot tool that stays after its accept (the user cancelled its
        // computation) is taken back as if it had been refused: scene and
        // history are as they were before it started.
        if (GetActiveTool() == pTool) {
            RevertToolActivation();
        }
        return nullptr;
    }
    return pTool;
}

ToolManager::ObjectList ToolManager::KeptTargets(const ObjectList& vGivenTargets, bool bKeepHiddenObjects) const
{
    const std::shared_ptr<Scene> pScene = GetScene();
    ObjectList vTargets;
    for (const std::shared_ptr<SceneObject>& pObject : vGivenTargets) {
        if (pObject != nullptr &&
            (bKeepHiddenObjects || pObject->IsVisible() || (pScene != nullptr && pScene->IsDecal(pObject)))) {
            vTargets.push_back(pObject);
        }
    }
    return vTargets;
}

std::shared_ptr<Tool> ToolManager::BuildTool(unsigned int nToolType, const ObjectList& vTargets)
{
    std::shared_ptr<ToolBuilder> pBuilder = m_pToolRegistry->FindBuilder(nToolType);
    std::shared_ptr<Tool> pTool;
    if (pBuilder == nullptr) {
        fcASSERT(false);
        return pTool;
    }
    std::shared_ptr<ToolManager> pSelf = shared_from_this();
    if (!Guarded(nullptr, "Build", [&] { pBuilder->Build(pTool, pSelf, vTargets); })) {
        pTool.reset();
    }
    return pTool;
}

bool ToolManager::PushTool(const std::shared_ptr<Tool>& pTool, const ObjectList& vTargets, bool bRecord)
{
    // Not tracked: the listener and the connections end when the tool is shut
    // down. They hold the manager weakly, so a tool that outlives it reaches
    // nothing.
    std::weak_ptr<ToolManager> pWeakSelf = weak_from_this();
    auto pListener = std::make_shared<ManagerListener>(pWeakSelf);
    pTool->AddListener(pListener.get());

    pTool->m_SelectionChangedSignal.Connect([pWeakSelf](std::shared_ptr<Tool>) {
        if (std::shared_ptr<ToolManager> pManager = pWeakSelf.lock()) {
            pManager->m_ToolSignal2Relay.Emit();
        }
    });
    pTool->m_ToolSignal1.Connect([pWeakSelf](std::shared_ptr<Tool>) {
        if (std::shared_ptr<ToolManager> pManager = pWeakSelf.lock()) {
            pManager->m_ToolSignal1Relay.Emit();
        }
    });
    pTool->m_HistorySignal.Connect([pWeakSelf, pListener](std::shared_ptr<ToolHistoryNode> pNode) {
        if (std::shared_ptr<ToolManager> pManager = pWeakSelf.lock()) {
            pManager->PushToolHistoryNode(pNode);
        }
    });
    pTool->m_FrameSignal.Connect([pWeakSelf](const std::vector<xgm::Frame3f>& vFrames) {
        if (std::shared_ptr<ToolManager> pManager = pWeakSelf.lock()) {
            pManager->OnToolFramesPublished(vFrames);
        }
    });

    // A new tool starts a new record of what tools created; the face
    // selection tool leaves it alone.
    if (pTool->GetType() != ToolTypeId::FaceSelection) {
        m_vNewObjectIDs.clear();
        m_vNewGroups.clear();
    }

    StackEntry entry;
    entry.nType = pTool->GetType();
    entry.vTargets = vTargets;
    entry.pTool = pTool;
    if (!m_vToolStack.empty()) {
        DeactivateTopTool(true);
    }
    m_vToolStack.push_back(std::move(entry));
    if (bRecord) {
        RecordStackChange(true, pTool->IsTransient());
    }
    m_StackChangedSignal.Emit();
    return true;
}

bool ToolManager::ActivateTopTool(bool bRecord)
{
    m_BeforeActivationSignal.Emit();
    m_bInToolActivation = true;
    bool bOK = false;
    std::shared_ptr<Tool> pTool = GetActiveTool();
    if (pTool != nullptr) {
        Guarded(pTool, "Activate", [&] { bOK = pTool->Activate(); });
    }
    m_bInToolActivation = false;
    m_AfterActivationSignal.Emit();
    if (!bOK) {
        return false;
    }
    if (bRecord) {
        if (pTool->IsTransient()) {
            RecordTransientActivation();
        } else {
            RecordActivationChange(true);
        }
    }
    return true;
}

bool ToolManager::DeactivateTopTool(bool bRecord)
{
    fcASSERT(!m_vToolStack.empty());
    if (m_vToolStack.empty()) {
        return false;
    }
    std::shared_ptr<Tool> pTool = m_vToolStack.back().pTool;
    Guarded(pTool, "OnBeforeDeactivate", [&] { pTool->OnBeforeDeactivate(); });
    // Transient tools leave no deactivation step.
    if (bRecord && !pTool->IsTransient()) {
        RecordActivationChange(false);
    }
    bool bOK = false;
    Guarded(pTool, "Deactivate", [&] { bOK = pTool->Deactivate(); });
    if (!bOK) {
        lgDebugBreak();
    }
    return true;
}

void ToolManager::RemoveTopTool(bool bRecordPop)
{
    DeactivateTopTool(true);
    std::shared_ptr<Tool> pTool = m_vToolStack.back().pTool;
    if (bRecordPop && !pTool->IsTransient()) {
        RecordStackChange(false, false);
    }
    m_vToolStack.pop_back();
    pTool->Shutdown();
    pTool.reset();
    if (m_vToolStack.empty()) {
        m_vSequenceActions.clear();
    } else {
        ActivateTopTool(true);
    }
}

bool ToolManager::PopTool(bool bEmitStackChanged, bool bRecord)
{
    if (m_vToolStack.empty()) {
        return false;
    }
    RemoveTopTool(bRecord);
    if (bEmitStackChanged) {
        m_StackChangedSignal.Emit();
    }
    return true;
}

void ToolManager::DeactivateAllTools()
{
    if (m_vToolStack.empty()) {
        return;
    }
    // Every tool below the top is activated for a moment on the way down,
    // and each step is recorded like any other.
    {
        struct FlagRestore
        {
            bool& bFlag;
            const bool bOld;
            ~FlagRestore() { bFlag = bOld; }
        } restore{m_bDeactivatingAll, m_bDeactivatingAll};
        m_bDeactivatingAll = true;
        while (!m_vToolStack.empty()) {
            RemoveTopTool(true);
        }
    }
    m_StackChangedSignal.Emit();
    if (!m_bDeactivatingAll) {
        m_StackSettledSignal.Emit();
    }
}

void ToolManager::CancelAllTools(bool bPushGuard)
{
    if (m_vToolStack.empty()) {
        return;
    }
    DeactivateAllTools();
    if (bPushGuard) {
        if (std::shared_ptr<ActionHistory> pHistory = GetActionHistory()) {
            pHistory->PushInteractionGuard();
        }
    }
}

bool ToolManager::RevertToolActivation()
{
    if (m_vToolStack.empty()) {
        return false;
    }
    std::shared_ptr<ActionHistory> pHistory = GetActionHistory();
    if (pHistory != nullptr) {
        // Undoes what was recorded since the last interaction guard, the push
        // of the new tool among it; the failed activation cannot be redone.
        pHistory->Undo(false);
        pHistory->DiscardRedoNodes();
    } else {
        // Nothing was recorded: take the new tool off directly.
        PopTool(false, false);
    }
    m_StackChangedSignal.Emit();
    return true;
}

// ---- accept and cancel -----------------------------------------------------------------------

void ToolManager::AcceptActiveTool()
{
    if (m_vToolStack.empty()) {
        return;
    }
    std::shared_ptr<Tool> pTool = GetActiveTool();
    // A selection tool's session stays a row of steps (each stroke its own),
    // and so does a transient tool's (a brush's strokes).
    const bool bJoins = dynamic_cast<ISelection*>(pTool.get()) == nullptr && !pTool->IsTransient();
    const int64_t nHistoryStart = bJoins ? m_vToolStack.back().nHistoryStart : -1;
    int nCode = ToolActionStayActive;
    Guarded(pTool, "GetAcceptAction", [&] { nCode = pTool->GetAcceptAction(); });
    std::shared_ptr<ActionHistory> pHistory = GetActionHistory();

    switch (nCode) {
    case ToolActionApply:
        if (m_vSequenceActions.empty()) {
            // The whole stack closes first (the tool is shut down already);
            // the tool applies its result afterwards, recorded as scene actions.
            DeactivateAllTools();
            Guarded(pTool, "Apply", [&] { pTool->Apply(); });
            if (pHistory != nullptr) {
                pHistory->PushInteractionGuard();
            }
        } else {
            const std::vector<std::shared_ptr<ToolSequenceAction>> vActions = m_vSequenceActions;
            ToolList vCompleted;
            for (const StackEntry& entry : m_vToolStack) {
                vCompleted.push_back(entry.pTool);
            }
            DeactivateAllTools();
            m_vSequenceActions = vActions;
            Guarded(pTool, "Apply", [&] { pTool->Apply(); });
            std::shared_ptr<Tool> pNext = RunNextSequenceAction(vCompleted);
            fcASSERT_AS(pNext != nullptr, "false");
        }
        break;
    case ToolActionClose:
        PopTool(true, true);
        if (pHistory != nullptr) {
            pHistory->PushInteractionGuard();
        }
        break;
    case ToolActionCancelAll:
        CancelAllTools(true);
        break;
    default:
        break;
    }
    m_StackChangedSignal.Emit();
    // The finished tool is one user action: its start, edits, end and result,
    // and what the stack change started after it (the face selection back),
    // undo as one step that never re-enters it.
    const bool bFinished = nCode == ToolActionApply || nCode == ToolActionClose || nCode == ToolActionCancelAll;
    if (bFinished && nHistoryStart >= 0 && pHistory != nullptr && !pHistory->IsInUndoRedo()) {
        pHistory->JoinStepsSince(static_cast<uint32_t>(nHistoryStart));
    }
}

void ToolManager::CancelActiveTool()
{
    if (m_vToolStack.empty()) {
        return;
    }
    xgm::DebugPrintf(
        "[REMINDER] Do we really need a cancel if we have interaction state? Isn't cancel just a step backwards? "
        "...\n");
    std::shared_ptr<Tool> pTool = GetActiveTool();
    // A cancelled tool leaves no step that brings it back: undo passes over
    // its session to the step before it. A selection tool's strokes and a
    // transient tool's (a brush's) stay steps of their own.
    const bool bPassOver = dynamic_cast<ISelection*>(pTool.get()) == nullptr && !pTool->IsTransient();
    const int64_t nHistoryPosition = bPassOver ? m_vToolStack.back().nHistoryPosition : -1;
    int nCode = ToolActionStayActive;
    Guarded(pTool, "GetCancelAction", [&] { nCode = pTool->GetCancelAction(); });
    if (nCode == ToolActionClose || nCode == ToolActionApply) {
        PopTool(true, true);
        if (std::shared_ptr<ActionHistory> pHistory = GetActionHistory()) {
            pHistory->PushInteractionGuard();
            if (nHistoryPosition >= 0 && !pHistory->IsInUndoRedo()) {
                pHistory->PassOverStepsSince(static_cast<uint32_t>(nHistoryPosition));
            }
        }
    }
    m_StackChangedSignal.Emit();
}

// ---- notifications of stacked tools ----------------------------------------------------------

void ToolManager::OnToolChanged(const std::shared_ptr<Tool>&) { m_ToolChangedSignal.Emit(); }

void ToolManager::NotifyCameraChanged()
{
    // A copy: a tool may change the stack while it is told.
    const std::vector<StackEntry> vStack = m_vToolStack;
    for (auto it = vStack.rbegin(); it != vStack.rend(); ++it) {
        it->pTool->OnCameraChanged();
    }
}

void ToolManager::NotifyViewInvalidated()
{
    const std::vector<StackEntry> vStack = m_vToolStack;
    for (auto it = vStack.rbegin(); it != vStack.rend(); ++it) {
        it->pTool->OnViewInvalidated();
    }
}

void ToolManager::CompleteActiveToolParameterChange()
{
    if (std::shared_ptr<Tool> pTool = GetActiveTool()) {
        pTool->CompleteAsyncParameterChange(true);
    }
}

}  // namespace fc
