/*
 * Draws each object at the place a packer has found for it, and outlines the additional beds.
 * CreateForTool collects the mesh renderers in the order of the tool's objects, and Render uses a
 * placement's index to pick from that list. This only works while objects, renderers and
 * placements match one to one, so Render compares their counts first and otherwise draws the
 * meshes untransformed. Placements are applied through the GL matrix stack alone and leave the
 * objects as they are.
 */
#include "libgui/renderers/analysis/PrintBedLayoutToolRenderer.h"

#include <utility>

#include "AnalysisTools/PrintBedLayoutTool.h"
#include "Core/ToolManager.h"
#include "Operators/PrintBedOptimization.h"
#include "SceneGraph/MeshSO.h"
#include "base/DebugAssert.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "platform/GLApi.h"
#include "sg/Renderer.h"

namespace fc {

namespace {

const char* const kSource = "Src/fennic/libgui/PrintBedLayoutToolRenderer";

void Translate(xgm::IGLApi& gl, const Wm4::Vector3d& v)
{
    // The array is column-major, so the last four values are the fourth column, which holds the
    // shift.
    const GLdouble m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, v[0], v[1], v[2], 1};
    gl.MultMatrixd(m);
}

/// A 3 x 3 matrix acting on column vectors as a column-major 4 x 4 GL matrix.
void MultRotation(xgm::IGLApi& gl, const Wm4::Matrix3d& R)
{
    // R(r, c) goes to m[4 * c + r], so R(0, 2) lands at m[8]; the transposed order would turn the
    // object the other way.
    GLdouble m[16];
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            m[4 * c + r] = (r < 3 && c < 3) ? R(r, c) : (r == c ? 1.0 : 0.0);
        }
    }
    gl.MultMatrixd(m);
}

}  // namespace

PrintBedLayoutToolRenderer::PrintBedLayoutToolRenderer() : ToolRenderer(nullptr) {}

PrintBedLayoutToolRenderer::PrintBedLayoutToolRenderer(const std::shared_ptr<PrintBedLayoutTool>& pTool,
                                                       std::vector<std::shared_ptr<MeshSORenderer>> vMeshRenderers)
    : ToolRenderer(pTool), m_pTool(pTool), m_vMeshRenderers(std::move(vMeshRenderers))
{
}

PrintBedLayoutToolRenderer::~PrintBedLayoutToolRenderer() = default;

std::shared_ptr<ToolRenderer> PrintBedLayoutToolRenderer::CreateForTool(
    const std::shared_ptr<Tool>& pTool, const std::shared_ptr<SceneRenderer>& pSceneRenderer)
{
    std::shared_ptr<PrintBedLayoutTool> pLayout = std::dynamic_pointer_cast<PrintBedLayoutTool>(pTool);
    if (pLayout == nullptr) {
        (lgASSERT)(kSource, __LINE__, "pTool");
        return nullptr;
    }
    std::vector<std::shared_ptr<MeshSORenderer>> vRenderers;
    for (const std::shared_ptr<MeshSO>& pObject : pLayout->GetObjects()) {
        const std::shared_ptr<SORenderer> pSORen =
            pObject != nullptr && pSceneRenderer != nullptr ? pSceneRenderer->FindSORenderer(pObject) : nullptr;
        if (pSORen == nullptr) {
            (lgASSERT)(kSource, __LINE__, "pSORen");
            // Leaving an object out makes the renderer list shorter than the object list. Render
            // notices this by the counts and then draws the remaining objects at their own places.
            continue;
        }
        std::shared_ptr<MeshSORenderer> pMeshSORen = std::dynamic_pointer_cast<MeshSORenderer>(pSORen);
        if (pMeshSORen == nullptr) {
            (lgASSERT)(kSource, __LINE__, "pMeshSORen");
            continue;
        }
        vRenderers.push_back(std::move(pMeshSORen));
    }
    return std::make_shared<PrintBedLayoutToolRenderer>(pLayout, std::move(vRenderers));
}

