#pragma once
// Discrete exponential map along a curve drawn on a mesh: a UV
// parameterisation of the surface near the curve, u running along the curve's
// arc length and v across it.
//
// The curve comes as samples, each a surface frame (origin on the surface, Z
// the surface normal, X along the curve) with the triangle it lies in. Each
// sample seeds a frozen particle at UV (arc length, 0). From there a front
// runs over the vertex graph in order of increasing graph distance: each
// vertex taken from the front receives the weighted mean of the UVs its
// frozen neighbours predict for it through their tangent frames, and a frame
// whose X axis is the weighted mean of theirs carried along the surface.
// Vertices beyond the maximum distance are still finished but do not extend
// the front.
//
// Life cycle: SetSurface once, then Reset and Compute per curve, then the
// read operations. The bound mesh must not change while the map is used.

#include <cfloat>
#include <memory>
#include <set>
#include <vector>

#include "base/MemoryPool.h"
#include "geometry/Frame3.h"
#include "mesh/core/IMesh.h"
#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class CDEMVertex;
class IDMap;
class VFTriangleMesh;

// A front entry: ordered by the particle's distance (the stored one when the
// pointer is null); equal distances leave in the order they came in.
struct ParticleQueueEntry
{
    CDEMVertex* pParticle;
    double fDistance;

    double GetDistance() const;
};

struct ParticleQueueCompare
{
    bool operator()(const ParticleQueueEntry& a, const ParticleQueueEntry& b) const
    {
        return a.GetDistance() < b.GetDistance();
    }
};

using ParticleQueue = std::multiset<ParticleQueueEntry, ParticleQueueCompare>;

// One mesh vertex or one curve sample of the map.
class CDEMVertex
{
public:
    enum State { Frozen = 0, Active = 1, Inactive = 2 };

    CDEMVertex();
    virtual ~CDEMVertex();
    CDEMVertex(const CDEMVertex&) = delete;
    CDEMVertex& operator=(const CDEMVertex&) = delete;

    // Distance 0, no vertex, Inactive, UV and sums 0, no neighbour list; the
    // normal and the frame stay.
    virtual void Clear();
    // Inactive, distance DBL_MAX, UV and sums 0, no neighbour list; vertex id,
    // normal and frame stay.
    void ResetState();
    // Turns the collected sums into the UV and a frame whose X axis is the
    // mean carried axis made perpendicular to the normal.
    void Finalize();

    // Valid: a mesh vertex the front reached.
    bool IsValid() const { return nVertexID != IMesh::InvalidID && fDistance != DBL_MAX; }

    // Sum of the prediction weights; -1 when the particle copied UV and frame
    // from a coincident neighbour and takes nothing more.
    double fUVWeightSum;
    // Curve particles: the vertices of their triangle, ascending. Null for
    // mesh particles, which use the mesh one-ring.
    std::unique_ptr<std::vector<unsigned>> pVtxNeighbours;
    Wm4::Vector3f vNormal;
    double fDistance;
    // The UV; while predictions come in, their weighted sum.
    Wm4::Vector2d vUV;
    Wm4::Vector3d vAxisSum;
    Frame3d vFrame;
    unsigned nVertexID;
    int eState;
    // The particle's front entry, while bInQueue.
    ParticleQueue::iterator pQueueNode;
    bool bInQueue;
};

class MeshCurveExpMap
{
public:
    MeshCurveExpMap();
    MeshCurveExpMap(const MeshCurveExpMap&) = delete;
    MeshCurveExpMap& operator=(const MeshCurveExpMap&) = delete;
    ~MeshCurveExpMap();

    // Binds the mesh (not owned) and forgets every particle and curve.
    void SetSurface(VFTriangleMesh* pMesh);
    // Forgets every particle and the curve; the pool keeps its blocks.
    void Reset();
    // Builds the map from the curve samples (frame i lies in triangle
    // vCurveTriangles[i]) out to graph distance fMaxDistance. May be repeated
    // without Reset: every particle of the earlier run starts afresh.
    void Compute(const std::vector<Frame3f>& vCurveFrames, const std::vector<unsigned>& vCurveTriangles,
                 float fMaxDistance);
    void ClearCurve();

