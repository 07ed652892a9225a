#pragma once
// The 3D view's scene: turns the active scene UI context into pixels and Qt
// input into tool input.
//
// A QGraphicsScene whose background is the whole OpenGL scene. The view
// widget (SinglePaneGraphicsView) shows it with a QGLWidget viewport, and
// every repaint runs the render loop in drawBackground:
//
//   refused while the OpenGL manager freezes the loop or is inside it
//   -> state saved, GL set up on the first frame, frame cache (re)made
//   -> background gradient, live analyses get the camera, the active tool's
//      pre-render and whether the last frame can be reused
//   -> either the cached path (last frame copied back, overlay and on-top
//      passes only) or the full path (3D pass into the frame cache, which is
//      then copied to the screen; a tool that changed only a region redraws
//      inside a scissor rectangle over the copied frame)
//   -> overlay pass (into the overlay buffer, a copy of the frame cache whose
//      colour then goes to the window, when the blit works) and on-top pass,
//      state restored, deferred freezes applied
//   -> after Qt drew its items over it, the view widget has the frame put on
//      the screen (PresentFrame): during a stroke only the rectangles that
//      changed, else swapped whole.
//
// The scene owns the view camera, the OpenGL renderer (made on the first
// frame), the frame cache (a framebuffer object holding the last full 3D
// frame) and its overlay buffer, the camera history and the input state. Input: presses, drags and
// the wheel navigate the camera (Alt, the middle button, or the right button
// in navigation mode 1), go to a handler that captured the pointer, or go to
// the active context's tool input handler; a press nothing takes selects the
// object under the pointer, and repeated clicks on one spot cycle through the
// objects stacked under it.
//
// UI thread only. Nothing in the constructor touches OpenGL.

#include <QGraphicsScene>
#include <QRectF>
#include <QSize>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Core/History.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/Scene.h"
#include "SceneGraph/SceneHitInfo.h"
#include "base/Signal.h"
#include "core/InputEvent.h"
#include "qtui/view/WindowSubBufferCopy.h"
#include "sys/VisualSchemeManager.h"
#include "wm4/Wm4AxisAlignedBox2.h"
#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector3.h"

class QGLFramebufferObject;
class QGLWidget;
class fcHotBox;
class QGLFramebufferObjectFormat;
class QTabletEvent;

namespace fc {

class FCAppFrameBufferManager;
class InteractionHandler;
class Renderer;
class SceneObject;
class SceneRenderer;
class SceneUIContext;
class SceneUIContextCollection;
class ShaderLibraryItem;
class Tool;
class ToolManagerInputHandler;
struct InteractionResult;

class GraphicsViewScene3D : public QGraphicsScene, public Scene::IListener
{
    Q_OBJECT

public:
    enum NavigationKind
    {
        Orbit = 0,
        Pan = 1,
        Zoom = 2
    };

    /// Takes "Fennic" as the current context and "PRX" as the print context
    /// and runs their registrations; then sets itself as the registry's view,
    /// which attaches it to the active context only (its scene's listener,
    /// repainted by its scene and tools) until the next switch. It clears
    /// itself from the registry when it goes.
    explicit GraphicsViewScene3D(const std::shared_ptr<SceneUIContextCollection>& pContexts);
    ~GraphicsViewScene3D() override;

    /// Emitted when a release has been fully handled.
    xgm::Signal<> m_InteractionEndedSignal;
    /// Emitted when the kept views change: one kept, stepped through or dropped.
    xgm::Signal<> m_ViewHistorySignal;

    // ---- repaints -----------------------------------------------------------------

    /// Repaints the whole scene. The flag is what the next frame sees (a later
    /// call before the repaint overwrites it); with true the next frame draws
    /// everything afresh, and the scene renderer and the tools are told.
    void InvalidateView(bool bResetCaches);
    void InvalidateViewAndCaches() { InvalidateView(true); }
    /// The tools, then the scene renderer, are told; then InvalidateView(true).
    void OnCameraChanged();
    virtual void OnToolStackChanged();
    virtual void OnActiveToolChanged();
    virtual void OnToolManagerUpdated();

    // ---- contexts and camera ---------------------------------------------------

