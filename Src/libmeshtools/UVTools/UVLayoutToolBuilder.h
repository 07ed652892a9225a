#pragma once
// Builds the UV layout tool on the one selected mesh object, which the tool
// then holds on its owner stack until it shuts down.

#include "Core/ToolBuilder.h"

namespace fc {

class UVLayoutToolBuilder : public ToolBuilder
{
public:
    bool UsesAcceptCancel() override { return true; }
    /// Exactly one object selected, and no tool active or a transient one.
    bool CanBuild(const ToolSelectionSummary& summary) override;
    /// Nothing unless the one selected object is a mesh object.
    void Build(std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager,
               const std::vector<std::shared_ptr<SceneObject>>& vSelected) override;
};

}  // namespace fc
