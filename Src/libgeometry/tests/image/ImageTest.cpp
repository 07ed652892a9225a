/*
 * Pins down the pixel arithmetic of Image: how colours become bytes, how blend modes combine them,
 * which pixels each drawing call touches, and how resizing, channel edits, sub-image copies,
 * sampling and blurring treat their edges. The drawing tests mostly use an image and colour that
 * add one per write, so a pixel's value is the number of times it was drawn. That exposes double
 * writes, which would matter for additive blending, as well as missing pixels. Other tests use
 * bytes computed from position, so that a misplaced pixel or channel can be recognised.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ImageTestUtil.h"
#include "base/DebugAssert.h"
#include "image/Image.h"
#include "platform/DebugOutput.h"

namespace {

using imgtest::MakeImage;
using imgtest::PixelBytes;
using xgm::Image;
using Color = Wm4::Vector4f;

// ---- Colours and blending ---------------------------------------------------------------

struct ByteCase
{
    float fValue;
    unsigned nByte;
};

TEST(ImageColorTest, ComponentsBecomeTruncatedClampedBytes)
{
    // A component is multiplied by 255 and truncated, not rounded: 0.999 gives 254.7 and so 254,
    // and 0.5 gives 127. Clamping has to come before the conversion to an integer, because
    // converting an out-of-range float such as 1e30 is undefined in C++. NaN counts as 0.
    const ByteCase cases[] = {{0.999f, 254},  {1.0f, 255}, {1.5f, 255}, {-0.2f, 0}, {0.5f, 127},
                              {0.0f, 0},      {1e30f, 255}, {-1e30f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const ByteCase& c : cases) {
        Image image(1, 1, 1);
        image.Fill(Color(c.fValue, 0, 0, 0));
        EXPECT_EQ(image.Bytes()[0], c.nByte) << "value " << c.fValue;
    }
}

TEST(ImageColorTest, ChannelsTakeTheComponentOfTheirIndexUpToAlpha)
{
    Image image(1, 1, 4);
    image.Fill(Color(0.2f, 0.4f, 0.6f, 0.8f));
    EXPECT_EQ(PixelBytes(image, 0, 0), (std::vector<unsigned>{51, 102, 153, 204}));
    Image wide(1, 1, 2);
    wide.ExpandChannels(6, 0);
    // A colour has four components but this image has six channels; channels 3, 4 and 5 share the
    // last component, 0.8 x 255 = 204.
    wide.Fill(Color(0.2f, 0.4f, 0.6f, 0.8f));
    EXPECT_EQ(PixelBytes(wide, 0, 0), (std::vector<unsigned>{51, 102, 153, 204, 204, 204}));
}

TEST(ImageColorTest, FillWithAlphaOnlyWritesOnlyTheLastChannel)
{
    Image image = MakeImage(2, 2, 4, [](uint32_t, uint32_t, uint32_t c) { return 10 + c; });
    // The flag limits the fill to the last channel, so 10, 11 and 12 stay and alpha becomes 127.
    image.Fill(Color(1, 1, 1, 0.5f), true);
    for (uint32_t y = 0; y < 2; ++y) {
        for (uint32_t x = 0; x < 2; ++x) {
            EXPECT_EQ(PixelBytes(image, x, y), (std::vector<unsigned>{10, 11, 12, 127}));
        }
    }
}

struct BlendCase
{
    const char* pName;
    // A plain integer, not an enumeration, so the table can also hold a mode that does not exist.
    int32_t nMode;
    std::vector<unsigned> before;
    Color vColor;
    float fWeight;
    std::vector<unsigned> after;
};

TEST(ImageBlendTest, SetPixelCombinesByBlendMode)
{
    // Adding works on bytes and clamps: 200 + 127 becomes 255. More-opaque mode scales the whole
    // colour by the weight first and then compares alpha as a byte, strictly: 0.5 gives 127, which
    // does not beat 127, while 1 at weight 0.5 gives 127, beats 100 and stores 127 in every
    // channel.
    const BlendCase cases[] = {
        {"replace ignores the weight", Image::BlendReplace, {10, 20, 30, 40}, Color(0.5f, 0.25f, 1, 0), 0.3f,
         {127, 63, 255, 0}},
        {"add clamps above 255", Image::BlendAdd, {200, 200, 200, 200}, Color(0.5f, 0.5f, 0.5f, 0.5f), 1.0f,
         {255, 255, 255, 255}},
        {"add to zero", Image::BlendAdd, {0, 0, 0, 0}, Color(0.5f, 0.5f, 0.5f, 0.5f), 1.0f, {127, 127, 127, 127}},
        {"add scales by the weight", Image::BlendAdd, {0, 10, 0, 0}, Color(1, 0, 0, 0), 0.5f, {127, 10, 0, 0}},
        {"more opaque: equal alpha keeps", Image::BlendMoreOpaque, {1, 2, 3, 127}, Color(1, 1, 1, 0.5f), 1.0f,
         {1, 2, 3, 127}},
        {"more opaque: greater alpha replaces", Image::BlendMoreOpaque, {1, 2, 3, 127}, Color(1, 0.5f, 0, 0.6f), 1.0f,
         {255, 127, 0, 153}},
        {"more opaque: weighted", Image::BlendMoreOpaque, {1, 2, 3, 100}, Color(1, 1, 1, 1), 0.5f,
         {127, 127, 127, 127}},
        {"unknown mode changes nothing", 7, {1, 2, 3, 4}, Color(1, 1, 1, 1), 1.0f, {1, 2, 3, 4}},
    };
    for (const BlendCase& c : cases) {
        Image image(1, 1, 4);
        for (size_t i = 0; i < 4; ++i) {
            // The starting bytes are written directly, because SetPixel would already blend them.
            image.Bytes()[i] = static_cast<unsigned char>(c.before[i]);
        }
        image.SetBlendMode(c.nMode);
        image.SetPixel(0, 0, c.vColor, c.fWeight);
        EXPECT_EQ(PixelBytes(image, 0, 0), c.after) << c.pName;
    }
}

TEST(ImageBlendTest, MoreOpaqueLeavesImagesWithoutAlphaAlone)
{
    Image image(1, 1, 3);
    image.SetBlendMode(Image::BlendMoreOpaque);
    // Without a fourth channel there is no alpha to compare, so this mode writes nothing rather
    // than replacing.
    image.SetPixel(0, 0, Color(1, 1, 1, 1));
    EXPECT_EQ(PixelBytes(image, 0, 0), (std::vector<unsigned>{0, 0, 0}));
}

TEST(ImageBlendTest, SetPixelOutsideTheImageChangesNothing)
{
    // Negative coordinates arrive as huge unsigned values, -1 as 4294967295. The pair (4, 0) needs
    // a test on x itself: its flat index 4 lies inside the image and would hit pixel (0, 1).
    const int32_t coords[][2] = {{4, 0}, {0, 3}, {-1, 0}, {0, -1}, {-1, -1}};
    for (const auto& xy : coords) {
        Image image(4, 3, 4);
        image.SetPixel(static_cast<uint32_t>(xy[0]), static_cast<uint32_t>(xy[1]), Color(1, 1, 1, 1));
        EXPECT_EQ(imgtest::CountNonZeroPixels(image), 0u) << xy[0] << ", " << xy[1];
    }
}

// ---- Circles, spans, rectangles, lines ----------------------------------------------------

TEST(ImageDrawTest, DrawCircleDrawsTheMidpointCircleOnce)
{
    Image image = imgtest::CountingImage(11, 11);
    // The radius 2.5 rounds down to 2, which is why the outermost points lie at 3 and 7 around the
    // centre 5.
    image.DrawCircle(5.0f, 5.0f, 2.5f, imgtest::CountOne());
    // Four points on the axes and eight off them. The octants share points, and a circle that
    // mirrored blindly would draw some of these twice.
    const std::set<std::pair<uint32_t, uint32_t>> expected = {{5, 3}, {5, 7}, {3, 5}, {7, 5}, {4, 3}, {6, 3},
                                                              {4, 7}, {6, 7}, {3, 4}, {3, 6}, {7, 4}, {7, 6}};
    EXPECT_EQ(imgtest::PixelsWithCount(image, 1), expected);
    EXPECT_EQ(imgtest::CountNonZeroPixels(image), 12u);
}

struct CircleCase
{
    const char* pName;
    float fCX, fCY, fRadius;
    bool bFill;
    // Pixels listed here are checked for their count; others are covered only through nPixels, the
    // total number of pixels touched.
    std::vector<std::pair<std::pair<uint32_t, uint32_t>, unsigned>> counts;  // pixel -> times drawn
    size_t nPixels;
};

TEST(ImageDrawTest, CircleRoundingAndDegenerateRadii)
{
    // At radius 0 the four axis points fall together on the centre, hence four writes, and a disc
    // writes that row twice. Halves round down for negative values too: a centre x of -0.5 becomes
    // -1, so with radius 1 only the rightmost point (0, 2) is inside. Rounding to 0 would bring
    // three points into view.
    const CircleCase cases[] = {
        {"radius 0.4 is the centre, drawn four times", 5.0f, 5.0f, 0.4f, false, {{{5, 5}, 4}}, 1},
        {"disc of radius 0 draws its centre twice", 5.0f, 5.0f, 0.0f, true, {{{5, 5}, 2}}, 1},
        {"negative radius draws nothing", 5.0f, 5.0f, -2.0f, true, {}, 0},
        {"negative circle draws nothing", 5.0f, 5.0f, -2.0f, false, {}, 0},
        {"a half rounds down", 4.5f, 5.5f, 0.0f, false, {{{4, 5}, 4}}, 1},
        {"above a half rounds up", 4.51f, 5.6f, 0.0f, false, {{{5, 6}, 4}}, 1},
        {"negative half rounds down", -0.5f, 2.0f, 1.0f, false, {{{0, 2}, 1}}, 1},
    };
    for (const CircleCase& c : cases) {
        Image image = imgtest::CountingImage(11, 11);
        if (c.bFill) {
            image.FillCircle(c.fCX, c.fCY, c.fRadius, imgtest::CountOne());
        } else {
            image.DrawCircle(c.fCX, c.fCY, c.fRadius, imgtest::CountOne());
        }
        EXPECT_EQ(imgtest::CountNonZeroPixels(image), c.nPixels) << c.pName;
        for (const auto& entry : c.counts) {
            EXPECT_EQ(image.GetPixel(entry.first.first, entry.first.second)[0], entry.second) << c.pName;
        }
    }
}

TEST(ImageDrawTest, FillCircleCoversEveryRowOnce)
{
    Image image = imgtest::CountingImage(15, 15);
    image.FillCircle(7.0f, 7.0f, 3.0f, imgtest::CountOne());
    // Half widths of the radius-3 midpoint circle by row offset: 3, 3, 2, 1.
    const int32_t halfWidths[] = {3, 3, 2, 1};
    // The loop goes one row beyond the disc on each side. There the half width is -1, which no
    // distance can satisfy, so those rows must be empty. At row offset 3 the half width 1 expects
    // x 6 to 8.
    for (int32_t dy = -4; dy <= 4; ++dy) {
        for (int32_t x = 0; x < 15; ++x) {
            const int32_t nHalf = std::abs(dy) <= 3 ? halfWidths[std::abs(dy)] : -1;
            const unsigned nExpected = std::abs(x - 7) <= nHalf ? 1 : 0;
            EXPECT_EQ(image.GetPixel(static_cast<uint32_t>(x), static_cast<uint32_t>(7 + dy))[0], nExpected)
                << "x " << x << " dy " << dy;
        }
    }
}

TEST(ImageDrawTest, CirclesClipToTheImage)
{
    Image image = imgtest::CountingImage(4, 4);
    image.FillCircle(0.0f, 0.0f, 2.0f, imgtest::CountOne());
    // The image's farthest pixel is about 4.2 away from (3, 3), so an outline of radius 6 misses
    // it entirely.
    image.DrawCircle(3.0f, 3.0f, 6.0f, imgtest::CountOne());
    // A far-off centre and a NaN centre have to be survived without adding to the count at (0, 0),
    // which comes from the first disc.
    image.FillCircleSmooth(-1e9f, 1e9f, 5.0f, imgtest::CountOne());
    image.FillCircle(std::numeric_limits<float>::quiet_NaN(), 1.0f, 1.0f, imgtest::CountOne());
    EXPECT_EQ(image.GetPixel(0, 0)[0], 1u);
    EXPECT_EQ(image.GetPixel(3, 3)[0], 0u);
}

struct SmoothCase
{
    int32_t nMode;
    float fRadius;
    uint32_t x;
    unsigned nByte;
};

TEST(ImageDrawTest, SmoothDiscWeightsItsRim)
{
    // Centre (10, 10); pixels along the row through the centre.
    const SmoothCase cases[] = {
        {Image::BlendAdd, 4.0f, 12, 255},       // well inside
        {Image::BlendAdd, 4.0f, 13, 255},       // one pixel inside the circle: last rim entry
        {Image::BlendAdd, 4.0f, 14, 127},       // on the circle: weight 0.5
        {Image::BlendAdd, 4.0f, 15, 0},         // one pixel outside: not drawn
        {Image::BlendAdd, 3.5f, 14, 28},        // half a pixel outside: weight 0.11
        {Image::BlendReplace, 4.0f, 14, 255},   // replace ignores the weight
        {Image::BlendReplace, 4.0f, 15, 0},
    };
    // On a black image in add mode the byte is the weight times 255, truncated: 0.5 gives 127 and
    // 0.11 gives 28. The falloff is not linear; a straight line from 0.5 on the circle to 0 one
    // pixel outside would give 0.25, or 63, at half a pixel.
    for (const SmoothCase& c : cases) {
        Image image(21, 21, 4);
        image.SetBlendMode(c.nMode);
        image.FillCircleSmooth(10.0f, 10.0f, c.fRadius, Color(1, 1, 1, 1));
        EXPECT_EQ(image.GetPixel(c.x, 10)[0], c.nByte) << "mode " << c.nMode << " r " << c.fRadius << " x " << c.x;
    }
}

TEST(ImageDrawTest, SpansAreInclusiveAndClipped)
{
    Image image = imgtest::CountingImage(6, 2);
    // The arguments are first x, last x and row. The last x is drawn, and both ends are clipped:
    // -3 to 2 leaves pixels 0 to 2, and 5 to 100 leaves pixel 5.
    image.DrawSpan(-3, 2, 0, imgtest::CountOne());
    image.DrawSpan(4, 3, 1, imgtest::CountOne());    // empty
    image.DrawSpan(5, 100, 1, imgtest::CountOne());
    image.DrawSpan(0, 5, -1, imgtest::CountOne());   // row outside
    const std::set<std::pair<uint32_t, uint32_t>> expected = {{0, 0}, {1, 0}, {2, 0}, {5, 1}};
    EXPECT_EQ(imgtest::PixelsWithCount(image, 1), expected);
    EXPECT_EQ(imgtest::CountNonZeroPixels(image), 4u);
}

TEST(ImageDrawTest, FillRectCoversHalfOpenRangesAndIgnoresTheBlendMode)
{
    Image image(4, 4, 1);
    image.SetBlendMode(Image::BlendAdd);
    // The arguments are left, top, right and bottom, with right and bottom excluded. Columns 2 to
    // 4 are cut to 2 and 3 by the image width, and rows are 1 and 2.
    image.FillRect(2, 1, 5, 3, Color(0.5f, 0, 0, 0));
    const std::set<std::pair<uint32_t, uint32_t>> expected = {{2, 1}, {3, 1}, {2, 2}, {3, 2}};
    EXPECT_EQ(imgtest::PixelsWithCount(image, 127), expected);
    EXPECT_EQ(imgtest::CountNonZeroPixels(image), 4u);

    // Rectangles with negative corners fall outside; the empty rectangle too.
    Image other(4, 4, 1);
    // Unlike a span, a rectangle that starts at -1 is not trimmed to 0; it draws nothing at all,
    // although columns 0 and 1 lie within it.
    other.FillRect(Wm4::AxisAlignedBox2i(-1, 2, 0, 2), Color(1, 1, 1, 1));
    // An inverted box like this one stands for an empty region and must not be taken for a huge
    // one.
    other.FillRect(Wm4::AxisAlignedBox2i(2147483647, -2147483647, 2147483647, -2147483647), Color(1, 1, 1, 1));
    EXPECT_EQ(imgtest::CountNonZeroPixels(other), 0u);
}

TEST(ImageDrawTest, ThickLineFillsItsQuadOnFourChannelImagesOnly)
{
    Image image(8, 5, 4);
    // Width 2 around the line y = 2 gives a quad from x 1 to 6 and y 1 to 3, which covers pixel
    // columns 1 to 5 and rows 1 and 2, ten pixels in all.
    image.DrawThickLine(1.0f, 2.0f, 6.0f, 2.0f, Color(1, 1, 1, 1), 2.0f);
    std::set<std::pair<uint32_t, uint32_t>> expected;
    for (uint32_t y = 1; y <= 2; ++y) {
        for (uint32_t x = 1; x <= 5; ++x) {
            expected.insert({x, y});
        }
    }
    EXPECT_EQ(imgtest::PixelsWithCount(image, 255), expected);
    EXPECT_EQ(imgtest::CountNonZeroPixels(image), expected.size());

    Image rgb(8, 5, 3);
    rgb.DrawThickLine(1.0f, 2.0f, 6.0f, 2.0f, Color(1, 1, 1, 1), 2.0f);
    EXPECT_EQ(imgtest::CountNonZeroPixels(rgb), 0u);

    // Weight 0.5 shows in add mode; a zero-length line draws nothing.
    Image added(8, 5, 4);
    added.SetBlendMode(Image::BlendAdd);
    // The quad reaches from x 1 to 3, so columns 1 and 2 are drawn and column 3 is not. On black,
    // weight 0.5 adds 127.
    added.DrawThickLine(2.0f, 0.0f, 2.0f, 5.0f, Color(1, 1, 1, 1), 2.0f);
    EXPECT_EQ(added.GetPixel(1, 3)[0], 127u);
    EXPECT_EQ(added.GetPixel(2, 3)[0], 127u);
    EXPECT_EQ(added.GetPixel(3, 3)[0], 0u);
    Image point(8, 5, 4);
    // A line without length has no direction from which to build a quad, whatever its thickness.
    point.DrawThickLine(3.0f, 3.0f, 3.0f, 3.0f, Color(1, 1, 1, 1), 4.0f);
    EXPECT_EQ(imgtest::CountNonZeroPixels(point), 0u);
}

// ---- Sizes, channels, sub-images -----------------------------------------------------------

TEST(ImageSizeTest, SizesMemoryAndResizeKeepByteIndices)
{
    Image image(2, 2, 4);
    // The pixels take 2 x 2 x 4 = 16 bytes and a fixed 16 is added, the same 16 an empty image
    // reports below.
    EXPECT_EQ(image.GetMemorySize(), 32u);
    EXPECT_EQ(image.Bytes().size(), 16u);
    image.Bytes()[5] = 9;
    // Resizing keeps bytes at their flat index and does not move pixels to their old coordinates.
    // With the width going from 2 to 3, byte 8 changes from pixel (0, 1) to pixel (2, 0). Bytes
    // added at the end are zero.
    image.SetSize(3, 2, 4);
    EXPECT_EQ(image.Bytes().size(), 24u);
    EXPECT_EQ(image.Bytes()[5], 9u);
    EXPECT_EQ(image.Bytes()[23], 0u);
    EXPECT_EQ(Image().GetMemorySize(), 16u);
}

struct ExpandCase
{
    uint32_t nFrom;
    uint32_t nTo;
    // Not simply a byte value: the rows of the table show that 1 repeats the pixel's channel 0, -1
    // gives 255, and 0x107 is cut to its low byte, 7.
    int32_t nFill;
    std::vector<unsigned> firstPixel;
    std::vector<unsigned> lastPixel;
};

TEST(ImageChannelTest, ExpandChannelsKeepsEveryPixelsBytes)
{
    const ExpandCase cases[] = {
        {3, 4, 1, {0, 1, 2, 0}, {15, 16, 17, 15}},
        {3, 4, -1, {0, 1, 2, 255}, {15, 16, 17, 255}},
        {3, 5, 0x107, {0, 1, 2, 7, 7}, {15, 16, 17, 7, 7}},
        {4, 3, 1, {0, 1, 2, 3}, {20, 21, 22, 23}},
        {4, 4, 1, {0, 1, 2, 3}, {20, 21, 22, 23}},
    };
    for (const ExpandCase& c : cases) {
        const uint32_t nFrom = c.nFrom;
        // Each byte holds its own flat index before the expansion. The last pixel of a
        // three-channel image therefore starts at 5 x 3 = 15, and any byte left in the wrong place
        // is visible.
        Image image = MakeImage(3, 2, nFrom, [&](uint32_t x, uint32_t y, uint32_t ch) { return (x + 3 * y) * nFrom + ch; });
        image.ExpandChannels(c.nTo, c.nFill);
        // Channels are never dropped: asking for fewer than the image has leaves it unchanged.
        const uint32_t nExpected = std::max(c.nFrom, c.nTo);
        ASSERT_EQ(image.Channels(), nExpected);
        ASSERT_EQ(image.Bytes().size(), 6u * nExpected);
        EXPECT_EQ(PixelBytes(image, 0, 0), c.firstPixel) << c.nFrom << " -> " << c.nTo;
        EXPECT_EQ(PixelBytes(image, 2, 1), c.lastPixel) << c.nFrom << " -> " << c.nTo;
    }
}

TEST(ImageChannelTest, SwizzleCopyAndInvert)
{
    // Pixel (1, 0), the one checked below, holds 11, 12, 13, 14.
    auto Sample = [] { return MakeImage(2, 1, 4, [](uint32_t x, uint32_t, uint32_t c) { return 10 * x + c + 1; }); };
    Image swizzled = Sample();
    swizzled.SwizzleChannels(Image::ChannelOrderBGRA);
    EXPECT_EQ(PixelBytes(swizzled, 1, 0), (std::vector<unsigned>{13, 12, 11, 14}));
    Image toAll = Sample();
    toAll.CopyChannelToAll(2);
    EXPECT_EQ(PixelBytes(toAll, 1, 0), (std::vector<unsigned>{13, 13, 13, 13}));
    Image copied = Sample();
    // The source channel comes first, then the destination: channel 3 is written to channel 0,
    // giving 14.
    copied.CopyChannel(3, 0);
    copied.CopyChannel(9, 0);  // no such channel: nothing
    EXPECT_EQ(PixelBytes(copied, 1, 0), (std::vector<unsigned>{14, 12, 13, 14}));
    Image inverted = Sample();
    // With four channels alpha is kept, so 11 becomes 244 but 14 stays. The two-channel image
    // below has no alpha, and both of its channels are inverted.
    inverted.Invert();
    EXPECT_EQ(PixelBytes(inverted, 1, 0), (std::vector<unsigned>{244, 243, 242, 14}));
    Image gray = MakeImage(1, 1, 2, [](uint32_t, uint32_t, uint32_t c) { return c + 5; });
    gray.Invert();
    EXPECT_EQ(PixelBytes(gray, 0, 0), (std::vector<unsigned>{250, 249}));
}

TEST(ImageChannelTest, FlipSwapsMirroredRowsAndColumns)
{
    auto RowImage = [](uint32_t w, uint32_t h) {
        // The second channel is 100 higher, so a flip that mirrored bytes rather than whole pixels
        // would swap the two values.
        return MakeImage(w, h, 2, [](uint32_t x, uint32_t y, uint32_t c) { return 10 * y + x + 100 * c; });
    };
    Image oneRow = RowImage(3, 1);
    const std::vector<unsigned char> before = oneRow.Bytes();
    // The first flag mirrors columns and the second rows; a single row is its own mirror image.
    oneRow.Flip(false, true);
    EXPECT_EQ(oneRow.Bytes(), before);

    Image threeRows = RowImage(2, 3);
    // With an odd number of rows the middle one stays in place while rows 0 and 2 change places.
    threeRows.Flip(false, true);
    EXPECT_EQ(PixelBytes(threeRows, 1, 0), (std::vector<unsigned>{21, 121}));
    EXPECT_EQ(PixelBytes(threeRows, 1, 1), (std::vector<unsigned>{11, 111}));
    EXPECT_EQ(PixelBytes(threeRows, 1, 2), (std::vector<unsigned>{1, 101}));

    Image columns = RowImage(3, 2);
    columns.Flip(true, false);
    EXPECT_EQ(PixelBytes(columns, 0, 1), (std::vector<unsigned>{12, 112}));
    EXPECT_EQ(PixelBytes(columns, 1, 1), (std::vector<unsigned>{11, 111}));
    EXPECT_EQ(PixelBytes(columns, 2, 1), (std::vector<unsigned>{10, 110}));
}

struct InitCase
{
    const char* pName;
    // Also sets the source size, since the test builds a 2 x 2 buffer with this many bytes per
    // pixel.
    uint32_t nSourceChannels;
    const uint32_t* pOrder;
    bool bAddAlpha;
    uint32_t nChannels;
    std::vector<unsigned> pixel;  // first pixel of a source whose bytes are 1, 2, 3, ...
};

TEST(ImageBufferTest, InitializeFromBufferPlacesChannelsAndAlpha)
{
    // Asking for alpha adds a channel of 255 after the source's channels, unless the source
    // already has four; then its own alpha is kept. So two channels become three, and BGRA input
    // stays at four.
    const InitCase cases[] = {
        {"rgb gains opaque alpha", 3, Image::ChannelOrderRGBA, true, 4, {1, 2, 3, 255}},
        {"rgb stays rgb", 3, Image::ChannelOrderRGBA, false, 3, {1, 2, 3}},
        {"bgra swaps red and blue", 4, Image::ChannelOrderBGRA, false, 4, {3, 2, 1, 4}},
        {"bgra with alpha asked keeps the source alpha", 4, Image::ChannelOrderBGRA, true, 4, {3, 2, 1, 4}},
        {"bgr swaps red and blue", 3, Image::ChannelOrderBGRA, false, 3, {3, 2, 1}},
        {"two channels gain alpha", 2, Image::ChannelOrderRGBA, true, 3, {1, 2, 255}},
        {"one channel gains alpha", 1, Image::ChannelOrderRGBA, true, 2, {1, 255}},
    };
    for (const InitCase& c : cases) {
        std::vector<unsigned char> source(2 * 2 * c.nSourceChannels);
        for (size_t i = 0; i < source.size(); ++i) {
            source[i] = static_cast<unsigned char>(i + 1);
        }
        // Starts with another size and channel count to show that nothing of the old image
        // survives.
        Image image(7, 7, 1);
        image.InitializeFromBuffer(2, 2, c.nSourceChannels, source.data(), c.pOrder, c.bAddAlpha);
        ASSERT_EQ(image.Channels(), c.nChannels) << c.pName;
        ASSERT_EQ(image.Bytes().size(), 4u * c.nChannels) << c.pName;
        EXPECT_EQ(PixelBytes(image, 0, 0), c.pixel) << c.pName;
    }
}

TEST(ImageBufferTest, InitializeFromBufferTakesARectangleOfAWiderSource)
{
    // A 4 x 3 one-byte source whose bytes are 10 * row + column.
    std::vector<unsigned char> source(12);
    for (uint32_t y = 0; y < 3; ++y) {
        for (uint32_t x = 0; x < 4; ++x) {
            source[y * 4 + x] = static_cast<unsigned char>(10 * y + x);
        }
    }
    Image image;
    // The first argument is the width of the source row, needed to step between rows. The
    // rectangle follows as x 1, y 1, width 3 and height 2, so the first byte is 10 x 1 + 1 = 11.
    image.InitializeFromBuffer(4, 1, source.data(), 1, 1, 3, 2, Image::ChannelOrderRGBA, false);
    ASSERT_EQ(image.Width(), 3u);
    ASSERT_EQ(image.Height(), 2u);
    EXPECT_EQ(image.Bytes(), (std::vector<unsigned char>{11, 12, 13, 21, 22, 23}));
}

TEST(ImageBufferTest, SubImagesCopyOnlyTheOverlap)
{
    const Image source = MakeImage(4, 4, 1, [](uint32_t x, uint32_t y, uint32_t) { return 1 + 10 * y + x; });
    Image out;
    // The result has the size of the box, not of the overlap. Columns 4 and 5 lie outside the
    // source and come out as zero, while column 2 of row 1 gives 1 + 10 + 2 = 13.
    source.GetSubImage(out, Wm4::AxisAlignedBox2i(2, 6, 1, 3));
    ASSERT_EQ(out.Width(), 4u);
    ASSERT_EQ(out.Height(), 2u);
    EXPECT_EQ(out.Bytes(), (std::vector<unsigned char>{13, 14, 0, 0, 23, 24, 0, 0}));

    Image target(3, 3, 1);
    target.SetSubImage(source, 1, 2);  // only the block's top-left 2 x 1 pixels land
    EXPECT_EQ(target.Bytes(), (std::vector<unsigned char>{0, 0, 0, 0, 0, 0, 0, 1, 2}));

    Image self = source;
    // Source and result are the same object, so the pixels must be read before the result is
    // resized.
    self.GetSubImage(self, 1, 1, 2, 2);
    EXPECT_EQ(self.Bytes(), (std::vector<unsigned char>{12, 13, 22, 23}));
}

TEST(ImageBufferTest, MismatchedBlocksAreReportedAndNotCopied)
{
    struct Case
    {
        std::vector<unsigned char> block;
        uint32_t nChannels;
        const char* pText;
    };
    // The first block has 7 bytes where 2 x 2 x 2 = 8 are needed. The second has a length that
    // fits its own channel count, but the image has two channels, so the other check must catch
    // it.
    const Case cases[] = {
        {std::vector<unsigned char>(7, 9), 2, "nWidth*nHeight*nChannels == vBuffer.size()"},
        {std::vector<unsigned char>(4, 9), 1, "Channels() == nChannels"},
    };
    for (const Case& c : cases) {
        Image image(4, 4, 2);
        // Created anew for each case, so that text reported for one mismatch cannot satisfy the
        // search for the next.
        xgm::DebugOutputCapture capture;
        image.SetSubImage(c.block, c.nChannels, 0, 0, 2, 2);
        EXPECT_NE(capture.Text().find(std::string("lgASSERT FAILED - [")), std::string::npos);
        EXPECT_NE(capture.Text().find(c.pText), std::string::npos) << capture.Text();
        EXPECT_EQ(imgtest::CountNonZeroPixels(image), 0u);
    }
}

// ---- Sampling and filtering ---------------------------------------------------------------

TEST(ImageSampleTest, BilinearAndNearest)
{
    const Image image = MakeImage(2, 2, 1, [](uint32_t x, uint32_t y, uint32_t) { return std::vector<unsigned>{0, 100, 200, 255}[x + 2 * y]; });
    struct Case
    {
        float x, y, fBilinear, fNearest;
    };
    const Case cases[] = {
        {0.5f, 0.5f, 138.75f, 0.0f},
        {0.6f, 0.4f, 0.6f * 0.6f * 100 + 0.4f * 0.4f * 200 + 0.6f * 0.4f * 255, 100.0f},
        {0.0f, 0.0f, 0.0f, 0.0f},
        {0.2f, 0.9f, 0.8f * 0.1f * 0 + 0.2f * 0.1f * 100 + 0.8f * 0.9f * 200 + 0.2f * 0.9f * 255, 200.0f},
        // Outside the valid range: clamped to the border.
        {-5.0f, 10.0f, 200.0f, 200.0f},
        {std::numeric_limits<float>::quiet_NaN(), 1e30f, 200.0f, 200.0f},
    };
    // Pixels lie at whole coordinates, so (0.5, 0.5) is the plain average, 555 / 4 = 138.75.
    // Nearest rounds a half down and takes pixel (0, 0). A NaN x acts as 0 and a y of 1e30 is
    // clamped to 1, which gives pixel (0, 1) with 200.
    for (const Case& c : cases) {
        // Starts at a value no sample can have, so a call that wrote nothing would be noticed.
        float fValue = -1.0f;
        image.SampleBilinear(c.x, c.y, &fValue);
        EXPECT_NEAR(fValue, c.fBilinear, 1e-3f) << c.x << ", " << c.y;
        image.SampleNearest(c.x, c.y, &fValue);
        EXPECT_EQ(fValue, c.fNearest) << c.x << ", " << c.y;
    }
}

TEST(ImageSampleTest, BoxBlurAveragesInPlace)
{
    // One row, channel 0 = 0, 30, 60. Replaced pixels feed later windows:
    // 15, (15 + 30 + 60) / 3 = 35, (35 + 60) / 2 = 47.
    Image image(3, 1, 3);
    image.GetPixel(1, 0)[0] = 30;
    image.GetPixel(2, 0)[0] = 60;
    // Windows are cut at the borders and divided by the pixels they really hold, and the quotient
    // is truncated: 95 / 2 = 47.5 becomes 47. A blur reading from an untouched copy would end in
    // (30 + 60) / 2 = 45.
    image.BoxBlur(1);
    EXPECT_EQ(image.GetPixel(0, 0)[0], 15u);
    EXPECT_EQ(image.GetPixel(1, 0)[0], 35u);
    EXPECT_EQ(image.GetPixel(2, 0)[0], 47u);
}

TEST(ImageSampleTest, BoxBlurChannelsAndSkippedImages)
{
    // 3 x 3 images whose centre alone holds 90 in every byte; the corner
    // (0, 0) is visited first, with a window of four pixels.
    struct Case
    {
        uint32_t nChannels;
        std::vector<unsigned> corner;
        std::vector<unsigned> centre;
    };
    // The corner's window holds four pixels, one of them 90, and 90 / 4 = 22.5 is truncated to 22.
    const Case cases[] = {
        {1, {0}, {90}},                                // fewer than three channels: untouched
        {2, {0, 0}, {90, 90}},
        {3, {22, 22, 22}, {}},
        {4, {22, 22, 22, 22}, {}},
        {5, {22, 22, 22, 0, 0}, {}},                   // channels past alpha are not touched
    };
    for (const Case& c : cases) {
        Image image(3, 3, c.nChannels);
        for (uint32_t ch = 0; ch < c.nChannels; ++ch) {
            image.GetPixel(1, 1)[ch] = 90;
        }
        image.BoxBlur(1);
        EXPECT_EQ(PixelBytes(image, 0, 0), c.corner) << c.nChannels;
        // An empty list means the centre is not checked; by the time it is visited its window
        // already contains blurred neighbours.
        if (!c.centre.empty()) {
            EXPECT_EQ(PixelBytes(image, 1, 1), c.centre) << c.nChannels;
        }
    }
    // An image without rows has no pixels to average, and the blur has to leave its empty buffer
    // alone.
    Image noRows(3, 0, 4);
    noRows.BoxBlur(2);
    EXPECT_TRUE(noRows.Bytes().empty());
}

}  // namespace
