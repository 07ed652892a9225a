/*
 * Evaluates an inner stamp at the reflection of the query point across a plane and, unless in
 * mirror-only mode, at the point itself. The plane, the translation and the inner stamp are set
 * beforehand, and the shape parameter is read from the inner stamp.
 */
#include "geometry/MirroredStamp3D.h"

#include <algorithm>

#include "base/DebugAssert.h"

namespace xgm {

MirroredStamp3D::MirroredStamp3D()
    : m_vPlaneOrigin(0.0f, 0.0f, 0.0f),
      m_vPlaneNormal(1.0f, 0.0f, 0.0f),
      m_fPlaneConstant(0.0f),
      m_bMirrorOnly(false),
      m_vTranslation(0.0f, 0.0f, 0.0f)
{
}

std::string MirroredStamp3D::GetTypeName() const
{
    lgDebugBreak();
    return "MirroredStamp3D";
}

std::string MirroredStamp3D::GetDisplayName() const
{
    lgDebugBreak();
    return "MirroredStamp";
}

std::shared_ptr<ScalarStamp3D> MirroredStamp3D::Clone3D() const
{
    return std::make_shared<MirroredStamp3D>();
}

void MirroredStamp3D::SetShapeParameter(float fRadius)
{
    (void)fRadius;
    lgDebugBreak();
}

float MirroredStamp3D::GetShapeParameter() const
{
    return m_pInner->GetShapeParameter();
}

void MirroredStamp3D::SetPlane(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vNormal)
{
    m_vPlaneOrigin = vOrigin;
    m_vPlaneNormal = vNormal;
    // Cached so that Evaluate needs one dot product for the signed distance; it must change
    // together with the origin and normal.
    m_fPlaneConstant = vNormal.Dot(vOrigin);
}

float MirroredStamp3D::Evaluate(float x, float y, float z) const
{
    const Wm4::Vector3f vPoint(x, y, z);
    const float fSide = m_vPlaneNormal.Dot(vPoint) - m_fPlaneConstant;
    // The translation is subtracted after reflecting. With the plane x = 0 and translation (-3, 0,
    // 0), the point (3, 0, 0) reflects to (-3, 0, 0) and reads the inner stamp at its origin.
    const Wm4::Vector3f vMirror = vPoint - (2.0f * fSide) * m_vPlaneNormal - m_vTranslation;
    const float fMirror = m_pInner->Evaluate(vMirror);
    if (m_bMirrorOnly) {
        return fMirror;
    }
    return std::max(m_pInner->Evaluate(vPoint - m_vTranslation), fMirror);
}

}  // namespace xgm
