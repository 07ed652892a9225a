/*
 * Keeps the constrained edges as ordered pairs in both orientations and rewrites them as the mesh
 * is edited. Construction adds the given edges and then prunes the isolated ones; afterwards
 * OnEdgeSplit and OnEdgeCollapse replace pairs through RemoveEdge and AddEdge, which keep the two
 * orientations in step. The queries about a vertex read the contiguous range that PairsFrom finds.
 */
#include "mesh_processing/RefinementConstraint.h"

#include <climits>

#include "base/DebugAssert.h"

namespace xgm {

namespace {

// The range of pairs that start with v.
template <class PairSet>
std::pair<typename PairSet::const_iterator, typename PairSet::const_iterator> PairsFrom(const PairSet& pairs,
                                                                                       unsigned v)
{
    // Both bounds use v itself, so a partner of 0 or UINT_MAX is included and there is no v + 1
    // that could wrap.
    return {pairs.lower_bound(std::make_pair(v, 0u)), pairs.upper_bound(std::make_pair(v, UINT_MAX))};
}

}  // namespace

RefinementConstraint::RefinementConstraint(const std::set<EdgePair>& edges, bool bAllowSmoothSplit)
    : m_bAllowSmoothSplit(bAllowSmoothSplit)
{
    for (const EdgePair& edge : edges) {
        AddEdge(edge.first, edge.second);
    }
    // Pruning has to wait for the last edge: the first edge of a chain looks isolated until its
    // neighbour is in.
    RemoveIsolatedEdges();
}

RefinementConstraint::RefinementConstraint(const std::vector<EdgePair>& edges, bool bAllowSmoothSplit)
    : m_bAllowSmoothSplit(bAllowSmoothSplit)
{
    for (const EdgePair& edge : edges) {
        AddEdge(edge.first, edge.second);
    }
    RemoveIsolatedEdges();
}

void RefinementConstraint::AddEdge(unsigned a, unsigned b)
{
    // The set is a multiset, so an edge given twice, or once in each order, is stored twice. Its
    // ends then count two pairs each and RemoveIsolatedEdges keeps it.
    m_Pairs.insert(EdgePair(a, b));
    m_Pairs.insert(EdgePair(b, a));
}

void RefinementConstraint::RemoveEdge(unsigned a, unsigned b)
{
    m_Pairs.erase(EdgePair(a, b));
    m_Pairs.erase(EdgePair(b, a));
}

bool RefinementConstraint::HasEdge(unsigned a, unsigned b) const
{
    return m_Pairs.find(EdgePair(a, b)) != m_Pairs.end();
}

bool RefinementConstraint::IsConstrainedVertex(unsigned v) const
{
    if (m_Pairs.empty()) {
        return false;
    }
    const auto range = PairsFrom(m_Pairs, v);
    return range.first != range.second;
}

unsigned RefinementConstraint::GetVertexPairCount(unsigned v) const
{
    const auto range = PairsFrom(m_Pairs, v);
    unsigned nCount = 0;
    for (auto it = range.first; it != range.second; ++it) {
        ++nCount;
    }
    return nCount;
}

bool RefinementConstraint::VertexIsOnMultipleConstrainedEdges(unsigned v) const
{
    const auto range = PairsFrom(m_Pairs, v);
    unsigned nCount = 0;
    for (auto it = range.first; it != range.second && nCount < 3; ++it) {
        ++nCount;
    }
    return nCount >= 3;
}

void RefinementConstraint::OnEdgeSplit(unsigned a, unsigned b, unsigned vNew)
{
    // One orientation is enough to test, as both are stored together. Splits of unconstrained
    // edges fall through, so callers can report every split. Splitting 3-7 at 9 leaves 3-9 and
    // 9-7.
    if (HasEdge(a, b)) {
        RemoveEdge(a, b);
        AddEdge(a, vNew);
        AddEdge(vNew, b);
    }
}

void RefinementConstraint::OnEdgeCollapse(unsigned vRemoved, unsigned vKept)
{
    // A vertex where three or more constrained edges meet is expected to survive; callers should
    // collapse towards it instead.
    lgASSERT(!VertexIsOnMultipleConstrainedEdges(vRemoved));
    // Copy first: the edits below change the range being read.
    const auto range = PairsFrom(m_Pairs, vRemoved);
    const std::vector<EdgePair> vCopies(range.first, range.second);
    for (const EdgePair& constraintCopy : vCopies) {
        lgASSERT(constraintCopy.first == vRemoved);
        const unsigned c = constraintCopy.second;
        RemoveEdge(vRemoved, c);
        // Collapsing 2 into 3 on the chain 1-2-3 turns 1-2 into 1-3, while 2-3 is dropped, since
        // it would become an edge from 3 to itself.
        if (c != vKept) {
            AddEdge(vKept, c);
        }
    }
}

void RefinementConstraint::RemoveIsolatedEdges()
{
    // Collected first because erasing would invalidate the iterator of the loop. With edges 1-2,
    // 2-3 and 5-6, vertex 2 has two pairs and saves both its edges, while 5-6 goes.
    std::vector<EdgePair> vIsolated;
    for (const EdgePair& pair : m_Pairs) {
        if (GetVertexPairCount(pair.first) < 2 && GetVertexPairCount(pair.second) < 2) {
            vIsolated.push_back(pair);
        }
    }
    for (const EdgePair& pair : vIsolated) {
        RemoveEdge(pair.first, pair.second);
    }
}

}  // namespace xgm
