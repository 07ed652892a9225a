/*
 * Shades the faces of a mesh, or of the whole visible scene in the print context, against an
 * overhang angle, and lays region borders, a strut preview and a support graph over them. Render
 * changes renderer state around the mesh drawing: the override shader, its threshold and the
 * boundary edge setting. RenderOverlay works from what the tool and its UI hold at that moment and
 * stops early when the tool gives no tracker. Angles arrive in degrees and are compared as cosines
 * or sines, so no inverse trigonometry is needed.
 */
#include "libgui/renderers/analysis/OverhangToolRenderer.h"

#include <cmath>

#include "AnalysisTools/OverhangTool.h"
#include "Core/ToolManager.h"
#include "Operators/OverhangTracker.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "base/DebugAssert.h"
#include "fabrication/SupportPostGraph.h"
#include "geometry/GLDraw.h"
#include "geometry/GeometryBuffer.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/toolui/ToolUIHost.h"
#include "libgui/toolui/analysis/OverhangToolUI.h"
#include "mesh_processing/MeshGenerators.h"
#include "platform/GLApi.h"
#include "sg/Renderer.h"
#include "sg/Shader.h"
#include "sg/ShaderManager.h"

namespace fc {

namespace {

const char* const kSource = "Src/fennic/libgui/OverhangToolRenderer";
constexpr int kOverhangShaderType = 6;
constexpr float kPi = 3.14159265358979f;

// cos(90° - x) equals sin(x), so 30 degrees gives 0.5. StrutPreviewColor compares this with the
// vertical part of a unit vector, which is the sine of the strut's slope above the horizontal.
float SinOfDegrees(float fDegrees) { return std::cos(kPi / 2.0f - fDegrees * kPi / 180.0f); }

}  // namespace

OverhangToolRenderer::OverhangToolRenderer(const std::shared_ptr<OverhangTool>& pTool,
                                           const std::shared_ptr<MeshSORenderer>& pMeshRenderer,
                                           const std::shared_ptr<SceneRenderer>& pSceneRenderer)
    : ToolRenderer(pTool), m_pTool(pTool), m_pMeshSORenderer(pMeshRenderer), m_pSceneRenderer(pSceneRenderer)
{
}

OverhangToolRenderer::~OverhangToolRenderer() = default;

// Unlike the orientation tool's renderer, this one is created even when a lookup fails. Render and
// RenderOverlay therefore have to cope with an empty tool, and Render with an empty mesh renderer
// as well.
std::shared_ptr<ToolRenderer> OverhangToolRenderer::CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                                  const std::shared_ptr<SceneRenderer>& pSceneRenderer)
{
    std::shared_ptr<OverhangTool> pOverhang = std::dynamic_pointer_cast<OverhangTool>(pTool);
    if (pOverhang == nullptr) {
        (lgASSERT)(kSource, __LINE__, "pTool");
    }
    std::shared_ptr<SORenderer> pSORen =
        pOverhang != nullptr && pSceneRenderer != nullptr && pOverhang->GetTarget() != nullptr
            ? pSceneRenderer->FindSORenderer(pOverhang->GetTarget())
            : nullptr;
    if (pSORen == nullptr) {
        (lgASSERT)(kSource, __LINE__, "pSORen");
    }
    std::shared_ptr<MeshSORenderer> pMeshSORen = std::dynamic_pointer_cast<MeshSORenderer>(pSORen);
    if (pMeshSORen == nullptr) {
        (lgASSERT)(kSource, __LINE__, "pMeshSORen");
    }
    return std::make_shared<OverhangToolRenderer>(pOverhang, pMeshSORen, pSceneRenderer);
}

// The threshold falls as the angle grows: 0 degrees gives 1, 60 degrees gives 0.5 and 90 degrees
// gives 0.
float OverhangToolRenderer::OverhangThreshold(float fAngleDegrees) { return std::cos(fAngleDegrees * kPi / 180.0f); }

