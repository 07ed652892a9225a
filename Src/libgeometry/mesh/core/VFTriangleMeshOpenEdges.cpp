#include "mesh/core/VFTriangleMesh.h"

namespace xgm {

unsigned VFTriangleMesh::CountOpenEdges() const
{
    // IsBoundaryEdge of every edge in use, read straight from the slots: the
    // walk visits only ids in use, so the id checks of the query are not needed.
    unsigned nCount = 0;
    for (auto it = m_vEdges.begin(); it != m_vEdges.end(); ++it) {
        const Edge& e = m_vEdges[*it];
        nCount += (e.nTriangles[0] == InvalidID) != (e.nTriangles[1] == InvalidID) ? 1u : 0u;
    }
    return nCount + static_cast<unsigned>(m_NonManifoldEdges.size());
}

}  // namespace xgm
