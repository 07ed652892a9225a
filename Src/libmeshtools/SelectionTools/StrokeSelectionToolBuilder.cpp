/*
 * Decides from selection count and flags whether a stroke tool may start, then makes one bound to
 * the selected object. CanBuild does not look at the object's type; Build does, and leaves the
 * tool null for anything but one MeshSO.
 */
#include "SelectionTools/StrokeSelectionToolBuilder.h"

#include "SceneGraph/MeshSO.h"
#include "SelectionTools/StrokeSelectionTool.h"

namespace fc {

bool StrokeSelectionToolBuilder::CanBuild(const ToolSelectionSummary& summary)
{
    const bool bToolActive = (summary.stateFlags & ToolSelectionSummary::ToolActive) != 0;
    const bool bTransient = (summary.stateFlags & ToolSelectionSummary::ToolTransient) != 0;
    // A running tool blocks a new one unless it is transient.
    return summary.selectedCount == 1 && (!bToolActive || bTransient);
}

void StrokeSelectionToolBuilder::Build(std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager,
                                       const std::vector<std::shared_ptr<SceneObject>>& vSelected)
{
    pTool.reset();
    const auto pTarget = vSelected.size() == 1 ? std::dynamic_pointer_cast<MeshSO>(vSelected[0]) : nullptr;
    if (pTarget == nullptr) {
        return;
    }
    auto pNew = std::make_shared<StrokeSelectionTool>();
    pNew->SetToolManager(pManager);
    // Shutdown takes the top off this owner stack again, so one push belongs to one tool.
    pTarget->PushOwner(pNew.get());
    pNew->SetTarget(pTarget);
    pTool = pNew;
}

}  // namespace fc
