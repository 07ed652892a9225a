// Sweeping distances, moving the zero level, keeping bands, refining.

#include <gtest/gtest.h>

#include <cmath>

#include "ShapeSupport.h"
#include "quill/Contour.h"
#include "quill/FastSweep.h"
#include "quill/Rasterize.h"

namespace {

using levelset_test::Shape;
using levelset_test::TV;
using quill::Levelset;
using TI = quill::Vector<int, 3>;

// The tests measure against length() - 1, so they count on this mesh being the sphere of radius 1
// about the origin. A band that is not given goes to rasterize as -1.
quill::Ref<Levelset<3>> sphere_levelset(double dx, double band = -1)
{
    const Shape s = levelset_test::sphere(60, 120, TV(0, 0, 0), 1);
    return quill::rasterize(*s.topology, s.X, dx, true, false, band);
}

// A tilted plane given only in the cells next to it, swept both ways over
// blocks that cover the range.
TEST(FastSweep, PlaneDistancesAreExactWithinACell)
{
    const double dx = 0.1;
    const TV n = TV(0.3, -0.5, 0.8).unit_vector();
    // With n of unit length, n.dot(p) - c is the signed distance from p to the plane, which serves
    // as the exact answer below.
    const double c = 0.07;
    quill::BlockSet blocks;
    for (int x = -8; x < 8; ++x)
        for (int y = -8; y < 8; ++y) {
            // The plane's height over (x, y), in cells.
            const double z = (c - n[0] * x * dx - n[1] * y * dx) / n[2] / dx;
            // Blocks over the whole range, so that no column ends in the sweep.
            for (int k = -14; k <= 16; ++k) blocks.insert(quill::SparseGrid<3>::block_key(TI(x, y, int(std::floor(z)) + k)));
        }
    const auto grid = quill::make_sparse_grid(dx, blocks.take());
    quill::Array<float> values(grid->cells());
    for (int i = 0; i < grid->cells(); ++i) {
        const double d = (n.dot(grid->position(i)) - c) / dx;
        // Values are in cells, not world units. A cell 0.12 from the plane gets 1.2 and is a given
        // value; one 0.2 away gets 2.0, which is past 1.5, so it starts infinite. The sign of the
        // infinity still tells the side.
        values[i] = std::fabs(d) < 1.5 ? float(d) : d > 0 ? INFINITY : -INFINITY;
    }
    // Unlike the values, the range is in world units, so 1.5 cells become 0.15.
    auto ls = quill::make_ref<Levelset<3>>(grid, quill::Box<double>(-1.5 * dx, 1.5 * dx), values);
    quill::fast_sweep(*ls, quill::Box<double>(-0.6, 0.9), false, false);
    // With the last argument false the sweep must leave the very same grid object in place, not an
    // equal copy.
    EXPECT_EQ(ls->grid.get(), grid.get());
    EXPECT_EQ(ls->range.min, -0.6);
    EXPECT_EQ(ls->range.max, 0.9);
    int checked = 0;
    for (int i = 0; i < ls->grid->cells(); ++i) {
        const TV p = ls->grid->position(i);
        const double exact = n.dot(p) - c;
        // Cells near the sides of the patch see a plane cut off there.
        if (std::fabs(p[0]) > 0.35 || std::fabs(p[1]) > 0.35) continue;
        // Leaves out one cell at either end of the range, so distances from -0.5 to 0.8 are
        // checked.
        if (exact < -0.6 + dx || exact > 0.9 - dx) continue;
        // An infinite value fails here as well, so this also shows that the sweep reached the
        // cell.
        ASSERT_NEAR(ls->values[i] * dx, exact, dx) << p;
        ++checked;
    }
    // Without this count the test would pass even if the loop skipped every cell.
    EXPECT_GT(checked, 500);
}

// Blocks are added as the march goes, after the existing ones.
TEST(FastSweep, SphereDistancesWithinACellAndFarCellsInfinite)
{
    const double dx = 0.05;
    auto ls = sphere_levelset(dx);
    // Held from before the sweep, so that the grown grid can be compared block by block with the
    // one it started from.
    const auto grid = ls->grid;
    quill::fast_sweep(*ls, quill::Box<double>(-0.5, 0.4), false, true);
    ASSERT_GT(ls->grid->blocks(), grid->blocks());
    for (int b = 0; b < grid->blocks(); ++b) ASSERT_EQ(ls->grid->block(b), grid->block(b));
    int checked = 0;
    for (int i = 0; i < ls->grid->cells(); ++i) {
        const double exact = ls->grid->position(i).length() - 1;
        const float v = ls->values[i];
        if (exact > -0.5 && exact < 0.4) {
            ASSERT_TRUE(std::isfinite(v)) << ls->grid->position(i);
            ASSERT_NEAR(v * dx, exact, dx) << ls->grid->position(i);
            ++checked;
        } else if (std::isfinite(v)) {
            // Finite values may run past the ends, but by no more than three cells beyond the
            // longer side: 0.5 + 0.15 = 0.65, for both signs.
            EXPECT_LE(std::fabs(v * dx), 0.5 + 3 * dx);
        }
    }
    // A loose floor: the shell between radii 0.5 and 1.4 has a volume of about 11, or roughly
    // 88,000 cells of this size.
    EXPECT_GT(checked, 20000);
}

TEST(FastSweep, OnlyTheSideOfANonZeroEndIsSwept)
{
    const double dx = 0.05;
    auto ls = sphere_levelset(dx);
    const auto before = ls->values.copy();
    quill::fast_sweep(*ls, quill::Box<double>(0, 0.3), false, false);
    // Equal cell counts let the loop below use one index for both arrays.
    EXPECT_EQ(ls->grid->cells(), before.size());
    for (int i = 0; i < before.size(); ++i)
        if (before[i] <= 0) ASSERT_EQ(ls->values[i], before[i]);
    // A range that leaves out zero must be refused.
    EXPECT_THROW(quill::fast_sweep(*ls, quill::Box<double>(0.1, 0.3), false, false), quill::debug::assertion_error);
}

// Given values stay upper bounds when kept: a point source spreads.
TEST(FastSweep, KeptValuesOnlyDecrease)
{
    // Three blocks in a row along x. The spacing is 1, so distances in cells and in world units
    // agree.
    const auto grid = quill::make_sparse_grid(1.0, {{0, 0, 0}, {4, 0, 0}, {8, 0, 0}});
    quill::Array<float> values(grid->cells());
    for (float& v : values) v = 100;
    values[grid->cell_index(TI(1, 1, 1))] = 0.5f;
    // An infinite cell among the given values must be filled in too.
    values[grid->cell_index(TI(10, 2, 2))] = INFINITY;
    auto ls = quill::make_ref<Levelset<3>>(grid, quill::Box<double>(0, 0), values);
    quill::fast_sweep(*ls, quill::Box<double>(0, 50), true, false);
    EXPECT_EQ(ls->grid.get(), grid.get());
    EXPECT_EQ(ls->values[grid->cell_index(TI(1, 1, 1))], 0.5f);
    // Eight unit steps straight along x from the source: 0.5 + 8 = 8.5, which replaces the given
    // 100.
    EXPECT_NEAR(ls->values[grid->cell_index(TI(9, 1, 1))], 8.5, 1e-5);
    // Diagonal distances from a point are overestimated by first-order steps.
    const float diagonal = ls->values[grid->cell_index(TI(3, 3, 3))];
    EXPECT_GE(diagonal, 0.5 + 2 * std::sqrt(3.0) - 1e-4);
    EXPECT_LE(diagonal, 0.5 + 2 * std::sqrt(3.0) + 1);
    // The straight distance gives about 0.5 + 9.11 = 9.61, while steps along the axes alone would
    // give 0.5 + 11 = 11.5, so the bound demands diagonal updates.
    EXPECT_LT(ls->values[grid->cell_index(TI(10, 2, 2))], 11);
}

TEST(ReinitInterface, ShiftedZeroLevelStaysWithinATenthOfACell)
{
    const double dx = 0.05;
    auto ls = sphere_levelset(dx);
    quill::fast_sweep(*ls, quill::Box<double>(-0.2, 0.2), false, true);
    for (float& v : ls->values) v += 0.3f;  // the sphere shrinks by 0.3 dx
    quill::reinit_interface(*ls);
    // The shift was in cells, so it is scaled by dx here: the radius becomes 1 - 0.015 = 0.985.
    const double r = 1 - 0.3 * dx;
    for (int i = 0; i < ls->grid->cells(); ++i) {
        const double exact = ls->grid->position(i).length() - r;
        if (std::fabs(exact) < 0.15) ASSERT_NEAR(ls->values[i] * dx, exact, 0.6 * dx) << ls->grid->position(i);
    }
    const auto contour = quill::marching_cubes(*ls->grid, ls->values);
    // The surface itself is held to 0.005, much tighter than the 0.03 allowed for single cell
    // values above.
    EXPECT_LT(levelset_test::max_sphere_error(contour, TV(0, 0, 0), r), 0.1 * dx);
}

TEST(RestrictRange, KeepsExactlyTheCellsWithinTheRange)
{
    const double dx = 0.05;
    auto ls = sphere_levelset(dx);
    quill::fast_sweep(*ls, quill::Box<double>(-0.3, 0.3), false, true);
    const quill::Box<double> range(-0.08, 0.12);
    const auto kept = quill::restrict_range(*ls, range);
    EXPECT_LT(kept->grid->blocks(), ls->grid->blocks());
    EXPECT_EQ(kept->range.min, -0.08);
    EXPECT_EQ(kept->range.max, 0.12);
    int inside = 0;
    for (int i = 0; i < ls->grid->cells(); ++i) {
        const float v = ls->values[i];
        const double d = double(v) * dx;
        // The two grids number their cells differently, so the match goes through the cell's
        // coordinates. A negative index means the cell's block was dropped.
        const int j = kept->grid->cell_index(ls->grid->cell(i));
        if (d >= range.min && d <= range.max) {
            ASSERT_GE(j, 0);
            ASSERT_EQ(kept->values[j], v);
            ++inside;
        } else if (j >= 0) {
            // A cell outside the range can survive because its block does. Its value then becomes
            // infinite but keeps its sign: 3 cells is 0.15, past 0.12, and turns into plus
            // infinity.
            ASSERT_TRUE(std::isinf(kept->values[j]));
            ASSERT_EQ(kept->values[j] > 0, v > 0);
        }
    }
    EXPECT_GT(inside, 1000);
    // A range that keeps every block keeps the grid.
    const auto band = sphere_levelset(dx);
    EXPECT_EQ(quill::restrict_range(*band, quill::Box<double>(-1, 1))->grid.get(), band->grid.get());
}

TEST(OffsetSurface, MovesTheSphereByTheOffsetWithinHalfACell)
{
    const double dx = 0.05;
    // Outward by 4.6 cells, inward by 6.2, and outward by less than one cell.
    for (const double offset : {0.23, -0.31, 0.02}) {
        // Built anew for each offset, since offset_surface changes the level set in place.
        auto ls = sphere_levelset(dx);
        quill::offset_surface(*ls, offset, true, -1);
        const double m = quill::band_margin(dx);
        EXPECT_NEAR(ls->range.max, m, 1e-12);
        const auto contour = quill::dualcontour(*ls->grid, ls->values);
        const auto check = levelset_test::check_surface(contour);
        EXPECT_TRUE(check.closed && check.manifold) << offset;
        EXPECT_LT(levelset_test::max_sphere_error(contour, TV(0, 0, 0), 1 + offset), 0.5 * dx) << offset;
        // Every cell is either infinite or within the margin; the small slack covers rounding in
        // the float values.
        for (const float v : ls->values) ASSERT_TRUE(std::isinf(v) || std::fabs(v * dx) <= m + 1e-6);
    }
}

// Without growing, the grid stays and a large offset runs out of cells.
TEST(OffsetSurface, WithoutGrowingTheGridIsKept)
{
    const double dx = 0.05;
    auto ls = sphere_levelset(dx, 0.16);
    const auto blocks = ls->grid->blocks();
    quill::offset_surface(*ls, 0.08, false, 0.3);
    // Blocks may be dropped, but none may be added.
    EXPECT_LE(ls->grid->blocks(), blocks);
    const auto contour = quill::marching_cubes(*ls->grid, ls->values);
    EXPECT_LT(levelset_test::max_sphere_error(contour, TV(0, 0, 0), 1.08), 0.5 * dx);
}

TEST(RefineDomain, HalvesTheSpacingAndKeepsTheZeroLevel)
{
    const double dx = 0.1;
    const Shape s = levelset_test::sphere(100, 200, TV(0, 0, 0), 1);
    const auto coarse = quill::rasterize(*s.topology, s.X, dx, true, false, -1);
    const auto fine_grid = coarse->grid->refine_domain(2);
    EXPECT_EQ(fine_grid->dx, dx / 2);
    // Halving the spacing splits each block in two along each of three axes.
    EXPECT_EQ(fine_grid->blocks(), 8 * coarse->grid->blocks());
    // The coarse values carried over by interpolation, in fine cells.
    quill::Array<float> carried(fine_grid->cells());
    // The factor 2 converts units: a distance of 0.1 is 1 coarse cell but 2 fine ones.
    for (int i = 0; i < fine_grid->cells(); ++i)
        carried[i] = float(coarse->interpolate(fine_grid->position(i), NAN) * 2);
    const auto fine_contour = quill::marching_cubes(*fine_grid, carried);
    EXPECT_LT(levelset_test::max_sphere_error(fine_contour, TV(0, 0, 0), 1), 0.05 * dx);
    // And the mesh rasterized on the refined grid directly.
    const auto fine = quill::rasterize(*s.topology, s.X, dx / 2, true, false, -1, fine_grid);
    // A grid that is passed in must be used as it is, not replaced by one built around the mesh.
    EXPECT_EQ(fine->grid.get(), fine_grid.get());
    const auto direct = quill::marching_cubes(*fine->grid, fine->values);
    EXPECT_TRUE(levelset_test::check_surface(direct).closed);
    EXPECT_LT(levelset_test::max_sphere_error(direct, TV(0, 0, 0), 1), 0.05 * dx);
}

}  // namespace
