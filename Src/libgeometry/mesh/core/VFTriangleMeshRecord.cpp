// The stored form of VFTriangleMesh: one record in a BinarySerializer buffer
// that keeps element ids as they are, holes included, so that everything keyed
// by vertex or triangle id stays valid across a save and a restore. Edges and
// adjacency are not stored; the triangle insertions rebuild them.
//
// Record written ("VFMesh 1.3"); little-endian, no padding:
//   string "VFMesh 1.3"             uint32 11, the ten characters, NUL
//   uint32 x 6                      vertex bound, vertex count, triangle bound,
//                                   triangle count, 56, 24 (the chunk sizes)
//   per vertex, ascending id        uint32 56, VertexChunk
//   per triangle, ascending id      uint32 24, TriangleChunk
// Older records, read only; header without the chunk sizes, records without
// length prefixes:
//   "VFMesh 1.0"  vertex {id, position, normal, aux, flags} (40 bytes),
//                 triangle {id, three vertex ids} (16 bytes)
//   "VFMesh 1.1"  vertex {id, position, normal, aux, colour, flags} (56 bytes)
//   "VFMesh 1.2"  as 1.1, triangle with the group id after the vertices (20 bytes)
// Values a version lacks take defaults: colour (1, 1, 1, 1), group 0,
// secondary group InvalidID.
//
// Restore reads outside data. It walks the whole record once without touching
// the mesh (tag, header, counts against the bytes left, block lengths, ids
// against the stored bounds and the slot bounds, the memory the slot tables
// for those ids would take against the restore memory ceiling, unique ids,
// triangle corners that are three distinct restored vertices, no two
// triangles on the same three vertices) and only then replaces the mesh: a
// refused record leaves the mesh as it was. Coordinates that are not finite
// become 0.

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "base/BinarySerializer.h"
#include "base/BitSet.h"
#include "base/DebugAssert.h"
#include "mesh/core/VFTriangleMesh.h"
#include "platform/DebugOutput.h"

namespace xgm {

namespace {

struct VertexChunk
{
    uint32_t vID;
    float vPosition[3];
    float vNormal[3];
    float vAux[2];
    float vColor[4];
    uint32_t nFlags;
};

struct TriangleChunk
{
    uint32_t tID;
    uint32_t nVertices[3];
    int32_t nGroupID;
    int32_t nGroupID2;
};

static_assert(sizeof(VertexChunk) == 56, "VertexChunk is stored as 56 bytes");
static_assert(sizeof(TriangleChunk) == 24, "TriangleChunk is stored as 24 bytes");

const char* const VersionTags[] = {"VFMesh 1.0", "VFMesh 1.1", "VFMesh 1.2", "VFMesh 1.3"};
constexpr int CurrentVersion = 4;

// A hostile record can name ids near 2^31 for a handful of elements, which
// would make the slot tables hundreds of gigabytes; a region cut from a large
// mesh names ids as high with few elements, and restores. The two differ only
// in the memory their ids claim: the restore takes what the slot tables for
// the id ranges need, up to the ceiling, whatever the number of elements.
std::atomic<uint64_t> s_nRestoreMemoryCeiling{VFTriangleMesh::DefaultRestoreMemoryCeiling};

// Where the parts of one record lie in the buffer.
struct RecordLayout
{
    int nVersion = 0;
    uint32_t nVertexBound = 0;
    uint32_t nVertexCount = 0;
    uint32_t nTriangleBound = 0;
    uint32_t nTriangleCount = 0;
    uint32_t nVertexSize = 0;    // bytes of one vertex record (version 4: the chunk, after its prefix)
    uint32_t nTriangleSize = 0;  // the same for triangles
    bool bPrefixed = false;      // version 4: every record is a length-prefixed block
    uint64_t nVertexStart = 0;   // buffer offsets
    uint64_t nTriangleStart = 0;
    uint64_t nEnd = 0;

