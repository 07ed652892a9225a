// The volume brush's tool UI and renderer on a sphere in a shown view: the
// lazy pointer, the right-drag strength, the wheel and keys, the colour pick,
// the attract toggle, the symmetry-plane gizmo, the cursor and grid drawn
// into the GL recorder, and the 3D pass leaving the renderer as it found it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "BrushTools/BrushSettingsManager.h"
#include "BrushTools/VolumeBrushTool.h"
#include "Brushes/StandardBrushOps3D.h"
#include "Core/ActionHistory.h"
#include "Core/ToolManager.h"
#include "Core/ToolTypeIds.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "StrokeBandTestUtil.h"
#include "ViewTestFixture.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "libgui/widgets/TransformManipWidget.h"
#include "libgui/widgets/WidgetSet.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "platform/GLRecorder.h"
#include "core/InputEvent.h"
#include "sg/Renderer.h"
#include "libgui/renderers/brushes/VolumeBrushToolRenderer.h"
#include "libgui/toolui/brushes/VolumeBrushToolUI.h"

namespace fc {
namespace {

using Wm4::Vector3f;

// Puts a unit sphere, red where x is positive and blue elsewhere, in a shown view, activates the
// volume brush on it and looks up the tool's UI and renderer. The tests call the UI handlers
// directly with events from At(), and call PreRenderUpdate() themselves where they need the tool's
// per-frame step without drawing. The brush starts at size 0.3 with symmetry, lazyness and plane
// editing off, so a test sets just what it varies.
class VolumeBrushToolUITest : public test::ViewTest
{
protected:
    // The order matters: scene and shared settings first, then the activation, then the lookups of
    // UI and renderer, which take the active tool as their key. A failed ASSERT leaves SetUp() and
    // googletest then skips the test body, so the tests use these pointers unchecked.
    void SetUp() override
    {
        test::ViewTest::SetUp();
        // The base may skip the test. Nothing is created then, but TearDown() still runs and has
        // to cope with null members.
        if (IsSkipped()) {
            return;
        }
        MainScene()->SetDefaultBounds(Wm4::AxisAlignedBox3f(-4, 4, -4, 4, -4, 4));
        // From z = 5 towards the origin with y up, the view's centre looks at (0, 0, 1) on the
        // sphere and world x grows to the right. Pixel (CX(), CY()) is therefore a sure hit.
        m_pViewScene->SetCameraLookAt(Vector3f(0, 0, 5), Vector3f(0, 0, 0), Vector3f(0, 1, 0));
        auto* pMesh = new xgm::VFTriangleMesh();
        xgm::SphereGenerator sphere;
        sphere.m_fRadius = 1.0f;
        sphere.m_nStacks = 24;
        sphere.m_nSlices = 32;
        sphere.Generate(*pMesh);
        for (unsigned vID = 0; vID < pMesh->GetMaxVertexID(); ++vID) {
            Vector3f p;
            pMesh->GetVertex(vID, p);
            // Red on the right half, blue on the left.
            pMesh->SetVertexColor(vID, p.X() > 0.0f ? Wm4::Vector4f(1, 0, 0, 1) : Wm4::Vector4f(0, 0, 1, 1));
        }
        m_pSphere = std::make_shared<MeshSO>();
        m_pSphere->SetSurface(std::make_shared<xgm::GSurface>(pMesh, nullptr, true));
        MainScene()->AddSceneObject(m_pSphere, true);
        m_pManager = MainContext()->GetToolManager();
        m_pManager->GetActionHistory()->PushInteractionGuard();
        m_pShared = m_pManager->GetBrushSettingsManager();
        m_pShared->SetBrushSize(0.3f);
        m_pShared->SetSymmetric(false);
        m_pShared->SetLazyness(0.0f);
        m_pShared->SetEditingSymmetryPlane(false);
        m_pShared->SetSymmetryOrigin(Vector3f(0, 0, 0));
        m_pShared->SetSymmetryRotation(Wm4::Matrix3f::IDENTITY);
        Frame();
        m_pTool = std::dynamic_pointer_cast<VolumeBrushTool>(
            m_pManager->ActivateTool(ToolTypeId::VolumeBrush, {m_pSphere}, nullptr, nullptr, false));
        ASSERT_NE(m_pTool, nullptr);
        m_pTool->SetPrimaryBrush(std::make_shared<xgm::DrawOp3D>());
        // With refinement off a stroke moves the vertices that are there, so the tests can compare
        // SlotPositions() from before and after it.
        m_pTool->SetEnableRefinement(false);
        // The cast gives null both when no UI is found and when the UI is of another type, so the
        // one assertion below covers the two cases.
        m_pUI = std::dynamic_pointer_cast<VolumeBrushToolUI>(
            MainContext()->GetToolManagerInputHandler()->FindActiveToolUI(m_pTool));
        ASSERT_NE(m_pUI, nullptr);
        m_pRenderer = std::dynamic_pointer_cast<VolumeBrushToolRenderer>(
            MainContext()->GetSceneRenderer()->FindToolRenderer(m_pTool));
        ASSERT_NE(m_pRenderer, nullptr);
    }

