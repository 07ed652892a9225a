/*
 * Sorts the selection into meshes and other transformable objects and hands both lists to a new
 * tool, which becomes their owner at once. CanBuild only looks at the count and the active-tool
 * flag, so Build can still return a null tool when nothing selected is transformable, and callers
 * must test for it.
 */
#include "EditTools/TransformSOToolBuilder.h"

#include "Core/ToolManager.h"
#include "EditTools/TransformSOTool.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/TransformableSceneObject.h"

namespace fc {

bool TransformSOToolBuilder::UsesAcceptCancel() { return true; }

bool TransformSOToolBuilder::CanBuild(const ToolSelectionSummary& summary)
{
    return summary.selectedCount >= 1 && (summary.stateFlags & ToolSelectionSummary::ToolActive) == 0;
}

void TransformSOToolBuilder::Build(std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager,
                                   const std::vector<std::shared_ptr<SceneObject>>& vSelected)
{
    TransformSOTool::MeshList vMeshes;
    TransformSOTool::ObjectList vOthers;
    for (const std::shared_ptr<SceneObject>& pObject : vSelected) {
        // MeshSO is itself a TransformableSceneObject, so it is tested first; otherwise meshes
        // would land in vOthers.
        if (auto pMesh = std::dynamic_pointer_cast<MeshSO>(pObject)) {
            vMeshes.push_back(pMesh);
        } else if (auto pTransformable = std::dynamic_pointer_cast<TransformableSceneObject>(pObject)) {
            vOthers.push_back(pTransformable);
        }
    }
    if (vMeshes.empty() && vOthers.empty()) {
        pTool.reset();
        return;
    }
    auto pTransformTool = std::make_shared<TransformSOTool>();
    pTransformTool->SetToolManager(pManager);
    pTransformTool->SetObjects(vMeshes, vOthers);
    pTool = pTransformTool;
}

}  // namespace fc
