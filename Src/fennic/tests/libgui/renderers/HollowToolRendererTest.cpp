// The hollow tool's renderer with the scene renderer: the inner shell is
// cached and the target drawn through the x-ray shader; in the overlay a hole
// that reaches the outside is drawn as its tube in the green override colour
// and never as a stub, one that does not as a stub and never as a tube, and
// the x-ray override is switched off again afterwards.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "Core/ToolRegistry.h"
#include "EditTools/HollowTool.h"
#include "NamingMeshSORenderer.h"
#include "Operators/MakeSolid.h"
#include "RecordingGLTest.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SceneTestUtil.h"
#include "StateRecordingRenderer.h"
#include "libgui/renderers/solid/HollowToolRenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"

namespace fc {
namespace {

using Log = std::vector<std::string>;

/// Records the state and colour of every tube drawn.
class TubeRecordingRenderer : public test::StateRecordingRenderer
{
public:
    using StateRecordingRenderer::StateRecordingRenderer;
    // Capture runs inside the call, so it records the override exactly as the caller has it at
    // that moment. Both vectors grow together, so one index describes the same draw in each. The
    // surface pointer is ignored; the tests read the tube geometry from the hole's pCutter
    // instead.
    void DrawMeshWithWireframe(const xgm::GSurface*, const Wm4::Vector4f& color, const xgm::BitSet*, bool,
                               const MeshDrawOptions*) override
    {
        vTubes.push_back(Capture());
        vTubeColors.push_back(color);
    }
    std::vector<test::DrawState> vTubes;
    std::vector<Wm4::Vector4f> vTubeColors;
};

class HollowToolRendererTest : public test::RecordingGLTest
{
protected:
    // The scene and the tool manager are fetched only after Initialize, and the scene renderer is
    // built on the same context, so all of them work on one scene. Every test starts with this one
    // ball as the scene's content.
    HollowToolRendererTest()
    {
        m_pContext->Initialize();
        m_pScene = m_pContext->GetScene();
        m_pScene->SetUnits(3, false);
        m_pManager = m_pContext->GetToolManager();
        m_pManager->SetCamera(m_pCamera);
        m_pSceneRenderer = std::make_shared<SceneRenderer>(m_pContext);
        // Object draws append to m_Log, so the log shows both which objects were drawn and how
        // often.
        m_pSceneRenderer->RegisterSORenderer("MeshSO", std::make_shared<test::NamingMeshSORenderer>(nullptr, &m_Log));
        m_pSceneRenderer->RegisterToolRenderer(std::make_shared<HollowTool>(), std::make_shared<HollowToolRenderer>());
        ToolRegistry& registry = *m_pManager->GetToolRegistry();
        // The type ID is reserved before its builder is registered; Start then activates the tool
        // by the same ID.
        registry.ReserveID(HollowTool::TypeID);
        registry.RegisterBuilder(HollowTool::TypeID, std::make_shared<HollowToolBuilder>());
        xgm::SphereGenerator sphere;
        // The holes are placed at (0, -10, 0) and (0, 10, 0), which is this radius away from the
        // origin. A change of the radius means moving those points too.
        sphere.m_fRadius = 10.0f;
        sphere.m_nStacks = 16;
        sphere.m_nSlices = 24;
        auto pMesh = new xgm::VFTriangleMesh();
        sphere.Generate(*pMesh);
        m_pBall = std::make_shared<MeshSO>();
        m_pBall->SetSurface(std::make_shared<xgm::GSurface>(pMesh, nullptr, true));
        m_pScene->AddSceneObject(m_pBall, false);
        m_pScene->SetObjectName(m_pBall, L"Ball", true);
    }
    // The body of a destructor runs before the members are destroyed, so the tools are shut down
    // while the scene, the scene renderer and the camera still exist.
    ~HollowToolRendererTest() override { m_pManager->DeactivateAllTools(); }

    // Gives null when activation fails or yields another tool class, which is why each test
    // asserts the result first. The low resolutions are written to the parameter set and then
    // pushed to the operator, before the first PreRenderUpdate computes a shell with them.
    std::shared_ptr<HollowTool> Start()
    {
        auto pTool = std::dynamic_pointer_cast<HollowTool>(
            m_pManager->ActivateTool(HollowTool::TypeID, {m_pBall}, nullptr, nullptr, false));
        if (pTool != nullptr) {
            pTool->GetParameterSet()->SetIntValue(fc::HollowTool::kSolidResolution, 24);
            pTool->GetParameterSet()->SetIntValue(fc::HollowTool::kMeshResolution, 24);
            pTool->PushSettingsToOperator();
        }
        return pTool;
    }

