// Segments and triangles: projections, distances, crossings and weights.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "GeomTestUtil.h"
#include "fab/basics/error.h"
#include "fab/basics/segment.h"
#include "fab/basics/triangle.h"
#include "quill/Segment.h"
#include "quill/Triangle.h"

namespace {

using namespace geomtest;

// The parameter `t` is not clamped to the segment, while the closest point and the distance are.
// For (3, 1) the projection gives 3 * 2 / 4 = 1.5, but the closest point stays at the end (2, 0),
// and the distance is sqrt(1 + 1).
TEST(SegmentTest, ParameterClosestPointAndDistance)
{
    const segment_t<2> s{Vec2(0, 0), Vec2(2, 0)};
    EXPECT_EQ(1.5, s.t(Vec2(3, 1)));
    EXPECT_EQ(Vec2(2, 0), s.closest_point(Vec2(3, 1)));
    EXPECT_EQ(std::sqrt(2.0), s.distance(Vec2(3, 1)));
    EXPECT_EQ(-0.5, s.t(Vec2(-1, 7)));
    EXPECT_EQ(Vec2(0, 0), s.closest_point(Vec2(-1, 7)));
    // This projection falls inside the segment at t = 0.25, so no end takes over and the distance
    // is purely perpendicular.
    EXPECT_EQ(Vec2(0.5, 0), s.closest_point(Vec2(0.5, -3)));
    EXPECT_EQ(3, s.distance(Vec2(0.5, -3)));

    const segment_t<3> s3{Vec3(0, 0, 0), Vec3(2, 0, 0)};
    EXPECT_EQ(1.5, s3.t(Vec3(3, 1, 0)));
    EXPECT_EQ(Vec3(2, 0, 0), s3.closest_point(Vec3(3, 1, 0)));
    EXPECT_EQ(std::sqrt(2.0), s3.distance(Vec3(3, 0, 1)));
    EXPECT_EQ(5, s3.distance(Vec3(1, 3, 4)));
    // The line distance ignores the ends: x = 7 lies far past the segment, yet only the offset (3,
    // 4) counts, which gives 5.
    EXPECT_EQ(5, s3.line_distance(Vec3(7, 3, 4)));
    EXPECT_EQ(Vec3(1, 0, 0), s3.midpoint());

    // A zero-length segment is its point.
    const segment_t<2> dot{Vec2(1, 1), Vec2(1, 1)};
    // With no direction to project on, the parameter is 0 for whatever point is asked, and the
    // distance becomes the plain distance between two points.
    for (const Vec2& q : {Vec2(1, 1), Vec2(4, 5), Vec2(-2, 1)}) {
        EXPECT_EQ(0, dot.t(q));
        EXPECT_EQ(Vec2(1, 1), dot.closest_point(q));
        EXPECT_EQ((q - Vec2(1, 1)).length(), dot.distance(q));
    }
    const segment_t<3> dot3{Vec3(1, 1, 1), Vec3(1, 1, 1)};
    EXPECT_EQ(0, dot3.t(Vec3(3, 1, 1)));
    EXPECT_EQ(2, dot3.distance(Vec3(3, 1, 1)));
    // Unlike `distance`, the line distance has no fallback for a zero-length segment and yields
    // NaN, so callers must rule that input out first.
    EXPECT_TRUE(std::isnan(dot3.line_distance(Vec3(3, 1, 1))));
}

TEST(SegmentTest, DistanceBetweenSegments)
{
    struct Case
    {
        const char* label;
        segment_t<3> a, b;
        double expected;
    };
    // The table covers parallel pairs, whose nearest points need not be unique, nearest points
    // inside both segments, at two ends, and at an end against an inside. "end to end" is measured
    // from (1, 0, 0) to (2, 1, 0), and the zero-length segment from (1, 1, 1) to (1, 0, 0); both
    // give sqrt(2).
    const Case cases[] = {
        {"parallel", {Vec3(0, 0, 0), Vec3(1, 0, 0)}, {Vec3(0, 1, 1), Vec3(1, 1, 1)}, std::sqrt(2.0)},
        {"crossing over", {Vec3(0, 0, 0), Vec3(2, 0, 0)}, {Vec3(1, -1, 1), Vec3(1, 1, 1)}, 1},
        {"crossing", {Vec3(0, 0, 0), Vec3(2, 2, 0)}, {Vec3(0, 2, 0), Vec3(2, 0, 0)}, 0},
        {"collinear apart", {Vec3(0, 0, 0), Vec3(1, 0, 0)}, {Vec3(3, 0, 0), Vec3(5, 0, 0)}, 2},
        {"end to end", {Vec3(0, 0, 0), Vec3(1, 0, 0)}, {Vec3(2, 1, 0), Vec3(3, 1, 0)}, std::sqrt(2.0)},
        {"T", {Vec3(0, 0, 0), Vec3(2, 0, 0)}, {Vec3(1, 1, 0), Vec3(1, 3, 0)}, 1},
        {"point and segment", {Vec3(1, 1, 1), Vec3(1, 1, 1)}, {Vec3(0, 0, 0), Vec3(2, 0, 0)}, std::sqrt(2.0)},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.expected, c.a.distance(c.b), 1e-15) << c.label;
        // The distance must not depend on which segment is asked, although the two play different
        // parts in the call.
        EXPECT_NEAR(c.expected, c.b.distance(c.a), 1e-15) << c.label << ", swapped";
    }

