// Shape builders, stroke-font labels and guides of the geometry set: what
// they append, and what they leave of the set's state.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tools/GeometrySet.h"

namespace {

using xgm::Frame3f;
using xgm::GeometrySet;
using Wm4::Vector3f;
using Color = GeometrySet::Color;

// The three colours differ pairwise and are opaque, so a fill, a border and a leftover colour can
// be told apart by equality alone.
const Color Red(1, 0, 0, 1);
const Color Blue(0, 0, 1, 1);
const Color Black(0, 0, 0, 1);
constexpr float Pi = 3.14159265f;

// Compares the distance between the points with the tolerance, not each coordinate. The comparison
// is a strict less-than, so a NaN coordinate fails it. A failure is reported at the line inside
// this helper, which is why both points are printed.
void ExpectNear(const Vector3f& a, const Vector3f& b, float fTolerance = 1e-5f)
{
    EXPECT_LT((a - b).Length(), fTolerance) << "(" << a[0] << ", " << a[1] << ", " << a[2] << ") vs (" << b[0]
                                            << ", " << b[1] << ", " << b[2] << ")";
}

// Sizes of the set's primitive lists. The case tables fill this by position, so the field order is
// part of every expected row, and a field inserted in the middle would silently shift the numbers
// after it.
struct Counts
{
    size_t loops, loopVertices, segments, triangles, quads, fans, fanVertices, strips, stripPairs;
};

// Fills Counts by position as well, so this list must stay in the declaration order of the fields.
Counts CountsOf(const GeometrySet& set)
{
    return {set.GetLineLoops().size(), set.GetLoopVertices().size(), set.GetSegments().size(),
            set.GetTriangles().size(), set.GetQuads().size(),        set.GetFans().size(),
            set.GetFanVertices().size(), set.GetStrips().size(),    set.GetStripPairs().size()};
}

// One row of the table: a label for the failure trace, a call that appends one shape, and the
// sizes expected afterwards in a set that was empty before.
struct BuilderCase
{
    const char* name;
    std::function<void(GeometrySet&)> build;
    Counts expected;
};

TEST(GeometrySetBuildersTest, ShapesAppendTheirPrimitiveCounts)
{
    // The lambdas below capture this frame by reference and run later in the loop, so it has to
    // outlive the table.
    const Frame3f f;
    // The numbers follow from the shapes. A disc of 12 is one fan of 14 vertices: centre, 12 rim
    // points and the first rim point again. A sphere of 10 x 6 has two caps of 12 vertices and 4
    // bands of 11 pairs, while two stacks leave caps alone. Box edges are two loops of 4 plus 4
    // segments, 12 edges in all. The arc band's 33 pairs give 2 x 32 side segments and 2 end
    // rungs, 66. A border with zero alpha adds no loop.
    const std::vector<BuilderCase> cases = {
        {"circle of 12", [&](GeometrySet& s) { s.AppendCircle(Red, f, 1, 12); }, {1, 12, 0, 0, 0, 0, 0, 0, 0}},
        {"disc of 12", [&](GeometrySet& s) { s.AppendDisc(Red, f, 1, 12); }, {0, 0, 0, 0, 0, 1, 14, 0, 0}},
        {"cone of 8", [&](GeometrySet& s) { s.AppendCone(Red, f, 1, 2, 8); }, {0, 0, 0, 0, 0, 2, 20, 0, 0}},
        {"cylinder of 8", [](GeometrySet& s) { s.AppendCylinder(Red, 1, 2, 8); }, {0, 0, 0, 0, 0, 2, 20, 1, 10}},
        {"sphere 10 x 6", [](GeometrySet& s) { s.AppendSphere(Red, 1, 10, 6, nullptr); },
         {0, 0, 0, 0, 0, 2, 24, 4, 44}},
        {"sphere of two stacks", [](GeometrySet& s) { s.AppendSphere(Red, 1, 10, 2, nullptr); },
         {0, 0, 0, 0, 0, 2, 24, 0, 0}},
        {"box", [](GeometrySet& s) { s.AppendBox(Red, 2, false, Black); }, {0, 0, 0, 0, 6, 0, 0, 0, 0}},
        {"box with edges", [](GeometrySet& s) { s.AppendBox(Red, 2, true, Black); }, {2, 8, 4, 0, 6, 0, 0, 0, 0}},
        {"bordered disc", [&](GeometrySet& s) { s.AppendBorderedDisc(f, 1, Red, Black); },
         {1, 32, 0, 0, 0, 1, 34, 0, 0}},
        {"bordered disc, clear border", [&](GeometrySet& s) { s.AppendBorderedDisc(f, 1, Red, Color(0, 0, 0, 0)); },
         {0, 0, 0, 0, 0, 1, 34, 0, 0}},
        {"protractor of 8", [&](GeometrySet& s) { s.AppendProtractorRing(f, 1, Red, Black, 8); },
         {1, 64, 8, 0, 0, 0, 0, 0, 0}},
        {"flat arrow", [&](GeometrySet& s) { s.AppendFlatArrow(f, 1, 0.2f, 0.3f, 0.01f, Red, Black); },
         {1, 7, 0, 1, 1, 0, 0, 0, 0}},
        {"scaled flat arrow", [&](GeometrySet& s) { s.AppendScaledFlatArrow(f, 1, 0.01f, Red, Black); },
         {1, 7, 0, 1, 1, 0, 0, 0, 0}},
        {"pointer", [&](GeometrySet& s) { s.AppendPointerTriangle(f, 1, 2, Red, Black); },
         {1, 3, 0, 1, 0, 0, 0, 0, 0}},
        {"bordered rectangle", [&](GeometrySet& s) { s.AppendBorderedRectangle(f, 1, 2, Red, Black); },
         {1, 4, 0, 0, 1, 0, 0, 0, 0}},
        {"bordered right triangle", [&](GeometrySet& s) { s.AppendBorderedRightTriangle(f, 1, 2, Red, Black); },
         {1, 3, 0, 1, 0, 0, 0, 0, 0}},
        {"arc band", [&](GeometrySet& s) { s.AppendArcBand(f, 0, Pi / 2, 1, 2, Red, Black); },
         {0, 0, 66, 0, 0, 0, 0, 1, 33}},
        {"rectangle", [](GeometrySet& s) { s.AppendRectangle(Wm4::Vector4f(0, 0, 1, 1), Red); },
         {0, 0, 0, 0, 1, 0, 0, 0, 0}},
    };
    for (const BuilderCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh set for each row makes the sizes absolute; a shared one would add up the shapes
        // of earlier rows.
        GeometrySet set;
        c.build(set);
        const Counts got = CountsOf(set);
        // Compared field by field, so a failure names the list that is off and the remaining lists
        // are still checked.
        EXPECT_EQ(got.loops, c.expected.loops);
        EXPECT_EQ(got.loopVertices, c.expected.loopVertices);
        EXPECT_EQ(got.segments, c.expected.segments);
        EXPECT_EQ(got.triangles, c.expected.triangles);
        EXPECT_EQ(got.quads, c.expected.quads);
        EXPECT_EQ(got.fans, c.expected.fans);
        EXPECT_EQ(got.fanVertices, c.expected.fanVertices);
        EXPECT_EQ(got.strips, c.expected.strips);
        EXPECT_EQ(got.stripPairs, c.expected.stripPairs);
    }
}

// Every builder leaves the caller's pick id, line width and frame as they
// were; its borders are never picked.
TEST(GeometrySetBuildersTest, BuildersRestoreStateAndBordersAreNotPickable)
{
    // This origin differs from the one given to the set below, so a builder that left its own
    // frame in the set would be noticed.
    const Frame3f f(Vector3f(0, 0, 1));
    // Covers builders that change state for borders, text or guides. The pointer gets a negative
    // size here, so that path has to restore the state too.
    const std::vector<std::pair<const char*, std::function<void(GeometrySet&)>>> builders = {
        {"box", [](GeometrySet& s) { s.AppendBox(Red, 2, true, Black); }},
        {"bordered disc", [&](GeometrySet& s) { s.AppendBorderedDisc(f, 1, Red, Black); }},
        {"protractor", [&](GeometrySet& s) { s.AppendProtractorRing(f, 1, Red, Black, 24); }},
        {"flat arrow", [&](GeometrySet& s) { s.AppendFlatArrow(f, 1, 0.2f, 0.3f, 0.01f, Red, Black); }},
        {"pointer", [&](GeometrySet& s) { s.AppendPointerTriangle(f, 1, -2, Red, Black); }},
        {"arc band", [&](GeometrySet& s) { s.AppendArcBand(f, 0, Pi, 1, 2, Red, Black); }},
        {"dimension label",
         [&](GeometrySet& s) { s.AppendDimensionLabel(f, 1, "10", Black, Red, Red, Black, 2, true, true); }},
        {"ruler", [&](GeometrySet& s) { s.AppendRuler(f, Vector3f(1, 0, 0), Vector3f(0, 0, 0), 10, Red, Black, 4, 3); }},
        {"grid", [](GeometrySet& s) { s.AppendGrid(Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 0), 5, Red, 2, 1); }},
        {"axis ticks",
         [&](GeometrySet& s) { s.AppendAxisWithEndTicks(f, Vector3f(1, 0, 0), Frame3f(), 2, 0.1f, Red, true); }},
        {"faded line", [](GeometrySet& s) { s.AppendFadedLine(Vector3f(0, 0, 0), Vector3f(1, 0, 0), 1, 1, Red); }},
    };
    for (const auto& [name, build] : builders) {
        SCOPED_TRACE(name);
        GeometrySet set;
        // Values unlikely to be left by a builder: id 7 is distinct from the 0 used for borders,
        // and width 3.5 from the tick widths 1 and 2 seen in the tests below.
        set.m_nPickID = 7;
        set.m_fLineWidth = 3.5f;
        set.m_vFrame.SetOrigin(Vector3f(0.5f, 0, 0));
        build(set);
        EXPECT_EQ(set.m_nPickID, 7);
        // Exact equality is right here, because the old value should be put back rather than
        // recomputed.
        EXPECT_EQ(set.m_fLineWidth, 3.5f);
        EXPECT_EQ(set.m_vFrame.GetOrigin(), Vector3f(0.5f, 0, 0));
        // Builders without loops pass this trivially, as do those without segments or triangles in
        // the loops that follow.
        for (const auto& loop : set.GetLineLoops()) {
            EXPECT_EQ(loop.nID, 0);
        }
        // Segments include the lines of the ruler, grid, axis and faded line, so guides carry id 0
        // just as borders do.
        for (const auto& segment : set.GetSegments()) {
            EXPECT_EQ(segment.nID, 0);
        }
        // The filled part keeps the caller's id. Borders must therefore switch the id to 0 for
        // their own primitives and then back to 7.
        for (const auto& triangle : set.GetTriangles()) {
            EXPECT_EQ(triangle.nID, 7);
        }
    }
}

