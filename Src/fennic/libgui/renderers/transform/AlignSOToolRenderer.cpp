/*
 * Draws the align tool in separate passes that share the tool and one list of mesh renderers.
 * Render shows the source meshes in place under the x-ray override and queues a small drawable;
 * when that is drawn later it calls back into RenderTransformed, which reads the alignment from
 * the tool at that moment and draws the same meshes under its matrix. RenderOverlay adds the two
 * frames and the grid, and RenderOnTop takes the scribble from the tool's UI. Each matrix,
 * attribute and shader push is popped in the method that made it, so the passes leave those stacks
 * as they found them.
 */
#include "libgui/renderers/transform/AlignSOToolRenderer.h"

#include "Core/MeshToolsAssert.h"
#include "EditTools/AlignSOTool.h"
#include "SceneGraph/SceneObject.h"
#include "geometry/XForm3.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/toolui/transform/AlignSOToolUI.h"
#include "platform/GLApi.h"
#include "sg/IDrawable.h"
#include "sg/Renderer.h"

namespace fc {

/// The deferred draw of the aligned preview; it holds the renderer weakly.
class AlignSO_TransformedObject : public IDrawable
{
public:
    explicit AlignSO_TransformedObject(std::weak_ptr<AlignSOToolRenderer> pRenderer) : m_pRenderer(std::move(pRenderer))
    {
    }
    void Draw(Renderer* pRenderer) override
    {
        // A draw that comes after the renderer is gone does nothing, and the locked pointer keeps
        // the renderer alive for the length of the call.
        if (const std::shared_ptr<AlignSOToolRenderer> p = m_pRenderer.lock()) {
            p->RenderTransformed(pRenderer);
        }
    }

private:
    // Weak because the renderer owns this object through m_pTransformedPreview; a shared pointer
    // back would close a cycle and neither would be freed.
    std::weak_ptr<AlignSOToolRenderer> m_pRenderer;
};

namespace {

/// The x-ray program's shader type.
constexpr int kXRayShaderType = 1;

// The matrix is multiplied on the right of the current one, so of several such calls the last acts
// on a vertex first.
void MultTranslation(xgm::IGLApi& gl, const Wm4::Vector3d& v)
{
    // OpenGL reads the 16 values column by column, which puts the translation in elements 12 to
    // 14.
    const GLdouble m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, v[0], v[1], v[2], 1};
    gl.MultMatrixd(m);
}

void Vertex(xgm::IGLApi& gl, const Wm4::Vector3f& p) { gl.Vertex3f(p[0], p[1], p[2]); }

}  // namespace

AlignSOToolRenderer::AlignSOToolRenderer() : ToolRenderer(nullptr) {}

AlignSOToolRenderer::AlignSOToolRenderer(const std::shared_ptr<AlignSOTool>& pTool,
                                         std::vector<std::shared_ptr<MeshSORenderer>> vRenderers)
    : ToolRenderer(pTool), m_pTool(pTool), m_vSourceRenderers(std::move(vRenderers))
{
}

AlignSOToolRenderer::~AlignSOToolRenderer() = default;

std::shared_ptr<ToolRenderer> AlignSOToolRenderer::CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                                 const std::shared_ptr<SceneRenderer>& pSceneRenderer)
{
    const std::shared_ptr<AlignSOTool> pAlign = std::dynamic_pointer_cast<AlignSOTool>(pTool);
    fcASSERT_AS(pAlign, "pTool");
    std::vector<std::shared_ptr<MeshSORenderer>> vRenderers;
    if (pAlign != nullptr && pSceneRenderer != nullptr) {
        for (const std::shared_ptr<SceneObject>& pObject : pAlign->GetSourceObjects()) {
            const std::shared_ptr<SORenderer> pSORen = pSceneRenderer->FindSORenderer(pObject);
            fcASSERT(pSORen);
            const auto pMeshSORen = std::dynamic_pointer_cast<MeshSORenderer>(pSORen);
            fcASSERT(pMeshSORen);
            // An object without a mesh renderer is left out, so the draw loops can use the entries
            // without a null check.
            if (pMeshSORen != nullptr) {
                vRenderers.push_back(pMeshSORen);
            }
        }
    }
    // A tool of another kind still gives a renderer here, not a null pointer; its m_pTool is null,
    // so Render and RenderOverlay return at once.
    return std::make_shared<AlignSOToolRenderer>(pAlign, std::move(vRenderers));
}

