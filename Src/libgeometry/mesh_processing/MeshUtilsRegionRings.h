#pragma once
// The surroundings of a region of triangles: boundary spans that lie on a cut,
// triangles behind a plane, a ring of triangles around a region with its inner
// and outer vertex fronts, the vertex farthest along the surface from a loop,
// and chains of non-manifold edges inside a region. Also the adaptors that let
// the graph distance solver run over a mesh's vertices, and two id filters.
//
// The adaptors and filters point at caller-owned data and must not outlive it.

#include <set>
#include <utility>
#include <vector>

#include "mesh/core/MeshIndexUtil.h"
#include "mesh_processing/GraphDistanceSolver.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class VFTriangleMesh;

// Vertex one-rings of a mesh as graph neighbours (ordered around the vertex
// when bOrdered is set; a vertex whose ordered ring cannot be walked gives none).
class MeshOneRingSource : public INeighbourSource
{
public:
    MeshOneRingSource(const VFTriangleMesh* pMesh, bool bOrdered) : m_pMesh(pMesh), m_bOrdered(bOrdered) {}
    ~MeshOneRingSource() override;
    void GetNeighbours(unsigned nID, std::vector<unsigned>& vNeighbours) const override;
    unsigned GetMaxID() const override;
    bool IsOrdered() const override { return m_bOrdered; }

private:
    const VFTriangleMesh* m_pMesh;
    bool m_bOrdered;
};

// Vertex positions (and normals as the second output) of a mesh.
class MeshPositionSource : public IPositionSource
{
public:
    explicit MeshPositionSource(const VFTriangleMesh* pMesh) : m_pMesh(pMesh) {}
    ~MeshPositionSource() override;
    void GetPosition(unsigned nID, Wm4::Vector3f& vPosition, Wm4::Vector3f* pNormal = nullptr) const override;
    unsigned GetMaxID() const override;

private:
    const VFTriangleMesh* m_pMesh;
};

}  // namespace xgm

// Accepts the ids that are NOT in the set: lets region growth step only outside a region.
class InSetValidityFunction : public xgm::ValidityFunction<unsigned>
{
public:
    explicit InSetValidityFunction(const std::set<unsigned>* pSet) : m_pSet(pSet) {}
    bool IsValid(const unsigned& nID) override { return m_pSet->count(nID) == 0; }

private:
    const std::set<unsigned>* m_pSet;
};

// Accepts the boundary edges of a mesh.
class MU_IsBoundaryEdge : public xgm::ValidityFunction<unsigned>
{
public:
    explicit MU_IsBoundaryEdge(const xgm::VFTriangleMesh* pMesh) : m_pMesh(pMesh) {}
    bool IsValid(const unsigned& eID) override;

private:
    const xgm::VFTriangleMesh* m_pMesh;
};

namespace MeshUtils {

// For each boundary loop of the mesh, the positions whose vertex occurs in
// vVertices: a loop with every position listed goes whole to vWholeLoops;
// otherwise every maximal run of listed positions (cyclic, so a run across the
// loop's start comes out as one path) is appended to vSpans in loop order.
void GetBoundaryLoopSpans(const xgm::VFTriangleMesh& mesh, const std::vector<unsigned>& vVertices,
                          std::vector<std::vector<unsigned>>& vSpans, std::vector<std::vector<unsigned>>& vWholeLoops);

// Appends every live triangle (ascending) with a vertex strictly below the
// plane: s ((p - origin) . normal) < 0 with s = -1 when bFlip, else 1.
void GetTrianglesBelowPlane(const xgm::VFTriangleMesh& mesh, const Wm4::Vector3f& vOrigin,
                            const Wm4::Vector3f& vNormal, std::vector<unsigned>& vTriangles, bool bFlip);

// Appends (ascending) the ring of triangles around the region: its edge
// neighbours outside it, grown nSteps times by vertex one-rings that stay
// outside the region. The ring's vertices that touch the region go to
// *pInnerFront, the others that touch triangles beyond the ring to *pOuterFront.
void GetROIOuterRing(const xgm::VFTriangleMesh& mesh, const std::set<unsigned>& region,
                     std::vector<unsigned>& vRing, int nSteps, std::vector<unsigned>* pInnerFront = nullptr,
                     std::vector<unsigned>* pOuterFront = nullptr);

// The vertex farthest along the vertex graph (summed edge lengths) from the
// loop's vertices, and its distance; IMesh::InvalidID and FLT_MAX for an empty loop.
unsigned FindFarthestVertexFromLoop(const xgm::VFTriangleMesh& mesh, const std::vector<unsigned>& vLoop,
                                    float* pDistance = nullptr);
unsigned FindFarthestVertexFromLoops(const xgm::VFTriangleMesh& mesh,
                                     const std::vector<std::vector<unsigned>>& vLoops, float* pDistance = nullptr);
// The same from the mesh's only boundary loop; IMesh::InvalidID (distance left
// alone) for a mesh without exactly one boundary loop.
unsigned FindFarthestVertexFromBoundary(const xgm::VFTriangleMesh& mesh, float* pDistance = nullptr);

// Appends the chains of non-manifold edges of the region's triangles: per chain
// its vertex path (a closed chain does not repeat its first vertex), one
// (group id, back group id) per chain edge taken from the edge's first
// triangle outside the region ((0, 0) when there is none), and a closed flag.
// Chains of a single edge are left out.
void FindNonManifoldEdgeChains(const xgm::VFTriangleMesh& mesh, const std::set<unsigned>& region,
                               std::vector<std::vector<unsigned>>& vChains,
                               std::vector<std::vector<std::pair<unsigned, unsigned>>>& vChainGroups,
                               std::vector<bool>& vClosed);

// Inserts every edge of both end vertices of the edge, except the edge itself.
void GetEdgeNeighbourEdges(unsigned eID, std::set<unsigned>& edges, const xgm::VFTriangleMesh& mesh);
// How many of the edge's neighbour edges lie in the set.
int CountEdgeNeighboursInSet(unsigned eID, const std::set<unsigned>& edges, const xgm::VFTriangleMesh& mesh);

}  // namespace MeshUtils
