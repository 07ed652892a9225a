// The drop tools' renderers over the scene renderer and the GL recorder: the
// drop renderer narrows the target's buffers to the paste region once per
// change of the tool and gives them back when the tool leaves; both say when
// the last frame may be reused; and the previews' colour modes, a failed
// placement included.

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "DropTestKit.h"
#include "NamingMeshSORenderer.h"
#include "RecordingGLTest.h"
#include "SceneGraph/Camera.h"
#include "libgui/renderers/parts/DropSolidPartToolRenderer.h"
#include "libgui/renderers/parts/DropToolRenderer.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "mesh/core/VFTriangleMesh.h"
#include "sg/Renderer.h"

namespace fc {
namespace {

using Log = std::vector<std::string>;

// Logs the colour mode of every mesh drawn and the override shaders.
class ModeLoggingRenderer : public Renderer
{
public:
    ModeLoggingRenderer(std::shared_ptr<xgm::Camera> pCamera, Log* pLog) : Renderer(std::move(pCamera)), m_pLog(pLog) {}
    // Only the mode is logged; mesh, selection and flag are ignored. One log entry thus stands for
    // one mesh draw.
    void DrawMeshInColorMode(const xgm::VFTriangleMesh*, int nColorMode, const xgm::BitSet*, bool) override
    {
        m_pLog->push_back("mode " + std::to_string(nColorMode));
    }
    // The base class is not called here or in the pop, so no real shader is needed and the log
    // alone shows the order. The pop reports success whatever was pushed before.
    void PushDefaultOverrideShader(int nShaderType) override
    {
        m_pLog->push_back("push " + std::to_string(nShaderType));
    }
    bool PopOverrideShader() override
    {
        m_pLog->push_back("pop");
        return true;
    }

private:
    Log* m_pLog;
};

// One preview with one triangle, valid or not, whatever the placement.
template <class ToolT>
class FixedPreviewTool : public ToolT
{
public:
    // Overriding the tool's preview methods fixes what the renderer gets to see, so both outcomes
    // can be tried without finding a placement that really fails.
    explicit FixedPreviewTool(bool bInvalid) : m_bInvalid(bInvalid)
    {
        m_Mesh.AppendVertex(Wm4::Vector3f(0, 0, 0));
        m_Mesh.AppendVertex(Wm4::Vector3f(1, 0, 0));
        m_Mesh.AppendVertex(Wm4::Vector3f(0, 1, 0));
        m_Mesh.AppendTriangle(0, 1, 2);
    }
    bool IsPreviewReady() override { return true; }
    void GetPreviewMeshes(std::list<PreviewGeometry>& vPreviews) override
    {
        vPreviews.clear();
        PreviewGeometry preview;
        // The second mesh has no triangles. The expected logs hold one draw per pass for the pair,
        // so the empty mesh must not add an entry. The pointers refer to this tool's members and
        // are valid only while it lives.
        preview.vMeshes = {&m_Mesh, &m_Empty};
        // The count alone tells a failed preview from a good one; the geometry is the same in both
        // cases.
        preview.nInvalid = m_bInvalid ? 1 : 0;
        vPreviews.push_back(preview);
    }

private:
    bool m_bInvalid;
    xgm::VFTriangleMesh m_Mesh;
    xgm::VFTriangleMesh m_Empty;
};

class DropToolRenderersTest : public test::RecordingGLTest
{
protected:
    DropToolRenderersTest()
    {
        m_Rig.pManager->SetCamera(m_pCamera);
        m_pSceneRenderer = std::make_shared<SceneRenderer>(m_Rig.pContext);
        // Registered before the target is announced below, so that the target's renderer is a
        // clone of this naming one and its draws reach the log.
        m_pSceneRenderer->RegisterSORenderer("MeshSO", std::make_shared<test::NamingMeshSORenderer>(nullptr, &m_Log));
        m_pSceneRenderer->RegisterToolRenderer(std::make_shared<DropTool>(), std::make_shared<DropToolRenderer>());
        m_pSceneRenderer->RegisterToolRenderer(std::make_shared<DropSolidPartTool>(),
                                               std::make_shared<DropSolidPartToolRenderer>());
        // The ball came before the scene renderer.
        m_pSceneRenderer->OnSceneObjectChanged(m_Rig.pTarget, SOAdded);
    }
    // Runs before any member is destroyed, so a tool still active after a failed assertion leaves
    // while the scene renderer, camera and log exist.
    ~DropToolRenderersTest() override { m_Rig.pManager->DeactivateAllTools(); }

