#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ImageTestUtil.h"
#include "base/BinarySerializer.h"
#include "base/DebugAssert.h"
#include "image/Image.h"

namespace {

using imgtest::MakeImage;
using xgm::BinarySerializer;
using xgm::Image;

// A null compressor gives the raw form. Because blend mode, sizes and pixels all end up in these
// bytes, comparing two results compares whole images.
std::vector<unsigned char> StoredBytes(const Image& image, xgm::ICompressor* pCompressor = nullptr)
{
    BinarySerializer s;
    EXPECT_TRUE(image.Store(s, pCompressor));
    return s.GetBuffer();
}

Image Sample()
{
    // The 24 bytes all differ, running from 0 to 40 + 20 + 3 = 63, so any swapped or shifted byte
    // shows.
    Image image = MakeImage(3, 2, 4, [](uint32_t x, uint32_t y, uint32_t c) { return 40 * y + 10 * x + c; });
    image.SetBlendMode(Image::BlendMoreOpaque);
    return image;
}

void ExpectSameImage(const Image& a, const Image& b)
{
    EXPECT_EQ(a.Width(), b.Width());
    EXPECT_EQ(a.Height(), b.Height());
    EXPECT_EQ(a.Channels(), b.Channels());
    EXPECT_EQ(a.GetBlendMode(), b.GetBlendMode());
    EXPECT_EQ(a.Bytes(), b.Bytes());
}

class ImageStoreTest : public ::testing::TestWithParam<int>
{
protected:
    // The break mode outlives a test, so TearDown puts it back to 0 for the tests that run
    // afterwards.
    void SetUp() override { lgSetBreakMode(GetParam()); }
    void TearDown() override { lgSetBreakMode(0); }
};

TEST_P(ImageStoreTest, RawRoundTripIsByteExact)
{
    const Image image = Sample();
    const std::vector<unsigned char> bytes = StoredBytes(image);
    // "Image 01.10" with its NUL, three sizes, the blend mode, the flag, the block.
    ASSERT_EQ(bytes.size(), 4u + 12 + 12 + 4 + 1 + 4 + 24);
    // Four bytes come ahead of the text, and the range stops before the NUL at offset 15.
    EXPECT_EQ(std::string(bytes.begin() + 4, bytes.begin() + 15), "Image 01.10");
    BinarySerializer s;
    ASSERT_TRUE(s.SetBuffer(bytes));
    // The target starts with another size and channel count, so Restore has to replace these too.
    Image restored(9, 9, 1);
    ASSERT_TRUE(restored.Restore(s, nullptr));
    EXPECT_EQ(s.GetCursor(), s.GetSize());
    ExpectSameImage(restored, image);
    EXPECT_EQ(StoredBytes(restored), bytes);
}

TEST_P(ImageStoreTest, CompressorIsAskedAndUsedOnlyWhenItSupportsTheFormat)
{
    struct Case
    {
        bool bSupports;
        bool bEncodes;
        bool bCompressed;
    };
    // The pixels are stored compressed when the compressor both supports the format and encodes
    // successfully; if either fails, Store still succeeds and writes the raw block.
    const Case cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
    for (const Case& c : cases) {
        imgtest::ReversingCompressor compressor(c.bSupports, c.bEncodes);
        const Image image = Sample();
        BinarySerializer s;
        ASSERT_TRUE(image.Store(s, &compressor));
        EXPECT_EQ(compressor.m_nCompressCalls, 1);  // asked whenever a compressor is given
        // Offset 32 is the compressed flag: 4 + 12 for the version text, 12 for three sizes and 4
        // for the blend mode.
        EXPECT_EQ(s.GetBuffer()[32] != 0, c.bCompressed);

        // Restored with the same compressor, the image comes back either way.
        Image restored;
        ASSERT_TRUE(restored.Restore(s, &compressor));
        EXPECT_EQ(s.GetCursor(), s.GetSize());
        ExpectSameImage(restored, image);
        EXPECT_EQ(compressor.m_nDecompressCalls, c.bCompressed ? 1 : 0);
    }
}

TEST_P(ImageStoreTest, UndecodablePixelsGiveARedImageAndTheStreamGoesOn)
{
    imgtest::ReversingCompressor compressor;
    BinarySerializer s;
    ASSERT_TRUE(Sample().Store(s, &compressor));
    // The number behind the image acts as a marker. It can be read correctly only if Restore
    // consumed exactly the image's own bytes, even though it failed to decode them.
    ASSERT_TRUE(s.WriteInt(12345));

    struct Case
    {
        const char* pName;
        xgm::ICompressor* pCompressor;
    };
    imgtest::ReversingCompressor unsupported(false, false);
    const Case cases[] = {{"no compressor", nullptr}, {"format not supported", &unsupported}};
    for (const Case& c : cases) {
        // Each case reads the same stream, so the cursor has to go back to the start first.
        s.Rewind();
        Image restored;
        // False here does not mean an unchanged image: sizes, channels and blend mode come from
        // the stream, and the pixels become opaque red.
        EXPECT_FALSE(restored.Restore(s, c.pCompressor)) << c.pName;
        ASSERT_EQ(restored.Width(), 3u);
        ASSERT_EQ(restored.Height(), 2u);
        ASSERT_EQ(restored.Channels(), 4u);
        EXPECT_EQ(restored.GetBlendMode(), Image::BlendMoreOpaque);
        for (uint32_t y = 0; y < 2; ++y) {
            for (uint32_t x = 0; x < 3; ++x) {
                EXPECT_EQ(imgtest::PixelBytes(restored, x, y), (std::vector<unsigned>{255, 0, 0, 255})) << c.pName;
            }
        }
        int32_t nNext = 0;
        ASSERT_TRUE(s.ReadInt(nNext));
        EXPECT_EQ(nNext, 12345) << c.pName;
    }
}

TEST_P(ImageStoreTest, OlderAndUnknownVersionsReadTheRawBlock)
{
    for (const char* pVersion : {"Image 01.00", "Image 00.01"}) {
        BinarySerializer s;
        s.WriteString(pVersion);
        s.WriteUInt(2);
        s.WriteUInt(1);
        s.WriteUInt(3);
        s.WriteInt(1);
        // In these versions the block follows the blend mode directly. Reading a compressed flag
        // here would swallow the first byte of the block's length and shift everything after it.
        s.WriteVector(std::vector<unsigned char>{1, 2, 3, 4, 5, 6});
        Image restored;
        ASSERT_TRUE(restored.Restore(s, nullptr)) << pVersion;
        EXPECT_EQ(s.GetCursor(), s.GetSize());
        EXPECT_EQ(restored.Channels(), 3u);
        EXPECT_EQ(restored.GetBlendMode(), Image::BlendAdd);
        EXPECT_EQ(restored.Bytes(), (std::vector<unsigned char>{1, 2, 3, 4, 5, 6}));
    }
}

// Damaged stored forms fail with the image and the cursor as they were.
TEST_P(ImageStoreTest, DamagedFormsAreRefusedWithoutTrace)
{
    const std::vector<unsigned char> good = StoredBytes(Sample());
    std::vector<std::vector<unsigned char>> bad;
    // Every proper prefix of a good form is tried, from no bytes up to one byte short, so the data
    // ends once inside or before each field.
    for (size_t n = 0; n < good.size(); ++n) {
        bad.emplace_back(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
    }
    // Writes the current version's fields up to the flag and leaves the block to the caller, who
    // can then make it disagree with the header.
    auto Header = [](uint32_t w, uint32_t h, uint32_t c, bool bCompressed) {
        BinarySerializer s;
        s.WriteString("Image 01.10");
        s.WriteUInt(w);
        s.WriteUInt(h);
        s.WriteUInt(c);
        s.WriteInt(0);
        s.WriteBool(bCompressed);
        return s;
    };
    {
        // A pixel block shorter and one longer than the picture.
        BinarySerializer s = Header(2, 2, 4, false);
        s.WriteVector(std::vector<unsigned char>(15, 1));
        bad.push_back(s.GetBuffer());
        BinarySerializer t = Header(2, 2, 4, false);
        t.WriteVector(std::vector<unsigned char>(17, 1));
        bad.push_back(t.GetBuffer());
    }
    {
        // Sizes whose product wraps in 32 (and 64) bits onto the block length.
        BinarySerializer s = Header(0x10000, 0x10000, 4, false);
        // The true size is 2^34 bytes, whose low 32 bits are zero. A 32-bit product would match
        // this empty block and accept the picture.
        s.WriteVector(std::vector<unsigned char>{});
        bad.push_back(s.GetBuffer());
        BinarySerializer t = Header(0xFFFFFFFF, 0xFFFFFFFF, 4, false);
        t.WriteVector(std::vector<unsigned char>{1});
        bad.push_back(t.GetBuffer());
        // Pixels of no bytes, and of more than four.
        for (uint32_t nChannels : {0u, 5u}) {
            BinarySerializer u = Header(1, 1, nChannels, false);
            // The block length agrees with the header in both cases, so the channel count itself
            // has to be the reason for refusal.
            u.WriteVector(std::vector<unsigned char>(nChannels, 1));
            bad.push_back(u.GetBuffer());
        }
    }
    {
        // Undecodable pixels of a picture too large to stand in for.
        BinarySerializer s = Header(100000, 100000, 4, true);
        // The compressed form has one more integer between the flag and the block.
        s.WriteInt(1);
        s.WriteVector(std::vector<unsigned char>{1, 2, 3});
        bad.push_back(s.GetBuffer());
        // A block length past the end of the buffer.
        BinarySerializer t = Header(1, 1, 1, false);
        t.WriteUInt(1000);
        // These four bytes are all that follows an announced length of 1000.
        t.WriteUInt(0);
        bad.push_back(t.GetBuffer());
    }
    {
        // A picture that a block this short cannot stand for.
        BinarySerializer s = Header(2048, 2048, 4, true);
        s.WriteInt(1);
        s.WriteVector(std::vector<unsigned char>(3, 0));
        bad.push_back(s.GetBuffer());
    }
    for (size_t i = 0; i < bad.size(); ++i) {
        // Shape and contents differ from the damaged pictures, so a field taken over before the
        // failure was noticed changes the stored bytes compared below.
        Image target = MakeImage(1, 2, 3, [](uint32_t, uint32_t y, uint32_t c) { return 7 + y + c; });
        const std::vector<unsigned char> before = StoredBytes(target);
        BinarySerializer s;
        ASSERT_TRUE(s.SetBuffer(bad[i]));
        EXPECT_EQ(target.RestoreWithStatus(s, nullptr), Image::RestoreStatus::Damaged) << "case " << i;
        EXPECT_EQ(s.GetCursor(), 0u) << "case " << i;
        EXPECT_EQ(StoredBytes(target), before) << "case " << i;
    }
}

// The stored size of undecodable pixels is believed as far as the compressed
// block could hold such a picture (2048 : 1 at most) or the picture is small.
TEST_P(ImageStoreTest, UndecodablePicturesMustFitTheirBlock)
{
    struct Case
    {
        uint32_t nSide;
        size_t nBlock;
        Image::RestoreStatus status;
    };
    const Case cases[] = {
        {512, 1, Image::RestoreStatus::Undecoded},      // 1 MiB: always allowed
        {1024, 2047, Image::RestoreStatus::Damaged},    // 4 MiB needs 2048 bytes
        {1024, 2048, Image::RestoreStatus::Undecoded},
    };
    // The sizes work out as 512 x 512 x 4 = 1048576 bytes, accepted with a single block byte, and
    // 1024 x 1024 x 4 = 4194304, which divided by 2048 needs 2048 block bytes; 2047 is one too
    // few.
    for (const Case& c : cases) {
        BinarySerializer s;
        s.WriteString("Image 01.10");
        s.WriteUInt(c.nSide);
        s.WriteUInt(c.nSide);
        s.WriteUInt(4);
        s.WriteInt(0);
        s.WriteBool(true);
        s.WriteInt(1);
        s.WriteVector(std::vector<unsigned char>(c.nBlock, 0));
        Image image;
        EXPECT_EQ(image.RestoreWithStatus(s, nullptr), c.status) << c.nSide << " " << c.nBlock;
        // A refused picture leaves the default image at width 0 and the cursor at 0, while an
        // undecoded one takes the stored size and consumes the whole buffer.
        const bool bRed = c.status == Image::RestoreStatus::Undecoded;
        EXPECT_EQ(image.Width(), bRed ? c.nSide : 0u);
        EXPECT_EQ(s.GetCursor(), bRed ? s.GetSize() : 0u);
    }
}

// Results have to be the same in both modes, so damaged input must not depend on how assertions
// behave.
INSTANTIATE_TEST_SUITE_P(ImageBreakModes, ImageStoreTest, ::testing::Values(0, 1));

}  // namespace
