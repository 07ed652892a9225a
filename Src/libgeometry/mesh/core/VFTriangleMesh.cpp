// Element storage, creation and removal, rewiring and orientation of
// VFTriangleMesh. The read-only queries are in VFTriangleMeshQueries.cpp, the
// groups, colours and flags in VFTriangleMeshAttributes.cpp.

#include "mesh/core/VFTriangleMesh.h"

#include <algorithm>
#include <utility>

#include "base/BitSet.h"
#include "base/DebugAssert.h"
#include "mesh/core/VertexAttribute.h"

namespace xgm {

// The block sizes (819 adjacency records and 4096 list nodes per block) follow
// from these record sizes. The vertex slot is 32 bytes (colours and auxiliary
// floats live in tables of their own); its table keeps the 910-slot blocks of
// the 72-byte slot it had when it also held them and a pointer to its
// adjacency record. Triangle and edge slots hold no count (the free-list link
// lives in the first vertex id of a free slot): 12 and 16 bytes (a triangle's
// flag word and group ids have tables of their own), in the 2340- and 3276-slot blocks of the 28-
// and 20-byte slots with a count. The memory estimate still counts the larger
// slots (see GetMemoryUsage).
static_assert(sizeof(VFTriangleMesh::VertexTable::RefEntry) == 32, "vertex slot is 32 bytes");
static_assert(sizeof(VFTriangleMesh::TriangleTable::RefEntry) == 12, "triangle slot is 12 bytes");
static_assert(sizeof(VFTriangleMesh::EdgeTable::RefEntry) == 16, "edge slot is 16 bytes");
static_assert(sizeof(VFTriangleMesh::VertexData) == 80, "adjacency record is 80 bytes");
static_assert(sizeof(ListPool<uint32_t>::Entry) == 16, "list node is 16 bytes");

namespace {

// Position of a vertex or triangle walk of IVtxIterator / ITriIterator: the
// current slot and the slot bound when the walk was made (elements appended
// during the walk are not visited).
struct SlotIteratorState
{
    unsigned nIndex;
    unsigned nEnd;
};

template<class Table>
void* MakeSlotState(const Table& vSlots, bool bBegin)
{
    SlotIteratorState* pState = new SlotIteratorState;
    pState->nEnd = vSlots.size();
    pState->nIndex = bBegin ? 0 : pState->nEnd;
    while (pState->nIndex < pState->nEnd && !vSlots.isValid(pState->nIndex)) {
        ++pState->nIndex;
    }
    return pState;
}

template<class Table>
void AdvanceSlotState(const Table& vSlots, void* pState)
{
    SlotIteratorState* pSlot = static_cast<SlotIteratorState*>(pState);
    if (pSlot->nIndex >= pSlot->nEnd) {
        return;
    }
    ++pSlot->nIndex;
    while (pSlot->nIndex < pSlot->nEnd && !vSlots.isValid(pSlot->nIndex)) {
        ++pSlot->nIndex;
    }
}

const SlotIteratorState& SlotState(const void* pState)
{
    return *static_cast<const SlotIteratorState*>(pState);
}

const Wm4::Vector3f DefaultNormal(0.0f, 0.0f, 1.0f);
constexpr uint32_t BoundaryFlag = 2u;  // vertex flag bit 1

// Block sizes of the slot tables and of the adjacency records, and the slot
// and record sizes the memory estimate counts for them.
constexpr unsigned VertexBlockSize = 910;
constexpr unsigned TriangleBlockSize = 2340;
constexpr unsigned EdgeBlockSize = 3276;
constexpr unsigned RecordBlockSize = 819;
constexpr size_t EstimatedVertexSlotBytes = 72;
constexpr size_t EstimatedTriangleSlotBytes = 28;
constexpr size_t EstimatedEdgeSlotBytes = 20;
constexpr size_t EstimatedRecordBytes = 80;
constexpr size_t BlockOverheadBytes = 24;

// A table's block term as if each of its slots took nSlotBytes.
template<class Table>
size_t NominalBlockBytes(const Table& vSlots, size_t nSlotBytes)
{
    const size_t nBlocks = vSlots.GetBlockCount();
    const size_t nSlots = (vSlots.GetBlockByteCount() - nBlocks * BlockOverheadBytes) / sizeof(typename Table::RefEntry);
    return nSlots * nSlotBytes + nBlocks * BlockOverheadBytes;
}

// Bytes of the blocks a pool with small first blocks (16, 32, ... below
// nBlockSize, then nBlockSize) holds once it has handed out nRecords records,
// at nEntryBytes a record and BlockOverheadBytes a block.
size_t PoolBlockBytes(size_t nRecords, unsigned nBlockSize, size_t nEntryBytes)
{
    size_t nBytes = 0;
    size_t nCapacity = 0;
    size_t nNext = 16;
    while (nCapacity < nRecords) {
        const size_t nBlock = nNext < nBlockSize ? nNext : nBlockSize;
        nBytes += nBlock * nEntryBytes + BlockOverheadBytes;
        nCapacity += nBlock;
        if (nNext < nBlockSize) {
            nNext *= 2;
        }
    }
    return nBytes;
}

}  // namespace

// ---- Construction --------------------------------------------------------------

const VFTriangleMesh::VertexData VFTriangleMesh::s_EmptyData{};

// Small meshes start small: the tables and pools begin with small blocks, so
// that a file of thousands of tiny objects does not take a 64 KiB block per
// table and object. The tables' blocks are not cleared when they are
// allocated: every slot is written when it is taken, and every adjacency
// record when its vertex is set up or the table grows over it.
VFTriangleMesh::VFTriangleMesh()
    : m_ListPool(BlockGrowth::FromSmall),
      m_vVertexData(RecordBlockSize, false, BlockGrowth::FromSmall, BlockInit::Uninitialised),
      m_vVertices(BlockGrowth::FromSmall, VertexBlockSize, BlockInit::Uninitialised),
      m_bInMultipleVertexInsert(false),
      m_vTriangles(BlockGrowth::FromSmall, TriangleBlockSize, BlockInit::Uninitialised),
      m_bInMultipleTriangleInsert(false),
      m_nNextGroupID(1),
      m_nVertexFlagBits(0),
      m_nTriangleFlagBits(0),
      m_vEdges(BlockGrowth::FromSmall, EdgeBlockSize, BlockInit::Uninitialised)
{
}

// Members go in reverse order: the non-manifold map and set, the edge and
// triangle tables, the attribute list (the attributes themselves stay), the
// vertex table and the two pools; then IMesh deletes the UV and scalar sets.
VFTriangleMesh::~VFTriangleMesh() = default;

void VFTriangleMesh::Clear(bool bKeepMemory)
{
    IMesh::Clear(bKeepMemory);
    m_vVertices.clear(bKeepMemory);
    m_VertexColors.Clear();
    m_VertexAux.Clear();
    m_vTriangles.clear(bKeepMemory);
    m_TriangleFlags.Clear();
    m_TriangleGroups.Clear();
    m_TriangleGroups2.Clear();
    m_vEdges.clear(bKeepMemory);
    // The list pool forgets its chains, so the records go as well; they are
    // made empty again when the table grows back.
    m_vVertexData.clear(!bKeepMemory);
    m_nRecordsHandedOut = 0;
    m_nRecordsFree = 0;
    m_ListPool.Clear();
    m_NonManifoldEdges.clear();
    m_nNextGroupID = 1;
    // m_NonManifoldEdgeTris may keep entries of edge ids that no longer exist;
    // AddTriangleToEdge drops such an entry when it creates an edge at that id.
}

// ---- Memory ----------------------------------------------------------------------

size_t VFTriangleMesh::GetMemoryUsage() const
{
    // The slot tables and the adjacency records are counted as the 72-, 28-
    // and 20-byte slots and the pool of 80-byte records they replace, block for
    // block, so the estimate does not depend on their present layout.
    const size_t nPointerBytes = sizeof(void*);
    size_t nBytes = NominalBlockBytes(m_vVertices, EstimatedVertexSlotBytes);
    nBytes += PoolBlockBytes(m_nRecordsHighWater, RecordBlockSize, EstimatedRecordBytes) + m_nRecordsFree * nPointerBytes;
    nBytes += m_ListPool.GetPool().GetBlockByteCount() + m_ListPool.GetPool().GetFreeCount() * nPointerBytes;
    nBytes += NominalBlockBytes(m_vEdges, EstimatedEdgeSlotBytes);
    nBytes += NominalBlockBytes(m_vTriangles, EstimatedTriangleSlotBytes);
    return nBytes + 529;
}

size_t VFTriangleMesh::EstimateMemoryUsage(size_t nTriangles)
{
    return nTriangles * 194;
}

// ---- Element access --------------------------------------------------------------

void VFTriangleMesh::GetVertex(unsigned vID, Wm4::Vector3d& vPosition, Wm4::Vector3d* pNormal) const
{
    const Vertex& v = m_vVertices[vID];
    vPosition[0] = v.vPosition[0];
    vPosition[1] = v.vPosition[1];
    vPosition[2] = v.vPosition[2];
    if (pNormal != nullptr) {
        (*pNormal)[0] = v.vNormal[0];
        (*pNormal)[1] = v.vNormal[1];
        (*pNormal)[2] = v.vNormal[2];
    }
}

void VFTriangleMesh::GetVertex(unsigned vID, Wm4::Vector3f& vPosition, Wm4::Vector3f* pNormal) const
{
    // Component by component: a whole vector's copy is a block copy, which
    // AddressSanitizer checks through a call of its own (7 % of the sanitized
    // boolean tests' samples went to such calls, a third of them from here,
    // the mesh's most asked accessor); the same bits either way.
    const Vertex& v = m_vVertices[vID];
    vPosition[0] = v.vPosition[0];
    vPosition[1] = v.vPosition[1];
    vPosition[2] = v.vPosition[2];
    if (pNormal != nullptr) {
        (*pNormal)[0] = v.vNormal[0];
        (*pNormal)[1] = v.vNormal[1];
        (*pNormal)[2] = v.vNormal[2];
    }
}

unsigned VFTriangleMesh::GetVertexCount() const
{
    return static_cast<unsigned>(m_vVertices.count());
}

unsigned VFTriangleMesh::GetMaxVertexID() const
{
    return m_vVertices.size();
}

bool VFTriangleMesh::IsVertex(unsigned vID) const
{
    return vID != InvalidID && m_vVertices.isValid(vID);
}

void VFTriangleMesh::GetNormal(unsigned vID, Wm4::Vector3f& vNormal) const
{
    vNormal = m_vVertices[vID].vNormal;
}

const unsigned* VFTriangleMesh::GetTriangle(unsigned tID) const
{
    return m_vTriangles[tID].nVertices;
}

void VFTriangleMesh::GetTriVertices(unsigned tID, Wm4::Vector3d vTri[3], Wm4::Vector3d* pNormals) const
{
    const Triangle& t = m_vTriangles[tID];
    for (int j = 0; j < 3; ++j) {
        GetVertex(t.nVertices[j], vTri[j], pNormals ? &pNormals[j] : nullptr);
    }
}

void VFTriangleMesh::GetTriVertices(unsigned tID, Wm4::Vector3f vTri[3], Wm4::Vector3f* pNormals) const
{
    const Triangle& t = m_vTriangles[tID];
    for (int j = 0; j < 3; ++j) {
        GetVertex(t.nVertices[j], vTri[j], pNormals ? &pNormals[j] : nullptr);
    }
}

void VFTriangleMesh::GetTriangle(unsigned tID, unsigned nVertices[3]) const
{
    const Triangle& t = m_vTriangles[tID];
    nVertices[0] = t.nVertices[0];
    nVertices[1] = t.nVertices[1];
    nVertices[2] = t.nVertices[2];
}

unsigned VFTriangleMesh::GetTriangleCount() const
{
    return static_cast<unsigned>(m_vTriangles.count());
}

unsigned VFTriangleMesh::GetMaxTriangleID() const
{
    return m_vTriangles.size();
}

bool VFTriangleMesh::IsTriangle(unsigned tID) const
{
    return tID != InvalidID && m_vTriangles.isValid(tID);
}

unsigned VFTriangleMesh::GetTriangleCount(unsigned vID) const
{
    return GetData(vID)->vTris.size();
}

void VFTriangleMesh::SetVertex(unsigned vID, const Wm4::Vector3f& vPosition, const Wm4::Vector3f* pNormal)
{
    Vertex& v = m_vVertices[vID];
    v.vPosition = vPosition;
    if (pNormal != nullptr) {
        v.vNormal = *pNormal;
    }
}

void VFTriangleMesh::SetNormal(unsigned vID, const Wm4::Vector3f& vNormal)
{
    m_vVertices[vID].vNormal = vNormal;
}

void VFTriangleMesh::GetTriVertex(unsigned tID, unsigned j, Wm4::Vector3f& vPosition) const
{
    vPosition = m_vVertices[m_vTriangles[tID].nVertices[j]].vPosition;
}

unsigned VFTriangleMesh::GetTriVertexID(unsigned tID, unsigned j) const
{
    return m_vTriangles[tID].nVertices[j];
}

void VFTriangleMesh::GetEdgeV(unsigned eID, unsigned nVertices[2]) const
{
    const Edge& e = m_vEdges[eID];
    nVertices[0] = e.nVertices[0];
    nVertices[1] = e.nVertices[1];
}

void VFTriangleMesh::GetEdgeVertices(unsigned eID, Wm4::Vector3f vPositions[2], Wm4::Vector3f* pNormals) const
{
    const Edge& e = m_vEdges[eID];
    GetVertex(e.nVertices[0], vPositions[0], pNormals ? &pNormals[0] : nullptr);
    GetVertex(e.nVertices[1], vPositions[1], pNormals ? &pNormals[1] : nullptr);
}

void VFTriangleMesh::GetEdge(unsigned eID, unsigned nVertices[2], unsigned nTriangles[2]) const
{
    const Edge& e = m_vEdges[eID];
    nVertices[0] = e.nVertices[0];
    nVertices[1] = e.nVertices[1];
    nTriangles[0] = e.nTriangles[0];
    nTriangles[1] = e.nTriangles[1];
}

unsigned VFTriangleMesh::GetEdgeCount() const
{
    return static_cast<unsigned>(m_vEdges.count());
}

unsigned VFTriangleMesh::GetEdgeCount(unsigned vID) const
{
    return GetData(vID)->vEdges.size();
}

bool VFTriangleMesh::IsEdge(unsigned eID) const
{
    return eID != InvalidID && m_vEdges.isValid(eID);
}

bool VFTriangleMesh::IsIsolatedVertex(unsigned vID) const
{
    return GetData(vID)->vEdges.size() == 0;
}

unsigned VFTriangleMesh::GetMaxEdgeID() const
{
    return m_vEdges.size();
}

void VFTriangleMesh::MarkTriangleSlots(unsigned nFirst, unsigned nLast, BitSet& validBits, BitSet& freeBits) const
{
    m_vTriangles.markSlots(nFirst, nLast, validBits, freeBits);
}

// ---- Iteration states ------------------------------------------------------------

void* VFTriangleMesh::CloneVtxIteratorState(const void* pState) const
{
    return new SlotIteratorState(SlotState(pState));
}

void* VFTriangleMesh::MakeVtxIteratorState(bool bBegin) const
{
    return MakeSlotState(m_vVertices, bBegin);
}

void VFTriangleMesh::CopyVtxIteratorState(void* pTo, const void* pFrom) const
{
    *static_cast<SlotIteratorState*>(pTo) = SlotState(pFrom);
}

void VFTriangleMesh::FreeVtxIteratorState(void* pState) const
{
    delete static_cast<SlotIteratorState*>(pState);
}

void VFTriangleMesh::AdvanceVtxIterator(void* pState) const
{
    AdvanceSlotState(m_vVertices, pState);
}

bool VFTriangleMesh::VtxIteratorsEqual(const void* pA, const void* pB) const
{
    return SlotState(pA).nIndex == SlotState(pB).nIndex;
}

unsigned VFTriangleMesh::GetVtxIteratorValue(const void* pState) const
{
    return SlotState(pState).nIndex;
}

void* VFTriangleMesh::CloneTriIteratorState(const void* pState) const
{
    return new SlotIteratorState(SlotState(pState));
}

void* VFTriangleMesh::MakeTriIteratorState(bool bBegin) const
{
    return MakeSlotState(m_vTriangles, bBegin);
}

void VFTriangleMesh::CopyTriIteratorState(void* pTo, const void* pFrom) const
{
    *static_cast<SlotIteratorState*>(pTo) = SlotState(pFrom);
}

void VFTriangleMesh::FreeTriIteratorState(void* pState) const
{
    delete static_cast<SlotIteratorState*>(pState);
}

void VFTriangleMesh::AdvanceTriIterator(void* pState) const
{
    AdvanceSlotState(m_vTriangles, pState);
}

bool VFTriangleMesh::TriIteratorsEqual(const void* pA, const void* pB) const
{
    return SlotState(pA).nIndex == SlotState(pB).nIndex;
}

unsigned VFTriangleMesh::GetTriIteratorValue(const void* pState) const
{
    return SlotState(pState).nIndex;
}

// ---- Edge lookup and adjacency upkeep ----------------------------------------------

unsigned VFTriangleMesh::FindEdge(unsigned a, unsigned b) const
{
    if (a == b) {
        lgDebugBreak();
        return InvalidID;
    }
    if (a > b) {
        std::swap(a, b);
    }
    if (!IsVertex(a) || !IsVertex(b)) {
        return InvalidID;
    }
    // Both ends list the edge, so the shorter list is enough: on a vertex that
    // many triangles share (the centre of a fan) the lookup then walks the
    // few edges of the other end instead of all of the centre's.
    const InlineIDList& vEdgesA = GetData(a)->vEdges;
    const InlineIDList& vEdgesB = GetData(b)->vEdges;
    return vEdgesB.size() < vEdgesA.size() ? FindEdgeInList(vEdgesB, b, a) : FindEdgeInList(vEdgesA, a, b);
}

unsigned VFTriangleMesh::FindEdgeInList(const InlineIDList& vEdges, unsigned nOwner, unsigned nOther) const
{
    // Every edge of the owner's list ends in the owner, so its other end is
    // the xor of both ends with the owner: one compare per edge.
    auto Joins = [&](unsigned eID) {
        const Edge& e = m_vEdges[eID];
        return (e.nVertices[0] ^ e.nVertices[1] ^ nOwner) == nOther;
    };
    const uint32_t nInline = std::min(vEdges.nCount, InlineIDList::InlineCapacity);
    for (uint32_t i = 0; i < nInline; ++i) {
        if (Joins(vEdges.values[i])) {
            return vEdges.values[i];
        }
    }
    for (const InlineIDList::Pool::Entry* pEntry = vEdges.ChainHead(); pEntry != nullptr;
         pEntry = vEdges.ChainNext(pEntry)) {
        if (Joins(pEntry->value)) {
            return pEntry->value;
        }
    }
    return InvalidID;
}

void VFTriangleMesh::AddTriangleToVertex(unsigned tID, unsigned nVertID)
{
    lgASSERT(m_vVertices.isValid(nVertID));
    if (m_vVertices.isValid(nVertID)) {
        m_vVertexData[nVertID].vTris.Add(tID, m_ListPool);
    }
}

void VFTriangleMesh::AddEdgeToVertex(unsigned eID, unsigned nVertID)
{
    lgASSERT(m_vVertices.isValid(nVertID));
    if (m_vVertices.isValid(nVertID)) {
        m_vVertexData[nVertID].vEdges.Add(eID, m_ListPool);
    }
}

void VFTriangleMesh::RemoveTriangleFromVertex(unsigned tID, unsigned nVertID)
{
    lgASSERT(m_vVertices.isValid(nVertID));
    if (m_vVertices.isValid(nVertID)) {
        m_vVertexData[nVertID].vTris.RemoveValue(tID, m_ListPool);
    }
}

void VFTriangleMesh::RemoveEdgeFromVertex(unsigned eID, unsigned nVertID)
{
    lgASSERT(m_vVertices.isValid(nVertID));
    if (m_vVertices.isValid(nVertID)) {
        m_vVertexData[nVertID].vEdges.RemoveValue(eID, m_ListPool);
    }
}

unsigned VFTriangleMesh::AddTriangleToEdge(unsigned tID, unsigned v1, unsigned v2)
{
    if (v1 == v2) {
        lgDebugBreak();
        return InvalidID;
    }
    if (v1 > v2) {
        std::swap(v1, v2);
    }
    VertexData* pData1 = m_vVertices.isValid(v1) ? &m_vVertexData[v1] : nullptr;
    VertexData* pData2 = m_vVertices.isValid(v2) ? &m_vVertexData[v2] : nullptr;
    return AddTriangleToEdge(tID, v1, v2, pData1, pData2);
}

unsigned VFTriangleMesh::AddTriangleToEdge(unsigned tID, unsigned a, unsigned b, VertexData* pDataA,
                                           VertexData* pDataB)
{
    unsigned eID = InvalidID;
    if (pDataA != nullptr && pDataB != nullptr) {
        eID = pDataB->vEdges.size() < pDataA->vEdges.size() ? FindEdgeInList(pDataB->vEdges, b, a)
                                                             : FindEdgeInList(pDataA->vEdges, a, b);
    }
    if (eID == InvalidID) {
        Edge newEdge;
        newEdge.nVertices[0] = a;
        newEdge.nVertices[1] = b;
        newEdge.nTriangles[0] = tID;
        newEdge.nTriangles[1] = InvalidID;
        eID = m_vEdges.insert(newEdge);
        lgASSERT(pDataA != nullptr && pDataB != nullptr);
        for (VertexData* pData : {pDataA, pDataB}) {
            if (pData != nullptr) {
                pData->vEdges.Add(eID, m_ListPool);
            }
        }
        // An entry left by an earlier edge with this id (Clear keeps the map).
        if (!m_NonManifoldEdges.empty()) {
            m_NonManifoldEdges.erase(eID);
        }
        if (!m_NonManifoldEdgeTris.empty()) {
            m_NonManifoldEdgeTris.erase(eID);
        }
        return eID;
    }

    lgASSERT(m_vEdges.isValid(eID));
    Edge& e = m_vEdges[eID];
    lgASSERT(e.nVertices[0] == a && e.nVertices[1] == b);
    if (e.nTriangles[1] != InvalidID) {
        // A third (or later) triangle: the one in the second slot moves to the
        // edge's extra list, in the order of displacement.
        m_NonManifoldEdges.insert(eID);
        m_NonManifoldEdgeTris[eID].push_back(e.nTriangles[1]);
    }
    e.nTriangles[1] = tID;
    return eID;
}

bool VFTriangleMesh::RemoveTriangleFromEdge(unsigned tID, unsigned eID, unsigned, unsigned)
{
    // The edge's own vertex ids are used: they are the caller's pair, ordered.
    Edge& e = m_vEdges[eID];
    if (e.nTriangles[1] == InvalidID) {
        if (e.nTriangles[0] != tID) {
            return false;
        }
        e.nTriangles[0] = InvalidID;
        RemoveEdgeFromVertex(eID, e.nVertices[0]);
        RemoveEdgeFromVertex(eID, e.nVertices[1]);
        m_vEdges.remove(eID);
        if (!m_NonManifoldEdges.empty()) {
            m_NonManifoldEdges.erase(eID);
        }
        if (!m_NonManifoldEdgeTris.empty()) {
            m_NonManifoldEdgeTris.erase(eID);
        }
        return true;
    }

    std::vector<unsigned>* pExtra = nullptr;
    if (!m_NonManifoldEdges.empty() && m_NonManifoldEdges.count(eID) != 0) {
        auto it = m_NonManifoldEdgeTris.find(eID);
        if (it != m_NonManifoldEdgeTris.end() && !it->second.empty()) {
            pExtra = &it->second;
        } else {
            m_NonManifoldEdges.erase(eID);  // set and map disagree: treat as a two-triangle edge
        }
    }

    if (pExtra == nullptr) {
        if (e.nTriangles[0] == tID) {
            e.nTriangles[0] = e.nTriangles[1];
        } else if (e.nTriangles[1] != tID) {
            return false;
        }
        e.nTriangles[1] = InvalidID;
        return true;
    }

    std::vector<unsigned>& vExtra = *pExtra;
    if (e.nTriangles[0] == tID) {
        e.nTriangles[0] = e.nTriangles[1];
        e.nTriangles[1] = vExtra.front();
        vExtra.erase(vExtra.begin());
    } else if (e.nTriangles[1] == tID) {
        e.nTriangles[1] = vExtra.front();
        vExtra.erase(vExtra.begin());
    } else {
        auto it = std::find(vExtra.begin(), vExtra.end(), tID);
        if (it == vExtra.end()) {
            return false;
        }
        vExtra.erase(it);
    }
    if (vExtra.empty()) {
        m_NonManifoldEdges.erase(eID);
        m_NonManifoldEdgeTris.erase(eID);
    }
    return true;
}

bool VFTriangleMesh::RemoveTriangleFromEdge(unsigned tID, unsigned v1, unsigned v2)
{
    const unsigned eID = FindEdge(v1, v2);
    if (IsEdge(eID)) {
        return RemoveTriangleFromEdge(tID, eID, v1, v2);
    }
    return false;
}

// ---- Vertices -----------------------------------------------------------------------

void VFTriangleMesh::SetUpNewVertex(unsigned vID)
{
    // The record of a free slot is empty (see ReleaseVertexData).
    VertexData& data = VertexDataRecord(vID);
    data.vTris.Reset();
    data.vEdges.Reset();
    if (m_nRecordsFree > 0) {
        --m_nRecordsFree;
    } else if (++m_nRecordsHandedOut > m_nRecordsHighWater) {
        m_nRecordsHighWater = m_nRecordsHandedOut;
    }
    Vertex& v = m_vVertices[vID];
    v.nFlags &= ~BoundaryFlag;
    for (VertexAttribute* pAttribute : m_vVertexAttributes) {
        pAttribute->OnVertexAdded(vID);
    }
}

unsigned VFTriangleMesh::AppendVertex(const Wm4::Vector3f& vPosition, const Wm4::Vector3f* pNormal)
{
    // Inside the bracket the free list may name slots filled meanwhile; the
    // slot table notices that and rebuilds the list before taking a slot.
    lgASSERT_STRICT(! m_bInMultipleVertexInsert);
    Vertex v;
    v.vPosition = vPosition;
    v.vNormal = pNormal ? *pNormal : DefaultNormal;
    v.nFlags = 0;
    const unsigned vID = m_vVertices.insert(v);
    m_VertexColors.Reset(vID);  // white
    m_VertexAux.Reset(vID);     // (0, 0)
    SetUpNewVertex(vID);
    return vID;
}

unsigned VFTriangleMesh::AppendVertex(unsigned vID, const VFTriangleMesh& other)
{
    const Vertex source = other.m_vVertices[vID];
    const unsigned nNewID = AppendVertex(source.vPosition, &source.vNormal);
    Vertex& v = m_vVertices[nNewID];
    v.nFlags = source.nFlags & ~BoundaryFlag;
    m_VertexAux.Set(nNewID, other.m_VertexAux.Get(vID));
    m_VertexColors.Set(nNewID, other.m_VertexColors.Get(vID));
    return nNewID;
}

bool VFTriangleMesh::InsertVertex(unsigned vID, const Wm4::Vector3f& vPosition, const Wm4::Vector3f& vNormal)
{
    return InsertVertexWithColor(vID, vPosition, vNormal, Wm4::Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
}

bool VFTriangleMesh::InsertVertexWithColor(unsigned vID, const Wm4::Vector3f& vPosition, const Wm4::Vector3f& vNormal,
                                           const Wm4::Vector4f& vColor)
{
    if (IsVertex(vID)) {
        const unsigned nTris = GetTriangleCount(vID);
        if (nTris != 0) {
            lgASSERT_STRICT(nTris == 0);
            return false;
        }
        // A vertex without triangles is in use all the same; its slot is not free.
        lgASSERT(! IsVertex(vID));
        return false;
    }
    Vertex v;
    v.vPosition = vPosition;
    v.vNormal = vNormal;
    v.nFlags = 0;
    const unsigned nNewID =
        m_bInMultipleVertexInsert ? m_vVertices.insertAtDeferred(v, vID) : m_vVertices.insertAt(v, vID);
    if (nNewID == RefCountedVector<Vertex>::InvalidIndex || nNewID != vID) {
        return false;  // an id beyond what the table can hold (InvalidID included)
    }
    m_VertexColors.Set(vID, vColor);
    m_VertexAux.Reset(vID);
    SetUpNewVertex(vID);
    return true;
}

void VFTriangleMesh::RemoveVertex(unsigned vID)
{
    if (!IsVertex(vID)) {
        return;
    }
    if (GetTriangleCount(vID) > 0) {
        // Removing the last triangle removes the vertex (and tells the attributes).
        while (IsVertex(vID) && GetTriangleCount(vID) > 0) {
            const unsigned nBefore = GetTriangleCount(vID);
            RemoveTriangle(GetData(vID)->vTris.values[0]);
            if (IsVertex(vID) && GetTriangleCount(vID) >= nBefore) {
                lgDebugBreak();  // the list names a triangle that is gone: stop
                break;
            }
        }
        if (!IsVertex(vID)) {
            return;
        }
    }
    if (m_vVertices.refCount(vID) == 1) {
        m_vVertices.remove(vID);
        ReleaseVertexData(vID);
    } else {
        lgDebugBreak();
    }
    for (VertexAttribute* pAttribute : m_vVertexAttributes) {
        pAttribute->OnVertexRemoved(vID);
    }
    lgASSERT(! m_vVertices.isValid( vID ));
}

void VFTriangleMesh::IncrementVertexRefCount(unsigned vID)
{
    lgASSERT(m_vVertices.isValid(vID));
    if (m_vVertices.isValid(vID)) {
        m_vVertices.increment(vID);
    }
}

void VFTriangleMesh::DecrementVertexRefCount(unsigned vID)
{
    lgASSERT(m_vVertices.isValid(vID));
    if (!m_vVertices.isValid(vID)) {
        return;
    }
    m_vVertices.decrement(vID);
    if (m_vVertices.refCount(vID) == 1) {
        RemoveVertex(vID);
    }
}

// ---- Triangles -----------------------------------------------------------------------

void VFTriangleMesh::ConnectTriangle(unsigned tID, unsigned v1, unsigned v2, unsigned v3)
{
    // Each corner's record is looked up once; the corners were checked.
    const unsigned v[3] = {v1, v2, v3};
    VertexData* pData[3];
    for (int k = 0; k < 3; ++k) {
        m_vVertices.increment(v[k]);
    }
    for (int k = 0; k < 3; ++k) {
        pData[k] = &m_vVertexData[v[k]];
        pData[k]->vTris.Add(tID, m_ListPool);
    }
    static const int kNext[3] = {1, 2, 0};
    for (int k = 0; k < 3; ++k) {
        const int j = kNext[k];
        if (v[k] < v[j]) {
            AddTriangleToEdge(tID, v[k], v[j], pData[k], pData[j]);
        } else {
            AddTriangleToEdge(tID, v[j], v[k], pData[j], pData[k]);
        }
    }
}

unsigned VFTriangleMesh::AppendTriangle(unsigned v1, unsigned v2, unsigned v3)
{
    return AppendTriangleInGroup(v1, v2, v3, 0, InvalidID);
}

unsigned VFTriangleMesh::AppendTriangleInGroup(unsigned v1, unsigned v2, unsigned v3, unsigned nGroupID,
                                              unsigned nGroupID2)
{
    lgASSERT(! m_bInMultipleTriangleInsert);
    // Outside data (file readers) reaches this: a dead or repeated vertex id
    // would break the adjacency, so such a triangle is refused in every build.
    const bool bValid = m_vVertices.isValid(v1) && m_vVertices.isValid(v2) && m_vVertices.isValid(v3);
    lgASSERT(m_vVertices.isValid(v1) && m_vVertices.isValid(v2) && m_vVertices.isValid(v3));
    const bool bDistinct = v1 != v2 && v1 != v3 && v2 != v3;
    lgASSERT(v1 != v2 && v1 != v3 && v2 != v3);
    if (!bValid || !bDistinct) {
        return InvalidID;
    }
    Triangle t;
    t.nVertices[0] = v1;
    t.nVertices[1] = v2;
    t.nVertices[2] = v3;
    const unsigned tID = m_vTriangles.insert(t);
    m_TriangleFlags.Reset(tID);
    m_TriangleGroups.Set(tID, nGroupID);
    m_TriangleGroups2.Set(tID, nGroupID2);
    ConnectTriangle(tID, v1, v2, v3);
    return tID;
}

bool VFTriangleMesh::InsertTriangle(unsigned tID, unsigned v1, unsigned v2, unsigned v3)
{
    return InsertTriangleAt(tID, v1, v2, v3, true);
}

bool VFTriangleMesh::InsertTriangleAllowingTwins(unsigned tID, unsigned v1, unsigned v2, unsigned v3)
{
    return InsertTriangleAt(tID, v1, v2, v3, false);
}

bool VFTriangleMesh::InsertTriangleAt(unsigned tID, unsigned v1, unsigned v2, unsigned v3, bool bRefuseTwin)
{
    if (tID == InvalidID || IsTriangle(tID)) {
        return false;
    }
    const bool bValid = m_vVertices.isValid(v1) && m_vVertices.isValid(v2) && m_vVertices.isValid(v3);
    lgASSERT(m_vVertices.isValid(v1) && m_vVertices.isValid(v2) && m_vVertices.isValid(v3));
    if (!bValid) {
        return false;
    }
    const bool bDistinct = v1 != v2 && v1 != v3 && v2 != v3;
    lgASSERT(v1 != v2 && v1 != v3 && v2 != v3);
    if (!bDistinct) {
        return false;
    }
    // Undo records re-create triangles at their ids and rely on this refusal.
    if (bRefuseTwin && FindTriangle(v1, v2, v3) != InvalidID) {
        return false;
    }
    Triangle t;
    t.nVertices[0] = v1;
    t.nVertices[1] = v2;
    t.nVertices[2] = v3;
    const unsigned tAtID = tID;
    const unsigned tNewID =
        m_bInMultipleTriangleInsert ? m_vTriangles.insertAtDeferred(t, tAtID) : m_vTriangles.insertAt(t, tAtID);
    lgASSERT(tNewID == tAtID);
    if (tNewID != tAtID) {
        return false;  // an id beyond what the table can hold; nothing was stored
    }
    m_TriangleFlags.Reset(tID);
    m_TriangleGroups.Reset(tID);
    m_TriangleGroups2.Reset(tID);
    ConnectTriangle(tID, v1, v2, v3);
    return true;
}

void VFTriangleMesh::RemoveTriangle(unsigned tID)
{
    if (!IsTriangle(tID)) {
        return;
    }
    const Triangle t = m_vTriangles[tID];
    lgASSERT(m_vVertices.isValid(t.nVertices[0]) && m_vVertices.isValid(t.nVertices[1]) &&
             m_vVertices.isValid(t.nVertices[2]));

    for (int j = 0; j < 3; ++j) {
        const unsigned vID = t.nVertices[j];
        if (m_vVertices.isValid(vID)) {
            RemoveTriangleFromVertex(tID, vID);
            m_vVertices.decrement(vID);
        }
    }
    for (int j = 0; j < 3; ++j) {
        const unsigned a = t.nVertices[j];
        const unsigned b = t.nVertices[(j + 1) % 3];
        const unsigned eID = FindEdge(a, b);
        if (IsEdge(eID)) {
            RemoveTriangleFromEdge(tID, eID, a, b);
        }
    }
    for (int j = 0; j < 3; ++j) {
        const unsigned vID = t.nVertices[j];
        if (m_vVertices.isValid(vID) && m_vVertices.refCount(vID) == 1) {
            RemoveVertex(vID);
        }
    }
    m_vTriangles.remove(tID);
}

// ---- Multiple-insert brackets -----------------------------------------------------------

void VFTriangleMesh::BeginMultipleVertexInsert()
{
    lgASSERT_STRICT(! m_bInMultipleVertexInsert);
    m_bInMultipleVertexInsert = true;
}

void VFTriangleMesh::EndMultipleVertexInsert()
{
    lgASSERT_STRICT(m_bInMultipleVertexInsert);
    m_bInMultipleVertexInsert = false;
    m_vVertices.rebuildFreeList();
}

void VFTriangleMesh::BeginMultipleTriangleInsert()
{
    lgASSERT(! m_bInMultipleTriangleInsert);
    m_bInMultipleTriangleInsert = true;
}

void VFTriangleMesh::EndMultipleTriangleInsert()
{
    lgASSERT(m_bInMultipleTriangleInsert);
    m_bInMultipleTriangleInsert = false;
    m_vTriangles.rebuildFreeList();
}

// ---- Vertex attributes -------------------------------------------------------------------

void VFTriangleMesh::AddVertexAttribute(VertexAttribute* pAttribute)
{
    if (pAttribute == nullptr) {
        return;
    }
    if (std::find(m_vVertexAttributes.begin(), m_vVertexAttributes.end(), pAttribute) == m_vVertexAttributes.end()) {
        m_vVertexAttributes.push_back(pAttribute);
    }
    pAttribute->Resize(GetMaxVertexID());
}

void VFTriangleMesh::RemoveVertexAttribute(VertexAttribute* pAttribute)
{
    const size_t nBefore = m_vVertexAttributes.size();
    m_vVertexAttributes.erase(std::remove(m_vVertexAttributes.begin(), m_vVertexAttributes.end(), pAttribute),
                              m_vVertexAttributes.end());
    const size_t nErased = nBefore - m_vVertexAttributes.size();
    lgASSERT(nErased == 1);
}

// ---- Rewiring, merge and orientation -------------------------------------------------------

bool VFTriangleMesh::SetTriangle(unsigned tID, unsigned vA, unsigned vB, unsigned vC)
{
    if (tID >= GetMaxTriangleID() || !m_vTriangles.isValid(tID)) {
        return false;
    }
    // The edits guarantee valid, distinct vertices; a violation would break the
    // adjacency, so it is refused like a missing edge.
    const bool bValid = IsVertex(vA) && IsVertex(vB) && IsVertex(vC);
    lgASSERT(IsVertex(vA) && IsVertex(vB) && IsVertex(vC));
    const bool bDistinct = vA != vB && vA != vC && vB != vC;
    lgASSERT(vA != vB && vA != vC && vB != vC);
    if (!bValid || !bDistinct) {
        return false;
    }

    Triangle& t = m_vTriangles[tID];
    const unsigned n0 = t.nVertices[0];
    const unsigned n1 = t.nVertices[1];
    const unsigned n2 = t.nVertices[2];
    const unsigned nOldEdges[3] = {FindEdge(n0, n1), FindEdge(n1, n2), FindEdge(n2, n0)};
    if (nOldEdges[0] == InvalidID || nOldEdges[1] == InvalidID || nOldEdges[2] == InvalidID) {
        return false;
    }

    // Raise the new counts first, so a vertex that is both old and new never
    // drops to zero on the way.
    m_vVertices.increment(vA);
    m_vVertices.increment(vB);
    m_vVertices.increment(vC);
    const unsigned nOld[3] = {n0, n1, n2};
    for (int j = 0; j < 3; ++j) {
        if (IsEdge(nOldEdges[j])) {
            RemoveTriangleFromEdge(tID, nOldEdges[j], nOld[j], nOld[(j + 1) % 3]);
        }
    }
    for (int j = 0; j < 3; ++j) {
        RemoveTriangleFromVertex(tID, nOld[j]);
    }
    for (int j = 0; j < 3; ++j) {
        m_vVertices.decrement(nOld[j]);
    }

    t.nVertices[0] = vA;
    t.nVertices[1] = vB;
    t.nVertices[2] = vC;
    AddTriangleToVertex(tID, vA);
    AddTriangleToVertex(tID, vB);
    AddTriangleToVertex(tID, vC);
    AddTriangleToEdge(tID, vA, vB);
    AddTriangleToEdge(tID, vB, vC);
    AddTriangleToEdge(tID, vC, vA);
    return true;
}

void VFTriangleMesh::MergeVertices(unsigned vKeep, unsigned vDiscard)
{
    lgASSERT(IsVertex(vKeep) && IsVertex(vDiscard));
    if (!IsVertex(vDiscard)) {
        lgDebugBreak();
        return;
    }
    std::vector<unsigned> vTris;
    vTris.reserve(16);
    GetData(vDiscard)->vTris.CopyTo(vTris);
    for (unsigned tID : vTris) {
        unsigned nTri[3];
        GetTriangle(tID, nTri);
        bool bReplaced = false;
        for (int j = 0; j < 3; ++j) {
            if (nTri[j] == vDiscard) {
                nTri[j] = vKeep;
                bReplaced = true;
            }
        }
        if (bReplaced) {
            SetTriangle(tID, nTri[0], nTri[1], nTri[2]);
        }
    }
    if (IsVertex(vDiscard) && GetTriangleCount(vDiscard) == 0) {
        RemoveVertex(vDiscard);
    } else {
        lgDebugBreak();
    }
}

unsigned VFTriangleMesh::FindTriangle(unsigned a, unsigned b, unsigned c) const
{
    unsigned nSorted[3] = {a, b, c};
    std::sort(nSorted, nSorted + 3);
    unsigned eID = FindEdge(a, b);
    if (eID == InvalidID) {
        return InvalidID;
    }
    auto Matches = [&](unsigned tID) {
        if (tID == InvalidID) {
            return false;
        }
        unsigned nTri[3];
        GetTriangle(tID, nTri);
        std::sort(nTri, nTri + 3);
        return nTri[0] == nSorted[0] && nTri[1] == nSorted[1] && nTri[2] == nSorted[2];
    };
    // A twin may also wait among the extra triangles of a non-manifold edge.
    // Such lists can be long (a hundred faces on one edge): the shortest of
    // the triangle's three edges is searched.
    const std::vector<unsigned>* pExtra = ExtraEdgeTriangles(eID);
    if (pExtra != nullptr) {
        for (const unsigned eOther : {FindEdge(b, c), FindEdge(c, a)}) {
            if (eOther == InvalidID) {
                return InvalidID;
            }
            const std::vector<unsigned>* pOtherExtra = ExtraEdgeTriangles(eOther);
            if (pOtherExtra == nullptr || pOtherExtra->size() < pExtra->size()) {
                eID = eOther;
                pExtra = pOtherExtra;
                if (pExtra == nullptr) {
                    break;
                }
            }
        }
    }
    const Edge& e = m_vEdges[eID];
    for (unsigned tID : e.nTriangles) {
        if (Matches(tID)) {
            return tID;
        }
    }
    if (pExtra != nullptr) {
        for (unsigned tID : *pExtra) {
            if (Matches(tID)) {
                return tID;
            }
        }
    }
    return InvalidID;
}

const std::vector<unsigned>* VFTriangleMesh::ExtraEdgeTriangles(unsigned eID) const
{
    if (!IsNonManifold(eID)) {
        return nullptr;
    }
    auto it = m_NonManifoldEdgeTris.find(eID);
    return it != m_NonManifoldEdgeTris.end() ? &it->second : nullptr;
}

unsigned VFTriangleMesh::FindTriangle(const std::vector<unsigned>& vTri) const
{
    return FindTriangle(vTri[0], vTri[1], vTri[2]);
}

int VFTriangleMesh::GetSharedEdges(unsigned t0, unsigned t1, unsigned nEdges[3]) const
{
    if (!IsTriangle(t0) || !IsTriangle(t1)) {
        return 0;
    }
    const Triangle& tri0 = m_vTriangles[t0];
    const Triangle& tri1 = m_vTriangles[t1];
    int nCount = 0;
    for (int i = 0; i < 3; ++i) {
        const unsigned a0 = tri0.nVertices[i];
        const unsigned b0 = tri0.nVertices[(i + 1) % 3];
        for (int j = 0; j < 3; ++j) {
            const unsigned a1 = tri1.nVertices[j];
            const unsigned b1 = tri1.nVertices[(j + 1) % 3];
            if ((a0 == a1 && b0 == b1) || (a0 == b1 && b0 == a1)) {
                const unsigned eID = FindEdge(a0, b0);
                lgASSERT(eID != IMesh::InvalidID);
                nEdges[nCount++] = eID;
            }
        }
    }
    return nCount;
}

void VFTriangleMesh::ReverseTriOrientation(unsigned tID)
{
    Triangle& t = m_vTriangles[tID];
    std::swap(t.nVertices[1], t.nVertices[2]);
}

void VFTriangleMesh::ReverseOrientation(bool bFlipNormals)
{
    for (unsigned tID : m_vTriangles) {
        ReverseTriOrientation(tID);
    }
    if (bFlipNormals) {
        for (unsigned vID : m_vVertices) {
            Wm4::Vector3f& n = m_vVertices[vID].vNormal;
            n = Wm4::Vector3f(-n[0], -n[1], -n[2]);
        }
    }
}

void VFTriangleMesh::ReleaseVertexData(unsigned vID)
{
    if (vID < m_vVertexData.size()) {
        VertexData& data = m_vVertexData[vID];
        data.vTris.Clear(m_ListPool);
        data.vEdges.Clear(m_ListPool);
        ++m_nRecordsFree;
    }
}

VFTriangleMesh::VertexData& VFTriangleMesh::VertexDataRecord(unsigned vID)
{
    const size_t nOld = m_vVertexData.size();
    if (vID < nOld) {
        return m_vVertexData[vID];
    }
    // Blocks kept by Clear hold stale records: empty every new one.
    if (vID == nOld) {
        VertexData& data = m_vVertexData.append();
        data.vTris.Reset();
        data.vEdges.Reset();
        return data;
    }
    m_vVertexData.resize(size_t(vID) + 1);
    for (size_t i = nOld; i <= vID; ++i) {
        m_vVertexData[i].vTris.Reset();
        m_vVertexData[i].vEdges.Reset();
    }
    return m_vVertexData[vID];
}

}  // namespace xgm
