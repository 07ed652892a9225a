#pragma once
// The indexed triangle mesh every mesh operation of the program stands on.
//
// Vertices, triangles and edges live in reference-counted slot tables and are
// addressed by 32-bit ids that stay stable until the mesh is compacted; freed
// ids are reused most-recently-freed first. Every vertex keeps the lists of its
// triangles and edges (seven of each in place, more in pooled list nodes).
// Edges are never made or removed directly: they appear with the first
// triangle that uses them and go with the last. An edge holds two triangles;
// the further triangles of a non-manifold edge wait in a side map and move up
// when one of the two leaves.
//
// Invariants kept by every public operation:
//  1. a vertex's reference count is 1 + the number of triangles using it; used
//     triangle and edge slots have count 1;
//  2. a vertex's triangle list holds exactly the triangles using it, its edge
//     list exactly the edges ending in it;
//  3. every side of a triangle is an edge that lists the triangle, and an edge
//     exists only while a triangle uses it;
//  4. a triangle's three vertices are distinct, live vertices;
//  5. an edge is in m_NonManifoldEdges exactly when m_NonManifoldEdgeTris holds
//     a non-empty list for it;
//  6. SetTriangleGroup keeps m_nNextGroupID above every group id it stores;
//  7. a vertex without triangles exists only when it was made without any
//     (AppendVertex, InsertVertex) or left so by SetTriangle; removing the last
//     triangle of a vertex removes the vertex.
//
// Queries that take an id do not check it unless their comment says so. One
// thread modifies a mesh at a time; read-only queries may run on several
// threads while nobody modifies it.

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "base/InlineIDList.h"
#include "base/ListPool.h"
#include "base/MemoryPool.h"
#include "base/RefCountedVector.h"
#include "mesh/IMesh.h"
#include "wm4/Wm4AxisAlignedBox2.h"
#include "wm4/Wm4AxisAlignedBox3.h"
#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector3.h"
#include "wm4/Wm4Vector4.h"

namespace xgm {

class BitSet;
class VertexAttribute;

class VFTriangleMesh : public IMesh
{
public:
    // Adjacency of one vertex: its triangles, then its edges, in insertion order.
    struct VertexData
    {
        InlineIDList vTris;
        InlineIDList vEdges;
    };

    struct Vertex
    {
        Wm4::Vector3f vPosition;
        Wm4::Vector3f vNormal;
        Wm4::Vector2f vAux;  // carried along by copies and interpolations only
        Wm4::Vector4f vColor;
        VertexData* pData = nullptr;
        // Bit 1 (value 2) caches whether the vertex lies on the boundary; the
        // other bits are lent out with AcquireVertexFlagBit.
        uint32_t nFlags = 0;
    };

    struct Triangle
    {
        unsigned nVertices[3] = {InvalidID, InvalidID, InvalidID};  // counter-clockwise seen from the front
        uint32_t nFlags = 0;
        unsigned nGroupID = 0;
        unsigned nGroupID2 = InvalidID;

        // The first corner (in corner order) that is neither a nor b, when a is
        // a corner; otherwise reports "false" and gives InvalidID.
        unsigned GetOtherVertex(unsigned a, unsigned b) const;
    };

    struct Edge
    {
        unsigned nVertices[2] = {InvalidID, InvalidID};   // smaller id first
        unsigned nTriangles[2] = {InvalidID, InvalidID};  // the second is InvalidID on a boundary edge
    };

    // {origin, unit direction, length} of an edge, from its first vertex.
    struct EdgeLine
    {
        Wm4::Vector3f vOrigin;
        Wm4::Vector3f vDirection;
        float fLength = 0.0f;
    };

    using VertexIterator = RefCountedVector<Vertex>::index_iterator;
    using TriangleIterator = RefCountedVector<Triangle>::index_iterator;
    using EdgeIterator = RefCountedVector<Edge>::index_iterator;

    VFTriangleMesh();
    // Copies are not offered yet; the pools hand out raw pointers, so a
    // member-wise copy would share them.
    VFTriangleMesh(const VFTriangleMesh&) = delete;
    VFTriangleMesh& operator=(const VFTriangleMesh&) = delete;
    ~VFTriangleMesh() override;

    // ---- Virtual operations, in interface order ---------------------------------

