// The renderer's mesh drawing: whole meshes and surfaces immediately, surfaces
// through their octree, the buffers of a mesh renderer, and the edge overlays.

#include "sg/Renderer.h"

#include <cmath>

#include "base/DebugAssert.h"
#include "core/SpatiallyBoundedBuffer.h"
#include "core/TextureCache.h"
#include "sg/BufferROI.h"
#include "mesh/core/MeshPolygons.h"
#include "mesh/surface/GSurface.h"
#include "platform/GLApi.h"
#include "render/OctreeMeshRenderer.h"
#include "render/VFMeshRenderer.h"
#include "sg/MeshDrawOptions.h"
#include "sg/Shader.h"
#include "spatial/ViewFrustum.h"
#include "sys/Config.h"

namespace fc {

using Wm4::Vector3f;
using Wm4::Vector4f;

namespace {

// Modes of the geometry library's mesh renderers.
constexpr int32_t VertexNormals = 1;
constexpr int32_t FaceNormals = 2;
constexpr int32_t CornerNormals = 3;
constexpr int32_t ConstantColor = 0;
constexpr int32_t VertexColors = 1;
constexpr int32_t GroupColors = 2;
constexpr int32_t VertexUVs = 4;
constexpr int32_t TriangleWireframe = 1;
constexpr int32_t PolygonWireframe = 2;

const Vector4f BoundaryEdgeColor(0.0f, 0.0f, 1.0f, 1.0f);
const Vector4f NonManifoldEdgeColor(1.0f, 0.0f, 0.0f, 1.0f);

// A buffer with more vertices than this may be drawn as one point when it is
// far away.
constexpr uint32_t PointBufferMinVertices = 25;
// A buffer whose box looks smaller than this many pixels is drawn as one point.
constexpr double PointBufferPixels = 3.0;

struct MeshStyle
{
    int32_t nNormalMode = VertexNormals;
    int32_t nColorMode = ConstantColor;
};

// The normal and colour modes a draw uses, from the renderer's switches, the
// draw's options and the configured mesh modes.
MeshStyle ChooseMeshStyle(const Renderer& renderer, const MeshDrawOptions& options)
{
    const Config* pConfig = Config::GetInstance();
    const uint32_t nNormalSetting = pConfig->GetMeshNormalMode();
    const uint32_t nColorSetting = pConfig->GetMeshColorMode();
    MeshStyle style;
    if (nNormalSetting == 1 || renderer.m_bForceFaceNormals || options.bFaceNormals) {
        style.nNormalMode = FaceNormals;
    } else if (nNormalSetting == 2) {
        style.nNormalMode = CornerNormals;
    }
    if (options.bGroupColors ||
        (!options.bNoGroupColors && (renderer.m_bForceGroupColors || nColorSetting == 1))) {
        style.nColorMode = GroupColors;
    } else if (!options.bNoVertexColors && !renderer.m_bNoVertexColors) {
        style.nColorMode = VertexColors;
    }
    return style;
}

template <class MeshRenderer>
void ApplyMeshStyle(MeshRenderer& meshRenderer, const MeshStyle& style, bool bPolygonOffset)
{
    meshRenderer.SetNormalMode(style.nNormalMode);
    meshRenderer.SetColorMode(style.nColorMode);
    meshRenderer.SetPolygonOffset(bPolygonOffset);
}

// A buffer that, seen through the view, covers so few pixels that one point
// stands for it.
bool IsPointBuffer(const xgm::ISpatiallyBoundedBuffer& buffer, const xgm::ViewFrustum& view)
{
    if (!buffer.IsCompiled() || buffer.GetVertexCount() <= PointBufferMinVertices) {
        return false;
    }
    Vector3f vProjectedCenter;
    float fRadius = 0.0f;
    view.GetProjectedBoxRadius(buffer.GetBounds(), vProjectedCenter, fRadius);
    return fRadius < PointBufferPixels * view.m_dPixelWidth;
}

// The drawable buffers of a mesh renderer's list; others cannot be culled or drawn.
std::vector<xgm::ISpatiallyBoundedBuffer*> DrawableBuffers(
    const std::vector<xgm::IGenericBuffer<xgm::Vertex3f>*>& vBuffers)
{
    std::vector<xgm::ISpatiallyBoundedBuffer*> vDrawable;
    vDrawable.reserve(vBuffers.size());
    for (xgm::IGenericBuffer<xgm::Vertex3f>* pBuffer : vBuffers) {
        if (auto* pBounded = dynamic_cast<xgm::ISpatiallyBoundedBuffer*>(pBuffer)) {
            if (pBounded->IsDrawable()) {
                vDrawable.push_back(pBounded);
            }
        }
    }
    return vDrawable;
}

// Averages without a value (normals that cancel out) come as +infinity; GL
// gets a zero vector for them instead.
Vector3f FiniteOrZero(const Vector3f& v)
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]) ? v : Vector3f(0.0f, 0.0f, 0.0f);
}

}  // namespace