// Callers that append more geometry after an arrow or pointer inherit its border colour and must
// set their own again. Box and disc put the previous colour back.
TEST(GeometrySetBuildersTest, ColourIsLeftAtTheBorderOnlyByArrowsAndPointers)
{
    const Frame3f f;
    GeometrySet set;
    // Blue is neither the fill nor the border of the next two shapes, so finding it afterwards
    // proves a restore.
    set.m_vColor = Blue;
    set.AppendBox(Red, 1, true, Black);
    set.AppendDisc(Red, f, 1, 8);
    EXPECT_EQ(set.m_vColor, Blue);
    set.AppendFlatArrow(f, 1, 0.2f, 0.3f, 0.01f, Red, Black);
    EXPECT_EQ(set.m_vColor, Black);
    // The border changes to Blue because the set already holds Black from the previous arrow; a
    // second Black border would prove nothing.
    set.AppendScaledFlatArrow(f, 1, 0.01f, Red, Blue);
    EXPECT_EQ(set.m_vColor, Blue);
    set.AppendPointerTriangle(f, 1, 1, Red, Black);
    EXPECT_EQ(set.m_vColor, Black);
    // The triangle stored its fill colour when it was appended, so the later switch to the border
    // colour does not reach it.
    EXPECT_EQ(set.GetTriangles().back().color, Red);
}

