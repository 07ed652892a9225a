// Plane Cut on a face selection drawn against the GL recorder, over a real
// face planar cut tool active on a sphere with every face selected: the
// selected faces on the far side of the plane drawn with the x-ray override
// and the plane turned round, then the cut and its caps without it, and the
// grey grid of 41 by 41 lines 0.1 apart over 4 by 4 units of the plane,
// whatever the zoom and the object's size.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "EditTools/FacePlanarCutTool.h"
#include "EditTools/MirrorTool.h"
#include "EditTools/SimpleCutSOTool.h"
#include "Operators/MeshPlaneCut.h"
#include "RecordingGLTest.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "StateRecordingRenderer.h"
#include "libgui/renderers/surface/FacePlanarCutToolRenderer.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/renderers/transform/MirrorToolRenderer.h"
#include "libgui/renderers/transform/SimpleCutSOToolRenderer.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "platform/DebugOutput.h"
#include "wm4/Wm4Matrix3.h"

namespace fc {
namespace {

using Wm4::Vector3f;

/// What the renderer had set when a mesh was drawn.
struct MeshDraw
{
    // Borrowed pointer, used for identity: the first test compares it with the addresses of the
    // tool's own meshes, so it is meaningful only while those meshes stay where they are.
    const xgm::VFTriangleMesh* pMesh;
    int nColorMode;
    int nCutPlaneMode;
    // A copy taken at the moment of the draw, so it still shows the plane a mesh was drawn with
    // after the renderer's own frame has been changed again.
    xgm::Frame3f cutPlane;
    bool bXRayOnTop;
    // How many override shaders were pushed when the mesh was drawn: 1 for the x-ray ghost, 0 for
    // a plain draw.
    size_t nOverrideDepth;
    bool bNoVertexColors;
};

// Stands in for the real renderer and records each DrawMesh call with the state set at that time.
// Mesh triangles therefore never reach the GL recorder from here, while the grid lines still do,
// which is why meshes are checked through m_vMeshDraws and the grid through m_Rec.
class MeshStateRecordingRenderer : public test::StateRecordingRenderer
{
public:
    explicit MeshStateRecordingRenderer(std::shared_ptr<xgm::Camera> pCamera)
        : StateRecordingRenderer(std::move(pCamera))
    {
    }
    // Does not call the base version, so a mesh is noted but not drawn. The colour, bit set and
    // option arguments are dropped: the tests look at renderer state, not at how a single call was
    // parameterised.
    void DrawMesh(const xgm::VFTriangleMesh* pMesh, const Wm4::Vector4f&, const xgm::BitSet*, bool,
                  const MeshDrawOptions*) override
    {
        // Aggregate initialisation, so the values must stay in the order of MeshDraw's fields.
        // Reordering the struct without this line would mix up the two integer modes without a
        // compile error.
        m_vMeshDraws.push_back({pMesh, m_nColorMode, m_nCutPlaneMode, m_CutPlaneFrame, Capture().bXRayOnTop,
                                OverrideStackDepth(), m_bNoVertexColors});
    }
    // Grows over every pass until a test clears it; the index in it is the drawing order.
    std::vector<MeshDraw> m_vMeshDraws;
};

// Builds a new sphere object that belongs to no scene yet; the caller adds it. Stacks and slices
// are fixed, so spheres of different radius have the same triangles and differ in size alone.
std::shared_ptr<MeshSO> MakeSphere(float fRadius)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = fRadius;
    sphere.m_nStacks = 12;
    sphere.m_nSlices = 16;
    sphere.Generate(*pSurface->GetMesh());
    // The normals are estimated after Generate because they are computed from the finished
    // triangles.
    MeshUtils::EstimateNormals(*pSurface->GetMesh(), 1, false);
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(pSurface);
    return pObject;
}

// Turns a recorded vertex into a vector, so that the grid test can use dot products with the
// plane's axes.
Vector3f Position(const xgm::GLRecorder::Vertex& v) { return Vector3f(v.pos[0], v.pos[1], v.pos[2]); }

class FacePlanarCutToolRendererTest : public test::RecordingGLTest
{
protected:
    // Sets up what all tests of the fixture share: context, scene, manager, camera and a scene
    // renderer that knows how to draw mesh objects. No object and no tool exist yet; Start or the
    // test itself adds them.
    FacePlanarCutToolRendererTest()
    {
        m_pContext->Initialize();
        m_pScene = m_pContext->GetScene();
        m_pManager = m_pContext->GetToolManager();
        m_pCamera->SetViewport(0, 0, 400, 300);
        // The aspect ratio 4/3 matches the 400 by 300 viewport set just before.
        m_pCamera->SetPerspective(30.0f, 4.0f / 3.0f, 0.1f, 1000.0f);
        m_pCamera->SetFrame(Vector3f(0, 0, 40), Vector3f(-1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 0));
        // The manager gets the same camera that m_Renderer was built with, so tool and renderer
        // see every later camera change together.
        m_pManager->SetCamera(m_pCamera);
        m_pSceneRenderer = std::make_shared<SceneRenderer>(m_pContext);
        // Mesh objects are looked up by this type name, so the renderer is registered before Start
        // puts a sphere in the scene and asks for a tool renderer on it.
        m_pSceneRenderer->RegisterSORenderer("MeshSO", std::make_shared<MeshSORenderer>(nullptr));
    }

