// The direction-set widget against a stand-in orientation tool on a unit box
// about the origin, seen by an orthographic camera of 0.01 units per pixel
// (400 x 400 pixels over -2..2) looking along -Z: arrow lengths and colours
// across the score spreads, the selected candidate's border, opacity and
// labels, the bars, picks through the tool's transform, the click rules and
// the drawing transform.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "PrintPreparationFakes.h"
#include "RecordingGLTest.h"
#include "SceneGraph/Camera.h"
#include "SceneTestUtil.h"
#include "libgui/widgets/DirectionSetWidget.h"
#include "core/InputEvent.h"
#include "wm4/Wm4Matrix3.h"

namespace fc {
namespace {

using test::Candidate;
using Wm4::Vector2f;
using Wm4::Vector3f;
using Color = xgm::GeometrySet::Color;

// Unit vectors in the plane z = 0, at right angles to the view, so arrows along them appear
// unforeshortened and world lengths convert directly to pixels.
const Vector3f kRight(1, 0, 0), kUp(0, 1, 0), kDown(0, -1, 0);

// The loop includes the fourth component, so a wrong opacity fails just as a wrong hue does.
void ExpectColor(const Color& a, const Color& b, const char* pWhat)
{
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(a[i], b[i], 1e-5f) << pWhat << " component " << i;
    }
}

// The vertices must not be empty, since the sum is divided by their count; the callers pass the
// four corners of a quad.
Vector3f Centre(const std::vector<Vector3f>& v)
{
    Vector3f s(0, 0, 0);
    for (const Vector3f& p : v) s += p;
    return s / static_cast<float>(v.size());
}

class DirectionSetWidgetTest : public test::RecordingGLTest
{
protected:
    static constexpr int kSize = 400;

    void SetUp() override
    {
        test::RecordingGLTest::SetUp();
        m_pCamera = std::make_shared<xgm::Camera>();
        m_pCamera->SetViewport(0, 0, kSize, kSize);
        m_pCamera->SetPerspective(90.0f, 1.0f, 1.0f, 100.0f);
        m_pCamera->SetPerspectiveEnabled(false);
        m_pCamera->SetOrthographicBase(-1.0f, 1.0f, 1.0f, -1.0f);
        // The axes obey x = y cross z, so with y up and z along -Z the frame's x is world -X.
        m_pCamera->SetFrameImmediate(Vector3f(0, 0, 10), Vector3f(-1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, -1));
        m_pTool = std::make_shared<test::FakeOrientationTool>(
            test::MakeBoxObject(Vector3f(-0.5f, -0.5f, -0.5f), Vector3f(0.5f, 0.5f, 0.5f)));
        m_pWidget = std::make_shared<DirectionSetWidget>();
        m_pWidget->SetCamera(m_pCamera);
        m_pWidget->SetTool(m_pTool);
        // World length of 30 pixels at the origin, 0.3 here. The camera must be complete before
        // this is measured; being orthographic, it gives the same length at every depth, so the
        // tests can use it for arrows anywhere.
        u = m_pCamera->PixelsToWorldLength(Vector3f(0, 0, 0), 100.0f, true) / 100.0f * 30.0f;
        // World length of one pixel, 0.01 here, taken as a hundredth of a 100 pixel span.
        p = m_pCamera->PixelsToWorldLength(Vector3f(0, 0, 0), 100.0f, true) / 100.0f;
    }

    void SetCandidates(std::vector<xgm::PrintOrientation> v, int nSelected)
    {
        m_pTool->m_pFakeOptimizer->SetCandidates(std::move(v));
        m_pTool->SetSelectedOrientation(nSelected);
        m_pTool->SetPreviewRotation(Wm4::Matrix3f::IDENTITY);
        // Cleared last, so that the list holds just the selections made after this setup and a
        // test can compare it as a whole.
        m_pTool->m_vSelectCalls.clear();
    }

    // Returns the widget's own set, not a copy made here. Pointers and references taken from it
    // should be read before the next build, and both Press and Release build again.
    const xgm::GeometrySet& Built()
    {
        m_pWidget->BuildGeometry();
        return m_pWidget->GetGeometry();
    }

