/*
 * Turns the visible cells of an octree into fixed-function OpenGL output. The rendering walk opens
 * a triangle batch when it begins, then decides at each node whether to go deeper or to hand the
 * cell to the point collector through a nested walk. Points from all the small cells pile up
 * during the walk and are drawn once the batch is closed, because OpenGL accepts no array draw
 * between glBegin and glEnd.
 */
#include "render/OctreeRenderingTraversals.h"

#include "geometry/VectorUtil.h"
#include "mesh/core/MeshDisplacement.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshUtilsEdits.h"
#include "platform/GLApi.h"
#include "render/OctreeMeshRenderer.h"
#include "spatial/RenderBuffers.h"

namespace xgm {

namespace {

// Sent for corners without a UV, so that they do not inherit the texture coordinate OpenGL kept
// from an earlier vertex.
const float kNoTexCoord = -9999999.0f;

// Positions and normals of a triangle's corners: displaced ones where the
// displacement record is current, else the mesh's.
void ReadCorners(const VFTriangleMesh& mesh, const MeshDisplacement* pDisplacement, unsigned tID,
                 const unsigned nV[3], Wm4::Vector3f v[3], Wm4::Vector3f n[3])
{
    if (pDisplacement != nullptr) {
        for (int j = 0; j < 3; ++j) {
            pDisplacement->GetVertex(nV[j], v[j], &n[j]);
        }
    } else {
        mesh.GetTriVertices(tID, v, n);
    }
}

}  // namespace

// ---- OctreePointAccumTraversal ----------------------------------------------------------

void OctreePointAccumTraversal::Begin(const Wm4::AxisAlignedBox3f&, const int[10], int)
{
    // Restarts the count but keeps the arrays, so that the points of successive cells add up until
    // ClearPoints.
    m_nCellCount = 0;
}

bool OctreePointAccumTraversal::VisitNode(const IMeshOctree::OctreeNode*, bool)
{
    // Counts 0 to 4 let the walk go on; the fifth point ends it.
    return m_nCellCount <= MaxPointsPerCell;
}

void OctreePointAccumTraversal::VisitTriangle(unsigned tID)
{
    // VisitNode cannot stop the triangles of a node already entered, so the limit is tested here
    // as well.
    if (m_nCellCount > MaxPointsPerCell || m_pMesh == nullptr) {
        return;
    }
    if (m_pRenderer != nullptr && !m_pRenderer->PassesFilter(tID)) {
        return;
    }
    unsigned nV[3];
    m_pMesh->GetTriangle(tID, nV);
    Wm4::Vector3f v[3], n[3];
    ReadCorners(*m_pMesh, m_pDisplacement, tID, nV, v, n);

    const Wm4::Vector3f vCentroid = (v[0] + v[1] + v[2]) * 0.33333334f;
    // Corner normals that cancel out leave a sum shorter than 1e-6, which becomes a zero normal
    // instead of being divided by almost nothing.
    Wm4::Vector3f vNormal = n[0] + n[1] + n[2];
    const float fLength = vNormal.Length();
    vNormal = fLength >= 1e-6f ? vNormal / fLength : Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    for (int k = 0; k < 3; ++k) {
        m_vPositions.push_back(vCentroid[k]);
        m_vNormals.push_back(vNormal[k]);
    }
    // Adds three floats per point and drops alpha. m_bColors must stay the same between
    // ClearPoints and DrawPoints for the arrays to match.
    if (m_bColors) {
        Wm4::Vector4f c[3];
        for (int j = 0; j < 3; ++j) {
            m_pMesh->GetVertexColor(nV[j], c[j]);
        }
        for (int k = 0; k < 3; ++k) {
            m_vColors.push_back((c[0][k] + c[1][k] + c[2][k]) / 3.0f);
        }
    }
    ++m_nCellCount;
}

void OctreePointAccumTraversal::ClearPoints()
{
    m_vPositions.clear();
    m_vNormals.clear();
    m_vColors.clear();
}

void OctreePointAccumTraversal::DrawPoints()
{
    const size_t nPoints = GetPointCount();
    if (nPoints == 0) {
        return;
    }
    IGLApi& gl = GL();
    // A colour array shorter than the positions would make DrawArrays read past its end, so the
    // colours are then left out.
    const bool bColors = m_bColors && m_vColors.size() == 3 * nPoints;
    // Saves point size, current colour and normal. The client array switches are not part of this
    // attribute stack, hence the explicit disabling below.
    gl.PushAttrib(GL_ENABLE_BIT | GL_POINT_BIT | GL_CURRENT_BIT);
    gl.PointSize(1.0f);
    gl.EnableClientState(GL_VERTEX_ARRAY);
    gl.VertexPointer(3, GL_FLOAT, 0, m_vPositions.data());
    gl.EnableClientState(GL_NORMAL_ARRAY);
    gl.NormalPointer(GL_FLOAT, 0, m_vNormals.data());
    if (bColors) {
        gl.EnableClientState(GL_COLOR_ARRAY);
        gl.ColorPointer(3, GL_FLOAT, 0, m_vColors.data());
    }
    gl.DrawArrays(GL_POINTS, 0, static_cast<GLsizei>(nPoints));
    if (bColors) {
        gl.DisableClientState(GL_COLOR_ARRAY);
    }
    gl.DisableClientState(GL_NORMAL_ARRAY);
    gl.DisableClientState(GL_VERTEX_ARRAY);
    gl.PopAttrib();
}

// ---- OctreeRenderingTraversal -----------------------------------------------------------

void OctreeRenderingTraversal::Begin(const Wm4::AxisAlignedBox3f&, const int nPlaneCorners[10], int)
{
    // The collector takes over this walk's frustum before any node is visited, since VisitNode
    // starts nested walks with it.
    if (m_pPointAccum != nullptr) {
        m_pPointAccum->ClearPoints();
        m_pPointAccum->m_Frustum = m_Frustum;
        for (int k = 0; k < 10; ++k) {
            m_pPointAccum->m_nPlaneCorners[k] = nPlaneCorners[k];
        }
    }
    m_nTrianglesDrawn = 0;
    GL().Begin(GL_TRIANGLES);
    m_bInBatch = true;
}

bool OctreeRenderingTraversal::VisitNode(const IMeshOctree::OctreeNode* pNode, bool)
{
    if (m_pPointAccum == nullptr || m_pOctree == nullptr) {
        return true;
    }
    Wm4::Vector3f vProjectedCenter;
    float fRadius = 0.0f;
    m_Frustum.GetProjectedBoxRadius(pNode->Bounds, vProjectedCenter, fRadius);
    // Compares the projected radius in pixels: with a pixel width of 0.01, a radius of 0.012 gives
    // 1.2 and the cell is collected, while 0.02 gives 2 and the walk descends. Returning false
    // after collecting keeps the same triangles out of the batch.
    if (static_cast<double>(fRadius) / m_Frustum.m_dPixelWidth < 1.25) {
        m_pOctree->DoFrustumTraversal(*m_pPointAccum, pNode);
        return false;
    }
    return true;
}

void OctreeRenderingTraversal::VisitTriangle(unsigned tID)
{
    if (m_pMesh == nullptr || (m_pRenderer != nullptr && !m_pRenderer->PassesFilter(tID))) {
        return;
    }
    IGLApi& gl = GL();
    const VFTriangleMesh& mesh = *m_pMesh;
    const int32_t eNormalMode = m_pRenderer != nullptr ? m_pRenderer->GetNormalMode() : 2;
    const int32_t eColorMode = m_pRenderer != nullptr ? m_pRenderer->GetColorMode() : 0;

    Wm4::Vector3f vTex[3];
    for (int j = 0; j < 3; ++j) {
        vTex[j] = Wm4::Vector3f(kNoTexCoord, kNoTexCoord, kNoTexCoord);
    }
    if (m_pUVLayer != nullptr && !m_bOverrideColor && m_pUVLayer->IsTriangle(tID)) {
        const unsigned nMaterial = m_pUVLayer->GetTriangleGroup(tID);
        // The batch is interrupted only when the material is not yet bound, so successive
        // triangles with the same one stay together.
        if (m_pMaterialProvider != nullptr && !m_pMaterialProvider->IsMaterialBound(nMaterial)) {
            // Texture binds are not allowed inside a batch.
            gl.End();
            if (nMaterial == IMesh::InvalidID) {
                m_pMaterialProvider->UnbindAll();
            } else {
                m_pMaterialProvider->BindMaterial(nMaterial);
            }
            gl.Begin(GL_TRIANGLES);
        }
        unsigned nLayerV[3];
        m_pUVLayer->GetTriangle(tID, nLayerV);
        for (int j = 0; j < 3; ++j) {
            if (m_pUVLayer->IsVertex(nLayerV[j])) {
                m_pUVLayer->GetVertex(nLayerV[j], vTex[j]);
            }
        }
    }

    unsigned nV[3];
    mesh.GetTriangle(tID, nV);
    const bool bVertexColors = !m_bOverrideColor && eColorMode == 1;
    Wm4::Vector4f vColors[3];
    if (bVertexColors) {
        for (int j = 0; j < 3; ++j) {
            mesh.GetVertexColor(nV[j], vColors[j]);
        }
    }
    // A colour set once holds for all three corners. The override wins over every colour mode, and
    // in mode 0 nothing is sent, which leaves the caller's colour.
    if (m_bOverrideColor) {
        gl.Color4fv(m_cOverrideColor);
    } else if (eColorMode == 2) {
        gl.Color4fv(MeshUtils::GetFaceGroupColor(mesh.GetTriangleGroup(tID)));
        if (gl.HasSecondaryColor()) {
            const Wm4::Vector4f c2 = MeshUtils::GetFaceGroupColor(mesh.GetTriangleSecondaryGroup(tID));
            gl.SecondaryColor3f(c2[0], c2[1], c2[2]);
        }
    }
    // Depends on the layer, not on this triangle: one outside the layer sends its placeholders.
    const bool bTex = m_pUVLayer != nullptr;

    if (m_pDisplacement == nullptr) {
        Wm4::Vector3f v[3], n[3];
        mesh.GetTriVertices(tID, v, n);
        if (eNormalMode == 2) {
            gl.Normal3fv(mesh.GetTriNormal(tID));
            for (int j = 0; j < 3; ++j) {
                if (bVertexColors) {
                    gl.Color4fv(vColors[j]);
                }
                if (bTex) {
                    gl.TexCoord3fv(vTex[j]);
                }
                gl.Vertex3fv(v[j]);
            }
        } else if (eNormalMode == 3) {
            for (int j = 0; j < 3; ++j) {
                gl.Normal3fv(mesh.GroupVertexNormal(nV[j], tID));
                if (bVertexColors) {
                    gl.Color3fv(vColors[j]);
                }
                if (bTex) {
                    gl.TexCoord3fv(vTex[j]);
                }
                gl.Vertex3fv(v[j]);
            }
        } else {
            // Any other mode, 0 included, ends up with vertex normals.
            for (int j = 0; j < 3; ++j) {
                if (bVertexColors) {
                    gl.Color3fv(vColors[j]);
                }
                gl.Normal3fv(n[j]);
                if (bTex) {
                    gl.TexCoord3fv(vTex[j]);
                }
                gl.Vertex3fv(v[j]);
            }
        }
    } else {
        Wm4::Vector3f v[3], n[3];
        ReadCorners(mesh, m_pDisplacement, tID, nV, v, n);
        // The mesh's own normals describe the undisplaced shape, so the face normal is computed
        // from the displaced corners. Mode 3 has no counterpart here and uses the displaced vertex
        // normals.
        if (eNormalMode == 2) {
            gl.Normal3fv(TriangleNormal<float>(v[0], v[1], v[2]));
        }
        for (int j = 0; j < 3; ++j) {
            if (bVertexColors) {
                gl.Color3fv(vColors[j]);
            }
            if (eNormalMode != 2) {
                gl.Normal3fv(n[j]);
            }
            if (bTex) {
                gl.TexCoord3fv(vTex[j]);
            }
            gl.Vertex3fv(v[j]);
        }
    }
    ++m_nTrianglesDrawn;
}

bool OctreeRenderingTraversal::End()
{
    // The batch has to be closed first, as neither texture binding nor the array draw is allowed
    // inside it. Materials are unbound before the points, which carry no texture coordinates.
    GL().End();
    m_bInBatch = false;
    if (m_pMaterialProvider != nullptr) {
        m_pMaterialProvider->UnbindAll();
    }
    if (m_pPointAccum != nullptr) {
        m_pPointAccum->DrawPoints();
    }
    return true;
}

}  // namespace xgm
