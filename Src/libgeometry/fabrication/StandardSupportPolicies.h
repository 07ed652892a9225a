#pragma once
// The two built-in support policies, stateless and with constant values:
// filament printers (StandardFDMPolicy) and resin printers
// (StandardSLAPolicy). They may live on the stack as the source of a
// Generic3DPrintPolicy copy.

#include "fabrication/SupportGenPolicy.h"

namespace xgm {

/// Filament printers. The tip height is computed at every call as five layer
/// heights, so a class that changes the layer height changes it too.
class StandardFDMPolicy : public SupportGenPolicy
{
public:
    float GetLayerHeight() const override;
    float GetPostDiameter() const override;
    float GetTipDiameter() const override;
    float GetTipHeight() const override;
    float GetBaseDiscDiameter() const override;
    float GetObjectClearance() const override;
    bool GetSampleLocalMinima() const override;
    bool GetSampleHeightWatershed() const override;
    /// FLT_MAX: no limit.
    float GetWatershedHeightLimit() const override;
    bool GetAllowTopSupport() const override;
    float GetTipPenetration() const override;
    bool GetSearchTipDirection() const override;
    float GetFlatContactTipScale() const override;
    float GetBraceSpacing() const override;
    bool GetLandTipsOnObject() const override;
};

/// Resin printers. The tip height is the constant 2, not five layer heights.
class StandardSLAPolicy : public SupportGenPolicy
{
public:
    float GetLayerHeight() const override;
    float GetPostDiameter() const override;
    float GetTipDiameter() const override;
    float GetTipHeight() const override;
    float GetBaseDiscDiameter() const override;
    float GetObjectClearance() const override;
    bool GetSampleLocalMinima() const override;
    bool GetSampleHeightWatershed() const override;
    float GetWatershedHeightLimit() const override;
    bool GetAllowTopSupport() const override;
    float GetTipPenetration() const override;
    bool GetSearchTipDirection() const override;
    float GetFlatContactTipScale() const override;
    float GetBraceSpacing() const override;
    bool GetLandTipsOnObject() const override;
};

}  // namespace xgm
