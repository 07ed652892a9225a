#pragma once
// The mesh object renderer's buffer appender: writes one triangle as three
// buffer vertices with the texture coordinate of the surface's first UV
// layer, the material of that layer's face group, the colours of a face
// colour source (or the mesh's vertex colours, or the edit-region highlight)
// and the normal of the normal mode. The owner sets the public fields.

#include <cstdint>
#include <memory>

#include "spatial/RenderBuffers.h"

namespace xgm {
class IFaceColorSource;
class UVLayerMesh;
class VFTriangleMesh;
}  // namespace xgm

namespace fc {

class UVLayerMeshBufferAppender : public xgm::IBufferAppender
{
public:
    /// Texture coordinate component of a corner without one.
    static constexpr float NoTexCoord = -9999999.0f;

    UVLayerMeshBufferAppender();
    ~UVLayerMeshBufferAppender() override;

    /// Appends triangle tID to the buffer as three vertices in corner order.
    /// With the highlight switch on, a triangle whose flag is set is written
    /// in the highlight colour and marked by texture coordinate
    /// (NoTexCoord, 0, 0).
    void AppendTriangle(unsigned tID, xgm::IVertex3Buffer* pBuffer, const bool* pFlag) override;
    /// The same records written over the buffer's from nFirstVertex; false
    /// when the buffer's records are not all in one material sub-buffer or
    /// the triangle's material is now another.
    bool ReplaceTriangle(unsigned tID, xgm::IVertex3Buffer* pBuffer, uint32_t nFirstVertex,
                         const bool* pFlag) override;
    /// A new buffer forgets the material of the previous one; the same buffer
    /// keeps it.
    void SetTargetBuffer(xgm::IVertex3Buffer* pBuffer) override;

    const xgm::VFTriangleMesh* m_pMesh = nullptr;
    /// The surface's first UV layer; null when it has none.
    xgm::UVLayerMesh* m_pUVLayer = nullptr;
    /// Empty: the mesh's vertex colours.
    std::shared_ptr<xgm::IFaceColorSource> m_pColorSource;
    /// 0 vertex normals, 1 face normals, 2 group normals.
    int m_nNormalMode = 0;
    bool m_bHighlightFlagged = false;

    xgm::IVertex3Buffer* GetCurrentBuffer() const { return m_pCurrentBuffer; }
    int GetCurrentMaterial() const { return m_nCurrentMaterial; }

private:
    void MakeCorners(unsigned tID, const bool* pFlag, xgm::Vertex3f corners[3], int& nMaterial) const;

    xgm::IVertex3Buffer* m_pCurrentBuffer = nullptr;
    /// Buffers are told apart by address (the manager keys them by cell).
    const void* m_pCurrentBufferID = nullptr;
    int m_nCurrentMaterial = -1;
};

}  // namespace fc