// The order of the tests decides the colour: Shift wins over any slope, and red is tested before
// yellow. With an overhang angle of 30 and a strut angle of 60 the limits are 0.5 and about 0.87.
// A strut from (0, 0, 0) to (1, 1, 0) has e of about 0.71 and comes out yellow, while one to (2,
// 1, 0) has about 0.45 and comes out red.
Wm4::Vector4f OverhangToolRenderer::StrutPreviewColor(const Wm4::Vector3f& a, const Wm4::Vector3f& b,
                                                      float fOverhangAngle, float fStrutAngle, bool bShift)
{
    if (bShift) {
        return Wm4::Vector4f(0.0f, 0.0f, 1.0f, 0.8f);
    }
    // Sorting the ends by height keeps e from going negative, so the colour does not depend on the
    // direction in which the strut was dragged.
    const Wm4::Vector3f& vTop = a[1] >= b[1] ? a : b;
    const Wm4::Vector3f& vBottom = a[1] >= b[1] ? b : a;
    Wm4::Vector3f d = vTop - vBottom;
    d.Normalize();
    const float e = d[1];
    if (e < SinOfDegrees(fOverhangAngle)) {
        return Wm4::Vector4f(1.0f, 0.0f, 0.0f, 0.8f);
    }
    if (e < SinOfDegrees(fStrutAngle)) {
        return Wm4::Vector4f(0.8f, 0.8f, 0.0f, 0.8f);
    }
    return Wm4::Vector4f(0.2f, 0.9f, 0.2f, 0.8f);
}

bool OverhangToolRenderer::HidesSceneObjects() { return ToolUIHost::IsPrintContextCurrent(); }

void OverhangToolRenderer::Render(Renderer* pRenderer)
{
    if (pRenderer == nullptr || m_pTool == nullptr) {
        return;
    }
    const float t = OverhangThreshold(m_pTool->GetOverhangAngleTolerance());
    // Without shaders the meshes are still drawn, only with no override and no threshold.
    const bool bShaders = pRenderer->AreShadersEnabled() && pRenderer->GetShaderManager() != nullptr;
    if (bShaders) {
        pRenderer->PushDefaultOverrideShader(kOverhangShaderType);
        if (const std::shared_ptr<Shader> pShader =
                pRenderer->GetShaderManager()->FindDefaultShader(kOverhangShaderType)) {
            pShader->SetFloatVectorParameter("overhang_angle_thresh", &t);
        }
    }
    // The boundary edge setting belongs to the renderer and outlives this pass, so the caller's
    // value is kept here and put back once the meshes are drawn.
    const bool bBoundaries = pRenderer->GetShowBoundaryEdges();
    pRenderer->SetShowBoundaryEdges(false);
    pRenderer->MarkStateChanged();
    // Held weakly, so this renderer does not keep the scene renderer alive. Once it is gone the
    // lock gives null and only the target is drawn, even in the print context.
    const std::shared_ptr<SceneRenderer> pSceneRenderer = m_pSceneRenderer.lock();
    const std::shared_ptr<MeshSO> pTarget = m_pTool->GetTarget();
    const std::shared_ptr<Scene> pScene = m_pTool->GetToolManager() != nullptr
                                              ? m_pTool->GetToolManager()->GetScene()
                                              : nullptr;
    // HidesSceneObjects gives the same answer to the caller, so in the print context this loop has
    // to cover the other objects too, not just the tool's target.
    if (HidesSceneObjects() && pSceneRenderer != nullptr && pScene != nullptr) {
        for (const std::shared_ptr<SceneObject>& pObject : pScene->GetObjects()) {
            if (pObject == nullptr || !pObject->IsVisible()) {
                continue;
            }
            if (const std::shared_ptr<SORenderer> pSORen = pSceneRenderer->FindSORenderer(pObject)) {
                SORenderFlags flags;
                flags.bScenePass = true;
                flags.bSelected = pScene->IsSelected(pObject);
                pSORen->Render(pRenderer, &flags);
            }
        }
    } else if (m_pMeshSORenderer != nullptr) {
        SORenderFlags flags;
        m_pMeshSORenderer->Render(pRenderer, &flags);
    }
    pRenderer->SetShowBoundaryEdges(bBoundaries);
    pRenderer->MarkStateChanged();
    if (bShaders) {
        pRenderer->PopOverrideShader();
    }
}

void OverhangToolRenderer::RenderOverlay(Renderer* pRenderer)
{
    if (pRenderer == nullptr || m_pTool == nullptr) {
        return;
    }
    // Without a tracker the strut preview and the support graph are skipped as well, not only the
    // region loops.
    const std::shared_ptr<xgm::OverhangTracker> pTracker = m_pTool->GetOverhangTracker();
    if (pTracker == nullptr) {
        return;
    }
    xgm::GeometryBuffer buffer;
    buffer.m_CurrentColor = Wm4::Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    buffer.m_fLineWidth = 4.0f;
    pTracker->DrawRegionLoops(&buffer);
    pRenderer->DrawPrimitiveSet(buffer);
    DrawStrutPreview(pRenderer);
    if (m_bShowSupportGraph) {
        DrawSupportGraph();
    }
}

