// The inspector and regions widgets' ball markers, laid out and clicked with
// stand-ins of the inspector tool, its defect tracker and a regions source,
// seen through the placement widgets' orthographic camera (0.01 units per
// pixel, so a ball's radius r is 0.1). The target is the box -1..1 on every
// axis: the sphere S has its centre at the origin and radius R = sqrt 3.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "AnalysisMarkerTestUtil.h"
#include "PlacementWidgetTestUtil.h"
#include "libgui/toolui/analysis/InspectorToolUI.h"
#include "libgui/widgets/InspectorManipWidget.h"
#include "libgui/widgets/MarkerBallLayout.h"
#include "libgui/widgets/RegionsActionWidget.h"
#include "libgui/widgets/WidgetSet.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "platform/GLApi.h"
#include "platform/GLRecorder.h"
#include "core/InputEvent.h"

namespace fc {
namespace {

using Wm4::Vector2f;
using Wm4::Vector3f;
using Color = xgm::GeometrySet::Color;
using DefectPtr = std::shared_ptr<xgm::MeshDefect>;

// Checks where marker balls are placed, what colours they take, how clicks on them act and in
// which pass they are drawn, for an inspector's defects and for regions. A test hands a list to a
// fake tracker or source, whose signal asks for a layout. UpdateGeometry then places the balls and
// rebuilds strips and lines, so it has to run before a ball's position, id or colour is read.
// Clicks go to the pixel under a placed ball, and the reports they cause gather in the fixture's
// m_vSelected.
const float kR = std::sqrt(3.0f);
// Ten pixels at the starting zoom: 10 * 0.01 = 0.1. Radii built from it hold only while the camera
// keeps that zoom.
const float kr = 0.1f;
const Color kBlue(0, 0, 1, 1), kRed(1, 0, 0, 1), kMagenta(1, 0, 1, 1), kWhite(1, 1, 1, 1), kGrey(0.2f, 0.2f, 0.2f, 1);

/// The colour of the ball with the pick id (its sphere's strips), or black alpha 0 when none.
Color BallColour(const xgm::GeometrySet& set, int nID)
{
    // The first strip with the id decides, so a ball whose strips differed in colour would go
    // unnoticed. The fallback's alpha of 0 can't match an expected colour here, since those are
    // all opaque.
    for (const auto& strip : set.GetStrips()) {
        if (strip.nID == nID) {
            return strip.color;
        }
    }
    return Color(0, 0, 0, 0);
}

/// Whether the recorder saw the call with the first argument.
bool Saw(const xgm::GLRecorder& rec, const char* pName, GLenum eArg)
{
    // One matching call anywhere in the recording is enough; neither the order nor a later
    // opposite call is looked at. Arguments are recorded as doubles, hence the cast.
    for (const auto& call : rec.CallsNamed(pName)) {
        if (!call.vArgs.empty() && call.vArgs[0] == static_cast<double>(eArg)) {
            return true;
        }
    }
    return false;
}

/// The draw state of the markers: lighting off, depth test, blending, culling, lines 2 wide, all restored.
void ExpectMarkerDrawState(const xgm::GLRecorder& rec)
{
    EXPECT_TRUE(Saw(rec, "Disable", GL_LIGHTING));
    EXPECT_TRUE(Saw(rec, "Enable", GL_DEPTH_TEST));
    EXPECT_TRUE(Saw(rec, "Enable", GL_BLEND));
    EXPECT_TRUE(Saw(rec, "Enable", GL_CULL_FACE));
    EXPECT_TRUE(Saw(rec, "BlendFunc", GL_SRC_ALPHA));
    // front() and back() below are undefined on an empty list, so this must be an ASSERT. It
    // leaves this helper only; the calling test goes on.
    ASSERT_FALSE(rec.Calls().empty());
    EXPECT_EQ(rec.Calls().front().sName, "PushAttrib");
    // The mask is compared exactly, so saving one more or one fewer attribute group fails here.
    // With PushAttrib first and PopAttrib last, all other recorded calls lie between the two.
    EXPECT_EQ(rec.Calls().front().vArgs, std::vector<double>{static_cast<double>(GL_ENABLE_BIT | GL_LINE_BIT)});
    EXPECT_EQ(rec.Calls().back().sName, "PopAttrib");
    EXPECT_TRUE(rec.IsBalanced());
    EXPECT_EQ(rec.MisuseCount(), 0u);
    EXPECT_GT(rec.CountPrimitives(), 0u);
}

// Common ground of both widget fixtures: the box that serves as target, and mouse events aimed at
// points in space.
class MarkerWidgetTest : public test::PlacementWidgetTest
{
protected:
    void SetUp() override
    {
        test::PlacementWidgetTest::SetUp();
        m_pBox = std::make_shared<MeshSO>();
        m_pBox->SetSurface(test::MakeBoxSurface(Vector3f(-1, -1, -1), Vector3f(1, 1, 1)));
    }

