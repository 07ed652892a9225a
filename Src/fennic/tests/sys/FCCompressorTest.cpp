// The scene archives' image compressor: exact PNG, close JPEG, alpha kept
// through the archive's image store, and failures answered as failures.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <cstdlib>

#include "SceneGraph/SceneArchive.h"
#include "base/BinarySerializer.h"
#include "image/Image.h"
#include "sys/FCCompressor.h"

namespace {

// 2 x 2 pixels with distinct red and blue, and alpha below 255 when asked.
xgm::Image TestImage(bool bTranslucent)
{
    // Only the alpha of the second and fourth pixels changes: 128 and 0 when translucent, 255
    // otherwise. The fully transparent pixel still has the colour 90, 100, 110, so a byte-for-byte
    // comparison also shows whether colour under zero alpha survives.
    const unsigned char vPixels[16] = {250, 10, 20, 255, 30, 200, 40, static_cast<unsigned char>(bTranslucent ? 128 : 255),
                                       60,  70, 240, 255, 90, 100, 110, static_cast<unsigned char>(bTranslucent ? 0 : 255)};
    xgm::Image image(0, 0, 4);
    image.InitializeFromBuffer(2, 2, 4, vPixels, xgm::Image::ChannelOrderRGBA, false);
    return image;
}

// 8 x 8 pixels of one opaque colour whose red and blue differ (JPEG blurs
// colour between neighbouring pixels, not within a flat block).
xgm::Image FlatImage()
{
    std::vector<unsigned char> vPixels;
    for (int i = 0; i < 64; ++i) {
        vPixels.insert(vPixels.end(), {200, 30, 90, 255});
    }
    xgm::Image image(0, 0, 4);
    image.InitializeFromBuffer(8, 8, 4, vPixels.data(), xgm::Image::ChannelOrderRGBA, false);
    return image;
}

// Bitwise CRC-32 as PNG chunks use it: start with all ones, work from the lowest bit up, invert at
// the end.
uint32_t Crc32(const unsigned char* p, size_t n)
{
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) {
            // The bracket is all ones when the lowest bit is set and zero otherwise, so the
            // polynomial is applied without a branch. For c = 1 the shift gives 0 and the result
            // is 0xEDB88320.
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
    }
    return ~c;
}

TEST(FCCompressorTest, PngComesBackExactlyAndJpegCloseWithoutSwappedChannels)
{
    struct Case
    {
        int32_t nFormat;
        int nTolerance;
        xgm::Image image;
    };
    // PNG must match to the byte, alpha included. JPEG may be off by 6 per byte, yet swapped red
    // and blue would still show: 200 against 90 is a difference of 110.
    const Case cases[] = {{xgm::ICompressor::FormatPNG, 0, TestImage(true)},
                          {xgm::ICompressor::FormatJPEG, 6, FlatImage()}};
    FCCompressor compressor;
    for (const Case& c : cases) {
        const xgm::Image& image = c.image;
        std::vector<unsigned char> vBytes;
        ASSERT_TRUE(compressor.SupportsFormat(c.nFormat));
        ASSERT_TRUE(compressor.CompressImage(image, vBytes, c.nFormat)) << c.nFormat;
        ASSERT_FALSE(vBytes.empty());
        xgm::Image decoded(0, 0, 4);
        ASSERT_TRUE(compressor.DecompressImage(vBytes, c.nFormat, decoded));
        ASSERT_EQ(decoded.Width(), image.Width());
        ASSERT_EQ(decoded.Height(), image.Height());
        // JPEG stores no alpha, but the decoded image must have four channels all the same, and
        // the loop below holds its alpha near 255.
        ASSERT_EQ(decoded.Channels(), 4u);
        for (size_t i = 0; i < image.Bytes().size(); ++i) {
            EXPECT_LE(std::abs(int(decoded.Bytes()[i]) - int(image.Bytes()[i])), c.nTolerance)
                << "format " << c.nFormat << " byte " << i;
        }
    }
}

