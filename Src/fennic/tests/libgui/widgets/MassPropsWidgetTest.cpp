// The mass-properties widget with a stand-in of the stability tool: the box
// -1..1 on every axis stands on its bottom face (y = -1), with the square
// support polygon -1..1 in the floor frame's plane coordinates (u along +X,
// v along -Z), seen through the placement widgets' orthographic camera (0.01
// units per pixel, so the ten-pixel size a is 0.1).

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "AnalysisMarkerTestUtil.h"
#include "PlacementWidgetTestUtil.h"
#include "SceneGraph/Scene.h"
#include "geometry/XForm3.h"
#include "libgui/toolui/analysis/StabilityToolUI.h"
#include "libgui/widgets/MassPropsWidget.h"
#include "libgui/widgets/WidgetSet.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "platform/GLApi.h"
#include "platform/GLRecorder.h"

namespace fc {
namespace {

using Wm4::Vector2f;
using Wm4::Vector3d;
using Wm4::Vector3f;
using Color = xgm::GeometrySet::Color;

// These are compared exactly, so they must equal the widget's own values. Red serves both the ball
// outside the polygon and the polygon's loop; the helpers below tell them apart by primitive kind,
// strips for the ball and line loops for the polygon.
const Color kRed(0.9f, 0.2f, 0.2f, 1.0f), kYellow(0.9f, 0.9f, 0.0f, 1.0f), kGreen(0.2f, 0.7f, 0.2f, 1.0f);
// Black is the plumb line; half-transparent black marks the horizontal rays and their hit crosses,
// which lets a test count them by colour.
const Color kBlack(0, 0, 0, 1), kHalfBlack(0, 0, 0, 0.5f);

// The ball is found by the id 1 on its strips. With no ball the result is fully transparent black,
// which equals none of the three stability colours, so a missing ball fails the colour checks.
Color BallColour(const xgm::GeometrySet& set)
{
    for (const auto& strip : set.GetStrips()) {
        if (strip.nID == 1) {
            return strip.color;
        }
    }
    return Color(0, 0, 0, 0);
}

int CountSegments(const xgm::GeometrySet& set, const Color& colour)
{
    int n = 0;
    for (const auto& s : set.GetSegments()) {
        n += s.color0 == colour ? 1 : 0;
    }
    return n;
}

/// The loops in the colour, each as its vertices.
std::vector<std::vector<Vector3f>> Loops(const xgm::GeometrySet& set, const Color& colour)
{
    std::vector<std::vector<Vector3f>> v;
    for (const auto& loop : set.GetLineLoops()) {
        if (loop.color == colour) {
            // All loops share one vertex array, and each loop is the run of nCount vertices that
            // starts at nFirst.
            v.emplace_back(set.GetLoopVertices().begin() + loop.nFirst,
                           set.GetLoopVertices().begin() + loop.nFirst + loop.nCount);
        }
    }
    return v;
}

/// Takes every press.
class PressTaker : public Widget
{
public:
    InteractionResult OnMouseDown(const MouseEvent&) override
    {
        ++m_nPresses;
        return InteractionResult(InteractionResult::Handled);
    }
    InteractionResult OnMouseUp(const MouseEvent&) override
    {
        ++m_nReleases;
        return InteractionResult(InteractionResult::Handled);
    }
    void Render(Renderer*) override {}
    // It claims a hit at distance 0 at every pixel, so a press that fails to reach it was stopped
    // elsewhere.
    bool HitTest(float, float, float& fDistance) override
    {
        fDistance = 0.0f;
        return true;
    }
    int m_nPresses = 0;
    int m_nReleases = 0;
};

// The fixture fills a fake stability tool with the box, floor frame, support polygon and
// tolerance, then binds it to a real StabilityToolUI and tests the widget that UI supplies. A test
// moves the centre of mass with PlaceCentre and calls UpdateGeometry before it reads the drawing.
class MassPropsWidgetTest : public test::PlacementWidgetTest
{
protected:
    void SetUp() override
    {
        test::PlacementWidgetTest::SetUp();
        m_pBox = m_Rig.AddBox(Vector3f(-1, -1, -1), Vector3f(1, 1, 1));
        m_pBox->GetSurface()->UpdateSpatialStructures(false, false, false);
        m_pTool->SetTarget(m_pBox);
        // The frame's origin is on the bottom face and its axes are +X, -Z and the normal +Y, so a
        // plane point (u, v) lies at (u, -1, -v) in the scene.
        m_pTool->SetBase(xgm::Frame3f(Vector3f(0, -1, 0), Vector3f(1, 0, 0), Vector3f(0, 0, -1), Vector3f(0, 1, 0)));
        m_pTool->SetSupport({Vector2f(-1, -1), Vector2f(1, -1), Vector2f(1, 1), Vector2f(-1, 1)});
        m_pTool->SetTolerance(0.05f);
        m_pUI->BindToTool(m_pTool, nullptr);
        m_pWidget = m_pUI->GetWidget();
        ASSERT_NE(m_pWidget, nullptr);
        m_pWidget->SetCamera(m_pCamera);
    }
    void TearDown() override { m_pUI->Shutdown(); }

