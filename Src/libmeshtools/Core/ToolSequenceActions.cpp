/*
 * Two sequence actions that open the face selection tool with triangles already chosen. Both work
 * in two stages: Run settles on a target object and asks the manager to activate the tool, passing
 * the action itself along, and OnAfterActivate then puts the triangles into the tool it is handed.
 * What the second stage reads must therefore be stored in the action before activation. One action
 * takes target and triangles from the tool that was just completed, the other from an earlier
 * SetSelection call.
 */
#include "Core/ToolSequenceActions.h"

#include <algorithm>
#include <set>

#include "Core/ISelectedAreaManipulationTool.h"
#include "Core/MeshToolsAssert.h"
#include "Core/ToolManager.h"
#include "Core/MeshToolsContext.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SelectionTools/FaceSelectionTool.h"

namespace fc {

RestoreSelectionSequenceAction::RestoreSelectionSequenceAction() = default;

RestoreSelectionSequenceAction::~RestoreSelectionSequenceAction() = default;

std::string RestoreSelectionSequenceAction::GetName() const { return "RestoreSelection"; }

void RestoreSelectionSequenceAction::Run(std::shared_ptr<Tool>& pNextTool, const std::shared_ptr<ToolManager>& pManager,
                                         const std::vector<std::shared_ptr<Tool>>& vCompletedTools)
{
    // Cleared first, so that each early return hands the caller an empty pointer and not a tool
    // left over from before.
    pNextTool.reset();
    fcASSERT_AS(!vCompletedTools.empty(), "! vCompleted.empty()");
    if (vCompletedTools.empty() || pManager == nullptr) {
        return;
    }
    // The list runs bottom first, so back() is the topmost closed tool. With {A, B} closed only B
    // is examined; if B lacks the interface, no tool is started.
    const auto pSource = std::dynamic_pointer_cast<ISelectedAreaManipulationTool>(vCompletedTools.back());
    if (pSource == nullptr) {
        return;
    }
    // Must come before ActivateTool: OnAfterActivate reads the triangles from this member.
    m_pSelectionSource = pSource;
    const ToolManager::ObjectList vTargets = {pSource->GetTargetSO()};
    pNextTool = pManager->ActivateTool(FaceSelectionTool::TypeID, vTargets, this, nullptr, false);
    fcASSERT_AS(pNextTool != nullptr, "pNewTool");
}

std::shared_ptr<ToolSequenceAction> RestoreSelectionSequenceAction::Clone() const
{
    // The source is not carried over; Run sets it from the completed tools it is given.
    return std::make_shared<RestoreSelectionSequenceAction>();
}

int32_t RestoreSelectionSequenceAction::OnAfterActivate(const std::shared_ptr<Tool>& pTool)
{
    const auto pSelectionTool = std::dynamic_pointer_cast<FaceSelectionTool>(pTool);
    fcASSERT_AS(pSelectionTool != nullptr, "pTool->Type() == Tool::FACE_SELECTION_TOOL");
    fcASSERT_AS(m_pSelectionSource != nullptr, "m_pSelectionSource");
    if (pSelectionTool == nullptr || m_pSelectionSource == nullptr) {
        return Continue;
    }
    std::set<unsigned> triangles;
    for (int tID : m_pSelectionSource->GetTrianglesToRestore()) {
        // Negative ids must go before the cast: -1 would turn into 4294967295 with a 32-bit
        // unsigned. {3, -1, 7, 7} gives {3, 7}.
        if (tID >= 0) {
            // The end() hint makes inserting ascending ids cheap; unsorted or repeated ids still
            // give a correct set.
            triangles.insert(triangles.end(), static_cast<unsigned>(tID));
        }
    }
    pSelectionTool->SetSelection(triangles, true, FaceSelectionTool::ReplaceSelection);
    return Continue;
}

SetSelectionSequenceAction::SetSelectionSequenceAction() = default;

SetSelectionSequenceAction::~SetSelectionSequenceAction() = default;

void SetSelectionSequenceAction::SetSelection(const std::shared_ptr<SceneObject>& pTarget,
                                              const std::vector<int>& vTriangles)
{
    m_pTarget = pTarget;
    for (int tID : vTriangles) {
        // Dropping negative ids here keeps the later conversion to unsigned from wrapping.
        if (tID >= 0) {
            m_Triangles.insert(tID);
        }
    }
}

std::string SetSelectionSequenceAction::GetName() const { return "SetSelection"; }

void SetSelectionSequenceAction::Run(std::shared_ptr<Tool>& pNextTool, const std::shared_ptr<ToolManager>& pManager,
                                     const std::vector<std::shared_ptr<Tool>>& vCompletedTools)
{
    pNextTool.reset();
    // Only reported: nothing below reads the list, so an empty one does not stop the activation.
    fcASSERT_AS(!vCompletedTools.empty(), "! vCompleted.empty()");
    // Null is passed down the chain, so the one pScene test below also covers a null manager or
    // context.
    const std::shared_ptr<MeshToolsContext> pContext = pManager != nullptr ? pManager->GetContext() : nullptr;
    const std::shared_ptr<Scene> pScene = pContext != nullptr ? pContext->GetScene() : nullptr;
    if (m_pTarget == nullptr || pScene == nullptr) {
        return;
    }
    const Scene::ObjectList& vObjects = pScene->GetObjects();
    // A non-null pointer only shows that the object still exists; it may have left the scene since
    // SetSelection, and then nothing is selected or started.
    if (std::find(vObjects.begin(), vObjects.end(), m_pTarget) == vObjects.end()) {
        return;
    }
    pScene->SelectObject(m_pTarget, false, true);
    const ToolManager::ObjectList vTargets = {m_pTarget};
    pNextTool = pManager->ActivateTool(FaceSelectionTool::TypeID, vTargets, this, nullptr, false);
    fcASSERT_AS(pNextTool != nullptr, "pNewTool");
}

std::shared_ptr<ToolSequenceAction> SetSelectionSequenceAction::Clone() const
{
    return std::make_shared<SetSelectionSequenceAction>();
}

int32_t SetSelectionSequenceAction::OnAfterActivate(const std::shared_ptr<Tool>& pTool)
{
    const auto pSelectionTool = std::dynamic_pointer_cast<FaceSelectionTool>(pTool);
    fcASSERT_AS(pSelectionTool != nullptr, "pTool->Type() == Tool::FACE_SELECTION_TOOL");
    if (pSelectionTool == nullptr) {
        return Continue;
    }
    // Added to the fresh tool's empty selection, without a selection step:
    // undoing right after the switch goes back past the tool that led here.
    const std::set<unsigned> triangles(m_Triangles.begin(), m_Triangles.end());
    pSelectionTool->SetSelection(triangles, false, FaceSelectionTool::AddToSelection);
    return Continue;
}

}  // namespace fc
