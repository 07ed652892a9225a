#include "qtui/view/fcFrameBufferManager.h"

#include <QBuffer>
#include <QGLWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImageWriter>

#include <algorithm>

#include "base/DebugAssert.h"
#include "image/Image.h"
#include "sys/fcLog.h"
#include "sys/WholeFileWrite.h"

namespace fc {

namespace {

// Pixels added on every side of a grab written to a file.
constexpr int FileGrabMargin = 20;

// The rectangle of the widget geometry G that the bottom-left region names;
// the whole of G for a region whose larger side is 0.
QRect GrabRectangle(const QRect& geometry, const Wm4::AxisAlignedBox2f& region)
{
    const float fWidth = region.Max[0] - region.Min[0];
    const float fHeight = region.Max[1] - region.Min[1];
    if (std::max(fWidth, fHeight) == 0.0f) {
        return geometry;
    }
    const QRect wanted(static_cast<int>(region.Min[0]),
                       static_cast<int>(static_cast<float>(geometry.height() - 1) - region.Max[1]),
                       static_cast<int>(fWidth), static_cast<int>(fHeight));
    return geometry.intersected(wanted);
}

// The part of the view's grabbed frame under a rectangle of the widget's
// pixels: on a scaled screen the frame holds the device's pixels, more of
// them by a ratio that need not be whole, and every one the rectangle
// touches is taken. As with the unscaled copy, the part keeps the
// rectangle's whole size where it reaches past the frame (a file grab's
// margin at the view's edge); the pixels there are blank.
QImage GrabbedPart(QGLWidget& widget, const QRect& rect, bool bAlpha)
{
    const QImage frame = widget.grabFrameBuffer(bAlpha);
    const qreal fRatio = widget.devicePixelRatioF();
    const QRectF scaled(QPointF(rect.topLeft()) * fRatio, QSizeF(rect.size()) * fRatio);
    return frame.copy(scaled.toAlignedRect());
}

// Scales the picture down so that its larger side is nMaxSize; never enlarges.
QImage Shrunk(const QImage& picture, int nMaxSize)
{
    if (nMaxSize <= 0 || nMaxSize >= std::max(picture.width(), picture.height())) {
        return picture;
    }
    return picture.width() >= picture.height() ? picture.scaledToWidth(nMaxSize, Qt::SmoothTransformation)
                                               : picture.scaledToHeight(nMaxSize, Qt::SmoothTransformation);
}

// Writes the picture as PNG through a temporary file that replaces sFileName
// only once complete. sError says why when it could not.
bool WritePNG(const QImage& picture, const QString& sFileName, QString& sError)
{
    if (picture.isNull()) {
        sError = "nothing was grabbed";
        return false;
    }
    // Encoded in memory first: the earlier file stays whole unless every byte
    // of the new one is on the disk.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "PNG");
    writer.setQuality(-1);
    if (!writer.write(picture)) {
        sError = writer.errorString();
        return false;
    }
    return WriteWholeFile(sFileName, bytes, &sError);
}

}  // namespace

QGLWidget* FCAppFrameBufferManager::FindGLWidget() const
{
    lgASSERT(m_pGVScene);
    if (m_pGVScene == nullptr || m_pGVScene->views().isEmpty()) {
        return nullptr;
    }
    QGLWidget* pGLWidget = qobject_cast<QGLWidget*>(m_pGVScene->views().first()->viewport());
    lgASSERT(pGLWidget);
    return pGLWidget;
}

QImage FCAppFrameBufferManager::GrabQImage(const Wm4::AxisAlignedBox2f& region, bool bAlpha)
{
    QGLWidget* pGLWidget = FindGLWidget();
    if (pGLWidget == nullptr) {
        return QImage();
    }
    const QRect rect = GrabRectangle(pGLWidget->geometry(), region);
    return GrabbedPart(*pGLWidget, rect, bAlpha);
}

std::shared_ptr<xgm::Image> FCAppFrameBufferManager::GrabImage(const Wm4::AxisAlignedBox2f& region, int nMaxSize,
                                                               bool bAlpha)
{
    auto pImage = std::make_shared<xgm::Image>(0, 0, 4);
    const QImage picture = Shrunk(GrabQImage(region, bAlpha), nMaxSize).convertToFormat(QImage::Format_ARGB32);
    if (picture.isNull()) {
        return pImage;
    }
    // Qt's 32-bit pixels are blue, green, red, alpha in memory, rows packed
    // without padding; the rows stay top first.
    pImage->InitializeFromBuffer(static_cast<uint32_t>(picture.width()), static_cast<uint32_t>(picture.height()), 4,
                                 picture.constBits(), xgm::Image::ChannelOrderBGRA, false);
    return pImage;
}

bool FCAppFrameBufferManager::GrabToFile(const QString& sFileName, const Wm4::AxisAlignedBox2f& region, int nMaxSize,
                                         bool bAlpha)
{
    QGLWidget* pGLWidget = FindGLWidget();
    QString sError = "no view to grab";
    bool bWritten = false;
    if (pGLWidget != nullptr) {
        const QRect rect = GrabRectangle(pGLWidget->geometry(), region)
                               .adjusted(-FileGrabMargin, -FileGrabMargin, FileGrabMargin, FileGrabMargin);
        // The view paints through its graphics scene, not the GL widget's
        // own paintGL (which draws nothing), so the whole view is repainted
        // at once to have the current frame in the buffer.
        pGLWidget->repaint();
        const QImage picture = Shrunk(GrabbedPart(*pGLWidget, rect, bAlpha), nMaxSize);
        bWritten = WritePNG(picture, sFileName, sError);
    }
    if (!bWritten) {
        fcLog::Printf("[FCAppFrameBufferManager::GrabToFile] %s was not written: %s",
                      sFileName.toLocal8Bit().constData(), sError.toLocal8Bit().constData());
    }
    return bWritten;
}

}  // namespace fc