    void GetVertex(unsigned vID, Wm4::Vector3d& vPosition, Wm4::Vector3d* pNormal = nullptr) const override;
    void GetVertex(unsigned vID, Wm4::Vector3f& vPosition, Wm4::Vector3f* pNormal = nullptr) const override;
    unsigned GetVertexCount() const override;
    unsigned GetMaxVertexID() const override;
    bool IsVertex(unsigned vID) const override;
    void GetNormal(unsigned vID, Wm4::Vector3f& vNormal) const override;
    const unsigned* GetTriangle(unsigned tID) const override;
    void GetTriVertices(unsigned tID, Wm4::Vector3d vTri[3], Wm4::Vector3d* pNormals = nullptr) const override;
    void GetTriVertices(unsigned tID, Wm4::Vector3f vTri[3], Wm4::Vector3f* pNormals = nullptr) const override;
    void GetTriangle(unsigned tID, unsigned nVertices[3]) const override;
    unsigned GetTriangleCount() const override;
    unsigned GetMaxTriangleID() const override;
    bool IsTriangle(unsigned tID) const override;
    // For each side in corner order, every other triangle of the side's edge,
    // extra triangles of a non-manifold edge included (appended, not cleared).
    void GetTriNeighbourTris(unsigned tID, std::vector<unsigned>& vTris) const override;
    // A new vertex in the most recently freed slot or at the end; without a
    // normal it gets (0, 0, 1); colour (1, 1, 1, 1). Never fails.
    unsigned AppendVertex(const Wm4::Vector3f& vPosition, const Wm4::Vector3f* pNormal = nullptr) override;
    // AppendTriangleInGroup with group 0 and no secondary group.
    unsigned AppendTriangle(unsigned v1, unsigned v2, unsigned v3) override;
    // Gives triangle tID the vertices (vA, vB, vC), keeping its id, flags and
    // groups and updating edges, lists and counts. False, with nothing changed,
    // when tID is not a triangle, one of its edges is missing, or the new
    // vertices are not three distinct live vertices. A vertex left without
    // triangles stays as an isolated vertex.
    bool SetTriangle(unsigned tID, unsigned vA, unsigned vB, unsigned vC) override;
    // Empties the mesh. Keeps the UV sets (emptied), the scalar sets, the vertex
    // attributes (not told), the lent flag bits and the multiple-insert modes;
    // group ids start again at 1.
    void Clear(bool bKeepMemory) override;
    // Reports "false" for a vertex that is not live; the walk then yields nothing.
    void BeginVtxTriangles(VtxNbrIterator& v) const override;
    unsigned GetNextVtxTriangle(VtxNbrIterator& v) const override;
    // True when one of the vertex's edges is a boundary edge.
    bool IsBoundaryVertex(unsigned vID) const override;
    void* CloneVtxIteratorState(const void* pState) const override;
    void* MakeVtxIteratorState(bool bBegin) const override;
    void CopyVtxIteratorState(void* pTo, const void* pFrom) const override;
    void FreeVtxIteratorState(void* pState) const override;
    void AdvanceVtxIterator(void* pState) const override;
    bool VtxIteratorsEqual(const void* pA, const void* pB) const override;
    unsigned GetVtxIteratorValue(const void* pState) const override;
    void* CloneTriIteratorState(const void* pState) const override;
    void* MakeTriIteratorState(bool bBegin) const override;
    void CopyTriIteratorState(void* pTo, const void* pFrom) const override;
    void FreeTriIteratorState(void* pState) const override;
    void AdvanceTriIterator(void* pState) const override;
    bool TriIteratorsEqual(const void* pA, const void* pB) const override;
    unsigned GetTriIteratorValue(const void* pState) const override;

