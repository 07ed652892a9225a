/*
 * Draws a mesh in passes. Render runs DrawSurface, which copies the current settings into a fresh
 * traversal and hands it to the octree for the frustum walk, and then draws the enabled overlays.
 * DrawWireframe reuses the same surface pass with outline polygons and an override colour. Mesh,
 * octree, displacement, filter and UV layer are held as plain pointers, so they must outlive the
 * draws that use them.
 */
#include "render/OctreeMeshRenderer.h"

#include <vector>

#include "base/BitSet.h"
#include "mesh/core/VFTriangleMesh.h"
#include "platform/GLApi.h"
#include "render/MeshOverlayDraw.h"
#include "render/OctreeRenderingTraversals.h"
#include "spatial/RenderBuffers.h"
#include "spatial/IMeshOctree.h"

namespace xgm {

OctreeMeshRenderer::OctreeMeshRenderer()
    : m_pMesh(nullptr),
      m_pUVLayer(nullptr),
      m_pOctree(nullptr),
      m_pMeshDisplacement(nullptr),
      m_pFilterTriangles(nullptr),
      m_bExcludeFilterTriangles(0),
      m_eNormalMode(2),
      m_eColorMode(0),
      m_eUVMode(0),
      m_bDrawWireframe(0),
      m_cWireframeColor(0.0f, 0.0f, 0.0f, 1.0f),
      m_bPolygonOffset(false),
      m_bDrawNormals(false),
      m_bDrawBoundaryEdges(false),
      m_bDrawNonManifoldEdges(false),
      m_pPointAccum(new OctreePointAccumTraversal()),
      m_nLastTriangleCount(0)
{
}

// Drops the material provider reference before the point collector goes; member order alone would
// do it the other way round.
OctreeMeshRenderer::~OctreeMeshRenderer()
{
    m_pMaterialProvider.reset();
}

void OctreeMeshRenderer::SetMesh(const VFTriangleMesh* pMesh, IMeshOctree* pOctree,
                                 const MeshDisplacement* pDisplacement)
{
    m_pMesh = pMesh;
    m_pOctree = pOctree;
    m_pMeshDisplacement = pDisplacement;
    // Triangle ids belong to one mesh, so an old set must not carry over. The exclude flag stays
    // but has no effect without a set.
    m_pFilterTriangles = nullptr;
}

void OctreeMeshRenderer::SetTriangleFilter(const BitSet* pFilter, bool bExclude)
{
    m_pFilterTriangles = pFilter;
    m_bExcludeFilterTriangles = bExclude ? 1 : 0;
}

bool OctreeMeshRenderer::PassesFilter(unsigned tID) const
{
    if (m_pFilterTriangles == nullptr) {
        return true;
    }
    const bool bInSet = tID < m_pFilterTriangles->size() && m_pFilterTriangles->Get(tID);
    // With a set of size 10, triangle 12 counts as outside: it fails when the exclude flag is 0
    // and passes when it is 1.
    return bInSet != (m_bExcludeFilterTriangles != 0);
}

void OctreeMeshRenderer::Render(const ViewFrustum& frustum)
{
    if (m_pMesh == nullptr || m_pOctree == nullptr) {
        return;
    }
    DrawSurface(frustum, nullptr);
    if (m_bDrawWireframe != 0) {
        DrawWireframe(frustum, m_cWireframeColor);
    }
    if (m_bDrawNormals) {
        DrawNormalLines();
    }
    if (m_bDrawBoundaryEdges) {
        DrawBoundaryEdgeOverlay();
    }
    if (m_bDrawNonManifoldEdges) {
        DrawNonManifoldEdgeOverlay();
    }
}

void OctreeMeshRenderer::DrawWireframe(const ViewFrustum& frustum, const Wm4::Vector4f& color)
{
    if (m_pMesh == nullptr || m_pOctree == nullptr) {
        return;
    }
    MeshOverlay::PushWireframeState(color);
    DrawSurface(frustum, &color);
    // Matches the push in PushWireframeState; DrawSurface has already popped its own.
    GL().PopAttrib();
}

void OctreeMeshRenderer::DrawSurface(const ViewFrustum& frustum, const Wm4::Vector4f* pOverrideColor)
{
    IGLApi& gl = GL();
    gl.PushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_LINE_BIT | GL_POINT_BIT);
    // Moves filled triangles slightly back so that lines drawn later at their true depth stay
    // visible. In the wireframe pass polygons are outlines, which the fill offset does not move.
    const bool bOffset = m_bDrawWireframe != 0 || m_bDrawNonManifoldEdges || m_bPolygonOffset;
    if (bOffset) {
        gl.Enable(GL_POLYGON_OFFSET_FILL);
        gl.PolygonOffset(1.0f, 1.0f);
    }

    // The collector is kept between draws, so its settings are refreshed for each pass; the
    // traversal below is new each time.
    m_pPointAccum->m_bColors = (m_eColorMode == 1);
    m_pPointAccum->m_pRenderer = this;
    m_pPointAccum->m_pMesh = m_pMesh;
    m_pPointAccum->m_pDisplacement = m_pMeshDisplacement;

    OctreeRenderingTraversal traversal;
    traversal.m_Frustum = frustum;
    traversal.m_pRenderer = this;
    traversal.m_pMesh = m_pMesh;
    traversal.m_pOctree = m_pOctree;
    traversal.m_pDisplacement = m_pMeshDisplacement;
    if (pOverrideColor != nullptr) {
        traversal.m_bOverrideColor = true;
        traversal.m_cOverrideColor = *pOverrideColor;
    }
    if (m_eUVMode == 4 && m_pUVLayer != nullptr) {
        traversal.m_pUVLayer = m_pUVLayer;
        traversal.m_pMaterialProvider = m_pMaterialProvider;
    }
    traversal.m_pPointAccum = m_pPointAccum.get();
    m_pOctree->DoFrustumTraversal(traversal);
    // Overwritten, not added up: 500 triangles in the surface pass and 500 in the wireframe pass
    // leave 500.
    m_nLastTriangleCount = traversal.m_nTrianglesDrawn;

    if (bOffset) {
        gl.Disable(GL_POLYGON_OFFSET_FILL);
    }
    gl.PopAttrib();
}

void OctreeMeshRenderer::DrawNormalLines()
{
    MeshOverlay::DrawNormalLines(*m_pMesh, m_pFilterTriangles);
}

void OctreeMeshRenderer::DrawBoundaryEdgeOverlay()
{
    IGLApi& gl = GL();
    gl.PushAttrib(GL_ENABLE_BIT | GL_LINE_BIT);
    gl.Disable(GL_LIGHTING);
    gl.LineWidth(4.0f);
    gl.Color4f(0.0f, 0.0f, 1.0f, 1.0f);
    MeshOverlay::DrawBoundaryEdges(*m_pMesh);
    gl.PopAttrib();
}

void OctreeMeshRenderer::DrawNonManifoldEdgeOverlay()
{
    const std::vector<unsigned> vEdges = MeshOverlay::NonManifoldEdges(*m_pMesh);
    // The whole mesh is scanned on each call, but when nothing is found no GL state is touched.
    if (vEdges.empty()) {
        return;
    }
    IGLApi& gl = GL();
    gl.PushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_POINT_BIT);
    gl.Disable(GL_LIGHTING);
    gl.LineWidth(3.0f);
    gl.PointSize(5.0f);
    gl.Color4f(1.0f, 0.0f, 0.0f, 1.0f);
    MeshOverlay::DrawEdgeSegments(*m_pMesh, vEdges, true);
    gl.PopAttrib();
}

}  // namespace xgm
