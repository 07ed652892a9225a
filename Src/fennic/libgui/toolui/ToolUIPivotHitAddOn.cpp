/*
 * Follows a click on a pivot from press to release and turns it into a snapped frame. Press and
 * release go through the same filtered ray query. A release that finds the pressed pivot again
 * goes on to the snap step, which settles selection and mode before the frame is built from both.
 * The result goes to a target object or back to the caller as a frame.
 */
#include "libgui/toolui/ToolUIPivotHitAddOn.h"

#include "Core/ITransformable.h"
#include "SceneGraph/PivotSO.h"
#include "SceneGraph/SceneHitInfo.h"
#include "core/InputEvent.h"

namespace fc {

bool ToolUIPivotHitAddOn_PivotSOFilter::Accept(const std::shared_ptr<SceneObject>& pObject)
{
    return std::dynamic_pointer_cast<PivotSO>(pObject) != nullptr;
}

ToolUIPivotHitAddOn::ToolUIPivotHitAddOn(bool bRemapAxes) : m_bRemapAxes(bRemapAxes) {}

ToolUIPivotHitAddOn::~ToolUIPivotHitAddOn() { ClearSelectedPivot(); }

std::shared_ptr<PivotSO> ToolUIPivotHitAddOn::FindPivotHitByRay(const Wm4::Vector3f& vOrigin,
                                                                const Wm4::Vector3f& vDirection,
                                                                const std::shared_ptr<Scene>& pScene)
{
    if (pScene == nullptr) {
        return nullptr;
    }
    ToolUIPivotHitAddOn_PivotSOFilter filter;
    SceneHitInfo hit;
    return std::dynamic_pointer_cast<PivotSO>(pScene->FindNearestRayHit(vOrigin, vDirection, hit, &filter));
}

std::shared_ptr<PivotSO> ToolUIPivotHitAddOn::FindPivotHit(const MouseEvent& event, const std::shared_ptr<Scene>& pScene)
{
    return FindPivotHitByRay(event.vRayOrigin, event.vRayDirection, pScene);
}

bool ToolUIPivotHitAddOn::OnMouseDown(const MouseEvent& event, const std::shared_ptr<Scene>& pScene)
{
    m_pPressedPivot = FindPivotHit(event, pScene);
    return m_pPressedPivot != nullptr;
}

bool ToolUIPivotHitAddOn::OnMouseUp(const MouseEvent& event, const std::shared_ptr<Scene>& pScene,
                                    const std::shared_ptr<ITransformable>& pTarget)
{
    if (m_pPressedPivot == nullptr) {
        return false;
    }
    // The press is moved out before the test, so a release elsewhere also ends the click. A
    // release over empty space yields null, which cannot equal the non-null pressed pivot.
    const std::shared_ptr<PivotSO> pPressed = std::move(m_pPressedPivot);
    m_pPressedPivot.reset();
    if (FindPivotHit(event, pScene) != pPressed) {
        return false;
    }
    SnapFrameToPivot(pPressed, pTarget);
    return true;
}

bool ToolUIPivotHitAddOn::OnMouseUpToFrame(const MouseEvent& event, const std::shared_ptr<Scene>& pScene,
                                           xgm::Frame3f& frame)
{
    if (!OnMouseUp(event, pScene, nullptr)) {
        return false;
    }
    // Reached after a completed click, so a pivot is selected here. On failure the caller's frame
    // keeps its value.
    frame = MakeSnapFrame();
    return true;
}

void ToolUIPivotHitAddOn::SnapFrameToPivot(const std::shared_ptr<PivotSO>& pPivot,
                                           const std::shared_ptr<ITransformable>& pTarget)
{
    if (pPivot == nullptr) {
        return;
    }
    if (pPivot == m_pSelectedPivot) {
        // From the first snap's 1, further clicks give (1+1)%3 = 2, (2+1)%3 = 0, then 1.
        m_nSnapMode = (m_nSnapMode + 1) % 3;
    } else {
        // The old pivot must be unmarked before its pointer is overwritten below, or it would stay
        // active.
        ClearSelectedPivot();
        m_nSnapMode = 1;
    }
    m_pSelectedPivot = pPivot;
    m_pSelectedPivot->SetActive(true);
    if (pTarget == nullptr) {
        return;
    }
    const xgm::Frame3f frame = MakeSnapFrame();
    pTarget->ITransformable_SetRotation(frame.GetRotation());
    pTarget->ITransformable_SetOrigin(frame.GetOrigin());
    pTarget->ITransformable_EndInteraction();
}

xgm::Frame3f ToolUIPivotHitAddOn::MakeSnapFrame() const
{
    // Needs a selected pivot. Mode 1 has no branch because the pivot's own Y axis is already the
    // wanted one.
    xgm::Frame3f frame = m_pSelectedPivot->GetFrame();
    if (m_nSnapMode == 0) {
        frame.AlignYAxis(frame.GetAxisX());
    } else if (m_nSnapMode == 2) {
        frame.AlignYAxis(frame.GetZAxis());
    }
    if (m_bRemapAxes) {
        const Wm4::Vector3f vX = frame.GetAxisX();
        const Wm4::Vector3f vY = frame.GetAxisY();
        const Wm4::Vector3f vZ = frame.GetZAxis();
        // An unturned frame becomes X' = (0,-1,0), Y' = (0,0,1), Z' = (-1,0,0), which is still
        // right-handed.
        frame.SetAxes(-vY, vZ, -vX);
    }
    return frame;
}

void ToolUIPivotHitAddOn::ClearSelectedPivot()
{
    if (m_pSelectedPivot != nullptr) {
        m_pSelectedPivot->SetActive(false);
        m_pSelectedPivot.reset();
    }
}

}  // namespace fc
