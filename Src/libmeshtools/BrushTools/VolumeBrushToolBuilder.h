#pragma once
// Makes the volume brush for the one selected mesh object.

#include "Core/ToolBuilder.h"

namespace fc {

class VolumeBrushToolBuilder : public ToolBuilder
{
public:
    /// False: the brush is ended by starting another tool.
    bool UsesAcceptCancel() override { return false; }
    /// Exactly one selected object, and no tool or a transient one active.
    bool CanBuild(const ToolSelectionSummary& summary) override;
    /// A volume brush bound to the object when the list holds exactly one
    /// mesh object; nothing otherwise.
    void Build(std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager,
               const std::vector<std::shared_ptr<SceneObject>>& vSelected) override;
};

}  // namespace fc
