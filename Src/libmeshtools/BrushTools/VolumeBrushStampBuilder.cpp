/*
 * Aims a falloff stamp and a wider weight disc at the stamp centre, its mirror image or both. The
 * setters supply the falloff, operation and centres first, and the two build calls then place
 * them. Displacement and weight have separate wrapper objects, so building one leaves the other's
 * result as it was. Neither build copies the falloff: the wrappers refer to it as their inner
 * stamp.
 */
#include "BrushTools/VolumeBrushStampBuilder.h"

#include "Brushes/BrushOperation.h"
#include "Core/MeshToolsAssert.h"
#include "geometry/FalloffStamps.h"
#include "geometry/MultiTransformStamp3D.h"
#include "geometry/TransformedStamp3D.h"

namespace fc {

namespace {

constexpr float kDiscInnerFraction = 0.5f;

}  // namespace

VolumeBrushStampBuilder::VolumeBrushStampBuilder()
    : m_pDisplacementTransformed(std::make_shared<xgm::TransformedStamp3D>()),
      m_pDisplacementMulti(std::make_shared<xgm::MultiTransformStamp3D>()),
      m_pWeightTransformed(std::make_shared<xgm::TransformedStamp3D>()),
      m_pWeightMulti(std::make_shared<xgm::MultiTransformStamp3D>()),
      m_pWeightDisc(std::make_shared<xgm::WyvillDiscStamp3D>(1.0f, kDiscInnerFraction))
{
}

VolumeBrushStampBuilder::~VolumeBrushStampBuilder() = default;

std::shared_ptr<xgm::ScalarStamp3D> VolumeBrushStampBuilder::BuildDisplacementStamp(bool bTransformed,
                                                                                   bool bSymmetric, int nIndex)
{
    if (bSymmetric) {
        fcASSERT_AS(bTransformed, "bTransformed");
        m_pDisplacementMulti->SetInnerStamp(m_pFalloff);
        // Translations pile up in the reused wrapper, so without this clear an earlier build's
        // centres would stay in the stamp.
        m_pDisplacementMulti->ClearTranslations();
        if (nIndex == -1) {
            m_pDisplacementMulti->AddTranslation(m_vCentre);
            m_pDisplacementMulti->AddTranslation(m_vMirroredCentre);
        } else if (nIndex == 0) {
            m_pDisplacementMulti->AddTranslation(m_vCentre);
        } else if (nIndex == 1) {
            m_pDisplacementMulti->AddTranslation(m_vMirroredCentre);
        } else {
            fcASSERT_AS(false, "false");
        }
        return m_pDisplacementMulti;
    }
    if (bTransformed) {
        m_pDisplacementTransformed->SetInnerStamp(m_pFalloff);
        m_pDisplacementTransformed->SetOrigin(m_vCentre);
        return m_pDisplacementTransformed;
    }
    return m_pFalloff;
}

std::shared_ptr<xgm::ScalarStamp3D> VolumeBrushStampBuilder::BuildRefinementWeightStamp(bool bTransformed,
                                                                                       bool bSymmetric,
                                                                                       float fExtraRadius)
{
    std::shared_ptr<xgm::ScalarStamp3D> pWeight = m_pFalloff;
    if (!(m_pOperation && m_pOperation->IsRemeshOnly()) && m_pFalloff) {
        const float d = kDiscInnerFraction;
        float R = m_pFalloff->GetShapeParameter() / d;
        // With d = 0.5 and a falloff of radius 2, R is 4 and its outer band is 2 wide. An extra
        // radius of 0 leaves R alone and gives a disc of radius 3; an extra radius of 3 raises R
        // to 6 and the disc to 4.5.
        if ((1.0f - d) * R < fExtraRadius) {
            R = fExtraRadius / (1.0f - d);
        }
        m_pWeightDisc->SetShapeParameter(0.75f * R);
        pWeight = m_pWeightDisc;
    }
    if (bSymmetric) {
        fcASSERT_AS(bTransformed, "bTransformed");
        // The inner stamp is set on each build, because the previous one may have wrapped the
        // falloff where this one wraps the disc, or the reverse.
        m_pWeightMulti->SetInnerStamp(pWeight);
        m_pWeightMulti->ClearTranslations();
        m_pWeightMulti->AddTranslation(m_vCentre);
        m_pWeightMulti->AddTranslation(m_vMirroredCentre);
        return m_pWeightMulti;
    }
    if (bTransformed) {
        m_pWeightTransformed->SetInnerStamp(pWeight);
        m_pWeightTransformed->SetOrigin(m_vCentre);
        return m_pWeightTransformed;
    }
    return pWeight;
}

}  // namespace fc
