// The 3D view's input routing: Qt events become the view's input records and
// go to camera navigation, to the handler that captured the pointer, or to the
// tool stack through the current context's input handler; a press nothing
// takes selects.

#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QKeyEvent>
#include <QTabletEvent>

#include <cmath>

#include "Core/ActionHistory.h"
#include "Core/ToolManager.h"
#include "Core/ToolTypeIds.h"
#include "SceneGraph/DecalSO.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SceneGraph/SceneObject.h"
#include "base/DebugAssert.h"
#include "libgui/toolui/InteractionHandler.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "libraries/LibraryManager.h"
#include "libraries/PartLibrary.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/PointerMotionHistory.h"
#include "qtui/widgets/IFocusedTextEntryWidget.h"
#include "qtui/UIManager.h"
#include "qtui/view/fcHotBox.h"
#include "sg/LiveAnalysisManager.h"
#include "tools/PartLibraryInitializer.h"

namespace fc {
namespace {

// The live analysis the '&' key removes.
constexpr int BackgroundSimulationAnalysis = 2;

Wm4::Vector2f ToVector(const QPointF& point)
{
    return Wm4::Vector2f(static_cast<float>(point.x()), static_cast<float>(point.y()));
}

// Tests a 1 x 1 rectangle against the items' bounding rectangles, so the transparent corner of an
// item counts as the item too.
bool ItemAt(QGraphicsScene& scene, const QPointF& point)
{
    return !scene.items(QRectF(point, QSizeF(1, 1)), Qt::IntersectsItemBoundingRect).isEmpty();
}

// Accepts mesh objects only.
class MeshSOFilter : public Scene::SOFilter
{
public:
    // Compares type names, so a class derived from a mesh type passes only if it reports one of
    // these two names. A null object is refused.
    bool Accept(const std::shared_ptr<SceneObject>& pObject) override
    {
        return pObject != nullptr && (pObject->GetTypeName() == "MeshSO" || pObject->GetTypeName() == "NonManifoldMeshSO");
    }
};

}  // namespace

// Looked up on each call and not stored, because the current context can change. The result can be
// null, and callers test for that.
std::shared_ptr<ToolManagerInputHandler> GraphicsViewScene3D::InputHandler() const
{
    return m_pCurrentContext->GetToolManagerInputHandler();
}

// ---- filling the records ------------------------------------------------------------------------------

void GraphicsViewScene3D::UpdateModifiers(Qt::KeyboardModifiers modifiers)
{
    // These flags follow the keys as they are now. The bCtrl, bAlt and bShift of an event record
    // are copied at the press and stay fixed during a drag, so code has to choose deliberately
    // between the two.
    m_bAltHeld = (modifiers & Qt::AltModifier) != 0;
    m_bShiftHeld = (modifiers & Qt::ShiftModifier) != 0;
    m_bCtrlHeld = (modifiers & Qt::ControlModifier) != 0;
}

// Advances a record to a new pointer position. With bPress the buttons and modifiers are taken
// over; without it those of the press remain, and for the click record the modifiers held now go
// into the bDrag fields. The camera must already be in the state the event refers to, because the
// ray is computed here.
void GraphicsViewScene3D::FillEvent(MouseEvent& event, bool bIsClickEvent, bool bPress, const Wm4::Vector2f& vPosition,
                                    bool bLeft, bool bMiddle, bool bRight, float fPressure)
{
    m_bPointerInsideView = m_SceneRect.contains(QPointF(vPosition.X(), vPosition.Y()));
    if (bPress) {
        event.bCtrl = m_bCtrlHeld;
        event.bAlt = m_bAltHeld;
        event.bShift = m_bShiftHeld;
        event.bLeft = bLeft;
        // At most one button is set in a record, in the order left, right, middle: a press with
        // left and right together counts as left.
        event.bRight = bRight && !bLeft;
        event.bMiddle = bMiddle && !bLeft && !bRight;
    } else if (bIsClickEvent) {
        event.bDragCtrl = m_bCtrlHeld;
        event.bDragAlt = m_bAltHeld;
        event.bDragShift = m_bShiftHeld;
    }
    event.fPressure = fPressure;
    // The old position and ray are saved before they are overwritten. Going from x = 100 to x =
    // 105 leaves 100 as the previous value and a motion of 5; with the order reversed every motion
    // would be 0.
    event.vPrevPosition = event.vPosition;
    event.vPosition = vPosition;
    event.vPrevRayOrigin = event.vRayOrigin;
    event.vPrevRayDirection = event.vRayDirection;
    m_pCamera->GetPixelRay(vPosition.X(), vPosition.Y(), event.vRayOrigin, event.vRayDirection, false);
    event.bRayValid = true;
}

void GraphicsViewScene3D::PressFill(MouseEvent& event, bool bIsClickEvent, const Wm4::Vector2f& vPosition, bool bLeft,
                                    bool bMiddle, bool bRight, float fPressure)
{
    // A fresh record drops what the last gesture left, such as its drag modifiers and held time.
    // After the fill the position is that of the press, so the first drag measures its motion from
    // there.
    event = MouseEvent(vPosition.X(), vPosition.Y());
    FillEvent(event, bIsClickEvent, true, vPosition, bLeft, bMiddle, bRight, fPressure);
}

// ---- Qt events ------------------------------------------------------------------------------------------

void GraphicsViewScene3D::mousePressEvent(QGraphicsSceneMouseEvent* pEvent)
{
    UIManager::GetInstance()->ClosePopup();
    // Cleared here too, because mouseDoubleClickEvent forwards unwanted double clicks to this
    // method, and their drags must then use the click record.
    m_bDoubleClickState = false;
    // Items lying over the 3D view get the press first. m_bMouseButtonDown stays false in that
    // case, and mouseReleaseEvent relies on this to drop a release that has no press in the view.
    if (ItemAt(*this, pEvent->scenePos())) {
        QGraphicsScene::mousePressEvent(pEvent);
        return;
    }
    // A press in the empty view takes the keyboard focus away from any item, so that a text field
    // does not go on receiving keys.
    setFocusItem(nullptr, Qt::OtherFocusReason);
    UpdateModifiers(pEvent->modifiers());
    // A second button pressed during a gesture is ignored, and so is a mouse press during a pen
    // stroke. Starting over here would replace the record the running gesture depends on.
    if (m_bMouseButtonDown || m_bPenDown) {
        return;
    }
    pEvent->accept();
    const Qt::MouseButtons buttons = pEvent->buttons() | pEvent->button();
    PressFill(m_ClickEvent, true, ToVector(pEvent->scenePos()), (buttons & Qt::LeftButton) != 0,
              (buttons & Qt::MiddleButton) != 0, (buttons & Qt::RightButton) != 0, 1.0f);
    m_bMouseButtonDown = true;
    // The time and place of the press are kept for DragThroughMergedMoves, which checks once, on
    // the first move or on the release, whether moves were lost after the press.
    m_nPressTime = m_nPointerEventTime;
    m_PressScreenPos = m_PointerEventScreenPos;
    m_bMovesAfterPressUnchecked = true;
    KeepEveryPointerMove(true);
    // Must come after PressFill, because OnMouseDown ignores its argument and reads m_ClickEvent.
    OnMouseDown(m_ClickEvent.vPosition);
}

// Sends one position to the gesture that is running. Clicks and double clicks have separate
// records, so the previous position belongs to the same gesture as the new one.
void GraphicsViewScene3D::DragTo(const Wm4::Vector2f& vPosition)
{
    if (m_bDoubleClickState) {
        FillEvent(m_DoubleClickEvent, false, false, vPosition, false, false, false, 1.0f);
        OnMouseDoubleClickDrag(vPosition);
    } else {
        FillEvent(m_ClickEvent, true, false, vPosition, false, false, false, 1.0f);
        OnMouseDrag(vPosition);
    }
}

// Replays the recorded pointer moves between the press and this event as ordinary drags. The
// event's own position is left to the caller, which must handle it after this call so that the
// stroke keeps its order.
void GraphicsViewScene3D::DragThroughMergedMoves(QGraphicsSceneMouseEvent* pEvent, bool bRelease)
{
    // While a grab held the pointer at the press (a window manager raising
    // the window), the server merged the moves it queued: a fast stroke's
    // first corners arrive as one move at the last of them, or vanish with
    // the release. Its record of the pointer has them all: the record of the
    // server the view's widget is shown on, not another one's.
    if (!m_bMovesAfterPressUnchecked || !m_bMouseButtonDown) {
        return;
    }
    // Cleared before the time checks, so the record is consulted at most once per press, even if
    // the times turn out to be unusable.
    m_bMovesAfterPressUnchecked = false;
    // Without both times, or with an event older than the press, there is no span of time to look
    // up.
    if (m_nPressTime == 0 || m_nPointerEventTime == 0 || m_nPointerEventTime < m_nPressTime) {
        return;
    }
    // The record is in the server's pixels, which on a scaled screen are
    // not Qt's screen positions: the press and the event are found there
    // at their own pixels, and each move is brought back to Qt's.
    QWidget* pWidget = pEvent->widget();
    const std::vector<PointerMotionHistory::Point> vMoves = PointerMotionHistory::MergedMoves(
        PointerMotionHistory::Recorded(pWidget, static_cast<uint32_t>(m_nPressTime)),
        PointerMotionHistory::ToServerPixel(pWidget, m_PressScreenPos),
        PointerMotionHistory::ToServerPixel(pWidget, m_PointerEventScreenPos), !bRelease);
    // Screen positions to the scene's (the view's widget pixels).
    const QPointF offset = pEvent->scenePos() - QPointF(pEvent->screenPos());
    for (const PointerMotionHistory::Point& p : vMoves) {
        DragTo(ToVector(PointerMotionHistory::FromServerPixel(pWidget, p) + offset));
    }
}

void GraphicsViewScene3D::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* pEvent)
{
    std::shared_ptr<ToolManagerInputHandler> pHandler = InputHandler();
    // Qt delivers the second press of a double click as this event alone. Handing it on as a plain
    // press keeps quick repeated clicks working, among them the cycling in SelectionClick.
    if (pHandler == nullptr || !pHandler->WantsDoubleClick()) {
        mousePressEvent(pEvent);
        return;
    }
    pEvent->accept();
    UpdateModifiers(pEvent->modifiers());
    // DragTo and mouseReleaseEvent choose their record and their route by this flag, which stays
    // set until the release or the next plain press.
    m_bDoubleClickState = true;
    const Qt::MouseButtons buttons = pEvent->buttons() | pEvent->button();
    PressFill(m_DoubleClickEvent, false, ToVector(pEvent->scenePos()), (buttons & Qt::LeftButton) != 0,
              (buttons & Qt::MiddleButton) != 0, (buttons & Qt::RightButton) != 0, 1.0f);
    m_bMouseButtonDown = true;
    OnMouseDoubleClick(m_DoubleClickEvent.vPosition);
}

