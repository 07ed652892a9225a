/*
 * Render chooses between two draws of the same surface: directly through the renderer's octree
 * draw, or through RenderBuffered, where UpdateBuffers refreshes the list of vertex buffers before
 * they are drawn. BindSurface ties the decomposition, the appender and the texture cache to one
 * surface and has to run before buffers are built. The invalidate methods mark buffers as stale,
 * and the rebuild waits for the next UpdateBuffers. The object's signals lead to OnMeshChanged,
 * which rebinds and invalidates, and to OnMaterialRegionChanged, which releases one texture.
 */
#include "libgui/renderers/StaticReferenceMeshSORenderer.h"

#include "SceneGraph/Camera.h"
#include "SceneGraph/StaticReferenceMeshSO.h"
#include "base/DebugAssert.h"
#include "core/TextureCache.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/MeshRendererSupport.h"
#include "core/OpenGLManager.h"
#include "libgui/renderers/UVLayerMeshBufferAppender.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/MaterialSet.h"
#include "platform/GLApi.h"
#include "sg/Renderer.h"
#include "sg/Shader.h"
#include "sg/ShaderManager.h"

namespace fc {

namespace {

const Wm4::Vector4f Red(1.0f, 0.0f, 0.0f, 1.0f);
const Wm4::Vector4f BoundaryColor(0.03f, 0.03f, 0.78f, 1.0f);

}  // namespace

StaticReferenceMeshSORenderer::StaticReferenceMeshSORenderer(const std::shared_ptr<StaticReferenceMeshSO>& pObject)
    : SORenderer(pObject), m_pObject(pObject), m_ActiveBounds(EmptyBox3f()), m_DirtyBounds(EmptyBox3f())
{
    m_pTextureCache = std::make_shared<xgm::TextureCache>();
    const std::shared_ptr<xgm::GSurface> pSurface = m_pObject ? m_pObject->GetSurface() : nullptr;
    if (pSurface && pSurface->GetMaterialSet()) {
        m_pTextureCache->SetMaterialSet(pSurface->GetMaterialSet());
    }
    m_BufferManager.SetMaterialProvider(m_pTextureCache);

    // The signals and the appender are set up only when the object has a surface at this point.
    // Otherwise m_pAppender stays null, which makes Render, RenderBuffered, BindSurface and
    // UpdateBuffers return early.
    if (pSurface) {
        // Bound to this renderer while it lives; the destructor disconnects.
        m_MeshChangedConnection = m_pObject->GetMeshChangedSignal().Connect(
            [this](std::shared_ptr<StaticReferenceMeshSO> pChanged) { OnMeshChanged(pChanged); });
        m_MaterialChangedConnection = m_pObject->GetMaterialChangedSignal().Connect(
            [this](std::shared_ptr<StaticReferenceMeshSO> pChanged, std::shared_ptr<xgm::Material> pMaterial,
                   Wm4::AxisAlignedBox2i rect) { OnMaterialRegionChanged(pChanged, pMaterial, rect); });
        m_Decomposition.SetBufferManager(&m_BufferManager, false);
        // Vertex colours and vertex normals: the appender's defaults.
        m_pAppender = new UVLayerMeshBufferAppender();
        m_Decomposition.SetBufferAppender(m_pAppender, true);
        m_Decomposition.SetMaxTrianglesPerBuffer(BufferHardMax);
        // BindSurface returns at once while m_pAppender is null, so this call has to follow the
        // appender's creation.
        BindSurface();
    }
    InvalidateAll();
}

// Members are destroyed in reverse order of declaration, so m_BufferManager goes before
// m_Decomposition. The decomposition is therefore detached in the body, while both still exist.
StaticReferenceMeshSORenderer::~StaticReferenceMeshSORenderer()
{
    m_MeshChangedConnection.Disconnect();
    m_MaterialChangedConnection.Disconnect();
    if (m_nBoundaryList != 0) {
        OpenGLManager::Get()->DeleteDisplayList(m_nBoundaryList);
    }
    // The decomposition goes before the buffer manager it fills.
    m_Decomposition.SetBufferManager(nullptr, false);
}

std::shared_ptr<SORenderer> StaticReferenceMeshSORenderer::CloneFor(const std::shared_ptr<SceneObject>& pObject)
{
    const std::shared_ptr<StaticReferenceMeshSO> pReference = std::dynamic_pointer_cast<StaticReferenceMeshSO>(pObject);
    lgASSERT_AS(pReference != nullptr, "pStaticReferenceMeshSO");
    return std::make_shared<StaticReferenceMeshSORenderer>(pReference);
}

void StaticReferenceMeshSORenderer::OnCameraChanged() { m_bIsUpToDate = false; }

void StaticReferenceMeshSORenderer::OnSettingsChanged() { m_bIsUpToDate = false; }

bool StaticReferenceMeshSORenderer::IsCachedFrameCurrent() { return m_bIsUpToDate; }

xgm::ViewFrustum StaticReferenceMeshSORenderer::CurrentView(Renderer* pRenderer) const
{
    return meshrender::CurrentView(pRenderer, m_bPartialRedraw, m_PartialRedrawView);
}

void StaticReferenceMeshSORenderer::Render(Renderer* pRenderer, const SORenderFlags* pFlags)
{
    const std::shared_ptr<xgm::GSurface> pSurface = m_pObject ? m_pObject->GetSurface() : nullptr;
    if (pRenderer == nullptr || pFlags == nullptr || !pSurface || m_pAppender == nullptr) {
        return;
    }

    // Unselected objects are lit by the renderer's own dimmer light.
    meshrender::ObjectDrawState state(pRenderer, pFlags->bScenePass, pFlags->bSelected);

    // Being hidden does not stop the draw here; it only adds the x-ray program and the red colour.
    // When shaders are unavailable a hidden object is drawn like a visible one.
    if (!m_pObject->IsVisible() && pRenderer->m_bShadersAvailable) {
        // Without a default x-ray program the override stack stays as it is.
        state.PushXRay(pFlags->bSelected, pFlags->bTarget);
        pRenderer->SetMainColor(Red);
    }
    if (pFlags->bScenePass && pFlags->bTarget) {
        pRenderer->SetMainColor(Red);
    }

    if (m_bBufferUpdatesEnabled) {
        RenderBuffered(pRenderer);
    } else {
        const xgm::ViewFrustum view = CurrentView(pRenderer);
        // The renderer is lent this object's texture cache for the one draw and gives it up
        // afterwards, so the next object does not draw with it. The buffered path has the cache as
        // the buffer manager's material provider instead.
        pRenderer->m_pTextureCache = m_pTextureCache;
        pRenderer->DrawOctreeSurface(pSurface.get(), pRenderer->m_MainColor, &pSurface->GetOctree(), &view, nullptr,
                                     nullptr);
        pRenderer->m_pTextureCache.reset();
        m_bIsUpToDate = true;
    }
}

void StaticReferenceMeshSORenderer::RenderBuffered(Renderer* pRenderer)
{
    const std::shared_ptr<xgm::GSurface> pSurface = m_pObject ? m_pObject->GetSurface() : nullptr;
    if (pRenderer == nullptr || !pSurface || m_pAppender == nullptr) {
        return;
    }
    // This has to come before the draw, because it fills both m_vActiveBuffers and m_ActiveBounds,
    // which are passed on below.
    UpdateBuffers();
    const xgm::ViewFrustum view = CurrentView(pRenderer);
    if (pSurface->GetUVLayerCount() > 0) {
        pRenderer->m_bEnableTexture = true;
    }
    pRenderer->DrawMeshImmediate(pSurface.get(), pRenderer->m_MainColor, m_vActiveBuffers, &m_ActiveBounds, &view,
                                 nullptr);
    // Texturing is switched off before the wireframe and the boundary lines, so they are not drawn
    // with the surface's texture state.
    pRenderer->m_bEnableTexture = false;
    if (pRenderer->m_bDrawWireframe) {
        pRenderer->DrawWireframe(pSurface.get());
    }
    if (pRenderer->m_bShowBoundaryEdges || pRenderer->m_bShowNonManifoldEdges) {
        DrawBoundaryList(pRenderer);
    }
    m_bIsUpToDate = true;
}

void StaticReferenceMeshSORenderer::BindSurface()
{
    const std::shared_ptr<xgm::GSurface> pSurface = m_pObject ? m_pObject->GetSurface() : nullptr;
    // An unchanged surface keeps its binding, so a caller that needs the buffers rebuilt has to
    // invalidate them as well.
    if (!pSurface || m_pAppender == nullptr || pSurface == m_pBoundSurface) {
        return;
    }
    // The decomposition is given the address of the surface's octree, so the surface is held here
    // for as long as it is bound.
    m_pBoundSurface = pSurface;
    m_Decomposition.Initialize(pSurface->GetMesh(), &pSurface->GetOctree());
    m_pAppender->m_pMesh = pSurface->GetMesh();
    m_pAppender->m_pUVLayer = pSurface->GetUVLayerCount() > 0 ? pSurface->GetUVLayer(0, false) : nullptr;
    // The cache object stays the same, since the buffer manager was given it as its provider; only
    // the material set inside it is exchanged.
    if (pSurface->GetMaterialSet() && pSurface->GetMaterialSet() != m_pTextureCache->GetMaterialSet()) {
        m_pTextureCache->SetMaterialSet(pSurface->GetMaterialSet());
    }
}

void StaticReferenceMeshSORenderer::SetPartialRedrawView(const xgm::ScreenBoundsAccumulator& view)
{
    // ClearPartialRedrawView leaves this stored view in place; the flag alone tells CurrentView
    // whether it counts.
    m_PartialRedrawView = view;
    m_bPartialRedraw = true;
}

void StaticReferenceMeshSORenderer::InvalidateAll()
{
    m_Decomposition.Invalidate();
    m_DirtyBounds = EmptyBox3f();
    // With no box pending, the next UpdateBuffers takes its ValidateBuffers branch instead of
    // updating one region.
    m_bDirtyBoundsSet = false;
    m_bBuffersValid = false;
}

void StaticReferenceMeshSORenderer::InvalidateBuffers(const Wm4::AxisAlignedBox3f* pBox)
{
    if (pBox == nullptr) {
        InvalidateAll();
        return;
    }
    // One box collects all requests. Boxes spanning 0 to 1 and 4 to 5 on an axis become 0 to 5, so
    // cells between them count as dirty too.
    GrowBox(m_DirtyBounds, *pBox);
    m_bDirtyBoundsSet = true;
    m_bBuffersValid = false;
}

void StaticReferenceMeshSORenderer::UpdateBuffers()
{
    if (m_bBuffersValid || m_pAppender == nullptr) {
        return;
    }
    if (m_bDirtyBoundsSet) {
        m_Decomposition.UpdateBuffers(m_DirtyBounds);
        m_DirtyBounds = EmptyBox3f();
        m_bDirtyBoundsSet = false;
    } else {
        m_Decomposition.ValidateBuffers();
    }

    // The list holds raw pointers, and the step above may have replaced buffers, so it is
    // collected anew after either branch.
    m_vActiveBuffers.clear();
    ActiveBufferAccumulator accumulator(&m_vActiveBuffers);
    m_Decomposition.ProcessActiveBuffers(accumulator);
    m_ActiveBounds = EmptyBox3f();
    for (xgm::IVertex3Buffer* pBuffer : m_vActiveBuffers) {
        GrowBox(m_ActiveBounds, dynamic_cast<xgm::ISpatiallyBoundedBuffer*>(pBuffer)->GetBounds());
    }
    m_bBuffersValid = true;
}

void StaticReferenceMeshSORenderer::DrawBoundaryList(Renderer* pRenderer)
{
    const std::shared_ptr<xgm::GSurface> pSurface = m_pObject ? m_pObject->GetSurface() : nullptr;
    if (pRenderer == nullptr || !pSurface) {
        return;
    }
    // The mesh is searched for edges only after a change. If it has none, the first call sets both
    // flags and returns; later calls skip the search and return at the second test, until
    // OnMeshChanged clears m_bBoundaryListValid.
    if (!m_bBoundaryListValid) {
        m_bBoundaryListEmpty = !meshrender::HasOverlayEdges(pSurface->GetMesh());
    }
    if (m_bBoundaryListEmpty) {
        m_bBoundaryListValid = true;
        return;
    }
    meshrender::CallOrCompileList(m_nBoundaryList, m_bBoundaryListValid, [&] {
        pRenderer->DrawBoundaryLoops(pSurface->GetMesh(), BoundaryColor);
    });
}

void StaticReferenceMeshSORenderer::OnMeshChanged(const std::shared_ptr<StaticReferenceMeshSO>&)
{
    m_bBoundaryListValid = false;
    m_bIsUpToDate = false;
    // A replaced surface: nothing of the old one may be drawn or kept (the
    // object holds the old one until this handler has run).
    BindSurface();
    // This comes after the rebinding so that it acts on the decomposition of the current surface.
    // If the surface object is the same one, BindSurface did nothing and this call alone makes the
    // buffers stale.
    InvalidateAll();
}

// The changed rectangle is ignored: even a small edit releases the material's whole texture, which
// the cache finds by the material's ID. A null material is skipped.
void StaticReferenceMeshSORenderer::OnMaterialRegionChanged(const std::shared_ptr<StaticReferenceMeshSO>&,
                                                            const std::shared_ptr<xgm::Material>& pMaterial,
                                                            const Wm4::AxisAlignedBox2i&)
{
    if (pMaterial) {
        m_pTextureCache->ReleaseTexture(static_cast<int>(pMaterial->GetID()));
    }
}

}  // namespace fc
