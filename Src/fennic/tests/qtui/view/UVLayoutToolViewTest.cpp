// The UV layout tool's UI and renderer on a shown view: a drag across a
// sphere queues one stamp per event and builds a strip at release, the press
// clears the stroke flag first and other buttons start nothing, Shift or Ctrl
// mark a stamp not plain, the wheel and brackets scale the brush, and the
// overlay and the on-top pass draw what the tool holds (nothing on top
// without a stroke).

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "BrushTools/BrushSettingsManager.h"
#include "Core/ActionHistory.h"
#include "Core/ToolManager.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "UVTools/UVComplex.h"
#include "UVTools/UVLayoutTool.h"
#include "ViewTestFixture.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/renderers/surface/UVLayoutToolRenderer.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "libgui/toolui/surface/UVLayoutToolUI.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "platform/GLRecorder.h"
#include "core/InputEvent.h"
#include "sg/Renderer.h"

namespace fc {
namespace {

using Wm4::Vector3f;

// Fixture that lays a selected unit sphere in the scene, starts the UV layout tool on it and keeps
// that tool, its UI and its renderer. Tests build events with At(), hand them straight to the UI,
// then read the tool's stamps, frames and strips or the GL calls its renderer makes. Stamps queue
// up on press and drag, a frame turns them into stroke data, and the release builds the strip.
class UVLayoutToolViewTest : public test::ViewTest
{
protected:
    void SetUp() override
    {
        test::ViewTest::SetUp();
        // A skip raised in the base SetUp returns only from that function, so this one has to
        // leave by itself. The pointers then stay null, which TearDown allows for.
        if (IsSkipped()) {
            return;
        }
        MainScene()->SetDefaultBounds(Wm4::AxisAlignedBox3f(-2, 2, -2, 2, -2, 2));
        auto pSurface = std::make_shared<xgm::GSurface>();
        xgm::SphereGenerator sphere;
        sphere.m_fRadius = 1.0f;
        sphere.m_nStacks = 32;
        sphere.m_nSlices = 48;
        sphere.Generate(*pSurface->GetMesh());
        m_pSphere = std::make_shared<MeshSO>();
        m_pSphere->SetSurface(pSurface);
        MainScene()->AddSceneObject(m_pSphere, true);
        m_pManager = MainContext()->GetToolManager();
        m_pManager->GetBrushSettingsManager()->SetBrushSize(0.15f);
        m_pManager->GetActionHistory()->PushInteractionGuard();
        Frame();
        // The cast yields null both when activation fails and when another type of tool comes
        // back. The assertion then ends SetUp, and gtest runs TearDown but not the test body.
        m_pTool = std::dynamic_pointer_cast<UVLayoutTool>(
            m_pManager->ActivateTool(UVLayoutTool::TypeID, {m_pSphere}, nullptr, nullptr, false));
        ASSERT_NE(m_pTool, nullptr);
        // The UI and the renderer are looked up by the running tool, so they are the context's own
        // instances and exist only after ActivateTool.
        m_pUI = std::dynamic_pointer_cast<UVLayoutToolUI>(
            MainContext()->GetToolManagerInputHandler()->FindActiveToolUI(m_pTool));
        ASSERT_NE(m_pUI, nullptr);
        m_pRenderer = std::dynamic_pointer_cast<UVLayoutToolRenderer>(
            MainContext()->GetSceneRenderer()->FindToolRenderer(m_pTool));
        ASSERT_NE(m_pRenderer, nullptr);
        m_pManager->GetActionHistory()->PushInteractionGuard();
        // The eye stands 4 units from the origin on +z, so the middle of the view looks at the
        // sphere. At() takes its rays from this camera, so it must be placed before any event is
        // built.
        m_pViewScene->SetCameraLookAt(Vector3f(0, 0, 4), Vector3f(0, 0, 0), Vector3f(0, 1, 0));
        Frame();
    }

    void TearDown() override
    {
        // The manager is null after a skipped SetUp. A tool that a test left running is cancelled
        // while the view still exists.
        if (m_pManager != nullptr && m_pManager->GetActiveTool() != nullptr) {
            m_pManager->CancelActiveTool();
        }
        m_pUI.reset();
        m_pRenderer.reset();
        m_pTool.reset();
        test::ViewTest::TearDown();
    }

