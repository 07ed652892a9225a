// Constrained Delaunay triangulation: crossings appended, cut constraints
// replaced by their pieces, counter-clockwise triangles that cover the domain
// and contain every constraint, regions left out by the outside and by seeds.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

#include "fab/triangulation/constrained_delaunay.h"

namespace {

using Point2 = quill::Vector<double, 2>;
using Pair = quill::Vector<int, 2>;
using Triple = quill::Vector<int, 3>;
using quillfab::constrained_delaunay;

double SignedArea(const std::vector<Point2>& p, const Triple& t)
{
    const Point2 a = p[t[0]], b = p[t[1]], c = p[t[2]];
    return 0.5 * ((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]));
}

std::set<std::pair<int, int>> EdgesOf(const std::vector<Triple>& triangles)
{
    std::set<std::pair<int, int>> edges;
    for (const Triple& t : triangles)
        for (int i = 0; i < 3; ++i) edges.insert(std::minmax(t[i], t[(i + 1) % 3]));
    return edges;
}

bool Listed(const std::vector<Pair>& constraints, int a, int b)
{
    for (const Pair& c : constraints)
        if ((c[0] == a && c[1] == b) || (c[0] == b && c[1] == a)) return true;
    return false;
}

// What every result promises: triangles counter-clockwise, the given area
// covered exactly once, and every listed constraint an edge of a triangle
// (unless regions on both sides of it were left out).
void ExpectTriangulation(const std::vector<Point2>& points, const std::vector<Pair>& constraints,
                         const std::vector<Triple>& triangles, double area, bool all_constraints_kept = true)
{
    double sum = 0;
    for (const Triple& t : triangles) {
        for (int i = 0; i < 3; ++i) {
            ASSERT_GE(t[i], 0);
            ASSERT_LT(t[i], int(points.size()));
        }
        const double a = SignedArea(points, t);
        EXPECT_GT(a, 0) << t[0] << " " << t[1] << " " << t[2];
        sum += a;
    }
    EXPECT_NEAR(area, sum, 1e-9 * area);
    if (!all_constraints_kept) return;
    const std::set<std::pair<int, int>> edges = EdgesOf(triangles);
    for (const Pair& c : constraints)
        EXPECT_TRUE(edges.count(std::minmax(c[0], c[1]))) << "constraint " << c[0] << "-" << c[1] << " is no edge";
}

TEST(ConstrainedDelaunayTest, SquareWithBothDiagonals)
{
    // Open domain: the diagonals alone, the triangulation covers the hull.
    std::vector<Point2> points = {Point2(0, 0), Point2(1, 0), Point2(1, 1), Point2(0, 1)};
    std::vector<Pair> constraints = {Pair(0, 2), Pair(1, 3)};
    const std::vector<Triple> triangles = constrained_delaunay(points, constraints, false, {});
    ASSERT_EQ(5u, points.size());
    EXPECT_EQ(Point2(0.5, 0.5), points[4]);
    const std::vector<Pair> pieces = {Pair(0, 4), Pair(4, 2), Pair(1, 4), Pair(4, 3)};
    EXPECT_EQ(pieces, constraints);
    EXPECT_FALSE(Listed(constraints, 0, 2));
    EXPECT_FALSE(Listed(constraints, 1, 3));
    ASSERT_EQ(4u, triangles.size());
    ExpectTriangulation(points, constraints, triangles, 1);

    // The way the face retriangulation calls it: the sides as constraints
    // too, and only what they enclose. The sides stay as they are.
    points = {Point2(0, 0), Point2(1, 0), Point2(1, 1), Point2(0, 1)};
    constraints = {Pair(0, 1), Pair(1, 2), Pair(2, 3), Pair(3, 0), Pair(0, 2), Pair(1, 3)};
    const std::vector<Triple> bounded = constrained_delaunay(points, constraints, true, {});
    ASSERT_EQ(5u, points.size());
    const std::vector<Pair> expected = {Pair(0, 1), Pair(1, 2), Pair(2, 3), Pair(3, 0),
                                        Pair(0, 4), Pair(4, 2), Pair(1, 4), Pair(4, 3)};
    EXPECT_EQ(expected, constraints);
    ASSERT_EQ(4u, bounded.size());
    ExpectTriangulation(points, constraints, bounded, 1);
}

