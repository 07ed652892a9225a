#include "libgui/renderers/solid/MakeSolidToolRenderer.h"

#include "Core/MeshToolsAssert.h"
#include "EditTools/MakeSolidTool.h"
#include "Operators/MakeSolid.h"
#include "SceneGraph/MeshSO.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/renderers/TargetRendererFactory.h"
#include "libgui/renderers/ScopedOverrideShader.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "sg/MeshDrawOptions.h"
#include "sg/MeshRenderCache.h"
#include "sg/Renderer.h"

namespace fc {

namespace {

// The cache mode that keeps vertex colours and leaves out face-group colours.
constexpr int kVertexColorCacheMode = 1;
// The x-ray kind of the renderer's default override shaders.
constexpr int kXRayShader = 1;

}  // namespace

MakeSolidToolRenderer::MakeSolidToolRenderer() : MakeSolidToolRenderer(nullptr, nullptr) {}

MakeSolidToolRenderer::MakeSolidToolRenderer(const std::shared_ptr<MakeSolidTool>& pTool,
                                             const std::shared_ptr<MeshSORenderer>& pTargetRenderer)
    : ToolRenderer(pTool),
      m_pTool(pTool),
      m_pTargetRenderer(pTargetRenderer),
      m_pCache(std::make_unique<xgm::MeshRenderCache>())
{
}

MakeSolidToolRenderer::~MakeSolidToolRenderer() = default;

std::shared_ptr<ToolRenderer> MakeSolidToolRenderer::CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                                   const std::shared_ptr<SceneRenderer>& pSceneRenderer)
{
    return CreateTargetRenderer<MakeSolidToolRenderer, MakeSolidTool>(pTool, pSceneRenderer, [](MakeSolidTool& tool) { return tool.GetTarget(); });
}

bool MakeSolidToolRenderer::IsCacheEmpty() const { return m_pCache->IsEmpty(); }

void MakeSolidToolRenderer::Render(Renderer* pRenderer)
{
    if (pRenderer == nullptr || m_pTool == nullptr) {
        return;
    }
    // The solid as the tool's update step left it: the pass computes nothing.
    const xgm::MakeSolid* pOperator = m_pTool->GetSolidOperator();
    const std::shared_ptr<xgm::GSurface> pResult = pOperator != nullptr ? pOperator->GetValidResult() : nullptr;
    const int nResultCount = pOperator != nullptr ? pOperator->GetComputationCount() : 0;
    const int nState = pRenderer->GetStateCounter();
    if (nResultCount != m_nLastResultCount || nState != m_nLastRendererState) {
        m_pCache->Clear();
        m_bHasPreview = pResult != nullptr && pResult->GetMesh()->GetTriangleCount() > 0;
        // The display list keeps no reference of its own: the solid it was
        // recorded from stays here until the next recording.
        m_pCachedResult = m_bHasPreview ? pResult : nullptr;
        if (m_bHasPreview) {
            m_pCache->AddMesh(pResult->GetMesh(), pRenderer->m_MainColor, kVertexColorCacheMode);
        }
        m_nLastResultCount = nResultCount;
        m_nLastRendererState = nState;
    }
    const MeshDrawOptions options;
    m_pCache->Render(pRenderer, &options);
    if (!m_bHasPreview && m_pTargetRenderer != nullptr) {
        const ScopedOverrideShader xray(*pRenderer, kXRayShader);
        const SORenderFlags flags;
        m_pTargetRenderer->Render(pRenderer, &flags);
    }
}

}  // namespace fc
