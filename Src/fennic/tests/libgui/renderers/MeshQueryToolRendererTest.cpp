// The mesh query tool's colour maps, its two per-triangle colour sources, the
// vertex colour backup and its renderer with the real tool and the real mesh
// renderer: each map's colours at its thresholds, a mesh flat along an axis
// coloured by position without a NaN, colours given back to a mesh that grew
// while the tool ran, and after the tool ends every vertex colour, the global
// colour mode and the mesh renderer's own colours as they were.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "AnalysisTools/MeshQueryTool.h"
#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "Core/ToolRegistry.h"
#include "RecordingGLTest.h"
#include "StateRecordingRenderer.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/renderers/analysis/MeshQueryColorMaps.h"
#include "libgui/renderers/analysis/MeshQueryColorSources.h"
#include "libgui/renderers/analysis/MeshQueryToolRenderer.h"
#include "libgui/renderers/analysis/VertexColorBackup.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "sys/Config.h"

namespace fc {
namespace {

using Wm4::Vector3f;
using Wm4::Vector4f;
namespace C = MeshQueryColors;

// Compares all four components within 1e-5 and reports each one that differs. A NaN component
// fails as well, since no difference from it is within the tolerance.
void ExpectColor(const Vector4f& a, const Vector4f& b, const char* pWhat)
{
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(a[k], b[k], 1e-5f) << pWhat << " component " << k;
    }
}

// Expects a linear blend from white to red over the range 1 to 3, so 2 lies at (2 - 1) / (3 - 1) =
// 0.5, and a clamp above it. Infinity and NaN must be red too; NaN needs its own case because
// every ordering comparison with it is false.
TEST(MeshQueryColorMapsTest, AspectRatioIsWhiteAtOneHalfWayAtTwoAndRedFromThree)
{
    const struct
    {
        double q;
        Vector4f expected;
    } cases[] = {
        {1.0, C::White},
        {2.0, C::Blend(C::White, C::Red, 0.5f)},
        {3.0, C::Red},
        {50.0, C::Red},
        {HUGE_VAL, C::Red},
        {std::nan(""), C::Red},
    };
    for (const auto& c : cases) {
        ExpectColor(C::AspectRatioColor(c.q), c.expected, "aspect");
    }
    // q itself: 1 for an equilateral triangle, huge for a sliver.
    EXPECT_NEAR(C::AspectRatio(Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0.5f, std::sqrt(3.0f) / 2, 0)), 1.0, 1e-6);
    // The height of 0.01 is a thousandth of the base of 10, which makes the triangle a sliver
    // without making it degenerate.
    EXPECT_GT(C::AspectRatio(Vector3f(0, 0, 0), Vector3f(10, 0, 0), Vector3f(5, 0.01f, 0)), 1000.0);
}

// The colour is strongest just at a threshold and fades towards the limit of 0 or 180 degrees. For
// the angles 0 and 170 the smallest has weight 0.5 and the largest 0.5 + 0.5 * (180 - 170) / 15 =
// 0.833; the expected colour is red at 0.833, so the weight comes from one angle and the hue from
// the other. Red also wins when both weights are equal.
TEST(MeshQueryColorMapsTest, InteriorAnglesPastAThresholdGetTheFullColourPalingToHalfWhiteAtTheLimit)
{
    const struct
    {
        const char* pName;
        float amin, amax;
        Vector4f expected;
    } cases[] = {
        {"inside", 40, 100, C::White},
        {"smallest at the threshold", 15, 100, C::Red},
        {"a zero angle", 0, 100, C::Blend(C::White, C::Red, 0.5f)},
        {"largest at the threshold", 40, 165, C::Magenta},
        {"a straight angle", 40, 180, C::Blend(C::White, C::Magenta, 0.5f)},
        {"both past, the larger blend wins", 0, 170, C::Blend(C::White, C::Red, 0.5f + 0.5f * (10.0f / 15.0f))},
        {"both at their thresholds", 15, 165, C::Red},
    };
    for (const auto& c : cases) {
        ExpectColor(C::InteriorAngleColor(c.amin, c.amax, 15.0f, 165.0f), c.expected, c.pName);
    }
}