    /// Places the centre of mass at the scene point (the tool gives it in world coordinates).
    void PlaceCentre(const Vector3f& vScene)
    {
        // The transform is read at the time of the call, so a test that changes the scene
        // transform must do so first and then place the centre again.
        const xgm::XForm3d inverse = m_Rig.pScene->GetSceneTransform().GetInverse();
        m_pTool->SetCentre(inverse.TransformPoint(Vector3d(vScene[0], vScene[1], vScene[2])));
        // Without this signal the widget would keep its cached drawing of the old centre.
        m_pTool->Change();
    }

    test::SceneRig m_Rig;
    std::shared_ptr<MeshSO> m_pBox;
    std::shared_ptr<test::FakeStabilityTool> m_pTool = std::make_shared<test::FakeStabilityTool>();
    std::shared_ptr<StabilityToolUI> m_pUI = std::make_shared<StabilityToolUI>();
    std::shared_ptr<MassPropsWidget> m_pWidget;
};

struct ColourCase
{
    const char* pName;
    Vector3f vCentre;
    int nStability;
    Color colour;
};

// The distance to the nearest edge decides between yellow and green: centres 0.1 and 0.3 inside an
// edge are yellow, one 0.4 inside is green. The heights vary between the cases to show that the
// position over the floor is what counts. The scene transform test runs the same table.
const ColourCase kColourCases[] = {
    {"centre", Vector3f(0, 0, 0), MassPropsWidget::Inside, kGreen},
    {"well inside", Vector3f(0.6f, 0.3f, 0), MassPropsWidget::Inside, kGreen},
    {"near the +X edge", Vector3f(0.9f, 0, 0), MassPropsWidget::NearEdge, kYellow},
    {"near the -Z edge", Vector3f(0.2f, 0.5f, -0.7f), MassPropsWidget::NearEdge, kYellow},
    {"beyond +X", Vector3f(1.5f, 0, 0), MassPropsWidget::Outside, kRed},
    {"beyond +Z", Vector3f(0, 0.2f, 1.2f), MassPropsWidget::Outside, kRed},
};

TEST_F(MassPropsWidgetTest, TheBallIsRedOutsideTheSupportPolygonYellowNearItsEdgeAndGreenInside)
{
    for (const ColourCase& c : kColourCases) {
        SCOPED_TRACE(c.pName);
        PlaceCentre(c.vCentre);
        m_pWidget->UpdateGeometry();
        EXPECT_EQ(m_pWidget->GetStability(), c.nStability);
        EXPECT_EQ(BallColour(m_pWidget->GetGeometry()), c.colour);
    }
}

TEST_F(MassPropsWidgetTest, TheSupportPolygonIsARedLoopOnTheFloorAndAnEmptyOneDrawsNoneAndCountsAsOutside)
{
    PlaceCentre(Vector3f(0, 0, 0));
    m_pWidget->UpdateGeometry();
    const auto loops = Loops(m_pWidget->GetGeometry(), kRed);
    ASSERT_EQ(loops.size(), 1u);
    // The polygon's corners in the order the tool gives them, mapped by (u, v) to (u, -1, -v): the
    // first, (-1, -1), becomes (-1, -1, 1).
    const std::vector<Vector3f> vExpected{Vector3f(-1, -1, 1), Vector3f(1, -1, 1), Vector3f(1, -1, -1),
                                          Vector3f(-1, -1, -1)};
    ASSERT_EQ(loops[0].size(), vExpected.size());
    for (size_t i = 0; i < vExpected.size(); ++i) {
        EXPECT_LT((loops[0][i] - vExpected[i]).Length(), 1e-6f);
    }

    // With no polygon there is nothing to stand on, so even a centre over the middle of the box
    // counts as outside.
    m_pTool->SetSupport({});
    m_pTool->Change();
    m_pWidget->UpdateGeometry();
    EXPECT_TRUE(Loops(m_pWidget->GetGeometry(), kRed).empty());
    EXPECT_EQ(m_pWidget->GetStability(), MassPropsWidget::Outside);
    EXPECT_EQ(BallColour(m_pWidget->GetGeometry()), kRed);
}

TEST_F(MassPropsWidgetTest, ACentreThatIsNotANumberDrawsOnlyTheFloorAndCountsAsOutside)
{
    // The value goes straight to the tool, since PlaceCentre would send it through the inverse
    // transform. Comparisons with NaN are false, so a stability test built on them needs this case
    // covered.
    m_pTool->SetCentre(Vector3d(std::nan(""), 0.0, 0.0));
    m_pTool->Change();
    m_pWidget->UpdateGeometry();
    EXPECT_EQ(m_pWidget->GetStability(), MassPropsWidget::Outside);
    EXPECT_TRUE(m_pWidget->GetGeometry().GetSegments().empty()) << "no plumb line and no rays";
    EXPECT_TRUE(m_pWidget->GetGeometry().GetStrips().empty()) << "no ball";
    // The support loop and the contact rectangle do not depend on the centre, so they are still
    // drawn.
    EXPECT_EQ(Loops(m_pWidget->GetGeometry(), kRed).size(), 1u);
    EXPECT_EQ(m_pWidget->GetGeometry().GetQuads().size(), 1u);
}

TEST_F(MassPropsWidgetTest, PlumbLineFloorCrossAndContactRectangle)
{
    PlaceCentre(Vector3f(0.25f, 0.5f, -0.25f));
    m_pWidget->UpdateGeometry();
    const auto& segments = m_pWidget->GetGeometry().GetSegments();
    // The checks below rely on the order of drawing: the plumb line first, then the floor cross
    // along X, then along Z.
    ASSERT_GE(segments.size(), 3u);
    EXPECT_EQ(segments[0].p0, Vector3f(0.25f, 0.5f, -0.25f));
    EXPECT_EQ(segments[0].p1, Vector3f(0.25f, -1.0f, -0.25f)) << "down to the bounds' lowest Y";
    EXPECT_EQ(segments[0].color0, kBlack);
    EXPECT_EQ(segments[0].fWidth, 1.0f);
    // Each bar of the cross is 0.2 long, twice the ten-pixel size of 0.1.
    EXPECT_LT((segments[1].p1 - segments[1].p0 - Vector3f(0.2f, 0, 0)).Length(), 1e-6f);
    EXPECT_LT((segments[2].p1 - segments[2].p0 - Vector3f(0, 0, 0.2f)).Length(), 1e-6f);
    // The faint rectangle spans the bounds in X and Z at the contact height.
    const auto& quads = m_pWidget->GetGeometry().GetQuads();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].color, Color(0, 0, 0, 0.1f));
    for (const Vector3f& p : {quads[0].p0, quads[0].p1, quads[0].p2, quads[0].p3}) {
        // The contact height is the floor plus the tool's tolerance: -1 + 0.05 = -0.95.
        EXPECT_NEAR(p[1], -0.95f, 1e-6f);
        // Absolute values are compared so that the order of the corners does not matter.
        EXPECT_NEAR(std::fabs(p[0]), 1.0f, 1e-6f);
        EXPECT_NEAR(std::fabs(p[2]), 1.0f, 1e-6f);
    }
}

