// The make-solid tool's renderer with the scene renderer: while the tool has
// no solid with triangles the target is drawn (through the x-ray shader) and
// the display list stays empty; a solid is recorded once and drawn instead of
// the target, a changed setting keeps it until Update, and the next frame
// after a new computation replaces it and lets the old one go.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "Core/ToolRegistry.h"
#include "EditTools/MakeSolidTool.h"
#include "FixedOutcomeSolidEngine.h"
#include "Operators/MakeSolid.h"
#include "NamingMeshSORenderer.h"
#include "RecordingGLTest.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SceneTestUtil.h"
#include "StateRecordingRenderer.h"
#include "libgui/renderers/solid/MakeSolidToolRenderer.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "mesh/surface/GSurface.h"
#include "sg/Renderer.h"
#include "sg/Shader.h"

namespace fc {
namespace {

using Log = std::vector<std::string>;

using test::NamingMeshSORenderer;

// Fixture with a whole context, one hemisphere named "Hemi" and a scene renderer whose mesh
// renderer writes to m_Log instead of being judged by pixels. The log tells who drew the target:
// "Hemi (scene)" comes from the scene's object pass, plain "Hemi" from the tool's renderer, and an
// empty log means neither drew it.
class MakeSolidToolRendererTest : public test::RecordingGLTest
{
protected:
    MakeSolidToolRendererTest()
    {
        m_pContext->Initialize();
        m_pScene = m_pContext->GetScene();
        m_pManager = m_pContext->GetToolManager();
        m_pManager->SetCamera(m_pCamera);
        m_pSceneRenderer = std::make_shared<SceneRenderer>(m_pContext);
        m_pSceneRenderer->RegisterSORenderer("MeshSO", std::make_shared<NamingMeshSORenderer>(nullptr, &m_Log));
        // This tool instance is not the one the tests run; Start gets its own from ActivateTool,
        // and RendererOf looks up the renderer for that one.
        m_pSceneRenderer->RegisterToolRenderer(std::make_shared<MakeSolidTool>(),
                                               std::make_shared<MakeSolidToolRenderer>());
        ToolRegistry& registry = *m_pManager->GetToolRegistry();
        registry.ReserveID(MakeSolidTool::TypeID);
        registry.RegisterBuilder(MakeSolidTool::TypeID, std::make_shared<MakeSolidToolBuilder>());
        m_pHemi = test::MakeHemisphereObject(1.0f, 6, 16);
        m_pScene->AddSceneObject(m_pHemi, false);
        m_pScene->SetObjectName(m_pHemi, L"Hemi", true);
    }
    // The destructor body runs before the members are destroyed, so the tool ends while the scene,
    // the manager and the scene renderer still exist.
    ~MakeSolidToolRendererTest() override { m_pManager->DeactivateAllTools(); }

    // Activates the tool with the hemisphere as its sole target and sets both resolutions to 16.
    // It returns null when activation fails or gives another type of tool, so callers assert on it
    // first.
    std::shared_ptr<MakeSolidTool> Start()
    {
        auto pTool = std::dynamic_pointer_cast<MakeSolidTool>(
            m_pManager->ActivateTool(MakeSolidTool::TypeID, {m_pHemi}, nullptr, nullptr, false));
        if (pTool != nullptr) {
            SetResolution(*pTool, 16);
        }
        return pTool;
    }

    // Writes the parameters only and does not call ApplySettings; the replacement test relies on
    // this to change a setting while the computed solid stays.
    static void SetResolution(MakeSolidTool& tool, int nResolution)
    {
        tool.GetParameterSet()->SetIntValue(fc::MakeSolidTool::kSolidResolution, nResolution);
        tool.GetParameterSet()->SetIntValue(fc::MakeSolidTool::kMeshResolution, nResolution);
    }

    std::shared_ptr<MakeSolidToolRenderer> RendererOf(const std::shared_ptr<Tool>& pTool)
    {
        return std::dynamic_pointer_cast<MakeSolidToolRenderer>(m_pSceneRenderer->GetToolRenderer(pTool));
    }

    /// The active tool's update step, then the object pass and the tools' 3D
    /// pass of one frame, as the view runs them.
    Log Frame()
    {
        // Each call starts from an empty log, so the returned list holds the draws of this frame
        // alone.
        m_Log.clear();
        if (const std::shared_ptr<Tool> pTool = m_pManager->GetActiveTool()) {
            pTool->PreRenderUpdate();
        }
        m_pSceneRenderer->RenderTools(&m_Renderer);
        m_pSceneRenderer->RenderSceneObjects(&m_Renderer);
        return m_Log;
    }

