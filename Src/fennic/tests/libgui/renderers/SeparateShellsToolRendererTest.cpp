// The separate-shells tool's renderer and UI with the scene renderer: while
// the tool is the active one the scene draws none of its objects and the
// renderer draws the tool's target alone; once the tool is gone every object
// is drawn again. A stand-in of the tool that stays active holds the frame
// open (the real tool is applied within its activation, so no frame shows
// it).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/MeshToolsContext.h"
#include "Core/ToolBuilder.h"
#include "Core/ToolManager.h"
#include "Core/ToolRegistry.h"
#include "EditTools/BooleanTool.h"
#include "EditTools/SeparateShellsTool.h"
#include "NamingMeshSORenderer.h"
#include "RecordingGLTest.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SceneTestUtil.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/renderers/solid/SeparateShellsToolRenderer.h"
#include "libgui/toolui/solid/SeparateShellsToolUI.h"
#include "platform/DebugOutput.h"
#include "sg/Renderer.h"

namespace fc {
namespace {

using Wm4::Vector3f;
using Log = std::vector<std::string>;

using test::NamingMeshSORenderer;

/// The real tool, kept active: its accept would apply it.
class StayingShellsTool : public SeparateShellsTool
{
public:
    // Keeps the tool active after ActivateTool returns, so a test can render frames while it is in
    // force.
    bool IsInteractive() const override { return true; }
};

class StayingShellsBuilder : public ToolBuilder
{
public:
    bool UsesAcceptCancel() override { return true; }
    bool CanBuild(const ToolSelectionSummary&) override { return true; }
    void Build(std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager,
               const std::vector<std::shared_ptr<SceneObject>>& vSelected) override
    {
        // The tool gets its manager and its objects before it is handed out through pTool, so the
        // caller receives it already set up.
        auto pNew = std::make_shared<StayingShellsTool>();
        pNew->SetToolManager(pManager);
        pNew->SetObjects(vSelected);
        pTool = pNew;
    }
};

class SeparateShellsToolRendererTest : public test::RecordingGLTest
{
protected:
    SeparateShellsToolRendererTest()
    {
        m_pContext->Initialize();
        m_pScene = m_pContext->GetScene();
        m_pManager = m_pContext->GetToolManager();
        m_pManager->SetCamera(m_pCamera);
        m_pSceneRenderer = std::make_shared<SceneRenderer>(m_pContext);
        // Registered without an object of its own. It is given the address of m_Log, which Frame()
        // reads back as the list of what was drawn.
        m_pSceneRenderer->RegisterSORenderer("MeshSO", std::make_shared<NamingMeshSORenderer>(nullptr, &m_Log));
        // The pairing names the plain SeparateShellsTool, and the first test relies on it serving
        // the derived StayingShellsTool as well.
        m_pSceneRenderer->RegisterToolRenderer(std::make_shared<SeparateShellsTool>(),
                                               std::make_shared<SeparateShellsToolRenderer>());
        // The three boxes have the same bounds, so only their names tell them apart in the log.
        // The order of creation gives both the index in m_vObjects and the order of the expected
        // entries.
        for (const wchar_t* pName : {L"A", L"B", L"C"}) {
            auto pObject = test::MakeBoxObject(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
            m_pScene->AddSceneObject(pObject, false);
            m_pScene->SetObjectName(pObject, pName, true);
            m_vObjects.push_back(pObject);
        }
        const unsigned int nID = m_pManager->GetToolRegistry()->ReserveNextID();
        m_nStayingID = nID;
        m_pManager->GetToolRegistry()->RegisterBuilder(nID, std::make_shared<StayingShellsBuilder>());
    }
    // The body runs before the members are destroyed, so a tool that is still active ends while
    // the scene, the scene renderer and the log exist.
    ~SeparateShellsToolRendererTest() override { m_pManager->DeactivateAllTools(); }

    /// The object pass and the tools' 3D pass of one frame.
    Log Frame()
    {
        // Each call reports its own frame only. The result is a copy, but m_Log itself keeps the
        // entries until the next clear.
        m_Log.clear();
        m_pSceneRenderer->RenderTools(&m_Renderer);
        m_pSceneRenderer->RenderSceneObjects(&m_Renderer);
        return m_Log;
    }

    std::shared_ptr<MeshToolsContext> m_pContext = std::make_shared<MeshToolsContext>();
    std::shared_ptr<Scene> m_pScene;
    std::shared_ptr<ToolManager> m_pManager;
    std::shared_ptr<SceneRenderer> m_pSceneRenderer;
    // Must stay declared above m_Renderer, whose initializer reads it; members are initialized in
    // order of declaration.
    std::shared_ptr<xgm::Camera> m_pCamera = std::make_shared<xgm::Camera>();
    Renderer m_Renderer{m_pCamera};
    Log m_Log;
    std::vector<std::shared_ptr<MeshSO>> m_vObjects;
    unsigned int m_nStayingID = 0;
};

TEST_F(SeparateShellsToolRendererTest, WhileTheToolIsActiveOnlyItsTargetIsDrawn)
{
    EXPECT_EQ(Frame(), (Log{"A (scene)", "B (scene)", "C (scene)"}));

    // Only B, the middle object, is the target, so A and C must vanish from the frame on both
    // sides of it.
    const auto pTool = m_pManager->ActivateTool(m_nStayingID, {m_vObjects[1]}, nullptr, nullptr, false);
    ASSERT_NE(pTool, nullptr);
    const auto pRenderer =
        std::dynamic_pointer_cast<SeparateShellsToolRenderer>(m_pSceneRenderer->GetToolRenderer(pTool));
    ASSERT_NE(pRenderer, nullptr);
    EXPECT_TRUE(pRenderer->HidesSceneObjects());
    EXPECT_FALSE(pRenderer->CanReuseLastFrame());
    // Drawn by the tool's renderer, outside the scene pass, and nothing else.
    EXPECT_EQ(Frame(), Log{"B"});
    // Frame() left "B" in m_Log. Without this clear the check that the overlay and on-top passes
    // draw no object would fail on that old entry.
    m_Log.clear();
    pRenderer->RenderOverlay(&m_Renderer);
    pRenderer->RenderOnTop(&m_Renderer);
    EXPECT_TRUE(m_Log.empty());

    m_pManager->CancelAllTools(true);
    EXPECT_EQ(Frame(), (Log{"A (scene)", "B (scene)", "C (scene)"}));
}

TEST_F(SeparateShellsToolRendererTest, TheRealToolIsAppliedWithinItsActivationAndLeavesEveryObjectDrawn)
{
    m_pManager->GetToolRegistry()->ReserveID(SeparateShellsTool::TypeID);
    m_pManager->GetToolRegistry()->RegisterBuilder(SeparateShellsTool::TypeID,
                                                    std::make_shared<SeparateShellsToolBuilder>());
    // Null is the expected result here: the tool is finished before the call returns, so there is
    // no active tool to hand back.
    EXPECT_EQ(m_pManager->ActivateTool(SeparateShellsTool::TypeID, {m_vObjects[2]}, nullptr, nullptr, false),
              nullptr);
    EXPECT_FALSE(m_pManager->HasActiveTool());
    EXPECT_EQ(Frame(), (Log{"A (scene)", "B (scene)", "C (scene)"}));
}

TEST_F(SeparateShellsToolRendererTest, OtherToolsGetNoRendererAndTheUIBindsOnlyToItsTool)
{
    // Must exist before the calls below, because each refusal is recognized by the name it writes
    // to the debug output.
    xgm::DebugOutputCapture capture;
    SeparateShellsToolRenderer prototype;
    EXPECT_EQ(prototype.CreateForTool(std::make_shared<BooleanTool>(), m_pSceneRenderer), nullptr);
    EXPECT_NE(capture.Text().find("m_pTool"), std::string::npos);

    // A target the scene renderer has no renderer for.
    auto pTool = std::make_shared<SeparateShellsTool>();
    // This box is never added to m_pScene. The tool is of the right kind, so creation gets past
    // the check on the tool and stops at the missing object renderer.
    pTool->SetObjects({test::MakeBoxObject(Vector3f(0, 0, 0), Vector3f(1, 1, 1))});
    EXPECT_EQ(prototype.CreateForTool(pTool, m_pSceneRenderer), nullptr);
    EXPECT_NE(capture.Text().find("pSORen"), std::string::npos);

    SeparateShellsToolUI ui;
    // The clone starts without a tool and gets one only through BindToTool.
    const auto pClone = std::dynamic_pointer_cast<SeparateShellsToolUI>(ui.Clone());
    ASSERT_NE(pClone, nullptr);
    EXPECT_EQ(pClone->GetSeparateShellsTool(), nullptr);
    pClone->BindToTool(pTool, m_pManager);
    EXPECT_EQ(pClone->GetSeparateShellsTool(), pTool);
    // The UI is shut down ahead of the tool it is bound to. That tool was made directly and not by
    // ActivateTool, so the test ends it itself.
    pClone->Shutdown();
    pTool->Shutdown();
}

}  // namespace
}  // namespace fc
