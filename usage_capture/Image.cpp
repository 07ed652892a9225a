#include "Image.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <map>
#include <mutex>

#include "String.h"
#include "base/AtomicFileWriter.h"

namespace Vorlog {

namespace {

// Pictures larger than this are refused when loading: a few bytes of a
// compressed file can declare a picture that would take gigabytes. Below
// the cap a file may declare at most this many pixels per byte, more than
// the best compression of any picture format gives (deflate packs at most
// about 1,032 bytes into one, a 1-bit picture 8 pixels into a byte).
constexpr long long kMaxLoadPixels = 64LL * 1024 * 1024;
constexpr long long kMaxPixelsPerFileByte = 16384;

struct BitmapRegistry
{
    std::mutex mutex;
    std::map<const QImage*, unsigned long long> counts;
};

BitmapRegistry& Registry()
{
    static BitmapRegistry* s_pRegistry = new BitmapRegistry;  // outlives every static Image
    return *s_pRegistry;
}

QString ToQString(const String& text)
{
    return QString::fromUtf16(static_cast<const unsigned short*>(text));
}

// The picture flattened over white with alpha 0: a fully transparent pixel
// becomes 0x00FFFFFF, the others keep their colour and alpha.
QImage* Flatten(const QImage& picture)
{
    auto* pBitmap = new QImage(picture.convertToFormat(QImage::Format_ARGB32));
    for (int y = 0; y < pBitmap->height(); ++y) {
        auto* pRow = reinterpret_cast<QRgb*>(pBitmap->scanLine(y));
        for (int x = 0; x < pBitmap->width(); ++x) {
            if (qAlpha(pRow[x]) == 0) {
                pRow[x] = 0x00FFFFFFu;
            }
        }
    }
    return pBitmap;
}

QByteArray PngBytes(const QImage& picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG")) {
        return QByteArray();
    }
    return bytes;
}

}  // namespace

Image::Image(QImage* pBitmap)
{
    assign(pBitmap);
}

Image::Image(const Image& other)
{
    assign(other);
}

Image::~Image()
{
    clear();
}

Image& Image::operator=(const Image& other)
{
    if (&other != this) {
        assign(other);
    }
    return *this;
}

void Image::assign(QImage* pBitmap)
{
    clear();
    if (pBitmap == nullptr) {
        return;
    }
    if (pBitmap->isNull()) {
        delete pBitmap;
        return;
    }
    m_pBitmap = pBitmap;
    m_nWidth = pBitmap->width();
    m_nHeight = pBitmap->height();
    BitmapRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    ++registry.counts[pBitmap];
}

void Image::assign(const Image& other)
{
    QImage* pBitmap = other.m_pBitmap;
    const int nWidth = other.m_nWidth;
    const int nHeight = other.m_nHeight;
    if (pBitmap != nullptr) {
        BitmapRegistry& registry = Registry();
        std::lock_guard<std::mutex> lock(registry.mutex);
        ++registry.counts[pBitmap];  // counted before this image lets its own go
    }
    clear();
    m_pBitmap = pBitmap;
    m_nWidth = nWidth;
    m_nHeight = nHeight;
}

void Image::clear()
{
    if (m_pBitmap != nullptr) {
        bool bDelete = true;
        {
            BitmapRegistry& registry = Registry();
            std::lock_guard<std::mutex> lock(registry.mutex);
            auto it = registry.counts.find(m_pBitmap);
            if (it != registry.counts.end()) {
                if (it->second > 1) {
                    --it->second;
                    bDelete = false;
                } else {
                    registry.counts.erase(it);
                }
            }
        }
        if (bDelete) {
            delete m_pBitmap;
        }
    }
    m_pBitmap = nullptr;
    m_nWidth = 0;
    m_nHeight = 0;
}

unsigned long long Image::sharers() const
{
    if (m_pBitmap == nullptr) {
        return 0;
    }
    BitmapRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    auto it = registry.counts.find(m_pBitmap);
    return it != registry.counts.end() ? it->second : 0;
}

Error Image::load(const String& path)
{
    const QString sPath = ToQString(path);
    const QFileInfo info(sPath);
    if (sPath.isEmpty() || !info.exists()) {
        return FileNotFound;
    }
    if (!info.isFile()) {
        return OperationFailed;
    }
    const long long nMaxPixels = std::min(kMaxLoadPixels, 4096 + kMaxPixelsPerFileByte * info.size());
    QImageReader reader(sPath);
    const QSize size = reader.size();
    if (size.isValid() && static_cast<long long>(size.width()) * size.height() > nMaxPixels) {
        return OperationFailed;
    }
    QImage picture;
    if (!reader.read(&picture) || picture.isNull()) {
        return reader.error() == QImageReader::FileNotFoundError ? FileNotFound : OperationFailed;
    }
    if (static_cast<long long>(picture.width()) * picture.height() > nMaxPixels) {
        return OperationFailed;
    }
    assign(Flatten(picture));
    return Ok;
}

Error Image::save(const String& path) const
{
    if (isNull()) {
        return InvalidState;
    }
    const QString sPath = ToQString(path);
    const int nDot = sPath.lastIndexOf(QLatin1Char('.'));
    const QString sExtension = nDot >= 0 ? sPath.mid(nDot + 1).toLower() : QString();
    const char* sFormat = nullptr;
    if (sExtension == QLatin1String("png")) {
        sFormat = "PNG";
    } else if (sExtension == QLatin1String("jpg") || sExtension == QLatin1String("jpeg")) {
        sFormat = "JPEG";
    } else {
        return InvalidArgument;
    }
    // Encoded in memory first: the earlier file stays whole unless every byte
    // of the new one is on the disk.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!m_pBitmap->save(&buffer, sFormat)) {
        return OperationFailed;
    }
    const QByteArray target = QFile::encodeName(sPath);
    return xgm::AtomicFileWriter::WriteWholeFile(std::string(target.constData(), size_t(target.size())),
                                                 bytes.constData(), size_t(bytes.size()))
               ? Ok
               : OperationFailed;
}

String Image::toBase64() const
{
    if (isNull()) {
        return String();
    }
    const QByteArray png = PngBytes(*m_pBitmap);
    if (png.isEmpty()) {
        return String();
    }
    const QByteArray encoded = png.toBase64();
    QByteArray text;
    text.reserve(encoded.size() + (encoded.size() / 64 + 1) * 2);
    for (int i = 0; i < encoded.size(); i += 64) {
        text += encoded.mid(i, 64);
        text += "\r\n";
    }
    const QString sText = QString::fromLatin1(text);
    return String(reinterpret_cast<const unsigned short*>(sText.utf16()));
}

}  // namespace Vorlog
