// The orientation and print-bed layout tool renderers against the GL
// recorder, over stand-in tools: the overhang shader's "world_up" during and
// after the orientation pass and the turn the target is drawn under; the
// layout's objects at their placements, the borders of the extra beds, and
// the frame that never packs and draws the objects where they are until a
// packing's result is handed over on the UI thread.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PrintPreparationFakes.h"
#include "RecordingGLTest.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SceneTestUtil.h"
#include "StateRecordingRenderer.h"
#include "Core/MeshToolsContext.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/analysis/OrientationToolRenderer.h"
#include "libgui/renderers/analysis/PrintBedLayoutToolRenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "platform/DebugOutput.h"
#include "sg/Shader.h"
#include "sg/ShaderManager.h"

namespace fc {
namespace {

using Wm4::Matrix3d;
using Wm4::Matrix3f;
using Wm4::Vector3d;
using Wm4::Vector3f;
// Column-major as in GL: row r of column c is element 4 * c + r, which puts the translation in
// elements 12 to 14.
typedef std::array<double, 16> GLMatrix;

/// A mesh renderer that calls back at each draw instead of drawing.
class CallbackMeshSORenderer : public MeshSORenderer
{
public:
    CallbackMeshSORenderer(const std::shared_ptr<MeshSO>& pObject, std::function<void()> onRender)
        : MeshSORenderer(pObject), m_OnRender(std::move(onRender))
    {
    }
    std::shared_ptr<SORenderer> CloneFor(const std::shared_ptr<SceneObject>& pObject) override
    {
        // The clone shares the prototype's behaviour by copying its callback. An object that is
        // not a MeshSO becomes a null pointer in the cast.
        return std::make_shared<CallbackMeshSORenderer>(std::dynamic_pointer_cast<MeshSO>(pObject), m_OnRender);
    }
    void Render(Renderer*, const SORenderFlags*) override { m_OnRender(); }

private:
    // Called without a check, so it must hold a function: calling an empty std::function throws.
    std::function<void()> m_OnRender;
};

/// The recording renderer with its override stack in view.
class OverrideRecordingRenderer : public test::StateRecordingRenderer
{
public:
    using test::StateRecordingRenderer::StateRecordingRenderer;
    std::shared_ptr<Shader> TopOverride() const
    {
        // back() on an empty vector is undefined, hence the test. Null therefore means that no
        // override is in force, or that a null one was pushed.
        return m_vOverrideShaderStack.empty() ? nullptr : m_vOverrideShaderStack.back();
    }
    size_t OverrideDepth() const { return m_vOverrideShaderStack.size(); }
};

// Takes p as a point with w = 1 and ignores the matrix's bottom row, so it suits turns and shifts
// but not projections. With an unturned matrix whose element 12 is 3, the point (1, 0, 0) goes to
// (4, 0, 0).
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
    // Compares the distance between the points, not each coordinate, and must be strictly below
    // the tolerance. A NaN coordinate fails too, since comparisons with NaN are false.
    EXPECT_LT((a - b).Length(), fTol) << "(" << a[0] << ", " << a[1] << ", " << a[2] << ") vs (" << b[0] << ", "
                                      << b[1] << ", " << b[2] << ")";
}

bool IsIdentity(const GLMatrix& m)
{
    for (int k = 0; k < 16; ++k) {
        // The diagonal of a 4 by 4 matrix is at 0, 5, 10 and 15, the multiples of 5. The tight
        // tolerance accepts rounding in double precision but no visible shift or turn.
        if (std::fabs(m[static_cast<size_t>(k)] - (k % 5 == 0 ? 1.0 : 0.0)) > 1e-12) return false;
    }
    return true;
}

// ---- orientation -------------------------------------------------------------------------

struct TargetDraw
{
    // These values are copied while the target is being drawn. The tool renderer puts the matrix,
    // the parameter and the override back after its pass, so reading them afterwards would show
    // nothing of what the target was drawn under.
    GLMatrix modelView;
    Vector3f vWorldUp;
    bool bOverhangOnTop;
};

class OrientationToolRendererTest : public test::RecordingGLTest
{
protected:
    void SetUp() override
    {
        test::RecordingGLTest::SetUp();
        m_pOverhang = std::make_shared<Shader>("overhang");
        m_pOverhang->AddParameter("world_up", ShaderParameter::Vec3Type);
        // +Y is the value in place before a pass, and the one the tests expect to find again after
        // it.
        const float vUp[3] = {0.0f, 1.0f, 0.0f};
        m_pOverhang->SetFloatVectorParameter("world_up", vUp);
        // The tool renderer finds the overhang shader through this registration. A renderer
        // without it takes the path on which the target is drawn with no override of its own.
        m_Renderer.GetShaderManager()->RegisterDefaultShader(m_pOverhang, 6);
        // The callback reads the fixture's members at each draw, so it depends on the fixture
        // outliving the target renderer, which the fixture itself owns.
        m_pTarget = std::make_shared<CallbackMeshSORenderer>(m_pTool->GetTargetObject(), [this] {
            m_vDraws.push_back({m_Rec.CurrentMatrix(GL_MODELVIEW), WorldUp(), m_Renderer.TopOverride() == m_pOverhang});
        });
        m_pRenderer = std::make_shared<OrientationToolRenderer>(m_pTool, m_pTarget);
    }

