/*
 * Chooses each frame between a generator's finished pattern and its light preview, and draws the
 * target in x-ray after either. Finished patterns go through a mesh cache guarded by a result
 * count and the renderer's state count, while previews go through a display list guarded by a
 * preview count. The gradient overlay is independent of both: it is built anew on each call from
 * the field's two frames and the camera. The display list belongs to this object and is freed in
 * its destructor.
 */
#include "libgui/renderers/solid/MakePatternToolRenderer.h"

#include "Core/ToolManager.h"
#include "EditTools/MakePatternTool.h"
#include "Fields/ITwoPointRampField.h"
#include "Operators/MakePattern.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "core/OpenGLManager.h"
#include "geometry/GLDraw.h"
#include "geometry/GeometryBuffer.h"
#include "libgui/renderers/MeshRendererSupport.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/renderers/ScopedOverrideShader.h"
#include "libgui/renderers/TargetRendererFactory.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "platform/GLApi.h"
#include "sg/MeshDrawOptions.h"
#include "sg/MeshRenderCache.h"
#include "sg/Renderer.h"

namespace fc {

namespace {

// The x-ray kind of the renderer's default override shaders.
constexpr int kXRayShader = 1;
// The on-screen radius of the gradient's end spheres.
constexpr float kEndpointPixels = 10.0f;

}  // namespace

MakePatternToolRenderer::MakePatternToolRenderer() : MakePatternToolRenderer(nullptr, nullptr) {}

MakePatternToolRenderer::MakePatternToolRenderer(const std::shared_ptr<MakePatternTool>& pTool,
                                                 const std::shared_ptr<MeshSORenderer>& pTargetRenderer)
    : ToolRenderer(pTool),
      m_pTool(pTool),
      m_pTargetRenderer(pTargetRenderer),
      m_pResultCache(std::make_unique<xgm::MeshRenderCache>())
{
}

// Zero means no list was ever made, as for a prototype, which never draws. The result cache is
// released by its unique_ptr.
MakePatternToolRenderer::~MakePatternToolRenderer()
{
    if (m_nPreviewList != 0) {
        OpenGLManager::Get()->DeleteDisplayList(m_nPreviewList);
    }
}

std::shared_ptr<ToolRenderer> MakePatternToolRenderer::CreateForTool(
    const std::shared_ptr<Tool>& pTool, const std::shared_ptr<SceneRenderer>& pSceneRenderer)
{
    return CreateTargetRenderer<MakePatternToolRenderer, MakePatternTool>(
        pTool, pSceneRenderer, [](MakePatternTool& tool) { return tool.GetTarget(); });
}

void MakePatternToolRenderer::Render(Renderer* pRenderer)
{
    // The order matters: the pattern is asked for only once the tool is known to exist.
    // DrawPreview relies on this test and dereferences both without its own.
    if (pRenderer == nullptr || m_pTool == nullptr || m_pTool->GetPattern() == nullptr) {
        return;
    }
    xgm::MakePattern& pattern = *m_pTool->GetPattern();
    m_bDrewResult = pattern.IsResultValid();
    if (!m_bDrewResult) {
        DrawPreview(pRenderer);
    } else {
        // Valid: the tool hands it out without computing.
        const std::shared_ptr<xgm::GSurface> pResult = m_pTool->GetResult();
        const int nResultCount = pattern.GetResultCount();
        const int nState = pRenderer->GetStateCounter();
        // For example, a result count going from 2 to 3 refills the cache, as does a changed
        // renderer state with the count still at 2; an unchanged pair only replays it.
        if (nResultCount != m_nResultTimestamp || nState != m_nRendererTimestamp) {
            m_pResultCache->Clear();
            m_bResultHasTriangles = pResult != nullptr && pResult->GetMesh()->GetTriangleCount() > 0;
            // Assigned after Clear, so the old surface is let go only when the cache no longer
            // draws from it. A result without triangles is not held.
            m_pCachedResult = m_bResultHasTriangles ? pResult : nullptr;
            if (m_bResultHasTriangles) {
                m_pResultCache->AddMesh(pResult->GetMesh(), pRenderer->m_MainColor, 0);
            }
            m_nResultTimestamp = nResultCount;
            m_nRendererTimestamp = nState;
        }
        const MeshDrawOptions options;
        m_pResultCache->Render(pRenderer, &options);
    }
    if (m_pTargetRenderer != nullptr) {
        // The state counter is half of the cache key above. Changes made while the target is drawn
        // are kept out of it, so this pass does not itself cause a refill in the next frame.
        pRenderer->SetStateCountingSuspended(true);
        {
            const ScopedOverrideShader xray(*pRenderer, kXRayShader);
            SORenderFlags flags;
            flags.bTarget = true;
            m_pTargetRenderer->Render(pRenderer, &flags);
        }
        pRenderer->SetStateCountingSuspended(false);
    }
}

void MakePatternToolRenderer::DrawPreview(Renderer* pRenderer)
{
    xgm::MakePattern& pattern = *m_pTool->GetPattern();
    // Must run before the count is read: a preview rebuilt by this call is then noticed in the
    // same frame.
    const xgm::GeometryBuffer& preview = pattern.UpdatePreview();
    const int nPreviewCount = pattern.GetPreviewCount();
    // A changed count only marks the list as out of date; its id is kept and handed to the helper
    // below for recompiling.
    if (m_nPreviewList == 0 || nPreviewCount != m_nPreviewTimestamp) {
        m_nPreviewTimestamp = nPreviewCount;
        m_bPreviewListValid = false;
    }
    // The generator's preview brings no colours of its own: drawn lit in red.
    xgm::IGLApi& gl = xgm::GL();
    gl.PushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT);
    // With colour material on, the current colour would replace the red set below.
    gl.Disable(GL_COLOR_MATERIAL);
    const float fRed[4] = {0.83f, 0.07f, 0.07f, 1.0f};
    gl.Materialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, fRed);
    // The red is set outside the list, so it is issued on every call, whether the list is compiled
    // or replayed.
    meshrender::CallOrCompileList(m_nPreviewList, m_bPreviewListValid,
                                  [&] { pRenderer->DrawPrimitiveSet(preview); });
    gl.PopAttrib();
}

