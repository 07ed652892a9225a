#include "libgui/toolui/brushes/VolumeBrushToolUI.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "BrushTools/VolumeBrushTool.h"
#include "Core/MeshToolsAssert.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "libgui/widgets/TransformManipWidget.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "core/InputEvent.h"
#include "spatial/IMeshOctree.h"

namespace fc {

VolumeBrushToolUI_TransformFrame::VolumeBrushToolUI_TransformFrame(std::shared_ptr<VolumeBrushToolUI> pUI)
    : m_pUI(std::move(pUI))
{
}

xgm::Frame3f VolumeBrushToolUI_TransformFrame::GetFrame()
{
    const std::shared_ptr<VolumeBrushTool>& pTool = m_pUI != nullptr ? m_pUI->GetBoundTool() : nullptr;
    return pTool != nullptr ? pTool->ITransformable_GetFrame() : xgm::Frame3f();
}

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

InteractionResult VolumeBrushToolUI::OnMouseDown(const MouseEvent& event)
{
    if (m_pTool == nullptr) {
        return InteractionResult();
    }
    if (IsEditingSymmetryPlane()) {
        return m_PlaneEditing.OnMouseDown(*this, event, ToolUI::OnMouseDown(event));
    }
    m_pTool->SetSecondaryBrushActive(event.bShift);
    m_pTool->SetStrokeModifier(event.bCtrl);
    m_vLastPosition = event.vPosition;
    Wm4::Vector3f vOrigin, vDirection;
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

InteractionResult VolumeBrushToolUI::OnMouseDrag(const MouseEvent& event)
{
    if (m_pTool == nullptr) {
        return InteractionResult();
    }
    if (IsEditingSymmetryPlane()) {
        return m_PlaneEditing.OnMouseDrag(ToolUI::OnMouseDrag(event));
    }
    if (event.bLeft) {
        m_pTool->NoteStrokeMotion();
        return AddStrokeSample(event);
    }
    if (event.bRight && m_pTool->IsButtonDown()) {
        const float dx = event.vPosition.X() - event.vPrevPosition.X();
        const float dy = event.vPosition.Y() - event.vPrevPosition.Y();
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
            const float w = std::sqrt(std::min(fLazy, 0.9f));
            p = (1.0f - w) * event.vPosition + w * m_vLastPosition;
        }
        m_vLastPosition = p;
        Wm4::Vector3f vOrigin, vDirection;
        if (RayThrough(p, event, vOrigin, vDirection)) {
            m_pTool->ContinueStroke(vOrigin, vDirection, event.fPressure, true);
        }
        return InteractionResult(InteractionResult::Handled);
    }
}

InteractionResult VolumeBrushToolUI::OnMouseUp(const MouseEvent& event)
{
    if (m_pTool == nullptr) {
        return InteractionResult();
    }
    if (IsEditingSymmetryPlane()) {
        return m_PlaneEditing.OnMouseUp(*this, event, m_pTool, ToolUI::OnMouseUp(event));
    }
    m_pTool->SetSecondaryBrushActive(event.bShift);
    m_pTool->SetStrokeModifier(event.bCtrl);
    if (event.bLeft && m_pTool->IsStrokeActive()) {
        m_pTool->EndStroke();
        return InteractionResult(InteractionResult::Handled);
    }
    if (m_pTool->IsButtonDown()) {
        m_pTool->ClearButtonDown();
        return InteractionResult(InteractionResult::Handled);
    }
    return InteractionResult();
}

InteractionResult VolumeBrushToolUI::OnMouseMove(const MouseEvent& event)
{
    if (m_pTool == nullptr || IsEditingSymmetryPlane()) {
        return InteractionResult();
    }
    m_pTool->SetStrokeModifier(event.bCtrl);
    Wm4::Vector3f vOrigin, vDirection;
    if (RayThrough(event.vPosition, event, vOrigin, vDirection) && m_pTool->UpdateHitPoint(vOrigin, vDirection) &&
        m_pTool->IsHitOnSurface()) {
        return InteractionResult(InteractionResult::Handled);
    }
    return InteractionResult();
}

InteractionResult VolumeBrushToolUI::OnMouseHeld(const MouseEvent& event)
{
    if (m_pTool == nullptr || IsEditingSymmetryPlane()) {
        return InteractionResult();
    }
    if (event.bLeft && m_pTool->GetFlow()) {
        // The held button stamps where the pointer rests, one sample at a time.
        if (!m_pTool->TakeRestingTick()) {
            return InteractionResult(InteractionResult::Handled);
        }
        return AddStrokeSample(event);
    }
    return InteractionResult();
}

InteractionResult VolumeBrushToolUI::OnMouseWheel(const SlideEvent& event)
{
    if (m_pTool == nullptr) {
        return InteractionResult();
    }
    if (IsEditingSymmetryPlane()) {
        return ToolUI::OnMouseWheel(event);
    }
    if (event.bCtrl) {
        m_pTool->SetStrength(m_pTool->GetStrength() + (event.fAmount > 0.0f ? 0.02f : -0.02f));
    } else {
        m_pTool->SetSize(m_pTool->GetSize() * (event.fAmount > 0.0f ? 1.1f : 0.9090909f));
    }
    return InteractionResult(InteractionResult::Handled);
}

InteractionResult VolumeBrushToolUI::OnKeyEvent(const KeyEvent& event)
{
    if (m_pTool == nullptr) {
        return InteractionResult();
    }
    if (IsEditingSymmetryPlane()) {
        if (event.nCode == KeyEvent::NoCode && event.cCharacter == 'A') {
            SymmetryPlaneEditing::AcceptPlane(*this);
        }
        return ToolUI::OnKeyEvent(event);
    }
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
        case ']':
            m_pTool->SetSize(m_pTool->GetSize() * 1.1f);
            return handled;
        case '[':
            m_pTool->SetSize(m_pTool->GetSize() / 1.1f);
            return handled;
        case 'R':
        case 'r':
            ToggleParameter(fc::IMeshRefinement::kEnableRefinement);
            return handled;
        case 'S':
            ToggleParameter(fc::IVolBrush::kSymmetric);
            return handled;
        case 'B':
        case 'b':
            ToggleParameter(fc::IBrushFilterProp::kHoldBoundary);
            return handled;
        case 'G':
        case 'g':
            ToggleParameter(fc::IBrushFilterProp::kPreserveGroups);
            return handled;
        case 'E':
        case 'e':
            ToggleParameter(fc::IBrushFilterProp::kRestrictToGroup);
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

void VolumeBrushToolUI::ToggleParameter(const char* pName)
{
    ToolParameterSet* pSet = m_pTool->GetParameterSet();
    bool bValue = false;
    if (pSet->GetBooleanValue(pName, bValue)) {
        pSet->SetBooleanValue(pName, !bValue);
    }
}

void VolumeBrushToolUI::ToggleAttract()
{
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
    std::shared_ptr<MeshSO> pTarget = m_pTool->GetTargetSO();
    if (vHits.empty() || pTarget == nullptr || pTarget->GetSurface() == nullptr) {
        return;
    }
    const std::shared_ptr<xgm::GSurface> pSurface = pTarget->GetSurface();
    Wm4::Vector3f vNearest;
    unsigned nTriangle = 0;
    if (!pSurface->GetOctree().FindNearestPoint(vHits.front(), vNearest, nTriangle)) {
        return;
    }
    m_pTool->SetBrushColor(pSurface->GetMesh()->TriInterpolatedColor(nTriangle, vNearest));
}

std::shared_ptr<ToolUI> VolumeBrushToolUI::Clone() { return std::make_shared<VolumeBrushToolUI>(); }

void VolumeBrushToolUI::BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager)
{
    ToolUI::BindToTool(pTool, pManager);
    m_pTool = std::dynamic_pointer_cast<VolumeBrushTool>(pTool);
    fcASSERT_AS(m_pTool != nullptr, "m_pTool");
    m_bShiftHeld = false;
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
    m_PlaneEditing.ReleasePivot();
    ToolUI::Shutdown();
    HideSymmetryPlaneWidget();
    m_pTool.reset();
}

void VolumeBrushToolUI::ShowSymmetryPlaneWidget()
{
    m_PlaneEditing.Show(*this, [this] { return CreateSymmetryPlaneWidget(); });
}

void VolumeBrushToolUI::HideSymmetryPlaneWidget() { m_PlaneEditing.Hide(*this); }

std::shared_ptr<TransformManipWidget> VolumeBrushToolUI::CreateSymmetryPlaneWidget()
{
    return SymmetryPlaneEditing::MakeWidget(
        *this, m_pTool,
        std::make_shared<VolumeBrushToolUI_TransformFrame>(
            std::static_pointer_cast<VolumeBrushToolUI>(shared_from_this())));
}

}  // namespace fc
