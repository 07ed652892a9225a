/*
 * Paints a square RGBA picture of a brush stamp, with an optional ring near its rim, and sets up
 * OpenGL state to project it. Update turns a stamp and a strength into pixels and hands them to
 * the texture, but only while m_bValid is false; the setters clear that flag when a value really
 * changes. Bind does not call Update, so the image has to be brought up to date first. Bind and
 * Unbind must be paired, because Bind leaves a matrix on the texture stack that Unbind pops.
 */
#include "core/BrushStampTexture.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "core/Texture.h"
#include "geometry/Stamp.h"
#include "platform/GLApi.h"

namespace fc {

namespace {

// The ring covers radii 0.96 to 1.0 of the image half-width, strongest at 0.98.
constexpr float RingRadius = 0.98f;
constexpr float RingHalfWidth = 0.02f;

// The ring's weight at a pixel at distance fRadius from the centre (in
// half-widths); 0 outside the ring.
float RingWeight(float fRadius)
{
    const float d = fRadius - RingRadius;
    // Written as a negated comparison so that a NaN distance also gives 0. Radii below 0.96 pass
    // this test and drop out further down, where 1 - w * w turns negative.
    if (!(d < RingHalfWidth)) {
        return 0.0f;
    }
    float w = std::fabs(d) / RingHalfWidth;
    // A smooth bump, (1 - t²)³ with t the distance from the ring's middle in half-widths. At
    // radius 0.99, t is 0.5, so the weight is 0.75³, about 0.42.
    w = 1.0f - w * w;
    if (w > 0.0f) {
        w = w * w * w;
    }
    return w > 0.0f ? w : 0.0f;
}

void AppendColor(std::vector<unsigned char>& vPixels, const Wm4::Vector4f& vColor)
{
    for (int k = 0; k < 4; ++k) {
        // Clamped before the cast, because converting an out-of-range float to unsigned char is
        // undefined. The fraction is cut off: 0.5 gives 127.5 and is stored as 127.
        const float f = std::min(255.0f, std::max(0.0f, vColor[k] * 255.0f));
        vPixels.push_back(static_cast<unsigned char>(f));
    }
}

}  // namespace

BrushStampTexture::BrushStampTexture()
    : m_pTexture(std::make_shared<xgm::Texture>())
{
}

BrushStampTexture::~BrushStampTexture()
{
    m_vPixels.clear();
    m_pTexture->ReleaseImage();
}

void BrushStampTexture::Update(const std::shared_ptr<xgm::ScalarStamp3D>& pStamp, float fStrength)
{
    // With a valid image the call returns at once, whatever stamp or strength it brings.
    if (m_bValid || !pStamp) {
        return;
    }
    const uint32_t n = m_nSize;
    m_vPixels.clear();
    m_vPixels.reserve(static_cast<size_t>(n) * n * 4);
    const float fStampRadius = pStamp->GetShapeParameter();
    const float h = static_cast<float>(n) * 0.5f;
    for (uint32_t i = 0; i < n; ++i) {
        // Samples at pixel centres, scaled to -1..1 across the image. For n = 4, h is 2 and the
        // rows lie at -0.75, -0.25, 0.25 and 0.75.
        const float y = (static_cast<float>(i) + 0.5f - h) / h;
        for (uint32_t j = 0; j < n; ++j) {
            const float x = (static_cast<float>(j) + 0.5f - h) / h;
            const float fFalloff = pStamp->Evaluate(x * fStampRadius, y * fStampRadius, 0.0f);
            Wm4::Vector4f vColor = m_vColor;
            vColor[3] *= fFalloff * fStrength;
            if (m_bShowRing) {
                const float w = RingWeight(std::sqrt(x * x + y * y));
                if (w > 0.0f) {
                    // The ring replaces the stamp's colour here instead of blending with it, so
                    // neither falloff nor strength affects these pixels.
                    vColor = m_vRingColor;
                    vColor[3] *= w;
                }
            }
            AppendColor(m_vPixels, vColor);
        }
    }
    m_pTexture->SetImage(n, n, m_vPixels, GL_RGBA);
    m_pTexture->SetBorderAlpha(0);
    m_bValid = true;
}

void BrushStampTexture::Bind(float fScale)
{
    // Without a GL name the texture pushed nothing of its own, and its
    // Unbind must then not pop.
    m_bTextureBound = m_pTexture->Bind() != 0;
    xgm::IGLApi& gl = xgm::GL();
    gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    gl.MatrixMode(GL_TEXTURE);
    gl.PushMatrix();
    gl.LoadIdentity();
    // The scale reaches the coordinates first, then the shift: u becomes 0.5 + fScale * u. Callers
    // thus pass coordinates centred on 0; with fScale 0.5, the range -1..1 covers the whole image.
    gl.Translatef(0.5f, 0.5f, 0.0f);
    gl.Scalef(fScale, fScale, fScale);
    gl.MatrixMode(GL_MODELVIEW);
}

void BrushStampTexture::Unbind()
{
    xgm::IGLApi& gl = xgm::GL();
    gl.MatrixMode(GL_TEXTURE);
    gl.PopMatrix();
    gl.MatrixMode(GL_MODELVIEW);
    if (m_bTextureBound) {
        m_pTexture->Unbind();
        m_bTextureBound = false;
    }
}

void BrushStampTexture::SetShowRing(bool bShowRing)
{
    if (bShowRing != m_bShowRing) {
        m_bShowRing = bShowRing;
        m_bValid = false;
    }
}

void BrushStampTexture::SetColor(const Wm4::Vector4f& vColor)
{
    if (vColor != m_vColor) {
        m_vColor = vColor;
        m_bValid = false;
    }
}

void BrushStampTexture::SetRingColor(const Wm4::Vector4f& vColor)
{
    if (vColor != m_vRingColor) {
        m_vRingColor = vColor;
        m_bValid = false;
    }
}

const std::vector<unsigned char>& BrushStampTexture::GetPixels() const
{
    return m_pTexture->GetPixels();
}

}  // namespace fc
