/*
 * Hands out one patch per face group, keeping each patch both in a set ordered by patch id and in
 * a map keyed by group id.
 */
#include "mesh/PatchTopology.h"

namespace xgm {

PatchTopology::PatchTopology(const std::shared_ptr<GSurface>& pSurface)
    : m_pSurface(pSurface),
      m_nNextFaceID(0)
{
}

PatchTopology::~PatchTopology() = default;

std::shared_ptr<TFace> PatchTopology::AddFace(uint32_t nGroupID, uint32_t tSeed)
{
    auto found = m_GroupToFaceMap.find(nGroupID);
    if (found != m_GroupToFaceMap.end()) {
        return found->second;
    }
    auto pFace = std::make_shared<TFace>();
    // The id must be assigned before the insert, because the set orders patches by it. For an
    // existing group, tSeed is ignored.
    pFace->nID = m_nNextFaceID++;
    pFace->nGroupID = nGroupID;
    pFace->tSeed = tSeed;
    m_Faces.insert(pFace);
    m_GroupToFaceMap[nGroupID] = pFace;
    return pFace;
}

void PatchTopology::Clear()
{
    m_Faces.clear();
    m_GroupToFaceMap.clear();
    m_nNextFaceID = 0;
}

}  // namespace xgm
