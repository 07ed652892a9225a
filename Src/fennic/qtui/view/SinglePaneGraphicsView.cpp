#include "qtui/view/SinglePaneGraphicsView.h"

#include <QDataStream>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGLWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>
#include <QResizeEvent>
#include <QTabletEvent>
#include <QUrl>

#include "SceneGraph/Scene.h"
#include "geometry/GLDraw.h"
#include "libraries/LibraryManager.h"
#include "libraries/ShaderLibrary.h"
#include "libgui/contexts/SceneUIContext.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "sys/AbstractUI.h"
#include "sys/Config.h"
#include "sys/ModalBoxes.h"
#include "sys/fcLog.h"

namespace fc {
namespace {

const char* ProfileName(QGLFormat::OpenGLContextProfile eProfile)
{
    switch (eProfile) {
    case QGLFormat::NoProfile:
        return "NoProfile";
    case QGLFormat::CoreProfile:
        return "CoreProfile";
    case QGLFormat::CompatibilityProfile:
        return "CompatibilityProfile";
    }
    return "UNKNOWN PROFILE!";
}

void LogFormat(const QGLFormat& format)
{
    fcLog::Printf("[GLFormat Info] version %d.%d  profile %s", format.majorVersion(), format.minorVersion(),
                  ProfileName(format.profile()));
    fcLog::Printf("[GLFormat Info] doubleBuffer %d  depth %d:%d  alpha %d:%d  accum %d:%d  stencil %d:%d  "
                  "multisample %d:%d  swapinterval %d",
                  format.doubleBuffer() ? 1 : 0, format.depth() ? 1 : 0, format.depthBufferSize(),
                  format.alpha() ? 1 : 0, format.alphaBufferSize(), format.accum() ? 1 : 0,
                  format.accumBufferSize(), format.stencil() ? 1 : 0, format.stencilBufferSize(),
                  format.sampleBuffers() ? 1 : 0, format.samples(), format.swapInterval());
}

// The first name of a library list's drag data (QStrings in a Qt 4.8 data
// stream); empty when there is none.
QString ReadDroppedName(const QByteArray& bytes)
{
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_4_8);
    QString sName;
    stream >> sName;
    return stream.status() == QDataStream::Ok ? sName : QString();
}

// The view's GL widget, whose buffer swap the view takes over while it paints.
class ViewGLWidget : public QGLWidget
{
public:
    using QGLWidget::QGLWidget;
    using QGLWidget::autoBufferSwap;
    using QGLWidget::setAutoBufferSwap;
};

bool HasFileData(const QMimeData* pData)
{
    return pData->hasUrls() || pData->hasFormat(SinglePaneGraphicsView::ShellFileContentsFormat);
}

}  // namespace

const char* const SinglePaneGraphicsView::PartIdentifierFormat = "text/x-fennic-part-identifier";
const char* const SinglePaneGraphicsView::ShaderIdentifierFormat = "text/x-fennic-Shader-identifier";
const char* const SinglePaneGraphicsView::ShellFileContentsFormat =
    "application/x-qt-windows-mime;value=\"FileContents\"";