    // Projects the world point to a pixel, so a test can aim at a ball's centre without knowing
    // the view. The same event serves as press and as release, with the button flags set in both.
    MouseEvent Click(const Vector3f& p, bool bLeft, bool bRight, bool bShift, bool bCtrl) const
    {
        const Vector2f v = ToPixel(p);
        MouseEvent event(v[0], v[1]);
        event.bLeft = bLeft;
        event.bRight = bRight;
        event.bShift = bShift;
        event.bCtrl = bCtrl;
        return event;
    }

    std::shared_ptr<MeshSO> m_pBox;
};

// Wires fake tracker, fake tool, UI and widget together. The widget is the one the UI made on
// binding, not one built by the test, so the UI's own set-up is exercised too.
class InspectorWidgetTest : public MarkerWidgetTest
{
protected:
    void SetUp() override
    {
        MarkerWidgetTest::SetUp();
        m_pTracker = std::make_shared<test::FakeDefectTracker>();
        m_pTool = std::make_shared<test::FakeInspectorTool>(m_pBox, m_pTracker);
        m_pUI = std::make_shared<InspectorToolUI>();
        m_pUI->BindToTool(m_pTool, nullptr);
        m_pWidget = m_pUI->GetWidget();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with a null
        // widget. TearDown is still called.
        ASSERT_NE(m_pWidget, nullptr);
        m_pWidget->SetCamera(m_pCamera);
        // Reports are appended, so a test sees both which defect was reported and how often.
        m_pWidget->m_signalDefectSelected.Connect([this](DefectPtr p) { m_vSelected.push_back(p); });
    }
    void TearDown() override
    {
        // One test shuts the UI down and drops it itself, which leaves this pointer null by the
        // time TearDown runs.
        if (m_pUI != nullptr) {
            m_pUI->Shutdown();
        }
    }

    DefectPtr Defect(int nType, const Vector3f& p) { return std::make_shared<test::FakeDefect>(nType, p); }
    static Vector3f Spot(const DefectPtr& pDefect)
    {
        Vector3f v;
        return pDefect->GetLocation(v);
    }
    /// The ball of a defect, as placed.
    Vector3f Ball(const DefectPtr& p) const { return m_pWidget->GetPlacements().at(p).vBall; }
    // Searches the id-to-defect markers backwards. Ids start at 1, so 0 stands for a defect
    // without a marker.
    int IdOf(const DefectPtr& p) const
    {
        for (const auto& m : m_pWidget->GetMarkers()) {
            if (m.second == p) return m.first;
        }
        return 0;
    }