    // Builds an event at a view pixel with its picking ray. The ray is computed here, so an event
    // made before a camera change would keep the old ray. Passing false for bLeft alone gives a
    // hover.
    MouseEvent At(float x, float y, bool bLeft = true, bool bRight = false) const
    {
        MouseEvent event(x, y);
        event.bLeft = bLeft;
        event.bRight = bRight;
        m_pViewScene->GetCamera()->GetPixelRay(x, y, event.vRayOrigin, event.vRayDirection, false);
        // GetPixelRay fills only the origin and the direction passed to it; the valid mark has to
        // be set by hand.
        event.bRayValid = true;
        return event;
    }

    // A drag across the middle of the view, a frame drawn after each event.
    void Drag(float x0, float x1)
    {
        const float cy = Height * 0.5f;
        // A failed assertion here returns from Drag only; the calling test goes on.
        ASSERT_EQ(m_pUI->OnMouseDown(At(x0, cy)).nCode, InteractionResult::Handled);
        // Steps of 4 pixels after the press: Drag(50, 110) sends 54, 58 and so on to 110, which is
        // 15 drag events.
        for (float x = x0 + 4; x <= x1; x += 4) {
            EXPECT_EQ(m_pUI->OnMouseDrag(At(x, cy)).nCode, InteractionResult::Handled);
            // Runs the tool's per-frame update without painting the view, so stamps do not pile up
            // as they do in the first test.
            m_pTool->PreRenderUpdate();
        }
        EXPECT_EQ(m_pUI->OnMouseUp(At(x1, cy)).nCode, InteractionResult::Handled);
    }

