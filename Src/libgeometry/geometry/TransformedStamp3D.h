#pragma once
// A falloff placed in the scene: the inner stamp evaluated at the query point
// minus the frame's origin. The volume brushes re-aim one object of this kind
// at every stamp centre instead of making new stamps.

#include <memory>

#include "geometry/Frame3.h"
#include "geometry/Stamp.h"

namespace xgm {

class TransformedStamp3D : public ScalarStamp3D
{
public:
    TransformedStamp3D() = default;
    explicit TransformedStamp3D(const std::shared_ptr<ScalarStamp3D>& pInner) : m_pInner(pInner) {}

    /// Names are asked of the placed falloff, not of the wrapper: both break
    /// into the debugger (when enabled) before answering.
    std::string GetTypeName() const override;
    std::string GetDisplayName() const override;
    /// A wrapper with the same frame and no inner stamp.
    std::shared_ptr<ScalarStamp3D> Clone3D() const override;
    /// Passed to the inner stamp.
    void SetShapeParameter(float fRadius) override;
    /// The inner stamp's radius.
    float GetShapeParameter() const override;

    using IFunctionXYZToScalar::Evaluate;
    /// inner(x - origin). The inner stamp must be set.
    float Evaluate(float x, float y, float z) const override;

    void SetInnerStamp(const std::shared_ptr<ScalarStamp3D>& pInner) { m_pInner = pInner; }
    const std::shared_ptr<ScalarStamp3D>& GetInnerStamp() const { return m_pInner; }
    /// Only the frame's origin places the stamp.
    void SetFrame(const Frame3f& frame) { m_Frame = frame; }
    const Frame3f& GetFrame() const { return m_Frame; }
    void SetOrigin(const Wm4::Vector3f& vOrigin) { m_Frame.SetOrigin(vOrigin); }
    const Wm4::Vector3f& GetOrigin() const { return m_Frame.GetOrigin(); }

private:
    std::shared_ptr<ScalarStamp3D> m_pInner;
    Frame3f m_Frame;
};

}  // namespace xgm
