/*
 * Previews a transform by changing the GL matrix around calls to the objects' own renderers.
 * CreateForTool gathers those renderers; Render then reads the tool's current transform on each
 * call, multiplies it onto the matrix stack, and draws the ordinary objects first and the
 * fixed-size ones after them. The matrix stack and the surface shader's "world_up" are shared with
 * other drawing, so Render has to put both back before it returns.
 */
#include "libgui/renderers/transform/TransformSOToolRenderer.h"

#include "Core/MeshToolsAssert.h"
#include "EditTools/TransformSOTool.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/TransformableSceneObject.h"
#include "geometry/XForm3.h"
#include "libgui/renderers/SORenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "platform/GLApi.h"
#include "sg/Renderer.h"
#include "sg/Shader.h"
#include "sg/ShaderManager.h"
#include "geometry/VectorUtil.h"
#include "wm4/Wm4AxisAlignedBox3.h"

namespace fc {

namespace {

/// The surface shader, whose "world_up" the preview turns.
constexpr int kSurfaceShaderType = 6;

// GL matrices are column-major, so the offset fills entries 12 to 14: v = (5, 0, 0) gives m[12] =
// 5.
void MultTranslation(xgm::IGLApi& gl, const Wm4::Vector3d& v)
{
    const GLdouble m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, v[0], v[1], v[2], 1};
    gl.MultMatrixd(m);
}

/// A 3 x 3 matrix acting on column vectors as a column-major 4 x 4 matrix.
template <class Real, class Out>
void ToGL(const Wm4::Matrix3<Real>& R, Out m[16])
{
    // Element (r, c) lands at 4 * c + r, so R(0, 2) goes to m[8]. The fourth row and column come
    // from the identity: m[15] is 1 and there is no translation.
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            m[4 * c + r] = (r < 3 && c < 3) ? static_cast<Out>(R(r, c)) : static_cast<Out>(r == c ? 1 : 0);
        }
    }
}

}  // namespace

TransformSOToolRenderer::TransformSOToolRenderer() : ToolRenderer(nullptr) {}

// The list must hold no null pointer, since Render calls through its entries unchecked;
// CreateForTool leaves nulls out.
TransformSOToolRenderer::TransformSOToolRenderer(const std::shared_ptr<TransformSOTool>& pTool,
                                                 std::vector<std::shared_ptr<SORenderer>> vRenderers)
    : ToolRenderer(pTool), m_pTool(pTool), m_vRenderers(std::move(vRenderers))
{
}

TransformSOToolRenderer::~TransformSOToolRenderer() = default;

std::shared_ptr<ToolRenderer> TransformSOToolRenderer::CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                                     const std::shared_ptr<SceneRenderer>& pSceneRenderer)
{
    std::shared_ptr<TransformSOTool> pTransformTool = std::dynamic_pointer_cast<TransformSOTool>(pTool);
    fcASSERT_AS(pTransformTool, "pTool");
    std::vector<std::shared_ptr<SORenderer>> vRenderers;
    if (pTransformTool != nullptr && pSceneRenderer != nullptr) {
        auto add = [&](const std::shared_ptr<SceneObject>& pObject) {
            std::shared_ptr<SORenderer> pSORen = pSceneRenderer->FindSORenderer(pObject);
            fcASSERT(pSORen);
            if (pSORen != nullptr) {
                vRenderers.push_back(pSORen);
            }
        };
        for (const std::shared_ptr<MeshSO>& pMesh : pTransformTool->GetMeshObjects()) {
            add(pMesh);
        }
        for (const std::shared_ptr<TransformableSceneObject>& pObject : pTransformTool->GetOtherObjects()) {
            add(pObject);
        }
    }
    // Made even when the cast failed: the renderer then has no tool and an empty list, and Render
    // returns at once.
    return std::make_shared<TransformSOToolRenderer>(pTransformTool, std::move(vRenderers));
}

