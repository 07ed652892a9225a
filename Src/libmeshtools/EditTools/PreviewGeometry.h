#pragma once
// One preview of a placing tool for its renderer: the meshes that show the
// placed item, further primitives to draw, and whether the placement could
// not be computed.

#include <vector>

#include "geometry/GeometryBuffer.h"

namespace xgm {
class VFTriangleMesh;
}

namespace fc {

struct PreviewGeometry
{
    /// Owned by the tool's operator, valid until the tool changes.
    std::vector<const xgm::VFTriangleMesh*> vMeshes;
    xgm::GeometryBuffer Geometry;
    /// Non-zero when the placement is not valid.
    int nInvalid = 0;
};

}  // namespace fc
