/*
 * Shows distance results by writing ramp colours straight into the first object's mesh and putting
 * the original colours back when the tool is deactivated. Parameter and result signals only mark
 * colours or region outlines as stale; the rebuilding waits for the next drawing pass. Render
 * brings the analysis up to date, recolours if needed and draws both objects, and RenderOverlay
 * replays the recorded outlines until new results arrive. The original colours have to be stored
 * before the first recolouring, which the activation handler takes care of.
 */
#include "libgui/renderers/analysis/DistanceAnalysisToolRenderer.h"

#include <cfloat>

#include "AnalysisTools/DistanceAnalysisTool.h"
#include "Core/MeshToolsAssert.h"
#include "SceneGraph/MeshSO.h"
#include "fabrication/DeviationDefect.h"
#include "fabrication/MeshDeviationAnalysis.h"
#include "geometry/GeometryBuffer.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MinDistances.h"
#include "sg/Renderer.h"
#include "sys/Config.h"

namespace fc {

const Wm4::Vector4f DistanceAnalysisToolRenderer::BaseColor(0.9f, 1.0f, 0.9f, 1.0f);
const Wm4::Vector4f DistanceAnalysisToolRenderer::OrangeColor(0.87451f, 0.486275f, 0.0f, 1.0f);
const Wm4::Vector4f DistanceAnalysisToolRenderer::RedColor(0.83f, 0.07f, 0.07f, 1.0f);
const Wm4::Vector4f DistanceAnalysisToolRenderer::RegionLoopColor(0.03f, 0.03f, 0.78f, 1.0f);

namespace {

xgm::VFTriangleMesh* MeshOf(const std::shared_ptr<MeshSO>& pObject)
{
    return pObject != nullptr && pObject->GetSurface() != nullptr ? pObject->GetSurface()->GetMesh() : nullptr;
}

// There is no else between minimum and maximum, so the first point added to an inverted box sets
// both ends on each axis.
void Grow(Wm4::AxisAlignedBox3f& box, const Wm4::Vector3f& p)
{
    for (int k = 0; k < 3; ++k) {
        box.Min[k] = std::min(box.Min[k], p[k]);
        box.Max[k] = std::max(box.Max[k], p[k]);
    }
}

void ReportBox(const std::shared_ptr<MeshSO>& pObject, const Wm4::AxisAlignedBox3f& box)
{
    // A box that never received a point still has its minimum above its maximum. Testing one axis
    // is enough because Grow widens all three together.
    if (box.Min[0] <= box.Max[0]) {
        pObject->AccumulateBounds(box);
    }
}

}  // namespace

DistanceAnalysisToolRenderer::DistanceAnalysisToolRenderer(
    const std::shared_ptr<DistanceAnalysisTool>& pTool, const std::vector<std::shared_ptr<MeshSORenderer>>& vMeshRenderers)
    : ToolRenderer(pTool), m_pTool(pTool), m_vMeshRenderers(vMeshRenderers)
{
    // Read before the activation call at the end of the constructor, which switches the mode to 0;
    // read later, that 0 would be saved as the mode to restore.
    m_nSavedColorMode = Config::GetInstance()->GetMeshColorMode();
    if (m_pTool == nullptr) {
        return;
    }
    m_vConnections.push_back(
        m_pTool->m_ActivationChangedSignal.Connect([this](std::shared_ptr<Tool>) { OnToolActivationChanged(); }));
    m_vConnections.push_back(m_pTool->m_ParametersChangedSignal.Connect([this] { OnParameterChanged(); }));
    m_vConnections.push_back(m_pTool->m_StateCheckpointSignal.Connect([this] { OnParameterEditEnded(); }));
    m_vConnections.push_back(m_pTool->GetAnalysis()->m_ResultsChangedSignal.Connect([this] { OnResultsChanged(); }));
    const xgm::VFTriangleMesh* pMesh = MeshOf(m_pTool->GetFirstSO());
    // Decided once, from the triangle count at construction: 199999 triangles recolour live,
    // 200000 do not, and later edits to the mesh do not change the choice.
    m_bLiveRecolor = pMesh != nullptr && pMesh->GetTriangleCount() < LiveRecolorLimit;
    m_SavedColors.SetMesh(MeshOf(m_pTool->GetFirstSO()));
    // A tool that is already active may send no further activation signal, so the handler is run
    // by hand. It stores colours and thus has to follow SetMesh.
    if (m_pTool->IsActive()) {
        OnToolActivationChanged();
    }
}

DistanceAnalysisToolRenderer::~DistanceAnalysisToolRenderer()
{
    // The connected lambdas capture this, so a connection that outlived the renderer would call
    // into a destroyed object.
    for (xgm::SignalConnection& connection : m_vConnections) {
        connection.Disconnect();
    }
}

bool DistanceAnalysisToolRenderer::FindMeshRenderers(const std::shared_ptr<DistanceAnalysisTool>& pTool,
                                                     const std::shared_ptr<SceneRenderer>& pSceneRenderer,
                                                     std::vector<std::shared_ptr<MeshSORenderer>>& vMeshRenderers)
{
    // Cleared first, so a false result leaves the caller with an empty list and not with old
    // entries.
    vMeshRenderers.clear();
    if (pTool == nullptr || pSceneRenderer == nullptr) {
        return false;
    }
    const auto pSORen1 = std::dynamic_pointer_cast<MeshSORenderer>(pSceneRenderer->FindSORenderer(pTool->GetFirstSO()));
    const auto pSORen2 = std::dynamic_pointer_cast<MeshSORenderer>(pSceneRenderer->FindSORenderer(pTool->GetSecondSO()));
    fcASSERT_AS(pSORen1 != nullptr && pSORen2 != nullptr, "pSORen1 && pSORen2");
    if (pSORen1 == nullptr || pSORen2 == nullptr) {
        return false;
    }
    vMeshRenderers = {pSORen1, pSORen2};
    return true;
}

void DistanceAnalysisToolRenderer::OnToolActivationChanged()
{
    if (m_pTool == nullptr) {
        return;
    }
    if (m_pTool->IsActive()) {
        // A repeated activation must not store again: by then the mesh may carry ramp colours,
        // which would replace the originals in the backup.
        if (!m_SavedColors.AreColorsStored()) {
            m_SavedColors.StoreColors();
        }
        m_bColorsValid = false;
        Config::GetInstance()->SetMeshColorMode(0);
    } else {
        if (m_SavedColors.AreColorsStored()) {
            ReportBox(m_pTool->GetFirstSO(), m_SavedColors.RestoreColors());
            m_SavedColors.SetMesh(MeshOf(m_pTool->GetFirstSO()));
        }
        Config::GetInstance()->SetMeshColorMode(m_nSavedColorMode);
    }
    // Told last, in both directions, when the colour mode has already been switched.
    if (!m_vMeshRenderers.empty() && m_vMeshRenderers[0] != nullptr) {
        m_vMeshRenderers[0]->OnColorModeChanged();
    }
}

void DistanceAnalysisToolRenderer::OnParameterChanged()
{
    // Larger meshes keep their present colours during a drag and go stale through
    // OnParameterEditEnded.
    if (m_bLiveRecolor) {
        m_bColorsValid = false;
    }
}

void DistanceAnalysisToolRenderer::UpdateColors(const Wm4::Vector4f& cNoData)
{
    if (m_bColorsValid || m_pTool == nullptr) {
        return;
    }
    xgm::VFTriangleMesh* pMesh = MeshOf(m_pTool->GetFirstSO());
    if (pMesh == nullptr) {
        return;
    }
    const std::shared_ptr<xgm::MinDistances>& pField = m_pTool->GetAnalysis()->GetDistancesA();
    // The maximum ID is an exclusive bound. If the field has 100 entries and the bound is 120, the
    // whole object gets cNoData, since a lookup by vertex ID could run past the end.
    const bool bCovers = pField != nullptr && pField->vDistancesV.size() >= pMesh->GetMaxVertexID();
    const float c = m_pTool->GetThreshold();
    Wm4::AxisAlignedBox3f box(FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX);
    for (unsigned v = 0; v < pMesh->GetMaxVertexID(); ++v) {
        // Vertex IDs can have gaps, so unused ones are passed over.
        if (!pMesh->IsVertex(v)) {
            continue;
        }
        const Wm4::Vector4f colour = bCovers ? RampColor(pField->GetVertexDistance(v, 2), c) : cNoData;
        pMesh->SetVertexColor(v, colour);
        Wm4::Vector3f p;
        pMesh->GetVertex(v, p);
        Grow(box, p);
    }
    // Every live vertex was recoloured, so the reported box spans the whole mesh.
    ReportBox(m_pTool->GetFirstSO(), box);
    m_bColorsValid = true;
    ++m_nRecolors;
}

void DistanceAnalysisToolRenderer::Render(Renderer* pRenderer)
{
    // The prototype has no tool and an empty list, so it stops here; the code below indexes
    // renderers 0 and 1.
    if (m_pTool == nullptr || m_vMeshRenderers.size() != 2 || pRenderer == nullptr) {
        return;
    }
    // Asked before UpdateAnalysis, because afterwards the analysis may count as current again and
    // the old colours would be kept.
    if (!m_pTool->IsAnalysisCurrent()) {
        m_bColorsValid = false;
    }
    m_pTool->UpdateAnalysis();
    // A frame drawn while the computation runs (by the progress window's
    // event loop) shows the objects as they are, reading no results.
    if (!m_pTool->IsAnalysisRunning()) {
        UpdateColors(pRenderer->GetErrorColor());
    }
    const bool bHighlight = pRenderer->GetShowNonManifoldEdges();
    pRenderer->SetShowBoundaryEdges(false);
    pRenderer->SetShowNonManifoldEdges(false);
    pRenderer->MarkStateChanged();
    const SORenderFlags flags;
    m_vMeshRenderers[0]->Render(pRenderer, &flags);
    // Without an x-ray program nothing is pushed, and nothing may be popped.
    const size_t nDepth = pRenderer->m_vOverrideShaderStack.size();
    pRenderer->PushDefaultOverrideShader(1);
    m_vMeshRenderers[1]->Render(pRenderer, &flags);
    if (pRenderer->m_vOverrideShaderStack.size() > nDepth) {
        pRenderer->PopOverrideShader();
    }
    pRenderer->SetShowBoundaryEdges(bHighlight);
    pRenderer->SetShowNonManifoldEdges(bHighlight);
    pRenderer->MarkStateChanged();
}

void DistanceAnalysisToolRenderer::RenderOverlay(Renderer* pRenderer)
{
    // While the computation runs its defects are not read, and the cache is neither recorded nor
    // replayed.
    if (m_pTool == nullptr || pRenderer == nullptr || m_pTool->IsAnalysisRunning()) {
        return;
    }
    // Made on first use because only a drawing pass supplies the renderer that creates it; a new
    // cache holds nothing yet and has to be recorded.
    if (m_pRegionCache == nullptr) {
        m_pRegionCache = pRenderer->CreateSimpleRenderCache();
        m_bRegionCacheValid = false;
    }
    if (m_bRegionCacheValid) {
        pRenderer->CallSimpleCache(m_pRegionCache);
        return;
    }
    pRenderer->BeginSimpleCache(m_pRegionCache);
    for (const auto& pDefect : m_pTool->GetAnalysis()->GetDefects()) {
        xgm::GeometryBuffer buffer;
        buffer.m_CurrentColor = RegionLoopColor;
        buffer.m_fLineWidth = 1.0f;
        pDefect->AppendBoundaryLoops(buffer);
        pRenderer->DrawPrimitiveSet(buffer);
    }
    pRenderer->EndSimpleCache(m_pRegionCache, true);
    // Set even when there were no defects, so an empty result is recorded once and not again on
    // each frame. OnResultsChanged clears it.
    m_bRegionCacheValid = true;
    ++m_nRegionRecords;
}

void DistanceAnalysisToolRenderer::RenderOnTop(Renderer*) {}

}  // namespace fc