    /// The arrow of candidate k: its head and shaft (the first of each with its id) and border.
    struct Arrow
    {
        const xgm::GeometrySet::Triangle* pHead = nullptr;
        const xgm::GeometrySet::Quad* pShaft = nullptr;
        const xgm::GeometrySet::LineLoop* pBorder = nullptr;
    };
    // Pointers stay null when the candidate has no such part, so callers must check them or know
    // that the arrow was built.
    Arrow ArrowOf(size_t k)
    {
        const xgm::GeometrySet& set = m_pWidget->GetGeometry();
        // Ids count from 1 because 0 means no candidate: index 0 draws with id 1, and a click on
        // id 1 selects index 0.
        const int nID = static_cast<int>(k) + 1;
        Arrow a;
        for (const auto& t : set.GetTriangles()) {
            if (t.nID == nID && a.pHead == nullptr) a.pHead = &t;
        }
        for (const auto& q : set.GetQuads()) {
            if (q.nID == nID && a.pShaft == nullptr) a.pShaft = &q;
        }
        // Outlines are not pickable: the arrows' loops come in candidate order.
        if (k < set.GetLineLoops().size()) a.pBorder = &set.GetLineLoops()[k];
        return a;
    }

    /// The bars of candidate k: the quads after its shaft.
    std::vector<const xgm::GeometrySet::Quad*> BarsOf(size_t k)
    {
        std::vector<const xgm::GeometrySet::Quad*> v;
        for (const auto& q : m_pWidget->GetGeometry().GetQuads()) {
            if (q.nID == static_cast<int>(k) + 1) v.push_back(&q);
        }
        // The shaft shares its id with the bars and comes first among the quads, so dropping the
        // first match leaves the bars in drawing order: strength, volume, area.
        if (!v.empty()) v.erase(v.begin());
        return v;
    }

    /// The arrow base: the box centre moved R - 3u along the direction (R = half the diagonal).
    Vector3f Base(const Vector3f& d) const { return d * (std::sqrt(3.0f) / 2.0f - 3.0f * u); }

    /// The tip of candidate k's arrow (the head's middle vertex).
    static Vector3f Tip(const Arrow& a) { return a.pHead->p1; }

    /// The viewport pixel (rows from the top) of an object point drawn under the tool's transform.
    Vector2f PixelOf(const Vector3f& vObject) const
    {
        const Vector3f w = m_pTool->GetCurrentTransform().TransformPoint(vObject);
        Vector2f vScreen;
        m_pCamera->WorldToScreen(w, vScreen);
        // WorldToScreen counts y from the bottom while mouse events count rows from the top, hence
        // the subtraction: y = 150 becomes row 250. The column is moved to the middle of its
        // pixel.
        return Vector2f(std::floor(vScreen[0]) + 0.5f, static_cast<float>(kSize) - vScreen[1]);
    }
    /// The middle of candidate k's shaft.
    Vector2f ShaftPixel(size_t k)
    {
        // Geometry must have been built with candidate k in it, because pShaft is used without a
        // check.
        const Arrow a = ArrowOf(k);
        return PixelOf(Centre({a.pShaft->p0, a.pShaft->p1, a.pShaft->p2, a.pShaft->p3}));
    }

    static MouseEvent Event(const Vector2f& v)
    {
        MouseEvent event(v[0], v[1]);
        event.bLeft = true;
        return event;
    }
    InteractionResult Press(const Vector2f& v)
    {
        // Picks read the geometry, so it is brought up to date before the event, as a drawn frame
        // would do.
        m_pWidget->BuildGeometry();
        return m_pWidget->OnMouseDown(Event(v));
    }
    InteractionResult Release(const Vector2f& v)
    {
        m_pWidget->BuildGeometry();
        return m_pWidget->OnMouseUp(Event(v));
    }