void GraphicsViewScene3D::mouseMoveEvent(QGraphicsSceneMouseEvent* pEvent)
{
    KeepEveryPointerMove(true);
    // An item that took the press has grabbed the mouse and gets the rest of its drag, even where
    // the pointer is outside the item.
    if (mouseGrabberItem() != nullptr) {
        QGraphicsScene::mouseMoveEvent(pEvent);
        return;
    }
    // While the pen is down, the stroke takes its positions from the tablet events alone; mouse
    // moves arriving beside them would add points of their own.
    if (m_bPenDown) {
        return;
    }
    pEvent->accept();
    UpdateModifiers(pEvent->modifiers());
    const Wm4::Vector2f vPosition = ToVector(pEvent->scenePos());
    if (m_bMouseButtonDown) {
        // The merged moves lie before this position in time. Replayed after it, they would make
        // the stroke jump back.
        DragThroughMergedMoves(pEvent, false);
        DragTo(vPosition);
    } else {
        m_ClickEvent.bLeft = false;
        m_ClickEvent.bRight = false;
        m_ClickEvent.bMiddle = false;
        // Filled as if for a press, without buttons, so that a hover carries the modifiers held
        // now and not those of the last press.
        FillEvent(m_ClickEvent, true, true, vPosition, false, false, false, 1.0f);
        OnMouseMove(vPosition);
    }
    // The scene still gets the move, so that items under a hovering pointer receive their hover
    // events.
    QGraphicsScene::mouseMoveEvent(pEvent);
}

