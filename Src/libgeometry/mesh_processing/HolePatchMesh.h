#pragma once
// The small mesh a hole filler builds one patch in: flat vertex, triangle and
// edge arrays with local ids, kept (with their allocations) from one hole to
// the next. It makes the edits of the general mesh (VFTriangleMesh) in the
// same way: the same ids (freed ids are reused most-recently-freed first), the
// same triangle and edge lists per vertex in insertion order, the same corner
// order of every triangle and the same two triangle slots per edge, so that a
// patch remeshed here is the patch remeshed in the general mesh, to the bit.
//
// An edge holds two triangles in its slots; a third, which a collapse makes
// for a moment while it re-points triangles, waits in the edge's extra list
// as in the general mesh. Patches that keep such an edge are not held: an
// edit that finds one, or is given dead or repeated vertices, marks the mesh
// broken (IsBroken), and the caller builds that patch in the general mesh.
#include <cstddef>
#include <iterator>
#include <vector>

#include "wm4/Wm4Vector3.h"

namespace xgm {

class VFTriangleMesh;

class HolePatchMesh
{
public:
    static constexpr unsigned InvalidID = 0xFFFFFFFFu;

    // As VFTriangleMesh::EdgeNbrhood.
    struct EdgeNbrhood
    {
        unsigned vEdge[2] = {InvalidID, InvalidID};
        unsigned tEdge[2] = {InvalidID, InvalidID};
        unsigned vOpposite[2] = {InvalidID, InvalidID};
        unsigned tFlipped[2] = {InvalidID, InvalidID};
    };

    // Live ids of one kind, ascending.
    class IdIterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = unsigned;
        using difference_type = std::ptrdiff_t;
        using pointer = const unsigned*;
        using reference = unsigned;

        IdIterator(const std::vector<unsigned>* pFirst, unsigned nIndex) : m_pFirst(pFirst), m_nIndex(nIndex)
        {
            Skip();
        }
        unsigned operator*() const { return m_nIndex; }
        IdIterator& operator++()
        {
            ++m_nIndex;
            Skip();
            return *this;
        }
        bool operator!=(const IdIterator& o) const { return m_nIndex != o.m_nIndex; }
        bool operator==(const IdIterator& o) const { return m_nIndex == o.m_nIndex; }

    private:
        void Skip()
        {
            while (m_nIndex < m_pFirst->size() && (*m_pFirst)[m_nIndex] == InvalidID) {
                ++m_nIndex;
            }
        }
        const std::vector<unsigned>* m_pFirst;
        unsigned m_nIndex;
    };

    // Empties the mesh; the arrays keep their memory.
    void Clear();
    bool IsBroken() const { return m_bBroken || m_nExtra != 0; }

    // ---- Elements
    unsigned AppendVertex(const Wm4::Vector3f& p, const Wm4::Vector3f* pNormal = nullptr);
    unsigned AppendTriangle(unsigned a, unsigned b, unsigned c);
    void RemoveTriangle(unsigned tID);
    // Removes the vertex's triangles (in list order) and the vertex.
    void RemoveVertex(unsigned vID);
    void IncrementVertexRefCount(unsigned vID) { ++m_vRefCount[vID]; }
    void DecrementVertexRefCount(unsigned vID);
    bool SetTriangle(unsigned tID, unsigned a, unsigned b, unsigned c);

    bool IsVertex(unsigned vID) const { return vID < m_vRefCount.size() && m_vRefCount[vID] > 0; }
    bool IsTriangle(unsigned tID) const { return tID < m_vTriFirst.size() && m_vTriFirst[tID] != InvalidID; }
    bool IsEdge(unsigned eID) const { return eID < m_vEdgeFirst.size() && m_vEdgeFirst[eID] != InvalidID; }
    bool IsNonManifold(unsigned eID) const { return eID < m_vEdgeFirst.size() && !m_vEdgeExtra[eID].empty(); }
    unsigned GetMaxVertexID() const { return static_cast<unsigned>(m_vRefCount.size()); }
    unsigned GetMaxTriangleID() const { return static_cast<unsigned>(m_vTriFirst.size()); }
    unsigned GetTriangleCount() const { return m_nTriangles; }
    unsigned GetTriangleCount(unsigned vID) const { return static_cast<unsigned>(m_vVertexTris[vID].size()); }

