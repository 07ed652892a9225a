/*
 * Routes the input of a sculpting brush either to the symmetry-plane editing or to the brush, and
 * offers the wheel, key and colour-picking helpers the concrete brush UIs share. Each On...
 * handler first tests for a bound tool, then for plane editing, and then calls its OnBrush...
 * counterpart, which a derived UI may override. The tool pointer is set by BindSculptTool and
 * cleared by Shutdown, so input has an effect only between the two. The plane gizmo reads its
 * frame back from the tool through this UI.
 */
#include "libgui/toolui/brushes/SculptBrushToolUI.h"

#include "BrushTools/SculptBrushTool.h"
#include "SceneGraph/MeshSO.h"
#include "core/InputEvent.h"
#include "libgui/widgets/TransformManipWidget.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "spatial/IMeshOctree.h"

namespace fc {

SculptBrushToolUI_TransformFrame::SculptBrushToolUI_TransformFrame(std::shared_ptr<SculptBrushToolUI> pUI)
    : m_pUI(std::move(pUI))
{
}

xgm::Frame3f SculptBrushToolUI_TransformFrame::GetFrame()
{
    // The conditional yields a shared_ptr of its own, whose life the reference extends to the end
    // of the method, so the tool can't go away between the test and the call.
    const std::shared_ptr<SculptBrushTool>& pTool = m_pUI != nullptr ? m_pUI->GetSculptTool() : nullptr;
    // Without a UI or a bound tool the gizmo gets a default frame instead of an error.
    return pTool != nullptr ? pTool->ITransformable_GetFrame() : xgm::Frame3f();
}

// ---- input ---------------------------------------------------------------------------------

InteractionResult SculptBrushToolUI::OnMouseDown(const MouseEvent& event)
{
    if (m_pSculptTool == nullptr) {
        return InteractionResult();
    }
    if (IsEditingSymmetryPlane()) {
        // The base handler runs first, as an argument of the call, and its result is passed on to
        // the plane editing. Drag and release follow the same pattern.
        return m_PlaneEditing.OnMouseDown(*this, event, ToolUI::OnMouseDown(event));
    }
    return OnBrushMouseDown(event);
}

InteractionResult SculptBrushToolUI::OnMouseDrag(const MouseEvent& event)
{
    if (m_pSculptTool == nullptr) {
        return InteractionResult();
    }
    if (IsEditingSymmetryPlane()) {
        return m_PlaneEditing.OnMouseDrag(ToolUI::OnMouseDrag(event));
    }
    return OnBrushMouseDrag(event);
}

InteractionResult SculptBrushToolUI::OnMouseUp(const MouseEvent& event)
{
    if (m_pSculptTool == nullptr) {
        return InteractionResult();
    }
    if (IsEditingSymmetryPlane()) {
        return m_PlaneEditing.OnMouseUp(*this, event, m_pSculptTool, ToolUI::OnMouseUp(event));
    }
    return OnBrushMouseUp(event);
}

InteractionResult SculptBrushToolUI::OnMouseMove(const MouseEvent& event)
{
    // Hovering and holding are dropped during plane editing, without even the base handler, so the
    // brush doesn't follow the cursor then.
    if (m_pSculptTool == nullptr || IsEditingSymmetryPlane()) {
        return InteractionResult();
    }
    return OnBrushMouseMove(event);
}

InteractionResult SculptBrushToolUI::OnMouseHeld(const MouseEvent& event)
{
    if (m_pSculptTool == nullptr || IsEditingSymmetryPlane()) {
        return InteractionResult();
    }
    return OnBrushMouseHeld(event);
}

InteractionResult SculptBrushToolUI::OnMouseWheel(const SlideEvent& event)
{
    if (m_pSculptTool == nullptr) {
        return InteractionResult();
    }
    if (IsEditingSymmetryPlane()) {
        return ToolUI::OnMouseWheel(event);
    }
    return OnBrushMouseWheel(event);
}

InteractionResult SculptBrushToolUI::OnKeyEvent(const KeyEvent& event)
{
    if (m_pSculptTool == nullptr) {
        return InteractionResult();
    }
    if (IsEditingSymmetryPlane()) {
        // Accepting the plane doesn't consume the key: the same event still goes on to the base
        // handler below.
        if (event.nCode == KeyEvent::NoCode && event.cCharacter == 'A') {
            SymmetryPlaneEditing::AcceptPlane(*this);
        }
        return ToolUI::OnKeyEvent(event);
    }
    return OnBrushKeyEvent(event);
}

// One helper serves all event types: the member pointer names the handler, and the call through it
// is still virtual, so the tool's own override runs. A tool that is no InteractionHandler gives a
// default result.
template <class TEvent>
InteractionResult SculptBrushToolUI::PassToTool(InteractionResult (InteractionHandler::*handle)(const TEvent&),
                                                const TEvent& event)
{
    // The surface brush handles its own input; the volume brush's UI
    // overrides every handler.
    InteractionHandler* pInput = dynamic_cast<InteractionHandler*>(m_pSculptTool.get());
    return pInput != nullptr ? (pInput->*handle)(event) : InteractionResult();
}

InteractionResult SculptBrushToolUI::OnBrushMouseDown(const MouseEvent& event)
{
    return PassToTool(&InteractionHandler::OnMouseDown, event);
}

InteractionResult SculptBrushToolUI::OnBrushMouseDrag(const MouseEvent& event)
{
    return PassToTool(&InteractionHandler::OnMouseDrag, event);
}

InteractionResult SculptBrushToolUI::OnBrushMouseUp(const MouseEvent& event)
{
    return PassToTool(&InteractionHandler::OnMouseUp, event);
}

InteractionResult SculptBrushToolUI::OnBrushMouseMove(const MouseEvent& event)
{
    return PassToTool(&InteractionHandler::OnMouseMove, event);
}

InteractionResult SculptBrushToolUI::OnBrushMouseHeld(const MouseEvent& event)
{
    return PassToTool(&InteractionHandler::OnMouseHeld, event);
}

InteractionResult SculptBrushToolUI::OnBrushMouseWheel(const SlideEvent& event)
{
    return PassToTool(&InteractionHandler::OnMouseWheel, event);
}

InteractionResult SculptBrushToolUI::OnBrushKeyEvent(const KeyEvent& event)
{
    return PassToTool(&InteractionHandler::OnKeyEvent, event);
}

InteractionResult SculptBrushToolUI::WheelBrush(SculptBrushTool& tool, const SlideEvent& event)
{
    if (event.bCtrl) {
        tool.SetStrength(tool.GetStrength() + (event.fAmount > 0.0f ? 0.02f : -0.02f));
    } else {
        tool.SetSize(tool.GetSize() * (event.fAmount > 0.0f ? 1.1f : 0.9090909f));
    }
    return InteractionResult(InteractionResult::Handled);
}

// Uses the tool without a null test, so it may be called only while one is bound. The OnBrush...
// handlers meet this, since OnKeyEvent checks first.
bool SculptBrushToolUI::HandleSharedKey(char cCharacter)
{
    switch (cCharacter) {
        case ']':
            m_pSculptTool->SetSize(m_pSculptTool->GetSize() * 1.1f);
            return true;
        case '[':
            m_pSculptTool->SetSize(m_pSculptTool->GetSize() / 1.1f);
            return true;
        case 'R':
        case 'r':
            ToggleParameter(IMeshRefinement::kEnableRefinement);
            return true;
        case 'B':
        case 'b':
            ToggleParameter(IBrushFilterProp::kHoldBoundary);
            return true;
        case 'G':
        case 'g':
            ToggleParameter(IBrushFilterProp::kPreserveGroups);
            return true;
        case 'E':
        case 'e':
            ToggleParameter(IBrushFilterProp::kRestrictToGroup);
            return true;
        default:
            return false;
    }
}

void SculptBrushToolUI::ToggleParameter(const char* pName)
{
    ToolParameterSet* pSet = m_pSculptTool->GetParameterSet();
    bool bValue = false;
    // A name for which the set reports no boolean value is left alone, so the key is still
    // consumed but changes nothing.
    if (pSet->GetBooleanValue(pName, bValue)) {
        pSet->SetBooleanValue(pName, !bValue);
    }
}

// Projects the point onto the nearest triangle of the target and takes the colour interpolated
// there, not that of the closest vertex. Without a target, a surface or a nearest triangle the
// paint colour stays as it is.
void SculptBrushToolUI::PickColorAt(const Wm4::Vector3f& vAt)
{
    std::shared_ptr<MeshSO> pTarget = m_pSculptTool->GetTargetSO();
    if (pTarget == nullptr || pTarget->GetSurface() == nullptr) {
        return;
    }
    // The local shared_ptr keeps the surface alive while its octree and mesh are used.
    const std::shared_ptr<xgm::GSurface> pSurface = pTarget->GetSurface();
    Wm4::Vector3f vNearest;
    unsigned nTriangle = 0;
    if (!pSurface->GetOctree().FindNearestPoint(vAt, vNearest, nTriangle)) {
        return;
    }
    m_pSculptTool->SetBrushColor(pSurface->GetMesh()->TriInterpolatedColor(nTriangle, vNearest));
}

// ---- life cycle and the plane gizmo --------------------------------------------------------

void SculptBrushToolUI::Shutdown()
{
    // The tool is released last, after the pivot, the base class and the gizmo are done with. From
    // then on each input handler returns at its null test.
    m_PlaneEditing.ReleasePivot();
    ToolUI::Shutdown();
    HideSymmetryPlaneWidget();
    m_pSculptTool.reset();
}

void SculptBrushToolUI::ShowSymmetryPlaneWidget()
{
    // The widget is built through a callback to the virtual CreateSymmetryPlaneWidget, so a
    // derived UI can supply its own gizmo and still use this method.
    m_PlaneEditing.Show(*this, [this] { return CreateSymmetryPlaneWidget(); });
}

void SculptBrushToolUI::HideSymmetryPlaneWidget() { m_PlaneEditing.Hide(*this); }

std::shared_ptr<TransformManipWidget> SculptBrushToolUI::CreateSymmetryPlaneWidget()
{
    // shared_from_this needs the UI to be owned by a shared_ptr already. The frame source keeps a
    // strong reference, so the UI lives at least as long as that source.
    return SymmetryPlaneEditing::MakeWidget(
        *this, m_pSculptTool,
        std::make_shared<SculptBrushToolUI_TransformFrame>(
            std::static_pointer_cast<SculptBrushToolUI>(shared_from_this())));
}

}  // namespace fc
