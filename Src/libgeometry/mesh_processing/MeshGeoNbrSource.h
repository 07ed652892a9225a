#pragma once
// The two-ring of a mesh vertex as a graph neighbour source: its one-ring
// neighbours and their one-ring neighbours, without the vertex itself, in
// ascending id (not in order around the vertex). The one-rings come from a
// cache over the mesh's one-ring source.
//
// Points at caller-owned objects (not owned) and must not outlive them.

#include <vector>

#include "mesh_processing/GraphDistanceSolver.h"

namespace xgm {

class NeighbourCache;
class VFTriangleMesh;

class MeshGeoNbrSource : public INeighbourSource
{
public:
    MeshGeoNbrSource();
    MeshGeoNbrSource(const VFTriangleMesh* pMesh, const NeighbourCache* pOneRings, const IPositionSource* pPositions);
    ~MeshGeoNbrSource() override;

    // Appends the two-ring of vID, ascending.
    void GetNeighbours(unsigned vID, std::vector<unsigned>& vNeighbours) const override;
    // The mesh's maximum vertex id.
    unsigned GetMaxID() const override;
    bool IsOrdered() const override { return false; }

private:
    const VFTriangleMesh* m_pMesh;
    const NeighbourCache* m_pOneRings;
    // Kept for the owner; not read here.
    const IPositionSource* m_pPositions;
};

}  // namespace xgm