    // Random pairs against the core library's nearest points.
    Scatter scatter(7);
    for (int i = 0; i < 2000; ++i) {
        const segment_t<3> a{scatter.point<3>(), scatter.point<3>()};
        const segment_t<3> b{scatter.point<3>(), scatter.point<3>()};
        quill::Vector<double, 2> weights;
        // The weights are an output that the call requires; just the length of the shortest vector
        // is compared.
        const double expected =
            quill::Segment<Vec3>(a.p0, a.p1).shortest_vector_between_segments({b.p0, b.p1}, weights).length();
        EXPECT_NEAR(expected, a.distance(b), 1e-9) << i;
    }
}

// The return code tells three results apart: 0 for no common point, 1 for a single point of two
// segments that are not collinear, and 2 for collinear segments that meet.
TEST(SegmentTest, CrossingOfTwoSegments)
{
    struct Case
    {
        const char* label;
        Vec2 p1, p2, p3, p4;
        int code;
        Vec2 point;  // written for code 1, else the output stays (9, 9)
    };
    // Code 2 also covers collinear segments that share just one end, such as (2, 0), and no point
    // is written then. A shared end at an angle is an ordinary crossing with code 1. "parallel
    // apart" and "boxes overlap, no crossing" have overlapping bounding boxes, so comparing x- and
    // y-intervals alone can't reject them.
    const Case cases[] = {
        {"crossing", Vec2(0, 0), Vec2(2, 0), Vec2(1, -1), Vec2(1, 1), 1, Vec2(1, 0)},
        {"collinear overlapping", Vec2(0, 0), Vec2(2, 0), Vec2(1, 0), Vec2(3, 0), 2, Vec2(9, 9)},
        {"collinear touching", Vec2(0, 0), Vec2(2, 0), Vec2(2, 0), Vec2(3, 0), 2, Vec2(9, 9)},
        {"x-intervals apart", Vec2(0, 0), Vec2(1, 0), Vec2(2, 0), Vec2(3, 0), 0, Vec2(9, 9)},
        {"y-intervals apart", Vec2(0, 0), Vec2(1, 1), Vec2(0, 2), Vec2(1, 3), 0, Vec2(9, 9)},
        {"touching at an end", Vec2(0, 0), Vec2(1, 0), Vec2(1, 0), Vec2(1, 1), 1, Vec2(1, 0)},
        {"end on the other", Vec2(0, 0), Vec2(2, 0), Vec2(1, 0), Vec2(1, 5), 1, Vec2(1, 0)},
        {"parallel apart", Vec2(0, 0), Vec2(2, 1), Vec2(0, 0.5), Vec2(2, 1.5), 0, Vec2(9, 9)},
        {"boxes overlap, no crossing", Vec2(0, 0), Vec2(2, 2), Vec2(2, 0), Vec2(1.5, 0.4), 0, Vec2(9, 9)},
        {"skewed crossing", Vec2(0, 0), Vec2(4, 2), Vec2(0, 2), Vec2(4, 0), 1, Vec2(2, 1)},
    };
    for (const Case& c : cases) {
        // No expected crossing lies at (9, 9), so an output that still holds it shows that the
        // call left it alone.
        Vec2 out(9, 9);
        EXPECT_EQ(c.code, quillfab::segments_intersect(c.p1, c.p2, c.p3, c.p4, out)) << c.label;
        EXPECT_EQ(c.point, out) << c.label;
    }
}

