/*
 * Replaces part of the target on screen by its smoothed version. Render first takes the region's
 * triangles out of the target's mesh renderer, then draws the smoothed mesh and finally the
 * remaining target. Two flags track the region: one is set when Render begins it, the other when
 * OnToolStateChanged ends it, and neither is cleared, so a renderer begins and ends at most one
 * region.
 */
#include "libgui/renderers/surface/SmoothToolRenderer.h"

#include "Core/MeshToolsAssert.h"
#include "EditTools/SmoothTool.h"
#include "SceneGraph/MeshSO.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/SORenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "mesh_processing/ThinPlateRegionSmoother.h"
#include "sg/MeshDrawOptions.h"
#include "sg/Renderer.h"

namespace fc {

SmoothToolRenderer::SmoothToolRenderer() : ToolRenderer(nullptr) {}

SmoothToolRenderer::SmoothToolRenderer(const std::shared_ptr<SmoothTool>& pTool,
                                       const std::shared_ptr<MeshSORenderer>& pMeshSORenderer)
    : ToolRenderer(pTool), m_pTool(pTool), m_pMeshSORenderer(pMeshSORenderer)
{
    if (m_pTool != nullptr) {
        m_StateConnection = m_pTool->m_ActivationChangedSignal.Connect([this](std::shared_ptr<Tool>) {
            OnToolStateChanged();
        });
    }
}

// The slot captures this, so it is disconnected before the members it uses are destroyed.
SmoothToolRenderer::~SmoothToolRenderer() { m_StateConnection = xgm::ScopedSignalConnection(); }

std::shared_ptr<ToolRenderer> SmoothToolRenderer::CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                                const std::shared_ptr<SceneRenderer>& pSceneRenderer)
{
    const auto pSmoothTool = std::dynamic_pointer_cast<SmoothTool>(pTool);
    fcASSERT_AS(pSmoothTool != nullptr, "pTool");
    // A missing scene renderer gives no renderer without a report of its own.
    if (pSmoothTool == nullptr || pSceneRenderer == nullptr) {
        return nullptr;
    }
    const std::shared_ptr<SORenderer> pSORen = pSceneRenderer->FindSORenderer(pSmoothTool->GetTargetSO());
    fcASSERT_AS(pSORen != nullptr, "pSORen");
    const auto pMeshSORen = std::dynamic_pointer_cast<MeshSORenderer>(pSORen);
    fcASSERT_AS(pMeshSORen != nullptr, "pMeshSORen");
    if (pMeshSORen == nullptr) {
        return nullptr;
    }
    return std::make_shared<SmoothToolRenderer>(pSmoothTool, pMeshSORen);
}

void SmoothToolRenderer::Render(Renderer* pRenderer)
{
    if (pRenderer == nullptr || m_pTool == nullptr || m_pMeshSORenderer == nullptr) {
        return;
    }
    xgm::ThinPlateRegionSmoother& smoother = m_pTool->GetSmoother();
    // With an empty region or an inactive tool no region is begun in this pass, and just the mesh
    // renderer's draw below takes place.
    if (m_pTool->IsActive() && smoother.GetRegion().CountSet() > 0) {
        if (!m_bEditRegionBegun) {
            m_Region = BufferROI();
            m_Region.nMode = 0;
            // Points at the smoother's own bit set, not at a copy, whereas the bounds are read
            // once, here.
            m_Region.pTriangles = &smoother.GetRegion();
            m_Region.Bounds = smoother.GetRegionBounds();
            m_Region.pOwner = this;
            // Must come before the mesh renderer draws below, or the first frame would show the
            // old triangles together with the smoothed ones.
            m_pMeshSORenderer->BeginEditROI(&m_Region, nullptr);
            m_bEditRegionBegun = true;
        }
        MeshDrawOptions options;
        // Group and vertex colours are switched off so that the selection colour passed to
        // DrawMesh is the one that shows.
        options.bNoGroupColors = true;
        options.bNoVertexColors = true;
        pRenderer->DrawMesh(&m_pTool->GetSmoothedRegionMesh(), pRenderer->m_SelectionColor, nullptr, false, &options);
    }
    const SORenderFlags flags;
    m_pMeshSORenderer->Render(pRenderer, &flags);
}

void SmoothToolRenderer::RenderOverlay(Renderer*) {}

void SmoothToolRenderer::RenderOnTop(Renderer*) {}

void SmoothToolRenderer::OnToolStateChanged()
{
    // The mesh renderer needs no null check here: the begun flag is set in Render, after that
    // pointer has been tested.
    if (m_pTool != nullptr && !m_pTool->IsActive() && m_bEditRegionBegun && !m_bEditRegionEnded) {
        m_pMeshSORenderer->EndEditROI();
        m_bEditRegionEnded = true;
    }
}

}  // namespace fc
