#pragma once
// A picture that a waypoint reports (a thumbnail, a dialog snapshot, a tool
// icon). It adopts a bitmap (a QImage on the heap) and shares it between
// copies; a process-wide registry counts the sharers and deletes the bitmap
// with the last one. Pictures load from files, save as PNG or JPEG and turn
// into base64 PNG text, which is how they travel in the waypoint XML.

#include "Export.h"
#include "Facade.h"

class QImage;

namespace Vorlog {

class String;

class VORLOG_EXPORT Image
{
public:
    Image() = default;
    // Adopts the bitmap; a null pointer or an empty bitmap gives a null image
    // (and the empty bitmap is deleted).
    explicit Image(QImage* pBitmap);
    Image(const Image& other);
    ~Image();
    Image& operator=(const Image& other);

    bool isNull() const { return m_pBitmap == nullptr; }
    int width() const { return m_nWidth; }
    int height() const { return m_nHeight; }
    // Still owned by the image.
    const QImage* asBitmap() const { return m_pBitmap; }

    // FileNotFound for a missing file, OperationFailed for one that is not a
    // picture (or one too large to hold); the image is unchanged on failure.
    Error load(const String& path);
    // InvalidState for a null image; InvalidArgument unless the path ends in
    // ".png", ".jpg" or ".jpeg" (any case); the file is replaced only after a
    // complete write.
    Error save(const String& path) const;
    // The picture as PNG in base64, CR LF after every line of at most 64
    // characters, the last one included; "" for a null image.
    String toBase64() const;

    // How many Images share this image's bitmap (0 for a null image).
    unsigned long long sharers() const;

private:
    void assign(QImage* pBitmap);
    void assign(const Image& other);
    void clear();

    int m_nWidth = 0;
    int m_nHeight = 0;
    QImage* m_pBitmap = nullptr;
};

}  // namespace Vorlog
