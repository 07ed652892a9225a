// The pivot gizmo against the GL recorder: its on-screen size near and far,
// the clamp to the scene's size, highlight and visibility, the deferred draw,
// and when the geometry is rebuilt.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Core/MeshToolsContext.h"
#include "RecordingGLTest.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/PivotSO.h"
#include "SceneGraph/Scene.h"
#include "libgui/renderers/PivotSORenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "platform/DebugOutput.h"
#include "sg/Renderer.h"

namespace fc {
namespace {

using Wm4::Vector2f;
using Wm4::Vector3f;
using xgm::GLRecorder;

// Stands for the rest of the scene: only its box matters.
class BoxSO : public SceneObject
{
public:
    explicit BoxSO(float fSide) : m_fSide(fSide) {}
    std::string GetTypeName() const override { return "BoxSO"; }
    std::shared_ptr<SceneObject> Clone() override { return std::make_shared<BoxSO>(m_fSide); }
    // The flag is ignored and the box is centred on the origin: side 2 gives -1 to 1 on each axis.
    // The side reaches the gizmo as the clamp on its radius, 0.05 of the side, so side 2 caps the
    // radius at 0.1.
    Wm4::AxisAlignedBox3f GetBounds(bool) override
    {
        const float h = m_fSide / 2;
        return Wm4::AxisAlignedBox3f(-h, h, -h, h, -h, h);
    }
    bool FindRayIntersection(const Wm4::Ray3f&, SceneHitInfo&) override { return false; }

private:
    float m_fSide;
};

class PivotSORendererTest : public test::RecordingGLTest
{
protected:
    PivotSORendererTest()
    {
        m_pContext->Initialize();
        // The aspect ratio of 2 passed below matches this 200 by 100 viewport, and the near and
        // far planes enclose the camera distances of 1 to 1000 used by the tests.
        m_pCamera->SetViewport(0, 0, 200, 100);
        m_pCamera->SetPerspective(60, 2, 0.1f, 10000);
        LookFrom(10.0f);
    }
    // The renderer is bound to the pivot that m_pPivot holds at this moment. A test that replaces
    // the pivot must do so before this call, or the renderer would go on drawing the old one.
    void SetUpScene(float fSceneSide)
    {
        m_pContext->GetScene()->AddSceneObject(std::make_shared<BoxSO>(fSceneSide), false);
        m_pContext->GetScene()->AddSceneObject(m_pPivot, false);
        m_pPivotRenderer = std::make_shared<PivotSORenderer>(m_pPivot);
    }
    // The camera on the +Z axis at the distance, looking at the origin.
    void LookFrom(float fDistance)
    {
        // Looking down -Z with +Y up, the camera's left is -X, which is up cross forward. The
        // three axes must stay consistent with the target for the screen measurements to hold.
        m_pCamera->SetFrame(Vector3f(0, 0, fDistance), Vector3f(-1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 0));
    }
    // Render only queues the gizmo, so the GL calls reach the recorder in RunDeferredDraws. The
    // recorder is cleared first, which leaves it holding this one draw for the helpers below to
    // read.
    void Draw(bool bSelected = false)
    {
        SORenderFlags flags;
        flags.bScenePass = true;
        flags.bSelected = bSelected;
        m_Rec.Clear();
        m_pPivotRenderer->Render(&m_Renderer, &flags);
        m_Renderer.RunDeferredDraws(true);
    }
    // Pixels between the screen positions of the origin and of the point the
    // pivot's radius away along the camera's right.
    float ScreenRadius() const
    {
        // The offset runs along the camera's right axis, at a right angle to the view direction,
        // so it lies at the same depth as the origin and is not foreshortened. The result
        // describes the pivot only while it sits at the origin.
        Vector2f v0, v1;
        m_pCamera->WorldToScreen(Vector3f(0, 0, 0), v0);
        m_pCamera->WorldToScreen(m_pPivot->GetRadius() * m_pCamera->GetXAxis(), v1);
        return (v1 - v0).Length();
    }
    // The sphere's north cap: its centre and one rim vertex per segment, plus one.
    size_t SphereSegments() const
    {
        // The rim's first vertex is repeated to close the fan, so 16 segments make 18 vertices and
        // 18 - 2 = 16. The first fan found decides, and 0 means that no sphere was drawn.
        const std::vector<GLRecorder::Batch>& vBatches = m_Rec.Batches();
        for (const GLRecorder::Batch& batch : vBatches) {
            if (batch.eMode == GL_TRIANGLE_FAN) {
                return batch.vVertices.size() - 2;
            }
        }
        return 0;
    }
    float SphereAlpha() const
    {
        for (const GLRecorder::Batch& batch : m_Rec.Batches()) {
            if (batch.eMode == GL_TRIANGLE_FAN) {
                return batch.vVertices[0].color[3];
            }
        }
        // An alpha of -1 lies outside the valid range, so a missing sphere fails a comparison with
        // any real alpha.
        return -1.0f;
    }
    std::array<float, 4> SphereColor() const
    {
        for (const GLRecorder::Batch& batch : m_Rec.Batches()) {
            if (batch.eMode == GL_TRIANGLE_FAN) {
                return batch.vVertices[0].color;
            }
        }
        // Without a fan the colour is all zeros. The expected colours have an alpha of at least
        // 0.25, so a missing sphere cannot pass for one of them.
        return {};
    }

