/*
 * Answers each UV query from the auxiliary floats of the mesh's vertex records; nothing is cached,
 * so edits show at once, and a mesh must be set before any UV is read.
 */
#include "mesh_processing/VertexUVSource.h"

#include "mesh/core/VFTriangleMesh.h"

namespace xgm {

bool VertexUVSource::HasVertexUV(unsigned /*vID*/) const
{
    return true;
}

bool VertexUVSource::GetVertexUV(unsigned vID, Wm4::Vector2f& uv) const
{
    uv = m_pMesh->GetVertexAux(vID);
    return true;
}

bool VertexUVSource::HasTriangleUVs(unsigned /*tID*/) const
{
    return true;
}

bool VertexUVSource::GetTriangleUVs(unsigned tID, Wm4::Vector2f uv[3]) const
{
    const unsigned* v = m_pMesh->GetTriangle(tID);
    for (int k = 0; k < 3; ++k) {
        uv[k] = m_pMesh->GetVertexAux(v[k]);
    }
    return true;
}

}  // namespace xgm
