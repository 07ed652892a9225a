/*
 * Paints wall thickness into the target's vertex colours and outlines the defects found. Signals
 * and an outdated analysis only mark the colours invalid; the repaint waits for Render, which
 * updates the analysis first and then calls UpdateThicknessColors. The original colours are stored
 * on activation and restored on deactivation, together with the colour mode saved at construction.
 * RenderOverlay draws the defects' boundary loops, slightly lifted towards the eye, and both
 * drawing methods read no results while the analysis is running.
 */
#include "libgui/renderers/analysis/ThicknessAnalysisToolRenderer.h"

#include <cfloat>
#include <cmath>

#include "AnalysisTools/ThicknessAnalysisTool.h"
#include "Core/MeshToolsAssert.h"
#include "Operators/MeshThicknessAnalysis.h"
#include "Operators/ThicknessDefect.h"
#include "SceneGraph/MeshSO.h"
#include "geometry/GeometryBuffer.h"
#include "platform/GLApi.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "sg/Renderer.h"
#include "sys/Config.h"

namespace fc {

const Wm4::Vector4f ThicknessAnalysisToolRenderer::ThickColor(0.9f, 1.0f, 0.9f, 1.0f);
const Wm4::Vector4f ThicknessAnalysisToolRenderer::ThinColor(0.83f, 0.07f, 0.07f, 1.0f);
const Wm4::Vector4f ThicknessAnalysisToolRenderer::BorderColor(0.03f, 0.03f, 0.78f, 1.0f);

namespace {

xgm::VFTriangleMesh* MeshOf(const std::shared_ptr<MeshSO>& pObject)
{
    return pObject != nullptr && pObject->GetSurface() != nullptr ? pObject->GetSurface()->GetMesh() : nullptr;
}

// Drops a box that no vertex has entered: it still runs from FLT_MAX down to -FLT_MAX. Testing x
// is enough for the box built below, since each vertex updates all three axes.
void ReportBox(const std::shared_ptr<MeshSO>& pObject, const Wm4::AxisAlignedBox3f& box)
{
    if (pObject != nullptr && box.Min[0] <= box.Max[0]) {
        pObject->AccumulateBounds(box);
    }
}

}  // namespace

// With no tool the other constructor returns before it connects or stores anything.
ThicknessAnalysisToolRenderer::ThicknessAnalysisToolRenderer() : ThicknessAnalysisToolRenderer(nullptr, nullptr) {}

ThicknessAnalysisToolRenderer::ThicknessAnalysisToolRenderer(const std::shared_ptr<ThicknessAnalysisTool>& pTool,
                                                             const std::shared_ptr<MeshSORenderer>& pMeshRenderer)
    : ToolRenderer(pTool), m_pTool(pTool), m_pMeshSORenderer(pMeshRenderer)
{
    m_nSavedColorMode = Config::GetInstance()->GetMeshColorMode();
    if (m_pTool == nullptr) {
        return;
    }
    m_vConnections.push_back(
        m_pTool->m_ActivationChangedSignal.Connect([this](std::shared_ptr<Tool>) { OnToolActivationChanged(); }));
    m_vConnections.push_back(m_pTool->m_ChangedSignal.Connect([this] { OnToolChanged(); }));
    // Only marks the colours stale, so that a burst of defect changes costs one repaint at the
    // next Render.
    m_vConnections.push_back(
        m_pTool->GetThicknessAnalysis()->m_DefectsChangedSignal.Connect([this] { m_bColorsValid = false; }));
    // Has to precede the activation call below, which stores the colours of the mesh set here.
    m_SavedColors.SetMesh(MeshOf(m_pTool->GetTargetSO()));
    if (m_pTool->IsActive()) {
        OnToolActivationChanged();
    }
}

ThicknessAnalysisToolRenderer::~ThicknessAnalysisToolRenderer()
{
    // The callbacks capture this, so each connection is cut before the members go.
    for (xgm::SignalConnection& connection : m_vConnections) {
        connection.Disconnect();
    }
}

std::shared_ptr<ToolRenderer> ThicknessAnalysisToolRenderer::CreateForTool(
    const std::shared_ptr<Tool>& pTool, const std::shared_ptr<SceneRenderer>& pSceneRenderer)
{
    const auto pTyped = std::dynamic_pointer_cast<ThicknessAnalysisTool>(pTool);
    fcASSERT_AS(pTyped != nullptr, "pTool");
    if (pTyped == nullptr || pSceneRenderer == nullptr) {
        return nullptr;
    }
    const auto pSORen = pSceneRenderer->FindSORenderer(pTyped->GetTargetSO());
    fcASSERT_AS(pSORen != nullptr, "pSORen");
    const auto pMeshSORen = std::dynamic_pointer_cast<MeshSORenderer>(pSORen);
    fcASSERT_AS(pMeshSORen != nullptr, "pMeshSORen");
    // Covers a missing renderer too, because casting a null pointer gives null.
    if (pMeshSORen == nullptr) {
        return nullptr;
    }
    return std::make_shared<ThicknessAnalysisToolRenderer>(pTyped, pMeshSORen);
}

// Blends from ThinColor at thickness 0 to ThickColor at the minimum m, using the magnitude of t.
// For t = 0.5 and m = 2, u is 0.25, a quarter thick and three quarters thin, about (0.85, 0.30,
// 0.28).
Wm4::Vector4f ThicknessAnalysisToolRenderer::ThicknessColor(float t, float m)
{
    t = std::fabs(t);
    // The negated test also sends NaN in either value to ThickColor. Past it m is greater than a
    // magnitude, hence positive, so the division is sound and u lies in 0 up to but not including
    // 1.
    if (!(m > t)) {
        return ThickColor;
    }
    const float u = t / m;
    return ThickColor * u + ThinColor * (1.0f - u);
}

void ThicknessAnalysisToolRenderer::OnToolActivationChanged()
{
    if (m_pTool == nullptr) {
        return;
    }
    if (m_pTool->IsActive()) {
        // A repeated activation would otherwise store the thickness colours as if they were the
        // originals.
        if (!m_SavedColors.AreColorsStored()) {
            m_SavedColors.StoreColors();
        }
        // The mesh now carries its own colours, so the next Render has to paint even if the
        // analysis has not changed.
        m_bColorsValid = false;
        Config::GetInstance()->SetMeshColorMode(0);
    } else {
        if (m_SavedColors.AreColorsStored()) {
            ReportBox(m_pTool->GetTargetSO(), m_SavedColors.RestoreColors());
            // Points the store at the mesh the target has now, which may differ from the one at
            // construction.
            m_SavedColors.SetMesh(MeshOf(m_pTool->GetTargetSO()));
        }
        Config::GetInstance()->SetMeshColorMode(m_nSavedColorMode);
    }
    if (m_pMeshSORenderer != nullptr) {
        m_pMeshSORenderer->OnColorModeChanged();
    }
}

void ThicknessAnalysisToolRenderer::UpdateThicknessColors(const Wm4::Vector4f& cMismatch)
{
    if (m_bColorsValid || m_pTool == nullptr) {
        return;
    }
    xgm::VFTriangleMesh* pMesh = MeshOf(m_pTool->GetTargetSO());
    if (pMesh == nullptr) {
        return;
    }
    const std::vector<float>& vThickness = m_pTool->GetThicknessAnalysis()->GetVertexThickness();
    // Thickness values are indexed by vertex id, so the sizes must agree. With 100 values and a
    // maximum id of 120, id 100 would read past the end; the whole mesh then gets cMismatch
    // instead.
    const bool bFits = vThickness.size() == pMesh->GetMaxVertexID();
    const float m = m_pTool->GetMinThickness();
    Wm4::AxisAlignedBox3f box(FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX);
    for (unsigned v = 0; v < pMesh->GetMaxVertexID(); ++v) {
        if (!pMesh->IsVertex(v)) {
            continue;
        }
        pMesh->SetVertexColor(v, bFits ? ThicknessColor(vThickness[v], m) : cMismatch);
        Wm4::Vector3f p;
        pMesh->GetVertex(v, p);
        for (int k = 0; k < 3; ++k) {
            box.Min[k] = std::min(box.Min[k], p[k]);
            box.Max[k] = std::max(box.Max[k], p[k]);
        }
    }
    ReportBox(m_pTool->GetTargetSO(), box);
    // Set after a mismatch as well, so that colour stays until something marks the colours stale
    // again.
    m_bColorsValid = true;
    ++m_nRecolors;
}

void ThicknessAnalysisToolRenderer::Render(Renderer* pRenderer)
{
    if (m_pTool == nullptr || m_pMeshSORenderer == nullptr || pRenderer == nullptr) {
        return;
    }
    // Asked before UpdateAnalysis, which can bring the analysis up to date and so hide that the
    // colours belong to the old one.
    if (!m_pTool->IsAnalysisCurrent()) {
        m_bColorsValid = false;
    }
    m_pTool->UpdateAnalysis();
    // A frame drawn while the computation runs (by the progress window's
    // event loop) shows the object as it is, reading no results.
    if (!m_pTool->IsAnalysisRunning()) {
        UpdateThicknessColors(pRenderer->GetErrorColor());
    }
    // One switch is read and later written back to both, which relies on the two being equal
    // outside this call.
    const bool bHighlight = pRenderer->GetShowNonManifoldEdges();
    pRenderer->SetShowBoundaryEdges(false);
    pRenderer->SetShowNonManifoldEdges(false);
    pRenderer->MarkStateChanged();
    const SORenderFlags flags;
    m_pMeshSORenderer->Render(pRenderer, &flags);
    pRenderer->SetShowBoundaryEdges(bHighlight);
    pRenderer->SetShowNonManifoldEdges(bHighlight);
    // Marked a second time because the switches have changed back since the draw.
    pRenderer->MarkStateChanged();
}

void ThicknessAnalysisToolRenderer::RenderOverlay(Renderer* pRenderer)
{
    // While the analysis runs the defects are left alone, and the loop count keeps its last value.
    if (m_pTool == nullptr || pRenderer == nullptr || m_pTool->IsAnalysisRunning()) {
        return;
    }
    m_nLastLoops = 0;
    // The loops lie on the surface. Where it turns away from the view, the
    // half of a wide line on its far side would sink below it and the loop
    // show narrower than it is: the loops are drawn lifted towards the eye by
    // a hundredth of their distance (a scale about the eye, so they stay
    // where they are on the screen), still hidden by what lies in front.
    xgm::IGLApi& gl = xgm::GL();
    GLfloat vView[16];
    gl.GetFloatv(GL_MODELVIEW_MATRIX, vView);
    gl.MatrixMode(GL_MODELVIEW);
    // The caller's matrix is kept on the stack, since the lines below replace it for the loops
    // alone.
    gl.PushMatrix();
    gl.LoadIdentity();
    // Issued before the view matrix, so it acts on points already in eye space, where the eye is
    // the origin. With a lift of 0.01 the point (10, 0, -100) becomes (9.9, 0, -99): nearer, but
    // with the same ratio of x to z and so the same place on the screen.
    gl.Scalef(1.0f - LoopLift, 1.0f - LoopLift, 1.0f - LoopLift);
    gl.MultMatrixf(vView);
    for (const auto& pDefect : m_pTool->GetThicknessAnalysis()->GetDefects()) {
        xgm::GeometryBuffer buffer;
        buffer.m_CurrentColor = BorderColor;
        buffer.m_fLineWidth = BorderWidth;
        pDefect->AppendBoundaryLoops(buffer);
        m_nLastLoops += buffer.m_LineLoops.size();
        pRenderer->DrawPrimitiveSet(buffer);
    }
    // PopMatrix works on the stack of the current mode, so the mode is selected again in case
    // drawing the loops changed it.
    gl.MatrixMode(GL_MODELVIEW);
    gl.PopMatrix();
}

}  // namespace fc
