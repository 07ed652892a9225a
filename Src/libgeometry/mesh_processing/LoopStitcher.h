#pragma once
// Closes the gap between two closed boundary loops of one mesh with a band of
// triangles: every triangle has an edge on one loop and its third corner on
// the other. Facing vertices are paired by recursive splitting at arc-length
// midpoints, seeded at the closest pair of vertices and the vertices opposite
// them; the strip is then built into a separate mesh (with an id map back to
// the loop vertices) or appended directly to the mesh that holds the loops.
//
// Initialize orients loop 1 along its boundary triangles and loop 2 against
// them, so the strip agrees in orientation with both sides. A complete strip
// has n1 + n2 triangles.
//
// One stitcher serves one Initialize, one Compute and one emission; the mesh
// must not change in between. Loops must be closed boundary loops of at least
// three vertices whose consecutive vertices (last to first included) share an
// edge: Initialize refuses others (reported, false) before reading anything
// along them, and a refused stitcher computes and emits nothing. Broken
// expectations on accepted loops are reported through lgASSERT and the work
// goes on; a loop or section without length takes the vertex after its start
// as its midpoint.

#include <set>
#include <vector>

namespace xgm {

class IDMap;
class VFTriangleMesh;

class LoopStitcher
{
public:
    struct EdgeOrientation
    {
        unsigned tID;  // a triangle on the edge, or IMesh::InvalidID
        unsigned vA;   // the edge's vertices in the order the triangle runs along them
        unsigned vB;
    };

    LoopStitcher();

    // Stores the mesh, copies and orients the loops; false when they are refused.
    bool Initialize(VFTriangleMesh* pMesh, const std::vector<unsigned>& vLoop1, const std::vector<unsigned>& vLoop2);
    // Tables and vertex correspondence; false only for refused loops.
    bool Compute();
    // Appends the loop vertices and the strip to pStripMesh; pVertexMap (may
    // be null) maps strip vertex ids (old) to the loop vertices' ids (new).
    void BuildStripMesh(VFTriangleMesh* pStripMesh, IDMap* pVertexMap, int nGroupID);
    // Appends the strip on the loops' own vertices to pMesh, and the new
    // triangle ids to pNewTriangles when given.
    void AppendStripToMesh(VFTriangleMesh* pMesh, std::vector<unsigned>* pNewTriangles, int nGroupID);

    float GetAverageEdgeLength() const;
    float GetDistanceSqr(int i, int j) const;
    void FindMinDistancePair(int& i, int& j) const;
    void FindMaxDistancePair(int& i, int& j) const;
    // Searches rows [a, b) and columns [nStart, nEnd), cyclically; unsupported
    // (reported on entry).
    void FindMinDistancePair(int a, int b, int nStart, int nEnd, int& i, int& j) const;
    void FindMaxDistancePair(int a, int b, int nStart, int nEnd, int& i, int& j) const;
    int FindOppositeVertex(int nLoop, int nStart) const;
    int FindSectionMidpoint(int nLoop, int nStart, int nEnd) const;
    float ComputeQuadArea(unsigned a, unsigned b, unsigned c, unsigned d) const;
    float ComputeStripArea(const std::vector<int>& vMatch1, const std::vector<int>& vMatch2) const;
    void DebugPrintMatches() const;

    // One record per triangle slot of the edge joining a and b; false (vOut
    // untouched) when there is no such edge.
    static bool GetEdgeOrientations(const VFTriangleMesh* pMesh, unsigned a, unsigned b,
                                    std::vector<EdgeOrientation>& vOut);

    const std::vector<unsigned>& GetLoop1() const { return m_vLoop1; }
    const std::vector<unsigned>& GetLoop2() const { return m_vLoop2; }
    // Loop-2 positions matched to each loop-1 position, and the reverse.
    const std::vector<std::set<int>>& GetMapping1() const { return m_vMapping1; }
    const std::vector<std::set<int>>& GetMapping2() const { return m_vMapping2; }
    // The matched pairs in strip order, filled by the emission.
    const std::vector<int>& GetMatch1() const { return m_vMatch1; }
    const std::vector<int>& GetMatch2() const { return m_vMatch2; }

    // When set before Compute, the two seed vertices of loop 1 take each
    // other's partners on loop 2.
    bool m_bOffsetHalfLoop;

private:
    bool OrientLoop(std::vector<unsigned>& vLoop);
    int Wrap(int nLoop, int i) const;
    float EdgeLength(int nLoop, int i) const;
    void AddMatch(int v1, int v2);
    void StitchSection(int nStart1, int nEnd1, int nStart2, int nEnd2);
    void FlattenMatches();
    template <class EmitFn>
    void EmitStrip(const std::vector<unsigned>& A1, const std::vector<unsigned>& A2, EmitFn emit);

    VFTriangleMesh* m_pMesh;
    std::vector<unsigned> m_vLoop1;
    int m_nLoop1;
    std::vector<unsigned> m_vLoop2;
    int m_nLoop2;
    std::vector<float> m_vEdgeLen1;
    std::vector<float> m_vEdgeLen2;
    std::vector<std::vector<float>> m_vDistSqr;
    std::vector<std::set<int>> m_vMapping1;
    std::vector<std::set<int>> m_vMapping2;
    std::vector<int> m_vMatch1, m_vMatch2;
    bool m_bValid;
    bool m_bComputed;
};

}  // namespace xgm
