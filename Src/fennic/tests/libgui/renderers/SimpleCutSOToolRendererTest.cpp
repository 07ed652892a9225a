// The plane-cut tool renderer against the GL recorder, over a stand-in
// plane-cut tool whose operator cuts a box: the two draws of the target with
// the cut-plane mode (the far side with the override shader), the plane grid,
// the gesture line, and when the cached frame may be reused.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Core/Tool.h"
#include "EditTools/ISimpleCut.h"
#include "Operators/MeshPlaneCut.h"
#include "RecordingGLTest.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneTestUtil.h"
#include "StateRecordingRenderer.h"
#include "libgui/renderers/SORenderer.h"
#include "libgui/renderers/transform/SimpleCutSOToolRenderer.h"
#include "libgui/toolui/transform/SimpleCutSOToolUI.h"
#include "mesh/surface/GSurface.h"
#include "core/InputEvent.h"
#include "sg/ShaderManager.h"

namespace fc {
namespace {

using Wm4::Vector3f;

// Gives the renderer a target and a plane cut through ISimpleCut without a real tool's workflow.
// The members are public so that the fixture can fill them in.
class FakeCutTool : public Tool, public ISimpleCut
{
public:
    int GetAcceptAction() override { return 0; }
    int GetCancelAction() override { return 0; }
    std::shared_ptr<MeshSO> GetTargetObject() override { return m_pObject; }
    // Points into the tool itself, so the result is valid only as long as the tool lives.
    xgm::MeshPlaneCut* GetPlaneCut() override { return &m_Cut; }
    std::shared_ptr<MeshSO> m_pObject;
    xgm::MeshPlaneCut m_Cut;
};

/// What the renderer had set when the target was drawn.
struct TargetDraw
{
    int nCutPlaneMode;
    xgm::Frame3f frame;
    // The top of the override stack at the time of the draw, or null when the stack was empty.
    std::shared_ptr<Shader> pOverride;
};

// Draws nothing and takes a snapshot instead. The state has to be copied during the call, since
// the cut renderer changes it between its two draws and resets it afterwards.
class RecordingSORenderer : public SORenderer
{
public:
    RecordingSORenderer(const std::shared_ptr<SceneObject>& pObject, std::vector<TargetDraw>* pLog)
        : SORenderer(pObject), m_pLog(pLog)
    {
    }
    // No copy is needed: the fixture passes the finished instance straight to the cut renderer.
    std::shared_ptr<SORenderer> CloneFor(const std::shared_ptr<SceneObject>&) override { return nullptr; }
    void Render(Renderer* pRenderer, const SORenderFlags*) override
    {
        // The stack is tested first because back() on an empty vector is undefined.
        m_pLog->push_back({pRenderer->m_nCutPlaneMode, pRenderer->m_CutPlaneFrame,
                           pRenderer->m_vOverrideShaderStack.empty() ? nullptr
                                                                     : pRenderer->m_vOverrideShaderStack.back()});
    }

private:
    // Not owned; it points at the fixture's m_vDraws.
    std::vector<TargetDraw>* m_pLog;
};

class SimpleCutSOToolRendererTest : public test::RecordingGLTest
{
protected:
    void SetUp() override
    {
        test::RecordingGLTest::SetUp();
        m_pTool->m_pObject = test::MakeBoxObject(Vector3f(-1, -1, -1), Vector3f(1, 1, 1));
        m_pTool->m_Cut.SetSurface(m_pTool->m_pObject->GetSurface());
        // Off the origin and tilted by 0.4 about X, so a frame that lost its position or its tilt
        // would not match in the tests.
        m_Plane = xgm::Frame3f(Vector3f(0.2f, 0.1f, 0.0f));
        m_Plane.Rotate(Wm4::Matrix3f(Vector3f(1, 0, 0), 0.4f), false);
        m_pTool->m_Cut.SetPlane(m_Plane);
        m_pRenderer = std::make_shared<SimpleCutSOToolRenderer>(
            m_pTool, std::make_shared<RecordingSORenderer>(m_pTool->m_pObject, &m_vDraws));
    }

