/*
 * Picks the triangles without a secondary group through a bit set and has the submesh copy build a
 * new mesh from them. The computed flag makes every call after the first success return early, so
 * the result pointer stays the same.
 */
#include "Operators/ExtractExteriorSurface.h"

#include "base/BitSet.h"
#include "mesh/core/IMesh.h"
#include "mesh/core/MeshPolygons.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsSubMesh.h"

namespace xgm {

ExtractExteriorSurface::ExtractExteriorSurface() = default;

ExtractExteriorSurface::~ExtractExteriorSurface() = default;

bool ExtractExteriorSurface::Compute()
{
    if (m_bComputed) {
        return true;
    }
    // Without a source there is nothing to read: no result, and a later call
    // may still compute once a source is given.
    if (m_pSource == nullptr || m_pSource->GetMesh() == nullptr) {
        return false;
    }
    const VFTriangleMesh& source = *m_pSource->GetMesh();
    // Indexed by triangle id, so it is sized by the id bound; the ids in use may have gaps.
    BitSet exterior(source.GetMaxTriangleID());
    for (auto it = source.TrianglesBegin(); it != source.TrianglesEnd(); ++it) {
        if (source.GetTriangleSecondaryGroup(*it) == IMesh::InvalidID) {
            exterior.Set(*it);
        }
    }
    auto* pMesh = new VFTriangleMesh();
    MeshUtils::GetSubMesh(source, *pMesh, exterior, nullptr, nullptr, true);
    m_pResult = std::make_shared<GSurface>(pMesh, new MeshPolygons(), true);
    // From here on Compute no longer looks at the source, so changes made to it later don't reach
    // the result.
    m_bComputed = true;
    ++m_nComputeCount;
    return true;
}

std::shared_ptr<GSurface> ExtractExteriorSurface::GetResult()
{
    return Compute() ? m_pResult : nullptr;
}

}  // namespace xgm
