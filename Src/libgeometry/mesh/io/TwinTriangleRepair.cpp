#include "mesh/io/TwinTriangleRepair.h"

#include <vector>

#include "mesh/core/MeshPolygons.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"

namespace xgm {

unsigned RemoveTwinTriangles(GSurface& surface)
{
    VFTriangleMesh* pMesh = surface.GetMesh();
    if (pMesh == nullptr || !pMesh->HasTwinTriangles()) {
        return 0;
    }
    std::vector<unsigned> vBefore;
    vBefore.reserve(pMesh->GetTriangleCount());
    for (auto it = pMesh->TrianglesBegin(); it != pMesh->TrianglesEnd(); ++it) {
        vBefore.push_back(*it);
    }
    pMesh->RemoveDuplicateTriangles();

    std::vector<unsigned> vRemoved;
    for (unsigned tID : vBefore) {
        if (!pMesh->IsTriangle(tID)) {
            vRemoved.push_back(tID);
        }
    }
    for (unsigned i = 0; i < surface.GetUVLayerCount(); ++i) {
        UVLayerMesh* pLayer = surface.GetUVLayer(i, false);
        if (pLayer == nullptr) {
            continue;
        }
        for (unsigned tID : vRemoved) {
            if (pLayer->IsTriangle(tID)) {
                pLayer->RemoveTriangle(tID);
            }
        }
    }
    if (surface.GetPolygons() != nullptr) {
        surface.GetPolygons()->RemovePolygonsOfTriangles(vRemoved);
    }
    return static_cast<unsigned>(vRemoved.size());
}

}  // namespace xgm
