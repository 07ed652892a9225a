/*
 * Keeps a mesh object's triangles in spatially split vertex buffers and draws from them,
 * refreshing only the part an edit touched where it can. Change notices and region calls just
 * record what is stale, as a growing box or as everything; UpdateBuffers does the rebuilding at
 * the next buffered frame and then collects the active buffers again. Render takes the buffered
 * path while buffer updates are on, and otherwise draws through the octree, filtered to the edit
 * region if one is active. The appender holds the mesh, UV layer, colour source and normal mode
 * the buffers are filled from, so changing one calls for an invalidation.
 */
#include "libgui/renderers/MeshSORenderer.h"

#include <algorithm>
#include <cfloat>

#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "base/DebugAssert.h"
#include "core/MaterialSortedVertex3Buffer.h"
#include "core/TextureCache.h"
#include "libgui/renderers/FaceColorSources.h"
#include "libgui/renderers/MeshRendererSupport.h"
#include "core/OpenGLManager.h"
#include "libgui/renderers/UVLayerMeshBufferAppender.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/MaterialSet.h"
#include "platform/DebugOutput.h"
#include "platform/GLApi.h"
#include "sg/Renderer.h"
#include "sg/Shader.h"
#include "sg/ShaderManager.h"
#include "sys/Config.h"

namespace fc {

namespace {

// Exact comparison, with no tolerance. It only decides whether the renderer's state has to be
// marked as changed, so a near miss costs one extra mark.
bool SameColor(const Wm4::Vector4f& a, const Wm4::Vector4f& b)
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
}

Config* Configuration() { return Config::GetInstance(); }

// The smallest buffers a stroke's frame cuts its refreshed cells into.
constexpr uint32_t StrokeBufferMin = 125u;

// A run of the shared buffer's records with its own box: drawn as the range
// of the shared buffer's records, never compiled (the shared buffer keeps
// what it holds), never taken for a far point.
class SharedBufferRun final : public xgm::ISpatiallyBoundedBuffer
{
public:
    // Copies the range and the box out of the span, so the run does not need the span list
    // afterwards. The shared buffer is held by a plain pointer and must outlive the run.
    SharedBufferRun(xgm::MaterialSortedVertex3Buffer* pShared, const xgm::SharedBufferSpan& span)
        : m_pShared(pShared), m_nFirst(span.nFirstVertex), m_nCount(span.nVertexCount), m_Bounds(span.Bounds)
    {
    }
    uint32_t GetVertexCount() const override { return m_nCount; }
    // A run owns no records: clearing does nothing and appending is refused, which leaves the
    // shared buffer's contents alone.
    void Clear() override {}
    bool AppendVertices(const xgm::Vertex3f*, uint32_t) override { return false; }
    bool AppendVertex(const xgm::Vertex3f&) override { return false; }
    bool IsValid() const override { return false; }
    bool GetVertex(uint32_t, xgm::Vertex3f&) const override { return false; }
    const Wm4::AxisAlignedBox3f& GetBounds() const override { return m_Bounds; }
    void Draw(bool bIgnoreTexCoords, bool bIgnoreMaterials) override
    {
        DrawWithoutCompiling(bIgnoreTexCoords, bIgnoreMaterials);
    }
    void DrawWithoutCompiling(bool bIgnoreTexCoords, bool bIgnoreMaterials) override
    {
        m_pShared->DrawRange(m_nFirst, m_nCount, bIgnoreTexCoords, bIgnoreMaterials);
    }
    bool IsDrawable() const override { return true; }
    bool IsCompiled() const override { return false; }
    bool GetAverages(Wm4::Vector3f&, Wm4::Vector3f&, Wm4::Vector3f&) const override { return false; }

private:
    xgm::MaterialSortedVertex3Buffer* m_pShared;
    uint32_t m_nFirst;
    uint32_t m_nCount;
    Wm4::AxisAlignedBox3f m_Bounds;
};

}  // namespace

// An inverted box, with each minimum above its maximum. The first GrowBox with a real box takes
// over both sides: growing it by x from 2 to 5 gives exactly 2 to 5. Growing another box by this
// one changes nothing, so no separate empty flag is needed.
Wm4::AxisAlignedBox3f EmptyBox3f() { return Wm4::AxisAlignedBox3f(FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX); }

// The comparisons are false for NaN, so a NaN side in the other box leaves this box's side as it
// was.
void GrowBox(Wm4::AxisAlignedBox3f& box, const Wm4::AxisAlignedBox3f& other)
{
    for (int i = 0; i < 3; ++i) {
        box.Min[i] = other.Min[i] < box.Min[i] ? other.Min[i] : box.Min[i];
        box.Max[i] = other.Max[i] > box.Max[i] ? other.Max[i] : box.Max[i];
    }
}

void ActiveBufferAccumulator::ProcessBuffer(xgm::IVertex3Buffer* pBuffer)
{
    // Empty buffers and buffers without a box are left out here. UpdateBuffers relies on this when
    // it casts each collected buffer and reads its bounds without a null check.
    if (pBuffer != nullptr && pBuffer->GetVertexCount() != 0 &&
        dynamic_cast<xgm::ISpatiallyBoundedBuffer*>(pBuffer) != nullptr) {
        m_pBuffers->push_back(pBuffer);
    }
}

