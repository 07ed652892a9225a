/*
 * Draws the plane-cut preview in three passes: Render draws the target once for each side of the
 * plane, RenderOverlay adds the cut result and the grid, and RenderOnTop adds the gesture line.
 * CreateForTool checks the tool and its target and hands both to a new renderer. The passes ask
 * the tool or its UI afresh for the plane, meshes and line, so no cut geometry is kept here. The
 * drawing state is one flag, m_bDrawn: a Render that gets past its checks sets it, a camera,
 * settings or tool change clears it, and CanReuseLastFrame reports it.
 */
#include "libgui/renderers/transform/SimpleCutSOToolRenderer.h"

#include "Core/MeshToolsAssert.h"
#include "Core/Tool.h"
#include "EditTools/ISimpleCut.h"
#include "Operators/MeshPlaneCut.h"
#include "SceneGraph/MeshSO.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/SORenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/toolui/transform/PlaneFrameToolUI.h"
#include "platform/GLApi.h"
#include "sg/Renderer.h"

namespace fc {

namespace {

/// The override shader the far side of the plane is drawn with.
constexpr int kFarSideShaderType = 1;
/// The grid: lines from -2 to 2, 0.1 apart, 41 each way.
constexpr int kGridLines = 41;
// The three grid constants depend on each other: (41 - 1) * 0.1 = 4 = 2 * 2.0. Change one and
// another must follow, or the lines stop short of the border or run past it.
constexpr float kGridStep = 0.1f;
constexpr float kGridHalfSide = 2.0f;

}  // namespace

SimpleCutSOToolRenderer::SimpleCutSOToolRenderer() : ToolRenderer(nullptr) {}

// A null tool, or one that is not an ISimpleCut, leaves m_pCut empty; Render and RenderOverlay
// then return at their first check.
SimpleCutSOToolRenderer::SimpleCutSOToolRenderer(const std::shared_ptr<Tool>& pTool,
                                                 const std::shared_ptr<SORenderer>& pTargetRenderer)
    : ToolRenderer(pTool), m_pCut(std::dynamic_pointer_cast<ISimpleCut>(pTool)), m_pTargetRenderer(pTargetRenderer)
{
    if (pTool != nullptr) {
        // The slot holds no reference: the connection ends with this renderer.
        m_ToolChanged = pTool->m_ToolChangedSignal.Connect([this](std::shared_ptr<Tool>) { OnToolChanged(); });
    }
}

SimpleCutSOToolRenderer::~SimpleCutSOToolRenderer() = default;

// Each failed check returns null after its report, so the caller must be ready to get no renderer.
std::shared_ptr<ToolRenderer> SimpleCutSOToolRenderer::CreateForTool(
    const std::shared_ptr<Tool>& pTool, const std::shared_ptr<SceneRenderer>& pSceneRenderer)
{
    const char* pSource = "Src/fennic/libgui/SimpleCutSOToolRenderer";
    std::shared_ptr<ISimpleCut> pCut = std::dynamic_pointer_cast<ISimpleCut>(pTool);
    if (pCut == nullptr) {
        (lgASSERT)(pSource, __LINE__, "pTool");
        return nullptr;
    }
    std::shared_ptr<MeshSO> pObject = pCut->GetTargetObject();
    std::shared_ptr<SORenderer> pSORen =
        pObject != nullptr && pSceneRenderer != nullptr ? pSceneRenderer->FindSORenderer(pObject) : nullptr;
    if (pSORen == nullptr) {
        (lgASSERT)(pSource, __LINE__, "pSORen");
        return nullptr;
    }
    // The cast is a check of kind; the pointer passed on stays an SORenderer, the interface Render
    // draws through.
    if (std::dynamic_pointer_cast<MeshSORenderer>(pSORen) == nullptr) {
        (lgASSERT)(pSource, __LINE__, "pMeshSORen");
        return nullptr;
    }
    return std::make_shared<SimpleCutSOToolRenderer>(pTool, pSORen);
}

void SimpleCutSOToolRenderer::Render(Renderer* pRenderer)
{
    // The raw pointer is fetched for this call and not kept. Returning early leaves m_bDrawn
    // alone, so after a change the frame still does not count as drawn.
    xgm::MeshPlaneCut* pCut = m_pCut != nullptr ? m_pCut->GetPlaneCut() : nullptr;
    if (pRenderer == nullptr || pCut == nullptr || m_pTargetRenderer == nullptr) {
        return;
    }
    // 1. the side the normal points to, normally shaded
    const xgm::Frame3f F = pCut->GetPlaneFrame();
    pRenderer->SetCutPlaneFrame(F);
    pRenderer->SetCutPlaneMode(1);
    SORenderFlags flags;
    m_pTargetRenderer->Render(pRenderer, &flags);
    // 2. the other side, with the override shader
    xgm::Frame3f back = F;
    // Negating Z turns the normal round while origin, X and Y stay, so the same mode 1 now shows
    // the half the first pass left out: a normal of (0, 0, 1) becomes (0, 0, -1).
    back.SetAxes(F.GetAxis(0), F.GetAxis(1), -F.GetAxis(2));
    pRenderer->SetCutPlaneFrame(back);
    pRenderer->SetCutPlaneMode(1);
    pRenderer->PushDefaultOverrideShader(kFarSideShaderType);
    SORenderFlags backFlags;
    m_pTargetRenderer->Render(pRenderer, &backFlags);
    // The shader and the plane mode belong to the shared renderer; left in force they would also
    // apply to what it draws next.
    pRenderer->PopOverrideShader();
    pRenderer->SetCutPlaneMode(0);
    m_bDrawn = true;
}

void SimpleCutSOToolRenderer::RenderOverlay(Renderer* pRenderer)
{
    xgm::MeshPlaneCut* pCut = m_pCut != nullptr ? m_pCut->GetPlaneCut() : nullptr;
    if (pRenderer == nullptr || pCut == nullptr) {
        return;
    }
    xgm::IGLApi& gl = xgm::GL();
    // 1. the cut result and its caps
    gl.PushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT);
    // Fragments at the same depth as surfaces already drawn must pass, which GL's default GL_LESS
    // would refuse where the cut result coincides with the target.
    gl.DepthFunc(GL_LEQUAL);
    pRenderer->DrawMeshInColorMode(&pCut->GetCutMesh(), 2, nullptr, true);
    for (const xgm::VFTriangleMesh& fill : pCut->GetFillSurfaces()) {
        pRenderer->DrawMeshInColorMode(&fill, 2, nullptr, true);
    }
    gl.PopAttrib();

