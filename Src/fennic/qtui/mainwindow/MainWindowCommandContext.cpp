/*
 * Carries out stored commands, such as those of the remote command server, on the main window:
 * camera and display changes, simulated mouse input, files, selection, parts and stamps. The
 * object is a child of its window, and the server holds a pointer to it from
 * StartRemoteCommandServer() until the destructor releases it. It keeps little state beyond the
 * window and the widget that receives simulated mouse events; the view, scene and tools are
 * fetched anew for each command. Where one of them is missing, a command generally does nothing or
 * returns false or null. Display settings are first written to the configuration or the renderer,
 * and the menus or the view are brought up to date afterwards.
 */
#include "qtui/mainwindow/MainWindowCommandContext.h"

#include <QApplication>
#include <QByteArray>
#include <QCursor>
#include <QFileInfo>
#include <QMetaObject>
#include <QMouseEvent>

#include <string>

#include "Core/ActionHistory.h"
#include "Core/Tool.h"
#include "Core/ToolManager.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/Scene.h"
#include "core/IFrameBufferManager.h"
#include "core/ImageReadWrite.h"
#include "image/Image.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "libgui/toolui/brushes/StampTool.h"
#include "libraries/LibraryManager.h"
#include "libraries/PartLibrary.h"
#include "libgui/toolui/selection/FaceSelectionToolUI.h"
#include "qtui/files/FileCommandHost.h"
#include "qtui/files/MeshExporter.h"
#include "qtui/files/MeshImporter.h"
#include "qtui/files/SceneFileCommands.h"
#include "qtui/UIManager.h"
#include "qtui/mainwindow/MainWindow.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "sg/RemoteStoredCommandServer.h"
#include "sg/Renderer.h"
#include "sys/Config.h"
#include "sys/fcLog.h"
#include "tools/FlattenedGroupSVGExport.h"
#include "tools/PartLibraryInitializer.h"

