/*
 * Exercises the packer that places rectangular blocks in a shared image, and the change records
 * that redo and undo edits to an image's pixels. Blocks are filled with a single value, so a byte
 * read back tells which block wrote it. A packer needs an image bound before anything fits;
 * inserts then write into that image and grow two regions, one for what is packed and one for what
 * changed since the last reset. A change record is filled once and then applied forward with true
 * or backward with false.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ImageTestUtil.h"
#include "base/DebugAssert.h"
#include "image/Image.h"
#include "image/ImageChange.h"
#include "image/ImagePacker.h"
#include "platform/DebugOutput.h"

namespace {

using imgtest::MakeImage;
using xgm::Image;
using xgm::ImageChange;
using xgm::ImagePacker;
using xgm::PackedRect;
using Box = Wm4::AxisAlignedBox2i;

bool SameBox(const Box& a, const Box& b)
{
    return a.Min[0] == b.Min[0] && a.Min[1] == b.Min[1] && a.Max[0] == b.Max[0] && a.Max[1] == b.Max[1];
}

// Rectangles are half-open, so blocks that merely touch do not overlap: x 0 with width 4 against x
// 4 fails the test 4 < 4.
bool Overlap(const PackedRect& a, const PackedRect& b)
{
    return a.x < b.x + b.nWidth && b.x < a.x + a.nWidth && a.y < b.y + b.nHeight && b.y < a.y + a.nHeight;
}

Image Block(uint32_t w, uint32_t h, unsigned nValue)
{
    return MakeImage(w, h, 4, [=](uint32_t, uint32_t, uint32_t) { return nValue; });
}

TEST(ImagePackerTest, NewPackerHasNothing)
{
    ImagePacker packer;
    EXPECT_EQ(packer.GetImage(), nullptr);
    EXPECT_TRUE(SameBox(packer.GetPackedRegion(), ImagePacker::EmptyRect()));
    // The empty rectangle is inverted, with its minimum above its maximum. Taking min and max
    // against it therefore yields the first real rectangle unchanged, with no special case for an
    // empty region.
    EXPECT_EQ(ImagePacker::EmptyRect().Min[0], 2147483647);
    EXPECT_EQ(ImagePacker::EmptyRect().Max[1], -2147483647);
    // With no image bound even a single pixel is refused, and Insert reports that by returning
    // false.
    EXPECT_FALSE(packer.CanFit(1, 1));
    PackedRect rect;
    const Image block = Block(1, 1, 5);
    EXPECT_FALSE(packer.Insert(1, 1, block.Bytes(), 4, rect));
}

TEST(ImagePackerTest, BlocksLandWithoutOverlapAndCopyTheirPixels)
{
    auto pAtlas = std::make_shared<Image>(8, 8, 4);
    ImagePacker packer;
    packer.SetImage(pAtlas);
    const uint32_t sizes[][2] = {{4, 4}, {4, 2}, {2, 2}, {4, 4}, {2, 2}, {2, 2}};
    std::vector<PackedRect> placed;
    for (size_t i = 0; i < 6; ++i) {
        // Values start at 1 because the atlas starts at zero; a pixel that was never copied cannot
        // pass for block 0.
        const Image block = Block(sizes[i][0], sizes[i][1], static_cast<unsigned>(i + 1));
        ASSERT_TRUE(packer.CanFit(sizes[i][0], sizes[i][1])) << i;
        PackedRect rect;
        ASSERT_TRUE(packer.Insert(block.Width(), block.Height(), block.Bytes(), 4, rect)) << i;
        EXPECT_EQ(rect.nWidth, static_cast<int32_t>(sizes[i][0]));
        EXPECT_EQ(rect.nHeight, static_cast<int32_t>(sizes[i][1]));
        EXPECT_GE(rect.x, 0);
        EXPECT_GE(rect.y, 0);
        EXPECT_LE(rect.x + rect.nWidth, 8);
        EXPECT_LE(rect.y + rect.nHeight, 8);
        for (const PackedRect& other : placed) {
            EXPECT_FALSE(Overlap(rect, other)) << i;
        }
        placed.push_back(rect);
    }
    // 52 of 64 pixels are taken: no large block fits any more.
    EXPECT_FALSE(packer.CanFit(4, 4));
    // The pixels are read back after the last insert, so a later block that wrote over an earlier
    // one would show here.
    for (size_t i = 0; i < placed.size(); ++i) {
        const PackedRect& r = placed[i];
        for (int32_t y = r.y; y < r.y + r.nHeight; ++y) {
            for (int32_t x = r.x; x < r.x + r.nWidth; ++x) {
                EXPECT_EQ(pAtlas->GetPixel(uint32_t(x), uint32_t(y))[0], i + 1);
            }
        }
    }
    Box vUnion = ImagePacker::EmptyRect();
    for (const PackedRect& r : placed) {
        vUnion.Min[0] = std::min(vUnion.Min[0], r.x);
        vUnion.Min[1] = std::min(vUnion.Min[1], r.y);
        vUnion.Max[0] = std::max(vUnion.Max[0], r.x + r.nWidth);
        vUnion.Max[1] = std::max(vUnion.Max[1], r.y + r.nHeight);
    }
    EXPECT_TRUE(SameBox(packer.GetPackedRegion(), vUnion));
    // Nothing has reset the changed region since the image was bound, so it must equal the packed
    // region.
    EXPECT_TRUE(SameBox(packer.GetChangedRegion(), vUnion));
}

TEST(ImagePackerTest, RefusedBlocksChangeNothing)
{
    auto pAtlas = std::make_shared<Image>(4, 4, 4);
    ImagePacker packer;
    packer.SetImage(pAtlas);
    struct Case
    {
        const char* pName;
        uint32_t w, h, nChannels;
        size_t nBytes;
    };
    // Each row breaks one condition and keeps the others valid. For example 5 x 1 x 4 is exactly
    // the 20 bytes given, so the width alone can refuse it, while 2 x 2 x 4 needs 16 bytes and
    // gets 15.
    const Case cases[] = {
        {"too wide", 5, 1, 4, 20},
        {"too tall", 1, 5, 4, 20},
        {"other channel count", 2, 2, 3, 12},
        {"bytes do not match", 2, 2, 4, 15},
        {"empty block", 0, 2, 4, 0},
    };
    for (const Case& c : cases) {
        PackedRect rect;
        // The bytes are 9 so that even a partly copied block would leave non-zero pixels behind.
        EXPECT_FALSE(packer.Insert(c.w, c.h, std::vector<unsigned char>(c.nBytes, 9), c.nChannels, rect)) << c.pName;
    }
    EXPECT_EQ(imgtest::CountNonZeroPixels(*pAtlas), 0u);
    EXPECT_TRUE(SameBox(packer.GetPackedRegion(), ImagePacker::EmptyRect()));
    // The full 4 x 4 must still fit; space reserved before a refusal and not given back would fail
    // here.
    EXPECT_TRUE(packer.CanFit(4, 4));
}

TEST(ImagePackerTest, ChangedRegionResetsAndClonesStartWithoutOne)
{
    auto pAtlas = std::make_shared<Image>(8, 8, 4);
    ImagePacker packer;
    packer.SetImage(pAtlas);
    PackedRect first;
    PackedRect second;
    const Image a = Block(4, 4, 1);
    ASSERT_TRUE(packer.Insert(4, 4, a.Bytes(), 4, first));
    packer.ResetChangedRegion();
    EXPECT_TRUE(SameBox(packer.GetChangedRegion(), ImagePacker::EmptyRect()));
    const Image b = Block(2, 2, 2);
    ASSERT_TRUE(packer.Insert(2, 2, b.Bytes(), 4, second));
    // After the reset the region covers the second block alone. The box constructor takes minimum
    // x, maximum x, minimum y, maximum y, not two corner points.
    EXPECT_TRUE(SameBox(packer.GetChangedRegion(), Box(second.x, second.x + 2, second.y, second.y + 2)));

    // The pixels are copied before cloning, so the clone is bound to an image of its own and later
    // inserts into one do not reach the other.
    auto pCopy = std::make_shared<Image>(*pAtlas);
    std::shared_ptr<ImagePacker> pClone = packer.Clone(pCopy);
    EXPECT_EQ(pClone->GetImage(), pCopy);
    EXPECT_TRUE(SameBox(pClone->GetPackedRegion(), packer.GetPackedRegion()));
    EXPECT_TRUE(SameBox(pClone->GetChangedRegion(), ImagePacker::EmptyRect()));
    // Both place the next block alike, each into its own image.
    PackedRect fromOriginal;
    PackedRect fromClone;
    const Image c = Block(2, 2, 3);
    // Equal positions show that the clone carries over the layout of free space and not just the
    // region boxes.
    ASSERT_TRUE(packer.Insert(2, 2, c.Bytes(), 4, fromOriginal));
    ASSERT_TRUE(pClone->Insert(2, 2, c.Bytes(), 4, fromClone));
    EXPECT_EQ(fromOriginal.x, fromClone.x);
    EXPECT_EQ(fromOriginal.y, fromClone.y);
    EXPECT_FALSE(Overlap(fromClone, first));
    EXPECT_FALSE(Overlap(fromClone, second));
    EXPECT_EQ(pCopy->GetPixel(uint32_t(fromClone.x), uint32_t(fromClone.y))[0], 3u);

    // Binding another image frees it whole.
    packer.SetImage(std::make_shared<Image>(8, 8, 4));
    EXPECT_TRUE(packer.CanFit(8, 8));
    EXPECT_TRUE(SameBox(packer.GetPackedRegion(), ImagePacker::EmptyRect()));
}

// ---- Image changes ----------------------------------------------------------------------

Image Numbered(uint32_t w, uint32_t h)
{
    // The last channel is raised by 100 to tell alpha from colour: pixel (0, 3) is 1 + 30 + 0 = 31
    // with alpha 131.
    return MakeImage(w, h, 4, [](uint32_t x, uint32_t y, uint32_t c) { return 1 + 10 * y + x + 100 * (c == 3); });
}

TEST(ImageChangeTest, InsertedPixelsAreRedoneAndPaintedOverOnUndo)
{
    ImageChange change;
    const Image pixels = Block(2, 2, 200);
    // The box spans x 1 to 2 and y 2 to 3. The colour is what undo paints there, since an
    // insertion record holds no pixels from before the insertion.
    change.SetInserted(pixels, Box(1, 3, 2, 4), Wm4::Vector4f(0, 0, 0, 1));
    EXPECT_EQ(change.GetMemorySize(), 16u + 32u + 147u);

    Image target = Numbered(4, 4);
    change.Apply(target, false);
    for (uint32_t y = 0; y < 4; ++y) {
        for (uint32_t x = 0; x < 4; ++x) {
            const bool bInside = x >= 1 && x < 3 && y >= 2;
            const std::vector<unsigned> expected =
                bInside ? std::vector<unsigned>{0, 0, 0, 255} : imgtest::PixelBytes(Numbered(4, 4), x, y);
            EXPECT_EQ(imgtest::PixelBytes(target, x, y), expected) << x << ", " << y;
        }
    }
    change.Apply(target, true);
    EXPECT_EQ(imgtest::PixelBytes(target, 2, 3), (std::vector<unsigned>{200, 200, 200, 200}));
    EXPECT_EQ(imgtest::PixelBytes(target, 0, 3), (std::vector<unsigned>{31, 31, 31, 131}));
}

TEST(ImageChangeTest, RemovedAndReplacedPixels)
{
    const Image before = Numbered(2, 1);
    const Image after = Block(2, 1, 77);
    const Box vRect(1, 3, 1, 2);
    struct Case
    {
        const char* pName;
        bool bReplace;
        unsigned nForward;   // channel 0 at (1, 1) after redo
        unsigned nBackward;  // ... after undo
    };
    const Case cases[] = {{"removed", false, 9, 1}, {"replaced", true, 77, 1}};
    for (const Case& c : cases) {
        ImageChange change;
        if (c.bReplace) {
            change.SetReplaced(before, after, vRect);
        } else {
            // Colour components are truncated to bytes, so a product just below 9 would become 8.
            // The small addition gives about 9.03, which truncates to 9.
            change.SetRemoved(before, vRect, Wm4::Vector4f(9.0f / 255 + 1e-4f, 0, 0, 1));
        }
        Image target(4, 3, 4);
        // The target starts at zero, so undo has to bring the old pixels from the record: 1 at (1,
        // 1) and 2 at (2, 1).
        change.Apply(target, true);
        EXPECT_EQ(target.GetPixel(1, 1)[0], c.nForward) << c.pName;
        change.Apply(target, false);
        EXPECT_EQ(target.GetPixel(1, 1)[0], c.nBackward) << c.pName;
        EXPECT_EQ(target.GetPixel(2, 1)[0], 2u) << c.pName;
    }
}

TEST(ImageChangeTest, InsertedImageMustMatchItsBox)
{
    xgm::DebugOutputCapture capture;
    ImageChange change;
    // The image is 2 x 2 but the box is 3 wide and 2 high. The capture has to exist before this
    // call to catch the assertion text.
    change.SetInserted(Block(2, 2, 1), Box(0, 3, 0, 2), Wm4::Vector4f(0, 0, 0, 1));
    EXPECT_NE(capture.Text().find("imInserted.Width() == (vRect.Max[0]-vRect.Min[0]) && imInserted.Height() == "
                                  "(vRect.Max[1]-vRect.Min[1])"),
              std::string::npos)
        << capture.Text();
}

}  // namespace
