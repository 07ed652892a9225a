/*
 * Draws the tool's preview surface through the x-ray override shader and remembers that it did so.
 * Render sets m_bFrameDrawn after a real draw, the camera and settings callbacks clear it, and
 * CanReuseLastFrame reports it. The tool is locked for each pass, so a tool that is gone simply
 * draws nothing.
 */
#include "libgui/renderers/solid/ExtractExteriorSurfaceToolRenderer.h"

#include "Core/MeshToolsAssert.h"
#include "CreationTools/ExtractExteriorSurfaceTool.h"
#include "SceneGraph/MeshSO.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/renderers/ScopedOverrideShader.h"
#include "mesh/surface/GSurface.h"
#include "sg/Renderer.h"

namespace fc {

namespace {

// The x-ray kind of the renderer's default override shaders.
constexpr int kXRayShader = 1;

}  // namespace

ExtractExteriorSurfaceToolRenderer::ExtractExteriorSurfaceToolRenderer()
    : ExtractExteriorSurfaceToolRenderer(nullptr, nullptr)
{
}

ExtractExteriorSurfaceToolRenderer::ExtractExteriorSurfaceToolRenderer(
    const std::shared_ptr<ExtractExteriorSurfaceTool>& pTool, const std::shared_ptr<MeshSORenderer>& pTargetRenderer)
    : ToolRenderer(pTool), m_pTool(pTool), m_pTargetRenderer(pTargetRenderer)
{
}

ExtractExteriorSurfaceToolRenderer::~ExtractExteriorSurfaceToolRenderer() = default;

std::shared_ptr<ToolRenderer> ExtractExteriorSurfaceToolRenderer::CreateForTool(
    const std::shared_ptr<Tool>& pTool, const std::shared_ptr<SceneRenderer>& pSceneRenderer)
{
    const auto pExterior = std::dynamic_pointer_cast<ExtractExteriorSurfaceTool>(pTool);
    // Reports without stopping; the test below makes the return, and it also covers a null scene
    // renderer, which is not reported.
    fcASSERT_AS(pExterior != nullptr, "pTool");
    if (pExterior == nullptr || pSceneRenderer == nullptr) {
        return nullptr;
    }
    const std::shared_ptr<SORenderer> pSORen = pSceneRenderer->FindSORenderer(pExterior->GetTargetObject());
    fcASSERT_AS(pSORen != nullptr, "pSORen");
    const auto pMeshSORen = std::dynamic_pointer_cast<MeshSORenderer>(pSORen);
    fcASSERT_AS(pMeshSORen != nullptr, "pMeshSORen");
    // Also reached when no renderer was found at all, because casting a null pointer gives null.
    if (pMeshSORen == nullptr) {
        return nullptr;
    }
    return std::make_shared<ExtractExteriorSurfaceToolRenderer>(pExterior, pMeshSORen);
}

void ExtractExteriorSurfaceToolRenderer::Render(Renderer* pRenderer)
{
    const std::shared_ptr<ExtractExteriorSurfaceTool> pTool = m_pTool.lock();
    if (pRenderer == nullptr || pTool == nullptr) {
        return;
    }
    // The surface as the tool's update step left it: the pass computes nothing.
    const std::shared_ptr<xgm::GSurface> pResult = pTool->GetPreview();
    // Returns before the flag is set, so after a camera change a pass without a result still
    // leaves CanReuseLastFrame false.
    if (pResult == nullptr || pResult->GetMesh() == nullptr) {
        return;
    }
    {
        // The inner block limits the override to this one draw: it ends when xray is destroyed at
        // the closing brace.
        const ScopedOverrideShader xray(*pRenderer, kXRayShader);
        pRenderer->DrawMesh(pResult->GetMesh(), pRenderer->m_MainColor, nullptr, false, nullptr);
    }
    // Set only once the surface has been drawn; the early returns above leave the flag as it was.
    m_bFrameDrawn = 1;
}

void ExtractExteriorSurfaceToolRenderer::OnCameraChanged() { m_bFrameDrawn = 0; }

void ExtractExteriorSurfaceToolRenderer::OnSettingsChanged() { m_bFrameDrawn = 0; }

bool ExtractExteriorSurfaceToolRenderer::CanReuseLastFrame() { return m_bFrameDrawn != 0; }

}  // namespace fc