namespace fc {

namespace {

using SC = StoredCommands;

Wm4::Vector3f ToVector3f(const SC::Vector& v) { return Wm4::Vector3f(v.x, v.y, v.z); }

SC::Vector ToVector(const Wm4::Vector3f& v) { return SC::Vector{v.X(), v.Y(), v.Z()}; }

// Any value outside the three named buttons becomes NoButton, so a move without a button can be
// expressed too.
Qt::MouseButton ToQtButton(StoredCommandsContext::MouseButton button)
{
    switch (button) {
        case StoredCommandsContext::LeftButton: return Qt::LeftButton;
        case StoredCommandsContext::RightButton: return Qt::RightButton;
        case StoredCommandsContext::MiddleButton: return Qt::MiddleButton;
        default: return Qt::NoButton;
    }
}

}  // namespace

// Passing the window as QObject parent does two things: it ties the lifetime of the context to the
// window, and it lets Find() discover the context among the window's children.
MainWindowCommandContext::MainWindowCommandContext(MainWindow* pWindow) : QObject(pWindow), m_pWindow(pWindow) {}

// Do not use m_pWindow here. When the window deletes its children, its own MainWindow part has
// already been destroyed, and the pointer no longer leads to a usable window.
MainWindowCommandContext::~MainWindowCommandContext()
{
    // The server was handed this object as a raw pointer, so it has to be told before the memory
    // goes.
    RemoteStoredCommandServer::GetInstance().ReleaseContext(this);
}

// Can be called again for the same window: the existing context is found and reused, so a window
// does not collect several. The window must not be null, because a new context would otherwise
// have neither parent nor target.
void MainWindowCommandContext::StartRemoteCommandServer(MainWindow* pWindow)
{
    MainWindowCommandContext* pContext = Find(pWindow);
    if (pContext == nullptr) {
        pContext = new MainWindowCommandContext(pWindow);
    }
    RemoteStoredCommandServer::GetInstance().Initialize(pContext);
}

// The context is not stored in the window but searched for. The empty name matches any child of
// this type, and only direct children are considered, so a context that belongs to a nested widget
// is not picked up. Returns null for a null window or before the server was started.
MainWindowCommandContext* MainWindowCommandContext::Find(const MainWindow* pWindow)
{
    return pWindow == nullptr ? nullptr
                              : pWindow->findChild<MainWindowCommandContext*>(QString(), Qt::FindDirectChildrenOnly);
}

// May return null, so the callers test the result each time. It is not cached, which keeps a
// command from using a view that the window has since replaced.
GraphicsViewScene3D* MainWindowCommandContext::View() const { return m_pWindow->GetGraphicsViewScene(); }

// Call this after the new setting is stored: it has the window refresh the state of its view menu
// and then invalidates the view, so that both reflect the changed value.
void MainWindowCommandContext::DisplaySwitchChanged()
{
    m_pWindow->onViewMenuItemsStateChangedExternally();
    if (GraphicsViewScene3D* pView = View()) {
        pView->InvalidateView(true);
    }
}

// ---- simulated mouse ---------------------------------------------------------------------

bool MainWindowCommandContext::FindWidgetUnderCursor()
{
    // The widget is remembered, and later events go to it even when the cursor has left it, so a
    // simulated drag stays with the widget it began on. The result is null when the cursor is over
    // no widget of this application.
    m_pMouseTarget = QApplication::widgetAt(QCursor::pos());
    return m_pMouseTarget != nullptr;
}

// Queues one simulated mouse event for the widget found by FindWidgetUnderCursor(), which has to
// be called first; without a target the call is ignored. The event is handled later, when the
// event loop or ProcessEvents() runs.
void MainWindowCommandContext::PostMouseEvent(int eType, MouseButton button, int nX, int nY, bool bAbsolute)
{
    if (m_pMouseTarget == nullptr) {
        return;
    }
    QEvent::Type type = QEvent::None;
    const Qt::MouseButton qtButton = ToQtButton(button);
    Qt::MouseButtons held = Qt::NoButton;
    // Qt expects the buttons of an event to describe the state after it. A press therefore
    // includes its own button and a release does not, which is why the release keeps NoButton,
    // while a move takes the buttons the application reports as down.
    switch (eType) {
        case SC::MousePress:
            type = QEvent::MouseButtonPress;
            held = qtButton;
            break;
        case SC::MouseMove:
            type = QEvent::MouseMove;
            held = QApplication::mouseButtons();
            break;
        case SC::MouseUp: type = QEvent::MouseButtonRelease; break;
        // An unknown type leaves before the real cursor is moved.
        default: return;
    }
    // Relative coordinates count from the window's top left corner. With that corner at (200, 100)
    // on the screen, the point (10, 20) becomes (210, 120); for a target widget whose corner is at
    // (205, 110), the local point is then (5, 10).
    const QPoint screenPoint = bAbsolute ? QPoint(nX, nY) : m_pWindow->mapToGlobal(QPoint(nX, nY));
    const QPoint widgetPoint = m_pMouseTarget->mapFromGlobal(screenPoint);
    // The real cursor moves along, so code that asks QCursor::pos() sees the same place as the
    // event states.
    QCursor::setPos(screenPoint);
    // postEvent() takes ownership of the event and deletes it after delivery, so it has to be
    // allocated with new and must not be used afterwards.
    QCoreApplication::postEvent(m_pMouseTarget, new QMouseEvent(type, QPointF(widgetPoint), QPointF(screenPoint),
                                                                 qtButton, held, Qt::NoModifier));
}

// Delivers posted events, including the mouse events queued above, but holds back real mouse and
// keyboard input, so that the user cannot interfere in the middle of a command. The held input is
// not lost; it is handled at the next processing without this flag.
void MainWindowCommandContext::ProcessEvents() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

// ---- camera and view ------------------------------------------------------------------------

void MainWindowCommandContext::StopCameraAnimation()
{
    if (GraphicsViewScene3D* pView = View()) {
        pView->ClearCameraAnimation();
    }
}

void MainWindowCommandContext::SetEnableSnapRotate(bool bEnable) { Config::GetInstance()->SetEnableSnapRotate(bEnable); }

void MainWindowCommandContext::OrbitCamera(float fDegreesAboutUp, float fDegreesAboutRight)
{
    if (GraphicsViewScene3D* pView = View()) {
        pView->CameraFreeOrbit(fDegreesAboutUp, fDegreesAboutRight);
    }
}

void MainWindowCommandContext::TurntableCamera(float fAzimuthDegrees, float fElevationDegrees)
{
    if (GraphicsViewScene3D* pView = View()) {
        pView->CameraTurntable(fAzimuthDegrees, fElevationDegrees);
    }
}

void MainWindowCommandContext::PanCamera(float fRight, float fUp)
{
    if (GraphicsViewScene3D* pView = View()) {
        pView->CameraPan(fRight, fUp);
    }
}

void MainWindowCommandContext::DollyCamera(float fDistance)
{
    if (GraphicsViewScene3D* pView = View()) {
        pView->CameraDolly(fDistance);
    }
}

void MainWindowCommandContext::RecenterView(bool bUnderCursor)
{
    GraphicsViewScene3D* pView = View();
    if (pView == nullptr) {
        return;
    }
    if (bUnderCursor) {
        pView->ReCenterViewAtCursor();
    } else {
        pView->ReCenterView();
    }
}

void MainWindowCommandContext::SetCameraLookAt(const SC::Vector& vEye, const SC::Vector& vTarget,
                                               const SC::Vector& vUp)
{
    if (GraphicsViewScene3D* pView = View()) {
        pView->SetCameraLookAt(ToVector3f(vEye), ToVector3f(vTarget), ToVector3f(vUp));
    }
}

// Without a view or camera the result is the default-built state, with nothing filled in.
StoredCommandsContext::CameraState MainWindowCommandContext::GetCameraState()
{
    CameraState state;
    GraphicsViewScene3D* pView = View();
    const std::shared_ptr<xgm::Camera> pCamera = pView != nullptr ? pView->GetCamera() : nullptr;
    if (pCamera == nullptr) {
        return state;
    }
    // The frame the view is drawn with (the axis-snapped one while snapping
    // is on), so that what a client computes from it matches the pixels.
    Wm4::Vector3f vEye, vX, vY, vZ;
    pCamera->GetDrawnFrame(vEye, vX, vY, vZ);
    state.frame = SC::Frame(ToVector(vEye), ToVector(vX), ToVector(vY), ToVector(vZ));
    state.vTarget = ToVector(pCamera->GetTarget());
    state.fFieldOfView = pCamera->GetFieldOfView();
    int x = 0, y = 0, nWidth = 0, nHeight = 0;
    pCamera->GetViewport(x, y, nWidth, nHeight);
    // The viewport comes as a corner and a size and is returned as edges. With x = 0 and a width
    // of 800, left is 0 and right is 800, one past the last pixel column; likewise top is y plus
    // the height.
    state.nViewportLeft = x;
    state.nViewportRight = x + nWidth;
    state.nViewportBottom = y;
    state.nViewportTop = y + nHeight;
    return state;
}

// Both outputs stay untouched when there is no camera, so the caller should give them a value
// beforehand.
void MainWindowCommandContext::GetPixelRay(float fX, float fY, SC::Vector& vOrigin, SC::Vector& vDirection)
{
    GraphicsViewScene3D* pView = View();
    const std::shared_ptr<xgm::Camera> pCamera = pView != nullptr ? pView->GetCamera() : nullptr;
    if (pCamera == nullptr) {
        return;
    }
    Wm4::Vector3f vRayOrigin, vRayDirection;
    pCamera->GetPixelRay(fX, fY, vRayOrigin, vRayDirection, false);
    vOrigin = ToVector(vRayOrigin);
    vDirection = ToVector(vRayDirection);
}

void MainWindowCommandContext::SetMeshNormalMode(int nMode)
{
    // The setting is stored before the renderer is notified, so a renderer that reads it during
    // the notification gets the new mode. The mode is not range-checked here, and a negative
    // number would turn into a large unsigned one.
    Config::GetInstance()->SetMeshNormalMode(static_cast<uint32_t>(nMode));
    const std::shared_ptr<SceneUIContext> pContext = m_pWindow->GetSceneUIContext();
    if (const std::shared_ptr<SceneRenderer> pRenderer = pContext ? pContext->GetSceneRenderer() : nullptr) {
        pRenderer->OnMeshNormalModeChanged();
    }
    if (GraphicsViewScene3D* pView = View()) {
        pView->InvalidateView(true);
    }
}

void MainWindowCommandContext::SetMeshColorMode(int nMode)
{
    // Follows the same order as the normal mode: store, notify the renderer, redraw. The renderer
    // may be missing, in which case the setting is still kept.
    Config::GetInstance()->SetMeshColorMode(static_cast<uint32_t>(nMode));
    const std::shared_ptr<SceneUIContext> pContext = m_pWindow->GetSceneUIContext();
    if (const std::shared_ptr<SceneRenderer> pRenderer = pContext ? pContext->GetSceneRenderer() : nullptr) {
        pRenderer->OnMeshColorModeChanged();
    }
    if (GraphicsViewScene3D* pView = View()) {
        pView->InvalidateView(true);
    }
}

void MainWindowCommandContext::SetOrthoCamera(bool bEnable)
{
    Config::GetInstance()->SetEnableOrthoCamera(bEnable);
    if (GraphicsViewScene3D* pView = View()) {
        pView->InvalidateView(true);
    }
}

// The wireframe switch lives in the renderer, not in the configuration. Without a renderer nothing
// is stored, but the menus are still refreshed.
void MainWindowCommandContext::SetShowWireframe(bool bShow)
{
    GraphicsViewScene3D* pView = View();
    if (Renderer* pRenderer = pView != nullptr ? pView->GetRenderer() : nullptr) {
        pRenderer->SetWireframeEnabled(bShow);  // counts a change only
    }
    DisplaySwitchChanged();
}

void MainWindowCommandContext::SetShowBoundaries(bool bShow)
{
    GraphicsViewScene3D* pView = View();
    if (Renderer* pRenderer = pView != nullptr ? pView->GetRenderer() : nullptr) {
        // One command drives two flags, so boundary and non-manifold edges are shown and hidden
        // together. The flags are plain members and writing them tells nobody; MarkStateChanged()
        // has to follow.
        pRenderer->m_bShowBoundaryEdges = bShow;
        pRenderer->m_bShowNonManifoldEdges = bShow;
        pRenderer->MarkStateChanged();
    }
    DisplaySwitchChanged();
}

void MainWindowCommandContext::SetShowGrid(bool bShow)
{
    Config::GetInstance()->SetDrawGrid(bShow);
    DisplaySwitchChanged();
}

void MainWindowCommandContext::SetShowPrintBed(bool bShow)
{
    Config::GetInstance()->SetDrawPrintBed_FCView(bShow);
    DisplaySwitchChanged();
}

void MainWindowCommandContext::SetTransparentRenderTarget(bool bTransparent)
{
    Config::GetInstance()->SetRenderTargetTransparent(bTransparent);
    DisplaySwitchChanged();
}

// The name is taken as UTF-8, unlike the file paths and part names further down, which are read in
// the local 8-bit encoding.
void MainWindowCommandContext::SetShaderByName(const std::string& sName)
{
    if (GraphicsViewScene3D* pView = View()) {
        pView->SetShaderByName(QString::fromStdString(sName));
    }
}

void MainWindowCommandContext::SetObjectBrowserVisible(bool bVisible)
{
    if (bVisible) {
        m_pWindow->ShowObjectBrowser();
    } else {
        m_pWindow->HideObjectBrowser();
    }
}

// raise() only changes the stacking order and activateWindow() asks for the keyboard focus, so
// both are needed. The window system may still refuse the activation.
void MainWindowCommandContext::BringToFront()
{
    m_pWindow->raise();
    m_pWindow->activateWindow();
}

// ---- tools ----------------------------------------------------------------------------------

void MainWindowCommandContext::InvokeMainWindowSlot(const char* sSlot)
{
    // Takes the bare method name, without the code SLOT() adds: "OnUndo" becomes the signature
    // "OnUndo()". A slot is found only if it can be called without arguments.
    const QByteArray signature = QMetaObject::normalizedSignature((std::string(sSlot) + "()").c_str());
    // The name comes from a command, so it is checked first; an unknown one is logged and skipped.
    if (m_pWindow->metaObject()->indexOfSlot(signature.constData()) < 0) {
        fcLog::Printf("[StoredCommands] the window has no command %s", sSlot);
        return;
    }
    // The direct connection runs the slot before this call returns, so the next command sees its
    // effect. It runs on the calling thread, which therefore has to be the one that owns the
    // window.
    QMetaObject::invokeMethod(m_pWindow, sSlot, Qt::DirectConnection);
}

// Walks from the UI context to the tool manager to the active tool, and returns null as soon as a
// step is missing. The result is a raw pointer and the tool reference held here ends on return, so
// do not keep it beyond a change of tool.
ToolParameterSet* MainWindowCommandContext::GetActiveToolParameters()
{
    const std::shared_ptr<SceneUIContext> pContext = m_pWindow->GetSceneUIContext();
    const std::shared_ptr<ToolManager> pManager = pContext ? pContext->GetToolManager() : nullptr;
    const std::shared_ptr<Tool> pTool = pManager ? pManager->GetActiveTool() : nullptr;
    return pTool ? pTool->GetParameterSet() : nullptr;
}

// ---- scene, selection and queries ---------------------------------------------------

FileCommandHost* MainWindowCommandContext::FileHost() const
{
    // The cast gives null when the window's document does not implement the file command
    // interface; the file commands below then report failure.
    return dynamic_cast<FileCommandHost*>(&m_pWindow->GetDocument());
}

std::shared_ptr<Scene> MainWindowCommandContext::GetScene()
{
    const std::shared_ptr<SceneUIContext> pContext = m_pWindow->GetSceneUIContext();
    return pContext ? pContext->GetScene() : nullptr;
}

std::shared_ptr<ToolManager> MainWindowCommandContext::GetToolManager()
{
    const std::shared_ptr<SceneUIContext> pContext = m_pWindow->GetSceneUIContext();
    return pContext ? pContext->GetToolManager() : nullptr;
}

std::shared_ptr<LiveMeshManager> MainWindowCommandContext::GetLiveMeshManager()
{
    const std::shared_ptr<SceneUIContext> pContext = m_pWindow->GetSceneUIContext();
    return pContext ? pContext->GetLiveMeshManager() : nullptr;
}

void MainWindowCommandContext::ClearHistory()
{
    const std::shared_ptr<SceneUIContext> pContext = m_pWindow->GetSceneUIContext();
    if (pContext != nullptr && pContext->GetActionHistory() != nullptr) {
        pContext->GetActionHistory()->Clear();
    }
}

bool MainWindowCommandContext::ImportMeshFile(const std::string& sPath, bool bAsReference, ObjectList& vObjects)
{
    FileCommandHost* pHost = FileHost();
    const std::shared_ptr<Scene> pScene = GetScene();
    if (pHost == nullptr || pScene == nullptr) {
        return false;
    }
    // Textures are read only when the configuration asks for them, and not for a mesh imported as
    // reference.
    const bool bWithTextures = !bAsReference && Config::GetInstance()->GetAlwaysImportTextures();
    const bool bImported = MeshImporter(*pHost).Import(QString::fromLocal8Bit(sPath.c_str()), bWithTextures,
                                                       bAsReference, !pScene->GetObjects().empty(), false, vObjects);
    // The redraw is requested whatever the outcome of the import.
    m_pWindow->Invalidate3DView();
    return bImported;
}

bool MainWindowCommandContext::OpenSceneFile(const std::string& sPath)
{
    FileCommandHost* pHost = FileHost();
    // The host is tested first, so without one the file is not touched and the result is false.
    return pHost != nullptr && SceneFileCommands(*pHost).OpenSceneFile(QString::fromLocal8Bit(sPath.c_str()), false);
}

bool MainWindowCommandContext::SaveSceneFile(const std::string& sPath)
{
    FileCommandHost* pHost = FileHost();
    return pHost != nullptr && SceneFileCommands(*pHost).SaveSceneFile(QString::fromLocal8Bit(sPath.c_str()));
}

bool MainWindowCommandContext::ExportObjects(const std::string& sPath, const ObjectList& vObjects)
{
    FileCommandHost* pHost = FileHost();
    if (pHost == nullptr) {
        return false;
    }
    std::string sError;
    // Only the result Written counts as success. The error text is needed for the call but not
    // passed on, so the caller learns no more than true or false.
    return MeshExporter(*pHost).ExportObjects(QString::fromLocal8Bit(sPath.c_str()), vObjects, true, true, sError,
                                              true) == MeshExporter::Written;
}

bool MainWindowCommandContext::SaveScreenshot(const std::string& sPath)
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    const std::shared_ptr<xgm::IFrameBufferManager> pRenderer = pManager ? pManager->GetImageRenderer() : nullptr;
    if (pRenderer == nullptr) {
        return false;
    }
    // The view paints through its graphics scene: the whole view is drawn
    // afresh so that the buffer holds the current frame.
    m_pWindow->Invalidate3DView();
    if (m_pWindow->GetGraphicsView() != nullptr) {
        // repaint() draws before it returns, whereas update() would only schedule the drawing and
        // the grab below could still read the previous frame.
        m_pWindow->GetGraphicsView()->viewport()->repaint();
    }
    // A region without size is the whole view; the image comes top row first.
    const std::shared_ptr<xgm::Image> pImage = pRenderer->GrabImage(Wm4::AxisAlignedBox2f(0, 0, 0, 0), 0, true);
    // An image without width or height counts as a failure too, so no empty file is written.
    if (pImage == nullptr || pImage->Width() == 0 || pImage->Height() == 0) {
        return false;
    }
    pImage->Flip(false, true);
    return xgm::QtImageReadWriteImpl().Write(QString::fromLocal8Bit(sPath.c_str()).toStdWString(), pImage.get());
}

