#pragma once
// Neighbour lists of a graph computed once per node, on first request, and kept.
//
// The cache wraps another neighbour source (not owned). Each node's list is
// filled the first time it is asked for and never again until the next
// Initialize, which the owner calls whenever the graph's connectivity changes.
// Node ids must be below the node count taken at Initialize (not checked).
//
// Filling a list changes the cache, so one cache serves one thread at a time.

#include <vector>

#include "mesh_processing/GraphDistanceSolver.h"

namespace xgm {

class NeighbourCache : public INeighbourSource
{
public:
    NeighbourCache();
    ~NeighbourCache() override;

    // Stores the source, takes its node count and forgets every list.
    void Initialize(const INeighbourSource* pSource);

    // The node's list, asked of the source on the first request only.
    const std::vector<unsigned>& GetNeighbourList(unsigned nID) const;

    // Appends a copy of GetNeighbourList(nID).
    void GetNeighbours(unsigned nID, std::vector<unsigned>& vNeighbours) const override;
    unsigned GetMaxID() const override;
    bool IsOrdered() const override;

    // Number of lists filled since Initialize.
    unsigned GetComputedCount() const { return m_nComputedCount; }

private:
    const INeighbourSource* m_pSource;
    unsigned m_nNodeCount;
    mutable std::vector<std::vector<unsigned>> m_vLists;
    mutable std::vector<bool> m_vComputed;
    mutable unsigned m_nComputedCount;
};

}  // namespace xgm