// Blending from white to black makes the red channel equal to the blend weight, so the weight can
// be read straight from a strip's colour. It is the mean cosine of the band's two polar angles:
// about 0.354 for the first band and -0.354 for the second.
TEST(GeometrySetBuildersTest, SphereBlendsBandsTowardsTheSecondColourWithoutClamping)
{
    const Color white(1, 1, 1, 0.6f);
    const Color black(0, 0, 0, 0.6f);
    GeometrySet set;
    set.AppendSphere(white, 1, 8, 4, &black);
    // Four stacks are two caps and two bands. This is an assertion because the strips are indexed
    // next.
    ASSERT_EQ(set.GetStrips().size(), 2u);
    // Band 1 lies between polar angles pi/4 and pi/2, band 2 between pi/2 and 3 pi/4.
    const float f1 = (std::cos(Pi / 4) + std::cos(Pi / 2)) / 2;
    const float f2 = (std::cos(Pi / 2) + std::cos(3 * Pi / 4)) / 2;
    EXPECT_NEAR(set.GetStrips()[0].color[0], f1, 1e-6f);
    EXPECT_NEAR(set.GetStrips()[1].color[0], f2, 1e-6f);
    // The weight runs below zero past the equator and the colour goes with it, so code reading
    // these colours may meet components outside 0 to 1.
    EXPECT_LT(set.GetStrips()[1].color[0], 0.0f);
    // Both colours have alpha 0.6, so a linear blend keeps 0.6 whatever the weight, even a
    // negative one.
    EXPECT_NEAR(set.GetStrips()[1].color[3], 0.6f, 1e-6f);
    EXPECT_EQ(set.GetFans()[0].color, white);
    EXPECT_EQ(set.GetFans()[1].color, black);
    // Each cap has s + 1 rim vertices: the first and last meet.
    const auto& v = set.GetFanVertices();
    // With 8 slices the first fan holds its centre at index 0 and its rim at 1 to 9.
    ExpectNear(v[1], v[9]);

    // Without a second colour there is nothing to blend: bands and caps all take the first one.
    GeometrySet plain;
    plain.AppendSphere(white, 1, 8, 4, nullptr);
    for (const auto& strip : plain.GetStrips()) {
        EXPECT_EQ(strip.color, white);
    }
    EXPECT_EQ(plain.GetFans()[1].color, white);
}