    void TearDown() override
    {
        // The pointers are null when SetUp() returned early. The editing flag belongs to the
        // shared settings and not to the tool, so it is cleared here instead of being left to the
        // cancel.
        if (m_pShared != nullptr) {
            m_pShared->SetEditingSymmetryPlane(false);
        }
        if (m_pManager != nullptr) {
            m_pManager->CancelActiveTool();
        }
        // These references go before the base takes the view down. As members they would otherwise
        // keep the UI, the renderer and the tool alive until the fixture itself is destroyed.
        m_pUI.reset();
        m_pRenderer.reset();
        m_pTool.reset();
        test::ViewTest::TearDown();
    }

    // Makes a pointer event whose position and ray belong to the same pixel. For another button
    // pass bLeft as false and set that button's flag on the result, as the right-drag test does.
    MouseEvent At(float x, float y, bool bLeft = true) const
    {
        MouseEvent event(x, y);
        event.bLeft = bLeft;
        m_pViewScene->GetCamera()->GetPixelRay(x, y, event.vRayOrigin, event.vRayDirection, false);
        event.bRayValid = true;
        return event;
    }

    float CX() const { return Width * 0.5f; }
    float CY() const { return Height * 0.5f; }

    // Turns a world x into a pixel column in the row CY(), so a test can state a stroke in world
    // units and still drive the pointer in pixels.
    float ColumnOver(float x) const
    {
        return test::ColumnOverEquator(*m_pViewScene->GetCamera(), x, CY(), static_cast<float>(Width));
    }

    // Starts the brush again on a dense sphere put in place of the fixture's.
    void StartOnDenseSphere()
    {
        // The running tool is ended first, while its sphere is still referenced, and the members
        // are pointed at the new objects afterwards.
        m_pManager->CancelActiveTool();
        m_pSphere = std::make_shared<MeshSO>();
        m_pSphere->SetSurface(std::make_shared<xgm::GSurface>(test::MakeDenseSphere(), nullptr, true));
        MainScene()->AddSceneObject(m_pSphere, true);
        m_pTool = std::dynamic_pointer_cast<VolumeBrushTool>(
            m_pManager->ActivateTool(ToolTypeId::VolumeBrush, {m_pSphere}, nullptr, nullptr, false));
        ASSERT_NE(m_pTool, nullptr);
        m_pTool->SetPrimaryBrush(std::make_shared<xgm::DrawOp3D>());
        m_pTool->SetEnableRefinement(false);
        // The UI belongs to one tool instance, so it has to be looked up again for the new one.
        m_pUI = std::dynamic_pointer_cast<VolumeBrushToolUI>(
            MainContext()->GetToolManagerInputHandler()->FindActiveToolUI(m_pTool));
        ASSERT_NE(m_pUI, nullptr);
    }

