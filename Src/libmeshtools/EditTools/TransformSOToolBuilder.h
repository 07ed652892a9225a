#pragma once
// The builder of the transform tool (type 43): the tool can be made while no
// tool is active and at least one object is selected; it takes the selected
// transformable objects, mesh objects into its mesh list and the others
// (pivots) into its other list, in selection order. The tool is ended with
// Accept or Cancel.

#include "Core/ToolBuilder.h"

namespace fc {

class TransformSOToolBuilder : public ToolBuilder
{
public:
    /// True.
    bool UsesAcceptCancel() override;
    /// At least one selected object and no active tool.
    bool CanBuild(const ToolSelectionSummary& summary) override;
    /// Leaves pTool empty when no selected object is transformable.
    void Build(std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager,
               const std::vector<std::shared_ptr<SceneObject>>& vSelected) override;
};

}  // namespace fc
