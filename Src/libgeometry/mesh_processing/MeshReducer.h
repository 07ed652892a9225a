#pragma once
// Mesh simplification by edge collapse, in place.
//
// Three ways to run it:
//  - ReduceToTriangleCount: collapses the cheapest edge of a priority queue
//    until the mesh has no more than the target number of triangles;
//  - ReduceToMaxError: the same queue, stopping once the cheapest remaining
//    edge costs more than the given error (quadric cost mode only);
//  - ReduceToMinEdgeLength: sweeps over all edges in rounds and collapses
//    every edge shorter than the given length, until a round removes nothing.
//
// The cost of an edge is the quadric error of collapsing it to its midpoint
// (per-vertex quadrics summed from the planes of the incident triangles, not
// area weighted) or simply its length. Every collapse is tested first: it must
// not turn over or flatten a triangle, must not badly degrade triangles along
// an open boundary, and must respect the options that keep open boundaries,
// face-group boundaries, the UV seams of the attached layers and the
// constrained edges of the shared constraints.
//
// The queue hands out candidates cheapest first in a total order (cost, then
// length, then age stamp, then the two vertex ids). It is a binary heap whose
// entries are never taken out early: a collapse merely notes its two vertices,
// and every entry queued before that naming one of them is stale and dropped
// when it comes up. The edges of the merged vertex are then re-costed and
// queued afresh. Since at most one live entry exists per vertex pair, the
// order of the collapses is that of an ordered set of the live candidates.
// Stale entries are swept out whenever they outnumber the mesh's edges.
//
// Quadrics are summed and evaluated in double, so that a part's placement
// (its distance from the origin) does not change which edges collapse.
//
// Vertex flag bit 1 (mask 2) of the mesh is rewritten by every entry point:
// set on the vertices that are boundary vertices when the reduction starts.
// It decides where a collapsed vertex goes, and is left as marked afterwards.
//
// The mesh, UV layers and change tracker are borrowed; constraints are
// shared with the caller. Runs on the calling thread, without locks.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "base/Signal.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class MeshChangeTracker;
class ProgressMonitor;
class RefinementConstraint;
class UVLayerMesh;
class VFTriangleMesh;

class MeshReducer
{
public:
    // One queued edge. The vertex pair identifies it: the queue holds at most
    // one candidate per pair.
    struct CollapseCandidate
    {
        unsigned eID = 0;        // edge id when the candidate was made
        unsigned vMin = 0;       // the edge's vertices, smaller id first
        unsigned vMax = 0;
        unsigned nStamp = 0;     // mean age of the two vertices; 0 in edge-length mode
        Wm4::Vector3f vTarget = Wm4::Vector3f::ZERO;  // edge midpoint
        float fLength = 0.0f;
        float fCost = 0.0f;

        // Ascending cost, then length, then stamp, then vMin, then vMax.
        bool operator<(const CollapseCandidate& other) const;
    };

    // Symmetric 4x4 error matrix as its upper triangle, row by row (00 01 02
    // 03 11 12 13 22 23 33), and the age stamp of its vertex (the collapse
    // counter when the vertex last absorbed another).
    struct VertexQuadric
    {
        double fMatrix[10] = {};
        unsigned nStamp = 0;
    };

    // The argument of one collapse attempt.
    struct CollapseRequest
    {
        unsigned eID = 0xFFFFFFFFu;
        unsigned vA = 0xFFFFFFFFu;   // the edge's vertices as the mesh stores them
        unsigned vB = 0xFFFFFFFFu;
        unsigned tA = 0xFFFFFFFFu;   // the edge's triangles, InvalidID where none
        unsigned tB = 0xFFFFFFFFu;
        unsigned vKept = 0xFFFFFFFFu;     // filled on success
        unsigned vRemoved = 0xFFFFFFFFu;
    };

    // Outcomes of TryCollapseEdge.
    enum CollapseResult
    {
        CollapseRefusedGeometry = 1,  // would fold or degrade triangles
        CollapseRefusedRule = 2,      // refused by an option or by the mesh
        CollapseDone = 3
    };

    MeshReducer();
    virtual ~MeshReducer();
    MeshReducer(const MeshReducer&) = delete;
    MeshReducer& operator=(const MeshReducer&) = delete;

    // (keptVertex, removedVertex) after each collapse, while
    // SetEmitCollapseSignal(true).
    Signal<unsigned, unsigned> VertexCollapsedSignal;

    // Sets the mesh and forgets the UV layers; the queue and options stay.
    void SetMesh(VFTriangleMesh* pMesh);
    void AddUVLayer(UVLayerMesh* pLayer);
    void AddUVLayers(const std::vector<UVLayerMesh*>& vLayers);
    void AddConstraint(std::shared_ptr<RefinementConstraint> pConstraint);
    // Told which triangles a collapse is about to change; null for none.
    void SetChangeTracker(MeshChangeTracker* pTracker) { m_pChangeTracker = pTracker; }
    void SetEmitCollapseSignal(bool bEmit) { bEmitCollapseSignal = bEmit; }
    void SetPreserveBoundaries(bool bPreserve) { bPreserveBoundaries = bPreserve; }
    void SetPreserveGroupBoundaries(bool bPreserve) { m_bPreserveGroupBoundaries = bPreserve; }
    // Kept for callers; no collapse test reads it.
    void SetPreserveSharpEdges(bool bPreserve) { m_bPreserveSharpEdges = bPreserve; }
    // 0: quadric error, 1: edge length.
    void SetCostMode(int nMode) { m_nCostMode = nMode; }