void OverhangToolRenderer::DrawStrutPreview(Renderer* pRenderer)
{
    // The preview's end points and switches live in the tool UI; with no UI, or one of another
    // type, there is nothing to preview.
    const std::shared_ptr<OverhangToolUI> pUI = std::dynamic_pointer_cast<OverhangToolUI>(GetToolUI());
    if (pUI == nullptr || !pUI->m_bShowStrutPreview) {
        return;
    }
    xgm::IGLApi& gl = xgm::GL();
    gl.PushAttrib(GL_ENABLE_BIT);
    gl.Disable(GL_LIGHTING);
    const Wm4::Vector3f& a = pUI->m_vStrutStart;
    const Wm4::Vector3f& b = pUI->m_vStrutEnd;
    const Wm4::Vector3f vTop = a[1] >= b[1] ? a : b;
    const Wm4::Vector3f vBottom = a[1] >= b[1] ? b : a;
    const std::shared_ptr<ToolManager> pManager = m_pTool->GetToolManager();
    // Turns the tool's post size from world units into scene units; without a tool manager the
    // size is used unscaled.
    const float s = pManager != nullptr ? static_cast<float>(pManager->GetWorldToSceneScale()) : 1.0f;
    // The mesh is a member that is refilled for each preview, so the last strut must be cleared
    // out before the tube is generated into it.
    m_PreviewMesh.Clear(false);
    xgm::GeneralizedCylinderGenerator tube;
    Wm4::Vector4f color;
    float q = 0.0f;
    if (pUI->m_bHorizontalStrut) {
        // Half the post top size is the radius, and a horizontal strut takes three quarters of it.
        // A size of 4 at scale 0.5 gives 0.75 here and 1 in the other branch. The slope colours
        // are not used for a horizontal strut.
        q = m_pTool->GetPostTopSize() * 0.75f * 0.5f * s;
        tube.m_nSlices = 8;
        color = Wm4::Vector4f(0.2f, 0.9f, 0.9f, 0.8f);
    } else {
        q = m_pTool->GetPostTopSize() * 0.5f * s;
        color = StrutPreviewColor(vTop, vBottom, m_pTool->GetOverhangAngleTolerance(), m_pTool->GetMaxDraftAngle(),
                                  pUI->m_bShiftDown);
    }
    // Both sections share the X and -Z axes, so the end rings lie flat in the horizontal plane
    // whatever the strut's slope.
    for (const Wm4::Vector3f& p : {vTop, vBottom}) {
        xgm::GeneralizedCylinderGenerator::Section section;
        section.fRadius = q;
        section.vOrigin = p;
        section.vAxisA = Wm4::Vector3f(1.0f, 0.0f, 0.0f);
        section.vAxisB = Wm4::Vector3f(0.0f, 0.0f, -1.0f);
        tube.m_vSections.push_back(section);
    }
    tube.Generate(m_PreviewMesh);
    pRenderer->DrawMesh(&m_PreviewMesh, color, nullptr, false, nullptr);
    gl.PopAttrib();
}

void OverhangToolRenderer::DrawSupportGraph() const
{
    const std::shared_ptr<xgm::SupportPostGraph> pGraph = m_pTool->GetTracker()->GetSupportGraph();
    if (pGraph == nullptr) {
        return;
    }
    xgm::IGLApi& gl = xgm::GL();
    // Saves the point size, line width and current colour changed below, so that later drawing
    // does not inherit them.
    gl.PushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_POINT_BIT | GL_CURRENT_BIT);
    gl.PointSize(10.0f);
    for (const xgm::SupportPostGraph::Node& node : pGraph->Nodes) {
        float r = 0.025f;
        // The first matching flag sets the colour, so a node that is both tip and ground is drawn
        // red. Nodes with none of the three flags are cyan and smaller.
        if (node.bIsTip) {
            gl.Color3f(1.0f, 0.0f, 0.0f);
        } else if (node.bIsGround) {
            gl.Color3f(0.0f, 1.0f, 0.0f);
        } else if (node.bIsObject) {
            gl.Color3f(0.0f, 0.0f, 1.0f);
        } else {
            gl.Color3f(0.0f, 1.0f, 1.0f);
            r = 0.015f;
        }
        xgm::DrawSphereAt(node.vPosition, r, 8, 8);
    }
    gl.LineWidth(3.0f);
    gl.Color3f(1.0f, 0.0f, 1.0f);
    // GL_LINES takes vertices in pairs, so each edge must add exactly two; a skipped end would
    // shift the pairing of all later edges.
    gl.Begin(GL_LINES);
    for (const xgm::SupportPostGraph::Edge& edge : pGraph->vEdges) {
        gl.Vertex3fv(&edge.hFrom->vPosition[0]);
        gl.Vertex3fv(&edge.hTo->vPosition[0]);
    }
    gl.End();
    gl.PopAttrib();
}

}  // namespace fc
