#pragma once
// A UV stamp that presses an image's pattern into the surface: the value of a
// base stamp multiplied by the grey level of an image laid over the square
// [-r, r]^2 (r the base stamp's radius), u running along the columns and v
// along the rows. The surface brush keeps one, and puts the active falloff and
// the brush image into it before each use.
//
// Pixel (x, y) with x = trunc((u / r + 1) * W / 2) and y = trunc((v / r + 1) *
// H / 2) is sampled; its first channel / 255 scales the base value, and outside
// the image the value is 0. Truncation is toward zero, so a point just beyond
// the square's negative sides still reads column or row 0. Without an image
// the stamp is its base stamp; without a base stamp (or with a radius that
// gives no pixel) it is 0.

#include <memory>
#include <string>

#include "geometry/Stamp.h"

namespace xgm {

class Image;

class TexturedStampUV : public ScalarStampUV
{
public:
    explicit TexturedStampUV(std::shared_ptr<Image> pImage = nullptr);
    ~TexturedStampUV() override;

    std::string GetTypeName() const override { return "TexturedStampUV"; }
    std::string GetDisplayName() const override { return "TexturedStamp"; }
    /// A stamp sharing the same image, without a base stamp.
    std::shared_ptr<ScalarStampUV> CloneUV() const override;
    /// Forwards to the base stamp (nothing without one).
    void SetShapeParameter(float fRadius) override;
    /// The base stamp's radius; 0 without one.
    float GetShapeParameter() const override;

    void SetBaseStamp(std::shared_ptr<ScalarStampUV> pBase) { m_pBaseStamp = std::move(pBase); }
    const std::shared_ptr<ScalarStampUV>& GetBaseStamp() const { return m_pBaseStamp; }
    void SetImage(std::shared_ptr<Image> pImage) { m_pImage = std::move(pImage); }
    const std::shared_ptr<Image>& GetImage() const { return m_pImage; }

    using IFunctionUVToScalar::Evaluate;
    float Evaluate(float u, float v) const override;

private:
    std::shared_ptr<ScalarStampUV> m_pBaseStamp;
    std::shared_ptr<Image> m_pImage;
};

}  // namespace xgm
