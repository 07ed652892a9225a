/*
 * Checks a stamp that multiplies a base falloff by the first channel of an image, scaled to 0..1.
 * The numbered image and PixelValue use one formula and the flat base is constant, so an expected
 * value identifies the pixel that was sampled. The image is given at construction, while the base
 * comes through SetBaseStamp and also supplies the radius that scales a point into the image. With
 * an image but no base, the stamp evaluates to 0.
 */
#include "geometry/TexturedStampUV.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "geometry/FalloffStamps.h"
#include "image/Image.h"

namespace xgm {
namespace {

// A 4 x 3 image whose pixel (x, y) has first channel 10 * (4y + x) + 5 (and
// 1, 2 in the other channels of a three-channel image).
std::shared_ptr<Image> NumberedImage(uint32_t nChannels)
{
    auto pImage = std::make_shared<Image>(4, 3, nChannels);
    for (uint32_t y = 0; y < 3; ++y) {
        for (uint32_t x = 0; x < 4; ++x) {
            unsigned char* pPixel = pImage->GetPixel(x, y);
            // The largest value is 10 * 11 + 5 = 115, which fits a byte, and each pixel has its
            // own value, so a result tells which pixel was read.
            pPixel[0] = static_cast<unsigned char>(10 * (4 * y + x) + 5);
            for (uint32_t c = 1; c < nChannels; ++c) {
                pPixel[c] = static_cast<unsigned char>(c);
            }
        }
    }
    return pImage;
}

// 0.75 everywhere, so that the image alone decides where the stamp is 0.
class FlatStampUV final : public ScalarStampUV
{
public:
    explicit FlatStampUV(float fRadius) : m_fRadius(fRadius) {}
    std::shared_ptr<ScalarStampUV> CloneUV() const override { return std::make_shared<FlatStampUV>(*this); }
    std::string GetTypeName() const override { return "FlatStampUV"; }
    std::string GetDisplayName() const override { return "Flat"; }
    void SetShapeParameter(float fRadius) override { m_fRadius = fRadius; }
    float GetShapeParameter() const override { return m_fRadius; }
    using IFunctionUVToScalar::Evaluate;
    float Evaluate(float, float) const override { return 0.75f; }

private:
    // The textured stamp sizes its square by this radius; Evaluate here ignores it, so points
    // beyond the radius still give 0.75.
    float m_fRadius;
};

float PixelValue(int x, int y)
{
    // Same formula as NumberedImage, scaled from 0..255 to 0..1: pixel (2, 1) gives 65 / 255,
    // about 0.255.
    return static_cast<float>((10 * (4 * y + x) + 5) / 255.0);
}

struct SampleCase
{
    float u, v;
    int nColumn, nRow;  // -1: outside the image
};

class TexturedStampSampleTest : public ::testing::TestWithParam<SampleCase>
{
};

// Radius 2 over a flat base of 0.75: the square [-2, 2]^2 covers the image.
TEST_P(TexturedStampSampleTest, SamplesThePixelUnderTheScaledPoint)
{
    const SampleCase& c = GetParam();
    for (uint32_t nChannels : {1u, 3u}) {
        TexturedStampUV stamp(NumberedImage(nChannels));
        stamp.SetBaseStamp(std::make_shared<FlatStampUV>(2.0f));
        const float fExpected = c.nColumn < 0 ? 0.0f : PixelValue(c.nColumn, c.nRow) * 0.75f;
        EXPECT_NEAR(stamp.Evaluate(c.u, c.v), fExpected, 1e-6f) << nChannels << " channels";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Points, TexturedStampSampleTest,
    ::testing::Values(SampleCase{0.0f, 0.0f, 2, 1},      // the centre: W / 2, H / 2 rounded down
                      SampleCase{-2.5f, 0.0f, 0, 1},     // column index -0.5 truncates to 0
                      SampleCase{0.0f, -2.5f, 2, 0},     // row index -0.75 truncates to 0
                      SampleCase{-3.5f, 0.0f, -1, -1},   // column index -1.5: outside
                      SampleCase{2.0f, 0.0f, -1, -1},    // column index W: outside
                      SampleCase{1.99f, 1.9f, 3, 2},     // the last column and row
                      SampleCase{-2.0f, -2.0f, 0, 0},    // the first pixel
                      SampleCase{0.0f, 2.5f, -1, -1}));  // beyond the last row

TEST(TexturedStampUVTest, BlackGivesZeroAndWhiteTheFalloffUnchanged)
{
    // Two pixels over the square [-1, 1]^2: u = -0.4 falls in the left, black one and u = 0.3 in
    // the right, white one, whose factor is 255 / 255 = 1.
    auto pImage = std::make_shared<Image>(2, 1, 1);
    pImage->GetPixel(0, 0)[0] = 0;
    pImage->GetPixel(1, 0)[0] = 255;
    TexturedStampUV stamp(pImage);
    auto pFalloff = std::make_shared<CosineStampUV>(1.0f);
    stamp.SetBaseStamp(pFalloff);
    EXPECT_EQ(stamp.Evaluate(-0.4f, 0.1f), 0.0f);
    EXPECT_FLOAT_EQ(stamp.Evaluate(0.3f, 0.1f), pFalloff->Evaluate(0.3f, 0.1f));
}

TEST(TexturedStampUVTest, WithoutAnImageItIsItsBaseStamp)
{
    TexturedStampUV stamp;
    auto pFalloff = std::make_shared<CosineStampUV>(1.5f);
    stamp.SetBaseStamp(pFalloff);
    for (float u : {-2.0f, -0.7f, 0.0f, 0.2f, 1.4f}) {
        EXPECT_EQ(stamp.Evaluate(u, 0.3f), pFalloff->Evaluate(u, 0.3f)) << u;
    }
}

TEST(TexturedStampUVTest, WithoutABaseStampOrRadiusItIsZero)
{
    TexturedStampUV stamp(NumberedImage(1));
    EXPECT_EQ(stamp.Evaluate(0.0f, 0.0f), 0.0f);
    EXPECT_EQ(stamp.GetShapeParameter(), 0.0f);
    stamp.SetShapeParameter(3.0f);  // nothing to forward to
    // A zero radius gives no square to scale a point into, so the result is 0 at the centre and
    // away from it.
    stamp.SetBaseStamp(std::make_shared<ConstantStampUV>(0.0f, 1.0f));
    EXPECT_EQ(stamp.Evaluate(0.0f, 0.0f), 0.0f);
    EXPECT_EQ(stamp.Evaluate(0.5f, -0.5f), 0.0f);
}

TEST(TexturedStampUVTest, RadiusGoesToTheBaseAndClonesShareTheImageOnly)
{
    auto pImage = NumberedImage(1);
    TexturedStampUV stamp(pImage);
    auto pBase = std::make_shared<ConstantStampUV>(1.0f, 1.0f);
    stamp.SetBaseStamp(pBase);
    stamp.SetShapeParameter(4.0f);
    // The stamp holds the given base itself, not a copy, so the new radius is visible through
    // pBase.
    EXPECT_EQ(pBase->GetShapeParameter(), 4.0f);
    EXPECT_EQ(stamp.GetShapeParameter(), 4.0f);

    auto pClone = std::dynamic_pointer_cast<TexturedStampUV>(stamp.CloneUV());
    ASSERT_NE(pClone, nullptr);
    EXPECT_EQ(pClone->GetImage(), pImage);
    // The clone has no base until SetBaseStamp is called on it, so with its image it evaluates to
    // 0 up to then.
    EXPECT_EQ(pClone->GetBaseStamp(), nullptr);
    EXPECT_EQ(pClone->GetTypeName(), "TexturedStampUV");
    EXPECT_EQ(pClone->GetDisplayName(), "TexturedStamp");
}

}  // namespace
}  // namespace xgm
