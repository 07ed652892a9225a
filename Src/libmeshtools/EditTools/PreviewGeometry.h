#pragma once
// One preview of a placing tool for its renderer: the meshes that show the
// placed item, further primitives to draw, and whether the placement could
// not be computed.

#include <list>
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

/// Appends one record holding the mesh (when there is one), no primitives,
/// and invalid unless bValid.
inline void AppendMeshPreview(std::list<PreviewGeometry>& vPreviews, const xgm::VFTriangleMesh* pMesh, bool bValid)
{
    PreviewGeometry preview;
    if (pMesh != nullptr) {
        preview.vMeshes.push_back(pMesh);
    }
    preview.nInvalid = bValid ? 0 : 1;
    vPreviews.push_back(std::move(preview));
}

}  // namespace fc
