/*
 * Fills in the tool-specific part of PlaneFrameToolUI: AcceptTool keeps the tool when it is a
 * FacePlanarCutTool, and the target object is then read from it.
 */
#include "libgui/toolui/surface/FacePlanarCutToolUI.h"

#include "EditTools/FacePlanarCutTool.h"

namespace fc {

FacePlanarCutToolUI::FacePlanarCutToolUI() : PlaneFrameToolUI(false, "Src/fennic/libgui/FacePlanarCutToolUI") {}

FacePlanarCutToolUI::~FacePlanarCutToolUI() = default;

std::shared_ptr<ToolUI> FacePlanarCutToolUI::Clone() { return std::make_shared<FacePlanarCutToolUI>(); }

bool FacePlanarCutToolUI::AcceptTool(const std::shared_ptr<Tool>& pTool)
{
    // Another kind of tool empties m_pTool, so GetPlaneTargetObject then answers null.
    m_pTool = std::dynamic_pointer_cast<FacePlanarCutTool>(pTool);
    return m_pTool != nullptr;
}

std::shared_ptr<MeshSO> FacePlanarCutToolUI::GetPlaneTargetObject()
{
    return m_pTool != nullptr ? m_pTool->GetTargetSO() : nullptr;
}

}  // namespace fc
