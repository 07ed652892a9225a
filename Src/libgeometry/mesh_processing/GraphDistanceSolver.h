#pragma once
// Shortest-path distances over a graph whose nodes have positions: Dijkstra's
// algorithm from one or more seeds, each edge as long as the Euclidean distance
// between its two end positions. Over mesh vertices joined along edges this is
// an approximate geodesic distance; over triangles (edge neighbours placed at
// their centroids) it measures across faces.
//
// The solver reads the graph through two small interfaces, so it knows nothing
// of meshes. A solve can stop at a distance limit or once a set of target nodes
// is final, and a limited solve can later be extended to a larger limit: it
// continues from its queue, and the result is the same as one solve to the
// final limit.
//
// Usage: set the sources, optionally fill m_AllowedNodes, m_TargetNodes and
// the limit, add seeds, Compute(); then read m_vNodes and m_vOrder, and
// ExtendTo() as often as wanted with growing distances. To reuse a solver for
// a new problem, empty m_vSeeds, m_vOrder, m_AllowedNodes and m_TargetNodes
// first (Compute empties none of them).

#include <set>
#include <utility>
#include <vector>

#include "wm4/Wm4Vector3.h"

namespace xgm {

// The neighbours of graph nodes, addressed by ids 0 .. GetMaxID() - 1.
class INeighbourSource
{
public:
    virtual ~INeighbourSource();
    // Appends the node's neighbour ids (the vector is not cleared).
    virtual void GetNeighbours(unsigned nID, std::vector<unsigned>& vNeighbours) const = 0;
    virtual unsigned GetMaxID() const = 0;
    // True for a source whose neighbour lists run in order around the node.
    virtual bool IsOrdered() const { return false; }
};

// The positions of graph nodes.
class IPositionSource
{
public:
    virtual ~IPositionSource();
    // The node's position; the second output is optional and source-specific
    // (a mesh vertex source gives the normal).
    virtual void GetPosition(unsigned nID, Wm4::Vector3f& vPosition, Wm4::Vector3f* pSecond = nullptr) const = 0;
    virtual unsigned GetMaxID() const = 0;
};

}  // namespace xgm

class GraphDistanceSolver
{
public:
    struct GraphNode
    {
        unsigned nID;
        float fDistance;
        bool bFrozen;  // the distance is final
    };

    GraphDistanceSolver();
    GraphDistanceSolver(const GraphDistanceSolver&) = delete;
    GraphDistanceSolver& operator=(const GraphDistanceSolver&) = delete;
    ~GraphDistanceSolver();

    // Seeds keep their start distance: no path can lower it. A seed outside a
    // non-empty allowed set breaks into the debugger (when enabled) and is
    // added all the same.
    void AddSeed(unsigned nID, float fDistance);
    void AddSeeds(const std::vector<unsigned>& vIDs, float fDistance);
    void AddSeeds(const std::set<unsigned>& IDs, float fDistance);

    // A full solve: every node record is reset, the seeds are frozen and the
    // queue runs until it is empty, the next node lies beyond the limit
    // (m_fMaxDistance, when > 0) or every target is frozen.
    void Compute();
    // Continues the queue under the limit in force; every node frozen during
    // the call is also appended to *pFrozen when given.
    void Solve(std::vector<unsigned>* pFrozen = nullptr);
    // Sets m_fMaxDistance; when fDistance exceeds the limit in force, raises
    // that limit to it and continues the queue (Solve).
    void ExtendTo(float fDistance, std::vector<unsigned>* pFrozen = nullptr);
    // Sets m_fMaxDistance when fDistance > 0; otherwise keeps it.
    void SetMaxDistance(float fDistance);

    const std::vector<unsigned>& GetOrder() const { return m_vOrder; }
    // Distance of the node frozen last (the largest so far); FLT_MAX when none is.
    float GetLastDistance() const;
    // The limit the current solve runs under (0: none).
    float GetActiveMaxDistance() const { return m_fActiveMaxDistance; }

    // ---- Inputs and results, used directly by callers ----

    const xgm::IPositionSource* m_pPositions;    // not owned
    const xgm::INeighbourSource* m_pNeighbours;  // not owned
    std::set<unsigned> m_AllowedNodes;           // empty: every node
    std::set<unsigned> m_TargetNodes;            // empty: no targets
    // Distance of a node no path has reached: the float with bits 0x7effffff
    // (about 1.7014117e38, half the largest float).
    float m_fUnsetDistance;
    float m_fMaxDistance;                              // 0: no limit
    std::vector<std::pair<unsigned, float>> m_vSeeds;  // in the order added
    std::vector<GraphNode> m_vNodes;                   // indexed by node id
    std::vector<unsigned> m_vOrder;                    // node ids in the order frozen

private:
    struct QueueOrder
    {
        bool operator()(const GraphNode* a, const GraphNode* b) const
        {
            return a->fDistance < b->fDistance || (a->fDistance == b->fDistance && a->nID < b->nID);
        }
    };

    // Relaxes the edges from node nID to its unfrozen, allowed neighbours.
    void UpdateNeighbours(unsigned nID);
    // The queue loop. bTakeHead: the first node is taken whatever its distance
    // (the smallest seed of a fresh solve).
    void RunQueue(std::vector<unsigned>* pFrozen, bool bTakeHead);
    bool IsAllowed(unsigned nID) const { return m_AllowedNodes.empty() || m_AllowedNodes.count(nID) != 0; }

    // Reached nodes whose distance is not final yet (and seeds), keyed by
    // (distance, id): a node's entry is taken out before its distance changes.
    std::set<GraphNode*, QueueOrder> m_Queue;
    std::set<unsigned> m_RemainingTargets;
    float m_fActiveMaxDistance;
};
