#pragma once
// The library's own buffer appender: one vertex record per triangle corner,
// with the vertex's stored position, normal and colour.

#include "spatial/RenderBuffers.h"

namespace xgm {

class VFTriangleMesh;

class InternalBufferAppender : public IBufferAppender
{
public:
    explicit InternalBufferAppender(const VFTriangleMesh* pMesh = nullptr) : m_pMesh(pMesh) {}

    void SetMesh(const VFTriangleMesh* pMesh) { m_pMesh = pMesh; }
    const VFTriangleMesh* GetMesh() const { return m_pMesh; }

    // Three records in the triangle's vertex order; the flag is ignored.
    // Nothing without a mesh or a buffer.
    void AppendTriangle(unsigned tID, IVertex3Buffer* pBuffer, const bool* pFlag) override;
    // The same three records written over the buffer's from nFirstVertex.
    bool ReplaceTriangle(unsigned tID, IVertex3Buffer* pBuffer, uint32_t nFirstVertex, const bool* pFlag) override;

private:
    void MakeRecords(unsigned tID, Vertex3f records[3]) const;

    const VFTriangleMesh* m_pMesh;
};

}  // namespace xgm