void AlignSOToolRenderer::Render(Renderer* pRenderer)
{
    if (m_pTool == nullptr || GetTool() == nullptr || pRenderer == nullptr) {
        return;
    }
    pRenderer->PushDefaultOverrideShader(kXRayShaderType);
    const SORenderFlags flags;
    for (const std::shared_ptr<MeshSORenderer>& pSORen : m_vSourceRenderers) {
        pSORen->Render(pRenderer, &flags);
    }
    // The override ends before the preview is queued, so it covers the ghosts alone.
    pRenderer->PopOverrideShader();
    // Made on first use because shared_from_this() needs a shared_ptr that already owns the
    // renderer, which a constructor does not have yet. Later frames queue the same object.
    if (m_pTransformedPreview == nullptr) {
        m_pTransformedPreview = std::make_shared<AlignSO_TransformedObject>(
            std::static_pointer_cast<AlignSOToolRenderer>(shared_from_this()));
    }
    pRenderer->QueueDeferredDraw(m_pTransformedPreview);
}

void AlignSOToolRenderer::RenderTransformed(Renderer* pRenderer)
{
    if (m_pTool == nullptr || GetTool() == nullptr) {
        return;
    }
    const xgm::XForm3d X = m_pTool->GetAlignmentTransform();
    xgm::IGLApi& gl = xgm::GL();
    gl.PushMatrix();
    // The calls build p -> R S (p - c) + c + t, written from the outermost step to the innermost.
    // With c = (1, 0, 0), t = (0, 2, 0), no rotation and scale 2, the point (2, 0, 0) becomes (1,
    // 0, 0), then (2, 0, 0), and ends at (3, 2, 0).
    MultTranslation(gl, X.GetCenter());
    MultTranslation(gl, X.GetTranslation());
    const Wm4::Matrix3d& R = X.GetRotation();
    GLdouble m[16];
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            // R(r, c) goes to the column-major place, so R(0, 1) lands in m[4]; the fourth row and
            // column stay those of the identity.
            m[4 * c + r] = (r < 3 && c < 3) ? R(r, c) : (r == c ? 1.0 : 0.0);
        }
    }
    gl.MultMatrixd(m);
    const Wm4::Vector3d& s = X.GetScale();
    gl.Scalef(static_cast<float>(s[0]), static_cast<float>(s[1]), static_cast<float>(s[2]));
    // Last in the code but first on the vertex: it brings the centre to the origin, so that scale
    // and rotation leave the centre itself in place.
    MultTranslation(gl, -X.GetCenter());
    // The objects are drawn under a matrix of this renderer's own: no culling by the view.
    SORenderFlags flags;
    flags.DrawOptions.bNoFrustumCulling = true;
    for (const std::shared_ptr<MeshSORenderer>& pSORen : m_vSourceRenderers) {
        pSORen->Render(pRenderer, &flags);
    }
    gl.PopMatrix();
}

void AlignSOToolRenderer::RenderOverlay(Renderer*)
{
    if (m_pTool == nullptr || GetTool() == nullptr) {
        return;
    }
    xgm::IGLApi& gl = xgm::GL();
    gl.PushAttrib(GL_ENABLE_BIT | GL_LINE_BIT);
    // DrawFrameAxes leaves lighting as it finds it, so it must be off before the calls below for
    // the plain line colours to show.
    gl.Disable(GL_LIGHTING);
    gl.LineWidth(1.0f);
    gl.Color3f(0.5f, 0.5f, 0.5f);
    const xgm::Frame3f target = m_pTool->GetTargetFrame();
    // The grid comes before the axes because DrawFrameAxes changes the current colour and does not
    // restore it; drawn after them, the grid would be blue instead of grey.
    DrawFrameGrid(target, 8, 0.1f);
    DrawFrameAxes(target, 0.2f);
    DrawFrameAxes(m_pTool->GetSourceFrame(), 0.2f);
    gl.PopAttrib();
}