MeshSORenderer::MeshSORenderer(const std::shared_ptr<MeshSO>& pMeshSO)
    : SORenderer(pMeshSO),
      m_pMeshSO(pMeshSO),
      m_ActiveBounds(EmptyBox3f()),
      m_DirtyBounds(EmptyBox3f()),
      m_ROIBounds(EmptyBox3f())
{
    m_EditROI.Bounds = EmptyBox3f();
    m_pTextureCache = std::make_shared<xgm::TextureCache>();
    const std::shared_ptr<xgm::GSurface> pSurface = m_pMeshSO ? m_pMeshSO->GetSurface() : nullptr;
    if (pSurface && pSurface->GetMaterialSet()) {
        m_pTextureCache->SetMaterialSet(pSurface->GetMaterialSet());
    }
    m_BufferManager.SetMaterialProvider(m_pTextureCache);

    // Without a surface no signal is connected and no buffers are set up; Render then returns
    // early because it finds no surface.
    if (pSurface) {
        // Bound to this renderer while it lives; the destructor disconnects.
        m_MeshChangedConnection = m_pMeshSO->GetMeshChangedSignal().Connect(
            [this](std::shared_ptr<MeshSO> pObject) { OnMeshChanged(pObject); });
        m_MaterialChangedConnection = m_pMeshSO->GetMaterialChangedSignal().Connect(
            [this](std::shared_ptr<MeshSO> pObject, std::shared_ptr<xgm::Material> pMaterial,
                   Wm4::AxisAlignedBox2i rect) { OnMaterialRegionChanged(pObject, pMaterial, rect); });
        m_Decomposition.SetBufferManager(&m_BufferManager, false);
        m_pAppender = new UVLayerMeshBufferAppender();
        m_Decomposition.SetBufferAppender(m_pAppender, true);
        // The appender has to exist before this call, since BindSurface returns at once without
        // one. BindSurface in turn makes the default colour source that ChooseColorSource may pick
        // on the next line.
        BindSurface();
        ChooseColorSource(false);
        SetNormalModeFromConfig();

        // A starting value equal to the lower limit of NextBufferHardMax; UpdateBuffersPolicy
        // below raises it for large meshes. With 1000000 triangles the candidate is 4000, the
        // ratio 1000 / 4000 is 0.25, and 4000 becomes the limit.
        m_nBufferHardMax = 1000;
        m_Decomposition.SetMaxTrianglesPerBuffer(m_nBufferHardMax);
        // A stroke's frames refresh the same small buffers again and again:
        // only the records of the triangles the stroke moved are written again.
        m_Decomposition.SetRewriteInPlace(true);
        UpdateBuffersPolicy();
    }
    m_bBufferUpdatesEnabled = true;
    m_nROITimestamp = 0;
    InvalidateAll();
}

MeshSORenderer::~MeshSORenderer()
{
    m_MeshChangedConnection.Disconnect();
    m_MaterialChangedConnection.Disconnect();
    if (m_nBoundaryList != 0) {
        OpenGLManager::Get()->DeleteDisplayList(m_nBoundaryList);
    }
    // The decomposition goes before the buffer manager it fills.
    m_Decomposition.SetBufferManager(nullptr, false);
}

std::shared_ptr<SORenderer> MeshSORenderer::CloneFor(const std::shared_ptr<SceneObject>& pObject)
{
    const std::shared_ptr<MeshSO> pMeshSO = std::dynamic_pointer_cast<MeshSO>(pObject);
    lgASSERT_AS(pMeshSO != nullptr, "pMeshSO");
    return std::make_shared<MeshSORenderer>(pMeshSO);
}

// Only the cached frame is dropped. The buffers hold geometry that does not depend on the camera,
// so they stay valid.
void MeshSORenderer::OnCameraChanged() { m_bIsUpToDate = false; }

void MeshSORenderer::OnSettingsChanged() { m_bIsUpToDate = false; }

bool MeshSORenderer::IsCachedFrameCurrent() { return m_bIsUpToDate; }

xgm::ViewFrustum MeshSORenderer::CurrentView(Renderer* pRenderer) const
{
    return meshrender::CurrentView(pRenderer, m_bPartialRedraw, m_PartialRedrawView);
}

