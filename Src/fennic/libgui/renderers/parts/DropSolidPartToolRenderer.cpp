/*
 * Draws the target of a drop-solid-part tool and, in the overlay pass, the part about to be
 * placed. The 3D pass is left wholly to the base class. The overlay fetches the previews from the
 * tool afresh each time and draws their meshes twice, so the order of the shader push, the two
 * draws and the pop matters.
 */
#include "libgui/renderers/parts/DropSolidPartToolRenderer.h"

#include <list>

#include "EditTools/DropSolidPartTool.h"
#include "libgui/renderers/ToolTargetMeshRenderer.h"
#include "mesh/core/VFTriangleMesh.h"
#include "sg/Renderer.h"

namespace fc {

namespace {

void DrawPreviewMeshes(Renderer* pRenderer, const std::list<PreviewGeometry>& previews)
{
    for (const PreviewGeometry& preview : previews) {
        for (const xgm::VFTriangleMesh* pMesh : preview.vMeshes) {
            if (pMesh != nullptr && pMesh->GetTriangleCount() > 0) {
                pRenderer->DrawMeshInColorMode(pMesh, 2, nullptr, true);
            }
        }
    }
}

}  // namespace

DropSolidPartToolRenderer::DropSolidPartToolRenderer() : DropSolidPartToolRenderer(nullptr, nullptr) {}

DropSolidPartToolRenderer::DropSolidPartToolRenderer(const std::shared_ptr<DropSolidPartTool>& pTool,
                                                     const std::shared_ptr<MeshSORenderer>& pTargetRenderer)
    : TargetToolRenderer(pTool, pTargetRenderer), m_pTool(pTool)
{
}

DropSolidPartToolRenderer::~DropSolidPartToolRenderer() = default;

std::shared_ptr<ToolRenderer> DropSolidPartToolRenderer::CreateForTool(
    const std::shared_ptr<Tool>& pTool, const std::shared_ptr<SceneRenderer>& pSceneRenderer)
{
    return CreateToolTargetRenderer<DropSolidPartToolRenderer, DropSolidPartTool>(pTool, pSceneRenderer);
}

void DropSolidPartToolRenderer::Render(Renderer* pRenderer) { RenderTarget(pRenderer); }

void DropSolidPartToolRenderer::RenderOverlay(Renderer* pRenderer)
{
    if (m_pTool == nullptr || !m_pTool->IsPreviewReady()) {
        return;
    }
    // Set for the whole pass so that the colour mode decides the look and not the colours the
    // part's vertices carry; it has to be reset at the end.
    pRenderer->SetIgnoreVertexColors(true);
    std::list<PreviewGeometry> previews;
    m_pTool->GetPreviewMeshes(previews);
    pRenderer->PushDefaultOverrideShader(1);
    DrawPreviewMeshes(pRenderer, previews);
    pRenderer->PopOverrideShader();
    // Drawn again after the pop, so the ordinary shading lies over the x-ray pass where the part
    // is in plain view.
    DrawPreviewMeshes(pRenderer, previews);
    for (const PreviewGeometry& preview : previews) {
        // The extra geometry of each preview is drawn once, outside the override shader.
        pRenderer->DrawPrimitiveSet(preview.Geometry);
    }
    pRenderer->SetIgnoreVertexColors(false);
}

}  // namespace fc