TEST_F(MassPropsWidgetTest, EveryRayThatMeetsTheObjectGetsACrossAndAMissDrawsNothing)
{
    struct Case
    {
        const char* pName;
        Vector3f vCentre;
        std::vector<Vector3f> vHits;
    };
    // The rays run level from the centre along +X, -X, +Z and -Z. From inside the box all four
    // meet a face. From x = 1.5 just the -X ray does, and it stops at the near face, x = 1,
    // without a second hit at x = -1. From y = 2 they pass over the top at y = 1.
    const Case cases[] = {
        {"inside", Vector3f(0.5f, 0, 0.25f),
         {Vector3f(1, 0, 0.25f), Vector3f(-1, 0, 0.25f), Vector3f(0.5f, 0, 1), Vector3f(0.5f, 0, -1)}},
        {"beside +X", Vector3f(1.5f, 0, 0), {Vector3f(1, 0, 0)}},
        {"above", Vector3f(0, 2, 0), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        PlaceCentre(c.vCentre);
        m_pWidget->UpdateGeometry();
        std::vector<Vector3f> vHits;
        const auto& segments = m_pWidget->GetGeometry().GetSegments();
        for (size_t i = 0; i < segments.size(); ++i) {
            // A ray starts at the centre while the arms of a cross start at the hit, so the start
            // point separates the two, which share a colour.
            if (segments[i].color0 == kHalfBlack && segments[i].p0 == c.vCentre) {
                vHits.push_back(segments[i].p1);
                // The four arms must directly follow their ray in the list; this check also keeps
                // the loop below within bounds.
                ASSERT_LT(i + 4, segments.size());
                for (size_t k = 1; k <= 4; ++k) {
                    EXPECT_EQ(segments[i + k].p0, segments[i].p1) << "the cross about the hit";
                    EXPECT_NEAR((segments[i + k].p1 - segments[i + k].p0).Length(), 0.1f, 1e-5f);
                }
            }
        }
        // Each hit accounts for five segments, the ray and four arms: 20 for four hits, 5 for one
        // and none for a miss. A ray drawn without a hit would break the count.
        EXPECT_EQ(CountSegments(m_pWidget->GetGeometry(), kHalfBlack), 5 * static_cast<int>(c.vHits.size()));
        ASSERT_EQ(vHits.size(), c.vHits.size());
        for (size_t i = 0; i < vHits.size(); ++i) {
            EXPECT_LT((vHits[i] - c.vHits[i]).Length(), 1e-5f) << "+X, -X, +Z, -Z in that order";
        }
    }
}

TEST_F(MassPropsWidgetTest, TheDrawingIsKeptUntilTheToolSignalsAChange)
{
    PlaceCentre(Vector3f(0, 0, 0));
    m_pWidget->UpdateGeometry();
    m_pWidget->UpdateGeometry();
    EXPECT_EQ(m_pWidget->GetBuildCount(), 1);
    // The second update does not even ask the tool for the centre again.
    EXPECT_EQ(m_pTool->m_nCentreCalls, 1);
    EXPECT_NEAR(m_pWidget->GetPixelSize(), 0.01f, 1e-6f);

    // Zooming alone keeps the ball at its world size.
    m_pCamera->SetOrthographicBase(-2.0f, 2.0f, 2.0f, -2.0f);
    // Measured over 100 pixels and divided back to give the world length of one pixel after the
    // zoom.
    const float fZoomed = m_pCamera->PixelsToWorldLength(Vector3f(0, 0, 0), 100.0f, true) / 100.0f;
    ASSERT_GT(fZoomed, 0.012f) << "zoomed out";
    m_pWidget->UpdateGeometry();
    EXPECT_EQ(m_pWidget->GetBuildCount(), 1);
    EXPECT_NEAR(m_pWidget->GetPixelSize(), 0.01f, 1e-6f);

    m_pTool->Change();
    // The signal just marks the drawing as out of date; the rebuild waits for the next
    // UpdateGeometry.
    EXPECT_FALSE(m_pWidget->IsGeometryValid());
    m_pWidget->UpdateGeometry();
    EXPECT_EQ(m_pWidget->GetBuildCount(), 2);
    // The rebuild is also what picks up the new pixel size.
    EXPECT_FLOAT_EQ(m_pWidget->GetPixelSize(), fZoomed);
}

TEST_F(MassPropsWidgetTest, DrawnInTheOnTopPassOnlyWithTheGLStateRestored)
{
    PlaceCentre(Vector3f(0, 0, 0));
    xgm::GLRecorder rec;
    xgm::ScopedGLApi use(rec);
    // Neither of these passes may issue a GL call, nor build the geometry: the build count stays 0
    // until the on-top pass needs it.
    m_pWidget->Render(nullptr);
    m_pWidget->RenderOverlay(nullptr);
    EXPECT_TRUE(rec.Calls().empty());
    EXPECT_EQ(m_pWidget->GetBuildCount(), 0);
    m_pWidget->RenderOnTop(nullptr);
    EXPECT_EQ(m_pWidget->GetBuildCount(), 1);
    ASSERT_FALSE(rec.Calls().empty());
    // The attribute push has to come first and the pop last, so that no state change falls outside
    // the saved block.
    EXPECT_EQ(rec.Calls().front().sName, "PushAttrib");
    EXPECT_EQ(rec.Calls().back().sName, "PopAttrib");
    EXPECT_TRUE(rec.IsBalanced());
    EXPECT_EQ(rec.MisuseCount(), 0u);
    EXPECT_GT(rec.CountPrimitives(), 0u);
    // Drawn again from the cache: no rebuild.
    m_pWidget->RenderOnTop(nullptr);
    EXPECT_EQ(m_pWidget->GetBuildCount(), 1);
}

TEST_F(MassPropsWidgetTest, PressesAndReleasesPassThroughAndTheWidgetIsNeverPicked)
{
    PlaceCentre(Vector3f(0, 0, 0.5f));
    m_pWidget->UpdateGeometry();
    const Vector2f v = ToPixel(Vector3f(0, 0, 0.5f));
    MouseEvent event(v[0], v[1]);
    event.bLeft = true;
    EXPECT_EQ(m_pWidget->OnMouseDown(event).nCode, InteractionResult::NotHandled);
    EXPECT_EQ(m_pWidget->OnMouseUp(event).nCode, InteractionResult::NotHandled);
    // A drag is reported as handled even though the press before it was not.
    EXPECT_EQ(m_pWidget->OnMouseDrag(event).nCode, InteractionResult::Handled);
    float fDistance = 1.0f;
    EXPECT_FALSE(m_pWidget->HitTest(v[0], v[1], fDistance));
    // HitTest writes 0 to the distance even when it returns false, so a caller must go by the
    // return value and not by the distance.
    EXPECT_EQ(fDistance, 0.0f);

    // In a set, the press on the ball reaches the widget after it.
    auto pTaker = std::make_shared<PressTaker>();
    // The taker joins the set after the widget, so the press can reach it just because the widget
    // did not handle it.
    m_pUI->GetWidgetSet()->AddWidget(pTaker);
    EXPECT_EQ(m_pUI->GetWidgetSet()->OnMouseDown(event).nCode, InteractionResult::Handled);
    EXPECT_EQ(pTaker->m_nPresses, 1);
}

// With a scene transform that scales and moves, the tool's world-space centre
// is mapped into the mesh's scene space: the ball, the plumb line, the floor
// and the stability test all agree with the same scene point under identity.
TEST_F(MassPropsWidgetTest, AScaleAndOffsetSceneTransformGivesTheSameDrawingAsIdentity)
{
    const xgm::XForm3d scaled(Vector3d(5.0, -3.0, 1.0), 2.0, Wm4::Matrix3d::IDENTITY, Vector3d(0.5, 0.0, -0.5));
    for (const ColourCase& c : kColourCases) {
        SCOPED_TRACE(c.pName);
        // The previous pass left the scaled transform in place, so each case has to go back to
        // identity before it takes its reference drawing.
        m_Rig.pScene->SetSceneTransform(xgm::XForm3d());
        PlaceCentre(c.vCentre);
        m_pWidget->UpdateGeometry();
        // This is a copy, not a reference, because the rebuild under the scaled transform replaces
        // the widget's segments.
        const std::vector<xgm::GeometrySet::Segment> vIdentity = m_pWidget->GetGeometry().GetSegments();
        const Color identityColour = BallColour(m_pWidget->GetGeometry());

        m_Rig.pScene->SetSceneTransform(scaled);
        // The same scene point has another world position under the new transform, so the tool
        // needs its centre set again.
        PlaceCentre(c.vCentre);
        // This guards the test itself: if the world and scene points had the same x, a widget that
        // skipped the mapping could still pass.
        ASSERT_NE(m_pTool->GetCenterOfMass()[0], static_cast<double>(c.vCentre[0])) << "a world point elsewhere";
        m_pWidget->UpdateGeometry();
        EXPECT_LT((m_pWidget->GetCentre() - c.vCentre).Length(), 1e-5f);
        EXPECT_EQ(m_pWidget->GetStability(), c.nStability);
        EXPECT_EQ(BallColour(m_pWidget->GetGeometry()), identityColour);
        const auto& segments = m_pWidget->GetGeometry().GetSegments();
        // Equal counts mean that the same rays hit the box under both transforms, and they make
        // the pairwise comparison below valid.
        ASSERT_EQ(segments.size(), vIdentity.size());
        for (size_t i = 0; i < segments.size(); ++i) {
            EXPECT_LT((segments[i].p0 - vIdentity[i].p0).Length(), 1e-5f);
            EXPECT_LT((segments[i].p1 - vIdentity[i].p1).Length(), 1e-5f);
        }
    }
}

}  // namespace
}  // namespace fc