    std::shared_ptr<test::FakeDefectTracker> m_pTracker;
    std::shared_ptr<test::FakeInspectorTool> m_pTool;
    std::shared_ptr<InspectorToolUI> m_pUI;
    std::shared_ptr<InspectorManipWidget> m_pWidget;
    std::vector<DefectPtr> m_vSelected;
};

TEST_F(InspectorWidgetTest, TheUIPutsTheWidgetInItsSetAndTheWidgetTakesTheTargetsBounds)
{
    EXPECT_EQ(m_pUI->GetTool(), m_pTool);
    ASSERT_EQ(m_pUI->GetWidgetSet()->GetWidgetCount(), 1u);
    EXPECT_TRUE(m_pUI->GetWidgetSet()->HasWidget(m_pWidget));
    // One defect at the box's corner: its ball lies on S, straight out from the centre.
    const DefectPtr p = Defect(1, Vector3f(1, 1, 1));
    // Recompute stores the list and signals; the layout itself waits for the UpdateGeometry that
    // follows.
    m_pTracker->Recompute({p});
    m_pWidget->UpdateGeometry();
    // The corner (1, 1, 1) is sqrt 3 from the centre, which equals R. The factor is therefore 1
    // and the ball sits exactly on its defect.
    EXPECT_NEAR((Ball(p) - Vector3f(1, 1, 1) * (kR / std::sqrt(3.0f))).Length(), 0.0f, 1e-5f);
    EXPECT_NEAR(m_pWidget->GetPixelSize(), 0.01f, 1e-6f);

    auto pOther = std::make_shared<InspectorToolUI>();
    pOther->BindToTool(std::make_shared<test::FakeStabilityTool>(), nullptr);
    EXPECT_EQ(pOther->GetWidget(), nullptr) << "a tool of another kind gets no widget";
    EXPECT_EQ(pOther->GetWidgetSet()->GetWidgetCount(), 0u);
}

// Keys are left to others: the UI answers not handled and offers none of
// them to its widgets, even to one that would take every key.
TEST_F(InspectorWidgetTest, KeysAreNotHandledNorOfferedToTheWidgets)
{
    // Counts the keys it is given and claims them all. If the UI passed a key on, the count would
    // rise above 0.
    struct KeyTaker : Widget
    {
        InteractionResult OnKeyEvent(const KeyEvent&) override
        {
            ++nKeys;
            return InteractionResult(InteractionResult::Handled);
        }
        void Render(Renderer*) override {}
        bool HitTest(float, float, float&) override { return false; }
        int nKeys = 0;
    };
    auto pTaker = std::make_shared<KeyTaker>();
    m_pUI->GetWidgetSet()->AddWidget(pTaker);
    for (const KeyEvent& key : {KeyEvent('a'), KeyEvent(' '), KeyEvent(static_cast<int>(KeyEvent::Delete)),
                                KeyEvent(static_cast<int>(KeyEvent::LeftArrow))}) {
        EXPECT_EQ(m_pUI->OnKeyEvent(key).nCode, InteractionResult::NotHandled);
    }
    EXPECT_EQ(pTaker->nKeys, 0);
}

TEST_F(InspectorWidgetTest, BallsOfTheThreeKindsNearOneSpotSitAtTheirRadiiInTheirColours)
{
    // One row per defect type: the distance from the centre and the colour its ball must get.
    struct Case
    {
        int nType;
        float fRadius;
        Color colour;
    };
    // In numbers the radii are 1.732, 1.932, 1.532 and 1.732. Type 7 stands for a type without a
    // rule of its own: it stays on S and is white.
    const Case cases[] = {{1, kR, kBlue}, {2, kR + 2 * kr, kRed}, {3, kR - 2 * kr, kMagenta}, {7, kR, kWhite}};
    std::vector<DefectPtr> v;
    for (int i = 0; i < 4; ++i) {
        // The spots are 0.01 apart, far closer than a ball radius, so the balls crowd each other
        // in the layout.
        v.push_back(Defect(cases[i].nType, Vector3f(0.5f + 0.01f * static_cast<float>(i), 0.5f, 1.0f)));
    }
    m_pTracker->Recompute(v);
    m_pWidget->UpdateGeometry();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(cases[i].nType);
        // Compares the distance from the centre, not the position, because spreading may move a
        // ball sideways along its sphere.
        EXPECT_NEAR(Ball(v[i]).Length(), cases[i].fRadius, 1e-4f);
        EXPECT_EQ(BallColour(m_pWidget->GetGeometry(), i + 1), cases[i].colour);
        EXPECT_EQ(IdOf(v[i]), i + 1) << "numbered in list order";
    }
}

TEST_F(InspectorWidgetTest, TwoBallsAtNearlyOneSpotEndAboutABallRadiusApartAndFarBallsStayWhereTheyStart)
{
    // Projected onto S, these two start about 0.016 apart (0.01 scaled by 1.732 / 1.039), well
    // under r = 0.1. Without spreading, the lower bound on d would fail.
    const DefectPtr a = Defect(1, Vector3f(0.2f, 0.2f, 1.0f));
    const DefectPtr b = Defect(1, Vector3f(0.21f, 0.2f, 1.0f));
    const DefectPtr far = Defect(1, Vector3f(-0.8f, -0.8f, -1.0f));
    m_pTracker->Recompute({a, b, far});
    m_pWidget->UpdateGeometry();
    const float d = (Ball(a) - Ball(b)).Length();
    EXPECT_GT(d, 0.9f * kr);
    EXPECT_LT(d, 1.1f * kr);
    // Pushing must slide the balls along the sphere; a plain straight push would lift them off it.
    EXPECT_NEAR(Ball(a).Length(), kR, 1e-4f);
    EXPECT_NEAR(Ball(b).Length(), kR, 1e-4f);
    // R/4 is about 0.43, while this ball starts some 3.3 away from the other two, on the opposite
    // side of S.
    const Vector3f vStart = MarkerBallLayout::StartPosition(Vector3f(0, 0, 0), kR, Spot(far));
    EXPECT_LT((Ball(far) - vStart).Length(), 1e-5f) << "farther than R/4 from the others: untouched";
}

TEST(MarkerBallLayoutTest, StartPositionsAndPushesAtTheEdges)
{
    // Deliberately not the origin, so a calculation that forgot to subtract or add back the centre
    // would show.
    const Vector3f c(1, 2, 3);
    // Along the direction from the centre; a spot at the centre starts straight above it.
    EXPECT_LT((MarkerBallLayout::StartPosition(c, 2.0f, c + Vector3f(0.5f, 0, 0)) - (c + Vector3f(2, 0, 0))).Length(),
              1e-5f);
    // A spot at the centre gives no direction to normalise, so the +y axis is the fixed fallback.
    EXPECT_LT((MarkerBallLayout::StartPosition(c, 2.0f, c) - (c + Vector3f(0, 2, 0))).Length(), 1e-5f);
    EXPECT_LT((MarkerBallLayout::StartPosition(c, 2.0f, c + Vector3f(0, 0, -5)) - (c + Vector3f(0, 0, -2))).Length(),
              1e-5f)
        << "a spot outside the sphere is projected onto it";

    // Two balls on one point push nothing; two exactly r apart push nothing either.
    const Vector3f p = c + Vector3f(0, 0, 2);
    // Coinciding balls have no direction between them to be pushed along. A division by their zero
    // distance would give NaN, and EXPECT_LT fails on NaN as well.
    std::vector<Vector3f> vSame{p, p};
    MarkerBallLayout::Spread(vSame, c, 2.0f, 0.1f);
    EXPECT_LT((vSame[0] - p).Length(), 1e-5f);
    EXPECT_LT((vSame[1] - p).Length(), 1e-5f);
}

TEST_F(InspectorWidgetTest, AClickActsByButtonAndModifiersOnRelease)
{
    // bRepairs tells the two outcomes apart: true expects a repair request to the tool, false
    // expects the selection signal.
    struct Case
    {
        const char* pName;
        bool bLeft, bRight, bShift, bCtrl;
        bool bRepairs;
    };
    const Case cases[] = {{"plain left", true, false, false, false, true},
                          {"right", false, true, false, false, false},
                          {"shift left", true, false, true, false, false},
                          {"ctrl left", true, false, false, true, false},
                          {"shift right", false, true, true, false, false}};
    const DefectPtr p = Defect(2, Vector3f(0, 0, 1));
    m_pTracker->Recompute({p});
    m_pWidget->UpdateGeometry();
    const Vector3f vBall = Ball(p);
    // Stops the test if the ball is not at z = 1.932, since the clicks below are all aimed at this
    // position.
    ASSERT_NEAR(vBall[2], kR + 2 * kr, 1e-4f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        // The tool and the fixture live through the whole loop, so what the previous case left
        // behind has to go first.
        m_pTool->m_vRepairRequests.clear();
        m_vSelected.clear();
        const MouseEvent event = Click(vBall, c.bLeft, c.bRight, c.bShift, c.bCtrl);
        const InteractionResult down = m_pWidget->OnMouseDown(event);
        // Capture names the widget as handler, so the drag and release that follow belong to it.
        EXPECT_EQ(down.nCode, InteractionResult::Capture);
        EXPECT_EQ(down.pHandler.lock(), m_pWidget);
        EXPECT_TRUE(m_vSelected.empty() && m_pTool->m_vRepairRequests.empty()) << "nothing on the press";
        EXPECT_EQ(m_pWidget->OnMouseUp(event).nCode, InteractionResult::Handled);
        // With the next check this makes the outcomes exclusive: one list holds the defect exactly
        // once and the other is empty.
        EXPECT_EQ(m_pTool->m_vRepairRequests, (c.bRepairs ? std::vector<DefectPtr>{p} : std::vector<DefectPtr>{}));
        EXPECT_EQ(m_vSelected, (c.bRepairs ? std::vector<DefectPtr>{} : std::vector<DefectPtr>{p}));
        // The release must clear the pressed marker, or the next case would start with a ball
        // still held.
        EXPECT_EQ(m_pWidget->GetPressedMarker(), 0);
    }
}

TEST_F(InspectorWidgetTest, APressOnOneBallAndAReleaseOnAnotherOrOnNothingDoNothing)
{
    // On S these balls lie at x = -0.77 and 0.77, about 155 pixels apart, so neither click can
    // touch both.
    const DefectPtr a = Defect(1, Vector3f(-0.5f, 0, 1)), b = Defect(1, Vector3f(0.5f, 0, 1));
    m_pTracker->Recompute({a, b});
    m_pWidget->UpdateGeometry();
    // Runs once per button, because left would repair and right would select; both must be dropped
    // when press and release differ.
    for (const bool bRight : {false, true}) {
        SCOPED_TRACE(bRight);
        ASSERT_EQ(m_pWidget->OnMouseDown(Click(Ball(a), !bRight, bRight, false, false)).nCode,
                  InteractionResult::Capture);
        EXPECT_EQ(m_pWidget->OnMouseUp(Click(Ball(b), !bRight, bRight, false, false)).nCode,
                  InteractionResult::Handled);
        ASSERT_EQ(m_pWidget->OnMouseDown(Click(Ball(a), !bRight, bRight, false, false)).nCode,
                  InteractionResult::Capture);
        // The point is 190 pixels from the centre and both balls lie at y = 0 with a radius of 10
        // pixels, so nothing is hit here.
        m_pWidget->OnMouseUp(Click(Vector3f(0, -1.9f, 0), !bRight, bRight, false, false));
    }
    // Checked after the loop, so one look covers all four press and release pairs.
    EXPECT_TRUE(m_pTool->m_vRepairRequests.empty());
    EXPECT_TRUE(m_vSelected.empty());
    // A press on nothing is left to others.
    EXPECT_EQ(m_pWidget->OnMouseDown(Click(Vector3f(0, -1.9f, 0), true, false, false, false)).nCode,
              InteractionResult::NotHandled);
    // Unlike a press, a drag is answered as handled even when no ball is held.
    EXPECT_EQ(m_pWidget->OnMouseDrag(Click(Vector3f(0, -1.9f, 0), true, false, false, false)).nCode,
              InteractionResult::Handled);
    // Starts at 1 so that the check for 0 proves a miss writes the distance and doesn't just leave
    // it alone.
    float fDistance = 1.0f;
    EXPECT_FALSE(m_pWidget->HitTest(Offset(0, -190)[0], Offset(0, -190)[1], fDistance));
    EXPECT_EQ(fDistance, 0.0f);
    const Vector2f v = ToPixel(Ball(a));
    EXPECT_TRUE(m_pWidget->HitTest(v[0], v[1], fDistance));
    Vector3f o, d;
    m_pCamera->GetPixelRay(v[0], v[1], o, d, false);
    // The difference in z is the distance because the ray runs along the z axis through the ball's
    // centre; the front is one radius nearer.
    EXPECT_NEAR(fDistance, o[2] - Ball(a)[2] - kr, 0.01f) << "from the ray's origin to the ball's front";
}

TEST_F(InspectorWidgetTest, APressedBallIsWhiteAndAFailedRepairPaintsItDarkGreyUntilTheNextLayout)
{
    const DefectPtr p = Defect(3, Vector3f(0, 0.3f, 1));
    m_pTracker->Recompute({p});
    m_pWidget->UpdateGeometry();
    // Can be reused for all presses below: the ball stays in place until the tracker signals
    // again.
    const MouseEvent click = Click(Ball(p), true, false, false, false);
    m_pWidget->OnMouseDown(click);
    // A press changes only the state; the colour shows after the geometry is rebuilt.
    m_pWidget->UpdateGeometry();
    EXPECT_EQ(BallColour(m_pWidget->GetGeometry(), 1), kWhite);
    // The rest of the test needs the repair on release to fail, which is the fake tool's default.
    ASSERT_FALSE(m_pTool->m_bRepairSucceeds);
    m_pWidget->OnMouseUp(click);
    EXPECT_TRUE(m_pWidget->IsRepairFailed(p));
    m_pWidget->UpdateGeometry();
    EXPECT_EQ(BallColour(m_pWidget->GetGeometry(), 1), kGrey);
    const auto& segments = m_pWidget->GetGeometry().GetSegments();
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].color0, kGrey) << "the joining line takes the ball's colour";
    // Pressed again it stays grey (the later rule wins).
    m_pWidget->OnMouseDown(click);
    m_pWidget->UpdateGeometry();
    EXPECT_EQ(BallColour(m_pWidget->GetGeometry(), 1), kGrey);
    m_pWidget->OnMouseUp(click);

    // The very same defect object comes back, so it is the tracker's signal that clears the
    // failure mark, not a new pointer.
    m_pTracker->Recompute({p});
    m_pWidget->UpdateGeometry();
    EXPECT_FALSE(m_pWidget->IsRepairFailed(p));
    EXPECT_EQ(BallColour(m_pWidget->GetGeometry(), 1), kMagenta);
}

