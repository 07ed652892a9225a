// Texture records and sampling.

#include "quill/amf_format/Texture.h"
#include "quill/Error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Checks texel lookup, interpolated sampling, size checks and copying on textures of a few bytes,
// so that each expected value can be worked out by hand. The sampling table and the texel and copy
// tests share one fixture, a row of two texels reading 0 and 1, built afresh at each call so that
// no test sees another's changes. Its data is given an explicit length because the leading zero
// byte would otherwise end the string at once.
quill::Ref<quill::AMFTexture> two_by_one(bool tiled)
{
    auto t = quill::make_ref<quill::AMFTexture>(3, 2, 1, 1, "grayscale", tiled);
    t->data = std::string("\x00\xff", 2);
    return t;
}

struct SampleCase
{
    bool tiled;
    double u;
    double expected;
};

class TwoByOneSamples : public testing::TestWithParam<SampleCase>
{
};

TEST_P(TwoByOneSamples, InterpolateBetweenTexels)
{
    const SampleCase& c = GetParam();
    EXPECT_DOUBLE_EQ(two_by_one(c.tiled)->sample(c.u, 0, 0), c.expected) << "u " << c.u;
}

// The expected values place a sample at u * (width - 1), so u = 1 lands on texel 1. Tiled, u =
// -0.25 lies between texel -1, which wraps to texel 1, and texel 0: 0.25 * 1 + 0.75 * 0 = 0.25.
// Untiled, 1.5 gives 0 and not a blend with the edge texel.
INSTANTIATE_TEST_SUITE_P(Texels, TwoByOneSamples,
                         testing::Values(SampleCase{false, 0, 0}, SampleCase{false, 0.5, 0.5}, SampleCase{false, 1, 1},
                                         SampleCase{false, 1.5, 0}, SampleCase{false, -0.1, 0},
                                         SampleCase{true, 1.5, 0.5}, SampleCase{true, -0.25, 0.25},
                                         SampleCase{true, 3.0, 1}, SampleCase{false, NAN, 0},
                                         SampleCase{true, INFINITY, 0}));

TEST(Texture, TexelsWrapWhenTiledAndAreZeroOutsideOtherwise)
{
    const auto flat = two_by_one(false);
    EXPECT_EQ(flat->texel(1, 0, 0), 1.0);
    EXPECT_EQ(flat->texel(2, 0, 0), 0.0);
    EXPECT_EQ(flat->texel(-1, 0, 0), 0.0);
    const auto tiled = two_by_one(true);
    EXPECT_EQ(tiled->texel(-1, 0, 0), 1.0);
    // Each axis wraps by its own size: 3 mod 2 is column 1, while 5 and -7 both wrap to 0 on axes
    // of size 1.
    EXPECT_EQ(tiled->texel(3, 5, -7), 1.0);
}

TEST(Texture, AVolumeTextureIsTrilinearAndAFlatOneBilinear)
{
    auto cube = quill::make_ref<quill::AMFTexture>(1, 2, 2, 2, "grayscale", false);
    cube->data = std::string(8, '\0');
    cube->data[7] = '\xff';  // texel (1, 1, 1)
    // Halfway along three axes each of the eight corners weighs 1/8, and only the last byte, at
    // index 1 + 2 + 4, is not zero.
    EXPECT_DOUBLE_EQ(cube->sample(0.5, 0.5, 0.5), 1.0 / 8);
    EXPECT_DOUBLE_EQ(cube->sample(1, 1, 1), 1.0);
    auto square = quill::make_ref<quill::AMFTexture>(1, 2, 2, 1, "grayscale", false);
    square->data = std::string("\x00\x00\x00\xff", 4);
    EXPECT_DOUBLE_EQ(square->sample(0.5, 0.5, 0.9), 0.25);  // w plays no part
}

TEST(Texture, ATiledTextureWithoutTexelsIsRefusedAndUnfilledDataReadsZero)
{
    EXPECT_THROW(quill::make_ref<quill::AMFTexture>(1, 0, 4, 1, "grayscale", true), quill::ValueError);
    EXPECT_THROW(quill::make_ref<quill::AMFTexture>(1, 4, 4, 0, "grayscale", true), quill::ValueError);
    // A negative size is refused even untiled, whereas the zero sizes just below are accepted as
    // long as nothing has to wrap.
    EXPECT_THROW(quill::make_ref<quill::AMFTexture>(1, -1, 4, 1, "grayscale", false), quill::ValueError);
    auto empty = quill::make_ref<quill::AMFTexture>(1, 0, 0, 0, "grayscale", false);
    EXPECT_EQ(empty->sample(0.5, 0.5, 0.5), 0.0);
    auto unfilled = quill::make_ref<quill::AMFTexture>(1, 4, 4, 1, "grayscale", true);
    EXPECT_EQ(unfilled->sample(0.3, 0.6, 0), 0.0);
    unfilled->tiled = true;
    unfilled->width = 0;  // the fields are open: sampling still never divides by zero
    EXPECT_EQ(unfilled->sample(0.3, 0.6, 0), 0.0);
}

TEST(Texture, ACopyOwnsItsTexels)
{
    const auto source = two_by_one(false);
    quill::AMFTexture copy(*source);
    copy.data[1] = '\0';
    EXPECT_EQ(source->texel(1, 0, 0), 1.0);
    EXPECT_EQ(copy.type, "grayscale");
    EXPECT_EQ(copy.id, 3);
}

}  // namespace
