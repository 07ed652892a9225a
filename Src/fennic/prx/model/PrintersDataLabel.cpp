// The printer database's label textures: a printer or service name drawn once
// into a texture that the printer bed lays on its front strip.

#include "prx/model/PrintersData.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <cstring>
#include <vector>

#include "core/Texture.h"
#include "platform/GLApi.h"
#include "sys/Config.h"

namespace {

// The text in the colour on transparent pixels, as RGBA rows bottom first.
std::vector<unsigned char> LabelPixels(const QString& sText, const QFont& font, const QColor& colour, int nWidth,
                                       int nHeight)
{
    // Both sizes must be above zero: a QImage without pixels is null and cannot be painted on.
    // GetLabelTexture checks this before calling.
    QImage image(nWidth, nHeight, QImage::Format_ARGB32);
    // A new QImage holds uninitialised memory, so it is cleared before the text is drawn over it.
    image.fill(Qt::transparent);
    {
        // The block ends the painter before the pixels are read, so that all drawing has reached
        // the image.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter.setRenderHint(QPainter::HighQualityAntialiasing, true);
        painter.setBrush(QBrush(colour, Qt::SolidPattern));
        painter.setPen(colour);
        painter.setFont(font);
        painter.drawText(QRect(0, 0, nWidth, nHeight), Qt::AlignLeft, sText);
    }
    // ARGB32 pixels are blue, green, red, alpha in memory.
    std::vector<unsigned char> vPixels(static_cast<size_t>(nWidth) * nHeight * 4);
    for (int y = 0; y < nHeight; ++y) {
        const uchar* pRow = image.constScanLine(y);
        // Turns the image upside down: with 70 rows, image row 0 goes to output row 69 and row 69
        // to row 0.
        unsigned char* pOut = vPixels.data() + static_cast<size_t>(nHeight - 1 - y) * nWidth * 4;
        for (int x = 0; x < nWidth; ++x) {
            pOut[4 * x + 0] = pRow[4 * x + 2];
            pOut[4 * x + 1] = pRow[4 * x + 1];
            pOut[4 * x + 2] = pRow[4 * x + 0];
            pOut[4 * x + 3] = pRow[4 * x + 3];
        }
    }
    return vPixels;
}

}  // namespace

std::shared_ptr<xgm::Texture> PrintersData::GetLabelTexture(const QString& sText, int* pWidth, int* pHeight)
{
    const QColor background = Config::GetInstance()->GetBackgroundColorTop();
    // The key is the background's complement, so it differs whenever the background does: #203040
    // gives #DFCFBF. It only marks the entry's age; the text itself is drawn in the background
    // colour.
    const QColor key(~background.rgb() & 0xffffff);  // opaque
    auto it = m_mapLabelTextures.find(sText);
    if (it == m_mapLabelTextures.end() || it->keyColour != key) {
        QFont font(QStringLiteral("Arial"), 48, 75, false);
        const QFontMetrics metrics(font);
        PrinterLabelTexture label;
        label.keyColour = key;
        label.nWidth = metrics.horizontalAdvance(sText);
        label.nHeight = metrics.height();
        label.pTexture = std::make_shared<xgm::Texture>();
        // An empty text has width 0; its entry then holds a texture without an image, and the
        // caller still gets a non-null pointer.
        if (label.nWidth > 0 && label.nHeight > 0) {
            label.pTexture->SetImage(static_cast<uint32_t>(label.nWidth), static_cast<uint32_t>(label.nHeight),
                                     LabelPixels(sText, font, background, label.nWidth, label.nHeight), GL_RGBA);
        }
        // Inserting replaces an outdated entry of the same text. Whoever still holds the old
        // texture keeps it alive through the shared pointer.
        it = m_mapLabelTextures.insert(sText, label);
    }
    if (pWidth != nullptr) {
        *pWidth = it->nWidth;
    }
    if (pHeight != nullptr) {
        *pHeight = it->nHeight;
    }
    return it->pTexture;
}
