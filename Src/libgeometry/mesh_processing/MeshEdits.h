#pragma once
// Stateless edits that change the connectivity of a mesh in place:
//  - SplitVertices duplicates vertices and moves a set of triangles onto the
//    copies, cutting the surface open along the vertices;
//  - BridgeSpans / BridgeLoops / BridgeEdgeLoop fill the gap between two
//    corresponding vertex spans with a band of triangles, subdivided into
//    rings of new vertices, optionally with a UV strip in a UV mesh (a mesh
//    holding (u, v, 0) positions whose triangle ids mirror the edited mesh's);
//  - SplitLoopSpokes splits every edge leaving a closed vertex loop at a fixed
//    distance from the loop.
// Nothing is recorded for undo.
//
// Ring parameters of a bridge with nSteps bands and end offset f: 0 (span A),
// -1 (a ring at distance f from A, only for f > 0), i / nSteps for
// i = 1 ... nSteps - 1, -2 (a ring f before B, only for f > 0), 1 (span B).

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

namespace xgm {

class VFTriangleMesh;

class MeshEdits
{
public:
    using EdgeGroupList = std::vector<std::pair<int32_t, int32_t>>;

    // Arguments of BridgeSpans; nothing pointed to is owned.
    struct BridgeSpansParams
    {
        BridgeSpansParams();

        void SetOutputs(std::vector<uint32_t>* pNewVertices, std::vector<uint32_t>* pNewTriangles);
        void SetSteps(int32_t nSteps, float fEndOffset);
        void SetGroups(int32_t nGroupID, const EdgeGroupList* pEdgeGroups);
        void SetUVMesh(VFTriangleMesh* pUVMesh, float fUVScale, std::vector<std::vector<uint32_t>>* pUVStrips);

        VFTriangleMesh* m_pMesh;
        const std::vector<uint32_t>* m_pSpanA;
        const std::vector<uint32_t>* m_pSpanB;
        bool m_bClosed;
        int32_t m_nSteps;       // regular bands, at least 1
        float m_fEndOffset;     // 0 or less: no extra end rings
        std::vector<uint32_t>* m_pNewVertices;   // ring vertices, ring by ring
        std::vector<uint32_t>* m_pNewTriangles;  // t1, t2 of every quad
        int32_t m_nGroupID;     // -1 (all bits set): leave the default group
        VFTriangleMesh* m_pUVMesh;
        float m_fUVScale;
        std::vector<std::vector<uint32_t>>* m_pUVStrips;  // receives the A-side, then the B-side UV ids
        const EdgeGroupList* m_pEdgeGroups;                // per span edge: (group, back group)
    };

    // Always true; vNewVertices[i] is the copy of vVertices[i]. Both copies of
    // every split vertex get vertex flag bit 1.
    static bool SplitVertices(VFTriangleMesh& mesh, const std::vector<uint32_t>& vVertices,
                              const std::set<uint32_t>& triangles, std::vector<uint32_t>& vNewVertices);
    // False (reported, mesh untouched) when a loop edge is a boundary edge.
    // A chord between two loop vertices is split once; a spoke that cannot be
    // split is skipped.
    static bool SplitLoopSpokes(VFTriangleMesh& mesh, const std::vector<uint32_t>& vLoop, float fDistance,
                                std::vector<uint32_t>* pNewVertices, std::vector<uint32_t>* pNewTriangles);
    // False, mesh untouched, when the spans differ in length, have fewer than
    // two vertices, or (reported) m_nSteps < 1.
    static bool BridgeSpans(const BridgeSpansParams& params);
    // BridgeSpans on closed spans.
    static bool BridgeLoops(VFTriangleMesh& mesh, const std::vector<uint32_t>& vLoopA,
                            const std::vector<uint32_t>& vLoopB, int32_t nSteps, float fEndOffset,
                            std::vector<uint32_t>* pNewVertices, std::vector<uint32_t>* pNewTriangles,
                            int32_t nGroupID, VFTriangleMesh* pUVMesh, float fUVScale,
                            std::vector<std::vector<uint32_t>>* pUVStrips, const EdgeGroupList* pEdgeGroups);
    // Bridges two corresponding loops given A's loop edges (edge e runs from
    // A[e]) and A's and B's vertices split into consecutive spans, with one
    // (group, back group) pair per A edge. Triangles go to pAllTriangles and
    // to the per-span lists (span 0 only, without a UV mesh). Always true.
    static bool BridgeEdgeLoop(VFTriangleMesh& mesh, const std::vector<uint32_t>& vA, const std::vector<uint32_t>& vB,
                               const std::vector<uint32_t>& vAEdges,
                               const std::vector<std::vector<uint32_t>>& vASpans,
                               const std::vector<std::vector<uint32_t>>& vBSpans, int32_t nSteps, float fEndOffset,
                               std::vector<uint32_t>* pAllTriangles,
                               std::vector<std::vector<uint32_t>*> vSpanTriangles, VFTriangleMesh* pUVMesh,
                               const std::vector<float>& vUVScales, const EdgeGroupList& vEdgeGroups);

    // The vertex of the triple that is neither a nor b; reports "false" and
    // gives IMesh::InvalidID when a is not in the triple.
    static uint32_t GetOtherTriangleVertex(const uint32_t tri[3], uint32_t a, uint32_t b);
    // a -> b is one of the triple's directed edges.
    static bool IsOrientedTriangleEdge(const uint32_t tri[3], uint32_t a, uint32_t b);
};

}  // namespace xgm