SinglePaneGraphicsView::SinglePaneGraphicsView(GraphicsViewScene3D* pScene, QWidget* pParent)
    : QGraphicsView(pParent), m_pScene(pScene)
{
    QGLFormat format = QGLFormat::defaultFormat();
    format.setAlpha(true);
    if (Config::GetInstance()->GetEnableMultiSampling()) {
        format.setSampleBuffers(true);
        format.setSamples(4);
    }
    m_pGLWidget = new ViewGLWidget(format);
    LogFormat(m_pGLWidget->format());

    setViewport(m_pGLWidget);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    setScene(m_pScene);
    for (QWidget* pWidget : {static_cast<QWidget*>(this), static_cast<QWidget*>(m_pGLWidget)}) {
        pWidget->setAttribute(Qt::WA_OpaquePaintEvent);
        pWidget->setAttribute(Qt::WA_NoSystemBackground);
        pWidget->setAutoFillBackground(false);
    }
    setFrameStyle(0);
    setMouseTracking(true);
    setAcceptDrops(true);
    // Drops reach the view through its viewport, which must take them too.
    m_pGLWidget->setAcceptDrops(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

SinglePaneGraphicsView::~SinglePaneGraphicsView() = default;

void SinglePaneGraphicsView::paintEvent(QPaintEvent* pEvent)
{
    const bool bCurrent = QGLContext::currentContext() != nullptr;
    if (bCurrent) {
        xgm::CheckGLError(true);
    }
    if (scene() == nullptr) {
        // The scene is gone (only the view is left to delete).
        QGraphicsView::paintEvent(pEvent);
        return;
    }
    QWindow* pWindow = m_pGLWidget->windowHandle();
    if (pWindow != m_pWatchedWindow) {
        if (m_pWatchedWindow != nullptr) {
            m_pWatchedWindow->removeEventFilter(this);
        }
        m_pWatchedWindow = pWindow;
        if (pWindow != nullptr) {
            pWindow->installEventFilter(this);
        }
        m_pScene->OnWindowContentsLost();
    }
    if (pWindow == nullptr) {
        // No window of its own whose exposes could be seen.
        m_pScene->OnWindowContentsLost();
    }
    // The scene puts the frame on the screen (only its changed rectangles
    // when it can) where Qt would swap the buffers: not for a paint into
    // another device (a grab of the widget), nor while the buffer swap is
    // switched off (a reader of the back buffer), when the frame is not shown.
    auto* pWidget = static_cast<ViewGLWidget*>(m_pGLWidget);
    const bool bSwaps = pWidget->autoBufferSwap();
    const bool bOnScreen = QPainter::redirected(m_pGLWidget) == nullptr;
    if (bSwaps && bOnScreen) {
        pWidget->setAutoBufferSwap(false);
    }
    QGraphicsView::paintEvent(pEvent);
    if (bSwaps && bOnScreen) {
        pWidget->setAutoBufferSwap(true);
        if (m_pGLWidget->isValid()) {
            m_pGLWidget->makeCurrent();
            m_pScene->PresentFrame(m_pGLWidget);
        }
    } else {
        m_pScene->OnFrameNotShown();
    }
    if (QGLContext::currentContext() != nullptr) {
        xgm::CheckGLError(false);
    }
}

bool SinglePaneGraphicsView::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == m_pWatchedWindow && scene() != nullptr &&
        (pEvent->type() == QEvent::Expose || pEvent->type() == QEvent::Hide || pEvent->type() == QEvent::Resize)) {
        m_pScene->OnWindowContentsLost();
    }
    return QGraphicsView::eventFilter(pWatched, pEvent);
}

bool SinglePaneGraphicsView::viewportEvent(QEvent* pEvent)
{
    switch (pEvent->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        // Only the window system's own events bear its clock's time (an
        // event a program sends bears a time of its making).
        if (m_pScene != nullptr) {
            const auto* pMouse = static_cast<QMouseEvent*>(pEvent);
            m_pScene->SetPointerEventTime(pEvent->spontaneous() ? pMouse->timestamp() : 0, pMouse->screenPos());
        }
        break;
    default:
        break;
    }
    return QGraphicsView::viewportEvent(pEvent);
}

void SinglePaneGraphicsView::resizeEvent(QResizeEvent* pEvent)
{
    if (scene() != nullptr) {
        scene()->setSceneRect(0, 0, pEvent->size().width(), pEvent->size().height());
    }
    QGraphicsView::resizeEvent(pEvent);
    emit onResized(pEvent->size());
}

void SinglePaneGraphicsView::tabletEvent(QTabletEvent* pEvent)
{
    const QPointF scenePos = mapToScene(pEvent->pos());
    if (pEvent->type() == QEvent::TabletPress) {
        if (!m_pScene->items(QRectF(scenePos, QSizeF(1, 1)), Qt::IntersectsItemBoundingRect).isEmpty()) {
            QWidget::tabletEvent(pEvent);
            return;
        }
    } else if (m_pScene->mouseGrabberItem() != nullptr) {
        QWidget::tabletEvent(pEvent);
        return;
    }
    m_pScene->OnTabletEvent(pEvent);
}

