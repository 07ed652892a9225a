// The smooth tool's renderer with the scene renderer and the real tool on a
// grid: the target's edit region is begun on the first pass that finds the
// smoothed region and kept over later passes and value changes, the smoothed
// region is drawn in the selection colour and the target through its own
// renderer, and the region ends when the tool is deactivated. A tool of
// another kind gets no renderer.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Core/MeshToolsContext.h"
#include "Core/StandardToolInitializers.h"
#include "Core/ToolManager.h"
#include "Core/ToolRegistry.h"
#include "EditTools/CreateFaceGroupTool.h"
#include "EditTools/SmoothTool.h"
#include "RecordingGLTest.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SceneTestUtil.h"
#include "SelectionTools/FaceSelectionTool.h"
#include "SelectionTools/FaceSelectionToolBuilder.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/renderers/surface/SmoothToolRenderer.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "platform/DebugOutput.h"
#include "sg/Renderer.h"

namespace fc {
namespace {

using Wm4::Vector3f;

/// Counts its draws and leaves the GL alone.
class CountingMeshSORenderer : public MeshSORenderer
{
public:
    CountingMeshSORenderer(const std::shared_ptr<MeshSO>& pObject, int* pCount)
        : MeshSORenderer(pObject), m_pCount(pCount)
    {
    }
    std::shared_ptr<SORenderer> CloneFor(const std::shared_ptr<SceneObject>& pObject) override
    {
        return std::make_shared<CountingMeshSORenderer>(std::dynamic_pointer_cast<MeshSO>(pObject), m_pCount);
    }
    void Render(Renderer*, const SORenderFlags*) override { ++*m_pCount; }

private:
    int* m_pCount;
};

class SmoothToolRendererTest : public test::RecordingGLTest
{
protected:
    SmoothToolRendererTest()
    {
        m_pContext->Initialize();
        m_pScene = m_pContext->GetScene();
        m_pManager = m_pContext->GetToolManager();
        m_pManager->SetCamera(m_pCamera);
        m_pSceneRenderer = std::make_shared<SceneRenderer>(m_pContext);
        m_pSceneRenderer->RegisterSORenderer("MeshSO", std::make_shared<CountingMeshSORenderer>(nullptr, &m_nTargetDraws));
        m_pSceneRenderer->RegisterToolRenderer(std::make_shared<SmoothTool>(), std::make_shared<SmoothToolRenderer>());
        ToolRegistry& registry = *m_pManager->GetToolRegistry();
        registry.ReserveID(FaceSelectionTool::TypeID);
        registry.RegisterBuilder(FaceSelectionTool::TypeID, std::make_shared<FaceSelectionToolBuilder>());
        registry.ReserveID(SmoothTool::TypeID);
        registry.RegisterBuilder(SmoothTool::TypeID, std::make_shared<SmoothToolBuilder>());
        m_pGrid = test::MakeBoxObject(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
        m_pScene->AddSceneObject(m_pGrid, false);
        m_pScene->ClearSelection();
        m_pScene->SelectObject(m_pGrid, false, false);
    }
    ~SmoothToolRendererTest() override { m_pManager->DeactivateAllTools(); }

    /// The face selection holding the box's first four triangles, then the
    /// smooth tool from it; its renderer.
    std::shared_ptr<SmoothToolRenderer> Start()
    {
        auto pSelection = std::dynamic_pointer_cast<FaceSelectionTool>(
            m_pManager->ActivateTool(FaceSelectionTool::TypeID, m_pScene->GetSelection(), nullptr, nullptr, false));
        EXPECT_NE(pSelection, nullptr);
        if (pSelection == nullptr) {
            return nullptr;
        }
        pSelection->SetSelection(std::set<unsigned>{0, 1, 2, 3}, true, FaceSelectionTool::ReplaceSelection);
        FromFaceSelectionTool_Initializer initializer(pSelection);
        m_pTool = std::dynamic_pointer_cast<SmoothTool>(
            m_pManager->ActivateTool(SmoothTool::TypeID, m_pScene->GetSelection(), &initializer, nullptr, false));
        EXPECT_NE(m_pTool, nullptr);
        return std::dynamic_pointer_cast<SmoothToolRenderer>(m_pSceneRenderer->GetToolRenderer(m_pTool));
    }

    std::shared_ptr<MeshSORenderer> TargetRenderer() const
    {
        return std::dynamic_pointer_cast<MeshSORenderer>(m_pSceneRenderer->FindSORenderer(m_pGrid));
    }

    /// The tools' 3D pass, recorded afresh; the colours of the drawn triangles.
    std::vector<Wm4::Vector4f> Pass()
    {
        m_Rec.Clear();
        m_pSceneRenderer->RenderTools(&m_Renderer);
        std::vector<Wm4::Vector4f> v;
        const auto vVertices = m_Rec.VerticesOf(GL_TRIANGLES);
        for (size_t k = 0; k + 2 < vVertices.size(); k += 3) {
            const auto& c = vVertices[k].color;
            v.emplace_back(c[0], c[1], c[2], c[3]);
        }
        return v;
    }

    std::shared_ptr<MeshToolsContext> m_pContext = std::make_shared<MeshToolsContext>();
    std::shared_ptr<Scene> m_pScene;
    std::shared_ptr<ToolManager> m_pManager;
    std::shared_ptr<SceneRenderer> m_pSceneRenderer;
    std::shared_ptr<xgm::Camera> m_pCamera = std::make_shared<xgm::Camera>();
    Renderer m_Renderer{m_pCamera};
    int m_nTargetDraws = 0;
    std::shared_ptr<MeshSO> m_pGrid;
    std::shared_ptr<SmoothTool> m_pTool;
};

TEST_F(SmoothToolRendererTest, TheRegionIsBegunOnceDrawnInTheSelectionColourAndEndedOnDeactivation)
{
    const auto pRenderer = Start();
    ASSERT_NE(pRenderer, nullptr);
    const std::shared_ptr<MeshSORenderer> pTarget = TargetRenderer();
    ASSERT_NE(pTarget, nullptr);
    EXPECT_FALSE(pRenderer->IsEditRegionBegun());
    EXPECT_FALSE(pTarget->IsEditROIActive());

    const std::vector<Wm4::Vector4f> vColors = Pass();
    EXPECT_TRUE(pRenderer->IsEditRegionBegun());
    EXPECT_TRUE(pTarget->IsEditROIActive());
    ASSERT_EQ(vColors.size(), 4u) << "the four smoothed triangles";
    for (const Wm4::Vector4f& c : vColors) {
        EXPECT_EQ(c, m_Renderer.m_SelectionColor);
    }
    EXPECT_EQ(m_Renderer.m_SelectionColor, Wm4::Vector4f(0.95f, 0.45f, 0.0f, 1.0f));
    EXPECT_EQ(m_nTargetDraws, 1);

    // Later passes and value changes keep the region that is in force.
    const uint64_t nStamp = pTarget->GetROITimestamp();
    m_pTool->SetSmooth(0.5f);
    Pass();
    Pass();
    EXPECT_EQ(pTarget->GetROITimestamp(), nStamp);
    EXPECT_EQ(m_nTargetDraws, 3);

    m_pManager->CancelActiveTool();
    EXPECT_FALSE(pTarget->IsEditROIActive());
}

TEST_F(SmoothToolRendererTest, ATargetWithoutAMeshRendererOrAnotherToolGetsNoRenderer)
{
    xgm::DebugOutputCapture capture;
    SmoothToolRenderer prototype;
    EXPECT_EQ(prototype.CreateForTool(std::make_shared<CreateFaceGroupTool>(), m_pSceneRenderer), nullptr);
    EXPECT_NE(capture.Text().find("pTool"), std::string::npos) << capture.Text();
    EXPECT_EQ(prototype.CreateForTool(std::make_shared<SmoothTool>(), m_pSceneRenderer), nullptr);
    EXPECT_NE(capture.Text().find("pSORen"), std::string::npos) << capture.Text();
}

}  // namespace
}  // namespace fc
