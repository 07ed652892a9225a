#pragma once
// A mark per element id (vertex or triangle) that is cleared in constant time
// by starting a new pass: the membership test of a region's id list without
// a search, whose cost follows the region and not the mesh. The table grows
// with the largest id asked for and is kept from pass to pass (a caller keeps
// one per thread), so that only the first pass over a mesh fills it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace xgm {

class IdPassMarks
{
public:
    // Starts a pass in which no id below nMaxID is marked.
    void Begin(size_t nMaxID)
    {
        if (m_vPass.size() < nMaxID) {
            m_vPass.resize(nMaxID, 0u);
        }
        if (++m_nPass == 0u) {
            std::fill(m_vPass.begin(), m_vPass.end(), 0u);
            m_nPass = 1u;
        }
    }
    // No range test: the caller keeps nID below the pass's nMaxID.
    void Set(unsigned nID) { m_vPass[nID] = m_nPass; }
    bool Has(unsigned nID) const { return nID < m_vPass.size() && m_vPass[nID] == m_nPass; }

private:
    std::vector<uint32_t> m_vPass;
    uint32_t m_nPass = 0u;
};

}  // namespace xgm
