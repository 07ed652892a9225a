/*
 * Paints the patches of a unify patches tool as separate meshes, coloured by their position in the
 * unifier's list. CreateForTool turns the prototype into a renderer bound to one tool. That
 * renderer's own pointer to the tool is weak, so Render locks it first and draws nothing once the
 * tool is gone.
 */
#include "libgui/renderers/analysis/UnifyPatchesToolRenderer.h"

#include "Core/MeshToolsAssert.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsEdits.h"
#include "sg/Renderer.h"
#include "tools/PatchUnifier.h"
#include "tools/UnifyPatchesTool.h"

namespace fc {

UnifyPatchesToolRenderer::UnifyPatchesToolRenderer() : ToolRenderer(nullptr) {}

UnifyPatchesToolRenderer::UnifyPatchesToolRenderer(const std::shared_ptr<UnifyPatchesTool>& pTool)
    : ToolRenderer(pTool), m_pTool(pTool)
{
}

UnifyPatchesToolRenderer::~UnifyPatchesToolRenderer() = default;

std::shared_ptr<ToolRenderer> UnifyPatchesToolRenderer::CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                                      const std::shared_ptr<SceneRenderer>&)
{
    const auto pUnify = std::dynamic_pointer_cast<UnifyPatchesTool>(pTool);
    fcASSERT_AS(pUnify != nullptr, "pTool");
    if (pUnify == nullptr) {
        return nullptr;
    }
    return std::make_shared<UnifyPatchesToolRenderer>(pUnify);
}

void UnifyPatchesToolRenderer::Render(Renderer* pRenderer)
{
    const std::shared_ptr<UnifyPatchesTool> pTool = m_pTool.lock();
    if (pRenderer == nullptr || pTool == nullptr) {
        return;
    }
    const std::vector<PatchUnifier::Patch>& vPatches = pTool->GetUnifier().GetPatches();
    for (size_t i = 0; i < vPatches.size(); ++i) {
        // Groups are counted from 1 here: patch 0 takes the colour of group 1, patch 2 that of
        // group 3. The colour follows the position in the list, not the patch itself.
        pRenderer->DrawMesh(vPatches[i].pSurface->GetMesh(), MeshUtils::GetFaceGroupColor(unsigned(i + 1)), nullptr,
                            false, nullptr);
    }
}

void UnifyPatchesToolRenderer::RenderOverlay(Renderer*) {}

void UnifyPatchesToolRenderer::RenderOnTop(Renderer*) {}

}  // namespace fc
