/*
 * Draws the target in the 3D pass, the tool's UV strips, brush footprint, stamp points and stroke
 * frames in the overlay, and the screen stroke on top in 2D. The data is read from the tool at
 * each pass, so nothing of the layout is cached here apart from the brush's disc texture. While
 * the tool is active the renderer also listens to its selection: Render sets m_bDrawn and a
 * selection change clears it.
 */
#include "libgui/renderers/surface/UVLayoutToolRenderer.h"

#include <vector>

#include "SceneGraph/MeshSO.h"
#include "UVTools/UVComplex.h"
#include "UVTools/UVLayoutTool.h"
#include "UVTools/UVStrip.h"
#include "core/Texture.h"
#include "libgui/renderers/BrushFootprint.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/TargetRendererFactory.h"
#include "libgui/renderers/SceneRenderer.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/selection/SurfaceAreaSelection.h"
#include "mesh/surface/GSurface.h"
#include "platform/GLApi.h"
#include "sg/MeshDrawOptions.h"
#include "sg/Renderer.h"

namespace fc {

namespace {

// The UV checker the strips are drawn under.
const int kCheckerShader = 2;
// Length of the drawn frame axes.
const float kAxisLength = 0.05f;

}  // namespace

UVLayoutToolRenderer::UVLayoutToolRenderer() : UVLayoutToolRenderer(nullptr, nullptr) {}

UVLayoutToolRenderer::UVLayoutToolRenderer(const std::shared_ptr<UVLayoutTool>& pTool,
                                           const std::shared_ptr<MeshSORenderer>& pMeshRenderer)
    : ToolRenderer(pTool), m_pTool(pTool), m_pMeshSORenderer(pMeshRenderer),
      m_pDiscTexture(std::make_unique<xgm::Texture>())
{
    if (m_pTool == nullptr) {
        return;
    }
    // The slot is held by the tool's own signal, so capturing the shared pointer would let the
    // tool keep itself alive. The raw pointer stays valid because m_pTool holds the tool.
    UVLayoutTool* pRaw = m_pTool.get();
    m_ActivationConnection = m_pTool->m_ActivationChangedSignal.Connect([this, pRaw](std::shared_ptr<Tool> pFrom) {
        // Activation reports that name another tool are ignored.
        if (pFrom.get() == pRaw) {
            OnToolStateChanged(pRaw->IsActive());
        }
    });
    // A tool that is active already may have sent its signal before this connection existed, so
    // its selection is hooked up here.
    if (m_pTool->IsActive()) {
        OnToolStateChanged(true);
    }
}

UVLayoutToolRenderer::~UVLayoutToolRenderer()
{
    // Both slots capture this, so they are cut before any member is destroyed.
    m_ActivationConnection = xgm::ScopedSignalConnection();
    m_SelectionConnection = xgm::ScopedSignalConnection();
}

std::shared_ptr<ToolRenderer> UVLayoutToolRenderer::CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                                  const std::shared_ptr<SceneRenderer>& pSceneRenderer)
{
    return CreateTargetRenderer<UVLayoutToolRenderer, UVLayoutTool>(pTool, pSceneRenderer,
                                                                    [](UVLayoutTool& tool) { return tool.GetTargetSO(); });
}

void UVLayoutToolRenderer::OnToolStateChanged(bool bActive)
{
    // Dropped in both cases: deactivation leaves no connection, and a repeated activation leaves
    // one, to the current selection, instead of adding another.
    m_SelectionConnection = xgm::ScopedSignalConnection();
    if (!bActive) {
        return;
    }
    if (xgm::SurfaceAreaSelection* pSelection = m_pTool->GetSelection()) {
        m_SelectionConnection =
            pSelection->m_SelectionChanged.Connect([this](xgm::SurfaceAreaSelection*, bool) { m_bDrawn = false; });
    }
}

void UVLayoutToolRenderer::Render(Renderer* pRenderer)
{
    if (pRenderer == nullptr || m_pMeshSORenderer == nullptr) {
        return;
    }
    // Default flags: the mesh renderer draws nothing without flags.
    const SORenderFlags flags;
    m_pMeshSORenderer->Render(pRenderer, &flags);
    m_bDrawn = true;
}

