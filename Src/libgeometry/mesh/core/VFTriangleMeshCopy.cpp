// Whole-mesh copies of VFTriangleMesh (id-preserving and compact), the copy
// constructor and assignment, and the transfer of vertex data between a mesh
// and a copy of it.

#include "mesh/core/VFTriangleMesh.h"

#include <algorithm>
#include <vector>

#include "base/DebugAssert.h"
#include "mesh/core/IDMap.h"

namespace xgm {

namespace {

// The free slots of a table in the order insert() hands them out. The list is
// threaded through the free slots' counts (~next, or _RCV_INVALID_REFCOUNT at
// its end); its head is the one free slot no other free slot links to. A table
// whose list cannot be followed (deferred inserts still open) gives its free
// slots in ascending order, the order a rebuilt list has.
template<class Table>
std::vector<unsigned> FreeSlotOrder(const Table& vSlots)
{
    const unsigned nBound = vSlots.size();
    std::vector<unsigned> vFree;
    for (unsigned i = 0; i < nBound; ++i) {
        if (!vSlots.isValid(i)) {
            vFree.push_back(i);
        }
    }
    if (vFree.size() < 2) {
        return vFree;
    }
    std::vector<char> bLinkedTo(nBound, 0);
    for (unsigned i : vFree) {
        const int32_t nLink = vSlots.slotState(i);
        if (nLink < 0 && ~static_cast<uint32_t>(nLink) < nBound) {
            bLinkedTo[~static_cast<uint32_t>(nLink)] = 1;
        }
    }
    std::vector<unsigned> vHeads;
    for (unsigned i : vFree) {
        if (!bLinkedTo[i]) {
            vHeads.push_back(i);
        }
    }
    if (vHeads.size() == 1) {
        std::vector<unsigned> vOrder;
        vOrder.reserve(vFree.size());
        unsigned nCur = vHeads[0];
        while (vOrder.size() < vFree.size() && nCur < nBound && !vSlots.isValid(nCur)) {
            vOrder.push_back(nCur);
            const int32_t nLink = vSlots.slotState(nCur);
            if (nLink >= 0) {
                break;
            }
            nCur = ~static_cast<uint32_t>(nLink);
        }
        if (vOrder.size() == vFree.size()) {
            return vOrder;
        }
    }
    return vFree;
}

// Gives vSlots the bound nBound and makes its free slots (exactly those listed
// in vOrder) come out of insert() in vOrder: fill them with placeholders (which
// also overwrites whatever a reused storage block left in them), empty the
// list, then free them again last-first, each removal pushing onto the list.
template<class T, class KeyField>
void ArrangeFreeSlots(RefCountedVector<T, KeyField>& vSlots, unsigned nBound, const std::vector<unsigned>& vOrder,
                      const T& placeholder)
{
    if (vSlots.size() < nBound) {
        vSlots.resize(nBound, false);
    }
    if (vOrder.empty()) {
        return;
    }
    for (unsigned i : vOrder) {
        vSlots.insertAtDeferred(placeholder, i);
    }
    vSlots.rebuildFreeList();
    for (auto it = vOrder.rbegin(); it != vOrder.rend(); ++it) {
        vSlots.remove(*it);
    }
}

}  // namespace

VFTriangleMesh::VFTriangleMesh(const VFTriangleMesh& other) : VFTriangleMesh()
{
    Copy(other, false);
    m_bInMultipleVertexInsert = false;
    m_bInMultipleTriangleInsert = false;
    m_nVertexFlagBits = 0;
    m_nTriangleFlagBits = 0;
}

VFTriangleMesh& VFTriangleMesh::operator=(const VFTriangleMesh& other)
{
    // Copy empties the target first, so a mesh assigned to itself would be lost.
    if (this != &other) {
        Copy(other, false);
    }
    return *this;
}

void VFTriangleMesh::Copy(const VFTriangleMesh& other, bool bCompact)
{
    IDMap vertexMap(bCompact ? IDMap::Dense : IDMap::Shift);
    CopyWithMaps(other, vertexMap, nullptr, bCompact);
}

void VFTriangleMesh::CopyWithMaps(const VFTriangleMesh& other, IDMap& vertexMap, IDMap* pTriangleMap, bool bCompact)
{
    if (&other == this) {
        // The copy starts by emptying this mesh: read from a copy instead.
        const VFTriangleMesh source(other);
        CopyWithMaps(source, vertexMap, pTriangleMap, bCompact);
        return;
    }

    const unsigned nMaxVertexID = other.GetMaxVertexID();
    const unsigned nMaxTriangleID = other.GetMaxTriangleID();
    vertexMap.Initialize(nMaxVertexID, nMaxVertexID);
    if (pTriangleMap != nullptr) {
        pTriangleMap->Initialize(nMaxTriangleID, nMaxTriangleID);
    }

    Clear(true);
    m_nNextGroupID = other.m_nNextGroupID;

    // The new ids are also kept here, so that the triangles below never depend
    // on what kind of map the caller handed in.
    std::vector<unsigned> vNewVertex(nMaxVertexID, InvalidID);
    for (unsigned v : other.m_vVertices) {
        const Vertex& source = other.m_vVertices[v];
        unsigned nNewID = InvalidID;
        if (bCompact) {
            if (other.GetData(v)->vEdges.size() > 0) {
                nNewID = AppendVertex(source.vPosition, &source.vNormal);
            }
        } else if (InsertVertexWithColor(v, source.vPosition, source.vNormal, other.m_VertexColors.Get(v))) {
            nNewID = v;
        }
        vertexMap.SetMapping(v, nNewID);
        if (nNewID != InvalidID) {
            vNewVertex[v] = nNewID;
            m_VertexAux.Set(nNewID, other.m_VertexAux.Get(v));
            if (bCompact) {
                SetVertexColor(nNewID, other.m_VertexColors.Get(v));
            }
        }
    }

    for (unsigned t : other.m_vTriangles) {
        const Triangle& source = other.m_vTriangles[t];
        const unsigned a = vNewVertex[source.nVertices[0]];
        const unsigned b = vNewVertex[source.nVertices[1]];
        const unsigned c = vNewVertex[source.nVertices[2]];
        unsigned nNewID = InvalidID;
        if (bCompact) {
            nNewID = AppendTriangle(a, b, c);
        } else {
            // Not InsertTriangle: it refuses a second triangle on the same three
            // vertices, which a valid mesh may hold and the copy must keep.
            Triangle tri;
            tri.nVertices[0] = a;
            tri.nVertices[1] = b;
            tri.nVertices[2] = c;
            const bool bValid = IsVertex(a) && IsVertex(b) && IsVertex(c) && a != b && a != c && b != c;
            lgASSERT(bValid);
            if (bValid && m_vTriangles.insertAt(tri, t) == t) {
                ConnectTriangle(t, a, b, c);
                nNewID = t;
            }
        }
        if (nNewID != InvalidID) {
            SetTriangleGroup(nNewID, other.m_TriangleGroups.Get(t));
            SetTriangleSecondaryGroup(nNewID, other.m_TriangleGroups2.Get(t));
        }
        if (pTriangleMap != nullptr) {
            pTriangleMap->SetMapping(t, nNewID);
        }
    }

    if (!bCompact) {
        // Free slots above the last element too, and handed out in the
        // source's order, so that the copy's next appended vertices and
        // triangles get the same ids as the source's.
        ArrangeFreeSlots(m_vVertices, nMaxVertexID, FreeSlotOrder(other.m_vVertices), Vertex());
        // A triangle slot is in use while its first vertex id is a vertex id.
        Triangle placeholder;
        placeholder.nVertices[0] = 0;
        ArrangeFreeSlots(m_vTriangles, nMaxTriangleID, FreeSlotOrder(other.m_vTriangles), placeholder);
    }
}

void VFTriangleMesh::CopyAsIs(const VFTriangleMesh& other)
{
    if (&other == this) {
        return;
    }
    Copy(other, false);
    // The slot tables as they are (flag words, reference counts and free
    // slots included), then each vertex's lists in other's order: Copy
    // connects the triangles in id order, which numbers the edges and
    // orders the lists otherwise than the edits that made other.
    m_vVertices = other.m_vVertices;
    m_vTriangles = other.m_vTriangles;
    m_vEdges = other.m_vEdges;
    m_TriangleFlags = other.m_TriangleFlags;
    m_nVertexFlagBits = other.m_nVertexFlagBits;
    m_nTriangleFlagBits = other.m_nTriangleFlagBits;
    m_NonManifoldEdges = other.m_NonManifoldEdges;
    m_NonManifoldEdgeTris = other.m_NonManifoldEdgeTris;
    for (unsigned v : other.m_vVertices) {
        VertexData& data = m_vVertexData[v];
        data.vTris.Clear(m_ListPool);
        data.vEdges.Clear(m_ListPool);
        const VertexData* pFrom = other.GetData(v);
        pFrom->vTris.ForEach([&](uint32_t t) { data.vTris.Add(t, m_ListPool); });
        pFrom->vEdges.ForEach([&](uint32_t e) { data.vEdges.Add(e, m_ListPool); });
    }
}

void VFTriangleMesh::CopyVerticesFrom(const VFTriangleMesh& other)
{
    if (GetVertexCount() != other.GetVertexCount()) {
        lgDebugBreak();
    }
    for (unsigned v : other.m_vVertices) {
        const Vertex& source = other.m_vVertices[v];
        if (IsVertex(v)) {
            SetVertex(v, source.vPosition, &source.vNormal);
        }
        SetVertexColor(v, other.m_VertexColors.Get(v));  // reports a vertex without counterpart
    }
}

void VFTriangleMesh::CopyMappedVerticesFrom(const VFTriangleMesh& other, const IDMap& map)
{
    for (unsigned v : other.m_vVertices) {
        const Vertex& source = other.m_vVertices[v];
        const unsigned u = map.GetOld(v);
        if (IsVertex(u)) {
            SetVertex(u, source.vPosition, &source.vNormal);
        }
        SetVertexColor(u, other.m_VertexColors.Get(v));  // reports a vertex without counterpart
    }
}

void VFTriangleMesh::PermuteVertexCoordinates(unsigned i0, unsigned i1, unsigned i2)
{
    lgASSERT(i0 < 3 && i1 < 3 && i2 < 3);
    if (i0 >= 3 || i1 >= 3 || i2 >= 3) {
        return;
    }
    for (unsigned vID : m_vVertices) {
        Wm4::Vector3f& p = m_vVertices[vID].vPosition;
        p = Wm4::Vector3f(p[i0], p[i1], p[i2]);
    }
}

}  // namespace xgm
