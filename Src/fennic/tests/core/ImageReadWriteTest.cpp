// Image files through Qt: channel order and orientation of what is read and
// written, files that are missing, empty, cut short or no picture at all,
// and a full disk, which leaves the earlier file as it was.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QStringList>

#include <array>
#include <memory>
#include <string>

#include "FennicTestUtil.h"
#include "FullDisk.h"
#include "core/ImageReadWrite.h"
#include "image/Image.h"
#include "platform/DebugOutput.h"

namespace {

std::wstring WidePath(const QString& sPath)
{
    return sPath.toStdWString();
}

// The images folder is made on demand, and mkpath also succeeds when it is already there. Folders
// named inside pName are not made, so "no_such_folder/picture.png" gives a path whose folder is
// missing.
QString TestFile(const char* pName)
{
    const QString sFolder = fc::test::TemporaryRoot() + QStringLiteral("/images");
    QDir().mkpath(sFolder);
    return sFolder + QLatin1Char('/') + QString::fromLatin1(pName);
}

// The CRC that closes every PNG chunk (over its type and data).
uint32_t PngCrc(const char* pData, int nLength)
{
    // The register starts as all ones and is inverted at the end, as PNG requires, so a length of
    // 0 gives 0.
    uint32_t nCrc = 0xFFFFFFFFu;
    for (int i = 0; i < nLength; ++i) {
        // Where char is signed, a byte above 0x7F would otherwise be sign-extended and disturb the
        // upper 24 bits of the register.
        nCrc ^= static_cast<unsigned char>(pData[i]);
        for (int k = 0; k < 8; ++k) {
            // 0u minus the low bit is a mask: all ones if the bit is 1, zero if it is 0. The
            // polynomial is thus applied only when a one bit is shifted out, without a branch.
            nCrc = (nCrc >> 1) ^ (0xEDB88320u & (0u - (nCrc & 1u)));
        }
    }
    return ~nCrc;
}

// typeAndData must start with the four-letter chunk type. The length field leaves those four bytes
// out while the CRC covers them: the 17 bytes of an IHDR chunk are announced as 13.
void AppendChunk(QByteArray& file, const QByteArray& typeAndData)
{
    const uint32_t nLength = static_cast<uint32_t>(typeAndData.size() - 4);
    const uint32_t nCrc = PngCrc(typeAndData.constData(), typeAndData.size());
    for (uint32_t n : {nLength}) {
        // PNG numbers are big-endian, so the highest byte goes first: 13 is written as 00 00 00
        // 0D.
        for (int shift = 24; shift >= 0; shift -= 8) {
            file.append(static_cast<char>((n >> shift) & 0xFF));
        }
    }
    file.append(typeAndData);
    for (int shift = 24; shift >= 0; shift -= 8) {
        file.append(static_cast<char>((nCrc >> shift) & 0xFF));
    }
}

// A PNG file whose header claims the given size, followed by a few bytes of
// pixel data.
QByteArray PngClaiming(uint32_t nWidth, uint32_t nHeight)
{
    QByteArray header("IHDR");
    for (uint32_t n : {nWidth, nHeight}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            header.append(static_cast<char>((n >> shift) & 0xFF));
        }
    }
    // The explicit length is needed because the bytes contain zeros; without it the text would end
    // after the second byte and the header would be too short.
    header.append("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA
    QByteArray file("\x89PNG\r\n\x1a\n", 8);
    AppendChunk(file, header);
    // sizeof minus 1 keeps the embedded zeros and drops only the terminator, which leaves the type
    // and nine bytes of data.
    static const char idat[] = "IDAT\x78\x9c\x63\x00\x00\x00\x01\x00\x01";
    AppendChunk(file, QByteArray(idat, sizeof(idat) - 1));
    AppendChunk(file, QByteArray("IEND"));
    return file;
}

// A 3 x 2 picture whose top-left pixel is red, top-right green, bottom-left
// half-transparent blue, the rest white.
QImage Picture()
{
    QImage picture(3, 2, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so the fill has to come before the three single pixels
    // are set.
    picture.fill(Qt::white);
    picture.setPixel(0, 0, qRgba(255, 0, 0, 255));
    picture.setPixel(2, 0, qRgba(0, 255, 0, 255));
    picture.setPixel(0, 1, qRgba(0, 0, 255, 128));
    return picture;
}

// Reads four bytes, so the image must have four channels and x, y must lie inside it. Row 0 is the
// bottom one. As ints, the values show up as numbers when a comparison fails.
std::array<int, 4> PixelOf(const xgm::Image& image, uint32_t x, uint32_t y)
{
    const unsigned char* p = image.GetPixel(x, y);
    return {p[0], p[1], p[2], p[3]};
}

TEST(ImageReadWriteTest, ARedPixelReadsAsRGBAWithTheBottomRowFirst)
{
    const QString sPath = TestFile("picture.png");
    ASSERT_TRUE(Picture().save(sPath));
    xgm::QtImageReadWriteImpl io;
    xgm::Image image;
    ASSERT_TRUE(io.Read(WidePath(sPath), &image));
    ASSERT_EQ(image.Width(), 3u);
    ASSERT_EQ(image.Height(), 2u);
    ASSERT_EQ(image.Channels(), 4u);
    // Row 1 is the picture's top row.
    EXPECT_EQ(PixelOf(image, 0, 1), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(PixelOf(image, 2, 1), (std::array<int, 4>{0, 255, 0, 255}));
    // The picture's y becomes height - 1 - y in the image: the blue pixel at y = 1 of two rows is
    // found in row 0.
    EXPECT_EQ(PixelOf(image, 0, 0), (std::array<int, 4>{0, 0, 255, 128}));
    EXPECT_EQ(PixelOf(image, 1, 0), (std::array<int, 4>{255, 255, 255, 255}));
}

TEST(ImageReadWriteTest, AWrittenImageReadsBackTheSameWayUp)
{
    struct Case
    {
        const char* pName;
        bool bLossless;
    };
    // For the BMP copy the colours of opaque pixels are compared, but not the half-transparent
    // pixel.
    for (const Case& c : {Case{"round.png", true}, Case{"round.bmp", false}}) {
        const QString sPath = TestFile(c.pName);
        ASSERT_TRUE(Picture().save(sPath));
        xgm::QtImageReadWriteImpl io;
        xgm::Image image;
        ASSERT_TRUE(io.Read(WidePath(sPath), &image)) << c.pName;
        const QString sCopy = TestFile((std::string("copy_") + c.pName).c_str());
        ASSERT_TRUE(io.Write(WidePath(sCopy), &image)) << c.pName;

        // The copy is opened by QImage itself. If Read and Write both got the row order wrong, the
        // two flips would cancel out in a comparison made through io alone.
        const QImage copy(sCopy);
        ASSERT_EQ(copy.size(), QSize(3, 2));
        EXPECT_EQ(copy.pixel(0, 0), qRgba(255, 0, 0, 255)) << c.pName;
        EXPECT_EQ(copy.pixel(2, 0), qRgba(0, 255, 0, 255)) << c.pName;
        if (c.bLossless) {
            EXPECT_EQ(copy.pixel(0, 1), qRgba(0, 0, 255, 128));
        }
        xgm::Image again;
        ASSERT_TRUE(io.Read(WidePath(sCopy), &again));
        EXPECT_EQ(PixelOf(again, 0, 1), PixelOf(image, 0, 1));
    }
}

TEST(ImageReadWriteTest, UnreadableFilesAnswerFalseAndLeaveTheImageAsItWas)
{
    QByteArray png;
    {
        const QString sPath = TestFile("whole.png");
        ASSERT_TRUE(Picture().scaled(40, 40).save(sPath));
        QFile file(sPath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        png = file.readAll();
    }
    struct Case
    {
        const char* pName;
        QByteArray bytes;
        const char* pMessage;
    };
    // The headers of the last two are well formed but claim too much: 100000 x 100000 is ten
    // thousand million pixels, more than 32 bits can count. 20000 x 2 is just 40000 pixels, as
    // many as 200 x 200 has, yet must be refused with the same message.
    const Case cases[] = {
        {"empty.png", QByteArray(), "failed to load file"},
        {"cut.png", png.left(png.size() / 2), "failed to load file"},
        {"text.png", QByteArray("this is not a picture\n"), "failed to load file"},
        {"huge.png", PngClaiming(100000, 100000), "more than an image may have"},
        {"wide.png", PngClaiming(20000, 2), "more than an image may have"},
    };
    xgm::QtImageReadWriteImpl io;
    for (const Case& c : cases) {
        const QString sPath = TestFile(c.pName);
        QFile file(sPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();

        // An opaque green 2 x 1 image stands in the target beforehand; its width and a pixel are
        // looked at again after the refusal, so a Read that resizes or clears before it fails is
        // noticed.
        xgm::Image image(2, 1, 4);
        image.Fill(Wm4::Vector4f(0.0f, 1.0f, 0.0f, 1.0f));
        // A fresh capture for each case keeps the message of one file from satisfying the check of
        // the next.
        xgm::DebugOutputCapture debug;
        EXPECT_FALSE(io.Read(WidePath(sPath), &image)) << c.pName;
        EXPECT_NE(debug.Text().find(c.pMessage), std::string::npos) << c.pName << ": " << debug.Text();
        EXPECT_EQ(image.Width(), 2u);
        EXPECT_EQ(PixelOf(image, 1, 0), (std::array<int, 4>{0, 255, 0, 255}));
    }

    xgm::Image image(1, 1, 4);
    xgm::DebugOutputCapture debug;
    EXPECT_FALSE(io.Read(WidePath(TestFile("missing.png")), &image));
    EXPECT_NE(debug.Text().find("does not exist"), std::string::npos);
}

TEST(ImageReadWriteTest, WritesThatCannotBeMadeFailWithoutTouchingTheFile)
{
    const QString sExisting = TestFile("keep.png");
    ASSERT_TRUE(Picture().save(sExisting));
    // The lambda's QFile is closed on return, so no handle is open on the file while the writes
    // below are tried.
    const QByteArray before = [&] {
        QFile file(sExisting);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();

    xgm::QtImageReadWriteImpl io;
    // The path is a good one here, so each of these three refusals is due to the image: wrong
    // channel count, no pixels, or no image at all.
    xgm::Image threeChannels(2, 2, 3);
    xgm::Image empty(0, 0, 4);
    EXPECT_FALSE(io.Write(WidePath(sExisting), &threeChannels));
    EXPECT_FALSE(io.Write(WidePath(sExisting), &empty));
    EXPECT_FALSE(io.Write(WidePath(sExisting), nullptr));

    // Now the image is fine and the target is at fault: a suffix that names no picture format,
    // then a folder that does not exist.
    xgm::Image rgba(2, 2, 4);
    EXPECT_FALSE(io.Write(WidePath(TestFile("picture.unknownformat")), &rgba));
    EXPECT_FALSE(QFile::exists(TestFile("picture.unknownformat")));
    EXPECT_FALSE(io.Write(WidePath(TestFile("no_such_folder/picture.png")), &rgba));

    QFile file(sExisting);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

// An image written again on a full disk (none free, or less than the new
// picture takes): the write fails and the earlier file is there byte for
// byte, nothing beside it.
TEST(ImageReadWriteTest, AFullDiskKeepsTheEarlierFile)
{
    testsupport::FullDisk disk(TestFile("disk").toStdString());
    if (!disk.Mounted()) {
        GTEST_SKIP() << disk.Why();
    }
    const QString sFolder = QString::fromStdString(disk.Folder());
    const QString sPath = sFolder + QStringLiteral("/texture.png");
    xgm::QtImageReadWriteImpl io;
    // Noise does not compress: the new picture takes some 9 kB, more than
    // the room left and little enough to be written in one piece at the end.
    xgm::Image noise(48, 48, 4);
    // The fixed start value gives the same noise on every run; the first byte is 2745024 >> 16 =
    // 41. The upper bits are taken because the low bits of such a generator repeat after short
    // periods.
    uint32_t nState = 1;
    for (unsigned char& byte : noise.Bytes()) {
        nState = nState * 214013u + 2531011u;
        byte = static_cast<unsigned char>(nState >> 16);
    }
    for (const int nFree : {0, 8}) {
        SCOPED_TRACE(std::to_string(nFree) + " kB free");
        // The round before left the disk full, so it is emptied first. The earlier file must be
        // saved and read back before Fill takes the room away.
        disk.Empty();
        ASSERT_TRUE(Picture().save(sPath));
        QFile earlier(sPath);
        ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
        const QByteArray before = earlier.readAll();
        earlier.close();
        ASSERT_TRUE(disk.Fill(nFree));
        EXPECT_FALSE(io.Write(WidePath(sPath), &noise));
        QFile after(sPath);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), before);
        // Hidden files are counted too, so a temporary file left by the failed write would make
        // three, even under a name with a leading dot.
        EXPECT_EQ(QDir(sFolder).entryList(QDir::Files | QDir::Hidden).size(), 2) << "the file and the filler";
    }
}

}  // namespace