    test::StateRecordingRenderer m_Renderer{std::make_shared<xgm::Camera>()};
    std::shared_ptr<FakeCutTool> m_pTool = std::make_shared<FakeCutTool>();
    xgm::Frame3f m_Plane;
    std::vector<TargetDraw> m_vDraws;
    std::shared_ptr<SimpleCutSOToolRenderer> m_pRenderer;
};

// Length of the difference between an axis of a and fSign times the same axis of b. For a unit
// axis n in b and its reverse -n in a, a sign of -1 gives 0 and a sign of 1 gives 2.
float AxisError(const xgm::Frame3f& a, const xgm::Frame3f& b, int nAxis, float fSign)
{
    return (a.GetAxis(nAxis) - b.GetAxis(nAxis) * fSign).Length();
}

TEST_F(SimpleCutSOToolRendererTest, DrawsTheNearSideThenTheFarSideWithTheOverrideShader)
{
    m_pRenderer->Render(&m_Renderer);
    // Has to stop the test on failure, as the next lines index both draws.
    ASSERT_EQ(m_vDraws.size(), 2u);
    const TargetDraw& a = m_vDraws[0];
    const TargetDraw& b = m_vDraws[1];
    // The mode is the same in both draws, so the sides differ by the plane frame and the override
    // shader, not by this value.
    EXPECT_EQ(a.nCutPlaneMode, 1);
    EXPECT_EQ(a.pOverride, nullptr);
    EXPECT_NEAR((a.frame.GetOrigin() - m_Plane.GetOrigin()).Length(), 0.0f, 1e-6f);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(AxisError(a.frame, m_Plane, i, 1.0f), 0.0f, 1e-6f) << i;

    EXPECT_EQ(b.nCutPlaneMode, 1);
    EXPECT_EQ(b.pOverride, m_Renderer.GetShaderManager()->FindDefaultShader(1));
    EXPECT_NEAR((b.frame.GetOrigin() - m_Plane.GetOrigin()).Length(), 0.0f, 1e-6f);
    EXPECT_NEAR(AxisError(b.frame, m_Plane, 0, 1.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(AxisError(b.frame, m_Plane, 1, 1.0f), 0.0f, 1e-6f);
    // Only the third axis is reversed while the first two stay. The second frame is therefore a
    // mirror image and not a rotation of the first, and its axes do not form a right-handed set.
    EXPECT_NEAR(AxisError(b.frame, m_Plane, 2, -1.0f), 0.0f, 1e-6f);

    // Both the mode and the override stack must be back at rest after Render, or whatever is drawn
    // next would inherit the cut.
    EXPECT_EQ(m_Renderer.m_nCutPlaneMode, 0);
    EXPECT_TRUE(m_Renderer.m_vOverrideShaderStack.empty());
    EXPECT_TRUE(m_Rec.IsBalanced());
}

TEST_F(SimpleCutSOToolRendererTest, GridIs41By41LinesATenthApartOnThePlane)
{
    m_pRenderer->RenderOverlay(&m_Renderer);
    const std::vector<xgm::GLRecorder::Vertex> v = m_Rec.VerticesOf(GL_LINES);
    // From -2 to 2 in steps of 0.1 there are 4 / 0.1 + 1 = 41 lines in each direction, 82 in all,
    // with two vertices each: 164.
    ASSERT_EQ(v.size(), 2u * 82u);
    for (size_t k = 0; k < v.size(); ++k) {
        const Vector3f p(static_cast<float>(v[k].pos[0]), static_cast<float>(v[k].pos[1]),
                         static_cast<float>(v[k].pos[2]));
        const Vector3f d = p - m_Plane.GetOrigin();
        // No offset along the plane's normal, so the vertex lies in the plane.
        EXPECT_NEAR(d.Dot(m_Plane.GetAxis(2)), 0.0f, 1e-5f) << k;
        const float u = d.Dot(m_Plane.GetAxis(0)), w = d.Dot(m_Plane.GetAxis(1));
        // One coordinate of an end is at 2 or -2 and the other is no larger. The line at v = -1.9,
        // for example, ends at u = -2 and u = 2, and the larger magnitude is 2.
        EXPECT_NEAR(std::max(std::fabs(u), std::fabs(w)), 2.0f, 1e-5f) << "every end on the square's border";
        EXPECT_NEAR(v[k].color[0], 0.5f, 1e-6f);
    }
    // Lines 0.1 apart: the first two lines along u sit at v = -2 and -1.9.
    auto vOf = [&](size_t k) {
        const Vector3f p(static_cast<float>(v[k].pos[0]), static_cast<float>(v[k].pos[1]),
                         static_cast<float>(v[k].pos[2]));
        return (p - m_Plane.GetOrigin()).Dot(m_Plane.GetAxis(1));
    };
    EXPECT_NEAR(vOf(0), -2.0f, 1e-5f);
    // Vertex 4 starts the third line recorded. It is the second one along u only if the two
    // directions are emitted in turn, so this check also depends on the drawing order.
    EXPECT_NEAR(vOf(4), -1.9f, 1e-5f);
    EXPECT_TRUE(m_Rec.IsBalanced());
}

TEST_F(SimpleCutSOToolRendererTest, RedLineOnlyWhileAGestureIsDrawn)
{
    auto pUI = std::make_shared<SimpleCutSOToolUI>();
    SimpleCutSOToolRenderer::DrawScreenLine(&m_Renderer, *pUI);
    EXPECT_EQ(m_Rec.CountBatches(), 0u) << "idle: nothing";

    MouseEvent press(10.0f, 20.0f);
    press.bLeft = true;
    pUI->OnMouseDown(press);
    // The press alone must start the gesture; the rest of the test has no line to look at
    // otherwise.
    ASSERT_EQ(pUI->GetDragState(), PlaneFrameToolUI::ScreenLine);
    MouseEvent drag(110.0f, 70.0f);
    drag.bLeft = true;
    pUI->OnMouseDrag(drag);
    SimpleCutSOToolRenderer::DrawScreenLine(&m_Renderer, *pUI);
    // The idle call recorded nothing, so these two vertices come from the call just above.
    const std::vector<xgm::GLRecorder::Vertex> v = m_Rec.VerticesOf(GL_LINES);
    ASSERT_EQ(v.size(), 2u);
    // The press point comes first and the current drag point second, in the mouse event's own
    // coordinates with no scaling or flip.
    EXPECT_EQ(v[0].pos[0], 10.0f);
    EXPECT_EQ(v[0].pos[1], 20.0f);
    EXPECT_EQ(v[1].pos[0], 110.0f);
    EXPECT_EQ(v[1].pos[1], 70.0f);
    EXPECT_NEAR(v[0].color[0], 0.9f, 1e-6f);
    EXPECT_EQ(v[0].color[1], 0.0f);
    EXPECT_TRUE(m_Rec.IsBalanced());

    pUI->OnMouseUp(drag);
    // The recorder is not cleared and still holds the gesture's batch, so the count is compared
    // with its value before the call and not with zero.
    const size_t nBatches = m_Rec.CountBatches();
    SimpleCutSOToolRenderer::DrawScreenLine(&m_Renderer, *pUI);
    EXPECT_EQ(m_Rec.CountBatches(), nBatches) << "released: nothing";
}

TEST_F(SimpleCutSOToolRendererTest, FrameReusedUntilToolCameraOrSettingsChange)
{
    // Nothing has been rendered yet, so there is no frame to reuse.
    EXPECT_FALSE(m_pRenderer->CanReuseLastFrame());
    m_pRenderer->Render(&m_Renderer);
    EXPECT_TRUE(m_pRenderer->CanReuseLastFrame());
    m_pRenderer->OnCameraChanged();
    EXPECT_FALSE(m_pRenderer->CanReuseLastFrame());
    // Renders again before the next cause is tried. Otherwise the answer would still be false from
    // the camera change and the check would prove nothing about the settings.
    m_pRenderer->Render(&m_Renderer);
    m_pRenderer->OnSettingsChanged();
    EXPECT_FALSE(m_pRenderer->CanReuseLastFrame());
    m_pRenderer->Render(&m_Renderer);
    // The test connects nothing to this signal, so the renderer has to be listening to its tool by
    // itself.
    m_pTool->m_ToolChangedSignal.Emit(m_pTool);
    EXPECT_FALSE(m_pRenderer->CanReuseLastFrame());
}

}  // namespace
}  // namespace fc
