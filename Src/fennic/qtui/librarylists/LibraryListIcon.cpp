/*
 * Turns a library's icon image into a pixmap and, for parts, paints a badge on it. Both functions
 * pass failure on as a null pixmap, so they can be chained unchecked.
 */
#include "qtui/librarylists/LibraryListIcon.h"

#include <QImage>
#include <QPainter>

#include "image/Image.h"

namespace fc {

QPixmap MakeLibraryListIcon(const std::shared_ptr<xgm::Image>& pImage)
{
    if (pImage == nullptr || pImage->Width() == 0 || pImage->Height() == 0) {
        return QPixmap();
    }
    // The channels are reordered in place, so this works on a copy and leaves the library's image
    // as it is.
    xgm::Image copy(*pImage);
    if (copy.Channels() != 3 && copy.Channels() != 4) {
        copy.ExpandChannels(4, 255);
    }
    const uint32_t vOrder[4] = {2, 1, 0, 3};
    copy.SwizzleChannels(vOrder);
    const int nChannels = static_cast<int>(copy.Channels());
    const int nWidth = static_cast<int>(copy.Width());
    const int nHeight = static_cast<int>(copy.Height());
    if ((nChannels != 3 && nChannels != 4) ||
        copy.Bytes().size() < static_cast<size_t>(nWidth) * static_cast<size_t>(nHeight) * nChannels) {
        return QPixmap();
    }
    // The row length is given because the rows are packed: five RGB pixels take 15 bytes, where
    // QImage would otherwise expect 16.
    const QImage wrapped(copy.Bytes().data(), nWidth, nHeight, nWidth * nChannels,
                         nChannels == 3 ? QImage::Format_RGB888 : QImage::Format_ARGB32);
    // Converted while the copy still holds the bytes.
    return QPixmap::fromImage(wrapped);
}

QPixmap AddPartOverlay(const QPixmap& icon, uint32_t nPartType)
{
    if (icon.isNull()) {
        return icon;
    }
    const QPixmap overlay(nPartType != 0 ? QStringLiteral(":/solidoverlay.png") : QStringLiteral(":/partoverlay.png"));
    QPixmap result(icon.width(), icon.height());
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.drawPixmap(0, 0, icon);
    if (!overlay.isNull()) {
        // A 20-pixel badge on a 68-pixel icon starts at 68 - 20 - 5 = 43.
        painter.drawPixmap(icon.width() - overlay.width() - 5, icon.height() - overlay.height() - 5, overlay);
    }
    painter.end();
    return result;
}

}  // namespace fc