    // 2. the plane grid, in the plane's own coordinates
    const xgm::Frame3f F = pCut->GetPlaneFrame();
    gl.PushAttrib(GL_ENABLE_BIT | GL_LINE_BIT);
    gl.Disable(GL_LIGHTING);
    gl.LineWidth(1.0f);
    gl.Color3f(0.5f, 0.5f, 0.5f);
    gl.Begin(GL_LINES);
    auto vertex = [&](float u, float v) {
        const Wm4::Vector3f p = F.FromPlaneUV(Wm4::Vector2f(u, v), 2);
        gl.Vertex3f(p[0], p[1], p[2]);
    };
    for (int i = 0; i < kGridLines; ++i) {
        // Multiplying by i instead of adding up steps keeps rounding errors from piling up: i = 0
        // gives -2, i = 20 gives 0, i = 40 gives 2. Each turn adds one line in each direction, 82
        // in all.
        const float c = -kGridHalfSide + kGridStep * static_cast<float>(i);
        vertex(-kGridHalfSide, c);
        vertex(kGridHalfSide, c);
        vertex(c, -kGridHalfSide);
        vertex(c, kGridHalfSide);
    }
    gl.End();
    gl.PopAttrib();
}

void SimpleCutSOToolRenderer::RenderOnTop(Renderer* pRenderer)
{
    // A missing UI, or one of another kind, casts to null and no line is drawn.
    std::shared_ptr<PlaneFrameToolUI> pUI = std::dynamic_pointer_cast<PlaneFrameToolUI>(GetToolUI());
    if (pUI != nullptr) {
        DrawScreenLine(pRenderer, *pUI);
    }
}

// Static and working from its arguments alone, so the renderer of another tool with the same kind
// of UI can call it.
void SimpleCutSOToolRenderer::DrawScreenLine(Renderer* pRenderer, const PlaneFrameToolUI& ui)
{
    if (pRenderer == nullptr || ui.GetDragState() != PlaneFrameToolUI::ScreenLine) {
        return;
    }
    const Wm4::Vector2f a = ui.GetLineStart(), b = ui.GetLineEnd();
    pRenderer->Begin2DOverlay(true);
    xgm::IGLApi& gl = xgm::GL();
    gl.PushAttrib(GL_ENABLE_BIT | GL_LINE_BIT);
    gl.Disable(GL_LIGHTING);
    // The width has to be set ahead of Begin, since GL accepts no such change between Begin and
    // End.
    gl.LineWidth(4.0f);
    gl.Color4f(0.9f, 0.0f, 0.0f, 1.0f);
    gl.Begin(GL_LINES);
    gl.Vertex3f(a[0], a[1], 0.0f);
    gl.Vertex3f(b[0], b[1], 0.0f);
    gl.End();
    gl.PopAttrib();
    pRenderer->End2DOverlay();
}

// Clearing the flag makes CanReuseLastFrame answer false until Render has run to its end again.
void SimpleCutSOToolRenderer::OnCameraChanged() { m_bDrawn = false; }

void SimpleCutSOToolRenderer::OnSettingsChanged() { m_bDrawn = false; }

void SimpleCutSOToolRenderer::OnToolChanged() { m_bDrawn = false; }

bool SimpleCutSOToolRenderer::CanReuseLastFrame() { return m_bDrawn; }

}  // namespace fc
