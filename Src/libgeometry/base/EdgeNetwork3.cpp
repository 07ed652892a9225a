#include "base/EdgeNetwork3.h"

#include <algorithm>
#include <cfloat>

namespace xgm {

EdgeNetwork3::VertexHandle EdgeNetwork3::AppendVertex(const Wm4::Vector3d& vPosition, int32_t nTag, double dRadius)
{
    m_lVertices.emplace_back();
    const VertexHandle hVertex = std::prev(m_lVertices.end());
    hVertex->nID = m_nNextVertexID++;
    hVertex->nTag = nTag;
    hVertex->vPosition = vPosition;
    hVertex->dRadius = dRadius;
    return hVertex;
}

EdgeNetwork3::EdgeHandle EdgeNetwork3::AppendEdge(VertexHandle hA, VertexHandle hB, int32_t nTag)
{
    m_lEdges.emplace_back();
    const EdgeHandle hEdge = std::prev(m_lEdges.end());
    hEdge->nID = m_nNextEdgeID++;
    hEdge->nTag = nTag;
    hEdge->pV0 = hA;
    hEdge->pV1 = hB;
    hA->vEdges.push_back(hEdge);
    hB->vEdges.push_back(hEdge);
    return hEdge;
}

// Removal marks an element with id -1 before anything else, so that the calls
// it makes never start on it again, and frees it last. A vertex left without
// edges is removed by the edge removal that emptied it unless it is the one
// already being removed, whose own call frees it; a loop is taken out of its
// vertex once, and that vertex is never read after it has been freed.
void EdgeNetwork3::RemoveEdge(EdgeHandle hEdge, bool bRemoveOrphans)
{
    if (hEdge->nID == -1) {
        return;
    }
    hEdge->nID = -1;
    const VertexHandle hV0 = hEdge->pV0;
    const VertexHandle hV1 = hEdge->pV1;
    const bool bLoop = hV0 == hV1;
    const auto detach = [&](VertexHandle hVertex) {
        std::vector<EdgeHandle>& v = hVertex->vEdges;
        v.erase(std::remove(v.begin(), v.end(), hEdge), v.end());
        if (bRemoveOrphans && v.empty() && hVertex->nID != -1) {
            RemoveVertex(hVertex);
        }
    };
    detach(hV0);
    if (!bLoop) {
        detach(hV1);
    }
    m_lEdges.erase(hEdge);
}

void EdgeNetwork3::RemoveVertex(VertexHandle hVertex)
{
    if (hVertex->nID == -1) {
        return;
    }
    hVertex->nID = -1;
    // A loop is listed twice; it is removed once.
    std::vector<EdgeHandle> vEdges;
    for (const EdgeHandle& hEdge : hVertex->vEdges) {
        if (std::find(vEdges.begin(), vEdges.end(), hEdge) == vEdges.end()) {
            vEdges.push_back(hEdge);
        }
    }
    for (const EdgeHandle& hEdge : vEdges) {
        RemoveEdge(hEdge, true);
    }
    m_lVertices.erase(hVertex);
}

void EdgeNetwork3::RemoveIsolatedVertices(int32_t nTag)
{
    std::vector<VertexHandle> vIsolated;
    for (VertexHandle h = m_lVertices.begin(); h != m_lVertices.end(); ++h) {
        if (Selects(nTag, h->nTag) && h->vEdges.empty()) {
            vIsolated.push_back(h);
        }
    }
    for (const VertexHandle& h : vIsolated) {
        RemoveVertex(h);
    }
}

void EdgeNetwork3::RemoveIsolatedEdges(int32_t nTag)
{
    // The ends of a collected edge touch nothing else, so removing one
    // collected edge never frees another.
    std::vector<EdgeHandle> vIsolated;
    for (EdgeHandle h = m_lEdges.begin(); h != m_lEdges.end(); ++h) {
        if (Selects(nTag, h->nTag) && h->pV0->vEdges.size() == 1 && h->pV1->vEdges.size() == 1) {
            vIsolated.push_back(h);
        }
    }
    for (const EdgeHandle& h : vIsolated) {
        RemoveEdge(h, true);
    }
}

void EdgeNetwork3::ReconnectDanglingEnds(int32_t nTagA, int32_t nTagB, bool bRemoveUnmatched)
{
    // A loose end's old edge is dropped after the walk. The other end of that
    // edge gains an edge at once, so it is never loose itself and no edge is
    // dropped twice.
    std::vector<EdgeHandle> vDrop;
    for (VertexHandle it = m_lVertices.begin(); it != m_lVertices.end();) {
        const VertexHandle hLoose = it++;
        if (!Selects(nTagA, hLoose->nTag) || hLoose->vEdges.size() != 1) {
            continue;
        }
        const EdgeHandle hEdge = hLoose->vEdges.front();
        const VertexHandle hOther = (hEdge->pV0 == hLoose) ? hEdge->pV1 : hEdge->pV0;
        const VertexHandle hNearest = FindNearestVertex(hLoose->vPosition, nTagB);
        if (hNearest != m_lVertices.end()) {
            AppendEdge(hOther, hNearest, hEdge->nTag);
            vDrop.push_back(hEdge);
        } else if (bRemoveUnmatched) {
            // The other end goes too when this edge is its only one; the walk
            // must not step onto it.
            if (it == hOther && hOther->vEdges.size() == 1) {
                ++it;
            }
            RemoveVertex(hLoose);
        }
    }
    for (const EdgeHandle& hEdge : vDrop) {
        RemoveEdge(hEdge, true);
    }
}

EdgeNetwork3::EdgeHandle EdgeNetwork3::FindEdge(VertexHandle hA, VertexHandle hB, int32_t nTag)
{
    for (EdgeHandle h = m_lEdges.begin(); h != m_lEdges.end(); ++h) {
        if (nTag != -1 && h->nTag != nTag) {
            continue;
        }
        if ((h->pV0 == hA && h->pV1 == hB) || (h->pV0 == hB && h->pV1 == hA)) {
            return h;
        }
    }
    return m_lEdges.end();
}

EdgeNetwork3::VertexHandle EdgeNetwork3::FindNearestVertex(const Wm4::Vector3d& vPoint, int32_t nTag)
{
    VertexHandle hBest = m_lVertices.end();
    double dBest = DBL_MAX;
    for (VertexHandle h = m_lVertices.begin(); h != m_lVertices.end(); ++h) {
        if (!Selects(nTag, h->nTag)) {
            continue;
        }
        const double dx = h->vPosition.X() - vPoint.X();
        const double dy = h->vPosition.Y() - vPoint.Y();
        const double dz = h->vPosition.Z() - vPoint.Z();
        const double d = dx * dx + dy * dy + dz * dz;
        if (d < dBest) {
            dBest = d;
            hBest = h;
        }
    }
    return hBest;
}

Wm4::AxisAlignedBox3d EdgeNetwork3::GetBounds(int32_t nTag) const
{
    Wm4::AxisAlignedBox3d box(DBL_MAX, -DBL_MAX, DBL_MAX, -DBL_MAX, DBL_MAX, -DBL_MAX);
    for (const Vertex& v : m_lVertices) {
        if (!Selects(nTag, v.nTag)) {
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            box.Min[k] = std::min(box.Min[k], v.vPosition[k]);
            box.Max[k] = std::max(box.Max[k], v.vPosition[k]);
        }
    }
    return box;
}

}  // namespace xgm