    // Reports "m_vVertices.isValid(vID)" for a vertex that is not live.
    virtual void GetVertexColor(unsigned vID, Wm4::Vector4f& vColor) const;
    // Number of triangles using the vertex.
    virtual unsigned GetTriangleCount(unsigned vID) const;
    // Appends a copy of vertex vID of another mesh: position, normal, flags
    // (boundary bit cleared), auxiliary values and colour, no adjacency.
    virtual unsigned AppendVertex(unsigned vID, const VFTriangleMesh& other);
    // Overwrites the position, and the normal when given.
    virtual void SetVertex(unsigned vID, const Wm4::Vector3f& vPosition, const Wm4::Vector3f* pNormal = nullptr);
    // True when some edge of the vertex has two triangles of different groups
    // (extra triangles of non-manifold edges are not looked at).
    virtual bool IsGroupBoundaryVertex(unsigned vID) const;
    // The sets of (group, secondary group) pairs around the two vertices are equal.
    virtual bool HaveSameGroupPairs(unsigned vID1, unsigned vID2) const;
    // False when the vertices are not joined by an edge.
    virtual bool IsGroupBoundaryEdge(unsigned v1, unsigned v2) const;
    // The edge's triangles (extra ones included) lie in more than one group.
    // Reports "m_vEdges.isValid(eID)" and gives false for an id that is not an edge.
    virtual bool IsGroupBoundaryEdge(unsigned eID) const;
    virtual void SetNormal(unsigned vID, const Wm4::Vector3f& vNormal);
    virtual void GetTriVertex(unsigned tID, unsigned j, Wm4::Vector3f& vPosition) const;
    virtual unsigned GetTriVertexID(unsigned tID, unsigned j) const;
    // The edge's two vertex ids, smaller first.
    virtual void GetEdgeV(unsigned eID, unsigned nVertices[2]) const;
    // The positions (and normals when asked) of the edge's two vertices.
    virtual void GetEdgeVertices(unsigned eID, Wm4::Vector3f vPositions[2], Wm4::Vector3f* pNormals = nullptr) const;
    // The vertex ids and the two triangle slots (no extra triangles).
    virtual void GetEdge(unsigned eID, unsigned nVertices[2], unsigned nTriangles[2]) const;
    virtual unsigned GetEdgeCount() const;
    // Number of edges ending in the vertex.
    virtual unsigned GetEdgeCount(unsigned vID) const;
    // True when the edge has exactly one triangle (a non-manifold edge never is
    // a boundary edge). Reports "m_vEdges.isValid(eID)" and gives false for an
    // id that is not an edge.
    virtual bool IsBoundaryEdge(unsigned eID) const;
    // False when the vertices are not joined by an edge.
    virtual bool IsBoundaryEdge(unsigned v1, unsigned v2) const;
    // One of the triangle's three edges exists and is a boundary edge.
    virtual bool IsBoundaryTriangle(unsigned tID) const;
    // Fewer than three of the vertex's edges have an empty triangle slot.
    virtual bool HasSimpleBoundary(unsigned vID) const;
    // Walk over a vertex's edges, or the other ends of its edges. Reports
    // "m_vVertices.isValid(v.vID)" for a vertex that is not live; the walk then
    // yields nothing.
    virtual void BeginVtxEdges(VtxNbrIterator& v) const;
    virtual unsigned GetNextVtxEdge(VtxNbrIterator& v) const;
    virtual unsigned GetNextVtxNeighbour(VtxNbrIterator& v) const;
    virtual void ForEachVertexEdge(unsigned vID, NeighborTriCallback& callback) const;
    virtual bool IsEdge(unsigned eID) const;
    // True when fDotThreshold exceeds the dot product of the two triangle
    // normals; false for a boundary edge. Reports "m_vEdges.isValid(eID)" and
    // gives false for an id that is not an edge.
    virtual bool IsCreaseEdge(unsigned eID, float fDotThreshold) const;
    // Reports "m_vVertices.isValid(vID)" for a vertex that is not live.
    virtual void SetVertexColor(unsigned vID, const Wm4::Vector4f& vColor);
    // For each side in corner order the triangle on the other side (the first
    // triangle slot unless that is tID, else the second), InvalidID on a
    // boundary. Extra triangles of non-manifold edges are not reported.
    virtual void GetTriNeighbourTris(unsigned tID, unsigned nNeighbours[3]) const;
    // Vertex and triangle ids are exactly 0, 1, 2, ... and every vertex is used
    // by a triangle.
    virtual bool IsCompact() const;
    // The vertex has no edges.
    virtual bool IsIsolatedVertex(unsigned vID) const;

    // ---- Element access ------------------------------------------------------