// The set's frame is moved to z = 1, so with a length of 2 the caps belong at z = 1 and z = 3.
// This also shows that the fan vertices are stored with the frame already applied.
TEST(GeometrySetBuildersTest, CylinderCapsLieAtItsEnds)
{
    GeometrySet set;
    set.m_vFrame.SetOrigin(Vector3f(0, 0, 1));
    set.AppendCylinder(Red, 0.5f, 2, 6);
    const auto& fans = set.GetFans();
    const auto& v = set.GetFanVertices();
    for (int i = 0; i < fans[1].nCount; ++i) {
        // All fans share one vertex list, so a fan's vertices are found through its first index
        // and count. The second fan is the far cap.
        EXPECT_FLOAT_EQ(v[static_cast<size_t>(fans[1].nFirst + i)][2], 3.0f);
    }
    EXPECT_FLOAT_EQ(v[0][2], 1.0f);
    // The side strip closes on its first pair.
    const auto& pairs = set.GetStripPairs();
    // Exact equality, so the closing pair must repeat the first point and not merely come close to
    // it.
    EXPECT_EQ(pairs.back().a, pairs.front().a);
}

// Sorts each tick by length and width together: 0.2 and 2 at quarter turns, 0.15 and 2 at the
// eighths between them, 0.1 and 1 elsewhere. With 24 ticks, 15 degrees apart, 4 fall on multiples
// of 90, 4 more on the other multiples of 45, and 16 are plain. With 4 ticks no eighth is reached.
TEST(GeometrySetBuildersTest, ProtractorTickClasses)
{
    struct TickCase
    {
        int nTicks;
        int nQuarter, nEighth, nPlain;
    };
    for (const TickCase& c : {TickCase{8, 4, 4, 0}, TickCase{24, 4, 4, 16}, TickCase{4, 4, 0, 0}}) {
        SCOPED_TRACE(c.nTicks);
        GeometrySet set;
        set.AppendProtractorRing(Frame3f(), 1, Red, Black, c.nTicks);
        // A tick that fits no class is not counted, so a wrong length or width shows up as a count
        // that is too low.
        int nQuarter = 0, nEighth = 0, nPlain = 0;
        for (const auto& tick : set.GetSegments()) {
            const float fLength = (tick.p1 - tick.p0).Length();
            if (std::fabs(fLength - 0.2f) < 1e-5f && tick.fWidth == 2) {
                ++nQuarter;
            } else if (std::fabs(fLength - 0.15f) < 1e-5f && tick.fWidth == 2) {
                ++nEighth;
            } else if (std::fabs(fLength - 0.1f) < 1e-5f && tick.fWidth == 1) {
                ++nPlain;
            }
        }
        EXPECT_EQ(nQuarter, c.nQuarter);
        EXPECT_EQ(nEighth, c.nEighth);
        EXPECT_EQ(nPlain, c.nPlain);
    }
}