    // Writes the UV of every reached vertex into the vertex UVs of the target
    // (directly by id, or to vertexMap.GetNew(id)); other vertices, and ids the
    // map or the target lacks, are left alone.
    void CopyUVsToMesh(VFTriangleMesh& target) const;
    void CopyUVsToMesh(VFTriangleMesh& target, const IDMap& vertexMap) const;
    // Appends the triangles of the bound mesh whose three vertices were reached.
    void GetEnclosedTriangles(std::vector<unsigned>& vTriangles) const;
    // The reached vertices with their frames (origin at the vertex position).
    void GetVertexFrames(std::vector<unsigned>& vVertices, std::vector<Frame3f>& vFrames) const;
    void GetUVs(std::vector<unsigned>& vVertices, std::vector<Wm4::Vector2f>& vUVs) const;
    void StoreUVsInMap(IMesh::UVSet& uvSet) const;

    // Moves every reached vertex's UV to the weighted mean of the UVs it
    // predicts for its reached neighbours; all new UVs come from the old ones.
    void SmoothUVs();
    // Gives an estimated UV to every unreached neighbour of the reached region.
    void ExtendByOneRing();
    // The vertex's UV; without one, the weighted mean of the predictions of
    // its reached neighbours (stored as reached with bStore). False when it
    // has neither.
    bool GetVertexUV(unsigned vID, Wm4::Vector2f& uv, bool bStore);
    // The UV that fromVertex's particle predicts for toVertex's position, and
    // its weight (-1 when the two coincide). False without such a particle.
    bool PredictUV(unsigned fromVertex, unsigned toVertex, Wm4::Vector2d& uv, double& fWeight) const;

    bool HasParticle(unsigned vID) const;
    bool HasValidUV(unsigned vID) const;
    void ClearUsedParticles();
    void DumpParticles() const;

    void SetRotateIntoPlane(bool bRotate) { m_bRotateIntoPlane = bRotate; }
    float GetMaxDistance() const { return m_fMaxDistance; }

private:
    CDEMVertex* GetParticle(unsigned vID);
    const CDEMVertex* FindParticle(unsigned vID) const;
    // Normal (the mean of the one-ring's normals) and frame of a mesh
    // particle, then ResetState.
    void InitMeshParticle(CDEMVertex* pParticle, unsigned vID) const;
    void InitCurveParticle(CDEMVertex* pParticle, const Frame3f& frame, unsigned tID, const Wm4::Vector2d& uv) const;
    // P's UV offset of q in the tangent plane through p.
    Wm4::Vector2d ComputeLocalOffset(const Wm4::Vector3f& p, const CDEMVertex& P, const Wm4::Vector3f& q) const;
    void GetNeighbours(const CDEMVertex& P, std::vector<unsigned>& vNeighbours) const;
    void SpreadToNeighbours(CDEMVertex* P);
    void DequeueActiveNeighbours(CDEMVertex* P);
    void UpdateNeighbourDistances(CDEMVertex* P);
    void Enqueue(CDEMVertex* P);
    void Dequeue(CDEMVertex* P);
    void EnsureTableSize(unsigned nSize);

    VFTriangleMesh* m_pMesh;
    bool m_bRotateIntoPlane;
    float m_fMaxDistance;
    std::vector<CDEMVertex*> m_vParticles;
    std::vector<unsigned> m_vAllocatedVertices;
    MemoryPool<CDEMVertex> m_ParticlePool;
    std::vector<Frame3f> m_vCurveFrames;
    std::vector<unsigned> m_vCurveTriangles;
    std::vector<CDEMVertex*> m_vCurveParticles;
    std::vector<CDEMVertex*> m_vUsedParticles;
    // The front; only used inside Compute.
    ParticleQueue m_Queue;
    // Scratch neighbour list of the front steps.
    std::vector<unsigned> m_vScratch;
};

}  // namespace xgm