void MainWindowCommandContext::ObjectVisibilityChanged()
{
    m_pWindow->onVisibilityStateChangedExternally();
    m_pWindow->Invalidate3DView();
}

void MainWindowCommandContext::SelectVisible(int nMode) { m_pWindow->OnSelectVisible(nMode); }

// Works only while the active tool has a face selection UI; otherwise nothing is selected and the
// result is false. True means that the UI was given the request, not that any triangle lay inside
// the object.
bool MainWindowCommandContext::SelectTrianglesInsideObject(const std::shared_ptr<SceneObject>& pObject, int nMode)
{
    const std::shared_ptr<SceneUIContext> pContext = m_pWindow->GetSceneUIContext();
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    if (pContext == nullptr || pManager == nullptr || pContext->GetToolManagerInputHandler() == nullptr) {
        return false;
    }
    const auto pUI = std::dynamic_pointer_cast<FaceSelectionToolUI>(
        pContext->GetToolManagerInputHandler()->FindActiveToolUI(pManager->GetActiveTool()));
    if (pUI == nullptr) {
        return false;
    }
    pUI->SelectTrianglesInsideHitObject(pObject, nMode);
    return true;
}

// ---- tool utilities, parts and stamps ------------------------------------------------

void MainWindowCommandContext::SelectVolumeBrush(bool bSecondary, const std::string& sClassName)
{
    if (bSecondary) {
        UIManager::GetInstance()->SelectSecondaryBrush(sClassName);
    } else {
        UIManager::GetInstance()->SelectPrimaryBrush(sClassName);
    }
}

