// The 3D view's scene: construction, the contexts, repaints and the render
// loop. Input routing and camera operations are in
// GraphicsViewScene3DInput.cpp and GraphicsViewScene3DCamera.cpp.

#include "qtui/view/GraphicsViewScene3D.h"

#include <QColor>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QGLFramebufferObject>
#include <QGLContext>
#include <QGLWidget>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

#include "Core/MeshToolsContext.h"
#include "Core/Tool.h"
#include "Core/ToolManager.h"
#include "Core/ToolTypeIds.h"
#include "base/DebugAssert.h"
#include "base/DebugGeometry.h"
#include "libraries/PersistentBrushSettingsManager.h"
#include "qtui/view/fcFrameBufferManager.h"
#include "geometry/GLDraw.h"
#include "libgui/toolui/InteractionHandler.h"
#include "core/OpenGLManager.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/contexts/SceneUIContext.h"
#include "qtui/view/SceneUIContextCollection.h"
#include "libgui/contexts/SceneUIContextRegistrations.h"
#include "libgui/renderers/ToolRenderer.h"
#include "libraries/LibraryManager.h"
#include "libraries/ShaderLibrary.h"
#include "qtui/mainwindow/MainWindow.h"
#include "platform/GLApi.h"
#include "prx/model/PrinterBed.h"
#include "prx/ui/PrinterBedDrawing.h"
#include "sg/LiveAnalysisManager.h"
#include "sg/LiveMeshManager.h"
#include "sg/Renderer.h"
#include "spatial/ViewFrustum.h"
#include "sys/AbstractUI.h"
#include "sys/Config.h"
#include "sys/SpaceInputDevice.h"
#include "sys/fcLog.h"

namespace fc {
namespace {

// The views alive, and whether the window system merged pointer moves
// before the first of them was made.
int g_nLiveViews = 0;
bool g_bMergingBeforeViews = true;

// What the scene sends with the added flag (4) for the first object of an empty scene.
constexpr SOChangedFlagSet FirstObjectAddedFlag = 16;
// The live analysis that simulates the Hair tool's hair in the background.
constexpr int BackgroundSimulationType = 2;

void ColorToFloats(const QColor& color, float v[4])
{
    qreal r = 0, g = 0, b = 0, a = 1;
    color.getRgbF(&r, &g, &b, &a);
    v[0] = static_cast<float>(r);
    v[1] = static_cast<float>(g);
    v[2] = static_cast<float>(b);
    v[3] = static_cast<float>(a);
}


// Device pixels per widget pixel of the view the scene is shown in: the
// screen's scale factor as Qt applies it, whole or not (QT_SCALE_FACTOR=1.5,
// a desktop set to 150 %, QT_SCREEN_SCALE_FACTORS).
qreal ViewDevicePixelRatio(const QGraphicsScene& scene)
{
    const QList<QGraphicsView*> views = scene.views();
    if (views.isEmpty() || views.first()->viewport() == nullptr) {
        return 1.0;
    }
    const qreal fRatio = views.first()->viewport()->devicePixelRatioF();
    return fRatio > 0.0 ? fRatio : 1.0;
}

// The device pixels [first, end) that the widget pixels [n, n + nLength)
// become in a window of nDeviceLength device pixels. Qt makes a window of
// w widget pixels qRound(w * ratio) device pixels wide, so the ends are
// rounded as it rounds them: the whole window's span is the window's. With
// bCover, out to every device pixel the span touches (a region to redraw or
// copy), clamped to the window.
std::pair<int, int> DeviceSpan(int n, int nLength, qreal fRatio, int nDeviceLength, bool bCover)
{
    const double fFirst = n * fRatio;
    const double fEnd = (n + nLength) * fRatio;
    if (!bCover) {
        return {qRound(fFirst), qRound(fEnd)};
    }
    // Within a millionth of a pixel is on it (0.1 * 1.1 is not 0.11).
    const int nFirst = static_cast<int>(std::floor(fFirst + 1e-6));
    const int nEnd = static_cast<int>(std::ceil(fEnd - 1e-6));
    return {std::max(0, std::min(nDeviceLength, nFirst)), std::max(0, std::min(nDeviceLength, nEnd))};
}

// The window rectangle (device pixels) of a rectangle of widget pixels
// (both bottom-up), in a window of the device size.
WindowPixelRect DeviceRect(int x, int y, int nWidth, int nHeight, qreal fRatio, const QSize& device, bool bCover)
{
    const std::pair<int, int> xs = DeviceSpan(x, nWidth, fRatio, device.width(), bCover);
    const std::pair<int, int> ys = DeviceSpan(y, nHeight, fRatio, device.height(), bCover);
    return WindowPixelRect{xs.first, ys.first, xs.second - xs.first, ys.second - ys.first};
}

// The rectangle that a blit to the window takes to cover the whole of it
// with a buffer of the window's device pixels (rect). Qt turns a rectangle
// in the window's top-down coordinates into OpenGL's bottom-up ones with the
// window's height in widget pixels, which on a scaled screen is less than
// its height in device pixels.
QRect WindowBlitRect(const QRect& rect, const QRectF& window)
{
    return QRect(rect.x(), static_cast<int>(window.height()) - rect.height(), rect.width(), rect.height());
}

// The view's camera: its viewport is in the widget's pixels, as the pointer
// and the overlays measure, while OpenGL's is in the device's pixels, which
// are more of them on a scaled screen (QT_SCALE_FACTOR, HiDPI), by a ratio
// that need not be whole.
class DevicePixelCamera : public xgm::Camera
{
public:
    void SetDevicePixelRatio(qreal fRatio) { m_fRatio = fRatio > 0.0 ? fRatio : 1.0; }

    void ApplyViewport() override
    {
        int x = 0, y = 0, nWidth = 0, nHeight = 0;
        GetViewport(x, y, nWidth, nHeight);
        const WindowPixelRect r = DeviceRect(x, y, nWidth, nHeight, m_fRatio, QSize(), false);
        xgm::GL().Viewport(r.x, r.y, r.nWidth, r.nHeight);
    }

private:
    qreal m_fRatio = 1.0;
};

}  // namespace

// ---- construction ---------------------------------------------------------------------------

GraphicsViewScene3D::GraphicsViewScene3D(const std::shared_ptr<SceneUIContextCollection>& pContexts)
    : QGraphicsScene(nullptr),
      m_pContexts(pContexts),
      m_pCamera(std::make_shared<DevicePixelCamera>()),
      m_pFrameBufferManager(std::make_shared<FCAppFrameBufferManager>())
{
    // The window system merges the pointer moves it reads together, and
    // decides that as it reads them: before the first of them reaches any
    // widget. Turned off only once the view had seen the pointer, the
    // merging still took the moves of a burst that brings the pointer onto
    // the view and presses there (from the tool palette or another window,
    // a fast hand's loop): the curve lost its first corners and closed along
    // a chord. So no move is merged while a view lives.
    if (g_nLiveViews++ == 0) {
        g_bMergingBeforeViews = QCoreApplication::testAttribute(Qt::AA_CompressHighFrequencyEvents);
        QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
    }
    m_pFrameBufferManager->SetScene(this);
    if (std::shared_ptr<SceneUIContext> pMain = m_pContexts->GetContext(SceneUIContextCollection::MainContextName)) {
        SetUpMainContext(pMain);
    }
    if (std::shared_ptr<SceneUIContext> pPrint = m_pContexts->GetContext(SceneUIContextCollection::PrintContextName)) {
        SetUpPrintContext(pPrint);
    }
    // The registry attaches the view to the active context only: its scene's
    // and tool manager's notifications repaint the view, and the view listens
    // to that scene, until the next switch.
    m_pContexts->SetGraphicsScene(this);

    // A frame refused while a modal box or a file operation had the render
    // loop frozen is drawn once the loop thaws: nothing else may ask for one
    // (the box may have hidden no part of the view, or the scene changed
    // behind it), and the view would go on showing the frame from before.
    std::weak_ptr<GraphicsViewScene3D*> pAliveForThaw = m_pAliveToken;
    m_vConnections.emplace_back(OpenGLManager::Get()->GetThawedSignal().Connect([pAliveForThaw] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [pAliveForThaw] {
                std::shared_ptr<GraphicsViewScene3D*> p = pAliveForThaw.lock();
                if (p != nullptr && (*p)->m_bFrameRefusedWhileFrozen) {
                    (*p)->m_bFrameRefusedWhileFrozen = false;
                    (*p)->update();
                }
            },
            Qt::QueuedConnection);
    }));

    // The 3D mouse: its button fits the view, its motion moves the camera. The
    // device's signals cannot be disconnected, so the slots hold the scene
    // weakly through a token that dies with it.
    std::weak_ptr<GraphicsViewScene3D*> pAlive = m_pAliveToken;
    SpaceInputDevice::ButtonSignal().Connect([pAlive] {
        if (std::shared_ptr<GraphicsViewScene3D*> p = pAlive.lock()) {
            (*p)->ReCenterView();
        }
    });
    SpaceInputDevice::MotionSignal().Connect([pAlive](double tx, double ty, double tz, double rx, double ry,
                                                      double rz) {
        if (std::shared_ptr<GraphicsViewScene3D*> p = pAlive.lock()) {
            (*p)->OnSpaceDeviceMotion(tx, ty, tz, rx, ry, rz);
        }
    });

    Config* pConfig = Config::GetInstance();
    m_nNavigationMode = pConfig->GetNavigationMode() == 1 ? 1 : 0;

    connect(this, &QGraphicsScene::sceneRectChanged, this, &GraphicsViewScene3D::onSceneRectChanged);
    m_RepeatTimer.setInterval(10);
    m_RepeatTimer.setSingleShot(false);
    connect(&m_RepeatTimer, &QTimer::timeout, this, &GraphicsViewScene3D::onRepeatTimerTimeout);
}

