#include "geometry/TransformedStamp3D.h"

#include "base/DebugAssert.h"

namespace xgm {

std::string TransformedStamp3D::GetClassName() const
{
    lgDebugBreak();
    return "TransformedStamp3D";
}

std::string TransformedStamp3D::GetDisplayName() const
{
    lgDebugBreak();
    return "TransformedStamp";
}

std::shared_ptr<ScalarStamp3D> TransformedStamp3D::CloneScalarStamp() const
{
    auto pClone = std::make_shared<TransformedStamp3D>();
    pClone->m_Frame = m_Frame;
    return pClone;
}

void TransformedStamp3D::SetRadius(float fRadius)
{
    m_pInner->SetRadius(fRadius);
}

float TransformedStamp3D::GetRadius() const
{
    return m_pInner->GetRadius();
}

float TransformedStamp3D::Evaluate(float x, float y, float z) const
{
    const Wm4::Vector3f& vOrigin = m_Frame.GetOrigin();
    return m_pInner->Evaluate(x - vOrigin.X(), y - vOrigin.Y(), z - vOrigin.Z());
}

}  // namespace xgm