void MeshSORenderer::Render(Renderer* pRenderer, const SORenderFlags* pFlags)
{
    const std::shared_ptr<xgm::GSurface> pSurface = m_pMeshSO ? m_pMeshSO->GetSurface() : nullptr;
    if (pRenderer == nullptr || pFlags == nullptr || !pSurface || m_pAppender == nullptr) {
        return;
    }
    const bool bTransparentTarget = Configuration()->GetRenderTargetTransparent();
    const bool bVisible = m_pMeshSO->IsVisible();

    // Must be made before the main colour is touched, because it saves the colour here and
    // restores it on leaving Render.
    meshrender::ObjectDrawState state(pRenderer, pFlags->bScenePass, pFlags->bSelected);

    // Cleared for ghosts and targets, which are drawn without the wireframe and boundary lines on
    // top.
    bool bAllowOverlays = true;
    const Wm4::Vector4f red(1.0f, 0.0f, 0.0f, 1.0f);

    if ((!bVisible || (pFlags->bScenePass && pFlags->bTarget && bTransparentTarget)) &&
        pRenderer->m_bShadersAvailable) {
        state.PushXRay(pFlags->bSelected, pFlags->bTarget);
        if (!SameColor(pRenderer->m_MainColor, red)) {
            pRenderer->m_MainColor = red;
            pRenderer->MarkStateChanged();
        }
        bAllowOverlays = false;
    }
    if (pFlags->bScenePass && pFlags->bTarget && !bTransparentTarget) {
        pRenderer->SetMainColor(red);
        bAllowOverlays = false;
    }

    // Buffer updates take precedence: an active edit region is drawn through its filtered path
    // only while they are off.
    if (m_bBufferUpdatesEnabled) {
        RenderBuffered(pRenderer, bAllowOverlays, pFlags);
    } else if (m_bEditROIActive) {
        RenderEditROI(pRenderer, pFlags);
    } else {
        const xgm::ViewFrustum view = CurrentView(pRenderer);
        const xgm::MeshDisplacement* pDisplacement =
            m_pMeshSO->HasRenderDisplacement() ? m_pMeshSO->GetRenderDisplacement() : nullptr;
        if (pSurface->GetUVLayerCount() > 0) {
            pRenderer->m_bEnableTexture = true;
        }
        // The renderer borrows this object's texture cache for the one draw. The reset afterwards
        // keeps the next object from being drawn with these textures.
        pRenderer->m_pTextureCache = m_pTextureCache;
        pRenderer->DrawOctreeSurface(pSurface.get(), pRenderer->m_MainColor, &pSurface->GetOctree(), &view,
                                     pDisplacement, nullptr);
        pRenderer->m_pTextureCache.reset();
        if (bAllowOverlays) {
            if (pRenderer->m_bDrawWireframe) {
                pRenderer->DrawWireframe(pSurface.get());
            }
            if (pRenderer->m_bShowBoundaryEdges || pRenderer->m_bShowNonManifoldEdges) {
                DrawBoundaryList(pRenderer);
            }
        }
        m_bIsUpToDate = true;
    }

    // A transparent target is drawn a second time over its ghost, with the program's depth test
    // on, a minimum transparency of 0.2 and a bluish tint. The x-ray program pushed above is still
    // the override, because state lives until the end of Render.
    if (pFlags->bScenePass && pFlags->bTarget && bTransparentTarget && pRenderer->m_bShadersAvailable) {
        if (std::shared_ptr<Shader> pXRay = meshrender::DefaultXRayShader(pRenderer)) {
            int nDepthTest = 0;
            float fMinTransparency = 0.0f;
            pXRay->SetIntParameter("xray_override_enable", 1);
            pXRay->GetIntParameter("xray_enable_depthtest", nDepthTest);
            pXRay->SetIntParameter("xray_enable_depthtest", 1);
            pXRay->GetFloatParameter("xray_min_transparency", fMinTransparency);
            pXRay->SetFloatParameter("xray_min_transparency", 0.2f);
            const float color[4] = {0.7f, 0.7f, 1.0f, 1.0f};
            pXRay->SetFloatVectorParameter("xray_override_color", color);
            // Overlays are off for this second draw. The first draw has already brought the
            // buffers up to date, so UpdateBuffers normally finds nothing to rebuild here.
            if (m_bBufferUpdatesEnabled) {
                RenderBuffered(pRenderer, false, pFlags);
            } else {
                xgm::ViewFrustum view;
                if (pRenderer->GetCamera()) {
                    pRenderer->GetCamera()->GetWorldToScreenTransform(view);
                }
                pRenderer->DrawOctreeSurface(pSurface.get(), pRenderer->m_MainColor, &pSurface->GetOctree(), &view,
                                             nullptr, nullptr);
            }
            // The program is shared by other ghosts, so the two values read above are written
            // back. The override switch is left to the destructor of state, which turns it off.
            pXRay->SetIntParameter("xray_enable_depthtest", nDepthTest);
            pXRay->SetFloatParameter("xray_min_transparency", fMinTransparency);
        }
    }
}

