#pragma once
// Grabs images of the 3D view for tools and commands (thumbnails, images for
// the geometry library, PNG files) by reading the OpenGL frame buffer of the
// view's GL widget: the viewport of the first view that shows the bound
// graphics scene. The 3D view scene makes one bound to itself and hands it to
// the tool managers.
//
// The region's bottom-left box becomes Qt's top-left rectangle
// (x, height - 1 - max y, width, height), each value truncated on its own,
// clipped to the widget. UI thread only.

#include <QImage>

#include "core/IFrameBufferManager.h"

QT_BEGIN_NAMESPACE
class QGLWidget;
class QGraphicsScene;
class QRect;
QT_END_NAMESPACE

namespace fc {

class FCAppFrameBufferManager : public xgm::IFrameBufferManager
{
public:
    FCAppFrameBufferManager() = default;

    /// The scene whose view is grabbed (not owned; the scene outlives the
    /// manager it made).
    void SetScene(QGraphicsScene* pScene) { m_pGVScene = pScene; }

    std::shared_ptr<xgm::Image> GrabImage(const Wm4::AxisAlignedBox2f& region, int nMaxSize, bool bAlpha) override;
    bool GrabToFile(const QString& sFileName, const Wm4::AxisAlignedBox2f& region, int nMaxSize,
                    bool bAlpha) override;
    QImage GrabQImage(const Wm4::AxisAlignedBox2f& region, bool bAlpha) override;

private:
    QGLWidget* FindGLWidget() const;

    QGraphicsScene* m_pGVScene = nullptr;
};

}  // namespace fc
