/*
 * Narrows the target's mesh renderer to the hair patch's triangles, then draws the hair and the
 * length brush over the target. The 3D pass begins the edit region as soon as the tool has a
 * patch, and the tool's state signal ends it once the tool is inactive. The overlay pass draws the
 * hair with its GL state saved and restored, then hands over to DrawBrush, which also applies the
 * UI's pending stroke. Both passes do nothing for an inactive tool.
 */
#include "libgui/renderers/surface/HairToolRenderer.h"

#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "EditTools/HairTool.h"
#include "Operators/HairPatch.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "geometry/GLDraw.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/TargetRendererFactory.h"
#include "libgui/toolui/surface/HairToolUI.h"
#include "platform/GLApi.h"
#include "sg/Renderer.h"

namespace fc {

namespace {

constexpr float kLineWidth = 4.0f;

// The unit sphere's display list: 0 until the first brush is drawn, then
// kept for the life of the process.
GLuint& SphereList()
{
    static GLuint s_nList = 0;
    return s_nList;
}

void CallUnitSphere(xgm::IGLApi& gl)
{
    // A reference, so that the name made below is stored in the static and later calls find it.
    GLuint& nList = SphereList();
    if (nList == 0) {
        nList = gl.GenLists(1);
        // GenLists returns 0 when it fails. The sphere is then drawn directly, and because the
        // stored name is still 0, the next call tries again.
        if (nList == 0) {
            xgm::DrawSphere(1.0f, 32, 32);
            return;
        }
        // GL_COMPILE records without drawing, so the first call also needs the CallList at the
        // end.
        gl.NewList(nList, GL_COMPILE);
        xgm::DrawSphere(1.0f, 32, 32);
        gl.EndList();
    }
    gl.CallList(nList);
}

}  // namespace

HairToolRenderer::HairToolRenderer() : HairToolRenderer(nullptr, nullptr) {}

HairToolRenderer::HairToolRenderer(const std::shared_ptr<HairTool>& pTool,
                                   const std::shared_ptr<MeshSORenderer>& pTargetRenderer)
    : ToolRenderer(pTool), m_pTool(pTool), m_pTargetRenderer(pTargetRenderer)
{
    if (pTool != nullptr) {
        m_StateConnection = pTool->m_ActivationChangedSignal.Connect(
            [this](std::shared_ptr<Tool> pFrom) { OnToolStateChanged(pFrom); });
    }
}

HairToolRenderer::~HairToolRenderer()
{
    // The slot captures this, so the connection is cut before any member is destroyed.
    m_StateConnection = xgm::ScopedSignalConnection();
}

void HairToolRenderer::OnToolStateChanged(const std::shared_ptr<Tool>&)
{
    // The flag stays set: the region is begun once per renderer.
    if (m_pTool != nullptr && !m_pTool->IsActive() && m_bEditROIActive && m_pTargetRenderer != nullptr &&
        m_pTargetRenderer->IsEditROIActive()) {
        // m_bEditROIActive stays true after the end, so the target renderer's own state is what
        // keeps a second report from an inactive tool from ending the region twice.
        m_pTargetRenderer->EndEditROI();
    }
}

void HairToolRenderer::BeginEditRegion()
{
    const std::shared_ptr<xgm::HairPatch> pPatch = m_pTool->GetHairPatch();
    // Without a patch the flag stays false, and the next 3D pass tries again.
    if (pPatch == nullptr) {
        return;
    }
    const std::set<int>& vTriangles = pPatch->GetROI();
    // The set is ordered, so its last element is the largest index: triangles 3, 7 and 12 need 13
    // bits, 0 to 12. An empty set gives an empty bit set.
    const int nEnd = vTriangles.empty() ? 0 : *vTriangles.rbegin() + 1;
    m_EditTriangles = xgm::BitSet(static_cast<size_t>(nEnd));
    for (const int t : vTriangles) {
        if (t >= 0) {
            m_EditTriangles.Set(static_cast<size_t>(t));
        }
    }
    m_EditROI = BufferROI();
    m_EditROI.nMode = 1;
    m_EditROI.pTriangles = &m_EditTriangles;
    m_EditROI.Bounds = pPatch->GetSurfaceBounds();
    m_EditROI.pOwner = this;
    m_pTargetRenderer->BeginEditROI(&m_EditROI, nullptr);
    m_bEditROIActive = true;
}

std::shared_ptr<ToolRenderer> HairToolRenderer::CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                              const std::shared_ptr<SceneRenderer>& pSceneRenderer)
{
    return CreateTargetRenderer<HairToolRenderer, HairTool>(pTool, pSceneRenderer,
                                                            [](HairTool& tool) { return tool.GetTargetSO(); });
}

