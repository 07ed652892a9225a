// Splitting by winding and by parity, and the booleans built on it.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "PolygonTestUtil.h"
#include "fab/basics/bounding_box.h"
#include "fab/polygon/boolean.h"
#include "fab/polygon/split.h"

namespace {

using namespace quillfab;
using polytest::properly_oriented;
using polytest::rectangle;
using polytest::reversed;
using Vec2 = quill::Vector<double, 2>;

const polygon_t bow_tie{Vec2(0.0, 0.0), Vec2(1.0, 1.0), Vec2(1.0, 0.0), Vec2(0.0, 1.0)};

TEST(PolygonSplit, ByWinding)
{
    const polygon_t a = rectangle(Vec2(0.0, 0.0), Vec2(1.0, 1.0));
    const polygon_t b = rectangle(Vec2(0.5, 0.5), Vec2(1.5, 1.5));
    struct Case
    {
        const char* name;
        polygon_set_t set;
        int depth;
        size_t rings;
        double area;
    } cases[] = {
        {"two squares, depth 0", {a, b}, 0, 1, 1.75},
        {"two squares, depth 1", {a, b}, 1, 1, 0.25},
        {"two squares, depth 2", {a, b}, 2, 0, 0},
        {"a clockwise square", {reversed(a)}, 0, 0, 0},
        {"a clockwise square, depth -1 (all around it)", {reversed(a)}, -1, 1, -1},
        {"square with a hole", {a, reversed(rectangle(Vec2(0.25, 0.25), Vec2(0.75, 0.75)))}, 0, 2, 0.75},
        {"rings too short to enclose anything", {a, {Vec2(0.5, 0.5)}, {Vec2(0.2, 0.2), Vec2(0.8, 0.8)}}, 0, 1, 1},
        {"all points in one place", {{Vec2(3.0, 3.0), Vec2(3.0, 3.0), Vec2(3.0, 3.0)}}, 0, 0, 0},
        {"nothing", {}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const polygon_set_t result = split_polygons(c.set, c.depth);
        EXPECT_EQ(result.size(), c.rings);
        EXPECT_NEAR(signed_poly_area(result), c.area, 1e-8);
        if (c.area >= 0) EXPECT_TRUE(properly_oriented(result, 2));
    }
}

TEST(PolygonSplit, ByParity)
{
    const polygon_set_t result = split_polygons_parity({bow_tie}, 0);
    ASSERT_EQ(result.size(), 1u);
    const polygon_t expected{Vec2(0.0, 1.0), Vec2(0.0, 0.0), Vec2(0.5, 0.5),
                             Vec2(1.0, 0.0), Vec2(1.0, 1.0), Vec2(0.5, 0.5)};
    ASSERT_EQ(result[0].size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(result[0][i][0], expected[i][0], 1e-8) << i;
        EXPECT_NEAR(result[0][i][1], expected[i][1], 1e-8) << i;
    }
    EXPECT_NEAR(signed_poly_area(result), 0.5, 1e-8);

    // Parity ignores orientation: a clockwise square inside a clockwise square
    // is a ring with a hole.
    const polygon_set_t nested = split_polygons_parity(
        {reversed(rectangle(Vec2(0.0, 0.0), Vec2(4.0, 4.0))), reversed(rectangle(Vec2(1.0, 1.0), Vec2(2.0, 2.0)))}, 0);
    EXPECT_EQ(nested.size(), 2u);
    EXPECT_NEAR(signed_poly_area(nested), 15, 1e-7);
    EXPECT_TRUE(properly_oriented(nested, 4));
    EXPECT_TRUE(split_polygons_parity({{Vec2(1.0, 1.0), Vec2(1.0, 1.0), Vec2(1.0, 1.0)}}, 0).empty());
}

// The jitter is part of the result: each output corner of a lone square is
// its input corner moved by -e + 2e u / 2^32, u the raw outputs of MT19937
// seeded 5489 in the order ring, point, x, y. Two calls agree bit for bit.
TEST(PolygonSplit, JitterIsReproducible)
{
    const polygon_t square = rectangle(Vec2(0.0, 0.0), Vec2(2.0, 2.0));
    const polygon_set_t once = split_polygons({square}, 0);
    const polygon_set_t twice = split_polygons({square}, 0);
    EXPECT_TRUE(polytest::identical(once, twice));

    const double e = 1e-9 * 2;
    std::mt19937 generator(5489);
    polygon_t jittered = square;
    for (Vec2& p : jittered)
        for (int a = 0; a < 2; ++a) p[a] += -e + 2 * e * static_cast<double>(generator()) / 4294967296.0;
    ASSERT_EQ(once.size(), 1u);
    ASSERT_EQ(once[0].size(), 4u);
    for (const Vec2& p : once[0]) EXPECT_NE(std::find(jittered.begin(), jittered.end(), p), jittered.end()) << p;

    EXPECT_TRUE(polytest::identical(split_polygons_parity({bow_tie}, 0), split_polygons_parity({bow_tie}, 0)));
}

TEST(PolygonBoolean, HalfOverlappingSquares)
{
    const polygon_set_t a{rectangle(Vec2(0.0, 0.0), Vec2(1.0, 1.0))};
    const polygon_set_t b{rectangle(Vec2(0.5, 0.0), Vec2(1.5, 1.0))};
    struct Case
    {
        const char* name;
        polygon_set_t result;
        double area;
    } cases[] = {
        {"union", polygon_union(a, b), 1.5},
        {"union of one set", polygon_union(polygon_set_t{a[0], b[0]}), 1.5},
        {"intersection", polygon_intersection(a, b), 0.5},
        {"difference", polygon_difference(a, b), 0.5},
        {"difference the other way", polygon_difference(b, a), 0.5},
    };
    // Edges on one line meet at crossings the jitter places: slivers of
    // about its size may come out beside the ring.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int rings = 0;
        for (const polygon_t& ring : c.result) {
            EXPECT_GT(signed_poly_area(ring), 0);
            if (signed_poly_area(ring) > 1e-8) ++rings;
        }
        EXPECT_EQ(rings, 1);
        EXPECT_NEAR(signed_poly_area(c.result), c.area, 1e-8);
    }
    EXPECT_TRUE(polygon_intersection(a, {}).empty());
    EXPECT_TRUE(polygon_intersection({}, b).empty());
    EXPECT_TRUE(polygon_union({}, {}).empty());
}

TEST(PolygonBoolean, HolesComeOutClockwise)
{
    const polygon_set_t outer{rectangle(Vec2(0.0, 0.0), Vec2(4.0, 4.0))};
    const polygon_set_t inner{rectangle(Vec2(1.0, 1.0), Vec2(2.0, 3.0))};
    const polygon_set_t result = polygon_difference(outer, inner);
    ASSERT_EQ(result.size(), 2u);
    int clockwise = 0;
    for (const polygon_t& ring : result) clockwise += signed_poly_area(ring) < 0;
    EXPECT_EQ(clockwise, 1);
    EXPECT_NEAR(signed_poly_area(result), 14, 1e-7);
    EXPECT_TRUE(properly_oriented(result, 4));

    const polygon_set_t even_odd = remove_self_intersections({bow_tie});
    EXPECT_NEAR(signed_poly_area(even_odd), 0.5, 1e-8);
}

TEST(PolygonBoolean, ErosionByRectangle)
{
    const polygon_set_t result = minkowski_minus_rectangle({rectangle(Vec2(0.0, 0.0), Vec2(10.0, 10.0))}, Vec2(2.0, 2.0));
    ASSERT_EQ(result.size(), 1u);
    EXPECT_NEAR(signed_poly_area(result), 64, 1e-6);
    const box_t<2> box = bounding_box<2>(result);
    EXPECT_NEAR(box.min[0], 1, 1e-7);
    EXPECT_NEAR(box.min[1], 1, 1e-7);
    EXPECT_NEAR(box.max[0], 9, 1e-7);
    EXPECT_NEAR(box.max[1], 9, 1e-7);

    // A rectangle wider than the part leaves nothing.
    EXPECT_TRUE(minkowski_minus_rectangle({rectangle(Vec2(0.0, 0.0), Vec2(10.0, 1.0))}, Vec2(1.0, 1.0)).empty());
}

// Random pairs of simple rings of three kinds (x-monotone, star-shaped and
// orthogonal on a shared grid, so that their edges often lie on one line):
// area(A u B) + area(A n B) = area(A) + area(B), every result properly
// oriented, and no check fails on the way.
TEST(PolygonBoolean, RandomPairsKeepTheAreaIdentity)
{
    polytest::RingSource source(20261217);
    const int pairs = 10000;
    int failures = 0;
    for (int trial = 0; trial < pairs && failures < 5; ++trial) {
        const double size = std::pow(10.0, source.uniform(-2, 4));
        const polygon_set_t a{source.any(size)};
        const polygon_set_t b{source.any(size)};
        ASSERT_GT(signed_poly_area(a), 0);
        ASSERT_GT(signed_poly_area(b), 0);
        ASSERT_FALSE(polygon_self_intersects(a[0]) || polygon_self_intersects(b[0]));
        const polygon_set_t both = polygon_union(a, b);
        const polygon_set_t common = polygon_intersection(a, b);
        const double lhs = signed_poly_area(both) + signed_poly_area(common);
        const double rhs = signed_poly_area(a) + signed_poly_area(b);
        const bool area_ok = std::fabs(lhs - rhs) <= 1e-7 * size * size;
        const bool oriented = properly_oriented(both, size) && properly_oriented(common, size);
        if (!area_ok || !oriented) {
            ++failures;
            ADD_FAILURE() << "pair " << trial << " of size " << size << ": union + intersection " << lhs
                          << ", A + B " << rhs << (oriented ? "" : ", badly oriented");
        }
    }
}

}  // namespace