// Random points inside a triangle, its sides and random crossing segments as
// constraints, triangulated as the face retriangulation does it.
TEST(ConstrainedDelaunayTest, RandomCrossingConstraints)
{
    std::mt19937 random(17);
    std::uniform_real_distribution<double> unit(0, 1);
    size_t crossings = 0;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        const Point2 corners[3] = {Point2(-1, -1), Point2(12, 0.5), Point2(3, 11)};
        std::vector<Point2> points(corners, corners + 3);
        const int m = 3 + 5 + round;
        const Point2 centroid = (corners[0] + corners[1] + corners[2]) / 3.0;
        while (int(points.size()) < m) {
            double a = unit(random), b = unit(random);
            if (a + b > 1) a = 1 - a, b = 1 - b;
            const Point2 p = corners[0] + a * (corners[1] - corners[0]) + b * (corners[2] - corners[0]);
            points.push_back(centroid + 0.95 * (p - centroid));  // strictly inside
        }
        std::vector<Pair> constraints = {Pair(0, 1), Pair(1, 2), Pair(2, 0)};
        std::uniform_int_distribution<int> inner(3, m - 1);
        for (int k = 0; k < 3 + round / 4; ++k) {
            const int a = inner(random), b = inner(random);
            if (a != b) constraints.emplace_back(a, b);
        }
        const std::vector<Point2> before = points;
        const std::vector<Pair> given = constraints;

        const std::vector<Triple> triangles = constrained_delaunay(points, constraints, true, {});

        // Earlier indices unchanged, crossings only appended.
        ASSERT_GE(points.size(), before.size());
        crossings += points.size() - before.size();
        for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(before[i], points[i]) << i;
        const double area = std::fabs(SignedArea(points, Triple(0, 1, 2)));
        ExpectTriangulation(points, constraints, triangles, area);
        // A triangulation of V points with the three corners on its hull.
        EXPECT_EQ(2 * points.size() - 5, triangles.size());

        // Each given constraint is either still listed or replaced, in place,
        // by a chain of pieces from its first point to its second along it.
        size_t next = 0;
        for (const Pair& c : given) {
            ASSERT_LT(next, constraints.size());
            if (constraints[next] == c) {
                ++next;
                continue;
            }
            EXPECT_FALSE(Listed(constraints, c[0], c[1]));
            const Point2 a = points[c[0]], d = points[c[1]] - points[c[0]];
            int at = c[0];
            while (at != c[1]) {
                ASSERT_LT(next, constraints.size());
                ASSERT_EQ(at, constraints[next][0]);
                at = constraints[next][1];
                ++next;
                const Point2 q = points[at] - a;
                EXPECT_LT(std::fabs(d[0] * q[1] - d[1] * q[0]) / std::sqrt(d[0] * d[0] + d[1] * d[1]), 1e-9)
                    << "piece end off its constraint";
            }
        }
        EXPECT_EQ(next, constraints.size());
    }
    EXPECT_GT(crossings, 40u);
}

