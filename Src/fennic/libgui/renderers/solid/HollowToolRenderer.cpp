/*
 * Turns a hollow tool's computed shell and hole list into two drawing passes. Render copies the
 * operator's valid shell into a cache keyed by two counters, replays that cache and then draws the
 * target through a pushed x-ray shader. RenderOverlay walks the holes, drawing tubes at once under
 * the tinted x-ray shader and collecting stubs for one blended draw after that shader is popped.
 * Both passes share the renderer's override stack, so each must leave it as deep as it found it.
 */
#include "libgui/renderers/solid/HollowToolRenderer.h"

#include "Core/MeshToolsAssert.h"
#include "EditTools/HollowTool.h"
#include "Operators/MakeSolid.h"
#include "SceneGraph/MeshSO.h"
#include "geometry/GeometryBuffer.h"
#include "libgui/renderers/MeshRendererSupport.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/renderers/TargetRendererFactory.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "platform/GLApi.h"
#include "sg/MeshDrawOptions.h"
#include "sg/MeshRenderCache.h"
#include "sg/Renderer.h"
#include "sg/Shader.h"

namespace fc {

namespace {

// Green of 15, 134 and 21 out of 255.
const float kXRayOverrideColor[4] = {0.058824f, 0.52549f, 0.082353f, 1.0f};
const Wm4::Vector4f kTubeColor(0.058824f, 0.52549f, 0.082353f, 0.5f);
const Wm4::Vector4f kStubStartColor(0.83f, 0.07f, 0.07f, 1.0f);
const Wm4::Vector4f kStubEndColor(0.83f, 0.07f, 0.07f, 0.2f);
constexpr float kStubWidth = 4.0f;

}  // namespace

// A prototype still gets its own empty cache through the delegated constructor; the null tool
// makes both passes return early.
HollowToolRenderer::HollowToolRenderer() : HollowToolRenderer(nullptr, nullptr) {}

HollowToolRenderer::HollowToolRenderer(const std::shared_ptr<HollowTool>& pTool,
                                       const std::shared_ptr<MeshSORenderer>& pTargetRenderer)
    : ToolRenderer(pTool),
      m_pTool(pTool),
      m_pTargetRenderer(pTargetRenderer),
      m_pCache(std::make_unique<xgm::MeshRenderCache>())
{
}

// Defined here, where MeshRenderCache is complete: the header only forward-declares it, and the
// unique_ptr cannot delete an incomplete type.
HollowToolRenderer::~HollowToolRenderer() = default;

std::shared_ptr<ToolRenderer> HollowToolRenderer::CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                                const std::shared_ptr<SceneRenderer>& pSceneRenderer)
{
    // The lambda tells the shared factory which scene object is the target, whose mesh renderer
    // the new instance will hold.
    return CreateTargetRenderer<HollowToolRenderer, HollowTool>(pTool, pSceneRenderer, [](HollowTool& tool) { return tool.GetMeshSO(); });
}

