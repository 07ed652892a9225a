/*
 * Draws a decal's frame with immediate-mode points and lines, reading origin, axes and radius from
 * the decal at each draw, so a moved or resized decal needs no notification. CloneFor lets one
 * instance act as the factory for renderers of other decals.
 */
#include "libgui/renderers/DecalSORenderer.h"

#include "SceneGraph/DecalSO.h"
#include "base/DebugAssert.h"
#include "platform/GLApi.h"

namespace fc {

using Wm4::Vector3f;

DecalSORenderer::DecalSORenderer(const std::shared_ptr<DecalSO>& pDecal) : SORenderer(pDecal), m_pDecalSO(pDecal) {}

DecalSORenderer::~DecalSORenderer() = default;

std::shared_ptr<SORenderer> DecalSORenderer::CloneFor(const std::shared_ptr<SceneObject>& pObject)
{
    const std::shared_ptr<DecalSO> pDecalSO = std::dynamic_pointer_cast<DecalSO>(pObject);
    lgASSERT(pDecalSO);
    // If execution goes on after a failed cast, the new renderer holds null and its Render draws
    // nothing.
    return std::make_shared<DecalSORenderer>(pDecalSO);
}

void DecalSORenderer::Render(Renderer*, const SORenderFlags*)
{
    if (m_pDecalSO == nullptr) {
        return;
    }
    xgm::IGLApi& gl = xgm::GL();
    gl.PushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_POINT_BIT);
    // With lighting off, the axis colours appear as given instead of shaded.
    gl.Disable(GL_LIGHTING);
    const xgm::Frame3f& frame = m_pDecalSO->GetFrame();
    const float s = m_pDecalSO->GetRadius();
    const Vector3f& vOrigin = frame.GetOrigin();

    gl.PointSize(10.0f);
    gl.Color3f(1.0f, 0.0f, 0.0f);
    gl.Begin(GL_POINTS);
    gl.Vertex3fv(vOrigin);
    gl.End();

    gl.LineWidth(2.0f);
    gl.Begin(GL_LINES);
    const float colors[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    for (int i = 0; i < 3; ++i) {
        gl.Color3fv(colors[i]);
        gl.Vertex3fv(vOrigin);
        // With origin (1, 0, 0), radius 2 and first axis (1, 0, 0), the red line runs to (3, 0,
        // 0).
        gl.Vertex3fv(vOrigin + s * frame.GetAxis(i));
    }
    gl.End();
    gl.PopAttrib();
}

}  // namespace fc