    // Ends the tool while the manager, scene and object are still alive, since members are
    // destroyed after this body. m_pTool is null in tests that make their own tool, and those must
    // end it themselves.
    ~FacePlanarCutToolRendererTest() override
    {
        if (m_pTool != nullptr) {
            m_pTool->Deactivate();
        }
    }

    // The tool active on a sphere of the radius with every face selected, and
    // its renderer as start-up's prototype makes it.
    void Start(float fRadius)
    {
        // Replaces m_pObject and m_pTool without ending the old ones, so a test that calls Start
        // again must first deactivate the tool and remove the object, as the grid test does.
        m_pObject = MakeSphere(fRadius);
        m_pScene->AddSceneObject(m_pObject, false);
        std::set<int> all;
        const xgm::VFTriangleMesh& mesh = *m_pObject->GetSurface()->GetMesh();
        // Takes the ids from the mesh's own iterator and so does not assume that they run from 0
        // to the count without gaps.
        for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
            all.insert(static_cast<int>(*it));
        }
        m_pTool = std::make_shared<FacePlanarCutTool>();
        m_pTool->SetToolManager(m_pManager);
        // Manager, target and selection are all in place before Activate, which needs them to
        // start on the right faces.
        m_pTool->SetTarget(m_pObject);
        m_pTool->SetSelectedTriangles(all);
        // An ASSERT in a helper returns from the helper alone. The calling test goes on, so after
        // a failure here m_pRenderer is still unset or left from an earlier row.
        ASSERT_TRUE(m_pTool->Activate());
        // The temporary serves as the prototype; what is kept is the renderer it creates for this
        // tool.
        m_pRenderer = FacePlanarCutToolRenderer().CreateForTool(m_pTool, m_pSceneRenderer);
        ASSERT_NE(std::dynamic_pointer_cast<FacePlanarCutToolRenderer>(m_pRenderer), nullptr);
    }

    // The grey lines of the last pass.
    std::vector<xgm::GLRecorder::Vertex> GridVertices() const
    {
        // Picks the grid out of all recorded lines by its colour. The exact comparison with 0.5
        // works because that value is represented exactly in a float. remove_if keeps the order of
        // what remains, so the two ends of a segment stay next to each other and can be read in
        // pairs.
        std::vector<xgm::GLRecorder::Vertex> v = m_Rec.VerticesOf(GL_LINES);
        v.erase(std::remove_if(v.begin(), v.end(),
                               [](const xgm::GLRecorder::Vertex& x) {
                                   return !(x.color[0] == 0.5f && x.color[1] == 0.5f && x.color[2] == 0.5f);
                               }),
                v.end());
        return v;
    }

    std::shared_ptr<MeshToolsContext> m_pContext = std::make_shared<MeshToolsContext>();
    std::shared_ptr<Scene> m_pScene;
    std::shared_ptr<ToolManager> m_pManager;
    std::shared_ptr<SceneRenderer> m_pSceneRenderer;
    // Must be declared before m_Renderer, whose initialiser uses it: members are initialised in
    // the order of declaration.
    std::shared_ptr<xgm::Camera> m_pCamera = std::make_shared<xgm::Camera>();
    MeshStateRecordingRenderer m_Renderer{m_pCamera};
    std::shared_ptr<MeshSO> m_pObject;
    std::shared_ptr<FacePlanarCutTool> m_pTool;
    std::shared_ptr<ToolRenderer> m_pRenderer;
};

