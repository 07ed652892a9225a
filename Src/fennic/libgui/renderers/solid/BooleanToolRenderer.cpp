/*
 * Keeps the picture of a boolean's two sides in a cache and replays it until one of two counters
 * moves. Render compares the operator's validation count and the renderer's state counter with the
 * pair it stored last, and on a difference refills the cached meshes and the loop lists together.
 * RenderOverlay computes nothing and draws the loops the latest refill left, so it relies on
 * Render having run first. An instance without a tool is useful for CreateForTool alone, since
 * both passes return at once.
 */
#include "libgui/renderers/solid/BooleanToolRenderer.h"

#include "EditTools/BooleanTool.h"
#include "Operators/MeshBoolean.h"
#include "SceneGraph/MeshSO.h"
#include "base/DebugAssert.h"
#include "geometry/PolyLoop3.h"
#include "mesh/surface/GSurface.h"
#include "platform/GLApi.h"
#include "sg/MeshDrawOptions.h"
#include "sg/MeshRenderCache.h"
#include "sg/Renderer.h"

namespace fc {

namespace {

const char* const kSource = "Src/fennic/libgui/BooleanToolRenderer";

const Wm4::Vector4f kColorA(0.7f, 0.7f, 1.0f, 1.0f);
const Wm4::Vector4f kColorB(0.87451f, 0.486275f, 0.0f, 1.0f);

BooleanToolRenderer::PolylineList Polylines(const std::vector<xgm::PolyLoop3<float>>& vLoops)
{
    BooleanToolRenderer::PolylineList vLines;
    for (const xgm::PolyLoop3<float>& loop : vLoops) {
        vLines.push_back(loop.GetVertices());
    }
    return vLines;
}

// What shows one side of a boolean that did not succeed: its working mesh,
// or, when the operator refused before copying the input into it (inputs
// apart or one inside the other, a difference of coinciding ones) or has not
// computed yet, the object's own mesh, which the scene does not draw while
// the tool holds it. Without the object the (empty) working mesh stays.
const xgm::VFTriangleMesh* UnjoinedSide(const xgm::VFTriangleMesh& working, const std::shared_ptr<MeshSO>& pObject)
{
    const xgm::VFTriangleMesh* pInput =
        working.GetTriangleCount() == 0 && pObject != nullptr && pObject->GetSurface() != nullptr
            ? pObject->GetSurface()->GetMesh()
            : nullptr;
    // Never null, and only borrowed: it points at the object's own mesh or at the working mesh, so
    // it is good no longer than their owner keeps them.
    return pInput != nullptr ? pInput : &working;
}

// Each line as a closed loop, then a drop from its first point to y = 0.
void DrawLoops(const BooleanToolRenderer::PolylineList& vLines)
{
    xgm::IGLApi& gl = xgm::GL();
    for (const std::vector<Wm4::Vector3f>& vLine : vLines) {
        // front() below needs at least one point.
        if (vLine.empty()) {
            continue;
        }
        gl.Begin(GL_LINE_LOOP);
        for (const Wm4::Vector3f& p : vLine) {
            gl.Vertex3f(p[0], p[1], p[2]);
        }
        gl.End();
        const Wm4::Vector3f& p = vLine.front();
        // The drop is a separate segment, so it needs its own Begin. A line starting at (2, 5, 1)
        // gets a segment from there to (2, 0, 1).
        gl.Begin(GL_LINES);
        gl.Vertex3f(p[0], p[1], p[2]);
        gl.Vertex3f(p[0], 0.0f, p[2]);
        gl.End();
    }
}

}  // namespace

BooleanToolRenderer::BooleanToolRenderer() : BooleanToolRenderer(nullptr) {}

BooleanToolRenderer::BooleanToolRenderer(const std::shared_ptr<BooleanTool>& pTool)
    : ToolRenderer(pTool), m_pTool(pTool), m_pCache(std::make_unique<xgm::MeshRenderCache>())
{
}

// Defined here because the header only forward-declares MeshRenderCache, and unique_ptr needs the
// complete type to delete it.
BooleanToolRenderer::~BooleanToolRenderer() = default;

std::shared_ptr<ToolRenderer> BooleanToolRenderer::CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                                 const std::shared_ptr<SceneRenderer>&)
{
    const std::shared_ptr<BooleanTool> pBoolean = std::dynamic_pointer_cast<BooleanTool>(pTool);
    // The cast gives null for a null tool as well as for one of another kind, so both end here.
    if (pBoolean == nullptr) {
        (lgASSERT)(kSource, __LINE__, "pTool");
        return nullptr;
    }
    return std::make_shared<BooleanToolRenderer>(pBoolean);
}

