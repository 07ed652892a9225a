#pragma once
// Discrete exponential map: a local 2-D parameterisation of a mesh around a
// seed point, out to a maximum distance.
//
// A Dijkstra-style front runs over the vertex graph from the seed triangle's
// vertices. Every vertex reached gets a particle (DEMVertex) that sums UV
// estimates from its fixed neighbours; the nearest unfixed particle (by graph
// distance) is fixed next and passes estimates on. An estimate is the
// neighbour's offset in the fixed particle's tangent plane, turned into the
// seed frame by parallel transport of the tangent axes, so u and v behave like
// geodesic polar coordinates laid out in the seed's tangent plane.
//
// Edges whose triangles all carry a back (secondary) group id are not crossed.
// Call Reset before every new seed.

#include <cstdint>
#include <vector>

#include "base/MemoryPool.h"
#include "base/spvector.h"
#include "geometry/Frame3.h"
#include "mesh/core/IMesh.h"
#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class DEMVertex;
class VFTriangleMesh;

// Front queue entry: the particle, its distance when queued and the number
// of its queueing. The front is a binary heap ordered by distance, equal
// distances by queueing order; an entry whose particle was taken out or
// queued again since (another number) is passed over when it comes up.
struct DEMQueueEntry
{
    double dDistance;
    uint64_t nTicket;
    DEMVertex* pParticle;
};

class DEMVertex
{
public:
    enum State { Frozen = 0, Active = 1, Inactive = 2 };

    DEMVertex();
    virtual ~DEMVertex() {}
    // Distance 0, Inactive, no vertex, UV (0, 0), weight sum 0; the normal and
    // the queue position stay.
    virtual void Reset();

    // -1 marks a particle that coincides with a fixed neighbour and copied its UV.
    double m_dWeightSum;
    Wm4::Vector3f m_vNormal;
    double m_dDistance;
    // Weighted sum of estimates while Active; the UV once Frozen.
    double m_vUV[2];
    unsigned m_nVertexID;
    int m_eState;
    // The number of the particle's last queueing (see DEMQueueEntry).
    uint64_t m_nQueueTicket;
    bool m_bInQueue;
};

class MeshExpMap
{
public:
    MeshExpMap();
    MeshExpMap(const MeshExpMap&) = delete;
    MeshExpMap& operator=(const MeshExpMap&) = delete;
    ~MeshExpMap();

    // Binds the mesh and forgets every particle (the pool keeps its blocks).
    void SetSurface(const VFTriangleMesh* pMesh);
    // Returns every particle to the pool.
    void Reset();
    // Computes the map around the seed frame (origin on triangle tSeed) out to
    // fMaxDistance. Mode 1 drops the graph-distance limit.
    void Compute(const Frame3f& seedFrame, unsigned tSeed, float fMaxDistance, int nMode = 0);

    // Vertex id and UV of every computed particle, in the order they were fixed.
    void GetUVs(std::vector<unsigned>& vVertices, std::vector<Wm4::Vector2f>& vUVs) const;
    // The vertex's UV, or an estimate from its computed neighbours (stored
    // with bStore); false, uv untouched, when there is neither.
    bool GetVertexUV(unsigned vID, Wm4::Vector2f& uv, bool bStore);
    // Gives a stored UV to every neighbour of the computed region without one.
    void ExtendByOneRing();
    // Writes the computed UVs into the meshes' per-vertex UVs (the vertex aux pair).
    void CopyUVsToMesh(VFTriangleMesh& mesh) const;
    void StoreUVsInMap(spvector<Wm4::Vector2f>& map) const;
    // The same into a per-vertex UV set (grown as needed).
    void StoreUVsInMap(IMesh::UVSet& uvSet) const;
    // Appends the triangles whose three vertices are computed closer than
    // fMaxDistance (every computed vertex when it is 0 or negative).
    void GetEnclosedTriangles(std::vector<unsigned>& vTriangles, float fMaxDistance) const;

    bool IsComputed(unsigned vID) const;
    bool HasParticle(unsigned vID) const;
    // The particle of a vertex, or null.
    const DEMVertex* GetParticle(unsigned vID) const;

    void PrintParticles() const;

    void SetLimitToSquare(bool bLimit) { m_bLimitToSquare = bLimit; }
    void SetPreserveDistances(bool bPreserve) { m_bPreserveDistances = bPreserve; }
    void SetUseSeedFrame(bool bUse) { m_bUseSeedFrame = bUse; }
    float GetMaxDistance() const { return m_fMaxDistance; }
    const Frame3f& GetSeedFrame() const { return m_SeedFrame; }

private:
    struct LocalFrame
    {
        Wm4::Vector3d vOrigin;
        Wm4::Vector3d vNormal;
        Wm4::Vector3d vX, vY;
        double c, s;
    };

    DEMVertex* GetOrCreateParticle(unsigned vID);
    void Propagate(float fMaxDistance, int nMinExpansions, int nMode);
    void MakeLocalFrame(const DEMVertex& q, LocalFrame& frame) const;
    void UVOffset(const LocalFrame& frame, const Wm4::Vector3f& r, double offset[2]) const;
    void UpdateNeighbourUVs(DEMVertex* q);
    void QueueNeighbours(DEMVertex* q);
    void Enqueue(DEMVertex* p);
    void Dequeue(DEMVertex* p);
    // Drops entries passed over from the top of the front.
    void DropStaleEntries();
    bool IsComputed(const DEMVertex* p) const;

    const VFTriangleMesh* m_pMesh;
    bool m_bLimitToSquare;
    bool m_bPreserveDistances;
    bool m_bUseSeedFrame;
    float m_fMaxDistance;
    std::vector<DEMVertex*> m_vParticles;
    std::vector<unsigned> m_vParticleVertices;
    MemoryPool<DEMVertex> m_ParticlePool;
    DEMVertex* m_pSeedParticle;
    Frame3f m_SeedFrame;
    std::vector<unsigned> m_vSeedVertices;
    std::vector<DEMVertex*> m_vTouchedParticles;
    std::vector<DEMQueueEntry> m_Queue;
    uint64_t m_nNextTicket;
    // Scratch of QueueNeighbours: an edge's triangles.
    std::vector<unsigned> m_vEdgeTriangles;
};

}  // namespace xgm
