// Triangle insertion for builders that made the vertices themselves (file
// readers building a new mesh): the adjacency upkeep of ConnectTriangle with
// each corner's record looked up once and no repeated checks of the corners.

#include "mesh/core/VFTriangleMesh.h"

#include <algorithm>

namespace xgm {

unsigned VFTriangleMesh::AppendTriangleOnCheckedVertices(unsigned v1, unsigned v2, unsigned v3)
{
    lgASSERT(! m_bInMultipleTriangleInsert);
    Triangle t;
    t.nVertices[0] = v1;
    t.nVertices[1] = v2;
    t.nVertices[2] = v3;
    t.nFlags = 0;
    t.nGroupID = 0;
    t.nGroupID2 = InvalidID;
    const unsigned tID = m_vTriangles.insert(t);

    // As ConnectTriangle: counts, triangle lists, then the edges v1-v2, v2-v3, v3-v1.
    const unsigned v[3] = {v1, v2, v3};
    VertexData* pData[3];
    for (int k = 0; k < 3; ++k) {
        m_vVertices.increment(v[k]);
    }
    for (int k = 0; k < 3; ++k) {
        pData[k] = &m_vVertexData[v[k]];
        pData[k]->vTris.Add(tID, m_ListPool);
    }
    for (int k = 0; k < 3; ++k) {
        // AddTriangleToEdge: the edge's smaller id first.
        const int kA = v[k] < v[(k + 1) % 3] ? k : (k + 1) % 3;
        const int kB = kA == k ? (k + 1) % 3 : k;
        const unsigned a = v[kA];
        const unsigned b = v[kB];
        VertexData& dataA = *pData[kA];
        VertexData& dataB = *pData[kB];

        // FindEdge: both ends list the edge, so the shorter list is enough.
        const InlineIDList& vEdges = dataB.vEdges.size() < dataA.vEdges.size() ? dataB.vEdges : dataA.vEdges;
        auto Joins = [&](unsigned eID) {
            const Edge& e = m_vEdges[eID];
            return (e.nVertices[0] == a && e.nVertices[1] == b) || (e.nVertices[0] == b && e.nVertices[1] == a);
        };
        unsigned eID = InvalidID;
        const uint32_t nInline = std::min(vEdges.nCount, InlineIDList::InlineCapacity);
        for (uint32_t i = 0; i < nInline && eID == InvalidID; ++i) {
            if (Joins(vEdges.values[i])) {
                eID = vEdges.values[i];
            }
        }
        for (const InlineIDList::Pool::Entry* pEntry = vEdges.ChainHead(); pEntry != nullptr && eID == InvalidID;
             pEntry = vEdges.ChainNext(pEntry)) {
            if (Joins(pEntry->value)) {
                eID = pEntry->value;
            }
        }

        if (eID == InvalidID) {
            Edge newEdge;
            newEdge.nVertices[0] = a;
            newEdge.nVertices[1] = b;
            newEdge.nTriangles[0] = tID;
            newEdge.nTriangles[1] = InvalidID;
            eID = m_vEdges.insert(newEdge);
            dataA.vEdges.Add(eID, m_ListPool);
            dataB.vEdges.Add(eID, m_ListPool);
            // An entry left by an earlier edge with this id (Clear keeps the map).
            if (!m_NonManifoldEdges.empty()) {
                m_NonManifoldEdges.erase(eID);
            }
            if (!m_NonManifoldEdgeTris.empty()) {
                m_NonManifoldEdgeTris.erase(eID);
            }
            continue;
        }
        Edge& e = m_vEdges[eID];
        if (e.nTriangles[1] != InvalidID) {
            // A third (or later) triangle: the one in the second slot moves to
            // the edge's extra list, in the order of displacement.
            m_NonManifoldEdges.insert(eID);
            m_NonManifoldEdgeTris[eID].push_back(e.nTriangles[1]);
        }
        e.nTriangles[1] = tID;
    }
    return tID;
}

}  // namespace xgm
