// The exterior-surface tool's renderer: bound to the target's mesh renderer
// by its factory, it draws the extracted surface through the x-ray program in
// the default colour and takes off only the program it put on; after a 3D
// pass the view may reuse the frame until the camera or the view settings
// change. A tool without a result draws nothing and lets nothing be reused.
// Start-up registers it, with the boolean and make-solid renderers.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Core/MeshToolsContext.h"
#include "Core/ToolTypeTable.h"
#include "CreationTools/ExtractExteriorSurfaceTool.h"
#include "EditTools/BooleanTool.h"
#include "EditTools/MakeSolidTool.h"
#include "MeshDrawRecordingRenderer.h"
#include "Operators/ExtractExteriorSurface.h"
#include "NamingMeshSORenderer.h"
#include "RecordingGLTest.h"
#include "SceneGraph/Scene.h"
#include "ShellTestKit.h"
#include "libgui/renderers/solid/BooleanToolRenderer.h"
#include "libgui/renderers/solid/ExtractExteriorSurfaceToolRenderer.h"
#include "libgui/renderers/solid/MakeSolidToolRenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "mesh/surface/GSurface.h"
#include "platform/DebugOutput.h"
#include "sg/Shader.h"
#include "sys/ToolFactoryTable.h"
#include "sys/startup/fcSetup.h"

namespace fc {
namespace {

class ExtractExteriorSurfaceToolRendererTest : public test::RecordingGLTest
{
protected:
    // The order matters: the context is initialised before the scene renderer is built on it, and
    // the naming prototype is registered before the box is added, so that the box gets a renderer
    // that logs its draws. The tool is given its target but is not activated, which leaves each
    // test free to choose its state.
    ExtractExteriorSurfaceToolRendererTest()
    {
        m_pContext->Initialize();
        m_pSceneRenderer = std::make_shared<SceneRenderer>(m_pContext);
        m_pSceneRenderer->RegisterSORenderer("MeshSO", std::make_shared<test::NamingMeshSORenderer>(nullptr, &m_Log));
        m_pTarget = test::MakeGridBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1), 2);
        m_pContext->GetScene()->AddSceneObject(m_pTarget, false);
        m_pContext->GetScene()->SetObjectName(m_pTarget, L"Box", true);
        m_pTool->SetTarget(m_pTarget);
    }

    /// The renderer the registered prototype makes for the tool.
    std::shared_ptr<ExtractExteriorSurfaceToolRenderer> RendererFor(const std::shared_ptr<Tool>& pTool)
    {
        // The prototype is needed only for the call. A refused tool gives null, which the cast
        // passes on, so tests can compare the result with nullptr directly.
        ExtractExteriorSurfaceToolRenderer prototype;
        return std::dynamic_pointer_cast<ExtractExteriorSurfaceToolRenderer>(
            prototype.CreateForTool(pTool, m_pSceneRenderer));
    }

    std::shared_ptr<MeshToolsContext> m_pContext = std::make_shared<MeshToolsContext>();
    std::shared_ptr<SceneRenderer> m_pSceneRenderer;
    // Receives an entry when the target itself is drawn, and so must stay empty in a pass that
    // shows only the extracted surface.
    std::vector<std::string> m_Log;
    std::shared_ptr<MeshSO> m_pTarget;
    std::shared_ptr<ExtractExteriorSurfaceTool> m_pTool = std::make_shared<ExtractExteriorSurfaceTool>();
};

TEST_F(ExtractExteriorSurfaceToolRendererTest, TheFactoryBindsTheTargetsRendererAndRefusesOtherTools)
{
    const auto pRenderer = RendererFor(m_pTool);
    ASSERT_NE(pRenderer, nullptr);
    EXPECT_EQ(pRenderer->GetTool(), m_pTool);
    // Cast to the base type so that two pointers of one type are compared. They must be the same
    // object: the renderer shares the scene's one and makes no second.
    EXPECT_EQ(std::static_pointer_cast<SORenderer>(pRenderer->GetTargetRenderer()),
              m_pSceneRenderer->FindSORenderer(m_pTarget));

    // Begun after the successful binding, so a message found in the text can only come from the
    // refused tool.
    xgm::DebugOutputCapture capture;
    EXPECT_EQ(RendererFor(std::make_shared<BooleanTool>()), nullptr);
    EXPECT_NE(capture.Text().find("pTool"), std::string::npos);
}

