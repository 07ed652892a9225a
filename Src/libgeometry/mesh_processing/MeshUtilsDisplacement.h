#pragma once
// Vertex normals computed from the positions of a displacement overlay
// (mesh/MeshDisplacement.h) instead of the mesh's own.

#include "wm4/Wm4Vector3.h"

namespace xgm {
class MeshDisplacement;
}

namespace MeshUtils {

// The normalised sum of the unit normals of the triangles around vID, each from
// its corners' displaced positions (the mesh's where a record is stale),
// weighted by the triangle's area when nWeightMode is 1. Zero for a vertex
// without triangles.
Wm4::Vector3f GetDisplacedVertexNormal(const xgm::MeshDisplacement& displacement, unsigned vID, int nWeightMode);

}  // namespace MeshUtils
