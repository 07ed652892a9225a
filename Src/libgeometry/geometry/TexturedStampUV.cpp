/*
 * Evaluates a brush dab as base falloff times image grey level. Evaluate asks the base stamp for
 * its value, then uses that stamp's radius to map the UV offset to a pixel, so falloff and picture
 * scale together. No radius is stored here, so one set before SetBaseStamp is lost.
 */
#include "geometry/TexturedStampUV.h"

#include <cmath>

#include "image/Image.h"

namespace xgm {

namespace {

// trunc((t / r + 1) * 0.5 * nSize) when that lies in [0, nSize); -1 otherwise
// (and for values that are not finite).
long PixelIndex(float t, float r, uint32_t nSize)
{
    // With r = 2 and nSize = 8, t = 1 gives 1.5 * 0.5 * 8 = 6, while t = 2 gives 8 and is
    // rejected. A zero radius yields infinity or NaN, which must be caught before the cast.
    const double fIndex = (static_cast<double>(t / r) + 1.0) * 0.5 * nSize;
    if (!std::isfinite(fIndex) || fIndex <= -1.0 || fIndex >= static_cast<double>(nSize)) {
        return -1;
    }
    return static_cast<long>(fIndex);
}

}  // namespace

TexturedStampUV::TexturedStampUV(std::shared_ptr<Image> pImage) : m_pImage(std::move(pImage)) {}

TexturedStampUV::~TexturedStampUV() = default;

std::shared_ptr<ScalarStampUV> TexturedStampUV::CloneUV() const
{
    // The copy evaluates to 0 until it is given a base stamp.
    return std::make_shared<TexturedStampUV>(m_pImage);
}

void TexturedStampUV::SetShapeParameter(float fRadius)
{
    if (m_pBaseStamp) {
        m_pBaseStamp->SetShapeParameter(fRadius);
    }
}

float TexturedStampUV::GetShapeParameter() const
{
    return m_pBaseStamp ? m_pBaseStamp->GetShapeParameter() : 0.0f;
}

float TexturedStampUV::Evaluate(float u, float v) const
{
    if (!m_pBaseStamp) {
        return 0.0f;
    }
    const float d = m_pBaseStamp->Evaluate(u, v);
    if (!m_pImage) {
        return d;
    }
    const uint32_t nWidth = m_pImage->Width();
    const uint32_t nHeight = m_pImage->Height();
    if (nWidth == 0 || nHeight == 0 || m_pImage->Channels() == 0) {
        return 0.0f;
    }
    const float r = m_pBaseStamp->GetShapeParameter();
    const long x = PixelIndex(u, r, nWidth);
    const long y = PixelIndex(v, r, nHeight);
    if (x < 0 || y < 0) {
        return 0.0f;
    }
    const unsigned char nGrey = *m_pImage->GetPixel(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
    return static_cast<float>(nGrey / 255.0 * d);
}

}  // namespace xgm
