/*
 * Supplies a new, inactive SurfaceBrushTool whenever the base builder asks for one.
 */
#include "libgui/toolui/brushes/SurfaceBrushToolBuilder.h"

#include "libgui/toolui/brushes/SurfaceBrushTool.h"

namespace fc {

std::shared_ptr<BrushTool> SurfaceBrushToolBuilder::MakeBrushTool() { return std::make_shared<SurfaceBrushTool>(); }

}  // namespace fc