    std::shared_ptr<xgm::Camera> m_pCamera;
    std::shared_ptr<test::FakeOrientationTool> m_pTool;
    std::shared_ptr<DirectionSetWidget> m_pWidget;
    float u = 0.0f;
    float p = 0.0f;
};

// Each metric becomes a fraction t that drives both length, from 3u to 6u, and fill, from pink to
// white. For t = 0.5 that is 1.35 units and the colour (1, 0.75, 0.75).
TEST_F(DirectionSetWidgetTest, ScoresSpreadLengthAndColourBetweenTheLowestAndTheHighest)
{
    struct Case
    {
        const char* pName;
        std::vector<float> vMetrics;
        std::vector<float> vT;
    };
    // The top of the range is never below the smallest positive float. For -2 and -1 it is
    // practically 0, so -1 gets (-1 + 2) / (0 + 2) = 0.5 and not 1. Equal metrics above zero leave
    // no range to divide by and count as t = 1.
    const Case cases[] = {
        {"equal positive metrics: all white and full length", {2.0f, 2.0f, 2.0f}, {1.0f, 1.0f, 1.0f}},
        {"one positive metric", {0.7f}, {1.0f}},
        {"all metrics 0: all pink and short", {0.0f, 0.0f}, {0.0f, 0.0f}},
        {"one and the same negative metric: all pink and short", {-3.0f, -3.0f, -3.0f}, {0.0f, 0.0f, 0.0f}},
        {"mixed negative metrics spread up to the smallest positive float", {-2.0f, -1.0f}, {0.0f, 0.5f}},
        {"mixed metrics", {1.0f, 3.0f, 2.0f}, {0.0f, 1.0f, 0.5f}},
    };
    const Vector3f directions[] = {kRight, kUp, kDown};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        std::vector<xgm::PrintOrientation> v;
        for (size_t k = 0; k < c.vMetrics.size(); ++k) v.push_back(Candidate(directions[k], c.vMetrics[k]));
        SetCandidates(v, 0);
        Built();
        for (size_t k = 0; k < v.size(); ++k) {
            SCOPED_TRACE(k);
            const Arrow a = ArrowOf(k);
            ASSERT_NE(a.pHead, nullptr);
            ASSERT_NE(a.pShaft, nullptr);
            const float t = c.vT[k];
            EXPECT_NEAR((Tip(a) - Base(directions[k])).Length(), (1 - t) * 3 * u + t * 6 * u, 1e-4f) << "length";
            // The projection on a unit direction equals the full length only if the arrow is
            // parallel to it and points the same way, so a reversed or tilted arrow fails here.
            EXPECT_NEAR((Tip(a) - Base(directions[k])).Dot(directions[k]), (Tip(a) - Base(directions[k])).Length(),
                        1e-4f)
                << "along the direction";
            // Candidate 0 is the selected one in every case, hence its full opacity; the score
            // affects colour but not alpha.
            const Color fill(1.0f, 0.5f + 0.5f * t, 0.5f + 0.5f * t, k == 0 ? 1.0f : 0.5f);
            ExpectColor(a.pHead->color, fill, "head");
            ExpectColor(a.pShaft->color, fill, "shaft");
        }
    }
}

TEST_F(DirectionSetWidgetTest, OnlyTheSelectedCandidateIsOpaqueBlueBorderedAndLabelled)
{
    // The selected candidate is not the one with the highest metric, which shows that the
    // highlight follows the selection and not the score.
    SetCandidates({Candidate(kRight, 1.0f), Candidate(kUp, 2.0f), Candidate(kDown, 3.0f)}, 1);
    const xgm::GeometrySet& set = Built();
    for (size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const Arrow a = ArrowOf(k);
        ASSERT_NE(a.pBorder, nullptr);
        const bool bSelected = k == 1;
        ExpectColor(a.pBorder->color, bSelected ? Color(0, 0, 1, 1) : Color(0, 0, 0, 1), "border");
        EXPECT_EQ(a.pHead->color[3], bSelected ? 1.0f : 0.5f);
    }
    std::string sLabels;
    for (const auto& label : set.GetLabels()) {
        // Id 2 belongs to index 1, so labels from either of the other candidates would fail here,
        // and the joined text would also grow beyond three letters.
        EXPECT_EQ(label.nID, 2) << label.text;
        sLabels += label.text;
    }
    EXPECT_EQ(sLabels, "SVA");
}

