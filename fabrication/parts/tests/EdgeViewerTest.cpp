// The edge viewer on the unit square and on a coarse CAD outline with long
// thin edges and a zero-length edge: jumps and seeks by arc length, line
// strips along the boundary, and the stretches inside a polygon set.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "ExpectNear.h"
#include "fab/polygon/polygon.h"
#include "fab/basics/abb_tree.h"
#include "quill/Debug.h"
#include "quill/bridge/EdgeViewer.h"

namespace quill {

// The walking operations are private: the tests reach them here.
struct EdgeViewerAccess
{
    static void jump(EdgeViewer& v, double t) { v.jump_to_t(t); }
    static void seek(EdgeViewer& v, double t) { v.seek_to_t(t); }
    static void step(EdgeViewer& v, int k) { v.adjust_step(k); }
    static void step(RefEdgeViewer& v, int k) { v.adjust_step(k); }
    // The cases below fix the meaning of this pair: loops counts whole turns and goes negative
    // backwards, while steps is the index of the vertex the current edge starts from and stays
    // within the ring.
    static int loops(const EdgeViewer& v) { return v.loops; }
    static int steps(const EdgeViewer& v) { return v.steps; }
    static int loops(const RefEdgeViewer& v) { return v.loops; }
    static int steps(const RefEdgeViewer& v) { return v.steps; }
};

}  // namespace quill

