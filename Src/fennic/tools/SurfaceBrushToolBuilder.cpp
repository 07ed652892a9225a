/*
 * Makes a new surface brush, held as a BrushTool, on each call.
 */
#include "tools/SurfaceBrushToolBuilder.h"

#include "tools/SurfaceBrushTool.h"

namespace fc {

std::shared_ptr<BrushTool> SurfaceBrushToolBuilder::MakeBrushTool() { return std::make_shared<SurfaceBrushTool>(); }

}  // namespace fc