TEST_F(ExtractExteriorSurfaceToolRendererTest, TheExteriorDrawsThroughTheXRayProgramInTheDefaultColour)
{
    // Activation creates the extractor and the update step runs it. Without either of them there
    // is no result and the pass would draw nothing.
    m_pTool->Activate();
    m_pTool->PreRenderUpdate();
    const auto pRenderer = RendererFor(m_pTool);
    ASSERT_NE(pRenderer, nullptr);
    test::MeshDrawRecordingRenderer renderer;
    // Wireframe is switched on in the view to show that it does not reach this draw, which must
    // still carry no options.
    renderer.SetWireframeEnabled(true);
    pRenderer->Render(&renderer);
    const std::shared_ptr<xgm::GSurface> pResult = m_pTool->GetResult();
    ASSERT_NE(pResult, nullptr);
    ASSERT_EQ(renderer.m_vMeshDraws.size(), 1u);
    const test::RecordedMeshDraw& draw = renderer.m_vMeshDraws[0];
    // The pointers are compared, so the pass has to draw the tool's own result and not a copy of
    // it.
    EXPECT_EQ(draw.pMesh, pResult->GetMesh());
    EXPECT_EQ(draw.color, renderer.m_MainColor);
    EXPECT_FALSE(draw.bHasOptions) << "no draw flags";
    // The recorder notes the program at the time of the draw, while the stack depth is read after
    // the pass. Together they show that the program was on and was then removed.
    EXPECT_TRUE(draw.bXRayOnTop);
    EXPECT_EQ(renderer.OverrideStackDepth(), 0u);
    EXPECT_TRUE(m_Log.empty()) << "the target is not drawn";
}

TEST_F(ExtractExteriorSurfaceToolRendererTest, OnlyItsOwnProgramIsTakenOff)
{
    m_pTool->Activate();
    m_pTool->PreRenderUpdate();
    const auto pRenderer = RendererFor(m_pTool);
    ASSERT_NE(pRenderer, nullptr);
    // The second round uses a renderer without the x-ray program, so nothing can be put on. The
    // surface must still be drawn once, and an unconditional pop would then remove a program that
    // belongs to the caller.
    for (bool bWithXRay : {true, false}) {
        SCOPED_TRACE(bWithXRay);
        test::MeshDrawRecordingRenderer renderer(bWithXRay);
        const auto pOuter = std::make_shared<Shader>("outer");
        // Stands for a program the caller had put on before the pass began.
        renderer.m_vOverrideShaderStack.push_back(pOuter);
        pRenderer->Render(&renderer);
        ASSERT_EQ(renderer.m_vMeshDraws.size(), 1u);
        EXPECT_EQ(renderer.m_vMeshDraws[0].bXRayOnTop, bWithXRay);
        // Compares the entire stack, which catches both a leftover x-ray program and a missing
        // outer one.
        EXPECT_EQ(renderer.m_vOverrideShaderStack, (std::vector<std::shared_ptr<Shader>>{pOuter}));
    }
}

TEST_F(ExtractExteriorSurfaceToolRendererTest, AFrameIsReusableUntilTheCameraOrTheSettingsChange)
{
    m_pTool->Activate();
    m_pTool->PreRenderUpdate();
    const auto pRenderer = RendererFor(m_pTool);
    ASSERT_NE(pRenderer, nullptr);
    test::MeshDrawRecordingRenderer renderer;
    const std::vector<std::pair<const char*, std::function<void()>>> vChanges = {
        {"camera", [&] { pRenderer->OnCameraChanged(); }},
        {"settings", [&] { pRenderer->OnSettingsChanged(); }},
    };
    EXPECT_FALSE(pRenderer->CanReuseLastFrame()) << "nothing drawn yet";
    // Each round begins with a new 3D pass, so every change is tested against a frame that was
    // reusable just before.
    for (const auto& change : vChanges) {
        SCOPED_TRACE(change.first);
        pRenderer->Render(&renderer);
        EXPECT_TRUE(pRenderer->CanReuseLastFrame());
        pRenderer->RenderOverlay(&renderer);
        pRenderer->RenderOnTop(&renderer);
        EXPECT_TRUE(pRenderer->CanReuseLastFrame()) << "the other passes keep the frame";
        change.second();
        EXPECT_FALSE(pRenderer->CanReuseLastFrame()) << "the next frame is drawn in full";
    }
}

