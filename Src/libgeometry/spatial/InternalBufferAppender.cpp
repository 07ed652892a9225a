#include "spatial/InternalBufferAppender.h"

#include "mesh/core/VFTriangleMesh.h"

namespace xgm {

void InternalBufferAppender::AppendTriangle(unsigned tID, IVertex3Buffer* pBuffer, const bool* /*pFlag*/)
{
    if (m_pMesh == nullptr || pBuffer == nullptr) {
        return;
    }
    unsigned nVertices[3];
    m_pMesh->GetTriangle(tID, nVertices);
    for (int j = 0; j < 3; ++j) {
        Vertex3f record;
        m_pMesh->GetVertex(nVertices[j], record.vPosition, &record.vNormal);
        m_pMesh->GetVertexColor(nVertices[j], record.vColor);
        pBuffer->AppendVertex(record);
    }
}

}  // namespace xgm
