// Capture images: shared bitmaps, loading and saving by extension with the
// library's result codes, a full disk that leaves the earlier file as it
// was, and base64 PNG text in lines of 64.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <cstdint>
#include <string>

#include "FullDisk.h"
#include "Image.h"
#include "String.h"

namespace {

using Vorlog::Image;
using Vorlog::String;

String Path(const QString& sPath)
{
    return String(reinterpret_cast<const unsigned short*>(sPath.utf16()));
}

QImage* Picture(int nWidth, int nHeight, QRgb colour)
{
    auto* pPicture = new QImage(nWidth, nHeight, QImage::Format_ARGB32);
    pPicture->fill(colour);
    return pPicture;
}

TEST(CaptureImage, CopiesShareTheBitmapUntilTheLastLetsGo)
{
    Image first(Picture(3, 2, 0xFF102030u));
    EXPECT_FALSE(first.isNull());
    EXPECT_EQ(first.width(), 3);
    EXPECT_EQ(first.height(), 2);
    {
        Image second(first);
        Image third;
        third = second;
        EXPECT_EQ(second.asBitmap(), first.asBitmap());
        EXPECT_EQ(first.sharers(), 3u);
    }
    EXPECT_EQ(first.sharers(), 1u);

    const Image fromNothing(nullptr);
    const Image fromEmpty(new QImage);
    EXPECT_TRUE(fromNothing.isNull());
    EXPECT_TRUE(fromEmpty.isNull());
    EXPECT_EQ(fromEmpty.width(), 0);
    EXPECT_EQ(fromEmpty.height(), 0);
}

TEST(CaptureImage, SaveAndLoadGiveTheLibrarysResultCodes)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const Image picture(Picture(4, 4, 0xFF00FF00u));

    struct Case
    {
        const char* sName;
        Vorlog::Error eResult;
    };
    const Case vCases[] = {
        {"a.png", Vorlog::Ok},      {"b.PNG", Vorlog::Ok},   {"c.Png", Vorlog::Ok},
        {"d.jpg", Vorlog::Ok},      {"e.JPEG", Vorlog::Ok},  {"f.bmp", Vorlog::InvalidArgument},
        {"g", Vorlog::InvalidArgument}, {"h.png.txt", Vorlog::InvalidArgument},
    };
    for (const Case& c : vCases) {
        const QString sPath = folder.filePath(QLatin1String(c.sName));
        EXPECT_EQ(picture.save(Path(sPath)), c.eResult) << c.sName;
        EXPECT_EQ(QFile::exists(sPath), c.eResult == Vorlog::Ok) << c.sName;
    }
    EXPECT_EQ(Image().save(Path(folder.filePath(QStringLiteral("null.png")))), Vorlog::InvalidState);
    EXPECT_EQ(picture.save(Path(folder.filePath(QStringLiteral("missing/x.png")))), Vorlog::OperationFailed);

    Image loaded;
    ASSERT_EQ(loaded.load(Path(folder.filePath(QStringLiteral("b.PNG")))), Vorlog::Ok);
    EXPECT_EQ(loaded.width(), 4);
    EXPECT_EQ(loaded.asBitmap()->pixel(1, 1), 0xFF00FF00u);

