/*
 * Previews the pieces of a split surface by drawing each one directly in the renderer's main
 * colour under a single x-ray override. The tool is held weakly and locked for each pass, and its
 * pieces are read without being stored here. A completed pass sets m_bDrawn, and a camera or
 * settings change clears it.
 */
#include "libgui/renderers/solid/SplitNonManifoldSurfaceToolRenderer.h"

#include <vector>

#include "Core/MeshToolsAssert.h"
#include "EditTools/SplitNonManifoldSurfaceTool.h"
#include "SceneGraph/MeshSO.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "mesh/surface/GSurface.h"
#include "sg/Renderer.h"

namespace fc {

SplitNonManifoldSurfaceToolRenderer::SplitNonManifoldSurfaceToolRenderer() : ToolRenderer(nullptr) {}

SplitNonManifoldSurfaceToolRenderer::SplitNonManifoldSurfaceToolRenderer(
    const std::shared_ptr<SplitNonManifoldSurfaceTool>& pTool, const std::shared_ptr<MeshSORenderer>& pMeshSORenderer)
    : ToolRenderer(pTool), m_pTool(pTool), m_pMeshSORenderer(pMeshSORenderer)
{
}

SplitNonManifoldSurfaceToolRenderer::~SplitNonManifoldSurfaceToolRenderer() = default;

std::shared_ptr<ToolRenderer> SplitNonManifoldSurfaceToolRenderer::CreateForTool(
    const std::shared_ptr<Tool>& pTool, const std::shared_ptr<SceneRenderer>& pSceneRenderer)
{
    const auto pSplit = std::dynamic_pointer_cast<SplitNonManifoldSurfaceTool>(pTool);
    fcASSERT_AS(pSplit != nullptr, "pTool");
    // A null scene renderer ends here unreported; a tool of another kind has already been
    // reported.
    if (pSplit == nullptr || pSceneRenderer == nullptr) {
        return nullptr;
    }
    const std::shared_ptr<SORenderer> pSORen = pSceneRenderer->FindSORenderer(pSplit->GetSourceSO());
    fcASSERT_AS(pSORen != nullptr, "pSORen");
    // A null pSORen casts to null, so one test below handles both a missing renderer and one of
    // another kind, the former after two reports.
    const auto pMeshSORen = std::dynamic_pointer_cast<MeshSORenderer>(pSORen);
    fcASSERT_AS(pMeshSORen != nullptr, "pMeshSORen");
    if (pMeshSORen == nullptr) {
        return nullptr;
    }
    return std::make_shared<SplitNonManifoldSurfaceToolRenderer>(pSplit, pMeshSORen);
}

void SplitNonManifoldSurfaceToolRenderer::Render(Renderer* pRenderer)
{
    // The local pointer keeps the tool alive until the pass ends, while its pieces are being
    // walked. If the tool is already gone, the pass leaves before touching the shader stack or
    // m_bDrawn.
    const std::shared_ptr<SplitNonManifoldSurfaceTool> pTool = m_pTool.lock();
    if (pTool == nullptr) {
        return;
    }
    // The pieces as the tool's update step left them: the pass computes nothing.
    const std::vector<std::shared_ptr<xgm::GSurface>>& vPieces = pTool->GetPreviewPieces();
    // Without an x-ray program nothing is pushed, and nothing may be popped.
    const size_t nDepth = pRenderer->m_vOverrideShaderStack.size();
    // One push serves the whole loop. If the stack was 2 deep and grows to 3, the pop below
    // returns it to 2; if it stays at 2, the pop is skipped.
    pRenderer->PushDefaultOverrideShader(1);
    for (const std::shared_ptr<xgm::GSurface>& pPiece : vPieces) {
        // Pieces that are null or have no mesh are passed over, and the rest are still drawn.
        if (pPiece != nullptr && pPiece->GetMesh() != nullptr) {
            pRenderer->DrawMesh(pPiece->GetMesh(), pRenderer->m_MainColor, nullptr, false, nullptr);
        }
    }
    if (pRenderer->m_vOverrideShaderStack.size() > nDepth) {
        pRenderer->PopOverrideShader();
    }
    // Set even when there were no pieces to draw: it records that the pass ran with a live tool.
    m_bDrawn = true;
}

void SplitNonManifoldSurfaceToolRenderer::RenderOverlay(Renderer*) {}

void SplitNonManifoldSurfaceToolRenderer::RenderOnTop(Renderer*) {}

// Only clears the flag; the next Render with a live tool sets it again.
void SplitNonManifoldSurfaceToolRenderer::OnCameraChanged() { m_bDrawn = false; }

void SplitNonManifoldSurfaceToolRenderer::OnSettingsChanged() { m_bDrawn = false; }

}  // namespace fc
