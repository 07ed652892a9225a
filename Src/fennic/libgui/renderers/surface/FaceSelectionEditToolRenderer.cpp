/*
 * Draws a face selection edit: the target without the triangles under edit, and the tool's preview
 * in their place. Render gives the edit region to the mesh renderer and notes it in
 * m_bRegionStarted; the tool's signals clear that flag, so a later pass asks for the region again.
 * RenderOverlay draws the preview from a cache that is rebuilt when the preview version or the
 * renderer's state counter changes. m_bDrawn, set by Render, answers whether the last frame can be
 * reused.
 */
#include "libgui/renderers/surface/FaceSelectionEditToolRenderer.h"

#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "EditTools/FaceSelectionEditTool.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "base/DebugAssert.h"
#include "geometry/AxisBoxSet.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "sg/MeshDrawOptions.h"
#include "sg/MeshRenderCache.h"
#include "sg/Renderer.h"

namespace fc {

namespace {

const char* const kSource = "Src/fennic/libgui/FaceSelectionEditToolRenderer";

}  // namespace

FaceSelectionEditToolRenderer::FaceSelectionEditToolRenderer() : FaceSelectionEditToolRenderer(nullptr, nullptr) {}

FaceSelectionEditToolRenderer::FaceSelectionEditToolRenderer(const std::shared_ptr<FaceSelectionEditTool>& pTool,
                                                             const std::shared_ptr<MeshSORenderer>& pMeshRenderer)
    : ToolRenderer(pTool), m_pTool(pTool), m_pMeshRenderer(pMeshRenderer),
      m_pCache(std::make_unique<xgm::MeshRenderCache>())
{
    if (m_pTool == nullptr) {
        return;
    }
    // The handlers sit in the tool's own signals, where a shared pointer would let the tool keep
    // itself alive.
    FaceSelectionEditTool* pRaw = m_pTool.get();
    // The tool left: the object gets its whole buffers back.
    m_ActivationConnection = m_pTool->m_ActivationChangedSignal.Connect([this, pRaw](std::shared_ptr<Tool> pFrom) {
        // Both tests are needed: the change must be away from this very tool, and the tool must
        // already be inactive.
        if (pFrom.get() == pRaw && !pRaw->IsActive()) {
            EndRegion();
        }
        // Cleared whatever the change was, so that a tool made active again hands over its region
        // afresh.
        m_bRegionStarted = false;
    });
    // A new region: while the tool is active the next 3D pass takes it.
    m_ChangedConnection = m_pTool->m_ToolChangedSignal.Connect([this, pRaw](std::shared_ptr<Tool>) {
        // For an active tool the old region is not ended here; the next Render begins the new one
        // in its place, without going back to the whole object in between.
        if (!pRaw->IsActive() && m_bRegionStarted) {
            EndRegion();
        }
        m_bRegionStarted = false;
    });
}

FaceSelectionEditToolRenderer::~FaceSelectionEditToolRenderer()
{
    // The handlers use this object and its mesh renderer, so both are disconnected before anything
    // is torn down.
    m_ActivationConnection = xgm::ScopedSignalConnection();
    m_ChangedConnection = xgm::ScopedSignalConnection();
    m_vPreview.clear();
    m_pCache.reset();
}

std::shared_ptr<MeshSORenderer> FaceSelectionEditToolRenderer::FindTargetMeshRenderer(
    const std::shared_ptr<FaceSelectionEditTool>& pTool, const std::shared_ptr<SceneRenderer>& pSceneRenderer)
{
    // A missing scene renderer, a missing tool and a target without a renderer all end as null
    // here and share one report.
    const std::shared_ptr<SORenderer> pSORen =
        pSceneRenderer != nullptr && pTool != nullptr ? pSceneRenderer->GetSORenderer(pTool->GetTargetSO()) : nullptr;
    if (pSORen == nullptr) {
        (lgASSERT)(kSource, __LINE__, "pSORen");
        return nullptr;
    }
    const auto pMeshSORen = std::dynamic_pointer_cast<MeshSORenderer>(pSORen);
    if (pMeshSORen == nullptr) {
        (lgASSERT)(kSource, __LINE__, "pMeshSORen");
    }
    // Null after a failed cast, already reported, so callers only need to test the result.
    return pMeshSORen;
}

std::shared_ptr<ToolRenderer> FaceSelectionEditToolRenderer::CreateForTool(
    const std::shared_ptr<Tool>& pTool, const std::shared_ptr<SceneRenderer>& pSceneRenderer)
{
    const auto pEditTool = std::dynamic_pointer_cast<FaceSelectionEditTool>(pTool);
    if (pEditTool == nullptr) {
        (lgASSERT)(kSource, __LINE__, "pTool");
        return nullptr;
    }
    const std::shared_ptr<MeshSORenderer> pMeshSORen = FindTargetMeshRenderer(pEditTool, pSceneRenderer);
    if (pMeshSORen == nullptr) {
        return nullptr;
    }
    return std::make_shared<FaceSelectionEditToolRenderer>(pEditTool, pMeshSORen);
}

// Does not look at m_bRegionStarted; the callers decide when a region is to be ended.
void FaceSelectionEditToolRenderer::EndRegion()
{
    if (m_pMeshRenderer != nullptr) {
        m_pMeshRenderer->EndEditROI();
    }
}

void FaceSelectionEditToolRenderer::Render(Renderer* pRenderer)
{
    if (pRenderer == nullptr || m_pTool == nullptr || m_pMeshRenderer == nullptr) {
        return;
    }
    // While the tool has no preview the flag stays false, and the region is asked for as soon as
    // one appears.
    if (m_pTool->HasPreview() && !m_bRegionStarted) {
        xgm::AxisBoxSet bounds;
        if (const xgm::BitSet* pTriangles = m_pTool->GetEditROI(&bounds)) {
            m_Region = BufferROI();
            m_Region.nMode = 0;
            // The set stays the tool's and is only pointed at, while the bounds are merged into
            // one box and stored by value.
            m_Region.pTriangles = pTriangles;
            m_Region.Bounds = bounds.GetUnionBox();
            m_Region.pOwner = this;
            m_pMeshRenderer->BeginEditROI(&m_Region, nullptr);
        }
        // A tool without a region is not asked again until it signals.
        m_bRegionStarted = true;
    }
    // An object its scene still owns is drawn by the scene renderer.
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    const std::shared_ptr<MeshToolsContext> pContext = pManager != nullptr ? pManager->GetContext() : nullptr;
    const std::shared_ptr<MeshSO> pTarget = m_pTool->GetTargetSO();
    if (pTarget != nullptr && (pContext == nullptr || pTarget->GetOwner() != pContext->GetScene().get())) {
        // Default flags: the mesh renderer draws nothing without flags.
        const SORenderFlags flags;
        m_pMeshRenderer->Render(pRenderer, &flags);
    }
    // Set even when the scene renderer draws the object, since this pass then has nothing left to
    // do.
    m_bDrawn = true;
}

void FaceSelectionEditToolRenderer::RenderOverlay(Renderer* pRenderer) { DrawPreview(pRenderer, false); }

void FaceSelectionEditToolRenderer::RenderOnTop(Renderer*) {}

// Only the mark is cleared. The preview cache stays, as its meshes do not depend on the view.
void FaceSelectionEditToolRenderer::OnCameraChanged() { m_bDrawn = false; }

void FaceSelectionEditToolRenderer::OnSettingsChanged() { m_bDrawn = false; }

bool FaceSelectionEditToolRenderer::CanReuseLastFrame() { return m_bDrawn; }

void FaceSelectionEditToolRenderer::DrawPreview(Renderer* pRenderer, bool bPassFlag)
{
    if (pRenderer == nullptr || m_pTool == nullptr || !m_pTool->HasPreview()) {
        return;
    }
    xgm::AxisBoxSet bounds;
    // Only the existence of a region matters here; the bounds are filled in but not used.
    if (m_pTool->GetEditROI(&bounds) == nullptr) {
        return;
    }
    const int nVersion = m_pTool->GetPreviewVersion();
    const int nState = pRenderer->GetStateCounter();
    // Version 0 does not count as cached and forces a rebuild at each draw. Otherwise, after a
    // build at version 3 and state 7, a draw at 3 and 7 reuses the cache, while 4 and 7 or 3 and 8
    // rebuild it.
    if (nVersion == 0 || nVersion != m_nPreviewVersion || nState != m_nRendererState) {
        m_vPreview.clear();
        m_pTool->GetPreviewRegions(m_vPreview);
        m_nPreviewVersion = nVersion;
        m_nRendererState = nState;
        m_pCache->Clear();
        for (const PreviewEntry& entry : m_vPreview) {
            // Entries marked bNotEdited stand out in the error colour; the others take the
            // selection colour.
            const Wm4::Vector4f& color = entry.bNotEdited ? pRenderer->m_ErrorColor : pRenderer->m_SelectionColor;
            for (const xgm::VFTriangleMesh* pMesh : entry.vMeshes) {
                // A null mesh is passed over without losing the rest of its entry.
                if (pMesh != nullptr) {
                    m_pCache->AddMesh(pMesh, color, 0);
                }
            }
        }
        ++m_nCacheBuilds;
    }
    MeshDrawOptions options;
    // RenderOverlay passes false, which leaves vertex colours on in the overlay.
    options.bNoVertexColors = bPassFlag;
    m_pCache->Render(pRenderer, &options);
    // The entries' line and point geometry is not in the cache, so it is drawn from m_vPreview
    // each time. That is why the list is kept after the cache has been built.
    for (const PreviewEntry& entry : m_vPreview) {
        pRenderer->DrawPrimitiveSet(entry.Geometry);
    }
}

}  // namespace fc
