#include "mesh/core/VFTriangleMesh.h"

namespace xgm {

void VFTriangleMesh::SetAllTriangleGroups(unsigned nGroupID)
{
    for (unsigned tID : m_vTriangles) {
        m_TriangleGroups.Set(tID, nGroupID);
    }
    // Unsigned: InvalidID + 1 wraps to 0 and leaves the counter alone.
    if (nGroupID + 1 > m_nNextGroupID) {
        m_nNextGroupID = nGroupID + 1;
    }
}

}  // namespace xgm