    uint64_t VertexStride() const { return (bPrefixed ? 4 : 0) + uint64_t(nVertexSize); }
    uint64_t TriangleStride() const { return (bPrefixed ? 4 : 0) + uint64_t(nTriangleSize); }
    uint64_t VertexOffset(uint32_t k) const { return nVertexStart + k * VertexStride() + (bPrefixed ? 4 : 0); }
    uint64_t TriangleOffset(uint32_t k) const
    {
        return nTriangleStart + k * TriangleStride() + (bPrefixed ? 4 : 0);
    }
};

uint32_t LoadUInt(const unsigned char* pData, uint64_t nOffset)
{
    uint32_t nValue;
    std::memcpy(&nValue, pData + nOffset, sizeof(nValue));
    return nValue;
}

// Reads the tag and the header at nCursor. Returns null on success, else the
// reason for refusing the record.
const char* ParseHeader(const BinarySerializer& s, RecordLayout& layout)
{
    for (int k = 0; k < CurrentVersion; ++k) {
        if (s.IsNextString(VersionTags[k])) {
            layout.nVersion = k + 1;
        }
    }
    if (layout.nVersion == 0) {
        return "not a mesh record of a known version";
    }
    const unsigned char* pData = s.GetBuffer().data();
    const uint64_t nSize = s.GetSize();
    // IsNextString has checked that the whole tag block lies in the buffer.
    uint64_t nAt = uint64_t(s.GetCursor()) + 4 + LoadUInt(pData, s.GetCursor());
    const unsigned nFields = layout.nVersion == 4 ? 6 : 4;
    if (nAt + 4 * nFields > nSize) {
        return "truncated header";
    }
    uint32_t nField[6] = {0, 0, 0, 0, 0, 0};
    for (unsigned i = 0; i < nFields; ++i, nAt += 4) {
        nField[i] = LoadUInt(pData, nAt);
    }
    layout.nVertexBound = nField[0];
    layout.nVertexCount = nField[1];
    layout.nTriangleBound = nField[2];
    layout.nTriangleCount = nField[3];
    switch (layout.nVersion) {
    case 1:
        layout.nVertexSize = 40;
        layout.nTriangleSize = 16;
        break;
    case 2:
        layout.nVertexSize = 56;
        layout.nTriangleSize = 16;
        break;
    case 3:
        layout.nVertexSize = 56;
        layout.nTriangleSize = 20;
        break;
    default: {
        const uint32_t nRestoreVertexSize = nField[4];
        const uint32_t nRestoreTriSize = nField[5];
        // Shorter chunks would leave fields unread; longer ones (a later
        // writer's extra fields) are accepted and their tails ignored.
        if (!(nRestoreVertexSize >= sizeof(VertexChunk))) {
            lgASSERT(nRestoreVertexSize >= sizeof(VertexChunk));
            return "vertex chunk size below 56";
        }
        if (!(nRestoreTriSize >= sizeof(TriangleChunk))) {
            lgASSERT(nRestoreTriSize >= sizeof(TriangleChunk));
            return "triangle chunk size below 24";
        }
        layout.nVertexSize = nRestoreVertexSize;
        layout.nTriangleSize = nRestoreTriSize;
        layout.bPrefixed = true;
        break;
    }
    }
    // Counts against the bytes left (64-bit arithmetic: no count can wrap).
    layout.nVertexStart = nAt;
    layout.nTriangleStart = nAt + uint64_t(layout.nVertexCount) * layout.VertexStride();
    layout.nEnd = layout.nTriangleStart + uint64_t(layout.nTriangleCount) * layout.TriangleStride();
    if (layout.nTriangleStart > nSize || layout.nEnd > nSize) {
        return "counts exceed the bytes left in the buffer";
    }
    if (layout.nVertexCount > layout.nVertexBound || layout.nTriangleCount > layout.nTriangleBound) {
        return "element count above its id bound";
    }
    if (layout.bPrefixed) {
        for (uint32_t k = 0; k < layout.nVertexCount; ++k) {
            if (LoadUInt(pData, layout.VertexOffset(k) - 4) != layout.nVertexSize) {
                return "vertex block of the wrong length";
            }
        }
        for (uint32_t k = 0; k < layout.nTriangleCount; ++k) {
            if (LoadUInt(pData, layout.TriangleOffset(k) - 4) != layout.nTriangleSize) {
                return "triangle block of the wrong length";
            }
        }
    }
    return nullptr;
}

// Vertex record k, with defaults for what its version does not store.
VertexChunk LoadVertex(const unsigned char* pData, const RecordLayout& layout, uint32_t k)
{
    const unsigned char* p = pData + layout.VertexOffset(k);
    VertexChunk v;
    if (layout.nVersion >= 2) {
        // Versions 2 and 3 store the same fields as a chunk, unprefixed.
        std::memcpy(&v, p, sizeof(v));
        return v;
    }
    std::memcpy(&v, p, 36);  // id, position, normal, aux
    for (float& c : v.vColor) {
        c = 1.0f;
    }
    std::memcpy(&v.nFlags, p + 36, 4);
    return v;
}

TriangleChunk LoadTriangle(const unsigned char* pData, const RecordLayout& layout, uint32_t k)
{
    const unsigned char* p = pData + layout.TriangleOffset(k);
    TriangleChunk t;
    if (layout.nVersion == 4) {
        std::memcpy(&t, p, sizeof(t));
        return t;
    }
    std::memcpy(&t, p, 16);  // id, three vertex ids
    t.nGroupID = 0;
    t.nGroupID2 = static_cast<int32_t>(IMesh::InvalidID);
    if (layout.nVersion == 3) {
        std::memcpy(&t.nGroupID, p + 16, 4);
    }
    return t;
}

// The mesh refuses a triangle on the same three vertices as another, in any
// order; such a record is refused before the mesh is touched.
const char* CheckTwinTriangles(const unsigned char* pData, const RecordLayout& layout)
{
    // Twins share their smallest corner: the triangles are bucketed by it (a
    // counting sort, linear in the record) and only each bucket, the few
    // triangles around one vertex, is sorted. The corners are restored
    // vertices (checked before), so they lie below the vertex range.
    std::vector<std::array<uint32_t, 3>> vCorners;
    vCorners.reserve(layout.nTriangleCount);
    uint32_t nRange = 0;
    for (uint32_t k = 0; k < layout.nTriangleCount; ++k) {
        const TriangleChunk t = LoadTriangle(pData, layout, k);
        std::array<uint32_t, 3> corners = {t.nVertices[0], t.nVertices[1], t.nVertices[2]};
        std::sort(corners.begin(), corners.end());
        vCorners.push_back(corners);
        nRange = std::max(nRange, corners[0] + 1);
    }
    std::vector<uint32_t> vStart(static_cast<size_t>(nRange) + 1, 0);
    for (const auto& corners : vCorners) {
        ++vStart[corners[0] + 1];
    }
    for (uint32_t v = 0; v < nRange; ++v) {
        vStart[v + 1] += vStart[v];
    }
    std::vector<uint64_t> vRest(vCorners.size());
    std::vector<uint32_t> vNext(vStart.begin(), vStart.end() - 1);
    for (const auto& corners : vCorners) {
        vRest[vNext[corners[0]]++] = (static_cast<uint64_t>(corners[1]) << 32) | corners[2];
    }
    for (uint32_t v = 0; v < nRange; ++v) {
        const auto first = vRest.begin() + vStart[v], last = vRest.begin() + vStart[v + 1];
        if (last - first < 2) {
            continue;
        }
        std::sort(first, last);
        if (std::adjacent_find(first, last) != last) {
            return "triangle repeats another triangle's three vertices";
        }
    }
    return nullptr;
}

// Checks every id of the record: below its stored bound and the slot
// allowance, unique, and triangle corners three distinct restored vertices;
// unless bTwinsKept, no two triangles on the same three vertices.
const char* CheckIDs(const unsigned char* pData, const RecordLayout& layout, bool bTwinsKept)
{
    const uint64_t nSlotLimit = RefCountedVector<int>::MaxSize;  // ids stay below 0x7FFFFFFF
    uint64_t nVertexRange = 0;
    for (uint32_t k = 0; k < layout.nVertexCount; ++k) {
        const uint32_t vID = LoadUInt(pData, layout.VertexOffset(k));
        if (vID >= layout.nVertexBound || vID >= nSlotLimit) {
            return "vertex id outside the stored bound";
        }
        nVertexRange = std::max<uint64_t>(nVertexRange, uint64_t(vID) + 1);
    }
    uint64_t nTriangleRange = 0;
    for (uint32_t k = 0; k < layout.nTriangleCount; ++k) {
        const uint32_t tID = LoadUInt(pData, layout.TriangleOffset(k));
        if (tID >= layout.nTriangleBound || tID >= nSlotLimit) {
            return "triangle id outside the stored bound";
        }
        nTriangleRange = std::max<uint64_t>(nTriangleRange, uint64_t(tID) + 1);
    }
    if (VFTriangleMesh::RestoreSlotBytes(nVertexRange, nTriangleRange) > VFTriangleMesh::GetRestoreMemoryCeiling()) {
        return "ids claim more memory than the restore memory ceiling";
    }

    BitSet vertices(static_cast<size_t>(nVertexRange));
    for (uint32_t k = 0; k < layout.nVertexCount; ++k) {
        const uint32_t vID = LoadUInt(pData, layout.VertexOffset(k));
        if (vertices.Get(vID)) {
            return "vertex id stored twice";
        }
        vertices.Set(vID);
    }
    BitSet triangles(static_cast<size_t>(nTriangleRange));
    for (uint32_t k = 0; k < layout.nTriangleCount; ++k) {
        const TriangleChunk t = LoadTriangle(pData, layout, k);
        if (triangles.Get(t.tID)) {
            return "triangle id stored twice";
        }
        triangles.Set(t.tID);
        for (unsigned vID : t.nVertices) {
            if (vID >= nVertexRange || !vertices.Get(vID)) {
                return "triangle uses a vertex that is not stored";
            }
        }
        if (t.nVertices[0] == t.nVertices[1] || t.nVertices[0] == t.nVertices[2] ||
            t.nVertices[1] == t.nVertices[2]) {
            return "triangle repeats a vertex";
        }
    }
    return bTwinsKept ? nullptr : CheckTwinTriangles(pData, layout);
}

void ReportRefusal(const char* pReason)
{
    DebugPrintf("VFTriangleMesh::Restore: record refused: %s\n", pReason);
}


}  // namespace

// Two triangles on the same three vertices share all three edges: around
// each edge, two of its triangles with the same third corner are twins.
bool VFTriangleMesh::HasTwinTriangles() const
{
    const VFTriangleMesh& mesh = *this;
    std::vector<unsigned> vTris, vThird;
    for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
        vTris.clear();
        mesh.GetEdgeTriangles(*it, vTris);
        if (vTris.size() < 2) {
            continue;
        }
        unsigned e[2];
        mesh.GetEdgeV(*it, e);
        vThird.clear();
        for (unsigned tID : vTris) {
            if (tID == IMesh::InvalidID || !mesh.IsTriangle(tID)) {
                continue;
            }
            const unsigned* t = mesh.GetTriangle(tID);
            for (int j = 0; j < 3; ++j) {
                if (t[j] != e[0] && t[j] != e[1]) {
                    vThird.push_back(t[j]);
                }
            }
        }
        std::sort(vThird.begin(), vThird.end());
        if (std::adjacent_find(vThird.begin(), vThird.end()) != vThird.end()) {
            return true;
        }
    }
    return false;
}

