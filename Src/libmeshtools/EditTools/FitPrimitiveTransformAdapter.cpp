/*
 * Holds a cached position, rotation and scale of one primitive for a gizmo, and forwards accepted
 * changes to the operator. The value getters answer from the cache while the two frame getters ask
 * the operator, so Refresh has to run after a refit to bring them back in line.
 */
#include "EditTools/FitPrimitiveTransformAdapter.h"

#include <cstring>

#include "Operators/FitPrimitive.h"

namespace fc {

namespace {

// Compared with squared lengths, so it stands for a step of about 0.00035 in position or scale.
constexpr float kMinSquaredStep = 1.1920929e-7f;

}  // namespace

FitPrimitiveTransformAdapter::FitPrimitiveTransformAdapter(xgm::FitPrimitive* pOperator, unsigned nIndex)
    : m_pOperator(pOperator), m_nIndex(nIndex), m_vTranslation(0.0f, 0.0f, 0.0f),
      m_mRotation(Wm4::Matrix3f::IDENTITY), m_vScale(1.0f, 1.0f, 1.0f)
{
    // The neutral values set above remain only when there is no operator.
    Refresh();
}

FitPrimitiveTransformAdapter::~FitPrimitiveTransformAdapter() = default;

void FitPrimitiveTransformAdapter::Refresh()
{
    if (m_pOperator == nullptr) {
        return;
    }
    m_vTranslation = m_pOperator->GetPrimitiveCenter(m_nIndex);
    m_mRotation = m_pOperator->GetPrimitiveRotation(m_nIndex);
    m_vScale = m_pOperator->GetPrimitiveScale(m_nIndex);
}

Wm4::Vector3f FitPrimitiveTransformAdapter::ITransformable_GetOrigin()
{
    return m_vTranslation;
}

void FitPrimitiveTransformAdapter::ITransformable_SetOrigin(const Wm4::Vector3f& vOrigin)
{
    ITransformable_SetTranslation(vOrigin);
}

Wm4::Vector3f FitPrimitiveTransformAdapter::ITransformable_GetTranslation()
{
    return m_vTranslation;
}

void FitPrimitiveTransformAdapter::ITransformable_SetTranslation(const Wm4::Vector3f& vTranslation)
{
    // Measured from the last accepted position, so slow drags add up: a move to 0.0002 away is
    // dropped, the next to 0.0004 away is taken.
    if ((vTranslation - m_vTranslation).SquaredLength() <= kMinSquaredStep) {
        return;
    }
    m_vTranslation = vTranslation;
    if (m_pOperator != nullptr) {
        // The operator wants the whole offset, not the last step: with the centre at x = 2 and a
        // position of x = 5 it receives 3.
        m_pOperator->SetPrimitiveTranslation(m_nIndex, vTranslation - m_pOperator->GetPrimitiveCenter(m_nIndex));
    }
}

Wm4::Vector3f FitPrimitiveTransformAdapter::ITransformable_GetScale()
{
    return m_vScale;
}

void FitPrimitiveTransformAdapter::ITransformable_SetScale(const Wm4::Vector3f& vScale)
{
    if ((vScale - m_vScale).SquaredLength() <= kMinSquaredStep) {
        return;
    }
    m_vScale = vScale;
    if (m_pOperator != nullptr) {
        m_pOperator->SetPrimitiveScale(m_nIndex, vScale);
    }
}

Wm4::Matrix3f FitPrimitiveTransformAdapter::ITransformable_GetRotation()
{
    return m_mRotation;
}

void FitPrimitiveTransformAdapter::ITransformable_SetRotation(const Wm4::Matrix3f& mRotation)
{
    // There is no tolerance here: a difference in one bit, even 0 against -0, counts as a new
    // rotation.
    if (std::memcmp(&mRotation, &m_mRotation, sizeof(Wm4::Matrix3f)) == 0) {
        return;
    }
    m_mRotation = mRotation;
    if (m_pOperator != nullptr) {
        m_pOperator->SetPrimitiveRotation(m_nIndex, mRotation);
    }
}

xgm::Frame3f FitPrimitiveTransformAdapter::ITransformable_GetBaseFrame()
{
    return m_pOperator != nullptr ? m_pOperator->GetPrimitiveFrame(m_nIndex) : xgm::Frame3f();
}

xgm::Frame3f FitPrimitiveTransformAdapter::ITransformable_GetFrame()
{
    return m_pOperator != nullptr ? m_pOperator->GetPrimitiveCurrentFrame(m_nIndex) : xgm::Frame3f();
}

}  // namespace fc