    // A failed load keeps the picture held before.
    EXPECT_EQ(loaded.load(Path(folder.filePath(QStringLiteral("none.png")))), Vorlog::FileNotFound);
    QFile broken(folder.filePath(QStringLiteral("broken.png")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("\x89PNG\r\n\x1a\n not a picture");
    broken.close();
    EXPECT_EQ(loaded.load(Path(broken.fileName())), Vorlog::OperationFailed);
    EXPECT_EQ(loaded.load(Path(folder.path())), Vorlog::OperationFailed);
    EXPECT_EQ(loaded.width(), 4);
    EXPECT_EQ(loaded.asBitmap()->pixel(1, 1), 0xFF00FF00u);
}

std::uint32_t Crc32(const QByteArray& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= static_cast<std::uint8_t>(c);
        for (int k = 0; k < 8; ++k) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

// A PNG of a few dozen bytes whose header declares a picture of the size
// given (the data is that of a 1 x 1 picture).
QByteArray PngDeclaring(quint32 nWidth, quint32 nHeight)
{
    QImage dot(1, 1, QImage::Format_ARGB32);
    dot.fill(0xFF000000u);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    dot.save(&buffer, "PNG");
    // Signature (8), length (4), "IHDR" at 12, width at 16, height at 20,
    // the header's CRC over type and data at 29.
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = static_cast<char>(nWidth >> (24 - 8 * i));
        png[20 + i] = static_cast<char>(nHeight >> (24 - 8 * i));
    }
    const std::uint32_t crc = Crc32(png.mid(12, 17));
    for (int i = 0; i < 4; ++i) {
        png[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
    }
    return png;
}

// A picture saved again on a full disk (none free, or less than the new
// picture takes): the save fails and the earlier file is there byte for
// byte, nothing beside it.
TEST(CaptureImage, AFullDiskKeepsTheEarlierFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    testsupport::FullDisk disk(folder.filePath(QStringLiteral("disk")).toStdString());
    if (!disk.Mounted()) {
        GTEST_SKIP() << disk.Why();
    }
    const QString sDisk = QString::fromStdString(disk.Folder());
    const QString sPath = sDisk + QStringLiteral("/shot.png");
    // Noise does not compress: the new picture takes some 9 kB, more than
    // the room left and little enough to be written in one piece at the end.
    auto* pNoise = new QImage(48, 48, QImage::Format_ARGB32);
    uint32_t nState = 1;
    for (int y = 0; y < pNoise->height(); ++y) {
        for (int x = 0; x < pNoise->width(); ++x) {
            nState = nState * 214013u + 2531011u;
            pNoise->setPixel(x, y, 0xFF000000u | (nState >> 8));
        }
    }
    const Image noise(pNoise);
    for (const int nFree : {0, 8}) {
        SCOPED_TRACE(std::to_string(nFree) + " kB free");
        disk.Empty();
        ASSERT_EQ(Image(Picture(4, 4, 0xFF00FF00u)).save(Path(sPath)), Vorlog::Ok);
        QFile earlier(sPath);
        ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
        const QByteArray before = earlier.readAll();
        earlier.close();
        ASSERT_TRUE(disk.Fill(nFree));
        EXPECT_EQ(noise.save(Path(sPath)), Vorlog::OperationFailed);
        QFile after(sPath);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), before);
        EXPECT_EQ(QDir(sDisk).entryList(QDir::Files | QDir::Hidden).size(), 2) << "the file and the filler";
    }
}

TEST(CaptureImage, AFewBytesDeclaringAHugePictureAreRefusedWithoutTakingTheMemory)
{
    QTemporaryDir folder;
    Image picture(Picture(2, 2, 0xFF0000FFu));
    struct Case
    {
        quint32 nWidth;
        quint32 nHeight;
    };
    for (const Case c : {Case{100000, 100000}, Case{20000, 20000}, Case{4000, 4000}}) {
        const QString sPath = folder.filePath(QStringLiteral("huge.png"));
        QFile file(sPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(PngDeclaring(c.nWidth, c.nHeight));
        file.close();
        EXPECT_EQ(picture.load(Path(sPath)), Vorlog::OperationFailed) << c.nWidth;

        EXPECT_EQ(picture.width(), 2);
    }
    // The same few bytes declaring a small picture still load.
    const QString sPath = folder.filePath(QStringLiteral("small.png"));
    QFile file(sPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(PngDeclaring(1, 1));
    file.close();
    EXPECT_EQ(picture.load(Path(sPath)), Vorlog::Ok);
    EXPECT_EQ(picture.width(), 1);

    // A large one-colour picture packs into few bytes and still loads.
    QImage plain(3000, 2000, QImage::Format_RGB32);
    plain.fill(0xFF808080u);
    const QString sPlain = folder.filePath(QStringLiteral("plain.png"));
    ASSERT_TRUE(plain.save(sPlain));
    ASSERT_LT(QFileInfo(sPlain).size(), 40000);
    EXPECT_EQ(picture.load(Path(sPlain)), Vorlog::Ok);
    EXPECT_EQ(picture.width(), 3000);
}

TEST(CaptureImage, TransparentPixelsLoadAsClearWhite)
{
    QTemporaryDir folder;
    QImage source(2, 1, QImage::Format_ARGB32);
    source.setPixel(0, 0, 0x00000000u);
    source.setPixel(1, 0, 0x80FF0000u);
    const QString sPath = folder.filePath(QStringLiteral("alpha.png"));
    ASSERT_TRUE(source.save(sPath));
    Image loaded;
    ASSERT_EQ(loaded.load(Path(sPath)), Vorlog::Ok);
    EXPECT_EQ(loaded.asBitmap()->pixel(0, 0), 0x00FFFFFFu);
    EXPECT_EQ(qAlpha(loaded.asBitmap()->pixel(1, 0)), 0x80);
}

TEST(CaptureImage, BaseSixtyFourIsThePngInLinesOfSixtyFourEachEndedByCrLf)
{
    EXPECT_TRUE(Image().toBase64().isEmpty());

    for (const int nSize : {1, 40}) {
        const Image picture(Picture(nSize, nSize, 0xFF336699u));
        const String text = picture.toBase64();
        const QString sText = QString::fromUtf16(static_cast<const unsigned short*>(text));
        ASSERT_TRUE(sText.endsWith(QLatin1String("\r\n"))) << nSize;
        const QStringList vLines = sText.split(QStringLiteral("\r\n"));
        ASSERT_EQ(vLines.last(), QString());  // the last line is ended too
        for (int i = 0; i + 1 < vLines.size(); ++i) {
            EXPECT_LE(vLines[i].size(), 64) << nSize;
            EXPECT_GT(vLines[i].size(), 0) << nSize;
            if (i + 2 < vLines.size()) {
                EXPECT_EQ(vLines[i].size(), 64) << nSize;
            }
        }
        const QByteArray png = QByteArray::fromBase64(QString(sText).remove(QStringLiteral("\r\n")).toLatin1());
        ASSERT_TRUE(png.startsWith("\x89PNG"));
        QImage decoded;
        ASSERT_TRUE(decoded.loadFromData(png, "PNG"));
        EXPECT_EQ(decoded.size(), QSize(nSize, nSize));
        EXPECT_EQ(decoded.pixel(0, 0), 0xFF336699u);
    }
}

}  // namespace