TEST_F(FacePlanarCutToolRendererTest, TheFarSideIsTheXRayGhostThenTheCutAndItsCapsAreDrawnPlainly)
{
    Start(2.0f);
    // A tilted plane off the centre: the frame's update step brings the cut
    // up to date, the pass draws it.
    m_pTool->ITransformable_SetRotation(Wm4::Matrix3f(Vector3f(1, 0, 0), 0.4f));
    // Origin and rotation are set as a drag would set them, and EndInteraction closes the change
    // before the update step is run.
    m_pTool->ITransformable_SetOrigin(Vector3f(0.3f, 0.5f, -0.2f));
    m_pTool->ITransformable_EndInteraction();
    m_pTool->PreRenderUpdate();
    // Drops whatever was recorded earlier, so that draws[0] is the first mesh of the overlay pass
    // below.
    m_Renderer.m_vMeshDraws.clear();
    m_pRenderer->RenderOverlay(&m_Renderer);

    xgm::MeshPlaneCut& cut = *m_pTool->GetPlaneCut();
    // A copy, compared below with the frame seen at the time of the ghost's draw.
    const xgm::Frame3f plane = cut.GetPlaneFrame();
    EXPECT_NEAR((plane.GetOrigin() - Vector3f(0.3f, 0.5f, -0.2f)).Length(), 0.0f, 1e-5f);
    // Guards the rest of the test: an empty cut or a missing cap would let the order check pass
    // with nothing worth drawing.
    ASSERT_GT(cut.GetCutMesh().GetTriangleCount(), 0u);
    ASSERT_FALSE(cut.GetFillSurfaces().empty()) << "the opening of the sphere is capped";
    // In order: the region, the cut, every cap.
    std::vector<const xgm::VFTriangleMesh*> vExpected = {&m_pTool->GetRegionMesh(), &cut.GetCutMesh()};
    // The loop variable must be a reference. Its address is stored and compared with what the
    // renderer passed to DrawMesh; a copy would have an address of its own and never match.
    for (const xgm::VFTriangleMesh& fill : cut.GetFillSurfaces()) {
        vExpected.push_back(&fill);
    }
    const std::vector<MeshDraw>& draws = m_Renderer.m_vMeshDraws;
    // Stops here on a wrong count, since the loop below indexes both vectors with the same k. A
    // sphere opened at one place gives three draws: region, cut and one cap.
    ASSERT_EQ(draws.size(), vExpected.size());
    for (size_t k = 0; k < draws.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(draws[k].pMesh, vExpected[k]);
        // The same colour mode and no vertex colours for ghost, cut and caps alike, so that
        // painted colours of the object do not show in the preview.
        EXPECT_EQ(draws[k].nColorMode, 2);
        EXPECT_TRUE(draws[k].bNoVertexColors);
    }

    // The ghost: under the x-ray program alone, with the plane's normal turned
    // round, so that the part opposite the normal is what is kept.
    const MeshDraw& ghost = draws[0];
    EXPECT_TRUE(ghost.bXRayOnTop);
    // Exactly one override is active during the ghost, so it is neither nested in another shader
    // nor drawn without one.
    EXPECT_EQ(ghost.nOverrideDepth, 1u);
    EXPECT_EQ(ghost.nCutPlaneMode, 1);
    EXPECT_NEAR((ghost.cutPlane.GetOrigin() - plane.GetOrigin()).Length(), 0.0f, 1e-6f);
    EXPECT_NEAR((ghost.cutPlane.GetAxis(0) - plane.GetAxis(0)).Length(), 0.0f, 1e-6f);
    EXPECT_NEAR((ghost.cutPlane.GetAxis(1) - plane.GetAxis(1)).Length(), 0.0f, 1e-6f);
    // The plus sign is intended: the sum of two opposite unit vectors has length 0, while equal
    // ones would give 2. With the first two axes unchanged above, the frame is flipped along its
    // normal and not rotated, so its handedness is the reverse of the plane's.
    EXPECT_NEAR((ghost.cutPlane.GetAxis(2) + plane.GetAxis(2)).Length(), 0.0f, 1e-6f);
    // The cut and the caps: opaque, uncut.
    for (size_t k = 1; k < draws.size(); ++k) {
        // Starts at index 1, after the ghost. Override and cut plane must be gone by then,
        // otherwise the part that stays would be clipped or seen through.
        EXPECT_FALSE(draws[k].bXRayOnTop) << k;
        EXPECT_EQ(draws[k].nOverrideDepth, 0u) << k;
        EXPECT_EQ(draws[k].nCutPlaneMode, 0) << k;
    }

    // Everything put back for the next renderer.
    EXPECT_EQ(m_Renderer.m_nCutPlaneMode, 0);
    // Depth 0 means that the push made for the ghost was matched by a pop.
    EXPECT_EQ(m_Renderer.OverrideStackDepth(), 0u);
    EXPECT_FALSE(m_Renderer.m_bNoVertexColors);
    EXPECT_TRUE(m_Rec.IsBalanced());
    EXPECT_EQ(m_Rec.AttribDepth(), 0);
}