void GraphicsViewScene3D::KeepEveryPointerMove(bool bKeep)
{
    // While a button is held every pointer move reaches the view: a brush
    // stroke applies each one, and merging the moves that pile up during a
    // slow frame would space its stamps apart (beads along the stroke).
    // Merging is off for as long as a view lives (see the constructor); this
    // keeps the moves over the view even where something has turned it back
    // on since, and gives that back when the pointer leaves.
    if (bKeep && !m_bKeepingPointerMoves) {
        m_bCompressedEvents = QCoreApplication::testAttribute(Qt::AA_CompressHighFrequencyEvents);
        QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
        m_bKeepingPointerMoves = true;
    } else if (!bKeep && m_bKeepingPointerMoves) {
        QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, m_bCompressedEvents);
        m_bKeepingPointerMoves = false;
    }
}

GraphicsViewScene3D::~GraphicsViewScene3D()
{
    KeepEveryPointerMove(false);
    if (--g_nLiveViews == 0) {
        QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, g_bMergingBeforeViews);
    }
    m_pAliveToken.reset();
    m_vConnections.clear();
    if (m_pContexts->GetGraphicsScene() == this) {
        m_pContexts->SetGraphicsScene(nullptr);
    }
    DeleteFrameCache();
}

void GraphicsViewScene3D::SetUpMainContext(const std::shared_ptr<SceneUIContext>& pContext)
{
    m_pCurrentContext = pContext;
    pContext->GetToolManager()->SetBrushSettingsManager(PersistentBrushSettingsManager::GetSharedInstance());
    RunSceneUIContextRegistrations(*pContext);
    m_fMoveScale = 1.0f;
    m_bResetCachesOnNextFrame = false;

    pContext->GetToolManager()->SetImageRenderer(m_pFrameBufferManager);
    pContext->GetToolManager()->SetCamera(m_pCamera);
    if (std::shared_ptr<LiveAnalysisManager> pAnalyses = pContext->GetLiveAnalysisManager()) {
        pAnalyses->SetCamera(m_pCamera);
        // Results come from the analysis thread, which only posts a repaint to
        // the UI thread; there the token tells whether the scene still exists.
        std::weak_ptr<GraphicsViewScene3D*> pAlive = m_pAliveToken;
        m_vConnections.emplace_back(pAnalyses->GetAnalysisChangedSignal().Connect([pAlive] {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [pAlive] {
                    if (std::shared_ptr<GraphicsViewScene3D*> p = pAlive.lock()) {
                        (*p)->RepaintKeepingCaches();
                    }
                },
                Qt::QueuedConnection);
        }));
        pAnalyses->StartBackgroundThread();
    }
    if (std::shared_ptr<LiveMeshManager> pLiveMeshes = pContext->GetLiveMeshManager()) {
        pLiveMeshes->StartThreads();
    }

}

void GraphicsViewScene3D::SetUpPrintContext(const std::shared_ptr<SceneUIContext>& pContext)
{
    RunSceneUIContextRegistrations(*pContext);
    pContext->GetToolManager()->SetImageRenderer(m_pFrameBufferManager);
    pContext->GetToolManager()->SetCamera(m_pCamera);
}

bool GraphicsViewScene3D::IsPrintContextActive() const
{
    return m_pContexts->GetActiveContextName() == SceneUIContextCollection::PrintContextName;
}

// ---- repaints ----------------------------------------------------------------------------------

void GraphicsViewScene3D::RepaintKeepingCaches()
{
    update();
    m_bResetCachesOnNextFrame = false;
}

void GraphicsViewScene3D::InvalidateView(bool bResetCaches)
{
    update();
    m_bResetCachesOnNextFrame = bResetCaches;
    if (bResetCaches && m_pCurrentContext != nullptr) {
        if (std::shared_ptr<SceneRenderer> pSceneRenderer = m_pCurrentContext->GetSceneRenderer()) {
            pSceneRenderer->OnSettingsChanged();
        }
        m_pCurrentContext->GetToolManager()->NotifyViewInvalidated();
    }
}

void GraphicsViewScene3D::OnCameraChanged()
{
    if (m_pCurrentContext != nullptr) {
        m_pCurrentContext->GetToolManager()->NotifyCameraChanged();
        if (std::shared_ptr<SceneRenderer> pSceneRenderer = m_pCurrentContext->GetSceneRenderer()) {
            pSceneRenderer->OnCameraChanged();
        }
    }
    InvalidateView(true);
}

void GraphicsViewScene3D::SetColorScheme(const VisualScheme& scheme)
{
    m_ColorScheme = scheme;
    ApplyColorScheme();
    InvalidateView(true);
}

void GraphicsViewScene3D::ApplyColorScheme()
{
    if (m_pRenderer == nullptr) {
        return;
    }
    m_pRenderer->m_BackColor = m_ColorScheme.BackColor();
    m_pRenderer->m_WireframeColor = m_ColorScheme.WireframeColor();
    m_pRenderer->m_SelectionColor = m_ColorScheme.SelectionColor();
    m_pRenderer->m_ErrorColor = m_ColorScheme.ErrorColor();
    // An unpainted model (its vertices plain white) is shaded in the
    // scheme's mesh colour taken against the default scheme's: the default
    // theme keeps the white model (its cream would bring faces lit at a
    // grazing angle within a few levels of the grey background), a medium or
    // dark mesh colour darkens it by as much as it is darker than the
    // default's, channel by channel.
    const Wm4::Vector4f& mesh = m_ColorScheme.MainColor();
    const Wm4::Vector4f base = VisualSchemeManager::GetInstance().GetDefaultScheme().MainColor();
    Wm4::Vector4f unpainted(1.0f, 1.0f, 1.0f, 1.0f);
    for (int c = 0; c < 3; ++c) {
        unpainted[c] = base[c] > 0.0f ? std::min(1.0f, mesh[c] / base[c]) : mesh[c];
    }
    m_pRenderer->m_UnpaintedColor = unpainted;
    // Last, and through its setter: the renderers that cache meshes drawn in
    // these colours (tool previews) build them again at the next frame.
    m_pRenderer->SetMainColor(m_ColorScheme.MainColor());
    m_pRenderer->MarkStateChanged();
}

void GraphicsViewScene3D::OnToolStackChanged()
{
    RepaintKeepingCaches();
}

