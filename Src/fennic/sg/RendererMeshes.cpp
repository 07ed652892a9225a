// The renderer's mesh drawing: whole meshes and surfaces immediately, surfaces
// through their octree, the buffers of a mesh renderer, and the edge overlays.

#include "sg/Renderer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>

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

// Buffers of fewer vertices are drawn without testing them: their draw costs
// about what the test of their box does.
constexpr uint32_t HiddenTestMinVertices = 240;

// The eye-space distance along the view axis of points under the modelview
// matrix m (column-major): the camera looks down -z.
struct ViewDepth
{
    float m[16] = {};
    float Of(float x, float y, float z) const { return -(m[2] * x + m[6] * y + m[10] * z + m[14]); }
    // The nearest and farthest of the box's corners.
    void Range(const Wm4::AxisAlignedBox3f& box, float& fNear, float& fFar) const
    {
        fNear = FLT_MAX;
        fFar = -FLT_MAX;
        for (int i = 0; i < 8; ++i) {
            const float d = Of((i & 1) != 0 ? box.Max[0] : box.Min[0], (i & 2) != 0 ? box.Max[1] : box.Min[1],
                               (i & 4) != 0 ? box.Max[2] : box.Min[2]);
            fNear = std::min(fNear, d);
            fFar = std::max(fFar, d);
        }
    }
};

