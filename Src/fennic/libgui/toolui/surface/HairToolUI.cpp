/*
 * Turns mouse, wheel and key input into edits of the tool's hair patch, with a ray cast onto the
 * target surface giving the position. Planting acts at once on the press. A length stroke only
 * records the brush centre, the direction and a pending flag, and ApplyPendingBrush later does the
 * scaling. ResetBrush is the one place that changes the mode, so each mode starts with the same
 * brush.
 */
#include "libgui/toolui/surface/HairToolUI.h"

#include "Core/MeshToolsAssert.h"
#include "EditTools/HairTool.h"
#include "Operators/HairPatch.h"
#include "SceneGraph/MeshSO.h"
#include "core/InputEvent.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "spatial/IMeshOctree.h"

namespace fc {

namespace {

InteractionResult Answer(bool bHandled)
{
    return InteractionResult(bHandled ? InteractionResult::Handled : InteractionResult::NotHandled);
}

// The small push the Up and Down keys give the hair.
constexpr float kPush = 0.001f;

}  // namespace

HairToolUI::HairToolUI() = default;

HairToolUI::~HairToolUI() { m_pTool.reset(); }

std::shared_ptr<ToolUI> HairToolUI::Clone() { return std::make_shared<HairToolUI>(); }

void HairToolUI::BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager)
{
    ToolUI::BindToTool(pTool, pManager);
    m_pTool = std::dynamic_pointer_cast<HairTool>(pTool);
    fcASSERT_AS(m_pTool != nullptr, "m_pTool");
    ResetBrush(PlantMode);
}

// Clearing the pending flag drops a brush application that was queued but not yet drawn. Right
// during a stroke also ends it: later drags change nothing until a new press.
void HairToolUI::ResetBrush(int nMode)
{
    m_nBrushMode = nMode;
    m_bDragging = false;
    m_bApplyPending = false;
    m_bGrow = false;
    m_fBrushRadius = 0.1f;
    m_fBrushStrength = 0.5f;
}

// tHit is written only on success. Callers pass a local vHit and copy it to m_vBrushCenter after a
// hit, so a miss keeps the last centre.
bool HairToolUI::CastRay(const MouseEvent& event, Wm4::Vector3f& vHit, int& tHit) const
{
    if (m_pTool == nullptr) {
        return false;
    }
    const std::shared_ptr<MeshSO> pTarget = m_pTool->GetTargetSO();
    if (pTarget == nullptr || pTarget->GetSurface() == nullptr) {
        return false;
    }
    xgm::GSurface& surface = *pTarget->GetSurface();
    unsigned t = xgm::IMesh::InvalidID;
    // An id that the mesh does not hold as a triangle counts as a miss, even when the octree
    // reports a hit.
    if (!surface.GetOctree().FindRayIntersection(event.vRayOrigin, event.vRayDirection, vHit, t) ||
        !surface.GetMesh()->IsTriangle(t)) {
        return false;
    }
    tHit = static_cast<int>(t);
    return true;
}

InteractionResult HairToolUI::OnMouseDown(const MouseEvent& event)
{
    m_bDragging = false;
    Wm4::Vector3f vHit;
    int tHit = -1;
    if (m_nBrushMode == LengthBrushMode && event.bLeft) {
        if (!CastRay(event, vHit, tHit)) {
            return Answer(false);
        }
        m_bDragging = true;
        m_vBrushCenter = vHit;
        m_bGrow = event.bShift;
        // The press itself queues one application, so a click without a drag still changes the
        // lengths.
        m_bApplyPending = true;
        return InteractionResult::MakeCapture(weak_from_this());
    }
    if (m_nBrushMode == PlantMode && event.bLeft) {
        // CastRay fails without a tool, so m_pTool is non-null wherever the right side and the
        // body use it.
        if (CastRay(event, vHit, tHit) && m_pTool->GetHairPatch() != nullptr) {
            m_pTool->GetHairPatch()->AddGuideAt(vHit, tHit);
            m_pTool->NotifyListeners();
        }
        // In planting mode a left press is handled even when it misses, whereas a miss in length
        // mode is passed on.
        return Answer(true);
    }
    return Answer(false);
}