void GraphicsViewScene3D::OnActiveToolChanged()
{
    RepaintKeepingCaches();
}

void GraphicsViewScene3D::OnToolManagerUpdated()
{
    StartHairSimulation();
    RepaintKeepingCaches();
}

// Nothing else adds the background simulation (the "&" key removes it): it is
// added anew whenever the Hair tool has just been activated on top, so that it
// takes the selection and the patch of this activation (a Hair tool made
// active again below a finished tool has a new patch).
void GraphicsViewScene3D::StartHairSimulation()
{
    if (m_pCurrentContext == nullptr) {
        return;
    }
    const std::shared_ptr<LiveAnalysisManager> pAnalyses = m_pCurrentContext->GetLiveAnalysisManager();
    const std::shared_ptr<ToolManager> pToolManager = m_pCurrentContext->GetToolManager();
    const std::shared_ptr<Tool> pTool = pToolManager != nullptr ? pToolManager->GetActiveTool() : nullptr;
    if (pAnalyses == nullptr || pTool == nullptr || pTool->GetType() != ToolTypeId::Hair) {
        return;
    }
    pAnalyses->RemoveAnalysis(BackgroundSimulationType);
    pAnalyses->AddAnalysis(BackgroundSimulationType);
}

void GraphicsViewScene3D::onSceneRectChanged(const QRectF& rect)
{
    m_SceneRect = rect;
    SetupView(true);
    OnCameraChanged();
}

// ---- scene listener --------------------------------------------------------------------------

void GraphicsViewScene3D::OnSceneCleared()
{
    if (IsPrintContextActive()) {
        return;
    }
    m_pCurrentContext->GetToolManager()->DeactivateAllTools();
    if (Config::GetInstance()->GetResetCameraOnNewScene()) {
        m_CameraHistory.Clear();
        m_ViewHistorySignal.Emit();
        ResetCameraToStart();
        m_pCamera->ResetOrbitAngles();
        m_pCamera->UpdateOrthoExtents();
    }
    InvalidateView(true);
}

void GraphicsViewScene3D::OnSceneObjectChanged(const std::shared_ptr<SceneObject>& pObject, SOChangedFlagSet flags)
{
    m_vSelectionClickCache.clear();
    if (IsPrintContextActive()) {
        return;
    }
    if ((flags & FirstObjectAddedFlag) != 0) {
        if (!m_bMainViewShowsPrintBed) {
            prx::InitializePrinterBed();
        }
        m_bMainViewShowsPrintBed = true;
        const Wm4::AxisAlignedBox3f box = VisibleBounds();
        UpdateMoveScale(box);
        if (Config::GetInstance()->GetResetCameraOnNewScene()) {
            ResetCameraAround(box);
        }
    } else if ((flags & SORemoved) != 0) {
        ShowObjectBrowserFromView();
    } else if ((flags & SOAdded) != 0) {
        // A second object makes the browser worth showing; decals are not listed in it.
        const std::shared_ptr<Scene> pScene = m_pContexts->GetActiveContext()->GetScene();
        if (pScene != nullptr && pScene->GetObjects().size() >= 2 && !pScene->IsDecal(pObject)) {
            ShowObjectBrowserFromView();
        }
    }
    InvalidateView(true);
}

// ---- settings ------------------------------------------------------------------------------------

void GraphicsViewScene3D::RestoreSettings()
{
    fcLog::Printf("[GraphicsViewScene3D::RestoreSettings] Selected shader name is [%s]\n",
                  Config::GetInstance()->GetActiveShaderName().toUtf8().constData());
    // GL work happens in the view's context; before the view is shown there
    // is none yet, and its first paint initialises GL instead.
    QGLWidget* pWidget = nullptr;
    for (QGraphicsView* pView : views()) {
        pWidget = qobject_cast<QGLWidget*>(pView->viewport());
        if (pWidget != nullptr) {
            break;
        }
    }
    const bool bHasContext = pWidget != nullptr && pWidget->isValid() && pWidget->isVisible();
    if (bHasContext) {
        pWidget->makeCurrent();
    }
    if (!m_bGLInitialized) {
        if (!bHasContext) {
            return;
        }
        initializeGL();
    }
    const QString sName = Config::GetInstance()->GetActiveShaderName();
    if (m_pRenderer == nullptr || !m_pRenderer->m_bShadersAvailable || sName.isEmpty()) {
        return;
    }
    const std::shared_ptr<ShaderLibrary> pShaders = LibraryManager::GetInstance()->GetCurrentShaderLibrary();
    if (pShaders == nullptr) {
        return;
    }
    std::shared_ptr<ShaderLibraryItem> pItem;
    const ShaderLibrary::ItemHandle hItem = pShaders->FindShader(sName);
    if (pShaders->IsValidShader(hItem)) {
        pItem = pShaders->GetShader(hItem);
    }
    if (pItem == nullptr) {
        // A light image of an earlier run the loader may not have delivered yet.
        pItem = pShaders->FindAndLoadItem(sName);
    }
    if (pItem != nullptr) {
        m_pRenderer->SetActiveShader(pItem);
    }
}

void GraphicsViewScene3D::SetActiveShader(const std::shared_ptr<ShaderLibraryItem>& pItem)
{
    if (pItem == nullptr) {
        return;
    }
    if (m_pRenderer != nullptr) {
        m_pRenderer->SetActiveShader(pItem);
    }
    Config::GetInstance()->SetSelectedShaderName(pItem->GetName());
    InvalidateView(true);
}

void GraphicsViewScene3D::SetShaderByName(const QString& sName)
{
    std::shared_ptr<ShaderLibraryItem> pItem;
    if (const std::shared_ptr<ShaderLibrary> pShaders = LibraryManager::GetInstance()->GetCurrentShaderLibrary()) {
        const ShaderLibrary::ItemHandle hItem = pShaders->FindShader(sName);
        if (pShaders->IsValidShader(hItem)) {
            pItem = pShaders->GetShader(hItem);
        }
    }
    if (pItem != nullptr) {
        SetActiveShader(pItem);
    } else {
        InvalidateView(true);
    }
}

void GraphicsViewScene3D::ToggleWireframe()
{
    if (m_pRenderer == nullptr) {
        return;
    }
    m_pRenderer->m_bDrawWireframe = !m_pRenderer->m_bDrawWireframe;
    m_pRenderer->MarkStateChanged();
    OnCameraChanged();
}

void GraphicsViewScene3D::ToggleBoundaryInfo()
{
    if (m_pRenderer == nullptr) {
        return;
    }
    m_pRenderer->m_bShowBoundaryEdges = !m_pRenderer->m_bShowBoundaryEdges;
    m_pRenderer->m_bShowNonManifoldEdges = m_pRenderer->m_bShowBoundaryEdges;
    m_pRenderer->MarkStateChanged();
    OnCameraChanged();
}

void GraphicsViewScene3D::SetAdvancedOpenGLEnabled(bool bEnabled)
{
    m_bUseBlit = m_bHaveBlit && bEnabled;
    m_bUseFrameCache = m_bHaveFBO && bEnabled;
    DeleteFrameCache();
    if (m_pRenderer != nullptr) {
        m_pRenderer->SetShadersEnabled(bEnabled);
    }
    InvalidateView(true);
}

void GraphicsViewScene3D::DisableAdvancedOpenGL(const char* pReason)
{
    fcLog::Printf("  [GraphicsViewScene3D::initializeGL] disabling Advanced OpenGL because %s", pReason);
    m_bUseBlit = false;
    m_bUseFrameCache = false;
    DeleteFrameCache();
    m_pRenderer->SetShadersEnabled(false);
    InvalidateView(true);
}

void GraphicsViewScene3D::DeleteFrameCache()
{
    delete m_pOverlayBuffer;
    m_pOverlayBuffer = nullptr;
    delete m_pFrameCache;
    m_pFrameCache = nullptr;
}

// ---- GL set-up -------------------------------------------------------------------------------------