TEST(SegmentTest, LineIntersection)
{
    EXPECT_EQ(Vec2(2, 1), quillfab::line_intersection(Vec2(0, 0), Vec2(4, 2), Vec2(0, 2), Vec2(4, 0)));
    // Lines, not segments: the crossing may lie outside both.
    EXPECT_EQ(Vec2(3, 3), quillfab::line_intersection(Vec2(0, 0), Vec2(1, 1), Vec2(3, 0), Vec2(3, 1)));
    // Exactly parallel lines have no crossing to return, so the call reports them by an exception,
    // and the message is checked too.
    try {
        quillfab::line_intersection(Vec2(0, 0), Vec2(1, 1), Vec2(0, 1), Vec2(2, 3));
        FAIL() << "parallel lines did not throw";
    } catch (const quillfab::degeneracy_error& e) {
        EXPECT_EQ(std::string("lines are parallel"), e.what());
    }
    // Nearly parallel lines meet far away.
    const Vec2 far = quillfab::line_intersection(Vec2(0, 0), Vec2(1, 0), Vec2(0, 1), Vec2(1, 1 - 1e-12));
    // The second line drops by 1e-12 per unit of x, so it reaches y = 0 near x = 1e12. The bound
    // is ten times lower because 1 - 1e-12 is itself rounded.
    EXPECT_GT(far[0], 1e11);
}

// The distance here is the smallest value of max(|x|, |y|) over the segment, measured from the
// query point. Its minimum can lie inside the segment where the two coordinates have equal size,
// even if neither end nor a perpendicular foot is special.
TEST(SegmentTest, MaximumNormDistance)
{
    struct Case
    {
        const char* label;
        segment_t<2> s;
        Vec2 q;
        double expected;
    };
    // From (1, 3) to (3, 1) both ends are at distance 3, but the midpoint (2, 2) is at 2. From
    // (-3, 1) to (1, 5) the minimum is at (-2, 2), where the signs differ. The last case is the
    // first one moved by (1, 1) along with its point.
    const Case cases[] = {
        {"where |x| = |y| inside the segment", {Vec2(1, 3), Vec2(3, 1)}, Vec2(0, 0), 2},
        {"an end is nearest", {Vec2(2, 3), Vec2(5, 3)}, Vec2(0, 0), 3},
        {"where x = -y, direction along x = y", {Vec2(-3, 1), Vec2(1, 5)}, Vec2(0, 0), 2},
        {"through the point", {Vec2(-1, 0), Vec2(1, 0)}, Vec2(0, 0), 0},
        {"shifted point", {Vec2(2, 4), Vec2(4, 2)}, Vec2(1, 1), 2},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.expected, quillfab::linf_distance(c.s, c.q), 1e-15) << c.label;

    // Random segments against dense sampling.
    Scatter scatter(11);
    for (int i = 0; i < 300; ++i) {
        const segment_t<2> s{scatter.point<2>(-5, 5), scatter.point<2>(-5, 5)};
        const Vec2 q = scatter.point<2>(-5, 5);
        double sampled = std::numeric_limits<double>::max();
        // Both ends are sampled as well, since the minimum may lie there.
        for (int k = 0; k <= 20000; ++k) {
            const Vec2 p = s.p0 + (k / 20000.0) * (s.p1 - s.p0) - q;
            sampled = std::min(sampled, std::max(std::fabs(p[0]), std::fabs(p[1])));
        }
        const double d = quillfab::linf_distance(s, q);
        // Samples lie on the segment, so the true minimum can't exceed the best of them, and this
        // side needs room for rounding only. The other side also has to allow for the gap between
        // samples: a coordinate range of 10 split into 20000 steps moves by at most 0.0005 per
        // step.
        EXPECT_LE(d, sampled + 1e-12) << i;
        EXPECT_GE(d, sampled - 1e-3) << i;
    }
}

