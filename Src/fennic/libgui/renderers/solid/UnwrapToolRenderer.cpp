/*
 * Draws the unwrap target through its mesh renderer, then the unwrap's elements out of two mesh
 * caches. Control runs through Render, which empties the caches when the renderer's state has
 * moved and refills them from the tool's unwrapper when both are empty. The tool's change signal
 * empties them as well, so the next Render picks up the new elements.
 */
#include "libgui/renderers/solid/UnwrapToolRenderer.h"

#include "EditTools/UnwrapTool.h"
#include "Operators/SurfaceUnwrapper.h"
#include "SceneGraph/MeshSO.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/renderers/TargetRendererFactory.h"
#include "mesh/surface/GSurface.h"
#include "sg/MeshDrawOptions.h"
#include "sg/MeshRenderCache.h"
#include "sg/Renderer.h"

namespace fc {

UnwrapToolRenderer::UnwrapToolRenderer() : UnwrapToolRenderer(nullptr, nullptr) {}

UnwrapToolRenderer::UnwrapToolRenderer(const std::shared_ptr<UnwrapTool>& pTool,
                                       const std::shared_ptr<MeshSORenderer>& pTargetRenderer)
    : ToolRenderer(pTool),
      m_pTool(pTool),
      m_pTargetRenderer(pTargetRenderer),
      m_pFlattenedCache(std::make_unique<xgm::MeshRenderCache>()),
      m_pOtherCache(std::make_unique<xgm::MeshRenderCache>())
{
    if (m_pTool != nullptr) {
        // The handler captures a bare this and uses both caches, so they must exist before the
        // connection is made.
        m_UnwrapChanged = m_pTool->GetUnwrapChangedSignal().Connect([this] {
            m_bDrawn = false;
            m_pFlattenedCache->Clear();
            m_pOtherCache->Clear();
        });
    }
}

// Cut before the members go, so that a late signal cannot reach destroyed caches.
UnwrapToolRenderer::~UnwrapToolRenderer() { m_UnwrapChanged.Disconnect(); }

std::shared_ptr<ToolRenderer> UnwrapToolRenderer::CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                                const std::shared_ptr<SceneRenderer>& pSceneRenderer)
{
    return CreateTargetRenderer<UnwrapToolRenderer, UnwrapTool>(pTool, pSceneRenderer,
                                                                [](UnwrapTool& tool) { return tool.GetTargetSO(); });
}

void UnwrapToolRenderer::Render(Renderer* pRenderer)
{
    if (pRenderer == nullptr || m_pTool == nullptr) {
        return;
    }
    if (m_pTargetRenderer != nullptr) {
        const SORenderFlags flags;
        m_pTargetRenderer->Render(pRenderer, &flags);
    }
    // Tested for inequality, not for growth: a renderer with a lower count also forces a refill.
    if (pRenderer->GetStateCounter() != m_nRendererState) {
        m_pFlattenedCache->Clear();
        m_pOtherCache->Clear();
        m_nRendererState = pRenderer->GetStateCounter();
    }
    // One filled cache is enough to skip the walk. An unwrap that yields no surface leaves both
    // empty and is walked again in the next pass.
    if (m_pFlattenedCache->IsEmpty() && m_pOtherCache->IsEmpty()) {
        const std::shared_ptr<xgm::SurfaceUnwrapper> pUnwrapper = m_pTool->GetUnwrapper();
        if (pUnwrapper != nullptr) {
            for (const xgm::SurfaceUnwrapper::UnwrapElement& element : pUnwrapper->GetElements()) {
                if (element.pSurface == nullptr) {
                    continue;
                }
                if (element.bUnwrapped) {
                    m_pFlattenedCache->AddMesh(element.pSurface->GetMesh(), pRenderer->m_SelectionColor, 1);
                } else {
                    m_pOtherCache->AddMesh(element.pSurface->GetMesh(), pRenderer->m_ErrorColor, 0);
                }
            }
        }
    }
    const MeshDrawOptions options;
    m_pFlattenedCache->Render(pRenderer, &options);
    m_pOtherCache->Render(pRenderer, &options);
    // An early return above leaves the mark as it was.
    m_bDrawn = true;
}

void UnwrapToolRenderer::RenderOverlay(Renderer*) {}

void UnwrapToolRenderer::RenderOnTop(Renderer*) {}

void UnwrapToolRenderer::OnCameraChanged() { m_bDrawn = false; }

void UnwrapToolRenderer::OnSettingsChanged() { m_bDrawn = false; }

}  // namespace fc