bool Renderer::DecideTexturing() const
{
    if (!m_bEnableTexture) {
        return false;
    }
    if (!m_bShadersEnabled) {
        return true;
    }
    const BuiltInShaders& shaders = GetBuiltInShaders();
    return shaders.pActive != nullptr &&
           (shaders.pActive == shaders.pTextured || shaders.pActive == shaders.pTexturedUnlit);
}

void Renderer::DrawMesh(const xgm::VFTriangleMesh* pMesh, const Vector4f& color, const xgm::BitSet* pFilter,
                        bool bFilterMode, const MeshDrawOptions* pOptions)
{
    lgASSERT(pMesh);
    if (pMesh == nullptr) {
        return;
    }
    // Only wraps: the mesh stays the caller's.
    const xgm::GSurface surface(const_cast<xgm::VFTriangleMesh*>(pMesh), nullptr, false);
    DrawMeshWithWireframe(&surface, color, pFilter, bFilterMode, pOptions);
}

void Renderer::DrawMeshWithWireframe(const xgm::GSurface* pSurface, const Vector4f& color,
                                     const xgm::BitSet* pFilter, bool bFilterMode, const MeshDrawOptions* pOptions)
{
    if (pSurface == nullptr || pSurface->GetMesh() == nullptr) {
        return;
    }
    const MeshDrawOptions options = pOptions != nullptr ? *pOptions : MeshDrawOptions();
    xgm::IGLApi& gl = xgm::GL();
    gl.PushAttrib(GL_ENABLE_BIT | GL_LINE_BIT);

    xgm::VFMeshRenderer meshRenderer(pSurface->GetMesh(), pSurface->GetPolygons());
    ApplyMeshStyle(meshRenderer, ChooseMeshStyle(*this, options), m_bPolygonOffset);
    if (options.bVertexTexCoords) {
        meshRenderer.SetUVMode(VertexUVs);
    }
    if (pFilter != nullptr) {
        meshRenderer.SetTriangleFilter(pFilter, bFilterMode);
    }

    gl.Color4fv(color);
    EnableDrawSurfaceShader(&options);
    meshRenderer.Render();
    DisableDrawSurfaceShader();

    if (m_bDrawWireframe) {
        gl.LineWidth(m_fLineWidth);
        meshRenderer.SetWireframeMode(TriangleWireframe);
        meshRenderer.SetDrawBoundaryEdges(m_bShowBoundaryEdges);
        meshRenderer.SetDrawNonManifoldEdges(m_bShowNonManifoldEdges);
        meshRenderer.DrawWireframe(m_WireframeColor);
        if (m_bShowBoundaryEdges) {
            meshRenderer.DrawBoundaryEdges(BoundaryEdgeColor);
        }
        if (m_bShowNonManifoldEdges) {
            meshRenderer.DrawNonManifoldEdges(NonManifoldEdgeColor, true);
        }
    }
    gl.PopAttrib();
}

