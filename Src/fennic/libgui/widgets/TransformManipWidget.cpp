/*
 * Turns mouse and key events into edits of the target and keeps the snap settings in step with
 * Config. RenderOnTop builds the geometry that PickHandle and HitTest later shoot their rays at,
 * so a draw has to come before the first press. OnMouseDown stores the picked part in
 * m_nActivePart, and until OnMouseUp clears it that id decides which drag DispatchDrag runs, what
 * EndDrag does and which tick count the arrow keys change. The setters that emit
 * SnapSettingsSignal do so last, so a listener reads the new value.
 */
#include "libgui/widgets/TransformManipWidget.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Core/ITransformable.h"
#include "SceneGraph/Camera.h"
#include "base/DebugAssert.h"
#include "libgui/widgets/IDimensionable.h"
#include "libgui/widgets/SpatialLocation.h"
#include "platform/DebugOutput.h"
#include "platform/GLApi.h"
#include "core/InputEvent.h"
#include "sys/Config.h"

namespace fc {

using Wm4::Vector3f;

namespace {

// Tick lists the arrow keys step through.
const std::vector<int>& RotateTickList()
{
    // Ticks per full turn: 8 gives 45 degrees a tick, 72 gives 5 and 720 gives half a degree. The
    // order must stay ascending, since StepInList takes the neighbour in the list as the next
    // finer or coarser value. Each entry is even, which makes a turn of zero one of the ticks that
    // SnapToTicks tries.
    static const std::vector<int> s_vList{8, 24, 36, 72, 144, 360, 720};
    return s_vList;
}

const std::vector<int>& TranslateTickList()
{
    // Ticks per snap step, not per unit: with a step of 1, 4 ticks give quarters and 20 ticks give
    // 0.05.
    static const std::vector<int> s_vList{2, 4, 5, 10, 20, 100};
    return s_vList;
}

// The next (or previous) entry after nValue; the ends stay, a value off the list stays.
int StepInList(const std::vector<int>& vList, int nValue, bool bNext)
{
    const auto it = std::find(vList.begin(), vList.end(), nValue);
    // SetTranslateSnapTicks accepts counts the list lacks, such as 7; they have no neighbour here,
    // so the arrow keys leave them alone.
    if (it == vList.end()) {
        return nValue;
    }
    const size_t i = static_cast<size_t>(it - vList.begin());
    if (bNext) {
        return i + 1 < vList.size() ? vList[i + 1] : nValue;
    }
    return i > 0 ? vList[i - 1] : nValue;
}

bool IsIdentityRotation(const Wm4::Matrix3f& m)
{
    // This is the smallest normal float, so the test is in effect exact: next to 1.0 floats lie
    // about 6e-8 apart, and a rotation with any rounding error on its diagonal counts as turned.
    const float fTolerance = 1.1754944e-38f;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            if (std::fabs(m(r, c) - (r == c ? 1.0f : 0.0f)) > fTolerance) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

TransformManipWidget::TransformManipWidget() : m_pTransform(std::make_shared<xgm::IdentityCoordinateXForm3<float>>())
{
    // These four settings come from Config; the other members start from the defaults in the
    // class. The identity transform set above makes m_pTransform non-null from the start, which
    // the drags rely on.
    Config* pConfig = Config::GetInstance();
    m_bSnapping = pConfig->GetEnableTransformSnapping();
    m_bAbsoluteSnapping = pConfig->GetEnableTransformAbsoluteSnapping();
    m_nRotateSnapTicks = static_cast<int>(pConfig->GetTransformRotateSnapTicks());
    m_nTranslateSnapTicks = static_cast<int>(pConfig->GetTransformTranslateSnapTicks());
}

TransformManipWidget::~TransformManipWidget() = default;

// ---- configuration -----------------------------------------------------------------

void TransformManipWidget::SetHandlesEnabled(bool bXArrow, bool bYArrow, bool bZArrow, bool bYZ, bool bZX, bool bXY,
                                             bool bXSquare, bool bYSquare, bool bZSquare, bool bXArc, bool bYArc,
                                             bool bZArc, bool bCenter)
{
    // Stored in the getters' order: arrows, XY, YZ, ZX triangles, squares, arcs, centre.
    const bool vFlags[13] = {bXArrow, bYArrow,  bZArrow, bXY,   bYZ,   bZX,    bXSquare,
                             bYSquare, bZSquare, bXArc,   bYArc, bZArc, bCenter};
    // The caller passes the triangles as YZ, ZX, XY while slots 3 to 5 hold XY, YZ, ZX, so the
    // array above reorders them. The getters and PartFlag index the slots by number.
    std::copy(vFlags, vFlags + 13, m_bParts);
}

void TransformManipWidget::SetExtraPartFlags(bool bFrameButtons, bool, bool bSnapButtons)
{
    m_bFrameButtons = bFrameButtons;
    m_bSnapButtons = bSnapButtons;
}

void TransformManipWidget::SetSnappingEnabled(bool bEnable)
{
    m_bSnapping = bEnable;
    Config::GetInstance()->SetEnableTransformSnapping(bEnable);
    SnapSettingsSignal.Emit(1);
}

void TransformManipWidget::SetAbsoluteSnapping(bool bEnable)
{
    m_bAbsoluteSnapping = bEnable;
    Config::GetInstance()->SetEnableTransformAbsoluteSnapping(bEnable);
    SnapSettingsSignal.Emit(2);
}

void TransformManipWidget::SetTranslateSnapTicks(int nTicks)
{
    // Clamped before it is stored, so 0 becomes 1, 500 becomes 100, and the cast to unsigned below
    // never sees a negative number.
    m_nTranslateSnapTicks = std::min(std::max(nTicks, 1), 100);
    Config::GetInstance()->SetTransformTranslateSnapTicks(static_cast<uint32_t>(m_nTranslateSnapTicks));
    SnapSettingsSignal.Emit(3);
}

void TransformManipWidget::SetSnapStep(float fWorldStep)
{
    m_fSnapStepWorld = fWorldStep;
    // Only the x component is read back, which gives the right length as long as the transform
    // scales all axes alike and does not turn them. With 0.1 local units per world unit, a step of
    // 5 becomes 0.5.
    m_fSnapStepLocal = m_pTransform->MapVector(Vector3f(fWorldStep, 0.0f, 0.0f))[0];
    xgm::DebugPrintf("Snap unit World: %f   Local :%f\n", static_cast<double>(m_fSnapStepWorld),
                     static_cast<double>(m_fSnapStepLocal));
    SnapSettingsSignal.Emit(4);
}

void TransformManipWidget::SetTransformFrame(const std::shared_ptr<xgm::ICoordinateXForm3f>& pTransform)
{
    // A null transform is ignored and the old one stays, because the drags use m_pTransform
    // without a check.
    if (pTransform == nullptr) {
        return;
    }
    m_pTransform = pTransform;
    // A vector of three ones shows the scale of each axis at once. SetSnapStep and
    // ComputeUnitFactor measure along x alone, so their results hold for y and z only when the
    // three agree.
    const Vector3f unit = m_pTransform->MapVector(Vector3f(1.0f, 1.0f, 1.0f));
    lgASSERT_AS(std::fabs(unit[0] - unit[1]) < 1.1920929e-7f && std::fabs(unit[1] - unit[2]) < 1.1920929e-7f &&
                    std::fabs(unit[0] - unit[2]) < 1.1920929e-7f,
                "fabs(unit[0]-unit[1]) < Wml::Mathf::EPSILON && fabs(unit[1]-unit[2]) < Wml::Mathf::EPSILON && "
                "fabs(unit[0]-unit[2]) < Wml::Mathf::EPSILON");
    // The world step is the one that is kept; the local step has to be derived again for the new
    // transform.
    m_fSnapStepLocal = m_pTransform->MapVector(Vector3f(m_fSnapStepWorld, 0.0f, 0.0f))[0];
}

// Answers false only when three things meet: the scale factors differ, the frame is turned, and
// the mode is 0 or 1. A scale of (1, 2, 1) on a turned frame in mode 0 gives false, while (2, 2,
// 2) gives true in any mode.
bool TransformManipWidget::CanEditInFrameMode()
{
    if (m_pTarget == nullptr) {
        return true;
    }
    if (m_pTarget->ITransformable_HasFrameMode()) {
        m_pTarget->ITransformable_GetFrameMode();
    }
    const xgm::Frame3f frame = m_pFrameSource != nullptr
                                   ? m_pFrameSource->GetFrame()
                                   : xgm::Frame3f(m_pTarget->ITransformable_GetFrame().GetOrigin());
    const bool bIdentity = IsIdentityRotation(frame.GetRotation());
    const Vector3f vScale = m_pTarget->ITransformable_GetScale();
    const bool bNonUniform = !(vScale[0] == vScale[1] && vScale[1] == vScale[2]);
    return !(bNonUniform && !bIdentity && (m_nFrameMode == 0 || m_nFrameMode == 1));
}

int TransformManipWidget::PickHandle(const Wm4::Vector2f& vScreen)
{
    Vector3f vOrigin, vDirection;
    if (!GetPixelRay(vScreen, vOrigin, vDirection)) {
        return NoPart;
    }
    Vector3f vHit;
    int nID = 0;
    if (!m_Geometry.FindRayHit(Wm4::Ray3f(vOrigin, vDirection), vHit, nID)) {
        return NoPart;
    }
    return nID;
}

// ---- input -------------------------------------------------------------------------

InteractionResult TransformManipWidget::OnMouseDown(const MouseEvent& event)
{
    if (event.bLeft) {
        // Only the left button picks. Another button leaves m_nActivePart as it was, so pressing
        // one during a drag keeps the capture.
        m_nActivePart = PickHandle(event.vPosition);
        if (m_nActivePart != NoPart) {
            BeginDrag(event);
        }
    }
    if (m_nActivePart == NoPart) {
        return InteractionResult(InteractionResult::NotHandled);
    }
    return CaptureSelf();
}

InteractionResult TransformManipWidget::OnMouseDrag(const MouseEvent& event)
{
    if (m_nActivePart != NoPart) {
        UpdateDrag(event);
    }
    return InteractionResult(InteractionResult::Handled);
}

InteractionResult TransformManipWidget::OnMouseUp(const MouseEvent& event)
{
    if (m_nActivePart != NoPart) {
        // The id is saved because EndDrag still needs m_nActivePart to choose its case, while the
        // signal goes out after it is cleared, so a listener finds the widget idle but still
        // learns which part was released.
        const int nPart = m_nActivePart;
        EndDrag(event);
        m_nActivePart = NoPart;
        HandleReleasedSignal.Emit(nPart);
    }
    return InteractionResult(InteractionResult::Handled);
}

InteractionResult TransformManipWidget::OnKeyEvent(const KeyEvent& event)
{
    if (event.nCode == KeyEvent::NoCode || event.cCharacter != 0) {
        return InteractionResult(InteractionResult::NotHandled);
    }
    // A range test, which needs the arrow codes to be consecutive from LeftArrow to DownArrow.
    if (event.nCode < KeyEvent::LeftArrow || event.nCode > KeyEvent::DownArrow) {
        return InteractionResult(InteractionResult::NotHandled);
    }
    // Right and up go to more ticks and so to finer steps, for example from 72 to 144.
    const bool bNext = event.nCode == KeyEvent::RightArrow || event.nCode == KeyEvent::UpArrow;
    if (m_nActivePart >= XArc && m_nActivePart <= ZArc) {
        const int nTicks = StepInList(RotateTickList(), m_nRotateSnapTicks, bNext);
        m_nRotateSnapTicks = std::min(std::max(nTicks, 4), 720);
        Config::GetInstance()->SetTransformRotateSnapTicks(static_cast<uint32_t>(m_nRotateSnapTicks));
    } else if (m_nActivePart >= XArrow && m_nActivePart <= ZSquare) {
        const int nTicks = StepInList(TranslateTickList(), m_nTranslateSnapTicks, bNext);
        m_nTranslateSnapTicks = std::min(std::max(nTicks, 1), 100);
        Config::GetInstance()->SetTransformTranslateSnapTicks(static_cast<uint32_t>(m_nTranslateSnapTicks));
        SnapSettingsSignal.Emit(3);
    }
    // An arrow key counts as handled even when no part is held or the held part has no ticks, such
    // as the centre cube.
    return InteractionResult(InteractionResult::Handled);
}

// ---- drawing and picking ---------------------------------------------------------------

void TransformManipWidget::Render(Renderer*) {}

void TransformManipWidget::RenderOnTop(Renderer*)
{
    // Rebuilt first, so that the handles follow the target's latest state and the next press picks
    // what is on screen.
    UpdateGeometry();
    xgm::IGLApi& gl = xgm::GL();
    gl.PushAttrib(GL_ENABLE_BIT | GL_LINE_BIT);
    gl.Disable(GL_LIGHTING);
    gl.Enable(GL_DEPTH_TEST);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.Enable(GL_CULL_FACE);
    gl.LineWidth(2.0f);
    m_Geometry.Render(true, true);
    gl.PopAttrib();
}

bool TransformManipWidget::HitTest(float x, float y, float& fDistance)
{
    fDistance = 0.0f;
    Vector3f vOrigin, vDirection;
    if (!GetPixelRay(Wm4::Vector2f(x, y), vOrigin, vDirection)) {
        return false;
    }
    Vector3f vHit;
    int nID = 0;
    if (!m_Geometry.FindRayHit(Wm4::Ray3f(vOrigin, vDirection), vHit, nID)) {
        return false;
    }
    // The length is in local coordinates from the ray's origin; a miss leaves the 0 set above.
    fDistance = (vHit - vOrigin).Length();
    return true;
}

void TransformManipWidget::SetTarget(const std::shared_ptr<ITransformable>& pTarget)
{
    m_pTarget = pTarget;
}

void TransformManipWidget::SetFrameSource(const std::shared_ptr<xgm::ISpatialFrame>& pSource)
{
    m_pFrameSource = pSource;
}

void TransformManipWidget::SetDimensionSource(const std::shared_ptr<xgm::IDimensionable>& pSource)
{
    m_pDimensionSource = pSource;
}

void TransformManipWidget::UpdateGeometry()
{
    BuildGeometry();
}

// ---- press and release ------------------------------------------------------------------

void TransformManipWidget::BeginDrag(const MouseEvent& event)
{
    // A copy is needed because redraws during the drag rebuild the gizmo while the target moves;
    // measured against the live frame, each step would feed on the result of the one before.
    m_vDragStartFrame = m_vGizmoFrame;
    DispatchDrag(event, true);
}

void TransformManipWidget::UpdateDrag(const MouseEvent& event)
{
    DispatchDrag(event, false);
}

void TransformManipWidget::EndDrag(const MouseEvent&)
{
    switch (m_nActivePart) {
    case WorldButton:
    case LocalButton: {
        const int nMode = m_nActivePart == WorldButton ? 0 : 1;
        // Releasing on the mode already in use leaves the target alone and ends no interaction on
        // it.
        if (m_nFrameMode != nMode) {
            m_nFrameMode = nMode;
            if (m_pTarget != nullptr) {
                m_pTarget->ITransformable_SetFrameMode(nMode);
                m_pTarget->ITransformable_EndInteraction();
            }
        }
        break;
    }
    case SnapButton:
        m_bSnapping = !m_bSnapping;
        Config::GetInstance()->SetEnableTransformSnapping(m_bSnapping);
        SnapSettingsSignal.Emit(1);
        break;
    case AbsoluteButton:
        SetAbsoluteSnapping(!m_bAbsoluteSnapping);
        break;
    default:
        // The drag steps have already written their values into the target, so the release only
        // closes the interaction.
        if (m_pTarget != nullptr) {
            m_pTarget->ITransformable_EndInteraction();
        }
        break;
    }
}

void TransformManipWidget::DispatchDrag(const MouseEvent& event, bool bBegin)
{
    // The drags dereference m_pTarget without a check, so this test guards them all. A press
    // without a target still captures the mouse but edits nothing.
    if (m_pTarget == nullptr) {
        return;
    }
    const Wm4::Vector2f& vScreen = event.vPosition;
    const int nPart = m_nActivePart;
    if (nPart == CenterCube) {
        DragUniformScale(vScreen, bBegin);
    } else if (nPart >= XArrow && nPart <= ZArrow) {
        DragAxisMove(vScreen, nPart - XArrow, bBegin);
    } else if (nPart >= XYTriangle && nPart <= ZXTriangle) {
        // Maps each triangle to the axis its plane is normal to: XY to 2, YZ to 0, ZX to 1. The
        // subtractions in this method rely on the part ids of a group being consecutive in axis
        // order.
        static const int s_vNormals[3] = {2, 0, 1};
        DragPlaneMove(vScreen, s_vNormals[nPart - XYTriangle], bBegin);
    } else if (nPart >= XSquare && nPart <= ZSquare) {
        DragAxisScale(vScreen, nPart - XSquare, bBegin);
    } else if (nPart >= XArc && nPart <= ZArc) {
        DragRotation(vScreen, nPart - XArc, bBegin);
    }
}

bool TransformManipWidget::IsDragging() const
{
    // A held button is an active part too, but it moves nothing, so it does not count as a drag.
    return m_nActivePart != NoPart && !(m_nActivePart >= WorldButton && m_nActivePart <= AbsoluteButton);
}

// Goes through the virtual getters, so a subclass that overrides one is respected here. The centre
// cube has no getter and is read from its slot; the buttons are not covered and give false.
bool TransformManipWidget::PartFlag(int nPart) const
{
    switch (nPart) {
    case XArrow: return GetXArrowEnabled();
    case YArrow: return GetYArrowEnabled();
    case ZArrow: return GetZArrowEnabled();
    case XYTriangle: return GetXYTriangleEnabled();
    case YZTriangle: return GetYZTriangleEnabled();
    case ZXTriangle: return GetZXTriangleEnabled();
    case XSquare: return GetXSquareEnabled();
    case YSquare: return GetYSquareEnabled();
    case ZSquare: return GetZSquareEnabled();
    case XArc: return GetXArcEnabled();
    case YArc: return GetYArcEnabled();
    case ZArc: return GetZArcEnabled();
    case CenterCube: return m_bParts[12];
    default: return false;
    }
}

}  // namespace fc