    // Collapses cheapest edges first until at most nTarget triangles remain
    // (or nothing more can be collapsed). pMonitor may be null.
    void ReduceToTriangleCount(unsigned nTarget, ProgressMonitor* pMonitor);
    // Collapses cheapest edges first while the cheapest costs at most
    // fMaxError. Does nothing in edge-length mode. pMonitor may be null.
    void ReduceToMaxError(float fMaxError, ProgressMonitor* pMonitor);
    // Rounds over all edges collapsing those shorter than fMinLength, until a
    // round removes nothing. Uses neither the queue nor the quadrics.
    void ReduceToMinEdgeLength(float fMinLength, ProgressMonitor* pMonitor);

protected:
    // A candidate as the heap holds it (the target is the midpoint of the two
    // vertices, which do not move while the entry is live), and the number of
    // collapses done when it was queued.
    struct QueueEntry
    {
        float fCost;
        float fLength;
        unsigned nStamp;
        unsigned vMin;
        unsigned vMax;
        unsigned eID;
        uint32_t nQueuedAt;
    };

    // Heap order: true when a comes after b in the candidate order, so that
    // the cheapest entry is on top.
    static bool ComesAfter(const QueueEntry& a, const QueueEntry& b);

    // The live candidates, cheapest first (for inspection; the queue is left alone).
    std::vector<CollapseCandidate> QueuedCandidates() const;

    // Sets vertex flag bit 1 on every live boundary vertex, clears it elsewhere.
    void MarkBoundaryVertices();
    // Recomputes every live vertex's quadric from its triangles' planes.
    void ComputeVertexQuadrics();
    // Queues every live edge and restarts the collapse counter at 1.
    void BuildQueue(int nCostMode);
    // The candidate of edge eID under cost mode nCostMode.
    void ComputeEdgeCost(unsigned eID, int nCostMode, CollapseCandidate& candidate) const;
    // Where the merged vertex of vA and vB goes, with its normal.
    void GetCollapsePosition(unsigned vA, unsigned vB, Wm4::Vector3f& vPosition, Wm4::Vector3f& vNormal) const;
    // One collapse attempt with every test; a CollapseResult.
    int TryCollapseEdge(CollapseRequest& request);
    // Moving vA (and vB where it is a corner) to vNewPos spoils a boundary
    // triangle around vA; only asked when vB is a boundary vertex.
    bool BoundaryTrianglesDegrade(unsigned vA, unsigned vB, const Wm4::Vector3f& vNewPos) const;
    // The attached UV layers forbid collapsing vA-vB between tA and tB.
    bool UVLayersBlockCollapse(unsigned tA, unsigned tB, unsigned vA, unsigned vB) const;
    // Pops candidates until one collapses (true) or the queue is empty (false).
    bool CollapseNextEdge(int nCostMode, float fCostLimit);

    // Face-group rules of the reducer: an edge whose live triangles do not all
    // share the first one's group and back group; a vertex with such an edge.
    bool IsGroupBoundaryEdge(unsigned eID) const;
    bool IsGroupBoundaryVertex(unsigned vID) const;
    // Some shared constraint claims the vertex.
    bool IsConstrainedVertex(unsigned vID) const;
    // Queues a fresh candidate for edge eID; no live candidate of the same
    // pair may be queued.
    void QueueEdge(unsigned eID, int nCostMode);
    // Whether a collapse has merged one of the entry's vertices since it was queued.
    bool IsStale(const QueueEntry& entry) const;
    // Drops stale entries off the top; false when no live entry is left,
    // otherwise the cheapest live cost in fCost.
    bool PeekCheapest(float& fCost);
    // Takes the cheapest live entry off the queue; false when none is left.
    bool PopCheapest(QueueEntry& entry);
    // Removes every stale entry once they outnumber the live edges.
    void SweepStaleEntries();

    VFTriangleMesh* m_pMesh;
    std::vector<UVLayerMesh*> m_vUVLayers;
    bool m_bHasUVLayers;
    MeshChangeTracker* m_pChangeTracker;
    bool bEmitCollapseSignal;
    bool bPreserveBoundaries;
    bool m_bPreserveGroupBoundaries;
    bool m_bPreserveSharpEdges;
    bool bPreserveUVSeams;
    int m_nCostMode;
    std::vector<std::shared_ptr<RefinementConstraint>> m_vConstraints;
    std::vector<QueueEntry> m_vQueue;  // a heap, cheapest on top
    uint32_t m_nCollapseCounter;
    uint32_t m_nQueueCollapses;             // collapses done since the queue was built
    std::vector<uint32_t> m_vVertexMergedAt;  // per vertex: m_nQueueCollapses at its last collapse
    std::vector<unsigned> m_vEdgesKept;       // scratch of CollapseNextEdge
    std::vector<VertexQuadric> m_vQuadrics;
};

}  // namespace xgm