void PrintBedLayoutToolRenderer::Render(Renderer* pRenderer)
{
    if (m_pTool == nullptr) {
        return;
    }
    SORenderFlags flags;
    const std::shared_ptr<xgm::PrintBedOptimization> pPacker = m_pTool->GetPacker();
    const std::vector<std::shared_ptr<MeshSO>>& vMeshes = m_pTool->GetObjects();
    // The finished layout only: a packing started by the tool may be running,
    // and a frame must neither pack a second time nor wait for it.
    static const xgm::PrintBedOptimization::LayoutList s_NoLayout;
    const xgm::PrintBedOptimization::LayoutList& vLayout =
        pPacker != nullptr ? pPacker->GetLayout(false) : s_NoLayout;

    // The index of a placement addresses both the objects and the renderers. With three objects
    // and two renderers, index 1 could pick the mesh of object 2, so unequal counts rule out the
    // packed drawing altogether. An unfinished layout with too few placements takes this path too.
    if (pPacker == nullptr || m_vMeshRenderers.size() != vMeshes.size() || vLayout.size() != vMeshes.size()) {
        for (const std::shared_ptr<MeshSORenderer>& pMeshRenderer : m_vMeshRenderers) {
            pMeshRenderer->Render(pRenderer, &flags);
        }
        return;
    }
    if (pPacker->GetBeds().vBeds.size() > 1) {
        DrawBedBorders();
    }
    xgm::IGLApi& gl = xgm::GL();
    for (const std::shared_ptr<xgm::PackedObjectInfo>& pPlacement : vLayout) {
        // The layout need not be in object order, so the placement's own index is used and not the
        // loop position. A null placement becomes -1 and fails the same range test as a bad index.
        const int i = pPlacement != nullptr ? pPlacement->nIndex : -1;
        if (!(i >= 0 && static_cast<size_t>(i) < vMeshes.size())) {
            (lgASSERT)(kSource, __LINE__, "i >= 0 && i < vMeshes.size()");
            continue;  // no object to draw
        }
        const Wm4::Vector3d& c = pPlacement->rotation.GetCenter();
        // Vertices meet these matrices from the last to the first: p becomes R (p - c) + c + t.
        // With c = (10, 0, 0), t = (5, 0, 0) and a turn that takes +X to -Z, the point (12, 0, 0)
        // goes to (2, 0, 0), (0, 0, -2), (10, 0, -2) and finally (15, 0, -2). The push and pop
        // keep one object's placement from adding to the next.
        gl.PushMatrix();
        Translate(gl, pPlacement->translation.GetTranslation());
        Translate(gl, c);
        MultRotation(gl, pPlacement->rotation.GetRotation());
        Translate(gl, -c);
        m_vMeshRenderers[static_cast<size_t>(i)]->Render(pRenderer, &flags);
        gl.PopMatrix();
    }
    m_bDrawn = false;
}

// Expects a tool with a packer; neither is tested here because Render has already done so before
// the call.
void PrintBedLayoutToolRenderer::DrawBedBorders() const
{
    const std::shared_ptr<xgm::PrintBedOptimization> pPacker = m_pTool->GetPacker();
    const Wm4::AxisAlignedBox3f& B = pPacker->GetBedBox();
    std::shared_ptr<ToolManager> pManager = GetToolManager();
    if (pManager == nullptr) {
        pManager = m_pTool->GetToolManager();
    }
    // The bed box is offset by the world origin's position in the scene; without any tool manager
    // that origin is taken as zero.
    const Wm4::Vector3d o = pManager != nullptr ? pManager->GetWorldOriginInScene() : Wm4::Vector3d(0.0, 0.0, 0.0);
    const float ox = static_cast<float>(o[0]), oy = static_cast<float>(o[1]), oz = static_cast<float>(o[2]);
    xgm::IGLApi& gl = xgm::GL();
    const int nBeds = static_cast<int>(pPacker->GetBeds().vBeds.size());
    // Starts at 1 because bed 0 is the real one and gets no border here: three beds give two
    // outlines.
    for (int i = 1; i < nBeds; ++i) {
        const float dx = pPacker->GetBedOffsetX(i);
        gl.PushAttrib(GL_ENABLE_BIT | GL_LINE_BIT);
        gl.Disable(GL_LIGHTING);
        gl.LineWidth(2.0f);
        gl.Color4f(0.83f, 0.07f, 0.07f, 1.0f);
        gl.Begin(GL_LINE_LOOP);
        // The outline is a flat rectangle in X and Z at the height of the origin; the box's own Y
        // range is not used. For a box from -5 to 5 in X, an offset of 11 and an origin at 0, it
        // runs from 6 to 16. The line loop closes the fourth side by itself.
        gl.Vertex3f(ox + B.Min[0] + dx, oy, oz + B.Min[2]);
        gl.Vertex3f(ox + B.Max[0] + dx, oy, oz + B.Min[2]);
        gl.Vertex3f(ox + B.Max[0] + dx, oy, oz + B.Max[2]);
        gl.Vertex3f(ox + B.Min[0] + dx, oy, oz + B.Max[2]);
        gl.End();
        gl.PopAttrib();
    }
}

void PrintBedLayoutToolRenderer::RenderOverlay(Renderer*) {}

void PrintBedLayoutToolRenderer::RenderOnTop(Renderer*) {}

void PrintBedLayoutToolRenderer::OnCameraChanged() { m_bDrawn = false; }

void PrintBedLayoutToolRenderer::OnSettingsChanged() { m_bDrawn = false; }

bool PrintBedLayoutToolRenderer::CanReuseLastFrame() { return m_bDrawn; }

}  // namespace fc