    std::shared_ptr<xgm::Camera> GetCamera() const { return m_pCamera; }
    /// What grabs this view's frame buffer; the tool managers of both contexts hold it.
    std::shared_ptr<FCAppFrameBufferManager> GetFrameBufferManager() const { return m_pFrameBufferManager; }
    std::shared_ptr<SceneUIContext> GetCurrentContext() const { return m_pCurrentContext; }
    /// Nothing when the name is the active context's; otherwise shows that
    /// context and places the camera around its objects.
    void SwitchContext(const std::string& sName);
    /// The renderer draws with the scheme's five colours (kept for a renderer
    /// made later); the view is redrawn with its caches dropped.
    void SetColorScheme(const VisualScheme& scheme);
    /// Makes the hot box on first use; when it is hidden, gives it the
    /// current context, centres it on the main window and shows it.
    void ShowHotBox();
    /// Null until the first ShowHotBox.
    fcHotBox* GetHotBox() const { return m_pHotBox; }
    /// Looks at the objects' box from a distance of 2.098 x its diagonal.
    void ReCenterView();
    void ReCenterViewIf(bool bDoIt)
    {
        if (bDoIt) {
            ReCenterView();
        }
    }
    /// Moves the camera in its image plane so that it looks at the surface
    /// point under the last click; nothing without a hit.
    void ReCenterViewAtCursor();
    void CameraDolly(float fAmount);
    void CameraPan(float fRight, float fUp);
    void CameraFreeOrbit(float fDegreesAboutUp, float fDegreesAboutRight);
    void CameraTurntable(float fAzimuthDegrees, float fElevationDegrees);
    /// Nothing when eye and target are closer than 1e-5.
    void SetCameraLookAt(const Wm4::Vector3f& vEye, const Wm4::Vector3f& vTarget, const Wm4::Vector3f& vUp);
    void NextView();
    void PreviousView();
    void ClearCameraAnimation() { m_bNavigationStarted = false; }
    void SetNavigationMode(int nMode) { m_nNavigationMode = nMode; }
    int GetNavigationMode() const { return m_nNavigationMode; }
    const History<xgm::Camera::CameraState>& GetCameraHistory() const { return m_CameraHistory; }
    float GetMoveScale() const { return m_fMoveScale; }

    // ---- rendering settings -------------------------------------------------------

    /// Runs initializeGL when it has not run (in the shown view's context;
    /// without one nothing happens), then draws with the configured shader:
    /// its entry in the current shader library, else a light image of the
    /// library's folder whose file name contains it.
    void RestoreSettings();
    /// Draws with the shader-library item from now on and remembers its name
    /// in the configuration.
    void SetActiveShader(const std::shared_ptr<ShaderLibraryItem>& pItem);
    /// The current shader library's entry of that name, through
    /// SetActiveShader; a name the library does not hold changes nothing.
    /// Repaints in either case.
    void SetShaderByName(const QString& sName);
    void ToggleWireframe();
    void ToggleBoundaryInfo();
    /// Blit and frame cache follow the platform's capabilities and the flag;
    /// the frame cache is dropped.
    void SetAdvancedOpenGLEnabled(bool bEnabled);
    /// Null until the first frame.
    Renderer* GetRenderer() const { return m_pRenderer.get(); }

    // ---- frame cache (used by the render loop and the view widget) ------------------

    /// Makes or re-makes the frame cache when it is enabled and its size
    /// differs from the scene rectangle.
    void initializeFrameCache();
    /// Copies the frame cache to the window framebuffer: by blit, or (when
    /// the blit fails, for good) as a textured quad. False without a usable cache.
    bool drawLastFrame();
    /// drawLastFrame would copy the frame cache (it is valid and can be blitted
    /// or drawn as a texture); copies nothing.
    bool CanDrawLastFrame() const;
    QGLFramebufferObject* GetFrameCache() const { return m_pFrameCache; }
    /// The buffer the overlays of a frame are drawn into over a copy of the
    /// frame cache (colour and depth) before its colour goes to the window;
    /// null when the cache is copied straight to the window (no blit, or no
    /// second framebuffer object).
    QGLFramebufferObject* GetOverlayBuffer() const { return m_pOverlayBuffer; }
    bool IsUsingFrameCache() const { return m_bUseFrameCache; }
    bool IsUsingBlit() const { return m_bUseBlit; }
    /// How many times the frame cache was made since construction.
    int GetFrameCacheCreationCount() const { return m_nFrameCacheCreations; }
    /// Whether the next frame draws everything afresh.
    bool IsCacheResetPending() const { return m_bResetCachesOnNextFrame; }
    /// Makes the frame cache's framebuffer objects (tests: one that fails);
    /// an empty function restores the default, a new QGLFramebufferObject.
    using FramebufferFactory = std::function<QGLFramebufferObject*(const QSize&, const QGLFramebufferObjectFormat&)>;
    void SetFramebufferFactory(FramebufferFactory factory) { m_FramebufferFactory = std::move(factory); }

