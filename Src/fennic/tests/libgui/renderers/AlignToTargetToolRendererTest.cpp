// The align-to-target renderer against the GL recorder and its UI: with the
// identity the object and its green ghost are drawn at one place, the ghost
// through the x-ray program whose depth-test setting, like the view's
// wireframe flag, is back after the frame; the two axis crosses coincide;
// the UI leaves presses and keys to the view and swallows double clicks.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "EditTools/AlignSOTool.h"
#include "EditTools/AlignToTargetTool.h"
#include "RecordingGLTest.h"
#include "SceneGraph/Camera.h"
#include "SceneTestUtil.h"
#include "StateRecordingRenderer.h"
#include "libgui/renderers/transform/AlignToTargetToolRenderer.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/toolui/transform/AlignToTargetToolUI.h"
#include "platform/DebugOutput.h"
#include "core/InputEvent.h"

namespace fc {
namespace {

using Wm4::Vector3f;
// Sixteen entries that the test compares one by one, so their storage order does not matter.
typedef std::array<double, 16> GLMatrix;

// One entry per mesh draw. It holds copies of the matrix and state, so what the renderer changes
// or restores later in the frame does not alter an entry.
struct ObjectDraw
{
    GLMatrix modelView;
    test::DrawState state;
};

/// A mesh renderer that records the model-view matrix and the renderer's state at each draw.
class RecordingMeshSORenderer : public MeshSORenderer
{
public:
    // Both pointers are borrowed and must outlive the renderer. In these tests they point at
    // members of the fixture, while the renderer is a local of the test body.
    RecordingMeshSORenderer(const std::shared_ptr<MeshSO>& pObject, const xgm::GLRecorder* pRec,
                            std::vector<ObjectDraw>* pLog)
        : MeshSORenderer(pObject), m_pRec(pRec), m_pLog(pLog)
    {
    }
    // Does not call the base, so the object's triangles never reach the GL recorder; the log alone
    // shows how often and in what state the object was drawn. The static_cast is unchecked: the
    // renderer passed in must be a StateRecordingRenderer, as the fixture's m_Renderer is.
    void Render(Renderer* pRenderer, const SORenderFlags*) override
    {
        m_pLog->push_back({m_pRec->CurrentMatrix(GL_MODELVIEW),
                           static_cast<test::StateRecordingRenderer*>(pRenderer)->Capture()});
    }

private:
    const xgm::GLRecorder* m_pRec;
    std::vector<ObjectDraw>* m_pLog;
};

// Fixture with a tool that has a target object and a selection but no tools context. The log is
// filled through RecordingMeshSORenderer and has to be emptied before each frame that is checked
// by index.
class AlignToTargetToolRendererTest : public test::RecordingGLTest
{
protected:
    void SetUp() override
    {
        // The base part comes first, since the tests draw against the recorder it prepares.
        test::RecordingGLTest::SetUp();
        // Without a tools context there is no projection target: the transform is the identity.
        m_pTool->SetTargetObject(m_pBox);
        // Even with triangles selected the tool still reports NoTarget, which the first test
        // checks after each frame.
        m_pTool->SetSelectedTriangles({0, 1, 2});
    }