// The six faces of the box, grown a little so that no triangle inside can
// reach a pixel or a depth its faces do not.
void DrawBoxFaces(xgm::IGLApi& gl, const Wm4::AxisAlignedBox3f& box)
{
    float fDiagonal = 0.0f;
    for (int i = 0; i < 3; ++i) {
        fDiagonal += (box.Max[i] - box.Min[i]) * (box.Max[i] - box.Min[i]);
    }
    const float e = std::max(1e-3f * std::sqrt(fDiagonal), 1e-6f);
    const float x[2] = {box.Min[0] - e, box.Max[0] + e};
    const float y[2] = {box.Min[1] - e, box.Max[1] + e};
    const float z[2] = {box.Min[2] - e, box.Max[2] + e};
    static const int faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                                    {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
    gl.Begin(GL_QUADS);
    for (const auto& face : faces) {
        for (int c : face) {
            gl.Vertex3f(x[c & 1], y[(c >> 1) & 1], z[(c >> 2) & 1]);
        }
    }
    gl.End();
}

// Every buffer in state 2 becomes 3 (hidden) unless the query of its box
// against the depth drawn so far passes a sample (it stays 2). The boxes write
// neither colour nor depth, so one pass of queries reads one depth buffer.
void TestHiddenBuffers(xgm::IGLApi& gl, const std::vector<xgm::ISpatiallyBoundedBuffer*>& vBuffers,
                       std::vector<uint8_t>& vState)
{
    std::vector<size_t> vTested;
    for (size_t i = 0; i < vBuffers.size(); ++i) {
        if (vState[i] == 2) {
            vTested.push_back(i);
        }
    }
    if (vTested.empty()) {
        return;
    }
    std::vector<GLuint> vQueries(vTested.size(), 0);
    gl.GenQueries(static_cast<GLsizei>(vQueries.size()), vQueries.data());
    gl.PushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_POLYGON_BIT);
    gl.ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    gl.DepthMask(GL_FALSE);
    // Faces of every side, unshifted: the mesh's offset only moves it back.
    gl.Disable(GL_CULL_FACE);
    gl.Disable(GL_POLYGON_OFFSET_FILL);
    gl.PolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    for (size_t k = 0; k < vTested.size(); ++k) {
        gl.BeginQuery(GL_SAMPLES_PASSED, vQueries[k]);
        DrawBoxFaces(gl, vBuffers[vTested[k]]->GetBounds());
        gl.EndQuery(GL_SAMPLES_PASSED);
    }
    gl.PopAttrib();
    for (size_t k = 0; k < vTested.size(); ++k) {
        // Drawn unless the query says for certain that nothing passed.
        GLuint nSamples = 1;
        gl.GetQueryObjectuiv(vQueries[k], GL_QUERY_RESULT, &nSamples);
        if (nSamples == 0) {
            vState[vTested[k]] = 3;
        }
    }
    gl.DeleteQueries(static_cast<GLsizei>(vQueries.size()), vQueries.data());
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

bool Renderer::CanTestHiddenBuffers(xgm::IGLApi& gl) const
{
    if (!gl.HasOcclusionQueries() || gl.IsEnabled(GL_DEPTH_TEST) == GL_FALSE || gl.IsEnabled(GL_BLEND) != GL_FALSE ||
        gl.IsEnabled(GL_ALPHA_TEST) != GL_FALSE || m_bMirrorPlaneEnabled || m_nCutPlaneMode != 0) {
        return false;
    }
    if (!m_bShadersEnabled || !m_bShadersAvailable) {
        return true;
    }
    // The built-in programs that draw opaque and discard nothing (the x-ray
    // program draws see-through, the tiled one discards; a library's program
    // may do either).
    const std::shared_ptr<Shader> pShader = CurrentSurfaceShader();
    const BuiltInShaders& shaders = GetBuiltInShaders();
    return pShader == nullptr || pShader == shaders.pPhong || pShader == shaders.pUVChecker ||
           pShader == shaders.pTextured || pShader == shaders.pTexturedUnlit || pShader == shaders.pImageLight ||
           pShader == shaders.pOverhang;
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
    auto draw = [&](xgm::ISpatiallyBoundedBuffer& buffer, bool bPlain) {
        if (options.bDeferCompiles) {
            buffer.DrawWithoutCompiling(false, bPlain);
        } else {
            buffer.Draw(false, bPlain);
        }
    };

    // Buffers wholly behind the changed region wait for the occlusion test.
    const bool bHiddenTest = options.pHiddenTestRegion != nullptr && CanTestHiddenBuffers(gl);
    ViewDepth depth;
    float fRegionFar = FLT_MAX;
    if (bHiddenTest) {
        gl.GetFloatv(GL_MODELVIEW_MATRIX, depth.m);
        float fRegionNear = 0.0f;
        depth.Range(*options.pHiddenTestRegion, fRegionNear, fRegionFar);
    }
    // 1 drawn, 0 culled or a point, 2 waiting for the test, 3 hidden.
    std::vector<uint8_t> vState(vDrawable.size(), 0);
    std::vector<FarPoint> vPoints;
    for (size_t i = 0; i < vDrawable.size(); ++i) {
        xgm::ISpatiallyBoundedBuffer* pBuffer = vDrawable[i];
        if (isCulled(*pBuffer)) {
            continue;
        }
        if (IsPointBuffer(*pBuffer, view)) {
            FarPoint point;
            pBuffer->GetAverages(point.vPosition, point.vNormal, point.vColor);
            vPoints.push_back(point);
            continue;
        }
        if (bHiddenTest && pBuffer->GetVertexCount() >= HiddenTestMinVertices) {
            float fNear = 0.0f;
            float fFar = 0.0f;
            depth.Range(pBuffer->GetBounds(), fNear, fFar);
            if (fNear > fRegionFar) {
                vState[i] = 2;
                continue;
            }
        }
        draw(*pBuffer, !bTexture);
        vState[i] = 1;
    }
    if (bHiddenTest) {
        TestHiddenBuffers(gl, vDrawable, vState);
        for (size_t i = 0; i < vDrawable.size(); ++i) {
            if (vState[i] == 2) {
                draw(*vDrawable[i], !bTexture);
                vState[i] = 1;
            }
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
        for (size_t i = 0; i < vDrawable.size(); ++i) {
            if (vState[i] == 1) {
                draw(*vDrawable[i], true);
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
