/*
 * Draws a tool in two passes: Render draws the target mesh through its object renderer, and
 * RenderOverlay adds the tool's preview meshes and primitives. A flag ties frame reuse to changes:
 * Render sets it, the tool's change signal and camera and settings changes clear it, and
 * CanReuseLastFrame reports it. The constructor connects the signals and the destructor cuts them.
 */
#include "libgui/renderers/DropSolidPartToolRenderer.h"

#include <list>

#include "EditTools/DropSolidPartTool.h"
#include "libgui/renderers/SORenderer.h"
#include "libgui/renderers/ToolTargetMeshRenderer.h"
#include "mesh/core/VFTriangleMesh.h"
#include "sg/Renderer.h"

namespace fc {

namespace {

void DrawPreviewMeshes(Renderer* pRenderer, const std::list<PreviewGeometry>& previews)
{
    for (const PreviewGeometry& preview : previews) {
        for (const xgm::VFTriangleMesh* pMesh : preview.vMeshes) {
            // Null and empty meshes are passed over, so a preview may carry entries without
            // geometry.
            if (pMesh != nullptr && pMesh->GetTriangleCount() > 0) {
                pRenderer->DrawMeshInColorMode(pMesh, 2, nullptr, true);
            }
        }
    }
}

}  // namespace

// With neither tool nor target, no signal is connected, and both drawing passes find null and draw
// nothing.
DropSolidPartToolRenderer::DropSolidPartToolRenderer() : DropSolidPartToolRenderer(nullptr, nullptr) {}

DropSolidPartToolRenderer::DropSolidPartToolRenderer(const std::shared_ptr<DropSolidPartTool>& pTool,
                                                     const std::shared_ptr<MeshSORenderer>& pTargetRenderer)
    : ToolRenderer(pTool), m_pTool(pTool), m_pTargetRenderer(pTargetRenderer)
{
    if (m_pTool == nullptr) {
        return;
    }
    // Both lambdas capture a bare this, so neither connection may outlive the renderer.
    m_StateConnection = m_pTool->m_ActivationChangedSignal.Connect(
        [this](std::shared_ptr<Tool> pFrom) { OnToolStateChanged(pFrom); });
    m_UpdateConnection =
        m_pTool->m_ToolChangedSignal.Connect([this](std::shared_ptr<Tool> pFrom) { OnToolUpdated(pFrom); });
}

DropSolidPartToolRenderer::~DropSolidPartToolRenderer()
{
    // Replacing the connections here drops them while the other members still exist, so no signal
    // reaches a half-destroyed renderer.
    m_StateConnection = xgm::ScopedSignalConnection();
    m_UpdateConnection = xgm::ScopedSignalConnection();
}

std::shared_ptr<ToolRenderer> DropSolidPartToolRenderer::CreateForTool(
    const std::shared_ptr<Tool>& pTool, const std::shared_ptr<SceneRenderer>& pSceneRenderer)
{
    std::shared_ptr<DropSolidPartTool> pDrop;
    std::shared_ptr<MeshSORenderer> pMeshRenderer;
    // The lookup fills both pointers; when it fails, the caller gets null instead of a renderer
    // without a target.
    if (!FindToolTargetMeshRenderer(pTool, pSceneRenderer, pDrop, pMeshRenderer)) {
        return nullptr;
    }
    return std::make_shared<DropSolidPartToolRenderer>(pDrop, pMeshRenderer);
}

// Activation changes leave the cached flag as it is; of the two signal handlers, just
// OnToolUpdated clears it.
void DropSolidPartToolRenderer::OnToolStateChanged(const std::shared_ptr<Tool>&) {}

void DropSolidPartToolRenderer::OnToolUpdated(const std::shared_ptr<Tool>&) { m_bFrameCached = false; }

void DropSolidPartToolRenderer::Render(Renderer* pRenderer)
{
    if (m_pTargetRenderer != nullptr) {
        const SORenderFlags flags;
        m_pTargetRenderer->Render(pRenderer, &flags);
    }
    // Set even without a target renderer, since an empty picture can be reused as well.
    m_bFrameCached = true;
}

void DropSolidPartToolRenderer::RenderOverlay(Renderer* pRenderer)
{
    if (m_pTool == nullptr || !m_pTool->IsPreviewReady()) {
        return;
    }
    pRenderer->SetIgnoreVertexColors(true);
    // The list is local and filled again for each overlay draw, so no preview pointer is kept from
    // one frame to the next.
    std::list<PreviewGeometry> previews;
    m_pTool->GetPreviewMeshes(previews);
    // The meshes are drawn twice, first under the override shader and then with the shader in
    // force before it, so push and pop must enclose the first draw alone.
    pRenderer->PushDefaultOverrideShader(1);
    DrawPreviewMeshes(pRenderer, previews);
    pRenderer->PopOverrideShader();
    DrawPreviewMeshes(pRenderer, previews);
    for (const PreviewGeometry& preview : previews) {
        pRenderer->DrawPrimitiveSet(preview.Geometry);
    }
    pRenderer->SetIgnoreVertexColors(false);
}

void DropSolidPartToolRenderer::RenderOnTop(Renderer*) {}

void DropSolidPartToolRenderer::OnCameraChanged() { m_bFrameCached = false; }

void DropSolidPartToolRenderer::OnSettingsChanged() { m_bFrameCached = false; }

bool DropSolidPartToolRenderer::CanReuseLastFrame() { return m_bFrameCached; }

}  // namespace fc