// The interval is given in the segment's own parameter and covers the whole line through it, so it
// isn't cut to 0..1. A caller that wants the segment alone has to intersect the result with that
// range.
TEST(SegmentTest, IntervalInsideBox)
{
    const box_t<3> cube{Vec3(0, 0, 0), Vec3(1, 1, 1)};
    struct Case
    {
        const char* label;
        segment_t<3> s;
        double entry, exit;
    };
    // From x = -1 to x = 2 the cube's faces at 0 and 1 are met at 1/3 and 2/3. Reversing the
    // segment still gives the smaller parameter first. The diagonal reaches the cube just at its
    // end, t = 1, and would leave it at t = 2. In the first two cases y and z don't change, so
    // those directions must not limit the interval.
    const Case cases[] = {
        {"along x", {Vec3(-1, 0.5, 0.5), Vec3(2, 0.5, 0.5)}, 1.0 / 3, 2.0 / 3},
        {"against x", {Vec3(2, 0.5, 0.5), Vec3(-1, 0.5, 0.5)}, 1.0 / 3, 2.0 / 3},
        {"diagonal, beyond the end", {Vec3(-1, -1, -1), Vec3(0, 0, 0)}, 1, 2},
    };
    for (const Case& c : cases) {
        const std::pair<double, double> interval = quillfab::segment_box_interval(c.s, cube);
        EXPECT_NEAR(c.entry, interval.first, 1e-15) << c.label;
        EXPECT_NEAR(c.exit, interval.second, 1e-15) << c.label;
    }
    const std::pair<double, double> missing =
        quillfab::segment_box_interval({Vec3(-1, 2, 0.5), Vec3(2, 2.5, 0.5)}, cube);
    // A miss is reported as an empty interval. Here x allows 1/3 to 2/3 but y allows -4 to -2, so
    // the latest entry comes after the earliest exit.
    EXPECT_GT(missing.first, missing.second);
}

TEST(TriangleTest, AreaAltitudeIncentreNormal)
{
    EXPECT_EQ(0.5, (triangle_t<2>{Vec2(0, 0), Vec2(1, 0), Vec2(0, 1)}.area()));
    // Reversing the corners leaves the area positive, so it can't be used to tell the orientation.
    EXPECT_EQ(0.5, (triangle_t<2>{Vec2(0, 0), Vec2(0, 1), Vec2(1, 0)}.area()));
    // The smallest altitude stands on the longest side: twice the area 0.5 divided by sqrt(2).
    EXPECT_NEAR(1 / std::sqrt(2.0), (triangle_t<2>{Vec2(0, 0), Vec2(1, 0), Vec2(0, 1)}.min_altitude()), 1e-15);
    // A triangle shrunk to one point has no longest side to divide by and must give 0, not NaN.
    EXPECT_EQ(0, (triangle_t<2>{Vec2(1, 1), Vec2(1, 1), Vec2(1, 1)}.min_altitude()));
    EXPECT_EQ(6, (triangle_t<3>{Vec3(0, 0, 1), Vec3(4, 0, 1), Vec3(0, 3, 1)}.area()));
    EXPECT_EQ(0, (triangle_t<3>{Vec3(0, 0, 0), Vec3(1, 1, 1), Vec3(2, 2, 2)}.area()));
    // Twice the area 6 divided by the longest side 5 is 2.4.
    EXPECT_NEAR(2.4, (triangle_t<3>{Vec3(0, 0, 1), Vec3(4, 0, 1), Vec3(0, 3, 1)}.min_altitude()), 1e-15);

    // For sides 3, 4 and 5 the inscribed circle has radius (3 + 4 - 5) / 2 = 1, which puts the
    // centre at (1, 1) from the right angle.
    ExpectNear(Vec2(1, 1), triangle_t<2>{Vec2(0, 0), Vec2(4, 0), Vec2(0, 3)}.incenter());
    ExpectNear(Vec3(1, 1, 5), triangle_t<3>{Vec3(0, 0, 5), Vec3(0, 3, 5), Vec3(4, 0, 5)}.incenter());
    // Here the degenerate triangle does give NaN, in contrast to the smallest altitude above, so
    // callers have to expect it.
    const Vec2 nan_centre = triangle_t<2>{Vec2(1, 1), Vec2(1, 1), Vec2(1, 1)}.incenter();
    EXPECT_TRUE(std::isnan(nan_centre[0]));

    EXPECT_EQ(Vec3(0, 0, 1), (triangle_t<3>{Vec3(0, 0, 1), Vec3(4, 0, 1), Vec3(0, 3, 1)}.normal()));
    // The normal follows the corner order, so swapping two corners turns it round.
    EXPECT_EQ(Vec3(0, 0, -1), (triangle_t<3>{Vec3(0, 0, 1), Vec3(0, 3, 1), Vec3(4, 0, 1)}.normal()));
    // Collinear corners define no plane; the result is then the fixed unit vector along x, so
    // callers get a unit length but no meaningful direction.
    EXPECT_EQ(Vec3(1, 0, 0), (triangle_t<3>{Vec3(0, 0, 0), Vec3(1, 1, 1), Vec3(2, 2, 2)}.normal()));
}