    Vector3f WorldUp() const
    {
        // at() throws for a name that is not there, so a missing parameter cannot pass for a zero
        // vector.
        const float* f = m_pOverhang->GetParameters().at("world_up").fValues;
        return Vector3f(f[0], f[1], f[2]);
    }

    OverrideRecordingRenderer m_Renderer{std::make_shared<xgm::Camera>()};
    std::shared_ptr<Shader> m_pOverhang;
    // The box spans 0 to 2 on each axis, so its centre, about which the preview turns, is (1, 1,
    // 1).
    std::shared_ptr<test::FakeOrientationTool> m_pTool = std::make_shared<test::FakeOrientationTool>(
        test::MakeBoxObject(Vector3f(0, 0, 0), Vector3f(2, 2, 2)));
    std::shared_ptr<CallbackMeshSORenderer> m_pTarget;
    std::shared_ptr<OrientationToolRenderer> m_pRenderer;
    std::vector<TargetDraw> m_vDraws;
};

TEST_F(OrientationToolRendererTest, UnturnedTheTargetIsDrawnAsItIsUnderTheOverhangShader)
{
    m_pRenderer->Render(&m_Renderer);
    ASSERT_EQ(m_vDraws.size(), 1u);
    // Turning by the identity about the centre c gives p - c + c = p, so the centre leaves no
    // shift behind.
    EXPECT_TRUE(IsIdentity(m_vDraws[0].modelView));
    EXPECT_EQ(m_vDraws[0].vWorldUp, Vector3f(0, 1, 0));
    EXPECT_TRUE(m_vDraws[0].bOverhangOnTop);
    EXPECT_EQ(m_Renderer.OverrideDepth(), 0u) << "popped after the pass";
    EXPECT_TRUE(m_Rec.IsBalanced());
}

TEST_F(OrientationToolRendererTest, TheTargetTurnsAboutTheOriginAndTheShaderSeesTheTurnedUpAxisForThePassOnly)
{
    Vector3f vAxis(1, 1, 0);
    // The axis-angle constructor expects a unit axis, and (1, 1, 0) has length 1.414. Without this
    // step M would not be a rotation, and its transpose would not be its inverse.
    vAxis.Normalize();
    const Matrix3f M(vAxis, 0.7f);
    m_pTool->SetPreviewRotation(M);
    m_pRenderer->Render(&m_Renderer);
    ASSERT_EQ(m_vDraws.size(), 1u);
    // v = M^T (0, 1, 0).
    ExpectNear(m_vDraws[0].vWorldUp, M.Transpose() * Vector3f(0, 1, 0), 1e-6f);
    // Every point p is drawn at M (p - c) + c, c = the box centre.
    const Vector3f c(1, 1, 1);
    // The first two points show the turn together with the shift. The third is the centre itself
    // and has to stay where it is.
    for (const Vector3f& p : {Vector3f(0, 0, 0), Vector3f(2, 0, 1), Vector3f(1, 1, 1)}) {
        ExpectNear(Apply(m_vDraws[0].modelView, p), M * (p - c) + c);
    }
    // So the world's up axis, seen in the object's own coordinates, is what the shader judged.
    ExpectNear(M * m_vDraws[0].vWorldUp, Vector3f(0, 1, 0), 1e-5f);
    EXPECT_EQ(WorldUp(), Vector3f(0, 1, 0)) << "put back after the pass";
    EXPECT_TRUE(m_Rec.IsBalanced());
}

TEST_F(OrientationToolRendererTest, WithoutTheOverhangShaderTheTargetIsStillDrawnAndNoOtherOverrideIsDropped)
{
    // This renderer has had no overhang shader registered, so the pass has nothing to push.
    // Popping all the same would take away the enclosing pass's override, which the depth and the
    // top of the stack would show.
    OverrideRecordingRenderer plain{std::make_shared<xgm::Camera>()};
    plain.PushDefaultOverrideShader(1);  // an override of an enclosing pass
    const std::shared_ptr<Shader> pEnclosing = plain.TopOverride();
    // Were the enclosing override null, the comparison after the pass would hold for an empty
    // stack as well.
    ASSERT_NE(pEnclosing, nullptr);
    m_pRenderer->Render(&plain);
    EXPECT_EQ(m_vDraws.size(), 1u);
    EXPECT_EQ(plain.TopOverride(), pEnclosing);
    EXPECT_EQ(plain.OverrideDepth(), 1u);
}

TEST_F(OrientationToolRendererTest, TheFrameIsNeverReusedAndTheOtherPassesDrawNothing)
{
    // Asked before the first frame, after a frame and after both change notices, since a renderer
    // that caches could change its answer at any of these points.
    EXPECT_FALSE(m_pRenderer->CanReuseLastFrame());
    m_pRenderer->Render(&m_Renderer);
    EXPECT_FALSE(m_pRenderer->CanReuseLastFrame());
    m_pRenderer->OnCameraChanged();
    m_pRenderer->OnSettingsChanged();
    EXPECT_FALSE(m_pRenderer->CanReuseLastFrame());
    // The Render call above left a draw and perhaps GL calls in the logs. Both are emptied so that
    // what follows is measured alone.
    m_vDraws.clear();
    m_Rec.Clear();
    m_pRenderer->RenderOverlay(&m_Renderer);
    m_pRenderer->RenderOnTop(&m_Renderer);
    EXPECT_TRUE(m_vDraws.empty());
    EXPECT_EQ(m_Rec.CountVertices(), 0u);
}

// ---- made from the prototypes ---------------------------------------------------------------

class PrintPreparationRendererCreationTest : public test::RecordingGLTest
{
protected:
    void SetUp() override
    {
        test::RecordingGLTest::SetUp();
        m_pContext->Initialize();
        m_pSceneRenderer = std::make_shared<SceneRenderer>(m_pContext);
        // The prototype needs no object, because CloneFor supplies one for each clone. Its
        // callback does nothing, as these tests compare which renderers are used and not what they
        // draw.
        m_pSceneRenderer->RegisterSORenderer("MeshSO", std::make_shared<CallbackMeshSORenderer>(nullptr, [] {}));
        for (int i = 0; i < 3; ++i) {
            auto pObject = test::MakeBoxObject(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
            m_pContext->GetScene()->AddSceneObject(pObject, false);
            m_vObjects.push_back(pObject);
        }
    }

    std::shared_ptr<MeshToolsContext> m_pContext = std::make_shared<MeshToolsContext>();
    std::shared_ptr<SceneRenderer> m_pSceneRenderer;
    std::vector<std::shared_ptr<MeshSO>> m_vObjects;
};

TEST_F(PrintPreparationRendererCreationTest, RenderersTakeTheObjectsMeshRenderersInTheToolsOrder)
{
    // The middle object is the target, so a renderer that simply took the first or the last one
    // would be noticed.
    auto pOrientation = std::make_shared<test::FakeOrientationTool>(m_vObjects[1]);
    auto pMade = std::dynamic_pointer_cast<OrientationToolRenderer>(
        OrientationToolRenderer().CreateForTool(pOrientation, m_pSceneRenderer));
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(std::static_pointer_cast<SORenderer>(pMade->GetTargetRenderer()),
              m_pSceneRenderer->FindSORenderer(m_vObjects[1]));
    EXPECT_EQ(pMade->GetTool(), pOrientation);

    // The tool's order 2, 0, 1 differs from the scene's 0, 1, 2, so following the scene instead
    // would put wrong renderers in the list.
    auto pLayout = std::make_shared<test::FakeLayoutTool>(
        std::vector<std::shared_ptr<MeshSO>>{m_vObjects[2], m_vObjects[0], m_vObjects[1]});
    auto pLayoutRenderer = std::dynamic_pointer_cast<PrintBedLayoutToolRenderer>(
        PrintBedLayoutToolRenderer().CreateForTool(pLayout, m_pSceneRenderer));
    ASSERT_NE(pLayoutRenderer, nullptr);
    // Has to stop the test on failure, because the loop below indexes three entries.
    ASSERT_EQ(pLayoutRenderer->GetMeshRenderers().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(std::static_pointer_cast<SORenderer>(pLayoutRenderer->GetMeshRenderers()[i]),
                  m_pSceneRenderer->FindSORenderer(pLayout->GetObjects()[i]));
    }
}

TEST_F(PrintPreparationRendererCreationTest, AToolOfAnotherKindOrATargetWithoutRendererIsReported)
{
    auto pOrientation = std::make_shared<test::FakeOrientationTool>(m_vObjects[0]);
    auto pLayout = std::make_shared<test::FakeLayoutTool>(std::vector<std::shared_ptr<MeshSO>>{m_vObjects[0]});
    auto pStranger = test::MakeBoxObject(Vector3f(0, 0, 0), Vector3f(1, 1, 1));  // not in the scene
    struct Case
    {
        const char* pName;
        // Creation is wrapped in a function so that it runs inside the loop, once the case's
        // capture is listening.
        std::function<std::shared_ptr<ToolRenderer>()> make;
        const char* pReport;
        bool bMade;
    };
    // The two renderers treat an object without a mesh renderer differently. Orientation has a
    // single target and gives up, returning null. The layout reports the object, leaves it out and
    // is still made, here with no object remaining.
    const Case cases[] = {
        {"orientation renderer for a layout tool",
         [&] { return OrientationToolRenderer().CreateForTool(pLayout, m_pSceneRenderer); },
         "Src/fennic/libgui/OrientationToolRenderer", false},
        {"orientation target outside the scene",
         [&] {
             return OrientationToolRenderer().CreateForTool(
                 std::make_shared<test::FakeOrientationTool>(pStranger), m_pSceneRenderer);
         },
         "pSORen", false},
        {"layout renderer for an orientation tool",
         [&] { return PrintBedLayoutToolRenderer().CreateForTool(pOrientation, m_pSceneRenderer); },
         "Src/fennic/libgui/PrintBedLayoutToolRenderer", false},
        {"layout object outside the scene: left out",
         [&] {
             return PrintBedLayoutToolRenderer().CreateForTool(
                 std::make_shared<test::FakeLayoutTool>(std::vector<std::shared_ptr<MeshSO>>{pStranger}),
                 m_pSceneRenderer);
         },
         "pSORen", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        // Made anew for each case and before the call, so a report from an earlier case cannot
        // satisfy this one.
        xgm::DebugOutputCapture capture;
        const std::shared_ptr<ToolRenderer> pMade = c.make();
        EXPECT_EQ(pMade != nullptr, c.bMade);
        EXPECT_NE(capture.Text().find(c.pReport), std::string::npos) << capture.Text();
    }
}

// ---- layout -------------------------------------------------------------------------------------

struct ObjectDraw
{
    // The position in the tool's object list, not in the order of drawing.
    size_t nObject;
    GLMatrix modelView;
};

class PrintBedLayoutToolRendererTest : public test::RecordingGLTest
{
protected:
    void SetUp() override
    {
        test::RecordingGLTest::SetUp();
        // The bed is 100 wide in X and 50 deep in Z, with its floor at y = 0. The width sets the
        // spacing of the extra beds.
        m_pPacker->SetBed(Vector3d(0, 0, 0), Wm4::AxisAlignedBox3f(-50, 50, 0, 20, -25, 25));
        MakeRenderer();
    }
    void TearDown() override
    {
        // The order matters: the worker has to finish before the queue is run, or its result could
        // be posted after the queue was emptied. Doing both before the base tear-down keeps a
        // packing from reaching into a fixture that is going away.
        m_pTool->WaitForWorker();
        test::RunUIThreadJobs();
        test::RecordingGLTest::TearDown();
    }

    // Takes the objects of the tool held at this moment, so a test that replaces m_pTool must call
    // it again. Each callback holds its own copy of i, which is how a draw is traced back to its
    // object.
    void MakeRenderer()
    {
        std::vector<std::shared_ptr<MeshSORenderer>> v;
        for (size_t i = 0; i < m_pTool->GetObjects().size(); ++i) {
            v.push_back(std::make_shared<CallbackMeshSORenderer>(
                m_pTool->GetObjects()[i], [this, i] { m_vDraws.push_back({i, m_Rec.CurrentMatrix(GL_MODELVIEW)}); }));
        }
        m_pRenderer = std::make_shared<PrintBedLayoutToolRenderer>(m_pTool, v);
    }

    // Both logs are emptied first, so the result covers one frame. It is returned as a copy, and a
    // later frame does not alter it.
    std::vector<ObjectDraw> Frame()
    {
        m_vDraws.clear();
        m_Rec.Clear();
        m_pRenderer->Render(&m_Renderer);
        EXPECT_TRUE(m_Rec.IsBalanced());
        return m_vDraws;
    }

    /// Three objects: a turn about Y about each one's own centre and a shift, on beds 0, 1 and 2.
    static xgm::PackedLayout ThreeBeds()
    {
        // The list runs through objects 0, 2, 1, so the packer's order can be told from the
        // tool's. The centres are those of the fixture's boxes: object 1 spans 2 to 4 in X and has
        // its centre at x = 3.
        return test::Layout({test::Placement(0, 0, Vector3d(0.5, 0.5, 0.5), Matrix3d::IDENTITY, Vector3d(-10, 0, 5)),
                             test::Placement(2, 1, Vector3d(1, 0.5, 0.5), QuarterY(), Vector3d(110, 0, 0)),
                             test::Placement(1, 2, Vector3d(3, 0.5, 0.5), QuarterY(), Vector3d(220, 0, -3))},
                            3);
    }
    // A quarter turn takes +X to -Z, so a wrong direction or a wrong centre moves the test points
    // visibly.
    static Matrix3d QuarterY() { return Matrix3d(Vector3d(0, 1, 0), 1.5707963267948966); }

    test::StateRecordingRenderer m_Renderer{std::make_shared<xgm::Camera>()};
    std::shared_ptr<test::FakeLayoutTool> m_pTool = std::make_shared<test::FakeLayoutTool>(
        std::vector<std::shared_ptr<MeshSO>>{test::MakeBoxObject(Vector3f(0, 0, 0), Vector3f(1, 1, 1)),
                                             test::MakeBoxObject(Vector3f(2, 0, 0), Vector3f(4, 1, 1)),
                                             test::MakeBoxObject(Vector3f(0, 0, 0), Vector3f(2, 1, 1))});
    // Taken from m_pTool and therefore declared after it. Replacing the tool leaves this pointing
    // at the old tool's packer until it is set again.
    std::shared_ptr<test::FakePacker> m_pPacker = m_pTool->m_pFakePacker;
    std::shared_ptr<PrintBedLayoutToolRenderer> m_pRenderer;
    std::vector<ObjectDraw> m_vDraws;
};

TEST_F(PrintBedLayoutToolRendererTest, ObjectsAreDrawnTurnedAboutTheirCentresAndMovedToTheirPlaces)
{
    // The layout is put in place directly, without ComputeLayout, which is why the count of
    // packings must still be 0 at the end.
    m_pPacker->SetLayout(ThreeBeds());
    const std::vector<ObjectDraw> draws = Frame();
    ASSERT_EQ(draws.size(), 3u);
    const size_t order[] = {0, 2, 1};
    for (size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(draws[k].nObject, order[k]) << "in the packer's order";
        const xgm::PackedObjectInfo& placement = *m_pPacker->GetLayout(false)[k];
        const Vector3d& c = placement.rotation.GetCenter();
        const Vector3d& T = placement.translation.GetTranslation();
        for (const Vector3f& p : {Vector3f(0, 0, 0), Vector3f(1, 1, 0), Vector3f(3, 0, 1)}) {
            // The turn is about the object's centre and the shift comes last. For object 2, c =
            // (1, 0.5, 0.5) and p = (1, 1, 0): p - c = (0, 0.5, -0.5) turns to (-0.5, 0.5, 0),
            // adding c gives (0.5, 1, 0.5), and the shift by 110 gives (110.5, 1, 0.5).
            const Vector3d q = T + c + placement.rotation.GetRotation() * (Vector3d(p[0], p[1], p[2]) - c);
            ExpectNear(Apply(draws[k].modelView, p),
                       Vector3f(static_cast<float>(q[0]), static_cast<float>(q[1]), static_cast<float>(q[2])));
        }
    }
    EXPECT_EQ(m_pPacker->m_nPackRuns.load(), 0) << "drawing packs nothing";
}

TEST_F(PrintBedLayoutToolRendererTest, ExtraBedsGetRedBordersBesideTheRealBedOnTheFloor)
{
    struct Case
    {
        const char* pName;
        int nBeds;
    };
    for (const Case& c : {Case{"one bed: no border", 1}, Case{"three beds: borders of beds 1 and 2", 3}}) {
        SCOPED_TRACE(c.pName);
        xgm::PackedLayout layout = ThreeBeds();
        // Only the list of beds is cut. The three placements remain, so the borders are seen to
        // follow the number of beds while the objects still match the layout.
        layout.beds.vBeds.resize(static_cast<size_t>(c.nBeds));
        m_pPacker->SetLayout(layout);
        Frame();
        const std::vector<xgm::GLRecorder::Vertex> v = m_Rec.VerticesOf(GL_LINE_LOOP);
        ASSERT_EQ(m_Rec.CountBatches(GL_LINE_LOOP), static_cast<size_t>(c.nBeds - 1));
        // Stops the test on a wrong count, because the vertices are indexed below.
        ASSERT_EQ(v.size(), 4u * static_cast<size_t>(c.nBeds - 1));
        for (int i = 1; i < c.nBeds; ++i) {
            const float dx = 110.0f * static_cast<float>(i);  // 1.1 bed widths (100) per bed
            // The corners go once round the bed at floor height. Bed 1 spans 60 to 160 in X and
            // bed 2 spans 170 to 270, so a gap of 10 separates each from its neighbour; the real
            // bed ends at 50.
            const std::array<std::array<float, 3>, 4> corners = {
                {{-50 + dx, 0, -25}, {50 + dx, 0, -25}, {50 + dx, 0, 25}, {-50 + dx, 0, 25}}};
            for (size_t k = 0; k < 4; ++k) {
                // The loops' vertices follow one another in bed order, four per bed, and the first
                // extra bed is number 1: corner 2 of bed 2 is vertex 4 * 1 + 2 = 6.
                const auto& vertex = v[4 * static_cast<size_t>(i - 1) + k];
                for (int a = 0; a < 3; ++a) {
                    EXPECT_NEAR(vertex.pos[static_cast<size_t>(a)], corners[k][static_cast<size_t>(a)], 1e-4f);
                }
                EXPECT_EQ(vertex.color, (std::array<float, 4>{0.83f, 0.07f, 0.07f, 1.0f}));
            }
        }
        if (c.nBeds > 1) {
            const auto widths = m_Rec.CallsNamed("LineWidth");
            ASSERT_FALSE(widths.empty());
            EXPECT_EQ(widths[0].vArgs, std::vector<double>{2.0});
        }
    }
}

TEST_F(PrintBedLayoutToolRendererTest, BordersLieAboutTheWorldOriginInTheScene)
{
    auto pContext = std::make_shared<MeshToolsContext>();
    pContext->Initialize();
    xgm::XForm3d sceneTransform;
    sceneTransform.SetTranslation(Vector3d(3.0, -2.0, 1.5));
    pContext->GetScene()->SetSceneTransform(sceneTransform);
    // The tool reaches the scene, and with it the scene's transform, through the tool manager. The
    // context is a local of this test and has to live until the frame is drawn.
    m_pTool->SetToolManager(pContext->GetToolManager());
    m_pPacker->SetLayout(ThreeBeds());
    Frame();
    const std::vector<xgm::GLRecorder::Vertex> v = m_Rec.VerticesOf(GL_LINE_LOOP);
    // Two extra beds with four corners each. The first corner comes to (63, -2, -23.5).
    ASSERT_EQ(v.size(), 8u);
    // Bed 1's first corner: o + (B.min.x + 110, 0, B.min.z), o = (3, -2, 1.5).
    EXPECT_NEAR(v[0].pos[0], 3.0f - 50.0f + 110.0f, 1e-4f);
    EXPECT_NEAR(v[0].pos[1], -2.0f, 1e-4f) << "on the scene's floor height";
    EXPECT_NEAR(v[0].pos[2], 1.5f - 25.0f, 1e-4f);
}

TEST_F(PrintBedLayoutToolRendererTest, WhenTheCountsDifferTheObjectsAreDrawnWhereTheyAre)
{
    xgm::PackedLayout layout = ThreeBeds();
    // Two placements are left for three objects. The layout is then not used at all: the objects
    // appear in the tool's order instead of the packer's, and no border is drawn although three
    // beds are still listed.
    layout.vResults.pop_back();
    m_pPacker->SetLayout(layout);
    const std::vector<ObjectDraw> draws = Frame();
    ASSERT_EQ(draws.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(draws[k].nObject, k);
        EXPECT_TRUE(IsIdentity(draws[k].modelView));
    }
    EXPECT_EQ(m_Rec.CountBatches(GL_LINE_LOOP), 0u);
}

TEST_F(PrintBedLayoutToolRendererTest, APlacementOutsideTheObjectListIsReportedAndSkipped)
{
    xgm::PackedLayout layout = ThreeBeds();
    // Index 3 is one past the last of the three objects. The entry changed was object 2's, so
    // objects 0 and 1 remain, in that order, and the faulty entry does not stop the one after it.
    layout.vResults[1]->nIndex = 3;
    m_pPacker->SetLayout(layout);
    xgm::DebugOutputCapture capture;
    const std::vector<ObjectDraw> draws = Frame();
    EXPECT_NE(capture.Text().find("i >= 0 && i < vMeshes.size()"), std::string::npos) << capture.Text();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].nObject, 0u);
    EXPECT_EQ(draws[1].nObject, 1u);
}

TEST_F(PrintBedLayoutToolRendererTest, AToolWithoutObjectsDrawsNothing)
{
    // The renderer and the packer pointer still belong to the old tool, so both are renewed along
    // with it.
    m_pTool = std::make_shared<test::FakeLayoutTool>(std::vector<std::shared_ptr<MeshSO>>{});
    m_pPacker = m_pTool->m_pFakePacker;
    MakeRenderer();
    EXPECT_TRUE(Frame().empty());
    EXPECT_EQ(m_Rec.CountVertices(), 0u);
    EXPECT_EQ(m_pPacker->m_nPackRuns.load(), 0);
}

TEST_F(PrintBedLayoutToolRendererTest, FramesDuringAPackingDrawTheObjectsWhereTheyAreUntilTheResultIsHandedOver)
{
    // The plan and the gate must be in place before ComputeLayout starts the worker, which may use
    // them at once.
    m_pPacker->m_Planned = ThreeBeds();
    m_pPacker->m_pGate = std::make_shared<test::Gate>();
    m_pTool->ComputeLayout();
    for (int nFrame = 0; nFrame < 3; ++nFrame) {
        const std::vector<ObjectDraw> draws = Frame();
        ASSERT_EQ(draws.size(), 3u);
        for (const ObjectDraw& d : draws) EXPECT_TRUE(IsIdentity(d.modelView));
        // At most 1 and not exactly 1, because the worker may not have begun yet when a frame is
        // drawn. A frame that packed for itself would raise the count further.
        EXPECT_LE(m_pPacker->m_nPackRuns.load(), 1) << "only the tool's packing runs";
    }
    // With the gate shut the packing cannot finish, so waiting for the worker before this would
    // not return.
    m_pPacker->m_pGate->Open();
    m_pTool->WaitForWorker();
    // Finished on the worker, but not yet handed over on the UI thread.
    for (const ObjectDraw& d : Frame()) EXPECT_TRUE(IsIdentity(d.modelView));
    // Running the queue performs the hand-over, so the next frame is the first to show the layout.
    // Object 0 then has its shift of (-10, 0, 5), and the second draw is object 2, in the packer's
    // order.
    test::RunUIThreadJobs();
    EXPECT_EQ(m_pTool->HandOvers(), 1);
    const std::vector<ObjectDraw> draws = Frame();
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_FALSE(IsIdentity(draws[0].modelView));
    EXPECT_EQ(draws[1].nObject, 2u);
    EXPECT_EQ(m_Rec.CountBatches(GL_LINE_LOOP), 2u);
    // Now that the worker is done the count is settled, and exactly one packing has run for all
    // the frames drawn.
    EXPECT_EQ(m_pPacker->m_nPackRuns.load(), 1);
}

TEST_F(PrintBedLayoutToolRendererTest, TheFrameIsNeverReusedAndTheOtherPassesDrawNothing)
{
    // A finished layout is in place and nothing changes between the frames, yet reuse is still
    // refused.
    m_pPacker->SetLayout(ThreeBeds());
    EXPECT_FALSE(m_pRenderer->CanReuseLastFrame());
    Frame();
    EXPECT_FALSE(m_pRenderer->CanReuseLastFrame());
    m_pRenderer->OnCameraChanged();
    m_pRenderer->OnSettingsChanged();
    EXPECT_FALSE(m_pRenderer->CanReuseLastFrame());
    // The frame drawn above filled both logs, and its leftovers would look like output of the
    // overlay and on-top passes.
    m_vDraws.clear();
    m_Rec.Clear();
    m_pRenderer->RenderOverlay(&m_Renderer);
    m_pRenderer->RenderOnTop(&m_Renderer);
    EXPECT_TRUE(m_vDraws.empty());
    EXPECT_EQ(m_Rec.CountVertices(), 0u);
}

}  // namespace
}  // namespace fc