void AlignSOToolRenderer::RenderOnTop(Renderer* pRenderer)
{
    const auto pUI = std::dynamic_pointer_cast<AlignSOToolUI>(GetToolUI());
    if (pUI == nullptr || pRenderer == nullptr || pUI->GetScribblePoints().empty()) {
        return;
    }
    const int nState = pUI->GetDragState();
    if (nState != AlignSOToolUI::SourceScribble && nState != AlignSOToolUI::TargetScribble) {
        return;
    }
    // The early returns all stand above this line, so the 2D overlay and the attribute push are
    // always closed again below.
    pRenderer->Begin2DOverlay(true);
    xgm::IGLApi& gl = xgm::GL();
    gl.PushAttrib(GL_ENABLE_BIT | GL_LINE_BIT);
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_LIGHTING);
    gl.LineWidth(3.0f);
    if (nState == AlignSOToolUI::SourceScribble) {
        gl.Color3f(0.83f, 0.07f, 0.07f);
    } else {
        gl.Color3f(0.03f, 0.03f, 0.78f);
    }
    gl.Begin(GL_LINE_STRIP);
    // The points are passed on unchanged and joined in their order; a single point gives no line.
    for (const Wm4::Vector2f& p : pUI->GetScribblePoints()) {
        gl.Vertex3f(p[0], p[1], 0.0f);
    }
    gl.End();
    gl.PopAttrib();
    pRenderer->End2DOverlay();
}

bool AlignSOToolRenderer::CanReuseLastFrame() { return false; }

void AlignSOToolRenderer::DrawFrameGrid(const xgm::Frame3f& frame, int nCells, float fCellSize)
{
    xgm::IGLApi& gl = xgm::GL();
    // Half the side, which centres the grid. With 8 cells of 0.1, h is 0.4 and c runs from -0.4 at
    // i = 0 through 0 at i = 4 to 0.4 at i = 8, hence the <= in the loop.
    const float h = static_cast<float>(nCells) * fCellSize / 2.0f;
    gl.Begin(GL_LINES);
    for (int i = 0; i <= nCells; ++i) {
        const float c = static_cast<float>(i) * fCellSize - h;
        Vertex(gl, frame.FromPlaneUV(Wm4::Vector2f(-h, c), 1));
        Vertex(gl, frame.FromPlaneUV(Wm4::Vector2f(h, c), 1));
        Vertex(gl, frame.FromPlaneUV(Wm4::Vector2f(c, -h), 1));
        Vertex(gl, frame.FromPlaneUV(Wm4::Vector2f(c, h), 1));
    }
    gl.End();
}

void AlignSOToolRenderer::DrawFrameAxes(const xgm::Frame3f& frame, float fLength)
{
    xgm::IGLApi& gl = xgm::GL();
    // Line width and enable flags are saved, the current colour is not: it is blue when this
    // returns, so callers must set their own colour again.
    gl.PushAttrib(GL_ENABLE_BIT | GL_LINE_BIT);
    gl.LineWidth(2.0f);
    const Wm4::Vector3f& o = frame.GetOrigin();
    gl.Begin(GL_LINES);
    const float vColors[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int a = 0; a < 3; ++a) {
        gl.Color3f(vColors[a][0], vColors[a][1], vColors[a][2]);
        Vertex(gl, o);
        Vertex(gl, o + frame.GetAxis(a) * fLength);
    }
    gl.End();
    gl.PopAttrib();
}

}  // namespace fc
