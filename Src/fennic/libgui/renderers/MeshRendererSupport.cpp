/*
 * Changes renderer state for one object's draw and puts it back, narrows the camera's view to a
 * redraw rectangle and compiles display lists on demand. An ObjectDrawState lives as long as one
 * Render call: the constructor saves the main colour, PushXRay adds at most one override shader,
 * and the destructor pops it again. The list helper works on a name and a flag that the caller
 * owns, so a caller asks for a recompile by clearing its flag.
 */
#include "libgui/renderers/MeshRendererSupport.h"

#include "SceneGraph/Camera.h"
#include "mesh/core/VFTriangleMesh.h"
#include "platform/GLApi.h"
#include "sg/Renderer.h"
#include "sg/Shader.h"
#include "sg/ShaderManager.h"

namespace fc {
namespace meshrender {

std::shared_ptr<Shader> DefaultXRayShader(Renderer* pRenderer)
{
    const std::shared_ptr<ShaderManager>& pManager = pRenderer->GetShaderManager();
    return pManager ? pManager->FindDefaultShader(XRayShaderType) : nullptr;
}

void SetXRayOverrideColor(Shader& shader, float r, float g, float b, float a)
{
    const float color[4] = {r, g, b, a};
    shader.SetIntParameter("xray_override_enable", 1);
    shader.SetFloatVectorParameter("xray_override_color", color);
}

xgm::ViewFrustum CurrentView(Renderer* pRenderer, bool bPartialRedraw, const xgm::ScreenBoundsAccumulator& partial)
{
    xgm::ViewFrustum view;
    if (const std::shared_ptr<xgm::Camera>& pCamera = pRenderer->GetCamera()) {
        pCamera->GetWorldToScreenTransform(view);
    }
    if (!bPartialRedraw) {
        return view;
    }
    xgm::ScreenBoundsAccumulator bounds = partial;
    const Wm4::AxisAlignedBox2f rect = bounds.GetScreenRect(false);
    xgm::ViewFrustum restricted;
    view.SetSubRect(rect.Min[0], rect.Min[1], rect.Max[0], rect.Max[1], restricted);
    return restricted;
}

void CallOrCompileList(uint32_t& nList, bool& bValid, const std::function<void()>& draw)
{
    xgm::IGLApi& gl = xgm::GL();
    if (!bValid) {
        // The name is generated once; later compiles replace the contents of the same list.
        if (nList == 0) {
            nList = gl.GenLists(1);
        }
        // GL_COMPILE records without drawing, so the call below is also what shows the result in
        // the frame that compiles it.
        gl.NewList(nList, GL_COMPILE);
        draw();
        gl.EndList();
        bValid = true;
    }
    gl.CallList(nList);
}

bool HasOverlayEdges(const xgm::VFTriangleMesh* pMesh)
{
    if (pMesh == nullptr) {
        return false;
    }
    // Stops at the first edge found, but a closed mesh costs a walk over all its edges, so the
    // answer is worth keeping between frames.
    for (auto it = pMesh->EdgesBegin(); it != pMesh->EdgesEnd(); ++it) {
        if (pMesh->IsBoundaryEdge(*it) || pMesh->IsNonManifold(*it)) {
            return true;
        }
    }
    return false;
}

ObjectDrawState::ObjectDrawState(Renderer* pRenderer, bool bScenePass, bool bSelected)
    : m_pRenderer(pRenderer), m_SavedColor(pRenderer->m_MainColor)
{
    if (bScenePass && !bSelected) {
        m_bRestoreLighting = true;
        if (pRenderer->m_bExternalLighting) {
            pRenderer->m_bExternalLighting = false;
            pRenderer->MarkStateChanged();
        }
    }
}

bool ObjectDrawState::PushXRay(bool bSelected, bool bTarget)
{
    std::shared_ptr<Shader> pXRay = DefaultXRayShader(m_pRenderer);
    // A second call in the same draw pushes nothing and returns true, which keeps the single pop
    // in the destructor balanced.
    if (pXRay == nullptr || m_bXRayPushed) {
        return m_bXRayPushed;
    }
    m_pRenderer->PushDefaultOverrideShader(XRayShaderType);
    if (bSelected) {
        SetXRayOverrideColor(*pXRay, 1.0f, 0.75f, 0.75f, 1.0f);
    } else if (bTarget) {
        SetXRayOverrideColor(*pXRay, 0.9f, 0.9f, 1.0f, 1.0f);
    }
    m_bXRayPushed = true;
    return true;
}

ObjectDrawState::~ObjectDrawState()
{
    if (m_bXRayPushed) {
        m_pRenderer->PopOverrideShader();
        // The override switch is a parameter of the program and not part of the push. Popping
        // alone would leave the tint on for the next ghost.
        if (std::shared_ptr<Shader> pXRay = DefaultXRayShader(m_pRenderer)) {
            pXRay->SetIntParameter("xray_override_enable", 0);
        }
    }
    m_pRenderer->SetMainColor(m_SavedColor);
    if (m_bRestoreLighting && !m_pRenderer->m_bExternalLighting) {
        m_pRenderer->m_bExternalLighting = true;
        m_pRenderer->MarkStateChanged();
    }
}

}  // namespace meshrender
}  // namespace fc
