/*
 * Places an inner falloff by shifting each query into its local space; the radius calls pass
 * straight through.
 */
#include "geometry/TransformedStamp3D.h"

#include "base/DebugAssert.h"

namespace xgm {

std::string TransformedStamp3D::GetTypeName() const
{
    lgDebugBreak();
    return "TransformedStamp3D";
}

std::string TransformedStamp3D::GetDisplayName() const
{
    lgDebugBreak();
    return "TransformedStamp";
}

std::shared_ptr<ScalarStamp3D> TransformedStamp3D::Clone3D() const
{
    // The copy needs SetInnerStamp before any radius or evaluation call, since those dereference
    // m_pInner.
    auto pClone = std::make_shared<TransformedStamp3D>();
    pClone->m_Frame = m_Frame;
    return pClone;
}

void TransformedStamp3D::SetShapeParameter(float fRadius)
{
    m_pInner->SetShapeParameter(fRadius);
}

float TransformedStamp3D::GetShapeParameter() const
{
    return m_pInner->GetShapeParameter();
}

float TransformedStamp3D::Evaluate(float x, float y, float z) const
{
    // With origin (1, 0, 0), the query (3, 0, 0) reaches the inner stamp as (2, 0, 0).
    const Wm4::Vector3f& vOrigin = m_Frame.GetOrigin();
    return m_pInner->Evaluate(x - vOrigin.X(), y - vOrigin.Y(), z - vOrigin.Z());
}

}  // namespace xgm
