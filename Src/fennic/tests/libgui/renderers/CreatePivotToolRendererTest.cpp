// The create-pivot tool renderer against the GL recorder: the targets drawn
// with the symmetry plane only while the tool is symmetric, and one preview
// gizmo, or two with the mirrored one, only once a frame is placed.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "RecordingGLTest.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/PivotSO.h"
#include "SceneTestUtil.h"
#include "StateRecordingRenderer.h"
#include "libgui/renderers/transform/CreatePivotToolRenderer.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/PivotSORenderer.h"
#include "tools/CreatePivotTool.h"

namespace fc {
namespace {

using Wm4::Vector3f;

/// The target's renderer, recording whether the symmetry plane was on at each draw.
class PlaneRecordingRenderer : public MeshSORenderer
{
public:
    // The log is borrowed, not owned: the caller's vector must outlive this renderer.
    PlaneRecordingRenderer(const std::shared_ptr<MeshSO>& pObject, std::vector<bool>* pLog)
        : MeshSORenderer(pObject), m_pLog(pLog)
    {
    }
    // The base Render is not called, so a target adds one log entry per draw and no mesh drawing.
    // The flag has to be sampled here, during the draw, because it is off again once the pass has
    // ended.
    void Render(Renderer* pRenderer, const SORenderFlags*) override { m_pLog->push_back(pRenderer->m_bDrawSymmetryPlane); }

private:
    std::vector<bool>* m_pLog;
};

class CreatePivotToolRendererTest : public test::RecordingGLTest
{
protected:
    // The base fixture is set up first, and the tool has its target before it is activated. The
    // renderer comes last because it takes both the tool and the list of target renderers.
    void SetUp() override
    {
        test::RecordingGLTest::SetUp();
        m_pCamera->SetViewport(0, 0, 200, 200);
        m_pCamera->SetPerspective(60, 1, 0.1f, 1000);
        // The camera sits at height 10 above the cube, with its last axis pointing down at it.
        m_pCamera->SetFrameImmediate(Vector3f(0, 10, 0), Vector3f(1, 0, 0), Vector3f(0, 0, -1), Vector3f(0, -1, 0));
        m_pCube = test::MakeBoxObject(Vector3f(-1, -1, -1), Vector3f(1, 1, 1));
        m_pTool->SetTargets({m_pCube});
        m_pTool->Activate();
        m_pRenderer = std::make_shared<CreatePivotToolRenderer>(
            m_pTool, CreatePivotToolRenderer::SORendererList{std::make_shared<PlaneRecordingRenderer>(m_pCube, &m_vPlane)});
    }
    void TearDown() override
    {
        // Teardown runs in reverse: the renderer lets go of the tool before the tool shuts down,
        // and the base fixture goes last.
        m_pRenderer.reset();
        m_pTool->Shutdown();
        test::RecordingGLTest::TearDown();
    }
    /// The gizmos the on-top pass draws (each draw pushes the enable bits once).
    size_t GizmosDrawn()
    {
        // Clearing first makes the count cover this one pass only.
        m_Rec.Clear();
        m_pRenderer->RenderOnTop(&m_Renderer);
        EXPECT_TRUE(m_Rec.IsBalanced());
        // This is a number of pushes, so tests compare it with the count for a single gizmo
        // instead of expecting exactly 1 or 2.
        return m_Rec.CountCalls("PushAttrib");
    }

    std::shared_ptr<xgm::Camera> m_pCamera = std::make_shared<xgm::Camera>();
    // Members are initialised in declaration order, so the camera must stay declared above this
    // line.
    test::StateRecordingRenderer m_Renderer{m_pCamera};
    std::shared_ptr<MeshSO> m_pCube;
    std::shared_ptr<CreatePivotTool> m_pTool = std::make_shared<CreatePivotTool>();
    // Declared before the renderer that writes to it, so it is destroyed after it.
    std::vector<bool> m_vPlane;
    std::shared_ptr<CreatePivotToolRenderer> m_pRenderer;
};

TEST_F(CreatePivotToolRendererTest, SymmetricDrawsTwoGizmosAndThePlaneOnTheTargets)
{
    EXPECT_FALSE(m_pRenderer->CanReuseLastFrame());
    EXPECT_EQ(GizmosDrawn(), 0u) << "no preview frame yet";

    // The ray drops from y = 5 onto the cube's top face and hits it at (0.5, 1, 0.25). Mirroring x
    // about the cube's centre gives the -0.5 expected further down.
    m_pTool->UpdateFromRay(Vector3f(0.5f, 5, 0.25f), Vector3f(0, -1, 0));
    ASSERT_TRUE(m_pTool->HasPreviewFrame());
    // Baseline for one gizmo; the symmetric case must give exactly twice this.
    const size_t nOne = GizmosDrawn();
    EXPECT_GT(nOne, 0u);
    m_pRenderer->Render(&m_Renderer);
    ASSERT_EQ(m_vPlane.size(), 1u);
    EXPECT_FALSE(m_vPlane[0]) << "no plane while not symmetric";

    m_pTool->SetSymmetric(true);
    EXPECT_EQ(GizmosDrawn(), 2 * nOne);
    // The last gizmo drawn is the mirrored one.
    EXPECT_NEAR(m_pRenderer->GetPreviewPivot()->GetFrame().GetOrigin()[0], -0.5f, 1e-5f);
    m_pRenderer->Render(&m_Renderer);
    ASSERT_EQ(m_vPlane.size(), 2u);
    EXPECT_TRUE(m_vPlane[1]) << "the targets show the plane";
    EXPECT_FALSE(m_Renderer.m_bDrawSymmetryPlane) << "switched off after the pass";
    // The cube spans -1 to 1 in x, so its symmetry plane passes through x = 0.
    EXPECT_NEAR(m_Renderer.m_SymmetryPlaneOrigin[0], 0.0f, 1e-6f);
    // The plane's normal (world X) comes first.
    EXPECT_NEAR(std::fabs(m_Renderer.m_SymmetryPlaneRotation[0]), 1.0f, 1e-5f);

    m_pTool->SetSymmetric(false);
    EXPECT_EQ(GizmosDrawn(), nOne);
}

TEST_F(CreatePivotToolRendererTest, ThePreviewLooksLinkedOnlyWithLinkToTarget)
{
    m_pTool->UpdateFromRay(Vector3f(0.5f, 5, 0.25f), Vector3f(0, -1, 0));
    // Called for its side effect: the test reads the preview pivot's link after an on-top pass, so
    // each change of the setting is followed by one.
    GizmosDrawn();
    EXPECT_EQ(m_pRenderer->GetPreviewPivot()->GetLinkedSO(), nullptr);
    m_pTool->SetLinkToTarget(true);
    GizmosDrawn();
    EXPECT_EQ(m_pRenderer->GetPreviewPivot()->GetLinkedSO(), m_pCube);
    m_pTool->SetLinkToTarget(false);
    GizmosDrawn();
    EXPECT_EQ(m_pRenderer->GetPreviewPivot()->GetLinkedSO(), nullptr);
}

TEST_F(CreatePivotToolRendererTest, APrototypeMakesARendererForACreatePivotToolOnly)
{
    CreatePivotToolRenderer prototype;
    EXPECT_NE(prototype.GetPreviewPivot(), nullptr) << "the prototype owns its preview too";
    // With a null tool the prototype returns no renderer.
    EXPECT_EQ(prototype.CreateForTool(nullptr, nullptr), nullptr);
}

}  // namespace
}  // namespace fc