void MakePatternToolRenderer::RenderOverlay(Renderer* pRenderer)
{
    // Cleared first, so each early return below reports that no axis was drawn.
    m_bDrewGradient = false;
    if (pRenderer == nullptr || m_pTool == nullptr) {
        return;
    }
    const std::shared_ptr<ITwoPointRampField> pField = m_pTool->GetGradientField();
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    const std::shared_ptr<xgm::Camera> pCamera = pManager != nullptr ? pManager->GetCamera() : nullptr;
    if (pField == nullptr || pCamera == nullptr) {
        return;
    }
    const Wm4::Vector3f p0 = pField->GetFrame(0).GetOrigin();
    const Wm4::Vector3f p1 = pField->GetFrame(1).GetOrigin();
    // Converted separately at each end, because under perspective a pixel spans more world length
    // farther away. If it spans 0.02 units at p0 and 0.05 at p1, the radii are 0.2 and 0.5.
    const float r0 = pCamera->PixelsToWorldLength(p0, kEndpointPixels, false);
    const float r1 = pCamera->PixelsToWorldLength(p1, kEndpointPixels, false);
    xgm::IGLApi& gl = xgm::GL();
    gl.PushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_CURRENT_BIT);
    // The axis ignores depth, so it stays visible where the target would cover it, and is unlit,
    // so the vertex colours and their fade from alpha 1.0 to 0.2 show directly.
    gl.Disable(GL_DEPTH_TEST);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.Disable(GL_LIGHTING);
    gl.LineWidth(3.0f);
    gl.Begin(GL_LINES);
    gl.Color4f(0.08f, 0.08f, 0.08f, 1.0f);
    gl.Vertex3f(p0.X(), p0.Y(), p0.Z());
    gl.Color4f(0.8f, 0.8f, 0.8f, 0.2f);
    gl.Vertex3f(p1.X(), p1.Y(), p1.Z());
    gl.End();
    // Switched back only after End, as OpenGL allows no state changes between Begin and End. The
    // spheres are depth-tested and lit, unlike the line.
    gl.Enable(GL_DEPTH_TEST);
    gl.Enable(GL_LIGHTING);
    gl.Color4f(0.08f, 0.08f, 0.08f, 1.0f);
    xgm::DrawSphereAt(p0, r0, 8, 8);
    gl.Color4f(0.97f, 0.97f, 0.97f, 1.0f);
    xgm::DrawSphereAt(p1, r1, 8, 8);
    // Brings back the enables, line width and current colour saved above.
    gl.PopAttrib();
    m_bDrewGradient = true;
}

void MakePatternToolRenderer::RenderOnTop(Renderer*) {}

}  // namespace fc