TEST(ConstrainedDelaunayTest, SeedsAndTheOutsideLeaveRegionsOut)
{
    // An L-shaped ring: its notch lies inside the hull but outside the ring.
    const std::vector<Point2> l_shape = {Point2(0, 0), Point2(2, 0), Point2(2, 1),
                                         Point2(1, 1), Point2(1, 2), Point2(0, 2)};
    std::vector<Pair> ring;
    for (int i = 0; i < 6; ++i) ring.emplace_back(i, (i + 1) % 6);
    std::vector<Point2> points = l_shape;
    std::vector<Pair> constraints = ring;
    ExpectTriangulation(points, constraints, constrained_delaunay(points, constraints, true, {}), 3);
    points = l_shape;
    constraints = ring;
    ExpectTriangulation(points, constraints, constrained_delaunay(points, constraints, false, {}), 3.5);

    // A square with a square hole, the hole named by a seed.
    const std::vector<Point2> frame = {Point2(0, 0), Point2(4, 0), Point2(4, 4), Point2(0, 4),
                                       Point2(1, 1), Point2(3, 1), Point2(3, 3), Point2(1, 3)};
    const std::vector<Pair> rings = {Pair(0, 1), Pair(1, 2), Pair(2, 3), Pair(3, 0),
                                     Pair(4, 5), Pair(5, 6), Pair(6, 7), Pair(7, 4)};
    struct Case
    {
        const char* label;
        bool bounded;
        std::vector<Point2> seeds;
        double area;
        bool hole_left_out;
    };
    const Case cases[] = {
        {"no seed", true, {}, 16, false},
        {"seed in the hole", true, {Point2(2, 2)}, 12, true},
        {"seed in the hole, whole hull", false, {Point2(2, 2)}, 12, true},
        {"seed in the frame", true, {Point2(0.5, 2)}, 4, false},
        {"seed outside the hull", true, {Point2(9, 9)}, 16, false},
        {"seed not a number", true, {Point2(std::nan(""), 1)}, 16, false},
        {"both seeds", true, {Point2(2, 2), Point2(3.5, 3.5)}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        points = frame;
        constraints = rings;
        const std::vector<Triple> triangles = constrained_delaunay(points, constraints, c.bounded, c.seeds);
        EXPECT_EQ(frame.size(), points.size());
        if (c.area == 0) {
            EXPECT_TRUE(triangles.empty());
            continue;
        }
        ExpectTriangulation(points, constraints, triangles, c.area, c.area != 4);
        for (const Triple& t : triangles) {
            const Point2 centre = (points[t[0]] + points[t[1]] + points[t[2]]) / 3.0;
            const bool in_hole = centre[0] > 1 && centre[0] < 3 && centre[1] > 1 && centre[1] < 3;
            if (c.hole_left_out) {
                EXPECT_FALSE(in_hole);
            }
        }
    }
}

TEST(ConstrainedDelaunayTest, DegenerateAndBadInput)
{
    // Coincident points: one vertex, named by the first index.
    std::vector<Point2> points = {Point2(0, 0), Point2(1, 0), Point2(0, 1), Point2(1, 0)};
    std::vector<Pair> constraints = {Pair(0, 3), Pair(2, 2)};
    std::vector<Triple> triangles = constrained_delaunay(points, constraints, false, {});
    ASSERT_EQ(1u, triangles.size());
    EXPECT_EQ(4u, points.size());
    for (int i = 0; i < 3; ++i) EXPECT_NE(3, triangles[0][i]);
    EXPECT_EQ((std::vector<Pair>{Pair(0, 3), Pair(2, 2)}), constraints);

    // A point on a constraint cuts it; nothing is appended.
    points = {Point2(0, 0), Point2(2, 0), Point2(1, 1), Point2(1, 0)};
    constraints = {Pair(0, 1)};
    triangles = constrained_delaunay(points, constraints, false, {});
    EXPECT_EQ(4u, points.size());
    EXPECT_EQ((std::vector<Pair>{Pair(0, 3), Pair(3, 1)}), constraints);
    ExpectTriangulation(points, constraints, triangles, 1);

    // Collinear points and no points at all: nothing to triangulate.
    points = {Point2(0, 0), Point2(1, 1), Point2(2, 2)};
    constraints = {};
    EXPECT_TRUE(constrained_delaunay(points, constraints, true, {}).empty());
    points.clear();
    EXPECT_TRUE(constrained_delaunay(points, constraints, false, {Point2(0, 0)}).empty());

    // Bad input is refused before anything changes.
    points = {Point2(0, 0), Point2(1, 0), Point2(0, 1)};
    constraints = {Pair(0, 1), Pair(1, 3)};
    EXPECT_THROW(constrained_delaunay(points, constraints, true, {}), std::invalid_argument);
    EXPECT_EQ(3u, points.size());
    EXPECT_EQ(2u, constraints.size());
    points.push_back(Point2(std::numeric_limits<double>::infinity(), 0));
    constraints = {};
    EXPECT_THROW(constrained_delaunay(points, constraints, true, {}), std::invalid_argument);
    EXPECT_EQ(4u, points.size());
}

}  // namespace