    IdIterator VerticesBegin() const { return IdIterator(&m_vVertexMark, 0); }
    IdIterator VerticesEnd() const { return IdIterator(&m_vVertexMark, GetMaxVertexID()); }
    IdIterator TrianglesBegin() const { return IdIterator(&m_vTriFirst, 0); }
    IdIterator TrianglesEnd() const { return IdIterator(&m_vTriFirst, GetMaxTriangleID()); }
    IdIterator EdgesBegin() const { return IdIterator(&m_vEdgeFirst, 0); }
    IdIterator EdgesEnd() const { return IdIterator(&m_vEdgeFirst, static_cast<unsigned>(m_vEdgeFirst.size())); }

    // ---- Positions
    const Wm4::Vector3f& GetVertexRef(unsigned vID) const { return m_vPositions[vID]; }
    Wm4::Vector3f& GetVertexRef(unsigned vID) { return m_vPositions[vID]; }
    const Wm4::Vector3f& GetNormalRef(unsigned vID) const { return m_vNormals[vID]; }
    void GetVertex(unsigned vID, Wm4::Vector3f& p, Wm4::Vector3f* pNormal = nullptr) const
    {
        p = m_vPositions[vID];
        if (pNormal != nullptr) {
            *pNormal = m_vNormals[vID];
        }
    }
    void SetVertex(unsigned vID, const Wm4::Vector3f& p, const Wm4::Vector3f* pNormal = nullptr)
    {
        m_vPositions[vID] = p;
        if (pNormal != nullptr) {
            m_vNormals[vID] = *pNormal;
        }
    }
    void SetNormal(unsigned vID, const Wm4::Vector3f& n) { m_vNormals[vID] = n; }
    // As VFTriangleMesh::GetTriNormal.
    void ComputeTriNormal(unsigned tID, Wm4::Vector3f& n) const;
    // As MeshUtils::EstimateNormal with area weighting.
    Wm4::Vector3f EstimateNormal(unsigned vID) const;
    // Every live vertex, in id order.
    void EstimateNormals();

    // A mark bit per vertex for the remesher (cleared for new vertices).
    bool HasMark(unsigned vID) const { return m_vVertexMark[vID] == 1; }
    void SetMark(unsigned vID, bool bMark) { m_vVertexMark[vID] = bMark ? 1 : 0; }

    // ---- Adjacency
    const unsigned* GetTriangle(unsigned tID) const { return &m_vTriangles[3 * tID]; }
    void GetTriangle(unsigned tID, unsigned v[3]) const
    {
        v[0] = m_vTriangles[3 * tID];
        v[1] = m_vTriangles[3 * tID + 1];
        v[2] = m_vTriangles[3 * tID + 2];
    }
    unsigned FindEdge(unsigned a, unsigned b) const
    {
        // A free vertex has empty lists, and no edge joins a vertex to itself
        // (its xor would be 0), so only the ids need checking.
        const size_t nVertices = m_vRefCount.size();
        if (a >= nVertices || b >= nVertices) {
            return InvalidID;
        }
        const std::vector<unsigned>& vA = m_vVertexEdges[a];
        const std::vector<unsigned>& vB = m_vVertexEdges[b];
        const std::vector<unsigned>& vList = vB.size() < vA.size() ? vB : vA;
        // Every edge of the list ends in its owner, so the xor of its ends
        // tells the other end: one compare per edge. At most one edge joins
        // the two, so the whole (short) list is read with selects instead of
        // a branch that mispredicts where the edge is found.
        const unsigned nBoth = a ^ b;
        const unsigned* pXor = m_vEdgeXor.data();
        unsigned eFound = InvalidID;
        for (const unsigned* p = vList.data(), *pEnd = p + vList.size(); p != pEnd; ++p) {
            eFound = pXor[*p] == nBoth ? *p : eFound;
        }
        return eFound;
    }
    unsigned FindTriangle(unsigned a, unsigned b, unsigned c) const;
    void GetEdgeV(unsigned eID, unsigned v[2]) const
    {
        v[0] = m_vEdges[4 * eID];
        v[1] = m_vEdges[4 * eID + 1];
    }
    void GetEdge(unsigned eID, unsigned v[2], unsigned t[2]) const
    {
        v[0] = m_vEdges[4 * eID];
        v[1] = m_vEdges[4 * eID + 1];
        t[0] = m_vEdges[4 * eID + 2];
        t[1] = m_vEdges[4 * eID + 3];
    }
    void GetEdgeOpposingVertices(unsigned eID, unsigned nOpposing[2]) const;
    bool IsBoundaryEdge(unsigned eID) const
    {
        return (m_vEdges[4 * eID + 2] == InvalidID) != (m_vEdges[4 * eID + 3] == InvalidID);
    }
    bool IsBoundaryEdge(unsigned a, unsigned b) const
    {
        const unsigned eID = FindEdge(a, b);
        return eID != InvalidID && IsBoundaryEdge(eID);
    }
    bool IsBoundaryVertex(unsigned vID) const;
    const std::vector<unsigned>& VertexTriangles(unsigned vID) const { return m_vVertexTris[vID]; }
    const std::vector<unsigned>& VertexEdges(unsigned vID) const { return m_vVertexEdges[vID]; }
    unsigned OtherEnd(unsigned eID, unsigned vID) const
    {
        return m_vEdges[4 * eID] == vID ? m_vEdges[4 * eID + 1] : m_vEdges[4 * eID];
    }
    void GetVertexTriangles(unsigned vID, std::vector<unsigned>& vTris, bool) const { vTris = m_vVertexTris[vID]; }
    void GetVertexOneRing(unsigned vID, std::vector<unsigned>& vRing, bool) const;