void GraphicsViewScene3D::mouseReleaseEvent(QGraphicsSceneMouseEvent* pEvent)
{
    if (mouseGrabberItem() != nullptr) {
        QGraphicsScene::mouseReleaseEvent(pEvent);
        return;
    }
    if (m_bPenDown) {
        return;
    }
    pEvent->accept();
    // A release without its press (the press went to an item) is dropped.
    if (!m_bMouseButtonDown) {
        return;
    }
    UpdateModifiers(pEvent->modifiers());
    // Has to run while m_bMouseButtonDown is still true, because the replay returns at once
    // without it. A stroke whose moves all vanished is drawn here, just before it ends.
    DragThroughMergedMoves(pEvent, true);
    // The release of any button ends the gesture. If two buttons were down, the second release
    // finds this flag false and is dropped above.
    m_bMouseButtonDown = false;
    KeepEveryPointerMove(m_SceneRect.contains(pEvent->scenePos()));
    const Wm4::Vector2f vPosition = ToVector(pEvent->scenePos());
    if (m_bDoubleClickState) {
        m_bDoubleClickState = false;
        FillEvent(m_DoubleClickEvent, false, false, vPosition, false, false, false, 1.0f);
        OnMouseDoubleClickUp(vPosition);
    } else {
        FillEvent(m_ClickEvent, true, false, vPosition, false, false, false, 1.0f);
        OnMouseUp(vPosition);
    }
}

bool GraphicsViewScene3D::event(QEvent* pEvent)
{
    // The view hands its viewport's leave event on to the scene.
    if (pEvent->type() == QEvent::Leave && !m_bMouseButtonDown && !m_bPenDown) {
        KeepEveryPointerMove(false);
    }
    return QGraphicsScene::event(pEvent);
}

void GraphicsViewScene3D::OnTabletEvent(QTabletEvent* pEvent)
{
    // Must precede the test below, which reads m_bAltHeld.
    UpdateModifiers(pEvent->modifiers());
    if (m_bTabletInputOff || m_bAltHeld) {
        // Qt turns a tablet event that nobody accepts into a mouse event. With Alt held the pen
        // therefore navigates through the mouse path instead of reaching the tools.
        pEvent->ignore();
        return;
    }
    pEvent->accept();
    // Sub-pixel: the widget position plus the fractions of the global one.
    const QPointF global = pEvent->globalPosF();
    // With a widget position of 120 and a global position of 800.25 the result is 120.25. Whole
    // pixels alone would give slow pen strokes visible steps.
    const Wm4::Vector2f vPosition(
        static_cast<float>(pEvent->pos().x() + (global.x() - std::floor(global.x()))),
        static_cast<float>(pEvent->pos().y() + (global.y() - std::floor(global.y()))));
    const float fPressure = static_cast<float>(pEvent->pressure());
    switch (pEvent->type()) {
    case QEvent::TabletPress:
        // A press while the pen is already down leaves the switch and is treated as a drag below.
        // In the same way, a release without its press ends up as a hover move.
        if (!m_bPenDown) {
            // The pen tip counts as the left button, so tools receive a stroke just as they do a
            // left drag, but with the pen's pressure.
            PressFill(m_ClickEvent, true, vPosition, true, false, false, fPressure);
            m_bPenDown = true;
            OnMouseDown(vPosition);
            return;
        }
        break;
    case QEvent::TabletRelease:
        if (m_bPenDown) {
            FillEvent(m_ClickEvent, true, false, vPosition, false, false, false, 1.0f);
            m_bPenDown = false;
            OnMouseUp(vPosition);
            return;
        }
        break;
    case QEvent::TabletMove:
        break;
    default:
        return;
    }
    if (!m_bPenDown) {
        FillEvent(m_ClickEvent, true, true, vPosition, false, false, false, 1.0f);
        OnMouseMove(vPosition);
    } else {
        // Each drag step carries its own pressure, so it can vary along a stroke; mouse drags pass
        // a constant 1.
        FillEvent(m_ClickEvent, true, false, vPosition, false, false, false, fPressure);
        OnMouseDrag(vPosition);
    }
}