// With the limits 0.02 and 0.2 the middle colour sits at 0.11, green for positive and yellow for
// negative curvature. Magnitudes up to 0.02 stay white whatever their sign, and those beyond 0.2,
// such as 5, keep the end colour.
TEST(MeshQueryColorMapsTest, CurvatureRunsFromWhiteThroughTheMiddleToTheEndColourOfItsSign)
{
    const double lo = 0.02, hi = 0.2;
    const struct
    {
        double k;
        Vector4f expected;
    } cases[] = {
        {0.0, C::White},         {lo, C::White},          {-lo, C::White},
        {hi, C::LightBlue},      {-hi, C::Red},           {5.0, C::LightBlue},
        {-5.0, C::Red},          {(lo + hi) / 2, C::Green}, {-(lo + hi) / 2, C::Yellow},
    };
    for (const auto& c : cases) {
        ExpectColor(C::CurvatureColor(c.k, lo, hi), c.expected, "curvature");
    }
}

TEST(MeshQueryColorMapsTest, APositionOnAnAxisAlongWhichTheBoxIsFlatGetsOneHalf)
{
    // The box takes its bounds as a minimum and maximum per axis: x 0 to 2, y -1 to 1, z 3 to 3.
    // The point (1, 1, 3) therefore maps to 1/2 in x and 2/2 in y, while z would be 0/0 and has to
    // fall back to one half.
    const Wm4::AxisAlignedBox3f flatZ(0, 2, -1, 1, 3, 3);
    const Vector4f c = C::PositionColor(Vector3f(1, 1, 3), flatZ);
    ExpectColor(c, Vector4f(0.5f, 1.0f, 0.5f, 1.0f), "flat z");
    const Wm4::AxisAlignedBox3f point(1, 1, 1, 1, 1, 1);
    ExpectColor(C::PositionColor(Vector3f(1, 1, 1), point), Vector4f(0.5f, 0.5f, 0.5f, 1.0f), "one point");
}

// Four separate triangles, one shape each, go through both colour sources, so the same shape can
// be seen to get different colours: the sliver is full red by aspect ratio but pale by angle.
TEST(MeshQueryColorSourcesTest, TheSourcesColourEachTriangleOfACoarseMeshAndBacksAreWhite)
{
    xgm::VFTriangleMesh mesh;
    const float h = std::sqrt(3.0f) / 2.0f;
    // The order in which the three AppendVertex calls run is unspecified, so the vertex IDs may
    // vary. Each ID still lands in its own corner's place, which keeps the winding a, b, c.
    auto add = [&](Vector3f a, Vector3f b, Vector3f c) {
        return mesh.AppendTriangle(mesh.AppendVertex(a), mesh.AppendVertex(b), mesh.AppendVertex(c));
    };
    const unsigned tEquilateral = add({0, 0, 0}, {1, 0, 0}, {0.5f, h, 0});
    const unsigned tSliver = add({0, 0, 1}, {10, 0, 1}, {5, 0.01f, 1});
    // Three points on one line, so the area is zero and a ratio or angle computed from it must not
    // leak a NaN into the colour.
    const unsigned tDegenerate = add({0, 0, 2}, {1, 0, 2}, {2, 0, 2});
    const unsigned tRight = add({0, 0, 3}, {1, 0, 3}, {0, 1, 3});
    auto pTool = std::make_shared<MeshQueryTool>();
    MQTR_AspectRatioColorSource aspect(&mesh, pTool);
    ExpectColor(aspect.GetFaceColor(tEquilateral), C::White, "equilateral");
    ExpectColor(aspect.GetFaceColor(tSliver), C::Red, "sliver");
    ExpectColor(aspect.GetFaceColor(tDegenerate), C::Red, "degenerate");
    ExpectColor(aspect.GetBackFaceColor(tSliver), Vector4f(1, 1, 1, 1), "back");
    MQTR_InternalAngleColorSource angle(&mesh, pTool);
    ExpectColor(angle.GetFaceColor(tEquilateral), C::White, "equilateral");
    // The angles are 45, 45 and 90 degrees, all between the thresholds.
    ExpectColor(angle.GetFaceColor(tRight), C::White, "right isosceles");
    // Angles of 0 and 180 degrees both have weight 0.5, and the tie goes to red.
    ExpectColor(angle.GetFaceColor(tDegenerate), C::Blend(C::White, C::Red, 0.5f), "degenerate");
    ExpectColor(angle.GetBackFaceColor(tRight), Vector4f(1, 1, 1, 1), "back");
    // The sliver's smallest angle (0.11 degrees) is far past 15: nearly half white.
    const Vector4f s = angle.GetFaceColor(tSliver);
    // The largest angle, about 179.77 degrees, has the larger weight here: 0.5 + 0.5 * 0.23 / 15,
    // about 0.508. That is close to one half but not equal to it, hence the tolerance of 0.01
    // instead of the usual 1e-5.
    EXPECT_NEAR(s[1], C::Blend(C::White, C::Red, 0.5f)[1], 0.01f);
}