    // ---- presenting the frame (the view widget after each paint) ---------------------

    /// Puts the frame just painted on the screen, with the widget's context
    /// current: only the rectangles that changed since the frame the window
    /// shows (copied from the back buffer, which keeps the frame) when the
    /// frame could name them all, else by swapping the buffers. A frame names
    /// them while a button or the pen is held in the view (a stroke), the
    /// window shows the last frame at this size, nothing asked
    /// for a fresh frame (camera, settings, size), the 3D change is the
    /// active tool's region or none, every tool on screen reports its
    /// overlays' rectangles, no live analysis, capture or debug drawing is
    /// on, the grid stayed, and the window system can copy part of the back
    /// buffer. The changed rectangles are the tool's region and the overlays'
    /// and the scene's items' rectangles of this frame and the last.
    void PresentFrame(QGLWidget* pWidget);
    /// The window lost what it showed (exposed, hidden): the next frame goes
    /// to the screen whole.
    void OnWindowContentsLost();
    /// The frame just painted stays in the back buffer, unshown (the
    /// widget's buffer swap is off): the next frame goes to the screen whole.
    void OnFrameNotShown();
    /// Frames put on the screen as changed rectangles since construction.
    int GetPartialPresentCount() const { return m_nPartialPresents; }
    /// The rectangles of the last frame put on the screen, in window device
    /// pixels with rows bottom-up; empty when it was swapped whole.
    const std::vector<WindowPixelRect>& GetLastPresentRects() const { return m_vLastPresentRects; }
    /// Off, every frame is swapped whole, as without the window system's copy.
    void SetPartialPresentEnabled(bool bEnabled) { m_bPartialPresentEnabled = bEnabled; }
    /// Tests: false leaves the last frame's overlay rectangles out of the
    /// changed ones (what a view that forgets them would show).
    void SetChangedRectsKeepLastOverlays(bool bKeep) { m_bChangedRectsKeepLastOverlays = bKeep; }

    // ---- picking --------------------------------------------------------------------

    /// The nearest object under the view position (mesh objects only when
    /// asked), with its hit; empty without a hit.
    std::shared_ptr<SceneObject> PickObjectAt(const Wm4::Vector2f& vPosition, bool bMeshOnly, SceneHitInfo& hit);
    /// Where the ray through the position meets the horizontal plane through
    /// the scene's world origin; false when it does not in front of the camera.
    bool IntersectGroundPlane(const Wm4::Vector2f& vPosition, Wm4::Vector3f& vPoint);
    /// A part of the current part library (by its mesh path) dropped at the
    /// view position: the drop tool for it (the solid one for a solid part)
    /// on the mesh object there, with a decal at the surface point and the
    /// part library's initializer; bKeepSize keeps the part's stored size.
    /// Empty when nothing is under the position, the library does not hold
    /// the part or the tool refused to start.
    std::shared_ptr<Tool> DropLibraryPart(const QString& sPartPath, const Wm4::Vector2f& vPosition, bool bKeepSize);

    // ---- input entry points ----------------------------------------------------------