uint64_t VFTriangleMesh::RestoreSlotBytes(uint64_t nVertexBound, uint64_t nTriangleBound)
{
    // Per vertex id its slot, colour, auxiliary pair and adjacency record, and
    // a bit per 8 ids; per triangle id its slot, flag word and both group ids.
    // A record may set colours, auxiliary values and groups (and flags may be
    // set later), so their tables count in full. (64-bit: ids below 2^31 cannot overflow.)
    const uint64_t nVertexBytes =
        nVertexBound * (sizeof(VertexTable::RefEntry) + sizeof(Wm4::Vector4f) + sizeof(Wm4::Vector2f) +
                        sizeof(VertexData)) +
        (nVertexBound + 7) / 8;
    return nVertexBytes + nTriangleBound * (sizeof(TriangleTable::RefEntry) + sizeof(uint32_t) + 2 * sizeof(unsigned));
}

uint64_t VFTriangleMesh::GetRestoreMemoryCeiling()
{
    return s_nRestoreMemoryCeiling.load(std::memory_order_relaxed);
}

void VFTriangleMesh::SetRestoreMemoryCeiling(uint64_t nBytes)
{
    s_nRestoreMemoryCeiling.store(nBytes, std::memory_order_relaxed);
}

bool VFTriangleMesh::Store(BinarySerializer& s) const
{
    const unsigned nVertCount = GetVertexCount();
    const unsigned nTriCount = GetTriangleCount();
    const std::string tag = VersionTags[CurrentVersion - 1];
    // All or nothing: a record that would pass the buffer's size limit is not begun.
    const uint64_t nBytes = 4 + (tag.size() + 1) + 6 * 4 + uint64_t(nVertCount) * (4 + sizeof(VertexChunk)) +
                            uint64_t(nTriCount) * (4 + sizeof(TriangleChunk));
    if (uint64_t(s.GetSize()) + nBytes > BinarySerializer::MaxSize) {
        DebugPrintf("VFTriangleMesh::Store: record of %llu bytes does not fit the buffer\n",
                    static_cast<unsigned long long>(nBytes));
        return false;
    }
    // Restore refuses a record with two triangles on the same three vertices:
    // written, it would not read again, so it is not begun.
    if (!KeepsTwinTriangles() && HasTwinTriangles()) {
        DebugPrintf("VFTriangleMesh::Store: not written: a triangle repeats another triangle's three vertices\n");
        return false;
    }

    bool bOK = s.WriteString(tag);
    bOK = s.WriteUInt(GetMaxVertexID()) && bOK;
    bOK = s.WriteUInt(nVertCount) && bOK;
    bOK = s.WriteUInt(GetMaxTriangleID()) && bOK;
    bOK = s.WriteUInt(nTriCount) && bOK;
    bOK = s.WriteUInt(sizeof(VertexChunk)) && bOK;
    bOK = s.WriteUInt(sizeof(TriangleChunk)) && bOK;

    unsigned nCountV = 0;
    for (unsigned vID : m_vVertices) {
        const Vertex& v = m_vVertices[vID];
        VertexChunk chunk;
        chunk.vID = vID;
        for (int k = 0; k < 3; ++k) {
            chunk.vPosition[k] = v.vPosition[k];
            chunk.vNormal[k] = v.vNormal[k];
        }
        const Wm4::Vector2f& vAux = m_VertexAux.Get(vID);
        const Wm4::Vector4f& vColor = m_VertexColors.Get(vID);
        chunk.vAux[0] = vAux[0];
        chunk.vAux[1] = vAux[1];
        for (int k = 0; k < 4; ++k) {
            chunk.vColor[k] = vColor[k];
        }
        chunk.nFlags = v.nFlags;
        bOK = s.WriteBytes(&chunk, sizeof(chunk)) && bOK;
        ++nCountV;
    }
    lgASSERT(nCountV == nVertCount);

    unsigned nCountT = 0;
    for (unsigned tID : m_vTriangles) {
        const Triangle& t = m_vTriangles[tID];
        TriangleChunk chunk;
        chunk.tID = tID;
        for (int j = 0; j < 3; ++j) {
            chunk.nVertices[j] = t.nVertices[j];
        }
        chunk.nGroupID = static_cast<int32_t>(m_TriangleGroups.Get(tID));
        chunk.nGroupID2 = static_cast<int32_t>(m_TriangleGroups2.Get(tID));
        bOK = s.WriteBytes(&chunk, sizeof(chunk)) && bOK;
        ++nCountT;
    }
    lgASSERT(nCountT == nTriCount);
    return bOK;
}

