// The stroke selection tool's UI and renderer on a shown view: a drag over a
// plane records one sample per event (the last ones taken over at release),
// presses that miss or use another button start nothing, the wheel and
// brackets scale the brush, the arrow keys step the display modes without
// reaching the guide mode, U reports the geodesic error, C and the guide mode
// snap the stroke, and the overlay in every mode leaves the override-shader
// stack as it found it.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "BrushTools/BrushSettingsManager.h"
#include "Core/ActionHistory.h"
#include "Core/ToolManager.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SelectionTools/StrokeSelectionTool.h"
#include "ViewTestFixture.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/renderers/selection/StrokeSelectionToolRenderer.h"
#include "libgui/toolui/selection/StrokeSelectionToolUI.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "platform/DebugOutput.h"
#include "platform/GLRecorder.h"
#include "core/InputEvent.h"
#include "sg/Renderer.h"

namespace fc {
namespace {

using Wm4::Vector3f;

// Builds a real view around a flat square mesh, activates the tool on it, and then feeds mouse and
// key events straight to the tool's UI instead of through Qt. The UI, the tool and the overlay
// renderer are three separate objects fetched from the context. A test therefore sends input
// through the first and checks its effect on the other two and on the action history. Events carry
// a ray computed from the current camera, so a test that moves the camera has to do so before it
// builds its events. The stroke tests share one pattern of press, drags and release along a row of
// pixels.
class StrokeSelectionToolViewTest : public test::ViewTest
{
protected:
    void SetUp() override
    {
        test::ViewTest::SetUp();
        // A skip in the base SetUp only returns from that function, so without this check the code
        // below would go on to use a view that was never set up.
        if (IsSkipped()) {
            return;
        }
        MainScene()->SetDefaultBounds(Wm4::AxisAlignedBox3f(-4, 4, -4, 4, -4, 4));
        auto pSurface = std::make_shared<xgm::GSurface>();
        xgm::PlaneGenerator plane;
        // Half sizes of 2 give a square 4 units on a side, which stays within the default bounds
        // of 4 units either way.
        plane.m_fHalfWidth = 2.0f;
        plane.m_fHalfHeight = 2.0f;
        plane.m_nColumns = 40;
        plane.m_nRows = 40;
        plane.Generate(*pSurface->GetMesh());
        m_pPlane = std::make_shared<MeshSO>();
        m_pPlane->SetSurface(pSurface);
        MainScene()->AddSceneObject(m_pPlane, true);
        m_pManager = MainContext()->GetToolManager();
        m_pManager->GetBrushSettingsManager()->SetBrushSize(0.2f);
        m_pManager->GetActionHistory()->PushInteractionGuard();
        Frame();
        m_pTool = std::dynamic_pointer_cast<StrokeSelectionTool>(
            m_pManager->ActivateTool(StrokeSelectionTool::TypeID, {m_pPlane}, nullptr, nullptr, false));
        // A fatal failure here leaves SetUp at once and the test body does not run, but TearDown
        // still does, so it has to cope with members that are still null.
        ASSERT_NE(m_pTool, nullptr);
        m_pUI = std::dynamic_pointer_cast<StrokeSelectionToolUI>(
            MainContext()->GetToolManagerInputHandler()->FindActiveToolUI(m_pTool));
        ASSERT_NE(m_pUI, nullptr);
        m_pRenderer = std::dynamic_pointer_cast<StrokeSelectionToolRenderer>(
            MainContext()->GetSceneRenderer()->FindToolRenderer(m_pTool));
        ASSERT_NE(m_pRenderer, nullptr);
        m_pManager->GetActionHistory()->PushInteractionGuard();
        m_pViewScene->SetCameraLookAt(Vector3f(0, 0, 5), Vector3f(0, 0, 0), Vector3f(0, 1, 0));
        Frame();
    }

    void TearDown() override
    {
        // The manager pointer is null when SetUp was skipped. Otherwise the tool is cancelled
        // while the view still exists, and the fixture's own references are dropped before the
        // base class tears down.
        if (m_pManager != nullptr && m_pManager->GetActiveTool() != nullptr) {
            m_pManager->CancelActiveTool();
        }
        m_pUI.reset();
        m_pRenderer.reset();
        m_pTool.reset();
        test::ViewTest::TearDown();
    }

