#pragma once
// The graph of struts and balls a pattern is made of: nodes carry an id, an
// integer tag, a position and a weight (the pattern generator scales an
// element's thickness by it); edges carry an id, a tag and their two nodes.
//
// Nodes and edges live in two lists in insertion order, which is the order
// every walk (rasterizing, preview, clean-up) takes, so results never depend
// on addresses. A handle is a position in its list: it stays valid while
// other elements come and go and becomes invalid when its own element is
// removed; the list's end names no element. Ids come from two counters that
// start at 1 and only grow.
//
// Tag arguments select elements: -1 (any negative tag) selects every
// element, any other value the elements with that tag.
//
// One thread at a time.

#include <list>
#include <vector>

#include "wm4/Wm4AxisAlignedBox3.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class SpatialGraph
{
public:
    struct Node;
    struct Edge;
    using NodeHandle = std::list<Node>::iterator;
    using EdgeHandle = std::list<Edge>::iterator;

    struct Node
    {
        int nID = 0;
        int nTag = 0;
        Wm4::Vector3d vPosition{0.0, 0.0, 0.0};
        double dWeight = 1.0;
        // The edges touching the node; a loop (both ends here) is listed twice.
        std::vector<EdgeHandle> vEdges;
    };

    struct Edge
    {
        int nID = 0;
        int nTag = 0;
        NodeHandle pNode1;
        NodeHandle pNode2;
    };

    SpatialGraph() = default;
    SpatialGraph(const SpatialGraph&) = delete;
    SpatialGraph& operator=(const SpatialGraph&) = delete;

    NodeHandle NodesEnd() { return m_lNodes.end(); }
    EdgeHandle EdgesEnd() { return m_lEdges.end(); }
    size_t GetNodeCount() const { return m_lNodes.size(); }
    size_t GetEdgeCount() const { return m_lEdges.size(); }
    std::list<Node>& Nodes() { return m_lNodes; }
    const std::list<Node>& Nodes() const { return m_lNodes; }
    std::list<Edge>& Edges() { return m_lEdges; }
    const std::list<Edge>& Edges() const { return m_lEdges; }

    // A new node without edges at the end of the node list.
    NodeHandle AddNode(const Wm4::Vector3d& vPosition, int nTag, double dWeight);
    // A new edge at the end of the edge list, listed at the first node, then
    // at the second. An existing edge between the two is not looked for.
    EdgeHandle AddEdge(NodeHandle hFirst, NodeHandle hSecond, int nTag);

    // The first edge (in list order) joining the two nodes in either order,
    // with the tag (-1: any); EdgesEnd() when there is none.
    EdgeHandle FindEdge(NodeHandle hA, NodeHandle hB, int nTag = -1);
    // The selected node nearest to the point, the first among equals, never
    // one of the two skipped nodes; NodesEnd() when there is none.
    NodeHandle FindNearestNode(const Wm4::Vector3d& vPoint, int nTag, NodeHandle hSkip1, NodeHandle hSkip2);

    // Takes the edge out of both nodes and frees it; with bRemoveIsolated a
    // node left without edges goes too.
    void RemoveEdge(EdgeHandle hEdge, bool bRemoveIsolated);
    // Removes the node with its edges; their other ends stay, also when they
    // are left without edges.
    void RemoveNode(NodeHandle hNode);

    // Removes every selected node without edges.
    void RemoveIsolatedNodes(int nTag = -1);
    // Removes every selected edge whose two nodes have no other edge, with
    // those nodes.
    void RemoveIsolatedEdges(int nTag = -1);
    // Re-attaches loose ends: every node of tag A with exactly one edge looks
    // for the nearest other node of tag B (negative: any tag). When there is
    // one, the far end of the loose edge is joined to it by a new edge of the
    // loose edge's tag, and once all nodes are visited the loose edges are
    // removed with the nodes they leave isolated. When there is none and
    // bRemoveUnmatched is set, the node is removed with its edge (and the far
    // end with them when that leaves it isolated; its neighbour may then be
    // loose in turn and go the same way later in the walk). The node
    // itself and the far end of its edge are never taken as the nearest (the
    // first would change nothing, the second would make a loop).
    void ReconnectDanglingNodes(int nTagA, int nTagB, bool bRemoveUnmatched);

    // The box around the selected nodes; the empty box (minimum +DBL_MAX,
    // maximum -DBL_MAX) when none is selected.
    Wm4::AxisAlignedBox3d GetBounds(int nTag = -1) const;
    // The largest node weight; 0 without nodes.
    double GetMaxWeight() const;

private:
    static bool Selects(int nTag, int nElementTag) { return nTag < 0 || nTag == nElementTag; }

    std::list<Node> m_lNodes;
    std::list<Edge> m_lEdges;
    int m_nNextNodeID = 1;
    int m_nNextEdgeID = 1;
};

}  // namespace xgm