    // ---- Edits
    // An interior edge cut at a new vertex (placed at the midpoint with the
    // normalised sum of the end normals), its triangles in id order each cut in
    // two: newT[k] is the half appended for the k-th. False for a boundary edge.
    bool SplitEdge(unsigned eID, unsigned& vNew, unsigned newT[2]);
    bool GetEdgeNbrhood(unsigned eID, EdgeNbrhood& nb) const;
    bool FlipEdge(unsigned eID, EdgeNbrhood* pNb = nullptr);
    // The ends of an interior edge as VFTriangleMesh chooses them without a
    // record (nForceKeep = InvalidID) or with one that keeps nForceKeep:
    // bKeepFixed as the record or the collapse would set it.
    void ChooseCollapse(unsigned eID, unsigned nForceKeep, unsigned& vKeep, unsigned& vErase,
                        bool& bKeepFixed) const;
    // As VFTriangleMesh::CanCollapseEdge (boundary edges refused).
    bool CanCollapseEdge(unsigned eID, const void* /*pInfo*/, bool bAllowBoundary) const;
    bool CanCollapseInterior(unsigned eID, unsigned vKeep, unsigned vErase) const;
    // Collapses an interior edge onto vKeep; false (nothing changed) when it
    // would make a triangle twice. bKeepFixed leaves vKeep where it is, else it
    // goes to the midpoint.
    bool CollapseInterior(unsigned eID, unsigned vKeep, unsigned vErase, bool bKeepFixed);
    // As VFTriangleMesh::CollapseEdge(eID) without a record.
    void CollapseEdge(unsigned eID);

    // The patch as a general mesh with the same ids (free slots included).
    void CopyTo(VFTriangleMesh& mesh) const;

private:
    unsigned NewEdge(unsigned a, unsigned b, unsigned tID);
    void AddTriangleToEdge(unsigned tID, unsigned a, unsigned b);
    void RemoveTriangleFromEdge(unsigned tID, unsigned eID);
    void ConnectTriangle(unsigned tID);
    void FreeVertex(unsigned vID);
    static void RemoveValue(std::vector<unsigned>& v, unsigned x);

    std::vector<Wm4::Vector3f> m_vPositions;
    std::vector<Wm4::Vector3f> m_vNormals;
    std::vector<int> m_vRefCount;          // 0: free; else 1 + triangles + holds
    std::vector<unsigned> m_vVertexMark;   // InvalidID: free; 0 or 1: the mark
    std::vector<std::vector<unsigned>> m_vVertexTris;
    std::vector<std::vector<unsigned>> m_vVertexEdges;
    std::vector<unsigned> m_vTriangles;    // 3 per slot
    std::vector<unsigned> m_vTriFirst;     // InvalidID: free slot
    std::vector<unsigned> m_vEdges;        // a < b, t0, t1 per slot
    std::vector<unsigned> m_vEdgeFirst;    // InvalidID: free slot
    std::vector<unsigned> m_vEdgeXor;      // a ^ b of each edge, for the lookup
    std::vector<std::vector<unsigned>> m_vEdgeExtra;  // triangles beyond two, in the order they were displaced
    std::vector<unsigned> m_vFreeVertices, m_vFreeTriangles, m_vFreeEdges;  // most recent last
    mutable std::vector<unsigned> m_vStamp;  // per vertex, for the collapse test's shared neighbours
    mutable unsigned m_nStamp = 0;
    unsigned m_nVertexSlots = 0;
    unsigned m_nTriangles = 0;
    unsigned m_nExtra = 0;  // entries of all extra lists
    bool m_bBroken = false;
};

}  // namespace xgm
