#include "BrushTools/VolumeBrushTool.h"

#include "Core/ToolManager.h"

namespace fc {

VolumeBrushTool::VolumeBrushTool() = default;

VolumeBrushTool::~VolumeBrushTool() = default;

bool VolumeBrushTool::CanBrushOnTarget()
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    return pManager != nullptr && pManager->GetProjectionTarget() != nullptr;
}

bool VolumeBrushTool::CanAttractToTarget() { return CanBrushOnTarget(); }

bool VolumeBrushTool::SupportsAdaptiveRefinement() { return true; }

}  // namespace fc
