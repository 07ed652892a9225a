/*
 * Pairs an inspector tool with the mesh renderer of its target and draws in two passes. Render
 * changes the shared Renderer's highlight switches around the target's draw, and RenderOverlay
 * turns each tracked defect into a geometry buffer of its own. The tracker is fetched from the
 * tool on every overlay pass, so the marks follow its current defect list without any state kept
 * here.
 */
#include "libgui/renderers/analysis/InspectorToolRenderer.h"

#include "Core/MeshToolsAssert.h"
#include "EditTools/InspectorTool.h"
#include "Operators/MeshDefectTracker.h"
#include "SceneGraph/MeshSO.h"
#include "geometry/GeometryBuffer.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "sg/Renderer.h"

namespace fc {

using Wm4::Vector4f;

InspectorToolRenderer::InspectorToolRenderer() : ToolRenderer(nullptr) {}

InspectorToolRenderer::InspectorToolRenderer(const std::shared_ptr<InspectorTool>& pTool,
                                             const std::shared_ptr<MeshSORenderer>& pMeshSORenderer)
    : ToolRenderer(pTool), m_pTool(pTool), m_pMeshSORenderer(pMeshSORenderer)
{
}

InspectorToolRenderer::~InspectorToolRenderer() = default;

std::shared_ptr<ToolRenderer> InspectorToolRenderer::CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                                   const std::shared_ptr<SceneRenderer>& pSceneRenderer)
{
    const auto pInspector = std::dynamic_pointer_cast<InspectorTool>(pTool);
    fcASSERT_AS(pInspector != nullptr, "pTool");
    if (pInspector == nullptr || pSceneRenderer == nullptr) {
        return nullptr;
    }
    const std::shared_ptr<SORenderer> pSORen = pSceneRenderer->FindSORenderer(pInspector->GetTargetSO());
    fcASSERT_AS(pSORen != nullptr, "pSORen");
    // Casting a null pointer gives null again, so a target without a renderer sets off both
    // reports before the single test below returns.
    const auto pMeshSORen = std::dynamic_pointer_cast<MeshSORenderer>(pSORen);
    fcASSERT_AS(pMeshSORen != nullptr, "pMeshSORen");
    if (pMeshSORen == nullptr) {
        return nullptr;
    }
    return std::make_shared<InspectorToolRenderer>(pInspector, pMeshSORen);
}

void InspectorToolRenderer::Render(Renderer* pRenderer)
{
    if (m_pMeshSORenderer == nullptr) {
        return;
    }
    // Read before the switches are cleared, because this is the value written back to both after
    // the draw.
    const bool bHighlight = pRenderer->GetShowNonManifoldEdges();
    pRenderer->SetShowBoundaryEdges(false);
    pRenderer->SetShowNonManifoldEdges(false);
    // Comes after both switches are set and before the draw, so the target is drawn with the new
    // state already announced; the second call below does the same for the restored values.
    pRenderer->MarkStateChanged();
    const SORenderFlags flags;
    m_pMeshSORenderer->Render(pRenderer, &flags);
    pRenderer->SetShowBoundaryEdges(bHighlight);
    pRenderer->SetShowNonManifoldEdges(bHighlight);
    pRenderer->MarkStateChanged();
}

void InspectorToolRenderer::RenderOverlay(Renderer* pRenderer)
{
    // Leaving here during a repair keeps the pass from fetching the tracker or walking its defect
    // list.
    if (m_pTool == nullptr || m_pTool->IsRepairRunning()) {
        return;
    }
    const std::shared_ptr<xgm::MeshDefectTracker> pTracker = m_pTool->GetDefectAnalysis();
    if (pTracker == nullptr) {
        return;
    }
    for (const std::shared_ptr<xgm::MeshDefect>& pDefect : pTracker->GetDefects()) {
        // A new buffer for each defect keeps colours, line width and geometry of one mark from
        // carrying over into the next.
        xgm::GeometryBuffer buffer;
        switch (pDefect->GetType()) {
        case xgm::MeshDefect::OpenBoundary:
            buffer.m_CurrentColor = Vector4f(0, 0, 1, 1);
            buffer.m_fLineWidth = 4.0f;
            break;
        case xgm::MeshDefect::NonManifold:
            buffer.m_CurrentColor = Vector4f(1, 0, 0, 1);
            buffer.m_fLineWidth = 4.0f;
            buffer.m_SolidColor = Vector4f(1, 0, 0, 1);
            break;
        case xgm::MeshDefect::SmallComponent:
            buffer.m_CurrentColor = Vector4f(1, 0, 1, 1);
            buffer.m_SolidColor = Vector4f(1, 0, 1, 1);
            break;
        // Only the line colour and width are set for other kinds; the solid colour keeps the
        // buffer's own default.
        default:
            buffer.m_CurrentColor = Vector4f(0, 1, 0, 1);
            buffer.m_fLineWidth = 1.0f;
            break;
        }
        // The defect gets the buffer with its colours already chosen, and only the filled buffer
        // is submitted.
        pDefect->Draw(buffer);
        pRenderer->DrawPrimitiveSet(buffer);
    }
}

void InspectorToolRenderer::RenderOnTop(Renderer*) {}

void InspectorToolRenderer::OnCameraChanged() { m_bNeedsRedraw = false; }

void InspectorToolRenderer::OnSettingsChanged() { m_bNeedsRedraw = false; }

}  // namespace fc
