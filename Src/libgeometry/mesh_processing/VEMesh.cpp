/*
 * Keeps directed edges in a map keyed by their ordered vertex pair, and vertices in a map that
 * holds just those with an edge. Adding an edge creates missing vertices and links the edge both
 * ways with the one already there; deleting undoes those links and drops vertices left bare.
 * Records are made and freed by the two sources, while the maps only point to them.
 */
#include "mesh_processing/VEMesh.h"

#include "base/DebugAssert.h"

namespace xgm {

VEMesh::VEMesh(std::shared_ptr<VertexSource> pVertexSource, std::shared_ptr<EdgeSource> pEdgeSource)
    : m_pVertexSource(pVertexSource != nullptr ? std::move(pVertexSource)
                                               : std::make_shared<BasicVertexSource>()),
      m_pEdgeSource(pEdgeSource != nullptr ? std::move(pEdgeSource) : std::make_shared<BasicEdgeSource>())
{
}

VEMesh::~VEMesh()
{
    for (auto& entry : m_kVertexMap) {
        m_pVertexSource->FreeVertex(entry.second);
    }
    for (auto& entry : m_kEdgeMap) {
        m_pEdgeSource->FreeEdge(entry.second);
    }
    m_kVertexMap.clear();
    m_kEdgeMap.clear();
}

VEMesh::Edge* VEMesh::AddEdge(int u, int w)
{
    // The key is ordered, so 1 -> 2 and 2 -> 1 are two different edges.
    const std::pair<int, int> key(u, w);
    if (m_kEdgeMap.find(key) != m_kEdgeMap.end()) {
        return nullptr;
    }
    Edge* pEdge = m_pEdgeSource->NewEdge(u, w);
    m_kEdgeMap[key] = pEdge;
    for (int i = 0; i < 2; ++i) {
        const int x = pEdge->V[i];
        auto it = m_kVertexMap.find(x);
        if (it == m_kVertexMap.end()) {
            Vertex* pVertex = m_pVertexSource->NewVertex(x);
            m_kVertexMap[x] = pVertex;
            pVertex->E[0] = pEdge;
            continue;
        }
        Vertex* pVertex = it->second;
        if (pVertex->E[1] != nullptr) {
            return nullptr;
        }
        // The earlier edge stays in slot 0 and the new one takes slot 1. After 1 -> 2, adding 2 ->
        // 3 meets vertex 2 as the end V[1] of the first edge, so that edge's E[1] becomes 2 -> 3
        // and the new edge's E[0] becomes 1 -> 2.
        pVertex->E[1] = pEdge;
        Edge* pFirst = pVertex->E[0];
        if (pFirst != nullptr) {
            if (pFirst->V[0] == x) {
                pFirst->E[0] = pEdge;
            } else if (pFirst->V[1] == x) {
                pFirst->E[1] = pEdge;
            }
        }
        pEdge->E[i] = pFirst;
    }
    return pEdge;
}

bool VEMesh::DeleteEdge(int u, int w)
{
    auto itEdge = m_kEdgeMap.find(std::pair<int, int>(u, w));
    if (itEdge == m_kEdgeMap.end()) {
        return false;
    }
    Edge* pEdge = itEdge->second;
    for (int i = 0; i < 2; ++i) {
        auto itVertex = m_kVertexMap.find(pEdge->V[i]);
        if (itVertex == m_kVertexMap.end()) {
            lgASSERT(false);
            return false;
        }
        Vertex* pVertex = itVertex->second;
        if (pVertex->E[0] == pEdge) {
            // The surviving edge moves down to slot 0, so an empty slot 0 means that the vertex
            // has no edge left.
            pVertex->E[0] = pVertex->E[1];
        } else if (pVertex->E[1] != pEdge) {
            lgASSERT(false);
            return false;
        }
        pVertex->E[1] = nullptr;
        if (pVertex->E[0] == nullptr) {
            m_kVertexMap.erase(itVertex);
            m_pVertexSource->FreeVertex(pVertex);
        }
        Edge* pOther = pEdge->E[i];
        if (pOther != nullptr) {
            for (int k = 0; k < 2; ++k) {
                if (pOther->E[k] == pEdge) {
                    pOther->E[k] = nullptr;
                    break;
                }
            }
        }
    }
    // The edge record is freed last because the loop above still reads its vertices and
    // neighbours.
    m_kEdgeMap.erase(itEdge);
    m_pEdgeSource->FreeEdge(pEdge);
    return true;
}

bool VEMesh::IsClosed() const
{
    for (const auto& entry : m_kVertexMap) {
        if (entry.second->E[0] == nullptr || entry.second->E[1] == nullptr) {
            return false;
        }
    }
    return true;
}

VEMesh::Vertex* BasicVertexSource::NewVertex(int v)
{
    VEMesh::Vertex* pVertex = new VEMesh::Vertex();
    pVertex->V = v;
    return pVertex;
}

void BasicVertexSource::FreeVertex(VEMesh::Vertex* pVertex)
{
    delete pVertex;
}

VEMesh::Edge* BasicEdgeSource::NewEdge(int u, int w)
{
    VEMesh::Edge* pEdge = new VEMesh::Edge();
    pEdge->V[0] = u;
    pEdge->V[1] = w;
    return pEdge;
}

void BasicEdgeSource::FreeEdge(VEMesh::Edge* pEdge)
{
    delete pEdge;
}

}  // namespace xgm