TEST_F(ExtractExteriorSurfaceToolRendererTest, WithoutAResultNothingIsDrawnAndNoFrameIsReused)
{
    // Not activated: the tool has no extractor and so no result.
    const auto pRenderer = RendererFor(m_pTool);
    ASSERT_NE(pRenderer, nullptr);
    // Confirms the premise: if the tool had a result, the empty draw list below would mean
    // something else.
    ASSERT_EQ(m_pTool->GetResult(), nullptr);
    test::MeshDrawRecordingRenderer renderer;
    pRenderer->Render(&renderer);
    EXPECT_TRUE(renderer.m_vMeshDraws.empty());
    EXPECT_EQ(renderer.OverrideStackDepth(), 0u);
    // Render did run, but a pass that drew nothing must not count as a finished frame, or a result
    // arriving later would not be shown.
    EXPECT_FALSE(pRenderer->CanReuseLastFrame());
}

TEST_F(ExtractExteriorSurfaceToolRendererTest, TheUpdateStepMakesTheSurfaceAndThePassesComputeNothing)
{
    m_pTool->Activate();
    const auto pRenderer = RendererFor(m_pTool);
    ASSERT_NE(pRenderer, nullptr);
    // The operator exists once the tool is active. The reference is used to the end of the test,
    // so the tool must stay active throughout.
    const xgm::ExtractExteriorSurface& op = *m_pTool->GetOperator();
    test::MeshDrawRecordingRenderer before;
    // All three passes are tried before the update step. Each must put up with the missing surface
    // and leave the compute count at 0.
    pRenderer->Render(&before);
    pRenderer->RenderOverlay(&before);
    pRenderer->RenderOnTop(&before);
    EXPECT_EQ(op.GetComputeCount(), 0) << "a pass before the update step computes nothing";
    EXPECT_TRUE(before.m_vMeshDraws.empty());
    EXPECT_FALSE(pRenderer->CanReuseLastFrame());

    m_pTool->PreRenderUpdate();
    // The count goes from 0 to 1 here, so the update step alone did the work.
    EXPECT_EQ(op.GetComputeCount(), 1);
    ASSERT_NE(m_pTool->GetPreview(), nullptr);
    for (int nFrame = 0; nFrame < 2; ++nFrame) {
        SCOPED_TRACE(nFrame);
        // Every frame repeats the update step as a running view would. Nothing has changed in
        // between, so the count has to stay at 1.
        m_pTool->PreRenderUpdate();
        // A new recorder for each frame, so a size of 1 means one draw in this frame and not a
        // running total.
        test::MeshDrawRecordingRenderer renderer;
        pRenderer->Render(&renderer);
        ASSERT_EQ(renderer.m_vMeshDraws.size(), 1u);
        EXPECT_EQ(renderer.m_vMeshDraws[0].pMesh, m_pTool->GetPreview()->GetMesh());
        EXPECT_EQ(op.GetComputeCount(), 1) << "later frames reuse the surface";
    }
}

TEST(SolidPreviewRendererRegistrationTest, StartUpRegistersTheBooleanExteriorAndMakeSolidRenderers)
{
    struct Case
    {
        // A row pairs a tool's type number with a check on the dynamic type of the renderer its
        // factory makes.
        unsigned int nType;
        std::function<bool(const std::shared_ptr<ToolRenderer>&)> isExpected;
    };
    const std::vector<Case> vCases = {
        {BooleanTool::TypeID,
         [](const auto& p) { return std::dynamic_pointer_cast<BooleanToolRenderer>(p) != nullptr; }},
        {ExtractExteriorSurfaceTool::TypeID,
         [](const auto& p) { return std::dynamic_pointer_cast<ExtractExteriorSurfaceToolRenderer>(p) != nullptr; }},
        {MakeSolidTool::TypeID,
         [](const auto& p) { return std::dynamic_pointer_cast<MakeSolidToolRenderer>(p) != nullptr; }},
    };
    // Takes the standard table itself and not one filled by the test, so a tool left out of the
    // start-up registration fails here.
    const ToolFactoryTable& factories = GetStandardToolFactories();
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.nType);
        const ToolFactoryTable::RendererFactories* pMake = factories.FindRendererFactories(c.nType);
        // The entry is dereferenced next, so a missing registration must end the test at this
        // point.
        ASSERT_NE(pMake, nullptr);
        // The factory's tool and the tool type table name the type independently. They have to
        // agree, since the table records this name as the renderer's key.
        EXPECT_EQ(pMake->makeTool()->GetTypeName(), FindToolType(c.nType)->pRendererKey);
        // The renderer made here is a bare prototype without a tool; only its class is checked.
        EXPECT_TRUE(c.isExpected(pMake->makeRenderer()));
    }
}

}  // namespace
}  // namespace fc
