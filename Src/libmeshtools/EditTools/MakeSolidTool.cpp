#include "EditTools/MakeSolidTool.h"

#include "SceneGraph/MeshSO.h"
#include "mesh/surface/GSurface.h"

namespace fc {

namespace {
constexpr int MakeSolidToolType = 47;
}

MakeSolidTool::MakeSolidTool() = default;

MakeSolidTool::~MakeSolidTool() = default;

int MakeSolidTool::GetType() const { return MakeSolidToolType; }

bool MakeSolidTool::IsColorTransferModeAvailable(int nMode)
{
    if (nMode != MaterialToVertexColorTransfer) {
        return true;
    }
    if (m_pTarget == nullptr) {
        return false;
    }
    const std::shared_ptr<xgm::GSurface> pSurface = m_pTarget->GetSurface();
    return pSurface != nullptr && pSurface->GetMaterialSet() != nullptr;
}

}  // namespace fc