    std::shared_ptr<MeshSO> m_pSphere;
    std::shared_ptr<ToolManager> m_pManager;
    std::shared_ptr<BrushSettingsManager> m_pShared;
    std::shared_ptr<VolumeBrushTool> m_pTool;
    std::shared_ptr<VolumeBrushToolUI> m_pUI;
    std::shared_ptr<VolumeBrushToolRenderer> m_pRenderer;
};

// Each case presses at CX() and drags 20 pixels, so the previous sample is known and the smoothed
// position can be predicted as a weighted mean of the two columns.
TEST_F(VolumeBrushToolUITest, LazynessPullsEachSampleTowardsThePreviousOne)
{
    struct Case
    {
        float fLazyness;
        float fWeight;  // on the previous sample
    };
    // The weights fit the square root of the lazyness held to 0 to 0.9: 0.5 gives sqrt(0.5) =
    // 0.7071, both 1 and 3 give sqrt(0.9) = 0.9487, and -1 gives 0.
    const Case cases[] = {{0.0f, 0.0f}, {-1.0f, 0.0f}, {0.5f, 0.70710678f}, {1.0f, 0.9486833f}, {3.0f, 0.9486833f}};
    for (const Case& c : cases) {
        m_pTool->SetLazyness(c.fLazyness);
        ASSERT_EQ(m_pUI->OnMouseDown(At(CX(), CY())).nCode, InteractionResult::Capture);
        m_pUI->OnMouseDrag(At(CX() + 20.0f, CY()));
        // With lazyness 0.5 the 20 pixel step shrinks to 20 * (1 - 0.7071) = 5.86 pixels; with 1
        // it is about 1.03 pixels.
        const float fExpected = (1.0f - c.fWeight) * (CX() + 20.0f) + c.fWeight * CX();
        EXPECT_NEAR(m_pUI->GetLastPosition().X(), fExpected, 1e-3f) << "lazyness " << c.fLazyness;
        m_pTool->PreRenderUpdate();
        m_pUI->OnMouseUp(At(CX() + 20.0f, CY()));
    }
    // A press beside the sphere is left to the view.
    EXPECT_EQ(m_pUI->OnMouseDown(At(2.0f, 2.0f)).nCode, InteractionResult::NotHandled);
    // At pixel (2, 2) the ray misses the sphere, and the press must not leave a stroke open
    // either.
    EXPECT_FALSE(m_pTool->IsStrokeActive());
}

// Checks the amounts behind each gesture. Strength changes are additive and held to at most 1,
// while size changes are factors, compared exactly so that a different order or form of the
// arithmetic shows up.
TEST_F(VolumeBrushToolUITest, RightDragsWheelAndKeysChangeStrengthAndSize)
{
    m_pTool->SetStrength(0.5f);
    MouseEvent press = At(CX(), CY(), false);
    press.bRight = true;
    ASSERT_EQ(m_pUI->OnMouseDown(press).nCode, InteractionResult::Capture);
    MouseEvent drag = press;
    drag.vPrevPosition = press.vPosition;
    drag.vPosition = press.vPosition + Wm4::Vector2f(100.0f, 0.0f);
    m_pUI->OnMouseDrag(drag);
    // The change is 0.002 per pixel: 0.5 + 100 * 0.002 = 0.7. Dragging down takes the same amount
    // off again.
    EXPECT_NEAR(m_pTool->GetStrength(), 0.7f, 1e-5f) << "100 px right";
    // The previous position moves along as in a real drag. Left at the press, it would bring the
    // first 100 pixels to the right into the second step, and the two directions would cancel.
    drag.vPrevPosition = drag.vPosition;
    drag.vPosition = drag.vPosition + Wm4::Vector2f(0.0f, 100.0f);
    m_pUI->OnMouseDrag(drag);
    EXPECT_NEAR(m_pTool->GetStrength(), 0.5f, 1e-5f) << "100 px down";
    EXPECT_EQ(m_pUI->OnMouseUp(drag).nCode, InteractionResult::Handled);
    EXPECT_FALSE(m_pTool->IsButtonDown());

    SlideEvent up(1.0f), down(-1.0f);
    const float fSize = m_pTool->GetSize();
    m_pUI->OnMouseWheel(up);
    EXPECT_EQ(m_pTool->GetSize(), fSize * 1.1f);
    const float fBigger = m_pTool->GetSize();
    m_pUI->OnMouseWheel(down);
    EXPECT_EQ(m_pTool->GetSize(), fBigger * 0.9090909f) << "the constant, not a division";
    // A wheel step with Ctrl is 0.02, so 0.99 would reach 1.01 and is held at 1. The step down
    // then starts from 1 and gives 0.98, which shows that the excess was not kept.
    m_pTool->SetStrength(0.99f);
    up.bCtrl = true;
    m_pUI->OnMouseWheel(up);
    EXPECT_FLOAT_EQ(m_pTool->GetStrength(), 1.0f);
    down.bCtrl = true;
    m_pUI->OnMouseWheel(down);
    EXPECT_FLOAT_EQ(m_pTool->GetStrength(), 0.98f);

    const float fBefore = m_pTool->GetSize();
    EXPECT_EQ(m_pUI->OnKeyEvent(KeyEvent(']')).nCode, InteractionResult::Handled);
    EXPECT_EQ(m_pTool->GetSize(), fBefore * 1.1f);
    m_pUI->OnKeyEvent(KeyEvent('['));
    // The bracket key divides by 1.1, unlike the wheel, which multiplies by a rounded constant.
    // The expected value repeats both operations in order, because the result need not equal
    // fBefore to the last bit.
    EXPECT_EQ(m_pTool->GetSize(), fBefore * 1.1f / 1.1f);
}

// Covers three kinds of key: toggles that flip a boolean parameter, the colour pick that acts but
// reports NotHandled, and the attraction switch that remembers a value between presses.
TEST_F(VolumeBrushToolUITest, KeysToggleOptionsPickTheColourAndSwitchAttraction)
{
    struct KeyCase
    {
        char c;
        const char* pParameter;  // null: not handled
    };
    // Most of the letters work in both cases, but symmetry answers to the upper case S alone. A
    // pair such as R and r flips its option twice and leaves it as it was; symmetry stays flipped
    // after the loop.
    const KeyCase cases[] = {{'R', IMeshRefinement::kEnableRefinement},
                             {'r', IMeshRefinement::kEnableRefinement},
                             {'S', IVolBrush::kSymmetric},
                             {'B', IBrushFilterProp::kHoldBoundary},
                             {'b', IBrushFilterProp::kHoldBoundary},
                             {'G', IBrushFilterProp::kPreserveGroups},
                             {'g', IBrushFilterProp::kPreserveGroups},
                             {'E', IBrushFilterProp::kRestrictToGroup},
                             {'e', IBrushFilterProp::kRestrictToGroup},
                             {'s', nullptr},
                             {'x', nullptr}};
    ToolParameterSet* pSet = m_pTool->GetParameterSet();
    for (const KeyCase& c : cases) {
        bool bBefore = false, bAfter = false;
        if (c.pParameter != nullptr) {
            pSet->GetBooleanValue(c.pParameter, bBefore);
        }
        // Read before the key so that the lower case s can be shown to leave symmetry alone as
        // well as to go unhandled.
        const bool bSymmetric = m_pTool->GetSymmetry();
        const InteractionResult result = m_pUI->OnKeyEvent(KeyEvent(c.c));
        if (c.pParameter == nullptr) {
            EXPECT_EQ(result.nCode, InteractionResult::NotHandled) << c.c;
            EXPECT_EQ(m_pTool->GetSymmetry(), bSymmetric) << c.c;
            continue;
        }
        EXPECT_EQ(result.nCode, InteractionResult::Handled) << c.c;
        pSet->GetBooleanValue(c.pParameter, bAfter);
        EXPECT_NE(bAfter, bBefore) << c.c;
    }

    // P picks the colour under the brush and still goes on.
    for (float dx : {15.0f, -15.0f}) {
        const MouseEvent at = At(CX() + dx, CY());
        // The key event carries no position, so the move has to come first to place the brush
        // where the colour is picked.
        m_pUI->OnMouseMove(at);
        EXPECT_EQ(m_pUI->OnKeyEvent(KeyEvent(dx > 0.0f ? 'P' : 'p')).nCode, InteractionResult::NotHandled);
        // The side of the sphere the ray meets first (x of the near hit).
        const float fHitX = at.vRayOrigin.X() + at.vRayDirection.X() * (at.vRayOrigin.Z() - 1.0f) /
                                                    -at.vRayDirection.Z();
        // fHitX is where the ray crosses the plane z = 1, near the front of the sphere. Its sign
        // alone is used: positive expects red (1, 0, 0), otherwise blue (0, 0, 1).
        const Wm4::Vector4f vColor = m_pTool->GetBrushColor();
        EXPECT_NEAR(vColor[0], fHitX > 0.0f ? 1.0f : 0.0f, 1e-4f) << dx;
        EXPECT_NEAR(vColor[2], fHitX > 0.0f ? 0.0f : 1.0f, 1e-4f) << dx;
    }

    // Attraction 0.5 at activation: A restores 0.5 and forgets it, A turns it
    // off remembering 0.5, A brings it back.
    m_pTool->SetAttractStrength(0.5f);
    m_pUI->RestoreSettings();
    // The first press looks as if it did nothing, since it restores 0.5 over 0.5. The switching
    // off is seen at the second press and the return at the third.
    const float expected[] = {0.5f, 0.0f, 0.5f};
    for (float f : expected) {
        EXPECT_EQ(m_pUI->OnKeyEvent(KeyEvent('A')).nCode, InteractionResult::Handled);
        EXPECT_FLOAT_EQ(m_pTool->GetAttractStrength(), f);
    }
}

// The shared flag asks for the gizmo, but the widget is made and dropped by the 3D pass. After
// each change of the flag a Frame() is therefore needed before GetPlaneWidget() can be checked.
TEST_F(VolumeBrushToolUITest, WhileThePlaneIsEditedTheGizmoTakesInputAndUpperCaseAEndsTheEditing)
{
    m_pShared->SetEditingSymmetryPlane(true);
    Frame();
    ASSERT_NE(m_pUI->GetPlaneWidget(), nullptr) << "the 3D pass shows the gizmo";
    EXPECT_TRUE(m_pUI->GetWidgetSet()->HasWidget(m_pUI->GetPlaneWidget()));
    m_pUI->OnMouseDown(At(CX(), CY()));
    EXPECT_FALSE(m_pTool->IsStrokeActive()) << "no stroke while editing";
    const float fSize = m_pTool->GetSize();
    m_pUI->OnMouseWheel(SlideEvent(1.0f));
    // An exact comparison, as the wheel must not touch the size at all here.
    EXPECT_EQ(m_pTool->GetSize(), fSize);
    m_pUI->OnKeyEvent(KeyEvent('A'));
    EXPECT_FALSE(m_pShared->IsEditingSymmetryPlane());
    Frame();
    EXPECT_EQ(m_pUI->GetPlaneWidget(), nullptr) << "the next 3D pass drops the gizmo";
}

TEST_F(VolumeBrushToolUITest, TheOverlayDrawsOneCursorSphereAndTheGridWhileEditing)
{
    struct Case
    {
        bool bSymmetric;
        bool bStroking;
        bool bEditing;
    };
    // Stroking and editing are not combined, because a press starts no stroke while the plane is
    // edited.
    const Case cases[] = {{false, false, false}, {true, false, false}, {false, true, false}, {true, true, false},
                         {true, false, true}};
    for (const Case& c : cases) {
        m_pTool->SetSymmetry(c.bSymmetric);
        m_pShared->SetEditingSymmetryPlane(c.bEditing);
        m_pUI->OnMouseMove(At(CX() + 10.0f, CY()));
        if (c.bStroking) {
            m_pUI->OnMouseDown(At(CX() + 10.0f, CY()));
        }
        // The indicator is read after the update, so the positions compared below are the ones the
        // overlay is about to draw.
        m_pTool->PreRenderUpdate();
        std::vector<Vector3f> vPositions, vSecond, vHits;
        m_pTool->GetBrushIndicator(vPositions, vSecond, vHits);

        xgm::GLRecorder rec;
        {
            // GL calls go to the recorder just inside this block. The scope ends before the checks
            // and before the next case sends input.
            xgm::ScopedGLApi use(rec);
            m_pRenderer->RenderOverlay(m_pViewScene->GetRenderer());
        }
        EXPECT_TRUE(rec.IsBalanced());
        EXPECT_EQ(rec.AttribDepth(), 0);
        const auto translations = rec.CallsNamed("Translatef");
        // There is one translation even with symmetry on, and it is the first indicator position.
        // The mirrored brush shows up in the point count alone.
        ASSERT_EQ(translations.size(), 1u) << "one sphere, also when symmetric";
        EXPECT_NEAR(translations[0].vArgs[0], vPositions[0].X(), 1e-6);
        EXPECT_NEAR(translations[0].vArgs[1], vPositions[0].Y(), 1e-6);
        const auto colours = rec.CallsNamed("Color4f");
        ASSERT_FALSE(colours.empty());
        // The last colour set is the sphere's. Its alpha drops from 0.2 while hovering to 0.1
        // during a stroke.
        EXPECT_NEAR(colours.back().vArgs[3], c.bStroking ? 0.1 : 0.2, 1e-6);
        const auto scales = rec.CallsNamed("Scalef");
        ASSERT_EQ(scales.size(), 1u);
        EXPECT_NEAR(scales[0].vArgs[0], m_pTool->GetSize(), 1e-6);
        // Red at the brush positions; the hit points lie on them here.
        EXPECT_EQ(rec.CountVertices(GL_POINTS), c.bSymmetric ? 2u : 1u);
        EXPECT_EQ(rec.CountPrimitives(GL_LINES), c.bEditing ? 62u : 0u);
        if (c.bStroking) {
            // Ends the stroke so that the next case starts without one.
            m_pUI->OnMouseUp(At(CX() + 10.0f, CY()));
        }
    }
}

// The pass runs in the middle of a stroke with a changed region waiting, once as a normal draw and
// once into the frame cache. Flags and shader stack must come out as they went in.
TEST_F(VolumeBrushToolUITest, TheThreePassLeavesTheRendererAsItFoundIt)
{
    Renderer* pRenderer = m_pViewScene->GetRenderer();
    m_pTool->SetSymmetry(true);
    // A stroke leaves a changed screen region for the partial redraw.
    m_pUI->OnMouseMove(At(CX(), CY()));
    m_pUI->OnMouseDown(At(CX(), CY()));
    m_pTool->PreRenderUpdate();
    m_pUI->OnMouseDrag(At(CX() + 5.0f, CY()));
    m_pTool->PreRenderUpdate();
    ASSERT_TRUE(m_pTool->HasChangedRegion());
    for (bool bCache : {false, true}) {
        // Two flags start on and one off, so a pass that forces a flag the other way and does not
        // put it back is caught.
        pRenderer->SetShowBoundaryEdges(true);
        pRenderer->SetShowNonManifoldEdges(true);
        pRenderer->SetDrawSymmetryPlane(false);
        pRenderer->m_bRenderingToFrameCache = bCache;
        // Comparing the depth of the stack shows that each shader override pushed by the pass was
        // popped again.
        const size_t nOverrides = pRenderer->m_vOverrideShaderStack.size();
        // This test draws with the real GL and not the recorder, so the view's context has to be
        // current.
        m_pView->GetGLWidget()->makeCurrent();
        m_pRenderer->Render(pRenderer);
        EXPECT_TRUE(pRenderer->GetShowBoundaryEdges());
        EXPECT_TRUE(pRenderer->GetShowNonManifoldEdges());
        EXPECT_FALSE(pRenderer->m_bDrawSymmetryPlane);
        EXPECT_EQ(pRenderer->m_vOverrideShaderStack.size(), nOverrides);
        // Put back by hand, since the test set it directly and later draws of this view would
        // otherwise count as cache draws.
        pRenderer->m_bRenderingToFrameCache = false;
    }
    m_pUI->OnMouseUp(At(CX(), CY()));
}

TEST_F(VolumeBrushToolUITest, ASlowStraightDragRaisesAnEvenBandWithNoBlobAtItsEnds)
{
    // As a hand drags: the button rests a moment after the press and before
    // the release, the view's repeat ticks (flow on) come between the
    // pointer samples, and a frame is drawn for every second sample.
    StartOnDenseSphere();
    // These go on the tool that StartOnDenseSphere() has just made; set before that call they
    // would be lost with the old tool.
    m_pTool->SetFlow(true);
    m_pTool->SetSize(0.2f);
    m_pTool->SetStrength(0.2f);
    const float xStart = -0.45f;
    const float xEnd = 0.45f;
    const float fStart = ColumnOver(xStart);
    const float fEnd = ColumnOver(xEnd);
    // Taken from the new sphere before the press, as the press already stamps.
    const std::vector<Vector3f> vBefore = test::SlotPositions(*m_pSphere->GetSurface()->GetMesh());

    ASSERT_EQ(m_pUI->OnMouseDown(At(fStart, CY())).nCode, InteractionResult::Capture);
    m_pTool->PreRenderUpdate();
    for (int k = 0; k < 6; ++k) {
        m_pUI->OnMouseHeld(At(fStart, CY()));
        m_pTool->PreRenderUpdate();
    }
    const int nSamples = 90;
    for (int k = 1; k <= nSamples; ++k) {
        // k starts at 1 because the press has sampled the start, and k = 90 lands on fEnd. The
        // stroke spans 0.9 in x, so a sample advances about 0.01, a small part of the brush size
        // 0.2.
        const float x = fStart + (fEnd - fStart) * static_cast<float>(k) / static_cast<float>(nSamples);
        m_pUI->OnMouseDrag(At(x, CY()));
        m_pUI->OnMouseHeld(At(x, CY()));
        if (k % 2 == 0) {
            m_pTool->PreRenderUpdate();
        }
    }
    for (int k = 0; k < 6; ++k) {
        m_pUI->OnMouseHeld(At(fEnd, CY()));
        m_pTool->PreRenderUpdate();
    }
    // The release comes at the place of the last sample, so it adds no further movement to the
    // band.
    m_pUI->OnMouseUp(At(fEnd, CY()));
    ASSERT_FALSE(m_pTool->IsStrokeActive());

    const std::vector<float> vHeights = test::StrokeBandHeights(
        vBefore, test::SlotPositions(*m_pSphere->GetSurface()->GetMesh()), xStart, xEnd, 18, 0.02f);
    test::ExpectEvenBand(vHeights, xStart, xEnd, 0.2f, 0.15f);
}

TEST_F(VolumeBrushToolUITest, TheHeldButtonStampsWhereThePointerRests)
{
    // Flow: once the pointer has rested for a while, every frame stamps again
    // where it rests.
    m_pTool->SetFlow(true);
    const std::vector<Vector3f> vBefore = test::SlotPositions(*m_pSphere->GetSurface()->GetMesh());
    ASSERT_EQ(m_pUI->OnMouseDown(At(CX(), CY())).nCode, InteractionResult::Capture);
    m_pTool->PreRenderUpdate();
    const int nPress = m_pTool->GetAppliedStampCount();
    // The press alone gives one stamp, which is the base for the count after the rest.
    EXPECT_EQ(nPress, 1);
    // The pointer does not move, so further stamps can come only from the held ticks.
    for (int k = 0; k < 30; ++k) {
        m_pUI->OnMouseHeld(At(CX(), CY()));
        m_pTool->PreRenderUpdate();
    }
    // More than 11 stamps are asked for after 30 held frames, not 31, because stamping starts
    // again only once the pointer has rested for a while.
    EXPECT_GT(m_pTool->GetAppliedStampCount(), nPress + 10) << "the resting button builds up";
    m_pUI->OnMouseUp(At(CX(), CY()));
    EXPECT_NE(test::SlotPositions(*m_pSphere->GetSurface()->GetMesh()), vBefore);
}

}  // namespace
}  // namespace fc
