/*
 * Builds a drawer for one polygon tool and paints it in two passes. CreateForTool, called on the
 * tool-less prototype, finds the target's mesh renderer and returns an instance holding both.
 * Render passes that mesh renderer default flags, and RenderOnTop reads the tool's bounds, mesh
 * and loops afresh on each call, so nothing is cached here. The matrix and attribute stacks and
 * the 2D overlay opened in RenderOnTop have to be closed again in reverse order.
 */
#include "libgui/renderers/parts/MakePolygonToolRenderer.h"

#include <algorithm>

#include "Core/MeshToolsAssert.h"
#include "Core/ToolManager.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "geometry/VectorUtil.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "platform/GLApi.h"
#include "render/VFMeshRenderer.h"
#include "sg/Renderer.h"
#include "libgui/toolui/parts/MakePolygonTool.h"

namespace fc {

MakePolygonToolRenderer::MakePolygonToolRenderer() : ToolRenderer(nullptr) {}

MakePolygonToolRenderer::MakePolygonToolRenderer(const std::shared_ptr<MakePolygonTool>& pTool,
                                                 const std::shared_ptr<MeshSORenderer>& pMeshSORenderer)
    : ToolRenderer(pTool), m_pTool(pTool), m_pMeshSORenderer(pMeshSORenderer)
{
}

MakePolygonToolRenderer::~MakePolygonToolRenderer() = default;

std::shared_ptr<ToolRenderer> MakePolygonToolRenderer::CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                                     const std::shared_ptr<SceneRenderer>& pSceneRenderer)
{
    const auto pPolygonTool = std::dynamic_pointer_cast<MakePolygonTool>(pTool);
    fcASSERT_AS(pPolygonTool != nullptr, "pTool");
    if (pPolygonTool == nullptr || pSceneRenderer == nullptr) {
        return nullptr;
    }
    const std::shared_ptr<SORenderer> pSORen = pSceneRenderer->FindSORenderer(pPolygonTool->GetTargetSO());
    fcASSERT_AS(pSORen != nullptr, "pSORen");
    const auto pMeshSORen = std::dynamic_pointer_cast<MeshSORenderer>(pSORen);
    // A missing renderer also casts to null, so the single test after this covers both failures.
    fcASSERT_AS(pMeshSORen != nullptr, "pMeshSORen");
    if (pMeshSORen == nullptr) {
        return nullptr;
    }
    return std::make_shared<MakePolygonToolRenderer>(pPolygonTool, pMeshSORen);
}

void MakePolygonToolRenderer::Render(Renderer* pRenderer)
{
    if (m_pMeshSORenderer != nullptr) {
        const SORenderFlags flags;
        m_pMeshSORenderer->Render(pRenderer, &flags);
    }
}

void MakePolygonToolRenderer::RenderOverlay(Renderer*) {}

float MakePolygonToolRenderer::PreviewScale(int nWidth, int nHeight, float fMaxSide)
{
    // A 1000 x 800 view and a largest side of 3 give (800 - 200) / 3 = 200 pixels per unit. A view
    // 150 pixels high gives a span of -50 and so scale 1. The negated comparisons also send a NaN
    // side to 1.
    const float fSpan = static_cast<float>(std::min(nWidth, nHeight) - 200);
    if (!(fSpan > 0.0f) || !(fMaxSide > 0.0f)) {
        return 1.0f;
    }
    return fSpan / fMaxSide;
}

void MakePolygonToolRenderer::RenderOnTop(Renderer* pRenderer)
{
    if (pRenderer == nullptr || m_pTool == nullptr || !m_pTool->IsFlattened()) {
        return;
    }
    // Without a camera the view size stays 0 x 0, for which PreviewScale returns 1.
    int x = 0, y = 0, W = 0, H = 0;
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    if (pManager != nullptr && pManager->GetCamera() != nullptr) {
        pManager->GetCamera()->GetViewport(x, y, W, H);
    }
    const float fW = static_cast<float>(W), fH = static_cast<float>(H);

    xgm::IGLApi& gl = xgm::GL();
    // y up, so that the shape shows as it lies in its plane.
    pRenderer->Begin2DOverlay(false);
    gl.PushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_LIGHTING_BIT | GL_LINE_BIT | GL_COLOR_BUFFER_BIT |
                  GL_CURRENT_BIT);
    // With the depth test off, drawing order alone decides what is on top: panel, then polygon,
    // then loops.
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_LIGHTING);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    gl.Color4f(0.5f, 0.5f, 0.5f, 0.9f);
    gl.Begin(GL_QUADS);
    gl.Vertex3f(40.0f, 40.0f, 0.0f);
    gl.Vertex3f(fW - 40.0f, 40.0f, 0.0f);
    gl.Vertex3f(fW - 40.0f, fH - 40.0f, 0.0f);
    gl.Vertex3f(40.0f, fH - 40.0f, 0.0f);
    gl.End();

    const Wm4::AxisAlignedBox3f& bounds = m_pTool->GetBounds();
    const float s = PreviewScale(W, H, xgm::BoxMaxDimension(bounds));
    const Wm4::Vector3f vCenter = xgm::BoxCenter(bounds);
    gl.PushMatrix();
    // The last call acts first on a vertex: the box centre moves to the origin, is scaled, then
    // goes to the middle of the view. With centre (2, 3, 0), scale 200 and a 1000 x 800 view,
    // vertex (3, 3, 0) lands at (700, 400).
    gl.Translatef(fW / 2.0f, fH / 2.0f, 0.0f);
    gl.Scalef(s, s, 1.0f);
    gl.Translatef(-vCenter.X(), -vCenter.Y(), -vCenter.Z());

    const xgm::VFTriangleMesh& mesh = m_pTool->GetWorkingMesh();
    gl.Color4f(0.14f, 0.9f, 0.14f, 0.6f);
    xgm::VFMeshRenderer meshRenderer(&mesh);
    meshRenderer.SetWireframeMode(pRenderer->IsWireframeEnabled() ? 1 : 0);
    meshRenderer.Render();

    gl.LineWidth(4.0f);
    for (const std::vector<unsigned>& vLoop : m_pTool->GetBoundaryLoops()) {
        gl.Color3f(0.08f, 0.08f, 0.08f);
        gl.Begin(GL_LINE_LOOP);
        // The loops hold vertex ids of the working mesh, so both must come from the same state of
        // the tool. GL_LINE_LOOP joins the last vertex to the first.
        for (unsigned vID : vLoop) {
            Wm4::Vector3f p;
            mesh.GetVertex(vID, p);
            gl.Vertex3f(p.X(), p.Y(), p.Z());
        }
        gl.End();
    }

    gl.PopMatrix();
    gl.PopAttrib();
    pRenderer->End2DOverlay();
}

}  // namespace fc
