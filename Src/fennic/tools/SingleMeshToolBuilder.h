#pragma once
// The builder of the tools that work on exactly one selected mesh object
// (the smoothing brush, the stamp tool): the tool is made when exactly one
// object is selected and it is a mesh object, handed the tool manager and
// then the object (SetTargetObject). Such a tool starts while no tool or a
// transient one runs, and ends by starting another tool.

#include <memory>
#include <vector>

#include "Core/ToolBuilder.h"
#include "SceneGraph/MeshSO.h"

namespace fc {

template <class ToolClass>
class SingleMeshToolBuilder : public ToolBuilder
{
public:
    bool UsesAcceptCancel() override { return false; }

    bool CanBuild(const ToolSelectionSummary& summary) override
    {
        const bool bToolActive = (summary.stateFlags & ToolSelectionSummary::ToolActive) != 0;
        const bool bTransient = (summary.stateFlags & ToolSelectionSummary::ToolTransient) != 0;
        return summary.selectedCount == 1 && (!bToolActive || bTransient);
    }

    void Build(std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager,
               const std::vector<std::shared_ptr<SceneObject>>& vSelected) override
    {
        pTool.reset();
        std::shared_ptr<MeshSO> pMesh =
            vSelected.size() == 1 ? std::dynamic_pointer_cast<MeshSO>(vSelected[0]) : nullptr;
        if (pMesh == nullptr) {
            return;
        }
        auto pNew = std::make_shared<ToolClass>();
        pNew->SetToolManager(pManager);
        pNew->SetTargetObject(pMesh);
        pTool = pNew;
    }
};

}  // namespace fc