void GraphicsViewScene3D::wheelEvent(QGraphicsSceneWheelEvent* pEvent)
{
    if (m_bMouseButtonDown) {
        pEvent->ignore();
        return;
    }
    // The test uses the last position recorded in m_ClickEvent, which hover moves keep up to date.
    if (UIManager::GetInstance()->IsOverPanel(static_cast<int>(m_ClickEvent.vPosition.X()),
                                              static_cast<int>(m_ClickEvent.vPosition.Y()))) {
        QGraphicsScene::wheelEvent(pEvent);
        return;
    }
    UpdateModifiers(pEvent->modifiers());
    // In navigation mode 1 the plain wheel zooms and Ctrl hands it to the tools. In the other
    // modes it is the reverse: the plain wheel goes to the tools and Shift makes it zoom.
    const bool bZoom = m_nNavigationMode == 1 ? !m_bCtrlHeld : m_bShiftHeld;
    if (bZoom) {
        // The view before the first zoom is recorded while it can still be had, as OnMouseDown
        // does for drags.
        if (m_CameraHistory.Size() == 0) {
            PushCameraState();
        }
        m_bCameraChanged = false;
        ZoomCamera(static_cast<float>(pEvent->delta()));
        pEvent->accept();
        return;
    }
    if (mouseGrabberItem() != nullptr) {
        QGraphicsScene::wheelEvent(pEvent);
        return;
    }
    SlideEvent slide(SlideEvent::AmountOfDelta(pEvent->delta()));
    slide.bCtrl = m_bCtrlHeld;
    slide.bAlt = m_bAltHeld;
    slide.bShift = m_bShiftHeld;
    std::shared_ptr<ToolManagerInputHandler> pHandler = InputHandler();
    const InteractionResult result = pHandler != nullptr ? pHandler->OnMouseWheel(slide) : InteractionResult();
    if (result.nCode == InteractionResult::Handled) {
        pEvent->accept();
        RepaintKeepingCaches();
        return;
    }
    // A wheel step cannot be captured: a handler asking for it is broken, and
    // the step is dropped.
    if (result.nCode == InteractionResult::Capture) {
        lgDebugBreak();
        pEvent->accept();
        return;
    }
    QGraphicsScene::wheelEvent(pEvent);
}

void GraphicsViewScene3D::keyPressEvent(QKeyEvent* pEvent)
{
    // Holding Space repeats the key press. While the box is open the repeats are swallowed here,
    // before they reach the tools or the scene.
    if (pEvent->key() == Qt::Key_Space && pEvent->isAutoRepeat() && m_pHotBox != nullptr && m_pHotBox->isVisible()) {
        return;
    }
    const bool bShiftWasHeld = m_bShiftHeld;
    UpdateModifiers(pEvent->modifiers());
    // Shift is reported when its state changes and not by its key code, so a held Shift that
    // repeats is announced once. keyReleaseEvent uses the same comparison for the way back.
    if (!bShiftWasHeld && m_bShiftHeld) {
        std::shared_ptr<ToolManagerInputHandler> pHandler = InputHandler();
        if (pHandler != nullptr &&
            pHandler->OnKeyEvent(KeyEvent(static_cast<int>(KeyEvent::ShiftPressed))).nCode == InteractionResult::Handled) {
            pEvent->accept();
            RepaintKeepingCaches();
            return;
        }
    }
    // Space opens the hot box, unless a text entry that is being typed into
    // takes the focus back.
    IFocusedTextEntryWidget* pEntry = IFocusedTextEntryWidget::GetFocused();
    if (pEvent->key() == Qt::Key_Space && (pEntry == nullptr || !pEntry->TakeKeyboardFocus())) {
        ShowHotBox();
        pEvent->accept();
        return;
    }
    // The key is not consumed by this: it goes on to the scene below, and without an analysis
    // manager nothing is removed.
    if (pEvent->key() == Qt::Key_Ampersand) {
        if (std::shared_ptr<LiveAnalysisManager> pAnalyses = m_pCurrentContext->GetLiveAnalysisManager()) {
            pAnalyses->RemoveAnalysis(BackgroundSimulationAnalysis);
        }
    }
    QGraphicsScene::keyPressEvent(pEvent);
}