// Strip pairs are stored in world space, so tracing them must not apply the set's frame again. The
// first point, local (0, 0, 0), has to come out at x = 10; a second transform would give 20.
TEST(GeometrySetBuildersTest, StripTracesUseWorldPointsWithoutPickIds)
{
    GeometrySet set;
    set.m_nPickID = 4;
    set.m_vFrame.SetOrigin(Vector3f(10, 0, 0));
    set.BeginTriangleStrip(Red, false);
    for (int i = 0; i < 4; ++i) {
        set.AppendStripPair(Vector3f(static_cast<float>(i), 0, 0), Vector3f(static_cast<float>(i), 1, 0));
    }
    // Closing appends the first pair once more, which turns the four pairs into five.
    set.CloseTriangleStrip();
    set.TraceStripEdges(Black);
    set.TraceStripRims(Black);
    set.TraceStripRungs(Black, 2);
    // Five pairs: 2 x 4 side segments, 2 end rungs; rims of 4 each; rungs 0, 2, 4.
    EXPECT_EQ(set.GetSegments().size(), 10u + 3u);
    ASSERT_EQ(set.GetLineLoops().size(), 2u);
    // The rim loops leave out the repeated closing pair, since a loop joins its last vertex to its
    // first by itself.
    EXPECT_EQ(set.GetLineLoops()[0].nCount, 4);
    EXPECT_EQ(set.GetLoopVertices().front(), Vector3f(10, 0, 0));
    EXPECT_EQ(set.GetSegments().front().p0, Vector3f(10, 0, 0));
    EXPECT_EQ(set.GetLineLoops()[0].nID, 0);
    EXPECT_EQ(set.m_nPickID, 4);
    EXPECT_EQ(set.m_vFrame.GetOrigin(), Vector3f(10, 0, 0));
    // A step of 0 draws a rung at each of the five pairs, as a step of 1 would, so it must not
    // reach a division or a loop increment unguarded.
    set.TraceStripRungs(Black, 0);
    EXPECT_EQ(set.GetSegments().size(), 13u + 5u);
}

// ---- labels ----------------------------------------------------------------------------------

TEST(GeometrySetLabelTest, MeasuredWidthEqualsDrawnWidth)
{
    struct TextCase
    {
        std::string text;
        float fHeight;
        float fWidth;
    };
    // Includes the empty string, which has no glyph and no gap, and "\xff", which is negative
    // where char is signed and still has to yield a width of 0.5.
    const std::vector<TextCase> cases = {
        {"12.5", 1, 2.15f}, {"-5", 1, 1.15f}, {"V", 1, 0.7f},  {"W", 2, 1.8f},          {"", 1, 0},
        {"^", 1, 0.2f},     {"ab", 1, 1.15f}, {"1 ,", 1, 1.2f}, {"AS", 1, 1.55f},        {"\xff", 1, 0.5f},
        {"45.00^", 0.5f, 0.5f * (0.5f * 4 + 0.2f + 0.2f + 5 * 0.15f)},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_NEAR(GeometrySet::MeasureText(c.text, c.fHeight), c.fWidth, 1e-5f);
        GeometrySet set;
        set.AppendText(c.text, Frame3f(), Black, 1, c.fHeight, Color(1, 1, 1, 1));
        EXPECT_NEAR(set.GetLabels().back().fWidth, c.fWidth, 1e-5f);
    }
}