// Each row: the sphere's radius, how far the camera moves in (negative: out),
// and the projection.
struct GridRow
{
    // The rows change one thing at a time against the first: the camera distance, then the radius,
    // then the projection.
    float fRadius;
    float fZoom;
    bool bPerspective;
};

TEST_F(FacePlanarCutToolRendererTest, TheGridIsFourByFourUnitsATenthApartAtEveryZoomAndObjectSize)
{
    // The radii lie far to both sides of the grid's size. At 0.05 the whole sphere is as wide as
    // one gap between lines, at 25 it is 50 units wide against the grid's 4, so a grid scaled to
    // the object would fail in either row.
    const GridRow rows[] = {{2.0f, 0.0f, true},   {2.0f, 30.0f, true},  {2.0f, -200.0f, true},
                            {0.05f, 0.0f, true},  {25.0f, 0.0f, true},  {2.0f, 0.0f, false},
                            {2.0f, 30.0f, false}, {2.0f, -200.0f, false}};
    for (const GridRow& row : rows) {
        SCOPED_TRACE(testing::Message() << "radius " << row.fRadius << " zoom " << row.fZoom << " perspective "
                                        << row.bPerspective);
        // From the second row on, the tool and sphere of the previous row are taken away before
        // Start makes new ones; the tool goes first because it works on that object.
        if (m_pTool != nullptr) {
            m_pTool->Deactivate();
            m_pScene->RemoveSceneObject(m_pObject);
        }
        // Zoom moves the camera, so each row puts it back first; otherwise the distances of
        // successive rows would add up.
        m_pCamera->SetFrame(Vector3f(0, 10, 40), Vector3f(-1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 0));
        // Perspective is switched on before the row's own value is set, so each row makes the
        // change from the same state whatever the row before it used.
        m_pCamera->SetPerspectiveEnabled(true);
        m_pCamera->SetPerspectiveEnabled(row.bPerspective);
        m_pCamera->Zoom(row.fZoom);
        Start(row.fRadius);
        // Cleared after Start, so the recorder holds the lines of this one pass.
        m_Rec.Clear();
        m_pRenderer->RenderOverlay(&m_Renderer);

        const xgm::Frame3f plane = m_pTool->GetPlaneCut()->GetPlaneFrame();
        const std::vector<xgm::GLRecorder::Vertex> v = GridVertices();
        // Two directions times 41 lines times two ends: 164 vertices.
        ASSERT_EQ(v.size(), 2u * 2u * 41u) << "41 lines each way";
        // Pairs of ends: each segment lies in the plane and runs from border to
        // border of the square at one offset, across the other axis.
        std::set<long> along[2];
        // A segment is the pair k, k + 1, hence the step of two.
        for (size_t k = 0; k + 1 < v.size(); k += 2) {
            // Taken relative to the plane's origin, so that the dot products below are coordinates
            // in the plane: along the normal 0, along the two axes from -2 to 2.
            const Vector3f a = Position(v[k]) - plane.GetOrigin(), b = Position(v[k + 1]) - plane.GetOrigin();
            EXPECT_NEAR(a.Dot(plane.GetAxis(2)), 0.0f, 1e-5f);
            EXPECT_NEAR(b.Dot(plane.GetAxis(2)), 0.0f, 1e-5f);
            const float au = a.Dot(plane.GetAxis(0)), av = a.Dot(plane.GetAxis(1));
            const float bu = b.Dot(plane.GetAxis(0)), bv = b.Dot(plane.GetAxis(1));
            // A line along the first axis keeps its second coordinate. For ends (-2, 0.3) and (2,
            // 0.3) the two v values agree, so start is -2, end is 2 and the offset is 0.3, which
            // gives (0.3 + 2) / 0.1 = 23 steps.
            const bool bAlongU = std::fabs(av - bv) < 1e-5f;
            const float fStart = bAlongU ? au : av, fEnd = bAlongU ? bu : bv;
            const float fOffset = bAlongU ? av : au;
            EXPECT_NEAR(std::fabs(fEnd - fStart), 4.0f, 1e-5f) << k;
            // The smaller end is tested because a segment may be drawn in either direction; with
            // the length of 4 checked above this fixes the other end at 2.
            EXPECT_NEAR(std::min(fStart, fEnd), -2.0f, 1e-5f) << k;
            // On the 0.1 lattice from -2 to 2.
            const float fSteps = (fOffset + 2.0f) / 0.1f;
            // The tolerance counts in steps, so 0.001 here is 0.0001 units in the plane.
            EXPECT_NEAR(fSteps, std::round(fSteps), 1e-3f) << k;
            // Index 0 collects lines along the first axis, index 1 those along the second.
            // Rounding to a whole step lets the set recognise equal offsets in spite of float
            // error.
            along[bAlongU ? 0 : 1].insert(std::lround(fSteps));
        }
        for (const std::set<long>& offsets : along) {
            // 41 different whole numbers with smallest 0 and largest 40 must be all of 0 to 40. As
            // 82 segments fill two sets of 41, no line is missing and none is drawn twice.
            ASSERT_EQ(offsets.size(), 41u);
            EXPECT_EQ(*offsets.begin(), 0);
            EXPECT_EQ(*offsets.rbegin(), 40);
        }
        EXPECT_TRUE(m_Rec.IsBalanced());
    }
}