void Renderer::DrawOctreeSurface(const xgm::GSurface* pSurface, const Vector4f& color, xgm::IMeshOctree* pOctree,
                                 const xgm::ViewFrustum* pTransform, const xgm::MeshDisplacement* pDisplacement,
                                 const xgm::BitSet* pFilter)
{
    if (pSurface == nullptr || pSurface->GetMesh() == nullptr || pOctree == nullptr) {
        return;
    }
    xgm::IGLApi& gl = xgm::GL();
    gl.PushAttrib(GL_ENABLE_BIT | GL_LINE_BIT);
    gl.Color4fv(color);

    xgm::OctreeMeshRenderer meshRenderer;
    meshRenderer.SetMesh(pSurface->GetMesh(), pOctree, pDisplacement);
    if (pFilter != nullptr) {
        meshRenderer.SetTriangleFilter(pFilter, false);
    }
    ApplyMeshStyle(meshRenderer, ChooseMeshStyle(*this, MeshDrawOptions()), m_bPolygonOffset);
    if (pSurface->GetUVLayerCount() > 0) {
        meshRenderer.SetUVLayer(const_cast<xgm::GSurface*>(pSurface)->GetUVLayer(0, false));
        meshRenderer.SetUVMode(VertexUVs);
    }
    const bool bTexture = DecideTexturing();
    if (bTexture) {
        meshRenderer.SetMaterialProvider(m_pTextureCache);
    }

    const xgm::ViewFrustum view = ViewFor(pTransform);
    EnableDrawSurfaceShader(nullptr);
    meshRenderer.Render(view);
    DisableDrawSurfaceShader();
    m_bEnableTexture = bTexture;

    if (m_bDrawWireframe) {
        gl.Disable(GL_LIGHTING);
        meshRenderer.SetDrawWireframe(true);
        meshRenderer.SetWireframeColor(m_WireframeColor);
        meshRenderer.SetColorMode(ConstantColor);
        gl.Color4fv(m_WireframeColor);
        gl.LineWidth(m_fLineWidth);
        meshRenderer.DrawWireframe(view, m_WireframeColor);
    }
    gl.PopAttrib();
}

void Renderer::DrawOctreeSurfaceFiltered(const xgm::GSurface* pSurface, const Vector4f& color,
                                         const BufferROI& filter, xgm::IMeshOctree* pOctree,
                                         const xgm::ViewFrustum* pTransform,
                                         const xgm::MeshDisplacement* pDisplacement)
{
    DrawOctreeSurface(pSurface, color, pOctree, pTransform, pDisplacement, filter.pTriangles);
}

void Renderer::DrawOctreeEdges(const xgm::GSurface* pSurface, const Vector4f&, xgm::IMeshOctree* pOctree,
                               const xgm::ViewFrustum* pTransform, const xgm::MeshDisplacement* pDisplacement,
                               const xgm::BitSet* pFilter)
{
    if (pSurface == nullptr || pSurface->GetMesh() == nullptr || pOctree == nullptr) {
        return;
    }
    xgm::IGLApi& gl = xgm::GL();
    gl.PushAttrib(GL_ENABLE_BIT | GL_LINE_BIT);
    xgm::OctreeMeshRenderer meshRenderer;
    meshRenderer.SetMesh(pSurface->GetMesh(), pOctree, pDisplacement);
    if (pFilter != nullptr) {
        meshRenderer.SetTriangleFilter(pFilter, false);
    }
    meshRenderer.SetDrawWireframe(true);
    meshRenderer.SetWireframeColor(m_WireframeColor);
    meshRenderer.SetPolygonOffset(m_bPolygonOffset);
    gl.Color4fv(m_WireframeColor);
    if (m_bDrawWireframe) {
        gl.LineWidth(m_fLineWidth);
    }
    meshRenderer.DrawWireframe(ViewFor(pTransform), m_WireframeColor);
    gl.PopAttrib();
}

