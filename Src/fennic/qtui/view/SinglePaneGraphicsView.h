#pragma once
// The widget the main window puts in its centre: a QGraphicsView whose
// viewport is a QGLWidget, so that painting the view runs the OpenGL render
// loop of its GraphicsViewScene3D.
//
// It keeps the scene rectangle equal to the widget (scene coordinates are
// widget pixels), reads pending OpenGL errors around each paint, has the scene
// put each painted frame on the screen (GraphicsViewScene3D::PresentFrame,
// where Qt would swap the buffers) and tells it when the window lost what
// it showed (the GL widget's window exposed or hidden), and accepts
// dropped files: each dropped file that exists is handed on through
// onRequestAppendOrOpenFile, the first one into a new scene when the user
// chooses "Replace" for a scene that has objects.

#include <QGraphicsView>
#include <QString>

class QGLWidget;

namespace fc {

class GraphicsViewScene3D;

class SinglePaneGraphicsView : public QGraphicsView
{
    Q_OBJECT

public:
    /// The drag format of a part of the current part library.
    static const char* const PartIdentifierFormat;
    /// The drag format of a shader of the current shader library.
    static const char* const ShaderIdentifierFormat;
    /// File contents from the Windows shell: accepted on enter, never acted on.
    static const char* const ShellFileContentsFormat;

    SinglePaneGraphicsView(GraphicsViewScene3D* pScene, QWidget* pParent);
    ~SinglePaneGraphicsView() override;

    GraphicsViewScene3D* GetScene() const { return m_pScene; }
    QGLWidget* GetGLWidget() const { return m_pGLWidget; }

signals:
    void onResized(QSize newSize);
    void onRequestAppendOrOpenFile(QString path, bool bForceNewScene);

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    /// Tells the scene each pointer event's time stamp before the event
    /// reaches it (0 for an event the window system did not send).
    bool viewportEvent(QEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void tabletEvent(QTabletEvent* pEvent) override;
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dragMoveEvent(QDragMoveEvent* pEvent) override;
    void dragLeaveEvent(QDragLeaveEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;

private:
    void DropUrls(QDropEvent* pEvent);

    GraphicsViewScene3D* m_pScene;
    QGLWidget* m_pGLWidget;
    // The GL widget's window, whose exposes are watched; null until it has one.
    QObject* m_pWatchedWindow = nullptr;
};

}  // namespace fc
