// Triangulating a closed polygon: its own points first and in order, the
// inside covered exactly by n - 2 counter-clockwise triangles, a notch left
// out, and refinement settings that are not available refused.

#include <gtest/gtest.h>

#include <stdexcept>

#include "fab/triangulation/delaunay_polygon.h"

namespace {

using P2 = quill::Vector<double, 2>;

// Half the cross product of the edges from a to b and from a to c, so the sign tells the turn: (0,
// 0), (1, 0), (0, 1) gives 0.5, and swapping the last two corners gives -0.5.
double SignedArea(const quill::Array<P2>& p, const quill::Vector<int, 3>& t)
{
    const P2 a = p[t[0]], b = p[t[1]], c = p[t[2]];
    return 0.5 * ((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]));
}

struct Polygon
{
    const char* name;
    quill::Array<P2> points;
    // What the triangles must add up to. The L is 3 x 1 plus 1 x 2 = 5; the sliver is 100 x 0.01
    // plus a cap of half that, 1.5.
    double area;
};

TEST(DelaunayPolygon, CoversThePolygonOverItsOwnPointsInOrder)
{
    for (const Polygon& c : {
             Polygon{"triangle with points on its sides",
                     {P2(0, 0), P2(1, 0), P2(2, 0), P2(1, 1), P2(0, 2), P2(0, 1)}, 2.0},
             Polygon{"L with a notch", {P2(0, 0), P2(3, 0), P2(3, 1), P2(1, 1), P2(1, 3), P2(0, 3)}, 5.0},
             Polygon{"long thin sliver", {P2(0, 0), P2(100, 0), P2(100, 0.01), P2(50, 0.02), P2(0, 0.01)}, 1.5},
         }) {
        const auto [mesh, X, segments] = quill::delaunay_polygon(c.points, 0.0, 0.0, false);
        // Stops the test on a mismatch, since the loop below indexes c.points by the size of X.
        ASSERT_EQ(X.size(), c.points.size()) << c.name;
        for (int i = 0; i < X.size(); ++i)
            EXPECT_EQ(X[i], c.points[i]) << c.name << " point " << i;
        EXPECT_EQ(mesh->elements.size(), c.points.size() - 2) << c.name;
        double area = 0;
        for (const auto& t : mesh->elements) {
            // Strictly above zero, so a flat triangle over three points of one side fails just as
            // a clockwise one does.
            EXPECT_GT(SignedArea(X, t), 0) << c.name;
            area += SignedArea(X, t);
        }
        // Bridging the notch of the L would add the triangle (3, 1), (1, 3), (1, 1) of area 2 and
        // give 7 instead of 5.
        EXPECT_NEAR(area, c.area, 1e-9 * c.area) << c.name;
        EXPECT_EQ(segments.size(), c.points.size()) << c.name;
    }
}

TEST(DelaunayPolygon, TooFewPointsGiveNothingAndRefinementIsRefused)
{
    const auto [mesh, X, segments] = quill::delaunay_polygon({P2(0, 0), P2(1, 0)}, 0.0, 0.0, false);
    EXPECT_EQ(mesh->elements.size(), 0);
    EXPECT_EQ(X.size(), 2);
    const quill::Array<P2> square = {P2(0, 0), P2(1, 0), P2(1, 1), P2(0, 1)};
    EXPECT_THROW(quill::delaunay_polygon(square, 0.1, 0.0, false), std::invalid_argument);
    EXPECT_THROW(quill::delaunay_polygon(square, 0.0, 0.0, true), std::invalid_argument);
}

}  // namespace

TEST(DelaunayPolygon, LoopsOverOnePointListLeaveTheInnerLoopOpen)
{
    // A square ring (outer loop counter-clockwise, hole clockwise) and a
    // square sharing no points with it: 8 + 2 triangles over the 12 points.
    const quill::Array<P2> points = {P2(0, 0), P2(4, 0), P2(4, 4), P2(0, 4), P2(1, 1), P2(1, 3),
                                     P2(3, 3), P2(3, 1), P2(10, 0), P2(11, 0), P2(11, 1), P2(10, 1)};
    const auto [mesh, X, segments] =
        quill::delaunay_polygon(points, {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, 11}}, 0.0, 0.0, false);
    ASSERT_EQ(X.size(), points.size());
    for (int i = 0; i < X.size(); ++i)
        EXPECT_EQ(X[i], points[i]);
    // A ring of 8 corners with one hole takes 8 + 2 - 2 = 8 triangles, the separate square 4 - 2 =
    // 2.
    EXPECT_EQ(mesh->elements.size(), 10);
    double area = 0;
    for (const auto& t : mesh->elements) {
        EXPECT_GT(SignedArea(X, t), 0);
        area += SignedArea(X, t);
    }
    EXPECT_NEAR(area, 16 - 4 + 1, 1e-12);
    EXPECT_EQ(segments.size(), 12);
    // Index 12 is one past the last of the 12 points.
    EXPECT_THROW(quill::delaunay_polygon(points, {{0, 1, 12}}, 0.0, 0.0, false), std::invalid_argument);
}