void GraphicsViewScene3D::keyReleaseEvent(QKeyEvent* pEvent)
{
    // A held key repeats as pairs of release and press. Without this test the first repeat would
    // hide the hot box while Space is still down.
    if (pEvent->key() == Qt::Key_Space && pEvent->isAutoRepeat()) {
        return;
    }
    const bool bShiftWasHeld = m_bShiftHeld;
    UpdateModifiers(pEvent->modifiers());
    // Any key's release closes the box, not just that of Space.
    if (m_pHotBox != nullptr && m_pHotBox->isVisible()) {
        m_pHotBox->hide();
    }
    std::shared_ptr<ToolManagerInputHandler> pHandler = InputHandler();
    if (bShiftWasHeld && !m_bShiftHeld && pHandler != nullptr) {
        if (pHandler->OnKeyEvent(KeyEvent(static_cast<int>(KeyEvent::ShiftReleased))).nCode ==
            InteractionResult::Handled) {
            pEvent->accept();
            RepaintKeepingCaches();
            return;
        }
    }
    // Alt belongs to camera navigation, so keys released while it is held bypass the tools and the
    // UI manager.
    if (m_bAltHeld) {
        QGraphicsScene::keyReleaseEvent(pEvent);
        return;
    }
    // A key that no tool UI takes goes to the UI manager, then to the scene's
    // focus item. One that the UI manager acted on (Return, Enter or A
    // accepting the tool) stays taken and goes no further up to the window.
    // Its handling may have run a box to its end (the accept's refusal,
    // closed by a press of the same key); had this event then gone on up as
    // a key nobody took, the box's guard of that press would have taken it
    // for the press's release and let the real release through to the view,
    // which would have accepted again and shown the box again.
    const auto handOn = [this, pEvent] {
        // Key events start out accepted, so the flag has to be cleared first; only then does
        // isAccepted tell whether the UI manager took the key. The answer is saved because the
        // scene's handler may change the flag again.
        pEvent->ignore();
        UIManager::GetInstance()->HandleKeyPress(pEvent);
        const bool bTaken = pEvent->isAccepted();
        QGraphicsScene::keyReleaseEvent(pEvent);
        if (bTaken) {
            pEvent->accept();
        }
    };
    KeyEvent key;
    const int nKey = pEvent->key();
    // For printable ASCII, Qt's key codes equal the character codes, with letters in upper case:
    // the A key gives 'A' (65) with or without Shift. Other keys need the mapping below or go
    // straight to handOn.
    if (nKey >= 32 && nKey <= 126) {
        key = KeyEvent(static_cast<char>(nKey));
    } else if (nKey == Qt::Key_Left) {
        key = KeyEvent(static_cast<int>(KeyEvent::LeftArrow));
    } else if (nKey == Qt::Key_Right) {
        key = KeyEvent(static_cast<int>(KeyEvent::RightArrow));
    } else if (nKey == Qt::Key_Up) {
        key = KeyEvent(static_cast<int>(KeyEvent::UpArrow));
    } else if (nKey == Qt::Key_Down) {
        key = KeyEvent(static_cast<int>(KeyEvent::DownArrow));
    } else if (nKey == Qt::Key_Delete) {
        key = KeyEvent(static_cast<int>(KeyEvent::Delete));
    } else {
        handOn();
        return;
    }
    const InteractionResult result = pHandler != nullptr ? pHandler->OnKeyEvent(key) : InteractionResult();
    if (result.nCode == InteractionResult::Handled) {
        pEvent->accept();
        RepaintKeepingCaches();
        return;
    }
    // A key release cannot start a capture. After the debug break it is handed on like a key
    // nobody took.
    if (result.nCode == InteractionResult::Capture) {
        lgDebugBreak();
    }
    handOn();
}

// ---- routing -----------------------------------------------------------------------------------------

bool GraphicsViewScene3D::StartsNavigation(const MouseEvent& event) const
{
    // Alt or the middle button navigates in every mode; the right button does so in mode 1, where
    // Ctrl keeps it for the tools. The fields read are those of the press, so the answer does not
    // change in the middle of a drag.
    return event.bAlt || event.bMiddle || (m_nNavigationMode == 1 && event.bRight && !event.bCtrl);
}

// Every result except NotHandled repaints, Capture included, since a handler that takes the
// pointer may already look different.
void GraphicsViewScene3D::RepaintIfHandled(const InteractionResult& result)
{
    if (result.nCode != InteractionResult::NotHandled) {
        RepaintKeepingCaches();
    }
}

void GraphicsViewScene3D::InstallCapture(const InteractionResult& result, bool bStartRepeatTimer)
{
    // The capture is held weakly: the view does not keep a handler alive. If it is destroyed
    // during a gesture, lock returns null and the events go to the tool stack again.
    m_pInputCapture = result.pHandler;
    if (std::shared_ptr<InteractionHandler> pCapture = m_pInputCapture.lock()) {
        pCapture->m_bHasCapture = true;
    }
    if (bStartRepeatTimer) {
        m_RepeatTimer.start();
    }
}

