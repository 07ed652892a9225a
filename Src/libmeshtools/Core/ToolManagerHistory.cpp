// The tool manager's own history steps, how it undoes and redoes every tool
// action, and the pending sequence actions.

#include <exception>

#include "Core/ActionHistory.h"
#include "Core/MeshToolsAssert.h"
#include "Core/ToolManager.h"
#include "Core/ToolManagerHistoryNodes.h"
#include "Core/ToolSequenceAction.h"
#include "Core/ToolTypeIds.h"
#include "SceneGraph/DecalSO.h"
#include "SceneGraph/Scene.h"
#include "SceneGraph/SceneObject.h"
#include "platform/DebugOutput.h"

namespace fc {

// ---- sequence actions -----------------------------------------------------------------------

bool ToolManager::PushToolSequenceAction(const std::shared_ptr<ToolSequenceAction>& pAction)
{
    if (!m_vSequenceActions.empty()) {
        xgm::DebugPrintf("[TODO] ToolManager::PushToolSequenceAction - sequence actions stack is not cleared!\n");
        m_vSequenceActions.clear();
    }
    m_vSequenceActions.push_back(pAction);
    RecordSequenceActionChange(pAction, true);
    return true;
}

void ToolManager::PushSequenceActionForActiveTool(const std::shared_ptr<ToolSequenceAction>& pAction)
{
    fcASSERT_AS(HasActiveTool(), "HaveActiveTool()");
    PushToolSequenceAction(pAction);
}

std::shared_ptr<ToolSequenceAction> ToolManager::PopToolSequenceAction()
{
    if (m_vSequenceActions.empty()) {
        return nullptr;
    }
    std::shared_ptr<ToolSequenceAction> pAction = m_vSequenceActions.front();
    m_vSequenceActions.erase(m_vSequenceActions.begin());
    RecordSequenceActionChange(pAction, false);
    return pAction;
}

std::shared_ptr<Tool> ToolManager::RunNextSequenceAction(const ToolList& vCompletedTools)
{
    std::shared_ptr<ToolSequenceAction> pAction = PopToolSequenceAction();
    std::shared_ptr<Tool> pNext;
    if (pAction != nullptr) {
        try {
            pAction->Run(pNext, shared_from_this(), vCompletedTools);
        } catch (const std::exception& e) {
            ReportToolException(nullptr, "ToolSequenceAction::Run", e.what());
            pNext.reset();
        } catch (...) {
            ReportToolException(nullptr, "ToolSequenceAction::Run", "unknown exception");
            pNext.reset();
        }
    }
    return pNext;
}

// ---- recording ----------------------------------------------------------------------------------

bool ToolManager::IsInUndoRedo() const
{
    std::shared_ptr<ActionHistory> pHistory = GetActionHistory();
    return pHistory != nullptr && pHistory->IsInUndoRedo();
}

void ToolManager::PushToolHistoryNode(const std::shared_ptr<HistoryNode>& pNode)
{
    std::shared_ptr<ActionHistory> pHistory = GetActionHistory();
    if (pHistory == nullptr || pHistory->IsInUndoRedo() || pNode == nullptr) {
        return;
    }
    pHistory->PushActionNode(std::make_shared<ActionHistoryNode>(ToolAction, pNode));
}

std::shared_ptr<HistoryNode> ToolManager::RecordStackChange(bool bPushed, bool bTransient)
{
    if (IsInUndoRedo() || m_vToolStack.empty()) {
        return nullptr;
    }
    // Checks only: a transient step is always the push of the transient active tool.
    if (bTransient && !IsActiveToolTransient()) {
        fcASSERT_AS(false, "false");
    }
    if (bTransient && !bPushed) {
        fcASSERT_AS(false, "false");
    }
    const StackEntry& top = m_vToolStack.back();
    std::vector<int32_t> vIDs;
    vIDs.reserve(top.vTargets.size());
    for (const std::shared_ptr<SceneObject>& pObject : top.vTargets) {
        vIDs.push_back(pObject->GetID());
    }
    auto pNode = std::make_shared<ToolStackChangeHistoryNode>(bPushed, bTransient, top.nType, std::move(vIDs));
    PushToolHistoryNode(pNode);
    return pNode;
}

std::shared_ptr<HistoryNode> ToolManager::RecordActivationChange(bool bActivated)
{
    if (IsInUndoRedo() || m_vToolStack.empty()) {
        return nullptr;
    }
    auto pNode = std::make_shared<ToolActivationChangeHistoryNode>(m_vToolStack.back().nType, bActivated);
    PushToolHistoryNode(pNode);
    return pNode;
}

std::shared_ptr<HistoryNode> ToolManager::RecordTransientActivation()
{
    if (IsInUndoRedo() || m_vToolStack.empty()) {
        return nullptr;
    }
    auto pNode = std::make_shared<TransientToolActivatedHistoryNode>(m_vToolStack.back().nType);
    PushToolHistoryNode(pNode);
    return pNode;
}

std::shared_ptr<HistoryNode> ToolManager::RecordSequenceActionChange(const std::shared_ptr<ToolSequenceAction>& pAction,
                                                                     bool bPushed)
{
    if (IsInUndoRedo() || pAction == nullptr) {
        return nullptr;
    }
    auto pNode = std::make_shared<ToolSequenceActionChangedHistoryNode>(bPushed, pAction->Clone());
    PushToolHistoryNode(pNode);
    return pNode;
}

// ---- undo and redo -----------------------------------------------------------------------------
// Both run while the history's undo/redo flag is set: nothing they call
// records, even where record = true is passed.

void ToolManager::UndoToolAction(const std::shared_ptr<HistoryNode>& pNode)
{
    std::shared_ptr<Tool> pActive = GetActiveTool();
    if (auto pToolNode = std::dynamic_pointer_cast<ToolHistoryNode>(pNode)) {
        if (pActive != nullptr) {
            Guarded(pActive, "Undo", [&] { pActive->ApplyStateChange(pToolNode, false); });
        }
    } else if (auto pStack = std::dynamic_pointer_cast<ToolStackChangeHistoryNode>(pNode)) {
        if (pStack->IsTransient()) {
            if (pActive != nullptr && pActive->GetType() == pStack->GetToolType()) {
                PopTool(true, false);
            }
        } else if (pStack->IsPushed()) {
            PopTool(true, false);
        } else {
            RestoreToolFromStackNode(pStack);
        }
    } else if (auto pActivation = std::dynamic_pointer_cast<ToolActivationChangeHistoryNode>(pNode)) {
        if (pActivation->IsActivated()) {
            if (pActive != nullptr) {
                DeactivateTopTool(false);
            }
        } else if (ActivateTopTool(false)) {
            // A tool that failed in its activation is gone again.
            std::shared_ptr<Tool> pTool = GetActiveTool();
            if (pTool != nullptr) {
                Guarded(pTool, "Update", [&] { pTool->Update(); });
            }
        }
    } else if (auto pTransient = std::dynamic_pointer_cast<TransientToolActivatedHistoryNode>(pNode)) {
        if (pActive != nullptr && pActive->GetType() == pTransient->GetToolType()) {
            DeactivateTopTool(false);
        }
    } else if (auto pSequence = std::dynamic_pointer_cast<ToolSequenceActionChangedHistoryNode>(pNode)) {
        if (pSequence->IsPushed()) {
            PopToolSequenceAction();
        } else if (pSequence->GetAction() != nullptr) {
            PushToolSequenceAction(pSequence->GetAction()->Clone());
        }
    }
}

void ToolManager::RedoToolAction(const std::shared_ptr<HistoryNode>& pNode)
{
    std::shared_ptr<Tool> pActive = GetActiveTool();
    if (auto pToolNode = std::dynamic_pointer_cast<ToolHistoryNode>(pNode)) {
        if (pActive != nullptr) {
            Guarded(pActive, "Redo", [&] { pActive->ApplyStateChange(pToolNode, true); });
        }
    } else if (auto pStack = std::dynamic_pointer_cast<ToolStackChangeHistoryNode>(pNode)) {
        if (pStack->IsTransient()) {
            // The start of a transient tool (a brush) is redone as any tool's
            // is: built again for its objects and pushed inactive, for the
            // activation step that follows. Without it the Ctrl+Y that
            // undoes its undo would show nothing, and the strokes redone
            // after it would come back with no brush to go on with.
            RestoreToolFromStackNode(pStack);
        } else if (pStack->IsPushed()) {
            RestoreToolFromStackNode(pStack);
        } else {
            PopTool(true, false);
        }
    } else if (auto pActivation = std::dynamic_pointer_cast<ToolActivationChangeHistoryNode>(pNode)) {
        if (pActivation->IsActivated()) {
            if (ActivateTopTool(false)) {
                std::shared_ptr<Tool> pTool = GetActiveTool();
                Guarded(pTool, "Update", [&] { pTool->Update(); });
            }
        } else if (pActive != nullptr) {
            DeactivateTopTool(false);
        }
    } else if (auto pTransient = std::dynamic_pointer_cast<TransientToolActivatedHistoryNode>(pNode)) {
        // The transient tool pushed again by the step before is activated,
        // which opens its panel and view as its start did.
        if (pActive != nullptr && pActive->GetType() == pTransient->GetToolType() && !pActive->IsActive() &&
            ActivateTopTool(false)) {
            std::shared_ptr<Tool> pTool = GetActiveTool();
            Guarded(pTool, "Update", [&] { pTool->Update(); });
        }
    } else if (auto pSequence = std::dynamic_pointer_cast<ToolSequenceActionChangedHistoryNode>(pNode)) {
        if (!pSequence->IsPushed()) {
            PopToolSequenceAction();
        } else if (pSequence->GetAction() != nullptr) {
            PushToolSequenceAction(pSequence->GetAction()->Clone());
        }
    }
}

void ToolManager::OnHistoryStepDone()
{
    m_StackSettledSignal.Emit();
}

bool ToolManager::RestoreToolFromStackNode(const std::shared_ptr<ToolStackChangeHistoryNode>& pNode)
{
    if (pNode == nullptr) {
        return false;
    }
    std::shared_ptr<Scene> pScene = GetScene();
    ObjectList vTargets;
    bool bAllFound = true;
    for (int32_t nID : pNode->GetObjectIDs()) {
        std::shared_ptr<SceneObject> pObject = pScene != nullptr ? pScene->FindObjectByID(nID) : nullptr;
        if (pObject != nullptr) {
            vTargets.push_back(pObject);
        } else {
            bAllFound = false;
        }
    }
    // A tool whose objects are gone is not brought back, except a drop tool
    // whose decal went with it: it goes on with a new decal on its one
    // remaining object.
    if (!pNode->GetObjectIDs().empty() && !bAllFound) {
        const bool bDropTool = pNode->GetToolType() == ToolTypeId::DragDrop || pNode->GetToolType() == ToolTypeId::DragDropSolid;
        if (!bDropTool || vTargets.size() != 1 || pScene == nullptr) {
            return false;
        }
        std::shared_ptr<DecalSO> pDecal = pScene->AddDecalSO(vTargets.front(), false);
        if (pDecal == nullptr) {
            return false;
        }
        vTargets.push_back(pDecal);
    }
    if (pNode->GetToolType() < 0) {
        return false;
    }
    std::shared_ptr<Tool> pTool = BuildTool(static_cast<unsigned int>(pNode->GetToolType()), vTargets);
    if (pTool == nullptr) {
        return false;
    }
    // As when a tool is started: a transient tool (a brush brought back by
    // an earlier redo) never stays below another tool.
    if (IsActiveToolTransient()) {
        DeactivateAllTools();
    }
    // Pushed inactive: the activation step that follows in the history activates it.
    return PushTool(pTool, vTargets, true);
}

}  // namespace fc
