// The align tool renderer against the GL recorder: the ghosts drawn with the
// x-ray shader, the aligned preview drawn later in the same frame under the
// alignment current at that moment, the frames' axis crosses and the target
// grid, and the scribble stroke on top in the side's colour.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "Core/ActionHistory.h"
#include "Core/ToolManager.h"
#include "Core/ToolRegistry.h"
#include "EditTools/AlignSOTool.h"
#include "RecordingGLTest.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/Scene.h"
#include "SceneTestUtil.h"
#include "StateRecordingRenderer.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/renderers/transform/AlignSOToolRenderer.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/toolui/transform/AlignSOToolUI.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "core/InputEvent.h"

namespace fc {
namespace {

using Wm4::Vector3f;
// Sixteen values in OpenGL's column-major order: elements 12 to 14 hold the translation, which is
// how Apply reads them.
typedef std::array<double, 16> GLMatrix;

// One logged draw. Entries are appended in the order the draws happen, and the tests rely on that
// order to tell the ghost pass from the deferred preview.
struct ObjectDraw
{
    GLMatrix modelView;
    bool bXRay;
    bool bNoCulling;
};

/// A mesh renderer that records the model-view matrix, the shader and the flags of each draw.
class RecordingMeshSORenderer : public MeshSORenderer
{
public:
    // Both raw pointers are borrowed and must outlive the renderer; the fixture passes the
    // addresses of its own members, while the renderers are locals of each test.
    RecordingMeshSORenderer(const std::shared_ptr<MeshSO>& pObject, const xgm::GLRecorder* pRec,
                            std::vector<ObjectDraw>* pLog)
        : MeshSORenderer(pObject), m_pRec(pRec), m_pLog(pLog)
    {
    }
    // Logs the draw instead of passing it to the base class, so no mesh geometry reaches the GL
    // recorder from here. The cast is unchecked: pRenderer has to be a StateRecordingRenderer.
    // Null flags are logged as culling left on.
    void Render(Renderer* pRenderer, const SORenderFlags* pFlags) override
    {
        auto* pState = static_cast<test::StateRecordingRenderer*>(pRenderer);
        m_pLog->push_back({m_pRec->CurrentMatrix(GL_MODELVIEW), pState->Capture().bXRayOnTop,
                           pFlags != nullptr && pFlags->DrawOptions.bNoFrustumCulling});
    }

private:
    const xgm::GLRecorder* m_pRec;
    std::vector<ObjectDraw>* m_pLog;
};

// Applies the affine part of a column-major matrix: row r is m[r], m[4 + r], m[8 + r] plus the
// translation m[12 + r]. The bottom row is ignored, so a projection matrix would give wrong
// points.
Vector3f Apply(const GLMatrix& m, const Vector3f& p)
{
    Vector3f q;
    for (int r = 0; r < 3; ++r) {
        q[r] = static_cast<float>(m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r]);
    }
    return q;
}

void ExpectNear(const Vector3f& a, const Vector3f& b, float fTol = 1e-4f)
{
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(a[i], b[i], fTol) << "component " << i;
    }
}

class AlignSOToolRendererTest : public test::RecordingGLTest
{
protected:
    // The tool gets its box before it is activated, so every test of this fixture starts with an
    // active tool working on that one object.
    void SetUp() override
    {
        test::RecordingGLTest::SetUp();
        m_pTool->SetObjects({m_pBox});
        m_pTool->Activate();
    }

    // Without objects the tool still holds the box, but the renderer has no mesh renderer to call,
    // so m_vDraws stays empty and only the tool's own lines can be recorded.
    std::shared_ptr<AlignSOToolRenderer> MakeRenderer(bool bWithObjects)
    {
        std::vector<std::shared_ptr<MeshSORenderer>> v;
        if (bWithObjects) {
            v.push_back(std::make_shared<RecordingMeshSORenderer>(m_pBox, &m_Rec, &m_vDraws));
        }
        return std::make_shared<AlignSOToolRenderer>(m_pTool, v);
    }

