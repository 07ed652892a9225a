/*
 * Turns a mesh triangle into three corner records through MakeRecords, then either appends them to
 * a buffer or writes them over existing ones.
 */
#include "spatial/InternalBufferAppender.h"

#include "mesh/core/VFTriangleMesh.h"

namespace xgm {

void InternalBufferAppender::MakeRecords(unsigned tID, Vertex3f records[3]) const
{
    unsigned nVertices[3];
    m_pMesh->GetTriangle(tID, nVertices);
    for (int j = 0; j < 3; ++j) {
        // Position, normal and colour are the only fields filled; the second colour and texture
        // coordinate are left as the record was constructed.
        m_pMesh->GetVertex(nVertices[j], records[j].vPosition, &records[j].vNormal);
        m_pMesh->GetVertexColor(nVertices[j], records[j].vColor);
    }
}

void InternalBufferAppender::AppendTriangle(unsigned tID, IVertex3Buffer* pBuffer, const bool* /*pFlag*/)
{
    if (m_pMesh == nullptr || pBuffer == nullptr) {
        return;
    }
    Vertex3f records[3];
    MakeRecords(tID, records);
    for (const Vertex3f& record : records) {
        pBuffer->AppendVertex(record);
    }
}

bool InternalBufferAppender::ReplaceTriangle(unsigned tID, IVertex3Buffer* pBuffer, uint32_t nFirstVertex,
                                             const bool* /*pFlag*/)
{
    if (m_pMesh == nullptr || pBuffer == nullptr) {
        return false;
    }
    Vertex3f records[3];
    MakeRecords(tID, records);
    // The buffer decides whether the range can be replaced, and its answer is passed on.
    return pBuffer->ReplaceVertices(nFirstVertex, records, 3);
}

}  // namespace xgm
