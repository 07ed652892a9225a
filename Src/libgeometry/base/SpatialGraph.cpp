/*
 * Builds, searches and prunes a graph whose nodes and edges refer to each other by list iterators.
 * Each link is stored on both sides: an edge names its two nodes and those nodes list the edge, so
 * links are made in AddEdge and undone in RemoveEdge to keep the sides in step. The bulk clean-ups
 * shrink a list they also walk, so they step ahead before erasing, or collect first and remove
 * afterwards.
 */
#include "base/SpatialGraph.h"

#include <algorithm>
#include <cfloat>
#include <iterator>

namespace xgm {

SpatialGraph::NodeHandle SpatialGraph::AddNode(const Wm4::Vector3d& vPosition, int nTag, double dWeight)
{
    m_lNodes.emplace_back();
    const NodeHandle hNode = std::prev(m_lNodes.end());
    hNode->nID = m_nNextNodeID++;
    hNode->nTag = nTag;
    hNode->vPosition = vPosition;
    hNode->dWeight = dWeight;
    return hNode;
}

SpatialGraph::EdgeHandle SpatialGraph::AddEdge(NodeHandle hFirst, NodeHandle hSecond, int nTag)
{
    m_lEdges.emplace_back();
    const EdgeHandle hEdge = std::prev(m_lEdges.end());
    hEdge->nID = m_nNextEdgeID++;
    hEdge->nTag = nTag;
    hEdge->pNode1 = hFirst;
    hEdge->pNode2 = hSecond;
    // A loop pushes the same edge twice onto one node, so it counts as two there and fails the
    // tests for exactly one edge.
    hFirst->vEdges.push_back(hEdge);
    hSecond->vEdges.push_back(hEdge);
    return hEdge;
}

SpatialGraph::EdgeHandle SpatialGraph::FindEdge(NodeHandle hA, NodeHandle hB, int nTag)
{
    for (EdgeHandle h = m_lEdges.begin(); h != m_lEdges.end(); ++h) {
        if (!Selects(nTag, h->nTag)) {
            continue;
        }
        if ((h->pNode1 == hA && h->pNode2 == hB) || (h->pNode1 == hB && h->pNode2 == hA)) {
            return h;
        }
    }
    return m_lEdges.end();
}

SpatialGraph::NodeHandle SpatialGraph::FindNearestNode(const Wm4::Vector3d& vPoint, int nTag, NodeHandle hSkip1,
                                                       NodeHandle hSkip2)
{
    NodeHandle hBest = m_lNodes.end();
    double dBest = DBL_MAX;
    for (NodeHandle h = m_lNodes.begin(); h != m_lNodes.end(); ++h) {
        // Passing NodesEnd() as a skip handle skips nothing, because the walk stops before it.
        if (h == hSkip1 || h == hSkip2 || !Selects(nTag, h->nTag)) {
            continue;
        }
        const double d = (h->vPosition - vPoint).SquaredLength();
        if (d < dBest) {
            dBest = d;
            hBest = h;
        }
    }
    return hBest;
}

void SpatialGraph::RemoveEdge(EdgeHandle hEdge, bool bRemoveIsolated)
{
    // Copied out first, because the erase below destroys the edge that holds them.
    const NodeHandle hNodes[2] = {hEdge->pNode1, hEdge->pNode2};
    // A loop has one distinct node; a second pass would touch that node after it was erased.
    const int nEnds = hNodes[0] == hNodes[1] ? 1 : 2;
    for (int n = 0; n < nEnds; ++n) {
        std::vector<EdgeHandle>& v = hNodes[n]->vEdges;
        v.erase(std::remove(v.begin(), v.end(), hEdge), v.end());
    }
    m_lEdges.erase(hEdge);
    if (bRemoveIsolated) {
        for (int n = 0; n < nEnds; ++n) {
            if (hNodes[n]->vEdges.empty()) {
                m_lNodes.erase(hNodes[n]);
            }
        }
    }
}

void SpatialGraph::RemoveNode(NodeHandle hNode)
{
    // A loop is listed twice and removed once.
    while (!hNode->vEdges.empty()) {
        // RemoveEdge takes its handle by value, which matters here: it erases the very vector
        // entry that front() refers to.
        RemoveEdge(hNode->vEdges.front(), false);
    }
    m_lNodes.erase(hNode);
}

void SpatialGraph::RemoveIsolatedNodes(int nTag)
{
    for (NodeHandle it = m_lNodes.begin(); it != m_lNodes.end();) {
        const NodeHandle h = it++;
        if (Selects(nTag, h->nTag) && h->vEdges.empty()) {
            m_lNodes.erase(h);
        }
    }
}

void SpatialGraph::RemoveIsolatedEdges(int nTag)
{
    // The nodes of a collected edge touch nothing else, so removing one
    // collected edge never frees another.
    std::vector<EdgeHandle> vIsolated;
    for (EdgeHandle h = m_lEdges.begin(); h != m_lEdges.end(); ++h) {
        if (Selects(nTag, h->nTag) && h->pNode1->vEdges.size() == 1 && h->pNode2->vEdges.size() == 1) {
            vIsolated.push_back(h);
        }
    }
    for (const EdgeHandle& h : vIsolated) {
        RemoveEdge(h, true);
    }
}

void SpatialGraph::ReconnectDanglingNodes(int nTagA, int nTagB, bool bRemoveUnmatched)
{
    // The far end of a loose edge gains an edge at once, so it is never loose
    // itself afterwards and no edge is dropped twice.
    std::vector<EdgeHandle> vDrop;
    for (NodeHandle it = m_lNodes.begin(); it != m_lNodes.end();) {
        const NodeHandle hLoose = it++;
        if (!Selects(nTagA, hLoose->nTag) || hLoose->vEdges.size() != 1) {
            continue;
        }
        const EdgeHandle hEdge = hLoose->vEdges.front();
        const NodeHandle hOther = (hEdge->pNode1 == hLoose) ? hEdge->pNode2 : hEdge->pNode1;
        // Loose nodes reconnected earlier in the walk are still in the graph and can be chosen;
        // one that gains an edge this way survives the final removal.
        const NodeHandle hNearest = FindNearestNode(hLoose->vPosition, nTagB, hLoose, hOther);
        if (hNearest != m_lNodes.end()) {
            AddEdge(hOther, hNearest, hEdge->nTag);
            vDrop.push_back(hEdge);
        } else if (bRemoveUnmatched) {
            // The far end goes too when this edge was its only one; the walk
            // must not stand on it then.
            if (it == hOther && hOther->vEdges.size() == 1) {
                ++it;
            }
            RemoveEdge(hEdge, true);
        }
    }
    // Example: loose node 1 on edge 1-2 with nearest node 3 led to a new edge 2-3 above; here 1-2
    // goes, and node 1 with it unless something else was attached meanwhile.
    for (const EdgeHandle& hEdge : vDrop) {
        RemoveEdge(hEdge, true);
    }
}

Wm4::AxisAlignedBox3d SpatialGraph::GetBounds(int nTag) const
{
    // Starts inverted so that the first selected node sets both limits: x = 5 gives Min[0] =
    // Max[0] = 5.
    Wm4::AxisAlignedBox3d box(DBL_MAX, -DBL_MAX, DBL_MAX, -DBL_MAX, DBL_MAX, -DBL_MAX);
    for (const Node& node : m_lNodes) {
        if (!Selects(nTag, node.nTag)) {
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            box.Min[k] = std::min(box.Min[k], node.vPosition[k]);
            box.Max[k] = std::max(box.Max[k], node.vPosition[k]);
        }
    }
    return box;
}

double SpatialGraph::GetMaxWeight() const
{
    double dMax = 0.0;
    bool bAny = false;
    for (const Node& node : m_lNodes) {
        // The first weight is taken as it is, so weights -3 and -1 give -1 and not the initial 0.
        dMax = bAny ? std::max(dMax, node.dWeight) : node.dWeight;
        bAny = true;
    }
    return dMax;
}

}  // namespace xgm