TEST(GeometrySetLabelTest, GlyphStrokesArePlacedByTheLabelFrame)
{
    GeometrySet set;
    // Text keeps the caller's pick id, unlike borders and guide lines.
    set.m_nPickID = 3;
    set.m_vFrame.SetOrigin(Vector3f(100, 100, 100));  // labels ignore the set's frame
    // A quarter turn about z with an offset origin, so swapped axes or a missing translation would
    // change the expected points.
    const Frame3f frame(Vector3f(1, 2, 3), Vector3f(0, 1, 0), Vector3f(-1, 0, 0), Vector3f(0, 0, 1));
    set.AppendText("1.^", frame, Black, 1, 2, Color(1, 1, 1, 0));
    const auto& label = set.GetLabels().back();
    EXPECT_EQ(label.nID, 3);
    ASSERT_EQ(label.strokes.size(), 3u);
    // "1" at pen 0: (0.25, 0) .. (0.25, 1) times h, along X = +y and Y = -x.
    EXPECT_EQ(label.strokes[0].front(), Vector3f(1, 2.5f, 3));
    EXPECT_EQ(label.strokes[0].back(), Vector3f(-1, 2.5f, 3));
    // "." is a single point at (0.1 h) after the pen moved 0.5 h + 0.15 h.
    ASSERT_EQ(label.strokes[1].size(), 1u);
    EXPECT_NEAR(label.strokes[1][0][1], 2 + 2 * (0.65f + 0.1f), 1e-5f);
    // "^" is the small closed square of the degree sign at the cap line.
    ASSERT_EQ(label.strokes[2].size(), 5u);
    EXPECT_EQ(label.strokes[2].front(), label.strokes[2].back());
    EXPECT_NEAR(label.strokes[2][0][0], 1 - 2 * 0.8f, 1e-5f);
}

TEST(GeometrySetLabelTest, EmptyTextKeepsItsBackgroundQuad)
{
    GeometrySet set;
    set.AppendText("", Frame3f(), Black, 1, 2, Color(1, 1, 1, 1));
    const auto& label = set.GetLabels().back();
    EXPECT_TRUE(label.strokes.empty());
    // Corner 0 is shared by both measured sides: corner 1 lies along the width and corner 3 along
    // the height. At height 2 the margins add 0.8 to each, giving 0 + 0.8 and 2 + 0.8. The quad
    // sits 0.2 below the text plane, so the two do not coincide.
    Vector3f c[4];
    GeometrySet::GetLabelQuad(label, c);
    EXPECT_NEAR((c[1] - c[0]).Length(), 0.8f, 1e-6f);
    EXPECT_NEAR((c[3] - c[0]).Length(), 2.8f, 1e-6f);
    EXPECT_NEAR(c[0][2], -0.2f, 1e-6f);
}

TEST(GeometrySetLabelTest, CenteredTextCentresOnTheMeasuredWidth)
{
    for (const bool bVertical : {false, true}) {
        SCOPED_TRACE(bVertical);
        GeometrySet set;
        const Frame3f frame(Vector3f(5, 5, 0));
        // Both are outputs of the call: the frame the text was really placed with, and its
        // measured width.
        Frame3f used;
        float w = 0;
        set.AppendCenteredText(frame, 1, "-5V", Black, 1, bVertical, Color(1, 1, 1, 1), &used, &w);
        // This comes to 2.0, so the text starts at x = 4 and ends at 6. Vertical centring lowers
        // the origin by half the height, from 5 to 4.5.
        EXPECT_NEAR(w, 0.5f + 0.5f + 0.7f + 2 * 0.15f, 1e-5f);
        EXPECT_NEAR(used.GetOrigin()[0], 5 - w / 2, 1e-5f);
        EXPECT_NEAR(used.GetOrigin()[1], bVertical ? 4.5f : 5.0f, 1e-5f);
        // The last stroke ("V") ends at the label's right edge, w/2 right of the centre.
        EXPECT_NEAR(set.GetLabels().back().strokes.back().back()[0], 5 + w / 2, 1e-5f);
    }
}

TEST(GeometrySetLabelTest, DimensionLabelHasAPointerOnEachSide)
{
    GeometrySet set;
    set.m_vColor = Blue;
    set.AppendDimensionLabel(Frame3f(), 2, "10", Black, Color(1, 1, 1, 0.8f), Red, Black, 2, true, false);
    // "10" at height 2 measures 2 x 1.15 = 2.3, which puts the pointer tips, stored as p1, at x =
    // -2.65 and 2.65.
    const float w = GeometrySet::MeasureText("10", 2);
    ASSERT_EQ(set.GetTriangles().size(), 2u);
    // Pointers at mid-height, a quarter height outside the text, pointing outwards by half a height.
    const auto& left = set.GetTriangles()[0];
    const auto& right = set.GetTriangles()[1];
    EXPECT_NEAR(left.p1[0], -w / 2 - 0.5f - 1.0f, 1e-5f);
    EXPECT_NEAR(left.p1[1], 1.0f, 1e-5f);
    EXPECT_NEAR(right.p1[0], w / 2 + 0.5f + 1.0f, 1e-5f);
    EXPECT_EQ(left.color, Red);
    // The label passes on the colour behaviour of its pointers: the set began with Blue and ends
    // with Black.
    EXPECT_EQ(set.m_vColor, Black);
    // One outline for each pointer; the text and its background add no loops.
    EXPECT_EQ(set.GetLineLoops().size(), 2u);
}

