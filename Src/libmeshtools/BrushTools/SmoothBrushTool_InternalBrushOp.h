#pragma once
// The brush operation that stands for the smoothing brush in the brush
// settings: it moves nothing itself, its name "FC_InternalSmoothBrushOp" keys
// the settings record in which the smoothing brush keeps its strength
// ("fStrength") and hold-boundary flag ("bHoldBoundary") between runs.

#include "Brushes/BrushOperation.h"

namespace fc {

class SmoothBrushTool_InternalBrushOp : public xgm::BrushOperation
{
public:
    /// Strength 0.5, hold boundary on.
    void GetDefaultSettings(xgm::BrushSettings& settings) const override;
    std::shared_ptr<xgm::BrushOperation> Clone() const override;
    std::string GetClassName() const override { return "FC_InternalSmoothBrushOp"; }
    std::string GetDisplayName() const override { return "FC_InternalSmoothBrushOp"; }
};

}  // namespace fc