TEST_F(InspectorWidgetTest, TheLayoutRunsOnlyWhenTheTrackerSignalsAndIdsFollowTheListOrder)
{
    const DefectPtr a = Defect(1, Vector3f(0.2f, 0.2f, 1.0f)), b = Defect(1, Vector3f(0.21f, 0.2f, 1.0f));
    m_pTracker->Recompute({a, b});
    // One signal followed by three updates must give one layout: the first update uses up the
    // request.
    for (int i = 0; i < 3; ++i) {
        m_pWidget->UpdateGeometry();
    }
    EXPECT_EQ(m_pWidget->GetLayoutCount(), 1);
    const Vector3f vA = Ball(a);

    // A defect added without a signal: numbered and drawn at its start position, no layout.
    const DefectPtr c = Defect(2, Vector3f(0.205f, 0.2f, 1.0f));
    // SetDefects swaps the list silently, unlike Recompute. Putting c first moves a from id 1 to
    // id 2 while its place must not change.
    m_pTracker->SetDefects({c, a, b});
    m_pWidget->UpdateGeometry();
    EXPECT_EQ(m_pWidget->GetLayoutCount(), 1);
    EXPECT_EQ(IdOf(c), 1);
    EXPECT_EQ(IdOf(a), 2);
    // An exact comparison, with no tolerance: a kept ball must not be computed anew.
    EXPECT_EQ(Ball(a), vA) << "kept";
    const Vector3f vStart = MarkerBallLayout::StartPosition(Vector3f(0, 0, 0), kR, Spot(c));
    // A type 2 ball lies two radii outside S, so its start position is scaled by (1.732 + 0.2) /
    // 1.732, about 1.115.
    EXPECT_LT((Ball(c) - vStart * ((kR + 2 * kr) / kR)).Length(), 1e-4f);

    // Zooming rebuilds the geometry but keeps the layout.
    m_pCamera->SetOrthographicBase(-2.0f, 2.0f, 2.0f, -2.0f);
    // Measures 100 pixels and divides, giving the world size of one pixel at the target's centre
    // after the zoom.
    const float fZoomed = m_pCamera->PixelsToWorldLength(Vector3f(0, 0, 0), 100.0f, true) / 100.0f;
    ASSERT_GT(fZoomed, 0.012f) << "zoomed out";
    m_pWidget->UpdateGeometry();
    EXPECT_FLOAT_EQ(m_pWidget->GetPixelSize(), fZoomed);
    EXPECT_EQ(m_pWidget->GetLayoutCount(), 1);

    // Now the signal comes, so c joins the spreading and the ball radius follows the new pixel
    // size.
    m_pTracker->Recompute({c, a, b});
    m_pWidget->UpdateGeometry();
    EXPECT_EQ(m_pWidget->GetLayoutCount(), 2);
    EXPECT_NE(Ball(a), vA) << "spread again, now among three and with a larger r";
}

