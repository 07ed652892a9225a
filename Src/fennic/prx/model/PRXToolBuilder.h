#pragma once
// The print tool's builder (tool type 504). The main window builds the tool
// with every object of the scene as it switches into the print context; the
// mesh objects among them become the print objects. Objects without any mesh
// object among them give no tool, so the print context is not entered with
// nothing to print. UI thread only.

#include <memory>
#include <vector>

#include "Core/ToolBuilder.h"

namespace prx {

class PRXToolBuilder : public fc::ToolBuilder
{
public:
    bool UsesAcceptCancel() override { return false; }
    /// At least one object, of any kind.
    bool CanBuild(const fc::ToolSelectionSummary& summary) override;
    void Build(std::shared_ptr<fc::Tool>& pTool, const std::shared_ptr<fc::ToolManager>& pManager,
               const std::vector<std::shared_ptr<fc::SceneObject>>& vObjects) override;
};

}  // namespace prx
