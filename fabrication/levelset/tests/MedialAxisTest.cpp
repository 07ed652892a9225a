// Medial-axis distances and smoothing.

#include <gtest/gtest.h>

#include <cmath>

#include "ShapeSupport.h"
#include "quill/MedialAxis.h"
#include "quill/Rasterize.h"

namespace {

using levelset_test::Shape;
using levelset_test::TV;
using TI = quill::Vector<int, 3>;

double threshold(double degrees)
{
    return 2 * std::sin(degrees * 0.017453292519943295 / 2);
}

// At the faces of a slab the axis (its middle plane) is half the thickness
// away; its box edges (90 degrees) are no shocks at 120 degrees.
TEST(MedialAxis, SlabFacesLieHalfTheThicknessFromTheAxis)
{
    const double dx = 0.1;
    for (const double thickness : {1.0, 0.63}) {
        const Shape slab = levelset_test::box(TV(-3, -3, -thickness / 2 + 0.013), TV(3, 3, thickness / 2 + 0.013));
        const auto ls = quill::rasterize(*slab.topology, slab.X, dx, true, true, thickness);
        const auto axis = quill::medial_axis_distance(*ls, threshold(120));
        ASSERT_EQ(axis.size(), ls->grid->cells());
        int checked = 0;
        for (int i = 0; i < ls->grid->cells(); ++i) {
            const TV p = ls->grid->position(i);
            if (std::fabs(p[0]) > 2 || std::fabs(p[1]) > 2) continue;
            if (std::fabs(ls->values[i]) > 0.5) continue;  // at a face
            ASSERT_NEAR(axis[i] * dx, thickness / 2, dx) << p << " thickness " << thickness;
            ++checked;
        }
        EXPECT_GT(checked, 500);
        // On the axis itself.
        const int mid = ls->grid->cell_index(TI(0, 0, 0));
        ASSERT_GE(mid, 0);
        EXPECT_LT(axis[mid], 1.0f);
    }
}

// A slab thinner than a cell has no inside cells; its axis is still found.
TEST(MedialAxis, SlabThinnerThanACellStillHasAnAxis)
{
    const double dx = 0.1;
    const Shape slab = levelset_test::box(TV(-3, -3, 0.02), TV(3, 3, 0.06));
    const auto ls = quill::rasterize(*slab.topology, slab.X, dx, true, true, 0.5);
    const auto axis = quill::medial_axis_distance(*ls, threshold(120));
    const int below = ls->grid->cell_index(TI(0, 0, 0)), above = ls->grid->cell_index(TI(0, 0, 1));
    EXPECT_LT(axis[below], 1.0f);
    EXPECT_LT(axis[above], 1.0f);
    EXPECT_NEAR(axis[ls->grid->cell_index(TI(0, 0, 4))] * dx, 0.4 - 0.04, dx);
}

// The gap between two boxes is no axis of either.
TEST(MedialAxis, GapsBetweenShapesAreNoAxis)
{
    const double dx = 0.1;
    const Shape pair = levelset_test::joined(levelset_test::box(TV(-3, -3, -2), TV(3, 3, -0.15)),
                                             levelset_test::box(TV(-3, -3, 0.15), TV(3, 3, 2)));
    const auto ls = quill::rasterize(*pair.topology, pair.X, dx, true, true, 0.6);
    const auto axis = quill::medial_axis_distance(*ls, threshold(120));
    const int gap = ls->grid->cell_index(TI(0, 0, 0));
    ASSERT_GE(gap, 0);
    EXPECT_GT(axis[gap], 3.0f);
}

TEST(Smooth, AveragesFiniteNeighboursAndLeavesOthers)
{
    const auto grid = quill::make_sparse_grid(1.0, {{0, 0, 0}});
    quill::Array<float> values(64);
    for (int i = 0; i < 64; ++i) values[i] = float(grid->cell(i)[0]);  // linear: kept inside
    const int spike = grid->cell_index(TI(1, 1, 1));
    values[spike] = 7;
    values[grid->cell_index(TI(3, 3, 3))] = INFINITY;
    quill::smooth(*grid, values, 1, 0.5);
    // Six neighbours of the spike: 0, 2, 1, 1, 1, 1 -> mean 1.
    EXPECT_FLOAT_EQ(values[spike], 0.5f * 7 + 0.5f * 1);
    EXPECT_FLOAT_EQ(values[grid->cell_index(TI(2, 2, 2))], 2.0f);
    EXPECT_TRUE(std::isinf(values[grid->cell_index(TI(3, 3, 3))]));
    quill::smooth(*grid, values, 30, 0.5);
    EXPECT_GT(values[spike], 0.5f);
    EXPECT_LT(values[spike], 2.0f);
    quill::Array<float> wrong(3);
    EXPECT_THROW(quill::smooth(*grid, wrong, 1, 0.5), quill::debug::assertion_error);
}

}  // namespace
