// Planes: fitting, distances, projection, crossings and the point nearest to
// several planes.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "GeomTestUtil.h"
#include "fab/basics/plane.h"
#include "fab/basics/plane_fit.h"
#include "quill/Debug.h"

namespace {

using namespace geomtest;
using quillfab::plane_fit_t;
using quillfab::plane_t;

plane_fit_t fit_of(const std::vector<triangle_t<3>>& triangles)
{
    plane_fit_t sum;
    for (const triangle_t<3>& t : triangles) sum += plane_fit_t(t);
    return sum;
}

TEST(PlaneFitTest, SquareInAPlane)
{
    const std::vector<triangle_t<3>> square = {{Vec3(0, 0, 2), Vec3(1, 0, 2), Vec3(1, 1, 2)},
                                               {Vec3(0, 0, 2), Vec3(1, 1, 2), Vec3(0, 1, 2)}};
    double flatness = 0;
    const plane_t up = fit_of(square).fit(&flatness);
    ExpectNear(Vec3(0.5, 0.5, 2), up.x0);
    ExpectNear(Vec3(0, 0, 1), up.n);
    EXPECT_GT(flatness, 1e12);

    const std::vector<triangle_t<3>> reversed = {{square[0].p0, square[0].p2, square[0].p1},
                                                 {square[1].p0, square[1].p2, square[1].p1}};
    const plane_t down = fit_of(reversed).fit();
    ExpectNear(Vec3(0.5, 0.5, 2), down.x0);
    ExpectNear(Vec3(0, 0, -1), down.n);

    // A tilted patch: the normal of its plane, towards its triangles' side.
    const Vec3 n = Vec3(1, 2, 2) / 3.0;
    const Vec3 u = Vec3(2, -1, 0).unit_vector();
    const Vec3 v = n.cross(u);
    std::vector<triangle_t<3>> tilted;
    Scatter scatter(5);
    for (int i = 0; i < 20; ++i) {
        const Vec3 c = Vec3(1, 1, 1) + scatter.uniform(-3, 3) * u + scatter.uniform(-3, 3) * v;
        tilted.push_back({c, c + u, c + v});
    }
    ExpectNear(n, fit_of(tilted).fit().n, 1e-9);
}

TEST(PlaneFitTest, AccumulatorsAddUpAndFlatnessOfASpreadPatch)
{
    // The six faces of a cube spread equally in three directions.
    const std::vector<triangle_t<3>> cube = cube_soup(1);
    double flatness = 0;
    const plane_t fitted = fit_of(cube).fit(&flatness);
    ExpectNear(Vec3(0.5, 0.5, 0.5), fitted.x0);
    EXPECT_NEAR(1, flatness, 1e-9);

    // Addition is field by field, in any grouping.
    const plane_fit_t first = plane_fit_t(cube[0]) + plane_fit_t(cube[1]);
    plane_fit_t second = plane_fit_t(cube[2]);
    second += plane_fit_t(cube[3]);
    const plane_fit_t sum = first + second;
    const plane_fit_t one_by_one = fit_of({cube[0], cube[1], cube[2], cube[3]});
    EXPECT_EQ(one_by_one.w, sum.w);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(one_by_one.s[i], sum.s[i], 1e-15);
        EXPECT_NEAR(one_by_one.r[i], sum.r[i], 1e-15);
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(one_by_one.m[i][j], sum.m[i][j], 1e-15);
    }

    // One triangle: its area, centroid times area and area-weighted normal.
    const plane_fit_t one(triangle_t<3>{Vec3(0, 0, 0), Vec3(2, 0, 0), Vec3(0, 2, 0)});
    EXPECT_EQ(2, one.w);
    ExpectNear(Vec3(4.0 / 3, 4.0 / 3, 0), one.s);
    ExpectNear(Vec3(0, 0, 2), one.r);
    EXPECT_NEAR(4.0 / 3, one.m[0][0], 1e-15);  // the integral of x^2 over the triangle
    EXPECT_NEAR(2.0 / 3, one.m[0][1], 1e-15);  // of x y