void MeshSORenderer::RenderBuffered(Renderer* pRenderer, bool bAllowOverlays, const SORenderFlags* pFlags)
{
    const std::shared_ptr<xgm::GSurface> pSurface = m_pMeshSO ? m_pMeshSO->GetSurface() : nullptr;
    if (!pSurface || m_pAppender == nullptr) {
        return;
    }
    // Has to come before the draw: the list of active buffers and their common box are current
    // only after it.
    UpdateBuffers();
    const xgm::ViewFrustum view = CurrentView(pRenderer);
    if (pSurface->GetUVLayerCount() > 0) {
        pRenderer->m_bEnableTexture = true;
    }
    // When overlays are not allowed, the renderer's own wireframe flag is switched off around the
    // draw and set again at the end, and the state is marked both times. An early return added in
    // between would leave the flag off for later objects.
    const bool bSuspendWireframe = !bAllowOverlays && pRenderer->m_bDrawWireframe;
    if (bSuspendWireframe) {
        pRenderer->m_bDrawWireframe = false;
        pRenderer->MarkStateChanged();
    }
    // A partial redraw is a stroke's frame: the buffers it refreshed change
    // again by the next one, so they are drawn without compiling them.
    MeshDrawOptions options = pFlags != nullptr ? pFlags->DrawOptions : MeshDrawOptions();
    options.bDeferCompiles = options.bDeferCompiles || m_bPartialRedraw;
    // Behind the region the model's far side is hidden by what the region
    // draws: the occlusion test leaves it out.
    if (m_bPartialRedraw && m_PartialRedrawView.IsValid() && options.pHiddenTestRegion == nullptr) {
        // A region the caller has already set wins. The pointer leads into a member of this
        // renderer, so it stays valid for the whole draw.
        options.pHiddenTestRegion = &m_PartialRedrawView.Get3DBounds();
    }
    const std::vector<xgm::IVertex3Buffer*>* pWithRuns =
        m_bPartialRedraw && m_bSharedBufferRuns ? SharedBufferAsRuns() : nullptr;
    pRenderer->DrawMeshImmediate(pSurface.get(), pRenderer->m_MainColor,
                                 pWithRuns != nullptr ? *pWithRuns : m_vActiveBuffers, &m_ActiveBounds, &view,
                                 &options);
    pRenderer->m_bEnableTexture = false;
    if (bAllowOverlays) {
        if (pRenderer->m_bDrawWireframe) {
            pRenderer->DrawWireframe(pSurface.get());
        }
        if (pRenderer->m_bShowBoundaryEdges || pRenderer->m_bShowNonManifoldEdges) {
            DrawBoundaryList(pRenderer);
        }
    }
    if (bSuspendWireframe) {
        pRenderer->m_bDrawWireframe = true;
        pRenderer->MarkStateChanged();
    }
    m_bIsUpToDate = true;
}

// Swaps the first active buffer, when it is a shared one, for one run per span, so that the
// renderer gets a box for each part instead of one for the whole. Null means the split is not
// possible or not worthwhile, and the caller draws the plain list. The returned list is a member
// that the next call refills, so it must not be kept.
const std::vector<xgm::IVertex3Buffer*>* MeshSORenderer::SharedBufferAsRuns()
{
    if (m_vActiveBuffers.empty()) {
        return nullptr;
    }
    xgm::IVertex3Buffer* pFirst = m_vActiveBuffers.front();
    auto* pShared = dynamic_cast<xgm::MaterialSortedVertex3Buffer*>(pFirst);
    const std::vector<xgm::SharedBufferSpan>* pSpans = m_Decomposition.GetSharedBufferSpans(pFirst);
    // With fewer than two spans the split would give the same single draw, so the buffer is left
    // whole.
    if (pShared == nullptr || pSpans == nullptr || pSpans->size() < 2 || !pShared->CanDrawRange()) {
        return nullptr;
    }
    // The runs are reused while both the buffer and its timestamp match those they were made from.
    // The pointer alone is not enough, since the same buffer can be refilled with other spans.
    if (pFirst != m_pSharedRunsOf || pFirst->GetTimestamp() != m_nSharedRunsStamp) {
        m_vSharedRuns.clear();
        // Forgotten before the check, so that a failed attempt leaves no match behind and the next
        // call tries again.
        m_pSharedRunsOf = nullptr;
        // The runs must give every record once, in order.
        uint32_t nNext = 0;
        for (const xgm::SharedBufferSpan& span : *pSpans) {
            // A gap or an overlap would lose or repeat triangles. Spans starting at 0 and 300 with
            // 300 and 150 records pass for a buffer of 450; a second span starting at 310 fails
            // here, and a buffer of 480 fails the total below.
            if (span.nFirstVertex != nNext) {
                m_vSharedRuns.clear();
                return nullptr;
            }
            nNext += span.nVertexCount;
            m_vSharedRuns.push_back(std::make_unique<SharedBufferRun>(pShared, span));
        }
        if (nNext != pFirst->GetVertexCount()) {
            m_vSharedRuns.clear();
            return nullptr;
        }
        m_pSharedRunsOf = pFirst;
        m_nSharedRunsStamp = pFirst->GetTimestamp();
    }
    // Put together on every call, even when the runs are reused, because the other active buffers
    // may have changed while the shared one did not.
    m_vDrawnWithRuns.clear();
    for (const std::unique_ptr<xgm::ISpatiallyBoundedBuffer>& pRun : m_vSharedRuns) {
        m_vDrawnWithRuns.push_back(pRun.get());
    }
    // Skips the first buffer, whose records the runs already draw. The list is known not to be
    // empty here.
    m_vDrawnWithRuns.insert(m_vDrawnWithRuns.end(), m_vActiveBuffers.begin() + 1, m_vActiveBuffers.end());
    return &m_vDrawnWithRuns;
}