// Undoes InstallCapture on both sides: the handler's own flag and the input handler's memory of
// the capture. If the handler is already gone, just the view's pointer is cleared. The repeat
// timer is not stopped here; it stops itself in onRepeatTimerTimeout.
void GraphicsViewScene3D::ReleaseCapture()
{
    if (std::shared_ptr<InteractionHandler> pCapture = m_pInputCapture.lock()) {
        pCapture->m_bHasCapture = false;
        if (std::shared_ptr<ToolManagerInputHandler> pHandler = InputHandler()) {
            pHandler->ForgetCapture();
        }
    }
    m_pInputCapture.reset();
}

void GraphicsViewScene3D::OnMouseDown(const Wm4::Vector2f&)
{
    m_bNavigationStarted = false;
    m_bRightDragNavigationArmed = false;
    // A navigation press only prepares the gesture, and the tools do not see it; the camera starts
    // to move with the first drag. Clearing m_bCameraChanged lets the release tell a mere click
    // from a real move.
    if (StartsNavigation(m_ClickEvent)) {
        if (m_CameraHistory.Size() == 0) {
            PushCameraState();
        }
        m_bCameraChanged = false;
        return;
    }
    std::shared_ptr<ToolManagerInputHandler> pHandler = InputHandler();
    const InteractionResult result = pHandler != nullptr ? pHandler->OnMouseDown(m_ClickEvent) : InteractionResult();
    if (result.nCode == InteractionResult::Capture) {
        InstallCapture(result, true);
    }
    RepaintIfHandled(result);
    // Selection is the last resort, for a press that neither navigation nor a tool claimed.
    if (result.nCode == InteractionResult::NotHandled) {
        SelectionClick();
    }
}

void GraphicsViewScene3D::SelectionClick()
{
    std::shared_ptr<ToolManager> pToolManager = m_pCurrentContext->GetToolManager();
    // An active tool keeps its selection fixed, with PrintPreview as the one exception.
    if (pToolManager->HasActiveTool() && pToolManager->GetActiveToolType() != ToolTypeId::PrintPreview) {
        return;
    }
    std::shared_ptr<Scene> pScene = m_pCurrentContext->GetScene();
    SceneHitInfo nearest;
    // A click that hits nothing returns here, so clicking beside the objects does not clear the
    // selection.
    if (!m_ClickEvent.bRayValid ||
        pScene->FindNearestRayHitUnfiltered(m_ClickEvent.vRayOrigin, m_ClickEvent.vRayDirection, nearest) == nullptr) {
        return;
    }
    // Clicking again on the same spot steps through the objects lying behind each other: with
    // three cached hits the index runs 0, 1, 2, 0. The pointer has to stay within 0.1 pixel of the
    // first click; otherwise a new list is collected.
    if (!m_vSelectionClickCache.empty() && (m_ClickEvent.vPosition - m_vLastClickPosition).Length() < 0.1f) {
        m_nSelectionClickIndex = (m_nSelectionClickIndex + 1) % static_cast<int>(m_vSelectionClickCache.size());
    } else {
        m_vSelectionClickCache.clear();
        pScene->FindAllRayHits(m_ClickEvent.vRayOrigin, m_ClickEvent.vRayDirection, m_vSelectionClickCache, nullptr);
        if (m_vSelectionClickCache.empty()) {
            lgASSERT(!m_vSelectionClickCache.empty());
            return;
        }
        m_nSelectionClickIndex = 0;
        m_vLastClickPosition = m_ClickEvent.vPosition;
    }
    // The cache refers to its objects weakly, so one removed since the first click gives null and
    // the click has no effect.
    std::shared_ptr<SceneObject> pObject = m_vSelectionClickCache[m_nSelectionClickIndex].pObject.lock();
    if (pObject == nullptr) {
        return;
    }
    const size_t nSelected = pScene->GetSelection().size();
    bool bChanged = false;
    if (pScene->IsSelected(pObject)) {
        // With several objects selected, Shift takes the clicked one out and a plain click leaves
        // it as the only one. An object selected alone stays selected, even with Shift.
        if (nSelected >= 2) {
            if (m_ClickEvent.bShift) {
                pScene->DeselectObject(pObject);
            } else {
                pScene->SelectObject(pObject, false, true);
            }
            bChanged = true;
        }
    } else {
        // The last argument decides whether the old selection is replaced: a plain click replaces
        // it and Shift adds to it.
        pScene->SelectObject(pObject, false, !m_ClickEvent.bShift);
        bChanged = true;
    }
    if (bChanged) {
        // The guard is pushed only for a click that changed the selection; one that changed
        // nothing leaves the history alone.
        if (std::shared_ptr<ActionHistory> pHistory = m_pCurrentContext->GetActionHistory()) {
            pHistory->PushInteractionGuard();
        }
        InvalidateView(true);
    }
}