// ---- guides ----------------------------------------------------------------------------------

TEST(GeometrySetGuidesTest, RulerStepsHalfLengthAndFade)
{
    GeometrySet set;
    set.AppendRuler(Frame3f(), Vector3f(1, 0, 0), Vector3f(0, 0, 0), 10, Red, Black, 1, 3);
    const auto& s = set.GetSegments();
    // n = 4 major steps: the line reaches 12 and fades out to 14.4 on both sides.
    ASSERT_GE(s.size(), 3u);
    EXPECT_NEAR(s[0].p0[0], -14.4f, 1e-5f);
    EXPECT_EQ(s[0].color0[3], 0.0f);
    EXPECT_NEAR(s[1].p0[0], -12.0f, 1e-5f);
    EXPECT_NEAR(s[1].p1[0], 12.0f, 1e-5f);
    EXPECT_NEAR(s[2].p1[0], 14.4f, 1e-5f);
    EXPECT_EQ(s[2].color1[3], 0.0f);
    // Major ticks at 0, +-3 .. +-12, 1.5 x 0.05 x length each side; no minor ticks.
    EXPECT_EQ(s.size(), 3u + 9u);
    // Half a tick is 1.5 x 0.05 x 10 = 0.75, so the full tick spans 1.5.
    EXPECT_NEAR(s[3].p1[1] - s[3].p0[1], 1.5f, 1e-5f);
    EXPECT_EQ(s[3].fWidth, 2.0f);
    EXPECT_EQ(s.back().fWidth, 2.0f);
}

// Checks how the number of steps n, at least 1 even when the step exceeds the length, turns into
// segments. Minor ticks fill each interval on both sides, one fewer than the subdivisions.
TEST(GeometrySetGuidesTest, RulerAndGridLineCounts)
{
    struct GuideCase
    {
        const char* name;
        std::function<void(GeometrySet&)> build;
        size_t nSegments;
    };
    // Captured by reference in the table, so these must live as long as its lambdas.
    const Vector3f x(1, 0, 0), y(0, 1, 0), o(0, 0, 0);
    const std::vector<GuideCase> cases = {
        // n = 1: line, 1 + 2 majors, 2 x (4 - 1) minors.
        {"ruler, step above length", [&](GeometrySet& s) { s.AppendRuler(Frame3f(), x, o, 2, Red, Black, 4, 5); },
         3 + 3 + 6},
        // n = 4: line, 9 majors, 4 x 2 x 2 minors.
        {"ruler of 3 subdivisions", [&](GeometrySet& s) { s.AppendRuler(Frame3f(), x, o, 10, Red, Black, 3, 3); },
         3 + 9 + 16},
        // n = 3 per pass: 7 majors, 3 x 2 x 1 minors, 3 segments each.
        {"grid", [&](GeometrySet& s) { s.AppendGrid(x, y, o, 2, Red, 2, 1); }, 2 * 3 * (7 + 6)},
        {"grid without minors", [&](GeometrySet& s) { s.AppendGrid(x, y, o, 2, Red, 1, 1); }, 2 * 3 * 7},
    };
    for (const GuideCase& c : cases) {
        SCOPED_TRACE(c.name);
        GeometrySet set;
        c.build(set);
        EXPECT_EQ(set.GetSegments().size(), c.nSegments);
    }
}