// With p = 0.01 the bars start 0.15, 0.26 and 0.37 from the arrow's axis, a step of 8 pixels of
// bar plus 3 of gap. Their lengths of 0.2, 0.3 and 0.1 are the values 0.4, 0.6 and 0.2 times 50
// pixels.
TEST_F(DirectionSetWidgetTest, BarsBesideTheArrowAreFiftyPixelsPerUnitInTheirColours)
{
    SetCandidates({Candidate(kRight, 1.0f, /*volume*/ 0.6f, /*area*/ 0.2f, /*strength*/ 0.4f)}, 0);
    const xgm::GeometrySet& set = Built();
    // A single positive metric gives the full arrow length, 1.8, and h follows as 1.8 / 1.2 * 0.08
    // = 0.12.
    const float L = 6 * u;
    const float h = L / 1.2f * 0.08f;
    const float x0 = 3 * p + h;
    // The set's x runs across the arrow (world -Y), its y along it (world +X).
    const float fStart = Base(kRight)[0] + 8 * p + h;
    struct Bar
    {
        const char* pName;
        float x;
        float fValue;
        Color color;
    };
    const Bar expected[] = {{"strength", x0, 0.4f, Color(0.83f, 0.07f, 0.07f, 1)},
                            {"support volume", x0 + 11 * p, 0.6f, Color(0.14f, 0.9f, 0.14f, 1)},
                            {"support area", x0 + 22 * p, 0.2f, Color(0.03f, 0.03f, 0.78f, 1)}};
    const std::vector<const xgm::GeometrySet::Quad*> bars = BarsOf(0);
    ASSERT_EQ(bars.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].pName);
        const auto& q = *bars[i];
        const std::vector<Vector3f> corners = {q.p0, q.p1, q.p2, q.p3};
        // The extent is taken over all four corners, so the check does not depend on the order in
        // which the quad lists them. World y is negated because the set's x runs along -Y.
        float xMin = FLT_MAX, xMax = -FLT_MAX, yMin = FLT_MAX, yMax = -FLT_MAX;
        for (const Vector3f& c : corners) {
            xMin = std::min(xMin, -c[1]);
            xMax = std::max(xMax, -c[1]);
            yMin = std::min(yMin, c[0]);
            yMax = std::max(yMax, c[0]);
        }
        EXPECT_NEAR(xMin, expected[i].x, 1e-5f);
        EXPECT_NEAR(xMax - xMin, 8 * p, 1e-5f);
        EXPECT_NEAR(yMin, fStart, 1e-5f);
        EXPECT_NEAR(yMax - yMin, 50 * p * expected[i].fValue, 1e-5f);
        ExpectColor(q.color, expected[i].color, "bar");
        // The label under the bar.
        ASSERT_EQ(set.GetLabels().size(), 3u);
        const auto& label = set.GetLabels()[i];
        EXPECT_EQ(label.text, std::string(1, "SVA"[i]));
        EXPECT_NEAR((label.frame.GetOrigin() - Vector3f(fStart - 11 * p, -(expected[i].x + p), 0)).Length(), 0.0f,
                    1e-5f);
        EXPECT_NEAR(label.fHeight, 8 * p, 1e-6f);
        EXPECT_EQ(label.fLineWidth, 1.0f);
        ExpectColor(label.strokeColor, Color(0, 0, 0, 1), "label stroke");
        ExpectColor(label.backgroundColor, Color(1, 1, 1, 0), "label background");
    }
    // Two grey guides at the bars' foot and at the height of a full bar.
    ASSERT_EQ(set.GetSegments().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const auto& s = set.GetSegments()[i];
        ExpectColor(s.color0, Color(0.5f, 0.5f, 0.5f, 0.5f), "guide");
        // The guides lie at 0.166 and 0.666 along the arrow, the second marking where a bar of
        // value 1 would end.
        EXPECT_NEAR(s.p0[0], fStart + 50 * p * static_cast<float>(i), 1e-5f);
        EXPECT_NEAR(-s.p0[1], h, 1e-5f);
        // The last bar ends at x0 + 30 pixels, so the guides run 6 pixels past it.
        EXPECT_NEAR(-s.p1[1], x0 + 36 * p, 1e-5f);
    }
}

TEST_F(DirectionSetWidgetTest, WithoutCandidatesNothingIsDrawnAndPressesPassThrough)
{
    const xgm::GeometrySet& set = Built();
    EXPECT_TRUE(set.GetQuads().empty());
    EXPECT_TRUE(set.GetTriangles().empty());
    EXPECT_TRUE(set.GetLineLoops().empty());
    EXPECT_TRUE(set.GetSegments().empty());
    EXPECT_TRUE(set.GetLabels().empty());
    EXPECT_EQ(Press(PixelOf(Vector3f(1, 0, 0))).nCode, InteractionResult::NotHandled);
    // Earlier calls are dropped so that the count covers this overlay pass alone.
    m_Rec.Clear();
    m_pWidget->RenderOverlay(nullptr);
    EXPECT_EQ(m_Rec.CountVertices(), 0u);
    EXPECT_TRUE(m_Rec.IsBalanced());
}

