/*
 * Answers UV queries from one UV set of a mesh, each query first passing the guard that mesh and
 * set exist, so an unbound provider answers false instead of dereferencing null.
 */
#include "mesh_processing/UVSetUVSource.h"

#include "mesh/core/IMesh.h"

namespace xgm {

bool UVSetUVSource::HasSet() const
{
    // The sign test has to precede the cast, because -1 would turn into a huge unsigned index.
    return m_pMesh != nullptr && m_nUVSet >= 0 && m_pMesh->HasUVSet(static_cast<unsigned>(m_nUVSet));
}

bool UVSetUVSource::HasVertexUV(unsigned vID) const
{
    Wm4::Vector2f uv;
    return GetVertexUV(vID, uv);
}

bool UVSetUVSource::GetVertexUV(unsigned vID, Wm4::Vector2f& uv) const
{
    return HasSet() && m_pMesh->GetUV(vID, static_cast<unsigned>(m_nUVSet), uv);
}

bool UVSetUVSource::HasTriangleUVs(unsigned tID) const
{
    if (!HasSet()) {
        return false;
    }
    unsigned nVertices[3];
    m_pMesh->GetTriangle(tID, nVertices);
    for (unsigned v : nVertices) {
        if (!HasVertexUV(v)) {
            return false;
        }
    }
    return true;
}

bool UVSetUVSource::GetTriangleUVs(unsigned tID, Wm4::Vector2f uv[3]) const
{
    return HasSet() && m_pMesh->GetTriUVs(tID, static_cast<unsigned>(m_nUVSet), uv);
}

}  // namespace xgm
