/*
 * Resolves the tool's targets to their object renderers once, in CreateForTool, and replays that
 * stored list on each Render call. The list is not read again from the tool, so it stays as it was
 * when the renderer was made. An instance from the default constructor has an empty list and
 * serves only as the object on which CreateForTool is called.
 */
#include "libgui/renderers/analysis/ExportVectorGraphicsToolRenderer.h"

#include <utility>

#include "Core/MeshToolsAssert.h"
#include "SceneGraph/MeshSO.h"
#include "libgui/renderers/SORenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "tools/ExportVectorGraphicsTool.h"

namespace fc {

ExportVectorGraphicsToolRenderer::ExportVectorGraphicsToolRenderer() : ToolRenderer(nullptr) {}

ExportVectorGraphicsToolRenderer::ExportVectorGraphicsToolRenderer(
    const std::shared_ptr<ExportVectorGraphicsTool>& pTool, std::vector<std::shared_ptr<SORenderer>> vTargetRenderers)
    : ToolRenderer(pTool), m_pTool(pTool), m_vTargetRenderers(std::move(vTargetRenderers))
{
}

ExportVectorGraphicsToolRenderer::~ExportVectorGraphicsToolRenderer() = default;

std::shared_ptr<ToolRenderer> ExportVectorGraphicsToolRenderer::CreateForTool(
    const std::shared_ptr<Tool>& pTool, const std::shared_ptr<SceneRenderer>& pSceneRenderer)
{
    const auto pExportTool = std::dynamic_pointer_cast<ExportVectorGraphicsTool>(pTool);
    fcASSERT_AS(pExportTool != nullptr, "pTool");
    // The tests follow the assertion because a wrong kind of tool must still end in a null result;
    // a missing scene renderer gives null too, but without a report.
    if (pExportTool == nullptr || pSceneRenderer == nullptr) {
        return nullptr;
    }
    std::vector<std::shared_ptr<SORenderer>> vRenderers;
    for (const std::shared_ptr<MeshSO>& pTarget : pExportTool->GetTargets()) {
        std::shared_ptr<SORenderer> pSORen = pSceneRenderer->FindSORenderer(pTarget);
        fcASSERT_AS(pSORen != nullptr, "pSORen");
        // Leaving null out here lets Render dereference each entry untested: three targets, one of
        // them without a renderer, give a list of two.
        if (pSORen != nullptr) {
            vRenderers.push_back(std::move(pSORen));
        }
    }
    return std::make_shared<ExportVectorGraphicsToolRenderer>(pExportTool, std::move(vRenderers));
}

void ExportVectorGraphicsToolRenderer::Render(Renderer* pRenderer)
{
    const SORenderFlags flags;
    for (const std::shared_ptr<SORenderer>& pSORen : m_vTargetRenderers) {
        pSORen->Render(pRenderer, &flags);
    }
}

void ExportVectorGraphicsToolRenderer::RenderOverlay(Renderer*) {}

void ExportVectorGraphicsToolRenderer::RenderOnTop(Renderer*) {}

bool ExportVectorGraphicsToolRenderer::HidesSceneObjects() { return true; }

}  // namespace fc