TEST(FCCompressorTest, FailuresAreAnsweredAsFailures)
{
    FCCompressor compressor;
    const xgm::Image image = TestImage(false);
    std::vector<unsigned char> vBytes;
    EXPECT_FALSE(compressor.SupportsFormat(3));
    EXPECT_FALSE(compressor.CompressImage(image, vBytes, 3));
    // Three channels and an empty picture are both refused, even though the format itself is
    // supported.
    EXPECT_FALSE(compressor.CompressImage(xgm::Image(2, 2, 3), vBytes, xgm::ICompressor::FormatPNG));
    EXPECT_FALSE(compressor.CompressImage(xgm::Image(0, 0, 4), vBytes, xgm::ICompressor::FormatPNG));

    ASSERT_TRUE(compressor.CompressImage(image, vBytes, xgm::ICompressor::FormatPNG));
    // The target is 1 x 1 while the stored picture is 2 x 2, so a failed decode that wrote its
    // result anyway would change the width checked at the end.
    xgm::Image untouched(1, 1, 4);
    EXPECT_FALSE(compressor.DecompressImage(vBytes, 7, untouched));
    EXPECT_FALSE(compressor.DecompressImage(std::vector<unsigned char>{1, 2, 3, 4}, xgm::ICompressor::FormatPNG,
                                            untouched));
    EXPECT_FALSE(compressor.DecompressImage({}, xgm::ICompressor::FormatJPEG, untouched));
    // The first half still begins with the PNG signature, so the refusal has to come from the
    // missing data and not from an unknown start.
    std::vector<unsigned char> vTruncated(vBytes.begin(), vBytes.begin() + vBytes.size() / 2);
    EXPECT_FALSE(compressor.DecompressImage(vTruncated, xgm::ICompressor::FormatPNG, untouched));
    EXPECT_EQ(untouched.Width(), 1u);
}

TEST(FCCompressorTest, APictureClaimingAHugeSizeIsRefusedBeforeDecoding)
{
    // A valid PNG whose header is rewritten to claim 100000 x 100000 pixels.
    FCCompressor compressor;
    std::vector<unsigned char> vBytes;
    ASSERT_TRUE(compressor.CompressImage(TestImage(false), vBytes, xgm::ICompressor::FormatPNG));
    // Width and height are big-endian numbers at bytes 16 and 20, after the 8-byte signature and
    // the header chunk's 4-byte length and 4-byte type. 00 01 86 A0 is 100000.
    for (size_t nOffset : {size_t(16), size_t(20)}) {
        vBytes[nOffset] = 0x00;
        vBytes[nOffset + 1] = 0x01;
        vBytes[nOffset + 2] = 0x86;
        vBytes[nOffset + 3] = 0xA0;
    }
    // The header's checksum, so that the claim itself is what is refused.
    const uint32_t nCrc = Crc32(vBytes.data() + 12, 17);
    // The checksum covers the chunk type and its 13 data bytes, 17 bytes from offset 12, so it is
    // stored at 12 + 17 = 29, highest byte first.
    for (int i = 0; i < 4; ++i) {
        vBytes[29 + i] = static_cast<unsigned char>(nCrc >> (24 - 8 * i));
    }
    xgm::Image decoded(0, 0, 4);
    EXPECT_FALSE(compressor.DecompressImage(vBytes, xgm::ICompressor::FormatPNG, decoded));
}

TEST(FCCompressorTest, ArchivedImagesKeepTheirAlphaAndOpaqueOnesAreJpeg)
{
    std::shared_ptr<fc::SceneArchive> pArchive = CreateSceneArchive();
    ASSERT_NE(pArchive->GetCompressor(), nullptr);
    for (bool bTranslucent : {true, false}) {
        const xgm::Image image = TestImage(bTranslucent);
        xgm::BinarySerializer s;
        ASSERT_TRUE(image.Store(s, pArchive->GetCompressor().get()));
        s.Rewind();
        xgm::Image restored(0, 0, 4);
        ASSERT_EQ(restored.RestoreWithStatus(s, pArchive->GetCompressor().get()), xgm::Image::RestoreStatus::Restored);
        // Only the translucent picture can be compared exactly. The opaque one goes through JPEG,
        // which changes its four different colours, so its width and the first pixel's alpha are
        // checked instead.
        if (bTranslucent) {
            EXPECT_EQ(restored.Bytes(), image.Bytes());
        } else {
            EXPECT_EQ(restored.Width(), 2u);
            EXPECT_EQ(restored.Bytes()[3], 255);
        }
    }
}

}  // namespace