// The backup holds three colours when the mesh already has 103 vertices. Restoring must write just
// the stored ones and leave the later vertices with the colours they got in the meantime.
TEST(VertexColorBackupTest, AMeshThatGrewKeepsItsNewColoursAndGetsTheOldOnesBack)
{
    xgm::VFTriangleMesh mesh;
    for (int k = 0; k < 3; ++k) {
        mesh.AppendVertex(Vector3f(float(k), 0, 0));
    }
    mesh.AppendTriangle(0, 1, 2);
    mesh.SetVertexColor(1, Vector4f(0.1f, 0.2f, 0.3f, 1.0f));
    VertexColorBackup backup;
    backup.SetMesh(&mesh);
    backup.StoreColors();
    ASSERT_EQ(backup.GetStoredCount(), 3u);
    // Painted over, then the mesh grows (a repair while the tool ran).
    for (unsigned v = 0; v < 3; ++v) {
        mesh.SetVertexColor(v, Vector4f(1, 0, 0, 1));
    }
    for (int k = 0; k < 100; ++k) {
        mesh.AppendVertex(Vector3f(float(k), 5, 0));
    }
    // Vertex 50 is one of those appended after the backup, so its green must survive the restore.
    mesh.SetVertexColor(50, Vector4f(0, 1, 0, 1));
    const Wm4::AxisAlignedBox3f box = backup.RestoreColors();
    Vector4f c;
    mesh.GetVertexColor(1, c);
    // Exact equality is right here, since a stored colour is given back and not computed again.
    EXPECT_EQ(c, Vector4f(0.1f, 0.2f, 0.3f, 1.0f));
    mesh.GetVertexColor(50, c);
    EXPECT_EQ(c, Vector4f(0, 1, 0, 1));
    // The returned box spans the three restored vertices, x from 0 to 2. The appended ones reach x
    // = 99, so a box over the whole mesh would fail the check on the maximum.
    EXPECT_EQ(box.Min[0], 0.0f);
    EXPECT_EQ(box.Max[0], 2.0f);
}

// Fixture with the real query tool, its renderer and the real mesh renderer, because the tests
// look at what the tool leaves in the mesh, in the mesh renderer and in the global configuration.
// The colour mode lives in a singleton that outlasts the fixture, so it is saved and put back
// around each test.
class MeshQueryToolRendererTest : public test::RecordingGLTest
{
protected:
    MeshQueryToolRendererTest()
    {
        m_pContext->Initialize();
        m_pScene = m_pContext->GetScene();
        m_pManager = m_pContext->GetToolManager();
        m_pManager->SetCamera(m_pCamera);
        m_pSceneRenderer = std::make_shared<SceneRenderer>(m_pContext);
        m_pSceneRenderer->RegisterSORenderer("MeshSO", std::make_shared<MeshSORenderer>(nullptr));
        m_pSceneRenderer->RegisterToolRenderer(std::make_shared<MeshQueryTool>(),
                                               std::make_shared<MeshQueryToolRenderer>());
        m_pManager->GetToolRegistry()->ReserveID(MeshQueryTool::TypeID);
        m_pManager->GetToolRegistry()->RegisterBuilder(MeshQueryTool::TypeID,
                                                        std::make_shared<MeshQueryToolBuilder>());
        m_nSavedColorMode = Config::GetInstance()->GetMeshColorMode();
    }
    ~MeshQueryToolRendererTest() override
    {
        // The tools must end first: ending the query tool writes the colour mode it found at its
        // start, which would overwrite the value restored on the next line.
        m_pManager->DeactivateAllTools();
        Config::GetInstance()->SetMeshColorMode(m_nSavedColorMode);
    }
    // Fills the mesh through the callback before the surface is given to the object and the object
    // to the scene, so both receive finished geometry.
    std::shared_ptr<MeshSO> Add(const std::function<void(xgm::VFTriangleMesh&)>& build)
    {
        auto pSurface = std::make_shared<xgm::GSurface>();
        build(*pSurface->GetMesh());
        auto pObject = std::make_shared<MeshSO>();
        pObject->SetSurface(pSurface);
        m_pScene->AddSceneObject(pObject, false);
        return pObject;
    }
    // Makes the object the sole selection, activates the tool on it and keeps the tool in m_pTool
    // for the tests to drive. Returns the tool's renderer, or null if either cast fails.
    std::shared_ptr<MeshQueryToolRenderer> Start(const std::shared_ptr<MeshSO>& pObject)
    {
        m_pScene->ClearSelection();
        m_pScene->SelectObject(pObject, false, false);
        m_pTool = std::dynamic_pointer_cast<MeshQueryTool>(
            m_pManager->ActivateTool(MeshQueryTool::TypeID, m_pScene->GetSelection(), nullptr, nullptr, false));
        // An expectation and not an assertion, because a fatal gtest assertion can only be used in
        // a function returning void; the null return lets the caller stop instead.
        EXPECT_NE(m_pTool, nullptr);
        return m_pTool != nullptr
                   ? std::dynamic_pointer_cast<MeshQueryToolRenderer>(m_pSceneRenderer->GetToolRenderer(m_pTool))
                   : nullptr;
    }
    // The index into the result is the vertex ID, which lets two snapshots of the same mesh be
    // compared slot by slot.
    static std::vector<Vector4f> Colors(const xgm::VFTriangleMesh& mesh)
    {
        std::vector<Vector4f> v(mesh.GetMaxVertexID());
        for (unsigned k = 0; k < mesh.GetMaxVertexID(); ++k) {
            if (mesh.IsVertex(k)) {
                mesh.GetVertexColor(k, v[k]);
            }
        }
        return v;
    }
    // Compares bytes, not values, so even a rounding in the last bit or a changed sign of zero
    // counts as a difference. The sizes are compared first, which keeps memcmp within both arrays.
    static bool BitIdentical(const std::vector<Vector4f>& a, const std::vector<Vector4f>& b)
    {
        return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Vector4f)) == 0;
    }

    std::shared_ptr<MeshToolsContext> m_pContext = std::make_shared<MeshToolsContext>();
    std::shared_ptr<Scene> m_pScene;
    std::shared_ptr<ToolManager> m_pManager;
    std::shared_ptr<SceneRenderer> m_pSceneRenderer;
    std::shared_ptr<xgm::Camera> m_pCamera = std::make_shared<xgm::Camera>();
    test::StateRecordingRenderer m_Renderer{m_pCamera};
    std::shared_ptr<MeshQueryTool> m_pTool;
    uint32_t m_nSavedColorMode = 0;
};