    // The stored position, for direct use; stays valid until the vertex is
    // removed or the mesh is compacted or cleared.
    Wm4::Vector3f& GetVertexRef(unsigned vID) { return m_vVertices[vID].vPosition; }
    const Wm4::Vector3f& GetVertexRef(unsigned vID) const { return m_vVertices[vID].vPosition; }
    // Number of edge slots (used or free).
    unsigned GetMaxEdgeID() const;
    // For every triangle id in [nFirst, min(nLast, GetMaxTriangleID())): sets its
    // bit in validBits when the slot is in use, else in freeBits.
    void MarkTriangleSlots(unsigned nFirst, unsigned nLast, BitSet& validBits, BitSet& freeBits) const;

    // Walks over the live ids in ascending order.
    IVtxIterator BeginVertices() const { return IVtxIterator(this, true); }
    IVtxIterator EndVertices() const { return IVtxIterator(this, false); }
    ITriIterator BeginTriangles() const { return ITriIterator(this, true); }
    ITriIterator EndTriangles() const { return ITriIterator(this, false); }
    VertexIterator VerticesBegin() const { return m_vVertices.begin(); }
    VertexIterator VerticesEnd() const { return m_vVertices.end(); }
    TriangleIterator TrianglesBegin() const { return m_vTriangles.begin(); }
    TriangleIterator TrianglesEnd() const { return m_vTriangles.end(); }
    EdgeIterator EdgesBegin() const { return m_vEdges.begin(); }
    EdgeIterator EdgesEnd() const { return m_vEdges.end(); }

    // ---- Memory --------------------------------------------------------------

    // Bytes held by the element tables and pools (UV and scalar sets, vertex
    // attributes and the non-manifold bookkeeping are not counted). Grows by
    // block steps, not per element.
    size_t GetMemoryUsage() const;
    // Predicted memory of a mesh of nTriangles triangles, before building it.
    static size_t EstimateMemoryUsage(size_t nTriangles);

    // ---- Creation and removal ------------------------------------------------

    // The edge joining a and b, or InvalidID. For a == b it breaks into the
    // debugger (when enabled) and gives InvalidID.
    unsigned FindEdge(unsigned a, unsigned b) const;

    // A vertex at the free id vID (the table grows when vID lies beyond it; the
    // skipped ids become free), colour (0, 0, 0, 0). False for an id in use.
    bool InsertVertex(unsigned vID, const Wm4::Vector3f& vPosition, const Wm4::Vector3f& vNormal);
    // Removes the vertex and every triangle using it (with the edges and
    // neighbours they alone used). Nothing for an id that is not a vertex.
    void RemoveVertex(unsigned vID);
    // For the topological edits: raise or lower a vertex's reference count. A
    // decrement that leaves the vertex without triangles removes it.
    void IncrementVertexRefCount(unsigned vID);
    void DecrementVertexRefCount(unsigned vID);

    // A new triangle in the most recently freed slot or at the end. The group
    // ids are stored as given (m_nNextGroupID is not raised). Refuses (reports
    // the failed assertion and gives InvalidID) vertices that are not three
    // distinct live vertices. A triangle on the same vertices as an existing one
    // is accepted; its edges then carry both.
    unsigned AppendTriangleInGroup(unsigned v1, unsigned v2, unsigned v3, unsigned nGroupID, unsigned nGroupID2);
    // A triangle at the free id tID, group 0. False, with nothing changed, when
    // tID is in use or InvalidID, the vertices are not three distinct live
    // vertices, or an existing triangle already uses the same three vertices.
    bool InsertTriangle(unsigned tID, unsigned v1, unsigned v2, unsigned v3);
    // Removes the triangle, the edges no other triangle uses and the vertices
    // left without triangles. Nothing for an id that is not a triangle.
    void RemoveTriangle(unsigned tID);

    // Brackets of many id-directed insertions (InsertVertex / InsertTriangle):
    // inside them the free list is not maintained per insertion but rebuilt once
    // at the end (ascending ids). Append operations do not belong inside.
    void BeginMultipleVertexInsert();
    void EndMultipleVertexInsert();
    void BeginMultipleTriangleInsert();
    void EndMultipleTriangleInsert();

    // Registers an attribute (not owned; held at most once) and calls its
    // Resize(GetMaxVertexID()); it is not told of existing vertices one by one.
    void AddVertexAttribute(VertexAttribute* pAttribute);
    // Unregisters it; reports "nErased == 1" when it was not registered once.
    void RemoveVertexAttribute(VertexAttribute* pAttribute);

    // ---- Rewiring, merge and orientation ---------------------------------------

