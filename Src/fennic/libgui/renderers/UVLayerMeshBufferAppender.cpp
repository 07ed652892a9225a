/*
 * Turns mesh triangles into groups of three vertex records for a render buffer, either appended or
 * written over earlier ones. Both ways build the records in MakeCorners, so a replaced triangle
 * follows the same rules for colour, normal and texture coordinate as an appended one. Appending
 * also remembers the last material, so a material-sorted buffer is switched only when the face
 * group changes. That memory belongs to the buffer named in SetTargetBuffer, which therefore has
 * to be called before triangles go to a different buffer.
 */
#include "libgui/renderers/UVLayerMeshBufferAppender.h"

#include "core/MaterialSortedVertex3Buffer.h"
#include "libgui/renderers/IFaceColorSource.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"

namespace fc {

namespace {

const Wm4::Vector4f HighlightColor(0.95f, 0.45f, 0.0f, 1.0f);

}  // namespace

UVLayerMeshBufferAppender::UVLayerMeshBufferAppender() = default;

UVLayerMeshBufferAppender::~UVLayerMeshBufferAppender() = default;

void UVLayerMeshBufferAppender::SetTargetBuffer(xgm::IVertex3Buffer* pBuffer)
{
    if (pBuffer == nullptr) {
        m_pCurrentBuffer = nullptr;
        m_pCurrentBufferID = nullptr;
        m_nCurrentMaterial = -1;
        return;
    }
    // The same buffer keeps its material, so no needless switch follows. For another buffer the
    // reset to -1 matters: without it, a first triangle whose group equals the old material would
    // skip SetMaterial.
    if (pBuffer != m_pCurrentBufferID) {
        m_pCurrentBuffer = pBuffer;
        m_pCurrentBufferID = pBuffer;
        m_nCurrentMaterial = -1;
    }
}

// The triangle's three records; nMaterial is the UV layer's face group of
// the triangle, or -1 when the layer does not hold it.
void UVLayerMeshBufferAppender::MakeCorners(unsigned tID, const bool* pFlag, xgm::Vertex3f corners[3],
                                            int& nMaterial) const
{
    nMaterial = -1;
    unsigned nVertices[3];
    m_pMesh->GetTriangle(tID, nVertices);

    // These defaults stay wherever the steps below write nothing: the second colour is set only
    // from a colour source, and a triangle unknown to the layer keeps NoTexCoord in all three
    // components.
    for (int k = 0; k < 3; ++k) {
        xgm::Vertex3f& corner = corners[k];
        corner.vTexCoord = Wm4::Vector3f(NoTexCoord, NoTexCoord, NoTexCoord);
        corner.vColor = Wm4::Vector4f(0, 0, 0, 0);
        corner.vSecondColor = Wm4::Vector4f(0, 0, 0, 0);
    }

    // The layer is looked up by the mesh's triangle ID, which may lie beyond the layer's own
    // range, so the range is tested before IsTriangle.
    if (m_pUVLayer != nullptr && tID <= m_pUVLayer->GetMaxTriangleID() && m_pUVLayer->IsTriangle(tID)) {
        unsigned nUVs[3];
        m_pUVLayer->GetTriangle(tID, nUVs);
        for (int k = 0; k < 3; ++k) {
            // A corner without a valid UV vertex keeps NoTexCoord, yet the triangle still takes
            // its group as material.
            if (m_pUVLayer->IsVertex(nUVs[k])) {
                m_pUVLayer->GetVertex(nUVs[k], corners[k].vTexCoord);
            }
        }
        nMaterial = static_cast<int>(m_pUVLayer->GetTriangleGroup(tID));
    }

    // The highlight wins over both colour sources. It has to come after the UV lookup because it
    // overwrites the texture coordinate; the material found there is kept.
    if (m_bHighlightFlagged && pFlag != nullptr && *pFlag) {
        for (int k = 0; k < 3; ++k) {
            corners[k].vColor = HighlightColor;
            corners[k].vTexCoord = Wm4::Vector3f(NoTexCoord, 0.0f, 0.0f);
        }
    } else if (m_pColorSource) {
        const Wm4::Vector4f front = m_pColorSource->GetFaceColor(tID);
        const Wm4::Vector4f back = m_pColorSource->GetBackFaceColor(tID);
        for (int k = 0; k < 3; ++k) {
            corners[k].vColor = front;
            corners[k].vSecondColor = back;
        }
    } else {
        for (int k = 0; k < 3; ++k) {
            m_pMesh->GetVertexColor(nVertices[k], corners[k].vColor);
        }
    }

    for (int k = 0; k < 3; ++k) {
        m_pMesh->GetVertex(nVertices[k], corners[k].vPosition, &corners[k].vNormal);
    }
    // Modes 1 and 2 overwrite the vertex normals just read; any other value leaves them in place.
    if (m_nNormalMode == 1) {
        const Wm4::Vector3f vFace = m_pMesh->GetTriNormal(tID);
        for (int k = 0; k < 3; ++k) {
            corners[k].vNormal = vFace;
        }
    } else if (m_nNormalMode == 2) {
        for (int k = 0; k < 3; ++k) {
            corners[k].vNormal = m_pMesh->GroupVertexNormal(nVertices[k], tID);
        }
    }
}

void UVLayerMeshBufferAppender::AppendTriangle(unsigned tID, xgm::IVertex3Buffer* pBuffer, const bool* pFlag)
{
    if (m_pMesh == nullptr || pBuffer == nullptr) {
        return;
    }
    xgm::Vertex3f corners[3];
    int nMaterial = -1;
    MakeCorners(tID, pFlag, corners, nMaterial);
    // For groups 4, 4, -1, 4, 7 the material is set twice, to 4 and to 7. The -1 triangle goes in
    // under the material then current, here 4.
    if (nMaterial >= 0 && nMaterial != m_nCurrentMaterial) {
        if (auto* pSorted = dynamic_cast<xgm::MaterialSortedVertex3Buffer*>(pBuffer)) {
            pSorted->SetMaterial(static_cast<uint32_t>(nMaterial));
        }
        m_nCurrentMaterial = nMaterial;
    }
    pBuffer->AppendVertices(corners, 3);
}

// The records go where they were only when the triangle still sorts to the
// material of the one sub-buffer that holds the buffer's records (a triangle
// the layer does not hold went to that one too).
bool UVLayerMeshBufferAppender::ReplaceTriangle(unsigned tID, xgm::IVertex3Buffer* pBuffer, uint32_t nFirstVertex,
                                                const bool* pFlag)
{
    if (m_pMesh == nullptr || pBuffer == nullptr) {
        return false;
    }
    xgm::Vertex3f corners[3];
    int nMaterial = -1;
    MakeCorners(tID, pFlag, corners, nMaterial);
    // If the only filled material is 3, a triangle of group 3 or -1 may be overwritten, while
    // group 5 returns false before anything is written. The remembered append material is not
    // touched.
    if (auto* pSorted = dynamic_cast<xgm::MaterialSortedVertex3Buffer*>(pBuffer)) {
        uint32_t nFilled = xgm::MaterialSortedVertex3Buffer::NoMaterial;
        if (!pSorted->GetOnlyFilledMaterial(nFilled) ||
            (nMaterial >= 0 && static_cast<uint32_t>(nMaterial) != nFilled)) {
            return false;
        }
    }
    return pBuffer->ReplaceVertices(nFirstVertex, corners, 3);
}

}  // namespace fc