void MeshSORenderer::RenderEditROI(Renderer* pRenderer, const SORenderFlags*)
{
    const std::shared_ptr<xgm::GSurface> pSurface = m_pMeshSO ? m_pMeshSO->GetSurface() : nullptr;
    if (!pSurface) {
        return;
    }
    // The view passed in with the region wins; the camera's current view is used only when the
    // region came without one.
    xgm::ViewFrustum view = m_EditROIView;
    if (!m_bEditROIHasView && pRenderer->GetCamera()) {
        pRenderer->GetCamera()->GetWorldToScreenTransform(view);
    }
    const xgm::MeshDisplacement* pDisplacement =
        m_pMeshSO->HasRenderDisplacement() ? m_pMeshSO->GetRenderDisplacement() : nullptr;
    pRenderer->DrawOctreeSurfaceFiltered(pSurface.get(), pRenderer->m_MainColor, m_EditROI, &pSurface->GetOctree(),
                                         &view, pDisplacement);
}

// Points the decomposition and the appender at the object's current surface, and does nothing when
// that surface is already bound. It does not mark the buffers stale itself, so a caller has to
// follow it with a full invalidation, as the constructor and OnMeshChanged do.
void MeshSORenderer::BindSurface()
{
    const std::shared_ptr<xgm::GSurface> pSurface = m_pMeshSO ? m_pMeshSO->GetSurface() : nullptr;
    if (!pSurface || m_pAppender == nullptr || pSurface == m_pBoundSurface) {
        return;
    }
    m_pBoundSurface = pSurface;
    m_Decomposition.Initialize(pSurface->GetMesh(), &pSurface->GetOctree());
    m_pAppender->m_pMesh = pSurface->GetMesh();
    m_pAppender->m_pUVLayer = pSurface->GetUVLayerCount() > 0 ? pSurface->GetUVLayer(0, false) : nullptr;
    // Has to be read before the default source is replaced, as it tells whether the appender was
    // using the old one. Only then is the new one installed; an override or a constant source
    // stays in place.
    const bool bGroupColors = m_pAppender->m_pColorSource && m_pAppender->m_pColorSource == m_pDefaultColorSource;
    m_pDefaultColorSource = std::make_shared<GroupColorSource>(pSurface->GetMesh());
    if (bGroupColors) {
        m_pAppender->m_pColorSource = m_pDefaultColorSource;
    }
}

// One buffer per 250th of the triangles, held between 1000 and 25000, but the current limit is
// kept while it lies within half to twice the candidate. For 2000000 triangles the candidate is
// 8000: a current 5000 gives 0.625 and stays, a current 1000 gives 0.125 and becomes 8000. The
// margin keeps small changes of the count from forcing a full rebuild. The candidate is at least
// 1000, so the division is never by zero.
uint32_t MeshSORenderer::NextBufferHardMax(uint32_t nCurrent, uint32_t nTriangles)
{
    uint32_t nCandidate = nTriangles / 250u;
    nCandidate = nCandidate < 1000u ? 1000u : (nCandidate > 25000u ? 25000u : nCandidate);
    const float fRatio = static_cast<float>(nCurrent) / static_cast<float>(nCandidate);
    return (fRatio < 0.5f || fRatio > 2.0f) ? nCandidate : nCurrent;
}

// Update mode 1 asks for a full rebuild, 2 for a rebuild within the dirty box and 0 says nothing
// is pending. The dirty box is emptied because a full rebuild covers it.
void MeshSORenderer::InvalidateAll()
{
    m_Decomposition.Invalidate();
    m_DirtyBounds = EmptyBox3f();
    m_nUpdateMode = 1;
    m_bBuffersValid = false;
}

// A box limits the rebuild only while no full rebuild is pending, since a later small edit must
// not shrink one. Boxes that arrive before the next frame are joined: x from 0 to 1 and x from 4
// to 5 give 0 to 5, with the gap included. A null box stands for everything.
void MeshSORenderer::InvalidateBuffers(const Wm4::AxisAlignedBox3f* pBox)
{
    if (pBox != nullptr && m_nUpdateMode != 1) {
        GrowBox(m_DirtyBounds, *pBox);
        m_nUpdateMode = 2;
        m_bBuffersValid = false;
    } else {
        InvalidateAll();
    }
}

