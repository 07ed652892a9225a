/*
 * Takes over the colouring of the queried mesh while the tool is active and gives it back
 * afterwards. Activation stores the vertex colours and then paints; Render repaints when the mode
 * or the dirty flag calls for it; deactivation, or destruction while still active, restores the
 * colours, the configured colour mode and the mesh renderer's own colouring. Two modes work
 * through a colour source on the mesh renderer, the others write vertex colours into the mesh
 * itself, which is why the backup is needed. The overlay pass separately marks the current query
 * result.
 */
#include "libgui/renderers/analysis/MeshQueryToolRenderer.h"

#include "libgui/renderers/ToolTargetMeshRenderer.h"
#include "AnalysisTools/MeshQueryTool.h"
#include "SceneGraph/MeshSO.h"
#include "base/DebugAssert.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/renderers/analysis/MeshQueryColorMaps.h"
#include "libgui/renderers/analysis/MeshQueryColorSources.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "mesh_processing/MeshUtilsWeights.h"
#include "platform/GLApi.h"
#include "sys/Config.h"

namespace fc {

namespace {

// Walks from tool to object to surface to mesh and gives null as soon as one of them is missing,
// so callers have a single test to make.
xgm::VFTriangleMesh* TargetMesh(const std::shared_ptr<MeshQueryTool>& pTool)
{
    const std::shared_ptr<MeshSO> pSO = pTool != nullptr ? pTool->GetTargetSO() : nullptr;
    return pSO != nullptr && pSO->GetSurface() != nullptr ? pSO->GetSurface()->GetMesh() : nullptr;
}

}  // namespace

MeshQueryToolRenderer::MeshQueryToolRenderer() : ToolRenderer(nullptr) {}

MeshQueryToolRenderer::MeshQueryToolRenderer(const std::shared_ptr<MeshQueryTool>& pTool,
                                             const std::shared_ptr<MeshSORenderer>& pMeshSORenderer)
    : ToolRenderer(pTool), m_pTool(pTool), m_pMeshSORenderer(pMeshSORenderer)
{
    // Must be read before the activation call further down, which sets the configured mode to 0;
    // otherwise that 0 would be what gets restored.
    m_nSavedColorMode = static_cast<int>(Config::GetInstance()->GetMeshColorMode());
    if (m_pTool == nullptr) {
        return;
    }
    // Both callbacks capture this, so the connections must not outlive the renderer.
    m_ActivationConnection =
        m_pTool->m_ActivationChangedSignal.Connect([this](std::shared_ptr<Tool> p) { OnToolActivationChanged(p); });
    m_ChangeConnection = m_pTool->m_QuerySignal.Connect([this] { OnToolChanged(); });
    // Made for a tool that is active already: its colours are taken over now.
    if (m_pTool->IsActive()) {
        OnToolActivationChanged(m_pTool);
    }
}

MeshQueryToolRenderer::~MeshQueryToolRenderer()
{
    // The connections are replaced first, so that no signal calls into the object while the rest
    // is being given back.
    m_ActivationConnection = xgm::ScopedSignalConnection();
    m_ChangeConnection = xgm::ScopedSignalConnection();
    // A renderer dropped while it still holds the mesh's colours gives them back.
    if (m_bActive && m_pTool != nullptr) {
        m_bActive = false;
        m_ColorBackup.RestoreColors();
        Config::GetInstance()->SetMeshColorMode(static_cast<uint32_t>(m_nSavedColorMode));
        if (m_pMeshSORenderer != nullptr) {
            m_pMeshSORenderer->ClearColorSource();
            m_pMeshSORenderer->OnColorModeChanged();
        }
    }
}

std::shared_ptr<ToolRenderer> MeshQueryToolRenderer::CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                                   const std::shared_ptr<SceneRenderer>& pSceneRenderer)
{
    std::shared_ptr<MeshQueryTool> pQuery = std::dynamic_pointer_cast<MeshQueryTool>(pTool);
    fcASSERT_AS(pQuery != nullptr, "pTool");
    if (pQuery == nullptr) {
        return nullptr;
    }
    const std::shared_ptr<MeshSORenderer> pMeshSORen = FindTargetMeshRenderer(pSceneRenderer, pQuery->GetTargetSO());
    return pMeshSORen != nullptr ? std::make_shared<MeshQueryToolRenderer>(pQuery, pMeshSORen) : nullptr;
}

