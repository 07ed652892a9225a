/*
 * Swaps the part of the target being deformed for the tool's deformed copy. Render hands the
 * tool's region to the mesh renderer once, through BeginEditROI, and draws the copy in each pass
 * that gets beyond its first test. EndRegion gives the region back, when the tool turns inactive
 * or this renderer is destroyed, and m_bRegionStarted keeps the two calls paired.
 */
#include "libgui/renderers/surface/DeformToolRenderer.h"

#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "EditTools/DeformTool.h"
#include "EditTools/DeformToolRegion.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/TargetRendererFactory.h"
#include "mesh/core/VFTriangleMesh.h"
#include "sg/MeshDrawOptions.h"
#include "sg/Renderer.h"

namespace fc {

DeformToolRenderer::DeformToolRenderer() : DeformToolRenderer(nullptr, nullptr) {}

DeformToolRenderer::DeformToolRenderer(const std::shared_ptr<DeformTool>& pTool,
                                       const std::shared_ptr<MeshSORenderer>& pMeshRenderer)
    : ToolRenderer(pTool), m_pTool(pTool), m_pMeshRenderer(pMeshRenderer)
{
    if (m_pTool == nullptr) {
        return;
    }
    // A bare pointer for the handler: a shared one, held by the tool's own signal, would let the
    // tool keep itself alive.
    DeformTool* pRaw = m_pTool.get();
    // The tool left: the object gets its whole buffers back.
    m_ActivationConnection = m_pTool->m_ActivationChangedSignal.Connect([this, pRaw](std::shared_ptr<Tool>) {
        if (!pRaw->IsActive()) {
            EndRegion();
        }
    });
}

DeformToolRenderer::~DeformToolRenderer()
{
    // Disconnected first, so that no signal arrives during teardown. The region is then ended
    // while m_Region, whose address the mesh renderer was given, still exists.
    m_ActivationConnection = xgm::ScopedSignalConnection();
    EndRegion();
}

std::shared_ptr<ToolRenderer> DeformToolRenderer::CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                                const std::shared_ptr<SceneRenderer>& pSceneRenderer)
{
    return CreateTargetRenderer<DeformToolRenderer, DeformTool>(pTool, pSceneRenderer,
                                                                [](DeformTool& tool) { return tool.GetTargetSO(); });
}

// Does nothing when no region was started, so the signal handler and the destructor may both call
// it.
void DeformToolRenderer::EndRegion()
{
    if (m_bRegionStarted && m_pMeshRenderer != nullptr) {
        m_pMeshRenderer->EndEditROI();
    }
    m_bRegionStarted = false;
}

void DeformToolRenderer::Render(Renderer* pRenderer)
{
    if (pRenderer == nullptr || m_pTool == nullptr || !m_pTool->IsActive()) {
        return;
    }
    DeformToolRegion& region = m_pTool->GetRegion();
    // The flag is set only inside this branch: while the region has no triangles, the next pass
    // tries again.
    if (!m_bRegionStarted && m_pMeshRenderer != nullptr && !region.GetRegionTriangles().empty()) {
        m_Region = BufferROI();
        m_Region.nMode = 0;
        // Points at the tool's own set, so the tool must outlive the region; m_pTool sees to that.
        m_Region.pTriangles = &region.GetRegionTriangleSet();
        m_Region.Bounds = region.GetRegionBounds();
        m_Region.pOwner = this;
        m_pMeshRenderer->BeginEditROI(&m_Region, nullptr);
        m_bRegionStarted = true;
    }
    // An object its scene still owns is drawn by the scene renderer.
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    const std::shared_ptr<MeshToolsContext> pContext = pManager != nullptr ? pManager->GetContext() : nullptr;
    const std::shared_ptr<MeshSO> pTarget = m_pTool->GetTargetSO();
    // Without a context there is no scene to compare with, and the target is drawn here.
    if (m_pMeshRenderer != nullptr && pTarget != nullptr &&
        (pContext == nullptr || pTarget->GetOwner() != pContext->GetScene().get())) {
        const SORenderFlags flags;
        m_pMeshRenderer->Render(pRenderer, &flags);
    }
    const xgm::VFTriangleMesh& copy = m_pTool->UpdateDeformation();
    MeshDrawOptions options;
    options.bNoGroupColors = true;
    options.bNoVertexColors = true;
    pRenderer->DrawMesh(&copy, pRenderer->m_MainColor, nullptr, false, &options);
}

void DeformToolRenderer::RenderOverlay(Renderer*) {}

void DeformToolRenderer::RenderOnTop(Renderer*) {}

bool DeformToolRenderer::CanReuseLastFrame() { return false; }

}  // namespace fc