void MeshSORenderer::UpdateBuffers()
{
    // Changes the object has gathered since the last notice are picked up here, before the valid
    // flag is tested. They are reset at once, or the same box would be rebuilt on every frame.
    if (m_pMeshSO && m_pMeshSO->HasAccumulatedBounds()) {
        const Wm4::AxisAlignedBox3f box = m_pMeshSO->GetAccumulatedBounds();
        InvalidateBuffers(&box);
        m_pMeshSO->ResetAccumulatedBounds();
    }
    if (m_bBuffersValid || m_pAppender == nullptr) {
        return;
    }
    if (m_nUpdateMode == 2) {
        // A stroke's frame refreshes the same place again and again: there
        // the cells are cut into smaller buffers, so that each frame rebuilds
        // and draws fewer triangles (the next full rebuild joins them again).
        const uint32_t nRebuiltMax = m_bPartialRedraw ? std::max(StrokeBufferMin, m_nBufferHardMax / 8u) : 0u;
        // With a hard limit of 4000 a stroke's cells are cut at 500 triangles, and with the lowest
        // limit of 1000 at 125, which is also the floor. The dirty box is emptied only after it
        // has been used.
        m_Decomposition.UpdateBuffers(m_DirtyBounds, nRebuiltMax);
        m_DirtyBounds = EmptyBox3f();
    } else {
        m_Decomposition.ValidateBuffers();
    }
    m_nUpdateMode = 0;

    // The rebuild may have dropped or added buffers, so the plain pointers gathered earlier are
    // thrown away and collected again, together with their common box.
    m_vActiveBuffers.clear();
    ActiveBufferAccumulator accumulator(&m_vActiveBuffers);
    m_Decomposition.ProcessActiveBuffers(accumulator);
    m_ActiveBounds = EmptyBox3f();
    for (xgm::IVertex3Buffer* pBuffer : m_vActiveBuffers) {
        GrowBox(m_ActiveBounds, static_cast<xgm::ISpatiallyBoundedBuffer*>(
                                    dynamic_cast<xgm::ISpatiallyBoundedBuffer*>(pBuffer))
                                    ->GetBounds());
    }
    m_bBuffersValid = true;
}

// Fits the buffer size to the present triangle count. It invalidates only when the limit really
// changes, so a caller that needs a rebuild in any case calls InvalidateAll as well.
void MeshSORenderer::UpdateBuffersPolicy()
{
    const std::shared_ptr<xgm::GSurface> pSurface = m_pMeshSO ? m_pMeshSO->GetSurface() : nullptr;
    if (!pSurface) {
        return;
    }
    const uint32_t nCandidate = NextBufferHardMax(m_nBufferHardMax, pSurface->GetMesh()->GetTriangleCount());
    if (nCandidate != m_nBufferHardMax) {
        xgm::DebugPrintf("[MeshSORenderer::UpdateBuffersPolicy] updated hard max from %d to %d\n",
                         static_cast<int>(m_nBufferHardMax), static_cast<int>(nCandidate));
        m_nBufferHardMax = nCandidate;
        m_Decomposition.SetMaxTrianglesPerBuffer(nCandidate);
        InvalidateAll();
    }
}

// Only changes which source the appender reads. Buffers already filled keep their old colours
// until they are invalidated, so a call on a live renderer goes together with an invalidation. An
// installed override beats the configured mode only when bAllowOverride is true.
void MeshSORenderer::ChooseColorSource(bool bAllowOverride)
{
    if (m_pAppender == nullptr) {
        return;
    }
    if (bAllowOverride && m_pOverrideColorSource) {
        m_pAppender->m_pColorSource = m_pOverrideColorSource;
        return;
    }
    switch (Configuration()->GetMeshColorMode()) {
    case 1:
        m_pAppender->m_pColorSource = m_pDefaultColorSource;
        break;
    case 2:
        m_pAppender->m_pColorSource = std::make_shared<ConstantColorSource>();
        break;
    // Any other mode leaves the appender without a source, so the mesh's own vertex colours are
    // used.
    default:
        m_pAppender->m_pColorSource.reset();
        break;
    }
}

void MeshSORenderer::SetNormalModeFromConfig()
{
    if (m_pAppender == nullptr) {
        return;
    }
    const uint32_t nMode = Configuration()->GetMeshNormalMode();
    // Modes 1 and 2 pass through; any other value, 3 for instance, is treated as 0.
    m_pAppender->m_nNormalMode = (nMode == 1 || nMode == 2) ? static_cast<int>(nMode) : 0;
}

void MeshSORenderer::OnColorModeChanged()
{
    if (!m_bBufferUpdatesEnabled) {
        return;
    }
    UpdateBuffersPolicy();
    // Invalidating before the new source is chosen does no harm, because the buffers are refilled
    // only in UpdateBuffers, which reads the source then in place.
    InvalidateAll();
    ChooseColorSource(true);
}

void MeshSORenderer::OnNormalModeChanged()
{
    if (!m_bBufferUpdatesEnabled) {
        return;
    }
    UpdateBuffersPolicy();
    InvalidateAll();
    SetNormalModeFromConfig();
}

void MeshSORenderer::SetColorSource(std::shared_ptr<xgm::IFaceColorSource> pSource)
{
    if (!pSource) {
        ClearColorSource();
        return;
    }
    // Installing the same source again is ignored to spare a full rebuild. A source that has
    // changed its own colours is therefore not noticed here and needs a call of
    // OnColorModeChanged.
    if (pSource == m_pOverrideColorSource) {
        return;
    }
    m_pOverrideColorSource = pSource;
    if (m_pAppender != nullptr) {
        m_pAppender->m_pColorSource = pSource;
    }
    OnColorModeChanged();
}

