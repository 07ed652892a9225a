/*
 * Holds a private copy of the fifteen values that steer support generation. The constructor reads
 * them from another policy through its virtual getters, and from then on the getters here answer
 * from the members alone, with no derivation or range check.
 */
#include "fabrication/Generic3DPrintPolicy.h"

namespace xgm {

// No reference to the source is kept, so it may be destroyed or changed afterwards. Values the
// source derives are frozen as plain numbers: with a layer height of 0.2 and a tip height of five
// layers, 1.0 is stored, and setting m_fLayerHeight to 0.3 later leaves the tip height at 1.0.
Generic3DPrintPolicy::Generic3DPrintPolicy(const SupportGenPolicy& source)
    : m_fLayerHeight(source.GetLayerHeight()),
      m_fPostDiameter(source.GetPostDiameter()),
      m_fTipDiameter(source.GetTipDiameter()),
      m_fTipHeight(source.GetTipHeight()),
      m_fBaseDiscDiameter(source.GetBaseDiscDiameter()),
      m_fObjectClearance(source.GetObjectClearance()),
      m_bSampleLocalMinima(source.GetSampleLocalMinima()),
      m_bSampleHeightWatershed(source.GetSampleHeightWatershed()),
      m_fWatershedHeightLimit(source.GetWatershedHeightLimit()),
      m_bAllowTopSupport(source.GetAllowTopSupport()),
      m_fTipPenetration(source.GetTipPenetration()),
      m_bSearchTipDirection(source.GetSearchTipDirection()),
      m_fFlatContactTipScale(source.GetFlatContactTipScale()),
      m_fBraceSpacing(source.GetBraceSpacing()),
      m_bLandTipsOnObject(source.GetLandTipsOnObject())
{
}

// A new setting needs its member, its initialiser above and its getter together; a float left out
// of the initialiser list would hold an indeterminate value.
float Generic3DPrintPolicy::GetLayerHeight() const { return m_fLayerHeight; }
float Generic3DPrintPolicy::GetPostDiameter() const { return m_fPostDiameter; }
float Generic3DPrintPolicy::GetTipDiameter() const { return m_fTipDiameter; }
float Generic3DPrintPolicy::GetTipHeight() const { return m_fTipHeight; }
float Generic3DPrintPolicy::GetBaseDiscDiameter() const { return m_fBaseDiscDiameter; }
float Generic3DPrintPolicy::GetObjectClearance() const { return m_fObjectClearance; }
bool Generic3DPrintPolicy::GetSampleLocalMinima() const { return m_bSampleLocalMinima; }
bool Generic3DPrintPolicy::GetSampleHeightWatershed() const { return m_bSampleHeightWatershed; }
float Generic3DPrintPolicy::GetWatershedHeightLimit() const { return m_fWatershedHeightLimit; }
bool Generic3DPrintPolicy::GetAllowTopSupport() const { return m_bAllowTopSupport; }
float Generic3DPrintPolicy::GetTipPenetration() const { return m_fTipPenetration; }
bool Generic3DPrintPolicy::GetSearchTipDirection() const { return m_bSearchTipDirection; }
float Generic3DPrintPolicy::GetFlatContactTipScale() const { return m_fFlatContactTipScale; }
float Generic3DPrintPolicy::GetBraceSpacing() const { return m_fBraceSpacing; }
bool Generic3DPrintPolicy::GetLandTipsOnObject() const { return m_bLandTipsOnObject; }

}  // namespace xgm