// What a plane cut's operator has computed, and how often.
struct CutState
{
    // The two counters tell how often cut and fill were computed, so a needless recomputation
    // shows even when it gives the same mesh.
    int nCuts;
    int nFills;
    unsigned nCutTriangles;
    // The number of cap surfaces, not of computations; nFills holds the latter.
    size_t nFills2;
    bool operator==(const CutState& o) const
    {
        return nCuts == o.nCuts && nFills == o.nFills && nCutTriangles == o.nCutTriangles && nFills2 == o.nFills2;
    }
};

// Reads the operator's counters and results into a value that can be compared later, after more
// passes have run.
CutState StateOf(const xgm::MeshPlaneCut& cut)
{
    return {cut.GetCutComputeCount(), cut.GetFillComputeCount(), cut.GetCutMesh().GetTriangleCount(),
            cut.GetFillSurfaces().size()};
}

// Runs the three drawing passes on their own, without the PreRenderUpdate that precedes them in a
// frame. Tests use it to show that drawing leaves the computed state as it was.
void DrawAllPasses(ToolRenderer& renderer, Renderer& target)
{
    renderer.Render(&target);
    renderer.RenderOverlay(&target);
    renderer.RenderOnTop(&target);
}

TEST_F(FacePlanarCutToolRendererTest, TheUpdateStepReadiesTheCutAndDrawingComputesNothing)
{
    Start(2.0f);
    // A reference to the tool's own operator, so every StateOf below reads its current state.
    xgm::MeshPlaneCut& cut = *m_pTool->GetPlaneCut();
    m_pTool->ITransformable_SetOrigin(Vector3f(0.2f, 0.4f, 0.1f));
    m_pTool->ITransformable_EndInteraction();
    // A moved plane is not cut by the frame's passes, only by its update step.
    const CutState stale = StateOf(cut);
    DrawAllPasses(*m_pRenderer, m_Renderer);
    EXPECT_TRUE(StateOf(cut) == stale) << "the passes computed the cut";

    m_pTool->PreRenderUpdate();
    const CutState ready = StateOf(cut);
    // The cut counter must rise, since the triangle count alone could stay equal for a moved
    // plane.
    EXPECT_GT(ready.nCuts, stale.nCuts);
    ASSERT_GT(ready.nCutTriangles, 0u) << "ready before the first draw";
    // Drawn twice, so that work put off to a first or a second draw would show.
    DrawAllPasses(*m_pRenderer, m_Renderer);
    DrawAllPasses(*m_pRenderer, m_Renderer);
    EXPECT_TRUE(StateOf(cut) == ready);
    m_pTool->PreRenderUpdate();
    EXPECT_TRUE(StateOf(cut) == ready) << "an unchanged plane is not cut again";
}

