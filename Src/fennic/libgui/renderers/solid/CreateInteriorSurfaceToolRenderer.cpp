/*
 * Draws the target and then the tool's surfaces by switching shared renderer state around the draw
 * calls and putting it back by hand. Render takes the surface map from the tool: a null map gives
 * the target its error look and ends the pass, otherwise each entry is drawn and the operator's
 * selected boundary decides which one is highlighted. RenderOverlay draws what the tool UI reports
 * as hovered, then hands over to DrawBoundaryLoops. The tool is held weakly, so each pass locks it
 * for its own duration and draws nothing once it is gone.
 */
#include "libgui/renderers/solid/CreateInteriorSurfaceToolRenderer.h"

#include <vector>

#include "Core/MeshToolsAssert.h"
#include "CreationTools/CreateInteriorSurfaceTool.h"
#include "SceneGraph/MeshSO.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/toolui/solid/CreateInteriorSurfaceToolUI.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "platform/GLApi.h"
#include "sg/MeshDrawOptions.h"
#include "sg/Renderer.h"
#include "sg/Shader.h"
#include "sg/ShaderManager.h"

namespace fc {

namespace {

// The x-ray program among the shader manager's default programs.
constexpr int kXRayShaderType = 1;
// Applies only when there is a result to see through the target; the error look keeps the shader's
// own value.
constexpr float kTargetMinTransparency = 0.3f;

// The colour the renderer gives a colour mode: 1 and 2 the selection colour,
// 3 the error colour, any other the main colour.
Wm4::Vector4f ModeColor(const Renderer& renderer, int nColorMode)
{
    if (nColorMode == 1 || nColorMode == 2) {
        return renderer.m_SelectionColor;
    }
    return nColorMode == 3 ? renderer.m_ErrorColor : renderer.m_MainColor;
}

// Marks the state as changed only when the flag really flips, so saving, setting and restoring a
// value that was already right causes no state change. The two setters below follow the same
// pattern.
void SetWireframe(Renderer& renderer, bool bOn)
{
    if (renderer.m_bDrawWireframe != bOn) {
        renderer.m_bDrawWireframe = bOn;
        renderer.MarkStateChanged();
    }
}

void SetGroupColors(Renderer& renderer, bool bOn)
{
    if (renderer.m_bForceGroupColors != bOn) {
        renderer.m_bForceGroupColors = bOn;
        renderer.MarkStateChanged();
    }
}

void SetNoVertexColors(Renderer& renderer, bool bOn)
{
    if (renderer.m_bNoVertexColors != bOn) {
        renderer.m_bNoVertexColors = bOn;
        renderer.MarkStateChanged();
    }
}

}  // namespace

// The weak tool pointer stays empty here, so each pass finds no tool and returns.
CreateInteriorSurfaceToolRenderer::CreateInteriorSurfaceToolRenderer() : ToolRenderer(nullptr) {}

CreateInteriorSurfaceToolRenderer::CreateInteriorSurfaceToolRenderer(
    const std::shared_ptr<CreateInteriorSurfaceTool>& pTool, const std::shared_ptr<MeshSORenderer>& pTargetRenderer)
    : ToolRenderer(pTool), m_pTool(pTool), m_pTargetRenderer(pTargetRenderer)
{
}

CreateInteriorSurfaceToolRenderer::~CreateInteriorSurfaceToolRenderer() = default;

std::shared_ptr<ToolRenderer> CreateInteriorSurfaceToolRenderer::CreateForTool(
    const std::shared_ptr<Tool>& pTool, const std::shared_ptr<SceneRenderer>& pSceneRenderer)
{
    const auto pInterior = std::dynamic_pointer_cast<CreateInteriorSurfaceTool>(pTool);
    // The assertion only reports; the test after it is what stops the call. A null scene renderer
    // also gives no renderer, but without a report.
    fcASSERT_AS(pInterior != nullptr, "pTool");
    if (pInterior == nullptr || pSceneRenderer == nullptr) {
        return nullptr;
    }
    const std::shared_ptr<SORenderer> pSORen = pSceneRenderer->FindSORenderer(pInterior->GetTargetObject());
    fcASSERT_AS(pSORen != nullptr, "pSORen");
    // A null pSORen casts to null as well, so a target without a renderer is reported twice, as
    // pSORen and as pMeshSORen, and the single test below covers both cases.
    const auto pMeshSORen = std::dynamic_pointer_cast<MeshSORenderer>(pSORen);
    fcASSERT_AS(pMeshSORen != nullptr, "pMeshSORen");
    if (pMeshSORen == nullptr) {
        return nullptr;
    }
    return std::make_shared<CreateInteriorSurfaceToolRenderer>(pInterior, pMeshSORen);
}

void CreateInteriorSurfaceToolRenderer::DrawTargetXRay(Renderer* pRenderer, bool bHasResult)
{
    const std::shared_ptr<CreateInteriorSurfaceTool> pTool = m_pTool.lock();
    const std::shared_ptr<MeshSO> pTarget = pTool != nullptr ? pTool->GetTargetObject() : nullptr;
    if (pTarget == nullptr || pTarget->GetSurface() == nullptr) {
        return;
    }
    // Saved so that the target is drawn without wireframe whatever the user has set, and the
    // setting comes back at the end.
    const bool bWireframe = pRenderer->m_bDrawWireframe;
    SetWireframe(*pRenderer, false);
    // Must be matched by the PopOverrideShader below; a return added in between would leave the
    // x-ray shader in force for later drawing.
    pRenderer->PushDefaultOverrideShader(kXRayShaderType);
    const xgm::VFTriangleMesh* pMesh = pTarget->GetSurface()->GetMesh();
    if (!bHasResult) {
        // One constant colour: neither group nor vertex colours.
        MeshDrawOptions options;
        options.bNoGroupColors = true;
        options.bNoVertexColors = true;
        const int nMode = pRenderer->m_nColorMode;
        // The mode is set on the renderer and the matching colour is passed to DrawMesh, so the
        // two agree during the call. Both branches fetch their colour through ModeColor, and here
        // mode 3 yields the error colour.
        pRenderer->m_nColorMode = 3;
        pRenderer->DrawMesh(pMesh, ModeColor(*pRenderer, 3), nullptr, false, &options);
        pRenderer->m_nColorMode = nMode;
    } else {
        std::shared_ptr<Shader> pXRay;
        if (pRenderer->GetShaderManager() != nullptr) {
            pXRay = pRenderer->GetShaderManager()->FindDefaultShader(kXRayShaderType);
        }
        float fMinTransparency = 0.0f;
        // Reads the present value first, because the shader belongs to the shader manager and is
        // shared. bOK stays false when there is no shader or it lacks the parameter, and then
        // nothing is set or restored.
        const bool bOK = pXRay != nullptr && pXRay->GetFloatParameter("xray_min_transparency", fMinTransparency);
        // A missing shader is accepted silently; only a shader that was found but has no such
        // parameter is reported.
        fcASSERT_AS(bOK || pXRay == nullptr, "bOK");
        if (bOK) {
            pXRay->SetFloatParameter("xray_min_transparency", kTargetMinTransparency);
        }
        pRenderer->DrawMesh(pMesh, ModeColor(*pRenderer, 0), nullptr, false, nullptr);
        // Without this, everything drawn later with the same shader would keep the target's 0.3.
        if (bOK) {
            pXRay->SetFloatParameter("xray_min_transparency", fMinTransparency);
        }
    }
    // Undone in reverse order: first the shader, then the wireframe flag that was changed before
    // it.
    pRenderer->PopOverrideShader();
    SetWireframe(*pRenderer, bWireframe);
}

void CreateInteriorSurfaceToolRenderer::Render(Renderer* pRenderer)
{
    const std::shared_ptr<CreateInteriorSurfaceTool> pTool = m_pTool.lock();
    if (pRenderer == nullptr || pTool == nullptr) {
        return;
    }
    // The surfaces as the tool's update step left them: the pass computes nothing.
    const CreateInteriorSurfaceTool::SurfaceMap* pSurfaces = pTool->GetPreview();
    // Whether a map exists, not whether it has entries, selects the look: an empty map still draws
    // the target in the main colour, and the loop below then draws nothing.
    DrawTargetXRay(pRenderer, pSurfaces != nullptr);
    if (pSurfaces == nullptr) {
        return;
    }
    const auto pOperator = pTool->GetInteriorSurfaceOperator();
    // Without an operator this is a default key, so an entry is highlighted only if its key equals
    // that default.
    const CreateInteriorSurfaceTool::SurfaceKey current =
        pOperator != nullptr ? pOperator->GetSelectedBoundary() : CreateInteriorSurfaceTool::SurfaceKey();
    for (const auto& entry : *pSurfaces) {
        fcASSERT_AS(entry.first == entry.second.m_ID, "surf.first == surf.second.m_ID");
        const xgm::VFTriangleMesh* pMesh = entry.second.m_surface.GetMesh();
        // Saved for each entry and restored at the end of the same round, so one surface's
        // settings do not reach the next.
        const bool bGroupColors = pRenderer->m_bForceGroupColors;
        if (entry.first == current) {
            const bool bNoVertexColors = pRenderer->m_bNoVertexColors;
            // Group and vertex colours are both turned off so that the selection colour passed to
            // DrawMesh can show on the whole surface.
            SetGroupColors(*pRenderer, false);
            SetNoVertexColors(*pRenderer, true);
            const int nMode = pRenderer->m_nColorMode;
            pRenderer->m_nColorMode = 2;
            pRenderer->DrawMesh(pMesh, ModeColor(*pRenderer, 2), nullptr, false, nullptr);
            pRenderer->m_nColorMode = nMode;
            SetNoVertexColors(*pRenderer, bNoVertexColors);
        } else {
            SetGroupColors(*pRenderer, true);
            pRenderer->DrawMesh(pMesh, ModeColor(*pRenderer, 0), nullptr, false, nullptr);
        }
        // Serves both branches, which set the flag to opposite values.
        SetGroupColors(*pRenderer, bGroupColors);
    }
}

void CreateInteriorSurfaceToolRenderer::RenderOverlay(Renderer* pRenderer)
{
    const std::shared_ptr<CreateInteriorSurfaceTool> pTool = m_pTool.lock();
    const std::shared_ptr<MeshSO> pTarget = pTool != nullptr ? pTool->GetTargetObject() : nullptr;
    if (pRenderer == nullptr || pTarget == nullptr || pTarget->GetSurface() == nullptr) {
        return;
    }
    const xgm::VFTriangleMesh& mesh = *pTarget->GetSurface()->GetMesh();
    xgm::IGLApi& gl = xgm::GL();
    // Without the tool's UI there is nothing hovered: only the loops.
    if (const auto pUI = std::dynamic_pointer_cast<CreateInteriorSurfaceToolUI>(GetToolUI())) {
        // Stays -1 when the UI reports nothing hovered. The index and the pointer are both tested
        // before the region is used.
        int nRegion = -1;
        const std::vector<unsigned>* pRegion = pUI->GetHoveredRegion(nRegion);
        if (nRegion != -1 && pRegion != nullptr) {
            // Paired with DisableDrawSurfaceShader after PopAttrib, so it encloses the whole
            // immediate-mode block.
            pRenderer->EnableDrawSurfaceShader(nullptr);
            gl.PushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT);
            gl.Enable(GL_BLEND);
            gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            gl.Enable(GL_CULL_FACE);
            // With this blend function an alpha of 0.4 takes 40 percent of the orange and 60
            // percent of what is already there, so the surface stays visible under the mark.
            gl.Color4f(0.87451f, 0.486275f, 0.0f, 0.4f);
            gl.Begin(GL_TRIANGLES);
            for (unsigned tID : *pRegion) {
                // The region is a list of IDs kept by the UI, so an ID that is no triangle of this
                // mesh is skipped before its corners are looked up.
                if (!mesh.IsTriangle(tID)) {
                    continue;
                }
                const unsigned* v = mesh.GetTriangle(tID);
                for (int k = 0; k < 3; ++k) {
                    Wm4::Vector3f p, n;
                    mesh.GetVertex(v[k], p, &n);
                    // The normal has to come before its vertex, since OpenGL attaches the current
                    // normal when the vertex is issued.
                    gl.Normal3f(n[0], n[1], n[2]);
                    gl.Vertex3f(p[0], p[1], p[2]);
                }
            }
            gl.End();
            gl.PopAttrib();
            pRenderer->DisableDrawSurfaceShader();
        }
        int nBoundary = -1;
        const std::vector<unsigned>* pLoop = pUI->GetHoveredBoundary(nBoundary);
        if (nBoundary != -1 && pLoop != nullptr) {
            gl.PushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_LINE_BIT);
            gl.Disable(GL_LIGHTING);
            gl.LineWidth(5.0f);
            gl.Color4f(0.87451f, 0.486275f, 0.0f, 1.0f);
            // GL_LINE_LOOP joins the last vertex to the first, so the list need not repeat its
            // start: IDs 4, 7, 9 give the edges 4-7, 7-9 and 9-4.
            gl.Begin(GL_LINE_LOOP);
            for (unsigned vID : *pLoop) {
                Wm4::Vector3f p;
                mesh.GetVertex(vID, p);
                gl.Vertex3f(p[0], p[1], p[2]);
            }
            gl.End();
            gl.PopAttrib();
        }
    }
    DrawBoundaryLoops(pRenderer);
}

