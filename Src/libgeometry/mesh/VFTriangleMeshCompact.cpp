// In-place compaction of VFTriangleMesh: vertices, triangles and edges are
// renumbered densely, keeping their relative order.
//
// New ids are handed out in ascending order of old ids, so no element ever
// moves up: walking the new ids upwards, the slot an element moves into has
// either been vacated already or was free, and the slot it comes from is read
// before anything is written there. Each kind is therefore moved in a single
// ascending pass, and only the id tables of the three kinds are allocated.

#include "mesh/VFTriangleMesh.h"

#include <utility>

#include "base/DebugAssert.h"
#include "mesh/IDMap.h"

namespace xgm {

namespace {

// Old -> new and new -> old ids of one element kind, computed here whatever
// mode the caller's maps are in (a caller map in Shift mode, or with
// pass-through set, must not steer the moves).
struct Renumbering
{
    std::vector<unsigned> vOldToNew;
    std::vector<unsigned> vNewToOld;

    unsigned NewCount() const { return static_cast<unsigned>(vNewToOld.size()); }
    unsigned GetNew(unsigned nOld) const { return nOld < vOldToNew.size() ? vOldToNew[nOld] : IMesh::InvalidID; }
    bool Moved() const
    {
        for (unsigned i = 0; i < vNewToOld.size(); ++i) {
            if (vNewToOld[i] != i) {
                return true;
            }
        }
        return false;
    }
};

template<class T, class Keep>
Renumbering Number(const RefCountedVector<T>& vSlots, Keep bKeep)
{
    Renumbering r;
    const unsigned nMax = vSlots.size();
    r.vOldToNew.assign(nMax, IMesh::InvalidID);
    r.vNewToOld.reserve(vSlots.count());
    for (unsigned nOld : vSlots) {
        if (bKeep(nOld)) {
            r.vOldToNew[nOld] = static_cast<unsigned>(r.vNewToOld.size());
            r.vNewToOld.push_back(nOld);
        }
    }
    return r;
}

// Replaces every id of the list, inline part and overflow chain, by its new id.
template<class F>
void RemapList(InlineIDList& list, F remap)
{
    const uint32_t nInline = list.nCount < InlineIDList::InlineCapacity ? list.nCount : InlineIDList::InlineCapacity;
    for (uint32_t i = 0; i < nInline; ++i) {
        remap(&list.values[i]);
    }
    for (InlineIDList::Pool::Entry* pEntry = list.pOverflow; pEntry != nullptr; pEntry = pEntry->pNext) {
        remap(&pEntry->value);
    }
}

}  // namespace

bool VFTriangleMesh::Compact(IDMap& vertexMap, IDMap& triangleMap, bool bRemoveIsolatedVertices)
{
    const unsigned vMax = GetMaxVertexID();
    const unsigned tMax = GetMaxTriangleID();
    const unsigned eMax = GetMaxEdgeID();

    const Renumbering vertices = Number(m_vVertices, [&](unsigned vID) {
        return !bRemoveIsolatedVertices || GetData(vID)->vTris.size() > 0;
    });
    const Renumbering triangles = Number(m_vTriangles, [](unsigned) { return true; });
    const Renumbering edges = Number(m_vEdges, [](unsigned) { return true; });
    const unsigned vMaxID = vertices.NewCount();
    const unsigned tMaxID = triangles.NewCount();
    const unsigned eMaxID = edges.NewCount();

    vertexMap.Initialize(vMax, vMax);
    triangleMap.Initialize(tMax, tMax);
    for (unsigned i = 0; i < vMaxID; ++i) {
        vertexMap.SetMapping(vertices.vNewToOld[i], i);
    }
    for (unsigned i = 0; i < tMaxID; ++i) {
        triangleMap.SetMapping(triangles.vNewToOld[i], i);
    }

    // Records of dropped isolated vertices go back to the pool. Only a live slot
    // owns its record: a free slot's pointer is null (records are returned on
    // removal) or a stale leftover of a table block reused after Clear.
    auto ReleaseRecord = [&](unsigned vID) {
        Vertex& v = m_vVertices[vID];
        if (v.pData != nullptr) {
            v.pData->vTris.Clear(m_ListPool);
            v.pData->vEdges.Clear(m_ListPool);
            m_VertexDataPool.Free(v.pData);
            v.pData = nullptr;
        }
    };
    for (unsigned vID = 0; vID < vMax; ++vID) {
        if (m_vVertices.isValid(vID) && vertices.vOldToNew[vID] == InvalidID) {
            ReleaseRecord(vID);
        }
    }

    // Vertices.
    bool bVerticesMoved = false;
    for (unsigned i = 0; i < vMaxID; ++i) {
        const unsigned v = vertices.vNewToOld[i];
        if (v != i) {
            const Vertex& from = m_vVertices[v];
            Vertex& to = m_vVertices[i];
            to.vPosition = from.vPosition;
            to.vNormal = from.vNormal;
            to.vAux = from.vAux;
            to.vColor = from.vColor;
            to.pData = from.pData;
            to.nFlags = from.nFlags;
            m_vVertices[v].pData = nullptr;
        }
        VertexData* pData = m_vVertices[i].pData;
        RemapList(pData->vTris, [&](uint32_t* iter) {
            *iter = triangles.GetNew(*iter);
            lgASSERT(*iter != IMesh::InvalidID);
            lgASSERT(*iter < tMaxID);
        });
        RemapList(pData->vEdges, [&](uint32_t* iter) {
            *iter = edges.GetNew(*iter);
            lgASSERT(*iter != IMesh::InvalidID);
            lgASSERT(*iter < eMaxID);
        });
        if (v != i) {
            m_vVertices.setRefCount(i, m_vVertices.GetEntry(v).nRefCount);
            m_vVertices.setRefCount(v, 0);
            bVerticesMoved = true;
        }
    }

    // Triangles.
    auto NewVertex = [&](unsigned vOld) {
        const unsigned vNewID = vertices.GetNew(vOld);
        lgASSERT(vNewID != IMesh::InvalidID);
        lgASSERT(vNewID < vMaxID);
        return vNewID;
    };
    bool bTrianglesMoved = false;
    for (unsigned i = 0; i < tMaxID; ++i) {
        const unsigned t = triangles.vNewToOld[i];
        const Triangle from = m_vTriangles[t];
        Triangle& to = m_vTriangles[i];
        for (int j = 0; j < 3; ++j) {
            to.nVertices[j] = NewVertex(from.nVertices[j]);
        }
        if (t != i) {
            to.nFlags = from.nFlags;
            to.nGroupID = from.nGroupID;
            to.nGroupID2 = from.nGroupID2;
            m_vTriangles.setRefCount(i, m_vTriangles.GetEntry(t).nRefCount);
            m_vTriangles.setRefCount(t, 0);
            bTrianglesMoved = true;
        }
    }

    // Edges: both ends and both triangle slots always take their new ids.
    bool bEdgesMoved = false;
    for (unsigned i = 0; i < eMaxID; ++i) {
        const unsigned e = edges.vNewToOld[i];
        const Edge from = m_vEdges[e];
        Edge& to = m_vEdges[i];
        for (int k = 0; k < 2; ++k) {
            to.nVertices[k] = vertices.GetNew(from.nVertices[k]);
            to.nTriangles[k] = triangles.GetNew(from.nTriangles[k]);
        }
        if (e != i) {
            m_vEdges.setRefCount(i, m_vEdges.GetEntry(e).nRefCount);
            m_vEdges.setRefCount(e, 0);
            bEdgesMoved = true;
        }
    }

    // Non-manifold bookkeeping, rekeyed. Entries of edges that are gone (left
    // by Clear, which keeps the side map) are dropped on the way.
    std::set<unsigned> nonManifold;
    std::map<unsigned, std::vector<unsigned>> extraTris;
    for (unsigned eID : m_NonManifoldEdges) {
        const unsigned eNew = edges.GetNew(eID);
        auto found = m_NonManifoldEdgeTris.find(eID);
        if (eNew == InvalidID || found == m_NonManifoldEdgeTris.end() || found->second.empty()) {
            continue;
        }
        std::vector<unsigned>& vExtra = extraTris[eNew];
        vExtra.reserve(found->second.size());
        for (unsigned tID : found->second) {
            vExtra.push_back(triangles.GetNew(tID));
        }
        nonManifold.insert(nonManifold.end(), eNew);
    }
    m_NonManifoldEdges.swap(nonManifold);
    m_NonManifoldEdgeTris.swap(extraTris);

    // Cut the tables. Every slot below the new bounds now holds an element, so
    // the free list is emptied; a triangle or edge table that did not move keeps
    // its free slots above the last element.
    if (vMaxID != vMax) {
        m_vVertices.resize(vMaxID, true);
    }
    if (bTrianglesMoved) {
        m_vTriangles.resize(tMaxID, true);
    }
    if (bEdgesMoved) {
        m_vEdges.resize(eMaxID, true);
    }

    return vMaxID != vMax || tMaxID != tMax || eMaxID != eMax || bVerticesMoved || bTrianglesMoved || bEdgesMoved;
}

}  // namespace xgm
