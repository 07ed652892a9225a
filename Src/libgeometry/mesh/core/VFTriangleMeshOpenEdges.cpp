#include "mesh/core/VFTriangleMesh.h"

namespace xgm {

unsigned VFTriangleMesh::CountOpenEdges() const
{
    // IsBoundaryEdge of every edge in use, read straight from the slots, one
    // lookup per slot: a slot is in use while its first vertex id (the
    // table's key field) is below 0x7FFFFFFF.
    unsigned nCount = 0;
    const unsigned nBound = m_vEdges.size();
    for (unsigned eID = 0; eID < nBound; ++eID) {
        const Edge& e = m_vEdges[eID];
        if (FirstVertexKey::Key(e) < 0x7FFFFFFFu) {
            nCount += (e.nTriangles[0] == InvalidID) != (e.nTriangles[1] == InvalidID) ? 1u : 0u;
        }
    }
    return nCount + static_cast<unsigned>(m_NonManifoldEdges.size());
}

}  // namespace xgm
