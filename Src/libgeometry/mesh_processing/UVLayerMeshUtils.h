#pragma once
// Operations that keep UV layers (UVLayerMesh: UV points as a mesh whose
// triangle ids mirror those of a base mesh) in step with their base meshes.
// The functions hold no state.

#include <vector>

namespace xgm {

class IDMap;
class UVLayerMesh;
class VFTriangleMesh;

class UVLayerMeshUtils
{
public:
    // Copies the layer part of the listed triangles into out, each at the id
    // that triangleMap gives it (old -> new); a triangle the layer lacks, or
    // whose id does not map, is skipped, and so is one that cannot be inserted
    // there. Out is cleared first and receives exactly the layer vertices of
    // the copied triangles' corners, appended in increasing layer id, with
    // position and normal. Every inserted triangle keeps its layer face group
    // (out's next group id is raised above it). pVertexMap, when given, is
    // reinitialised for the layer's vertex id bound and receives layer -> out
    // vertex ids.
    static void GetSubMeshUV(const UVLayerMesh& layer, VFTriangleMesh& out, const std::vector<unsigned>& vTriangles,
                             const IDMap& triangleMap, IDMap* pVertexMap);
};

}  // namespace xgm
