/*
 * Adds a plane cut to the drawing of the face selection edit renderer. The overlay is built up in
 * a fixed order: the base's preview, the ghost of the faces behind the plane, the cut with its
 * caps, and last the plane's grid. Renderer and GL settings changed for one layer are put back
 * before a later one that must not have them. m_bChanged links the tool's signal to
 * CanReuseLastFrame, and Render clears it.
 */
#include "libgui/renderers/surface/FacePlanarCutToolRenderer.h"

#include "Core/MeshToolsAssert.h"
#include "EditTools/FacePlanarCutTool.h"
#include "Operators/MeshPlaneCut.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/transform/SimpleCutSOToolRenderer.h"
#include "libgui/toolui/transform/PlaneFrameToolUI.h"
#include "platform/GLApi.h"
#include "sg/Renderer.h"

namespace fc {

namespace {

const char* const kSource = "Src/fennic/libgui/FacePlanarCutToolRenderer";
/// The override shader the selected faces behind the plane are drawn with.
constexpr int kXRayShaderType = 1;

}  // namespace

FacePlanarCutToolRenderer::FacePlanarCutToolRenderer() : FacePlanarCutToolRenderer(nullptr, nullptr) {}

FacePlanarCutToolRenderer::FacePlanarCutToolRenderer(const std::shared_ptr<FacePlanarCutTool>& pTool,
                                                     const std::shared_ptr<MeshSORenderer>& pMeshRenderer)
    : FaceSelectionEditToolRenderer(pTool, pMeshRenderer), m_pCutTool(pTool)
{
    if (pTool != nullptr) {
        // The base listens to the same signal but only lets its region be taken anew. This mark is
        // what refuses the old frame, so that the 3D pass runs and takes it.
        m_CutChanged = pTool->m_ToolChangedSignal.Connect([this](std::shared_ptr<Tool>) { m_bChanged = true; });
    }
}

// The handler writes to this object, so it is cut off before the members and the base are
// destroyed.
FacePlanarCutToolRenderer::~FacePlanarCutToolRenderer() { m_CutChanged = xgm::ScopedSignalConnection(); }

std::shared_ptr<ToolRenderer> FacePlanarCutToolRenderer::CreateForTool(
    const std::shared_ptr<Tool>& pTool, const std::shared_ptr<SceneRenderer>& pSceneRenderer)
{
    // A null tool fails the cast too and is reported the same way.
    const auto pCutTool = std::dynamic_pointer_cast<FacePlanarCutTool>(pTool);
    if (pCutTool == nullptr) {
        (lgASSERT)(kSource, __LINE__, "pTool");
        return nullptr;
    }
    const std::shared_ptr<MeshSORenderer> pMeshSORen = FindTargetMeshRenderer(pCutTool, pSceneRenderer);
    // No report here: FindTargetMeshRenderer has already made it.
    if (pMeshSORen == nullptr) {
        return nullptr;
    }
    return std::make_shared<FacePlanarCutToolRenderer>(pCutTool, pMeshSORen);
}

void FacePlanarCutToolRenderer::Render(Renderer* pRenderer)
{
    FaceSelectionEditToolRenderer::Render(pRenderer);
    m_bChanged = false;
}

void FacePlanarCutToolRenderer::RenderOverlay(Renderer* pRenderer)
{
    // Without a plane cut the whole overlay is left out, the base's preview included.
    xgm::MeshPlaneCut* pCut = m_pCutTool != nullptr ? m_pCutTool->GetPlaneCut() : nullptr;
    if (pRenderer == nullptr || pCut == nullptr) {
        return;
    }
    FaceSelectionEditToolRenderer::RenderOverlay(pRenderer);
    // Set after the base's overlay, so that its preview keeps its vertex colours.
    pRenderer->SetIgnoreVertexColors(true);

    // The selected faces behind the plane, as a ghost: blended, and leaving
    // the depth buffer to the cut and the caps drawn after it.
    const xgm::Frame3f F = pCut->GetPlaneFrame();
    xgm::Frame3f back = F;
    // Only the normal is reversed, (0, 0, 1) to (0, 0, -1) for instance. The origin and the
    // in-plane axes stay, so it is the same plane seen from its other side.
    back.SetAxes(F.GetAxis(0), F.GetAxis(1), -F.GetAxis(2));
    xgm::IGLApi& gl = xgm::GL();
    // These bits cover the blend switch, the blend function and the depth mask, so the one
    // PopAttrib below restores all three.
    gl.PushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.DepthMask(GL_FALSE);
    pRenderer->PushDefaultOverrideShader(kXRayShaderType);
    pRenderer->SetCutPlaneFrame(back);
    pRenderer->SetCutPlaneMode(1);
    pRenderer->DrawMeshInColorMode(&m_pCutTool->GetRegionMesh(), 2, nullptr, true);
    pRenderer->PopOverrideShader();
    // Back to 0 before the cut is drawn, or the cut plane would still apply to the cut mesh and
    // its caps.
    pRenderer->SetCutPlaneMode(0);
    gl.PopAttrib();

    // The cut and its caps.
    pRenderer->DrawMeshInColorMode(&pCut->GetCutMesh(), 2, nullptr, true);
    for (const xgm::VFTriangleMesh& fill : pCut->GetFillSurfaces()) {
        pRenderer->DrawMeshInColorMode(&fill, 2, nullptr, true);
    }
    pRenderer->SetIgnoreVertexColors(false);
    // Takes the frame as the cut has it, not the reversed copy.
    DrawPlaneGrid(F, 40, 0.1f);
}

void FacePlanarCutToolRenderer::RenderOnTop(Renderer* pRenderer)
{
    FaceSelectionEditToolRenderer::RenderOnTop(pRenderer);
    // A missing UI or one of another kind gives null, and no line is drawn.
    std::shared_ptr<PlaneFrameToolUI> pUI = std::dynamic_pointer_cast<PlaneFrameToolUI>(GetToolUI());
    if (pUI != nullptr) {
        SimpleCutSOToolRenderer::DrawScreenLine(pRenderer, *pUI);
    }
}

bool FacePlanarCutToolRenderer::CanReuseLastFrame()
{
    return !m_bChanged && FaceSelectionEditToolRenderer::CanReuseLastFrame();
}

void FacePlanarCutToolRenderer::DrawPlaneGrid(const xgm::Frame3f& frame, int nCount, float fSpacing)
{
    xgm::IGLApi& gl = xgm::GL();
    // For 40 cells of 0.1 the half width is 2: c runs from -2 at i = 0 through 0 at i = 20 to 2 at
    // i = 40.
    const float fHalf = 0.5f * static_cast<float>(nCount) * fSpacing;
    gl.PushAttrib(GL_ENABLE_BIT | GL_LINE_BIT);
    // With lighting on, the colour set below would not show as given.
    gl.Disable(GL_LIGHTING);
    gl.LineWidth(1.0f);
    gl.Color3f(0.5f, 0.5f, 0.5f);
    gl.Begin(GL_LINES);
    auto vertex = [&](float u, float v) {
        const Wm4::Vector3f p = frame.FromPlaneUV(Wm4::Vector2f(u, v), 2);
        gl.Vertex3f(p[0], p[1], p[2]);
    };
    // One more line than cells in each direction; a step adds one line along u and one along v.
    for (int i = 0; i <= nCount; ++i) {
        const float c = static_cast<float>(i) * fSpacing - fHalf;
        vertex(-fHalf, c);
        vertex(fHalf, c);
        vertex(c, -fHalf);
        vertex(c, fHalf);
    }
    gl.End();
    gl.PopAttrib();
}

}  // namespace fc
