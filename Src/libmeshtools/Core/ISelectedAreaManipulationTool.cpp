/*
 * Provides default triangle getters that each fall back on the next simpler one, down to
 * GetSelectedTriangles, and computes the selection's box from the target's current mesh.
 */
#include "Core/ISelectedAreaManipulationTool.h"

#include <algorithm>
#include <cfloat>

#include "SceneGraph/MeshSO.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"

namespace fc {

const std::set<int>& ISelectedAreaManipulationTool::GetSelectedTrianglesConst() { return GetSelectedTriangles(); }

const std::set<int>& ISelectedAreaManipulationTool::GetTrianglesToRestore() { return GetSelectedTrianglesConst(); }

void ISelectedAreaManipulationTool::ComputeSelectionBounds(Wm4::AxisAlignedBox3f& box)
{
    // Start inverted so that the first vertex replaces both ends: x = 2 gives Min 2 and Max 2, and
    // x = -1 then lowers only Min.
    for (int k = 0; k < 3; ++k) {
        box.Min[k] = FLT_MAX;
        box.Max[k] = -FLT_MAX;
    }
    std::shared_ptr<MeshSO> pTarget = GetTargetSO();
    std::shared_ptr<xgm::GSurface> pSurface = pTarget != nullptr ? pTarget->GetSurface() : nullptr;
    const xgm::VFTriangleMesh* pMesh = pSurface != nullptr ? pSurface->GetMesh() : nullptr;
    if (pMesh == nullptr) {
        return;
    }
    for (int tID : GetSelectedTriangles()) {  // ascending
        // Test the sign before the cast, which would turn -1 into a huge unsigned id.
        if (tID < 0 || !pMesh->IsTriangle(static_cast<unsigned>(tID))) {
            continue;
        }
        unsigned nVertices[3];
        pMesh->GetTriangle(static_cast<unsigned>(tID), nVertices);
        // Vertices shared by neighbouring triangles are read again, which leaves the minimum and
        // maximum unchanged.
        for (unsigned vID : nVertices) {
            Wm4::Vector3f vPosition;
            pMesh->GetVertex(vID, vPosition);
            for (int k = 0; k < 3; ++k) {
                box.Min[k] = std::min(box.Min[k], vPosition[k]);
                box.Max[k] = std::max(box.Max[k], vPosition[k]);
            }
        }
    }
}

Wm4::AxisAlignedBox3f ISelectedAreaManipulationTool::GetSelectionBounds()
{
    Wm4::AxisAlignedBox3f box;
    ComputeSelectionBounds(box);
    return box;
}

}  // namespace fc