void HairToolRenderer::Render(Renderer* pRenderer)
{
    // The tool holds its target while it runs, so the scene pass leaves it
    // out: the target is drawn here, under the hair.
    if (pRenderer == nullptr || m_pTool == nullptr || !m_pTool->IsActive() || m_pTargetRenderer == nullptr) {
        return;
    }
    // Comes before the target is drawn, so that the draw below already runs with the region in
    // force.
    if (!m_bEditROIActive) {
        BeginEditRegion();
    }
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    const std::shared_ptr<MeshToolsContext> pContext = pManager != nullptr ? pManager->GetContext() : nullptr;
    const std::shared_ptr<MeshSO> pTarget = m_pTool->GetTargetSO();
    // The target is drawn here when there is no context or when its owner is not the context's
    // scene. The null test comes first because the second half dereferences the context.
    if (pTarget != nullptr && (pContext == nullptr || pTarget->GetOwner() != pContext->GetScene().get())) {
        const SORenderFlags flags;
        m_pTargetRenderer->Render(pRenderer, &flags);
    }
}

void HairToolRenderer::RenderOverlay(Renderer* pRenderer)
{
    if (pRenderer == nullptr || m_pTool == nullptr || !m_pTool->IsActive()) {
        return;
    }
    const std::shared_ptr<xgm::HairPatch> pPatch = m_pTool->GetHairPatch();
    if (pPatch == nullptr) {
        return;
    }
    xgm::IGLApi& gl = xgm::GL();
    // Keeps the lighting switch, line width and colour set for the hair from reaching the brush or
    // later drawing.
    gl.PushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_CURRENT_BIT);
    if (m_pTool->GetShowTubes()) {
        gl.Enable(GL_LIGHTING);
        gl.Color3f(0.5f, 0.5f, 0.5f);
        // The tool's radii are in tube units: a base radius of 2 with a unit of 0.01 draws tubes
        // 0.02 thick from axis to surface.
        const float s = m_pTool->GetTubeUnit();
        const float fBase = m_pTool->GetBaseRadius() * s, fTip = m_pTool->GetTipRadius() * s;
        pPatch->DrawGuideTubes(fBase, fTip);
        pPatch->DrawFillTubes(fBase, fTip);
    } else {
        gl.Disable(GL_LIGHTING);
        gl.LineWidth(kLineWidth);
        gl.Color4f(0.2f, 1.0f, 0.2f, 1.0f);
        pPatch->DrawLines();
    }
    gl.PopAttrib();

    if (const auto pUI = std::dynamic_pointer_cast<HairToolUI>(GetToolUI())) {
        DrawBrush(*pUI);
    }
}

void HairToolRenderer::DrawBrush(HairToolUI& ui)
{
    // Returning here also skips ApplyPendingBrush, so a pending stroke waits while another mode is
    // on.
    if (ui.GetBrushMode() != HairToolUI::LengthBrushMode) {
        return;
    }
    // Runs before the centre, radius and drag state are read below, but after RenderOverlay has
    // drawn the hair for this frame.
    ui.ApplyPendingBrush();
    xgm::IGLApi& gl = xgm::GL();
    gl.PushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT);
    gl.Enable(GL_DEPTH_TEST);
    gl.Enable(GL_LIGHTING);
    gl.DepthFunc(GL_LEQUAL);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.Enable(GL_ALPHA_TEST);
    gl.AlphaFunc(GL_NOTEQUAL, 0.0f);
    gl.PushMatrix();
    // Scaling the unit sphere also scales its normals, by 2 for a radius of 0.5, which would
    // falsify the lighting; GL_NORMALIZE brings them back to unit length.
    gl.Enable(GL_NORMALIZE);
    // Culling drops one side of the sphere, so the translucent colour is not blended twice over
    // the same pixel.
    gl.Enable(GL_CULL_FACE);
    // The sphere is tested against the scene's depth but writes none, so it cannot hide what is
    // drawn after it.
    gl.DepthMask(GL_FALSE);
    const Wm4::Vector3f& c = ui.GetBrushCenter();
    gl.Translatef(c[0], c[1], c[2]);
    const float r = ui.GetBrushRadius();
    gl.Scalef(r, r, r);
    const float fAlpha = ui.IsDragging() ? 0.1f : 0.2f;
    if (ui.IsGrowing()) {
        gl.Color4f(1.0f, 0.0f, 0.0f, fAlpha);
    } else {
        gl.Color4f(0.0f, 1.0f, 0.0f, fAlpha);
    }
    CallUnitSphere(gl);
    gl.DepthMask(GL_TRUE);
    gl.PopMatrix();
    gl.PopAttrib();
}

void HairToolRenderer::RenderOnTop(Renderer*) {}

}  // namespace fc
