/*
 * Turns RGBA images into JPEG or PNG bytes and back through Qt's image plugins, and hands scene
 * archives a compressor that does so. Both directions swap red and blue on the way and write to
 * the caller's output only once the conversion has succeeded.
 */
#include "sys/FCCompressor.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <cstring>

#include "SceneGraph/SceneArchive.h"
#include "core/ImageReadWrite.h"
#include "image/Image.h"
#include "platform/DebugOutput.h"

namespace {

// Qt's 32-bit pixels hold B, G, R, A; ours R, G, B, A.
const uint32_t SwapRedBlue[4] = {2, 1, 0, 3};

// The null result marks an unsupported format, which SupportsFormat and both conversions test for.
const char* CodecName(int32_t nFormat)
{
    switch (nFormat) {
    case xgm::ICompressor::FormatJPEG:
        return "JPG";
    case xgm::ICompressor::FormatPNG:
        return "PNG";
    default:
        return nullptr;
    }
}

bool IsTooLarge(const QSize& size)
{
    // The product is widened first because two int sides can overflow: 65536 x 65536 is 2^32.
    return size.width() > xgm::QtImageReadWriteImpl::MaxSide || size.height() > xgm::QtImageReadWriteImpl::MaxSide ||
           static_cast<long long>(size.width()) * size.height() > xgm::QtImageReadWriteImpl::MaxPixels;
}

}  // namespace

bool FCCompressor::SupportsFormat(int32_t nFormat)
{
    return CodecName(nFormat) != nullptr;
}

bool FCCompressor::CompressImage(const xgm::Image& image, std::vector<unsigned char>& vBytes, int32_t nFormat)
{
    const char* pCodec = CodecName(nFormat);
    if (pCodec == nullptr || image.Channels() != 4 || image.Width() == 0 || image.Height() == 0) {
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    xgm::Image swapped(0, 0, 4);
    // The swap is its own inverse, so one table serves both directions: R, G, B, A of 10, 20, 30,
    // 40 becomes 30, 20, 10, 40.
    swapped.InitializeFromBuffer(image.Width(), image.Height(), 4, image.Bytes().data(), SwapRedBlue, false);
    // QImage only borrows these pixels, so swapped must outlive it.
    const QImage wrapped(swapped.Bytes().data(), static_cast<int>(image.Width()), static_cast<int>(image.Height()),
                         static_cast<int>(image.Width() * 4), QImage::Format_ARGB32);
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // JPEG is saved at its highest quality, 100; -1 leaves PNG at Qt's default. JPEG stores no
    // alpha, so transparency is lost in that format.
    const bool bEncoded = wrapped.save(&buffer, pCodec, nFormat == FormatJPEG ? 100 : -1);
    xgm::DebugPrintf("[FCCompressor] time to CompressImage is %f\n", static_cast<double>(timer.nsecsElapsed()) * 1e-9);
    if (!bEncoded) {
        return false;
    }
    vBytes.assign(encoded.constBegin(), encoded.constEnd());
    return true;
}

bool FCCompressor::DecompressImage(const std::vector<unsigned char>& vBytes, int32_t nFormat, xgm::Image& image)
{
    const char* pCodec = CodecName(nFormat);
    if (pCodec == nullptr || vBytes.empty()) {
        return false;
    }
    // No copy is made here; vBytes must stay unchanged while the reader is in use.
    const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(vBytes.data()),
                                                    static_cast<int>(vBytes.size()));
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, pCodec);
    // The size is asked for before decoding, so an oversized image is refused before its pixels
    // are allocated. A size that can't be determined is refused too.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || IsTooLarge(size)) {
        return false;
    }
    QImage decoded;
    if (!reader.read(&decoded) || decoded.isNull()) {
        return false;
    }
    // Whatever depth the file had, the swap below needs four bytes per pixel.
    decoded = decoded.convertToFormat(QImage::Format_ARGB32);
    const uint32_t nWidth = static_cast<uint32_t>(decoded.width());
    const uint32_t nHeight = static_cast<uint32_t>(decoded.height());
    std::vector<unsigned char> vPacked(static_cast<size_t>(nWidth) * nHeight * 4);
    for (uint32_t y = 0; y < nHeight; ++y) {
        // Copying row by row keeps vPacked tightly packed whatever stride QImage uses.
        std::memcpy(vPacked.data() + static_cast<size_t>(y) * nWidth * 4, decoded.constScanLine(static_cast<int>(y)),
                    static_cast<size_t>(nWidth) * 4);
    }
    image.InitializeFromBuffer(nWidth, nHeight, 4, vPacked.data(), SwapRedBlue, false);
    return true;
}

std::shared_ptr<fc::SceneArchive> CreateSceneArchive()
{
    auto pArchive = std::make_shared<fc::SceneArchive>();
    pArchive->SetCompressor(std::make_shared<FCCompressor>());
    return pArchive;
}
