/*
 * Checks that the selection allows a brush, then makes one bound to the single selected mesh
 * object.
 */
#include "BrushTools/BrushToolBuilder.h"

#include "BrushTools/BrushTool.h"
#include "SceneGraph/MeshSO.h"

namespace fc {

bool BrushToolBuilder::CanBuild(const ToolSelectionSummary& summary)
{
    const bool bToolActive = (summary.stateFlags & ToolSelectionSummary::ToolActive) != 0;
    const bool bTransient = (summary.stateFlags & ToolSelectionSummary::ToolTransient) != 0;
    // With one object selected, ToolActive alone gives false, while ToolActive plus ToolTransient
    // gives true.
    return summary.selectedCount == 1 && (!bToolActive || bTransient);
}

void BrushToolBuilder::Build(std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager,
                             const std::vector<std::shared_ptr<SceneObject>>& vSelected)
{
    // Cleared first so that each early return leaves null, not the caller's previous tool.
    pTool.reset();
    if (vSelected.size() != 1) {
        return;
    }
    // CanBuild checks only the count, so an object of another type is turned away here.
    std::shared_ptr<MeshSO> pMesh = std::dynamic_pointer_cast<MeshSO>(vSelected[0]);
    if (pMesh == nullptr) {
        return;
    }
    std::shared_ptr<BrushTool> pBrush = MakeBrushTool();
    pBrush->SetToolManager(pManager);
    pBrush->SetTarget(pMesh);
    pTool = pBrush;
}

}  // namespace fc