void GraphicsViewScene3D::initializeGL()
{
    fcLog::Printf("[System Information] %s", xgm::AbstractUI::GetSystemInfoString().toUtf8().constData());

    // The platform's framebuffer capabilities need a current context, so they
    // are read here rather than at construction.
    m_bHaveBlit = QGLFramebufferObject::hasOpenGLFramebufferBlit();
    m_bHaveFBO = QGLFramebufferObject::hasOpenGLFramebufferObjects();
    m_bUseBlit = m_bHaveBlit;
    m_bUseFrameCache = m_bHaveFBO;
    fcLog::Printf("  [GraphicsViewScene3D] [HaveGLBlit %d   HaveGLFBO %d]", m_bHaveBlit ? 1 : 0, m_bHaveFBO ? 1 : 0);

    fcLog::Printf("  [GraphicsViewScene3D::initializeGL] Creating Camera");
    ResetCameraToStart();

    fcLog::Printf("  [GraphicsViewScene3D::initializeGL] Creating Renderer");
    m_pRenderer = std::make_unique<Renderer>(m_pCamera);
    m_pRenderer->SetForceFaceNormals(false);
    m_pRenderer->SetShowBoundaryEdges(true);
    m_pRenderer->SetShowNonManifoldEdges(false);
    m_pRenderer->SetWireframeEnabled(false);
    m_pRenderer->m_bRenderingToFrameCache = false;
    m_pRenderer->SetLineWidth(Config::GetInstance()->GetWireframeLineWidth());
    ApplyColorScheme();

    LogGLErrors("  [GraphicsViewScene3D::initializeGL] before PreInitialize,", true, false);
    m_pRenderer->Initialize();
    if (!m_pRenderer->m_bShadersAvailable) {
        DisableAdvancedOpenGL("Shaders are not available");
    }

    fcLog::Printf("  [GraphicsViewScene3D::initializeGL] Initializing OpenGL State");
    LogGLErrors("  [GraphicsViewScene3D::initializeGL] before SetupState,", true, false);
    SetupState();
    fcLog::Printf("     [GraphicsViewScene3D::initializeGL] done SetupState()");

    if (Config::GetInstance()->IsBasicRendering()) {
        DisableAdvancedOpenGL("Basic Rendering mode is enabled");
    }
    fcLog::Printf("     [GraphicsViewScene3D::initializeGL] done configuring Advanced OpenGL");
    xgm::LoadGLSecondaryColor();
    LogGLErrors("  [GraphicsViewScene3D::initializeGL] done,", true, false);
    m_bGLInitialized = true;
}

void GraphicsViewScene3D::SetupState()
{
    xgm::GL().Enable(GL_DEPTH_TEST);
    LogGLErrors("  [GraphicsViewScene3D::SetupState]", true, false);
}

void GraphicsViewScene3D::SetupView(bool bResize)
{
    xgm::IGLApi& gl = xgm::GL();
    if (!bResize) {
        gl.MatrixMode(GL_PROJECTION);
        gl.LoadIdentity();
        gl.MatrixMode(GL_MODELVIEW);
        gl.LoadIdentity();
    }
    if (bResize) {
        static_cast<DevicePixelCamera&>(*m_pCamera).SetDevicePixelRatio(ViewDevicePixelRatio(*this));
        m_pCamera->SetViewport(0, 0, static_cast<int>(m_SceneRect.width()), static_cast<int>(m_SceneRect.height()));
    }

    Wm4::AxisAlignedBox3f box = VisibleBounds();
    // The bed must not be cut off by the far plane.
    Wm4::AxisAlignedBox3f bed;
    const bool bBed = GetPrintBedBounds(bed);
    if (bBed) {
        for (int i = 0; i < 3; ++i) {
            box.Min[i] = std::min(box.Min[i], bed.Min[i]);
            box.Max[i] = std::max(box.Max[i], bed.Max[i]);
        }
    }
    const Wm4::Vector3f vCenter = 0.5f * (Wm4::Vector3f(box.Min[0], box.Min[1], box.Min[2]) +
                                          Wm4::Vector3f(box.Max[0], box.Max[1], box.Max[2]));
    const float fDiagonal = (Wm4::Vector3f(box.Max[0], box.Max[1], box.Max[2]) -
                             Wm4::Vector3f(box.Min[0], box.Min[1], box.Min[2]))
                                .Length();
    Wm4::Vector3f vEye, vX, vY, vZ;
    m_pCamera->GetDrawnFrame(vEye, vX, vY, vZ);
    const float fEyeDistance = (vCenter - vEye).Length();

    int vx = 0, vy = 0, vw = 0, vh = 0;
    m_pCamera->GetViewport(vx, vy, vw, vh);
    const float fAspect = vh > 0 ? static_cast<float>(vw) / static_cast<float>(vh) : 1.0f;
    m_pCamera->SetPerspectiveEnabled(!Config::GetInstance()->GetEnableOrthoCamera());
    // Over a bed the objects stand on its floor: a near plane at a hundredth
    // of the distance keeps the depth buffer fine enough to tell them apart.
    const float fNear = bBed ? std::max(0.01f, 0.01f * fEyeDistance) : 0.01f;
    m_pCamera->SetPerspective(30.0f, fAspect, fNear, fEyeDistance + 1.5f * fDiagonal);
    if (!bResize) {
        m_pCamera->ApplyGL();
        LogGLErrors("  [GraphicsViewScene3D::SetupView]", true, false);
    }
}

bool GraphicsViewScene3D::ShouldDrawPrintBed(bool bForce) const
{
    Config* pConfig = Config::GetInstance();
    if (IsPrintContextActive()) {
        return bForce || pConfig->GetDrawPrintBed();
    }
    return m_bMainViewShowsPrintBed && pConfig->GetDrawPrintBed_FCView();
}

bool GraphicsViewScene3D::GetPrintBedBounds(Wm4::AxisAlignedBox3f& box) const
{
    // The modelling view does not draw the bed yet: only the print context does.
    if (!IsPrintContextActive() || !ShouldDrawPrintBed(false) || m_pCurrentContext == nullptr) {
        return false;
    }
    prx::PrinterBedInputs inputs;
    if (!prx::GatherPrinterBedInputs(prx::GetPrinterBed(), *m_pCurrentContext->GetToolManager(), true, inputs)) {
        return false;
    }
    box = prx::ComputePrinterBedGeometry(inputs).GetDrawnBounds();
    return true;
}

void GraphicsViewScene3D::DrawPrintBed()
{
    if (!IsPrintContextActive() || !ShouldDrawPrintBed(false) || m_pCurrentContext == nullptr) {
        return;
    }
    xgm::IGLApi& gl = xgm::GL();
    gl.PushMatrix();
    prx::DrawPrinterBed(prx::GetPrinterBed(), *m_pCurrentContext->GetToolManager(), true);
    gl.PopMatrix();
}

void GraphicsViewScene3D::FramePrintBed()
{
    Wm4::AxisAlignedBox3f box;
    if (!GetPrintBedBounds(box)) {
        return;
    }
    const Wm4::AxisAlignedBox3f objects = VisibleBounds();
    for (int i = 0; i < 3; ++i) {
        box.Min[i] = std::min(box.Min[i], objects.Min[i]);
        box.Max[i] = std::max(box.Max[i], objects.Max[i]);
    }
    UpdateMoveScale(box);
    ResetCameraAround(box);
    // From higher up than a model's start view: the floor, its grid and the
    // name on the front strip face the camera.
    m_pCamera->Orbit(0.0f, static_cast<float>(20.0 * M_PI / 180.0), false);
    OnCameraChanged();
}

bool GraphicsViewScene3D::UseTransparentBackground() const
{
    if (Config::GetInstance()->GetDrawTransparentBackground()) {
        return true;
    }
    const int nType = m_pCurrentContext->GetToolManager()->GetActiveToolType();
    return nType == ToolTypeId::MakePart || nType == ToolTypeId::MakeSolidPart;
}

