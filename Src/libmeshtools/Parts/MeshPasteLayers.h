#pragma once
// A helper the mesh paste and the solid paste share for carrying UV triangles
// into another layer.

#include <vector>

#include "mesh/core/IDMap.h"
#include "mesh/core/UVLayerMesh.h"

namespace xgm {

// Appends the layer's UV triangles at the mapped triangle ids: every triangle
// whose id maps (and is free in the target) is inserted there over UV vertices
// of its own (corners shared in the source stay shared, seams stay seams),
// its group (the material id) mapped through pGroupMap, where an id without
// an entry becomes 0, or kept without a map. Returns the largest group written
// plus one (0 when nothing was written).
inline unsigned AppendLayerTriangles(UVLayerMesh& to, const UVLayerMesh& from, const IDMap& triangleMap,
                                     const IDMap* pGroupMap)
{
    constexpr unsigned kInvalid = IDMap::InvalidID;
    unsigned nBound = 0;
    std::vector<unsigned> vVertexMap(from.GetMaxVertexID(), kInvalid);
    for (auto it = from.BeginTriangles(), itEnd = from.EndTriangles(); it != itEnd; ++it) {
        const unsigned tTo = triangleMap.GetNew(*it);
        if (tTo == kInvalid || to.IsTriangle(tTo)) {
            continue;
        }
        const unsigned* pTri = from.GetTriangle(*it);
        unsigned nUV[3];
        for (int j = 0; j < 3; ++j) {
            if (vVertexMap[pTri[j]] == kInvalid) {
                vVertexMap[pTri[j]] = to.AppendVertex(from.GetVertexRef(pTri[j]));
            }
            nUV[j] = vVertexMap[pTri[j]];
        }
        if (!to.InsertTriangle(tTo, nUV[0], nUV[1], nUV[2])) {
            continue;
        }
        unsigned nGroup = from.GetTriangleGroup(*it);
        if (pGroupMap != nullptr) {
            nGroup = pGroupMap->GetNew(nGroup);
            if (nGroup == kInvalid) {
                nGroup = 0;
            }
        }
        to.SetTriangleGroup(tTo, nGroup);  // raises the layer's next group id above it
        nBound = nGroup + 1 > nBound ? nGroup + 1 : nBound;
    }
    return nBound;
}

}  // namespace xgm