void BooleanToolRenderer::Render(Renderer* pRenderer)
{
    if (pRenderer == nullptr || m_pTool == nullptr || m_pTool->GetMeshBoolean() == nullptr) {
        return;
    }
    const xgm::MeshBoolean& boolean = *m_pTool->GetMeshBoolean();
    const int nResult = boolean.GetLastResult();
    const int nValidations = boolean.GetValidationCount();
    const int nState = pRenderer->GetStateCounter();
    // Either counter alone forces a refill: with 4 and 9 stored, finding 4 and 10 records the
    // meshes again although the operator computed nothing new.
    if (nValidations != m_nLastValidationCount || nState != m_nLastRendererState) {
        m_pCache->Clear();
        // Cleared on each refill, not just after a failure: a success adds no loops, so those of
        // an earlier failed try would otherwise live on in GetLoopsA and GetLoopsB.
        m_vLoopsA.clear();
        m_vLoopsB.clear();
        if (nResult == xgm::MeshBoolean::Success) {
            m_pCache->AddMesh(&boolean.GetTargetMesh(), kColorA, 0);
            m_pCache->AddMesh(&boolean.GetToolMesh(), kColorB, 0);
        } else {
            // Each side is chosen on its own, so one may show its working mesh while the other
            // falls back to its object's mesh.
            m_pCache->AddMesh(UnjoinedSide(boolean.GetTargetMesh(), m_pTool->GetObjectA()), pRenderer->m_ErrorColor, 0);
            m_pCache->AddMesh(UnjoinedSide(boolean.GetToolMesh(), m_pTool->GetObjectB()), pRenderer->m_ErrorColor, 0);
            std::vector<xgm::PolyLoop3<float>> vLoopsA, vLoopsB;
            boolean.GetUnmatchedLoops(vLoopsA, vLoopsB);
            m_vLoopsA = Polylines(vLoopsA);
            m_vLoopsB = Polylines(vLoopsB);
        }
        // Stored whatever the result was, so a failed preview is cached like a successful one and
        // not recorded again each frame.
        m_nLastValidationCount = nValidations;
        m_nLastRendererState = nState;
    }
    const MeshDrawOptions options;
    m_pCache->Render(pRenderer, &options);
}

void BooleanToolRenderer::RenderOverlay(Renderer* pRenderer)
{
    if (pRenderer == nullptr || m_pTool == nullptr || m_pTool->GetMeshBoolean() == nullptr) {
        return;
    }
    const int nResult = m_pTool->GetMeshBoolean()->GetLastResult();
    xgm::IGLApi& gl = xgm::GL();
    gl.PushAttrib(GL_ENABLE_BIT | GL_LINE_BIT);
    gl.Disable(GL_LIGHTING);
    gl.LineWidth(3.0f);
    // Other results draw no lines, even when the lists hold some: Render gathers loops for every
    // result but Success.
    if (nResult == xgm::MeshBoolean::Failed || nResult == xgm::MeshBoolean::Cancelled) {
        gl.Color3f(0.03f, 0.03f, 0.78f);
        DrawLoops(m_vLoopsA);
        gl.Color3f(0.83f, 0.07f, 0.07f);
        DrawLoops(m_vLoopsB);
    }
    gl.PopAttrib();
}

bool BooleanToolRenderer::HasPreview() const { return m_pCache != nullptr && !m_pCache->IsEmpty(); }

}  // namespace fc
