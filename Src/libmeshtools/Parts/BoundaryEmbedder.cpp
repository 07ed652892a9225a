/*
 * Copies UVs and normals from a mesh into lists that run parallel to a boundary's vertex loop,
 * giving up at the first vertex that does not qualify.
 */
#include "Parts/BoundaryEmbedder.h"

#include "Parts/PartBoundary.h"
#include "mesh/core/VFTriangleMesh.h"

namespace xgm {

bool BoundaryEmbedder::EmbedExact(const VFTriangleMesh& mesh)
{
    if (m_pBoundary == nullptr) {
        return false;
    }
    PartBoundary& boundary = *m_pBoundary;
    const size_t n = boundary.m_vLoop.size();
    boundary.m_vUVs.resize(n);
    boundary.m_vNormals.resize(n);
    const bool bHasUVs = mesh.HasUVSet(0);
    for (size_t k = 0; k < n; ++k) {
        const unsigned vID = boundary.m_vLoop[k];
        // IsBoundaryVertex is false for an id that is not a live vertex.
        Wm4::Vector2f uv;
        // An empty loop never reaches this test, so it succeeds even on a mesh without UV set 0.
        if (!mesh.IsBoundaryVertex(vID) || !bHasUVs || !mesh.GetUV(vID, 0, uv)) {
            return false;
        }
        boundary.m_vUVs[k] = uv;
        mesh.GetNormal(vID, boundary.m_vNormals[k]);
    }
    return true;
}

}  // namespace xgm
