/*
 * Draws a tool's target mesh turned about a pivot, with the overhang shading worked out for the
 * turned pose. CreateForTool resolves a tool to the mesh renderer of its target, and Render then
 * reads the rotation afresh on each call and hands the drawing to that mesh renderer. The turn
 * lives in the GL matrix stack and the shading in a shader parameter, so the mesh itself is not
 * changed here, and both are put back before Render returns.
 */
#include "libgui/renderers/analysis/OrientationToolRenderer.h"

#include "AnalysisTools/OrientationTool.h"
#include "Core/ITransformable.h"
#include "SceneGraph/MeshSO.h"
#include "base/DebugAssert.h"
#include "geometry/XForm3.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "platform/GLApi.h"
#include "sg/Renderer.h"
#include "sg/Shader.h"
#include "sg/ShaderManager.h"

namespace fc {

namespace {

const char* const kSource = "Src/fennic/libgui/OrientationToolRenderer";
/// The "//OVERHANG" surface shader.
constexpr int kOverhangShaderType = 6;

/// A 3 x 3 matrix acting on column vectors as a column-major 4 x 4 GL matrix.
void ToGL(const Wm4::Matrix3f& R, GLfloat m[16])
{
    // GL reads the array column by column, so R(r, c) lands at m[4 * c + r]: R(2, 0) goes to m[2]
    // and R(0, 2) to m[8]. Swapping the two indices would pass the transpose, which for a rotation
    // is the opposite turn. The fourth row and column stay those of the identity.
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            m[4 * c + r] = (r < 3 && c < 3) ? R(r, c) : (r == c ? 1.0f : 0.0f);
        }
    }
}

}  // namespace

OrientationToolRenderer::OrientationToolRenderer() : ToolRenderer(nullptr) {}

OrientationToolRenderer::OrientationToolRenderer(const std::shared_ptr<OrientationTool>& pTool,
                                                 const std::shared_ptr<MeshSORenderer>& pTargetRenderer)
    : ToolRenderer(pTool), m_pTool(pTool), m_pTargetRenderer(pTargetRenderer)
{
}

OrientationToolRenderer::~OrientationToolRenderer() = default;

// Uses no member of the object it is called on, so a prototype without a tool can serve it.
std::shared_ptr<ToolRenderer> OrientationToolRenderer::CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                                     const std::shared_ptr<SceneRenderer>& pSceneRenderer)
{
    std::shared_ptr<OrientationTool> pOrientation = std::dynamic_pointer_cast<OrientationTool>(pTool);
    if (pOrientation == nullptr) {
        (lgASSERT)(kSource, __LINE__, "pTool");
        return nullptr;
    }
    const std::shared_ptr<MeshSO> pTarget = pOrientation->GetTargetObject();
    // A missing target or scene renderer ends up as a null here too, and is reported as "pSORen".
    const std::shared_ptr<SORenderer> pSORen =
        pTarget != nullptr && pSceneRenderer != nullptr ? pSceneRenderer->FindSORenderer(pTarget) : nullptr;
    if (pSORen == nullptr) {
        (lgASSERT)(kSource, __LINE__, "pSORen");
        return nullptr;
    }
    std::shared_ptr<MeshSORenderer> pMeshSORen = std::dynamic_pointer_cast<MeshSORenderer>(pSORen);
    if (pMeshSORen == nullptr) {
        (lgASSERT)(kSource, __LINE__, "pMeshSORen");
        return nullptr;
    }
    return std::make_shared<OrientationToolRenderer>(pOrientation, pMeshSORen);
}

void OrientationToolRenderer::Render(Renderer* pRenderer)
{
    if (pRenderer == nullptr || m_pTool == nullptr || m_pTargetRenderer == nullptr) {
        return;
    }
    // The tool's rotation and origin; a tool without the transform interface
    // answers through its transform record, which holds the same values.
    Wm4::Matrix3f M;
    Wm4::Vector3f c;
    if (auto* pTransformable = dynamic_cast<ITransformable*>(m_pTool.get())) {
        M = pTransformable->ITransformable_GetRotation();
        c = pTransformable->ITransformable_GetOrigin();
    } else {
        const xgm::XForm3f xform = m_pTool->GetCurrentTransform();
        M = xform.GetRotation();
        c = xform.GetCenter() + xform.GetTranslation();
    }
    // v = M^T (0, 1, 0): the world's up axis in the object's own coordinates.
    const float v[3] = {M(1, 0), M(1, 1), M(1, 2)};
    // Stays null without a shader manager or without this shader; the mesh is then still drawn
    // turned, only without the overhang shading.
    std::shared_ptr<Shader> pShader;
    if (pRenderer->GetShaderManager() != nullptr) {
        pShader = pRenderer->GetShaderManager()->FindDefaultShader(kOverhangShaderType);
    }
    if (pShader != nullptr) {
        pShader->SetFloatVectorParameter("world_up", v);
    }
    // The renderer pushes nothing when it has no such shader; the pop below
    // is paired with a push that happened, so it never drops another pass's
    // override.
    pRenderer->PushDefaultOverrideShader(kOverhangShaderType);

    xgm::IGLApi& gl = xgm::GL();
    gl.PushMatrix();
    // GL applies the last matrix to a vertex first, so a point p becomes M (p - c) + c and the
    // pivot c stays in place.
    gl.Translatef(c[0], c[1], c[2]);
    GLfloat m[16];
    ToGL(M, m);
    gl.MultMatrixf(m);
    gl.Translatef(-c[0], -c[1], -c[2]);
    SORenderFlags flags;
    m_pTargetRenderer->Render(pRenderer, &flags);
    // The overhang tool's renderer looks up the same default shader and sets no "world_up" of its
    // own, so a value left over from this pass would tilt its shading.
    if (pShader != nullptr) {
        const float vUp[3] = {0.0f, 1.0f, 0.0f};
        pShader->SetFloatVectorParameter("world_up", vUp);
    }
    m_bDrawn = false;
    if (pShader != nullptr) {
        pRenderer->PopOverrideShader();
    }
    gl.PopMatrix();
}

void OrientationToolRenderer::RenderOverlay(Renderer*) {}

void OrientationToolRenderer::RenderOnTop(Renderer*) {}

void OrientationToolRenderer::OnCameraChanged() { m_bDrawn = false; }

void OrientationToolRenderer::OnSettingsChanged() { m_bDrawn = false; }

bool OrientationToolRenderer::CanReuseLastFrame() { return m_bDrawn; }

}  // namespace fc
