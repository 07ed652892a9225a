#pragma once
// A falloff and its mirror image across a plane: the larger of the inner
// stamp's values at the query point and at its reflection (both relative to
// the translation), or only the reflected value in mirror-only mode.

#include <memory>

#include "geometry/Stamp.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class MirroredStamp3D : public ScalarStamp3D
{
public:
    /// Plane through the origin with normal +X, no inner stamp.
    MirroredStamp3D();

    /// Both break into the debugger (when enabled) before answering.
    std::string GetTypeName() const override;
    std::string GetDisplayName() const override;
    /// A default mirrored stamp.
    std::shared_ptr<ScalarStamp3D> Clone3D() const override;
    /// Ignored (breaks into the debugger when enabled).
    void SetShapeParameter(float fRadius) override;
    float GetShapeParameter() const override;

    using IFunctionXYZToScalar::Evaluate;
    /// With m = x - 2 (n.x - c) n: inner(m - t) in mirror-only mode, else
    /// max(inner(x - t), inner(m - t)). The inner stamp must be set.
    float Evaluate(float x, float y, float z) const override;

    /// The plane through vOrigin with the unit normal vNormal.
    void SetPlane(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vNormal);
    const Wm4::Vector3f& GetPlaneOrigin() const { return m_vPlaneOrigin; }
    const Wm4::Vector3f& GetPlaneNormal() const { return m_vPlaneNormal; }
    void SetMirrorOnly(bool bMirrorOnly) { m_bMirrorOnly = bMirrorOnly; }
    bool GetMirrorOnly() const { return m_bMirrorOnly; }
    void SetInnerStamp(const std::shared_ptr<ScalarStamp3D>& pInner) { m_pInner = pInner; }
    const std::shared_ptr<ScalarStamp3D>& GetInnerStamp() const { return m_pInner; }
    void SetTranslation(const Wm4::Vector3f& vTranslation) { m_vTranslation = vTranslation; }
    const Wm4::Vector3f& GetTranslation() const { return m_vTranslation; }

private:
    Wm4::Vector3f m_vPlaneOrigin;
    Wm4::Vector3f m_vPlaneNormal;
    float m_fPlaneConstant;  // m_vPlaneNormal . m_vPlaneOrigin
    bool m_bMirrorOnly;
    std::shared_ptr<ScalarStamp3D> m_pInner;
    Wm4::Vector3f m_vTranslation;
};

}  // namespace xgm
