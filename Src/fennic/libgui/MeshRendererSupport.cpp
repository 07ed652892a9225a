/*
 * Helpers for drawing meshes: picking and colouring the x-ray shader, finding the view to draw,
 * and caching draw calls in a display list.
 */
#include "libgui/MeshRendererSupport.h"

#include "SceneGraph/Camera.h"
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
    // Without a camera the view stays default-constructed.
    if (const std::shared_ptr<xgm::Camera>& pCamera = pRenderer->GetCamera()) {
        pCamera->GetWorldToScreenTransform(view);
    }
    if (!bPartialRedraw) {
        return view;
    }
    // Works on a copy, leaving the caller's accumulator untouched.
    xgm::ScreenBoundsAccumulator bounds = partial;
    const Wm4::AxisAlignedBox2f rect = bounds.GetScreenRect(false);
    xgm::ViewFrustum restricted;
    view.SetSubRect(rect.Min[0], rect.Min[1], rect.Max[0], rect.Max[1], restricted);
    return restricted;
}

// The caller owns both values. Clearing bValid makes the next call record again under the same
// list number; until then draw is not run, so changes to what it reads do not show.
void CallOrCompileList(uint32_t& nList, bool& bValid, const std::function<void()>& draw)
{
    xgm::IGLApi& gl = xgm::GL();
    if (!bValid) {
        if (nList == 0) {
            nList = gl.GenLists(1);
        }
        // GL_COMPILE records without drawing, so the CallList below is needed after compiling too.
        gl.NewList(nList, GL_COMPILE);
        draw();
        gl.EndList();
        bValid = true;
    }
    gl.CallList(nList);
}

}  // namespace meshrender
}  // namespace fc
