// The inspector's and the split tool's renderers with a scene renderer and a
// renderer that records what is drawn: the inspector draws its target
// without highlighting and restores both highlight switches to the second's
// old value, then each defect in the colour and width of its kind; the split
// renderer draws every piece under the x-ray override and keeps its frame
// until the camera or the view settings change.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "DefectTestMeshes.h"
#include "EditTools/InspectorTool.h"
#include "EditTools/SeparateShellsTool.h"
#include "EditTools/SplitNonManifoldSurfaceTool.h"
#include "EditTools/UnwrapTool.h"
#include "Operators/MeshDefectTracker.h"
#include "RecordingGLTest.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "StateRecordingRenderer.h"
#include "geometry/GeometryBuffer.h"
#include "libgui/renderers/analysis/InspectorToolRenderer.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/renderers/solid/SplitNonManifoldSurfaceToolRenderer.h"
#include "libgui/renderers/solid/UnwrapToolRenderer.h"
#include "sg/MeshRenderCache.h"
#include "mesh/surface/GSurface.h"
#include "platform/DebugOutput.h"

namespace fc {
namespace {

using Wm4::Vector3f;
using Wm4::Vector4f;

/// Records the highlight switches in force whenever it draws its object.
class SwitchRecordingMeshSORenderer : public MeshSORenderer
{
public:
    // A null object is allowed: the fixture registers such an instance as the prototype, and
    // CloneFor makes the ones that are bound to an object.
    explicit SwitchRecordingMeshSORenderer(const std::shared_ptr<MeshSO>& pObject) : MeshSORenderer(pObject) {}
    // Without this override the clones would not be of the recording class, and the cast in the
    // fixture's Add would give null. Each clone starts with an empty record of its own. The cast
    // also accepts NonManifoldMeshSO, which converts to MeshSO.
    std::shared_ptr<SORenderer> CloneFor(const std::shared_ptr<SceneObject>& pObject) override
    {
        return std::make_shared<SwitchRecordingMeshSORenderer>(std::dynamic_pointer_cast<MeshSO>(pObject));
    }
    // Nothing is passed on to the base class, so the target leaves no primitives or meshes in the
    // recorder. Each draw adds one pair, boundary switch first and non-manifold switch second.
    void Render(Renderer* pRenderer, const SORenderFlags*) override
    {
        m_vSwitches.emplace_back(pRenderer->GetShowBoundaryEdges(), pRenderer->GetShowNonManifoldEdges());
    }
    std::vector<std::pair<bool, bool>> m_vSwitches;
};

/// Keeps every primitive set and the meshes drawn with the override on top.
class PrimitiveRecorder : public test::StateRecordingRenderer
{
public:
    explicit PrimitiveRecorder(std::shared_ptr<xgm::Camera> pCamera) : StateRecordingRenderer(std::move(pCamera)) {}
    // The buffer is copied, so the record stays as it was at the call even if the caller reuses or
    // clears its own.
    void DrawPrimitiveSet(const xgm::GeometryBuffer& buffer) override { m_vBuffers.push_back(buffer); }
    // The pointer is kept only to be compared with the pieces' meshes. An index fits both vectors
    // only as long as neither is cleared alone; the unwrap test clears just m_vMeshes and
    // therefore reads no draw states.
    void DrawMesh(const xgm::VFTriangleMesh* pMesh, const Vector4f&, const xgm::BitSet*, bool,
                  const MeshDrawOptions*) override
    {
        m_vMeshes.push_back(pMesh);
        m_vDraws.push_back(Capture());
    }
    std::vector<xgm::GeometryBuffer> m_vBuffers;
    std::vector<const xgm::VFTriangleMesh*> m_vMeshes;
};

// Takes a plain function pointer, so a lambda passed here may not capture anything. The surface is
// filled before the object receives it. bNonManifold selects the object's class and with it which
// of the two registered renderers serves it.
std::shared_ptr<MeshSO> Object(void (*build)(xgm::VFTriangleMesh&), bool bNonManifold = false)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    build(*pSurface->GetMesh());
    std::shared_ptr<MeshSO> pObject = bNonManifold ? std::make_shared<NonManifoldMeshSO>() : std::make_shared<MeshSO>();
    pObject->SetSurface(pSurface);
    return pObject;
}

class InspectorToolRendererTest : public test::RecordingGLTest
{
protected:
    // Renderers are registered by class name, so both mesh classes need an entry. A missing one
    // would leave its objects without the recording renderer.
    InspectorToolRendererTest()
    {
        m_pContext->Initialize();
        m_pManager = m_pContext->GetToolManager();
        m_pManager->SetCamera(m_pCamera);
        m_pSceneRenderer = std::make_shared<SceneRenderer>(m_pContext);
        m_pSceneRenderer->RegisterSORenderer("MeshSO", std::make_shared<SwitchRecordingMeshSORenderer>(nullptr));
        m_pSceneRenderer->RegisterSORenderer("NonManifoldMeshSO",
                                             std::make_shared<SwitchRecordingMeshSORenderer>(nullptr));
    }
    // Has to run before CreateForTool: a tool whose target is not in the scene gets no tool
    // renderer. The result is null if the object's renderer is not the recording one.
    std::shared_ptr<SwitchRecordingMeshSORenderer> Add(const std::shared_ptr<MeshSO>& pObject)
    {
        m_pContext->GetScene()->AddSceneObject(pObject, false);
        return std::dynamic_pointer_cast<SwitchRecordingMeshSORenderer>(m_pSceneRenderer->FindSORenderer(pObject));
    }

