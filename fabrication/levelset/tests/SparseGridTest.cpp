// The sparse block grid: cell order, lookups, interpolation, refinement and
// the region boundary.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "quill/Levelset.h"
#include "quill/SparseGrid.h"
#include "quill/TriMesh.h"

namespace {

using quill::Levelset;
using quill::SparseGrid;
using TI = quill::Vector<int, 3>;
using TV = quill::Vector<double, 3>;

// Keys name each block's lowest cell. Blocks are numbered in the order given here, and the tests
// below rely on it.
quill::Ref<SparseGrid<3>> grid_of(double dx, std::vector<TI> keys)
{
    return quill::make_sparse_grid(dx, std::move(keys));
}

TEST(SparseGrid, CellsOfABlockAreConsecutiveWithXFastest)
{
    const auto grid = grid_of(0.5, {{0, 0, 0}, {-4, 8, 4}});
    ASSERT_EQ(grid->blocks(), 2);
    ASSERT_EQ(grid->cells(), 128);
    struct Case
    {
        TI cell;
        int index;
    };
    // An index is 64 * block + x + 4y + 16z, counted from the block's lowest cell: (-3, 9, 6) lies
    // (1, 1, 2) into block 1, giving 101. Cell (-1, 0, 0) has no block, but would land in block 0
    // if division by 4 rounded toward zero.
    const Case cases[] = {
        {{0, 0, 0}, 0},       {{1, 0, 0}, 1},         {{0, 1, 0}, 4},         {{0, 0, 1}, 16},
        {{3, 3, 3}, 63},      {{-4, 8, 4}, 64},       {{-1, 11, 7}, 127},     {{-3, 9, 6}, 64 + 1 + 4 + 32},
        {{4, 0, 0}, -1},      {{-1, 0, 0}, -1},       {{-5, 8, 4}, -1},       {{0, 0, 4}, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(grid->cell_index(c.cell), c.index) << c.cell;
        if (c.index >= 0) EXPECT_EQ(grid->cell(c.index), c.cell);
    }
    EXPECT_EQ(grid->position(TI(-3, 9, 6)), TV(-1.5, 4.5, 3.0));
}

// A side is 2 * axis, plus 1 for the positive direction, so 0 is -x and 3 is +y. Block 3 touches
// others at an edge or a corner, which does not count.
TEST(SparseGrid, FindsFaceNeighbours)
{
    const auto grid = grid_of(1, {{0, 0, 0}, {4, 0, 0}, {0, -4, 0}, {4, 4, 4}});
    EXPECT_EQ(grid->neighbour(0, 1), 1);
    EXPECT_EQ(grid->neighbour(1, 0), 0);
    EXPECT_EQ(grid->neighbour(0, 2), 2);
    EXPECT_EQ(grid->neighbour(2, 3), 0);
    EXPECT_EQ(grid->neighbour(0, 0), -1);
    EXPECT_EQ(grid->neighbour(3, 4), -1);  // (4, 4, 0) is no block
    EXPECT_EQ(grid->find_block(TI(4, 4, 4)), 3);
    EXPECT_EQ(grid->find_block(TI(4, 4, 8)), -1);
}

TEST(SparseGrid, RejectsDuplicateAndMisalignedBlocks)
{
    EXPECT_THROW(grid_of(1, {{0, 0, 0}, {0, 0, 0}}), quill::debug::assertion_error);
    EXPECT_THROW(grid_of(1, {{1, 0, 0}}), quill::debug::assertion_error);
    EXPECT_THROW(grid_of(0, {{0, 0, 0}}), quill::debug::assertion_error);
    // Ordered comparisons with NaN are false, so a check like dx <= 0 would miss it. The empty key
    // list leaves dx as the one thing to reject.
    EXPECT_THROW(grid_of(std::numeric_limits<double>::quiet_NaN(), {}), quill::debug::assertion_error);
}

// Values of an affine function are interpolated exactly inside the blocks.
TEST(SparseGrid, InterpolatesAffineValuesExactlyAndGivesTheDefaultOutside)
{
    const double dx = 0.25;
    const auto grid = grid_of(dx, {{0, 0, 0}, {4, 0, 0}});
    quill::Array<float> values(grid->cells());
    const auto f = [](const TV& p) { return 2 * p[0] - p[1] + 0.5 * p[2] - 0.3; };
    for (int i = 0; i < grid->cells(); ++i) values[i] = static_cast<float>(f(grid->position(i)));
    // 0.99 / 0.25 = 3.96 falls between cells 3 and 4, so that point mixes values of both blocks.
    // The last point is exactly the last cell, (7, 3, 3), which still counts as inside.
    const TV inside[] = {{0.1, 0.2, 0.3}, {0.99, 0.7, 0.1}, {1.2, 0.05, 0.74}, {1.75, 0.75, 0.75}};
    for (const TV& p : inside) EXPECT_NEAR(grid->interpolate(values, p, 99), f(p), 1e-6) << p;
    // Beyond the last cell in some direction the eight cells are incomplete.
    const TV outside[] = {{-0.01, 0.2, 0.3}, {1.8, 0.2, 0.3}, {0.5, 0.8, 0.3}, {0.5, 0.2, -1}, {1e30, 0, 0}};
    // The last cell along x is at 7 * 0.25 = 1.75, so 1.8 is out. 1e30 does not fit an int, so it
    // must be turned away before conversion to a cell.
    for (const TV& p : outside) EXPECT_EQ(grid->interpolate(values, p, 99), 99) << p;
    // 0.3 / 0.25 = 1.2, so cell (1, 1, 1) is one of the eight around the point, and a single NaN
    // there is enough to give the default.
    values[grid->cell_index(TI(1, 1, 1))] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(grid->interpolate(values, TV(0.3, 0.3, 0.3), -7), -7);
}

TEST(SparseGrid, RefiningHalvesTheSpacingOverTheSameRegion)
{
    const auto grid = grid_of(1, {{0, 0, 0}, {-4, 4, 0}});
    const auto fine = grid->refine_domain(2);
    EXPECT_EQ(fine->dx, 0.5);
    EXPECT_EQ(fine->blocks(), 16);
    const auto box = grid->bounding_box(), fine_box = fine->bounding_box();
    EXPECT_EQ(box.min, fine_box.min);
    EXPECT_EQ(box.max, fine_box.max);
    // Every fine cell lies in the cube of a coarse block, in block order.
    int last = -1;
    for (int i = 0; i < fine->cells(); i += 64) {
        const TV p = fine->position(i);
        const TI c(static_cast<int>(std::floor(p[0])), static_cast<int>(std::floor(p[1])),
                   static_cast<int>(std::floor(p[2])));
        const int b = grid->find_block(SparseGrid<3>::block_key(c));
        ASSERT_GE(b, 0) << p;
        // Each coarse block splits into 2 * 2 * 2 = 8, and these stay together: fine blocks 0 to 7
        // lie in block 0, 8 to 15 in block 1.
        EXPECT_GE(b, last);
        last = b;
    }
    EXPECT_EQ(grid->refine_domain(1)->blocks(), 2);
    EXPECT_THROW(grid->refine_domain(0), quill::debug::assertion_error);
}

TEST(SparseGrid, BoundaryBoxesCloseTheRegionOnceInverted)
{
    struct Case
    {
        std::vector<TI> keys;
        int triangles;
        double volume;  // in cubic block sides
        int euler;
    };
    // An exposed block face gives two triangles and a face between two blocks none: two blocks
    // have 12 - 2 = 10 faces, so 20 triangles, and the 2 x 2 x 2 cube has 24, so 48.
    const Case cases[] = {
        {{{0, 0, 0}}, 12, 1, 2},
        {{{0, 0, 0}, {4, 0, 0}}, 20, 2, 2},
        {{{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {4, 4, 0}, {0, 0, 4}, {4, 0, 4}, {0, 4, 4}, {4, 4, 4}}, 48, 8, 2},
    };
    for (const Case& c : cases) {
        const double dx = 0.5;
        const auto grid = grid_of(dx, c.keys);
        const auto boundary = quill::boundary_boxes(*grid);
        const auto& topology = std::get<0>(boundary);
        ASSERT_EQ(topology->elements.size(), c.triangles);
        quill::TriMesh mesh(*topology, std::get<1>(boundary));
        EXPECT_EQ(static_cast<int>(mesh.n_faces()), c.triangles);
        EXPECT_FALSE(mesh.has_boundary());
        // The faces point into the region, hence the minus sign. A block holds 64 cells of 0.5^3,
        // so one block gives -8 here and 8 after the inversion.
        EXPECT_NEAR(mesh.volume(), -c.volume * 64 * dx * dx * dx, 1e-12);
        mesh.invert();
        EXPECT_NEAR(mesh.volume(), c.volume * 64 * dx * dx * dx, 1e-12);
        // The casts come first because V - E is negative, 8 - 18 for one block, and would wrap in
        // an unsigned type.
        EXPECT_EQ(int(mesh.n_vertices()) - int(mesh.n_edges()) + int(mesh.n_faces()), c.euler);
    }
}

TEST(Levelset, CopiesOwnTheirValuesAndShareTheGrid)
{
    const auto grid = grid_of(0.1, {{0, 0, 0}});
    const auto ls = quill::make_ref<Levelset<3>>(grid, quill::Box<double>(-0.2, 0.3));
    ASSERT_EQ(ls->values.size(), 64);
    EXPECT_TRUE(std::isinf(ls->values[5]) && ls->values[5] > 0);
    const auto copy = ls->copy();
    copy->values[5] = 1;
    EXPECT_TRUE(std::isinf(ls->values[5]));
    EXPECT_EQ(copy->grid.get(), ls->grid.get());
    EXPECT_EQ(copy->range.min, -0.2);
    EXPECT_THROW(quill::make_ref<Levelset<3>>(grid, quill::Box<double>(0, 0), quill::Array<float>(3)),
                 quill::debug::assertion_error);
}

TEST(Levelset, ConstantHasItsValueEverywhere)
{
    const double inf = std::numeric_limits<double>::infinity();
    const auto nothing = quill::make_ref<Levelset<3>>(-inf);
    EXPECT_EQ(nothing->grid->blocks(), 0);
    EXPECT_EQ(nothing->values.size(), 0);
    const auto copy = nothing->copy();
    const double huge = 1e12;
    for (const TV& p : {TV(0, 0, 0), TV(0.3, -7, 2.5), TV(-huge, huge, 0)}) {
        // The stored constant wins over the caller's default of 1.0, even at points far beyond the
        // range of int cell indices.
        EXPECT_EQ(nothing->interpolate(p, 1.0), -inf);
        EXPECT_EQ(copy->interpolate(p, 1.0), -inf);
    }
    EXPECT_EQ(quill::make_ref<Levelset<3>>(2.5)->interpolate(TV(1, 2, 3), 0), 2.5);
    // NaN in beyond marks a level set that has no value of its own out there, so it cannot also
    // serve as a constant.
    EXPECT_THROW(quill::make_ref<Levelset<3>>(std::nan("")), quill::debug::assertion_error);

    // A level set made on blocks still leaves the value beyond them to the
    // caller.
    const auto ls = quill::make_ref<Levelset<3>>(grid_of(0.1, {{0, 0, 0}}), quill::Box<double>(-0.2, 0.3));
    EXPECT_TRUE(std::isnan(ls->beyond));
    EXPECT_EQ(ls->interpolate(TV(5, 5, 5), 7.0), 7.0);
}

TEST(Levelset, BandMarginUsesSinglePrecisionRoots)
{
    // The sum is made in float and widened afterwards, since roots taken in double would differ in
    // the last digits and fail the exact comparison. It is about 2.28446, and times 1.01 gives the
    // 2.3073 below.
    const float g = std::sqrt(0.5f) + 1.0f + std::sqrt(1.0f / 3.0f);
    EXPECT_EQ(quill::band_margin(2.0), double(g) * 1.01 * 2.0);
    EXPECT_NEAR(quill::band_margin(1.0), 2.3073, 1e-4);
}

}  // namespace