TEST_F(DirectionSetWidgetTest, PressAndReleaseOnOneCandidateSelectsIt)
{
    SetCandidates({Candidate(kRight, 1.0f, 0.5f, 0.5f, 0.5f), Candidate(kDown, 2.0f, 0.5f, 0.5f, 0.5f)}, 1);
    Built();
    // Kept as a pixel, not a pointer, so it remains valid through the rebuilds in Press and
    // Release.
    const Vector2f vArrow = ShaftPixel(0);

    const InteractionResult press = Press(vArrow);
    EXPECT_EQ(press.nCode, InteractionResult::Capture);
    EXPECT_EQ(press.pHandler.lock(), std::static_pointer_cast<InteractionHandler>(m_pWidget));
    EXPECT_EQ(m_pWidget->GetPressedID(), 1);
    // The drag passes over the other candidate, yet the release back on the first still selects
    // it: what counts is the id at press and at release, not the path between.
    EXPECT_EQ(m_pWidget->OnMouseDrag(Event(ShaftPixel(1))).nCode, InteractionResult::Handled);
    EXPECT_TRUE(m_pTool->m_vSelectCalls.empty()) << "a drag moves nothing";
    EXPECT_EQ(Release(vArrow).nCode, InteractionResult::Handled);
    // The pressed id 1 arrives at the tool as index 0.
    EXPECT_EQ(m_pTool->m_vSelectCalls, std::vector<int>{0});
    EXPECT_EQ(m_pWidget->GetPressedID(), 0);
}

TEST_F(DirectionSetWidgetTest, AClickOnACandidatesBarsSelectsIt)
{
    SetCandidates({Candidate(kRight, 1.0f, 0.8f, 0.8f, 0.8f), Candidate(kDown, 2.0f, 0.8f, 0.8f, 0.8f)}, 1);
    Built();
    const std::vector<const xgm::GeometrySet::Quad*> bars = BarsOf(0);
    ASSERT_EQ(bars.size(), 3u);
    // The middle bar, for support volume. Its value of 0.8 makes it 40 pixels long and 8 wide, and
    // it lies clear of the shaft, so the hit can come only from the bar.
    const Vector2f vBar = PixelOf(Centre({bars[1]->p0, bars[1]->p1, bars[1]->p2, bars[1]->p3}));
    EXPECT_EQ(Press(vBar).nCode, InteractionResult::Capture);
    Release(vBar);
    EXPECT_EQ(m_pTool->m_vSelectCalls, std::vector<int>{0});
}

TEST_F(DirectionSetWidgetTest, ReleaseOnAnotherCandidateOrOnNothingSelectsNothing)
{
    SetCandidates({Candidate(kRight, 1.0f), Candidate(kDown, 2.0f)}, 1);
    Built();
    Press(ShaftPixel(0));
    // The release is handled although nothing gets selected, because the widget still holds the
    // press; it must also forget the pressed id, or the next click would start from a stale one.
    EXPECT_EQ(Release(ShaftPixel(1)).nCode, InteractionResult::Handled);
    Press(ShaftPixel(0));
    // The upper left corner is empty, as the two arrows run right and down.
    EXPECT_EQ(Release(PixelOf(Vector3f(-1.5f, 1.5f, 0))).nCode, InteractionResult::Handled);
    EXPECT_TRUE(m_pTool->m_vSelectCalls.empty());
    EXPECT_EQ(m_pWidget->GetPressedID(), 0);
    // A press on empty space is not taken.
    EXPECT_EQ(Press(PixelOf(Vector3f(-1.5f, 1.5f, 0))).nCode, InteractionResult::NotHandled);
}