    test::StateRecordingRenderer m_Renderer{std::make_shared<xgm::Camera>()};
    // Bottom centre (1, 0, 1).
    std::shared_ptr<MeshSO> m_pBox = test::MakeBoxObject(Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    std::shared_ptr<AlignSOTool> m_pTool = std::make_shared<AlignSOTool>();
    std::vector<ObjectDraw> m_vDraws;
};

TEST_F(AlignSOToolRendererTest, GhostsInXRayThenThePreviewUnderTheAlignmentOfTheMomentItIsDrawn)
{
    auto pRenderer = MakeRenderer(true);
    pRenderer->Render(&m_Renderer);
    // Only the ghost has been drawn so far; the preview is queued in m_Renderer until
    // RunDeferredDraws.
    ASSERT_EQ(m_vDraws.size(), 1u);
    EXPECT_TRUE(m_vDraws[0].bXRay);
    EXPECT_FALSE(m_vDraws[0].bNoCulling);
    // The box's bottom centre maps onto itself: the ghost is drawn where the object stands,
    // without the alignment.
    ExpectNear(Vector3f(1, 0, 1), Apply(m_vDraws[0].modelView, Vector3f(1, 0, 1)));
    EXPECT_EQ(m_Renderer.OverrideStackDepth(), 0u);

    // The frame changes after the tool pass: the preview, drawn later in the
    // same frame, shows the new alignment (centre onto the Z-up origin).
    m_pTool->SetSourceType(0);
    m_pTool->SetTargetType(1);
    m_Renderer.RunDeferredDraws(true);
    ASSERT_EQ(m_vDraws.size(), 2u);
    EXPECT_FALSE(m_vDraws[1].bXRay);
    EXPECT_TRUE(m_vDraws[1].bNoCulling);
    // The box's centre (1, 1, 1) lands on the origin. The next point lies one unit above it along
    // Y and must land one unit along Z, which proves the rotation as well as the translation.
    ExpectNear(Vector3f(0, 0, 0), Apply(m_vDraws[1].modelView, Vector3f(1, 1, 1)));
    ExpectNear(Vector3f(0, 0, 1), Apply(m_vDraws[1].modelView, Vector3f(1, 2, 1)));
    EXPECT_TRUE(m_Rec.IsBalanced());

    // A queued preview whose renderer is gone draws nothing.
    pRenderer->Render(&m_Renderer);
    pRenderer.reset();
    m_Renderer.RunDeferredDraws(true);
    // The third entry is the ghost of the second Render call. A preview that outlived its renderer
    // would have made it four.
    EXPECT_EQ(m_vDraws.size(), 3u);
}

TEST_F(AlignSOToolRendererTest, TheFramesGetAxisCrossesAndTheTargetAGridOf9By9Lines)
{
    for (const bool bWithObjects : {true, false}) {
        SCOPED_TRACE(bWithObjects ? "with objects" : "without objects");
        m_Rec.Clear();
        m_vDraws.clear();
        auto pRenderer = MakeRenderer(bWithObjects);
        m_pTool->SetTargetType(9);
        xgm::Frame3f target(Vector3f(5, 1, 0));
        // The turn about Z tilts the frame's X and Y axes away from the world's, so a grid or
        // cross built on world axes would fail the checks below.
        target.Rotate(Wm4::Matrix3f(Vector3f::UNIT_Z, 0.4f), true);
        m_pTool->SetTargetFrame(target);
        pRenderer->Render(&m_Renderer);
        m_Renderer.RunDeferredDraws(true);
        // One ghost and one preview per object.
        EXPECT_EQ(m_vDraws.size(), bWithObjects ? 2u : 0u);
        // Drops whatever the tool pass recorded, so the vertex count below covers the overlay
        // alone.
        m_Rec.Clear();
        pRenderer->RenderOverlay(&m_Renderer);
        const std::vector<xgm::GLRecorder::Vertex> v = m_Rec.VerticesOf(GL_LINES);
        // 9 + 9 grid lines, then two axis crosses.
        ASSERT_EQ(v.size(), 2u * (18u + 6u));
        const xgm::Frame3f source = m_pTool->GetSourceFrame();
        for (size_t k = 0; k < 36; ++k) {
            const Vector3f p(v[k].pos[0], v[k].pos[1], v[k].pos[2]);
            const Vector3f d = p - target.GetOrigin();
            EXPECT_NEAR(d.Dot(target.GetAxisY()), 0.0f, 1e-5f);
            // In the frame's X/Z plane each line runs from edge to edge of a square reaching 0.4
            // from the origin. Every end therefore has at least one coordinate at 0.4 in size,
            // while the other may be smaller.
            EXPECT_NEAR(std::max(std::fabs(d.Dot(target.GetAxisX())), std::fabs(d.Dot(target.GetZAxis()))), 0.4f, 1e-5f);
            EXPECT_FLOAT_EQ(v[k].color[0], 0.5f);
        }
        // The target's cross is recorded before the source's.
        const xgm::Frame3f frames[2] = {target, source};
        for (int f = 0; f < 2; ++f) {
            for (int a = 0; a < 3; ++a) {
                // Each cross takes six vertices after the 36 of the grid, two per axis. The
                // source's Y axis, f = 1 and a = 1, is vertices 44 and 45.
                const xgm::GLRecorder::Vertex& from = v[36 + 6 * f + 2 * a];
                const xgm::GLRecorder::Vertex& to = v[36 + 6 * f + 2 * a + 1];
                ExpectNear(frames[f].GetOrigin(), Vector3f(from.pos[0], from.pos[1], from.pos[2]));
                ExpectNear(frames[f].GetOrigin() + frames[f].GetAxis(a) * 0.2f, Vector3f(to.pos[0], to.pos[1], to.pos[2]));
                for (int c = 0; c < 3; ++c) {
                    // X is red, Y green and Z blue.
                    EXPECT_FLOAT_EQ(to.color[c], c == a ? 1.0f : 0.0f);
                }
            }
        }
        EXPECT_TRUE(m_Rec.IsBalanced());
        // Without a UI of the tool nothing is drawn on top.
        m_Rec.Clear();
        pRenderer->RenderOnTop(&m_Renderer);
        EXPECT_EQ(m_Rec.CountVertices(), 0u);
    }
}

// The stroke on top needs the UI the input handler binds to the tool.
class AlignSOToolRendererOnTopTest : public test::RecordingGLTest
{
};

TEST_F(AlignSOToolRendererOnTopTest, AScribbleDrawsOnTopInTheColourOfItsSide)
{
    auto pContext = std::make_shared<SceneUIContext>("Fennic");
    pContext->Initialize();
    const std::shared_ptr<ToolManager> pManager = pContext->GetToolManager();
    // The tool's ID is reserved in the registry before a builder is registered under it.
    pManager->GetToolRegistry()->ReserveID(AlignSOTool::TypeID);
    pManager->GetToolRegistry()->RegisterBuilder(AlignSOTool::TypeID, std::make_shared<AlignSOToolBuilder>());
    pContext->GetToolManagerInputHandler()->RegisterToolUI(AlignSOTool::TypeID, std::make_shared<AlignSOToolUI>());
    auto pCamera = std::make_shared<xgm::Camera>();
    pManager->SetCamera(pCamera);
    auto pBox = test::MakeBoxObject(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    pContext->GetScene()->AddSceneObject(pBox, false);
    // The tool is activated on the scene's selection, so the box has to be added and selected
    // first.
    pContext->GetScene()->SelectObject(pBox, false, false);
    {
        // The inner scope releases the tool, its UI and the renderer before the context is shut
        // down.
        const auto pTool = std::dynamic_pointer_cast<AlignSOTool>(
            pManager->ActivateTool(AlignSOTool::TypeID, pContext->GetScene()->GetSelection(), nullptr, nullptr, false));
        ASSERT_NE(pTool, nullptr);
        const auto pUI =
            std::dynamic_pointer_cast<AlignSOToolUI>(pContext->GetToolManagerInputHandler()->FindActiveToolUI(pTool));
        ASSERT_NE(pUI, nullptr);
        auto pRenderer = std::make_shared<AlignSOToolRenderer>(pTool, std::vector<std::shared_ptr<MeshSORenderer>>());
        // Gives the renderer its way to the tool's UI; the fixture above leaves this call out and
        // gets nothing drawn on top.
        pRenderer->SetToolManager(pManager);
        test::StateRecordingRenderer renderer(pCamera);

        struct Case
        {
            int nSourceType, nTargetType;
            bool bTarget;
            float vColor[3];
        };
        // Type 11 is the scribble on either side: the source is drawn with the left button in red,
        // the target with the right button in blue.
        const Case cases[] = {{11, 0, false, {0.83f, 0.07f, 0.07f}}, {1, 11, true, {0.03f, 0.03f, 0.78f}}};
        for (const Case& c : cases) {
            pTool->SetSourceType(c.nSourceType);
            pTool->SetTargetType(c.nTargetType);
            m_Rec.Clear();
            pRenderer->RenderOnTop(&renderer);
            EXPECT_EQ(m_Rec.CountVertices(), 0u) << "no scribble yet";
            MouseEvent event(10.0f, 20.0f);
            event.bRight = c.bTarget;
            event.bLeft = !c.bTarget;
            pUI->OnMouseDown(event);
            MouseEvent drag(30.0f, 25.0f);
            drag.bRight = c.bTarget;
            drag.bLeft = !c.bTarget;
            pUI->OnMouseDrag(drag);
            m_Rec.Clear();
            pRenderer->RenderOnTop(&renderer);
            const std::vector<xgm::GLRecorder::Vertex> v = m_Rec.VerticesOf(GL_LINE_STRIP);
            // The press gives the first point and the single drag the second, both in the mouse's
            // own coordinates.
            ASSERT_EQ(v.size(), 2u);
            EXPECT_FLOAT_EQ(v[0].pos[0], 10.0f);
            EXPECT_FLOAT_EQ(v[1].pos[1], 25.0f);
            for (int k = 0; k < 3; ++k) {
                EXPECT_FLOAT_EQ(v[0].color[k], c.vColor[k]);
            }
            EXPECT_TRUE(m_Rec.IsBalanced());
            pUI->OnMouseUp(drag);
            m_Rec.Clear();
            pRenderer->RenderOnTop(&renderer);
            EXPECT_EQ(m_Rec.CountVertices(), 0u) << "the stroke ends with the release";
        }
        pManager->CancelActiveTool();
    }
    pContext->Shutdown();
}

}  // namespace
}  // namespace fc
