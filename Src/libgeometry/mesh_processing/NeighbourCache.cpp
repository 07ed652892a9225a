/*
 * Answers neighbour queries from per-node lists that are taken from the wrapped source on the
 * first request. Initialize resets the lists and their flags together, and GetNeighbours goes
 * through GetNeighbourList, so both queries share one fill path.
 */
#include "mesh_processing/NeighbourCache.h"

namespace xgm {

NeighbourCache::NeighbourCache() : m_pSource(nullptr), m_nNodeCount(0), m_nComputedCount(0) {}

NeighbourCache::~NeighbourCache() = default;

void NeighbourCache::Initialize(const INeighbourSource* pSource)
{
    m_pSource = pSource;
    m_nNodeCount = (pSource != nullptr) ? pSource->GetMaxID() : 0;
    m_vLists.clear();
    m_vLists.resize(m_nNodeCount);
    m_vComputed.clear();
    m_vComputed.resize(m_nNodeCount, false);
    m_nComputedCount = 0;
}

const std::vector<unsigned>& NeighbourCache::GetNeighbourList(unsigned nID) const
{
    if (!m_vComputed[nID]) {
        // Drops entries left by an earlier fill that threw before the flag below was set, so a
        // retry starts from an empty list.
        m_vLists[nID].clear();
        m_pSource->GetNeighbours(nID, m_vLists[nID]);
        m_vComputed[nID] = true;
        ++m_nComputedCount;
    }
    return m_vLists[nID];
}

void NeighbourCache::GetNeighbours(unsigned nID, std::vector<unsigned>& vNeighbours) const
{
    const std::vector<unsigned>& vList = GetNeighbourList(nID);
    vNeighbours.insert(vNeighbours.end(), vList.begin(), vList.end());
}

unsigned NeighbourCache::GetMaxID() const
{
    return (m_pSource != nullptr) ? m_pSource->GetMaxID() : 0;
}

bool NeighbourCache::IsOrdered() const
{
    return (m_pSource != nullptr) ? m_pSource->IsOrdered() : false;
}

}  // namespace xgm