    std::shared_ptr<MeshSORenderer> TargetRenderer()
    {
        // The cast yields null if no renderer was found or if it is of another kind, so callers
        // assert the result.
        return std::dynamic_pointer_cast<MeshSORenderer>(m_pSceneRenderer->FindSORenderer(m_Rig.pTarget));
    }

    test::DropRig m_Rig;
    std::shared_ptr<xgm::Camera> m_pCamera = std::make_shared<xgm::Camera>();
    std::shared_ptr<SceneRenderer> m_pSceneRenderer;
    // Must precede the renderer that receives its address, and is destroyed after it.
    Log m_Log;
    ModeLoggingRenderer m_Renderer{m_pCamera, &m_Log};
};

TEST_F(DropToolRenderersTest, TheDropRendererBeginsTheRegionOncePerChangeAndEndsItWhenTheToolLeaves)
{
    auto pTool = m_Rig.StartDrop();
    ASSERT_NE(pTool, nullptr);
    auto pRenderer = std::dynamic_pointer_cast<DropToolRenderer>(m_pSceneRenderer->GetToolRenderer(pTool));
    ASSERT_NE(pRenderer, nullptr);
    const std::shared_ptr<MeshSORenderer> pTarget = TargetRenderer();
    ASSERT_NE(pTarget, nullptr);
    EXPECT_FALSE(pRenderer->CanReuseLastFrame());

    // The first pass begins the region on the target's renderer. That it was needed at all is
    // clear from the check before it, which refuses reuse while nothing has been drawn.
    pRenderer->Render(&m_Renderer);
    EXPECT_TRUE(pTarget->IsEditROIActive());
    EXPECT_TRUE(pRenderer->CanReuseLastFrame());
    EXPECT_EQ(m_Log, Log{"Ball"}) << "the target is drawn by the tool pass";

    // Taken away behind the renderer's back, the region is not begun again
    // until the tool changes.
    pTarget->EndEditROI();
    // The drop renderer goes by its own record that the region was begun and does not ask the
    // target, so this pass leaves the region ended.
    pRenderer->Render(&m_Renderer);
    EXPECT_FALSE(pTarget->IsEditROIActive());
    // A changed parameter clears that record along with the reusable frame, and the next pass
    // begins the region anew.
    pTool->SetBend(3.0f);
    EXPECT_FALSE(pRenderer->CanReuseLastFrame());
    EXPECT_FALSE(pRenderer->IsEditROIBegun());
    pRenderer->Render(&m_Renderer);
    EXPECT_TRUE(pTarget->IsEditROIActive());

    pRenderer->OnCameraChanged();
    EXPECT_FALSE(pRenderer->CanReuseLastFrame());
    // Draws once more so that the frame is reusable again; otherwise the settings check would pass
    // merely because of the camera change.
    pRenderer->Render(&m_Renderer);
    pRenderer->OnSettingsChanged();
    EXPECT_FALSE(pRenderer->CanReuseLastFrame());

    // The test still holds pRenderer here, so the region is ended by the tool leaving and not by
    // the renderer's destruction.
    m_Rig.pManager->CancelActiveTool();
    EXPECT_FALSE(pTarget->IsEditROIActive());
}

TEST_F(DropToolRenderersTest, TheDropOverlayDrawsTheComputedPasteInModeTwo)
{
    auto pTool = m_Rig.StartDrop();
    ASSERT_NE(pTool, nullptr);
    auto pRenderer = m_pSceneRenderer->GetToolRenderer(pTool);
    ASSERT_NE(pRenderer, nullptr);
    m_Log.clear();
    // Called without a 3D pass before it: the overlay relies on the tool's computed paste and not
    // on anything Render prepared.
    pRenderer->RenderOverlay(&m_Renderer);
    EXPECT_EQ(m_Log, Log{"mode 2"});
}

// The expected log is compared whole, so the order and the number of entries both count.
struct PreviewCase
{
    const char* pName;
    bool bSolid;
    bool bInvalid;
    Log expected;
};

class DropPreviewModeTest : public DropToolRenderersTest, public ::testing::WithParamInterface<PreviewCase>
{
};

TEST_P(DropPreviewModeTest, PreviewsDrawInTheirColourMode)
{
    const PreviewCase& c = GetParam();
    auto pDecal = m_Rig.pScene->AddDecalSO(m_Rig.pTarget, false);
    std::shared_ptr<ToolRenderer> pRenderer;
    std::shared_ptr<Tool> pTool;
    // The two tools take the same target and decal through different calls. In both branches the
    // renderer is made straight from a prototype, without the tool manager, because the fixed
    // preview tool is never started.
    if (c.bSolid) {
        auto pSolid = std::make_shared<FixedPreviewTool<DropSolidPartTool>>(c.bInvalid);
        pSolid->Initialize(m_Rig.pTarget, pDecal);
        pTool = pSolid;
        pRenderer = DropSolidPartToolRenderer().CreateForTool(pTool, m_pSceneRenderer);
    } else {
        auto pDrop = std::make_shared<FixedPreviewTool<DropTool>>(c.bInvalid);
        pDrop->SetTargets(m_Rig.pTarget, pDecal);
        pTool = pDrop;
        pRenderer = DropToolRenderer().CreateForTool(pTool, m_pSceneRenderer);
    }
    ASSERT_NE(pRenderer, nullptr);
    // Drops anything logged while the tool and its renderer were set up.
    m_Log.clear();
    pRenderer->RenderOverlay(&m_Renderer);
    EXPECT_EQ(m_Log, c.expected);
    // The renderer is released before the tool shuts down, so it never refers to a tool that is
    // already taken down.
    pRenderer.reset();
    pTool->Shutdown();
}

// A drop preview changes from mode 2 to mode 3 when its placement failed. The solid preview draws
// twice, once under override shader 1 and once without it, and stays in mode 2 either way.
INSTANTIATE_TEST_SUITE_P(Previews, DropPreviewModeTest,
                         ::testing::Values(PreviewCase{"DropValid", false, false, {"mode 2"}},
                                           PreviewCase{"DropInvalid", false, true, {"mode 3"}},
                                           PreviewCase{"SolidValid", true, false,
                                                       {"push 1", "mode 2", "pop", "mode 2"}},
                                           PreviewCase{"SolidInvalid", true, true,
                                                       {"push 1", "mode 2", "pop", "mode 2"}}),
                         [](const ::testing::TestParamInfo<PreviewCase>& info) { return info.param.pName; });

TEST_F(DropToolRenderersTest, TheSolidRendererReusesTheFrameUntilTheToolChanges)
{
    auto pTool = m_Rig.StartSolid();
    ASSERT_NE(pTool, nullptr);
    auto pRenderer = m_pSceneRenderer->GetToolRenderer(pTool);
    ASSERT_NE(pRenderer, nullptr);
    // As with the drop renderer, a frame can only be reused after one has been drawn.
    EXPECT_FALSE(pRenderer->CanReuseLastFrame());
    pRenderer->Render(&m_Renderer);
    EXPECT_TRUE(pRenderer->CanReuseLastFrame());
    EXPECT_FALSE(TargetRenderer()->IsEditROIActive()) << "the solid renderer narrows nothing";
    pTool->SetRadius(0.5f);
    EXPECT_FALSE(pRenderer->CanReuseLastFrame());
    // Makes the frame reusable again after the radius change, so the camera change is tested by
    // itself.
    pRenderer->Render(&m_Renderer);
    pRenderer->OnCameraChanged();
    EXPECT_FALSE(pRenderer->CanReuseLastFrame());
}

}  // namespace
}  // namespace fc
