/*
 * Keeps a probe on the target's surface from mouse input. A press, and each drag while a probe
 * exists, goes through Pick, which casts a ray from the screen point and stores the hit frame and
 * triangle. Two flags record whether a probe exists and whether it is being dragged; releasing the
 * button clears only the second, so the probe stays.
 */
#include "libgui/toolui/analysis/StrengthToolUI.h"

#include "AnalysisTools/StrengthTool.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/SceneHitInfo.h"
#include "base/DebugAssert.h"
#include "core/InputEvent.h"

namespace fc {

namespace {

const char* const kSource = "Src/fennic/libgui/StrengthToolUI";

}  // namespace

StrengthToolUI::StrengthToolUI() = default;

StrengthToolUI::~StrengthToolUI() = default;

std::shared_ptr<ToolUI> StrengthToolUI::Clone() { return std::make_shared<StrengthToolUI>(); }

void StrengthToolUI::BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager)
{
    ToolUI::BindToTool(pTool, pManager);
    m_pTool = std::dynamic_pointer_cast<StrengthTool>(pTool);
    if (m_pTool == nullptr) {
        (lgASSERT)(kSource, __LINE__, "m_pTool");
    }
}

// Writes the probe frame and triangle only after a successful hit. Without a tool, target, camera
// or ray, or on a miss, it returns false and leaves the earlier values as they were.
bool StrengthToolUI::Pick(const Wm4::Vector2f& vScreen)
{
    const std::shared_ptr<xgm::Camera> pCamera = GetCamera();
    const std::shared_ptr<MeshSO> pTarget = m_pTool != nullptr ? m_pTool->GetTarget() : nullptr;
    if (pCamera == nullptr || pTarget == nullptr) {
        return false;
    }
    Wm4::Vector3f vOrigin, vDirection;
    if (!pCamera->GetPixelRay(vScreen[0], vScreen[1], vOrigin, vDirection, false)) {
        return false;
    }
    SceneHitInfo hit;
    if (!pTarget->FindRayIntersection(Wm4::Ray3f(vOrigin, vDirection), hit) || hit.nHitElement < 0) {
        return false;
    }
    m_ProbeFrame = hit.HitFrame;
    m_nProbeTri = hit.nHitElement;
    return true;
}

InteractionResult StrengthToolUI::OnMouseDown(const MouseEvent& event)
{
    // Cleared before picking, so a press beside the target removes the earlier probe. Its frame
    // and triangle keep their old values, which count only while HasProbe is true.
    m_bHasProbe = false;
    m_bProbeDragging = false;
    if (!Pick(event.vPosition)) {
        return InteractionResult(InteractionResult::NotHandled);
    }
    m_bHasProbe = true;
    m_bProbeDragging = true;
    return InteractionResult(InteractionResult::Handled);
}

InteractionResult StrengthToolUI::OnMouseDrag(const MouseEvent& event)
{
    if (m_bHasProbe) {
        m_bProbeDragging = true;
        // The result is ignored on purpose of the flags: when the cursor leaves the target, the
        // probe rests at its last hit.
        Pick(event.vPosition);
    }
    return InteractionResult(InteractionResult::Handled);
}

InteractionResult StrengthToolUI::OnMouseUp(const MouseEvent&)
{
    m_bProbeDragging = false;
    return InteractionResult(InteractionResult::Handled);
}

}  // namespace fc