InteractionResult HairToolUI::OnMouseDrag(const MouseEvent& event)
{
    if (m_nBrushMode == LengthBrushMode && m_bDragging) {
        Wm4::Vector3f vHit;
        int tHit = -1;
        if (CastRay(event, vHit, tHit)) {
            m_vBrushCenter = vHit;
            m_bGrow = event.bShift;
            m_bApplyPending = true;
        }
    }
    return Answer(true);
}

InteractionResult HairToolUI::OnMouseUp(const MouseEvent&)
{
    // The pending flag is left alone, so the last position of the stroke is still applied by the
    // next ApplyPendingBrush.
    m_bDragging = false;
    return Answer(true);
}

InteractionResult HairToolUI::OnMouseMove(const MouseEvent& event)
{
    if (m_nBrushMode != LengthBrushMode) {
        return Answer(false);
    }
    Wm4::Vector3f vHit;
    int tHit = -1;
    if (!CastRay(event, vHit, tHit)) {
        return Answer(false);
    }
    // Follows the hover with centre and direction only; nothing becomes pending, so no hair
    // changes.
    m_vBrushCenter = vHit;
    m_bGrow = event.bShift;
    return Answer(true);
}

bool HairToolUI::WantsDoubleClick() { return false; }

InteractionResult HairToolUI::OnMouseDoubleClickUp(const MouseEvent&) { return Answer(false); }

InteractionResult HairToolUI::OnMouseWheel(const SlideEvent& event)
{
    if (m_pTool != nullptr) {
        // A pending change with another id is flushed before change 1 opens; further notches join
        // change 1 while it is pending.
        if (m_pTool->IsOtherAsyncChangePending(1)) {
            m_pTool->FlushAsyncParameterChange(true);
        }
        if (!m_pTool->IsAsyncChangePending(1)) {
            m_pTool->BeginAsyncParameterChange(1);
        }
    }
    if (event.bCtrl) {
        m_fBrushStrength += event.fAmount > 0.0f ? 0.02f : -0.02f;
    } else {
        // 0.9090909 is about 1/1.1, so a notch up and one down cancel: 0.1 to 0.11 and back to
        // about 0.1. An amount of zero counts as down.
        m_fBrushRadius *= event.fAmount > 0.0f ? 1.1f : 0.9090909f;
    }
    return Answer(true);
}

InteractionResult HairToolUI::OnKeyEvent(const KeyEvent& event)
{
    switch (event.nCode) {
    case KeyEvent::LeftArrow:
        ResetBrush(PlantMode);
        return Answer(true);
    case KeyEvent::RightArrow:
        ResetBrush(LengthBrushMode);
        return Answer(true);
    case KeyEvent::UpArrow:
    case KeyEvent::DownArrow:
        if (m_pTool != nullptr && m_pTool->GetHairPatch() != nullptr) {
            const float f = event.nCode == KeyEvent::UpArrow ? -kPush : kPush;
            m_pTool->GetHairPatch()->SetImpulse(Wm4::Vector3f(f, 0.0f, 0.0f));
        }
        return Answer(true);
    default:
        return Answer(false);
    }
}

float HairToolUI::GetBrushFactor() const
{
    // At strength 0.5 this gives 1.05 for growing and 0.9 + 0.05 = 0.95 for shortening; at
    // strength 0 both give 1, which leaves lengths unchanged.
    return m_bGrow ? 1.0f + 0.1f * m_fBrushStrength : 0.9f + 0.1f * (1.0f - m_fBrushStrength);
}

void HairToolUI::ApplyPendingBrush()
{
    // Several drags between two calls collapse into one scaling at the latest centre, so the
    // stroke's effect depends on the calls, not on the number of mouse events.
    if (m_bApplyPending) {
        ApplyBrush();
        m_bApplyPending = false;
    }
}

void HairToolUI::ApplyBrush()
{
    if (m_pTool != nullptr && m_pTool->GetHairPatch() != nullptr) {
        m_pTool->GetHairPatch()->ScaleLengthsInBrush(m_vBrushCenter, m_fBrushRadius, GetBrushFactor());
    }
}

}  // namespace fc
