#pragma once
// Builds the face selection tool on the one selected mesh object.

#include "Core/ToolBuilder.h"

namespace fc {

class FaceSelectionToolBuilder : public ToolBuilder
{
public:
    bool UsesAcceptCancel() override { return false; }
    /// Exactly one object selected, and no tool active or a transient one.
    bool CanBuild(const ToolSelectionSummary& summary) override;
    /// Nothing unless the one selected object is a mesh object.
    void Build(std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager,
               const std::vector<std::shared_ptr<SceneObject>>& vSelected) override;
};

}  // namespace fc