// The whole-object tools that place a plane: the plane cut and the mirror.
class PlaneToolRendererUpdateTest : public FacePlanarCutToolRendererTest
{
protected:
    // Puts a sphere into the scene without touching m_pTool. The base fixture's destructor then
    // has nothing to end, and each test closes its own tool.
    std::shared_ptr<MeshSO> AddSphere()
    {
        m_pObject = MakeSphere(2.0f);
        m_pScene->AddSceneObject(m_pObject, false);
        return m_pObject;
    }
};

TEST_F(PlaneToolRendererUpdateTest, ThePlaneCutIsReadyBeforeTheFirstDrawAndDrawingTwiceChangesNothing)
{
    auto pTool = std::make_shared<SimpleCutSOTool>();
    pTool->SetToolManager(m_pManager);
    pTool->SetTarget(AddSphere());
    ASSERT_TRUE(pTool->Activate());
    const std::shared_ptr<ToolRenderer> pRenderer = SimpleCutSOToolRenderer().CreateForTool(pTool, m_pSceneRenderer);
    ASSERT_NE(pRenderer, nullptr);
    // The plane is moved after activation, so whatever was computed for the first position is out
    // of date when the passes run.
    pTool->ITransformable_SetOrigin(Vector3f(0.1f, 0.5f, 0.0f));
    pTool->ITransformable_EndInteraction();

    xgm::MeshPlaneCut& cut = *pTool->GetPlaneCut();
    const CutState stale = StateOf(cut);
    DrawAllPasses(*pRenderer, m_Renderer);
    EXPECT_TRUE(StateOf(cut) == stale) << "the passes computed the cut";
    pTool->PreRenderUpdate();
    const CutState ready = StateOf(cut);
    ASSERT_GT(ready.nCutTriangles, 0u);
    DrawAllPasses(*pRenderer, m_Renderer);
    DrawAllPasses(*pRenderer, m_Renderer);
    EXPECT_TRUE(StateOf(cut) == ready);
    // The tool is local to this test, so it is deactivated and shut down here while the scene and
    // manager still exist.
    pTool->Deactivate();
    pTool->Shutdown();
}

TEST_F(PlaneToolRendererUpdateTest, TheMirrorIsReadyBeforeTheFirstDrawAndDrawingTwiceChangesNothing)
{
    auto pTool = std::make_shared<MirrorTool>();
    pTool->SetToolManager(m_pManager);
    pTool->SetTarget(AddSphere());
    ASSERT_TRUE(pTool->Activate());
    const std::shared_ptr<ToolRenderer> pRenderer = MirrorToolRenderer().CreateForTool(pTool, m_pSceneRenderer);
    ASSERT_NE(pRenderer, nullptr);
    pTool->ITransformable_SetOrigin(Vector3f(0.5f, 0.0f, 0.0f));
    pTool->ITransformable_EndInteraction();

    // How often the mirror was computed, and the result the passes find.
    xgm::DebugOutputCapture log;
    // The number of computations is read from the debug output: each "Total Time" line of the
    // operator counts as one. The triangle count is added so that a changed result is noticed too,
    // with 0 standing for no mesh.
    auto Snapshot = [&] {
        const std::string sLog = log.Text();
        int nComputed = 0;
        // The search goes on one character after each hit, so every occurrence is counted once and
        // the loop ends at npos.
        for (size_t at = sLog.find("[MeshMirror::Validate] Total Time"); at != std::string::npos;
             at = sLog.find("[MeshMirror::Validate] Total Time", at + 1)) {
            ++nComputed;
        }
        const xgm::VFTriangleMesh* pMesh = pTool->GetMirrorResultMesh();
        return std::make_pair(nComputed, pMesh != nullptr ? pMesh->GetTriangleCount() : 0u);
    };
    const auto stale = Snapshot();
    DrawAllPasses(*pRenderer, m_Renderer);
    EXPECT_EQ(Snapshot(), stale) << "the passes computed the mirror";
    pTool->PreRenderUpdate();
    const auto ready = Snapshot();
    // Exactly one more computation than before; a second one in the same step would fail as well
    // as none.
    EXPECT_EQ(ready.first, stale.first + 1) << "the moved plane is mirrored before the first draw";
    DrawAllPasses(*pRenderer, m_Renderer);
    DrawAllPasses(*pRenderer, m_Renderer);
    EXPECT_EQ(Snapshot(), ready);
    pTool->Deactivate();
    pTool->Shutdown();
}

}  // namespace
}  // namespace fc
