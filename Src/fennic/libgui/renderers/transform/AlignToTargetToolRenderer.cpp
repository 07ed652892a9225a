/*
 * Draws the edited object twice in the 3D pass with one mesh renderer: first under a GL matrix
 * built from the tool's current transform, then in place as a ghost through the x-ray override.
 * The overlay pass asks the tool for the transform again and maps the object's frame with it on
 * the CPU, so the moved axes and the moved mesh follow the same source. Render changes shared
 * state of the view and of the x-ray shader around the ghost, which makes the order of its steps
 * matter.
 */
#include "libgui/renderers/transform/AlignToTargetToolRenderer.h"

#include "Core/MeshToolsAssert.h"
#include "EditTools/AlignToTargetTool.h"
#include "SceneGraph/MeshSO.h"
#include "geometry/Frame3.h"
#include "geometry/XForm3.h"
#include "libgui/renderers/transform/AlignSOToolRenderer.h"
#include "libgui/renderers/MeshRendererSupport.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "platform/GLApi.h"
#include "sg/Renderer.h"
#include "sg/Shader.h"

namespace fc {

namespace {

void MultTranslation(xgm::IGLApi& gl, const Wm4::Vector3d& v)
{
    // Column-major, so the translation sits in elements 12 to 14.
    const GLdouble m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, v[0], v[1], v[2], 1};
    gl.MultMatrixd(m);
}

/// p -> R S (p - c) + c + t, the transform's action with the translation after.
void MultTransform(xgm::IGLApi& gl, const xgm::XForm3d& X)
{
    // OpenGL applies the last multiplied matrix to the vertex first, so these lines read from the
    // outermost step inwards. With c = (1, 0, 0), t = (0, 0, 5) and a quarter turn about Z, the
    // point (2, 0, 0) becomes (1, 0, 0), turns to (0, 1, 0) and ends at (1, 1, 5).
    MultTranslation(gl, X.GetCenter());
    MultTranslation(gl, X.GetTranslation());
    const Wm4::Matrix3d& R = X.GetRotation();
    GLdouble m[16];
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            // The 3 x 3 rotation is widened to 4 x 4 with identity values in the last row and
            // column; the index 4 * c + r stores it by columns.
            m[4 * c + r] = (r < 3 && c < 3) ? R(r, c) : (r == c ? 1.0 : 0.0);
        }
    }
    gl.MultMatrixd(m);
    const Wm4::Vector3d& s = X.GetScale();
    gl.Scalef(static_cast<float>(s[0]), static_cast<float>(s[1]), static_cast<float>(s[2]));
    MultTranslation(gl, -X.GetCenter());
}

// The transform works in double and the frames in float, so values pass through this pair of
// helpers on the way in and out.
Wm4::Vector3f ToFloat(const Wm4::Vector3d& v)
{
    return Wm4::Vector3f(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]));
}

Wm4::Vector3d ToDouble(const Wm4::Vector3f& v) { return Wm4::Vector3d(v[0], v[1], v[2]); }

}  // namespace

const float AlignToTargetToolRenderer::GhostColor[4] = {0.058824f, 0.52549f, 0.082353f, 0.2f};

AlignToTargetToolRenderer::AlignToTargetToolRenderer() : ToolRenderer(nullptr) {}

AlignToTargetToolRenderer::AlignToTargetToolRenderer(const std::shared_ptr<AlignToTargetTool>& pTool,
                                                     std::shared_ptr<MeshSORenderer> pTargetRenderer)
    : ToolRenderer(pTool), m_pTool(pTool), m_pTargetRenderer(std::move(pTargetRenderer))
{
}

AlignToTargetToolRenderer::~AlignToTargetToolRenderer() = default;

std::shared_ptr<ToolRenderer> AlignToTargetToolRenderer::CreateForTool(
    const std::shared_ptr<Tool>& pTool, const std::shared_ptr<SceneRenderer>& pSceneRenderer)
{
    const auto pAlign = std::dynamic_pointer_cast<AlignToTargetTool>(pTool);
    fcASSERT_AS(pAlign, "pTool");
    std::shared_ptr<MeshSORenderer> pTargetRenderer;
    // A missing renderer and one of another kind both end as null here without a report.
    if (pAlign != nullptr && pSceneRenderer != nullptr && pAlign->GetTargetSO() != nullptr) {
        pTargetRenderer = std::dynamic_pointer_cast<MeshSORenderer>(pSceneRenderer->FindSORenderer(pAlign->GetTargetSO()));
    }
    // The result is never null: with another kind of tool it holds a null m_pTool, and both draw
    // methods return early.
    return std::make_shared<AlignToTargetToolRenderer>(pAlign, pTargetRenderer);
}