void MainWindowCommandContext::WriteFlattenedGroupSVGs(const std::string& sPrefix)
{
    if (const std::shared_ptr<Scene> pScene = GetScene()) {
        GenerateFlattenedSVGFromGroups(*pScene, sPrefix);
    }
}

std::shared_ptr<ToolInitializer> MainWindowCommandContext::MakePartInitializer(const std::string& sPartName,
                                                                               const xgm::Frame3f& frame)
{
    const std::shared_ptr<PartLibrary> pLibrary = LibraryManager::GetInstance()->GetCurrentPartLibrary();
    if (pLibrary == nullptr || sPartName.empty()) {
        return nullptr;
    }
    const QString sName = QString::fromLocal8Bit(sPartName.c_str());
    // The library's own lookup is tried first. Only if it finds no valid part are all parts
    // scanned and compared by file name.
    PartLibrary::PartHandle hPart = pLibrary->FindPart(sName);
    if (!pLibrary->IsValidPart(hPart)) {
        std::vector<PartLibrary::PartHandle> vParts;
        pLibrary->GetParts(vParts, false);
        for (const PartLibrary::PartHandle& h : vParts) {
            const QFileInfo file((*h)->m_sPath);
            // A part stored as "Ear.v2.obj" is found as "Ear.v2.obj" or as "Ear.v2", because
            // completeBaseName() drops only the last suffix. The comparison is case-sensitive, and
            // the first match in library order wins.
            if (file.fileName() == sName || file.completeBaseName() == sName) {
                hPart = h;
                break;
            }
        }
    }
    // This second test covers both ways of searching: the handle is still invalid if the scan
    // found nothing either.
    if (!pLibrary->IsValidPart(hPart)) {
        return nullptr;
    }
    return std::make_shared<PartLibraryInitializer>(pLibrary, hPart, frame);
}