    virtual void OnMouseDown(const Wm4::Vector2f& vPosition);
    virtual void OnMouseDrag(const Wm4::Vector2f& vPosition);
    virtual void OnMouseUp(const Wm4::Vector2f& vPosition);
    virtual void OnMouseMove(const Wm4::Vector2f& vPosition);
    virtual void OnRepeatTick();
    /// No pointer move is merged by the window system while a view lives;
    /// this keeps every one over the view, and while a button is held, even
    /// where merging was turned on again since; given back as it was when
    /// the pointer leaves the view.
    void KeepEveryPointerMove(bool bKeep);
    virtual void OnMouseDoubleClick(const Wm4::Vector2f& vPosition);
    virtual void OnMouseDoubleClickDrag(const Wm4::Vector2f& vPosition);
    virtual void OnMouseDoubleClickUp(const Wm4::Vector2f& vPosition);
    virtual void NavigateCamera(const Wm4::Vector2f& vPosition, const Wm4::Vector2f& vMotion, int nKind, bool bPick);
    virtual void NavigateCameraByDrag(const MouseEvent& event);
    virtual void ZoomCamera(float fAmount);
    /// Pen input the view widget hands on (Qt delivers tablet events to
    /// widgets, not to graphics scenes): presses, moves and releases of the
    /// pen become left-button input with the pen's pressure.
    virtual void OnTabletEvent(QTabletEvent* pEvent);
    /// While set, tablet events are refused.
    void SetTabletInputOff(bool bOff) { m_bTabletInputOff = bOff; }
    const MouseEvent& GetClickEvent() const { return m_ClickEvent; }
    /// The window system's time stamp of the pointer event the view widget
    /// is handing on (graphics scene events carry none); 0 for an event
    /// the window system did not send. With it, the event's screen position
    /// as Qt gives it (QMouseEvent::screenPos: on a scaled screen a fraction
    /// of a pixel, which graphics scene events round away).
    void SetPointerEventTime(unsigned long nTime, const QPointF& screenPos = QPointF())
    {
        m_nPointerEventTime = nTime;
        m_PointerEventScreenPos = screenPos;
    }
    bool HasInputCapture() const { return !m_pInputCapture.expired(); }
    /// A mouse button is held in the view or a pen is down on it.
    bool IsMouseOrPenDown() const { return m_bMouseButtonDown || m_bPenDown; }

    // ---- Scene::IListener -------------------------------------------------------------

    void OnSceneCleared() override;
    void OnSceneObjectChanged(const std::shared_ptr<SceneObject>& pObject, SOChangedFlagSet flags) override;

public slots:
    void onSceneRectChanged(const QRectF& rect);
    void onHotBoxOrbitDragUpdated(QPoint curPos, QPoint lastPos, QPoint startPos);
    void onHotBoxPanDragUpdated(QPoint curPos, QPoint lastPos, QPoint startPos);
    void onHotBoxZoomDragUpdated(QPoint curPos, QPoint lastPos, QPoint startPos);
    void onHotBoxCameraTransformEnd();
    void onHotBoxFitviewClicked();
    void onHotBoxRequestsRepaint(bool bNormalsModeModified, bool bColorsModeModified);
    void onRepeatTimerTimeout();

    /// The printer bed as drawn (scene coordinates); false while it is not drawn.
    bool GetPrintBedBounds(Wm4::AxisAlignedBox3f& box) const;
    /// Points the camera at the bed and the objects on it (print context only).
    void FramePrintBed();

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
    void keyReleaseEvent(QKeyEvent* pEvent) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* pEvent) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* pEvent) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* pEvent) override;
    /// A move with the button held, as the tool or the navigation takes it.
    void DragTo(const Wm4::Vector2f& vPosition);
    /// At the first pointer event after a press (a move, or the release):
    /// the moves between them that the window system merged away, from the
    /// server's record of the pointer, each handed on as a drag first.
    void DragThroughMergedMoves(QGraphicsSceneMouseEvent* pEvent, bool bRelease);
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* pEvent) override;
    void wheelEvent(QGraphicsSceneWheelEvent* pEvent) override;
    /// The pointer leaving the view gives the window system's merging of
    /// moves back (no button held).
    bool event(QEvent* pEvent) override;
    /// The render loop.
    void drawBackground(QPainter* pPainter, const QRectF& rect) override;

