#include "mesh_processing/MeshUtilsDisplacement.h"

#include <vector>

#include "geometry/VectorUtil.h"
#include "mesh/core/MeshDisplacement.h"
#include "mesh/core/VFTriangleMesh.h"

namespace MeshUtils {

Wm4::Vector3f GetDisplacedVertexNormal(const xgm::MeshDisplacement& displacement, unsigned vID, int nWeightMode)
{
    const xgm::VFTriangleMesh* pMesh = displacement.GetMesh();
    Wm4::Vector3f vSum(0.0f, 0.0f, 0.0f);
    std::vector<unsigned> vTris;
    if (pMesh == nullptr || !pMesh->GetVertexTriangles(vID, vTris, false)) {
        return vSum;
    }
    for (unsigned tID : vTris) {
        Wm4::Vector3f v[3];
        displacement.GetTriVertices(tID, v);
        float fArea = 0.0f;
        const Wm4::Vector3f n = xgm::TriangleNormal<float>(v[0], v[1], v[2], &fArea);
        vSum += (nWeightMode == 1) ? n * fArea : n;
    }
    vSum.Normalize();
    return vSum;
}

}  // namespace MeshUtils
