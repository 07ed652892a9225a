/*
 * Moves pictures between files and the geometry library's Image, using Qt to decode and encode.
 * Read checks the size, decodes, brings the pixels to one 32-bit layout and only then fills the
 * caller's image. Write runs the other way on a private copy, encodes it in memory and passes the
 * finished bytes to AtomicFileWriter. Both directions swap red with blue and flip the rows.
 */
#include "core/ImageReadWrite.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <cstring>

#include "base/AtomicFileWriter.h"
#include "base/DebugAssert.h"
#include "image/Image.h"
#include "platform/DebugOutput.h"

namespace xgm {

namespace {

// Tidies the path as text only, without looking at the disk: "a//b/../c.png" becomes "a/c.png".
QString CleanPath(const std::wstring& sPath)
{
    return QDir::cleanPath(QString::fromStdString(WidePathToUTF8(sPath)));
}

// Both limits are inclusive: 16384 x 4096 is exactly MaxPixels and passes, 16384 x 4097 does not.
bool IsTooLarge(const QSize& size)
{
    return size.width() > QtImageReadWriteImpl::MaxSide || size.height() > QtImageReadWriteImpl::MaxSide ||
           static_cast<long long>(size.width()) * size.height() > QtImageReadWriteImpl::MaxPixels;
}

}  // namespace

bool QtImageReadWriteImpl::Read(const std::wstring& sPath, Image* pImage)
{
    const std::string sNarrow = WidePathToUTF8(sPath);
    const QString sFile = CleanPath(sPath);
    if (!QFileInfo(sFile).isFile()) {
        DebugPrintf("[QtImageReadWriteImpl] File %s does not exist!\n", sNarrow.c_str());
        return false;
    }
    if (pImage == nullptr) {
        return false;
    }
    QImageReader reader(sFile);
    const QSize claimed = reader.size();
    // Some formats cannot tell their size before decoding; size() is then invalid, and the check
    // on the decoded picture below has to catch a large one.
    if (claimed.isValid() && IsTooLarge(claimed)) {
        DebugPrintf("[QtImageReadWriteImpl] file %s claims %d x %d pixels, more than an image may have!\n",
                    sNarrow.c_str(), claimed.width(), claimed.height());
        return false;
    }
    QImage picture;
    if (!reader.read(&picture) || picture.isNull() || IsTooLarge(picture.size())) {
        DebugPrintf("[QtImageReadWriteImpl] failed to load file %s!\n", sNarrow.c_str());
        return false;
    }
    // Premultiplied pixels are converted too: the image holds plain alpha.
    if (picture.format() != QImage::Format_ARGB32) {
        picture = picture.convertToFormat(QImage::Format_ARGB32);
    }
    const uint32_t nChannels = 4;
    const uint32_t nWidth = static_cast<uint32_t>(picture.width());
    const uint32_t nHeight = static_cast<uint32_t>(picture.height());
    // A failed conversion leaves a null picture. The size comparison makes sure that rows follow
    // each other without padding, since the buffer is handed on without a row stride.
    if (picture.isNull() || picture.sizeInBytes() != static_cast<qsizetype>(nWidth) * nHeight * nChannels) {
        lgASSERT(picture.sizeInBytes() == static_cast<qsizetype>(nWidth) * nHeight * nChannels);
        DebugPrintf("[QtImageReadWriteImpl] failed to load file %s!\n", sNarrow.c_str());
        return false;
    }
    // Qt's 32-bit pixels are blue, green, red, alpha in memory.
    pImage->InitializeFromBuffer(nWidth, nHeight, nChannels, picture.constBits(), Image::ChannelOrderBGRA, false);
    pImage->Flip(false, true);
    return true;
}

bool QtImageReadWriteImpl::Write(const std::wstring& sPath, Image* pImage)
{
    const std::string sNarrow = WidePathToUTF8(sPath);
    DebugPrintf("[QtImageReadWriteImpl] writing file to %s!\n", sNarrow.c_str());
    if (pImage == nullptr || pImage->Channels() != 4 || pImage->Width() == 0 || pImage->Height() == 0) {
        DebugPrintf("[QtImageReadWriteImpl] %s: only non-empty four-channel images are written!\n", sNarrow.c_str());
        return false;
    }
    const QString sFile = CleanPath(sPath);
    // Lower-cased to match Qt's format names, so "Photo.PNG" gives "png". A name without a suffix
    // gives an empty format and is refused below.
    const QByteArray format = QFileInfo(sFile).suffix().toLower().toLatin1();
    if (!QImageWriter::supportedImageFormats().contains(format)) {
        DebugPrintf("[QtImageReadWriteImpl] %s: no image format for this suffix!\n", sNarrow.c_str());
        return false;
    }
    const uint32_t nWidth = pImage->Width();
    const uint32_t nHeight = pImage->Height();
    Image swapped(nWidth, nHeight, 4);
    // Swapping red and blue is its own inverse: labelling the RGBA bytes as BGRA makes the copy
    // come out in Qt's order. The flip works on the copy too, not on the caller's image.
    swapped.InitializeFromBuffer(nWidth, nHeight, 4, pImage->Bytes().data(), Image::ChannelOrderBGRA, false);
    swapped.Flip(false, true);
    // This QImage refers to the bytes of swapped without copying them, so swapped must stay alive
    // and unchanged until the picture is encoded.
    const QImage picture(swapped.Bytes().data(), static_cast<int>(nWidth), static_cast<int>(nHeight),
                         static_cast<int>(nWidth * 4), QImage::Format_ARGB32);

    // Encoded in memory first: the earlier file stays whole unless every byte
    // of the new one is on the disk.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(picture)) {
        DebugPrintf("[QtImageReadWriteImpl] cannot write %s: %s\n", sNarrow.c_str(),
                    writer.errorString().toUtf8().constData());
        return false;
    }
    const QByteArray target = QFile::encodeName(sFile);
    int nError = 0;
    if (!AtomicFileWriter::WriteWholeFile(std::string(target.constData(), size_t(target.size())), bytes.constData(),
                                          size_t(bytes.size()), &nError)) {
        DebugPrintf("[QtImageReadWriteImpl] cannot write %s: %s\n", sNarrow.c_str(), std::strerror(nError));
        return false;
    }
    return true;
}

}  // namespace xgm