    std::shared_ptr<MeshToolsContext> m_pContext = std::make_shared<MeshToolsContext>();
    std::shared_ptr<ToolManager> m_pManager;
    std::shared_ptr<SceneRenderer> m_pSceneRenderer;
    std::shared_ptr<xgm::Camera> m_pCamera = std::make_shared<xgm::Camera>();
    PrimitiveRecorder m_Renderer{m_pCamera};
};

// A grid with a hole (boundary defects), a non-manifold edge and a tiny
// square (small component).
void DefectSampler(xgm::VFTriangleMesh& m)
{
    // One cell is left out of the 9 by 9 grid, so the mesh has a border inside as well as around
    // its outside.
    test::AddGrid(m, 9, 9, {{4, 4}});
    // A square with sides of 0.01 has an area of 0.0001. It stays apart from the other parts
    // because it shares no vertex with them.
    test::AddGrid(m, 1, 1, {}, 0.01f, Vector3f(40, 0, 0));
    // Two tetrahedra sharing an edge: a non-manifold edge.
    const Vector3f o(20, 0, 0);
    // The vertices a and b are the shared edge. Triangles (a, c, b) and (a, b, d) of the first
    // tetrahedron and (a, b, e) and (a, f, b) of the second all use it, which makes four where a
    // manifold edge has at most two.
    const unsigned a = m.AppendVertex(o + Vector3f(0, 0, 0));
    const unsigned b = m.AppendVertex(o + Vector3f(5, 0, 0));
    const unsigned c = m.AppendVertex(o + Vector3f(2.5f, 5, 0));
    const unsigned d = m.AppendVertex(o + Vector3f(2.5f, 1.5f, 5));
    const unsigned e = m.AppendVertex(o + Vector3f(2.5f, -5, 0));
    const unsigned f = m.AppendVertex(o + Vector3f(2.5f, -1.5f, -5));
    m.AppendTriangle(a, c, b);
    m.AppendTriangle(a, b, d);
    m.AppendTriangle(b, c, d);
    m.AppendTriangle(c, a, d);
    m.AppendTriangle(a, b, e);
    m.AppendTriangle(a, f, b);
    m.AppendTriangle(b, f, e);
    m.AppendTriangle(e, f, a);
}

TEST_F(InspectorToolRendererTest, TheTargetIsDrawnWithoutHighlightsAndTheSwitchesTakeTheSecondsValue)
{
    const auto pObject = Object([](xgm::VFTriangleMesh& m) { test::AddCube(m, 2, 1); });
    const auto pSORenderer = Add(pObject);
    ASSERT_NE(pSORenderer, nullptr);
    auto pTool = std::make_shared<InspectorTool>();
    pTool->SetTarget(pObject);
    const auto pRenderer = std::dynamic_pointer_cast<InspectorToolRenderer>(
        InspectorToolRenderer().CreateForTool(pTool, m_pSceneRenderer));
    ASSERT_NE(pRenderer, nullptr);
    // The two switches differ in both cases, so the value each one ends with shows where it came
    // from. From (false, true) both end true, and from (true, false) both end false.
    for (const auto& before : {std::make_pair(false, true), std::make_pair(true, false)}) {
        m_Renderer.SetShowBoundaryEdges(before.first);
        m_Renderer.SetShowNonManifoldEdges(before.second);
        pSORenderer->m_vSwitches.clear();
        pRenderer->Render(&m_Renderer);
        // Exactly one pair is expected: the target is drawn once per Render, with both switches
        // off at that moment.
        EXPECT_EQ(pSORenderer->m_vSwitches, (std::vector<std::pair<bool, bool>>{{false, false}}));
        EXPECT_EQ(m_Renderer.GetShowBoundaryEdges(), before.second);
        EXPECT_EQ(m_Renderer.GetShowNonManifoldEdges(), before.second);
    }
    // The flag stays false after a draw and after a camera change, unlike that of the split
    // renderer, which turns true with a draw.
    EXPECT_FALSE(pRenderer->NeedsRedraw());
    pRenderer->OnCameraChanged();
    EXPECT_FALSE(pRenderer->NeedsRedraw());
    pTool->Shutdown();
}

TEST_F(InspectorToolRendererTest, EachDefectIsDrawnInTheColourAndWidthOfItsKind)
{
    const auto pObject = Object(DefectSampler);
    Add(pObject);
    auto pTool = std::make_shared<InspectorTool>();
    pTool->SetTarget(pObject);
    const auto pRenderer = std::dynamic_pointer_cast<InspectorToolRenderer>(
        InspectorToolRenderer().CreateForTool(pTool, m_pSceneRenderer));
    ASSERT_NE(pRenderer, nullptr);

    // Before a search the list is empty: nothing is drawn.
    pRenderer->RenderOverlay(&m_Renderer);
    EXPECT_TRUE(m_Renderer.m_vBuffers.empty());

    // The threshold steers the search, so it is set before FindDefects.
    pTool->GetDefectAnalysis()->SetSmallComponentThreshold(0.001);
    pTool->GetDefectAnalysis()->FindDefects();
    const auto& defects = pTool->GetDefectAnalysis()->GetDefects();
    pRenderer->RenderOverlay(&m_Renderer);
    // One buffer per defect, in the order of the list. This must be a fatal check, because the
    // loop below steps the defect iterator once per buffer and would run past the end if the sizes
    // differed.
    ASSERT_EQ(m_Renderer.m_vBuffers.size(), defects.size());
    // Indexed by the defect type, which runs from 1 to 3, so entry 0 stays unused. The two range
    // assertions in the loop guard this index.
    int nKinds[4] = {0, 0, 0, 0};
    auto it = defects.begin();
    for (const xgm::GeometryBuffer& buffer : m_Renderer.m_vBuffers) {
        const int nType = (*it++)->GetType();
        ASSERT_GE(nType, 1);
        ASSERT_LE(nType, 3);
        ++nKinds[nType];
        SCOPED_TRACE(nType);
        switch (nType) {
        // Type 1 is a blue line loop and no triangles.
        case 1:
            ASSERT_EQ(buffer.m_LineLoops.size(), 1u);
            EXPECT_EQ(buffer.m_LineLoops.front().Color, Vector4f(0, 0, 1, 1));
            EXPECT_EQ(buffer.m_LineLoops.front().fWidth, 4.0f);
            EXPECT_TRUE(buffer.m_TriangleSets.empty());
            break;
        // Type 2 has the same line width as type 1 but is red, and it fills its triangles in the
        // same colour.
        case 2:
            ASSERT_EQ(buffer.m_LineLoops.size(), 1u);
            EXPECT_EQ(buffer.m_LineLoops.front().Color, Vector4f(1, 0, 0, 1));
            EXPECT_EQ(buffer.m_LineLoops.front().fWidth, 4.0f);
            ASSERT_EQ(buffer.m_TriangleSets.size(), 1u);
            EXPECT_EQ(buffer.m_TriangleSets.front().Color, Vector4f(1, 0, 0, 1));
            break;
        // Type 3 has no loop that could carry a width and colour, so these are read from the
        // buffer's own current state, next to its one magenta triangle set.
        case 3:
            EXPECT_TRUE(buffer.m_LineLoops.empty());
            EXPECT_EQ(buffer.m_fLineWidth, 1.0f);
            EXPECT_EQ(buffer.m_CurrentColor, Vector4f(1, 0, 1, 1));
            ASSERT_EQ(buffer.m_TriangleSets.size(), 1u);
            EXPECT_EQ(buffer.m_TriangleSets.front().Color, Vector4f(1, 0, 1, 1));
            break;
        }
    }
    EXPECT_GE(nKinds[1], 1);
    EXPECT_GE(nKinds[2], 1);
    // An exact count, unlike the two above: the threshold must catch one component and leave the
    // larger ones alone.
    EXPECT_EQ(nKinds[3], 1);
    pTool->Shutdown();
}

TEST_F(InspectorToolRendererTest, OnlyAnInspectorOnAMeshRendererGetsOne)
{
    // Has to exist before the first CreateForTool, because the reports are looked up in its text.
    // The text keeps growing, so each check searches for a different name.
    xgm::DebugOutputCapture capture;
    InspectorToolRenderer prototype;
    EXPECT_EQ(prototype.CreateForTool(std::make_shared<SeparateShellsTool>(), m_pSceneRenderer), nullptr);
    EXPECT_NE(capture.Text().find("pTool"), std::string::npos);
    auto pTool = std::make_shared<InspectorTool>();
    // The target is never added to the scene, so the scene renderer has no object renderer to
    // give. The tool class is right this time, which leaves that as the cause of the null result.
    pTool->SetTarget(Object([](xgm::VFTriangleMesh& m) { test::AddCube(m, 1); }));
    EXPECT_EQ(prototype.CreateForTool(pTool, m_pSceneRenderer), nullptr);
    EXPECT_NE(capture.Text().find("pSORen"), std::string::npos);
    pTool->Shutdown();
}

// Two closed cubes in groups 1 and 2 and an open square in group 3.
void ThreePieces(xgm::VFTriangleMesh& m)
{
    test::AddCube(m, 1);
    test::AddCube(m, 1, -1, 1.0f, Vector3f(3, 0, 0));
    test::AddGrid(m, 1, 1, {}, 1.0f, Vector3f(6, 0, 0));
    // Relies on the order of the three calls above in an empty mesh: each cube takes 12 triangles,
    // so IDs 0 to 11 become group 1, 12 to 23 group 2, and the square's two, 24 and 25, group 3.
    for (unsigned tID = 0; tID < m.GetMaxTriangleID(); ++tID) {
        m.SetTriangleGroup(tID, tID < 12 ? 1 : (tID < 24 ? 2 : 3));
    }
}

TEST_F(InspectorToolRendererTest, TheSplitRendererDrawsThePiecesUnderTheXRayOverride)
{
    const auto pObject = Object(ThreePieces, true);
    Add(pObject);
    auto pTool = std::make_shared<SplitNonManifoldSurfaceTool>();
    pTool->SetTarget(pObject);
    const auto pRenderer = std::dynamic_pointer_cast<SplitNonManifoldSurfaceToolRenderer>(
        SplitNonManifoldSurfaceToolRenderer().CreateForTool(pTool, m_pSceneRenderer));
    ASSERT_NE(pRenderer, nullptr);

    // Before activation there is no operator: nothing drawn, yet drawn.
    EXPECT_FALSE(pRenderer->NeedsRedraw());
    pRenderer->Render(&m_Renderer);
    EXPECT_TRUE(m_Renderer.m_vMeshes.empty());
    // True here means that a frame was drawn and still holds. Render sets it, even with nothing to
    // draw, and a camera or settings change clears it.
    EXPECT_TRUE(pRenderer->NeedsRedraw());
    EXPECT_EQ(m_Renderer.OverrideStackDepth(), 0u);
    pRenderer->OnCameraChanged();
    EXPECT_FALSE(pRenderer->NeedsRedraw());

    pTool->Activate();
    // The pieces are made in this step, not by Activate or by a pass, so Render has to follow it.
    pTool->PreRenderUpdate();
    pRenderer->Render(&m_Renderer);
    const auto& vPieces = pTool->GetResultSurfaces();
    ASSERT_EQ(vPieces.size(), 3u);
    ASSERT_EQ(m_Renderer.m_vMeshes.size(), 3u);
    // The earlier Render drew no mesh, so the recorder's entries start with the first piece.
    // Comparing the mesh pointers shows that the tool's own pieces are drawn, in their order and
    // not as copies.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(m_Renderer.m_vMeshes[i], vPieces[i]->GetMesh());
        EXPECT_TRUE(m_Renderer.m_vDraws[i].bXRayOnTop);
    }
    EXPECT_EQ(m_Renderer.OverrideStackDepth(), 0u);
    EXPECT_TRUE(pRenderer->NeedsRedraw());
    pRenderer->OnSettingsChanged();
    EXPECT_FALSE(pRenderer->NeedsRedraw());
    // Emptied first, so the check after the two passes concerns those passes alone.
    m_Renderer.m_vBuffers.clear();
    pRenderer->RenderOverlay(&m_Renderer);
    pRenderer->RenderOnTop(&m_Renderer);
    EXPECT_TRUE(m_Renderer.m_vBuffers.empty());
    pTool->Shutdown();
}