    // The fatal assertions need a function that returns void, and they leave only this helper, not
    // the calling test. A test that depends on the hole therefore checks the hole or tube count
    // itself.
    static void AddHole(HollowTool& tool, const Wm4::Vector3f& vNear)
    {
        HollowTool::SurfacePoint point;
        point.frame = xgm::Frame3f(vNear);
        ASSERT_TRUE(tool.ValidatePoint(point));
        uint32_t nID = 0;
        ASSERT_TRUE(tool.AddPoint(point, nID));
    }

    std::shared_ptr<MeshToolsContext> m_pContext = std::make_shared<MeshToolsContext>();
    std::shared_ptr<Scene> m_pScene;
    std::shared_ptr<ToolManager> m_pManager;
    std::shared_ptr<SceneRenderer> m_pSceneRenderer;
    std::shared_ptr<xgm::Camera> m_pCamera = std::make_shared<xgm::Camera>();
    // Members are initialised in the order of their declaration, so m_pCamera has to stay above
    // this line.
    TubeRecordingRenderer m_Renderer{m_pCamera};
    Log m_Log;
    std::shared_ptr<MeshSO> m_pBall;
};

TEST_F(HollowToolRendererTest, TheShellIsCachedOnceAndTheTargetDrawnThroughTheXRayShader)
{
    const auto pTool = Start();
    ASSERT_NE(pTool, nullptr);
    const auto pRenderer = std::dynamic_pointer_cast<HollowToolRenderer>(m_pSceneRenderer->GetToolRenderer(pTool));
    ASSERT_NE(pRenderer, nullptr);
    // The shell is computed in this step; the two passes after it only draw.
    pTool->PreRenderUpdate();
    m_pSceneRenderer->RenderTools(&m_Renderer);
    // The scene pass runs after the tool pass on purpose. If it drew the target as well, the log
    // would hold Ball twice.
    m_pSceneRenderer->RenderSceneObjects(&m_Renderer);
    EXPECT_EQ(m_Log, Log{"Ball"}) << "drawn by the tool's renderer only";
    EXPECT_TRUE(pRenderer->HasResult());
    EXPECT_EQ(1, pTool->GetSolidOperator()->GetComputationCount());
    // No setting has changed since the first update, so the operator must keep its result and the
    // count must stay at 1.
    pTool->PreRenderUpdate();
    m_pSceneRenderer->RenderTools(&m_Renderer);
    EXPECT_EQ(1, pTool->GetSolidOperator()->GetComputationCount());
    EXPECT_EQ(0u, m_Renderer.OverrideStackDepth());
}

TEST_F(HollowToolRendererTest, HolesThroughAreGreenTubesOthersRedStubsAndTheOverrideEndsOff)
{
    const auto pTool = Start();
    ASSERT_NE(pTool, nullptr);
    const auto pRenderer = std::dynamic_pointer_cast<HollowToolRenderer>(m_pSceneRenderer->GetToolRenderer(pTool));
    ASSERT_NE(pRenderer, nullptr);

    // No holes: nothing in the overlay, and the override stays off.
    pTool->PreRenderUpdate();
    pRenderer->RenderOverlay(&m_Renderer);
    EXPECT_TRUE(m_Renderer.vTubes.empty());
    // Starts at -1, so the later comparison with 0 shows that the parameter was really read.
    int nOverride = -1;
    m_Renderer.m_pXRay->GetIntParameter("xray_override_enable", nOverride);
    EXPECT_EQ(0, nOverride);

    AddHole(*pTool, Wm4::Vector3f(0, -10, 0));
    AddHole(*pTool, Wm4::Vector3f(0, 10, 0));
    ASSERT_EQ(2u, pTool->GetHoles().size());
    ASSERT_TRUE(pTool->GetHoles()[0]->bThrough);
    // As the tool marks a hole whose ray leaves through no triangle.
    pTool->GetHoles()[1]->bThrough = false;

    // The flag was changed by hand, so the update has to come after it: it builds a cutter for the
    // first hole and leaves the second hole's pCutter null.
    pTool->PreRenderUpdate();
    pRenderer->RenderOverlay(&m_Renderer);
    ASSERT_EQ(1u, m_Renderer.vTubes.size());
    EXPECT_EQ(1, pRenderer->GetLastTubeCount());
    EXPECT_EQ(1, pRenderer->GetLastStubCount());
    // This state was captured during the draw, with the override on. The same parameter read from
    // the shader at the end of the test is 0 again.
    const test::DrawState& tube = m_Renderer.vTubes[0];
    EXPECT_TRUE(tube.bXRayOnTop);
    EXPECT_EQ(1, tube.nOverrideEnable);
    EXPECT_NEAR(0.52549f, tube.overrideColor[1], 1e-5f);
    // Index 3 is the alpha value, so the tube is passed at half opacity.
    EXPECT_FLOAT_EQ(0.5f, m_Renderer.vTubeColors[0][3]);
    EXPECT_NE(nullptr, pTool->GetHoles()[0]->pCutter);
    EXPECT_EQ(nullptr, pTool->GetHoles()[1]->pCutter);

    m_Renderer.m_pXRay->GetIntParameter("xray_override_enable", nOverride);
    EXPECT_EQ(0, nOverride);
    EXPECT_EQ(0u, m_Renderer.OverrideStackDepth());
}

TEST_F(HollowToolRendererTest, WithoutShadersNoOverrideIsPushedAndTubesAreStillDrawn)
{
    const auto pTool = Start();
    ASSERT_NE(pTool, nullptr);
    const auto pRenderer = std::dynamic_pointer_cast<HollowToolRenderer>(m_pSceneRenderer->GetToolRenderer(pTool));
    ASSERT_NE(pRenderer, nullptr);
    AddHole(*pTool, Wm4::Vector3f(0, -10, 0));
    // Shaders go off before the update and the overlay. The tube must still be built and drawn,
    // only without the x-ray shader on top and with the override parameter at 0.
    m_Renderer.SetShadersEnabled(false);
    pTool->PreRenderUpdate();
    pRenderer->RenderOverlay(&m_Renderer);
    ASSERT_EQ(1u, m_Renderer.vTubes.size());
    EXPECT_FALSE(m_Renderer.vTubes[0].bXRayOnTop);
    EXPECT_EQ(0, m_Renderer.vTubes[0].nOverrideEnable);
}

TEST_F(HollowToolRendererTest, TheShellAndTubesAreReadyBeforeTheFirstDrawAndDrawingTwiceChangesNothing)
{
    const auto pTool = Start();
    ASSERT_NE(pTool, nullptr);
    const auto pRenderer = std::dynamic_pointer_cast<HollowToolRenderer>(m_pSceneRenderer->GetToolRenderer(pTool));
    ASSERT_NE(pRenderer, nullptr);
    const xgm::MakeSolid& op = *pTool->GetSolidOperator();
    // One frame's passes without the update step, so anything that changes across a call was done
    // by a pass.
    auto DrawAll = [&] {
        m_pSceneRenderer->RenderTools(&m_Renderer);
        pRenderer->RenderOverlay(&m_Renderer);
        pRenderer->RenderOnTop(&m_Renderer);
    };

    // Passes before the update step draw no shell and compute none.
    const int nBefore = op.GetComputationCount();
    DrawAll();
    EXPECT_EQ(op.GetComputationCount(), nBefore);
    EXPECT_FALSE(pRenderer->HasResult());

    pTool->PreRenderUpdate();
    // Taken after the update and compared again at the end: adding a hole and building its tube
    // must not compute the shell anew.
    const int nReady = op.GetComputationCount();
    ASSERT_TRUE(op.IsValid()) << "the shell is ready before the first draw";
    // The hole arrives after the update step. It is already marked as through but has no cutter
    // yet, so the passes have to skip it and report 0 tubes.
    AddHole(*pTool, Wm4::Vector3f(0, -10, 0));
    ASSERT_EQ(1u, pTool->GetHoles().size());
    ASSERT_TRUE(pTool->GetHoles()[0]->bThrough);
    DrawAll();
    EXPECT_EQ(nullptr, pTool->GetHoles()[0]->pCutter) << "a pass built the tube";
    EXPECT_EQ(0, pRenderer->GetLastTubeCount());

    pTool->PreRenderUpdate();
    // Holding the surface keeps it alive, so a rebuilt tube could not turn up at the same address
    // and pass the pointer comparison below.
    const std::shared_ptr<xgm::GSurface> pTube = pTool->GetHoles()[0]->pCutter;
    ASSERT_NE(nullptr, pTube) << "the tube is ready before the next draw";
    // The pointer comparison alone would miss a pass that changes the mesh in place, so the
    // triangle count is kept as well.
    const unsigned nTubeTriangles = pTube->GetMesh()->GetTriangleCount();
    for (int nFrame = 0; nFrame < 2; ++nFrame) {
        DrawAll();
        EXPECT_EQ(1, pRenderer->GetLastTubeCount()) << nFrame;
    }
    EXPECT_TRUE(pRenderer->HasResult());
    EXPECT_EQ(op.GetComputationCount(), nReady);
    EXPECT_EQ(pTube, pTool->GetHoles()[0]->pCutter);
    EXPECT_EQ(nTubeTriangles, pTube->GetMesh()->GetTriangleCount());
}

}  // namespace
}  // namespace fc
