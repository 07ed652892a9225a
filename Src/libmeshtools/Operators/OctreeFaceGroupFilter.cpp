#include "Operators/OctreeFaceGroupFilter.h"

#include "mesh/core/IMesh.h"
#include "mesh/core/VFTriangleMesh.h"

namespace xgm {

namespace {

// Beyond this many bits a group id is taken for damaged data and never
// excluded (the bit set would take a quarter of a gigabyte).
constexpr unsigned MaxGroupBits = 1u << 31;

}  // namespace

OctreeFaceGroupFilter::OctreeFaceGroupFilter(const VFTriangleMesh* pMesh) : m_pMesh(pMesh) {}

OctreeFaceGroupFilter::~OctreeFaceGroupFilter() = default;

bool OctreeFaceGroupFilter::Accept(unsigned tID)
{
    if (m_pMesh == nullptr || !m_pMesh->IsTriangle(tID)) {
        return true;
    }
    return !IsExcluded(m_pMesh->GetTriangleGroup(tID));
}

bool OctreeFaceGroupFilter::IsExcluded(unsigned nGroupID) const
{
    return nGroupID != IMesh::InvalidID && nGroupID < m_ExcludedGroups.size() && m_ExcludedGroups.Get(nGroupID);
}

void OctreeFaceGroupFilter::ExcludeGroup(unsigned nGroupID)
{
    if (nGroupID >= MaxGroupBits) {
        return;
    }
    if (nGroupID >= m_ExcludedGroups.size()) {
        // Resizing a bit set clears it: carry the excluded groups over.
        BitSet grown(static_cast<size_t>(nGroupID) + 1);
        for (size_t k = 0; k < m_ExcludedGroups.size(); ++k) {
            if (m_ExcludedGroups.Get(k)) {
                grown.Set(k);
            }
        }
        m_ExcludedGroups = grown;
    }
    m_ExcludedGroups.Set(nGroupID);
}

void OctreeFaceGroupFilter::ExcludeGroups(const std::set<int>& groups)
{
    for (int nGroup : groups) {
        ExcludeGroup(static_cast<unsigned>(nGroup));
    }
}

}  // namespace xgm
