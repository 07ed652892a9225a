#pragma once
// The indexed triangle mesh every mesh operation of the program stands on.
//
// Vertices, triangles and edges live in reference-counted slot tables and are
// addressed by 32-bit ids that stay stable until the mesh is compacted; freed
// ids are reused most-recently-freed first. Every vertex keeps the lists of its
// triangles and edges (seven of each in place, more in pooled list nodes) in an
// adjacency record of a table indexed by vertex id, beside its slot.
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
#include <iosfwd>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/InlineIDList.h"
#include "base/LazyTable.h"
#include "base/ListPool.h"
#include "base/MemoryPool.h"
#include "base/RefCountedVector.h"
#include "mesh/core/IMesh.h"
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

    // A vertex slot. Colours and the two auxiliary floats live in tables
    // of their own (m_VertexColors, m_VertexAux), which take memory only once
    // some vertex has a value other than white or (0, 0).
    struct Vertex
    {
        Wm4::Vector3f vPosition;
        Wm4::Vector3f vNormal;
        // Bit 1 (value 2) caches whether the vertex lies on the boundary; the
        // other bits are lent out with AcquireVertexFlagBit.
        uint32_t nFlags = 0;
    };

    struct Triangle
    {
        unsigned nVertices[3] = {InvalidID, InvalidID, InvalidID};  // counter-clockwise seen from the front
        // The flag word and the group ids are kept in m_TriangleFlags,
        // m_TriangleGroups and m_TriangleGroups2.

        // The first corner (in corner order) that is neither a nor b, when a is
        // a corner; otherwise reports "false" and gives InvalidID.
        unsigned GetOtherVertex(unsigned a, unsigned b) const;

        // Corners other than a: false when a is not a corner; otherwise the two
        // other corners in corner-index order, or (Cyclic) in winding order after a.
        bool GetOtherVertices(unsigned a, unsigned& nFirst, unsigned& nSecond) const
        {
            for (int j = 0; j < 3; ++j) {
                if (nVertices[j] == a) {
                    nFirst = nVertices[j == 0 ? 1 : 0];
                    nSecond = nVertices[j == 2 ? 1 : 2];
                    return true;
                }
            }
            return false;
        }
        bool GetOtherVerticesCyclic(unsigned a, unsigned& nFirst, unsigned& nSecond) const
        {
            for (int j = 0; j < 3; ++j) {
                if (nVertices[j] == a) {
                    nFirst = nVertices[(j + 1) % 3];
                    nSecond = nVertices[(j + 2) % 3];
                    return true;
                }
            }
            return false;
        }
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

    // Triangle and edge slots keep no count beside the element: a live
    // element's first vertex id is below 0x7FFFFFFF, and a free slot holds its
    // free-list link there instead (RefCountedVector with a key field).
    struct FirstVertexKey
    {
        template<class E>
        static uint32_t& Key(E& element)
        {
            return element.nVertices[0];
        }
        template<class E>
        static uint32_t Key(const E& element)
        {
            return element.nVertices[0];
        }
    };
    using VertexTable = RefCountedVector<Vertex>;
    using TriangleTable = RefCountedVector<Triangle, FirstVertexKey>;
    using EdgeTable = RefCountedVector<Edge, FirstVertexKey>;

    using VertexIterator = VertexTable::index_iterator;
    using TriangleIterator = TriangleTable::index_iterator;
    using EdgeIterator = EdgeTable::index_iterator;

    VFTriangleMesh();
    // Id-preserving copy (Copy without compaction): same vertex and triangle
    // ids, free slots included, and the same ids for the next appends. Flags,
    // UV and scalar sets, vertex attributes, lent flag bits and the
    // multiple-insert modes are not copied.
    VFTriangleMesh(const VFTriangleMesh& other);
    // Copy(other, false); assigning a mesh to itself changes nothing.
    VFTriangleMesh& operator=(const VFTriangleMesh& other);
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
    // Defined here and final, so that a walk over a mesh whose type the
    // compiler knows takes no call, and no check of the virtual table, per
    // step.
    virtual void BeginVtxEdges(VtxNbrIterator& v) const final
    {
        v.pNode = nullptr;
        const bool bValid = m_vVertices.isValid(v.vID);
        lgASSERT_AS(bValid, "m_vVertices.isValid(v.vID)");
        const VertexData* pData = bValid ? GetData(v.vID) : nullptr;
        v.pData = pData != nullptr && pData->vEdges.size() > 0 ? pData : nullptr;
        v.nPosition = v.pData ? 1 : 0;
    }
    virtual unsigned GetNextVtxEdge(VtxNbrIterator& v) const final
    {
        if (v.pData == nullptr) {
            return InvalidID;
        }
        return NextInList(static_cast<const VertexData*>(v.pData)->vEdges, v);
    }
    virtual unsigned GetNextVtxNeighbour(VtxNbrIterator& v) const final
    {
        // The walk of GetNextVtxEdge, without a second virtual call per step.
        if (v.pData == nullptr) {
            return InvalidID;
        }
        const unsigned eID = NextInList(static_cast<const VertexData*>(v.pData)->vEdges, v);
        if (eID == InvalidID) {
            return InvalidID;
        }
        // The other end without a branch (which end it is, is a coin toss
        // along a walk): every edge of a vertex's list ends in the vertex.
        const Edge& e = m_vEdges[eID];
        return e.nVertices[0] ^ e.nVertices[1] ^ v.vID;
    }
    virtual void ForEachVertexEdge(unsigned vID, NeighborTriCallback& callback) const;
    virtual bool IsEdge(unsigned eID) const;
    // True when fDotThreshold exceeds the dot product of the two triangle
    // normals; false for a boundary edge. Reports "m_vEdges.isValid(eID)" and
    // gives false for an id that is not an edge.
    virtual bool IsCreaseEdge(unsigned eID, float fDotThreshold) const;
    // Reports "m_vVertices.isValid(vID)" for a vertex that is not live.
    // Several threads may set the colours of distinct vertices at once only
    // after PrepareVertexColors.
    virtual void SetVertexColor(unsigned vID, const Wm4::Vector4f& vColor);
    // Gives every vertex id its colour entry (until then colours that were
    // never set take no memory), so that threads may set colours in parallel.
    void PrepareVertexColors() { m_VertexColors.Allocate(m_vVertices.size()); }
    // For each side in corner order the triangle on the other side (the first
    // triangle slot unless that is tID, else the second), InvalidID on a
    // boundary. Extra triangles of non-manifold edges are not reported.
    virtual void GetTriNeighbourTris(unsigned tID, unsigned nNeighbours[3]) const;
    // Vertex and triangle ids are exactly 0, 1, 2, ... and every vertex is used
    // by a triangle.
    virtual bool IsCompact() const;
    // Whether two live triangles stand on the same three vertices (which a
    // surface's record refuses to store).
    bool HasTwinTriangles() const;
    // The vertex has no edges.
    virtual bool IsIsolatedVertex(unsigned vID) const;

    // ---- Element access ------------------------------------------------------

    // The stored position, for direct use; stays valid until the vertex is
    // removed or the mesh is compacted or cleared.
    Wm4::Vector3f& GetVertexRef(unsigned vID) { return m_vVertices[vID].vPosition; }
    const Wm4::Vector3f& GetVertexRef(unsigned vID) const { return m_vVertices[vID].vPosition; }
    // The stored vertex ids of a triangle, as GetTriangle(tID) gives them,
    // without a call (no check); valid until the mesh changes.
    const unsigned* GetTriangleVertexIDs(unsigned tID) const { return m_vTriangles[tID].nVertices; }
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

    // ---- OBJ text (VFTriangleMeshOBJ.cpp) and reference counts for debug checks -------
    // A minimal Wavefront OBJ subset on standard streams: positions, normals,
    // texture coordinates and triangles; no groups, materials or object names.
    // Numbers are read and written in the C locale.

    // Replaces the mesh by the text's contents. Reads "v x y z", "vn x y z"
    // (normalised), "vt u v" and triangular faces whose corners are "a",
    // "a/t", "a//n" or "a/t/n" (1-based indices of what was read before the
    // face). A corner's normal and texture coordinate become its vertex's
    // (in UV set 0, prepared on first use). Other keywords starting with 'v'
    // are reported on stderr ("Got unknown OBJ command ..."); lines with any
    // other keyword are skipped. Without faces, normal and coordinate lists
    // with one entry per vertex are given to the vertices in order.
    // False when the stream has failed at the start or the text holds a
    // malformed number, a face that is not a triangle, an index out of range
    // or a repeated corner: the mesh is then empty and *pError (when given)
    // names the line and the fault.
    bool ReadOBJ(std::istream& in, std::string* pError = nullptr);
    // Writes every vertex (ascending id, renumbered densely from 1) with its
    // normal and, when UV set 0 exists, its UV, then every triangle as
    // "f i//i j//j k//k" or, with UVs, "f i/i/i j/j/j k/k/k". Vertices without
    // a UV in set 0 are first given (10, 10) in the mesh itself. False with a
    // message when the stream has failed before or during writing; otherwise
    // errorMessage is "no error".
    bool WriteOBJ(std::ostream& out, std::string& errorMessage);

    // The slot's reference count (1 + its triangle count for a consistent
    // live vertex; 0 for a free slot or an id beyond the table).
    unsigned GetVertexRefCount(unsigned vID) const { return m_vVertices.refCount(vID); }

    // ---- Mesh record ("VFMesh 1.3"), VFTriangleMeshRecord.cpp ----------------------
    // (The elaborated "class" declares xgm::BinarySerializer without an include.)

    // Appends the record: vertices and triangles with their ids, in ascending
    // id order. False, appending nothing, when the buffer would pass its size
    // limit, or when two triangles lie on the same three vertices and the mesh
    // does not keep such twins (Restore would refuse the record).
    bool Store(class BinarySerializer& s) const;
    // Reads one record ("VFMesh 1.0" to "1.3") at the cursor and replaces the
    // mesh with it; element ids are kept and the ids between them are free
    // again (reused lowest first). Every count, length and id is checked before
    // the mesh is touched: on false the mesh is as before the call, or empty
    // when a triangle of an otherwise valid record could not be inserted, and
    // the cursor is back where it was. On true the cursor stands after the record.
    // Element ids may lie anywhere below the slot tables' limit, however few
    // elements are stored (a region cut from a large mesh keeps its ids), as
    // long as the slot tables those ids need (RestoreSlotBytes) stay within the
    // restore memory ceiling; a record claiming more is refused.
    bool Restore(class BinarySerializer& s);

    // Bytes of the slot tables (vertex slots with their adjacency records and
    // in-use bits, triangle slots) that ids below nVertexBound and
    // nTriangleBound take.
    static uint64_t RestoreSlotBytes(uint64_t nVertexBound, uint64_t nTriangleBound);
    // The most slot-table memory a restored record may claim through its ids:
    // DefaultRestoreMemoryCeiling (2 GiB: a region of a mesh of up to about
    // 11 million vertices and 22 million triangles) unless a process lowers or
    // raises it (fuzz drivers run with less memory). Process-wide; thread-safe.
    static constexpr uint64_t DefaultRestoreMemoryCeiling = uint64_t(2) << 30;
    static uint64_t GetRestoreMemoryCeiling();
    static void SetRestoreMemoryCeiling(uint64_t nBytes);

    // The two auxiliary floats of a vertex (vAux), for the mesh utilities that
    // carry or read them (sub-mesh extraction, UV helpers). No validity check.
    const Wm4::Vector2f& GetVertexAux(unsigned vID) const { return m_VertexAux.Get(vID); }
    void SetVertexAux(unsigned vID, const Wm4::Vector2f& vAux)
    {
        if (vID < m_vVertices.size()) {
            m_VertexAux.Set(vID, vAux);
        }
    }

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
    // As InsertTriangle, but a triangle on the same three vertices as an
    // existing one is accepted (its edges then carry both): UV layers, where
    // two faces may name the same three texture corners.
    bool InsertTriangleAllowingTwins(unsigned tID, unsigned v1, unsigned v2, unsigned v3);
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
    // Undo records: whether a bracket is open (their re-insertions close an
    // open bracket first and open it again afterwards).
    bool IsInMultipleVertexInsert() const { return m_bInMultipleVertexInsert; }
    bool IsInMultipleTriangleInsert() const { return m_bInMultipleTriangleInsert; }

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

    // ---- Open-edge count (VFTriangleMeshOpenEdges.cpp) -----------------------------
    // Boundary edges plus edges recorded as non-manifold (edges that received a
    // third triangle): zero for a closed manifold mesh.
    unsigned CountOpenEdges() const;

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

    unsigned GetTriangleGroup(unsigned tID) const { return m_TriangleGroups.Get(tID); }
    unsigned GetTriangleSecondaryGroup(unsigned tID) const { return m_TriangleGroups2.Get(tID); }
    // Stores the group and raises m_nNextGroupID above it (unsigned comparison).
    void SetTriangleGroup(unsigned tID, unsigned nGroupID);
    void SetTriangleGroup(const std::vector<unsigned>& vTris, unsigned nGroupID);
    // Whole-mesh face group (VFTriangleMeshGroups.cpp)
    // Puts every live triangle in nGroupID and raises m_nNextGroupID above it.
    void SetAllTriangleGroups(unsigned nGroupID);
    // Stores the secondary group; m_nNextGroupID is not touched.
    void SetTriangleSecondaryGroup(unsigned tID, unsigned nGroupID2);
    // The next unused group id, which is then taken.
    unsigned AllocateGroupID();
    unsigned GetNextGroupID() const { return m_nNextGroupID; }
    // Puts the counter back to a value it had before an edit that an undo
    // takes back (the groups above it left with the edit's triangles).
    void RestoreNextGroupID(unsigned nNextGroupID) { m_nNextGroupID = nNextGroupID; }
    // Lowers the vertex id bound to nBound when every id from nBound on is
    // free (as an undo of an edit that appended vertices leaves them), so the
    // stored form is again the one from before the edit. False, with nothing
    // changed, when a vertex at or above nBound is live.
    bool TrimFreeVertexIDs(unsigned nBound);
    // The same for the triangle id bound.
    bool TrimFreeTriangleIDs(unsigned nBound);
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
        return (m_TriangleFlags.Get(tID) & (1u << (nBit & 31u))) != 0;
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

    // ---- Topological edits: edge collapse, split, flip, triangle poke --------------
    // (VFTriangleMeshCollapse.cpp, VFTriangleMeshSplitFlip.cpp.) Every edit keeps
    // the adjacency exact; the freed ids go back to the free lists and all other
    // ids stay as they were.

    // Which end of an edge survives a collapse, recorded so that the same
    // collapse can be replayed on another mesh with the same ids (undo, UV
    // layers). T0 and T1 are the edge's triangles in ascending id order; corner
    // indices say where the kept and the erased vertex sit in them.
    struct EdgeCollapseInfo
    {
        static constexpr unsigned short NoCorner = 999;  // the corner was not found

        std::vector<unsigned> vIncidentTriangles;  // T0, then T1 (InvalidID on a boundary edge)
        bool bAllowBoundary = true;                // handed on to CanCollapseEdge by replays
        unsigned short keepInT0 = NoCorner;
        unsigned short eraseInT0 = NoCorner;
        unsigned short keepInT1 = NoCorner;
        unsigned short eraseInT1 = NoCorner;
        bool bKeepFixed = false;  // the kept vertex stays where it is
    };

    // What a split did, for replaying it with the same ids. Interior split:
    // origT holds all triangles of the edge in ascending order; boundary split:
    // the edge's two triangle slots as stored (one of them InvalidID). newT[i]
    // was cut from origT[i] (a boundary split: its new triangle, then InvalidID).
    struct EdgeSplitInfo
    {
        unsigned eID = InvalidID;
        unsigned vEdge[2] = {InvalidID, InvalidID};  // smaller id first
        std::vector<unsigned> origT;
        unsigned newV = InvalidID;
        std::vector<unsigned> newT;
    };

    // The two triangles of an edge and their corners off it; tFlipped holds the
    // two triangles after a flip (the same ids).
    struct EdgeNbrhood
    {
        unsigned vEdge[2] = {InvalidID, InvalidID};
        unsigned tEdge[2] = {InvalidID, InvalidID};
        unsigned vOpposite[2] = {InvalidID, InvalidID};
        unsigned tFlipped[2] = {InvalidID, InvalidID};
    };

    // Whether collapsing the edge keeps a manifold surface manifold (the link
    // condition). False for a non-edge, and for a boundary edge unless
    // bAllowBoundary. With a record, its T0 corners choose the kept vertex;
    // otherwise the first end in T0's corner order, a boundary vertex winning
    // over an interior one. Writes "WARNING: Duplicate triangle found during
    // collapse" to stderr when two of the edge's triangles share their third vertex.
    bool CanCollapseEdge(unsigned eID, const EdgeCollapseInfo* pInfo = nullptr, bool bAllowBoundary = false) const;
    // Link test of a boundary edge: false for a lone triangle and when the ends
    // share a neighbour besides the edge's third corner.
    bool CanCollapseBoundaryEdge(unsigned eID) const;
    // Link test of an interior edge whose triangles are vTris: false when both
    // ends lie on the boundary, when two triangles share their third vertex, or
    // when the ends share a neighbour that is no third vertex.
    bool CanCollapseInteriorEdge(const std::vector<unsigned>& vTris, unsigned vKeep, unsigned vErase) const;
    // Merges the edge's ends without testing (run CanCollapseEdge first): the
    // edge's triangles go, the removed vertex's other triangles move to the kept
    // one, which moves to the midpoint (blending normal, auxiliary values and
    // colour) unless it is fixed; the attributes hear OnVertexInterpolated(kept,
    // {kept, removed}, 2). The outputs, when given, receive the removed and the
    // kept id even when the collapse then stops because it would duplicate a
    // triangle (the mesh is then unchanged). bAllowBoundary is not consulted.
    void CollapseEdge(unsigned eID, unsigned* pRemovedVertex = nullptr, unsigned* pKeptVertex = nullptr,
                      bool bAllowBoundary = false, const EdgeCollapseInfo* pInfo = nullptr);
    // The halves of CollapseEdge. Without a record the boundary collapse keeps
    // the edge's first (smaller) vertex and always moves it to the midpoint.
    void CollapseBoundaryEdge(unsigned eID, unsigned* pRemovedVertex, unsigned* pKeptVertex,
                              const EdgeCollapseInfo* pInfo = nullptr);
    void CollapseInteriorEdge(unsigned eID, unsigned* pRemovedVertex, unsigned* pKeptVertex,
                              const EdgeCollapseInfo* pInfo = nullptr);
    // Merges vErase into vKeep whether or not an edge joins them, without a link
    // test; the triangles they share go. vKeep moves to the midpoint unless it
    // is a boundary vertex.
    void CollapseVertexPair(unsigned vKeep, unsigned vErase, unsigned* pKept = nullptr, unsigned* pErased = nullptr);
    // Fills a record for the edge: the kept vertex comes first in T0's corner
    // order unless nForceKeepID names the other end, or (nothing forced) the
    // other end is fixed and it is not. Fixed: a boundary vertex or, with
    // bGroupBoundaries, a face-group boundary vertex. Corner indices of a
    // missing T1 keep the caller's values.
    void FillCollapseInfo(unsigned eID, EdgeCollapseInfo& info, bool bGroupBoundaries,
                          unsigned nForceKeepID = InvalidID) const;

    // Splits the edge at its midpoint (new vertex: mean position, auxiliary
    // values and colour, normalised sum of normals; the attributes hear
    // OnVertexInterpolated(new, {a, b}, 2)). Every triangle of the edge is cut in
    // two; the second half takes the group ids and is created at
    // pNewTriangleIDs[i] (free slots) or appended. False, changing nothing, for
    // a non-edge, a boundary edge without bAllowBoundary, or given ids that are
    // not free. A boundary split sets the new vertex's boundary flag (bit 1).
    bool SplitEdge(unsigned eID, EdgeSplitInfo* pInfo = nullptr, bool bAllowBoundary = false,
                   const unsigned* pNewTriangleIDs = nullptr);
    // The same for the edge joining two vertices; false when they are not joined.
    bool SplitEdge(unsigned vA, unsigned vB, EdgeSplitInfo* pInfo, bool bAllowBoundary,
                   const unsigned* pNewTriangleIDs = nullptr);
    bool SplitInteriorEdge(unsigned eID, EdgeSplitInfo* pInfo, const unsigned* pNewTriangleIDs = nullptr);
    bool SplitBoundaryEdge(unsigned eID, EdgeSplitInfo* pInfo, const unsigned* pNewTriangleIDs = nullptr);
    // Replaces the edge's two triangles (a, b, c) and (b, a, d) by (b, c, d) and
    // (a, d, c), keeping their ids, flags and groups. pNbrhood, when given, must
    // hold the edge's current neighbourhood; it receives tFlipped. False,
    // changing nothing, when c == d, c-d is an edge already, or the edge has no
    // consistent two-triangle neighbourhood. No geometric test.
    bool FlipEdge(unsigned eID, EdgeNbrhood* pNbrhood = nullptr);
    // Replaces the triangle by three around a new vertex at the barycentric
    // point vBary (position and auxiliary values blended, default normal), in
    // the old winding and group; created at pNewTriangleIDs[i] (free slots, the
    // poked id counts as free) or appended, their ids written to
    // pOutTriangleIDs. Returns the new vertex, InvalidID (nothing changed) for a
    // non-triangle or given ids that are not free.
    unsigned PokeTriangle(unsigned tID, const Wm4::Vector3f& vBary, const unsigned* pNewTriangleIDs = nullptr,
                          unsigned* pOutTriangleIDs = nullptr);
    // Fills the edge's vertices, its two triangles and their corners off the
    // edge. False (vOpposite untouched) for a non-edge, a boundary edge, or two
    // triangles that run the edge in the same direction.
    bool GetEdgeNbrhood(unsigned eID, EdgeNbrhood& nbrhood) const;

private:
    // Steps shared by the edits.
    void NotifyVertexInterpolated(unsigned vID, unsigned vSource0, unsigned vSource1);
    void BlendCollapsedVertex(unsigned vKeep, unsigned vErase, bool bMoveKeep);
    bool ChooseCollapseVertices(unsigned eID, const EdgeCollapseInfo* pInfo, std::vector<unsigned>& vTris,
                                unsigned& vKeep, unsigned& vErase) const;
    bool AreFreeTriangleSlots(const unsigned* pIDs, size_t nCount, unsigned tAlsoFree) const;
    unsigned CreateEditTriangle(unsigned v1, unsigned v2, unsigned v3, const unsigned* pNewTriangleIDs,
                                size_t nIndex);
    void SetEdgeMidpointVertex(unsigned vNew, unsigned a, unsigned b);
    bool DescribesEdge(unsigned eID, const EdgeNbrhood& nbrhood) const;

public:

    // ---- Id maps, compaction, copies, whole-mesh insertion and repairs ------------
    // (VFTriangleMeshCompact.cpp, VFTriangleMeshCopy.cpp,
    // VFTriangleMeshInsertMesh.cpp, VFTriangleMeshRepair.cpp; the elaborated
    // "class IDMap" declares xgm::IDMap, mesh/IDMap.h, without an include.)

    // Replaces this mesh by a copy of other. vertexMap (and *pTriangleMap when
    // given) are initialised for other's id ranges and receive other's ids ->
    // this mesh's ids. Compact: vertices and triangles are numbered 0, 1, ... in
    // the order of other's ids, and vertices without edges are dropped (mapped
    // to InvalidID). Otherwise every id is kept, free slots included, and the
    // free slots are handed out again in the same order as in other. Copied:
    // positions, normals, auxiliary values, colours, both group ids and the next
    // group id; not copied: flags and UV and scalar values (this mesh's UV sets
    // are emptied). Copying a mesh onto itself works through a temporary copy.
    virtual void CopyWithMaps(const VFTriangleMesh& other, class IDMap& vertexMap, IDMap* pTriangleMap,
                              bool bCompact);
    // CopyWithMaps with a map of its own (Dense when compacting, else Shift 0).
    virtual void Copy(const VFTriangleMesh& other, bool bCompact);
    // Copy without compaction that also keeps what Copy makes anew: every
    // edge at its id, each vertex's edges and triangles in other's order, the
    // flag words of vertices and triangles and the lent flag bits. A
    // computation run on the copy runs as on other.
    void CopyAsIs(const VFTriangleMesh& other);
    // For every vertex v of other: writes its position, normal and colour to
    // vertex map.GetOld(v) of this mesh (the map that made other from this
    // mesh). A target that is not a vertex here is reported
    // ("m_vVertices.isValid(vID)") and skipped.
    virtual void CopyMappedVerticesFrom(const VFTriangleMesh& other, const IDMap& map);
    // The same with equal ids; meshes of different vertex counts break into the
    // debugger first, then whatever has a counterpart is copied.
    virtual void CopyVerticesFrom(const VFTriangleMesh& other);
    // Inserts all of other. Vertices whose preset map gives an id take that id
    // (an existing vertex there is shared, a free id gets a new vertex); the
    // others are appended. Groups go through pGroupMap / pGroup2Map: without
    // one (or with bResetGroupMaps) a Shift map by GetNextGroupID() + 1 is used,
    // so incoming groups land above every group of this mesh, and the next group
    // id is raised above each stored group. vertexMap and *pTriangleMap receive
    // other's ids -> new ids. Always true.
    virtual bool InsertMeshAtIDs(const VFTriangleMesh& other, IDMap& vertexMap, IDMap* pTriangleMap,
                                 const IDMap* pPresetVertexMap, IDMap* pGroupMap, IDMap* pGroup2Map,
                                 bool bResetGroupMaps);
    // Appends all of other: vVertexMap is grown to other's vertex bound (entries
    // of free ids keep their value) and receives old -> new vertex ids; every
    // new triangle is put in nGroupID as given (GetNextGroupID() is not raised:
    // allocate the group first). Flags are not copied. Always true.
    virtual bool AppendMesh(const VFTriangleMesh& other, std::vector<unsigned>& vVertexMap, unsigned nGroupID);
    // Allocates room ahead for nVertices vertices and nTriangles triangles (and
    // the edges of a closed surface of that size), so that appending up to that
    // many allocates no table storage. Ids, id bounds, free slots and the ids
    // later appends receive are exactly as without the call.
    virtual void Reserve(unsigned nVertices, unsigned nTriangles);

    // Renumbers vertices, triangles and edges densely in place (ascending order
    // kept) and fills both maps with old -> new ids (InvalidID for dropped
    // ids). With bRemoveIsolatedVertices vertices without triangles are dropped.
    // Flags, groups and non-manifold bookkeeping move with their elements; UV
    // and scalar sets and the vertex attributes are not touched (renumber them
    // with vertexMap). A triangle or edge table whose only free slots lie above
    // its last element keeps them. True when any id or table bound changed.
    bool Compact(IDMap& vertexMap, IDMap& triangleMap, bool bRemoveIsolatedVertices);

    // Rewrites every position (x, y, z) as (p[i0], p[i1], p[i2]); normals stay.
    void PermuteVertexCoordinates(unsigned i0, unsigned i1, unsigned i2);

    // A new vertex (1 - t) e1 + t e2 in position, normal (normalised), auxiliary
    // values and colour; the attributes are told OnVertexAdded. Reports
    // "IsVertex(e1) && IsVertex(e2)" and gives InvalidID when an end is not a vertex.
    unsigned AppendInterpolatedVertex(unsigned e1, unsigned e2, float t);
    // Fills the gap between the boundary edges a-b and c-d with one triangle
    // (when they share a vertex) or two, in group 0, oriented against the
    // triangles along both edges. False, changing nothing, for a missing or
    // non-boundary edge, twice the same edge, or edges whose triangles run the
    // same way out of (or into) a shared vertex (no consistent fill exists).
    bool JoinBoundaryEdges(unsigned a, unsigned b, unsigned c, unsigned d);
    // Welds boundary edge c-d onto a-b: c merges into a, d into b (where they
    // differ). False, changing nothing, for a missing or non-boundary edge,
    // twice the same edge, or a pair to merge that shares a triangle.
    bool MergeBoundaryEdges(unsigned a, unsigned b, unsigned c, unsigned d);
    // Of the triangles on the same three vertices (any winding) keeps the one
    // with the lowest id; writes "Removed %d tris\n" to the debug output.
    void RemoveDuplicateTriangles();

    // Gives every fan of triangles around a boundary vertex with more than two
    // boundary edges a vertex of its own (the first fan keeps the vertex; the
    // others get copies with its position, normal and flags). Triangles joined
    // through an edge of the vertex stay in one fan. Writes a line per vertex
    // and a summary to the debug output.
    void DisconnectNonmanifoldBoundaryVertices();
    // Grows a span (a non-empty list of triangle ids in fan order) by the two
    // triangles (t0, t1) of an edge when one of them is at either end: the other
    // one (unless InvalidID) is put on that end. False when neither is at an end.
    template<class SpanList>
    static bool AddEdgeToSpan(SpanList& span, unsigned t0, unsigned t1)
    {
        if (span.front() == t0 || span.front() == t1) {
            const unsigned tOther = (span.front() == t0) ? t1 : t0;
            if (tOther != InvalidID) {
                span.push_front(tOther);
            }
            return true;
        }
        if (span.back() == t0 || span.back() == t1) {
            const unsigned tOther = (span.back() == t0) ? t1 : t0;
            if (tOther != InvalidID) {
                span.push_back(tOther);
            }
            return true;
        }
        return false;
    }
    // Removes every triangle that lies on the same three vertices as another
    // one, together with that other one.
    void RemoveCoincidentTriangles();
    // Repeatedly removes the only triangle of the lowest-id vertex that has
    // exactly one, until no vertex has one. Beware: this erodes an open sheet
    // from its corners until nothing of it is left; on a closed mesh only
    // triangles hanging on by a corner or a single edge (fins, spikes) go.
    void RemoveDanglingTriangles();

protected:
    // Whether the mesh's records may hold two triangles on the same three
    // vertices (Store writes them, Restore reads them): not for a surface; a
    // UV layer does, where two faces name the same three texture corners.
    virtual bool KeepsTwinTriangles() const { return false; }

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

    // Empties a vertex's incidence lists (the chains go back to the list pool).
    void ReleaseVertexData(unsigned vID);
    // The adjacency record of a vertex that is being set up or moved; the
    // table grows to hold vID, with empty records.
    VertexData& VertexDataRecord(unsigned vID);

    // Steps of the in-place compaction (VFTriangleMeshCompact.cpp), shared with
    // meshes that place their triangles their own way. Old -> new tables hold
    // InvalidID for a dropped id; new ids keep the order of the old ones.
    struct CompactionIDs
    {
        std::vector<unsigned> vVertexOldToNew;
        std::vector<unsigned> vVertexNewToOld;
        std::vector<unsigned> vEdgeOldToNew;
        std::vector<unsigned> vEdgeNewToOld;
        std::vector<unsigned> vTriangleOldToNew;  // filled by the caller
        unsigned nTriangleBound = 0;              // above every new triangle id
    };
    // Numbers the live vertices (with bDropIsolated only those with triangles)
    // and all edges densely.
    void NumberVerticesAndEdges(bool bDropIsolated, CompactionIDs& ids) const;
    // Gives the records of dropped vertices back to the pools, moves every kept
    // vertex down to its new id and renumbers its incidence lists;
    // pfnCheckEdgeID reports a new edge id that did not map. True when a vertex moved.
    bool MoveVerticesDown(const CompactionIDs& ids, void (*pfnCheckEdgeID)(const uint32_t* pID, unsigned eMaxID));
    // The side tables of vertex and triangle values (colours, auxiliary
    // floats; flags, groups), all of one kind at once: dropping the values of
    // ids n and beyond, or renumbering them as Compact's triangle map does.
    void TruncateVertexSideTables(size_t n);
    void TruncateTriangleSideTables(size_t n);
    void RemapTriangleSideTables(const std::vector<unsigned>& vOldToNew, size_t nBound);
    // Moves every edge down to its new id with its ends and triangle slots
    // renumbered, and rekeys the non-manifold bookkeeping (entries of edges that
    // are gone drop out). True when an edge moved.
    bool MoveEdgesDown(const CompactionIDs& ids);

    ListPool<uint32_t> m_ListPool;
    // Adjacency records by vertex id. Records of free slots and ids beyond the
    // table are empty.
    dvector<VertexData> m_vVertexData;
    // The memory estimate counts adjacency records as a pool would hand them
    // out: records handed out since Clear (free ones included), the most ever
    // handed out (a pool keeps its blocks), and records given back.
    size_t m_nRecordsHandedOut = 0;
    size_t m_nRecordsHighWater = 0;
    size_t m_nRecordsFree = 0;
    VertexTable m_vVertices;
    // By vertex id: colour (white until set) and the two auxiliary floats
    // ((0, 0) until set). Ids beyond a table read as its default.
    LazyTable<Wm4::Vector4f> m_VertexColors{Wm4::Vector4f(1.0f, 1.0f, 1.0f, 1.0f)};
    LazyTable<Wm4::Vector2f> m_VertexAux{Wm4::Vector2f(0.0f, 0.0f)};
    std::vector<VertexAttribute*> m_vVertexAttributes;
    bool m_bInMultipleVertexInsert;
    TriangleTable m_vTriangles;
    // Flag word (0 until a bit is set), group (0 until set) and secondary
    // group (InvalidID until set) by triangle id.
    LazyTable<uint32_t> m_TriangleFlags{0u};
    LazyTable<unsigned> m_TriangleGroups{0u};
    LazyTable<unsigned> m_TriangleGroups2{InvalidID};
    bool m_bInMultipleTriangleInsert;
    unsigned m_nNextGroupID;
    uint32_t m_nVertexFlagBits;
    uint32_t m_nTriangleFlagBits;
    EdgeTable m_vEdges;
    std::set<unsigned> m_NonManifoldEdges;
    std::map<unsigned, std::vector<unsigned>> m_NonManifoldEdgeTris;

private:
    // InsertVertex with the colour the new vertex takes (a copy gives the
    // source's, so that copying an uncoloured mesh allocates no colours).
    bool InsertVertexWithColor(unsigned vID, const Wm4::Vector3f& vPosition, const Wm4::Vector3f& vNormal,
                               const Wm4::Vector4f& vColor);
    // Gives a new vertex its adjacency record and tells the attributes.
    void SetUpNewVertex(unsigned vID);
    // Appends the triangle's adjacency (counts, lists, edges) once its slot is
    // filled; its corners are three distinct live vertices, checked by the caller.
    void ConnectTriangle(unsigned tID, unsigned v1, unsigned v2, unsigned v3);
    // The edge from nOwner to nOther in nOwner's edge list, or InvalidID.
    unsigned FindEdgeInList(const InlineIDList& vEdges, unsigned nOwner, unsigned nOther) const;
    // AddTriangleToEdge for ends a < b given with their adjacency records (null
    // for an end that is not a live vertex).
    unsigned AddTriangleToEdge(unsigned tID, unsigned a, unsigned b, VertexData* pDataA, VertexData* pDataB);
    // InsertTriangle and InsertTriangleAllowingTwins.
    bool InsertTriangleAt(unsigned tID, unsigned v1, unsigned v2, unsigned v3, bool bRefuseTwin);
    // The next id of a vertex list walk: inline entries here, the chain in
    // NextInChain.
    unsigned NextInList(const InlineIDList& list, VtxNbrIterator& v) const
    {
        if (v.nPosition - 1u < 7u) {
            const uint32_t nIndex = v.nPosition - 1;
            if (nIndex < list.nCount) {
                ++v.nPosition;
                return list.values[nIndex];
            }
            v.nPosition = 0;
            return InvalidID;
        }
        if (v.nPosition == 0) {
            return InvalidID;
        }
        // The walk's state goes to the chain step by value, so that it never
        // has its address taken and can stay in registers along a walk.
        const ChainStep step = NextInChain(list, v.nPosition, v.pNode);
        v.nPosition = step.nPosition;
        v.pNode = step.pNode;
        return step.nID;
    }
    struct ChainStep
    {
        unsigned nID;
        unsigned nPosition;
        const void* pNode;
    };
    // The chain part of NextInList: from the chain's head at position 8, else
    // from pNode.
    static ChainStep NextInChain(const InlineIDList& list, unsigned nPosition, const void* pNode);
    // The third and later triangles of a non-manifold edge, or null.
    const std::vector<unsigned>* ExtraEdgeTriangles(unsigned eID) const;
    // The vertex's adjacency record; an empty one for a slot that holds none
    // (a removed vertex), so unchecked reads of a dead id see no neighbours.
    const VertexData* GetData(unsigned vID) const
    {
        return vID < m_vVertexData.size() ? &m_vVertexData[vID] : &s_EmptyData;
    }

    static const VertexData s_EmptyData;
};

}  // namespace xgm
