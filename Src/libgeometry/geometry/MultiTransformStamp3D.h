#pragma once
// One falloff placed at several points at once (a stamp and its mirror
// image): the value is the largest of the inner stamp's values at the query
// point relative to each translation, 0 with no translation.

#include <memory>
#include <vector>

#include "geometry/Stamp.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class MultiTransformStamp3D : public ScalarStamp3D
{
public:
    MultiTransformStamp3D() = default;
    explicit MultiTransformStamp3D(const std::shared_ptr<ScalarStamp3D>& pInner) : m_pInner(pInner) {}

    /// Both break into the debugger (when enabled) before answering.
    std::string GetTypeName() const override;
    std::string GetDisplayName() const override;
    /// Shares the inner stamp and copies the translations.
    std::shared_ptr<ScalarStamp3D> Clone3D() const override;
    /// Ignored (breaks into the debugger when enabled): the radius is the
    /// inner stamp's.
    void SetShapeParameter(float fRadius) override;
    float GetShapeParameter() const override;

    using IFunctionXYZToScalar::Evaluate;
    /// max over the translations t of inner(x - t) and 0 (0 for none); an
    /// inner NaN is passed on. The inner stamp must be set when there is a
    /// translation.
    float Evaluate(float x, float y, float z) const override;

    void AddTranslation(const Wm4::Vector3f& vTranslation);
    void ClearTranslations();
    unsigned GetTranslationCount() const { return m_nTranslations; }
    const std::vector<Wm4::Vector3f>& GetTranslations() const { return m_vTranslations; }

    void SetInnerStamp(const std::shared_ptr<ScalarStamp3D>& pInner) { m_pInner = pInner; }
    const std::shared_ptr<ScalarStamp3D>& GetInnerStamp() const { return m_pInner; }

private:
    std::vector<Wm4::Vector3f> m_vTranslations;
    unsigned m_nTranslations = 0;  // always m_vTranslations.size()
    std::shared_ptr<ScalarStamp3D> m_pInner;
};

}  // namespace xgm
