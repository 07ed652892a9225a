/*
 * Colours the target mesh by slice component and draws contour lines over it, driven by two
 * signals of the tool and by version counters on its results. OnToolChanged installs or removes
 * the colour source together with the colour mode. Render fetches the slice set and has the mesh
 * renderer recolour when the slices' version has moved, while RenderOverlay replays a display list
 * that it records again when the features' version has moved. The colour mode read at construction
 * is what both deactivation and the destructor put back.
 */
#include "libgui/renderers/analysis/SliceAnalysisToolRenderer.h"

#include "AnalysisTools/SliceAnalysisTool.h"
#include "Operators/MeshSliceAnalysis.h"
#include "SceneGraph/MeshSO.h"
#include "base/DebugAssert.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/renderers/ToolTargetMeshRenderer.h"
#include "libgui/renderers/analysis/SliceComponentColorSource.h"
#include "mesh/surface/GSurface.h"
#include "platform/GLApi.h"
#include "sg/Renderer.h"
#include "sys/Config.h"

namespace fc {

namespace {

const Wm4::Vector4f kTooSmallColor(0.87451f, 0.87451f, 0.164706f, 1.0f);
const Wm4::Vector4f kTooNarrowColor(0.87451f, 0.486275f, 0.0f, 1.0f);
constexpr float kContourWidth = 4.0f;

// Kinds other than the two get zero in all four channels, alpha included; RenderOverlay still
// appends their contours.
Wm4::Vector4f KindColor(int nKind)
{
    switch (nKind) {
    case xgm::MeshSliceAnalysis::TooSmall:
        return kTooSmallColor;
    case xgm::MeshSliceAnalysis::TooNarrow:
        return kTooNarrowColor;
    default:
        return Wm4::Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    }
}

}  // namespace

SliceAnalysisToolRenderer::SliceAnalysisToolRenderer() : ToolRenderer(nullptr) {}

SliceAnalysisToolRenderer::SliceAnalysisToolRenderer(const std::shared_ptr<SliceAnalysisTool>& pTool,
                                                     const std::shared_ptr<MeshSORenderer>& pMeshSORenderer)
    : ToolRenderer(pTool), m_pTool(pTool), m_pMeshSORenderer(pMeshSORenderer)
{
    // Read before OnToolChanged can run, since that sets the mode to 0: read later, the tool's own
    // mode would be saved and the earlier one lost.
    m_nSavedColorMode = static_cast<int>(Config::GetInstance()->GetMeshColorMode());
    if (m_pTool == nullptr) {
        return;
    }
    m_ChangeConnection = m_pTool->m_ChangedSignal.Connect([this] { OnToolChanged(); });
    // The tool's deactivation emits no change of its own.
    m_ActivationConnection = m_pTool->m_ActivationChangedSignal.Connect([this](std::shared_ptr<Tool>) { OnToolChanged(); });
    // A tool that is already active may send no further signal, so its state is applied here
    // directly.
    if (m_pTool->IsActive()) {
        OnToolChanged();
    }
}

SliceAnalysisToolRenderer::~SliceAnalysisToolRenderer()
{
    // Both callbacks capture this, so they are cut before anything else is undone and cannot reach
    // a half-destroyed renderer.
    m_ChangeConnection = xgm::ScopedSignalConnection();
    m_ActivationConnection = xgm::ScopedSignalConnection();
    // A renderer dropped while its colouring is installed gives the view back.
    if (m_bSourceInstalled) {
        Config::GetInstance()->SetMeshColorMode(static_cast<uint32_t>(m_nSavedColorMode));
        if (m_pMeshSORenderer != nullptr) {
            m_pMeshSORenderer->ClearColorSource();
            m_pMeshSORenderer->OnColorModeChanged();
        }
    }
}

// A tool of another type fails the cast and gives null after the assertion. Without a mesh
// renderer for the target nothing is made either, so an instance created here holds both pointers
// non-null.
std::shared_ptr<ToolRenderer> SliceAnalysisToolRenderer::CreateForTool(
    const std::shared_ptr<Tool>& pTool, const std::shared_ptr<SceneRenderer>& pSceneRenderer)
{
    std::shared_ptr<SliceAnalysisTool> pSlice = std::dynamic_pointer_cast<SliceAnalysisTool>(pTool);
    fcASSERT_AS(pSlice != nullptr, "pTool");
    if (pSlice == nullptr) {
        return nullptr;
    }
    const std::shared_ptr<MeshSORenderer> pMeshSORen = FindTargetMeshRenderer(pSceneRenderer, pSlice->GetTarget());
    return pMeshSORen != nullptr ? std::make_shared<SliceAnalysisToolRenderer>(pSlice, pMeshSORen) : nullptr;
}

// Serves both signals, so it may run several times during one activation. Each active run installs
// a fresh source for the mesh the target has now; the saved mode is left as the constructor read
// it.
void SliceAnalysisToolRenderer::OnToolChanged()
{
    if (m_pTool == nullptr) {
        return;
    }
    Config* pConfig = Config::GetInstance();
    if (m_pTool->IsActive()) {
        pConfig->SetMeshColorMode(0);
        if (m_pMeshSORenderer != nullptr) {
            const std::shared_ptr<MeshSO> pTarget = m_pTool->GetTarget();
            const xgm::VFTriangleMesh* pMesh =
                pTarget != nullptr && pTarget->GetSurface() != nullptr ? pTarget->GetSurface()->GetMesh() : nullptr;
            m_pMeshSORenderer->SetColorSource(std::make_shared<SA_OverhangObjectSource>(pMesh, m_pTool));
        }
        m_bSourceInstalled = true;
    } else {
        // A second deactivation in a row must not write the old colour mode over one chosen since.
        if (!m_bSourceInstalled) {
            return;
        }
        pConfig->SetMeshColorMode(static_cast<uint32_t>(m_nSavedColorMode));
        if (m_pMeshSORenderer != nullptr) {
            m_pMeshSORenderer->ClearColorSource();
        }
        m_bSourceInstalled = false;
    }
    // Forgets which version was coloured, so that the next Render recolours for any nonzero
    // version, even one coloured before.
    m_nColoredSlicesVersion = 0;
    if (m_pMeshSORenderer != nullptr) {
        m_pMeshSORenderer->OnColorModeChanged();
    }
}

void SliceAnalysisToolRenderer::Render(Renderer* pRenderer)
{
    if (m_pTool == nullptr || m_pMeshSORenderer == nullptr) {
        return;
    }
    // The analysis runs before the faces are drawn, so that the first frame
    // already shows the components.
    const std::shared_ptr<xgm::MeshSliceAnalysis> pSlices = m_pTool->IsActive() ? m_pTool->GetSliceSet(true) : nullptr;
    // One recolour per version: with 2 coloured and 3 reported, the counter takes 3 and the
    // colours are refreshed; the next frame compares 3 with 3 and skips it.
    if (pSlices != nullptr && pSlices->GetSlicesVersion() != m_nColoredSlicesVersion) {
        m_nColoredSlicesVersion = pSlices->GetSlicesVersion();
        m_pMeshSORenderer->OnColorModeChanged();
    }
    if (pRenderer != nullptr) {
        const SORenderFlags flags;
        m_pMeshSORenderer->Render(pRenderer, &flags);
    }
}

void SliceAnalysisToolRenderer::RenderOverlay(Renderer* pRenderer)
{
    const std::shared_ptr<xgm::MeshSliceAnalysis> pSlices =
        m_pTool != nullptr ? m_pTool->GetSliceSet(m_pTool->IsActive()) : nullptr;
    if (pSlices == nullptr || pRenderer == nullptr) {
        return;
    }
    xgm::IGLApi& gl = xgm::GL();
    // OpenGL never hands out 0 as a list name, so 0 means not yet made. The list is made here and
    // not in the constructor because this call has the GL context current.
    if (m_nContourList == 0) {
        m_nContourList = gl.GenLists(1);
        m_nContourListVersion = 0;
    }
    if (pSlices->GetFeaturesVersion() != m_nContourListVersion) {
        m_ContourBuffer.Clear();
        m_ContourBuffer.m_fLineWidth = kContourWidth;
        for (const xgm::MeshSliceAnalysis::Feature& feature : pSlices->GetFeatures()) {
            m_ContourBuffer.m_CurrentColor = KindColor(feature.nKind);
            // A loop joins its last point to its first; a strip leaves an open contour open.
            xgm::GeometryBuffer::Polyline& line =
                feature.bClosed ? m_ContourBuffer.AppendLineLoop() : m_ContourBuffer.AppendLineStrip();
            line.vPoints = feature.Contour.GetVertices();
        }
        // GL_COMPILE records without drawing, so the CallList below does the drawing on recording
        // frames as well, once per frame.
        gl.NewList(m_nContourList, GL_COMPILE);
        pRenderer->DrawPrimitiveSet(m_ContourBuffer);
        gl.EndList();
        m_nContourListVersion = pSlices->GetFeaturesVersion();
        ++m_nRecordCount;
    }
    gl.CallList(m_nContourList);
}

void SliceAnalysisToolRenderer::RenderOnTop(Renderer*) {}

}  // namespace fc
