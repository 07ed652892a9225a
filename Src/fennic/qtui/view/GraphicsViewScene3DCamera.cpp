// The 3D view's camera: placement around the scene, the operations menus,
// stored commands and the 3D mouse call, navigation steps and the camera
// history.

#include <QGraphicsView>

#include <cmath>

#include "Core/ToolManager.h"
#include "SceneGraph/Scene.h"
#include "SceneGraph/SceneObject.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/contexts/SceneUIContext.h"
#include "qtui/view/SceneUIContextCollection.h"
#include "libgui/widgets/WidgetSizeSettings.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/widgets/QDraggableButton.h"
#include "qtui/view/fcHotBox.h"
#include "sys/Config.h"

namespace fc {
namespace {

// Factor from degrees to radians: 90 degrees becomes about 1.5708. The camera's rotation calls
// below take radians.
constexpr float DegreesToRadians = static_cast<float>(M_PI / 180.0);

Wm4::Vector3f BoxMin(const Wm4::AxisAlignedBox3f& box)
{
    return Wm4::Vector3f(box.Min[0], box.Min[1], box.Min[2]);
}

Wm4::Vector3f BoxMax(const Wm4::AxisAlignedBox3f& box)
{
    return Wm4::Vector3f(box.Max[0], box.Max[1], box.Max[2]);
}

Wm4::Vector3f BoxCenter(const Wm4::AxisAlignedBox3f& box)
{
    return 0.5f * (BoxMin(box) + BoxMax(box));
}

// For sides of 2, 5 and 3 this returns 5. It is the measure that UpdateMoveScale turns into the
// step size for pans and zooms.
float LargestSide(const Wm4::AxisAlignedBox3f& box)
{
    return std::max({box.Max[0] - box.Min[0], box.Max[1] - box.Min[1], box.Max[2] - box.Min[2]});
}

}  // namespace

// Union of the bounding boxes of the visible objects in the current context's scene. Two objects
// spanning 0..2 and 5..6 on X give 0..6 on that axis. Hidden objects do not widen it, so a fit
// frames what can be seen. m_pCurrentContext must be set.
Wm4::AxisAlignedBox3f GraphicsViewScene3D::VisibleBounds() const
{
    std::shared_ptr<Scene> pScene = m_pCurrentContext->GetScene();
    bool bAny = false;
    Wm4::AxisAlignedBox3f box;
    for (const std::shared_ptr<SceneObject>& pObject : pScene->GetObjects()) {
        if (!pObject->IsVisible()) {
            continue;
        }
        const Wm4::AxisAlignedBox3f objectBox = pObject->GetBounds(true);
        // The first visible box is copied whole instead of merged, because box holds no meaningful
        // bounds before that and its starting contents would otherwise enter the minimum and
        // maximum.
        if (!bAny) {
            box = objectBox;
            bAny = true;
            continue;
        }
        for (int i = 0; i < 3; ++i) {
            box.Min[i] = std::min(box.Min[i], objectBox.Min[i]);
            box.Max[i] = std::max(box.Max[i], objectBox.Max[i]);
        }
    }
    // Without visible objects: whatever the scene reports for none.
    return bAny ? box : pScene->GetBounds(true);
}

// Sets the scene-dependent unit that pans, dollies and zooms are multiplied by, and hands the same
// value to the widget sizes so that both follow one extent. Code that places the camera from
// m_fMoveScale has to call this first.
void GraphicsViewScene3D::UpdateMoveScale(const Wm4::AxisAlignedBox3f& box)
{
    // A box without extent (an empty scene reports an all-zero one) keeps the
    // start scale: a scale of 0 would put the camera on its target and stop
    // every pan and zoom.
    const float fSide = LargestSide(box);
    // The finite test is needed beside the comparison, because an infinite side is also greater
    // than 0. A box with its maximum below its minimum on every axis gives a negative side and
    // falls back to 1 as well.
    m_fMoveScale = std::isfinite(fSide) && fSide > 0.0f ? fSide : 1.0f;
    WidgetSizeSettings::SetSceneExtent(m_fMoveScale);
}

// Puts the eye four units up the Z axis, looking at the origin. The X axis is up cross view
// direction, (0,1,0) x (0,0,-1) = (-1,0,0), the same handedness that SetCameraLookAt builds. The
// move scale and the stored camera distance stay as they were.
void GraphicsViewScene3D::ResetCameraToStart()
{
    m_pCamera->SetFrame(Wm4::Vector3f(0, 0, 4), Wm4::Vector3f(-1, 0, 0), Wm4::Vector3f(0, 1, 0),
                        Wm4::Vector3f(0, 0, 0));
}

// Looks at the box's centre from three move scales away, so a largest side of 10 puts the eye 30
// units off. The distance comes from m_fMoveScale and not from the box, so UpdateMoveScale must
// have run with the same box before.
void GraphicsViewScene3D::ResetCameraAround(const Wm4::AxisAlignedBox3f& box)
{
    const Wm4::Vector3f vCenter = BoxCenter(box);
    const Wm4::Vector3f vEye = vCenter + 3.0f * m_fMoveScale * Wm4::Vector3f(0, 0, 1);
    m_pCamera->SetFrame(vEye, Wm4::Vector3f(-1, 0, 0), Wm4::Vector3f(0, 1, 0), vCenter);
    m_pCamera->UpdateOrthoExtents();
    m_fCameraDistance = (m_pCamera->GetEye() - m_pCamera->GetTarget()).Length();
    // The orbit comes last because it turns the frame set above, and a SetFrame after it would
    // replace the turned view. The angles are reset first so that the -45 and 10 degrees do not
    // add to turns made earlier.
    m_pCamera->ResetOrbitAngles();
    m_pCamera->Orbit(-45.0f * DegreesToRadians, 10.0f * DegreesToRadians, false);
}

// Asking for the active context again leaves the camera alone, and a name that yields no context
// leaves the current one in place.
void GraphicsViewScene3D::SwitchContext(const std::string& sName)
{
    if (sName == m_pContexts->GetActiveContextName()) {
        return;
    }
    std::shared_ptr<SceneUIContext> pContext = m_pContexts->SetActiveContext(sName);
    if (pContext == nullptr) {
        return;
    }
    // The order matters from here on: VisibleBounds reads the scene through m_pCurrentContext, and
    // ResetCameraAround reads the scale that UpdateMoveScale sets.
    m_pCurrentContext = pContext;
    const Wm4::AxisAlignedBox3f box = VisibleBounds();
    UpdateMoveScale(box);
    ResetCameraAround(box);
    SetupView(false);
    InvalidateView(true);
}

// Fits the visible objects without turning the camera: the axes stay as drawn, the target becomes
// the box's centre and the eye moves back along the view axis. The move scale is refreshed even
// when the camera then stays where it is.
void GraphicsViewScene3D::ReCenterView()
{
    const Wm4::AxisAlignedBox3f box = VisibleBounds();
    UpdateMoveScale(box);

    const Wm4::Vector3f vCenter = BoxCenter(box);
    float r = (BoxMax(box) - BoxMin(box)).Length();
    if (!std::isfinite(r) || !std::isfinite(vCenter.X()) || !std::isfinite(vCenter.Y()) ||
        !std::isfinite(vCenter.Z())) {
        // Nothing that can be framed: the camera stays where it is.
        return;
    }
    if (!(r > 0.0f)) {
        // A point or an empty scene: frame a box of the move scale's size,
        // never put the eye on its target.
        r = m_fMoveScale;
    }
    Wm4::Vector3f vEye, vX, vY, vZ;
    m_pCamera->GetDrawnFrame(vEye, vX, vY, vZ);
    // The field of view enters multiplied by 180/pi, not by pi/180: for 30
    // degrees this keeps the distance at about 2.098 x the diagonal, which is
    // what users know the fit to look like.
    const float f = m_pCamera->GetFieldOfView();
    const float k = 0.6f * r * static_cast<float>(M_PI / 2.0) / std::tan(f * static_cast<float>(180.0 / M_PI));
    // The drawn Z axis points from the eye to the target, so subtracting backs the eye away. With
    // a diagonal of 10 and a field of view of 30 degrees k is about 20.98, and the eye ends up
    // that far from the centre.
    const Wm4::Vector3f vNewEye = vCenter - k * vZ;
    // A tangent of 0 would make k infinite. Testing the result before SetFrame keeps such a value
    // out of the camera.
    if (!std::isfinite(vNewEye.X()) || !std::isfinite(vNewEye.Y()) || !std::isfinite(vNewEye.Z())) {
        return;
    }
    m_pCamera->SetFrame(vNewEye, vX, vY, vCenter);
    m_pCamera->UpdateOrthoExtents();
    OnCameraChanged();
}

// Brings the surface point under the last recorded pointer position to the middle of the view. If
// the ray cannot be built or hits nothing, the camera is left alone.
void GraphicsViewScene3D::ReCenterViewAtCursor()
{
    Wm4::Vector3f vOrigin, vDirection;
    if (!m_pCamera->GetPixelRay(m_ClickEvent.vPosition.X(), m_ClickEvent.vPosition.Y(), vOrigin, vDirection, false)) {
        return;
    }
    SceneHitInfo hit;
    if (m_pCurrentContext->GetScene()->FindNearestRayHitUnfiltered(vOrigin, vDirection, hit) == nullptr) {
        return;
    }
    const Wm4::Vector3f vHit = hit.HitFrame.GetOrigin();
    const Wm4::Vector3f vEye = m_pCamera->GetEye();
    const Wm4::Vector3f vX = m_pCamera->GetXAxis();
    const Wm4::Vector3f vY = m_pCamera->GetYAxis();
    // Moves the eye only along its own X and Y axes, so the direction and the depth to the hit are
    // kept. An eye at (0,0,10) looking down -Z with a hit at (2,1,0) moves to (2,1,10).
    const Wm4::Vector3f vNewEye = vEye + vX * (vHit - vEye).Dot(vX) + vY * (vHit - vEye).Dot(vY);
    m_pCamera->SetFrame(vNewEye, vX, vY, vHit);
    OnCameraChanged();
}

// The amount is a fraction of the scene's size: 0.1 with a move scale of 10 zooms by 1 unit, so a
// stored command has a similar effect in small and large scenes.
void GraphicsViewScene3D::CameraDolly(float fAmount)
{
    m_pCamera->Zoom(fAmount * m_fMoveScale);
    m_bCameraChanged = true;
    OnCameraChanged();
}

void GraphicsViewScene3D::CameraPan(float fRight, float fUp)
{
    m_pCamera->PanRight(fRight * m_fMoveScale);
    m_pCamera->PanUp(fUp * m_fMoveScale);
    m_bCameraChanged = true;
    OnCameraChanged();
}

// Turns about the camera's own axes, up first and then right. The snap setting has to be handed
// over before the two rotations, which take no snap argument; CameraTurntable passes it to Orbit
// directly.
void GraphicsViewScene3D::CameraFreeOrbit(float fDegreesAboutUp, float fDegreesAboutRight)
{
    m_pCamera->SetSnapToAxes(Config::GetInstance()->GetEnableSnapRotate());
    m_pCamera->RotateAboutUp(fDegreesAboutUp * DegreesToRadians);
    m_pCamera->RotateAboutRight(fDegreesAboutRight * DegreesToRadians);
    m_bCameraChanged = true;
    OnCameraChanged();
}

void GraphicsViewScene3D::CameraTurntable(float fAzimuthDegrees, float fElevationDegrees)
{
    m_pCamera->Orbit(fAzimuthDegrees * DegreesToRadians, fElevationDegrees * DegreesToRadians,
                     Config::GetInstance()->GetEnableSnapRotate());
    m_bCameraChanged = true;
    OnCameraChanged();
}

// Builds an orthonormal frame from two points and an up hint. With the eye at (0,0,5), the target
// at the origin and up (0,1,0), X becomes (-1,0,0) and Y (0,1,0), the axes ResetCameraToStart
// uses.
void GraphicsViewScene3D::SetCameraLookAt(const Wm4::Vector3f& vEye, const Wm4::Vector3f& vTarget,
                                          const Wm4::Vector3f& vUp)
{
    const Wm4::Vector3f vDirection = vTarget - vEye;
    // Points this close give no usable view direction. The camera is left as it is and no change
    // is announced.
    if (vDirection.Length() < 1e-5f) {
        return;
    }
    Wm4::Vector3f vNewUp = vUp;
    Wm4::Vector3f vX = vUp.Cross(vDirection);
    const float fLength = vX.Normalize();
    // Normalize returns the length before scaling. A length of 0 feeds 1.0 into the test, which
    // exceeds 0.001 and selects the fallback; otherwise the test asks whether X really came out
    // with length 1.
    if (std::fabs(fLength > 0.0f ? vX.Length() - 1.0f : 1.0f) > 0.001f) {
        // Up is parallel to the view direction.
        vNewUp = Wm4::Vector3f(0, 1, 0);
        vX = vNewUp.Cross(vDirection);
        vX.Normalize();
    }
    // The camera's axes must be orthonormal: GL's look-at straightens an up
    // that leans along the view direction by itself, but pixel rays and
    // screen projections read the camera's own axes, and with a leaning up
    // they would miss what is drawn. Up becomes the part of it that is
    // perpendicular to the view direction.
    Wm4::Vector3f vZ = vDirection;
    vZ.Normalize();
    // For a view direction of (0,-1,-1) and up (0,1,0), X is (-1,0,0) and this gives about
    // (0,0.707,-0.707), which is perpendicular to the view. The operand order matters: X cross Z
    // would turn the picture upside down.
    vNewUp = vZ.Cross(vX);
    vNewUp.Normalize();
    m_pCamera->SetFrame(vEye, vX, vNewUp, vTarget);
    m_bCameraChanged = true;
    OnCameraChanged();
}

// Records the camera as it stands now, so callers push after a finished move, or once before the
// first one. The signal follows the push so that listeners find the new entry.
void GraphicsViewScene3D::PushCameraState()
{
    m_CameraHistory.Push(m_pCamera->GetState());
    m_ViewHistorySignal.Emit();
}

// Applies the stored state without pushing it, so walking through the history adds no entries and
// NextView can return. With nothing to step back to, neither the camera nor the listeners are
// touched.
void GraphicsViewScene3D::PreviousView()
{
    xgm::Camera::CameraState state;
    if (!m_CameraHistory.StepBack(state)) {
        return;
    }
    m_pCamera->SetState(state);
    OnCameraChanged();
    m_ViewHistorySignal.Emit();
}

void GraphicsViewScene3D::NextView()
{
    xgm::Camera::CameraState state;
    if (!m_CameraHistory.StepForward(state)) {
        return;
    }
    m_pCamera->SetState(state);
    OnCameraChanged();
    m_ViewHistorySignal.Emit();
}

// Finds the surface point that sets the speed of a navigation gesture. The flag is cleared first,
// so a miss cannot leave an earlier gesture's pivot in force; m_vPivot has meaning only while
// m_bHavePivot is true.
bool GraphicsViewScene3D::PickPivotAt(const Wm4::Vector2f& vPosition)
{
    m_bHavePivot = false;
    SceneHitInfo hit;
    Wm4::Vector3f vOrigin, vDirection;
    if (!m_pCamera->GetPixelRay(vPosition.X(), vPosition.Y(), vOrigin, vDirection, false)) {
        return false;
    }
    if (m_pCurrentContext->GetScene()->FindNearestRayHitUnfiltered(vOrigin, vDirection, hit) != nullptr) {
        m_bHavePivot = true;
        m_vPivot = hit.HitFrame.GetOrigin();
    }
    return m_bHavePivot;
}

// Applies one step of pixel motion. It marks the camera as changed but does not call
// OnCameraChanged; the callers do that. An unknown kind returns before the mark is set.
void GraphicsViewScene3D::MoveCamera(int nKind, float dx, float dy)
{
    const bool bSnap = Config::GetInstance()->GetEnableSnapRotate();
    // Speed grows with the distance to the pivot: a pivot 10 units away gives 2, one 2.5 units
    // away gives 0.5, so close work moves in finer steps. Without a pivot the factor is 1.
    const float f = m_bHavePivot ? (m_vPivot - m_pCamera->GetEye()).Length() / 5.0f : 1.0f;
    switch (nKind) {
    case Orbit:
        if (Config::GetInstance()->GetEnableFreeRotate()) {
            m_pCamera->SetSnapToAxes(bSnap);
            // Each pixel turns by 0.005 radians, so a drag of 100 pixels turns by 0.5 radians,
            // about 28.6 degrees. Both orbit styles use the same rate.
            m_pCamera->RotateAboutUp(dx * -0.005f);
            m_pCamera->RotateAboutRight(dy * 0.005f);
        } else {
            m_pCamera->Orbit(dx * -0.005f, dy * 0.005f, bSnap);
        }
        break;
    case Pan:
        m_pCamera->PanRight(dx * 0.002f * m_fMoveScale * f);
        m_pCamera->PanUp(dy * 0.002f * m_fMoveScale * f);
        break;
    case Zoom:
        // Both directions add up, so dragging right or down zooms one way and left or up the
        // other. A motion of (10,-10) cancels to no zoom.
        m_pCamera->Zoom((dx + dy) * 0.005f * m_fMoveScale * f);
        break;
    default:
        return;
    }
    m_bCameraChanged = true;
}

// One step of a mouse drag. The first step of a gesture fixes its kind and pivot from the buttons
// and modifiers recorded at the press; later steps reuse them until m_bNavigationStarted is
// cleared.
void GraphicsViewScene3D::NavigateCameraByDrag(const MouseEvent& event)
{
    const float dx = event.vPosition.X() - event.vPrevPosition.X();
    const float dy = event.vPosition.Y() - event.vPrevPosition.Y();
    if (!m_bNavigationStarted) {
        m_bNavigationStarted = true;
        if (event.bAlt && event.bLeft) {
            // Ctrl wins over Shift here, so Alt with the left button and both modifiers held
            // starts as a zoom.
            m_nNavigationKind = event.bCtrl ? Zoom : (event.bShift ? Pan : Orbit);
        } else if (event.bAlt && event.bMiddle) {
            m_nNavigationKind = Pan;
        } else if (event.bAlt && event.bRight) {
            m_nNavigationKind = Zoom;
        } else if (!event.bAlt && event.bMiddle) {
            m_nNavigationKind = (m_nNavigationMode == 1 && !m_bShiftHeld) ? Pan : Orbit;
        } else if (!event.bAlt && event.bRight) {
            m_nNavigationKind = Orbit;
        }
        // Picked once per gesture, so the speed does not jump when the pointer slides over objects
        // at other depths.
        PickPivotAt(event.vPosition);
    }

    // Modifiers held now can change the kind for this step.
    int nKind = m_nNavigationKind;
    // Alt with middle or right, and right without Alt, keep the kind chosen at the start. Alt with
    // left, and middle without Alt, can switch while dragging: in mode 1 middle pans, Shift makes
    // it orbit and Ctrl zoom. In the last branch Shift is tested before Ctrl.
    if ((event.bAlt && !event.bLeft) || (!event.bAlt && !event.bMiddle)) {
        nKind = m_nNavigationKind;
    } else if (!event.bAlt && event.bMiddle && m_nNavigationMode == 1) {
        nKind = m_bShiftHeld ? Orbit : (m_bCtrlHeld ? Zoom : Pan);
    } else {
        nKind = m_bShiftHeld ? Pan : (m_bCtrlHeld ? Zoom : m_nNavigationKind);
    }
    MoveCamera(nKind, dx, dy);
    if (m_bCameraChanged) {
        OnCameraChanged();
    }
}

// Takes a ready motion instead of an event. nKind and bPick count only on the first step; later
// calls continue with the stored kind until the gesture is ended.
void GraphicsViewScene3D::NavigateCamera(const Wm4::Vector2f& vPosition, const Wm4::Vector2f& vMotion, int nKind,
                                         bool bPick)
{
    if (!m_bNavigationStarted) {
        m_bNavigationStarted = true;
        m_bHavePivot = false;
        m_nNavigationKind = nKind;
        if (bPick) {
            PickPivotAt(vPosition);
        }
    }
    MoveCamera(m_nNavigationKind, vMotion.X(), vMotion.Y());
    m_bCameraChanged = true;
    OnCameraChanged();
}

// A wheel step is a gesture of its own, so the pivot is picked anew on each call. A delta of 120
// with a move scale of 10 and a pivot 5 units away zooms by 120 * 0.001 * 10 * 1 = 1.2 units.
void GraphicsViewScene3D::ZoomCamera(float fAmount)
{
    m_bNavigationStarted = true;
    m_nNavigationKind = Zoom;
    PickPivotAt(m_ClickEvent.vPosition);
    const float f = m_bHavePivot ? (m_vPivot - m_pCamera->GetEye()).Length() / 5.0f : 1.0f;
    m_pCamera->Zoom(fAmount * 0.001f * m_fMoveScale * f);
    m_bCameraChanged = true;
    OnCameraChanged();
}

// The values go to the camera as they come, with rotations in radians and without the move scale
// or the pivot factor. rz and tz are negated to match the camera's directions.
void GraphicsViewScene3D::OnSpaceDeviceMotion(double tx, double ty, double tz, double rx, double ry, double rz)
{
    m_pCamera->RotateAboutUp(static_cast<float>(ry));
    m_pCamera->RotateAboutRight(static_cast<float>(rx));
    m_pCamera->RotateAboutViewAxis(static_cast<float>(-rz));
    m_pCamera->PanRight(static_cast<float>(tx));
    m_pCamera->PanUp(static_cast<float>(ty));
    m_pCamera->Zoom(static_cast<float>(-tz));
    OnCameraChanged();
}

// ---- hot box ------------------------------------------------------------------------------------------

void GraphicsViewScene3D::ShowHotBox()
{
    // The box is created on first use and then kept. The connections belong inside this block:
    // made on every show, they would pile up and run each slot several times for one drag.
    if (m_pHotBox == nullptr) {
        QWidget* pParent = views().isEmpty() ? nullptr : views().front();
        m_pHotBox = new fcHotBox(pParent);
        for (QDraggableButton* pButton :
             {m_pHotBox->GetOrbitButton(), m_pHotBox->GetPanButton(), m_pHotBox->GetZoomButton()}) {
            connect(pButton, &QDraggableButton::dragEnded, this, &GraphicsViewScene3D::onHotBoxCameraTransformEnd);
        }
        connect(m_pHotBox->GetOrbitButton(), &QDraggableButton::dragUpdated, this,
                &GraphicsViewScene3D::onHotBoxOrbitDragUpdated);
        connect(m_pHotBox->GetPanButton(), &QDraggableButton::dragUpdated, this,
                &GraphicsViewScene3D::onHotBoxPanDragUpdated);
        connect(m_pHotBox->GetZoomButton(), &QDraggableButton::dragUpdated, this,
                &GraphicsViewScene3D::onHotBoxZoomDragUpdated);
        connect(m_pHotBox->GetFitViewButton(), &QDraggableButton::clicked, this,
                &GraphicsViewScene3D::onHotBoxFitviewClicked);
        connect(m_pHotBox, &fcHotBox::onRequestRepaint, this, &GraphicsViewScene3D::onHotBoxRequestsRepaint);
    }
    if (m_pHotBox->isVisible()) {
        return;
    }
    // Set on every show, because SwitchContext may have replaced the current context since the box
    // was created.
    m_pHotBox->SetToolContext(m_pCurrentContext);
    // Centred on the main window, in global coordinates.
    QWidget* pWindow = views().isEmpty() ? nullptr : views().front()->window();
    if (pWindow != nullptr) {
        const QRect frame = pWindow->frameGeometry();
        // A window centred at (960,540) and a box of 400 x 300 give the corner (760,390). Without
        // a view there is no window and the box keeps its position.
        m_pHotBox->move(frame.center() - QPoint(m_pHotBox->width() / 2, m_pHotBox->height() / 2));
    }
    m_pHotBox->ShowHotBox();
}

// A drag on one of the hot box's camera buttons navigates as a mouse drag in
// the view would, without picking a pivot; the first step keeps the camera
// state to go back to.
void GraphicsViewScene3D::HotBoxNavigate(int nKind, const QPoint& current, const QPoint& last)
{
    if (!m_bNavigationStarted) {
        // The drag's end pushes the view it arrived at, so only an empty history needs the
        // starting view as well; without it PreviousView would have nothing to return to. This
        // must run before NavigateCamera, which sets m_bNavigationStarted and moves the camera.
        if (m_CameraHistory.Size() == 0) {
            PushCameraState();
        }
        m_bCameraChanged = false;
    }
    const Wm4::Vector2f vPosition(static_cast<float>(current.x()), static_cast<float>(current.y()));
    const Wm4::Vector2f vMotion(static_cast<float>(current.x() - last.x()), static_cast<float>(current.y() - last.y()));
    NavigateCamera(vPosition, vMotion, nKind, false);
}

void GraphicsViewScene3D::onHotBoxOrbitDragUpdated(QPoint curPos, QPoint lastPos, QPoint)
{
    HotBoxNavigate(Orbit, curPos, lastPos);
}

void GraphicsViewScene3D::onHotBoxPanDragUpdated(QPoint curPos, QPoint lastPos, QPoint)
{
    HotBoxNavigate(Pan, curPos, lastPos);
}

void GraphicsViewScene3D::onHotBoxZoomDragUpdated(QPoint curPos, QPoint lastPos, QPoint)
{
    HotBoxNavigate(Zoom, curPos, lastPos);
}

// Shared by the three camera buttons. A press without a drag leaves no history entry, and clearing
// the flags lets the next drag choose its own kind.
void GraphicsViewScene3D::onHotBoxCameraTransformEnd()
{
    if (m_bNavigationStarted && m_bCameraChanged) {
        PushCameraState();
    }
    m_bNavigationStarted = false;
    m_bCameraChanged = false;
}

void GraphicsViewScene3D::onHotBoxFitviewClicked() { ReCenterView(); }

// The renderer is told just about the modes that changed, while the view and its caches are
// invalidated in any case.
void GraphicsViewScene3D::onHotBoxRequestsRepaint(bool bNormalsModeModified, bool bColorsModeModified)
{
    if (m_pCurrentContext != nullptr) {
        if (std::shared_ptr<SceneRenderer> pSceneRenderer = m_pCurrentContext->GetSceneRenderer()) {
            if (bNormalsModeModified) {
                pSceneRenderer->OnMeshNormalModeChanged();
            }
            if (bColorsModeModified) {
                pSceneRenderer->OnMeshColorModeChanged();
            }
        }
    }
    InvalidateViewAndCaches();
}

}  // namespace fc