void AlignToTargetToolRenderer::Render(Renderer* pRenderer)
{
    if (m_pTool == nullptr || GetTool() == nullptr || m_pTargetRenderer == nullptr || pRenderer == nullptr) {
        return;
    }
    // 1. The object where the alignment puts it.
    const xgm::XForm3d X = m_pTool->GetCurrentTransform();
    xgm::IGLApi& gl = xgm::GL();
    // The matrix applies to the moved copy only; it is popped before the ghost, which must stay at
    // the old place.
    gl.PushMatrix();
    MultTransform(gl, X);
    SORenderFlags moved;
    // Drawn under a matrix of this renderer's own: no culling by the view.
    moved.DrawOptions.bNoFrustumCulling = true;
    m_pTargetRenderer->Render(pRenderer, &moved);
    gl.PopMatrix();

    // 2.-4. The ghost at the old place, green through the x-ray program.
    pRenderer->PushDefaultOverrideShader(meshrender::XRayShaderType);
    const std::shared_ptr<Shader> pXRay = meshrender::DefaultXRayShader(pRenderer);
    int nDepthTest = 0;
    // The shader may be missing; the ghost is then still drawn, just without the colour and depth
    // settings.
    if (pXRay != nullptr) {
        // The old value has to be read before the next line overwrites it, as it is put back after
        // the ghost.
        pXRay->GetIntParameter("xray_enable_depthtest", nDepthTest);
        pXRay->SetIntParameter("xray_enable_depthtest", 1);
        pXRay->SetIntParameter("xray_override_enable", 1);
        pXRay->SetFloatVectorParameter("xray_override_color", GhostColor);
    }
    // The flag is remembered so that wireframe is switched on again only if it was on before; the
    // ghost itself is drawn without it.
    const bool bWireframe = pRenderer->m_bDrawWireframe;
    if (bWireframe) {
        pRenderer->SetWireframeEnabled(false);
    }
    const SORenderFlags ghost;
    m_pTargetRenderer->Render(pRenderer, &ghost);

    // 5. Everything back as it was.
    if (pXRay != nullptr) {
        // The depth test returns to the value read above, while the colour override is set to a
        // fixed 0.
        pXRay->SetIntParameter("xray_enable_depthtest", nDepthTest);
        pXRay->SetIntParameter("xray_override_enable", 0);
    }
    if (bWireframe) {
        pRenderer->SetWireframeEnabled(true);
    }
    pRenderer->PopOverrideShader();
}

void AlignToTargetToolRenderer::RenderOverlay(Renderer*)
{
    // The frame is read from the target object, so that must exist; the mesh renderer is not
    // needed here, and the axes do not depend on it.
    if (m_pTool == nullptr || GetTool() == nullptr || m_pTool->GetTargetSO() == nullptr) {
        return;
    }
    xgm::IGLApi& gl = xgm::GL();
    gl.PushAttrib(GL_ENABLE_BIT | GL_LINE_BIT);
    // DrawFrameAxes sets its own colours and line width but not lighting, which therefore has to
    // be switched off here.
    gl.Disable(GL_LIGHTING);
    gl.LineWidth(1.0f);
    gl.Color3f(0.5f, 0.5f, 0.5f);
    const xgm::XForm3d X = m_pTool->GetCurrentTransform();
    const xgm::Frame3f F = m_pTool->GetTargetSO()->GetFrame();
    Wm4::Vector3f vAxes[3];
    for (int a = 0; a < 3; ++a) {
        // Directions go through TransformNormal and the origin below through TransformPoint,
        // because a translation must shift the origin but not turn an axis.
        vAxes[a] = ToFloat(X.TransformNormal(ToDouble(F.GetAxis(a))));
    }
    const xgm::Frame3f moved(ToFloat(X.TransformPoint(ToDouble(F.GetOrigin()))), vAxes[0], vAxes[1], vAxes[2]);
    AlignSOToolRenderer::DrawFrameAxes(moved, 0.2f);
    AlignSOToolRenderer::DrawFrameAxes(F, 0.2f);
    gl.PopAttrib();
}

bool AlignToTargetToolRenderer::CanReuseLastFrame() { return false; }

}  // namespace fc