TEST_F(DirectionSetWidgetTest, PicksFollowTheArrowsTurnedWithTheObject)
{
    // A quarter turn about Z about an off-centre pivot: the candidate along +X
    // is drawn along +Y and the one along -Y along +X.
    auto pObject = test::MakeBoxObject(Vector3f(-0.3f, -0.5f, -0.5f), Vector3f(0.7f, 0.5f, 0.5f));
    m_pTool = std::make_shared<test::FakeOrientationTool>(pObject);
    // The fixture's pointer and the widget's tool are replaced together, since SetCandidates and
    // PixelOf work through m_pTool.
    m_pWidget->SetTool(m_pTool);
    SetCandidates({Candidate(kRight, 1.0f), Candidate(kDown, 1.0f)}, 0);
    // Must follow SetCandidates, which resets the preview rotation to identity.
    m_pTool->SetPreviewRotation(Wm4::Matrix3f(Vector3f(0, 0, 1), 1.5707963f));
    Built();
    const Vector3f c = m_pTool->GetCenter();
    // The box centre is (0.2, 0, 0), so this object point is drawn at (0.2, 1.2, 0). Equal metrics
    // make both arrows full length; a short one would end at 0.866 and miss the point 1.2 out.
    const Vector2f vDrawnUp = PixelOf(c + Vector3f(1.2f, 0, 0));
    Vector2f vScreen;
    m_pCamera->WorldToScreen(c + Vector3f(0, 1.2f, 0), vScreen);
    EXPECT_NEAR(vDrawnUp[1], kSize - vScreen[1], 1.0f) << "drawn along +Y";
    EXPECT_EQ(m_pWidget->PickOrientation(vDrawnUp), 1);
    m_pWidget->BuildGeometry();
    m_pCamera->WorldToScreen(c + Vector3f(1.2f, 0, 0), vScreen);
    EXPECT_EQ(m_pWidget->PickOrientation(Vector2f(vScreen[0], kSize - vScreen[1])), 2);

    float fDistance = -1.0f;
    EXPECT_TRUE(m_pWidget->HitTest(vDrawnUp[0], vDrawnUp[1], fDistance));
    Vector3f o, d;
    m_pCamera->GetPixelRay(vDrawnUp[0], vDrawnUp[1], o, d, false);
    // The ray meets z = 0 at parameter o.z / -d.z, and the length of d turns that into a distance:
    // an origin 9 above the plane with d = (0, 0, -1) gives 9.
    EXPECT_NEAR(fDistance, o[2] / -d[2] * d.Length(), 1e-3f) << "from the ray origin to the arrow plane z = 0";
    EXPECT_FALSE(m_pWidget->HitTest(5.0f, 5.0f, fDistance));
    // The successful hit left a positive distance in the variable, so the miss itself must have
    // written the 0.
    EXPECT_EQ(fDistance, 0.0f);
}

TEST_F(DirectionSetWidgetTest, DrawsInTheOverlayUnderTheToolsRotationAboutItsOrigin)
{
    auto pObject = test::MakeBoxObject(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f));
    m_pTool = std::make_shared<test::FakeOrientationTool>(pObject);
    m_pWidget->SetTool(m_pTool);
    SetCandidates({Candidate(kRight, 1.0f)}, 0);
    const Wm4::Matrix3f M(Vector3f(1, 0, 0), 0.5f);
    m_pTool->SetPreviewRotation(M);

    m_Rec.Clear();
    m_pWidget->Render(nullptr);
    EXPECT_EQ(m_Rec.CountVertices(), 0u) << "nothing in the 3D pass";
    m_pWidget->RenderOverlay(nullptr);
    EXPECT_GT(m_Rec.CountVertices(), 0u);
    EXPECT_TRUE(m_Rec.IsBalanced());
    const auto translations = m_Rec.CallsNamed("Translatef");
    ASSERT_GE(translations.size(), 2u);
    // OpenGL applies the last multiplied matrix first: the points move by minus the box centre,
    // turn, and move back. A box centred on the origin would make both translations zero and hide
    // a wrong pivot.
    EXPECT_EQ(translations[0].vArgs, (std::vector<double>{0.5, 0.5, 0.5}));
    EXPECT_EQ(translations[1].vArgs, (std::vector<double>{-0.5, -0.5, -0.5}));
    const auto rotations = m_Rec.CallsNamed("MultMatrixf");
    ASSERT_GE(rotations.size(), 1u);
    for (int r = 0; r < 3; ++r) {
        for (int col = 0; col < 3; ++col) {
            // OpenGL matrices are stored by columns, so M(2, 1) is element 6. The rotation is not
            // symmetric, M(2, 1) and M(1, 2) having opposite signs, so a transposed upload fails.
            EXPECT_NEAR(rotations[0].vArgs[static_cast<size_t>(4 * col + r)], M(r, col), 1e-6) << r << col;
        }
    }
}

TEST_F(DirectionSetWidgetTest, TakesTheBoundsOfTheTargetMesh)
{
    // The box differs in size and position on each axis, so mixed-up axes or a recentred box would
    // show. The bounds are read with no build or draw after SetTool.
    auto pObject = test::MakeBoxObject(Vector3f(1, 2, 3), Vector3f(2, 4, 6));
    m_pWidget->SetTool(std::make_shared<test::FakeOrientationTool>(pObject));
    const Wm4::AxisAlignedBox3f& B = m_pWidget->GetObjectBounds();
    EXPECT_EQ(Vector3f(B.Min[0], B.Min[1], B.Min[2]), Vector3f(1, 2, 3));
    EXPECT_EQ(Vector3f(B.Max[0], B.Max[1], B.Max[2]), Vector3f(2, 4, 6));
}

}  // namespace
}  // namespace fc
