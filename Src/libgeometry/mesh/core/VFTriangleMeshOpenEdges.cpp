#include "mesh/core/VFTriangleMesh.h"

namespace xgm {

unsigned VFTriangleMesh::CountOpenEdges() const
{
    unsigned nCount = 0;
    for (auto it = m_vEdges.begin(); it != m_vEdges.end(); ++it) {
        if (IsBoundaryEdge(*it)) {
            ++nCount;
        }
    }
    return nCount + static_cast<unsigned>(m_NonManifoldEdges.size());
}

}  // namespace xgm