void GraphicsViewScene3D::OnMouseDrag(const Wm4::Vector2f& vPosition)
{
    // Once a gesture navigates, it stays with the camera until its release, ahead of any capture
    // or tool.
    if (m_bNavigationStarted || StartsNavigation(m_ClickEvent)) {
        NavigateCameraByDrag(m_ClickEvent);
        return;
    }
    (void)vPosition;
    // A captured drag goes to its handler directly, whatever lies under the pointer by then. The
    // tool stack is asked only without a living capture.
    if (std::shared_ptr<InteractionHandler> pCapture = m_pInputCapture.lock()) {
        RepaintIfHandled(pCapture->OnMouseDrag(m_ClickEvent));
        return;
    }
    std::shared_ptr<ToolManagerInputHandler> pHandler = InputHandler();
    const InteractionResult result = pHandler != nullptr ? pHandler->OnMouseDrag(m_ClickEvent) : InteractionResult();
    RepaintIfHandled(result);
    if (result.nCode == InteractionResult::NotHandled && m_bRightDragNavigationArmed && m_ClickEvent.bRight) {
        NavigateCameraByDrag(m_ClickEvent);
        m_bRightDragNavigationArmed = false;
    }
}

void GraphicsViewScene3D::OnMouseUp(const Wm4::Vector2f& vPosition)
{
    // The callers have already filled the record at this position, so the second fill makes the
    // previous position equal to the current one: handlers see no motion on the release itself.
    FillEvent(m_ClickEvent, true, false, vPosition, false, false, false, 1.0f);
    if (m_ClickEvent.bAlt) {
        // Just a drag that moved the camera leaves a history entry; a click with Alt does not.
        if (m_bCameraChanged) {
            PushCameraState();
        }
    } else if (std::shared_ptr<InteractionHandler> pCapture = m_pInputCapture.lock()) {
        // The handler finishes before its capture is released, so m_bHasCapture is still set while
        // OnMouseUp runs.
        RepaintIfHandled(pCapture->OnMouseUp(m_ClickEvent));
        ReleaseCapture();
    } else {
        m_pInputCapture.reset();
        std::shared_ptr<ToolManagerInputHandler> pHandler = InputHandler();
        if (pHandler != nullptr) {
            RepaintIfHandled(pHandler->OnMouseUp(m_ClickEvent));
        }
    }
    m_bNavigationStarted = false;
    m_bRightDragNavigationArmed = false;
    // Emitted after the navigation flags are cleared, so listeners find the gesture closed.
    m_InteractionEndedSignal.Emit();
}

// Reached with neither button nor pen down, so no capture has to be considered and the input
// handler gets the hover directly.
void GraphicsViewScene3D::OnMouseMove(const Wm4::Vector2f&)
{
    if (std::shared_ptr<ToolManagerInputHandler> pHandler = InputHandler()) {
        RepaintIfHandled(pHandler->OnMouseMove(m_ClickEvent));
    }
}

void GraphicsViewScene3D::onRepeatTimerTimeout()
{
    // The timer is not stopped by the release; the first tick that finds both button and pen up
    // stops it.
    if (!m_bMouseButtonDown && !m_bPenDown) {
        m_RepeatTimer.stop();
        return;
    }
    // Adds the nominal interval in seconds, so 50 ms would add 0.05 per tick. The sum starts anew
    // with each press because PressFill replaces the record.
    m_ClickEvent.fHeldTime += static_cast<float>(m_RepeatTimer.interval()) / 1000.0f;
    OnRepeatTick();
}

void GraphicsViewScene3D::OnRepeatTick()
{
    if (std::shared_ptr<InteractionHandler> pCapture = m_pInputCapture.lock()) {
        RepaintIfHandled(pCapture->OnMouseHeld(m_ClickEvent));
    }
}

// A double click goes to the tools alone: it starts no navigation, and one that nobody handles
// does not fall back to selecting.
void GraphicsViewScene3D::OnMouseDoubleClick(const Wm4::Vector2f&)
{
    m_bNavigationStarted = false;
    m_bRightDragNavigationArmed = false;
    std::shared_ptr<ToolManagerInputHandler> pHandler = InputHandler();
    const InteractionResult result =
        pHandler != nullptr ? pHandler->OnMouseDoubleClick(m_DoubleClickEvent) : InteractionResult();
    // A double click's capture gets no hold ticks.
    if (result.nCode == InteractionResult::Capture) {
        InstallCapture(result, false);
    }
    RepaintIfHandled(result);
}

void GraphicsViewScene3D::OnMouseDoubleClickDrag(const Wm4::Vector2f&)
{
    // bAlt is that of the double click's press, so the whole drag is ignored if Alt was held then.
    if (m_DoubleClickEvent.bAlt) {
        return;
    }
    if (std::shared_ptr<InteractionHandler> pCapture = m_pInputCapture.lock()) {
        RepaintIfHandled(pCapture->OnMouseDoubleClickDrag(m_DoubleClickEvent));
        return;
    }
    if (std::shared_ptr<ToolManagerInputHandler> pHandler = InputHandler()) {
        RepaintIfHandled(pHandler->OnMouseDoubleClickDrag(m_DoubleClickEvent));
    }
}

