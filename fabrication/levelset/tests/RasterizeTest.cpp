// Rasterizing meshes: distances within the band, signs, given grids, and the
// meshes users bring (coarse CAD boxes, long thin triangles, holes).

#include <gtest/gtest.h>

#include <cmath>

#include "ShapeSupport.h"
#include "quill/Contour.h"
#include "quill/Rasterize.h"

namespace {

using levelset_test::Shape;
using levelset_test::TV;
using quill::Levelset;

quill::Ref<Levelset<3>> rasterize(const Shape& s, double dx, bool signed_values, double band,
                                  const quill::Ptr<const quill::SparseGrid<3>>& grid = {})
{
    return quill::rasterize(*s.topology, s.X, dx, signed_values, false, band, grid);
}

TEST(Rasterize, SphereDistancesWithinHalfACellOverTheBand)
{
    const double r = 1, dx = 0.05;
    const Shape s = levelset_test::sphere(120, 240, TV(0.01, -0.02, 0.03), r);
    for (const double band : {-1.0, 0.13}) {
        const auto ls = rasterize(s, dx, true, band);
        const double reach = std::max(band, std::sqrt(3.0) * 1.001 * dx);
        EXPECT_NEAR(ls->range.max, reach, 1e-12);
        EXPECT_NEAR(ls->range.min, -reach, 1e-12);
        int checked = 0;
        for (int i = 0; i < ls->grid->cells(); ++i) {
            const TV p = ls->grid->position(i);
            const double exact = (p - TV(0.01, -0.02, 0.03)).length() - r;
            const float v = ls->values[i];
            if (std::isinf(v)) {
                // Beyond the reach, with the sign of the side.
                EXPECT_GE(std::fabs(exact), reach - 0.01 * dx) << p;
                EXPECT_EQ(v > 0, exact > 0) << p;
                continue;
            }
            ASSERT_LT(std::fabs(v * dx - exact), 0.5 * dx) << p << " band " << band;
            ++checked;
        }
        EXPECT_GT(checked, 1000);
    }
}

TEST(Rasterize, UnsignedDistancesArePositiveOnBothSides)
{
    const Shape s = levelset_test::sphere(40, 80, TV(0, 0, 0), 1);
    const auto ls = rasterize(s, 0.1, false, 0.3);
    EXPECT_EQ(ls->range.min, 0);
    for (int i = 0; i < ls->grid->cells(); ++i) {
        const double exact = std::fabs(ls->grid->position(i).length() - 1);
        const float v = ls->values[i];
        ASSERT_GE(v, 0);
        if (std::isfinite(v)) ASSERT_NEAR(v * 0.1, exact, 0.02);
    }
}

TEST(Rasterize, ExactEverywhereFillsEveryCellOfAGivenGrid)
{
    const Shape s = levelset_test::sphere(40, 80, TV(0, 0, 0), 1);
    const auto wide = rasterize(s, 0.1, true, 0.6);
    const auto ls = quill::rasterize(*s.topology, s.X, 0.1, true, true, -1, wide->grid);
    ASSERT_EQ(ls->grid.get(), wide->grid.get());
    for (int i = 0; i < ls->grid->cells(); ++i) {
        ASSERT_TRUE(std::isfinite(ls->values[i]));
        ASSERT_NEAR(ls->values[i] * 0.1, ls->grid->position(i).length() - 1, 0.02);
    }
}

// The box's corners and edges are the nearest features of many cells; their
// signs come from the normals of all faces there.
TEST(Rasterize, CoarseBoxHasTheRightSignsAtEdgesAndCorners)
{
    const Shape s = levelset_test::box(TV(-1, -0.5, -0.25), TV(1, 0.5, 0.25));
    const double dx = 0.05;
    const auto ls = rasterize(s, dx, true, 0.2);
    const auto outside_box = [](const TV& p) {
        return std::fabs(p[0]) > 1 || std::fabs(p[1]) > 0.5 || std::fabs(p[2]) > 0.25;
    };
    for (int i = 0; i < ls->grid->cells(); ++i) {
        const TV p = ls->grid->position(i);
        const float v = ls->values[i];
        if (std::fabs(v) < 1e-9) continue;  // on a face
        ASSERT_EQ(v > 0, outside_box(p)) << p << " value " << v;
    }
}

// A diagonal box of long thin triangles: each triangle's box spans the grid,
// but only cells near the triangles are visited and the result is whole.
TEST(Rasterize, LongThinTrianglesGiveAClosedSurface)
{
    const double c = std::cos(0.6), s = std::sin(0.6);
    const Shape beam = levelset_test::mapped(levelset_test::box(TV(-5, -0.15, -0.1), TV(5, 0.15, 0.1)), [&](const TV& p) {
        return TV(c * p[0] - s * p[1], s * p[0] + c * p[1], p[2] + 0.3 * p[0]);
    });
    const double dx = 0.04;
    const auto ls = rasterize(beam, dx, true, -1);
    // About the cells of a tube around the beam's surface, not of its box.
    EXPECT_LT(ls->grid->blocks(), 9000);
    const auto check = levelset_test::check_surface(quill::marching_cubes(*ls->grid, ls->values));
    EXPECT_TRUE(check.closed);
    EXPECT_TRUE(check.manifold);
    EXPECT_EQ(check.euler, 2);
    EXPECT_NEAR(check.volume, 10 * 0.3 * 0.2, 0.05 * 0.6);
}

// A sphere with a cap cut away: the sign follows the side of the nearest
// triangle, so past the hole's rim the zero level continues the surface
// until the reach ends; the contour is open there and only there.
TEST(Rasterize, OpenMeshLeavesTheContourOpenOnlyAtItsHole)
{
    const Shape whole = levelset_test::sphere(60, 120, TV(0, 0, 0), 1);
    const Shape open = levelset_test::without(whole, [](const TV& p) { return p[2] > 0.9; });
    ASSERT_LT(open.topology->elements.size(), whole.topology->elements.size());
    const double dx = 0.05;
    const auto ls = rasterize(open, dx, true, -1);
    const auto mesh = quill::dualcontour(*ls->grid, ls->values);
    const auto rim = levelset_test::boundary_points(mesh);
    EXPECT_FALSE(rim.empty());
    for (const TV& p : rim) EXPECT_GT(p[2], 0.9 - 4 * dx) << p;
    // Away from the hole the contour is the sphere.
    for (const TV& p : std::get<1>(mesh))
        if (p[2] < 0.9 - 4 * dx) ASSERT_LT(std::fabs(p.length() - 1), 0.25 * dx) << p;
}

// Several shells in one mesh, as broken downloads bring them: apart, each
// is its own closed surface; overlapping, the level set is of the surfaces,
// so the walls inside the other shell stay (the union comes from combining
// the shells' own level sets).
TEST(Rasterize, SeveralShellsAreTheirSurfaces)
{
    const double dx = 0.05;
    const Shape a = levelset_test::sphere(40, 80, TV(-1.5, 0, 0), 1);
    const Shape apart = levelset_test::joined(a, levelset_test::sphere(40, 80, TV(1.5, 0, 0), 1));
    const auto ls = rasterize(apart, dx, true, -1);
    const auto two = levelset_test::check_surface(quill::dualcontour(*ls->grid, ls->values));
    EXPECT_TRUE(two.closed && two.manifold);
    EXPECT_EQ(two.euler, 4);
    EXPECT_NEAR(two.volume, 2 * 4.0 / 3.0 * M_PI, 0.02 * 2 * 4.0 / 3.0 * M_PI);

    // Overlapping, the walls inside the other sphere are zero levels too and
    // the contour may stay open between them; the outer surface is whole.
    const TV ca(-1.5, 0, 0), cb(-0.5, 0, 0);
    const Shape overlapping = levelset_test::joined(a, levelset_test::sphere(40, 80, cb, 1));
    const auto both = rasterize(overlapping, dx, true, -1);
    const auto contour = quill::dualcontour(*both->grid, both->values);
    int outer = 0, inner = 0;
    for (const TV& p : std::get<1>(contour)) {
        const double da = (p - ca).length(), db = (p - cb).length();
        if (da < 1 - dx || db < 1 - dx) {
            ++inner;
            continue;
        }
        // Where the spheres cross (the circle of radius sqrt(3) / 2 at x = -1)
        // the walls meet the outer surface.
        const double rim = std::hypot(p[0] + 1, std::hypot(p[1], p[2]) - std::sqrt(0.75));
        if (rim < 4 * dx) continue;
        ASSERT_LT(std::min(std::fabs(da - 1), std::fabs(db - 1)), 0.25 * dx) << p;
        ++outer;
    }
    EXPECT_GT(outer, 1000);
    EXPECT_GT(inner, 100);
}

TEST(Rasterize, GivenGridKeepsItsBlocksAndOrder)
{
    const Shape s = levelset_test::sphere(40, 80, TV(0, 0, 0), 1);
    const auto first = rasterize(s, 0.1, true, 0.4);
    const Shape moved = levelset_test::mapped(s, [](const TV& p) { return p + TV(0.15, 0, 0); });
    const auto second = rasterize(moved, 0.1, true, -1, first->grid);
    EXPECT_EQ(second->grid.get(), first->grid.get());
    EXPECT_EQ(second->values.size(), first->values.size());
    // Cells of the given grid far from the moved sphere still know their side.
    for (int i = 0; i < second->grid->cells(); ++i) {
        const TV p = second->grid->position(i);
        const double exact = (p - TV(0.15, 0, 0)).length() - 1;
        if (std::fabs(exact) > 0.2) ASSERT_EQ(second->values[i] > 0, exact > 0) << p;
    }
    EXPECT_THROW(quill::rasterize(*s.topology, s.X, 0.2, true, false, -1, first->grid), quill::debug::assertion_error);
}

TEST(Rasterize, ThickShellOnAGivenGridKeepsItsCellOrder)
{
    const Shape s = levelset_test::sphere(40, 80, TV(0, 0, 0), 1);
    const auto base = rasterize(s, 0.05, true, 0.25);
    quill::Array<double> thickness(s.X.size());
    for (int i = 0; i < s.X.size(); ++i) thickness[i] = s.X[i][2] > 0 ? 0.2 : 0.1;
    const auto shell = quill::rasterize_thick_shell(*s.topology, s.X, thickness, 0.05, -1, base->grid);
    ASSERT_EQ(shell->grid.get(), base->grid.get());
    for (int i = 0; i < shell->grid->cells(); ++i) {
        const TV p = shell->grid->position(i);
        const double d = std::fabs(p.length() - 1);
        // Away from the equator, where the thickness changes.
        if (std::fabs(p[2]) < 0.3) continue;
        const double t = p[2] > 0 ? 0.2 : 0.1;
        if (d < t - 0.03) ASSERT_LT(shell->values[i], 0) << p;
        if (d > t + 0.03) ASSERT_GT(shell->values[i], 0) << p;
    }
    quill::Array<double> negative(s.X.size());
    negative[0] = -1;
    EXPECT_THROW(quill::rasterize_thick_shell(*s.topology, s.X, negative, 0.05, -1), quill::debug::assertion_error);
}

TEST(Rasterize, RejectsPointsThatAreNotNumbers)
{
    Shape s = levelset_test::box(TV(0, 0, 0), TV(1, 1, 1));
    s.X = s.X.copy();
    s.X[3] = TV(NAN, 0, 0);
    EXPECT_THROW(rasterize(s, 0.1, true, -1), quill::debug::assertion_error);
    EXPECT_THROW(rasterize(levelset_test::box(TV(0, 0, 0), TV(1, 1, 1)), 0, true, -1), quill::debug::assertion_error);
}

TEST(Rasterize, EmptyMeshGivesAnEmptyGrid)
{
    const Shape s{quill::make_ref<quill::TriangleMesh>(quill::Array<quill::Vector<int, 3>>()), quill::Array<TV>()};
    const auto ls = rasterize(s, 0.1, true, -1);
    EXPECT_EQ(ls->grid->blocks(), 0);
    EXPECT_EQ(ls->values.size(), 0);
}

}  // namespace
