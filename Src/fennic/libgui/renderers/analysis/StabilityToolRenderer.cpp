/*
 * Hands the stability tool's target to the mesh renderer that the scene already has for it, and
 * adds no drawing of its own. CreateForTool pairs the tool with that mesh renderer, and Render
 * forwards to it with default flags.
 */
#include "libgui/renderers/analysis/StabilityToolRenderer.h"

#include "AnalysisTools/StabilityTool.h"
#include "SceneGraph/MeshSO.h"
#include "base/DebugAssert.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/renderers/ToolTargetMeshRenderer.h"

namespace fc {

StabilityToolRenderer::StabilityToolRenderer() : ToolRenderer(nullptr) {}

// Connects no signal and changes no colour mode, so there is nothing to undo and the destructor
// can be defaulted.
StabilityToolRenderer::StabilityToolRenderer(const std::shared_ptr<StabilityTool>& pTool,
                                             const std::shared_ptr<MeshSORenderer>& pMeshSORenderer)
    : ToolRenderer(pTool), m_pTool(pTool), m_pMeshSORenderer(pMeshSORenderer)
{
}

StabilityToolRenderer::~StabilityToolRenderer() = default;

std::shared_ptr<ToolRenderer> StabilityToolRenderer::CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                                   const std::shared_ptr<SceneRenderer>& pSceneRenderer)
{
    std::shared_ptr<StabilityTool> pStability = std::dynamic_pointer_cast<StabilityTool>(pTool);
    fcASSERT_AS(pStability != nullptr, "pTool");
    if (pStability == nullptr) {
        return nullptr;
    }
    // Null when the target has no mesh renderer, in which case no tool renderer is made.
    const std::shared_ptr<MeshSORenderer> pMeshSORen =
        FindTargetMeshRenderer(pSceneRenderer, pStability->GetSceneObject());
    return pMeshSORen != nullptr ? std::make_shared<StabilityToolRenderer>(pStability, pMeshSORen) : nullptr;
}

void StabilityToolRenderer::Render(Renderer* pRenderer)
{
    // The prototype has no mesh renderer and so draws nothing.
    if (m_pMeshSORenderer == nullptr || pRenderer == nullptr) {
        return;
    }
    const SORenderFlags flags;
    m_pMeshSORenderer->Render(pRenderer, &flags);
}

void StabilityToolRenderer::RenderOverlay(Renderer*) {}

void StabilityToolRenderer::RenderOnTop(Renderer*) {}

}  // namespace fc