bool VFTriangleMesh::Restore(BinarySerializer& s)
{
    const uint32_t nStart = s.GetCursor();
    if (m_bInMultipleVertexInsert || m_bInMultipleTriangleInsert) {
        ReportRefusal("the mesh is inside a multiple-insert bracket");
        return false;
    }

    // Pass 1: the whole record, read-only.
    RecordLayout layout;
    const char* pRefusal = nullptr;
    try {
        pRefusal = ParseHeader(s, layout);
        if (pRefusal == nullptr) {
            pRefusal = CheckIDs(s.GetBuffer().data(), layout, KeepsTwinTriangles());
        }
    } catch (const std::bad_alloc&) {
        pRefusal = "out of memory while checking the record";
    }
    if (pRefusal != nullptr) {
        ReportRefusal(pRefusal);
        return false;
    }

    // Pass 2: replace the mesh. Pass 1 has checked everything the insertions
    // check, so only a failed allocation can stop them from here on.
    const unsigned char* pData = s.GetBuffer().data();
    bool bOK = true;
    try {
        Clear(false);
        BeginMultipleVertexInsert();
        for (uint32_t k = 0; k < layout.nVertexCount; ++k) {
            const VertexChunk chunk = LoadVertex(pData, layout, k);
            Wm4::Vector3f vPosition(chunk.vPosition[0], chunk.vPosition[1], chunk.vPosition[2]);
            for (int j = 0; j < 3; ++j) {
                // NaN and infinite coordinates alike: such a vertex would
                // poison every bound and normal it takes part in.
                if (!std::isfinite(vPosition[j])) {
                    vPosition[j] = 0.0f;
                }
            }
            Wm4::Vector3f vNormal(chunk.vNormal[0], chunk.vNormal[1], chunk.vNormal[2]);
            if (layout.nVersion < 4) {
                vNormal.Normalize();
            }
            const Wm4::Vector4f vColor(chunk.vColor[0], chunk.vColor[1], chunk.vColor[2], chunk.vColor[3]);
            const bool bInserted = InsertVertexWithColor(chunk.vID, vPosition, vNormal, vColor);
            lgASSERT(bInserted);
            if (!bInserted) {
                bOK = false;
                break;
            }
            m_VertexAux.Set(chunk.vID, Wm4::Vector2f(chunk.vAux[0], chunk.vAux[1]));
            m_vVertices[chunk.vID].nFlags = chunk.nFlags;
        }
        EndMultipleVertexInsert();

        unsigned nNextGroupID = 1;
        if (bOK) {
            BeginMultipleTriangleInsert();
            for (uint32_t k = 0; k < layout.nTriangleCount; ++k) {
                const TriangleChunk chunk = LoadTriangle(pData, layout, k);
                // Pass 1 has refused twins where the mesh does not keep them:
                // the insertion need not look for them.
                const bool bInserted = InsertTriangleAllowingTwins(chunk.tID, chunk.nVertices[0],
                                                                   chunk.nVertices[1], chunk.nVertices[2]);
                lgASSERT(bInserted);
                if (!bInserted) {
                    bOK = false;
                    break;
                }
                const unsigned nGroup = static_cast<unsigned>(chunk.nGroupID);
                m_TriangleGroups.Set(chunk.tID, nGroup);
                m_TriangleGroups2.Set(chunk.tID, static_cast<unsigned>(chunk.nGroupID2));
                // As SetTriangleGroup: InvalidID + 1 wraps to 0 and raises nothing.
                if (nGroup + 1 > nNextGroupID) {
                    nNextGroupID = nGroup + 1;
                }
            }
            EndMultipleTriangleInsert();
        }
        m_nNextGroupID = nNextGroupID;
    } catch (const BreakToDebugger&) {
        bOK = false;
    } catch (const std::bad_alloc&) {
        bOK = false;
    }

    if (!bOK) {
        m_bInMultipleVertexInsert = false;
        m_bInMultipleTriangleInsert = false;
        Clear(false);
        ReportRefusal("a stored element could not be inserted; the mesh is left empty");
        s.SetCursor(nStart);
        return false;
    }
    s.SetCursor(static_cast<uint32_t>(layout.nEnd));
    return true;
}

}  // namespace xgm
