#include "libgui/toolui/transform/MirrorToolUI.h"

#include "Core/Tool.h"
#include "EditTools/IMirror.h"

namespace fc {

MirrorToolUI::MirrorToolUI() : PlaneFrameToolUI(true, "Src/fennic/libgui/MirrorToolUI") {}

MirrorToolUI::~MirrorToolUI() = default;

std::shared_ptr<ToolUI> MirrorToolUI::Clone() { return std::make_shared<MirrorToolUI>(); }

bool MirrorToolUI::AcceptTool(const std::shared_ptr<Tool>& pTool)
{
    m_pTool = std::dynamic_pointer_cast<IMirror>(pTool);
    return m_pTool != nullptr;
}

std::shared_ptr<MeshSO> MirrorToolUI::GetPlaneTargetObject()
{
    return m_pTool != nullptr ? m_pTool->GetTargetObject() : nullptr;
}

}  // namespace fc