    // Without weight the fit gives non-numbers rather than a plane.
    const plane_t nothing = plane_fit_t().fit(&flatness);
    EXPECT_TRUE(std::isnan(nothing.x0[0]));
    EXPECT_TRUE(std::isnan(nothing.n[0]));
    EXPECT_TRUE(std::isnan(flatness));
}

TEST(PlaneTest, ClosestPointToPlanes)
{
    double product = -1;
    const std::vector<plane_t> corner = {{Vec3(1, 0, 0), Vec3(1, 0, 0)},
                                         {Vec3(0, 2, 0), Vec3(0, 1, 0)},
                                         {Vec3(0, 0, 3), Vec3(0, 0, 1)}};
    ExpectNear(Vec3(1, 2, 3), quillfab::closest_point_to_planes(corner, 1e-10, &product));
    EXPECT_NEAR(1, product, 1e-15);

    // Directions without information keep the centroid of the planes' points.
    const std::vector<plane_t> parallel = {{Vec3(0, 0, 0), Vec3(0, 0, 1)}, {Vec3(4, 0, 2), Vec3(0, 0, 1)}};
    ExpectNear(Vec3(2, 0, 1), quillfab::closest_point_to_planes(parallel, 1e-10, &product));
    EXPECT_NEAR(0, product, 1e-15);

    // Two planes meeting in a line: the point of the line nearest the centroid.
    const std::vector<plane_t> wedge = {{Vec3(0, 0, 0), Vec3(1, 0, 0)}, {Vec3(5, 4, 7), Vec3(0, 1, 0)}};
    ExpectNear(Vec3(0, 4, 3.5), quillfab::closest_point_to_planes(wedge, 1e-10));

    ExpectNear(Vec3(0, 0, 0), quillfab::closest_point_to_planes({}, 1e-10, &product));
    EXPECT_EQ(1, product);
}

TEST(PlaneTest, SegmentAgainstPlane)
{
    const plane_t ground{Vec3(0, 0, 0), Vec3(0, 0, 1)};
    struct Case
    {
        const char* label;
        segment_t<3> s;
        int code;
        Vec3 point;  // (9, 9, 9) where nothing is written
    };
    const Case cases[] = {
        {"crossing", {Vec3(0, 0, -1), Vec3(0, 0, 1)}, 1, Vec3(0, 0, 0)},
        {"beyond the end", {Vec3(0, 0, 1), Vec3(0, 0, 3)}, 0, Vec3(0, 0, 0)},
        {"slanted", {Vec3(0, 0, 1), Vec3(2, 4, -3)}, 1, Vec3(0.5, 1, 0)},
        {"in the plane", {Vec3(0, 0, 0), Vec3(1, 1, 0)}, 2, Vec3(9, 9, 9)},
        {"parallel above", {Vec3(0, 0, 1), Vec3(1, 1, 1)}, 0, Vec3(9, 9, 9)},
    };
    for (const Case& c : cases) {
        Vec3 out(9, 9, 9);
        EXPECT_EQ(c.code, quillfab::intersect_segment_plane(c.s, ground, &out)) << c.label;
        EXPECT_EQ(c.point, out) << c.label;
        EXPECT_EQ(c.code, quillfab::intersect_segment_plane(c.s, ground)) << c.label;
    }

    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(Vec3(inf, inf, inf), quillfab::line_plane_intersection(ground, {Vec3(0, 0, 0), Vec3(1, 1, 0)}));
    EXPECT_EQ(Vec3(0, 0, 0), quillfab::line_plane_intersection(ground, {Vec3(5, 5, 1), Vec3(6, 5, 1)}));
    EXPECT_EQ(Vec3(3, 3, 0), quillfab::line_plane_intersection(ground, {Vec3(1, 1, 2), Vec3(2, 2, 1)}));
}