// The weights come in the order p0, p1, p2 and sum to 1, also outside the triangle, where some
// turn negative: (1, 1) gives -1, 1, 1.
TEST(TriangleTest, BarycentricWeights)
{
    const triangle_t<2> t{Vec2(0, 0), Vec2(1, 0), Vec2(0, 1)};
    EXPECT_EQ(Vec3(1, 0, 0), t.barycentric_coordinates(Vec2(0, 0), 1e-12));
    EXPECT_EQ(Vec3(0, 1, 0), t.barycentric_coordinates(Vec2(1, 0), 1e-12));
    EXPECT_EQ(Vec3(0, 0, 1), t.barycentric_coordinates(Vec2(0, 1), 1e-12));
    ExpectNear(Vec3(0.5, 0.25, 0.25), t.barycentric_coordinates(Vec2(0.25, 0.25), 1e-12));
    ExpectNear(Vec3(-1, 1, 1), t.barycentric_coordinates(Vec2(1, 1), 1e-12));

    // Triangles without area count as the segment their corners span; the
    // weights are not clamped.
    struct Case
    {
        const char* label;
        triangle_t<2> t;
        Vec2 q;
        Vec3 weights;
    };
    // In the first case (1.5, 3) projects to 1.5 on the segment p0-p2 of length 2, so p2 gets
    // 0.75, p0 gets 0.25 and the middle corner nothing. With p0 between the others the segment is
    // p1-p2, and x = 3 gives 3 / 2 = 1.5 for p2 and -0.5 for p1.
    const Case cases[] = {
        {"p2 farthest from p0", {Vec2(0, 0), Vec2(1, 0), Vec2(2, 0)}, Vec2(1.5, 3), Vec3(0.25, 0, 0.75)},
        {"p1 farthest from p0", {Vec2(0, 0), Vec2(2, 0), Vec2(1, 0)}, Vec2(1.5, 3), Vec3(0.25, 0.75, 0)},
        {"p0 between", {Vec2(1, 0), Vec2(0, 0), Vec2(2, 0)}, Vec2(3, 0), Vec3(0, -0.5, 1.5)},
        {"p1 on p0", {Vec2(1, 0), Vec2(1, 0), Vec2(3, 0)}, Vec2(2, 1), Vec3(0, 0.5, 0.5)},
        // e1.e2 = 0 already takes the first rule.
        {"one point", {Vec2(1, 1), Vec2(1, 1), Vec2(1, 1)}, Vec2(5, 5), Vec3(0, 1, 0)},
    };
    for (const Case& c : cases) ExpectNear(c.weights, c.t.barycentric_coordinates(c.q, 1e-12));
}

