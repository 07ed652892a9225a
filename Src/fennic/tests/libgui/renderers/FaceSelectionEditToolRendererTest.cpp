// The renderer of the tools that edit a selected area, against the GL
// recorder: when its preview cache is rebuilt, when the view may reuse its
// last frame, the target's edit region, the prototypes start-up registers,
// and the set-UV renderer's checker shader and UI.

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "Core/ToolTypeIds.h"
#include "Core/ToolTypeTable.h"
#include "EditTools/ReduceTool.h"
#include "RecordingGLTest.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SceneTestUtil.h"
#include "UVTools/SetUVTool.h"
#include "libgui/renderers/surface/FaceSelectionEditToolRenderer.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/renderers/surface/SetUVToolRenderer.h"
#include "libgui/toolui/surface/SetUVToolUI.h"
#include "platform/DebugOutput.h"
#include "core/InputEvent.h"
#include "sg/Renderer.h"
#include "sys/ToolFactoryTable.h"
#include "sys/startup/fcSetup.h"

namespace fc {
namespace {

using Wm4::Vector3f;
using Log = std::vector<std::string>;

/// Logs the override-shader pushes and pops and the line buffers drawn.
class LoggingRenderer : public Renderer
{
public:
    // Shares the camera with the fixture, as the plain renderer would; only the three overrides
    // below add anything.
    explicit LoggingRenderer(std::shared_ptr<xgm::Camera> pCamera) : Renderer(std::move(pCamera)) {}
    // Logs and then forwards, so the shader stack behaves as usual and a test can still ask about
    // it afterwards.
    void PushDefaultOverrideShader(int nShaderType) override
    {
        m_Log.push_back("push " + std::to_string(nShaderType));
        Renderer::PushDefaultOverrideShader(nShaderType);
    }
    bool PopOverrideShader() override
    {
        // Logged before the result is known, so a pop on an empty stack leaves an entry as well.
        m_Log.push_back("pop");
        return Renderer::PopOverrideShader();
    }
    // Every buffer is logged with the same word, so the log shows where drawing falls between push
    // and pop but not what was drawn.
    void DrawPrimitiveSet(const xgm::GeometryBuffer& buffer) override
    {
        m_Log.push_back("lines");
        Renderer::DrawPrimitiveSet(buffer);
    }
    Log m_Log;
};

/// A reduce tool whose preview version never moves from 0.
class UnversionedReduceTool : public ReduceTool
{
public:
    // The cache takes version 0 to mean that changes cannot be told from the number, so it has to
    // be rebuilt on each pass.
    int GetPreviewVersion() override { return 0; }
};

class FaceSelectionEditToolRendererTest : public test::RecordingGLTest
{
protected:
    // Prepares the scene with one box as the target of every tool. The mesh renderer is registered
    // first, so that a tool renderer created later finds one for the box.
    FaceSelectionEditToolRendererTest()
    {
        m_pContext->Initialize();
        m_pScene = m_pContext->GetScene();
        m_pManager = m_pContext->GetToolManager();
        m_pManager->SetCamera(m_pCamera);
        m_pSceneRenderer = std::make_shared<SceneRenderer>(m_pContext);
        m_pSceneRenderer->RegisterSORenderer("MeshSO", std::make_shared<MeshSORenderer>(nullptr));
        m_pObject = test::MakeBoxObject(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
        m_pScene->AddSceneObject(m_pObject, false);
    }

    // Starts any of the face tools on half of the box, six of its twelve triangles. Manager,
    // target and selection are set before Activate. It uses EXPECT because ASSERT needs a function
    // that returns void, so on failure the tool is still returned.
    template <class T>
    std::shared_ptr<T> Activate(std::shared_ptr<T> pTool)
    {
        pTool->SetToolManager(m_pManager);
        pTool->SetTarget(m_pObject);
        pTool->SetSelectedTriangles({0, 1, 2, 3, 4, 5});
        EXPECT_TRUE(pTool->Activate());
        return pTool;
    }

    // Looks up the box's renderer in the shared scene renderer, which is where the tool's renderer
    // sets the edit region. The cast gives null if that renderer is not a MeshSORenderer.
    std::shared_ptr<MeshSORenderer> TargetRenderer() const
    {
        return std::dynamic_pointer_cast<MeshSORenderer>(m_pSceneRenderer->GetSORenderer(m_pObject));
    }

    std::shared_ptr<MeshToolsContext> m_pContext = std::make_shared<MeshToolsContext>();
    std::shared_ptr<Scene> m_pScene;
    std::shared_ptr<ToolManager> m_pManager;
    std::shared_ptr<SceneRenderer> m_pSceneRenderer;
    // Declared ahead of m_Renderer, which takes it in its initialiser.
    std::shared_ptr<xgm::Camera> m_pCamera = std::make_shared<xgm::Camera>();
    LoggingRenderer m_Renderer{m_pCamera};
    std::shared_ptr<MeshSO> m_pObject;
};

TEST_F(FaceSelectionEditToolRendererTest, TheCacheIsRebuiltOnlyForANewPreviewOrRendererState)
{
    auto pTool = Activate(std::make_shared<ReduceTool>());
    FaceSelectionEditToolRenderer prototype;
    // One prototype creates a separate renderer for each tool, here and again below, each with its
    // own build count.
    auto pRenderer = std::dynamic_pointer_cast<FaceSelectionEditToolRenderer>(
        prototype.CreateForTool(pTool, m_pSceneRenderer));
    ASSERT_NE(pRenderer, nullptr);

    pRenderer->RenderOverlay(&m_Renderer);
    // The first pass has nothing cached and builds; the second finds the same preview version and
    // renderer state and leaves the count at 1.
    EXPECT_EQ(pRenderer->GetCacheBuildCount(), 1);
    ASSERT_EQ(pRenderer->GetPreview().size(), 1u);
    pRenderer->RenderOverlay(&m_Renderer);
    EXPECT_EQ(pRenderer->GetCacheBuildCount(), 1);

    // A new preview version.
    pTool->SetPercentage(0.25f);
    // The changed percentage gives the tool's preview a new version, which this pass notices.
    pRenderer->RenderOverlay(&m_Renderer);
    EXPECT_EQ(pRenderer->GetCacheBuildCount(), 2);
    // A new renderer state (a colour scheme change), the preview unchanged.
    m_Renderer.MarkStateChanged();
    // Cached buffers depend on renderer settings too, so a state change must rebuild them although
    // the mesh is the same.
    pRenderer->RenderOverlay(&m_Renderer);
    EXPECT_EQ(pRenderer->GetCacheBuildCount(), 3);
    // One rebuild is enough per change: the new state has been noted, so the count stays at 3.
    pRenderer->RenderOverlay(&m_Renderer);
    EXPECT_EQ(pRenderer->GetCacheBuildCount(), 3);
    // Ended before the next tool is started on the same box.
    pTool->Deactivate();

    // Version 0: rebuilt on every pass.
    auto pZero = Activate(std::make_shared<UnversionedReduceTool>());
    auto pZeroRenderer = std::dynamic_pointer_cast<FaceSelectionEditToolRenderer>(
        prototype.CreateForTool(pZero, m_pSceneRenderer));
    ASSERT_NE(pZeroRenderer, nullptr);
    // The count equals the number of passes, 1, 2, 3, with nothing changed between them.
    for (int k = 1; k <= 3; ++k) {
        pZeroRenderer->RenderOverlay(&m_Renderer);
        EXPECT_EQ(pZeroRenderer->GetCacheBuildCount(), k);
    }
    pZero->Deactivate();
}

TEST_F(FaceSelectionEditToolRendererTest, TheLastFrameIsReusableFromADrawnPassUntilTheCameraMoves)
{
    auto pTool = Activate(std::make_shared<ReduceTool>());
    auto pRenderer = std::dynamic_pointer_cast<FaceSelectionEditToolRenderer>(
        FaceSelectionEditToolRenderer().CreateForTool(pTool, m_pSceneRenderer));
    ASSERT_NE(pRenderer, nullptr);
    // Nothing has been drawn yet, so there is no frame to reuse.
    EXPECT_FALSE(pRenderer->CanReuseLastFrame());
    pRenderer->Render(&m_Renderer);
    EXPECT_TRUE(pRenderer->CanReuseLastFrame());
    // A moved camera makes the last picture wrong even though the preview is unchanged; the next
    // Render makes it reusable again.
    pRenderer->OnCameraChanged();
    EXPECT_FALSE(pRenderer->CanReuseLastFrame());
    pRenderer->Render(&m_Renderer);
    EXPECT_TRUE(pRenderer->CanReuseLastFrame());
    // Settings changes drop the frame in the same way.
    pRenderer->OnSettingsChanged();
    EXPECT_FALSE(pRenderer->CanReuseLastFrame());
    pTool->Deactivate();
}

TEST_F(FaceSelectionEditToolRendererTest, TheTargetIsNarrowedToTheRegionWhileTheToolIsActive)
{
    auto pTool = Activate(std::make_shared<ReduceTool>());
    auto pRenderer = std::dynamic_pointer_cast<FaceSelectionEditToolRenderer>(
        FaceSelectionEditToolRenderer().CreateForTool(pTool, m_pSceneRenderer));
    ASSERT_NE(pRenderer, nullptr);
    // An active tool alone does not narrow the target: the region is set up in the first Render,
    // not on creation.
    EXPECT_FALSE(TargetRenderer()->IsEditROIActive());
    EXPECT_FALSE(TargetRenderer()->IsCachedFrameCurrent());
    pRenderer->Render(&m_Renderer);
    EXPECT_TRUE(pRenderer->IsRegionStarted());
    EXPECT_TRUE(TargetRenderer()->IsEditROIActive());
    // The tool owns the target, so its pass draws the rest of the object.
    EXPECT_TRUE(TargetRenderer()->IsCachedFrameCurrent());
    // A change while active only marks the region for the next pass.
    pTool->m_ToolChangedSignal.Emit(pTool);
    // The signal clears the started mark but leaves the region in place, so the target is not
    // shown whole between the change and the next pass.
    EXPECT_FALSE(pRenderer->IsRegionStarted());
    EXPECT_TRUE(TargetRenderer()->IsEditROIActive());
    pRenderer->Render(&m_Renderer);
    EXPECT_TRUE(pRenderer->IsRegionStarted());
    pTool->Deactivate();
    // Deactivation must undo both at once, as no later pass of this renderer would come to restore
    // the target.
    EXPECT_FALSE(TargetRenderer()->IsEditROIActive());
    EXPECT_FALSE(pRenderer->IsRegionStarted());
}

TEST_F(FaceSelectionEditToolRendererTest, CreationRefusesOtherToolsAndTargetsWithoutARenderer)
{
    // Captures the debug output from here on, because a refusal is reported there beside the null
    // result.
    xgm::DebugOutputCapture capture;
    // The tool has a suitable type, so the missing scene renderer is what makes this fail, and the
    // message names pSORen.
    EXPECT_EQ(FaceSelectionEditToolRenderer().CreateForTool(std::make_shared<UnversionedReduceTool>(), nullptr),
              nullptr);
    EXPECT_NE(capture.Text().find("] - pSORen"), std::string::npos);
    auto pUV = std::make_shared<SetUVTool>();
    // Here the scene renderer is valid and the tool is of the wrong type. The messages add up in
    // one capture, so each search looks for text that belongs to its own case.
    EXPECT_EQ(SetUVToolRenderer().CreateForTool(std::make_shared<ReduceTool>(), m_pSceneRenderer), nullptr);
    EXPECT_NE(capture.Text().find("SetUVToolRenderer:"), std::string::npos);
    EXPECT_NE(capture.Text().find("] - pTool"), std::string::npos);
}

TEST_F(FaceSelectionEditToolRendererTest, StartUpRegistersTheRendererForTheSixteenEditToolsAndSetUV)
{
    // Tool type numbers as they are used in the factory table; they must match the registered
    // ones, in no special order.
    const unsigned int vTypes[] = {26, 6, 16, 15, 24, 25, 17, 19, 20, 13, 14, 12, 5, 18, 54, 69};
    const ToolFactoryTable& factories = GetStandardToolFactories();
    for (unsigned int nType : vTypes) {
        SCOPED_TRACE(nType);
        const ToolFactoryTable::RendererFactories* pMake = factories.FindRendererFactories(nType);
        ASSERT_NE(pMake, nullptr);
        // The tool made by the factory must give the same name as the key in the type table,
        // otherwise its renderer would be registered under a name that is not looked up.
        EXPECT_EQ(pMake->makeTool()->GetTypeName(), FindToolType(nType)->pRendererKey);
        const std::shared_ptr<ToolRenderer> pRenderer = pMake->makeRenderer();
        EXPECT_NE(std::dynamic_pointer_cast<FaceSelectionEditToolRenderer>(pRenderer), nullptr);
        // Shows that these tools get the general renderer and not the set-UV one, which would pass
        // the cast above if it derives from the general class.
        EXPECT_EQ(std::dynamic_pointer_cast<SetUVToolRenderer>(pRenderer), nullptr);
    }
    const ToolFactoryTable::RendererFactories* pSetUV = factories.FindRendererFactories(SetUVTool::TypeID);
    ASSERT_NE(pSetUV, nullptr);
    EXPECT_EQ(pSetUV->makeTool()->GetTypeName(), "SetUV");
    EXPECT_NE(std::dynamic_pointer_cast<SetUVToolRenderer>(pSetUV->makeRenderer()), nullptr);
    EXPECT_NE(factories.FindUIFactory(SetUVTool::TypeID), nullptr);
    // The element type is written out so that the named constants are converted to unsigned int,
    // the type the factory lookup is called with.
    for (unsigned int nType :
         std::initializer_list<unsigned int>{ToolTypeId::Reduce, ToolTypeId::Remesh, ToolTypeId::SetUV}) {
        EXPECT_NE(factories.FindBuilderFactory(nType), nullptr) << nType;
    }
}

TEST_F(FaceSelectionEditToolRendererTest, SetUVDrawsItsPreviewUnderOnePushAndOnePopOfTheCheckerShader)
{
    auto pTool = Activate(std::make_shared<SetUVTool>());
    auto pRenderer = SetUVToolRenderer().CreateForTool(pTool, m_pSceneRenderer);
    ASSERT_NE(std::dynamic_pointer_cast<SetUVToolRenderer>(pRenderer), nullptr);
    // Creation and activation may have logged something; the checks below are about this one pass.
    m_Renderer.m_Log.clear();
    pRenderer->RenderOverlay(&m_Renderer);
    // Makes front and back valid before they are read.
    ASSERT_GE(m_Renderer.m_Log.size(), 2u);
    // First and last entry show that everything in between, lines included, is drawn under the
    // checker shader.
    EXPECT_EQ(m_Renderer.m_Log.front(), "push 2");
    EXPECT_EQ(m_Renderer.m_Log.back(), "pop");
    EXPECT_EQ(std::count(m_Renderer.m_Log.begin(), m_Renderer.m_Log.end(), "push 2"), 1);
    EXPECT_EQ(std::count(m_Renderer.m_Log.begin(), m_Renderer.m_Log.end(), "pop"), 1);
    // Must come after the counts, because this call logs a "pop" of its own. False means that the
    // stack was already empty.
    EXPECT_FALSE(m_Renderer.PopOverrideShader());  // the stack is back where it was
    pTool->Deactivate();
}

TEST_F(FaceSelectionEditToolRendererTest, TheSetUVUIBindsItsToolAndLeavesKeysToTheView)
{
    auto pTool = Activate(std::make_shared<SetUVTool>());
    SetUVToolUI prototype;
    // Goes through the base class pointer, as a caller holding a prototype would, and then checks
    // that the copy kept its real type.
    const std::shared_ptr<ToolUI> pUI = prototype.Clone();
    auto pSetUVUI = std::dynamic_pointer_cast<SetUVToolUI>(pUI);
    ASSERT_NE(pSetUVUI, nullptr);
    pUI->BindToTool(pTool, m_pManager);
    EXPECT_EQ(pSetUVUI->GetSetUVTool(), pTool);
    // Remembered so that it can be shown below that no key changed the tool's smoothing.
    const float fAlpha = pTool->GetInputSmoothingAlpha();
    // Two letters and two special keys, each of which the UI must pass on by answering NotHandled.
    for (const KeyEvent& key : {KeyEvent('Q'), KeyEvent('R'), KeyEvent(static_cast<int>(KeyEvent::UpArrow)),
                                KeyEvent(static_cast<int>(KeyEvent::Delete))}) {
        EXPECT_EQ(pUI->OnKeyEvent(key).nCode, InteractionResult::NotHandled);
    }
    EXPECT_EQ(pTool->GetInputSmoothingAlpha(), fAlpha);

    xgm::DebugOutputCapture capture;
    // Binding to a tool of another type is reported in the debug output under the name m_pTool.
    SetUVToolUI().Clone()->BindToTool(std::make_shared<ReduceTool>(), m_pManager);
    EXPECT_NE(capture.Text().find("] - m_pTool"), std::string::npos);
    pTool->Deactivate();
}

}  // namespace
}  // namespace fc
