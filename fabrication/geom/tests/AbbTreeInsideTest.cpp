// Inside tests by crossing parity, above all where the test segment passes
// through vertices and edges that several primitives share.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "GeomTestUtil.h"
#include "fab/basics/abb_tree.h"

namespace {

using namespace geomtest;
using quillfab::abb_tree_t;

std::vector<segment_t<2>> Join(std::vector<segment_t<2>> a, const std::vector<segment_t<2>>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(InsideTest, UnitSquare)
{
    const abb_tree_t<2, 1> square(rectangle_edges(Vec2(0, 0), Vec2(1, 1)));

    std::vector<quillfab::ray_intersection_result_t<2>> crossings;
    square.ray_intersection(Vec2(0.3, 0.6), Vec2(2, 2), crossings);
    ASSERT_EQ(1u, crossings.size());
    EXPECT_EQ(0.7857142857142858, crossings[0].point[0]);
    EXPECT_EQ(1, crossings[0].point[1]);
    EXPECT_TRUE(quillfab::point_in_polygon_tree(square, Vec2(0.3, 0.6)));
    EXPECT_FALSE(quillfab::point_in_polygon_tree(square, Vec2(1.5, 0.5)));

    // From the centre the test segment runs through the corner (1, 1): both
    // edges meeting there report a crossing, yet the centre is inside.
    crossings.clear();
    square.ray_intersection(Vec2(0.5, 0.5), Vec2(2, 2), crossings);
    ASSERT_EQ(2u, crossings.size());
    EXPECT_EQ(Vec2(1, 1), crossings[0].point);
    EXPECT_EQ(Vec2(1, 1), crossings[1].point);
    EXPECT_TRUE(quillfab::point_in_polygon_tree(square, Vec2(0.5, 0.5)));
    EXPECT_TRUE(quillfab::point_in_polygon_tree(square, Vec2(0.25, 0.25)));
    EXPECT_FALSE(quillfab::point_in_polygon_tree(square, Vec2(-0.5, -0.5)));

    const abb_tree_t<2, 1> empty(std::vector<segment_t<2>>{});
    EXPECT_FALSE(quillfab::point_in_polygon_tree(empty, Vec2(0, 0)));
}

// Rectilinear polygons with vertices on whole numbers, probed on a quarter
// grid: many test segments run through vertices, along edges or through a
// reflex corner.
TEST(InsideTest, PolygonsProbedOnAGrid)
{
    struct Shape
    {
        const char* label;
        std::vector<segment_t<2>> edges;
        std::vector<box_t<2>> solid;  // inside: in one of these boxes (strictly)
        std::vector<box_t<2>> holes;  // ... and not in one of these (nor on their border)
    };
    const std::vector<segment_t<2>> l_shape = {
        {Vec2(0, 0), Vec2(4, 0)}, {Vec2(4, 0), Vec2(4, 1)}, {Vec2(4, 1), Vec2(1, 1)},
        {Vec2(1, 1), Vec2(1, 4)}, {Vec2(1, 4), Vec2(0, 4)}, {Vec2(0, 4), Vec2(0, 0)},
    };
    const Shape shapes[] = {
        {"square cut into pieces", rectangle_edges(Vec2(0, 0), Vec2(4, 4), 4), {{Vec2(0, 0), Vec2(4, 4)}}, {}},
        {"square with a hole",
         Join(rectangle_edges(Vec2(0, 0), Vec2(4, 4), 4), rectangle_edges(Vec2(1, 1), Vec2(3, 2), 2)),
         {{Vec2(0, 0), Vec2(4, 4)}},
         {{Vec2(1, 1), Vec2(3, 2)}}},
        {"L", l_shape, {{Vec2(0, 0), Vec2(4, 1)}, {Vec2(0, 0), Vec2(1, 4)}}, {}},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.label);
        const abb_tree_t<2, 1> tree(shape.edges);
        int probes = 0;
        for (int i = -2; i <= 18; ++i)
            for (int j = -2; j <= 18; ++j) {
                const Vec2 x(i / 4.0, j / 4.0);
                auto strictly_in = [&](const box_t<2>& b) {
                    return b.min[0] < x[0] && x[0] < b.max[0] && b.min[1] < x[1] && x[1] < b.max[1];
                };
                auto closed_in = [&](const box_t<2>& b) {
                    return b.min[0] <= x[0] && x[0] <= b.max[0] && b.min[1] <= x[1] && x[1] <= b.max[1];
                };
                bool on_border = false;
                for (const segment_t<2>& e : shape.edges) on_border = on_border || e.distance(x) == 0;
                if (on_border) continue;
                bool inside = false;
                for (const box_t<2>& b : shape.solid) inside = inside || strictly_in(b);
                for (const box_t<2>& b : shape.holes) inside = inside && !closed_in(b);
                EXPECT_EQ(inside, quillfab::point_in_polygon_tree(tree, x)) << x;
                ++probes;
            }
        EXPECT_GT(probes, 300);
    }
}

// Cubes probed on an eighth grid: test segments towards (max + 1) run
// through the corner shared by six triangles, along the diagonals shared by
// two, and through the vertices where the faces are cut into pieces.
TEST(InsideTest, CubesProbedOnAGrid)
{
    for (int pieces : {1, 2, 4}) {
        SCOPED_TRACE(pieces);
        const abb_tree_t<3, 2> cube(cube_soup(pieces));
        for (int i = -4; i <= 12; ++i)
            for (int j = -4; j <= 12; ++j)
                for (int k = -4; k <= 12; ++k) {
                    const Vec3 x(i / 8.0, j / 8.0, k / 8.0);
                    auto inner = [](double c) { return c > 0 && c < 1; };
                    auto closed = [](double c) { return c >= 0 && c <= 1; };
                    const bool inside = inner(x[0]) && inner(x[1]) && inner(x[2]);
                    const bool on_surface = !inside && closed(x[0]) && closed(x[1]) && closed(x[2]);
                    if (on_surface) continue;
                    ASSERT_EQ(inside, quillfab::point_in_mesh_tree(cube, x)) << x;
                }
    }

    // Two separate cubes: inside either.
    std::vector<triangle_t<3>> two = cube_soup(1);
    const std::vector<triangle_t<3>> second = cube_soup(1, Vec3(2, 2, 2));
    two.insert(two.end(), second.begin(), second.end());
    const abb_tree_t<3, 2> pair(two);
    EXPECT_TRUE(quillfab::point_in_mesh_tree(pair, Vec3(0.5, 0.5, 0.5)));
    EXPECT_TRUE(quillfab::point_in_mesh_tree(pair, Vec3(2.5, 2.5, 2.5)));
    EXPECT_FALSE(quillfab::point_in_mesh_tree(pair, Vec3(1.5, 1.5, 1.5)));
    EXPECT_FALSE(quillfab::point_in_mesh_tree(pair, Vec3(2.5, 0.5, 0.5)));

    const abb_tree_t<3, 2> empty(std::vector<triangle_t<3>>{});
    EXPECT_FALSE(quillfab::point_in_mesh_tree(empty, Vec3()));
}

// A convex latitude-longitude ball and points scattered close around its
// surface, against the side of every face plane.
TEST(InsideTest, ConvexBall)
{
    const int rings = 24, segments = 36;
    const double pi = 3.14159265358979323846;
    auto at = [&](int r, int s) {
        const double theta = pi * r / rings, phi = 2 * pi * s / segments;
        return Vec3(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta));
    };
    std::vector<triangle_t<3>> ball;
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const Vec3 a = at(r, s), b = at(r + 1, s), c = at(r + 1, s + 1), d = at(r, s + 1);
            if (r > 0) ball.push_back({a, b, d});
            if (r + 1 < rings) ball.push_back({b, c, d});
        }
    const abb_tree_t<3, 2> tree(ball);
    Scatter scatter(21);
    int inside_count = 0;
    for (int i = 0; i < 3000; ++i) {
        const Vec3 x = scatter.point<3>(-1, 1).unit_vector() * scatter.uniform(0.9, 1.02);
        bool inside = true;
        bool near_face = false;
        for (const triangle_t<3>& t : ball) {
            const double side = t.normal().dot(x - t.p0);
            inside = inside && side < 0;
            near_face = near_face || std::fabs(side) < 1e-9;
        }
        if (near_face) continue;
        EXPECT_EQ(inside, quillfab::point_in_mesh_tree(tree, x)) << x;
        inside_count += inside;
    }
    EXPECT_GT(inside_count, 1000);
    EXPECT_TRUE(quillfab::point_in_mesh_tree(tree, Vec3(0, 0, 0)));
}

}  // namespace
