// The Add Tube renderer in the GL recorder: the refined centre line keeps
// every point and adds the quarter points; a two-point line gives three
// refined points, two 8-sided segments and both caps; ring k has radius
// a + (b - a) k / (n - 1); fewer than two points draw nothing. With a tool in
// a scene renderer: the object through the x-ray shader in the tool pass, the
// curve's two line strips and the tube in the overlay, a constant radius for
// end radius 0, and nothing once a point is gone.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "Core/ToolRegistry.h"
#include "EditTools/CurveHandleTool.h"
#include "NamingMeshSORenderer.h"
#include "Operators/CurveHandle.h"
#include "RecordingGLTest.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "StateRecordingRenderer.h"
#include "libgui/renderers/surface/CurveHandleToolRenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"

namespace fc {
namespace {

using V3 = Wm4::Vector3f;
using Batch = xgm::GLRecorder::Batch;

V3 Pos(const xgm::GLRecorder::Vertex& v) { return V3(v.pos[0], v.pos[1], v.pos[2]); }

/// Distance of p from the line through a along the unit direction.
float DistanceFromLine(const V3& p, const V3& a, const V3& vUnit)
{
    // Subtracting the part of d along the line leaves the perpendicular part. With a at the
    // origin, vUnit = (0, 0, 1) and p = (3, 4, 7), that leaves (3, 4, 0), so the distance is 5.
    // The result is only right when vUnit has length 1.
    const V3 d = p - a;
    return (d - d.Dot(vUnit) * vUnit).Length();
}

/// The batches of one mode, in order.
std::vector<Batch> BatchesOf(const xgm::GLRecorder& rec, GLenum eMode)
{
    // The batches are copied, so the result stays usable after the recorder is cleared.
    std::vector<Batch> v;
    for (const Batch& batch : rec.Batches()) {
        if (batch.eMode == eMode) {
            v.push_back(batch);
        }
    }
    return v;
}

// These tests call the renderer's static functions directly, so they need the recorder but no
// tool, scene or context.
class CurveHandleTubeTest : public test::RecordingGLTest
{
};

TEST_F(CurveHandleTubeTest, RefinementKeepsThePointsAndAddsQuarterPoints)
{
    // The output starts with an unrelated point to show that refinement replaces the contents
    // instead of appending to them.
    std::vector<V3> vRefined{V3(9, 9, 9)};
    CurveHandleToolRenderer::RefineCenterLine({V3(0, 0, 0), V3(4, 0, 0), V3(4, 8, 0)}, vRefined);
    // The first segment gains only its three-quarter point, (3, 0, 0); the later one gains both
    // quarter points, (4, 2, 0) and (4, 6, 0). A line of n points therefore refines to 3(n - 1)
    // points, here 6.
    const std::vector<V3> vExpected = {V3(0, 0, 0), V3(3, 0, 0), V3(4, 0, 0),
                                       V3(4, 2, 0), V3(4, 6, 0), V3(4, 8, 0)};
    EXPECT_EQ(vExpected, vRefined);
    // The vector still holds the six points from the call above, so an empty result shows that a
    // line too short to refine clears it.
    CurveHandleToolRenderer::RefineCenterLine({V3(1, 2, 3)}, vRefined);
    EXPECT_TRUE(vRefined.empty());
}

TEST_F(CurveHandleTubeTest, TwoPointsGiveTwoSegmentsBothCapsAndRingsByIndex)
{
    const struct
    {
        // Start and end radius: one tube that narrows, one that widens and one that stays
        // constant.
        float a, b;
    } cases[] = {{1.0f, 0.5f}, {0.5f, 2.0f}, {1.0f, 1.0f}};
    // The line is 8 long and runs along z, which puts the middle ring at z = 3 + 0.75 * 8 = 9.
    const V3 p0(1, 2, 3), p1(1, 2, 11);
    const V3 vAxis(0, 0, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " -> " + std::to_string(c.b));
        m_Rec.Clear();
        CurveHandleToolRenderer::DrawTube({p0, p1}, c.a, c.b);
        // The order matters below, where batches are picked by index: start cap, the two side
        // segments from start to end, then the end cap.
        ASSERT_EQ(4u, m_Rec.Batches().size());
        EXPECT_EQ(static_cast<GLenum>(GL_TRIANGLE_FAN), m_Rec.Batches()[0].eMode);
        EXPECT_EQ(static_cast<GLenum>(GL_TRIANGLE_STRIP), m_Rec.Batches()[1].eMode);
        EXPECT_EQ(static_cast<GLenum>(GL_TRIANGLE_STRIP), m_Rec.Batches()[2].eMode);
        EXPECT_EQ(static_cast<GLenum>(GL_TRIANGLE_FAN), m_Rec.Batches()[3].eMode);
        EXPECT_TRUE(m_Rec.IsBalanced());

        // Refined points 0, 1, 2 at p0, p0 + 0.75 d and p1; ring k of radius
        // a + (b - a) k / 2.
        const V3 vRings[3] = {p0, p0 + 0.75f * (p1 - p0), p1};
        // The radius follows the ring's index, not its distance along the line. For 1 to 0.5 the
        // middle ring has radius 0.75, although it lies at three quarters of the length, where
        // blending by distance would give 0.625.
        auto radius = [&](int k) { return c.a + (c.b - c.a) * static_cast<float>(k) / 2.0f; };
        const Batch& start = m_Rec.Batches()[0];
        // Ten vertices make a closed fan of 8 sides: the centre, 8 rim points and the first rim
        // point again.
        ASSERT_EQ(10u, start.vVertices.size());
        EXPECT_LT((Pos(start.vVertices[0]) - p0).Length(), 1e-5f);
        EXPECT_NEAR(-1.0f, start.vVertices[0].normal[2], 1e-5f) << "the start cap faces back";
        // Vertex 0 is the centre, so the rim checks start at 1. Each rim point must lie at the
        // ring's radius and in the plane through p0 across the axis.
        for (size_t j = 1; j < 10; ++j) {
            EXPECT_NEAR(radius(0), DistanceFromLine(Pos(start.vVertices[j]), p0, vAxis), 1e-4f);
            EXPECT_NEAR(0.0f, (Pos(start.vVertices[j]) - p0).Dot(vAxis), 1e-4f);
        }
        for (int i = 0; i < 2; ++i) {
            const Batch& side = m_Rec.Batches()[1 + i];
            // Each strip holds 9 pairs: one for each of the 8 sides' corners, plus the first pair
            // again to close the loop.
            ASSERT_EQ(18u, side.vVertices.size());
            for (size_t j = 0; j < 18; j += 2) {
                // The end ring's vertex first, then the start ring's.
                const V3 vEnd = Pos(side.vVertices[j]), vStart = Pos(side.vVertices[j + 1]);
                EXPECT_NEAR(radius(i + 1), DistanceFromLine(vEnd, p0, vAxis), 1e-4f);
                EXPECT_NEAR(radius(i), DistanceFromLine(vStart, p0, vAxis), 1e-4f);
                // The radius alone would not show a ring shifted along the tube, so this checks
                // that each vertex lies in the plane of its own ring.
                EXPECT_NEAR(0.0f, (vEnd - vRings[i + 1]).Dot(vAxis), 1e-4f);
                EXPECT_NEAR(0.0f, (vStart - vRings[i]).Dot(vAxis), 1e-4f);
                // Side normals point away from the axis.
                const V3 n(side.vVertices[j].normal[0], side.vVertices[j].normal[1], side.vVertices[j].normal[2]);
                // Only the sign is checked, so the test does not demand an exactly radial normal
                // on a tube that narrows or widens.
                EXPECT_GT(n.Dot(vEnd - vRings[i + 1]), 0.0f);
            }
        }
        const Batch& end = m_Rec.Batches()[3];
        ASSERT_EQ(10u, end.vVertices.size());
        EXPECT_LT((Pos(end.vVertices[0]) - p1).Length(), 1e-5f);
        EXPECT_NEAR(1.0f, end.vVertices[0].normal[2], 1e-5f);
        for (size_t j = 1; j < 10; ++j) {
            EXPECT_NEAR(radius(2), DistanceFromLine(Pos(end.vVertices[j]), p0, vAxis), 1e-4f);
        }
    }
}

TEST_F(CurveHandleTubeTest, LongerLinesGiveOneSegmentPerRefinedStepAndFewerThanTwoPointsNothing)
{
    // Four points: nine refined points, eight segments.
    CurveHandleToolRenderer::DrawTube({V3(0, 0, 0), V3(1, 0, 0), V3(2, 1, 0), V3(2, 2, 1)}, 0.1f, 0.1f);
    EXPECT_EQ(2u, BatchesOf(m_Rec, GL_TRIANGLE_FAN).size());
    EXPECT_EQ(8u, BatchesOf(m_Rec, GL_TRIANGLE_STRIP).size());
    // The strips and fans of the long tube must go first, or the empty check below would see them.
    m_Rec.Clear();
    CurveHandleToolRenderer::DrawTube({V3(0, 0, 0)}, 1.0f, 1.0f);
    CurveHandleToolRenderer::DrawTube({}, 1.0f, 1.0f);
    EXPECT_TRUE(m_Rec.Batches().empty());
}

// ---- with a tool ---------------------------------------------------------------------------------

class CurveHandleToolRendererTest : public test::RecordingGLTest
{
protected:
    // The context is initialised before its scene and tool manager are fetched. The renderers and
    // the tool's builder are then registered, so that a test can both activate the tool and find
    // the renderer for it.
    CurveHandleToolRendererTest()
    {
        m_pContext->Initialize();
        m_pScene = m_pContext->GetScene();
        m_pScene->SetUnits(3, false);
        m_pManager = m_pContext->GetToolManager();
        m_pManager->SetCamera(m_pCamera);
        m_pSceneRenderer = std::make_shared<SceneRenderer>(m_pContext);
        // Registered as a prototype without an object; its draws are reported by name in m_Log.
        m_pSceneRenderer->RegisterSORenderer("MeshSO", std::make_shared<test::NamingMeshSORenderer>(nullptr, &m_Log));
        m_pSceneRenderer->RegisterToolRenderer(std::make_shared<CurveHandleTool>(),
                                               std::make_shared<CurveHandleToolRenderer>());
        ToolRegistry& registry = *m_pManager->GetToolRegistry();
        registry.ReserveID(CurveHandleTool::TypeID);
        registry.RegisterBuilder(CurveHandleTool::TypeID, std::make_shared<CurveHandleToolBuilder>());
        xgm::SphereGenerator sphere;
        sphere.m_fRadius = 10.0f;
        sphere.m_nStacks = 16;
        sphere.m_nSlices = 24;
        auto pMesh = new xgm::VFTriangleMesh();
        sphere.Generate(*pMesh);
        m_pBall = std::make_shared<MeshSO>();
        m_pBall->SetSurface(std::make_shared<xgm::GSurface>(pMesh, nullptr, true));
        m_pScene->AddSceneObject(m_pBall, false);
        // This name is what the log must contain when the object is drawn.
        m_pScene->SetObjectName(m_pBall, L"Ball", true);
    }
    // The destructor body runs before any member is destroyed, so the tool is deactivated while
    // the context, scene and manager still exist.
    ~CurveHandleToolRendererTest() override { m_pManager->DeactivateAllTools(); }