    // Moves every triangle of vDiscard onto vKeep and removes vDiscard. The two
    // must not share a triangle.
    void MergeVertices(unsigned vKeep, unsigned vDiscard);
    // The triangle whose vertex set is exactly {a, b, c}, looked for among the
    // triangles of edge a-b (extra triangles of a non-manifold edge included),
    // or InvalidID.
    unsigned FindTriangle(unsigned a, unsigned b, unsigned c) const;
    unsigned FindTriangle(const std::vector<unsigned>& vTri) const;
    // Writes the edges t0 and t1 have in common to nEdges and returns how many
    // (0 when either is not a triangle; 3 for a triangle with itself).
    int GetSharedEdges(unsigned t0, unsigned t1, unsigned nEdges[3]) const;
    // Swaps the last two corners of one triangle, or of every triangle; the
    // latter negates every vertex normal as well when bFlipNormals is set.
    void ReverseTriOrientation(unsigned tID);
    void ReverseOrientation(bool bFlipNormals);

    // ---- Adjacency queries ---------------------------------------------------

    // The edge's two triangle slots (the second may be InvalidID) followed by its
    // extra triangles (the vector is cleared first).
    void GetEdgeTriangles(unsigned eID, std::vector<unsigned>& vTris) const;
    // The vertex ids, then the same triangle list appended (not cleared).
    void GetEdge(unsigned eID, unsigned nVertices[2], std::vector<unsigned>& vTris) const;
    // For each triangle slot the corner not on the edge; InvalidID for an empty slot.
    void GetEdgeOpposingVertices(unsigned eID, unsigned nOpposing[2]) const;
    // For a boundary edge its vertices in the order its triangle runs along it;
    // false (outputs untouched) when the edge has two triangles.
    bool GetOrientedBoundaryEdge(unsigned eID, unsigned& a, unsigned& b) const;
    bool IsNonManifold(unsigned eID) const;
    // 0 when the edge's first vertex is neither a nor b; otherwise 2 when its
    // second vertex is a or b, else 1.
    static int MatchEdgeVertices(const Edge& edge, unsigned a, unsigned b);
    // The edges v0-v1, v1-v2, v2-v0; true only when all three exist.
    bool GetTriEdges(unsigned tID, unsigned nEdges[3]) const;
    // The first corner that is neither a nor b; reports "false" and gives
    // InvalidID when there is none.
    unsigned GetOtherTriVertex(unsigned tID, unsigned a, unsigned b) const;
    // The vertex's triangles (or edges) in list order. The ordered triangle ring
    // is not provided (breaks into the debugger, false). False for a vertex that
    // is not live.
    bool GetVertexTriangles(unsigned vID, std::vector<unsigned>& vTris, bool bOrdered) const;
    // Ordered: the edges to the ordered one-ring's vertices.
    bool GetVertexEdges(unsigned vID, std::vector<unsigned>& vEdges, bool bOrdered, bool* pbClosed = nullptr) const;
    // The other ends of the vertex's edges. Unordered: in edge-list order.
    // Ordered: a walk across the triangles around the vertex, starting at a
    // boundary edge for a boundary vertex; *pbClosed tells whether the ring is
    // closed. False (vector untouched, message on the debug output) for a vertex
    // with one or more than two boundary edges.
    bool GetVertexOneRing(unsigned vID, std::vector<unsigned>& vRing, bool bOrdered, bool* pbClosed = nullptr) const;
    // The loop (implicitly closed) runs along boundary edges through live,
    // non-isolated boundary vertices. An empty loop is valid.
    bool IsValidBoundaryLoop(const std::vector<unsigned>& vLoop) const;
    // Every corner of every triangle is a live vertex.
    bool CheckTriangleVertices() const;

    // ---- Attributes: face groups, colours, flags --------------------------------