void MeshQueryToolRenderer::OnToolActivationChanged(const std::shared_ptr<Tool>&)
{
    if (m_pTool == nullptr) {
        return;
    }
    Config* pConfig = Config::GetInstance();
    if (m_pTool->IsActive()) {
        // A repeated activation signal must stop here: storing again would overwrite the backup
        // with the colours this tool has painted.
        if (m_bActive) {
            return;
        }
        m_bActive = true;
        m_ColorBackup.SetMesh(TargetMesh(m_pTool));
        // Has to come before UpdateColorMap, which may write over the vertex colours at once.
        m_ColorBackup.StoreColors();
        pConfig->SetMeshColorMode(0);
        // Forces UpdateColorMap past its test for an unchanged mode, even if the tool is in the
        // same mode as during its last activation.
        m_nAppliedColorMode = -1;
        UpdateColorMap();
        return;
    }
    // Without a preceding takeover there is no backup to restore.
    if (!m_bActive) {
        return;
    }
    m_bActive = false;
    const Wm4::AxisAlignedBox3f box = m_ColorBackup.RestoreColors();
    // A box whose minimum lies above its maximum on the first axis is treated as empty and not
    // passed on to the target.
    if (m_pTool->GetTargetSO() != nullptr && box.Min[0] <= box.Max[0]) {
        m_pTool->GetTargetSO()->AccumulateBounds(box);
    }
    pConfig->SetMeshColorMode(static_cast<uint32_t>(m_nSavedColorMode));
    if (m_pMeshSORenderer != nullptr) {
        // The source goes first, so the renderer is told of the change when no source of this tool
        // is left; the source also refers to the mesh by plain pointer.
        m_pMeshSORenderer->ClearColorSource();
        m_pMeshSORenderer->OnColorModeChanged();
    }
    m_nAppliedColorMode = -1;
}

// Called on activation and from each Render. It returns early while the mode is unchanged and
// nothing is dirty, so the whole mesh is not recoloured for every frame.
void MeshQueryToolRenderer::UpdateColorMap()
{
    if (m_pTool == nullptr || !m_bActive) {
        return;
    }
    const int nMode = m_pTool->GetColorMode();
    if (nMode == m_nAppliedColorMode && !m_bColorsDirty) {
        return;
    }
    m_nAppliedColorMode = nMode;
    xgm::VFTriangleMesh* pMesh = TargetMesh(m_pTool);
    // Modes 2 and 3 judge whole triangles, which vertex colours cannot express without blending
    // across neighbours, so they go through a face colour source and leave the vertex colours
    // alone.
    if (nMode == 2 || nMode == 3) {
        if (m_pMeshSORenderer != nullptr) {
            if (nMode == 2) {
                m_pMeshSORenderer->SetColorSource(std::make_shared<MQTR_AspectRatioColorSource>(pMesh, m_pTool));
            } else {
                m_pMeshSORenderer->SetColorSource(std::make_shared<MQTR_InternalAngleColorSource>(pMesh, m_pTool));
            }
        }
    } else {
        if (m_pMeshSORenderer != nullptr) {
            // A source left from mode 2 or 3 would otherwise stay installed beside the new vertex
            // colours.
            m_pMeshSORenderer->ClearColorSource();
        }
        ApplyVertexColors(nMode);
    }
    if (m_pMeshSORenderer != nullptr) {
        m_pMeshSORenderer->OnColorModeChanged();
    }
    m_bColorsDirty = false;
}

