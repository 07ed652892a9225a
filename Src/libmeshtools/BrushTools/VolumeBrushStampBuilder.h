#pragma once
// The stamps of one volume brush application: the displacement stamp (the
// active falloff at the stamp centre, its mirror image, or both) and the
// refinement-weight stamp (a wider Wyvill disc, or the falloff itself for
// the remesh-only operations, at the same places). The volume brush tool
// owns one builder and asks it for both stamps at every application.
//
// The builder makes its wrapper stamps once and re-aims them on every build,
// so a stamp it answered earlier changes when it builds again: use each
// result before the next build.

#include <memory>

#include "wm4/Wm4Vector3.h"

namespace xgm {
class BrushOperation;
class MultiTransformStamp3D;
class ScalarStamp3D;
class TransformedStamp3D;
class WyvillDiscStamp3D;
}  // namespace xgm

namespace fc {

class VolumeBrushStampBuilder
{
public:
    VolumeBrushStampBuilder();
    ~VolumeBrushStampBuilder();

    /// The active brush's falloff stamp; its radius is the brush size.
    void SetFalloff(const std::shared_ptr<xgm::ScalarStamp3D>& pFalloff) { m_pFalloff = pFalloff; }
    /// The active operation (remesh-only operations weight the remeshing with
    /// the falloff itself).
    void SetOperation(const std::shared_ptr<const xgm::BrushOperation>& pOperation) { m_pOperation = pOperation; }
    /// The current stamp centre and its mirror image.
    void SetStampCentres(const Wm4::Vector3f& vCentre, const Wm4::Vector3f& vMirroredCentre)
    {
        m_vCentre = vCentre;
        m_vMirroredCentre = vMirroredCentre;
    }

    /// Symmetric: the falloff at the centre (index 0), at the mirrored centre
    /// (1) or at both (-1); requires bTransformed. Else transformed: the
    /// falloff at the centre. Else the falloff itself.
    std::shared_ptr<xgm::ScalarStamp3D> BuildDisplacementStamp(bool bTransformed, bool bSymmetric, int nIndex);
    /// The weight (the falloff for remesh-only operations, otherwise the
    /// Wyvill disc of radius 0.75 R, R = brush size / 0.5 widened so that the
    /// falloff band covers fExtraRadius) placed as BuildDisplacementStamp
    /// places the falloff, symmetric meaning both centres.
    std::shared_ptr<xgm::ScalarStamp3D> BuildRefinementWeightStamp(bool bTransformed, bool bSymmetric,
                                                                   float fExtraRadius);

    /// The Wyvill disc of the refinement weight (inner fraction 0.5).
    const std::shared_ptr<xgm::WyvillDiscStamp3D>& GetWeightDisc() const { return m_pWeightDisc; }

private:
    std::shared_ptr<xgm::ScalarStamp3D> m_pFalloff;
    std::shared_ptr<const xgm::BrushOperation> m_pOperation;
    Wm4::Vector3f m_vCentre = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    Wm4::Vector3f m_vMirroredCentre = Wm4::Vector3f(0.0f, 0.0f, 0.0f);

    std::shared_ptr<xgm::TransformedStamp3D> m_pDisplacementTransformed;
    std::shared_ptr<xgm::MultiTransformStamp3D> m_pDisplacementMulti;
    std::shared_ptr<xgm::TransformedStamp3D> m_pWeightTransformed;
    std::shared_ptr<xgm::MultiTransformStamp3D> m_pWeightMulti;
    std::shared_ptr<xgm::WyvillDiscStamp3D> m_pWeightDisc;
};

}  // namespace fc
