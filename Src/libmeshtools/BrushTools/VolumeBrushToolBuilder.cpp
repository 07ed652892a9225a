/*
 * Each call creates a separate, still inactive volume brush that the caller co-owns.
 */
#include "BrushTools/VolumeBrushToolBuilder.h"

#include "BrushTools/VolumeBrushTool.h"

namespace fc {

std::shared_ptr<BrushTool> VolumeBrushToolBuilder::MakeBrushTool() { return std::make_shared<VolumeBrushTool>(); }

}  // namespace fc