// Public and callable by itself, so it locks the tool and repeats the checks instead of relying on
// RenderOverlay.
void CreateInteriorSurfaceToolRenderer::DrawBoundaryLoops(Renderer*)
{
    const std::shared_ptr<CreateInteriorSurfaceTool> pTool = m_pTool.lock();
    const auto pOperator = pTool != nullptr ? pTool->GetInteriorSurfaceOperator() : nullptr;
    const std::shared_ptr<MeshSO> pTarget = pTool != nullptr ? pTool->GetTargetObject() : nullptr;
    if (pOperator == nullptr || pTarget == nullptr || pTarget->GetSurface() == nullptr) {
        return;
    }
    const xgm::VFTriangleMesh& mesh = *pTarget->GetSurface()->GetMesh();
    // Compared below with the position in GetBoundaries; a negative index matches no border, and
    // then no red points are drawn.
    const int nCurrent = pOperator->GetBoundaryIndex(pOperator->GetSelectedBoundary());
    xgm::IGLApi& gl = xgm::GL();
    gl.PushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_LINE_BIT | GL_POINT_BIT);
    gl.Disable(GL_LIGHTING);
    gl.LineWidth(3.0f);
    const auto& vBoundaries = pOperator->GetBoundaries();
    for (size_t i = 0; i < vBoundaries.size(); ++i) {
        const int nType = pOperator->GetSurfaceType(vBoundaries[i].m_boundaryID);
        if (nType == xgm::CreateInteriorSurface::SurfaceType_None) {
            gl.Color3f(0.08f, 0.08f, 0.08f);
        } else if (nType == xgm::CreateInteriorSurface::SurfaceType_Fill) {
            gl.Color3f(0.6f, 0.6588f, 0.9255f);
        } else {
            gl.Color3f(0.14f, 0.9f, 0.14f);
        }
        for (const std::vector<unsigned>& vLoop : vBoundaries[i].m_vLoops) {
            // Issues the loop's vertices and nothing else, so it must be called between Begin and
            // End. It is used for the outline and, on the current border, again for the points.
            auto vertices = [&] {
                for (unsigned vID : vLoop) {
                    Wm4::Vector3f p;
                    mesh.GetVertex(vID, p);
                    gl.Vertex3f(p[0], p[1], p[2]);
                }
            };
            gl.Begin(GL_LINE_LOOP);
            vertices();
            gl.End();
            if (static_cast<int>(i) == nCurrent) {
                gl.Color3f(0.83f, 0.07f, 0.07f);
                gl.PointSize(6.0f);
                gl.Begin(GL_POINTS);
                vertices();
                gl.End();
            }
        }
    }
    gl.PopAttrib();
}

void CreateInteriorSurfaceToolRenderer::RenderOnTop(Renderer*) {}

// No drawn frame is remembered here, so a camera or settings change has nothing to reset.
void CreateInteriorSurfaceToolRenderer::OnCameraChanged() {}

void CreateInteriorSurfaceToolRenderer::OnSettingsChanged() {}

bool CreateInteriorSurfaceToolRenderer::CanReuseLastFrame() { return false; }

}  // namespace fc