private:
    void ApplyColorScheme();
    // Set-up of the contexts.
    void SetUpMainContext(const std::shared_ptr<SceneUIContext>& pContext);
    void SetUpPrintContext(const std::shared_ptr<SceneUIContext>& pContext);
    bool IsPrintContextActive() const;

    struct ScissorRect
    {
        int x;
        int y;
        int nWidth;
        int nHeight;
    };

    // The render loop's steps.
    void RepaintKeepingCaches();
    void RenderFrame();
    ScissorRect ClampToViewport(const Wm4::AxisAlignedBox2f& rect) const;
    QGLFramebufferObject* MakeFramebuffer(const QSize& size, const QGLFramebufferObjectFormat& format);
    void OnSpaceDeviceMotion(double tx, double ty, double tz, double rx, double ry, double rz);
    void HotBoxNavigate(int nKind, const QPoint& current, const QPoint& last);
    void initializeGL();
    void SetupState();
    void SetupView(bool bResize);
    void DrawBackgroundGradient(bool bTransparent);
    bool ShouldDrawPrintBed(bool bForce) const;
    bool UseTransparentBackground() const;
    void DisableAdvancedOpenGL(const char* pReason);
    void DeleteFrameCache();
    void DrawDebugGeometry(bool bSolids);
    /// Adds the background simulation anew when the Hair tool is on top.
    void StartHairSimulation();
    /// The live analyses' overlays.
    void RenderLiveAnalyses();
    // The last frame under this frame's overlays: the frame cache copied into
    // the overlay buffer, which is then bound, or (without one) to the window.
    void BeginOverlays();
    // The overlay buffer's colour to the window, which is bound again: the
    // rectangles only when given (the window's back buffer holds the last
    // frame around them), else all of it.
    void EndOverlays(const std::vector<WindowPixelRect>* pRects = nullptr);
    // The window rectangle (device pixels, rows bottom-up) of a rectangle of
    // the viewport, clamped to it.
    WindowPixelRect ToWindowRect(const ScissorRect& rect) const;
    // The view's size in device pixels, as the window's framebuffer has it.
    QSize DeviceSize() const;
    // This frame's overlay rectangles: the tools' reports and the scene's
    // items; false when a tool cannot tell or its box reaches behind the eye.
    bool CollectOverlayRects(SceneRenderer& sceneRenderer, std::vector<WindowPixelRect>& vRects) const;
    // Decides how the frame goes to the screen (before the overlay buffer's
    // copy to the window): sets m_bPresentPartial and m_vPresentRects, and
    // keeps this frame's overlay rectangles for the next. pRegion is the 3D
    // change (null: none), b3DKnown false when the whole 3D frame was drawn.
    void PlanPresent(SceneRenderer& sceneRenderer, const WindowPixelRect* pRegion, bool b3DKnown, bool bExtraDrawing,
                     float fGridExtentBefore, const Wm4::Vector3f& vGridCenterBefore, bool bOriginOffBefore);
    // The on-top pass over the window's depth cleared, within the present's
    // rectangles (depth cleared there only) when only they are copied to the
    // window.
    void RenderOnTopPass(SceneRenderer& sceneRenderer, const std::function<void()>& draw);

    // Camera.
    Wm4::AxisAlignedBox3f VisibleBounds() const;
    /// The active printer's bed, in the print context when it is switched on.
    void DrawPrintBed();
    void UpdateMoveScale(const Wm4::AxisAlignedBox3f& box);
    void ResetCameraAround(const Wm4::AxisAlignedBox3f& box);
    void ResetCameraToStart();
    void PushCameraState();
    bool PickPivotAt(const Wm4::Vector2f& vPosition);
    void MoveCamera(int nKind, float dx, float dy);

    // Input.
    void UpdateModifiers(Qt::KeyboardModifiers modifiers);
    void FillEvent(MouseEvent& event, bool bIsClickEvent, bool bPress, const Wm4::Vector2f& vPosition, bool bLeft,
                   bool bMiddle, bool bRight, float fPressure);
    void PressFill(MouseEvent& event, bool bIsClickEvent, const Wm4::Vector2f& vPosition, bool bLeft, bool bMiddle,
                   bool bRight, float fPressure);
    bool StartsNavigation(const MouseEvent& event) const;
    /// Keeps the weak reference, sets the handler's capture flag and, for a
    /// press, starts the hold-tick timer.
    void InstallCapture(const InteractionResult& result, bool bStartRepeatTimer);
    void ReleaseCapture();
    void RepaintIfHandled(const InteractionResult& result);
    void SelectionClick();
    std::shared_ptr<ToolManagerInputHandler> InputHandler() const;

    // ---- fields -----------------------------------------------------------------------
    std::shared_ptr<SceneUIContext> m_pCurrentContext;
    std::shared_ptr<SceneUIContextCollection> m_pContexts;
    float m_vBackgroundBottom[4] = {0, 0, 0, 1};
    float m_vBackgroundTop[4] = {0, 0, 0, 1};
    bool m_bGLInitialized = false;
    bool m_bHaveBlit = false;
    bool m_bHaveFBO = false;
    bool m_bUseBlit = false;
    bool m_bUseFrameCache = false;
    // The frame's background is left to the frame cache's blit (drawn by
    // drawLastFrame if the blit fails), transparent or not.
    bool m_bBackgroundPending = false;
    bool m_bBackgroundTransparent = false;
    QRectF m_SceneRect;
    QGLFramebufferObject* m_pFrameCache = nullptr;
    // Made with the frame cache, in its format. A copy between two
    // framebuffer objects of one format is a plain copy of memory on a
    // software rasterizer, where a copy of depth to the window (whose rows
    // are flipped) runs a shader on every pixel: the overlays, which test
    // against the scene's depth, are drawn here and only the colour goes on.
    QGLFramebufferObject* m_pOverlayBuffer = nullptr;
    bool m_bOverlaysInBuffer = false;
    // Presenting (see PresentFrame).
    bool m_bPartialPresentEnabled = true;
    bool m_bChangedRectsKeepLastOverlays = true;
    // -1 not asked yet, 0 no, 1 yes: the window system copies part of the back buffer.
    int m_nSubBufferCopy = -1;
    bool m_bFrameComplete = false;
    bool m_bResetAtFrameStart = false;
    QSize m_FrameSize;
    bool m_bPresentPartial = false;
    // Only the present's rectangles go from the overlay buffer to the window.
    bool m_bCopyOnlyChanged = false;
    std::vector<WindowPixelRect> m_vPresentRects;
    bool m_bLastOverlaysKnown = false;
    std::vector<WindowPixelRect> m_vLastOverlayRects;
    bool m_bWindowShowsLastFrame = false;
    bool m_bBackBufferHoldsShownFrame = false;
    QSize m_ShownSize;
    int m_nPartialPresents = 0;
    std::vector<WindowPixelRect> m_vLastPresentRects;
    int m_nFrameCacheCreations = 0;
    bool m_bResetCachesOnNextFrame = false;
    // A frame was asked for while the render loop was frozen.
    bool m_bFrameRefusedWhileFrozen = false;
    bool m_bTabletInputOff = false;
    QTimer m_RepeatTimer;
    std::weak_ptr<InteractionHandler> m_pInputCapture;
    MouseEvent m_ClickEvent;
    bool m_bMouseButtonDown = false;
    bool m_bKeepingPointerMoves = false;
    bool m_bCompressedEvents = true;
    bool m_bPenDown = false;
    bool m_bPointerInsideView = false;
    bool m_bDoubleClickState = false;
    MouseEvent m_DoubleClickEvent;
    // The time stamp and screen position of the pointer event being
    // handled; the press's, where it was (screen position), and whether the
    // first event after it has yet to be checked for moves the window system
    // merged away.
    unsigned long m_nPointerEventTime = 0;
    QPointF m_PointerEventScreenPos;
    unsigned long m_nPressTime = 0;
    QPointF m_PressScreenPos;
    bool m_bMovesAfterPressUnchecked = false;
    bool m_bAltHeld = false;
    bool m_bShiftHeld = false;
    bool m_bCtrlHeld = false;
    std::shared_ptr<xgm::Camera> m_pCamera;
    std::shared_ptr<FCAppFrameBufferManager> m_pFrameBufferManager;
    float m_fCameraDistance = 0.0f;
    History<xgm::Camera::CameraState> m_CameraHistory;
    bool m_bCameraChanged = false;
    float m_fMoveScale = 1.0f;
    int m_nNavigationMode = 0;
    bool m_bNavigationStarted = false;
    int m_nNavigationKind = Orbit;
    bool m_bHavePivot = false;
    Wm4::Vector3f m_vPivot{0.0f, 0.0f, 0.0f};
    bool m_bRightDragNavigationArmed = false;
    // Owned by its Qt parent, the view.
    fcHotBox* m_pHotBox = nullptr;
    std::vector<SceneHitInfo> m_vSelectionClickCache;
    int m_nSelectionClickIndex = 0;
    Wm4::Vector2f m_vLastClickPosition{0.0f, 0.0f};
    std::unique_ptr<Renderer> m_pRenderer;
    VisualScheme m_ColorScheme = VisualSchemeManager::GetInstance().GetScheme();
    bool m_bMainViewShowsPrintBed = false;
    std::vector<xgm::ScopedSignalConnection> m_vConnections;
    FramebufferFactory m_FramebufferFactory;
    // Held weakly by the 3D mouse's slots, which cannot be disconnected, and
    // by the repaints the analysis thread posts; reset on the UI thread first
    // thing in the destructor.
    std::shared_ptr<GraphicsViewScene3D*> m_pAliveToken = std::make_shared<GraphicsViewScene3D*>(this);
};

}  // namespace fc
