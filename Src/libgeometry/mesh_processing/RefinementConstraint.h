#pragma once
// A shared, self-updating set of constrained edges (face-group borders,
// creases, caller-given curves) that remeshing keeps intact.
//
// Every edge is stored in both orientations, (a, b) and (b, a), in an ordered
// multiset, so the edges at a vertex are one range of the set. The operators
// that edit the mesh report every split and collapse to each constraint they
// hold, which re-keys the chain onto the new vertices; one constraint may be
// held by several operators at once (by shared pointer).
//
// Without smooth split, a vertex the constraint claims keeps the linear split
// rule, so the chain does not bulge when its edges are refined.

#include <set>
#include <utility>
#include <vector>

namespace xgm {

class RefinementConstraint
{
public:
    using EdgePair = std::pair<unsigned, unsigned>;

    // Inserts both orientations of every edge, then drops the edges joined to
    // no other constrained edge (RemoveIsolatedEdges).
    RefinementConstraint(const std::set<EdgePair>& edges, bool bAllowSmoothSplit);
    RefinementConstraint(const std::vector<EdgePair>& edges, bool bAllowSmoothSplit);

    void AddEdge(unsigned a, unsigned b);
    // Erases every copy of (a, b) and of (b, a).
    void RemoveEdge(unsigned a, unsigned b);
    bool HasEdge(unsigned a, unsigned b) const;

    // Some constrained edge ends in v.
    bool IsConstrainedVertex(unsigned v) const;
    // Three or more constrained edges end in v (a corner of the chain; two
    // make an ordinary chain vertex).
    bool VertexIsOnMultipleConstrainedEdges(unsigned v) const;
    // Number of stored pairs that start with v (the constrained edges at v,
    // counting repeated insertions).
    unsigned GetVertexPairCount(unsigned v) const;

    // The edge a-b was split at vNew: a constrained a-b becomes a-vNew, vNew-b.
    void OnEdgeSplit(unsigned a, unsigned b, unsigned vNew);
    // vRemoved was merged into vKept: every constrained edge vRemoved-c moves
    // to vKept-c; the edge vRemoved-vKept itself disappears.
    void OnEdgeCollapse(unsigned vRemoved, unsigned vKept);

    // Removes every edge neither of whose ends carries another constrained edge.
    void RemoveIsolatedEdges();

    void Clear() { m_Pairs.clear(); }
    bool IsEmpty() const { return m_Pairs.empty(); }
    bool AllowSmoothSplit() const { return m_bAllowSmoothSplit; }
    // Every stored pair, each edge in both orientations.
    const std::multiset<EdgePair>& GetPairs() const { return m_Pairs; }

private:
    std::multiset<EdgePair> m_Pairs;
    bool m_bAllowSmoothSplit;
};

}  // namespace xgm