void UVLayoutToolRenderer::RenderOverlay(Renderer* pRenderer)
{
    // The surface is tested up front because the footprint below dereferences it to reach the
    // mesh.
    if (pRenderer == nullptr || m_pTool == nullptr || m_pTool->GetTargetSO() == nullptr ||
        m_pTool->GetTargetSO()->GetSurface() == nullptr) {
        return;
    }
    xgm::IGLApi& gl = xgm::GL();
    gl.PushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT | GL_LINE_BIT | GL_POINT_BIT | GL_CURRENT_BIT);
    // Lets fragments at the same depth as the target pass, since the overlay lies on its surface.
    gl.DepthFunc(GL_LEQUAL);

    // The strips, under the UV checker; pop only what the push put on the
    // stack (a missing shader pushes nothing).
    if (const std::shared_ptr<UVComplex>& pComplex = m_pTool->GetComplex()) {
        MeshDrawOptions options;
        options.bVertexTexCoords = true;
        options.bNoGroupColors = true;
        options.bNoVertexColors = true;
        for (const std::shared_ptr<UVStrip>& pStrip : pComplex->GetStrips()) {
            // With one shader on the stack, a successful push makes it two and the pop below runs.
            // If the push adds nothing the size stays one, and a pop would take away the caller's
            // shader.
            const size_t nDepth = pRenderer->m_vOverrideShaderStack.size();
            pRenderer->PushDefaultOverrideShader(kCheckerShader);
            pRenderer->DrawMesh(&pStrip->StripMesh, Wm4::Vector4f(0.0f, 0.0f, 1.0f, 1.0f), nullptr, false, &options);
            if (pRenderer->m_vOverrideShaderStack.size() > nDepth) {
                pRenderer->PopOverrideShader();
            }
        }
    }

    const std::vector<unsigned>& vRegion = m_pTool->GetRegionTriangles();
    if (!vRegion.empty()) {
        // Translucent green during a stroke, so the surface stays visible, and opaque green
        // otherwise.
        const Wm4::Vector4f vColor = m_pTool->IsStrokeActive() ? Wm4::Vector4f(0.0f, 1.0f, 0.3f, 0.3f)
                                                               : Wm4::Vector4f(0.0f, 1.0f, 0.0f, 1.0f);
        // The texture and its built flag are members, so both carry over from one overlay to the
        // next.
        DrawBrushFootprint(*m_pTool->GetTargetSO()->GetSurface()->GetMesh(), vRegion, m_pTool->GetSize(), vColor,
                           *m_pDiscTexture, m_bTextureBuilt);
    }

    // The points and lines below take their colour from Color3f, which lighting would otherwise
    // override or shade.
    gl.Disable(GL_LIGHTING);
    gl.PointSize(5.0f);
    gl.Color3f(1.0f, 0.0f, 0.0f);
    gl.Begin(GL_POINTS);
    for (const xgm::Frame3f& frame : m_pTool->GetComputedStamp()) {
        gl.Vertex3fv(frame.GetOrigin());
    }
    gl.End();

    const std::vector<xgm::Frame3f>& vFrames = m_pTool->GetStrokeFrames();
    if (!vFrames.empty()) {
        gl.LineWidth(5.0f);
        gl.Color3f(0.5f, 0.5f, 0.5f);
        gl.Begin(GL_LINE_STRIP);
        for (const xgm::Frame3f& frame : vFrames) {
            gl.Vertex3fv(frame.GetOrigin());
        }
        gl.End();
        // Separate segments cannot share a Begin with the line strip above, hence the second walk
        // over the frames.
        gl.Begin(GL_LINES);
        for (const xgm::Frame3f& frame : vFrames) {
            const Wm4::Vector3f& o = frame.GetOrigin();
            gl.Color3f(1.0f, 0.0f, 0.0f);
            gl.Vertex3fv(o);
            // With the origin at (1, 2, 0) and an X axis of (1, 0, 0), the red line ends at (1.05,
            // 2, 0). Green and blue do the same for Y and Z.
            gl.Vertex3fv(o + kAxisLength * frame.GetAxisX());
            gl.Color3f(0.0f, 1.0f, 0.0f);
            gl.Vertex3fv(o);
            gl.Vertex3fv(o + kAxisLength * frame.GetAxisY());
            gl.Color3f(0.0f, 0.0f, 1.0f);
            gl.Vertex3fv(o);
            gl.Vertex3fv(o + kAxisLength * frame.GetZAxis());
        }
        gl.End();
    }
    // The attribute groups pushed above do not include the depth function, so PopAttrib would
    // leave it at GL_LEQUAL. It is put back by hand to GL_LESS, the GL default.
    gl.DepthFunc(GL_LESS);
    gl.PopAttrib();
}

void UVLayoutToolRenderer::RenderOnTop(Renderer* pRenderer)
{
    // Leaving before Begin2DOverlay keeps it paired with End2DOverlay.
    if (pRenderer == nullptr || m_pTool == nullptr || m_pTool->GetScreenStroke().empty()) {
        return;
    }
    xgm::IGLApi& gl = xgm::GL();
    pRenderer->Begin2DOverlay(true);
    // Pushed inside the 2D overlay and popped before it ends, so End2DOverlay finds the attributes
    // as Begin2DOverlay left them.
    gl.PushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_CURRENT_BIT);
    gl.Disable(GL_LIGHTING);
    // Without the depth test the stroke shows in front of the scene, whatever depth is already in
    // the buffer.
    gl.Disable(GL_DEPTH_TEST);
    gl.LineWidth(3.0f);
    gl.Color3f(0.2f, 0.2f, 0.2f);
    gl.Begin(GL_LINE_STRIP);
    // The integer screen points go in unchanged at z 0; a stroke of a single point draws nothing,
    // as a line strip needs two.
    for (const std::pair<int, int>& p : m_pTool->GetScreenStroke()) {
        gl.Vertex3f(static_cast<float>(p.first), static_cast<float>(p.second), 0.0f);
    }
    gl.End();
    gl.PopAttrib();
    pRenderer->End2DOverlay();
}

}  // namespace fc