    // Makes an event at a pixel with its pick ray already filled in and marked valid. The left
    // button counts as down unless told otherwise, so hover moves must pass false.
    MouseEvent At(float x, float y, bool bLeft = true, bool bRight = false) const
    {
        MouseEvent event(x, y);
        event.bLeft = bLeft;
        event.bRight = bRight;
        m_pViewScene->GetCamera()->GetPixelRay(x, y, event.vRayOrigin, event.vRayDirection, false);
        event.bRayValid = true;
        return event;
    }

    std::shared_ptr<MeshSO> m_pPlane;
    std::shared_ptr<ToolManager> m_pManager;
    std::shared_ptr<StrokeSelectionTool> m_pTool;
    std::shared_ptr<StrokeSelectionToolUI> m_pUI;
    std::shared_ptr<StrokeSelectionToolRenderer> m_pRenderer;
};

TEST_F(StrokeSelectionToolViewTest, ADragRecordsOneSamplePerEventAndReleaseTakesOverTheLastOnes)
{
    const float cy = Height * 0.5f;
    ASSERT_EQ(m_pUI->OnMouseDown(At(40, cy)).nCode, InteractionResult::Handled);
    EXPECT_EQ(m_pUI->GetStrokeState(), 1);
    EXPECT_TRUE(m_pTool->IsRecordingStroke());
    // Takes over the press sample the way a drawn frame would, so that the drag starts with
    // nothing waiting.
    m_pTool->PreRenderUpdate();
    // The steps from 45 to 120 make sixteen drag events. Those at 45 to 95 are each followed by an
    // update, while the five at 100 to 120 are still pending when the button comes up.
    for (int x = 45; x <= 120; x += 5) {
        EXPECT_EQ(m_pUI->OnMouseDrag(At(static_cast<float>(x), cy)).nCode, InteractionResult::Handled);
        if (x < 100) {
            m_pTool->PreRenderUpdate();  // a frame after each step, but not after the last few
        }
    }
    // Read after the last drag but before the release, so the check below shows that the release
    // itself adds exactly one history step.
    const uint32_t nSteps = m_pManager->GetActionHistory()->GetSize();
    EXPECT_EQ(m_pUI->OnMouseUp(At(120, cy)).nCode, InteractionResult::Handled);
    EXPECT_EQ(m_pUI->GetStrokeState(), 0);
    EXPECT_FALSE(m_pTool->IsRecordingStroke());
    // The release is at the same pixel as the last drag and adds no sample of its own: 1 + 16 =
    // 17.
    EXPECT_EQ(m_pTool->GetStrokeFrames().size(), 17u) << "the press and sixteen drag events";
    EXPECT_TRUE(m_pTool->GetPendingSamples().empty());
    EXPECT_EQ(m_pManager->GetActionHistory()->GetSize(), nSteps + 1);
    EXPECT_FALSE(m_pTool->IsStrokeClosed());
    EXPECT_TRUE(m_pTool->IsStrokeRegionValid());
    EXPECT_FALSE(m_pTool->HasSelection());
    Frame();

    // Undo passes through the stroke's step and changes nothing.
    m_pManager->GetActionHistory()->PushInteractionGuard();
    m_pManager->GetActionHistory()->Undo(false);
    EXPECT_EQ(m_pManager->GetActiveTool(), m_pTool);
    EXPECT_EQ(m_pTool->GetStrokeFrames().size(), 17u);
}

TEST_F(StrokeSelectionToolViewTest, PressesThatMissOrUseAnotherButtonStartNothing)
{
    const float cx = Width * 0.5f, cy = Height * 0.5f;
    // Sent while the camera still faces the plane, so only the button can be the reason for the
    // refusal.
    EXPECT_EQ(m_pUI->OnMouseDown(At(cx, cy, false, true)).nCode, InteractionResult::NotHandled);
    EXPECT_EQ(m_pUI->GetStrokeState(), 0);
    EXPECT_FALSE(m_pTool->IsRecordingStroke());
    // Far off the plane's corner, looking past it.
    m_pViewScene->SetCameraLookAt(Vector3f(0, 0, 5), Vector3f(30, 0, 0), Vector3f(0, 1, 0));
    // The centre ray now runs from (0, 0, 5) towards (30, 0, 0), far beyond the plane's edge at 2.
    // The move and the release after it must also go unhandled, because no stroke was begun.
    EXPECT_EQ(m_pUI->OnMouseDown(At(cx, cy)).nCode, InteractionResult::NotHandled);
    EXPECT_EQ(m_pUI->OnMouseMove(At(cx, cy, false)).nCode, InteractionResult::NotHandled);
    EXPECT_EQ(m_pUI->OnMouseUp(At(cx, cy)).nCode, InteractionResult::NotHandled);
    EXPECT_TRUE(m_pTool->GetStrokeFrames().empty());
}

TEST_F(StrokeSelectionToolViewTest, WheelBracketsAndDisplayModeKeys)
{
    const float fSize = m_pTool->GetSize();
    for (int k = 0; k < 4; ++k) {
        m_pUI->OnMouseWheel(SlideEvent(1.0f));
    }
    // Each wheel step multiplies the size by 1.1, so four steps give a factor of 1.4641; a size of
    // 0.2 would become about 0.2928.
    EXPECT_NEAR(m_pTool->GetSize(), fSize * 1.1f * 1.1f * 1.1f * 1.1f, 1e-6f);
    m_pUI->OnKeyEvent(KeyEvent(']'));
    m_pUI->OnKeyEvent(KeyEvent('['));
    // One step up and one step down must cancel out, leaving the size where the wheel put it.
    EXPECT_NEAR(m_pTool->GetSize(), fSize * 1.1f * 1.1f * 1.1f * 1.1f, 1e-6f);

    struct Step {
        int nFrom;
        int nKey;  // key code
        int nTo;
    };
    // Right cycles 0, 1, 2 and back to 0, and left runs the other way. Mode 3 is only ever a
    // starting point: right leaves it for 0 and left for 2. Each row sets its own start mode, so
    // no row depends on the one before.
    const Step steps[] = {{2, KeyEvent::RightArrow, 0}, {0, KeyEvent::RightArrow, 1}, {1, KeyEvent::RightArrow, 2},
                          {0, KeyEvent::LeftArrow, 2},  {2, KeyEvent::LeftArrow, 1},  {1, KeyEvent::LeftArrow, 0},
                          {3, KeyEvent::RightArrow, 0}, {3, KeyEvent::LeftArrow, 2}};
    for (const Step& s : steps) {
        m_pRenderer->SetDisplayMode(s.nFrom);
        EXPECT_EQ(m_pUI->OnKeyEvent(KeyEvent(s.nKey)).nCode, InteractionResult::Handled);
        EXPECT_EQ(m_pRenderer->GetDisplayMode(), s.nTo) << s.nFrom << " " << s.nKey;
    }

    const bool bPolyline = m_pRenderer->GetShowStrokePolyline();
    m_pUI->OnKeyEvent(KeyEvent('P'));
    EXPECT_NE(m_pRenderer->GetShowStrokePolyline(), bPolyline);
    m_pUI->OnKeyEvent(KeyEvent('='));
    EXPECT_TRUE(m_pTool->GetUseDiscRegion());
    EXPECT_EQ(m_pUI->OnKeyEvent(KeyEvent('x')).nCode, InteractionResult::NotHandled);

    // U: the report of a drawn stroke, then mode 2.
    m_pUI->OnKeyEvent(KeyEvent('='));
    const float cy = Height * 0.5f;
    m_pUI->OnMouseDown(At(50, cy));
    for (int x = 55; x <= 110; x += 5) {
        m_pUI->OnMouseDrag(At(static_cast<float>(x), cy));
    }
    m_pUI->OnMouseUp(At(110, cy));
    // Starts from a mode other than 2, so that finding 2 afterwards proves the key changed it.
    m_pRenderer->SetDisplayMode(0);
    // Opened after the stroke is finished, so the text it holds comes from the key press alone.
    xgm::DebugOutputCapture capture;
    EXPECT_EQ(m_pUI->OnKeyEvent(KeyEvent('U')).nCode, InteractionResult::Handled);
    EXPECT_EQ(m_pRenderer->GetDisplayMode(), 2);
    EXPECT_NE(capture.Text().find("Max geodesic error is "), std::string::npos);
}

TEST_F(StrokeSelectionToolViewTest, InTheGuideModeEveryFinishedStrokeIsSnapped)
{
    const float cy = Height * 0.5f;
    // Set directly, since the arrow keys never lead to this mode.
    m_pRenderer->SetDisplayMode(3);
    m_pUI->OnMouseDown(At(50, cy));
    for (int x = 55; x <= 110; x += 5) {
        m_pUI->OnMouseDrag(At(static_cast<float>(x), cy));
    }
    // Has to exist before the release, because that is when the stroke is snapped and the guide's
    // report is printed.
    xgm::DebugOutputCapture capture;
    m_pUI->OnMouseUp(At(110, cy));
    EXPECT_NE(capture.Text().find("Packed info: x"), std::string::npos) << "the guide was made";
    ASSERT_FALSE(m_pTool->GetSnappedFrames().empty());
    // The twelve recorded frames gave way to the snapped working stroke, one
    // frame every 0.025 units.
    EXPECT_GT(m_pTool->GetStrokeFrames().size(), 12u);
    EXPECT_EQ(m_pRenderer->GetDisplayMode(), 3);
    m_pRenderer->SetDisplayMode(2);
    // Taken after the first stroke has made its guide, so a second stroke that snapped would show
    // up as a changed version.
    const int nVersion = m_pTool->GetGuideImageVersion();
    m_pUI->OnMouseDown(At(50, cy + 10));
    m_pUI->OnMouseDrag(At(90, cy + 10));
    m_pUI->OnMouseUp(At(90, cy + 10));
    EXPECT_EQ(m_pTool->GetGuideImageVersion(), nVersion) << "outside the guide mode nothing is snapped";
}

TEST_F(StrokeSelectionToolViewTest, EveryDisplayModeLeavesTheOverrideShaderStackAsItWas)
{
    const float cy = Height * 0.5f;
    m_pUI->OnMouseDown(At(50, cy));
    for (int x = 55; x <= 110; x += 5) {
        m_pUI->OnMouseDrag(At(static_cast<float>(x), cy));
    }
    m_pUI->OnMouseUp(At(110, cy));
    m_pUI->OnMouseMove(At(80, cy, false));
    Renderer* pRenderer = m_pViewScene->GetRenderer();
    // Mode 3 comes last because entering it through the key snaps the stroke; the earlier modes
    // draw the stroke as it was recorded.
    for (int nMode : {0, 1, 2, 3}) {
        SCOPED_TRACE(nMode);
        if (nMode == 3) {
            // C snaps the stroke and shows the crease guide.
            EXPECT_EQ(m_pUI->OnKeyEvent(KeyEvent('C')).nCode, InteractionResult::Handled);
            EXPECT_EQ(m_pRenderer->GetDisplayMode(), 3);
            EXPECT_FALSE(m_pTool->GetSnappedFrames().empty());
            m_pUI->OnMouseMove(At(80, cy, false));
        } else {
            m_pRenderer->SetDisplayMode(nMode);
        }
        // Measured after the mode change, so only the overlay's own pushes and pops can make a
        // difference.
        const size_t nDepth = pRenderer->m_vOverrideShaderStack.size();
        // The overlay is drawn here outside the widget's own painting, so its GL context has to be
        // made current first.
        m_pView->GetGLWidget()->makeCurrent();
        m_pRenderer->RenderOverlay(pRenderer);
        EXPECT_EQ(pRenderer->m_vOverrideShaderStack.size(), nDepth);
        xgm::GLRecorder rec;
        {
            // Sends the GL calls of the second drawing to the recorder for this block only. The
            // recorder is new in each pass, so the counts below belong to a single mode.
            xgm::ScopedGLApi use(rec);
            m_pRenderer->RenderOverlay(pRenderer);
        }
        EXPECT_TRUE(rec.IsBalanced());
        EXPECT_EQ(rec.AttribDepth(), 0);
        EXPECT_GT(rec.CountVertices(GL_TRIANGLES), 0u) << "the footprint";
        EXPECT_EQ(rec.CountVertices(GL_POINTS), 1u) << "the cursor";
        EXPECT_GT(rec.CountVertices(GL_LINE_STRIP), 1u) << "the working stroke";
    }
    // The stamp texture: opaque green within 0.95 of the radius, clear outside.
    const std::vector<unsigned char> vTexels = StrokeSelectionToolRenderer::MakeStampTexturePixels();
    // Texels are four bytes each in rows of 512, so texel (256, 16) starts at byte (16 * 512 +
    // 256) * 4 = 33792. Index 1 is green and index 3 is alpha.
    auto texel = [&](int i, int j) { return &vTexels[(static_cast<size_t>(j) * 512 + i) * 4]; };
    EXPECT_EQ(int(texel(256, 256)[1]), 255);
    EXPECT_EQ(int(texel(256, 256)[3]), 255);
    // With the centre at 256 and a radius of 256, row 16 lies 240 texels out, or 0.9375 of the
    // radius, just inside the edge at 0.95. Row 10 lies 246 out, about 0.961, and is already
    // clear.
    EXPECT_EQ(int(texel(256, 16)[3]), 255);
    EXPECT_EQ(int(texel(256, 10)[3]), 0);
    EXPECT_EQ(int(texel(0, 0)[3]), 0);
}

}  // namespace
}  // namespace fc
