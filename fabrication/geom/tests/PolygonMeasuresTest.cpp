// Measures and queries of the polygon library: areas, perimeters, centroids,
// distances, nearest points, containment, self-intersection, the edge tree
// and the intervals of lines and strips inside polygons.

#include <gtest/gtest.h>

#include <cmath>

#include "PolygonTestUtil.h"
#include "fab/basics/abb_tree.h"
#include "fab/polygon/polygon.h"
#include "quill/Debug.h"

namespace {

using namespace quillfab;
using polytest::rectangle;
using polytest::reversed;
using Vec2 = quill::Vector<double, 2>;
using Vec3 = quill::Vector<double, 3>;

// Starts at the minimum corner and runs counter-clockwise, so its signed area is +1 and its
// closing edge is the left side. Tie-breaking expectations below rely on that start corner.
const polygon_t unit_square = rectangle(Vec2(0.0, 0.0), Vec2(1.0, 1.0));

/// The unit square with a clockwise hole of side 0.5 in its middle.
polygon_set_t square_with_hole()
{
    return {unit_square, reversed(rectangle(Vec2(0.25, 0.25), Vec2(0.75, 0.75)))};
}

// Runs f and folds a failed assertion into one "function: condition" string, so a test can compare
// both at once. Other exception types pass through and fail the test; a normal return gives a text
// that matches no expected condition.
std::string condition_of(const std::function<void()>& f)
{
    try {
        f();
    } catch (const quill::debug::assertion_error& e) {
        return e.function() + ": " + e.condition();
    }
    return "no assertion";
}

struct MeasureCase
{
    const char* name;
    polygon_t ring;
    // Carries the orientation, positive for counter-clockwise; the unsigned area expected of
    // poly_area is derived from it with fabs.
    double signed_area;
    double perimeter;
    Vec2 centroid;
};

TEST(PolygonMeasures, AreasPerimetersCentroids)
{
    polygon_t repeated = unit_square;
    // The repeat turns the closing edge into one of zero length, which must change neither the
    // area, the perimeter nor the centroid.
    repeated.push_back(unit_square[0]);
    const polygon_t triangle{Vec2(0.0, 0.0), Vec2(3.0, 0.0), Vec2(0.0, 3.0)};
    // The triangle's numbers: area 3 * 3 / 2 = 4.5, two legs of 3 plus a hypotenuse of 3 sqrt 2,
    // and the mean of its corners, (1, 1).
    const MeasureCase cases[] = {
        {"counter-clockwise square", unit_square, 1, 4, Vec2(0.5, 0.5)},
        {"clockwise square", reversed(unit_square), -1, 4, Vec2(0.5, 0.5)},
        {"first point repeated", repeated, 1, 4, Vec2(0.5, 0.5)},
        {"triangle", triangle, 4.5, 6 + 3 * std::sqrt(2.0), Vec2(1.0, 1.0)},
        {"shifted rectangle", rectangle(Vec2(10.0, -2.0), Vec2(14.0, 0.0)), 8, 12, Vec2(12.0, -1.0)},
    };
    for (const MeasureCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(signed_poly_area(c.ring), c.signed_area);
        EXPECT_DOUBLE_EQ(poly_area(c.ring), std::fabs(c.signed_area));
        EXPECT_DOUBLE_EQ(polygon_perimeter(c.ring), c.perimeter);
        const Vec2 g = polygon_centroid(c.ring);
        EXPECT_NEAR(g[0], c.centroid[0], 1e-12);
        EXPECT_NEAR(g[1], c.centroid[1], 1e-12);
    }
    // Degenerate rings measure exactly zero instead of failing: no points for the area, a single
    // point for the perimeter.
    EXPECT_EQ(signed_poly_area(polygon_t()), 0);
    EXPECT_EQ(polygon_perimeter(polygon_t{Vec2(1.0, 2.0)}), 0);
}

TEST(PolygonMeasures, HoleCountsNegatively)
{
    const polygon_set_t set = square_with_hole();
    // The clockwise hole contributes -0.25 to the square's 1. The perimeter does not cancel that
    // way: 4 for the outline plus 4 * 0.5 for the hole gives 6.
    EXPECT_DOUBLE_EQ(poly_area(set), 0.75);
    EXPECT_DOUBLE_EQ(signed_poly_area(set), 0.75);
    EXPECT_DOUBLE_EQ(polygon_perimeter(set), 6);
    const Vec2 g = polygon_centroid(set);
    EXPECT_NEAR(g[0], 0.5, 1e-12);
    EXPECT_NEAR(g[1], 0.5, 1e-12);

    // The signed distance is negative in the material and positive outside it, and a hole counts
    // as outside. The centre is 0.25 from the hole's sides, hence +0.25; (0.1, 0.5) is 0.1 from
    // the left side and 0.15 from the hole, hence -0.1.
    EXPECT_FALSE(polygon_inside(set, Vec2(0.5, 0.5)));
    EXPECT_DOUBLE_EQ(polygon_signed_distance(set, Vec2(0.5, 0.5)), 0.25);
    EXPECT_TRUE(polygon_inside(set, Vec2(0.1, 0.5)));
    EXPECT_DOUBLE_EQ(polygon_signed_distance(set, Vec2(0.1, 0.5)), -0.1);
    EXPECT_DOUBLE_EQ(polygon_signed_distance(unit_square, Vec2(3.0, 0.5)), 2);
    EXPECT_FALSE(polygon_inside(polygon_t(), Vec2()));
    EXPECT_FALSE(polygon_inside(polygon_set_t(), Vec2()));
}

TEST(PolygonMeasures, Distances)
{
    // With nothing to measure against, the result is the finite value 1e10, not an error, so a
    // caller must not take it for a real distance.
    EXPECT_EQ(polygon_distance<2>(polygon_t(), Vec2(1.0, 1.0)), 1e10);
    EXPECT_EQ(polygon_distance<2>(polygon_set_t(), Vec2(1.0, 1.0)), 1e10);
    // A lone point is accepted here and measured as a point (3-4-5 triangle), unlike in
    // polygon_closest_point, which asserts on such a ring.
    EXPECT_DOUBLE_EQ(polygon_distance<2>(polygon_t{Vec2(3.0, 4.0)}, Vec2()), 5);
    EXPECT_DOUBLE_EQ(polygon_distance<2>(unit_square, Vec2(0.5, 0.25)), 0.25);
    EXPECT_DOUBLE_EQ(polygon_distance<2>(square_with_hole(), Vec2(0.5, 0.5)), 0.25);

    // The same template works on rings in space. The first query is nearest to (0.5, 0, 0) on the
    // first edge, 2 away; the second lies straight above the corner (1, 1, 1), 3 away.
    const std::vector<Vec3> ring3{Vec3(0.0, 0.0, 0.0), Vec3(1.0, 0.0, 0.0), Vec3(1.0, 1.0, 1.0)};
    EXPECT_DOUBLE_EQ(polygon_distance<3>(ring3, Vec3(0.5, -2.0, 0.0)), 2);
    EXPECT_DOUBLE_EQ(polygon_distance<3>(std::vector<std::vector<Vec3>>{ring3}, Vec3(1.0, 1.0, 4.0)), 3);
}

TEST(PolygonMeasures, ClosestPoint)
{
    // A far point gets its true nearest corner (a search starting from a far
    // value would have kept (0, 0)).
    const Vec2 far = polygon_closest_point(unit_square, Vec2(1e6, 1e6));
    EXPECT_EQ(far, Vec2(1.0, 1.0));
    EXPECT_EQ(polygon_closest_point(polygon_set_t{unit_square}, Vec2(1e6, 1e6)), Vec2(1.0, 1.0));
    EXPECT_EQ(polygon_closest_point(unit_square, Vec2(2.0, 0.5)), Vec2(1.0, 0.5));
    // Equal distance to all four edges: the earliest edge, the closing one
    // from (0,1) to (0,0), wins.
    EXPECT_EQ(polygon_closest_point(unit_square, Vec2(0.5, 0.5)), Vec2(0.0, 0.5));
    // Earliest ring wins ties.
    const polygon_set_t twins{rectangle(Vec2(-2.0, 0.0), Vec2(-1.0, 1.0)), rectangle(Vec2(1.0, 0.0), Vec2(2.0, 1.0))};
    EXPECT_EQ(polygon_closest_point(twins, Vec2(0.0, 0.5)), Vec2(-1.0, 0.5));
    // An empty set yields the origin without an assertion, so the result alone cannot be told from
    // a genuine nearest point at (0, 0).
    EXPECT_EQ(polygon_closest_point(polygon_set_t(), Vec2(5.0, 5.0)), Vec2());

    EXPECT_EQ(condition_of([] { polygon_closest_point(polygon_t{Vec2(1.0, 1.0)}, Vec2()); }),
              "quillfab::polygon_closest_point: poly.size() > 1");
    // The set overload applies the size check to its rings too: the valid first ring does not
    // excuse the one-point second.
    EXPECT_EQ(condition_of([] { polygon_closest_point(polygon_set_t{unit_square, {Vec2()}}, Vec2()); }),
              "quillfab::polygon_closest_point: poly.size() > 1");
}

TEST(PolygonMeasures, BoxInside)
{
    const polygon_set_t square{rectangle(Vec2(0.0, 0.0), Vec2(10.0, 10.0))};
    // Having all four box corners in the material is not enough. The box around the hole has that
    // and still fails, and so does the one whose top side, y = 3, is merely touched by the notch
    // vertex (5, 3).
    struct Case
    {
        const char* name;
        polygon_set_t set;
        box_t<2> box;
        bool inside;
    } cases[] = {
        {"well inside", square, box_t<2>{Vec2(1.0, 1.0), Vec2(2.0, 3.0)}, true},
        {"minimum corner outside", square, box_t<2>{Vec2(-1.0, 1.0), Vec2(2.0, 3.0)}, false},
        {"crossing a side", square, box_t<2>{Vec2(8.0, 1.0), Vec2(12.0, 3.0)}, false},
        {"a vertex on its boundary",
         polygon_set_t{{Vec2(0.0, 0.0), Vec2(10.0, 0.0), Vec2(10.0, 10.0), Vec2(5.0, 3.0), Vec2(0.0, 10.0)}},
         box_t<2>{Vec2(4.0, 1.0), Vec2(6.0, 3.0)}, false},
        {"around a hole", polygon_set_t{square[0], reversed(rectangle(Vec2(4.0, 4.0), Vec2(5.0, 5.0)))},
         box_t<2>{Vec2(3.0, 3.0), Vec2(6.0, 6.0)}, false},
        {"beside a hole", polygon_set_t{square[0], reversed(rectangle(Vec2(4.0, 4.0), Vec2(5.0, 5.0)))},
         box_t<2>{Vec2(1.0, 1.0), Vec2(3.0, 3.0)}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(polygon_inside(c.set, c.box), c.inside);
    }
}

TEST(PolygonMeasures, RingInsideRingAndSelfIntersection)
{
    const polygon_t inner = rectangle(Vec2(0.25, 0.25), Vec2(0.5, 0.5));
    // The first argument is the ring tested for lying inside the second; swapping them reverses
    // the answer. An empty outer ring contains nothing.
    EXPECT_TRUE(poly_is_inside(inner, unit_square));
    EXPECT_FALSE(poly_is_inside(unit_square, inner));
    const polygon_t nothing;
    EXPECT_FALSE(poly_is_inside(inner, nothing));
    // A view of one point, (0.5, 0.25), taken from inner's own storage without a copy, so inner
    // has to outlive it.
    EXPECT_TRUE(poly_is_inside(quill::RawArray<const Vec2>(inner.data() + 1, 1), unit_square));

    // Touching counts as crossing: the fourth ring runs back along its first edge from (2, 0) to
    // (1, 0). The flat triangle also overlaps itself, but any two edges of a triangle share a
    // vertex, and it is expected to report no crossing.
    struct Case
    {
        const char* name;
        polygon_t ring;
        bool crossing;
    } cases[] = {
        {"triangle", {Vec2(0.0, 0.0), Vec2(1.0, 0.0), Vec2(0.0, 1.0)}, false},
        {"square", unit_square, false},
        {"bow-tie", {Vec2(0.0, 0.0), Vec2(1.0, 1.0), Vec2(1.0, 0.0), Vec2(0.0, 1.0)}, true},
        {"touching itself", {Vec2(0.0, 0.0), Vec2(2.0, 0.0), Vec2(1.0, 0.0), Vec2(1.0, 1.0)}, true},
        {"folded triangle", {Vec2(0.0, 0.0), Vec2(1.0, 0.0), Vec2(2.0, 0.0)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(polygon_self_intersects(c.ring), c.crossing);
    }
}

TEST(PolygonMeasures, TreeNumbersEdgesRingAfterRing)
{
    const polygon_t a{Vec2(0.0, 0.0), Vec2(1.0, 0.0), Vec2(0.0, 1.0)};
    const polygon_t c = rectangle(Vec2(5.0, 5.0), Vec2(6.0, 6.0));
    const auto tree = polygon_tree(polygon_set_t{a, {Vec2(9.0, 9.0)}, c});
    // Three edges from a, none from the single point and four from c. The check must stop the test
    // on a mismatch, since the ids index a vector of 7 below.
    ASSERT_EQ(tree->leaves.size(), 7u);
    std::vector<segment_t<2>> by_id(7);
    // Leaves are put back in order by id, so the test does not depend on how the tree arranges
    // them. Within a ring, edge i ends at point i, which makes edge 0 the closing one.
    for (size_t i = 0; i < tree->leaves.size(); ++i) by_id[tree->leaves[i].id] = tree->leaves[i].primitive;
    EXPECT_EQ(by_id[0].p0, a[2]);
    EXPECT_EQ(by_id[0].p1, a[0]);
    EXPECT_EQ(by_id[2].p1, a[2]);
    // The one-point ring adds nothing: c's closing edge follows a's edges.
    EXPECT_EQ(by_id[3].p0, c[3]);
    EXPECT_EQ(by_id[3].p1, c[0]);
    EXPECT_EQ(by_id[6].p0, c[2]);
    // Even with no edges a tree object is returned, and its null root marks it as empty.
    EXPECT_EQ(polygon_tree(polygon_set_t())->root, nullptr);
}

struct LineCase
{
    const char* name;
    polygon_set_t set;
    Vec2 point;
    Vec2 dir;
    // Intervals are parameters t of point + t * dir. The directions used here have unit length, so
    // they read as signed distances from the point; from x = 1000 the square spans -1000 to -999.
    std::vector<quill::Box<double>> expected;
};

TEST(PolygonMeasures, LineIntervals)
{
    using I = quill::Box<double>;
    // Near 1e8 neighbouring doubles are about 1.5e-8 apart, so the comparison tolerance of 1e-7
    // leaves room for a few rounding steps.
    const double far = 1e8;
    const LineCase cases[] = {
        {"through the middle", {unit_square}, Vec2(0.0, 0.5), Vec2(1.0, 0.0), {I(0, 1)}},
        {"from far right", {unit_square}, Vec2(1000.0, 0.5), Vec2(1.0, 0.0), {I(-1000, -999)}},
        {"across the hole", square_with_hole(), Vec2(0.0, 0.5), Vec2(1.0, 0.0), {I(0, 0.25), I(0.75, 1)}},
        {"along the bottom edge", {unit_square}, Vec2(0.0, 0.0), Vec2(1.0, 0.0), {I(0, 1)}},
        {"along an edge far out", {rectangle(Vec2(far, far), Vec2(far + 1, far + 1))}, Vec2(far, far),
         Vec2(1.0, 0.0), {I(0, 1)}},
        {"missing", {unit_square}, Vec2(0.0, 2.0), Vec2(1.0, 0.0), {}},
        {"a ring of no extent", {{Vec2(1.0, 1.0), Vec2(1.0, 1.0), Vec2(1.0, 1.0)}}, Vec2(0.0, 1.0), Vec2(1.0, 0.0), {}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<I> got = polygon_line_intersection(c.set, c.point, c.dir);
        // Stops the test on a count mismatch, because the loop indexes both vectors with the same
        // i.
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].min, c.expected[i].min, 1e-7);
            EXPECT_NEAR(got[i].max, c.expected[i].max, 1e-7);
        }
        // The single-ring overload is compared by interval count, not by the interval ends.
        if (c.set.size() == 1) EXPECT_EQ(polygon_line_intersection(c.set[0], c.point, c.dir).size(), got.size());
    }
    // Two points enclose nothing and are refused. The assertion sits in a helper, so the reported
    // name is the helper's and not that of the function called.
    EXPECT_EQ(condition_of([] { polygon_line_intersection(polygon_t{Vec2(), Vec2(1.0, 0.0)}, Vec2(), Vec2()); }),
              "quillfab::polygon_line_intersection_helper: poly.size() > 2");
}

TEST(PolygonMeasures, StripIntervals)
{
    // A 4 x 3 block with a slot from x = 1.5 to 2.5 cut down to y = 1.5 from
    // the top: a strip from y = 1 to y = 2 is whole on both sides of it.
    const polygon_set_t slotted{{Vec2(0.0, 0.0), Vec2(4.0, 0.0), Vec2(4.0, 3.0), Vec2(2.5, 3.0), Vec2(2.5, 1.5),
                                 Vec2(1.5, 1.5), Vec2(1.5, 3.0), Vec2(0.0, 3.0)}};
    // The strip lies to the right of the direction: from y = 2 with width 1 it reaches down to y =
    // 1. An interval needs the full width inside, so the slot, which takes y = 1.5 to 2, removes x
    // = 1.5 to 2.5.
    const std::vector<quill::Box<double>> got = polygon_strip_intervals(slotted, Vec2(0.0, 2.0), Vec2(1.0, 0.0), 1);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NEAR(got[0].min, 0, 1e-9);
    EXPECT_NEAR(got[0].max, 1.5, 1e-9);
    EXPECT_NEAR(got[1].min, 2.5, 1e-9);
    EXPECT_NEAR(got[1].max, 4, 1e-9);
    // Below the slot the strip runs through.
    const std::vector<quill::Box<double>> low = polygon_strip_intervals(slotted, Vec2(0.0, 1.25), Vec2(1.0, 0.0), 1);
    ASSERT_EQ(low.size(), 1u);
    EXPECT_NEAR(low[0].max - low[0].min, 4, 1e-9);
}

}  // namespace