TEST_F(InspectorWidgetTest, BallsAreDrawnInTheOverlayPassOnlyWithTheGLStateRestored)
{
    m_pTracker->Recompute({Defect(1, Vector3f(0, 0, 1)), Defect(3, Vector3f(0.5f, 0, 1))});
    xgm::GLRecorder rec;
    // Sends GL calls to the recorder for as long as it is in scope, so it needs a name; a
    // temporary would end at once.
    xgm::ScopedGLApi use(rec);
    m_pWidget->Render(nullptr);
    m_pWidget->RenderOnTop(nullptr);
    // Proves both that these two passes draw nothing and that whatever is recorded later comes
    // from the overlay pass.
    EXPECT_TRUE(rec.Calls().empty());
    m_pWidget->RenderOverlay(nullptr);
    EXPECT_EQ(m_pWidget->GetMarkers().size(), 2u) << "the overlay pass builds the geometry";
    ExpectMarkerDrawState(rec);
}

TEST_F(InspectorWidgetTest, AWidgetGoneBeforeItsTrackerIsNotCalledByTheTrackersSignal)
{
    m_pUI->Shutdown();
    m_pUI.reset();
    // The UI is gone by now, so the fixture holds the last expected reference. If the tracker or
    // tool also owned the widget, it would not expire below.
    std::weak_ptr<InspectorManipWidget> pWeak = m_pWidget;
    m_pWidget.reset();
    ASSERT_TRUE(pWeak.expired());
    // Nothing is checked afterwards: the test passes if the signal doesn't reach into the
    // destroyed widget.
    m_pTracker->Recompute({Defect(1, Vector3f(0, 0, 1))});
}