    std::shared_ptr<MeshSO> m_pSphere;
    std::shared_ptr<ToolManager> m_pManager;
    std::shared_ptr<UVLayoutTool> m_pTool;
    std::shared_ptr<UVLayoutToolUI> m_pUI;
    std::shared_ptr<UVLayoutToolRenderer> m_pRenderer;
};

TEST_F(UVLayoutToolViewTest, ADragQueuesAStampPerEventAndBuildsAStripAtRelease)
{
    const float cy = Height * 0.5f;
    ASSERT_EQ(m_pUI->OnMouseDown(At(60, cy)).nCode, InteractionResult::Handled);
    EXPECT_EQ(m_pUI->GetStrokeState(), 1);
    EXPECT_TRUE(m_pTool->IsStrokeActive());
    EXPECT_EQ(m_pTool->GetQueuedStamps().size(), 1u);
    EXPECT_TRUE(m_pTool->GetStrokeFrames().empty()) << "stamps wait for the frame";
    for (int x = 64; x <= 100; x += 4) {
        EXPECT_EQ(m_pUI->OnMouseDrag(At(static_cast<float>(x), cy)).nCode, InteractionResult::Handled);
    }
    // One stamp from the press at 60 and ten from the drags at 64 to 100; no frame has run in
    // between to take them.
    EXPECT_EQ(m_pTool->GetQueuedStamps().size(), 11u);
    Frame();
    EXPECT_TRUE(m_pTool->GetQueuedStamps().empty());
    EXPECT_EQ(m_pTool->GetScreenStroke().size(), 11u);
    // The screen stroke holds whole pixels, so the expected row is truncated as well.
    EXPECT_EQ(m_pTool->GetScreenStroke().front(), std::make_pair(60, static_cast<int>(cy)));
    EXPECT_EQ(m_pUI->OnMouseUp(At(100, cy)).nCode, InteractionResult::Handled);
    EXPECT_EQ(m_pUI->GetStrokeState(), 0);
    EXPECT_FALSE(m_pTool->IsStrokeActive());
    EXPECT_EQ(m_pTool->GetComplex()->GetStrips().size(), 1u);
    // A release without a stroke is left to the view.
    EXPECT_EQ(m_pUI->OnMouseUp(At(100, cy)).nCode, InteractionResult::NotHandled);
}

TEST_F(UVLayoutToolViewTest, ARightPressOnlyClearsTheStrokeFlagAndADragWithoutAStrokeIsNotHandled)
{
    const float cx = Width * 0.5f, cy = Height * 0.5f;
    // The flag is set on the tool directly and the UI has seen no press, so its own state is still
    // 0. Only the press handler can clear the flag below.
    m_pTool->BeginStroke();
    ASSERT_TRUE(m_pTool->IsStrokeActive());
    EXPECT_EQ(m_pUI->OnMouseDown(At(cx, cy, false, true)).nCode, InteractionResult::NotHandled);
    EXPECT_FALSE(m_pTool->IsStrokeActive());
    EXPECT_EQ(m_pUI->GetStrokeState(), 0);
    EXPECT_TRUE(m_pTool->GetQueuedStamps().empty());
    // The left button is down and the ray hits the sphere, yet no stamp is queued, because the
    // UI's stroke state decides.
    EXPECT_EQ(m_pUI->OnMouseDrag(At(cx, cy)).nCode, InteractionResult::NotHandled);
    EXPECT_TRUE(m_pTool->GetQueuedStamps().empty());
    // A press off the sphere starts nothing; the hover over it moves the brush only.
    EXPECT_EQ(m_pUI->OnMouseDown(At(2, 2)).nCode, InteractionResult::NotHandled);
    EXPECT_EQ(m_pUI->OnMouseMove(At(cx, cy, false)).nCode, InteractionResult::Handled);
    EXPECT_TRUE(m_pTool->GetQueuedStamps().empty());
    // The hover computes one stamp for showing the brush and leaves the queue empty.
    EXPECT_EQ(m_pTool->GetComputedStamp().size(), 1u);
    // Double clicks: the left one is taken and its release clears the flag.
    EXPECT_EQ(m_pUI->OnMouseDoubleClick(At(cx, cy, false, true)).nCode, InteractionResult::NotHandled);
    EXPECT_EQ(m_pUI->OnMouseDoubleClick(At(cx, cy)).nCode, InteractionResult::Handled);
    EXPECT_TRUE(m_pUI->IsDoubleClicked());
    EXPECT_EQ(m_pUI->OnMouseDoubleClickUp(At(cx, cy)).nCode, InteractionResult::Handled);
    EXPECT_FALSE(m_pUI->IsDoubleClicked());
}

TEST_F(UVLayoutToolViewTest, ShiftOrCtrlMarkAStampNotPlain)
{
    const float cy = Height * 0.5f;
    struct Case
    {
        bool bShift, bCtrl;
        int nFlag;
    };
    // The flag is 1 for a plain stamp and 0 as soon as either modifier is held.
    const Case aCases[] = {{false, false, 1}, {true, false, 0}, {false, true, 0}};
    for (const Case& c : aCases) {
        MouseEvent press = At(70, cy);
        press.bShift = c.bShift;
        press.bCtrl = c.bCtrl;
        ASSERT_EQ(m_pUI->OnMouseDown(press).nCode, InteractionResult::Handled);
        MouseEvent drag = At(80, cy);
        drag.bShift = c.bShift;
        drag.bCtrl = c.bCtrl;
        m_pUI->OnMouseDrag(drag);
        // Press and drag give two stamps. No frame is drawn in this loop, so the count holds only
        // because the release at the end of each case empties the queue.
        ASSERT_EQ(m_pTool->GetQueuedStamps().size(), 2u);
        EXPECT_EQ(m_pTool->GetQueuedStamps()[0].nFlag, c.nFlag);
        EXPECT_EQ(m_pTool->GetQueuedStamps()[1].nFlag, c.nFlag);
        m_pUI->OnMouseUp(drag);
        EXPECT_TRUE(m_pTool->GetQueuedStamps().empty());
    }
}

TEST_F(UVLayoutToolViewTest, TheWheelAndTheBracketsScaleTheBrush)
{
    const float fSize = m_pTool->GetSize();
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(m_pUI->OnKeyEvent(KeyEvent(']')).nCode, InteractionResult::Handled);
    }
    // Each bracket press multiplies the size by 1.1, and three give 1.331: the 0.15 set in SetUp
    // becomes 0.19965.
    EXPECT_NEAR(m_pTool->GetSize(), fSize * 1.331f, 1e-6f);
    // The new size also reaches the shared brush settings, not just the tool.
    EXPECT_NEAR(m_pManager->GetBrushSettingsManager()->GetBrushSize(), fSize * 1.331f, 1e-6f);
    // A slide value of 0 shrinks by one step of 1.1, while 1 grows by one. The wheel up and the
    // '[' that follow therefore cancel out.
    EXPECT_EQ(m_pUI->OnMouseWheel(SlideEvent(0.0f)).nCode, InteractionResult::Handled);
    EXPECT_NEAR(m_pTool->GetSize(), fSize * 1.331f / 1.1f, 1e-6f);
    m_pUI->OnMouseWheel(SlideEvent(1.0f));
    m_pUI->OnKeyEvent(KeyEvent('['));
    EXPECT_NEAR(m_pTool->GetSize(), fSize * 1.331f / 1.1f, 1e-6f);
    EXPECT_EQ(m_pUI->OnKeyEvent(KeyEvent('x')).nCode, InteractionResult::NotHandled);
    EXPECT_EQ(m_pUI->OnKeyEvent(KeyEvent(static_cast<int>(KeyEvent::LeftArrow))).nCode, InteractionResult::NotHandled);
}

TEST_F(UVLayoutToolViewTest, TheOverlayDrawsStripsBrushAndStrokeAndOnTopDrawsOnlyAStroke)
{
    Renderer* pRenderer = m_pViewScene->GetRenderer();
    // The renderer is called outside a paint event, and its first overlay pass issues real GL
    // calls, so the context must be made current by hand.
    m_pView->GetGLWidget()->makeCurrent();
    {
        // No stroke yet: nothing on top, the projection untouched.
        xgm::GLRecorder rec;
        {
            // GL calls go to the recorder only within this scope; the counts are read after it
            // closes.
            xgm::ScopedGLApi use(rec);
            m_pRenderer->RenderOnTop(pRenderer);
        }
        EXPECT_TRUE(rec.Calls().empty());
        EXPECT_EQ(rec.CountVertices(), 0u);
    }
    Drag(50, 110);
    m_pUI->OnMouseMove(At(80, Height * 0.5f, false));
    // The overlay may push override shaders but must leave the stack as deep as it found it, or
    // later drawing would use the wrong shader.
    const size_t nDepth = pRenderer->m_vOverrideShaderStack.size();
    m_pRenderer->RenderOverlay(pRenderer);
    EXPECT_EQ(pRenderer->m_vOverrideShaderStack.size(), nDepth);
    {
        xgm::GLRecorder rec;
        {
            xgm::ScopedGLApi use(rec);
            m_pRenderer->RenderOverlay(pRenderer);
        }
        EXPECT_TRUE(rec.IsBalanced());
        EXPECT_EQ(rec.AttribDepth(), 0);
        EXPECT_GT(rec.CountVertices(GL_TRIANGLES), 0u) << "the strip and the brush disc";
        EXPECT_EQ(rec.CountVertices(GL_POINTS), 1u) << "the brush point";
        EXPECT_EQ(rec.CountVertices(GL_LINE_STRIP), m_pTool->GetStrokeFrames().size());
        // Three axes of two end points make 6 vertices a frame, so 16 frames would give 96.
        EXPECT_EQ(rec.CountVertices(GL_LINES), 6 * m_pTool->GetStrokeFrames().size()) << "three axes a frame";
    }
    {
        xgm::GLRecorder rec;
        {
            xgm::ScopedGLApi use(rec);
            m_pRenderer->RenderOnTop(pRenderer);
        }
        EXPECT_TRUE(rec.IsBalanced());
        // The stroke's screen path outlasts the release, one vertex for each recorded pixel.
        EXPECT_EQ(rec.CountVertices(GL_LINE_STRIP), m_pTool->GetScreenStroke().size());
        const std::vector<xgm::GLRecorder::Call> vWidths = rec.CallsNamed("LineWidth");
        ASSERT_EQ(vWidths.size(), 1u);
        EXPECT_FLOAT_EQ(static_cast<float>(vWidths[0].vArgs.at(0)), 3.0f);
    }
    // Drawn frames can be reused until the camera moves.
    Frame();
    EXPECT_TRUE(m_pRenderer->CanReuseLastFrame());
    // The notification is sent by hand; the camera itself does not move.
    m_pRenderer->OnCameraChanged();
    EXPECT_FALSE(m_pRenderer->CanReuseLastFrame());
}

}  // namespace
}  // namespace fc
