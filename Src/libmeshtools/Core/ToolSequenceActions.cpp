#include "Core/ToolSequenceActions.h"

#include <set>

#include "Core/ISelectedAreaManipulationTool.h"
#include "Core/MeshToolsAssert.h"
#include "Core/ToolManager.h"
#include "SceneGraph/MeshSO.h"
#include "SelectionTools/FaceSelectionTool.h"

namespace fc {

RestoreSelectionSequenceAction::RestoreSelectionSequenceAction() = default;

RestoreSelectionSequenceAction::~RestoreSelectionSequenceAction() = default;

std::string RestoreSelectionSequenceAction::GetName() const { return "RestoreSelection"; }

void RestoreSelectionSequenceAction::Run(std::shared_ptr<Tool>& pNextTool, const std::shared_ptr<ToolManager>& pManager,
                                         const std::vector<std::shared_ptr<Tool>>& vCompletedTools)
{
    pNextTool.reset();
    fcASSERT_AS(!vCompletedTools.empty(), "! vCompleted.empty()");
    if (vCompletedTools.empty() || pManager == nullptr) {
        return;
    }
    const auto pSource = std::dynamic_pointer_cast<ISelectedAreaManipulationTool>(vCompletedTools.back());
    if (pSource == nullptr) {
        return;
    }
    m_pSelectionSource = pSource;
    const ToolManager::ObjectList vTargets = {pSource->GetTargetSO()};
    pNextTool = pManager->ActivateTool(FaceSelectionTool::TypeID, vTargets, this, nullptr, false);
    fcASSERT_AS(pNextTool != nullptr, "pNewTool");
}

std::shared_ptr<ToolSequenceAction> RestoreSelectionSequenceAction::Clone() const
{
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
    for (int tID : m_pSelectionSource->GetSelectedTrianglesConst()) {
        if (tID >= 0) {
            triangles.insert(triangles.end(), static_cast<unsigned>(tID));
        }
    }
    pSelectionTool->SetSelection(triangles, true, FaceSelectionTool::ReplaceSelection);
    return Continue;
}

}  // namespace fc
