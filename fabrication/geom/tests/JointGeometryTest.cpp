// The joint geometry: half-box clearance and connector fit against a part's
// edges and placed features, arcs, corner reliefs and the dowel hole rings.

#include "fab/slicer/half_box.h"
#include "fab/slicer/joint_shapes.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "quill/Debug.h"

using namespace quillfab;
using namespace quillfab::slicer;

namespace {

using vec2 = quill::Vector<double, 2>;
using segments_t = std::vector<segment_t<2>>;

box_t<2> Box(double x0, double y0, double x1, double y1)
{
    box_t<2> b;
    b.min = vec2(x0, y0);
    b.max = vec2(x1, y1);
    return b;
}

// The edges of a ring as segments.
segments_t Edges(const ring_t& ring)
{
    segments_t edges;
    for (size_t k = 0; k < ring.size(); ++k)
        edges.push_back({ring[k], ring[(k + 1) % ring.size()]});
    return edges;
}

double SignedArea(const ring_t& ring)
{
    double a = 0;
    for (size_t k = 0; k < ring.size(); ++k) {
        const vec2& p = ring[k];
        const vec2& q = ring[(k + 1) % ring.size()];
        a += p[0] * q[1] - q[0] * p[1];
    }
    return a / 2;
}

// ---- half-box clearance ------------------------------------------------------------------

struct HalfBoxCase
{
    const char* name;
    segments_t segments;
    std::vector<box_t<2>> boxes;
    vec2 anchor, axis, extents;
    double s0;
    double expected;
};

class HalfBoxScaleTest : public testing::TestWithParam<HalfBoxCase>
{
};

TEST_P(HalfBoxScaleTest, GrowsUntilItMeetsWhatLiesInFront)
{
    const HalfBoxCase& c = GetParam();
    const segment_tree_t tree(c.segments);
    EXPECT_NEAR(c.expected, half_box_scale(tree, c.boxes, c.anchor, c.axis, c.extents, c.s0), 1e-12);
    if (c.boxes.empty()) {
        EXPECT_NEAR(c.expected, half_box_scale(tree, c.anchor, c.axis, c.extents, c.s0), 1e-12);
    }
}

const vec2 kOrigin(0, 0), kX(1, 0), kY(0, 1), kUnit(1, 1);

INSTANTIATE_TEST_SUITE_P(
    Clearance, HalfBoxScaleTest,
    testing::Values(
        HalfBoxCase{"nothing_around", {}, {}, kOrigin, kX, kUnit, 10, 10},
        HalfBoxCase{"wall_ahead", {{vec2(3, -5), vec2(3, 5)}}, {}, kOrigin, kX, kUnit, 10, 3},
        HalfBoxCase{"wall_beyond_the_start_scale", {{vec2(30, -5), vec2(30, 5)}}, {}, kOrigin, kX, kUnit, 10, 10},
        HalfBoxCase{"wholly_behind", {{vec2(-3, -5), vec2(-1, 5)}}, {}, kOrigin, kX, kUnit, 10, 10},
        // unclipped the segment would come within 2/3; in front it is 1 away
        HalfBoxCase{"crossing_counts_in_front_only", {{vec2(-2, 0), vec2(2, 2)}}, {}, kOrigin, kX, kUnit, 10, 1},
        HalfBoxCase{"crossing_reversed", {{vec2(2, 2), vec2(-2, 0)}}, {}, kOrigin, kX, kUnit, 10, 1},
        // a long thin sliver of a CAD export running beside the anchor: cut at
        // u = 0, where it is 0.25005 away
        HalfBoxCase{
            "thin_sliver_alongside", {{vec2(-50, 0.25), vec2(50, 0.2501)}}, {}, kOrigin, kX, kUnit, 10, 0.25005},
        // the half-extents stretch the local square: 4 along, 0.5 across
        HalfBoxCase{"stretched_extents",
                    {{vec2(-1, 1), vec2(12, 1)}, {vec2(8, -9), vec2(8, 9)}},
                    {},
                    kOrigin,
                    kX,
                    vec2(4, 0.5),
                    10,
                    2},
        HalfBoxCase{"negative_y_axis",
                    {{vec2(-5, -2.5), vec2(5, -2.5)}, {vec2(-5, 2), vec2(5, 2)}},
                    {},
                    vec2(0, 0),
                    vec2(0, -1),
                    kUnit,
                    10,
                    2.5},
        HalfBoxCase{"box_ahead", {}, {Box(4, -1, 6, 1)}, kOrigin, kX, kUnit, 10, 4},
        HalfBoxCase{"box_beside", {}, {Box(-1, 2, 1, 3)}, kOrigin, kX, kUnit, 10, 2},
        // the near side behind the anchor is raised to u = 0
        HalfBoxCase{"box_straddling_the_anchor", {}, {Box(-3, 1.5, 3, 4)}, kOrigin, kX, kUnit, 10, 1.5},
        HalfBoxCase{"box_wholly_behind", {}, {Box(-6, -1, -4, 1)}, kOrigin, kX, kUnit, 10, 4},
        HalfBoxCase{"box_over_the_anchor", {}, {Box(-1, -1, 1, 1)}, kOrigin, kX, kUnit, 10, 0},
        HalfBoxCase{
            "box_and_wall_nearer_wins", {{vec2(3, -5), vec2(3, 5)}}, {Box(5, -1, 6, 1)}, kOrigin, kX, kUnit, 10, 3}),
    [](const testing::TestParamInfo<HalfBoxCase>& info) { return std::string(info.param.name); });

TEST(HalfBoxScaleTest, AnAxisOffTheCoordinateDirectionsFailsTheCheck)
{
    const segment_tree_t tree(segments_t{});
    try {
        half_box_scale(tree, {}, kOrigin, vec2(0.6, 0.8), kUnit, 1);
        FAIL() << "no assertion";
    } catch (const quill::debug::assertion_error& e) {
        EXPECT_EQ("abs(axis.x)+abs(axis.y)==1", e.condition());
        EXPECT_EQ("quillfab::slicer::half_box_scale", e.function());
    }
    // the tree-only form takes any unit axis
    EXPECT_EQ(1.0, half_box_scale(tree, kOrigin, vec2(0.6, 0.8), kUnit, 1));
}

TEST(HalfBoxScaleTest, ADiagonalAxisMeasuresAlongItself)
{
    const double r = std::sqrt(0.5);
    // the line x + y = 4 lies 4 * r ahead of the origin along (r, r)
    const segment_tree_t tree(segments_t{{vec2(-6, 10), vec2(10, -6)}});
    EXPECT_NEAR(4 * r, half_box_scale(tree, kOrigin, vec2(r, r), kUnit, 10), 1e-12);
}

// A dense part: the edges of a ring of a million points around the anchor;
// the tree answers for the ones near the half-box.
TEST(HalfBoxScaleTest, ADenseRingAroundTheAnchor)
{
    const int n = 1000000;
    ring_t ring;
    ring.reserve(n);
    for (int k = 0; k < n; ++k) {
        const double t = 2 * M_PI * k / n;
        ring.push_back(vec2(5 * std::cos(t), 5 * std::sin(t)));
    }
    const segment_tree_t tree(Edges(ring));
    // the half-box's corner (s, s) reaches the circle at s = 5 / sqrt(2)
    EXPECT_NEAR(5 / std::sqrt(2.0), half_box_scale(tree, kOrigin, kX, kUnit, 100), 1e-6);
}

// ---- connector fit -----------------------------------------------------------------------

struct FitCase
{
    const char* name;
    segments_t segments;
    std::vector<box_t<2>> boxes;
    vec2 p;
    int axis;
    double cap;
    double expected;
};

class ConnectorFitTest : public testing::TestWithParam<FitCase>
{
};

TEST_P(ConnectorFitTest, LargestClearUnit)
{
    const FitCase& c = GetParam();
    const segment_tree_t tree(c.segments);
    EXPECT_NEAR(c.expected, connector_fit(tree, c.boxes, c.p, c.axis, c.cap, 0.1), 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Connectors, ConnectorFitTest,
    testing::Values(FitCase{"nothing_around", {}, {}, kOrigin, 0, 0.5, 0.5},
                    FitCase{"nothing_around_y", {}, {}, vec2(3, 4), 1, 2.5, 2.5},
                    // 1.1 u in front reaches x = 2.2: u = 2
                    FitCase{"edge_ahead", {{vec2(2.2, -10), vec2(2.2, 10)}}, {}, kOrigin, 0, 5, 2},
                    // 0.1 u behind reaches x = -0.3: u = 3
                    FitCase{"edge_behind", {{vec2(-0.3, -10), vec2(-0.3, 10)}}, {}, kOrigin, 0, 5, 3},
                    // 0.6 u to the side reaches y = 0.6: u = 1
                    FitCase{"edge_alongside", {{vec2(-10, 0.6), vec2(10, 0.6)}}, {}, kOrigin, 0, 5, 1},
                    FitCase{"box_ahead_along_y", {}, {Box(-1, 1.1, 1, 2)}, kOrigin, 1, 5, 1}),
    [](const testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

// ---- arcs --------------------------------------------------------------------------------

TEST(AppendArcTest, HalfTurnClockwiseThroughTheSide)
{
    ring_t out{vec2(9, 9)};
    append_arc(kOrigin, vec2(0, 1), 8, -M_PI, out);
    ASSERT_EQ(10u, out.size());
    EXPECT_EQ(vec2(9, 9), out[0]);  // appended behind what was there
    EXPECT_EQ(vec2(0, 1), out[1]);
    EXPECT_NEAR(1, out[5][0], 1e-12);
    EXPECT_NEAR(0, out[5][1], 1e-12);
    EXPECT_NEAR(0, out[9][0], 1e-12);
    EXPECT_NEAR(-1, out[9][1], 1e-12);
    for (size_t k = 1; k < out.size(); ++k)
        EXPECT_NEAR(1, out[k].length(), 1e-12);
}

TEST(AppendArcTest, AFullTurnAboutACentreEndsWhereItStarted)
{
    ring_t out;
    append_arc(vec2(2, 3), vec2(0.5, 0), 16, 2 * M_PI, out);
    ASSERT_EQ(17u, out.size());
    EXPECT_NEAR(0, (out.front() - out.back()).length(), 1e-12);
    // the regular 16-gon of radius 0.5, counter-clockwise
    EXPECT_NEAR(8 * 0.25 * std::sin(2 * M_PI / 16), SignedArea(ring_t(out.begin(), out.end() - 1)), 1e-12);
}

// ---- corner reliefs ----------------------------------------------------------------------

TEST(CornerReliefTest, NoCutterRadiusWritesNothing)
{
    for (const double r : {0.0, 5e-7, -5e-7}) {
        ring_t out;
        EXPECT_FALSE(add_corner_reliefs({vec2(0, 0), vec2(0, 1), vec2(1, 1), vec2(1, 0)}, out, r));
        EXPECT_TRUE(out.empty());
    }
}

TEST(CornerReliefTest, ACounterClockwiseSquareHasNoInsideCorner)
{
    const ring_t square{vec2(0, 0), vec2(1, 0), vec2(1, 1), vec2(0, 1)};
    ring_t out;
    EXPECT_TRUE(add_corner_reliefs(square, out, 0.1));
    EXPECT_EQ(square, out);
}

TEST(CornerReliefTest, EachCornerOfAClockwiseSquareBecomesAHalfCircleThroughIt)
{
    const ring_t square{vec2(0, 0), vec2(0, 1), vec2(1, 1), vec2(1, 0)};
    const double r = 0.1;
    ring_t out;
    ASSERT_TRUE(add_corner_reliefs(square, out, r));
    ASSERT_EQ(36u, out.size());
    for (size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const vec2& corner = square[k];
        const ring_t arc(out.begin() + 9 * k, out.begin() + 9 * (k + 1));
        // ends sqrt(2) r from the corner, on the two edges; the middle is the corner
        EXPECT_NEAR(std::sqrt(2.0) * r, (arc.front() - corner).length(), 1e-12);
        EXPECT_NEAR(std::sqrt(2.0) * r, (arc.back() - corner).length(), 1e-12);
        EXPECT_NEAR(0, (arc[4] - corner).length(), 1e-12);
        const vec2 centre = (arc.front() + arc.back()) * 0.5;
        for (const vec2& p : arc)
            EXPECT_NEAR(r, (p - centre).length(), 1e-12);
    }
    // the relieved ring still runs clockwise and has grown
    EXPECT_LT(SignedArea(out), -1);
}

TEST(CornerReliefTest, OnlyTheInsideCornerOfAnLShapeIsRelieved)
{
    // counter-clockwise L: the corner at (1, 1) turns clockwise
    const ring_t l{vec2(0, 0), vec2(2, 0), vec2(2, 1), vec2(1, 1), vec2(1, 2), vec2(0, 2)};
    ring_t out;
    ASSERT_TRUE(add_corner_reliefs(l, out, 0.05));
    ASSERT_EQ(5u + 9u, out.size());
    EXPECT_EQ(vec2(2, 1), out[2]);
    EXPECT_NEAR(0, (out[3 + 4] - vec2(1, 1)).length(), 1e-12);
    EXPECT_EQ(vec2(1, 2), out[12]);
}

TEST(CornerReliefTest, PointsOnAStraightEdgeStayAsTheyAre)
{
    // CAD exports keep points in the middle of straight edges: no turn there
    const ring_t hole{vec2(0, 0), vec2(0, 0.5), vec2(0, 1), vec2(1, 1), vec2(1, 0)};
    ring_t out;
    ASSERT_TRUE(add_corner_reliefs(hole, out, 0.1));
    ASSERT_EQ(4u * 9u + 1u, out.size());
    EXPECT_EQ(vec2(0, 0.5), out[9]);
    const ring_t outline{vec2(0, 0), vec2(0.5, 0), vec2(1, 0), vec2(1, 1), vec2(0, 1)};
    ring_t same;
    ASSERT_TRUE(add_corner_reliefs(outline, same, 0.1));
    EXPECT_EQ(outline, same);
}

TEST(CornerReliefTest, RepeatedPointsDoNotBreakTheRing)
{
    // a download with a doubled vertex: the zero-length edge counts as (1, 0)
    const ring_t square{vec2(0, 0), vec2(0, 0), vec2(0, 1), vec2(1, 1), vec2(1, 0)};
    ring_t out;
    ASSERT_TRUE(add_corner_reliefs(square, out, 0.1));
    for (const vec2& p : out) {
        EXPECT_TRUE(std::isfinite(p[0]) && std::isfinite(p[1]));
    }
}

// ---- hole rings ---------------------------------------------------------------------------

struct HoleCase
{
    const char* name;
    std::function<void(ring_t&)> make;
    size_t points;
    vec2 first;  // without reliefs
};

class HoleShapeTest : public testing::TestWithParam<HoleCase>
{
};

TEST_P(HoleShapeTest, ClockwiseRingsOfTheirSize)
{
    const HoleCase& c = GetParam();
    ring_t out;
    c.make(out);
    ASSERT_EQ(c.points, out.size());
    EXPECT_LT(SignedArea(out), 0);
    if (!std::isnan(c.first[0])) {
        EXPECT_EQ(c.first, out.front());
    }
}

const vec2 kAt(10, 20);
const vec2 kUnset(NAN, NAN);

INSTANTIATE_TEST_SUITE_P(
    Holes, HoleShapeTest,
    testing::Values(
        HoleCase{"rectangle_sharp", [](ring_t& o) { rectangle_hole(kAt, 2, 1, 0, o); }, 4, vec2(11, 19.5)},
        HoleCase{"rectangle_below_tolerance", [](ring_t& o) { rectangle_hole(kAt, 2, 1, 5e-7, o); }, 4, vec2(11, 19.5)},
        HoleCase{"rectangle_relieved", [](ring_t& o) { rectangle_hole(kAt, 2, 1, 0.05, o); }, 36, kUnset},
        HoleCase{"cross_sharp", [](ring_t& o) { cross_hole(kAt, 1, 0.25, 0, o); }, 12, vec2(10.125, 19.875)},
        HoleCase{"cross_relieved", [](ring_t& o) { cross_hole(kAt, 1, 0.25, 0.01, o); }, 8 * 9 + 4, kUnset}),
    [](const testing::TestParamInfo<HoleCase>& info) { return std::string(info.param.name); });

TEST(HoleShapeTest, TheCrossKeepsTheFourCornersWhereTheArmsMeetSharp)
{
    ring_t sharp, relieved;
    cross_hole(kAt, 1, 0.25, 0, sharp);
    cross_hole(kAt, 1, 0.25, 0.01, relieved);
    // every corner is still passed, the eight arm ends as the middle points
    // of their arcs, the four where the arms meet as they are
    for (const vec2& p : sharp) {
        double nearest = 1e9;
        for (const vec2& q : relieved)
            nearest = std::min(nearest, (p - q).length());
        EXPECT_NEAR(0, nearest, 1e-12);
    }
    for (const vec2& meet : {vec2(0.125, -0.125), vec2(-0.125, -0.125), vec2(-0.125, 0.125), vec2(0.125, 0.125)})
        EXPECT_NE(relieved.end(), std::find(relieved.begin(), relieved.end(), kAt + meet));
}

}  // namespace