// The nearest point may lie inside the triangle, on an edge or at a corner. The table visits each
// of these seven regions and checks point, weights and distance together.
TEST(TriangleTest, ClosestPointRegionByRegion)
{
    const triangle_t<3> t{Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0)};
    struct Case
    {
        const char* label;
        Vec3 q, closest, weights;
    };
    // The last two points lie outside the slanted edge p1-p2 and also past one of its ends. For
    // (3, -1.5) the projection on that edge has parameter (-2 - 1.5) / 2 = -1.75, so the result
    // must be held at p1.
    const Case cases[] = {
        {"above the inside", Vec3(0.2, 0.2, 5), Vec3(0.2, 0.2, 0), Vec3(0.6, 0.2, 0.2)},
        {"beyond p0", Vec3(-1, -1, 0), Vec3(0, 0, 0), Vec3(1, 0, 0)},
        {"beyond p1", Vec3(2, -1, 1), Vec3(1, 0, 0), Vec3(0, 1, 0)},
        {"beyond p2", Vec3(-1, 3, -1), Vec3(0, 1, 0), Vec3(0, 0, 1)},
        {"beside p0-p1", Vec3(0.25, -2, 1), Vec3(0.25, 0, 0), Vec3(0.75, 0.25, 0)},
        {"beside p1-p2", Vec3(1, 1, 0), Vec3(0.5, 0.5, 0), Vec3(0, 0.5, 0.5)},
        {"beside p0-p2", Vec3(-3, 0.75, 2), Vec3(0, 0.75, 0), Vec3(0.25, 0, 0.75)},
        {"beyond p1 along p1-p2", Vec3(3, -1.5, 0), Vec3(1, 0, 0), Vec3(0, 1, 0)},
        {"beyond p2 along p1-p2", Vec3(-1.5, 3, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The start value is no valid weight, so a region that forgets to write its weights fails.
        Vec3 weights(9, 9, 9);
        ExpectNear(c.closest, quillfab::closest_point_on_triangle(c.q, t, weights));
        ExpectNear(c.weights, weights);
        EXPECT_NEAR((c.q - c.closest).length(), quillfab::dist_point_triangle(c.q, t), 1e-15);
    }

    // Random triangles and points against the core library's nearest point.
    Scatter scatter(3);
    const std::vector<triangle_t<3>> triangles = scatter.triangles(300);
    for (size_t i = 0; i < triangles.size(); ++i) {
        const triangle_t<3>& tri = triangles[i];
        for (int k = 0; k < 20; ++k) {
            // The offset is taken from the triangle's own corner, so the point stays near it and
            // varied regions are reached.
            const Vec3 q = tri.p0 + scatter.point<3>(-2, 2);
            Vec3 weights;
            const Vec3 c = quillfab::closest_point_on_triangle(q, tri, weights);
            const Vec3 expected = quill::Triangle<Vec3>(tri.p0, tri.p1, tri.p2).closest_point(q);
            // The distances are compared, not the two nearest points, and the first mismatch ends
            // the test.
            ASSERT_NEAR((q - expected).length(), (q - c).length(), 1e-9) << "triangle " << i << ", point " << k;
            // The weights must rebuild the returned point from the corners; together with the sum
            // of 1 below, this ties both outputs of the call to each other.
            ExpectNear(c, weights[0] * tri.p0 + weights[1] * tri.p1 + weights[2] * tri.p2, 1e-9);
            EXPECT_NEAR(1, weights[0] + weights[1] + weights[2], 1e-12);
        }
    }
}

// Code 1 means that the ray from the first end through the second meets the triangle, 0 that it
// doesn't, and 2 that the segment lies in the triangle's plane.
TEST(TriangleTest, SegmentCrossing)
{
    const triangle_t<3> t{Vec3(0, 0, 0), Vec3(2, 0, 0), Vec3(0, 2, 0)};
    struct Case
    {
        const char* label;
        segment_t<3> s;
        int code;
        double t;  // checked where the test gets that far
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // In "stops short" z falls from 4 to 2 and would reach 0 at t = 2, yet the code is 1. A caller
    // that needs a hit within the segment must therefore also check t <= 1. A hit behind the
    // start, t = -1, is rejected with code 0. NaN marks the rows where the segment is parallel to
    // the plane and `t` is not checked.
    const Case cases[] = {
        {"through the inside", {Vec3(0.5, 0.5, 1), Vec3(0.5, 0.5, -1)}, 1, 0.5},
        {"stops short", {Vec3(0.5, 0.5, 4), Vec3(0.5, 0.5, 2)}, 1, 2},
        {"points away", {Vec3(0.5, 0.5, 1), Vec3(0.5, 0.5, 2)}, 0, -1},
        {"beside the triangle", {Vec3(3, 3, 1), Vec3(3, 3, -1)}, 0, 0.5},
        {"in the plane", {Vec3(-1, 0.5, 0), Vec3(3, 0.5, 0)}, 2, nan},
        {"parallel, off the plane", {Vec3(-1, -1, 1), Vec3(3, 3, 1)}, 0, nan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Vec3 point(9, 9, 9), normal(9, 9, 9);
        double tt = nan, w1 = nan, w2 = nan;
        EXPECT_EQ(c.code, quillfab::intersect_segment_triangle(c.s, t, point, normal, tt, w1, w2));
        // The parameter is written even when the result is 0, provided the line isn't parallel to
        // the plane.
        if (!std::isnan(c.t)) {
            EXPECT_EQ(c.t, tt);
        }
        // The weights belong to p1 and p2: with legs of length 2, (0.5, 0.5, 0) is a quarter of
        // each, which leaves 0.5 for p0. For the other codes the point must stay untouched, so
        // callers may read it after code 1 only.
        if (c.code == 1) {
            EXPECT_EQ(Vec3(0, 0, 1), normal);
            EXPECT_EQ(Vec3(0.5, 0.5, 0), point);
            EXPECT_EQ(0.25, w1);
            EXPECT_EQ(0.25, w2);
        } else {
            EXPECT_EQ(Vec3(9, 9, 9), point);
        }
    }
}

}  // namespace