TEST(GeometrySetGuidesTest, AxisEndTicks)
{
    const Frame3f f(Vector3f(0, 0, 0));
    GeometrySet set;
    // The axis is perpendicular to both X and Y of the second frame, and nothing at all is added,
    // not even the line that the last argument asks for.
    set.AppendAxisWithEndTicks(f, Vector3f(0, 0, 1), Frame3f(), 2, 0.1f, Red, true);
    EXPECT_TRUE(set.GetSegments().empty());

    // With the last argument false there is no axis line, which leaves the two end ticks.
    set.AppendAxisWithEndTicks(f, Vector3f(1, 0, 0), Frame3f(), 2, 0.1f, Red, false);
    ASSERT_EQ(set.GetSegments().size(), 2u);
    // G's Y axis is the one perpendicular to the axis: ticks along Y at x = +-2.
    const auto& tick = set.GetSegments()[0];
    ExpectNear(tick.p0, Vector3f(2, -0.15f, 0));
    ExpectNear(tick.p1, Vector3f(2, 0.15f, 0));
    EXPECT_EQ(tick.fWidth, 2.0f);

    // The tick direction does not depend on where the frame lies.
    GeometrySet moved;
    moved.AppendAxisWithEndTicks(Frame3f(Vector3f(7, -3, 2)), Vector3f(1, 0, 0), Frame3f(), 2, 0.1f, Red, true);
    ASSERT_EQ(moved.GetSegments().size(), 5u);
    // The axis line takes the first three of the five segments, so index 3 is the first tick.
    // Differences of end points cancel the offset of the frame.
    ExpectNear(moved.GetSegments()[3].p1 - moved.GetSegments()[3].p0, tick.p1 - tick.p0);
}

// The frame keeps its X on the given axis and turns about it until Z points along the view. The
// absolute values leave the sign of Y and Z open.
TEST(GeometrySetGuidesTest, BillboardFrameFacesTheEye)
{
    xgm::Frame3f frame;
    xgm::MakeAxisBillboardFrame(frame, Vector3f(1, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 0, 5));
    EXPECT_EQ(frame.GetOrigin(), Vector3f(1, 0, 0));
    EXPECT_EQ(frame.GetAxisX(), Vector3f(1, 0, 0));
    EXPECT_NEAR(std::fabs(frame.GetZAxis()[2]), 1.0f, 1e-6f);
    EXPECT_NEAR(std::fabs(frame.GetAxisY()[1]), 1.0f, 1e-6f);

    // Here the eye lies on the axis itself, so no perpendicular direction exists. Y and Z become
    // zero vectors, not NaN or values left from the first call, and callers must not treat the
    // result as an orthonormal frame.
    xgm::MakeAxisBillboardFrame(frame, Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(-4, 0, 0));
    EXPECT_EQ(frame.GetAxisX(), Vector3f(1, 0, 0));
    EXPECT_EQ(frame.GetAxisY(), Vector3f(0, 0, 0));
    EXPECT_EQ(frame.GetZAxis(), Vector3f(0, 0, 0));
}

// The two fades work in opposite senses: the view fade vanishes when the direction is
// perpendicular to the axis, the edge-on fade when it is nearly parallel.
TEST(GeometrySetGuidesTest, AxisFades)
{
    const Vector3f axis(1, 0, 0);
    // Builds a unit vector whose cosine with the axis is c. It needs c between -1 and 1, as the
    // square root is NaN otherwise.
    const auto at = [](float c) { return Vector3f(c, std::sqrt(1 - c * c), 0); };
    struct FadeCase
    {
        float fCos;
        float fView;
    };
    // The cases bracket the ramp: 0 at 0.29, half at 0.35, full at 0.41. The negative cosine gives
    // the same value as its positive twin, so the sign of the axis does not matter.
    for (const FadeCase& c : {FadeCase{0.29f, 0}, FadeCase{0.35f, 0.5f}, FadeCase{0.41f, 1}, FadeCase{-0.35f, 0.5f},
                              FadeCase{1, 1}, FadeCase{0, 0}}) {
        SCOPED_TRACE(c.fCos);
        EXPECT_NEAR(xgm::ComputeAxisViewFade(axis, at(c.fCos)), c.fView, 1e-4f);
    }
    const auto degrees = [&](float a) { return at(std::cos(a * Pi / 180)); };
    // Exact 0 and 1 show that the fade is held at its ends outside the ramp. At 7 degrees 1 - cos
    // is about 0.0075, at 16 degrees about 0.039, and the midpoint lies between them at 0.0225.
    EXPECT_EQ(xgm::ComputeAxisEdgeOnFade(axis, degrees(7)), 0.0f);
    EXPECT_EQ(xgm::ComputeAxisEdgeOnFade(axis, degrees(16)), 1.0f);
    EXPECT_NEAR(xgm::ComputeAxisEdgeOnFade(axis, at(1 - 0.0225f)), 0.5f, 1e-3f);
}

}  // namespace
