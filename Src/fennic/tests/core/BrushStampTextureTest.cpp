// The brush stamp preview image: its size, the disc faded by falloff and
// strength, the ring at the stamp's edge, the transparent border, lazy
// regeneration, and Bind/Unbind leaving the matrix stacks as they were.

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <memory>

#include "RecordingGLTest.h"
#include "core/BrushStampTexture.h"
#include "core/Texture.h"
#include "geometry/Stamp.h"

namespace {

// 1 inside the radius, 0 beyond; counts its evaluations.
class FlatStamp : public xgm::ScalarStamp3D
{
public:
    std::shared_ptr<xgm::ScalarStamp3D> Clone3D() const override { return std::make_shared<FlatStamp>(*this); }
    std::string GetTypeName() const override { return "FlatStamp"; }
    std::string GetDisplayName() const override { return "Flat"; }
    void SetShapeParameter(float fRadius) override { m_fRadius = fRadius; }
    float GetShapeParameter() const override { return m_fRadius; }
    using IFunctionXYZToScalar::Evaluate;
    float Evaluate(float x, float y, float z) const override
    {
        ++m_nEvaluations;
        return std::sqrt(x * x + y * y + z * z) <= m_fRadius ? 1.0f : 0.0f;
    }

    float m_fRadius = 3.0f;
    mutable int m_nEvaluations = 0;
};

struct Pixel
{
    int r, g, b, a;
    bool operator==(const Pixel& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

std::ostream& operator<<(std::ostream& os, const Pixel& p)
{
    return os << "(" << p.r << ", " << p.g << ", " << p.b << ", " << p.a << ")";
}

Pixel PixelAt(const fc::BrushStampTexture& texture, uint32_t i, uint32_t j)
{
    const unsigned char* p = texture.GetPixels().data() + (static_cast<size_t>(i) * texture.GetSize() + j) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// The pixel centre's distance from the image centre, in half-widths.
double RadiusOf(uint32_t i, uint32_t j, uint32_t n)
{
    const double h = n * 0.5;
    const double x = (j + 0.5 - h) / h, y = (i + 0.5 - h) / h;
    return std::sqrt(x * x + y * y);
}

class BrushStampTextureTest : public fc::test::RecordingGLTest
{
protected:
    std::shared_ptr<FlatStamp> m_pStamp = std::make_shared<FlatStamp>();
};

TEST_F(BrushStampTextureTest, ImageIsTheStampsDiscWithATransparentBorder)
{
    fc::BrushStampTexture texture;
    texture.Update(m_pStamp, 0.5f);
    ASSERT_TRUE(texture.IsValid());
    const uint32_t n = texture.GetSize();
    EXPECT_EQ(n, 512u);
    ASSERT_EQ(texture.GetPixels().size(), 512u * 512u * 4u);
    EXPECT_EQ(m_pStamp->m_nEvaluations, 512 * 512);
    for (uint32_t k = 0; k < n; ++k) {
        for (const Pixel& p : {PixelAt(texture, 0, k), PixelAt(texture, n - 1, k), PixelAt(texture, k, 0),
                               PixelAt(texture, k, n - 1)}) {
            ASSERT_EQ(p.a, 0) << k;
        }
    }
    EXPECT_EQ(PixelAt(texture, n / 2, n / 2), (Pixel{255, 0, 0, 127}));  // alpha 255 x 1 x 0.5, truncated
    EXPECT_EQ(PixelAt(texture, 3, 3), (Pixel{255, 0, 0, 0}));            // a corner lies outside the stamp
}

// With strength 0 only the ring (when shown) has any alpha: between 0.96 and
// 1.0 of the half-width, the ring colour, full at 0.98; the disc colour inside.
TEST_F(BrushStampTextureTest, StrengthZeroLeavesOnlyTheRing)
{
    for (bool bRing : {false, true}) {
        fc::BrushStampTexture texture;
        texture.SetShowRing(bRing);
        texture.Update(m_pStamp, 0.0f);
        const uint32_t n = texture.GetSize();
        int nRingPixels = 0;
        for (uint32_t i = 1; i + 1 < n; ++i) {
            for (uint32_t j = 1; j + 1 < n; ++j) {
                const Pixel p = PixelAt(texture, i, j);
                const double r = RadiusOf(i, j, n);
                if (!bRing || r <= 0.9599 || r >= 1.0001) {
                    ASSERT_EQ(p.a, 0) << i << ", " << j;
                } else if (p.a > 0) {
                    ++nRingPixels;
                    ASSERT_EQ(p, (Pixel{0, 0, 255, p.a}));
                }
            }
        }
        EXPECT_EQ(nRingPixels > 1000, bRing);
    }
}

TEST_F(BrushStampTextureTest, RingColourIsExactAtRadius098AndTheDiscColourAt09)
{
    fc::BrushStampTexture texture;
    texture.SetShowRing(true);
    texture.SetRingColor(Wm4::Vector4f(0.0f, 1.0f, 0.0f, 1.0f));
    texture.Update(m_pStamp, 1.0f);
    const uint32_t n = texture.GetSize();
    // The pixel whose centre is nearest to radius 0.98 and the one nearest 0.9.
    uint32_t nRingI = 0, nRingJ = 0, nDiscI = 0, nDiscJ = 0;
    double dRing = 1.0, dDisc = 1.0;
    for (uint32_t i = 0; i < n; ++i) {
        for (uint32_t j = 0; j < n; ++j) {
            const double r = RadiusOf(i, j, n);
            if (std::fabs(r - 0.98) < dRing) {
                dRing = std::fabs(r - 0.98), nRingI = i, nRingJ = j;
            }
            if (std::fabs(r - 0.9) < dDisc) {
                dDisc = std::fabs(r - 0.9), nDiscI = i, nDiscJ = j;
            }
        }
    }
    ASSERT_LT(dRing, 1e-4);
    const Pixel ring = PixelAt(texture, nRingI, nRingJ);
    EXPECT_EQ(ring.r, 0);
    EXPECT_EQ(ring.g, 255);
    EXPECT_EQ(ring.b, 0);
    EXPECT_GE(ring.a, 254);  // weight (1 - (d / 0.02)^2)^3 for d below 1e-4
    EXPECT_EQ(PixelAt(texture, nDiscI, nDiscJ), (Pixel{255, 0, 0, 255}));
}

TEST_F(BrushStampTextureTest, RegeneratesOnlyAfterARealChange)
{
    fc::BrushStampTexture texture;
    texture.Update(m_pStamp, 1.0f);
    const int nFirst = m_pStamp->m_nEvaluations;
    texture.Update(m_pStamp, 0.25f);
    texture.SetShowRing(false);
    texture.SetColor(texture.GetColor());
    texture.Update(m_pStamp, 0.25f);
    EXPECT_EQ(m_pStamp->m_nEvaluations, nFirst);
    EXPECT_EQ(PixelAt(texture, 256, 256).a, 255);

    texture.Invalidate();
    texture.Update(m_pStamp, 0.25f);
    EXPECT_EQ(m_pStamp->m_nEvaluations, 2 * nFirst);
    EXPECT_EQ(PixelAt(texture, 256, 256).a, 63);

    texture.SetShowRing(true);
    EXPECT_FALSE(texture.IsValid());
}

TEST_F(BrushStampTextureTest, BindAndUnbindLeaveTheMatrixStacksAsTheyWere)
{
    // Before any image there is no texture to bind: only the brush frame's
    // matrix is pushed and popped.
    {
        fc::BrushStampTexture empty;
        const int nDepth = m_Rec.MatrixDepth(GL_TEXTURE);
        empty.Bind(1.0f);
        EXPECT_EQ(m_Rec.MatrixDepth(GL_TEXTURE), nDepth + 1);
        empty.Unbind();
        EXPECT_EQ(m_Rec.MatrixDepth(GL_TEXTURE), nDepth);
        EXPECT_TRUE(m_Rec.IsBalanced());
    }
    fc::BrushStampTexture texture;
    texture.Update(m_pStamp, 1.0f);
    const int nTextureDepth = m_Rec.MatrixDepth(GL_TEXTURE);
    const int nModelDepth = m_Rec.MatrixDepth(GL_MODELVIEW);
    texture.Bind(0.5f / 3.0f);
    EXPECT_EQ(m_Rec.MatrixDepth(GL_TEXTURE), nTextureDepth + 2);  // the texture's own matrix and the brush frame's
    EXPECT_NE(texture.GetTexture()->GetGLName(), 0u);
    texture.Unbind();
    EXPECT_EQ(m_Rec.MatrixDepth(GL_TEXTURE), nTextureDepth);
    EXPECT_EQ(m_Rec.MatrixDepth(GL_MODELVIEW), nModelDepth);
    EXPECT_TRUE(m_Rec.IsBalanced());
    for (const auto& call : m_Rec.CallsNamed("TexParameteri")) {
        if (call.vArgs[1] == GL_TEXTURE_WRAP_S || call.vArgs[1] == GL_TEXTURE_WRAP_T) {
            EXPECT_EQ(call.vArgs[2], GL_CLAMP);
        }
    }
}

}  // namespace
