/*
 * Decides from the selection whether the tool may start, then creates it with its brush radius and
 * target already set.
 */
#include "UVTools/UVLayoutToolBuilder.h"

#include "SceneGraph/MeshSO.h"
#include "UVTools/UVLayoutTool.h"

namespace fc {

bool UVLayoutToolBuilder::CanBuild(const ToolSelectionSummary& summary)
{
    // An active tool blocks the build unless it is also flagged transient. The object's type is
    // not checked here, so Build can still leave pTool null.
    const bool bToolActive = (summary.stateFlags & ToolSelectionSummary::ToolActive) != 0;
    const bool bTransient = (summary.stateFlags & ToolSelectionSummary::ToolTransient) != 0;
    return summary.selectedCount == 1 && (!bToolActive || bTransient);
}

void UVLayoutToolBuilder::Build(std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager,
                                const std::vector<std::shared_ptr<SceneObject>>& vSelected)
{
    pTool.reset();
    const auto pTarget = vSelected.size() == 1 ? std::dynamic_pointer_cast<MeshSO>(vSelected[0]) : nullptr;
    if (pTarget == nullptr) {
        return;
    }
    auto pNew = std::make_shared<UVLayoutTool>();
    pNew->SetToolManager(pManager);
    pNew->SetTarget(pTarget);
    pTool = pNew;
}

}  // namespace fc
