#include "AnalysisTools/OverhangTool.h"

#include "AnalysisTools/ContactToleranceRange.h"
#include "SceneGraph/MeshSO.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"

namespace fc {

int OverhangTool::GetType() const { return 59; }

void OverhangTool::SetTargetObject(const std::shared_ptr<MeshSO>& pObject)
{
    if (pObject == nullptr) {
        return;
    }
    m_vTargets.push_back(pObject);
    const std::shared_ptr<xgm::GSurface> pSurface = pObject->GetSurface();
    const xgm::VFTriangleMesh* pMesh = pSurface != nullptr ? pSurface->GetMesh() : nullptr;
    m_TargetBounds = pMesh != nullptr && pMesh->GetVertexCount() > 0 ? pMesh->GetBounds()
                                                                     : Wm4::AxisAlignedBox3f(0, 0, 0, 0, 0, 0);
    const ContactToleranceRange range = ComputeContactToleranceRange(pObject);
    m_fTargetHeight = range.fHeight;
    m_fContactToleranceMin = range.fMin;
    m_fContactToleranceMax = range.fMax;
}

}  // namespace fc