// A flat 20 x 20 grid in z = 0 with one long sliver row, coloured by the user.
void PaintedGrid(xgm::VFTriangleMesh& m)
{
    const int n = 20;
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) {
            // The last row is at y = 19.01 instead of 20, so its cells are 1 wide and only 0.01
            // high, while all other cells are unit squares.
            m.AppendVertex(Vector3f(float(i), j == n ? float(n - 1) + 0.01f : float(j), 0.0f));
        }
    }
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            // A row has n + 1 = 21 vertices. For i = 0, j = 1 this gives a = 21 and the triangles
            // (21, 22, 43) and (21, 43, 42), both counter-clockwise seen from +z, so the normals
            // point along +z.
            const unsigned a = j * (n + 1) + i;
            m.AppendTriangle(a, a + 1, a + n + 2);
            m.AppendTriangle(a, a + n + 2, a + n + 1);
        }
    }
    // Red grows by 0.001 per vertex, from 0.25 to 0.69 over the 441 vertices, so a colour given
    // back to the wrong vertex shows up in the comparison.
    for (unsigned v = 0; v < m.GetMaxVertexID(); ++v) {
        m.SetVertexColor(v, Vector4f(0.25f + 0.001f * v, 0.5f, 0.125f, 1.0f));
    }
}

TEST_F(MeshQueryToolRendererTest, EveryModeColoursTheMeshAndEndingGivesEverythingBack)
{
    // A start value other than 0 is needed: the tool sets the mode to 0 while it runs, and only a
    // different value shows that it was given back.
    Config::GetInstance()->SetMeshColorMode(1);
    auto pObject = Add(PaintedGrid);
    xgm::VFTriangleMesh& mesh = *pObject->GetSurface()->GetMesh();
    // Taken before Start, so that it holds the user's colours and nothing the tool has painted.
    const std::vector<Vector4f> vBefore = Colors(mesh);
    auto pMeshRenderer = std::dynamic_pointer_cast<MeshSORenderer>(m_pSceneRenderer->FindSORenderer(pObject));
    ASSERT_NE(pMeshRenderer, nullptr);
    auto pRenderer = Start(pObject);
    ASSERT_NE(pRenderer, nullptr);
    EXPECT_EQ(pRenderer->GetSavedColorMode(), 1);
    EXPECT_EQ(Config::GetInstance()->GetMeshColorMode(), 0u);
    // The list returns to 0 at the end, so a mode is also entered again after the others have
    // painted over it. The order also steps from 3 to 4, where the override source has to be
    // removed.
    for (int nMode : {0, 1, 2, 3, 4, 5, 0}) {
        SCOPED_TRACE(nMode);
        m_pTool->SetColorMode(nMode);
        pRenderer->Render(&m_Renderer);
        EXPECT_EQ(pRenderer->GetAppliedColorMode(), nMode);
        const bool bSource = nMode == 2 || nMode == 3;
        EXPECT_EQ(pMeshRenderer->GetOverrideColorSource() != nullptr, bSource);
        // Each cell adds two triangles and a row has 20 cells, so ID 2 * 19 * 20 = 760 is the
        // first triangle of the last row, the flattened one.
        if (nMode == 2) {
            // The top row is a sliver row: red; the rest is a right isosceles grid.
            const Vector4f cSliver = pMeshRenderer->GetOverrideColorSource()->GetFaceColor(2 * 19 * 20);
            ExpectColor(cSliver, C::Red, "sliver row");
        }
        // Checked after every mode, also those that colour through a source. The assertion ends
        // the test at the first bad vertex, which it names, instead of reporting hundreds.
        for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
            Vector4f c;
            mesh.GetVertexColor(v, c);
            ASSERT_TRUE(std::isfinite(c[0]) && std::isfinite(c[1]) && std::isfinite(c[2])) << v;
        }
        if (nMode == 0) {
            // The grid is flat in z: the blue channel is one half, never a NaN.
            Vector4f c;
            mesh.GetVertexColor(0, c);
            // Vertex 0 lies at the box minimum in x and y, which gives 0 for red and green.
            ExpectColor(c, Vector4f(0, 0, 0.5f, 1), "corner");
        }
        if (nMode == 1) {
            Vector4f c;
            mesh.GetVertexColor(7, c);
            // The triangles around vertex 7 all lie in z = 0 and face +z, so its normal (0, 0, 1)
            // appears directly as blue.
            ExpectColor(c, Vector4f(0, 0, 1, 1), "normal");
        }
    }
    // Everything below depends on the tool having ended: the vertex colours, the global mode and
    // the mesh renderer's override are given back by then.
    m_pManager->DeactivateAllTools();
    EXPECT_TRUE(BitIdentical(Colors(mesh), vBefore));
    EXPECT_EQ(Config::GetInstance()->GetMeshColorMode(), 1u);
    EXPECT_EQ(pMeshRenderer->GetOverrideColorSource(), nullptr);
}

