/*
 * Evaluates one shared inner stamp relative to a list of translations and combines the results
 * into a single value. Adding and clearing translations keeps the separate count in step with the
 * list, and the shape parameter is read from the inner stamp.
 */
#include "geometry/MultiTransformStamp3D.h"

#include <algorithm>

#include "base/DebugAssert.h"

namespace xgm {

std::string MultiTransformStamp3D::GetTypeName() const
{
    lgDebugBreak();
    return "MultiTransformStamp3D";
}

std::string MultiTransformStamp3D::GetDisplayName() const
{
    lgDebugBreak();
    return "MultiTransformStamp";
}

std::shared_ptr<ScalarStamp3D> MultiTransformStamp3D::Clone3D() const
{
    // The clone holds the same inner object, so a change made to that object shows in both stamps,
    // while their translation lists are independent.
    auto pClone = std::make_shared<MultiTransformStamp3D>(m_pInner);
    pClone->m_vTranslations = m_vTranslations;
    pClone->m_nTranslations = m_nTranslations;
    return pClone;
}

void MultiTransformStamp3D::SetShapeParameter(float fRadius)
{
    (void)fRadius;
    lgDebugBreak();
}

float MultiTransformStamp3D::GetShapeParameter() const
{
    return m_pInner->GetShapeParameter();
}

float MultiTransformStamp3D::Evaluate(float x, float y, float z) const
{
    // Starting at 0 also sets a floor: inner values that are all negative give 0.
    float fValue = 0.0f;
    for (const Wm4::Vector3f& t : m_vTranslations) {
        // With translations (0, 0, 0) and (4, 0, 0), the query (4, 0, 0) reads the inner stamp at
        // (4, 0, 0) and at (0, 0, 0).
        const float v = m_pInner->Evaluate(x - t.X(), y - t.Y(), z - t.Z());
        // Taken unless the value so far is larger, so a NaN comes through.
        if (!(fValue > v)) {
            fValue = v;
        }
    }
    return fValue;
}

void MultiTransformStamp3D::AddTranslation(const Wm4::Vector3f& vTranslation)
{
    m_vTranslations.push_back(vTranslation);
    m_nTranslations = static_cast<unsigned>(m_vTranslations.size());
}

void MultiTransformStamp3D::ClearTranslations()
{
    m_vTranslations.clear();
    m_nTranslations = 0;
}

}  // namespace xgm