void Renderer::DrawMeshImmediate(const xgm::GSurface*, const Vector4f& color,
                                 const std::vector<xgm::IGenericBuffer<xgm::Vertex3f>*>& vBuffers,
                                 const Wm4::AxisAlignedBox3f* pCullingSwitch, const xgm::ViewFrustum* pTransform,
                                 const MeshDrawOptions* pOptions)
{
    const MeshDrawOptions options = pOptions != nullptr ? *pOptions : MeshDrawOptions();
    xgm::IGLApi& gl = xgm::GL();
    gl.PushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_POLYGON_BIT | GL_LINE_BIT);
    gl.Color4fv(color);
    if (m_bPolygonOffset) {
        gl.Enable(GL_POLYGON_OFFSET_FILL);
        gl.PolygonOffset(1.0f, 1.0f);
    }
    const bool bTexture = DecideTexturing();

    EnableDrawSurfaceShader(&options);

    const xgm::ViewFrustum view = ViewFor(pTransform);
    const bool bCull = pCullingSwitch != nullptr && !options.bNoFrustumCulling;
    int nCorners[10] = {};
    view.GetPlaneBoxCorners(nCorners);
    const std::vector<xgm::ISpatiallyBoundedBuffer*> vDrawable = DrawableBuffers(vBuffers);
    auto isCulled = [&](const xgm::ISpatiallyBoundedBuffer& buffer) {
        return bCull && view.ClassifyBox(buffer.GetBounds(), nCorners) < 0;
    };

    struct FarPoint
    {
        Vector3f vPosition, vNormal, vColor;
    };
    std::vector<FarPoint> vPoints;
    for (xgm::ISpatiallyBoundedBuffer* pBuffer : vDrawable) {
        if (isCulled(*pBuffer)) {
            continue;
        }
        if (IsPointBuffer(*pBuffer, view)) {
            FarPoint point;
            pBuffer->GetAverages(point.vPosition, point.vNormal, point.vColor);
            vPoints.push_back(point);
        } else if (options.bDeferCompiles) {
            pBuffer->DrawWithoutCompiling(false, !bTexture);
        } else {
            pBuffer->Draw(false, !bTexture);
        }
    }
    if (!vPoints.empty()) {
        gl.PushAttrib(GL_POINT_BIT);
        gl.PointSize(3.0f);
        gl.Begin(GL_POINTS);
        for (const FarPoint& point : vPoints) {
            gl.Color3fv(FiniteOrZero(point.vColor));
            gl.Normal3fv(FiniteOrZero(point.vNormal));
            gl.Vertex3fv(point.vPosition);
        }
        gl.End();
        gl.PopAttrib();
    }

    DisableDrawSurfaceShader();
    m_bEnableTexture = bTexture;

    if (m_bDrawWireframe) {
        // The lines are lit by nothing but the ambient term, which is the
        // wireframe colour.
        gl.Enable(GL_LIGHTING);
        for (int i = 0; i < 4; ++i) {
            gl.Disable(GL_LIGHT0 + i);
        }
        gl.LightModelfv(GL_LIGHT_MODEL_AMBIENT, m_WireframeColor);
        gl.LightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
        gl.Color4f(1.0f, 1.0f, 1.0f, 1.0f);
        gl.Disable(GL_COLOR_MATERIAL);
        gl.LineWidth(m_fLineWidth);
        gl.PolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        for (xgm::ISpatiallyBoundedBuffer* pBuffer : vDrawable) {
            if (isCulled(*pBuffer) || IsPointBuffer(*pBuffer, view)) {
                continue;
            }
            if (options.bDeferCompiles) {
                pBuffer->DrawWithoutCompiling(false, true);
            } else {
                pBuffer->Draw(false, true);
            }
        }
    }
    gl.PopAttrib();
}

// The depth function belongs to the depth-buffer group, which is saved too so
// that the lines' GL_LEQUAL does not outlive the draw.
void Renderer::DrawWireframe(const xgm::GSurface* pSurface)
{
    if (pSurface == nullptr || pSurface->GetMesh() == nullptr || pSurface->GetPolygons() == nullptr ||
        pSurface->GetPolygons()->GetPolygonCount() == 0) {
        return;
    }
    xgm::IGLApi& gl = xgm::GL();
    gl.PushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_DEPTH_BUFFER_BIT);
    gl.DepthFunc(GL_LEQUAL);
    gl.LineWidth(2.0f * m_fLineWidth);
    xgm::VFMeshRenderer meshRenderer(pSurface->GetMesh(), pSurface->GetPolygons());
    meshRenderer.SetWireframeMode(PolygonWireframe);
    meshRenderer.DrawWireframe(m_WireframeColor);
    gl.PopAttrib();
}

void Renderer::DrawBoundaryLoops(const xgm::VFTriangleMesh* pMesh, const Vector4f& color)
{
    if (pMesh == nullptr) {
        return;
    }
    xgm::IGLApi& gl = xgm::GL();
    gl.PushAttrib(GL_ENABLE_BIT | GL_LINE_BIT);
    gl.LineWidth(2.0f);
    gl.Disable(GL_LIGHTING);
    xgm::VFMeshRenderer(pMesh).DrawBoundaryEdges(color);
    gl.PopAttrib();
}

void Renderer::DrawPoints(const xgm::VFTriangleMesh* pMesh, const Vector4f& color, bool bEndPoints)
{
    if (pMesh == nullptr) {
        return;
    }
    xgm::IGLApi& gl = xgm::GL();
    gl.PushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_POINT_BIT);
    gl.LineWidth(2.0f);
    gl.PointSize(5.0f);
    gl.Disable(GL_LIGHTING);
    xgm::VFMeshRenderer(pMesh).DrawNonManifoldEdges(color, bEndPoints);
    gl.PopAttrib();
}

}  // namespace fc
