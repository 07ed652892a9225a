/*
 * Measures an object's mesh along y and derives the smallest and largest contact tolerance from
 * that extent.
 */
#include "AnalysisTools/ContactToleranceRange.h"

#include "SceneGraph/MeshSO.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"

namespace fc {

ContactToleranceRange ComputeContactToleranceRange(const std::shared_ptr<MeshSO>& pObject)
{
    ContactToleranceRange range;
    const std::shared_ptr<xgm::GSurface> pSurface = pObject != nullptr ? pObject->GetSurface() : nullptr;
    const xgm::VFTriangleMesh* pMesh = pSurface != nullptr ? pSurface->GetMesh() : nullptr;
    if (pMesh != nullptr && pMesh->GetVertexCount() > 0) {
        const Wm4::AxisAlignedBox3f box = pMesh->GetBounds();
        range.fHeight = box.Max[1] - box.Min[1];
    }
    // A height of 50 gives 0.005 and 0.5; without usable mesh data the height is still 0, and so
    // are both limits.
    range.fMin = range.fHeight * 0.0001f;
    range.fMax = range.fHeight * 0.01f;
    return range;
}

}  // namespace fc