    unsigned GetTriangleGroup(unsigned tID) const { return m_vTriangles[tID].nGroupID; }
    unsigned GetTriangleSecondaryGroup(unsigned tID) const { return m_vTriangles[tID].nGroupID2; }
    // Stores the group and raises m_nNextGroupID above it (unsigned comparison).
    void SetTriangleGroup(unsigned tID, unsigned nGroupID);
    void SetTriangleGroup(const std::vector<unsigned>& vTris, unsigned nGroupID);
    // Stores the secondary group; m_nNextGroupID is not touched.
    void SetTriangleSecondaryGroup(unsigned tID, unsigned nGroupID2);
    // The next unused group id, which is then taken.
    unsigned AllocateGroupID();
    unsigned GetNextGroupID() const { return m_nNextGroupID; }
    // Groups (and secondary groups when pGroups2 is given) of the edge's two
    // triangle slots; InvalidID for an empty slot.
    void GetEdgeTriangleGroups(unsigned eID, int nGroups[2], int* pGroups2 = nullptr) const;
    // 0: the vertex's triangles lie in one group (or it has none); 1: in two;
    // 2: in three or more.
    int ClassifyVertexGroups(unsigned vID) const;
    // The vertex normal as seen from the group of tID: the stored normal when
    // every triangle of the vertex is in that group, else the normalised sum of
    // the unit normals of its triangles in that group.
    void GetGroupVertexNormal(unsigned vID, unsigned tID, Wm4::Vector3f& vNormal) const;
    Wm4::Vector3f GroupVertexNormal(unsigned vID, unsigned tID) const;
    // Barycentric blend of the corner colours at vPoint, alpha then set to 1.
    void GetTriInterpolatedColor(unsigned tID, const Wm4::Vector3f& vPoint, Wm4::Vector4f& vColor) const;
    Wm4::Vector4f TriInterpolatedColor(unsigned tID, const Wm4::Vector3f& vPoint) const;

    // Flag bits are lent to one algorithm at a time: acquire, mark, clear on all
    // elements, release. Bit numbers are taken modulo 32.
    bool AcquireFlagBit(unsigned nBit);
    void ReleaseFlagBit(unsigned nBit);
    bool AcquireVertexFlagBit(unsigned nBit);
    void ReleaseVertexFlagBit(unsigned nBit);
    void SetTriangleFlag(unsigned tID, unsigned nBit);
    void ClearTriangleFlag(unsigned tID, unsigned nBit);
    void SetVertexFlag(unsigned vID, unsigned nBit);
    void ClearVertexFlag(unsigned vID, unsigned nBit);
    bool IsTriangleFlagSet(unsigned tID, unsigned nBit) const
    {
        return (m_vTriangles[tID].nFlags & (1u << (nBit & 31u))) != 0;
    }
    bool IsVertexFlagSet(unsigned vID, unsigned nBit) const
    {
        return (m_vVertices[vID].nFlags & (1u << (nBit & 31u))) != 0;
    }
    // Clear bit nBit on every triangle (reports "bAllocated" when the bit is not
    // lent out) or every vertex.
    void ClearTriangleFlagBit(unsigned nBit);
    void ClearVertexFlagBit(unsigned nBit);
    // Recompute the boundary bit (bit 1) of one or every vertex.
    void UpdateBoundaryFlag(unsigned vID);
    void UpdateBoundaryFlags();

    // ---- Geometric queries ---------------------------------------------------

    // Box of all vertex positions; the empty box (minima FLT_MAX, maxima
    // -FLT_MAX) without vertices.
    void GetBounds(Wm4::AxisAlignedBox3f& box) const;
    Wm4::AxisAlignedBox3f GetBounds() const;
    // Box of the corners of all triangles (vertices without triangles left out).
    void GetTriangleBounds(Wm4::AxisAlignedBox3f& box) const;
    // GetBounds and the mean vertex position ((0, 0, 0) without vertices).
    void GetBoundsAndCentroid(Wm4::AxisAlignedBox3f& box, Wm4::Vector3f& vCentroid) const;
    // Box of the x and y coordinates of all vertices.
    void GetBounds2D(Wm4::AxisAlignedBox2f& box) const;
    // Over the three sides of every triangle (interior edges count twice); the
    // average is 0/0 (NaN) without triangles.
    void GetEdgeLengthStats(float& fMin, float& fMax, float& fAverage) const;
    // Scales the mesh uniformly so that its larger x/y extent becomes 1 and
    // centres its box at (0.5, 0.5, 0); with bMoveMinToOrigin the box's x/y
    // minimum then moves to 0. A mesh without x/y extent is only moved.
    void NormalizeToUnitSquare(bool bMoveMinToOrigin);

