/*
 * Stands in for the normal scene drawing while a separate-shells tool is active. CreateForTool
 * resolves the tool's target to its mesh renderer, and Render forwards to that renderer alone.
 * Since HidesSceneObjects and CanReuseLastFrame return constants, no state is kept between frames.
 */
#include "libgui/renderers/solid/SeparateShellsToolRenderer.h"

#include "EditTools/SeparateShellsTool.h"
#include "SceneGraph/MeshSO.h"
#include "Core/MeshToolsAssert.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/SceneRenderer.h"

namespace fc {

// Leaves the mesh renderer null, so a prototype's Render draws nothing.
SeparateShellsToolRenderer::SeparateShellsToolRenderer() : ToolRenderer(nullptr) {}

SeparateShellsToolRenderer::SeparateShellsToolRenderer(const std::shared_ptr<SeparateShellsTool>& pTool,
                                                       const std::shared_ptr<MeshSORenderer>& pMeshSORenderer)
    : ToolRenderer(pTool), m_pTool(pTool), m_pMeshSORenderer(pMeshSORenderer)
{
}

SeparateShellsToolRenderer::~SeparateShellsToolRenderer() = default;

std::shared_ptr<ToolRenderer> SeparateShellsToolRenderer::CreateForTool(
    const std::shared_ptr<Tool>& pTool, const std::shared_ptr<SceneRenderer>& pSceneRenderer)
{
    const auto pShellsTool = std::dynamic_pointer_cast<SeparateShellsTool>(pTool);
    fcASSERT_AS(pShellsTool != nullptr, "m_pTool");
    // A missing scene renderer also yields none, but without a report.
    if (pShellsTool == nullptr || pSceneRenderer == nullptr) {
        return nullptr;
    }
    const std::shared_ptr<SORenderer> pSORen = pSceneRenderer->FindSORenderer(pShellsTool->GetTargetObject());
    fcASSERT_AS(pSORen != nullptr, "pSORen");
    // Casting null gives null, so a target without a renderer trips both reports and the single
    // test below covers both cases.
    const auto pMeshSORen = std::dynamic_pointer_cast<MeshSORenderer>(pSORen);
    fcASSERT_AS(pMeshSORen != nullptr, "pMeshSORen");
    if (pMeshSORen == nullptr) {
        return nullptr;
    }
    return std::make_shared<SeparateShellsToolRenderer>(pShellsTool, pMeshSORen);
}

void SeparateShellsToolRenderer::Render(Renderer* pRenderer)
{
    if (m_pMeshSORenderer != nullptr) {
        const SORenderFlags flags;
        m_pMeshSORenderer->Render(pRenderer, &flags);
    }
}

void SeparateShellsToolRenderer::RenderOverlay(Renderer*) {}

void SeparateShellsToolRenderer::RenderOnTop(Renderer*) {}

void SeparateShellsToolRenderer::OnCameraChanged() {}

void SeparateShellsToolRenderer::OnSettingsChanged() {}

// With no frame ever reused, the two change notifications above have nothing to invalidate.
bool SeparateShellsToolRenderer::CanReuseLastFrame() { return false; }

// The target is hidden along with the rest, so Render is what puts it on screen.
bool SeparateShellsToolRenderer::HidesSceneObjects() { return true; }

}  // namespace fc
