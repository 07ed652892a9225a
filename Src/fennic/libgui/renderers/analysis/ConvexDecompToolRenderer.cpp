/*
 * Shows a convex decomposition in two passes: Render draws the target through the x-ray program
 * and then the part meshes, and RenderOverlay adds centres, markers and samples in immediate-mode
 * GL. Each pass reads the parts afresh from the tool, so no copy of the result is held here. The
 * tool is referenced weakly and locked for each pass, so drawing simply stops once it is gone,
 * while the target's mesh renderer is kept alive by shared ownership.
 */
#include "libgui/renderers/analysis/ConvexDecompToolRenderer.h"

#include "Core/MeshToolsAssert.h"
#include "SceneGraph/MeshSO.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/renderers/ScopedOverrideShader.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsEdits.h"
#include "platform/GLApi.h"
#include "sg/MeshDrawOptions.h"
#include "sg/Renderer.h"
#include "tools/ConvexDecompTool.h"
#include "tools/ConvexDecomposition.h"

namespace fc {

namespace {

// The x-ray program among the renderer's default override programs.
constexpr int kXRayShaderType = 1;

}  // namespace

// Its weak tool pointer is empty, so both drawing passes return at once; the instance serves only
// to call CreateForTool.
ConvexDecompToolRenderer::ConvexDecompToolRenderer() : ToolRenderer(nullptr) {}

ConvexDecompToolRenderer::ConvexDecompToolRenderer(const std::shared_ptr<ConvexDecompTool>& pTool,
                                                   const std::shared_ptr<MeshSORenderer>& pTargetRenderer)
    : ToolRenderer(pTool), m_pTool(pTool), m_pTargetRenderer(pTargetRenderer)
{
}

ConvexDecompToolRenderer::~ConvexDecompToolRenderer() = default;

std::shared_ptr<ToolRenderer> ConvexDecompToolRenderer::CreateForTool(
    const std::shared_ptr<Tool>& pTool, const std::shared_ptr<SceneRenderer>& pSceneRenderer)
{
    const auto pDecomp = std::dynamic_pointer_cast<ConvexDecompTool>(pTool);
    fcASSERT_AS(pDecomp != nullptr, "pTool");
    // A missing scene renderer also ends here, but without a report of its own.
    if (pDecomp == nullptr || pSceneRenderer == nullptr) {
        return nullptr;
    }
    const std::shared_ptr<SORenderer> pSORen = pSceneRenderer->FindSORenderer(pDecomp->GetTarget());
    fcASSERT_AS(pSORen != nullptr, "pSORen");
    const auto pMeshSORen = std::dynamic_pointer_cast<MeshSORenderer>(pSORen);
    fcASSERT_AS(pMeshSORen != nullptr, "pMeshSORen");
    // Casting a null pointer gives null, so this one test covers both a target without a renderer
    // and one whose renderer is of another kind.
    if (pMeshSORen == nullptr) {
        return nullptr;
    }
    return std::make_shared<ConvexDecompToolRenderer>(pDecomp, pMeshSORen);
}

void ConvexDecompToolRenderer::Render(Renderer* pRenderer)
{
    // The lock keeps the tool alive until the pass ends, which the reference to its parts below
    // relies on.
    const std::shared_ptr<ConvexDecompTool> pTool = m_pTool.lock();
    if (pRenderer == nullptr || pTool == nullptr) {
        return;
    }
    if (m_pTargetRenderer != nullptr) {
        xgm::IGLApi& gl = xgm::GL();
        gl.DepthMask(GL_FALSE);
        {
            // The inner braces limit the override's lifetime to this one draw, so it is gone
            // before the parts are drawn.
            const ScopedOverrideShader xray(*pRenderer, kXRayShaderType);
            const SORenderFlags flags;
            m_pTargetRenderer->Render(pRenderer, &flags);
        }
        // Depth writes must be back on before the parts, so that nearer hulls hide farther ones. A
        // mask left off would also make later depth clears do nothing.
        gl.DepthMask(GL_TRUE);
    }
    MeshDrawOptions options;
    options.bFaceNormals = true;
    options.bNoGroupColors = true;
    // The part's colour, not the copied vertex colours: parts must tell apart
    // on an object without colours of its own.
    options.bNoVertexColors = true;
    const std::vector<ConvexDecompPart>& vParts = pTool->GetDecomposition().GetParts();
    for (size_t i = 0; i < vParts.size(); ++i) {
        // A part without triangles is skipped but still uses up its index, so the parts after it
        // keep their colours.
        if (vParts[i].pSurface == nullptr || vParts[i].pSurface->GetMesh()->GetTriangleCount() == 0) {
            continue;
        }
        pRenderer->DrawMesh(vParts[i].pSurface->GetMesh(), MeshUtils::GetFaceGroupColor(unsigned(i + 1)), nullptr,
                            false, &options);
    }
}

void ConvexDecompToolRenderer::RenderOverlay(Renderer* pRenderer)
{
    const std::shared_ptr<ConvexDecompTool> pTool = m_pTool.lock();
    if (pRenderer == nullptr || pTool == nullptr) {
        return;
    }
    const ConvexDecomposition& decomposition = pTool->GetDecomposition();
    const std::vector<ConvexDecompPart>& vParts = decomposition.GetParts();
    xgm::IGLApi& gl = xgm::GL();
    // The saved groups cover what this pass changes: lighting, line width, point size and current
    // colour. Any further state set here needs its own bit, or it leaks into later drawing.
    // Lighting is off so that the plain colours show unshaded.
    gl.PushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_LINE_BIT | GL_POINT_BIT | GL_CURRENT_BIT);
    gl.Disable(GL_LIGHTING);
    for (size_t i = 0; i < vParts.size(); ++i) {
        const ConvexDecompPart& part = vParts[i];
        const Wm4::Vector4f vColor = MeshUtils::GetFaceGroupColor(unsigned(i));
        gl.LineWidth(2.0f);
        gl.Color3f(1.0f, 0.0f, 0.0f);
        gl.Begin(GL_LINES);
        gl.Vertex3f(part.vCentre[0], part.vCentre[1], part.vCentre[2]);
        gl.Vertex3f(part.vMarker[0], part.vMarker[1], part.vMarker[2]);
        gl.End();
        gl.Color4f(vColor[0], vColor[1], vColor[2], vColor[3]);
        // GL does not accept a point size change between Begin and End, so the centre and the
        // marker each need their own block.
        gl.PointSize(3.0f);
        gl.Begin(GL_POINTS);
        gl.Vertex3f(part.vCentre[0], part.vCentre[1], part.vCentre[2]);
        gl.End();
        gl.PointSize(6.0f);
        gl.Begin(GL_POINTS);
        gl.Vertex3f(part.vMarker[0], part.vMarker[1], part.vMarker[2]);
        gl.End();
    }
    // The samples share one size and colour, so a single block after the loop holds them all.
    gl.Color4f(0.0f, 0.0f, 0.0f, 1.0f);
    gl.PointSize(2.0f);
    gl.Begin(GL_POINTS);
    for (const Wm4::Vector3f& p : decomposition.GetSamples()) {
        gl.Vertex3f(p[0], p[1], p[2]);
    }
    gl.End();
    gl.PopAttrib();
}

void ConvexDecompToolRenderer::RenderOnTop(Renderer*) {}

}  // namespace fc