void MeshSORenderer::ClearColorSource()
{
    if (!m_pOverrideColorSource) {
        return;
    }
    // The override is dropped first, because OnColorModeChanged chooses with overrides allowed and
    // would otherwise install it again.
    m_pOverrideColorSource.reset();
    ChooseColorSource(false);
    OnColorModeChanged();
}

// While the flag is set, the stored bounds narrow the drawn view, compiling is put off and
// UpdateBuffers cuts the refreshed cells smaller.
void MeshSORenderer::SetPartialRedrawView(const xgm::ScreenBoundsAccumulator& view)
{
    m_PartialRedrawView = view;
    m_bPartialRedraw = true;
}

void MeshSORenderer::SetBufferROI(uint64_t nNewTimeStamp, const BufferROI* pROI)
{
    // The timestamp alone identifies a region: the same value returns at once, even with different
    // contents. Zero is kept for no region, which is why it is asserted against below.
    if (nNewTimeStamp == m_nROITimestamp) {
        return;
    }
    xgm::DebugOutput("[MeshSORenderer::SetBufferROI] ROI timestamp changed, updating ROI\n");
    lgASSERT_AS(nNewTimeStamp != 0, "nNewTimeStamp != 0");
    lgASSERT_AS(pROI != nullptr, "pROI != NULL");
    if (pROI == nullptr) {
        return;
    }
    // Clearing the old region first marks its box stale too; otherwise triangles outside the new
    // region would keep the old filtering. It also sets the timestamp to 0, so the new one has to
    // be stored after it.
    if (m_nROITimestamp != 0) {
        ClearBufferROI();
    }
    m_nROITimestamp = nNewTimeStamp;
    RefreshBufferROI(*pROI);
}

void MeshSORenderer::RefreshBufferROI(const BufferROI& roi)
{
    if (m_pAppender != nullptr) {
        m_pAppender->m_bHighlightFlagged = (roi.nMode == 1);
    }
    m_Decomposition.SetTriangleFilter(roi.pTriangles, true, roi.nMode == 1);
    // The full bounds are remembered even when only the smaller update box is refreshed now, since
    // ClearBufferROI later has to cover the whole region.
    m_ROIBounds = roi.Bounds;
    const Wm4::AxisAlignedBox3f box = roi.bHasUpdateBounds ? roi.UpdateBounds : m_ROIBounds;
    InvalidateBuffers(&box);
}

void MeshSORenderer::ClearBufferROI()
{
    m_Decomposition.SetTriangleFilter(nullptr, true, false);
    if (m_pAppender != nullptr) {
        m_pAppender->m_bHighlightFlagged = false;
    }
    // The filter is already gone, so the buffers within the old region must be filled again
    // without it. The box is taken before the bounds are emptied below.
    const Wm4::AxisAlignedBox3f box = m_ROIBounds;
    InvalidateBuffers(&box);
    m_nROITimestamp = 0;
    m_ROIBounds = EmptyBox3f();
}

void MeshSORenderer::BeginEditROI(const BufferROI* pROI, const xgm::ViewFrustum* pView)
{
    if (pROI == nullptr) {
        return;
    }
    if (m_bEditROIActive) {
        m_bEditROIActive = false;
        m_bEditROIHasView = false;
        // Besides dropping the old filter this sets the timestamp back to 0. Without that,
        // SetBufferROI below, which is given the fixed timestamp 1, would take the new region for
        // the one it already has.
        ClearBufferROI();
    }
    m_EditROI = *pROI;
    m_bEditROIActive = true;
    m_bEditROIHasView = pView != nullptr;
    if (pView != nullptr) {
        m_EditROIView = *pView;
    }
    SetBufferROI(1, pROI);
}

void MeshSORenderer::UpdateEditROI(const BufferROI* pROI, const xgm::ViewFrustum* pView)
{
    if (!m_bEditROIActive || pROI == nullptr) {
        return;
    }
    m_EditROI = *pROI;
    m_bEditROIHasView = pView != nullptr;
    if (pView != nullptr) {
        m_EditROIView = *pView;
    }
    // Goes past SetBufferROI on purpose: the timestamp is still 1, so that method would ignore the
    // moved region.
    RefreshBufferROI(*pROI);
}

void MeshSORenderer::EndEditROI()
{
    m_bEditROIActive = false;
    m_bEditROIHasView = false;
    ClearBufferROI();
}