TEST_F(MeshQueryToolRendererTest, TheOverlayMarksTheQueriedTriangleAndTheTwoNearestPoints)
{
    auto pObject = Add(PaintedGrid);
    auto pRenderer = Start(pObject);
    ASSERT_NE(pRenderer, nullptr);
    // Drops whatever was recorded during set-up and activation, so the lists below hold the
    // overlay's own vertices.
    m_Rec.Clear();
    pRenderer->RenderOverlay(&m_Renderer);
    EXPECT_TRUE(m_Rec.VerticesOf(GL_TRIANGLES).empty());
    // The ray goes straight down and meets the grid at (3.3, 4.6, 0). In the cell i = 3, j = 4
    // that is 0.3 across and 0.6 up, above the diagonal and clear of every edge, so the hit is one
    // definite triangle, (87, 109, 108).
    m_pTool->PickQueryPoint(Vector3f(3.3f, 4.6f, 5.0f), Vector3f(0, 0, -1));
    ASSERT_TRUE(m_pTool->HasQueryResult());
    m_Rec.Clear();
    pRenderer->RenderOverlay(&m_Renderer);
    const auto vTris = m_Rec.VerticesOf(GL_TRIANGLES);
    // Exactly one triangle is drawn; the assertion also guards the access to its first vertex
    // below.
    ASSERT_EQ(vTris.size(), 3u);
    EXPECT_NEAR(vTris[0].color[0], C::Orange[0], 1e-5f);
    const auto vPoints = m_Rec.VerticesOf(GL_POINTS);
    ASSERT_EQ(vPoints.size(), 2u);
    // The two points are told apart by colour and order: the first has full green, the second full
    // blue, so swapping the draws would show here.
    EXPECT_EQ(vPoints[0].color[1], 1.0f);
    EXPECT_EQ(vPoints[1].color[2], 1.0f);
}

}  // namespace
}  // namespace fc