    // Activates the tool on the ball. The result is null if activation fails or yields another
    // tool type, so callers assert on it before using it.
    std::shared_ptr<CurveHandleTool> Start()
    {
        return std::dynamic_pointer_cast<CurveHandleTool>(
            m_pManager->ActivateTool(CurveHandleTool::TypeID, {m_pBall}, nullptr, nullptr, false));
    }

    std::shared_ptr<MeshToolsContext> m_pContext = std::make_shared<MeshToolsContext>();
    std::shared_ptr<Scene> m_pScene;
    std::shared_ptr<ToolManager> m_pManager;
    std::shared_ptr<SceneRenderer> m_pSceneRenderer;
    std::shared_ptr<xgm::Camera> m_pCamera = std::make_shared<xgm::Camera>();
    // Built from the camera, which must therefore stay declared above it.
    test::StateRecordingRenderer m_Renderer{m_pCamera};
    std::vector<std::string> m_Log;
    std::shared_ptr<MeshSO> m_pBall;
};

TEST_F(CurveHandleToolRendererTest, TheToolPassDrawsTheObjectThroughTheXRayShader)
{
    const auto pTool = Start();
    ASSERT_NE(pTool, nullptr);
    const auto pRenderer = m_pSceneRenderer->GetToolRenderer(pTool);
    ASSERT_NE(std::dynamic_pointer_cast<CurveHandleToolRenderer>(pRenderer), nullptr);
    // The curve is built here and not while drawing, so this call has to come before the passes.
    pTool->PreRenderUpdate();
    EXPECT_TRUE(pTool->IsCurveValid()) << "the frame's update step brought the curve up to date";
    m_pSceneRenderer->RenderTools(&m_Renderer);
    // Both passes run, and each could draw the ball. A single log entry shows that the scene pass
    // leaves the tool's target to the tool's renderer.
    m_pSceneRenderer->RenderSceneObjects(&m_Renderer);
    EXPECT_EQ(m_Log, std::vector<std::string>{"Ball"}) << "drawn by the tool's renderer only";
    // A depth of zero means every shader override pushed during the passes was popped again.
    EXPECT_EQ(0u, m_Renderer.OverrideStackDepth());
}

TEST_F(CurveHandleToolRendererTest, TheOverlayDrawsBothLinesAndATubeOfTheToolsRadii)
{
    const auto pTool = Start();
    ASSERT_NE(pTool, nullptr);
    // The radius checks measure from the one line through the curve's two ends, so they need a
    // curve type that runs straight between them.
    pTool->GetParameterSet()->SetIntValue(CurveHandleTool::kCurveType, 0);
    pTool->GetParameterSet()->SetFloatValue(CurveHandleTool::kStartRadius, 0.75f);
    const auto pRenderer = m_pSceneRenderer->GetToolRenderer(pTool);
    ASSERT_NE(pRenderer, nullptr);
    // The overlay does not build the curve itself, so it is brought up to date explicitly.
    pTool->UpdateCurve();
    const std::vector<V3> vLine = pTool->GetCurveHandle().GetCurve()->GetRestCurve().GetVertices();
    // Guards the division below: with a single point, front and back coincide and the direction
    // would have length zero.
    ASSERT_GE(vLine.size(), 2u);
    const V3 a = vLine.front();
    const V3 vUnit = (vLine.back() - a) / (vLine.back() - a).Length();

    pRenderer->RenderOverlay(&m_Renderer);
    EXPECT_EQ(2u, BatchesOf(m_Rec, GL_LINE_STRIP).size());
    const size_t nStrips = BatchesOf(m_Rec, GL_TRIANGLE_STRIP).size();
    // A line of n points refines to 3(n - 1) points, and there is one strip fewer than that: 2
    // strips for n = 2, 8 for n = 4.
    EXPECT_EQ(3 * (vLine.size() - 1) - 1, nStrips);
    EXPECT_EQ(2u, BatchesOf(m_Rec, GL_TRIANGLE_FAN).size());
    // End radius 0: every ring has the start radius.
    for (const Batch& side : BatchesOf(m_Rec, GL_TRIANGLE_STRIP)) {
        for (const auto& v : side.vVertices) {
            EXPECT_NEAR(0.75f, DistanceFromLine(Pos(v), a, vUnit), 1e-3f);
        }
    }
    EXPECT_NEAR(0.058824f, BatchesOf(m_Rec, GL_TRIANGLE_STRIP)[0].vVertices[0].color[0], 1e-5f);
    EXPECT_NEAR(0.52549f, BatchesOf(m_Rec, GL_TRIANGLE_STRIP)[0].vVertices[0].color[1], 1e-5f);

    // An end radius: the last ring has it.
    pTool->GetParameterSet()->SetFloatValue(CurveHandleTool::kEndRadius, 0.25f);
    // There is no UpdateCurve between the radius change and the redraw: the overlay is expected to
    // pick up the new radius by itself.
    m_Rec.Clear();
    pRenderer->RenderOverlay(&m_Renderer);
    const std::vector<Batch> vFans = BatchesOf(m_Rec, GL_TRIANGLE_FAN);
    ASSERT_EQ(2u, vFans.size());
    // Vertex 0 of a fan is its centre, on the axis, so vertex 1 is the first one that shows the
    // radius. The first fan is the start cap and the second the end cap.
    EXPECT_NEAR(0.75f, DistanceFromLine(Pos(vFans[0].vVertices[1]), a, vUnit), 1e-3f);
    EXPECT_NEAR(0.25f, DistanceFromLine(Pos(vFans[1].vVertices[1]), a, vUnit), 1e-3f);

    // With one point left there is no curve: nothing is drawn.
    ASSERT_TRUE(pTool->RemovePoint(pTool->GetPointList().back().first));
    // Without this the batches of the previous overlay would still be there and the empty check
    // would fail.
    m_Rec.Clear();
    pRenderer->RenderOverlay(&m_Renderer);
    EXPECT_TRUE(m_Rec.Batches().empty());
}

TEST_F(CurveHandleToolRendererTest, TheCurveIsReadyBeforeTheFirstDrawAndDrawingTwiceChangesNothing)
{
    const auto pTool = Start();
    ASSERT_NE(pTool, nullptr);
    const auto pRenderer = m_pSceneRenderer->GetToolRenderer(pTool);
    ASSERT_NE(pRenderer, nullptr);
    // Runs the tool, overlay and on-top passes without the update step, so any change in the
    // curve's state must come from drawing.
    auto DrawAll = [&] {
        m_pSceneRenderer->RenderTools(&m_Renderer);
        pRenderer->RenderOverlay(&m_Renderer);
        pRenderer->RenderOnTop(&m_Renderer);
    };

    // A changed curve type is built by the update step, never by a pass.
    pTool->GetParameterSet()->SetIntValue(CurveHandleTool::kCurveType, 0);
    // Setting the parameter only marks the curve as out of date. This must hold here, or the check
    // after drawing would prove nothing.
    ASSERT_FALSE(pTool->IsCurveValid());
    DrawAll();
    EXPECT_FALSE(pTool->IsCurveValid()) << "a pass built the curve";

    pTool->PreRenderUpdate();
    ASSERT_TRUE(pTool->IsCurveValid());
    // A copy, not a reference, so it can be compared with the curve's points after the draws
    // below.
    const std::vector<V3> vReady = pTool->GetCurveHandle().GetCurve()->GetRestCurve().GetVertices();
    ASSERT_GE(vReady.size(), 2u) << "ready before the first draw";
    // Drops whatever the passes recorded while the curve was out of date, so that the first count
    // covers one complete frame.
    m_Rec.Clear();
    DrawAll();
    // The count covers all three passes, not just the overlay, so the check below sets a lower
    // bound of two and leaves the exact comparison to the second frame.
    const size_t nFirst = BatchesOf(m_Rec, GL_LINE_STRIP).size();
    EXPECT_GE(nFirst, 2u) << "both lines of the curve";
    m_Rec.Clear();
    DrawAll();
    EXPECT_EQ(nFirst, BatchesOf(m_Rec, GL_LINE_STRIP).size()) << "the second frame draws the same";
    EXPECT_TRUE(pTool->IsCurveValid());
    // The points are compared exactly, without a tolerance, so even a slight shift caused by
    // drawing would show.
    EXPECT_EQ(vReady, pTool->GetCurveHandle().GetCurve()->GetRestCurve().GetVertices());
}

}  // namespace
}  // namespace fc
