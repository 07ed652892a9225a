/*
 * Fills a caller's settings record with the smoothing brush's defaults and clones by plain
 * construction, because the class has no fields to carry over.
 */
#include "BrushTools/SmoothBrushTool_InternalBrushOp.h"

#include "Brushes/BrushSettings.h"

namespace fc {

void SmoothBrushTool_InternalBrushOp::GetDefaultSettings(xgm::BrushSettings& settings) const
{
    settings.fStrength = 0.5f;
    settings.bHoldBoundary = true;
}

std::shared_ptr<xgm::BrushOperation> SmoothBrushTool_InternalBrushOp::Clone() const
{
    return std::make_shared<SmoothBrushTool_InternalBrushOp>();
}

}  // namespace fc