    Wm4::Vector3f GetTriCentroid(unsigned tID) const;
    void GetTriCentroid(unsigned tID, Wm4::Vector3f& vCentroid) const;
    // Unit normal (zero vector for a degenerate triangle), computed in double.
    Wm4::Vector3f GetTriNormal(unsigned tID) const;
    void ComputeTriNormal(unsigned tID, Wm4::Vector3f& vNormal) const;
    // The vertex normals blended at vPoint and normalised; returns the length
    // before normalising.
    float GetTriInterpolatedNormal(unsigned tID, const Wm4::Vector3f& vPoint, Wm4::Vector3f& vNormal) const;
    Wm4::Vector3f TriInterpolatedNormal(unsigned tID, const Wm4::Vector3f& vPoint) const;
    // The interpolated normal and two unit axes perpendicular to it and each other.
    void GetTriInterpolatedFrame(unsigned tID, const Wm4::Vector3f& vPoint, Wm4::Vector3f& vAxis1,
                                 Wm4::Vector3f& vAxis2, Wm4::Vector3f& vNormal) const;

    // Normalised sum of the normals of the edge's triangles (one or two).
    Wm4::Vector3f GetEdgeNormal(unsigned eID) const;
    // Normalised sum of the stored normals of the edge's two vertices.
    Wm4::Vector3f GetEdgeAverageNormal(unsigned eID) const;
    // Fills the line record and returns the edge's length.
    float GetEdgeLine(unsigned eID, EdgeLine& line) const;
    // Tangent frame at a vertex: axis1 is the direction towards vToward (the
    // other end of the vertex's first edge when InvalidID) projected into the
    // plane of the stored normal; axis2 = normal x axis1.
    void GetVertexFrame(unsigned vID, Wm4::Vector3f& vAxis1, Wm4::Vector3f& vAxis2, Wm4::Vector3f& vNormal,
                        unsigned vToward = InvalidID) const;

protected:
    // Adjacency upkeep shared by the element operations and the edits.
    void AddTriangleToVertex(unsigned tID, unsigned nVertID);
    void AddEdgeToVertex(unsigned eID, unsigned nVertID);
    void RemoveTriangleFromVertex(unsigned tID, unsigned nVertID);
    void RemoveEdgeFromVertex(unsigned eID, unsigned nVertID);
    // Records tID on the edge v1-v2, creating the edge when needed (a third and
    // later triangle pushes the second one into the edge's extra list).
    unsigned AddTriangleToEdge(unsigned tID, unsigned v1, unsigned v2);
    // Takes tID off the edge, freeing the edge when it was its last triangle.
    // False, with nothing changed, when the edge does not hold tID.
    bool RemoveTriangleFromEdge(unsigned tID, unsigned eID, unsigned v1, unsigned v2);
    bool RemoveTriangleFromEdge(unsigned tID, unsigned v1, unsigned v2);

    ListPool<uint32_t> m_ListPool;
    MemoryPool<VertexData> m_VertexDataPool;
    RefCountedVector<Vertex> m_vVertices;
    std::vector<VertexAttribute*> m_vVertexAttributes;
    bool m_bInMultipleVertexInsert;
    RefCountedVector<Triangle> m_vTriangles;
    bool m_bInMultipleTriangleInsert;
    unsigned m_nNextGroupID;
    uint32_t m_nVertexFlagBits;
    uint32_t m_nTriangleFlagBits;
    RefCountedVector<Edge> m_vEdges;
    std::set<unsigned> m_NonManifoldEdges;
    std::map<unsigned, std::vector<unsigned>> m_NonManifoldEdgeTris;

private:
    // Gives a new vertex its adjacency record and tells the attributes.
    void SetUpNewVertex(unsigned vID);
    // Appends the triangle's adjacency (counts, lists, edges) once its slot is filled.
    void ConnectTriangle(unsigned tID, unsigned v1, unsigned v2, unsigned v3);
    unsigned NextInList(const InlineIDList& list, VtxNbrIterator& v) const;
    // The vertex's adjacency record; an empty one for a slot that holds none
    // (a removed vertex), so unchecked reads of a dead id see no neighbours.
    const VertexData* GetData(unsigned vID) const
    {
        const VertexData* pData = m_vVertices[vID].pData;
        return pData != nullptr ? pData : &s_EmptyData;
    }

    static const VertexData s_EmptyData;
};

}  // namespace xgm