// Ends a double click as OnMouseUp ends a click, but without recording a camera state, since this
// gesture does not move the camera.
void GraphicsViewScene3D::OnMouseDoubleClickUp(const Wm4::Vector2f& vPosition)
{
    FillEvent(m_DoubleClickEvent, false, false, vPosition, false, false, false, 1.0f);
    if (std::shared_ptr<InteractionHandler> pCapture = m_pInputCapture.lock()) {
        RepaintIfHandled(pCapture->OnMouseDoubleClickUp(m_DoubleClickEvent));
        ReleaseCapture();
    } else if (std::shared_ptr<ToolManagerInputHandler> pHandler = InputHandler()) {
        RepaintIfHandled(pHandler->OnMouseDoubleClickUp(m_DoubleClickEvent));
    }
    m_bNavigationStarted = false;
    m_bRightDragNavigationArmed = false;
    m_InteractionEndedSignal.Emit();
}

// ---- picking -----------------------------------------------------------------------------------------

std::shared_ptr<SceneObject> GraphicsViewScene3D::PickObjectAt(const Wm4::Vector2f& vPosition, bool bMeshOnly,
                                                               SceneHitInfo& hit)
{
    Wm4::Vector3f vOrigin, vDirection;
    if (!m_pCamera->GetPixelRay(vPosition.X(), vPosition.Y(), vOrigin, vDirection, false)) {
        return nullptr;
    }
    MeshSOFilter filter;
    // The filter is a local passed by address, so it is valid for the duration of this search
    // only. A position without a pixel ray has already returned null, as a miss does.
    return m_pCurrentContext->GetScene()->FindNearestRayHit(vOrigin, vDirection, hit, bMeshOnly ? &filter : nullptr);
}

// Checks the context, the library, the part and the mesh under the pointer before it changes
// anything, so a drop beside the model does not end the active tool. Null means that no tool was
// started.
std::shared_ptr<Tool> GraphicsViewScene3D::DropLibraryPart(const QString& sPartPath, const Wm4::Vector2f& vPosition,
                                                           bool bKeepSize)
{
    if (m_pCurrentContext == nullptr) {
        return nullptr;
    }
    const std::shared_ptr<PartLibrary> pLibrary = LibraryManager::GetInstance()->GetCurrentPartLibrary();
    if (pLibrary == nullptr) {
        return nullptr;
    }
    const PartLibrary::PartHandle hPart = pLibrary->FindPart(sPartPath);
    if (!pLibrary->IsValidPart(hPart)) {
        return nullptr;
    }
    SceneHitInfo hit;
    const auto pTarget = std::dynamic_pointer_cast<MeshSO>(PickObjectAt(vPosition, true, hit));
    if (pTarget == nullptr) {
        return nullptr;
    }
    const std::shared_ptr<Scene> pScene = m_pCurrentContext->GetScene();
    const std::shared_ptr<ToolManager> pManager = m_pCurrentContext->GetToolManager();
    if (pManager->HasActiveTool()) {
        // The active tool is accepted first so that its result is kept; cancelling then clears
        // whatever is still open before the new tool starts.
        pManager->AcceptActiveTool();
        pManager->CancelAllTools(true);
    }
    PartLibraryInitializer initializer(pLibrary, hPart, hit.HitFrame);
    if (bKeepSize) {
        // A fixed scale of 1 keeps the part's own size. Otherwise the initializer's scale is left
        // as it was constructed.
        initializer.SetScale(1.0f);
    }
    // Parts of type 1 start tool 11, all others tool 10.
    const unsigned int nTool = (*hPart)->m_Part.m_nPartType == 1 ? 11u : 10u;
    const std::shared_ptr<DecalSO> pDecal = pScene->AddDecalSO(pTarget, false);
    // The tool works on the target and on the decal just added to it, so the decal has to exist
    // before the activation. The initializer is a local passed by address and must outlive this
    // call.
    std::shared_ptr<Tool> pTool = pManager->ActivateTool(nTool, {pTarget, pDecal}, &initializer, nullptr, false);
    if (pTool == nullptr && pDecal != nullptr && pScene->IsDecal(pDecal)) {
        // The refused drop leaves no decal behind.
        pScene->RemoveSceneObject(pDecal);
    }
    return pTool;
}

// Intersects the pixel's ray with the horizontal plane through the world origin as placed in the
// scene. vPoint is written only when true is returned.
bool GraphicsViewScene3D::IntersectGroundPlane(const Wm4::Vector2f& vPosition, Wm4::Vector3f& vPoint)
{
    Wm4::Vector3f vOrigin, vDirection;
    if (!m_pCamera->GetPixelRay(vPosition.X(), vPosition.Y(), vOrigin, vDirection, false)) {
        return false;
    }
    const Wm4::Vector3d vWorldOrigin = m_pCurrentContext->GetToolManager()->GetWorldOriginInScene();
    const float fPlaneY = static_cast<float>(vWorldOrigin.Y());
    // A ray this close to parallel would divide by nearly 0 and give a point far off or an
    // infinite one.
    if (std::fabs(vDirection.Y()) < 1e-12f) {
        return false;
    }
    // From a height of 10, with a direction whose Y is -0.5 and the plane at 0, t is (0 - 10) /
    // -0.5 = 20. A t of 0 or less means that the plane is at the ray's origin or behind it.
    const float t = (fPlaneY - vOrigin.Y()) / vDirection.Y();
    if (t <= 0.0f) {
        return false;
    }
    vPoint = vOrigin + t * vDirection;
    return true;
}

}  // namespace fc