void GraphicsViewScene3D::DrawBackgroundGradient(bool bTransparent)
{
    Config* pConfig = Config::GetInstance();
    ColorToFloats(pConfig->GetBackgroundColorBottom(), m_vBackgroundBottom);
    ColorToFloats(pConfig->GetBackgroundColor(), m_vBackgroundTop);

    xgm::IGLApi& gl = xgm::GL();
    if (bTransparent) {
        m_vBackgroundBottom[3] = 0.0f;
        m_vBackgroundTop[3] = 0.0f;
        gl.ClearColor(1, 1, 1, 0);
        gl.Clear(GL_COLOR_BUFFER_BIT);
    }
    gl.PushAttrib(GL_ENABLE_BIT);
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_LIGHTING);
    gl.Disable(GL_BLEND);
    m_pRenderer->Begin2DOverlay(true);
    int vx = 0, vy = 0, vw = 0, vh = 0;
    m_pCamera->GetViewport(vx, vy, vw, vh);
    gl.Begin(GL_QUADS);
    gl.Color4fv(m_vBackgroundTop);
    gl.Vertex3f(0, 0, 0);
    gl.Vertex3f(static_cast<float>(vw), 0, 0);
    gl.Color4fv(m_vBackgroundBottom);
    gl.Vertex3f(static_cast<float>(vw), static_cast<float>(vh), 0);
    gl.Vertex3f(0, static_cast<float>(vh), 0);
    gl.End();
    m_pRenderer->End2DOverlay();
    gl.PopAttrib();
    gl.Clear(GL_DEPTH_BUFFER_BIT);
}

// ---- frame cache -------------------------------------------------------------------------------------

void GraphicsViewScene3D::initializeFrameCache()
{
    if (!m_bUseFrameCache) {
        m_pFrameCache = nullptr;
        return;
    }
    if (m_pFrameCache == nullptr && QGLContext::currentContext() == nullptr) {
        lgDebugBreak();
    }
    // In device pixels, as the window's framebuffer is.
    const QSize size = DeviceSize();
    if (m_pFrameCache != nullptr && m_pFrameCache->size() == size) {
        return;
    }
    DeleteFrameCache();
    if (size.isEmpty()) {
        return;
    }
    fcLog::Printf("  [GraphicsViewScene3D::initializeFrameCache] Trying to create FBO with type CombinedDepthStencil...");
    QGLFramebufferObjectFormat format;
    format.setAttachment(QGLFramebufferObject::CombinedDepthStencil);
    format.setTextureTarget(GL_TEXTURE_2D);
    format.setInternalTextureFormat(GL_RGBA8);
    if (Config::GetInstance()->GetEnableMultiSampling()) {
        format.setSamples(4);
    }
    m_pFrameCache = MakeFramebuffer(size, format);
    if (m_pFrameCache == nullptr) {
        fcLog::Printf("  [GraphicsViewScene3D::initializeFrameCache] Failed! returned NULL. Trying standard Depth "
                      "attachment...");
        QGLFramebufferObjectFormat depthFormat;
        depthFormat.setAttachment(QGLFramebufferObject::Depth);
        depthFormat.setTextureTarget(GL_TEXTURE_2D);
        depthFormat.setInternalTextureFormat(GL_RGBA);
        m_pFrameCache = MakeFramebuffer(size, depthFormat);
        if (m_pFrameCache == nullptr) {
            fcLog::Printf("  [GraphicsViewScene3D::initializeFrameCache] Failed! returned NULL. Disabling FBOs...");
            m_bUseFrameCache = false;
        }
    }
    if (m_pFrameCache != nullptr && m_pFrameCache->isValid() && m_bUseBlit) {
        m_pOverlayBuffer = MakeFramebuffer(size, m_pFrameCache->format());
        if (m_pOverlayBuffer != nullptr && !m_pOverlayBuffer->isValid()) {
            delete m_pOverlayBuffer;
            m_pOverlayBuffer = nullptr;
        }
        if (m_pOverlayBuffer == nullptr) {
            fcLog::Printf("  [GraphicsViewScene3D::initializeFrameCache] no overlay buffer: the cache is copied to "
                          "the window");
        }
    }
    if (m_pFrameCache != nullptr) {
        ++m_nFrameCacheCreations;
        fcLog::Printf("  [GraphicsViewScene3D::initializeFrameCache] framebuffer created.");
    } else {
        fcLog::Printf("  [GraphicsViewScene3D::initializeFrameCache] giving up on FBO creation.");
    }
    LogGLErrors("  [GraphicsViewScene3D::initializeFrameCache]", true, false);
}

QGLFramebufferObject* GraphicsViewScene3D::MakeFramebuffer(const QSize& size, const QGLFramebufferObjectFormat& format)
{
    if (m_FramebufferFactory) {
        return m_FramebufferFactory(size, format);
    }
    return new QGLFramebufferObject(size, format);
}

bool GraphicsViewScene3D::CanDrawLastFrame() const
{
    return m_pFrameCache != nullptr && m_pFrameCache->isValid() && (m_bUseBlit || m_pFrameCache->texture() != 0);
}

bool GraphicsViewScene3D::drawLastFrame()
{
    if (m_pFrameCache == nullptr || !m_pFrameCache->isValid()) {
        return false;
    }
    const int nWidth = m_pFrameCache->width();
    const int nHeight = m_pFrameCache->height();
    if (m_bUseBlit) {
        const QRect rect(0, 0, nWidth, nHeight);
        QGLFramebufferObject::blitFramebuffer(nullptr, WindowBlitRect(rect, m_SceneRect), m_pFrameCache, rect,
                                              GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_NEAREST);
        if (!LogGLErrors("  [GraphicsViewScene3D::drawLastFrame blit]", true, false)) {
            m_bBackgroundPending = false;
            return true;
        }
        fcLog::Printf("  [GraphicsViewScene3D::drawLastFrame] blit failed, falling back to textured quad");
        m_bHaveBlit = false;
        m_bUseBlit = false;
    }
    if (m_bBackgroundPending) {
        // The frame left the background to the blit, which failed: the
        // quad copies no depth, so the background (which clears it) goes first.
        m_bBackgroundPending = false;
        DrawBackgroundGradient(m_bBackgroundTransparent);
    }
    if (m_pFrameCache->texture() == 0) {
        return false;
    }
    xgm::IGLApi& gl = xgm::GL();
    int vx = 0, vy = 0, vw = 0, vh = 0;
    m_pCamera->GetViewport(vx, vy, vw, vh);
    gl.PushAttrib(GL_ENABLE_BIT);
    gl.MatrixMode(GL_PROJECTION);
    gl.PushMatrix();
    gl.LoadIdentity();
    gl.Ortho(vx, vx + vw, vy, vy + vh, -1, 1);
    gl.MatrixMode(GL_MODELVIEW);
    gl.PushMatrix();
    gl.LoadIdentity();
    gl.Disable(GL_DEPTH_TEST);
    gl.Enable(GL_TEXTURE_2D);
    gl.BindTexture(GL_TEXTURE_2D, m_pFrameCache->texture());
    gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    gl.Color4f(1, 1, 1, 1);
    gl.Begin(GL_QUADS);
    gl.TexCoord2f(0, 0);
    gl.Vertex3f(static_cast<float>(vx), static_cast<float>(vy), 0);
    gl.TexCoord2f(1, 0);
    gl.Vertex3f(static_cast<float>(vx + vw), static_cast<float>(vy), 0);
    gl.TexCoord2f(1, 1);
    gl.Vertex3f(static_cast<float>(vx + vw), static_cast<float>(vy + vh), 0);
    gl.TexCoord2f(0, 1);
    gl.Vertex3f(static_cast<float>(vx), static_cast<float>(vy + vh), 0);
    gl.End();
    gl.MatrixMode(GL_MODELVIEW);
    gl.PopMatrix();
    gl.MatrixMode(GL_PROJECTION);
    gl.PopMatrix();
    gl.MatrixMode(GL_MODELVIEW);
    gl.PopAttrib();
    LogGLErrors("  [GraphicsViewScene3D::drawLastFrame fbo]", true, false);
    return true;
}

