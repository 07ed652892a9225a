/*
 * Collects the two-ring of a vertex from cached one-rings through an ordered set, which makes the
 * appended ids ascending and free of repeats.
 */
#include "mesh_processing/MeshGeoNbrSource.h"

#include <set>

#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/NeighbourCache.h"

namespace xgm {

MeshGeoNbrSource::MeshGeoNbrSource() : m_pMesh(nullptr), m_pOneRings(nullptr), m_pPositions(nullptr) {}

MeshGeoNbrSource::MeshGeoNbrSource(const VFTriangleMesh* pMesh, const NeighbourCache* pOneRings,
                                   const IPositionSource* pPositions)
    : m_pMesh(pMesh), m_pOneRings(pOneRings), m_pPositions(pPositions)
{
}

MeshGeoNbrSource::~MeshGeoNbrSource() = default;

void MeshGeoNbrSource::GetNeighbours(unsigned vID, std::vector<unsigned>& vNeighbours) const
{
    std::set<unsigned> ring;
    // The cache is used unchecked, so a default-constructed source must not be asked for
    // neighbours.
    for (unsigned u : m_pOneRings->GetNeighbourList(vID)) {
        ring.insert(u);
        for (unsigned w : m_pOneRings->GetNeighbourList(u)) {
            // A neighbour's own ring can lead back to vID, which is not its own neighbour.
            if (w != vID)
                ring.insert(w);
        }
    }
    vNeighbours.insert(vNeighbours.end(), ring.begin(), ring.end());
}

unsigned MeshGeoNbrSource::GetMaxID() const
{
    return (m_pMesh != nullptr) ? m_pMesh->GetMaxVertexID() : 0;
}

}  // namespace xgm