// ---- regions ------------------------------------------------------------------------------

class RegionsWidgetTest : public MarkerWidgetTest
{
protected:
    // There is no tool UI here: the widget is built directly and handed the surface and the
    // regions source.
    void SetUp() override
    {
        MarkerWidgetTest::SetUp();
        m_pWidget = std::make_shared<RegionsActionWidget>();
        m_pWidget->SetCamera(m_pCamera);
        m_pWidget->SetSource(m_pBox->GetSurface(), m_pSource);
        m_pWidget->m_signalRegionSelected.Connect([this](std::shared_ptr<IRegionOfInterest> p) {
            m_vSelected.push_back(p);
        });
    }
    // Layer 0 puts the ball on S itself. The colour is neither white nor one of the inspector's,
    // so a mix-up would show.
    std::shared_ptr<test::FakeRegion> Region(const Vector3f& p, int nLayer = 0)
    {
        return std::make_shared<test::FakeRegion>(p, nLayer, Color(0.43f, 0.43f, 0.78f, 1.0f));
    }
    Vector3f Ball(const std::shared_ptr<IRegionOfInterest>& p) const { return m_pWidget->GetPlacements().at(p).vBall; }

    std::shared_ptr<test::FakeRegionsSource> m_pSource = std::make_shared<test::FakeRegionsSource>();
    std::shared_ptr<RegionsActionWidget> m_pWidget;
    std::vector<std::shared_ptr<IRegionOfInterest>> m_vSelected;
};

