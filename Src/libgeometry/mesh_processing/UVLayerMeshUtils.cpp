#include "mesh_processing/UVLayerMeshUtils.h"

#include "base/BitSet.h"
#include "mesh/IDMap.h"
#include "mesh/UVLayerMesh.h"

namespace xgm {

void UVLayerMeshUtils::GetSubMeshUV(const UVLayerMesh& layer, VFTriangleMesh& out,
                                    const std::vector<unsigned>& vTriangles, const IDMap& triangleMap,
                                    IDMap* pVertexMap)
{
    out.Clear(false);

    const unsigned nVertexBound = layer.GetMaxVertexID();
    BitSet used(nVertexBound);
    for (unsigned tID : vTriangles) {
        if (!layer.IsTriangle(tID)) {
            continue;
        }
        const unsigned* pTri = layer.GetTriangle(tID);
        for (int j = 0; j < 3; ++j) {
            used.Set(pTri[j]);
        }
    }

    // A few triangles of a large layer: a map over the whole id range would
    // mostly hold nothing.
    IDMap localMap(nVertexBound > 1024 && vTriangles.size() < layer.GetMaxTriangleID() / 8 ? IDMap::Sparse
                                                                                          : IDMap::Dense);
    IDMap& vertexMap = pVertexMap != nullptr ? *pVertexMap : localMap;
    vertexMap.Initialize(nVertexBound, nVertexBound);

    for (unsigned vID = 0; vID < nVertexBound; ++vID) {
        if (!used.Get(vID)) {
            continue;
        }
        Wm4::Vector3f vPosition, vNormal;
        layer.GetVertex(vID, vPosition, &vNormal);
        vertexMap.SetMapping(vID, out.AppendVertex(vPosition, &vNormal));
    }

    for (unsigned tID : vTriangles) {
        if (!layer.IsTriangle(tID)) {
            continue;
        }
        const unsigned tNew = triangleMap.GetNew(tID);
        if (tNew == IDMap::InvalidID) {
            continue;
        }
        const unsigned* pTri = layer.GetTriangle(tID);
        if (out.InsertTriangle(tNew, vertexMap.GetNew(pTri[0]), vertexMap.GetNew(pTri[1]), vertexMap.GetNew(pTri[2]))) {
            out.SetTriangleGroup(tNew, layer.GetTriangleGroup(tID));
        }
    }
}

}  // namespace xgm
