#pragma once
// The normal of a vertex from the displaced positions of a MeshDisplacement
// overlay; shared by the overlay's own normal updates and by
// MeshUtils::GetDisplacedVertexNormal.

#include <vector>

#include "geometry/VectorUtil.h"
#include "mesh/core/MeshDisplacement.h"
#include "mesh/core/VFTriangleMesh.h"

namespace xgm {
namespace detail {

// The normalised sum of the unit normals of the triangles around vID, each from
// its corners' displaced positions, weighted by area when nWeightMode is 1.
// Zero for a vertex without triangles.
inline Wm4::Vector3f DisplacedVertexNormal(const MeshDisplacement& displacement, unsigned vID, int nWeightMode)
{
    const VFTriangleMesh* pMesh = displacement.GetMesh();
    Wm4::Vector3f vSum(0.0f, 0.0f, 0.0f);
    std::vector<unsigned> vTris;
    if (pMesh == nullptr || !pMesh->GetVertexTriangles(vID, vTris, false)) {
        return vSum;
    }
    for (unsigned tID : vTris) {
        Wm4::Vector3f v[3];
        displacement.GetTriVertices(tID, v);
        float fArea = 0.0f;
        const Wm4::Vector3f n = TriangleNormal<float>(v[0], v[1], v[2], &fArea);
        vSum += (nWeightMode == 1) ? n * fArea : n;
    }
    vSum.Normalize();
    return vSum;
}

}  // namespace detail
}  // namespace xgm
