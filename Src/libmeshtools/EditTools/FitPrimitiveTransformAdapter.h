#pragma once
// Lets one transform gizmo move, turn and scale one primitive of the fitting
// operator. The translation is the primitive's position (its fitted centre
// plus the user translation); the operator receives the position minus the
// fitted centre. Steps smaller than the float epsilon (squared distance) are
// ignored, as is a rotation bitwise equal to the stored one. Every accepted
// step marks the operator stale; the preview follows when it is validated
// again. The adapter emits nothing of its own.

#include "Core/ITransformable.h"

namespace xgm {
class FitPrimitive;
}

namespace fc {

class FitPrimitiveTransformAdapter : public ITransformable
{
public:
    // Takes its values from primitive nIndex of pOperator (not owned).
    FitPrimitiveTransformAdapter(xgm::FitPrimitive* pOperator, unsigned nIndex);
    ~FitPrimitiveTransformAdapter() override;

    // Reads position, rotation and scale back from the operator (after a refit).
    void Refresh();

    unsigned GetPrimitiveIndex() const { return m_nIndex; }

    Wm4::Vector3f ITransformable_GetOrigin() override;
    void ITransformable_SetOrigin(const Wm4::Vector3f& vOrigin) override;
    Wm4::Vector3f ITransformable_GetTranslation() override;
    void ITransformable_SetTranslation(const Wm4::Vector3f& vTranslation) override;
    bool ITransformable_CanScale() override { return true; }
    Wm4::Vector3f ITransformable_GetScale() override;
    void ITransformable_SetScale(const Wm4::Vector3f& vScale) override;
    Wm4::Matrix3f ITransformable_GetRotation() override;
    void ITransformable_SetRotation(const Wm4::Matrix3f& mRotation) override;
    bool ITransformable_HasFrame() override { return true; }
    // The primitive's fitted frame.
    xgm::Frame3f ITransformable_GetBaseFrame() override;
    // The fitted frame turned by the user rotation and moved by the translation.
    xgm::Frame3f ITransformable_GetFrame() override;
    void ITransformable_EndInteraction() override {}

private:
    xgm::FitPrimitive* m_pOperator;
    unsigned m_nIndex;
    Wm4::Vector3f m_vTranslation;
    Wm4::Matrix3f m_mRotation;
    Wm4::Vector3f m_vScale;
};

}  // namespace fc
