// Dashes with uncut gaps and point thinning of plotted part lines.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "PolygonTestUtil.h"
#include "fab/cutting/part_plot.h"
#include "quill/Debug.h"

namespace {

using polytest::rectangle;
using polytest::Vec2;
using polyline_t = std::vector<Vec2>;

// Measures an open line: no closing side is added, and a line with fewer than two points has
// length 0.
double length_of(const polyline_t& line)
{
    double s = 0;
    for (size_t i = 1; i < line.size(); ++i) s += (line[i] - line[i - 1]).length();
    return s;
}

TEST(PartPlot, SplitPolyDashesAroundTheRing)
{
    // A 10 x 10 square from (0,0) counter-clockwise: the walk starts at its
    // last point (0,10) and goes down the closing edge first.
    const polyline_t square = rectangle(Vec2(0, 0), Vec2(10, 10));
    // The perimeter is 40 and a dash with its gap takes 5, which makes 8 dashes. The last one ends
    // at 39, so a full gap remains before the start.
    const std::vector<polyline_t> dashes = quillfab::split_poly(square, 4, 1);
    ASSERT_EQ(dashes.size(), 8u);
    for (const polyline_t& dash : dashes) EXPECT_NEAR(length_of(dash), 4, 1e-12);
    EXPECT_EQ(dashes[0], (polyline_t{Vec2(0, 10), Vec2(0, 6)}));
    EXPECT_EQ(dashes[1], (polyline_t{Vec2(0, 5), Vec2(0, 1)}));
    // Dash 1 ends at 9 along the walk and the gap at 10, exactly on the corner. The corner must
    // appear once, as the start of the dash.
    EXPECT_EQ(dashes[2], (polyline_t{Vec2(0, 0), Vec2(4, 0)})) << "a dash starting on a corner";
    EXPECT_EQ(dashes[3], (polyline_t{Vec2(5, 0), Vec2(9, 0)}));
    EXPECT_EQ(dashes[4], (polyline_t{Vec2(10, 0), Vec2(10, 4)}));
    // Gaps of 1 between consecutive dashes, and before the walk's start.
    for (size_t i = 1; i < dashes.size(); ++i) EXPECT_NEAR((dashes[i][0] - dashes[i - 1].back()).length(), 1, 1e-12);
    EXPECT_NEAR((dashes.back().back() - dashes[0][0]).length(), 1, 1e-12);
}

TEST(PartPlot, SplitPolyCornersInsideADash)
{
    const polyline_t square = rectangle(Vec2(0, 0), Vec2(2, 2));
    // The perimeter is 8 and the period 4. The first dash goes 2 down, turns at (0,0) and goes 1
    // along; the corner has to be kept or the dash would cut across it.
    const std::vector<polyline_t> dashes = quillfab::split_poly(square, 3, 1);
    ASSERT_EQ(dashes.size(), 2u);
    EXPECT_EQ(dashes[0], (polyline_t{Vec2(0, 2), Vec2(0, 0), Vec2(1, 0)}));
    EXPECT_EQ(dashes[1], (polyline_t{Vec2(2, 0), Vec2(2, 2), Vec2(1, 2)}));
}

TEST(PartPlot, SplitPolySolidAndOddLengths)
{
    struct Case
    {
        const char* name;
        double on, gap;
        size_t dashes;  // 1 with the ring closed, as for a solid line
        bool solid;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"no gap", 4, 0, 1, true},
        {"negative gap", 4, -1, 1, true},
        {"gap of NaN", 4, nan, 1, true},
        {"no dash length", 0, 1, 8, false},
        {"negative dash length", -3, 1, 8, false},
        {"gap longer than the ring", 4, 100, 1, false},
        {"gap lost to rounding", 1, 1e-300, 4, false},
    };
    // The perimeter is 8, so with no dash length and a gap of 1 there are 8 starts. A negative
    // dash length gives the same count. Near 1e6 a gap of 1e-300 vanishes when added to a
    // position.
    const polyline_t square = rectangle(Vec2(1e6, 0), Vec2(1e6 + 2, 2));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<polyline_t> dashes = quillfab::split_poly(square, c.on, c.gap);
        ASSERT_EQ(dashes.size(), c.dashes);
        if (c.solid) {
            // A solid line repeats its first point at the end, so that the closing side is drawn.
            ASSERT_EQ(dashes[0].size(), square.size() + 1);
            EXPECT_EQ(dashes[0].front(), dashes[0].back());
        }
        // Even a dash of length 0 must hold at least one point.
        for (const polyline_t& dash : dashes) EXPECT_FALSE(dash.empty());
    }
    // The walk starts at the last point, which an empty ring does not have.
    EXPECT_TRUE(quillfab::split_poly({}, 1, 1).empty());
}

TEST(PartPlot, ThinPolyKeepsEndsAndSpacedPoints)
{
    struct Case
    {
        const char* name;
        polyline_t in;
        double spacing;
        polyline_t out;
    };
    // At spacing 0.5, distances count from the last point kept: 0.1 is dropped, 0.5 is just far
    // enough, and 1.2 is 0.7 further on. 1.3 is only 0.1 away but stays as the end point.
    const polyline_t line{Vec2(0, 0), Vec2(0.1, 0), Vec2(0.5, 0), Vec2(1.2, 0), Vec2(1.3, 0)};
    const Case cases[] = {
        {"spacing 0 keeps every point", line, 0, line},
        {"spacing 0.5", line, 0.5, {Vec2(0, 0), Vec2(0.5, 0), Vec2(1.2, 0), Vec2(1.3, 0)}},
        {"spacing above every distance", line, 10, {Vec2(0, 0), Vec2(1.3, 0)}},
        {"one point comes back twice", {Vec2(2, 3)}, 1, {Vec2(2, 3), Vec2(2, 3)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(quillfab::thin_poly(c.in, c.spacing), c.out);
    }
    try {
        quillfab::thin_poly({}, 1);
        // Without this the test would pass silently if nothing were thrown.
        ADD_FAILURE() << "an empty polyline was accepted";
    } catch (const quill::debug::assertion_error& e) {
        EXPECT_EQ(e.function() + ": " + e.condition(), "quillfab::thin_poly: poly.size()");
    }
}

}  // namespace