void SinglePaneGraphicsView::dragEnterEvent(QDragEnterEvent* pEvent)
{
    QGraphicsView::dragEnterEvent(pEvent);
    const QMimeData* pData = pEvent->mimeData();
    if (pData->hasFormat(PartIdentifierFormat) || pData->hasFormat(ShaderIdentifierFormat) || HasFileData(pData)) {
        pEvent->acceptProposedAction();
    }
}

void SinglePaneGraphicsView::dragMoveEvent(QDragMoveEvent*)
{
    // Only the view's own outgoing drags are judged while they move; a drag
    // started elsewhere is neither accepted nor refused here.
}

void SinglePaneGraphicsView::dragLeaveEvent(QDragLeaveEvent* pEvent)
{
    QGraphicsView::dragLeaveEvent(pEvent);
}

void SinglePaneGraphicsView::dropEvent(QDropEvent* pEvent)
{
    const QMimeData* pData = pEvent->mimeData();
    if (pData->hasUrls()) {
        DropUrls(pEvent);
        return;
    }
    if (pData->hasFormat(ShaderIdentifierFormat)) {
        const QString sName = ReadDroppedName(pData->data(ShaderIdentifierFormat));
        const std::shared_ptr<ShaderLibrary> pShaders = LibraryManager::GetInstance()->GetCurrentShaderLibrary();
        const std::shared_ptr<ShaderLibraryItem> pItem =
            pShaders != nullptr ? pShaders->GetShader(pShaders->FindShader(sName)) : nullptr;
        if (pItem != nullptr) {
            m_pScene->SetActiveShader(pItem);
        }
        pEvent->acceptProposedAction();
        return;
    }
    if (pData->hasFormat(PartIdentifierFormat)) {
        // The part goes onto the mesh under the cursor; Shift keeps its size.
        const QString sPath = ReadDroppedName(pData->data(PartIdentifierFormat));
        const QPointF at = mapToScene(pEvent->pos());
        const bool bKeepSize = (pEvent->keyboardModifiers() & Qt::ShiftModifier) != 0;
        m_pScene->DropLibraryPart(sPath, Wm4::Vector2f(static_cast<float>(at.x()), static_cast<float>(at.y())),
                                  bKeepSize);
        pEvent->acceptProposedAction();
    }
}

void SinglePaneGraphicsView::DropUrls(QDropEvent* pEvent)
{
    pEvent->setDropAction(Qt::IgnoreAction);
    pEvent->accept();
    std::shared_ptr<Scene> pScene = m_pScene->GetCurrentContext()->GetScene();
    bool bAppend = pScene->GetObjects().empty();
    bool bAsked = false;
    for (const QUrl& url : pEvent->mimeData()->urls()) {
        const QString sPath = url.toLocalFile();
        if (!bAppend && !bAsked) {
            bAsked = true;
            const QString sText = pScene->IsModified() ? tr("Append or Replace?<br>Your scene is <b>Unsaved</b>")
                                                       : tr("Append or Replace?");
            const int nChoice = ShowModalChoiceBox(tr("Append or Replace?"), sText,
                                                   {tr("Append"), tr("Replace"), tr("Cancel")}, false,
                                                   ModalIconQuestion);
            if (nChoice != 0 && nChoice != 1) {
                return;
            }
            bAppend = nChoice == 0;
        }
        // The answer holds until a file is opened: a "Replace" given for a
        // file that does not exist replaces the scene with the next one.
        if (!sPath.isEmpty() && xgm::AbstractUI::FileExists(sPath)) {
            emit onRequestAppendOrOpenFile(sPath, !bAppend);
            bAppend = true;
        }
    }
}

}  // namespace fc