TEST_F(RegionsWidgetTest, EveryClickKindReportsTheRegionOnceOnRelease)
{
    const auto p = Region(Vector3f(0, 0, 1));
    m_pSource->Change({p});
    m_pWidget->UpdateGeometry();
    // The flags are left, right, shift and ctrl, in the order Click takes them.
    const bool kinds[][4] = {
        {true, false, false, false}, {false, true, false, false}, {true, false, true, false},
        {true, false, false, true}};
    for (const auto& k : kinds) {
        m_vSelected.clear();
        const MouseEvent event = Click(Ball(p), k[0], k[1], k[2], k[3]);
        ASSERT_EQ(m_pWidget->OnMouseDown(event).nCode, InteractionResult::Capture);
        // Action 0 is the plain left press and 1 covers right, shift and ctrl. The widget tells
        // them apart, yet both end in the same report.
        EXPECT_EQ(m_pWidget->GetPressAction(), k[0] && !k[2] && !k[3] ? 0 : 1);
        EXPECT_TRUE(m_vSelected.empty());
        EXPECT_EQ(m_pWidget->OnMouseUp(event).nCode, InteractionResult::Handled);
        // Comparing with a list of one element also rules out a second report for the same click.
        EXPECT_EQ(m_vSelected, std::vector<std::shared_ptr<IRegionOfInterest>>{p});
    }
    EXPECT_EQ(m_pSource->m_nRepairCalls, 0) << "the widget never repairs";
}