    std::shared_ptr<MeshToolsContext> m_pContext = std::make_shared<MeshToolsContext>();
    std::shared_ptr<Scene> m_pScene;
    std::shared_ptr<ToolManager> m_pManager;
    std::shared_ptr<SceneRenderer> m_pSceneRenderer;
    std::shared_ptr<xgm::Camera> m_pCamera = std::make_shared<xgm::Camera>();
    // Members are initialised in declaration order, so this must stay below m_pCamera, which it is
    // built from.
    Renderer m_Renderer{m_pCamera};
    Log m_Log;
    std::shared_ptr<MeshSO> m_pHemi;
};

// Covers two ways to have nothing to show: a computation that ends with an empty mesh, and one
// that is aborted. Both must leave the target visible and the display list empty.
TEST_F(MakeSolidToolRendererTest, WithoutASolidWithTrianglesTheTargetIsDrawnAndTheCacheStaysEmpty)
{
    // No tool is active yet, so the scene's own pass draws the object; this is the baseline for
    // the change of drawer below.
    EXPECT_EQ(Frame(), Log{"Hemi (scene)"});
    const auto pTool = Start();
    ASSERT_NE(pTool, nullptr);
    xgm::MakeSolid& op = *pTool->GetSolidOperator();
    // The replaced engine leaves a result whose mesh has no triangles, as the checks after the
    // frame confirm. The input set next is the surface the operator already holds, so the geometry
    // stays the same.
    op.SetEngineFactory([] { return std::make_unique<test::FixedOutcomeSolidEngine>(true); });
    op.SetInput(op.GetSurface());
    const auto pRenderer = RendererOf(pTool);
    ASSERT_NE(pRenderer, nullptr);

    // The tool holds its target: drawn by the tool's renderer, not the scene.
    EXPECT_EQ(Frame(), Log{"Hemi"});
    EXPECT_EQ(op.GetComputationCount(), 1) << "the frame asked for the solid";
    // A result does exist here, so a test for null alone would not tell the renderer to keep
    // drawing the target; the triangle count of zero is what matters.
    ASSERT_NE(pTool->GetResult(), nullptr);
    EXPECT_EQ(pTool->GetResult()->GetMesh()->GetTriangleCount(), 0u);
    EXPECT_FALSE(pRenderer->HasPreview());
    EXPECT_TRUE(pRenderer->IsCacheEmpty());
    EXPECT_EQ(pRenderer->GetCachedResult(), nullptr);

    // A cancelled computation leaves the target too.
    op.SetSolidType(0);
    op.SetAborted();
    EXPECT_EQ(Frame(), Log{"Hemi"});
    EXPECT_TRUE(pRenderer->IsCacheEmpty());
}

TEST_F(MakeSolidToolRendererTest, ANewSolidReplacesTheCachedOneOnTheNextFrameAndTheOldOneIsReleased)
{
    const auto pTool = Start();
    ASSERT_NE(pTool, nullptr);
    pTool->ApplySettings();
    const auto pRenderer = RendererOf(pTool);
    ASSERT_NE(pRenderer, nullptr);

    // An empty log needs both halves to hold: the scene pass skips the object the tool holds, and
    // the tool's renderer draws the solid without going through the mesh renderer that logs names.
    EXPECT_EQ(Frame(), Log{}) << "the solid is drawn instead of the target";
    EXPECT_TRUE(pRenderer->HasPreview());
    EXPECT_FALSE(pRenderer->IsCacheEmpty());
    // A weak pointer, because a shared one would itself keep the first solid alive and the expiry
    // check at the end could not pass. The locks below are temporaries that end with their
    // statement.
    std::weak_ptr<xgm::GSurface> pFirst = pRenderer->GetCachedResult();
    ASSERT_FALSE(pFirst.expired());
    EXPECT_EQ(pFirst.lock(), pTool->GetResult());

    // A changed setting without Update: the same solid, not recorded again.
    SetResolution(*pTool, 20);
    Frame();
    EXPECT_EQ(pRenderer->GetCachedResult(), pFirst.lock());
    // One computation covers ApplySettings and both frames, the second of which ran with the
    // resolution already changed to 20.
    EXPECT_EQ(pTool->GetSolidOperator()->GetComputationCount(), 1);

    pTool->ApplySettings();
    EXPECT_FALSE(pFirst.expired()) << "kept until the next frame records the new one";
    EXPECT_EQ(Frame(), Log{});
    EXPECT_EQ(pTool->GetSolidOperator()->GetComputationCount(), 2);
    // Expiry shows that no owner is left, neither the tool and its operator nor the renderer's
    // cache. It has to be checked after the frame, since the cache still holds the old solid until
    // then.
    EXPECT_TRUE(pFirst.expired());
    EXPECT_EQ(pRenderer->GetCachedResult(), pTool->GetResult());
    EXPECT_TRUE(pRenderer->HasPreview());
}

}  // namespace
}  // namespace fc

namespace fc {
namespace {

// Runs the tool pass over a stack that already holds somebody else's shader. With the x-ray
// program there is one to put on and take off again; without it nothing is put on, and an
// unconditional pop would remove the outer shader.
TEST_F(MakeSolidToolRendererTest, TheXRayTargetTakesOffOnlyTheProgramItPutOn)
{
    const auto pTool = Start();
    ASSERT_NE(pTool, nullptr);
    xgm::MakeSolid& op = *pTool->GetSolidOperator();
    op.SetEngineFactory([] { return std::make_unique<test::FixedOutcomeSolidEngine>(true); });
    op.SetInput(op.GetSurface());
    for (bool bWithXRay : {true, false}) {
        SCOPED_TRACE(bWithXRay);
        test::StateRecordingRenderer renderer(m_pCamera, bWithXRay);
        const auto pOuter = std::make_shared<Shader>("outer");
        renderer.m_vOverrideShaderStack.push_back(pOuter);
        // Frame is not used here because the pass needs the local renderer, so the log has to be
        // cleared by hand between the two rounds.
        m_Log.clear();
        m_pSceneRenderer->RenderTools(&renderer);
        EXPECT_EQ(m_Log, Log{"Hemi"}) << "the x-ray target";
        // Shared pointers compare by address, so this demands the very same shader object and
        // nothing left above or below it.
        EXPECT_EQ(renderer.m_vOverrideShaderStack, (std::vector<std::shared_ptr<Shader>>{pOuter}));
    }
}

}  // namespace
}  // namespace fc