TEST(PlaneTest, TriangleAgainstPlane)
{
    const plane_t ground{Vec3(0, 0, 0), Vec3(0, 0, 2)};
    Vec3 out[2];

    // p0 alone above the plane: the sides p0-p1 and p0-p2, in that order.
    ASSERT_TRUE(quillfab::is_intersect_triangle_plane({Vec3(0, 0, 1), Vec3(2, 0, -1), Vec3(0, 4, -3)}, ground, out));
    ExpectNear(Vec3(1, 0, 0), out[0]);
    ExpectNear(Vec3(0, 1, 0), out[1]);
    // p1 alone: sides p1-p0 and p1-p2.
    ASSERT_TRUE(quillfab::is_intersect_triangle_plane({Vec3(2, 0, -1), Vec3(0, 0, 1), Vec3(0, 4, -3)}, ground, out));
    ExpectNear(Vec3(1, 0, 0), out[0]);
    ExpectNear(Vec3(0, 1, 0), out[1]);
    // p2 alone: sides p2-p0 and p2-p1.
    ASSERT_TRUE(quillfab::is_intersect_triangle_plane({Vec3(2, 0, -1), Vec3(0, 4, -3), Vec3(0, 0, 1)}, ground, out));
    ExpectNear(Vec3(1, 0, 0), out[0]);
    ExpectNear(Vec3(0, 1, 0), out[1]);

    EXPECT_FALSE(quillfab::is_intersect_triangle_plane({Vec3(0, 0, 1), Vec3(1, 0, 2), Vec3(0, 1, 3)}, ground, out));
    // Lying in the plane: no cut and no error.
    EXPECT_FALSE(quillfab::is_intersect_triangle_plane({Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0)}, ground, out));

    // A corner on the plane, or within 1e-11 of the largest corner distance.
    const triangle_t<3> degenerate[] = {{Vec3(0, 0, 0), Vec3(1, 0, 1), Vec3(0, 1, -1)},
                                        {Vec3(0, 0, 1e-12), Vec3(1, 0, 1), Vec3(0, 1, -1)}};
    for (const triangle_t<3>& t : degenerate) {
        try {
            quillfab::is_intersect_triangle_plane(t, ground, out);
            FAIL() << "no degeneracy reported";
        } catch (const quillfab::degeneracy_error& e) {
            EXPECT_EQ(0u, std::string(e.what()).find("is_intersect_triangle_plane: degenerate triangle/plane "
                                                     "intersection: "))
                << e.what();
        }
    }
    try {
        quillfab::is_intersect_triangle_plane(degenerate[0], ground, out);
    } catch (const quillfab::degeneracy_error& e) {
        EXPECT_EQ(std::string("is_intersect_triangle_plane: degenerate triangle/plane intersection: 0 -1 1"),
                  e.what());
    }
    // Corners a hair across the plane: the sides cannot be cut reliably.
    try {
        quillfab::is_intersect_triangle_plane({Vec3(0, 0, 1e-9), Vec3(1, 0, -1e-9), Vec3(1, 1, -2e-9)}, ground, out);
        FAIL() << "no failure reported";
    } catch (const quillfab::degeneracy_error& e) {
        EXPECT_EQ(std::string("is_intersect_triangle_plane: line/plane intersection failure: 0 0"), e.what());
    }
}

TEST(PlaneTest, ProjectionAndDistances)
{
    const plane_t p{Vec3(0, 0, 1), Vec3(0, 0, 2)};
    EXPECT_EQ(Vec3(1, 2, 1), quillfab::project_onto_plane(p, Vec3(1, 2, 3)));
    EXPECT_EQ(2, p.distance(Vec3(1, 2, 3)));
    EXPECT_EQ(-2, p.signed_distance(Vec3(1, 2, 3)));
    EXPECT_EQ(2, p.signed_distance(Vec3(1, 2, -1)));
    const plane_t slanted{Vec3(1, 1, 1), Vec3(1, 1, 0)};
    ExpectNear(Vec3(0.5, 1.5, 7), quillfab::project_onto_plane(slanted, Vec3(0, 1, 7)));
    EXPECT_NEAR(std::sqrt(0.5), slanted.distance(Vec3(0, 1, 7)), 1e-15);

    const plane_t fresh;
    EXPECT_EQ(Vec3(0, 0, 0), fresh.x0);
    EXPECT_EQ(Vec3(0, 0, 1), fresh.n);
}

}  // namespace