TEST_F(RegionsWidgetTest, APressOnOneBallAndAReleaseOnAnotherReportsNothing)
{
    // The balls are far apart, so the release at b can't also fall on a.
    const auto a = Region(Vector3f(-0.5f, 0, 1)), b = Region(Vector3f(0.5f, 0, 1));
    m_pSource->Change({a, b});
    m_pWidget->UpdateGeometry();
    ASSERT_EQ(m_pWidget->OnMouseDown(Click(Ball(a), false, true, false, false)).nCode, InteractionResult::Capture);
    m_pWidget->OnMouseUp(Click(Ball(b), false, true, false, false));
    EXPECT_TRUE(m_vSelected.empty());
    // Even a release on the wrong ball ends the press. If it didn't, the next release over a would
    // complete a click.
    EXPECT_EQ(m_pWidget->GetPressedMarker(), 0);
    // A later release over the first ball alone no longer counts either.
    m_pWidget->OnMouseUp(Click(Ball(a), false, true, false, false));
    EXPECT_TRUE(m_vSelected.empty());
}

TEST_F(RegionsWidgetTest, APressedBallIsWhiteWhileItsLineKeepsTheRegionsColour)
{
    const auto p = Region(Vector3f(0, 0, 1));
    m_pSource->Change({p});
    m_pWidget->UpdateGeometry();
    m_pWidget->OnMouseDown(Click(Ball(p), true, false, false, false));
    // Taken as a baseline because earlier updates have already called the source.
    const int nCalls = m_pSource->m_nGetRegionsCalls;
    m_pWidget->UpdateGeometry();
    EXPECT_EQ(m_pSource->m_nGetRegionsCalls, nCalls + 1) << "one call per rebuild";
    EXPECT_EQ(BallColour(m_pWidget->GetGeometry(), 1), kWhite);
    ASSERT_EQ(m_pWidget->GetGeometry().GetSegments().size(), 1u);
    // Here line and ball differ while pressed: white is for the ball alone.
    EXPECT_EQ(m_pWidget->GetGeometry().GetSegments()[0].color0, p->m_Colour);
    m_pWidget->OnMouseUp(Click(Ball(p), true, false, false, false));
    m_pWidget->UpdateGeometry();
    // White must not outlast the press; after the release and a rebuild the region's own colour is
    // back.
    EXPECT_EQ(BallColour(m_pWidget->GetGeometry(), 1), p->m_Colour);
}

TEST_F(RegionsWidgetTest, BallsAreDrawnInTheOverlayPassOnlyWithTheGLStateRestored)
{
    m_pSource->Change({Region(Vector3f(0, 0, 1))});
    xgm::GLRecorder rec;
    xgm::ScopedGLApi use(rec);
    m_pWidget->Render(nullptr);
    m_pWidget->RenderOnTop(nullptr);
    EXPECT_TRUE(rec.Calls().empty());
    // No UpdateGeometry came before, so the marker counted next was built by this pass.
    m_pWidget->RenderOverlay(nullptr);
    EXPECT_EQ(m_pWidget->GetMarkers().size(), 1u);
    ExpectMarkerDrawState(rec);
}

TEST_F(RegionsWidgetTest, LayersMoveBallsTwoBallRadiiInwardEach)
{
    // Negative layers go outward. Layer -2 gives 1.732 + 0.4 = 2.132 and layer 3 gives 1.732 - 0.6
    // = 1.132.
    const int layers[] = {-2, -1, 0, 1, 3};
    std::vector<std::shared_ptr<test::FakeRegion>> v;
    for (int i = 0; i < 5; ++i) {
        // Spots run from x = -0.8 to 0.8 in steps of 0.4, so each ball has its own place on the
        // sphere.
        v.push_back(Region(Vector3f(-0.8f + 0.4f * static_cast<float>(i), 0.5f, 1.0f), layers[i]));
    }
    m_pSource->Change(v);
    m_pWidget->UpdateGeometry();
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(layers[i]);
        EXPECT_NEAR(Ball(v[i]).Length(), kR - static_cast<float>(layers[i]) * 2.0f * kr, 1e-4f);
    }
    EXPECT_EQ(m_pWidget->GetLayoutCount(), 1);
    m_pWidget->UpdateGeometry();
    EXPECT_EQ(m_pWidget->GetLayoutCount(), 1) << "kept until the source signals";
    // The list is unchanged, yet the layout runs again: the signal triggers it, not a difference
    // in content.
    m_pSource->Change(v);
    m_pWidget->UpdateGeometry();
    EXPECT_EQ(m_pWidget->GetLayoutCount(), 2);
}

}  // namespace
}  // namespace fc