// Plays a complete stamp press and drag in one call, without mouse events. The outcome tells how
// far it got, and vNewIDs is written only when the stamp was applied.
StoredCommandsContext::StampOutcome MainWindowCommandContext::PressStampAtPoint(const Wm4::Vector3f& vPoint,
                                                                                float fDragValue,
                                                                                std::vector<unsigned>& vNewIDs)
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    const auto pStamp = std::dynamic_pointer_cast<StampTool>(pManager ? pManager->GetActiveTool() : nullptr);
    if (pStamp == nullptr) {
        return StampOutcome::NoStampTool;
    }
    // The stamp has to be placed before the drag can begin; if that fails, no drag is started and
    // none has to be ended.
    if (!pStamp->PlaceStampAtPoint(vPoint)) {
        return StampOutcome::NotPlaced;
    }
    pStamp->BeginStampDrag();
    pStamp->SetStampDragValue(fDragValue);
    pStamp->RotateStamp(0.0f);
    // No frame is drawn between the start and the end of this drag, so the tool's update is called
    // by hand, after the drag value and rotation are set and before the drag ends.
    pStamp->PreRenderUpdate();
    if (!pStamp->EndStampDrag()) {
        return StampOutcome::NotApplied;
    }
    // The group ids are read only after the drag has ended successfully.
    vNewIDs = pStamp->GetNewGroupIDs();
    m_pWindow->Invalidate3DView();
    return StampOutcome::Applied;
}

}  // namespace fc