void GraphicsViewScene3D::BeginOverlays()
{
    m_bOverlaysInBuffer = false;
    if (m_bUseBlit && m_pOverlayBuffer != nullptr && m_pFrameCache != nullptr && m_pFrameCache->isValid()) {
        xgm::IGLApi& gl = xgm::GL();
        const bool bScissor = gl.IsEnabled(GL_SCISSOR_TEST) != GL_FALSE;
        gl.Disable(GL_SCISSOR_TEST);
        // Depth with stencil: a copy of only part of a combined buffer would
        // not be a plain copy.
        const QRect rect(0, 0, m_pFrameCache->width(), m_pFrameCache->height());
        QGLFramebufferObject::blitFramebuffer(m_pOverlayBuffer, rect, m_pFrameCache, rect,
                                              GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT,
                                              GL_NEAREST);
        if (bScissor) {
            gl.Enable(GL_SCISSOR_TEST);
        }
        if (!LogGLErrors("  [GraphicsViewScene3D::BeginOverlays blit]", true, false)) {
            m_bBackgroundPending = false;
            m_pOverlayBuffer->bind();
            m_bOverlaysInBuffer = true;
            return;
        }
        fcLog::Printf("  [GraphicsViewScene3D::BeginOverlays] copy into the overlay buffer failed: overlays go to "
                      "the window from now on");
        delete m_pOverlayBuffer;
        m_pOverlayBuffer = nullptr;
    }
    drawLastFrame();
}

