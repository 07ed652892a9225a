/*
 * Draws the tool's grouped copy of the mesh while that copy is valid, and otherwise the target
 * through its own mesh renderer. CreateForTool pairs a tool with the renderer of its target; a
 * default-built renderer has neither and can still serve that call. Render sets m_bFrameDrawn,
 * while camera, settings and parameter changes clear it, so CanReuseLastFrame answers from that
 * one flag.
 */
#include "libgui/renderers/surface/GenerateFaceGroupsToolRenderer.h"

#include "Core/MeshToolsAssert.h"
#include "EditTools/GenerateFaceGroupsTool.h"
#include "SceneGraph/MeshSO.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/SORenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "mesh/surface/GSurface.h"
#include "sg/MeshDrawOptions.h"
#include "sg/Renderer.h"

namespace fc {

GenerateFaceGroupsToolRenderer::GenerateFaceGroupsToolRenderer() : ToolRenderer(nullptr) {}

GenerateFaceGroupsToolRenderer::GenerateFaceGroupsToolRenderer(const std::shared_ptr<GenerateFaceGroupsTool>& pTool,
                                                               const std::shared_ptr<MeshSORenderer>& pMeshSORenderer)
    : ToolRenderer(pTool), m_pTool(pTool), m_pMeshSORenderer(pMeshSORenderer)
{
    if (m_pTool != nullptr) {
        // The slot captures this. m_GeneratorConnection is the last member declared, so it is
        // destroyed first, before the reference to the tool that owns the signal is released.
        m_GeneratorConnection = m_pTool->m_ChangedSignal.Connect([this] { OnGeneratorChanged(); });
    }
}

GenerateFaceGroupsToolRenderer::~GenerateFaceGroupsToolRenderer() = default;

std::shared_ptr<ToolRenderer> GenerateFaceGroupsToolRenderer::CreateForTool(
    const std::shared_ptr<Tool>& pTool, const std::shared_ptr<SceneRenderer>& pSceneRenderer)
{
    const auto pGroupsTool = std::dynamic_pointer_cast<GenerateFaceGroupsTool>(pTool);
    fcASSERT_AS(pGroupsTool != nullptr, "pTool");
    // A missing scene renderer gives no renderer and no report, since the assertion above looks at
    // the tool alone.
    if (pGroupsTool == nullptr || pSceneRenderer == nullptr) {
        return nullptr;
    }
    const std::shared_ptr<SORenderer> pSORen = pSceneRenderer->FindSORenderer(pGroupsTool->GetTargetSO());
    fcASSERT_AS(pSORen != nullptr, "pSORen");
    // Casting a null pointer yields null, so the single check below covers both a target without a
    // renderer and a renderer of another kind.
    const auto pMeshSORen = std::dynamic_pointer_cast<MeshSORenderer>(pSORen);
    fcASSERT_AS(pMeshSORen != nullptr, "pMeshSORen");
    if (pMeshSORen == nullptr) {
        return nullptr;
    }
    return std::make_shared<GenerateFaceGroupsToolRenderer>(pGroupsTool, pMeshSORen);
}

const xgm::VFTriangleMesh& GenerateFaceGroupsToolRenderer::GetPreviewMesh() const
{
    // The method returns a reference, so the prototype case needs an object that outlives the
    // call.
    static const xgm::VFTriangleMesh s_Empty;
    return m_pTool != nullptr ? m_pTool->GetPreviewMesh() : s_Empty;
}

bool GenerateFaceGroupsToolRenderer::IsPreviewValid() const
{
    return m_pTool != nullptr && m_pTool->IsPreviewValid();
}

void GenerateFaceGroupsToolRenderer::Render(Renderer* pRenderer)
{
    // The copy as the tool's update step left it: the pass computes nothing.
    if (IsPreviewValid()) {
        MeshDrawOptions options;
        options.bGroupColors = true;
        pRenderer->DrawMesh(&m_pTool->GetPreviewMesh(), pRenderer->m_MainColor, nullptr, false, &options);
    } else if (m_pMeshSORenderer != nullptr) {
        const SORenderFlags flags;
        m_pMeshSORenderer->Render(pRenderer, &flags);
    }
    // Set after either branch: a frame that shows the target instead of the preview counts as
    // drawn too.
    m_bFrameDrawn = true;
}

void GenerateFaceGroupsToolRenderer::RenderOverlay(Renderer*) {}

void GenerateFaceGroupsToolRenderer::RenderOnTop(Renderer*) {}

void GenerateFaceGroupsToolRenderer::OnCameraChanged() { m_bFrameDrawn = false; }

void GenerateFaceGroupsToolRenderer::OnSettingsChanged() { m_bFrameDrawn = false; }

bool GenerateFaceGroupsToolRenderer::CanReuseLastFrame() { return m_bFrameDrawn; }

void GenerateFaceGroupsToolRenderer::OnGeneratorChanged() { m_bFrameDrawn = false; }

}  // namespace fc