    test::StateRecordingRenderer m_Renderer{std::make_shared<xgm::Camera>()};
    std::shared_ptr<MeshSO> m_pBox = test::MakeBoxObject(Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    std::shared_ptr<AlignToTargetTool> m_pTool = std::make_shared<AlignToTargetTool>();
    std::vector<ObjectDraw> m_vDraws;
};

// Renders one frame for each of the four combinations of depth test and wireframe. Each frame must
// log two draws, the object at index 0 and the ghost at index 1.
TEST_F(AlignToTargetToolRendererTest, WithTheIdentityObjectAndGreenGhostCoincideAndTheViewStateIsBack)
{
    auto pRenderer = std::make_shared<AlignToTargetToolRenderer>(
        m_pTool, std::make_shared<RecordingMeshSORenderer>(m_pBox, &m_Rec, &m_vDraws));
    // Both start values matter. The ghost draws with the depth test at 1 and wireframe off, so a
    // frame that failed to restore them would go unnoticed when starting from 1 and false;
    // starting from 0 or true shows it.
    for (const int nDepthTest : {0, 1}) {
        for (const bool bWireframe : {false, true}) {
            SCOPED_TRACE(testing::Message() << "depth test " << nDepthTest << ", wireframe " << bWireframe);
            m_vDraws.clear();
            m_Renderer.m_pXRay->SetIntParameter("xray_enable_depthtest", nDepthTest);
            m_Renderer.SetWireframeEnabled(bWireframe);
            pRenderer->Render(&m_Renderer);
            // An ASSERT because entries 0 and 1 are read below; going on with a shorter log would
            // read past its end.
            ASSERT_EQ(m_vDraws.size(), 2u);
            EXPECT_EQ(m_pTool->GetStatus(), AlignToTargetTool::NoTarget);
            // The object under the transform, with the view's own state.
            EXPECT_FALSE(m_vDraws[0].state.bXRayOnTop);
            EXPECT_EQ(m_vDraws[0].state.bWireframe, bWireframe);
            // The ghost: x-ray, depth tested, green, without wireframe.
            const test::DrawState& ghost = m_vDraws[1].state;
            EXPECT_TRUE(ghost.bXRayOnTop);
            // The colour override is on only for the ghost: 1 here, and 0 again in the check after
            // the frame.
            EXPECT_EQ(ghost.nOverrideEnable, 1);
            EXPECT_EQ(ghost.nDepthTest, 1);
            EXPECT_FALSE(ghost.bWireframe);
            for (int c = 0; c < 4; ++c) {
                EXPECT_FLOAT_EQ(ghost.overrideColor[c], AlignToTargetToolRenderer::GhostColor[c]);
            }
            // The loop above ties the colour to the renderer's constant; these lines pin the
            // constant itself. On the 0 to 255 scale it is 15, 134, 21, within a hundredth of a
            // step, with an alpha of 0.2.
            EXPECT_NEAR(ghost.overrideColor[0] * 255.0f, 15.0f, 0.01f);
            EXPECT_NEAR(ghost.overrideColor[1] * 255.0f, 134.0f, 0.01f);
            EXPECT_NEAR(ghost.overrideColor[2] * 255.0f, 21.0f, 0.01f);
            EXPECT_FLOAT_EQ(ghost.overrideColor[3], 0.2f);
            // Both at one place.
            for (int k = 0; k < 16; ++k) {
                EXPECT_NEAR(m_vDraws[0].modelView[k], m_vDraws[1].modelView[k], 1e-12) << k;
            }
            // What the frame changed is back.
            int nAfter = -1, nOverride = -1;
            // Both variables start at -1, a value none of the checks accepts, so a parameter that
            // could not be read fails the test instead of passing by chance.
            m_Renderer.m_pXRay->GetIntParameter("xray_enable_depthtest", nAfter);
            m_Renderer.m_pXRay->GetIntParameter("xray_override_enable", nOverride);
            EXPECT_EQ(nAfter, nDepthTest);
            EXPECT_EQ(nOverride, 0);
            EXPECT_EQ(m_Renderer.m_bDrawWireframe, bWireframe);
            EXPECT_EQ(m_Renderer.OverrideStackDepth(), 0u);
            EXPECT_TRUE(m_Rec.IsBalanced());
        }
    }
}

// The overlay draws two crosses of three axes with two ends each, 2 * 3 * 2 = 12 line vertices.
// Vertices 0 to 5 belong to one cross and 6 to 11 to the other.
TEST_F(AlignToTargetToolRendererTest, WithTheIdentityTheTwoAxisCrossesOverlap)
{
    auto pRenderer = std::make_shared<AlignToTargetToolRenderer>(m_pTool, nullptr);
    pRenderer->Render(&m_Renderer);  // no mesh renderer: nothing drawn, no crash
    // Empties the recorder so that the vertices counted below come from the overlay pass alone.
    m_Rec.Clear();
    pRenderer->RenderOverlay(&m_Renderer);
    const std::vector<xgm::GLRecorder::Vertex> v = m_Rec.VerticesOf(GL_LINES);
    ASSERT_EQ(v.size(), 12u);
    for (size_t k = 0; k < 6; ++k) {
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(v[k].pos[i], v[6 + k].pos[i], 1e-6f);
        }
    }
    const xgm::Frame3f frame = m_pBox->GetFrame();
    for (int a = 0; a < 3; ++a) {
        // Axis a takes vertices 2a and 2a + 1, and the odd one is the tip: for a = 2 that is
        // vertex 5. Each tip must lie 0.2 from the frame's origin along that axis.
        const Vector3f tip(v[2 * a + 1].pos[0], v[2 * a + 1].pos[1], v[2 * a + 1].pos[2]);
        EXPECT_LT((tip - (frame.GetOrigin() + frame.GetAxis(a) * 0.2f)).Length(), 1e-5f);
    }
    EXPECT_TRUE(m_Rec.IsBalanced());
    EXPECT_FALSE(pRenderer->CanReuseLastFrame());
}

// A tool of the wrong type gives no null pointer: CreateForTool reports it and still returns a
// renderer, whose passes must then run without emitting a vertex.
TEST_F(AlignToTargetToolRendererTest, ARendererForAnotherToolIsReported)
{
    // Has to exist before CreateForTool runs, or the message would not be in the captured text.
    xgm::DebugOutputCapture debug;
    AlignToTargetToolRenderer prototype;
    const auto pMade = prototype.CreateForTool(std::make_shared<AlignSOTool>(), nullptr);
    EXPECT_NE(debug.Text().find("pTool"), std::string::npos);
    ASSERT_NE(pMade, nullptr);
    pMade->Render(&m_Renderer);
    pMade->RenderOverlay(&m_Renderer);
    EXPECT_EQ(m_Rec.CountVertices(), 0u);
}

TEST(AlignToTargetToolUITest, PressesAndKeysGoToTheViewAndDoubleClicksDoNothing)
{
    auto pTool = std::make_shared<AlignToTargetTool>();
    AlignToTargetToolUI prototype;
    // Clone returns a base pointer; the cast checks that the copy has the prototype's own type.
    const auto pUI = std::dynamic_pointer_cast<AlignToTargetToolUI>(prototype.Clone());
    ASSERT_NE(pUI, nullptr);
    pUI->BindToTool(pTool, nullptr);
    EXPECT_EQ(pUI->GetAlignToTargetTool(), pTool);
    MouseEvent event(10.0f, 20.0f);
    event.bLeft = true;
    EXPECT_EQ(pUI->OnMouseDown(event).nCode, InteractionResult::NotHandled);
    EXPECT_EQ(pUI->OnMouseDrag(event).nCode, InteractionResult::NotHandled);
    // The release is the exception among the plain mouse events: it is Handled although the press
    // and the drag before it were not.
    EXPECT_EQ(pUI->OnMouseUp(event).nCode, InteractionResult::Handled);
    EXPECT_EQ(pUI->OnMouseMove(event).nCode, InteractionResult::NotHandled);
    // The UI asks for double clicks and then reports the release of one as Handled.
    EXPECT_TRUE(pUI->WantsDoubleClick());
    EXPECT_EQ(pUI->OnMouseDoubleClickUp(event).nCode, InteractionResult::Handled);
    KeyEvent key;
    key.cCharacter = 'D';
    EXPECT_EQ(pUI->OnKeyEvent(key).nCode, InteractionResult::NotHandled);
    pUI->Shutdown();

    // Started only for the second half, so nothing printed while the matching tool was bound can
    // satisfy the search for "m_pTool".
    xgm::DebugOutputCapture debug;
    AlignToTargetToolUI other;
    other.BindToTool(std::make_shared<AlignSOTool>(), nullptr);
    EXPECT_NE(debug.Text().find("m_pTool"), std::string::npos);
}

}  // namespace
}  // namespace fc