void GraphicsViewScene3D::EndOverlays(const std::vector<WindowPixelRect>* pRects)
{
    if (!m_bOverlaysInBuffer) {
        return;
    }
    m_bOverlaysInBuffer = false;
    m_pOverlayBuffer->release();
    xgm::IGLApi& gl = xgm::GL();
    const bool bScissor = gl.IsEnabled(GL_SCISSOR_TEST) != GL_FALSE;
    gl.Disable(GL_SCISSOR_TEST);
    if (pRects != nullptr) {
        // Qt's rectangles run top-down: the buffer's from its height in
        // device pixels, the window's from its height in widget pixels.
        const int nBufferHeight = m_pOverlayBuffer->height();
        const int nWindowHeight = static_cast<int>(m_SceneRect.height());
        for (const WindowPixelRect& r : *pRects) {
            const QRect source(r.x, nBufferHeight - (r.y + r.nHeight), r.nWidth, r.nHeight);
            const QRect target(r.x, nWindowHeight - (r.y + r.nHeight), r.nWidth, r.nHeight);
            QGLFramebufferObject::blitFramebuffer(nullptr, target, m_pOverlayBuffer, source, GL_COLOR_BUFFER_BIT,
                                                  GL_NEAREST);
        }
    } else {
        const QRect rect(0, 0, m_pOverlayBuffer->width(), m_pOverlayBuffer->height());
        QGLFramebufferObject::blitFramebuffer(nullptr, WindowBlitRect(rect, m_SceneRect), m_pOverlayBuffer, rect,
                                              GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    if (LogGLErrors("  [GraphicsViewScene3D::EndOverlays blit]", true, false)) {
        // The window holds what it held before the frame: the last frame
        // without this frame's overlays is all there is to show.
        fcLog::Printf("  [GraphicsViewScene3D::EndOverlays] copy to the window failed: overlays go to the window "
                      "from now on");
        delete m_pOverlayBuffer;
        m_pOverlayBuffer = nullptr;
        m_bPresentPartial = false;
        m_bCopyOnlyChanged = false;
        drawLastFrame();
    }
    if (bScissor) {
        gl.Enable(GL_SCISSOR_TEST);
    }
}

// ---- the render loop ---------------------------------------------------------------------------------

void GraphicsViewScene3D::drawBackground(QPainter* pPainter, const QRectF&)
{
    // Whole, unless this frame's drawing finds out otherwise.
    m_bFrameComplete = false;
    m_bPresentPartial = false;
    m_bCopyOnlyChanged = false;
    OpenGLManager* pManager = OpenGLManager::Get();
    if (pManager->IsRenderLoopFrozen()) {
        fcLog::DebugPrintf("[GraphicsViewScene3D::drawBackground] render loop frozen\n");
        m_bFrameRefusedWhileFrozen = true;
        return;
    }
    if (pManager->IsInRenderLoop()) {
        fcLog::DebugPrintf("[GraphicsViewScene3D::drawBackground] tried to re-enter render loop - not allowed!\n");
        return;
    }
    const bool bMultisample = Config::GetInstance()->GetEnableMultiSampling();
    if (bMultisample) {
        pManager->EnableMultisample();
    }

    xgm::IGLApi& gl = xgm::GL();
    gl.PushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    gl.PushAttrib(0xfffff);
    gl.MatrixMode(GL_PROJECTION);
    gl.PushMatrix();
    gl.MatrixMode(GL_MODELVIEW);
    gl.PushMatrix();

    if (pPainter != nullptr && pPainter->paintEngine() != nullptr) {
        const QPaintEngine::Type eType = pPainter->paintEngine()->type();
        lgASSERT(eType == QPaintEngine::OpenGL || eType == QPaintEngine::OpenGL2);
    }
    if (!m_bGLInitialized) {
        initializeGL();
    }
    pManager->BeginRenderLoop();
    RenderFrame();
    xgm::CheckGLError(false);
    pManager->EndRenderLoop();

    gl.MatrixMode(GL_PROJECTION);
    gl.PopMatrix();
    gl.MatrixMode(GL_MODELVIEW);
    gl.PopMatrix();
    gl.PopAttrib();
    gl.PopClientAttrib();

    pManager->HandleDeferredFreezeRenderLoopRequests();
    if (bMultisample) {
        pManager->DisableMultisample();
    }
}

void GraphicsViewScene3D::RenderFrame()
{
    xgm::IGLApi& gl = xgm::GL();
    initializeFrameCache();
    const bool bCacheUsable = m_pFrameCache != nullptr && m_pFrameCache->isValid();

    gl.Enable(GL_DEPTH_TEST);
    LogGLErrors("  [GraphicsViewScene3D::SetupState]", true, false);
    SetupView(false);
    m_pRenderer->SetupHeadLight(m_fMoveScale);

    const bool bTransparent = UseTransparentBackground();
    // With a frame cache every path of the frame ends by copying the cache
    // over the whole window (colour and depth, or the overlay buffer's colour
    // over a copy of the cache's colour and depth), which the background under
    // it would only be overwritten by: it is drawn only if that copy cannot
    // be a blit (drawLastFrame then draws it first).
    m_bBackgroundTransparent = bTransparent;
    m_bBackgroundPending = bCacheUsable && m_bUseBlit;
    if (!m_bBackgroundPending) {
        DrawBackgroundGradient(bTransparent);
    }
    m_pRenderer->SetDrawSymmetryPlane(false);

    // The live-analysis step of every frame.
    std::shared_ptr<ToolManager> pToolManager = m_pCurrentContext->GetToolManager();
    pToolManager->SetCamera(m_pCamera);
    if (std::shared_ptr<LiveAnalysisManager> pAnalyses = m_pCurrentContext->GetLiveAnalysisManager()) {
        pAnalyses->SetCamera(m_pCamera);
    }

    std::shared_ptr<SceneRenderer> pSceneRenderer = m_pCurrentContext->GetSceneRenderer();
    std::shared_ptr<Tool> pTool = pToolManager->GetActiveTool();
    bool bPartial = false;
    bool bReuse = false;
    if (pTool != nullptr) {
        pTool->PreRenderUpdate();
        bPartial = pTool->HasChangedRegion();
        std::shared_ptr<ToolRenderer> pToolRenderer = pSceneRenderer->FindToolRenderer(pTool);
        bReuse = pToolRenderer != nullptr && pToolRenderer->CanReuseLastFrame();
    } else {
        bReuse = pSceneRenderer->IsCachedFrameCurrent();
    }

    m_pRenderer->m_bRenderingToFrameCache = bCacheUsable;
    m_bResetAtFrameStart = m_bResetCachesOnNextFrame;
    m_FrameSize = bCacheUsable ? m_pFrameCache->size() : QSize();
    bool bScissored = false;
    if (m_bResetCachesOnNextFrame) {
        m_pRenderer->m_bRenderingToFrameCache = false;
        m_bResetCachesOnNextFrame = false;
        bReuse = false;
        bPartial = false;
    } else {
        // The frame cache is copied over the whole window once, after the
        // region is drawn into it.
        bScissored = bPartial && bCacheUsable && CanDrawLastFrame();
    }

    WindowPixelRect region3D;
    if (bPartial && bScissored) {
        xgm::ScreenBoundsAccumulator region;
        region.SetView(m_pCamera->ComputeWorldToScreen());
        pTool->GetChangedRegion(region);
        // An empty region (a stroke frame in which nothing changed) redraws
        // nothing: the last frame is all there is to show.
        const ScissorRect rect =
            region.IsValid() ? ClampToViewport(region.GetScreenRect(true)) : ScissorRect{0, 0, 0, 0};
        region3D = ToWindowRect(rect);
        gl.Scissor(region3D.x, region3D.y, region3D.nWidth, region3D.nHeight);
        gl.Enable(GL_SCISSOR_TEST);
    } else {
        gl.Disable(GL_SCISSOR_TEST);
    }

    // The grid as the last frame laid it out.
    const float fGridExtentBefore = pSceneRenderer->GetGridExtent();
    const Wm4::Vector3f vGridCenterBefore = pSceneRenderer->GetGridCenter();
    const bool bOriginOffBefore = pSceneRenderer->IsOriginOffScreen();
    // Debug geometry is drawn (in the development set-up) only while there is some.
    const bool bDebugDrawing =
        xgm::AbstractUI::HasRootOverride() &&
        (!xgm::GetDebugPoints().empty() || !xgm::GetDebugLines().empty() || !xgm::GetDebugSpheres().empty() ||
         !xgm::GetDebugCylinders().empty() || !xgm::GetDebugBoxes().empty());
    if (bReuse && bCacheUsable) {
        if (bScissored) {
            // The copy takes in the whole window; what follows stays within the region.
            gl.Disable(GL_SCISSOR_TEST);
            BeginOverlays();
            gl.Enable(GL_SCISSOR_TEST);
        } else {
            BeginOverlays();
        }
        m_pRenderer->SetMaterial();
        pSceneRenderer->RenderToolsOverlay(m_pRenderer.get());
        RenderLiveAnalyses();
        // Nothing of the 3D frame was drawn again but the region.
        PlanPresent(*pSceneRenderer, bScissored ? &region3D : nullptr, true, bDebugDrawing, fGridExtentBefore,
                    vGridCenterBefore, bOriginOffBefore);
        EndOverlays(m_bCopyOnlyChanged ? &m_vPresentRects : nullptr);
        RenderOnTopPass(*pSceneRenderer, [&] { pSceneRenderer->RenderToolsOnTop(m_pRenderer.get()); });
        m_pRenderer->EmptyHookB();
    } else {
        if (bCacheUsable) {
            m_pFrameCache->bind();
            DrawBackgroundGradient(bTransparent);
        }
        m_pRenderer->SetMaterial();
        DrawPrintBed();
        pSceneRenderer->RenderTools(m_pRenderer.get());
        pSceneRenderer->RenderSceneObjects(m_pRenderer.get());
        m_pRenderer->RunDeferredDraws(true);
        if (bCacheUsable) {
            m_pFrameCache->release();
            // The whole cache, the region just drawn into it and the last
            // frame around it, over whatever the window held (a scissored
            // copy would leave the last frame's overlays around the region).
            if (bScissored) {
                gl.Disable(GL_SCISSOR_TEST);
            }
            BeginOverlays();
        }

        pSceneRenderer->RenderToolsOverlay(m_pRenderer.get());
        RenderLiveAnalyses();
        std::shared_ptr<InteractionHandler> pCapture = m_pInputCapture.lock();
        const bool bCaptureDraws = pCapture != nullptr && pCapture->WantsCaptureRender();
        if (bCaptureDraws) {
            pCapture->RenderCapture(m_pRenderer.get());
        }
        if (xgm::AbstractUI::HasRootOverride()) {
            DrawDebugGeometry(true);
        }
        // The 3D frame is known to have changed only in the region when it
        // was drawn within it over the last frame.
        PlanPresent(*pSceneRenderer, &region3D, bCacheUsable && bScissored, bCaptureDraws || bDebugDrawing,
                    fGridExtentBefore, vGridCenterBefore, bOriginOffBefore);
        EndOverlays(m_bCopyOnlyChanged ? &m_vPresentRects : nullptr);
        RenderOnTopPass(*pSceneRenderer, [&] {
            pSceneRenderer->RenderToolsOnTop(m_pRenderer.get());
            if (bCaptureDraws) {
                pCapture->RenderCaptureOnTop(m_pRenderer.get());
            }
        });
        m_pRenderer->EmptyHookB();
    }
    if (xgm::AbstractUI::HasRootOverride()) {
        DrawDebugGeometry(false);
    }
    m_bFrameComplete = true;
}

void GraphicsViewScene3D::RenderLiveAnalyses()
{
    if (std::shared_ptr<LiveAnalysisManager> pAnalyses = m_pCurrentContext->GetLiveAnalysisManager()) {
        pAnalyses->RenderAnalyses(m_pRenderer.get());
    }
}

GraphicsViewScene3D::ScissorRect GraphicsViewScene3D::ClampToViewport(const Wm4::AxisAlignedBox2f& rect) const
{
    int vx = 0, vy = 0, vw = 0, vh = 0;
    m_pCamera->GetViewport(vx, vy, vw, vh);
    auto clamp = [](float f, int lo, int hi) {
        return static_cast<int>(std::max(static_cast<float>(lo), std::min(static_cast<float>(hi), f)));
    };
    // Out to whole pixels and one more each way, so that every pixel whose
    // centre the region's edge may cover (after rounding in the rasterizer)
    // is inside.
    const int x0 = clamp(std::floor(rect.Min[0]) - 1.0f, vx, vx + vw);
    const int x1 = clamp(std::ceil(rect.Max[0]) + 1.0f, vx, vx + vw);
    const int y0 = clamp(std::floor(rect.Min[1]) - 1.0f, vy, vy + vh);
    const int y1 = clamp(std::ceil(rect.Max[1]) + 1.0f, vy, vy + vh);
    return ScissorRect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

WindowPixelRect GraphicsViewScene3D::ToWindowRect(const ScissorRect& rect) const
{
    return DeviceRect(rect.x, rect.y, rect.nWidth, rect.nHeight, ViewDevicePixelRatio(*this), DeviceSize(), true);
}

QSize GraphicsViewScene3D::DeviceSize() const
{
    // As Qt sizes the window: each side rounded.
    return m_SceneRect.size().toSize() * ViewDevicePixelRatio(*this);
}

namespace {

bool Overlap(const WindowPixelRect& a, const WindowPixelRect& b)
{
    return a.x < b.x + b.nWidth && b.x < a.x + a.nWidth && a.y < b.y + b.nHeight && b.y < a.y + a.nHeight;
}

// Empty rectangles dropped, overlapping ones joined (into their bounding
// rectangle, which may then meet others), so that no pixel is copied twice.
void JoinOverlappingRects(std::vector<WindowPixelRect>& vRects)
{
    vRects.erase(std::remove_if(vRects.begin(), vRects.end(),
                                [](const WindowPixelRect& r) { return r.nWidth <= 0 || r.nHeight <= 0; }),
                 vRects.end());
    bool bJoined = true;
    while (bJoined) {
        bJoined = false;
        for (size_t i = 0; i < vRects.size() && !bJoined; ++i) {
            for (size_t j = i + 1; j < vRects.size(); ++j) {
                if (!Overlap(vRects[i], vRects[j])) {
                    continue;
                }
                const WindowPixelRect& a = vRects[i];
                const WindowPixelRect& b = vRects[j];
                const int x0 = std::min(a.x, b.x);
                const int y0 = std::min(a.y, b.y);
                const int x1 = std::max(a.x + a.nWidth, b.x + b.nWidth);
                const int y1 = std::max(a.y + a.nHeight, b.y + b.nHeight);
                vRects[i] = WindowPixelRect{x0, y0, x1 - x0, y1 - y0};
                vRects.erase(vRects.begin() + static_cast<std::ptrdiff_t>(j));
                bJoined = true;
                break;
            }
        }
    }
}

}  // namespace

bool GraphicsViewScene3D::CollectOverlayRects(SceneRenderer& sceneRenderer, std::vector<WindowPixelRect>& vRects) const
{
    xgm::ScreenBoundsAccumulator bounds;
    bounds.SetView(m_pCamera->ComputeWorldToScreen());
    if (!sceneRenderer.AddToolsOverlayScreenBounds(bounds)) {
        return false;
    }
    if (bounds.IsValid()) {
        // A box that reaches behind the view plane does not project into
        // the rectangle of its corners.
        const xgm::FrustumPlane& viewPlane = bounds.m_Planes[4];
        for (int k = 0; k < 8; ++k) {
            const Wm4::Vector3f vCorner = xgm::GetBoxCorner(bounds.Get3DBounds(), k);
            if (!(viewPlane.vNormal.Dot(vCorner) - viewPlane.fD <= 0.0f)) {
                return false;
            }
        }
        vRects.push_back(ToWindowRect(ClampToViewport(bounds.GetScreenRect(false))));
    }
    // The widgets over the view, which Qt draws over every frame: each is
    // drawn whole over fresh pixels. Grown by the pixels Qt's antialiasing
    // may reach outside an item.
    const float fHeight = static_cast<float>(m_SceneRect.height());
    for (const QGraphicsItem* pItem : items()) {
        if (!pItem->isVisible()) {
            continue;
        }
        const QRectF r = pItem->sceneBoundingRect().adjusted(-3, -3, 3, 3);
        const Wm4::AxisAlignedBox2f box(static_cast<float>(r.left()), static_cast<float>(r.right()),
                                        fHeight - static_cast<float>(r.bottom()), fHeight - static_cast<float>(r.top()));
        vRects.push_back(ToWindowRect(ClampToViewport(box)));
    }
    return true;
}

void GraphicsViewScene3D::PlanPresent(SceneRenderer& sceneRenderer, const WindowPixelRect* pRegion, bool b3DKnown,
                                      bool bExtraDrawing, float fGridExtentBefore, const Wm4::Vector3f& vGridCenterBefore,
                                      bool bOriginOffBefore)
{
    m_bPresentPartial = false;
    m_bCopyOnlyChanged = false;
    m_vPresentRects.clear();
    bool bAnalyses = false;
    if (std::shared_ptr<LiveAnalysisManager> pAnalyses = m_pCurrentContext->GetLiveAnalysisManager()) {
        // The two kinds there are.
        bAnalyses = pAnalyses->HasAnalysis(1) || pAnalyses->HasAnalysis(2);
    }
    std::vector<WindowPixelRect> vOverlays;
    const bool bOverlaysKnown = !bExtraDrawing && !bAnalyses && CollectOverlayRects(sceneRenderer, vOverlays);
    const bool bLastKnown = m_bLastOverlaysKnown;
    std::vector<WindowPixelRect> vLast;
    vLast.swap(m_vLastOverlayRects);
    m_bLastOverlaysKnown = bOverlaysKnown;
    if (bOverlaysKnown) {
        m_vLastOverlayRects = vOverlays;
    }
    const Wm4::Vector3f& vGridCenter = sceneRenderer.GetGridCenter();
    const bool bGridStayed = sceneRenderer.GetGridExtent() == fGridExtentBefore &&
                             vGridCenter.X() == vGridCenterBefore.X() && vGridCenter.Y() == vGridCenterBefore.Y() &&
                             vGridCenter.Z() == vGridCenterBefore.Z() &&
                             sceneRenderer.IsOriginOffScreen() == bOriginOffBefore;
    // Only while a button or the pen is held in the view (a stroke's frames):
    // the frames around a release are put on the screen whole.
    if (!m_bPartialPresentEnabled || !IsMouseOrPenDown() || !b3DKnown || !bOverlaysKnown || !bLastKnown ||
        !bGridStayed || m_bResetAtFrameStart || !m_bOverlaysInBuffer || !m_bWindowShowsLastFrame ||
        m_ShownSize != m_FrameSize) {
        return;
    }
    if (m_nSubBufferCopy < 0) {
        m_nSubBufferCopy = QGuiApplication::platformName() == QLatin1String("xcb") && CanCopyWindowSubBuffer() ? 1 : 0;
        fcLog::Printf("  [GraphicsViewScene3D::PlanPresent] changed rectangles go to the window %s",
                      m_nSubBufferCopy == 1 ? "alone (GLX_MESA_copy_sub_buffer)" : "with the whole frame");
    }
    if (m_nSubBufferCopy != 1) {
        return;
    }
    if (pRegion != nullptr) {
        m_vPresentRects.push_back(*pRegion);
    }
    m_vPresentRects.insert(m_vPresentRects.end(), vOverlays.begin(), vOverlays.end());
    if (m_bChangedRectsKeepLastOverlays) {
        m_vPresentRects.insert(m_vPresentRects.end(), vLast.begin(), vLast.end());
    }
    JoinOverlappingRects(m_vPresentRects);
    m_bPresentPartial = true;
    // After a swap the back buffer holds nothing known: the whole frame goes
    // into it once.
    m_bCopyOnlyChanged = m_bBackBufferHoldsShownFrame;
}

void GraphicsViewScene3D::RenderOnTopPass(SceneRenderer&, const std::function<void()>& draw)
{
    // On-top drawing tests against nothing but itself.
    xgm::IGLApi& gl = xgm::GL();
    if (!m_bCopyOnlyChanged) {
        gl.Clear(GL_DEPTH_BUFFER_BIT);
        draw();
        return;
    }
    // Around the rectangles the window's back buffer holds the last frame,
    // on-top drawing included; its depth is cleared only where the pass
    // draws (a clear of the whole window's depth, whose stencil it must
    // keep, costs about a millisecond in the software rasterizer).
    gl.PushAttrib(GL_SCISSOR_BIT | GL_ENABLE_BIT);
    gl.Enable(GL_SCISSOR_TEST);
    for (const WindowPixelRect& r : m_vPresentRects) {
        gl.Scissor(r.x, r.y, r.nWidth, r.nHeight);
        gl.Clear(GL_DEPTH_BUFFER_BIT);
        draw();
    }
    gl.PopAttrib();
}

void GraphicsViewScene3D::PresentFrame(QGLWidget* pWidget)
{
    const bool bPartial = m_bPresentPartial && m_bFrameComplete && CopyWindowSubBuffer(m_vPresentRects);
    if (bPartial) {
        ++m_nPartialPresents;
        m_vLastPresentRects = m_vPresentRects;
    } else {
        pWidget->swapBuffers();
        m_vLastPresentRects.clear();
    }
    m_bBackBufferHoldsShownFrame = bPartial;
    m_bWindowShowsLastFrame = m_bFrameComplete;
    m_ShownSize = m_FrameSize;
    m_bPresentPartial = false;
    m_bCopyOnlyChanged = false;
    m_bFrameComplete = false;
}

void GraphicsViewScene3D::OnWindowContentsLost() { m_bWindowShowsLastFrame = false; }

void GraphicsViewScene3D::OnFrameNotShown()
{
    m_bWindowShowsLastFrame = false;
    m_bBackBufferHoldsShownFrame = false;
    m_bPresentPartial = false;
    m_bCopyOnlyChanged = false;
    m_bFrameComplete = false;
}

void GraphicsViewScene3D::DrawDebugGeometry(bool bSolids)
{
    if (bSolids) {
        lgDebugDrawSpheres(8, 8);
        lgDebugDrawCylinders();
        lgDebugDrawBoxes();
        return;
    }
    xgm::IGLApi& gl = xgm::GL();
    gl.PushAttrib(GL_ENABLE_BIT | GL_POINT_BIT);
    gl.Disable(GL_LIGHTING);
    gl.PointSize(5.0f);
    lgDebugDrawLines();
    lgDebugDrawPoints();
    gl.PopAttrib();
}

}  // namespace fc