    std::shared_ptr<MeshToolsContext> m_pContext = std::make_shared<MeshToolsContext>();
    std::shared_ptr<xgm::Camera> m_pCamera = std::make_shared<xgm::Camera>();
    // Built from m_pCamera, which therefore has to be declared above it: members are initialised
    // in order of declaration.
    Renderer m_Renderer{m_pCamera};
    std::shared_ptr<PivotSO> m_pPivot = std::make_shared<PivotSO>();
    // Null until SetUpScene makes it.
    std::shared_ptr<PivotSORenderer> m_pPivotRenderer;
};

TEST_F(PivotSORendererTest, GizmoKeepsTwelvePixelsUnlessTheSceneIsSmall)
{
    struct Case
    {
        const char* pName;
        float fDistance;
        float fSceneSide;
        bool bSelected;
        bool bClamped;
        size_t nSegments;
        size_t nAxisVertices;
        float fAxisLength;  // in pivot radii
    };
    // A scene side of 1e6 puts the clamp at 50000, out of reach, so the size in pixels decides. A
    // side of 2 clamps the radius to 0.1. An unselected clamped gizmo is reduced to 8 segments
    // without axes, while selecting it brings back 16 segments and the three axis lines, six
    // vertices, at twice their plain length.
    const Case cases[] = {
        {"near", 1.0f, 1e6f, false, false, 16, 6, 2.0f},
        {"far", 1000.0f, 1e6f, false, false, 16, 6, 2.0f},
        {"far, small scene", 1000.0f, 2.0f, false, true, 8, 0, 0.0f},
        {"far, small scene, selected", 1000.0f, 2.0f, true, true, 16, 6, 4.0f},
        {"near, selected", 1.0f, 1e6f, true, false, 16, 6, 4.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        // The previous case's box would otherwise stay in the scene's bounds, and one of side 1e6
        // would keep the small scene from clamping. A new pivot and renderer also start without
        // geometry from the case before.
        m_pContext->GetScene()->RemoveAll();
        m_pPivot = std::make_shared<PivotSO>();
        SetUpScene(c.fSceneSide);
        LookFrom(c.fDistance);
        Draw(c.bSelected);

        EXPECT_EQ(m_pPivotRenderer->IsClamped(), c.bClamped);
        if (c.bClamped) {
            EXPECT_FLOAT_EQ(m_pPivot->GetRadius(), 0.05f * c.fSceneSide);
        } else {
            EXPECT_NEAR(ScreenRadius(), 12.0f, 0.5f);
        }
        EXPECT_EQ(SphereSegments(), c.nSegments);
        // Three rings of as many segments.
        size_t nRingVertices = 0;
        for (const GLRecorder::Batch& batch : m_Rec.Batches()) {
            if (batch.eMode == GL_LINE_LOOP) {
                EXPECT_EQ(batch.vVertices.size(), c.nSegments);
                nRingVertices += batch.vVertices.size();
            }
        }
        // The loop above checks only the rings it finds, so the sum is what proves that there are
        // three: 48 vertices at 16 segments, 24 at 8.
        EXPECT_EQ(nRingVertices, 3 * c.nSegments);
        const std::vector<GLRecorder::Vertex> vAxes = m_Rec.VerticesOf(GL_LINES);
        ASSERT_EQ(vAxes.size(), c.nAxisVertices);
        for (size_t i = 0; i + 1 < vAxes.size(); i += 2) {
            const Vector3f vFrom(vAxes[i].pos[0], vAxes[i].pos[1], vAxes[i].pos[2]);
            const Vector3f vTo(vAxes[i + 1].pos[0], vAxes[i + 1].pos[1], vAxes[i + 1].pos[2]);
            // The tolerance grows with the camera distance, from 0.0001 at 1 unit to 0.1 at 1000.
            EXPECT_NEAR((vTo - vFrom).Length(), c.fAxisLength * m_pPivot->GetRadius(), 1e-4f * c.fDistance);
        }
        if (c.nAxisVertices > 0) {
            const float fWidth = c.bSelected ? 3.0f : 1.0f;
            // Width 1 is GL's default and may be drawn without a LineWidth call, so it counts as
            // set from the start. Width 3 has to be asked for.
            bool bWidthSet = fWidth == 1.0f;
            for (const GLRecorder::Call& call : m_Rec.CallsNamed("LineWidth")) {
                bWidthSet = bWidthSet || call.vArgs[0] == fWidth;
            }
            EXPECT_TRUE(bWidthSet);
        }
        // A push without its pop would leave a depth above 0 and leak state into whatever is drawn
        // next.
        EXPECT_EQ(m_Rec.AttribDepth(), 0);
        EXPECT_EQ(m_Rec.MatrixDepth(), 0);
    }
}

TEST_F(PivotSORendererTest, HighlightAndVisibilitySetColourAndAlpha)
{
    struct Case
    {
        const char* pName;
        bool bVisible, bSelected, bActive, bLinked;
        std::array<float, 4> sphere;
    };
    // The colours are bytes over 255: 223/255 = 0.87451, 42/255 = 0.164706 and 124/255 = 0.486275.
    // Selected and active look alike, a link turns the highlight orange, and hiding lowers only
    // the alpha to 0.25, whatever the colour.
    const Case cases[] = {
        {"plain", true, false, false, false, {0.7f, 0.7f, 0.7f, 0.6f}},
        {"selected", true, true, false, false, {0.87451f, 0.87451f, 0.164706f, 1.0f}},
        {"active", true, false, true, false, {0.87451f, 0.87451f, 0.164706f, 1.0f}},
        {"hidden", false, false, false, false, {0.7f, 0.7f, 0.7f, 0.25f}},
        // Linking alone does not rebuild the gizmo: the highlight changes here.
        {"selected, linked", true, true, false, true, {0.87451f, 0.486275f, 0.0f, 1.0f}},
        {"hidden, selected", false, true, false, false, {0.87451f, 0.87451f, 0.164706f, 0.25f}},
    };
    SetUpScene(1e6f);
    // The parent is in the scene but has no renderer here, so the fans recorded below belong to
    // the child pivot.
    const auto pParent = std::make_shared<PivotSO>();
    m_pContext->GetScene()->AddSceneObject(pParent, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        // One pivot and one renderer serve the cases in turn, so each state is set anew, with a
        // null parent undoing an earlier link.
        m_pPivot->SetVisible(c.bVisible);
        m_pPivot->SetActive(c.bActive);
        m_pPivot->SetParentSO(c.bLinked ? std::static_pointer_cast<TransformableSceneObject>(pParent) : nullptr);
        Draw(c.bSelected);
        const std::array<float, 4> color = SphereColor();
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(color[i], c.sphere[i], 1e-6f) << i;
        }
        // Highlighted, the depth-tested part is drawn through objects too.
        bool bDepthOffFirst = false;
        for (const GLRecorder::Call& call : m_Rec.Calls()) {
            // Only calls before the first Begin count. A Disable issued later, for another part of
            // the gizmo, says nothing about the first part.
            if (call.sName == "Begin") {
                break;
            }
            bDepthOffFirst = bDepthOffFirst || (call.sName == "Disable" && call.vArgs[0] == GL_DEPTH_TEST);
        }
        EXPECT_EQ(bDepthOffFirst, c.bSelected || c.bActive);
    }
    m_pPivot->SetParentSO(nullptr);
}

TEST_F(PivotSORendererTest, RenderOnlyQueuesAndTheLastCallWins)
{
    SetUpScene(1e6f);
    // The two Render calls are made under different model-view matrices and with different flags,
    // so that the values seen later tell which call they came from.
    m_Rec.MatrixMode(GL_MODELVIEW);
    m_Rec.Translatef(1, 2, 3);
    SORenderFlags plain, selected;
    selected.bSelected = true;
    m_pPivotRenderer->Render(&m_Renderer, &plain);
    m_Rec.LoadIdentity();
    m_Rec.Translatef(4, 5, 6);
    m_pPivotRenderer->Render(&m_Renderer, &selected);
    EXPECT_EQ(m_Rec.CountVertices(), 0u);
    ASSERT_EQ(m_Renderer.m_vDeferredDraws.size(), 2u);
    EXPECT_EQ(m_Renderer.m_vDeferredDraws[0], m_Renderer.m_vDeferredDraws[1]);
    EXPECT_TRUE(m_pPivotRenderer->DrawsDeferred());

    // The current matrix is neither of the two queued ones now, so a translation of (4, 5, 6) can
    // only come from what the renderer kept. The last check finds this identity restored.
    m_Rec.LoadIdentity();
    m_Rec.Clear();
    m_Renderer.RunDeferredDraws(true);
    const std::vector<GLRecorder::Call> vMultiplies = m_Rec.CallsNamed("MultMatrixd");
    ASSERT_EQ(vMultiplies.size(), 2u);
    for (const GLRecorder::Call& call : vMultiplies) {
        // Elements 12 to 14 hold the translation of a column-major matrix. Both multiplications
        // carry the second call's, including the one for the first queue entry.
        EXPECT_EQ(call.vArgs[12], 4.0);
        EXPECT_EQ(call.vArgs[13], 5.0);
        EXPECT_EQ(call.vArgs[14], 6.0);
    }
    // SphereAlpha reads the first fan, which belongs to the entry queued unselected. It would be
    // 0.6 had that entry kept its own flags.
    EXPECT_NEAR(SphereAlpha(), 1.0f, 1e-6f);  // both draws selected
    EXPECT_EQ(m_Rec.MatrixDepth(), 0);
    EXPECT_EQ(m_Rec.CurrentMatrix(GL_MODELVIEW)[12], 0.0);

    // A queued draw whose renderer is gone draws nothing.
    m_pPivotRenderer->Render(&m_Renderer, &plain);
    m_pPivotRenderer.reset();
    m_Rec.Clear();
    m_Renderer.RunDeferredDraws(true);
    EXPECT_EQ(m_Rec.CountVertices(), 0u);
}

TEST_F(PivotSORendererTest, GeometryIsRebuiltOnlyWhenItsSizeOrThePivotChanged)
{
    SetUpScene(1e6f);
    LookFrom(100.0f);
    Draw();
    const float fRadius = m_pPivot->GetRadius();
    struct Step
    {
        const char* pName;
        float fDistance;
        bool bRebuilt;
    };
    // 12 pixels at 100 units away; 0.5 pixels more or less is 4 % of the distance.
    const Step steps[] = {
        {"a zoom within half a pixel", 102.0f, false},
        {"a larger zoom", 110.0f, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.pName);
        LookFrom(step.fDistance);
        m_pPivotRenderer->OnCameraChanged();
        Draw();
        EXPECT_EQ(m_pPivot->GetRadius() != fRadius, step.bRebuilt);
    }

    // Moving the pivot rebuilds at the next draw, without a camera change.
    const float fBefore = m_pPivot->GetRadius();
    // The camera is still at 110, so the pivot is now 160 units away. Keeping 12 pixels there
    // takes a radius about 160 / 110 = 1.45 times as large.
    m_pPivot->SetFrame(xgm::Frame3f(Vector3f(0, 0, -50)), false);
    Draw();
    EXPECT_GT(m_pPivot->GetRadius(), fBefore);
}

TEST_F(PivotSORendererTest, ThePrototypeClonesOnlyForPivots)
{
    SetUpScene(1e6f);
    EXPECT_NE(std::dynamic_pointer_cast<PivotSORenderer>(m_pPivotRenderer->CloneFor(std::make_shared<PivotSO>())),
              nullptr);
    // The capture has to exist before the call whose report it collects. A box is not a pivot, so
    // the clone is reported by the name of the failed pointer.
    xgm::DebugOutputCapture debug;
    m_pPivotRenderer->CloneFor(std::make_shared<BoxSO>(1.0f));
    EXPECT_NE(debug.Text().find("pPivotSO"), std::string::npos);
    EXPECT_FALSE(m_pPivotRenderer->IsCachedFrameCurrent());
}

TEST_F(PivotSORendererTest, TheSceneRendererDrawsAPivotAfterEveryObject)
{
    auto pSceneRenderer = std::make_shared<SceneRenderer>(m_pContext);
    pSceneRenderer->RegisterSORenderer("PivotSO", std::make_shared<PivotSORenderer>(std::make_shared<PivotSO>()));
    // The pivot is added before the box, so its later drawing cannot be put down to the order of
    // the scene's objects.
    m_pContext->GetScene()->AddSceneObject(m_pPivot, false);
    m_pContext->GetScene()->AddSceneObject(std::make_shared<BoxSO>(2.0f), false);
    pSceneRenderer->RenderSceneObjects(&m_Renderer);
    // The box (a default red cube) is drawn; the pivot waits for the end of the scene.
    EXPECT_EQ(m_Rec.CountBatches(GL_TRIANGLE_FAN), 0u);
    EXPECT_GT(m_Rec.CountPrimitives(GL_QUADS), 0u);
    m_Renderer.RunDeferredDraws(true);
    EXPECT_GT(m_Rec.CountBatches(GL_TRIANGLE_FAN), 0u);
}

}  // namespace
}  // namespace fc