void MeshSORenderer::DrawBoundaryList(Renderer* pRenderer)
{
    const std::shared_ptr<xgm::GSurface> pSurface = m_pMeshSO ? m_pMeshSO->GetSurface() : nullptr;
    if (!pSurface) {
        return;
    }
    // The edges are searched only after a mesh change, and the answer is kept for the frames that
    // follow.
    if (!m_bBoundaryListValid) {
        m_bBoundaryListEmpty = !meshrender::HasOverlayEdges(pSurface->GetMesh());
    }
    // Must stay ahead of CallOrCompileList. An empty overlay is marked valid without a list being
    // made, and that helper would then call a list name that may be 0 or hold an older mesh's
    // lines.
    if (m_bBoundaryListEmpty) {
        m_bBoundaryListValid = true;
        return;
    }
    meshrender::CallOrCompileList(m_nBoundaryList, m_bBoundaryListValid, [&] {
        pRenderer->DrawBoundaryLoops(pSurface->GetMesh(), Wm4::Vector4f(0.03f, 0.03f, 0.78f, 1.0f));
        // Objects of the non-manifold type get green points, all others red ones. The choice is
        // recorded in the list and made again only when the list is recompiled.
        if (m_pMeshSO->GetTypeName() == "NonManifoldMeshSO") {
            pRenderer->DrawPoints(pSurface->GetMesh(), Wm4::Vector4f(0.14f, 0.9f, 0.14f, 1.0f), false);
        } else {
            pRenderer->DrawPoints(pSurface->GetMesh(), Wm4::Vector4f(0.83f, 0.07f, 0.07f, 1.0f), true);
        }
    });
}

// Sorts a change into one of three refreshes: everything when the UV layer or material set
// differs, only the touched box when the object has gathered bounds, and everything again when it
// cannot say what changed. Nothing is rebuilt here; the next buffered frame does it.
void MeshSORenderer::OnMeshChanged(const std::shared_ptr<MeshSO>&)
{
    m_bBoundaryListValid = false;
    m_bIsUpToDate = false;
    if (m_pMeshSO && m_pMeshSO->GetSurface() != m_pBoundSurface) {
        // A replaced surface (undo of a replacement, a new import): nothing of
        // the old one may be drawn or kept.
        BindSurface();
        // Bounds gathered on the old surface say nothing about the new one. With them gone, the
        // code below ends in a full invalidation and not in a box refresh.
        m_pMeshSO->ResetAccumulatedBounds();
    }
    // An edit may have made UV layer 0 and a material set, or its undo taken
    // them away: the buffers read what the surface has now, all of them again.
    bool bLayerChanged = false;
    if (m_pMeshSO && m_pAppender != nullptr && m_pMeshSO->GetSurface() == m_pBoundSurface && m_pBoundSurface) {
        xgm::UVLayerMesh* pLayer =
            m_pBoundSurface->GetUVLayerCount() > 0 ? m_pBoundSurface->GetUVLayer(0, false) : nullptr;
        // Compared before the assignment below, as the appender still holds the layer the buffers
        // were filled from. Going from no layer to one, or back, counts as a change.
        bLayerChanged = pLayer != m_pAppender->m_pUVLayer;
        m_pAppender->m_pUVLayer = pLayer;
        if (m_pTextureCache->GetMaterialSet() != m_pBoundSurface->GetMaterialSet()) {
            m_pTextureCache->SetMaterialSet(m_pBoundSurface->GetMaterialSet());
            bLayerChanged = true;
        }
    }
    if (bLayerChanged) {
        UpdateBuffersPolicy();
        InvalidateAll();
        m_pMeshSO->ResetAccumulatedBounds();
    } else if (m_pMeshSO && m_pMeshSO->HasAccumulatedBounds()) {
        const Wm4::AxisAlignedBox3f box = m_pMeshSO->GetAccumulatedBounds();
        InvalidateBuffers(&box);
        m_pMeshSO->ResetAccumulatedBounds();
    } else {
        // Without bounds the triangle count may have changed too, so the buffer size is fitted
        // again before everything is marked stale.
        UpdateBuffersPolicy();
        InvalidateAll();
    }
}

void MeshSORenderer::OnMaterialRegionChanged(const std::shared_ptr<MeshSO>&,
                                             const std::shared_ptr<xgm::Material>& pMaterial,
                                             const Wm4::AxisAlignedBox2i&)
{
    const std::shared_ptr<xgm::GSurface> pSurface = m_pMeshSO ? m_pMeshSO->GetSurface() : nullptr;
    // A different material set affects every buffer, so a box would not do. The gathered bounds
    // are dropped because the full rebuild covers them.
    if (pSurface && m_pTextureCache->GetMaterialSet() != pSurface->GetMaterialSet()) {
        m_pTextureCache->SetMaterialSet(pSurface->GetMaterialSet());
        InvalidateAll();
        m_pMeshSO->ResetAccumulatedBounds();
    }
    // Fills in the layer only when the appender has none; a layer that was swapped for another is
    // handled by OnMeshChanged.
    if (pSurface && m_pAppender != nullptr && m_pAppender->m_pUVLayer == nullptr && pSurface->GetUVLayerCount() > 0) {
        m_pAppender->m_pUVLayer = pSurface->GetUVLayer(0, false);
    }
    // The changed rectangle is not used: the material's whole texture is released from the cache.
    // Without a material no texture is released.
    if (pMaterial) {
        m_pTextureCache->ReleaseTexture(static_cast<int>(pMaterial->GetID()));
    }
}

}  // namespace fc
