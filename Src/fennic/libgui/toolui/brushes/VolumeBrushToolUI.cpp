/*
 * Translates pointer, wheel and key events into calls on the volume brush tool. A left press that
 * hits the surface starts a stroke, drags and held ticks feed it through AddStrokeSample, and the
 * release ends it; a right press starts a strength drag instead. RayThrough turns screen points
 * into rays, and m_vLastPosition carries the smoothed pointer from one sample to the next. A tool
 * must be bound before the handlers run.
 */
#include "libgui/toolui/brushes/VolumeBrushToolUI.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "BrushTools/VolumeBrushTool.h"
#include "SceneGraph/Camera.h"
#include "core/InputEvent.h"

namespace fc {

// The camera is preferred because vPoint may be a smoothed position that differs from the event's
// own. Without a camera the event's ray is returned whatever vPoint is, and the result then tells
// whether that ray is valid.
bool VolumeBrushToolUI::RayThrough(const Wm4::Vector2f& vPoint, const MouseEvent& event, Wm4::Vector3f& vOrigin,
                                   Wm4::Vector3f& vDirection) const
{
    if (std::shared_ptr<xgm::Camera> pCamera = GetCamera()) {
        return pCamera->GetPixelRay(vPoint.X(), vPoint.Y(), vOrigin, vDirection, false);
    }
    vOrigin = event.vRayOrigin;
    vDirection = event.vRayDirection;
    return event.bRayValid;
}

InteractionResult VolumeBrushToolUI::OnBrushMouseDown(const MouseEvent& event)
{
    m_pTool->SetSecondaryBrushActive(event.bShift);
    m_pTool->SetStrokeModifier(event.bCtrl);
    m_vLastPosition = event.vPosition;
    Wm4::Vector3f vOrigin, vDirection;
    // The order matters: the hit point is updated only for a left press with a valid ray, and the
    // surface test reads that update. A left press that misses starts nothing.
    if (event.bLeft && RayThrough(event.vPosition, event, vOrigin, vDirection) &&
        m_pTool->UpdateHitPoint(vOrigin, vDirection) && m_pTool->IsHitOnSurface()) {
        m_pTool->BeginStroke(event.fPressure);
        return CaptureSelf();
    }
    if (event.bRight) {
        m_pTool->SetButtonDown();
        return CaptureSelf();
    }
    return InteractionResult();
}

InteractionResult VolumeBrushToolUI::OnBrushMouseDrag(const MouseEvent& event)
{
    if (event.bLeft) {
        m_pTool->NoteStrokeMotion();
        return AddStrokeSample(event);
    }
    if (event.bRight && m_pTool->IsButtonDown()) {
        const float dx = event.vPosition.X() - event.vPrevPosition.X();
        const float dy = event.vPosition.Y() - event.vPrevPosition.Y();
        // Moving right or towards smaller y strengthens the brush: dx = 30 and dy = -20 add 0.002
        // * 50 = 0.1.
        m_pTool->SetStrength(m_pTool->GetStrength() + 0.002f * (dx - dy));
        return InteractionResult(InteractionResult::Handled);
    }
    return InteractionResult();
}

InteractionResult VolumeBrushToolUI::AddStrokeSample(const MouseEvent& event)
{
    {
        Wm4::Vector2f p = event.vPosition;
        const float fLazy = m_pTool->GetLazyness();
        if (fLazy > 0.0f) {
            // The weight of the previous smoothed point. Lazyness 0.25 gives w = 0.5, so from x =
            // 100 with the pointer at 200 the samples are 150, 175 and so on. The cap at 0.9 keeps
            // w below 0.95; with w = 1 the point would never leave its start.
            const float w = std::sqrt(std::min(fLazy, 0.9f));
            p = (1.0f - w) * event.vPosition + w * m_vLastPosition;
        }
        m_vLastPosition = p;
        Wm4::Vector3f vOrigin, vDirection;
        // A point without a ray adds no sample, but the smoothed position has already advanced and
        // the event still counts as handled.
        if (RayThrough(p, event, vOrigin, vDirection)) {
            m_pTool->ContinueStroke(vOrigin, vDirection, event.fPressure, true);
        }
        return InteractionResult(InteractionResult::Handled);
    }
}

InteractionResult VolumeBrushToolUI::OnBrushMouseUp(const MouseEvent& event)
{
    m_pTool->SetSecondaryBrushActive(event.bShift);
    m_pTool->SetStrokeModifier(event.bCtrl);
    if (event.bLeft && m_pTool->IsStrokeActive()) {
        m_pTool->EndStroke();
        return InteractionResult(InteractionResult::Handled);
    }
    // Reached also by a left release without an active stroke, so the button state is cleared
    // whichever button came up.
    if (m_pTool->IsButtonDown()) {
        m_pTool->ClearButtonDown();
        return InteractionResult(InteractionResult::Handled);
    }
    return InteractionResult();
}

InteractionResult VolumeBrushToolUI::OnBrushMouseMove(const MouseEvent& event)
{
    // Hovering refreshes only the stroke modifier; the secondary brush follows the Shift key
    // events, presses and releases.
    m_pTool->SetStrokeModifier(event.bCtrl);
    Wm4::Vector3f vOrigin, vDirection;
    if (RayThrough(event.vPosition, event, vOrigin, vDirection) && m_pTool->UpdateHitPoint(vOrigin, vDirection) &&
        m_pTool->IsHitOnSurface()) {
        return InteractionResult(InteractionResult::Handled);
    }
    return InteractionResult();
}

InteractionResult VolumeBrushToolUI::OnBrushMouseHeld(const MouseEvent& event)
{
    if (event.bLeft && m_pTool->GetFlow()) {
        // The held button stamps where the pointer rests, one sample at a time.
        if (!m_pTool->TakeRestingTick()) {
            return InteractionResult(InteractionResult::Handled);
        }
        // With lazyness the smoothed point keeps closing in on the resting pointer, so successive
        // held samples can differ.
        return AddStrokeSample(event);
    }
    return InteractionResult();
}

InteractionResult VolumeBrushToolUI::OnBrushMouseWheel(const SlideEvent& event)
{
    return WheelBrush(*m_pTool, event);
}

InteractionResult VolumeBrushToolUI::OnBrushKeyEvent(const KeyEvent& event)
{
    const InteractionResult handled(InteractionResult::Handled);
    switch (event.nCode) {
        case KeyEvent::ShiftPressed:
            m_pTool->SetSecondaryBrushActive(true);
            m_bShiftHeld = true;
            return handled;
        case KeyEvent::ShiftReleased:
            m_pTool->SetSecondaryBrushActive(false);
            m_bShiftHeld = false;
            return handled;
        case KeyEvent::LeftArrow:
            if (m_pBrushController != nullptr) {
                m_pBrushController->SelectPreviousBrush(!m_bShiftHeld);
            }
            return handled;
        case KeyEvent::RightArrow:
            if (m_pBrushController != nullptr) {
                m_pBrushController->SelectNextBrush(!m_bShiftHeld);
            }
            return handled;
        case KeyEvent::NoCode:
            break;
        default:
            return InteractionResult();
    }
    // Shared keys come first, so a character taken there never reaches the switch below.
    if (HandleSharedKey(event.cCharacter)) {
        return handled;
    }
    switch (event.cCharacter) {
        case 'D':
        case 'd':
            if (m_pBrushController != nullptr) {
                m_pBrushController->SelectPreviousBrush(!m_bShiftHeld);
            }
            return handled;
        case 'F':
        case 'f':
            if (m_pBrushController != nullptr) {
                m_pBrushController->SelectNextBrush(!m_bShiftHeld);
            }
            return handled;
        case 'S':
            ToggleParameter(fc::IVolBrush::kSymmetric);
            return handled;
        case 'A':
        case 'a':
            ToggleAttract();
            return handled;
        case 'P':
        case 'p':
            // The key goes on to the next handler after the pick.
            PickColor();
            return InteractionResult();
        default:
            return InteractionResult();
    }
}

void VolumeBrushToolUI::ToggleAttract()
{
    // The stored value doubles as the switch state: zero means nothing is put aside. Starting from
    // zero stored and a strength of 0.4, one press stores 0.4 and sets 0, and the next restores
    // 0.4 and clears the store.
    if (m_fStoredAttract != 0.0f) {
        m_pTool->SetAttractStrength(m_fStoredAttract);
        m_fStoredAttract = 0.0f;
    } else {
        m_fStoredAttract = m_pTool->GetAttractStrength();
        m_pTool->SetAttractStrength(0.0f);
    }
}

void VolumeBrushToolUI::PickColor()
{
    std::vector<Wm4::Vector3f> vSamples, vStamps, vHits;
    m_pTool->GetBrushIndicator(vSamples, vStamps, vHits);
    if (!vHits.empty()) {
        PickColorAt(vHits.front());
    }
}

std::shared_ptr<ToolUI> VolumeBrushToolUI::Clone() { return std::make_shared<VolumeBrushToolUI>(); }

void VolumeBrushToolUI::BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager)
{
    BindSculptTool(m_pTool, pTool, pManager);
    m_bShiftHeld = false;
    // Until a controller is set again, the brush selection keys change nothing but still answer as
    // handled.
    m_pBrushController = nullptr;
}

void VolumeBrushToolUI::RestoreSettings()
{
    if (m_pTool != nullptr) {
        m_fStoredAttract = m_pTool->GetAttractStrength();
    }
}

void VolumeBrushToolUI::Shutdown()
{
    SculptBrushToolUI::Shutdown();
    m_pTool.reset();
}

}  // namespace fc
