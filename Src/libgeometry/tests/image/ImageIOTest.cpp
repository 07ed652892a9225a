/*
 * Drives the ImageIO queue against an in-memory back end that records the paths it is asked to
 * read and write. Entries are queued by path or with an image, Read or Write then runs over the
 * queue, and the outcome is available both as one overall flag and per entry by index. The last
 * test covers the conversion between UTF-8 and wide paths.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ImageTestUtil.h"
#include "image/Image.h"
#include "image/ImageIO.h"

namespace {

using xgm::Image;
using xgm::ImageIO;

struct ImageIOFixture : public ::testing::Test
{
    ImageIOFixture() : pFiles(std::make_shared<imgtest::FakeImageFiles>())
    {
        pFiles->m_Files["a.png"] = Image(2, 3, 4);
        io.SetImplementation(pFiles);
    }

    // Shared with io, so a test can inspect the recorded calls or add failures after the back end
    // has been installed.
    std::shared_ptr<imgtest::FakeImageFiles> pFiles;
    ImageIO io;
};

TEST_F(ImageIOFixture, EmptyQueuesSucceed)
{
    EXPECT_TRUE(io.Read());
    EXPECT_TRUE(io.Write());
    EXPECT_TRUE(pFiles->m_vReads.empty());
    EXPECT_TRUE(pFiles->m_vWrites.empty());
}

TEST_F(ImageIOFixture, ReadTriesEveryEntryAndKeepsEachResult)
{
    io.AddFile(L"missing.png");
    io.AddFile(L"a.png");
    EXPECT_FALSE(io.GetResult(0));
    // One failed entry makes the overall result false, but the entries after it are still read.
    EXPECT_FALSE(io.Read());
    EXPECT_EQ(pFiles->m_vReads, (std::vector<std::string>{"missing.png", "a.png"}));
    EXPECT_FALSE(io.GetResult(0));
    EXPECT_TRUE(io.GetResult(1));
    // The failed entry keeps the new empty four-channel image it was given.
    ASSERT_NE(io.GetImage(0), nullptr);
    EXPECT_EQ(io.GetImage(0)->Width(), 0u);
    EXPECT_EQ(io.GetImage(0)->Height(), 0u);
    EXPECT_EQ(io.GetImage(0)->Channels(), 4u);
    EXPECT_EQ(io.GetImage(1)->Height(), 3u);
    // An index past the end of the queue yields null and false.
    EXPECT_EQ(io.GetImage(2), nullptr);
    EXPECT_FALSE(io.GetResult(2));
}

TEST_F(ImageIOFixture, ReadFillsAQueuedImageTheCallerShares)
{
    auto pImage = std::make_shared<Image>(1, 1, 1);
    io.AddImage(pImage, L"a.png");
    EXPECT_TRUE(io.Read());
    // Reading fills the queued object in place: the pointer is unchanged, while the 1 by 1 image
    // has taken on the width 2 of a.png.
    EXPECT_EQ(io.GetImage(0), pImage);
    EXPECT_EQ(pImage->Width(), 2u);
}

TEST_F(ImageIOFixture, WriteWithoutAnImageFailsWithoutCallingTheBackEnd)
{
    io.AddImage(nullptr, L"none.png");
    io.AddImage(std::make_shared<Image>(1, 1, 4), L"out.png");
    pFiles->m_FailingWrites.insert("bad.png");
    io.AddImage(std::make_shared<Image>(1, 1, 4), L"bad.png");
    EXPECT_FALSE(io.Write());
    // The entry with the null image never reaches the back end, whereas bad.png does and fails
    // there.
    EXPECT_EQ(pFiles->m_vWrites, (std::vector<std::string>{"out.png", "bad.png"}));
    EXPECT_FALSE(io.GetResult(0));
    EXPECT_TRUE(io.GetResult(1));
    EXPECT_FALSE(io.GetResult(2));
    io.Clear();
    EXPECT_EQ(io.GetCount(), 0u);
    // Clear leaves an empty queue, which succeeds again in spite of the earlier failures.
    EXPECT_TRUE(io.Write());
}

TEST(ImageIOTest, WithoutABackEndEveryEntryFails)
{
    ImageIO io;
    io.AddFile(L"a.png");
    io.AddImage(std::make_shared<Image>(1, 1, 4), L"b.png");
    EXPECT_FALSE(io.Read());
    EXPECT_FALSE(io.Write());
}

TEST(ImageIOTest, PathsConvertBetweenUTF8AndWide)
{
    struct Case
    {
        std::string sNarrow;
        std::wstring sWide;
    };
    // The second case holds sequences of two, three and four bytes. Where wchar_t has 16 bits, the
    // last character takes two wide units.
    const Case cases[] = {
        {"plain/a.png", L"plain/a.png"},
        {"caf\xC3\xA9/\xE2\x82\xAC\xF0\x9F\x98\x80.png", L"caf\u00E9/\u20AC\U0001F600.png"},
        {"", L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(xgm::UTF8ToWidePath(c.sNarrow), c.sWide) << c.sNarrow;
        EXPECT_EQ(xgm::WidePathToUTF8(c.sWide), c.sNarrow) << c.sNarrow;
    }
    // Malformed input becomes replacement characters, never more input.
    const std::wstring sBad = xgm::UTF8ToWidePath("a\xC3");
    EXPECT_EQ(sBad, (std::wstring{L'a', wchar_t(0xFFFD)}));
    // An overlong three-byte sequence collapses into a single replacement character, and the x
    // after it survives.
    EXPECT_EQ(xgm::UTF8ToWidePath("\xE0\x80\x80x"), (std::wstring{wchar_t(0xFFFD), L'x'}));
    EXPECT_EQ(xgm::UTF8ToWidePath("\xFF"), (std::wstring{wchar_t(0xFFFD)}));
    // A lone surrogate has no UTF-8 form, so the three bytes of U+FFFD come out instead.
    EXPECT_EQ(xgm::WidePathToUTF8(std::wstring{wchar_t(0xD800)}), "\xEF\xBF\xBD");
}

}  // namespace
