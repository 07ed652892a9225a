// Mesh offsets and hollowing through level sets, on closed meshes as CAD
// exports and scans bring them; plane polygon offsets, on outlines as cut
// faces bring them: coarse rectangles, slivers, holes, several pieces and a
// dense circle.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ShapeSupport.h"
#include "quill/ImplicitOffset.h"

namespace {

using levelset_test::Shape;
using levelset_test::TV;
using quill::TriMesh;
using TV2 = quill::Vector<double, 2>;
using Rings = std::vector<std::vector<TV2>>;

quill::Ref<TriMesh> mesh_of(const Shape& s)
{
    return quill::make_ref<TriMesh>(*s.topology, s.X);
}

double max_radius_error(const TriMesh& mesh, double radius)
{
    double worst = 0;
    for (const TV& p : mesh.X()) worst = std::max(worst, std::fabs(p.length() - radius));
    return worst;
}

TEST(OffsetImplicit, SphereRadiusGrowsByTheDistanceWithinHalfACell)
{
    const auto sphere = mesh_of(levelset_test::sphere(100, 200, TV(0, 0, 0), 1));
    struct Case
    {
        double distance;
        double spacing;
    };
    const Case cases[] = {{0.25, 0.05}, {-0.3, 0.05}, {0.6, 0.1}};
    for (const Case& c : cases) {
        const auto offset = quill::offset_implicit(*sphere, c.distance, c.spacing);
        EXPECT_GT(offset->n_faces(), 100u);
        EXPECT_FALSE(offset->has_boundary());
        EXPECT_LT(max_radius_error(*offset, 1 + c.distance), 0.5 * c.spacing) << c.distance;
    }
    // The resolution form: spacing = diagonal / resolution.
    const double diagonal = (sphere->bounding_box().max - sphere->bounding_box().min).length();
    const auto by_resolution = quill::offset_implicit(*sphere, 0.2, 40);
    EXPECT_LT(max_radius_error(*by_resolution, 1.2), 0.5 * diagonal / 40);
    EXPECT_EQ(quill::offset_implicit(TriMesh(), 0.2, 40)->n_faces(), 0u);
    EXPECT_THROW(quill::offset_implicit(*sphere, 0.2, 0), quill::debug::assertion_error);
    EXPECT_THROW(quill::offset_implicit(*sphere, 0.2, -0.1), quill::debug::assertion_error);
}

// A 12-triangle cube: the cavity is the cube shrunk by the wall.
TEST(Hollow, CubeKeepsAWallOfTheAskedThickness)
{
    const auto cube = mesh_of(levelset_test::box(TV(-1, -1, -1), TV(1, 1, 1)));
    const double wall = 0.3, spacing = 0.05;
    const auto shell = quill::hollow(*cube, wall, spacing);
    // The cube itself comes first, unchanged.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(shell->X()[i], cube->X()[i]);
    EXPECT_FALSE(shell->has_boundary());
    double nearest = 10, farthest = 0;
    for (size_t i = 8; i < shell->n_vertices(); ++i) {
        const TV p = shell->X()[int(i)];
        const double depth = 1 - std::max(std::fabs(p[0]), std::max(std::fabs(p[1]), std::fabs(p[2])));
        nearest = std::min(nearest, depth);
        farthest = std::max(farthest, depth);
    }
    EXPECT_NEAR(nearest, wall, spacing);
    EXPECT_NEAR(farthest, wall, spacing);
    const double inner = 2 * (1 - wall);
    EXPECT_NEAR(shell->volume(), 8 - inner * inner * inner, 0.02 * (8 - inner * inner * inner));
}

TEST(Hollow, ThinSolidHasNoCavityAndBadInputIsRefused)
{
    const auto plate = mesh_of(levelset_test::box(TV(-1, -1, -0.1), TV(1, 1, 0.1)));
    const auto shell = quill::hollow(*plate, 0.15, 0.05);
    EXPECT_EQ(shell->n_faces(), plate->n_faces());
    TriMesh inside_out = *plate;
    inside_out.invert();
    EXPECT_THROW(quill::hollow(inside_out, 0.05, 0.05), quill::debug::assertion_error);
    EXPECT_THROW(quill::hollow(*plate, 0, 0.05), quill::debug::assertion_error);
    EXPECT_THROW(quill::hollow(*plate, 0.05, 0), quill::debug::assertion_error);
}

// == Plane polygons ==============================================================

std::vector<TV2> rectangle(double x0, double y0, double x1, double y1)
{
    return {TV2(x0, y0), TV2(x1, y0), TV2(x1, y1), TV2(x0, y1)};
}

double signed_area(quill::RawArray<const TV2> ring)
{
    double a = 0;
    for (int k = 0; k < ring.size(); ++k) {
        const TV2& p = ring[k];
        const TV2& q = ring[(k + 1) % ring.size()];
        a += p[0] * q[1] - q[0] * p[1];
    }
    return a / 2;
}

struct Outline
{
    int outer = 0;  // rings of positive area
    int holes = 0;  // rings of negative area
    double area = 0;
    TV2 lo = TV2(1e300, 1e300), hi = TV2(-1e300, -1e300);
};

Outline outline_of(const quill::Nested<TV2>& rings)
{
    Outline o;
    for (int r = 0; r < rings.size(); ++r) {
        const double a = signed_area(rings[r]);
        (a > 0 ? o.outer : o.holes) += 1;
        o.area += a;
        for (const TV2& p : rings[r])
            for (int k = 0; k < 2; ++k) {
                o.lo[k] = std::min(o.lo[k], p[k]);
                o.hi[k] = std::max(o.hi[k], p[k]);
            }
    }
    return o;
}

// The cell of the offset of rings spanning `size` at resolution 100.
double cell_of(double size, double distance)
{
    const double s = size + 2 * std::max(distance, 0.0);
    return std::sqrt(2.0) * s / 100;
}

TEST(OffsetImplicit2d, SquareShrinksAndGrowsByTheDistanceWithinACell)
{
    // A 10 x 10 square as a CAD outline gives it, both ways round: by -1
    // each side loses 2; by +1 it gains 2, with round corners.
    const double pi = 3.14159265358979323846;
    struct Case
    {
        double distance;
        bool clockwise;
        double side, area;
    };
    const Case cases[] = {{-1, false, 8, 64}, {-1, true, 8, 64}, {1, false, 12, 100 + 40 + pi}, {-4.5, false, 1, 1}};
    for (const Case& c : cases) {
        std::vector<TV2> square = rectangle(0, 0, 10, 10);
        if (c.clockwise) std::reverse(square.begin(), square.end());
        const auto offset = quill::offset_implicit(quill::Nested<TV2>::from_lists(Rings{square}), c.distance, 100);
        const Outline o = outline_of(offset);
        const double dx = cell_of(10, c.distance);
        EXPECT_EQ(o.outer, 1) << c.distance;
        EXPECT_EQ(o.holes, 0) << c.distance;
        for (int k = 0; k < 2; ++k) {
            EXPECT_NEAR(o.lo[k], -c.distance, dx) << c.distance;
            EXPECT_NEAR(o.hi[k], 10 + c.distance, dx) << c.distance;
        }
        EXPECT_NEAR(o.hi[0] - o.lo[0], c.side, dx) << c.distance;
        EXPECT_NEAR(o.area, c.area, 4 * c.side * dx / 10) << c.distance;
    }
}

TEST(OffsetImplicit2d, HolesGrowWhereTheOutlineShrinks)
{
    // A frame: 10 x 10 with a 4 x 4 hole; by -1 the hole becomes 6 x 6 with
    // corners rounded to radius 1, by +2.5 it closes.
    const double pi = 3.14159265358979323846;
    const Rings frame{rectangle(0, 0, 10, 10), rectangle(3, 3, 7, 7)};
    const auto polygons = quill::Nested<TV2>::from_lists(frame);
    const Outline shrunk = outline_of(quill::offset_implicit(polygons, -1, 100));
    EXPECT_EQ(shrunk.outer, 1);
    EXPECT_EQ(shrunk.holes, 1);
    EXPECT_NEAR(shrunk.area, 64 - (36 - (4 - pi)), (32 + 24) * cell_of(10, -1) / 10);
    const Outline grown = outline_of(quill::offset_implicit(polygons, 2.5, 100));
    EXPECT_EQ(grown.outer, 1);
    EXPECT_EQ(grown.holes, 0);
}

TEST(OffsetImplicit2d, PiecesMergeOrVanish)
{
    struct Case
    {
        const char* what;
        Rings rings;
        double distance;
        int outer;
    };
    const Case cases[] = {
        // Two squares 0.5 apart join when each grows by more than 0.25.
        {"apart, grown", {rectangle(0, 0, 4, 4), rectangle(4.5, 0, 8.5, 4)}, 0.5, 1},
        {"apart, shrunk", {rectangle(0, 0, 4, 4), rectangle(4.5, 0, 8.5, 4)}, -0.5, 2},
        // A sliver 1.5 wide shrunk by 1 leaves nothing; a wide piece beside
        // it stays.
        {"sliver", {rectangle(0, 0, 20, 1.5)}, -1, 0},
        {"sliver and piece", {rectangle(0, 0, 20, 1.5), rectangle(0, 3, 6, 9)}, -1, 1},
        // Degenerate rings: a repeated point and a single point add nothing.
        {"points", {{TV2(1, 1)}, {TV2(2, 2), TV2(2, 2), TV2(2, 2)}}, -0.5, 0},
    };
    for (const Case& c : cases) {
        const Outline o = outline_of(quill::offset_implicit(quill::Nested<TV2>::from_lists(c.rings), c.distance, 100));
        EXPECT_EQ(o.outer, c.outer) << c.what;
        EXPECT_EQ(o.holes, 0) << c.what;
    }
}

TEST(OffsetImplicit2d, DenseCircleShrinksToItsRadiusLessTheDistance)
{
    // 200000 points, as a fine section of a scan gives them.
    const double pi = 3.14159265358979323846;
    const int n = 200000;
    std::vector<TV2> circle;
    for (int k = 0; k < n; ++k) circle.push_back(TV2(5 * std::cos(2 * pi * k / n), 5 * std::sin(2 * pi * k / n)));
    const auto offset = quill::offset_implicit(quill::Nested<TV2>::from_lists(Rings{circle}), -2, 100);
    ASSERT_EQ(offset.size(), 1);
    const double dx = cell_of(10, -2);
    double worst = 0;
    for (const TV2& p : offset[0]) worst = std::max(worst, std::fabs(p.length() - 3));
    EXPECT_LT(worst, 0.5 * dx);
    EXPECT_GT(signed_area(offset[0]), 0);
}

TEST(OffsetImplicit2d, EmptyAndBadInput)
{
    EXPECT_EQ(quill::offset_implicit(quill::Nested<TV2>(), 1, 100).size(), 0);
    const auto square = quill::Nested<TV2>::from_lists(Rings{rectangle(0, 0, 1, 1)});
    EXPECT_THROW(quill::offset_implicit(square, 0.1, 0), quill::debug::assertion_error);
    EXPECT_THROW(quill::offset_implicit(square, std::nan(""), 100), quill::debug::assertion_error);
}

}  // namespace