TEST_F(InspectorToolRendererTest, TheSplitToolSplitsInTheUpdateStepAndThePassesComputeNothing)
{
    const auto pObject = Object(ThreePieces, true);
    Add(pObject);
    auto pTool = std::make_shared<SplitNonManifoldSurfaceTool>();
    pTool->SetTarget(pObject);
    const auto pRenderer = std::dynamic_pointer_cast<SplitNonManifoldSurfaceToolRenderer>(
        SplitNonManifoldSurfaceToolRenderer().CreateForTool(pTool, m_pSceneRenderer));
    ASSERT_NE(pRenderer, nullptr);
    pTool->Activate();
    // All three passes run between activation and the first update, where a pass that split on
    // demand would leave pieces or meshes behind.
    pRenderer->Render(&m_Renderer);
    pRenderer->RenderOverlay(&m_Renderer);
    pRenderer->RenderOnTop(&m_Renderer);
    EXPECT_TRUE(pTool->GetPreviewPieces().empty()) << "a pass before the update step splits nothing";
    EXPECT_TRUE(m_Renderer.m_vMeshes.empty());

    pTool->PreRenderUpdate();
    ASSERT_EQ(pTool->GetPreviewPieces().size(), 3u);
    // The copy keeps the first piece alive, so a second split could not put a new piece at the
    // same address. Equality after the second update therefore means the same object.
    const std::shared_ptr<xgm::GSurface> pFirst = pTool->GetPreviewPieces()[0];
    pTool->PreRenderUpdate();
    pRenderer->Render(&m_Renderer);
    // Three meshes, not six: the second update adds no pieces, and this is the only pass that
    // found any.
    ASSERT_EQ(m_Renderer.m_vMeshes.size(), 3u);
    EXPECT_EQ(m_Renderer.m_vMeshes[0], pFirst->GetMesh());
    EXPECT_EQ(pTool->GetPreviewPieces()[0], pFirst) << "a later update splits nothing again";
    pTool->Shutdown();
}