void TransformSOToolRenderer::Render(Renderer* pRenderer)
{
    if (m_pTool == nullptr || GetTool() == nullptr) {
        return;
    }
    // This is a local object, so the references c, t and s taken from it stay valid until the end
    // of the call.
    const xgm::XForm3d xform = m_pTool->GetTransform();
    const Wm4::Vector3d& c = xform.GetCenter();
    const Wm4::Vector3d& t = xform.GetTranslation();
    const Wm4::Vector3d& s = xform.GetScale();
    const Wm4::Matrix3f F = m_pTool->ITransformable_GetFrameMode() == 1
                                ? m_pTool->ITransformable_GetBaseFrame().GetRotation()
                                : Wm4::Matrix3f::IDENTITY;

    std::shared_ptr<Shader> pShader;
    if (pRenderer != nullptr && pRenderer->GetShaderManager() != nullptr) {
        pShader = pRenderer->GetShaderManager()->FindDefaultShader(kSurfaceShaderType);
    }
    if (pShader != nullptr) {
        // The inverse carries world up back into the objects' untransformed space: for a pure turn
        // that takes Y to Z, u is (0, 0, -1). A scale can change the length, hence the Normalize.
        Wm4::Vector3d u = xform.GetInverse().TransformNormal(Wm4::Vector3d(0.0, 1.0, 0.0));
        u.Normalize();
        const float vUp[3] = {static_cast<float>(u[0]), static_cast<float>(u[1]), static_cast<float>(u[2])};
        pShader->SetFloatVectorParameter("world_up", vUp);
    }

    xgm::IGLApi& gl = xgm::GL();
    gl.PushMatrix();
    // GL multiplies on the right, so the call made last acts on a vertex first. With c = (1, 0,
    // 0), t = (0, 5, 0), scale 2 and no turn, the vertex (2, 0, 0) becomes (1, 0, 0), then (2, 0,
    // 0), then (2, 5, 0) and ends at (3, 5, 0). Reordering these calls changes the result.
    MultTranslation(gl, c);
    MultTranslation(gl, t);
    GLdouble mR[16];
    ToGL(xform.GetRotation(), mR);
    gl.MultMatrixd(mR);
    // F and its transpose enclose the scale so that s acts along the frame's axes; with the
    // identity the pair cancels out and s acts along the world's.
    GLfloat mF[16];
    ToGL(F, mF);
    gl.MultMatrixf(mF);
    gl.Scalef(static_cast<float>(s[0]), static_cast<float>(s[1]), static_cast<float>(s[2]));
    ToGL(F.Transpose(), mF);
    gl.MultMatrixf(mF);
    MultTranslation(gl, -c);

    SORenderFlags flags;
    bool bSecondPass = false;
    for (const std::shared_ptr<SORenderer>& pSORen : m_vRenderers) {
        // Put off to the second pass, where the extra scale is applied to one object at a time.
        if (pSORen->IsFixedSize()) {
            bSecondPass = true;
            continue;
        }
        pSORen->Render(pRenderer, &flags);
    }
    if (bSecondPass) {
        for (const std::shared_ptr<SORenderer>& pSORen : m_vRenderers) {
            std::shared_ptr<SceneObject> pObject = pSORen->GetSceneObject();
            if (!pSORen->IsFixedSize() || pObject == nullptr) {
                continue;
            }
            const Wm4::Vector3f b = xgm::BoxCenter(pObject->GetBounds(true));
            // Scaling about the box centre b leaves b where the group's transform puts it. With a
            // scale of 2 on all axes, a point 1 unit from b is first brought to 0.5, and the outer
            // matrix makes it 1 again.
            gl.PushMatrix();
            gl.Translatef(b[0], b[1], b[2]);
            // A zero scale would have no inverse: that axis is left unscaled.
            auto inverse = [](double f) { return f != 0.0 ? static_cast<float>(1.0 / f) : 1.0f; };
            gl.Scalef(inverse(s[0]), inverse(s[1]), inverse(s[2]));
            gl.Translatef(-b[0], -b[1], -b[2]);
            pSORen->Render(pRenderer, &flags);
            gl.PopMatrix();
        }
    }
    if (pShader != nullptr) {
        const float vUp[3] = {0.0f, 1.0f, 0.0f};
        pShader->SetFloatVectorParameter("world_up", vUp);
    }
    // Pairs with the push ahead of the first translation; the early return lies before that push,
    // so the stack depth is kept.
    gl.PopMatrix();
}

}  // namespace fc
