// In-place compaction of VFTriangleMesh: vertices, triangles and edges are
// renumbered densely, keeping their relative order.
//
// New ids are handed out in ascending order of old ids, so no element ever
// moves up: walking the new ids upwards, the slot an element moves into has
// either been vacated already or was free, and the slot it comes from is read
// before anything is written there. Each kind is therefore moved in a single
// ascending pass, and only the id tables of the three kinds are allocated.

#include "mesh/core/VFTriangleMesh.h"

#include <utility>

#include "base/DebugAssert.h"
#include "mesh/core/IDMap.h"

namespace xgm {

namespace {

// The new id of nOld in an old -> new table; InvalidID beyond the table.
unsigned NewID(const std::vector<unsigned>& vOldToNew, unsigned nOld)
{
    return nOld < vOldToNew.size() ? vOldToNew[nOld] : IMesh::InvalidID;
}

// Numbers the live slots that bKeep accepts densely, in ascending order of
// their ids, whatever mode the caller's maps are in (a caller map in Shift
// mode, or with pass-through set, must not steer the moves).
template<class Table, class Keep>
void Number(const Table& vSlots, Keep bKeep, std::vector<unsigned>& vOldToNew,
            std::vector<unsigned>& vNewToOld)
{
    vOldToNew.assign(vSlots.size(), IMesh::InvalidID);
    vNewToOld.clear();
    vNewToOld.reserve(vSlots.count());
    for (unsigned nOld : vSlots) {
        if (bKeep(nOld)) {
            vOldToNew[nOld] = static_cast<unsigned>(vNewToOld.size());
            vNewToOld.push_back(nOld);
        }
    }
}

// Replaces every id of the list, inline part and overflow chain, by its new id.
template<class F>
void RemapList(InlineIDList& list, F remap)
{
    const uint32_t nInline = list.nCount < InlineIDList::InlineCapacity ? list.nCount : InlineIDList::InlineCapacity;
    for (uint32_t i = 0; i < nInline; ++i) {
        remap(&list.values[i]);
    }
    for (InlineIDList::Pool::Entry* pEntry = list.ChainHead(); pEntry != nullptr; pEntry = list.ChainNext(pEntry)) {
        remap(&pEntry->value);
    }
}

void CheckEdgeID(const uint32_t* iter, unsigned eMaxID)
{
    lgASSERT(*iter != IMesh::InvalidID);
    lgASSERT(*iter < eMaxID);
}

}  // namespace

void VFTriangleMesh::NumberVerticesAndEdges(bool bDropIsolated, CompactionIDs& ids) const
{
    Number(
        m_vVertices, [&](unsigned vID) { return !bDropIsolated || GetData(vID)->vTris.size() > 0; },
        ids.vVertexOldToNew, ids.vVertexNewToOld);
    Number(m_vEdges, [](unsigned) { return true; }, ids.vEdgeOldToNew, ids.vEdgeNewToOld);
}

bool VFTriangleMesh::MoveVerticesDown(const CompactionIDs& ids,
                                      void (*pfnCheckEdgeID)(const uint32_t* pID, unsigned eMaxID))
{
    const unsigned vMax = GetMaxVertexID();
    const unsigned vMaxID = static_cast<unsigned>(ids.vVertexNewToOld.size());
    const unsigned tMaxID = ids.nTriangleBound;
    const unsigned eMaxID = static_cast<unsigned>(ids.vEdgeNewToOld.size());

    // Dropped vertices give their lists back. Only a live slot has lists: the
    // records of free slots are empty.
    for (unsigned vID = 0; vID < vMax; ++vID) {
        if (!m_vVertices.isValid(vID) || ids.vVertexOldToNew[vID] != InvalidID) {
            continue;
        }
        ReleaseVertexData(vID);
    }

    // One ascending pass: the slot a vertex moves into was free or has been
    // vacated already. Every kept vertex's incidence lists take the new ids.
    bool bVerticesMoved = false;
    for (unsigned i = 0; i < vMaxID; ++i) {
        const unsigned v = ids.vVertexNewToOld[i];
        if (v != i) {
            const Vertex& from = m_vVertices[v];
            Vertex& to = m_vVertices[i];
            to.vPosition = from.vPosition;
            to.vNormal = from.vNormal;
            to.nFlags = from.nFlags;
            m_VertexAux.Set(i, m_VertexAux.Get(v));
            m_VertexColors.Set(i, m_VertexColors.Get(v));
            // The lists move with the vertex (their chains with them); the old
            // record is left empty.
            if (v < m_vVertexData.size()) {
                VertexDataRecord(i) = m_vVertexData[v];
                m_vVertexData[v].vTris.Reset();
                m_vVertexData[v].vEdges.Reset();
            } else if (i < m_vVertexData.size()) {
                m_vVertexData[i].vTris.Reset();
                m_vVertexData[i].vEdges.Reset();
            }
        }
        if (i < m_vVertexData.size()) {
            VertexData* pData = &m_vVertexData[i];
            RemapList(pData->vTris, [&](uint32_t* iter) {
                *iter = NewID(ids.vTriangleOldToNew, *iter);
                lgASSERT(*iter != IMesh::InvalidID);
                lgASSERT(*iter < tMaxID);
            });
            RemapList(pData->vEdges, [&](uint32_t* iter) {
                *iter = NewID(ids.vEdgeOldToNew, *iter);
                pfnCheckEdgeID(iter, eMaxID);
            });
        }
        if (v != i) {
            m_vVertices.setRefCount(i, m_vVertices.slotState(v));
            m_vVertices.setRefCount(v, 0);
            bVerticesMoved = true;
        }
    }
    TruncateVertexSideTables(vMaxID);
    return bVerticesMoved;
}

bool VFTriangleMesh::MoveEdgesDown(const CompactionIDs& ids)
{
    // Both ends and both triangle slots always take their new ids.
    const unsigned eMaxID = static_cast<unsigned>(ids.vEdgeNewToOld.size());
    bool bEdgesMoved = false;
    for (unsigned i = 0; i < eMaxID; ++i) {
        const unsigned e = ids.vEdgeNewToOld[i];
        const Edge from = m_vEdges[e];
        Edge& to = m_vEdges[i];
        for (int k = 0; k < 2; ++k) {
            to.nVertices[k] = NewID(ids.vVertexOldToNew, from.nVertices[k]);
            to.nTriangles[k] = NewID(ids.vTriangleOldToNew, from.nTriangles[k]);
        }
        if (e != i) {
            m_vEdges.setRefCount(i, m_vEdges.slotState(e));
            m_vEdges.setRefCount(e, 0);
            bEdgesMoved = true;
        }
    }

    // Non-manifold bookkeeping, rekeyed. Entries of edges that are gone (left
    // by Clear, which keeps the side map) are dropped on the way.
    std::set<unsigned> nonManifold;
    std::map<unsigned, std::vector<unsigned>> extraTris;
    for (unsigned eID : m_NonManifoldEdges) {
        const unsigned eNew = NewID(ids.vEdgeOldToNew, eID);
        auto found = m_NonManifoldEdgeTris.find(eID);
        if (eNew == InvalidID || found == m_NonManifoldEdgeTris.end() || found->second.empty()) {
            continue;
        }
        std::vector<unsigned>& vExtra = extraTris[eNew];
        vExtra.reserve(found->second.size());
        for (unsigned tID : found->second) {
            vExtra.push_back(NewID(ids.vTriangleOldToNew, tID));
        }
        nonManifold.insert(nonManifold.end(), eNew);
    }
    m_NonManifoldEdges.swap(nonManifold);
    m_NonManifoldEdgeTris.swap(extraTris);
    return bEdgesMoved;
}

bool VFTriangleMesh::Compact(IDMap& vertexMap, IDMap& triangleMap, bool bRemoveIsolatedVertices)
{
    const unsigned vMax = GetMaxVertexID();
    const unsigned tMax = GetMaxTriangleID();
    const unsigned eMax = GetMaxEdgeID();

    CompactionIDs ids;
    NumberVerticesAndEdges(bRemoveIsolatedVertices, ids);
    std::vector<unsigned> vTriangleNewToOld;
    Number(m_vTriangles, [](unsigned) { return true; }, ids.vTriangleOldToNew, vTriangleNewToOld);
    const unsigned vMaxID = static_cast<unsigned>(ids.vVertexNewToOld.size());
    const unsigned tMaxID = static_cast<unsigned>(vTriangleNewToOld.size());
    const unsigned eMaxID = static_cast<unsigned>(ids.vEdgeNewToOld.size());
    ids.nTriangleBound = tMaxID;

    vertexMap.Initialize(vMax, vMax);
    triangleMap.Initialize(tMax, tMax);
    for (unsigned i = 0; i < vMaxID; ++i) {
        vertexMap.SetMapping(ids.vVertexNewToOld[i], i);
    }
    for (unsigned i = 0; i < tMaxID; ++i) {
        triangleMap.SetMapping(vTriangleNewToOld[i], i);
    }

    const bool bVerticesMoved = MoveVerticesDown(ids, CheckEdgeID);

    // Triangles.
    auto NewVertex = [&](unsigned vOld) {
        const unsigned vNewID = NewID(ids.vVertexOldToNew, vOld);
        lgASSERT(vNewID != IMesh::InvalidID);
        lgASSERT(vNewID < vMaxID);
        return vNewID;
    };
    bool bTrianglesMoved = false;
    for (unsigned i = 0; i < tMaxID; ++i) {
        const unsigned t = vTriangleNewToOld[i];
        const Triangle from = m_vTriangles[t];
        Triangle& to = m_vTriangles[i];
        for (int j = 0; j < 3; ++j) {
            to.nVertices[j] = NewVertex(from.nVertices[j]);
        }
        if (t != i) {
            m_TriangleFlags.Set(i, m_TriangleFlags.Get(t));
            m_TriangleGroups.Set(i, m_TriangleGroups.Get(t));
            m_TriangleGroups2.Set(i, m_TriangleGroups2.Get(t));
            m_vTriangles.setRefCount(i, m_vTriangles.slotState(t));
            m_vTriangles.setRefCount(t, 0);
            bTrianglesMoved = true;
        }
    }

    const bool bEdgesMoved = MoveEdgesDown(ids);

    // Cut the tables. Every slot below the new bounds now holds an element, so
    // the free list is emptied; a triangle or edge table that did not move keeps
    // its free slots above the last element.
    if (vMaxID != vMax) {
        m_vVertices.resize(vMaxID, true);
    }
    if (bTrianglesMoved) {
        m_vTriangles.resize(tMaxID, true);
    }
    TruncateTriangleSideTables(tMaxID);
    if (bEdgesMoved) {
        m_vEdges.resize(eMaxID, true);
    }

    return vMaxID != vMax || tMaxID != tMax || eMaxID != eMax || bVerticesMoved || bTrianglesMoved || bEdgesMoved;
}

bool VFTriangleMesh::TrimFreeVertexIDs(unsigned nBound)
{
    const unsigned nMax = m_vVertices.size();
    if (nBound >= nMax) {
        return nBound == nMax;
    }
    for (unsigned vID = nBound; vID < nMax; ++vID) {
        if (m_vVertices.isValid(vID)) {
            return false;
        }
    }
    m_vVertices.resize(nBound, false);
    m_vVertices.rebuildFreeList();
    TruncateVertexSideTables(nBound);
    return true;
}

bool VFTriangleMesh::TrimFreeTriangleIDs(unsigned nBound)
{
    const unsigned nMax = m_vTriangles.size();
    if (nBound >= nMax) {
        return nBound == nMax;
    }
    for (unsigned tID = nBound; tID < nMax; ++tID) {
        if (m_vTriangles.isValid(tID)) {
            return false;
        }
    }
    m_vTriangles.resize(nBound, false);
    m_vTriangles.rebuildFreeList();
    TruncateTriangleSideTables(nBound);
    return true;
}

void VFTriangleMesh::TruncateVertexSideTables(size_t n)
{
    m_VertexAux.Truncate(n);
    m_VertexColors.Truncate(n);
}

void VFTriangleMesh::TruncateTriangleSideTables(size_t n)
{
    m_TriangleFlags.Truncate(n);
    m_TriangleGroups.Truncate(n);
    m_TriangleGroups2.Truncate(n);
}

void VFTriangleMesh::RemapTriangleSideTables(const std::vector<unsigned>& vOldToNew, size_t nBound)
{
    m_TriangleFlags.Remap(vOldToNew, nBound);
    m_TriangleGroups.Remap(vOldToNew, nBound);
    m_TriangleGroups2.Remap(vOldToNew, nBound);
}

}  // namespace xgm
