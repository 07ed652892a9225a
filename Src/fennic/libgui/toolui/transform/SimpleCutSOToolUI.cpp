/*
 * Binds PlaneFrameToolUI to the plane-cut tool, keeping it as an ISimpleCut to find the object a
 * screen line is sampled on.
 */
#include "libgui/toolui/transform/SimpleCutSOToolUI.h"

#include "Core/Tool.h"
#include "EditTools/ISimpleCut.h"

namespace fc {

// False: a snapped plane takes the pivot's axes without a remap.
SimpleCutSOToolUI::SimpleCutSOToolUI() : PlaneFrameToolUI(false, "Src/fennic/libgui/SimpleCutSOToolUI") {}

SimpleCutSOToolUI::~SimpleCutSOToolUI() = default;

std::shared_ptr<ToolUI> SimpleCutSOToolUI::Clone() { return std::make_shared<SimpleCutSOToolUI>(); }

bool SimpleCutSOToolUI::AcceptTool(const std::shared_ptr<Tool>& pTool)
{
    m_pTool = std::dynamic_pointer_cast<ISimpleCut>(pTool);
    return m_pTool != nullptr;
}

std::shared_ptr<MeshSO> SimpleCutSOToolUI::GetPlaneTargetObject()
{
    return m_pTool != nullptr ? m_pTool->GetTargetObject() : nullptr;
}

}  // namespace fc