void HollowToolRenderer::Render(Renderer* pRenderer)
{
    if (pRenderer == nullptr || m_pTool == nullptr) {
        return;
    }
    // The shell as the tool's update step left it: the pass computes nothing.
    const xgm::MakeSolid* pOperator = m_pTool->GetSolidOperator();
    const std::shared_ptr<xgm::GSurface> pResult = pOperator != nullptr ? pOperator->GetValidResult() : nullptr;
    const int nResultCount = pOperator != nullptr ? pOperator->GetComputationCount() : 0;
    const int nState = pRenderer->GetStateCounter();
    // Either counter differing forces a new recording. With 3 cached and the operator now at 4,
    // the list is rebuilt; if both match, the old list is replayed as it is.
    if (nResultCount != m_nCachedResultCount || nState != m_nCachedRendererState) {
        m_pCache->Clear();
        m_bHaveResult = pResult != nullptr && pResult->GetMesh()->GetTriangleCount() > 0;
        // Replaced only after Clear, so the previous surface outlives the list recorded from it.
        m_pCachedResult = m_bHaveResult ? pResult : nullptr;
        if (m_bHaveResult) {
            m_pCache->AddMesh(pResult->GetMesh(), pRenderer->m_MainColor, 0);
        }
        // Stored even when there was no shell, so an empty or missing result is not examined again
        // until a counter moves.
        m_nCachedResultCount = nResultCount;
        m_nCachedRendererState = nState;
    }
    const MeshDrawOptions options;
    m_pCache->Render(pRenderer, &options);

    if (m_pTargetRenderer != nullptr) {
        // Without an x-ray program nothing is pushed, and nothing may be popped.
        const size_t nDepth = pRenderer->m_vOverrideShaderStack.size();
        pRenderer->PushDefaultOverrideShader(meshrender::XRayShaderType);
        const SORenderFlags flags;
        m_pTargetRenderer->Render(pRenderer, &flags);
        if (pRenderer->m_vOverrideShaderStack.size() > nDepth) {
            pRenderer->PopOverrideShader();
        }
    }
}

void HollowToolRenderer::RenderOverlay(Renderer* pRenderer)
{
    // Zeroed before the early return, so a pass without a tool reports no tubes and no stubs.
    m_nLastTubes = 0;
    m_nLastStubs = 0;
    if (pRenderer == nullptr || m_pTool == nullptr) {
        return;
    }
    // Stays null when shaders are disabled or there is no x-ray program; the tubes are then drawn
    // with kTubeColor and no override parameters are touched.
    std::shared_ptr<Shader> pXRay;
    size_t nDepth = pRenderer->m_vOverrideShaderStack.size();
    if (pRenderer->AreShadersEnabled()) {
        pRenderer->PushDefaultOverrideShader(meshrender::XRayShaderType);
        pXRay = meshrender::DefaultXRayShader(pRenderer);
        if (pXRay != nullptr) {
            pXRay->SetIntParameter("xray_override_enable", 1);
            pXRay->SetFloatVectorParameter("xray_override_color", kXRayOverrideColor);
        }
    }

    xgm::GeometryBuffer stubs;
    for (const auto& pHole : m_pTool->GetHoles()) {
        if (pHole->bThrough) {
            if (pHole->pCutter != nullptr) {
                pRenderer->DrawMeshWithWireframe(pHole->pCutter.get(), kTubeColor, nullptr, false, nullptr);
                ++m_nLastTubes;
            }
            // Outside the cutter test on purpose of the case split: a through hole without a
            // cutter draws nothing, counts nowhere and does not fall back to a stub.
            continue;
        }
        xgm::GeometryBuffer::SegmentList& segment = stubs.AppendLineSegments();
        segment.fWidth = kStubWidth;
        segment.Color = kStubStartColor;
        segment.vPoints = {pHole->innerFrame.GetOrigin(), pHole->outerFrame.GetOrigin()};
        // One colour per point, in the order of vPoints: alpha runs from 1.0 at the inner origin
        // to 0.2 at the outer, about 0.6 halfway.
        segment.vColors = {kStubStartColor, kStubEndColor};
        ++m_nLastStubs;
    }

    // Popped before the stubs are drawn, so that they keep their own red instead of passing
    // through the x-ray shader.
    if (pRenderer->m_vOverrideShaderStack.size() > nDepth) {
        pRenderer->PopOverrideShader();
    }
    if (pXRay != nullptr) {
        pXRay->SetIntParameter("xray_override_enable", 0);
    }

    // Blending makes the falling alpha visible as a fade.
    if (m_nLastStubs > 0) {
        xgm::IGLApi& gl = xgm::GL();
        gl.PushAttrib(GL_ENABLE_BIT);
        gl.Enable(GL_BLEND);
        gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        pRenderer->DrawPrimitiveSet(stubs);
        gl.PopAttrib();
    }
}

void HollowToolRenderer::RenderOnTop(Renderer*) {}

}  // namespace fc
