#pragma once
// The layout tool's builder as registered for tool type 65: it builds the
// tool with the active printer's build volume (scene units, floor at y = 0).
// Without a printer bed no tool is made. UI thread only.

#include <memory>
#include <vector>

#include "AnalysisTools/PrintBedLayoutTool.h"

namespace prx {

class PrintBedLayoutToolBuilder_Adapter : public fc::PrintBedLayoutToolBuilder
{
public:
    void Build(std::shared_ptr<fc::Tool>& pTool, const std::shared_ptr<fc::ToolManager>& pManager,
               const std::vector<std::shared_ptr<fc::SceneObject>>& vSelected) override;
};

}  // namespace prx