// A 12-triangle box: one face group per side, or one group for the whole shell.
void GroupedBox(xgm::VFTriangleMesh& m, bool bOneGroup)
{
    unsigned v[8];
    for (unsigned i = 0; i < 8; ++i) {
        // The bits of i choose the corner: bit 0 is x, bit 1 is y and bit 2 is z. For i = 5 this
        // gives (2, 0, 2).
        v[i] = m.AppendVertex(Vector3f((i & 1) ? 2.0f : 0.0f, (i & 2) ? 2.0f : 0.0f, (i & 4) ? 2.0f : 0.0f));
    }
    // Each row lists the corners of one side so that both its triangles face outward; row 0 is the
    // side at x = 0 and row 1 the one at x = 2. The sides share the eight vertices, so the shell
    // is closed and has no boundary edge.
    const unsigned quads[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    for (unsigned s = 0; s < 6; ++s) {
        const unsigned* q = quads[s];
        // Each side is cut along the diagonal from its first to its third corner, and both halves
        // get the same group, so separate groups run from 0 to 5 with two triangles each.
        m.AppendTriangleInGroup(v[q[0]], v[q[1]], v[q[2]], bOneGroup ? 0 : s, 0);
        m.AppendTriangleInGroup(v[q[0]], v[q[2]], v[q[3]], bOneGroup ? 0 : s, 0);
    }
}

TEST_F(InspectorToolRendererTest, TheUnwrapRendererDrawsTheTargetAndKeepsFlatAndFailedPiecesApart)
{
    struct Case
    {
        const char* pName;
        bool bOneGroup;
        int nElementMode;
        size_t nFlat, nOther;
    };
    // A closed shell by components gives no piece; by groups one failed piece
    // (no boundary); six sides give six flat pieces.
    for (const Case& c : {Case{"no pieces", true, 0, 0, 0}, Case{"closed shell", true, 1, 0, 1},
                          Case{"six sides", false, 1, 6, 0}}) {
        SCOPED_TRACE(c.pName);
        // Object cannot pass bOneGroup through its function pointer, so it gets an empty build
        // step and the box is filled in afterwards, still before the object joins the scene.
        const auto pObject = Object([](xgm::VFTriangleMesh&) {});
        GroupedBox(*pObject->GetSurface()->GetMesh(), c.bOneGroup);
        const auto pTarget = Add(pObject);
        ASSERT_NE(pTarget, nullptr);
        auto pTool = std::make_shared<UnwrapTool>();
        pTool->SetTarget(pObject);
        const auto pRenderer =
            std::dynamic_pointer_cast<UnwrapToolRenderer>(UnwrapToolRenderer().CreateForTool(pTool, m_pSceneRenderer));
        ASSERT_NE(pRenderer, nullptr);
        pTool->Activate();
        pTool->SetPackingMode(0);
        pTool->SetElementMode(c.nElementMode);
        // The recorder is shared by all cases, so what an earlier case drew has to go first.
        m_Renderer.m_vMeshes.clear();
        pTarget->m_vSwitches.clear();
        pRenderer->Render(&m_Renderer);
        EXPECT_EQ(pTarget->m_vSwitches.size(), 1u) << "the target is drawn";
        // Each piece is one mesh draw: 0 for no pieces, 1 for the closed shell and 6 for the six
        // sides. The two cache checks then tell which kind each piece was taken for.
        EXPECT_EQ(m_Renderer.m_vMeshes.size(), c.nFlat + c.nOther);
        EXPECT_EQ(pRenderer->GetFlattenedCache().IsEmpty(), c.nFlat == 0);
        EXPECT_EQ(pRenderer->GetOtherCache().IsEmpty(), c.nOther == 0);
        EXPECT_TRUE(pRenderer->NeedsRedraw());

        // The next frame replays the caches; a moved state counter rebuilds them.
        m_Renderer.m_vMeshes.clear();
        pRenderer->Render(&m_Renderer);
        EXPECT_TRUE(m_Renderer.m_vMeshes.empty());
        // Moves the counter without touching the tool, so the pieces stay the same and only their
        // recording is done again, with the same number of mesh draws.
        m_Renderer.MarkStateChanged();
        pRenderer->Render(&m_Renderer);
        EXPECT_EQ(m_Renderer.m_vMeshes.size(), c.nFlat + c.nOther);
        // A parameter change empties both caches and clears the drawn mark.
        pTool->SetAlgorithm(1);
        EXPECT_FALSE(pRenderer->NeedsRedraw());
        EXPECT_TRUE(pRenderer->GetFlattenedCache().IsEmpty() && pRenderer->GetOtherCache().IsEmpty());
        pTool->Shutdown();
        // The scene lives on through the loop, so the next case would otherwise start with this
        // box still in it.
        m_pContext->GetScene()->RemoveSceneObject(pObject);
    }
}

}  // namespace
}  // namespace fc