void MeshQueryToolRenderer::ApplyVertexColors(int nMode)
{
    xgm::VFTriangleMesh* pMesh = TargetMesh(m_pTool);
    if (pMesh == nullptr) {
        return;
    }
    // Used as an exclusive bound over ids, not as a vertex count; ids in the range may be unused,
    // hence the IsVertex tests.
    const unsigned nBound = pMesh->GetMaxVertexID();
    if (nMode == 4 || nMode == 5) {
        float rmin = 0.0f, rmax = 0.0f;
        m_pTool->GetCurvatureRange(rmin, rmax);
        const double s = m_pTool->GetSceneToWorldScale();
        // The tool's range is treated as radii and turned into curvatures: a radius of 2 becomes 1
        // / 2 = 0.5 for the mean curvature and 1 / 4 = 0.25 for the Gaussian one in mode 4.
        // Neither radius may be zero.
        const double lo = nMode == 4 ? 1.0 / (double(rmin) * rmin) : 1.0 / rmin;
        const double hi = nMode == 4 ? 1.0 / (double(rmax) * rmax) : 1.0 / rmax;
        for (unsigned v = 0; v < nBound; ++v) {
            if (!pMesh->IsVertex(v)) {
                continue;
            }
            const double k = nMode == 4 ? MeshUtils::GetGaussianCurvature(*pMesh, v, true, s)
                                        : MeshUtils::GetMeanCurvature(*pMesh, v, true, s);
            pMesh->SetVertexColor(v, MeshQueryColors::CurvatureColor(k, lo, hi));
        }
        return;
    }
    // Taken once for the whole pass, so all vertices are scaled against the same box.
    const Wm4::AxisAlignedBox3f box = pMesh->GetBounds();
    for (unsigned v = 0; v < nBound; ++v) {
        if (!pMesh->IsVertex(v)) {
            continue;
        }
        Wm4::Vector3f p, n;
        pMesh->GetVertex(v, p, &n);
        // Mode 1 shows normals; whatever mode is not handled earlier, 0 included, falls to
        // position colours.
        pMesh->SetVertexColor(v, nMode == 1 ? MeshQueryColors::NormalColor(n) : MeshQueryColors::PositionColor(p, box));
    }
}

void MeshQueryToolRenderer::Render(Renderer* pRenderer)
{
    if (m_pMeshSORenderer == nullptr) {
        return;
    }
    // Runs before the draw, so a mode changed since the last frame already shows in this one.
    UpdateColorMap();
    const SORenderFlags flags;
    m_pMeshSORenderer->Render(pRenderer, &flags);
}

void MeshQueryToolRenderer::RenderOverlay(Renderer*)
{
    if (m_pTool == nullptr || !m_pTool->HasQueryResult()) {
        return;
    }
    xgm::IGLApi& gl = xgm::GL();
    gl.PushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_POINT_BIT | GL_CURRENT_BIT);
    gl.Disable(GL_LIGHTING);
    Wm4::Vector3f c[3];
    // The triangle is drawn only if the tool supplies its corners; the two points below are drawn
    // for any query result.
    if (m_pTool->GetQueryTriangle(c)) {
        const Wm4::Vector4f& o = MeshQueryColors::Orange;
        gl.Color4f(o[0], o[1], o[2], 1.0f);
        gl.Begin(GL_TRIANGLES);
        for (const Wm4::Vector3f& p : c) {
            gl.Vertex3f(p[0], p[1], p[2]);
        }
        gl.End();
    }
    // The point size has to be set outside Begin and End, whereas the colour may change between
    // vertices: green for the nearest vertex, blue for the nearest edge point.
    gl.PointSize(5.0f);
    const Wm4::Vector3f& v = m_pTool->GetNearestVertexPosition();
    const Wm4::Vector3f& e = m_pTool->GetNearestEdgePoint();
    gl.Begin(GL_POINTS);
    gl.Color3f(0.0f, 1.0f, 0.0f);
    gl.Vertex3f(v[0], v[1], v[2]);
    gl.Color3f(0.0f, 0.0f, 1.0f);
    gl.Vertex3f(e[0], e[1], e[2]);
    gl.End();
    gl.PopAttrib();
}

void MeshQueryToolRenderer::RenderOnTop(Renderer*) {}

}  // namespace fc
