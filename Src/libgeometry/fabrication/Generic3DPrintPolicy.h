#pragma once
// The adjustable support policy: a snapshot of every value of another policy,
// one public member per getter, which holders change directly before they
// install the policy. Each getter returns its member, so a change reaches
// whoever reads the policy next (a tracker's next parameter reset, the next
// generator).

#include "fabrication/SupportGenPolicy.h"

namespace xgm {

class Generic3DPrintPolicy : public SupportGenPolicy
{
public:
    /// Calls every getter of the source once and keeps the results: an FDM
    /// source's tip height is fixed at five of its layer heights at this time.
    explicit Generic3DPrintPolicy(const SupportGenPolicy& source);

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

    float m_fLayerHeight;
    float m_fPostDiameter;
    float m_fTipDiameter;
    float m_fTipHeight;
    float m_fBaseDiscDiameter;
    float m_fObjectClearance;
    bool m_bSampleLocalMinima;
    bool m_bSampleHeightWatershed;
    float m_fWatershedHeightLimit;
    bool m_bAllowTopSupport;
    float m_fTipPenetration;
    bool m_bSearchTipDirection;
    float m_fFlatContactTipScale;
    float m_fBraceSpacing;
    bool m_bLandTipsOnObject;
};

}  // namespace xgm