namespace {

using quill::EdgeViewer;
using quill::EdgeViewerAccess;
using P = quill::Vector<double, 2>;
using Ring = std::vector<P>;

// Counter-clockwise with unit edges, so edge k covers arc lengths k to k + 1 and a full turn is 4.
const Ring kSquare = {P(0, 0), P(1, 0), P(1, 1), P(0, 1)};

// Interval ends are one-component vectors, hence the wrapping.
EdgeViewer::interval_t I(double lo, double hi)
{
    EdgeViewer::interval_t i;
    i.min = quill::Vector<double, 1>(lo);
    i.max = quill::Vector<double, 1>(hi);
    return i;
}

TEST(EdgeViewer, JumpsByArcLength)
{
    struct Case
    {
        double t;
        int loops, steps;
        P point;
    };
    // A target splits into turns of 4 and a remainder: 5.5 is one turn plus 1.5, halfway up edge
    // 1, and -0.5 is turn -1 plus 3.5, halfway down edge 3. A target on a vertex belongs to the
    // edge that starts there, so 4.0 gives turn 1, step 0 and not the end of edge 3.
    const Case cases[] = {
        {5.5, 1, 1, P(1, 0.5)}, {-0.5, -1, 3, P(0, 0.5)}, {1.0, 0, 1, P(1, 0)},
        {4.0, 1, 0, P(0, 0)},   {0.0, 0, 0, P(0, 0)},     {-4.0, -1, 0, P(0, 0)},
        {3.999, 0, 3, P(0, 0.001)},
    };
    for (const Case& c : cases) {
        EdgeViewer v(kSquare);
        EdgeViewerAccess::jump(v, c.t);
        EXPECT_EQ(EdgeViewerAccess::loops(v), c.loops) << c.t;
        EXPECT_EQ(EdgeViewerAccess::steps(v), c.steps) << c.t;
        quilltest::ExpectNear(c.point, v.point_on_edge(c.t), 1e-12, "point");
    }
    EdgeViewer v(kSquare);
    EdgeViewerAccess::jump(v, 1.0);
    EXPECT_EQ(v.edge_start_t(), 1.0);
    EXPECT_EQ(v.edge_end_t(), 2.0);
    // The viewer still stands on the edge from 1 to 2. Evaluating a point does not walk, so a
    // target beyond that edge must be refused.
    EXPECT_THROW(v.point_on_edge(2.5), quill::debug::assertion_error);
    // Far turns still land (the modulo check is relative to the target).
    EdgeViewerAccess::jump(v, 4e9 + 1.5);
    // This is a billion turns, still within an int, and the target is exactly representable as a
    // double, so the tight tolerance holds.
    quilltest::ExpectNear(P(1, 0.5), v.point_on_edge(4e9 + 1.5), 1e-12, "far");
}

TEST(EdgeViewer, StepsWrapAroundTheTurns)
{
    EdgeViewer v(kSquare);
    EdgeViewerAccess::step(v, -1);
    EXPECT_EQ(EdgeViewerAccess::steps(v), 3);
    EXPECT_EQ(EdgeViewerAccess::loops(v), -1);
    EdgeViewerAccess::step(v, 1);
    EXPECT_EQ(EdgeViewerAccess::steps(v), 0);
    EXPECT_EQ(EdgeViewerAccess::loops(v), 0);
    // From step 0, nine steps are two turns of four and one more.
    EdgeViewerAccess::step(v, 9);
    EXPECT_EQ(EdgeViewerAccess::steps(v), 1);
    EXPECT_EQ(EdgeViewerAccess::loops(v), 2);

    const Ring one = {P(2, 2)};
    // With a single vertex each step is a whole turn: the index stays 0 and just the turn count
    // changes.
    quill::RefEdgeViewer r(one);
    EdgeViewerAccess::step(r, -1);
    EXPECT_EQ(EdgeViewerAccess::steps(r), 0);
    EXPECT_EQ(EdgeViewerAccess::loops(r), -1);
}

TEST(EdgeViewer, JumpAndSeekAgreeOnRandomTargets)
{
    // A CAD outline: long thin edges, a zero-length edge, a tiny one.
    const Ring outline = {P(0, 0), P(100, 0), P(100, 0), P(100, 0.001), P(100.001, 5), P(0, 5)};
    std::mt19937 random(7);
    // The outline is about 210 long, so targets reach a little over three turns either way.
    std::uniform_real_distribution<double> target(-700, 700);
    // Kept across iterations, so each seek starts from the previous target and walks in either
    // direction, while the jumper starts afresh. Points are compared rather than indices because
    // both ends of the zero-length edge are the same place.
    EdgeViewer seeker(outline);
    for (int i = 0; i < 10000; ++i) {
        const double t = target(random);
        EdgeViewer jumper(outline);
        EdgeViewerAccess::jump(jumper, t);
        EdgeViewerAccess::seek(seeker, t);
        const P a = jumper.point_on_edge(t);
        const P b = seeker.point_on_edge(t);
        ASSERT_NEAR(a[0], b[0], 1e-9) << t;
        ASSERT_NEAR(a[1], b[1], 1e-9) << t;
    }
}

TEST(EdgeViewer, IntervalsBecomeStripsAlongTheBoundary)
{
    const EdgeViewer v(kSquare);
    // In turn: a stretch with vertices between its ends, an empty stretch that still yields two
    // equal points, a full turn that repeats its first point, and a stretch running past the start
    // vertex. All coordinates are exact in binary, so plain equality works.
    const auto strips = v.intervals_to_line_strips({I(0.5, 2.5), I(0.5, 0.5), I(0, 4), I(3.5, 4.5)});
    ASSERT_EQ(strips.size(), 4u);
    EXPECT_EQ(strips[0], (Ring{P(0.5, 0), P(1, 0), P(1, 1), P(0.5, 1)}));
    EXPECT_EQ(strips[1], (Ring{P(0.5, 0), P(0.5, 0)}));
    EXPECT_EQ(strips[2], (Ring{P(0, 0), P(1, 0), P(1, 1), P(0, 1), P(0, 0)}));
    EXPECT_EQ(strips[3], (Ring{P(0, 0.5), P(0, 0), P(0.5, 0)}));
    EXPECT_TRUE(v.intervals_to_line_strips({}).empty());
    EXPECT_EQ(EdgeViewerAccess::steps(v), 0) << "the viewer itself never moves";
}

TEST(EdgeViewer, StretchesInsideAPolygonSet)
{
    // Both rings cross just the bottom edge of the square, where arc length equals x, so the
    // expected stretches can be read off their x ranges.
    const Ring rect = {P(0.25, -1), P(0.75, -1), P(0.75, 0.5), P(0.25, 0.5)};
    const Ring clockwise(rect.rbegin(), rect.rend());
    const Ring wide = {P(0.5, -1), P(0.9, -1), P(0.9, 0.5), P(0.5, 0.5)};
    const EdgeViewer v(kSquare);
    struct Case
    {
        const char* what;
        std::vector<EdgeViewer::interval_t> in;
        std::vector<Ring> polys;
        std::vector<std::pair<double, double>> out;
    };
    // In the overlapping case the rings share 0.5 to 0.75, yet the result runs unbroken from 0.25
    // to 0.9. A clockwise ring winds -1 around its interior, which does not count as inside.
    // Intervals need not come sorted: the last 0 to 1 is found after 2 to 4 has given nothing.
    const std::vector<Case> cases = {
        {"whole turn", {I(0, 4)}, {rect}, {{0.25, 0.75}}},
        {"opens at its start", {I(0.5, 1.5)}, {rect}, {{0.5, 0.75}}},
        {"closed at its end", {I(0, 0.5)}, {rect}, {{0.25, 0.5}}},
        {"clockwise is outside", {I(0, 4)}, {clockwise}, {}},
        {"overlapping rings give one stretch", {I(0, 4)}, {rect, wide}, {{0.25, 0.9}}},
        {"two intervals, the second behind the first", {I(2, 4), I(0, 1)}, {rect}, {{0.25, 0.75}}},
        {"no polygons", {I(0, 4)}, {}, {}},
        {"no intervals", {}, {rect}, {}},
    };
    for (const Case& c : cases) {
        const auto got = v.perimeter_intersection(c.in, c.polys);
        // Must stop the test on a mismatch, since the loop indexes the expected list by the size
        // of the result.
        ASSERT_EQ(got.size(), c.out.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].min[0], c.out[i].first, 1e-12) << c.what;
            EXPECT_NEAR(got[i].max[0], c.out[i].second, 1e-12) << c.what;
        }
    }
}

TEST(EdgeViewer, WindingNumbers)
{
    const Ring rect = {P(0.25, -1), P(0.75, -1), P(0.75, 0.5), P(0.25, 0.5)};
    const Ring clockwise(rect.rbegin(), rect.rend());
    const auto ccw = quillfab::polygon_tree({rect});
    const auto cw = quillfab::polygon_tree({clockwise});
    // The same ring twice adds up to 2 instead of cancelling or merging.
    const auto twice = quillfab::polygon_tree({rect, rect});
    EXPECT_EQ(quill::winding_number(*ccw, P(0.5, 0)), 1);
    EXPECT_EQ(quill::winding_number(*cw, P(0.5, 0)), -1);
    EXPECT_EQ(quill::winding_number(*twice, P(0.5, 0)), 2);
    EXPECT_EQ(quill::winding_number(*ccw, P(5, 5)), 0);
}

}  // namespace
