#include "libgui/toolui/brushes/SurfaceBrushToolUI.h"

#include <vector>

#include "Core/MeshToolsAssert.h"
#include "SceneGraph/MeshSO.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "core/InputEvent.h"
#include "spatial/IMeshOctree.h"
#include "libgui/widgets/TransformManipWidget.h"
#include "libgui/toolui/brushes/SurfaceBrushTool.h"

namespace fc {

SurfaceBrushToolUI_TransformFrame::SurfaceBrushToolUI_TransformFrame(std::shared_ptr<SurfaceBrushToolUI> pUI)
    : m_pUI(std::move(pUI))
{
}

xgm::Frame3f SurfaceBrushToolUI_TransformFrame::GetFrame()
{
    const std::shared_ptr<SurfaceBrushTool>& pTool = m_pUI != nullptr ? m_pUI->GetBoundTool() : nullptr;
    return pTool != nullptr ? pTool->ITransformable_GetFrame() : xgm::Frame3f();
}

InteractionResult SurfaceBrushToolUI::OnMouseDown(const MouseEvent& event)
{
    if (m_pTool == nullptr) {
        return InteractionResult();
    }
    if (IsEditingSymmetryPlane()) {
        return m_PlaneEditing.OnMouseDown(*this, event, ToolUI::OnMouseDown(event));
    }
    return m_pTool->OnMouseDown(event);
}

InteractionResult SurfaceBrushToolUI::OnMouseDrag(const MouseEvent& event)
{
    if (m_pTool == nullptr) {
        return InteractionResult();
    }
    if (IsEditingSymmetryPlane()) {
        return m_PlaneEditing.OnMouseDrag(ToolUI::OnMouseDrag(event));
    }
    return m_pTool->OnMouseDrag(event);
}

InteractionResult SurfaceBrushToolUI::OnMouseUp(const MouseEvent& event)
{
    if (m_pTool == nullptr) {
        return InteractionResult();
    }
    if (IsEditingSymmetryPlane()) {
        return m_PlaneEditing.OnMouseUp(*this, event, m_pTool, ToolUI::OnMouseUp(event));
    }
    return m_pTool->OnMouseUp(event);
}

InteractionResult SurfaceBrushToolUI::OnMouseMove(const MouseEvent& event)
{
    if (m_pTool == nullptr || IsEditingSymmetryPlane()) {
        return InteractionResult();
    }
    return m_pTool->OnMouseMove(event);
}

InteractionResult SurfaceBrushToolUI::OnMouseHeld(const MouseEvent& event)
{
    if (m_pTool == nullptr || IsEditingSymmetryPlane()) {
        return InteractionResult();
    }
    return m_pTool->OnMouseHeld(event);
}

InteractionResult SurfaceBrushToolUI::OnMouseWheel(const SlideEvent& event)
{
    if (m_pTool == nullptr) {
        return InteractionResult();
    }
    if (IsEditingSymmetryPlane()) {
        return ToolUI::OnMouseWheel(event);
    }
    return m_pTool->OnMouseWheel(event);
}

InteractionResult SurfaceBrushToolUI::OnKeyEvent(const KeyEvent& event)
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
    if (event.nCode == KeyEvent::NoCode) {
        switch (event.cCharacter) {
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
                m_pTool->SetSymmetry(!m_pTool->GetSymmetry());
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
            case 'P':
            case 'p':
                PickColor();
                return handled;
            default:
                break;
        }
    }
    return m_pTool->OnKeyEvent(event);
}

void SurfaceBrushToolUI::ToggleParameter(const char* pName)
{
    ToolParameterSet* pSet = m_pTool->GetParameterSet();
    bool bValue = false;
    if (pSet->GetBooleanValue(pName, bValue)) {
        pSet->SetBooleanValue(pName, !bValue);
    }
}

void SurfaceBrushToolUI::PickColor()
{
    std::vector<Wm4::Vector3f> vHits;
    std::vector<Wm4::Vector3f> vPositions;
    std::vector<const Wm4::Vector3f*> vHitRefs;
    vHits.reserve(1);
    m_pTool->AppendBrushIndicator(vHits, vPositions, vHitRefs);
    std::shared_ptr<MeshSO> pTarget = m_pTool->GetTargetSO();
    if (vHitRefs.empty() || pTarget == nullptr || pTarget->GetSurface() == nullptr) {
        return;
    }
    const Wm4::Vector3f vAt = *vHitRefs.front();
    std::shared_ptr<xgm::GSurface> pSurface = pTarget->GetSurface();
    Wm4::Vector3f vNearest;
    unsigned nTriangle = 0;
    if (!pSurface->GetOctree().FindNearestPoint(vAt, vNearest, nTriangle)) {
        return;
    }
    m_pTool->SetBrushColor(pSurface->GetMesh()->TriInterpolatedColor(nTriangle, vNearest));
}

std::shared_ptr<ToolUI> SurfaceBrushToolUI::Clone() { return std::make_shared<SurfaceBrushToolUI>(); }

void SurfaceBrushToolUI::BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager)
{
    ToolUI::BindToTool(pTool, pManager);
    m_pTool = std::dynamic_pointer_cast<SurfaceBrushTool>(pTool);
    fcASSERT_AS(m_pTool != nullptr, "m_pTool");
}

void SurfaceBrushToolUI::Shutdown()
{
    m_PlaneEditing.ReleasePivot();
    ToolUI::Shutdown();
    HideSymmetryPlaneWidget();
    m_pTool.reset();
}

void SurfaceBrushToolUI::ShowSymmetryPlaneWidget()
{
    m_PlaneEditing.Show(*this, [this] { return CreateSymmetryPlaneWidget(); });
}

void SurfaceBrushToolUI::HideSymmetryPlaneWidget() { m_PlaneEditing.Hide(*this); }

std::shared_ptr<TransformManipWidget> SurfaceBrushToolUI::CreateSymmetryPlaneWidget()
{
    return SymmetryPlaneEditing::MakeWidget(
        *this, m_pTool,
        std::make_shared<SurfaceBrushToolUI_TransformFrame>(
            std::static_pointer_cast<SurfaceBrushToolUI>(shared_from_this())));
}

}  // namespace fc
