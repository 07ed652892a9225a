#pragma once
// The 3D view's window as the screen shows it, for window tests: the X
// window's pixels read from the server, compared with the frame the view
// composed for them.

#include <QGLFramebufferObject>
#include <QGLWidget>
#include <QGraphicsItem>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRegion>
#include <QScreen>

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "qtui/view/GraphicsViewScene3D.h"

namespace fc {
namespace test {

// The view's window as the X server holds it.
inline QImage GrabScreen(QGLWidget* pWidget)
{
    pWidget->makeCurrent();
    glFinish();
    // Premultiplied, as the window's pixels are stored (the view's format has
    // alpha): the colour channels are the bytes the window holds.
    return QGuiApplication::primaryScreen()->grabWindow(pWidget->winId()).toImage().convertToFormat(
        QImage::Format_ARGB32_Premultiplied);
}

// Pixels of the screen image that differ from the frame the view composed
// for it (the overlay buffer: the 3D frame with the overlays, before its
// colour goes to the window) by more than nTolerance in some channel, outside
// the items Qt draws over the view (device pixels: on a scaled screen both
// images hold more pixels than the widget).
inline int StaleScreenPixels(fc::GraphicsViewScene3D& scene, QGLWidget* pWidget, const QImage& screen, int nTolerance)
{
    QGLFramebufferObject* pBuffer = scene.GetOverlayBuffer();
    if (pBuffer == nullptr || screen.size() != pBuffer->size()) {
        return -1;
    }
    const int w = pBuffer->width();
    const int h = pBuffer->height();
    const qreal fRatio = pWidget->devicePixelRatioF();
    pWidget->makeCurrent();
    std::vector<unsigned char> vFrame(static_cast<size_t>(w) * h * 4);
    pBuffer->bind();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, vFrame.data());
    pBuffer->release();
    QRegion items;
    for (const QGraphicsItem* pItem : scene.items()) {
        if (pItem->isVisible()) {
            // Every device pixel the item's rectangle touches, at a scale
            // factor that need not be whole.
            const QRectF r = pItem->sceneBoundingRect().adjusted(-3, -3, 3, 3);
            const QRectF d(r.topLeft() * fRatio, r.size() * fRatio);
            items += d.toAlignedRect();
        }
    }
    int nStale = 0;
    for (int y = 0; y < h; ++y) {
        const QRgb* pScreen = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
        const unsigned char* pRow = vFrame.data() + static_cast<size_t>(h - 1 - y) * w * 4;
        for (int x = 0; x < w; ++x) {
            if (items.contains(QPoint(x, y))) {
                continue;
            }
            if (std::abs(qRed(pScreen[x]) - pRow[4 * x]) > nTolerance ||
                std::abs(qGreen(pScreen[x]) - pRow[4 * x + 1]) > nTolerance ||
                std::abs(qBlue(pScreen[x]) - pRow[4 * x + 2]) > nTolerance) {
                ++nStale;
            }
        }
    }
    return nStale;
}

}  // namespace test
}  // namespace fc
